/*
 * Expands the cga_uint_data list in its defining form for CGA_UINT_DATA_ENUM.
 */
#include "platform/ids/cga_uint_data.h"

#define ID_ENUM CGA_UINT_DATA_ENUM
#define ID_LIST "platform/ids/cga_uint_data.def"
#include "platform/ids/id_list_define.inc"
