/*
 * Expands the acf_enum_value list in its defining form for ACF_ENUM_VALUE_ENUM.
 */
#include "platform/ids/acf_enum_value.h"

#define ID_ENUM ACF_ENUM_VALUE_ENUM
#define ID_LIST "platform/ids/acf_enum_value.def"
#include "platform/ids/id_list_define.inc"
