// The names of the values of these enumerations.
#define ID_LIST_NAMES_HERE

#include "platform/ids/cga_flag_data.h"
