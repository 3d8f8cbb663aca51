// The numbered data of a device, of its element kinds and of its coordinates.
#pragma once

// The include reads both macros, so they are set before it. It must leave them undefined, because
// the next block gives them other values.
#define ID_ENUM DEV_BASIC_INFO_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_basic_info_bool_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_BASIC_INFO_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_basic_info_int_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_BASIC_INFO_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_basic_info_string_data.def"
#include "platform/ids/id_list_declare.inc"

// Device-wide data ends above; from here to the 2D list the data belongs to an element kind.
#define ID_ENUM DEV_ELEMENT_DESC_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_element_desc_bool_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_ELEMENT_DESC_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_element_desc_int_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_ELEMENT_DESC_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_element_desc_string_data.def"
#include "platform/ids/id_list_declare.inc"

// Kept apart from the plain int list, so an item from one is not a value of the other's
// enumeration.
#define ID_ENUM DEV_ELEMENT_DESC_2D_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_element_desc_2d_int_data.def"
#include "platform/ids/id_list_declare.inc"

// These describe a coordinate; the coordinates themselves are DEV_LOCATION_ENUM in dev_location.h.
#define ID_ENUM DEV_LOCATION_DESC_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_location_desc_int_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_LOCATION_DESC_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_location_desc_string_data.def"
#include "platform/ids/id_list_declare.inc"
