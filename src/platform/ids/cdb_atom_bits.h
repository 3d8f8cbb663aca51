/*
 * Declares CDB_ATOM_BITS_ENUM from its list; both macros must precede the include.
 */
#pragma once

#define ID_ENUM CDB_ATOM_BITS_ENUM
#define ID_LIST "platform/ids/cdb_atom_bits.def"
#include "platform/ids/id_list_declare.inc"
