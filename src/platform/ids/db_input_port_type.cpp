/*
 * Expands the db_input_port_type list in its defining form for DB_INPUT_PORT_TYPE.
 */
#include "platform/ids/db_input_port_type.h"

#define ID_ENUM DB_INPUT_PORT_TYPE
#define ID_LIST "platform/ids/db_input_port_type.def"
#include "platform/ids/id_list_define.inc"
