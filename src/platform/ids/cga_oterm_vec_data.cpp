/*
 * Expands the cga_oterm_vec_data list in its defining form for CGA_OTERM_VEC_DATA_ENUM.
 */
#include "platform/ids/cga_oterm_vec_data.h"

#define ID_ENUM CGA_OTERM_VEC_DATA_ENUM
#define ID_LIST "platform/ids/cga_oterm_vec_data.def"
#include "platform/ids/id_list_define.inc"
