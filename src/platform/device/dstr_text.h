// The texts of the device enumerations. A user string is what reports show and settings files hold; a debug string is
// the enumerator's name without its prefix, such as "LAB". A value without a text is shown as its number.
#pragma once

#include "platform/device/dev_types.h"
#include "platform/ids/dev_current_strength.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_io_rule.h"
#include "platform/ids/dev_io_standard.h"
#include "platform/ids/dev_location.h"
#include "platform/ids/dev_oct_impedance_matching.h"
#include "platform/ids/dev_output_duty_cycle.h"
#include "platform/ids/dev_phys_impl.h"
#include "platform/ids/dev_power_supply.h"
#include "platform/ids/dev_voltage.h"

#include <string>
#include <string_view>

// For families, devices and parts the text is the catalogue's name. Without a name it is "AUTO"
// for the generic value, "INVALID" for 0 and the number otherwise.
std::string dstr_get_user_string(DEV_FAMILY_ENUM value);
std::string dstr_get_user_string(DEV_DEVICE_ENUM value);
std::string dstr_get_user_string(DEV_PART_ENUM value);
// From here on the texts are fixed ones, except for power supplies, and a value of 0 that has no
// text gives an empty string.
std::string dstr_get_user_string(DEV_IO_STANDARD_ENUM value);
std::string dstr_get_user_string(DEV_VOLTAGE_ENUM value);
// The same text as the debug string, since power supplies have no wording of their own.
std::string dstr_get_user_string(DEV_POWER_SUPPLY_ENUM value);
std::string dstr_get_user_string(DEV_CURRENT_STRENGTH_ENUM value);
std::string dstr_get_user_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM value);
std::string dstr_get_user_string(DEV_OUTPUT_DUTY_CYCLE_ENUM value);
std::string dstr_get_user_string(DEV_IO_RULE_STATUS_ENUM value);
std::string dstr_get_user_string(DEV_IO_RULE_CATEGORY_ENUM value);
std::string dstr_get_user_string(DEV_IO_RULE_SEVERITY_ENUM value);
std::string dstr_get_user_string(DEV_IO_RULE_AREA_ENUM value);

// The enumerator's name, which can differ from the catalogue name that the user string gives.
std::string dstr_get_debug_string(DEV_FAMILY_ENUM value);
// For devices and parts this is the user string again, not an enumerator's name.
std::string dstr_get_debug_string(DEV_DEVICE_ENUM value);
std::string dstr_get_debug_string(DEV_PART_ENUM value);
// Elements, like the two enumerations that follow, have a debug string only.
std::string dstr_get_debug_string(DEV_ELEMENT_ENUM value);
std::string dstr_get_debug_string(DEV_LOCATION_ENUM value);
std::string dstr_get_debug_string(DEV_PHYS_IMPL_ENUM value);
std::string dstr_get_debug_string(DEV_IO_STANDARD_ENUM value);
std::string dstr_get_debug_string(DEV_VOLTAGE_ENUM value);
std::string dstr_get_debug_string(DEV_POWER_SUPPLY_ENUM value);
std::string dstr_get_debug_string(DEV_CURRENT_STRENGTH_ENUM value);
std::string dstr_get_debug_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM value);
std::string dstr_get_debug_string(DEV_OUTPUT_DUTY_CYCLE_ENUM value);
// Also without a user string; the look-up for rules therefore goes by enumerator names.
std::string dstr_get_debug_string(DEV_IO_RULE_ENUM value);
std::string dstr_get_debug_string(DEV_IO_RULE_STATUS_ENUM value);
std::string dstr_get_debug_string(DEV_IO_RULE_CATEGORY_ENUM value);
std::string dstr_get_debug_string(DEV_IO_RULE_SEVERITY_ENUM value);
std::string dstr_get_debug_string(DEV_IO_RULE_AREA_ENUM value);

// The look-ups accept a user string or a debug string, in any case, and answer the invalid value for any other text.
DEV_FAMILY_ENUM dstr_get_dev_family_enum_by_string(std::string_view text);
// Which spellings name a part is decided by DEV_PART_MANAGER.
DEV_PART_ENUM dstr_get_dev_part_enum_by_string(std::string_view text);
// The user string is tried before the enumerator's name, and the name may be given with its full
// prefix.
DEV_IO_STANDARD_ENUM dstr_get_dev_io_standard_enum_by_string(std::string_view text);
DEV_VOLTAGE_ENUM dstr_get_dev_voltage_enum_by_string(std::string_view text);
DEV_CURRENT_STRENGTH_ENUM dstr_get_dev_current_strength_enum_by_string(std::string_view text);
DEV_OCT_IMPEDANCE_MATCHING_ENUM dstr_get_dev_oct_impedance_matching_enum_by_string(std::string_view text);
DEV_IO_RULE_ENUM dstr_get_dev_io_rule_enum_by_string(std::string_view text);
DEV_IO_RULE_STATUS_ENUM dstr_get_dev_io_rule_status_enum_by_string(std::string_view text);

// True when the look-up of the same text gives something other than the invalid value.
bool dstr_exists_dev_family_enum_by_string(std::string_view text);
bool dstr_exists_dev_part_enum_by_string(std::string_view text);
bool dstr_exists_dev_io_standard_enum_by_string(std::string_view text);
// False for DEV_VOLTAGE_MAX too, which the look-up can return.
bool dstr_exists_dev_voltage_enum_by_string(std::string_view text);
