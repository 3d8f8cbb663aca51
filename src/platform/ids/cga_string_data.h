/*
 * Declares CGA_STRING_DATA_ENUM from its list; both macros must precede the include.
 */
#pragma once

#define ID_ENUM CGA_STRING_DATA_ENUM
#define ID_LIST "platform/ids/cga_string_data.def"
#include "platform/ids/id_list_declare.inc"
