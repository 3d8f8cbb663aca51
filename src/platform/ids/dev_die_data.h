// The numbered data of the elements of a die.
#pragma once

// Each kind of value has its own list, and each list needs a matching block in dev_ids.cpp.
#define ID_ENUM DEV_DIE_INFO_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_die_info_int_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_DIE_INFO_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_die_info_bool_data.def"
#include "platform/ids/id_list_declare.inc"

// A string item added to this list reaches dev_ids.cpp too.
#define ID_ENUM DEV_DIE_INFO_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_die_info_string_data.def"
#include "platform/ids/id_list_declare.inc"
