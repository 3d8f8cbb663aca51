/*
 * Expands the db_buried_port_type list in its defining form for DB_BURIED_PORT_TYPE.
 */
#include "platform/ids/db_buried_port_type.h"

#define ID_ENUM DB_BURIED_PORT_TYPE
#define ID_LIST "platform/ids/db_buried_port_type.def"
#include "platform/ids/id_list_define.inc"
