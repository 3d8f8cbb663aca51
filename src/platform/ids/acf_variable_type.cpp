/*
 * Expands the acf_variable_type list in its defining form for ACF_VARIABLE_TYPE_ENUM.
 */
#include "platform/ids/acf_variable_type.h"

#define ID_ENUM ACF_VARIABLE_TYPE_ENUM
#define ID_LIST "platform/ids/acf_variable_type.def"
#include "platform/ids/id_list_define.inc"
