#include "platform/ids/cdb_ram_flag.h"

#define ID_ENUM CDB_RAM_FLAG_ENUM
#define ID_LIST "platform/ids/cdb_ram_flag.def"
#include "platform/ids/id_list_define.inc"
