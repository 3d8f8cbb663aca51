// The numbered data of packages and their pins.
#pragma once

// Declares six enumerations for packages and pins, in separate groups by the kind of their data.
// Each group sets ID_ENUM and ID_LIST afresh before it includes the same declaring file, so a new
// group needs both macros in front of its own include.
#define ID_ENUM DEV_PKG_INFO_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pkg_info_bool_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_PKG_INFO_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pkg_info_int_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_PIN_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pin_bool_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_PIN_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pin_int_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_PIN_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pin_string_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_PIN_VEC_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pin_vec_int_data.def"
#include "platform/ids/id_list_declare.inc"
