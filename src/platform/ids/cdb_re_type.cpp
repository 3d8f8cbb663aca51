/*
 * Expands the cdb_re_type list in its defining form for CDB_RE_TYPE.
 */
#include "platform/ids/cdb_re_type.h"

#define ID_ENUM CDB_RE_TYPE
#define ID_LIST "platform/ids/cdb_re_type.def"
#include "platform/ids/id_list_define.inc"
