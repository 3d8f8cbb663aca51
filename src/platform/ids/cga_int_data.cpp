/*
 * Expands the cga_int_data list in its defining form for CGA_INT_DATA_ENUM.
 */
#include "platform/ids/cga_int_data.h"

#define ID_ENUM CGA_INT_DATA_ENUM
#define ID_LIST "platform/ids/cga_int_data.def"
#include "platform/ids/id_list_define.inc"
