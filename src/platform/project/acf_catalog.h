// The assignment catalogue: what each assignment variable is called, what it holds and where it may stand.
#pragma once

#include "platform/ids/acf_enum_value.h"
#include "platform/ids/acf_variable_type.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum DEV_FAMILY_ENUM : int;

enum ACF_SECTION_TYPE_ENUM : int {
    ACF_SECTION_INVALID = 0,
    ACF_SECTION_CHIP = 2,
    ACF_SECTION_PROJECT_INFO = 6,
    ACF_SECTION_DEFAULT_LOGIC_OPTIONS = 12,
    ACF_SECTION_DEFAULT_DEVICE_OPTIONS = 21, // what a chip falls back on
    ACF_SECTION_ACTION_POINT = 25,           // the compile action point itself
    ACF_SECTION_DEBUG_HUB = 26,
    ACF_SECTION_INSTANCE_OPTIONS = 37, // an entity's assignments to the names inside it
    ACF_SECTION_REGION = 42,
    ACF_SECTION_PARTITION = 43,
};

/// The stage of the compile that an assignment is meant for.
enum ACF_FILE_CATEGORY_ENUM : int {
    ACF_CATEGORY_PROJECT = 0,
    ACF_CATEGORY_FITTER = 1,
    ACF_CATEGORY_SYNTHESIS = 2,
    ACF_CATEGORY_LOCATIONS = 4,
    ACF_CATEGORY_ASSEMBLER = 10,
    ACF_CATEGORY_REGIONS = 12,
    ACF_CATEGORY_PARTITIONS = 21,
};

enum class ACF_VALUE_KIND { BOOL, INT, ENUM, STRING, FILENAME, LOCATION };

/// Every variable, in ascending order.
std::span<const ACF_VARIABLE_TYPE_ENUM> acf_get_variables();

/// The name in the settings file, such as "IO_STANDARD".
const char* acf_variable_type_to_string(ACF_VARIABLE_TYPE_ENUM variable);
/// Case-blind; ACF_VARIABLE_INVALID for an unknown name.
ACF_VARIABLE_TYPE_ENUM acf_string_to_variable_type(std::string_view name);
inline const char* acf_get_variable_user_name(ACF_VARIABLE_TYPE_ENUM variable)
{
    return acf_variable_type_to_string(variable);
}
/// The label in reports, such as "I/O standard".
const char* acf_get_variable_ui_name_string(ACF_VARIABLE_TYPE_ENUM variable);

ACF_VALUE_KIND acf_get_value_kind(ACF_VARIABLE_TYPE_ENUM variable);
ACF_FILE_CATEGORY_ENUM acf_get_file_category(ACF_VARIABLE_TYPE_ENUM variable);
bool acf_variable_includes_family(ACF_VARIABLE_TYPE_ENUM variable, DEV_FAMILY_ENUM family);
/// The value that every compile gets unless the project gives one; null for most variables.
const char* acf_get_default_value(ACF_VARIABLE_TYPE_ENUM variable);
/// Whether several assignments add up instead of the last one replacing the others.
bool acf_variable_is_multi_valued(ACF_VARIABLE_TYPE_ENUM variable);
/// Whether an assignment to an instance also holds for the names inside it.
bool acf_variable_is_inherited(ACF_VARIABLE_TYPE_ENUM variable);

/// Where an assignment with or without a target is kept; ACF_SECTION_INVALID when that form is not allowed.
ACF_SECTION_TYPE_ENUM acf_get_home_section(ACF_VARIABLE_TYPE_ENUM variable, bool has_target);
/// The section types in which the variable may stand; the one for project-wide assignments comes last.
std::vector<ACF_SECTION_TYPE_ENUM> acf_get_variable_section_types(ACF_VARIABLE_TYPE_ENUM variable);
bool acf_variable_takes_target(ACF_VARIABLE_TYPE_ENUM variable, ACF_SECTION_TYPE_ENUM section);
bool acf_variable_takes_src_dest(ACF_VARIABLE_TYPE_ENUM variable, ACF_SECTION_TYPE_ENUM section);

const char* acf_get_section_name(ACF_SECTION_TYPE_ENUM section);
ACF_SECTION_TYPE_ENUM acf_string_to_section_type(std::string_view name);

/// The word in the settings file, such as "AUTO_FIT".
const char* acf_enum_type_to_string(ACF_ENUM_VALUE_ENUM value);
/// The text in reports, such as "Auto fit".
std::string acf_enum_type_to_user_string(ACF_ENUM_VALUE_ENUM value);
/// As above, for a value that the variable must accept.
std::string acf_variable_enum_to_ui_string(ACF_VARIABLE_TYPE_ENUM variable, ACF_ENUM_VALUE_ENUM value);

/// Case-blind, and a blank or hyphen equals an underscore; ACF_VALUE_INVALID for an unknown word.
ACF_ENUM_VALUE_ENUM acf_string_to_enum_type(std::string_view text);
std::optional<bool> acf_parse_on_off_value(std::string_view text);
/// What is wrong with the text as a value of the variable; empty when nothing is.
std::string acf_check_value(ACF_VARIABLE_TYPE_ENUM variable, std::string_view text);

// The variables that serve a purpose in a family; ACF_VARIABLE_INVALID when the family has none.
ACF_VARIABLE_TYPE_ENUM acf_get_register_packing_variable(DEV_FAMILY_ENUM family);
ACF_VARIABLE_TYPE_ENUM acf_get_reserve_all_unused_pins_variable(DEV_FAMILY_ENUM family);
ACF_VARIABLE_TYPE_ENUM acf_get_programming_mode_variable(DEV_FAMILY_ENUM family);
ACF_VARIABLE_TYPE_ENUM acf_get_jtag_bst_support_variable(DEV_FAMILY_ENUM family);
ACF_VARIABLE_TYPE_ENUM acf_get_jtag_user_code_variable(DEV_FAMILY_ENUM family);
ACF_VARIABLE_TYPE_ENUM acf_get_default_io_standard_variable(DEV_FAMILY_ENUM family);
