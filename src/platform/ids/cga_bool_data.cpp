/*
 * Expands the cga_bool_data list in its defining form for CGA_BOOL_DATA_ENUM.
 */
#include "platform/ids/cga_bool_data.h"

#define ID_ENUM CGA_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/cga_bool_data.def"
#include "platform/ids/id_list_define.inc"
