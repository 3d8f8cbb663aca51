// The numbered data of pads, I/O standards and I/O rules.
#pragma once

// These two continue dev_io_rule.h, which declares the rules themselves but not their data.
#define ID_ENUM DEV_IO_RULE_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_int_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_IO_RULE_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_string_data.def"
#include "platform/ids/id_list_declare.inc"

// Both macros are set afresh for each block, so the include has to leave them undefined.
#define ID_ENUM DEV_PAD_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_bool_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_PAD_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_int_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_PAD_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_string_data.def"
#include "platform/ids/id_list_declare.inc"

// Pad info is a second set beside the pad data above, and its enumerations differ by the word INFO
// alone.
#define ID_ENUM DEV_PAD_INFO_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_info_bool_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_PAD_INFO_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_info_int_data.def"
#include "platform/ids/id_list_declare.inc"

// The standards these items describe are the values of DEV_IO_STANDARD_ENUM in dev_io_standard.h.
#define ID_ENUM DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_standard_desc_bool_data.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_IO_STANDARD_DESC_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_standard_desc_int_data.def"
#include "platform/ids/id_list_declare.inc"

// A separate enumeration from the plain int data, so an item of one is not an item of the other.
#define ID_ENUM DEV_IO_STANDARD_DESC_2D_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_standard_desc_2d_int_data.def"
#include "platform/ids/id_list_declare.inc"
