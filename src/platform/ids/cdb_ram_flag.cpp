// The names of the values of these enumerations.
#define ID_LIST_NAMES_HERE

#include "platform/ids/cdb_ram_flag.h"
