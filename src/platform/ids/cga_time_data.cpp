/*
 * Expands the cga_time_data list in its defining form for CGA_TIME_DATA_ENUM.
 */
#include "platform/ids/cga_time_data.h"

#define ID_ENUM CGA_TIME_DATA_ENUM
#define ID_LIST "platform/ids/cga_time_data.def"
#include "platform/ids/id_list_define.inc"
