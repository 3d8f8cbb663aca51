/*
 * Expands the asmdb_dirt_type list in its defining form for ASMDB_DIRT_TYPE.
 */
#include "platform/ids/asmdb_dirt_type.h"

#define ID_ENUM ASMDB_DIRT_TYPE
#define ID_LIST "platform/ids/asmdb_dirt_type.def"
#include "platform/ids/id_list_define.inc"
