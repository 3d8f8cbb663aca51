/*
 * Expands the cga_enum_data list in its defining form for CGA_ENUM_DATA_ENUM.
 */
#include "platform/ids/cga_enum_data.h"

#define ID_ENUM CGA_ENUM_DATA_ENUM
#define ID_LIST "platform/ids/cga_enum_data.def"
#include "platform/ids/id_list_define.inc"
