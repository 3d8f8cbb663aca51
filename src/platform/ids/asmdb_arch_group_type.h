/*
 * Declares ASMDB_ARCH_GROUP_TYPE from its list; both macros must precede the include.
 */
#pragma once

#define ID_ENUM ASMDB_ARCH_GROUP_TYPE
#define ID_LIST "platform/ids/asmdb_arch_group_type.def"
#include "platform/ids/id_list_declare.inc"
