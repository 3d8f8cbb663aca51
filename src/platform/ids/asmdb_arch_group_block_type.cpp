// The names of the values of these enumerations.
#define ID_LIST_NAMES_HERE

#include "platform/ids/asmdb_arch_group_block_type.h"
