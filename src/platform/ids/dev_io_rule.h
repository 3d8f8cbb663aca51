// I/O rules, their classes and their outcomes.
#pragma once

// The include must clear both macros, since the next block sets them anew.
#define ID_ENUM DEV_IO_RULE_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule.def"
#include "platform/ids/id_list_declare.inc"

// Each of these five lists has its block in dev_ids.cpp.
#define ID_ENUM DEV_IO_RULE_STATUS_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_status.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_IO_RULE_CATEGORY_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_category.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_IO_RULE_SEVERITY_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_severity.def"
#include "platform/ids/id_list_declare.inc"

// The int and string data of a rule are not here but in dev_pad_data.h.
#define ID_ENUM DEV_IO_RULE_AREA_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_area.def"
#include "platform/ids/id_list_declare.inc"
