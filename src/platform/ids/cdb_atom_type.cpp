/*
 * Expands the cdb_atom_type list in its defining form for CDB_ATOM_TYPE.
 */
#include "platform/ids/cdb_atom_type.h"

#define ID_ENUM CDB_ATOM_TYPE
#define ID_LIST "platform/ids/cdb_atom_type.def"
#include "platform/ids/id_list_define.inc"
