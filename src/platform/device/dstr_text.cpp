/*
 * Turns device enumeration values into texts and texts back into values. Families, devices and
 * parts take their names from DEV_CATALOG, while most of the I/O settings take theirs from
 * constant tables in this file. user_text searches such a table by value and value_of searches it
 * by text, falling back on the enumerator's name, so a table that has a look-up serves both
 * directions. Debug strings come from id_text, except for devices and parts, whose user string is
 * used. The existence checks run the matching look-up and compare its answer with the invalid
 * value.
 */
#include "platform/device/dstr_text.h"

#include "platform/base/text.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_part_manager.h"

#include <span>

namespace {

// The value is a plain int, so that one entry type and one search function serve the tables of all
// these enumerations.
struct USER_TEXT {
    int value;
    const char* text;
};

// Read in both directions, so changing a text here changes what reports show and also what
// dstr_get_dev_io_standard_enum_by_string accepts. A standard added without an entry is shown as
// its number and is found by its enumerator's name only.
constexpr USER_TEXT k_io_standard_texts[] = {
    {DEV_IO_STANDARD_NONE, "None"},
    {DEV_IO_STANDARD_LVTTL, "3.3-V LVTTL"},
    {DEV_IO_STANDARD_3_0_LVTTL, "3.0-V LVTTL"},
    {DEV_IO_STANDARD_LVCMOS, "3.3-V LVCMOS"},
    {DEV_IO_STANDARD_3_0_LVCMOS, "3.0-V LVCMOS"},
    {DEV_IO_STANDARD_3_3_SCHMITT, "3.3-V Schmitt Trigger Input"},
    {DEV_IO_STANDARD_2_5, "2.5 V"},
    {DEV_IO_STANDARD_1_8, "1.8 V"},
    {DEV_IO_STANDARD_1_5, "1.5 V"},
    {DEV_IO_STANDARD_1_2, "1.2 V"},
    {DEV_IO_STANDARD_PCI, "3.3-V PCI"},
    {DEV_IO_STANDARD_PCI_X, "3.3-V PCI-X"},
    {DEV_IO_STANDARD_COMPACT_PCI, "Compact PCI"},
    {DEV_IO_STANDARD_3_0_PCI, "3.0-V PCI"},
    {DEV_IO_STANDARD_3_0_PCI_X, "3.0-V PCI-X"},
    {DEV_IO_STANDARD_AGP_1X, "AGP 1X"},
    {DEV_IO_STANDARD_GTL, "GTL"},
    {DEV_IO_STANDARD_GTL_PLUS, "GTL+"},
    {DEV_IO_STANDARD_AGP_2X, "AGP 2X"},
    {DEV_IO_STANDARD_CTT, "CTT"},
    {DEV_IO_STANDARD_SSTL_3_I, "SSTL-3 Class I"},
    {DEV_IO_STANDARD_SSTL_3_II, "SSTL-3 Class II"},
    {DEV_IO_STANDARD_SSTL_2_I, "SSTL-2 Class I"},
    {DEV_IO_STANDARD_SSTL_2_II, "SSTL-2 Class II"},
    {DEV_IO_STANDARD_SSTL_18_I, "SSTL-18 Class I"},
    {DEV_IO_STANDARD_SSTL_18_II, "SSTL-18 Class II"},
    {DEV_IO_STANDARD_SSTL_15_I, "SSTL-15 Class I"},
    {DEV_IO_STANDARD_SSTL_15_II, "SSTL-15 Class II"},
    {DEV_IO_STANDARD_SSTL_15, "SSTL-15"},
    {DEV_IO_STANDARD_SSTL_135, "SSTL-135"},
    {DEV_IO_STANDARD_SSTL_125, "SSTL-125"},
    {DEV_IO_STANDARD_SSTL_12, "SSTL-12"},
    {DEV_IO_STANDARD_HSTL, "HSTL"},
    {DEV_IO_STANDARD_HSTL_15_I, "1.5-V HSTL Class I"},
    {DEV_IO_STANDARD_HSTL_15_II, "1.5-V HSTL Class II"},
    {DEV_IO_STANDARD_HSTL_18_I, "1.8-V HSTL Class I"},
    {DEV_IO_STANDARD_HSTL_18_II, "1.8-V HSTL Class II"},
    {DEV_IO_STANDARD_HSTL_12, "1.2-V HSTL"},
    {DEV_IO_STANDARD_HSTL_12_I, "1.2-V HSTL Class I"},
    {DEV_IO_STANDARD_HSTL_12_II, "1.2-V HSTL Class II"},
    {DEV_IO_STANDARD_HSUL_12, "1.2-V HSUL"},
    {DEV_IO_STANDARD_LVDS, "LVDS"},
    {DEV_IO_STANDARD_LVDS_E_1R, "Emulated LVDS with one resistor"},
    {DEV_IO_STANDARD_LVDS_E_3R, "Emulated LVDS"},
    {DEV_IO_STANDARD_LDT, "LDT"},
    {DEV_IO_STANDARD_HCSL, "HCSL"},
    {DEV_IO_STANDARD_BUS_LVDS, "Bus LVDS"},
    {DEV_IO_STANDARD_DIFF_LVPECL, "Differential LVPECL"},
    {DEV_IO_STANDARD_RSDS, "RSDS"},
    {DEV_IO_STANDARD_MINI_LVDS, "mini-LVDS"},
    {DEV_IO_STANDARD_RSDS_E_3R, "Emulated RSDS"},
    {DEV_IO_STANDARD_MINI_LVDS_E_3R, "Emulated mini-LVDS"},
    {DEV_IO_STANDARD_PPDS, "PPDS"},
    {DEV_IO_STANDARD_PCML_3_3, "3.3-V PCML"},
    {DEV_IO_STANDARD_PCML_1_5, "1.5-V PCML"},
    {DEV_IO_STANDARD_DIFF_HSTL_15_I, "Differential 1.5-V HSTL Class I"},
    {DEV_IO_STANDARD_DIFF_HSTL_15_II, "Differential 1.5-V HSTL Class II"},
    {DEV_IO_STANDARD_DIFF_HSTL_18_I, "Differential 1.8-V HSTL Class I"},
    {DEV_IO_STANDARD_DIFF_HSTL_18_II, "Differential 1.8-V HSTL Class II"},
    {DEV_IO_STANDARD_DIFF_HSTL_12_I, "Differential 1.2-V HSTL Class I"},
    {DEV_IO_STANDARD_DIFF_HSTL_12_II, "Differential 1.2-V HSTL Class II"},
    {DEV_IO_STANDARD_DIFF_HSUL_12, "Differential 1.2-V HSUL"},
    {DEV_IO_STANDARD_DIFF_SSTL_2, "Differential SSTL-2"},
    {DEV_IO_STANDARD_DIFF_SSTL_2_I, "Differential SSTL-2 Class I"},
    {DEV_IO_STANDARD_DIFF_SSTL_2_II, "Differential SSTL-2 Class II"},
    {DEV_IO_STANDARD_DIFF_SSTL_18_I, "Differential SSTL-18 Class I"},
    {DEV_IO_STANDARD_DIFF_SSTL_18_II, "Differential SSTL-18 Class II"},
    {DEV_IO_STANDARD_DIFF_SSTL_15_I, "Differential SSTL-15 Class I"},
    {DEV_IO_STANDARD_DIFF_SSTL_15_II, "Differential SSTL-15 Class II"},
    {DEV_IO_STANDARD_DIFF_SSTL_15, "Differential SSTL-15"},
    {DEV_IO_STANDARD_DIFF_SSTL_135, "Differential SSTL-135"},
    {DEV_IO_STANDARD_DIFF_SSTL_125, "Differential SSTL-125"},
    {DEV_IO_STANDARD_DIFF_SSTL_12, "Differential SSTL-12"},
    {DEV_IO_STANDARD_PCML_1_2, "1.2-V PCML"},
    {DEV_IO_STANDARD_PCML_2_5, "2.5-V PCML"},
};

// These texts have no space before the unit, unlike the I/O standards: "2.5V" is a voltage and
// "2.5 V" is a standard. The comparison forgives a difference in case but not in spacing, so
// neither text is found in the other's table.
constexpr USER_TEXT k_voltage_texts[] = {
    {DEV_VOLTAGE_0_V, "0V"},       {DEV_VOLTAGE_0_6_V, "0.6V"},   {DEV_VOLTAGE_0_75_V, "0.75V"},
    {DEV_VOLTAGE_0_85_V, "0.85V"}, {DEV_VOLTAGE_0_9_V, "0.9V"},   {DEV_VOLTAGE_1_0_V, "1.0V"},
    {DEV_VOLTAGE_1_1_V, "1.1V"},   {DEV_VOLTAGE_1_15_V, "1.15V"}, {DEV_VOLTAGE_1_2_V, "1.2V"},
    {DEV_VOLTAGE_1_25_V, "1.25V"}, {DEV_VOLTAGE_1_35_V, "1.35V"}, {DEV_VOLTAGE_1_4_V, "1.4V"},
    {DEV_VOLTAGE_1_5_V, "1.5V"},   {DEV_VOLTAGE_1_8_V, "1.8V"},   {DEV_VOLTAGE_2_5_V, "2.5V"},
    {DEV_VOLTAGE_3_0_V, "3.0V"},   {DEV_VOLTAGE_3_3_V, "3.3V"},   {DEV_VOLTAGE_5_0_V, "5.0V"},
    {DEV_VOLTAGE_AUTO, "Auto"},
};

// The first three entries are settings without a figure; the rest give the strength in
// milliamperes.
constexpr USER_TEXT k_current_strength_texts[] = {
    {DEV_CURRENT_STRENGTH_DEFAULT, "Default"},
    {DEV_CURRENT_STRENGTH_MINIMUM, "Minimum Current"},
    {DEV_CURRENT_STRENGTH_MAXIMUM, "Maximum Current"},
    {DEV_CURRENT_STRENGTH_2MA, "2mA"},
    {DEV_CURRENT_STRENGTH_4MA, "4mA"},
    {DEV_CURRENT_STRENGTH_6MA, "6mA"},
    {DEV_CURRENT_STRENGTH_8MA, "8mA"},
    {DEV_CURRENT_STRENGTH_10MA, "10mA"},
    {DEV_CURRENT_STRENGTH_12MA, "12mA"},
    {DEV_CURRENT_STRENGTH_16MA, "16mA"},
    {DEV_CURRENT_STRENGTH_24MA, "24mA"},
};

// The entries are not sorted by resistance or by kind. Since no text occurs twice, the order has
// no effect on a look-up by text.
constexpr USER_TEXT k_oct_impedance_matching_texts[] = {
    {DEV_OCT_IMPEDANCE_MATCHING_OFF, "Off"},
    {DEV_OCT_IMPEDANCE_MATCHING_DIFFERENTIAL, "Differential"},
    {DEV_OCT_IMPEDANCE_MATCHING_SERIES_50_OHMS_WITHOUT_CALIBRATION, "Series 50 Ohm without Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_SERIES_50_OHMS_WITH_CALIBRATION, "Series 50 Ohm with Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_SERIES_40_OHMS_WITHOUT_CALIBRATION, "Series 40 Ohm without Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_SERIES_40_OHMS_WITH_CALIBRATION, "Series 40 Ohm with Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_SERIES_34_OHMS_WITHOUT_CALIBRATION, "Series 34 Ohm without Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_SERIES_25_OHMS_WITHOUT_CALIBRATION, "Series 25 Ohm without Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_SERIES_25_OHMS_WITH_CALIBRATION, "Series 25 Ohm with Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_SERIES_34_OHMS_WITH_CALIBRATION, "Series 34 Ohm with Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_50_OHMS_WITH_CALIBRATION, "Parallel 50 Ohm with Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_100_OHMS, "100 Ohm"},
    {DEV_OCT_IMPEDANCE_MATCHING_120_OHMS, "120 Ohm"},
    {DEV_OCT_IMPEDANCE_MATCHING_150_OHMS, "150 Ohm"},
    {DEV_OCT_IMPEDANCE_MATCHING_85_OHMS, "85 Ohm"},
    {DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_20_OHMS_WITH_CALIBRATION, "Parallel 20 Ohm with Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_30_OHMS_WITH_CALIBRATION, "Parallel 30 Ohm with Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_40_OHMS_WITH_CALIBRATION, "Parallel 40 Ohm with Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_60_OHMS_WITH_CALIBRATION, "Parallel 60 Ohm with Calibration"},
    {DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_120_OHMS_WITH_CALIBRATION, "Parallel 120 Ohm with Calibration"},
};

// Used for showing only; the texts of this enumeration have no look-up back to a value.
constexpr USER_TEXT k_output_duty_cycle_texts[] = {
    {DEV_OUTPUT_DUTY_CYCLE_OFF, "Off"},
    {DEV_OUTPUT_DUTY_CYCLE_RISING_EDGE, "Rising Edge"},
    {DEV_OUTPUT_DUTY_CYCLE_FALLING_EDGE, "Falling Edge"},
    {DEV_OUTPUT_DUTY_CYCLE_BOTH_EDGES, "Both Edges"},
};

// Read in both directions, by the user string and by dstr_get_dev_io_rule_status_enum_by_string.
constexpr USER_TEXT k_io_rule_status_texts[] = {
    {DEV_IO_RULE_STATUS_PASS, "Pass"},
    {DEV_IO_RULE_STATUS_FAIL, "Fail"},
    {DEV_IO_RULE_STATUS_UNCHECKED, "Unchecked"},
    {DEV_IO_RULE_STATUS_INAPPLICABLE, "Inapplicable"},
};

// Like the severities and areas below, this table is used for showing only, so its wording can
// change without affecting a look-up here.
constexpr USER_TEXT k_io_rule_category_texts[] = {
    {DEV_IO_RULE_CATEGORY_CAPACITY, "Capacity Checks"},
    {DEV_IO_RULE_CATEGORY_LOCATION, "Location Checks"},
    {DEV_IO_RULE_CATEGORY_IO_PROPERTIES, "I/O Properties Checks"},
    {DEV_IO_RULE_CATEGORY_VOLTAGE_COMPATIBILITY, "Voltage Compatibility Checks"},
};

constexpr USER_TEXT k_io_rule_severity_texts[] = {
    {DEV_IO_RULE_SEVERITY_CRITICAL, "Critical"},
    {DEV_IO_RULE_SEVERITY_HIGH, "High"},
    {DEV_IO_RULE_SEVERITY_LOW, "Low"},
};

// Some texts differ from the enumerator's name altogether: DEV_IO_RULE_AREA_OCT shows as "On Chip
// Termination" to the user, and as "OCT" in its debug string.
constexpr USER_TEXT k_io_rule_area_texts[] = {
    {DEV_IO_RULE_AREA_IO, "I/O"},
    {DEV_IO_RULE_AREA_LVDS, "LVDS"},
    {DEV_IO_RULE_AREA_MEMORY, "Memory Interfaces"},
    {DEV_IO_RULE_AREA_OCT, "On Chip Termination"},
    {DEV_IO_RULE_AREA_JWB, "Transceivers"},
};

// The invalid value of every enumeration that has one is 0, and shows as an empty text.
std::string user_text(std::span<const USER_TEXT> texts, int value)
{
    // The table is searched before the value is tested for 0, so an enumeration that gives 0 a
    // text of its own shows that text.
    for (const USER_TEXT& entry : texts)
        if (entry.value == value)
            return entry.text;
    // A value without an entry remains recognizable in a report: 250 becomes "250".
    return value == 0 ? std::string() : std::to_string(value);
}

// Finds a value by its user text first and by its enumerator's name second. ENUM{} is the value 0,
// which is the invalid one, so a caller can't tell an unknown text from one that names the invalid
// value.
template <class ENUM>
ENUM value_of(std::span<const USER_TEXT> texts, std::string_view prefix, std::string_view text)
{
    for (const USER_TEXT& entry : texts)
        if (gen_stricmp(entry.text, text) == 0)
            return static_cast<ENUM>(entry.value);
    // The prefix is supplied just for a text that lacks it, so "DEV_VOLTAGE_2_5_V" and "2_5_V"
    // both lead to the same enumerator.
    return id_from_name<ENUM>(text, text.starts_with(prefix) ? "" : prefix).value_or(ENUM{});
}

// A catalogue name wins over the other texts. Without one, the generic value gives "AUTO", 0 gives
// "INVALID", and another value, such as 37, gives "37". Unlike user_text, this never answers an
// empty text.
std::string catalog_text(const std::string& name, int value, int generic_value)
{
    if (!name.empty())
        return name;
    return value == generic_value ? "AUTO" : value == 0 ? "INVALID" : std::to_string(value);
}

} // namespace

std::string dstr_get_user_string(DEV_FAMILY_ENUM value)
{
    // The text depends on what the catalogue holds for the family, not on the enumerator's name,
    // which is what the debug string shows.
    return catalog_text(DEV_CATALOG::get().get_family(value).name, value, DEV_FAMILY_GENERIC);
}

std::string dstr_get_user_string(DEV_DEVICE_ENUM value)
{
    return catalog_text(DEV_CATALOG::get().get_device(value).name, value, DEV_DEVICE_GENERIC);
}

std::string dstr_get_user_string(DEV_PART_ENUM value)
{
    // The "AUTO" of a generic part without a name is the same word that CMP_FACADE::set_up_device
    // reads as DEV_PART_GENERIC.
    return catalog_text(DEV_CATALOG::get().get_part(value).name, value, DEV_PART_GENERIC);
}

std::string dstr_get_user_string(DEV_POWER_SUPPLY_ENUM value)
{
    // Power supplies have no table of user texts, so reports show the enumerator's name without
    // its prefix.
    return dstr_get_debug_string(value);
}

std::string dstr_get_user_string(DEV_IO_STANDARD_ENUM value)
{
    // The table becomes a span that carries its own length, so entries can be added without
    // changing a count.
    return user_text(k_io_standard_texts, value);
}

std::string dstr_get_user_string(DEV_VOLTAGE_ENUM value)
{
    return user_text(k_voltage_texts, value);
}

std::string dstr_get_user_string(DEV_CURRENT_STRENGTH_ENUM value)
{
    return user_text(k_current_strength_texts, value);
}

std::string dstr_get_user_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM value)
{
    return user_text(k_oct_impedance_matching_texts, value);
}

std::string dstr_get_user_string(DEV_OUTPUT_DUTY_CYCLE_ENUM value)
{
    return user_text(k_output_duty_cycle_texts, value);
}

std::string dstr_get_user_string(DEV_IO_RULE_STATUS_ENUM value)
{
    return user_text(k_io_rule_status_texts, value);
}

std::string dstr_get_user_string(DEV_IO_RULE_CATEGORY_ENUM value)
{
    return user_text(k_io_rule_category_texts, value);
}

std::string dstr_get_user_string(DEV_IO_RULE_SEVERITY_ENUM value)
{
    return user_text(k_io_rule_severity_texts, value);
}

std::string dstr_get_user_string(DEV_IO_RULE_AREA_ENUM value)
{
    return user_text(k_io_rule_area_texts, value);
}

// Devices have no separate debug text: the catalogue name, or its substitute from catalog_text,
// serves for both.
std::string dstr_get_debug_string(DEV_DEVICE_ENUM value)
{
    return dstr_get_user_string(value);
}

// As for devices, so a part without a catalogue name gives "AUTO", "INVALID" or its number here
// too.
std::string dstr_get_debug_string(DEV_PART_ENUM value)
{
    return dstr_get_user_string(value);
}

// Families differ from devices and parts in that their debug string is the enumerator's name. The
// look-up by text accepts both forms.
std::string dstr_get_debug_string(DEV_FAMILY_ENUM value)
{
    return id_text(value, "DEV_FAMILY_");
}

std::string dstr_get_debug_string(DEV_ELEMENT_ENUM value)
{
    return id_text(value, "DEV_ELEMENT_");
}

std::string dstr_get_debug_string(DEV_LOCATION_ENUM value)
{
    return id_text(value, "DEV_LOCATION_");
}

std::string dstr_get_debug_string(DEV_PHYS_IMPL_ENUM value)
{
    return id_text(value, "DEV_PHYS_IMPL_");
}

std::string dstr_get_debug_string(DEV_POWER_SUPPLY_ENUM value)
{
    return id_text(value, "DEV_POWER_SUPPLY_");
}

// I/O rules have a debug string but no user string, and their look-up goes by the same enumerator
// names.
std::string dstr_get_debug_string(DEV_IO_RULE_ENUM value)
{
    return id_text(value, "DEV_IO_RULE_");
}

// DEV_IO_STANDARD_2_5 gives "2_5" here and "2.5 V" as its user string; the look-up accepts either.
std::string dstr_get_debug_string(DEV_IO_STANDARD_ENUM value)
{
    return id_text(value, "DEV_IO_STANDARD_");
}

// DEV_VOLTAGE_2_5_V gives "2_5_V", where the user string is "2.5V".
std::string dstr_get_debug_string(DEV_VOLTAGE_ENUM value)
{
    return id_text(value, "DEV_VOLTAGE_");
}

std::string dstr_get_debug_string(DEV_CURRENT_STRENGTH_ENUM value)
{
    return id_text(value, "DEV_CURRENT_STRENGTH_");
}

// DEV_OCT_IMPEDANCE_MATCHING_100_OHMS gives "100_OHMS", where the user string is "100 Ohm".
std::string dstr_get_debug_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM value)
{
    return id_text(value, "DEV_OCT_IMPEDANCE_MATCHING_");
}

std::string dstr_get_debug_string(DEV_OUTPUT_DUTY_CYCLE_ENUM value)
{
    return id_text(value, "DEV_OUTPUT_DUTY_CYCLE_");
}

// The prefix has to be the longer one: with just "DEV_IO_RULE_" taken off, the text would be
// "STATUS_PASS" rather than "PASS". The same holds for the category, severity and area below.
std::string dstr_get_debug_string(DEV_IO_RULE_STATUS_ENUM value)
{
    return id_text(value, "DEV_IO_RULE_STATUS_");
}

std::string dstr_get_debug_string(DEV_IO_RULE_CATEGORY_ENUM value)
{
    return id_text(value, "DEV_IO_RULE_CATEGORY_");
}

std::string dstr_get_debug_string(DEV_IO_RULE_SEVERITY_ENUM value)
{
    return id_text(value, "DEV_IO_RULE_SEVERITY_");
}

std::string dstr_get_debug_string(DEV_IO_RULE_AREA_ENUM value)
{
    return id_text(value, "DEV_IO_RULE_AREA_");
}

DEV_FAMILY_ENUM dstr_get_dev_family_enum_by_string(std::string_view text)
{
    // Families without a catalogue name are passed over, so they can't be found by their debug
    // string either. The first family in catalogue order that matches either text is the answer.
    for (const auto& [family, record] : DEV_CATALOG::get().get_families())
        if (!record.name.empty() &&
            (gen_stricmp(record.name, text) == 0 || gen_stricmp(dstr_get_debug_string(family), text) == 0))
            return family;
    return DEV_FAMILY_INVALID;
}

DEV_PART_ENUM dstr_get_dev_part_enum_by_string(std::string_view text)
{
    // The part manager alone decides which spellings name a part; neither value_of nor a table
    // here is involved.
    return DEV_PART_MANAGER().get_part_enum_by_string(text);
}

DEV_IO_STANDARD_ENUM dstr_get_dev_io_standard_enum_by_string(std::string_view text)
{
    // "3.3-v pci" is found in the table despite its case, while "SSTL_15_I" is not there and is
    // found as an enumerator's name.
    return value_of<DEV_IO_STANDARD_ENUM>(k_io_standard_texts, "DEV_IO_STANDARD_", text);
}

DEV_VOLTAGE_ENUM dstr_get_dev_voltage_enum_by_string(std::string_view text)
{
    // "Auto" is a table entry as well, so it gives DEV_VOLTAGE_AUTO and not the invalid value.
    return value_of<DEV_VOLTAGE_ENUM>(k_voltage_texts, "DEV_VOLTAGE_", text);
}

DEV_CURRENT_STRENGTH_ENUM dstr_get_dev_current_strength_enum_by_string(std::string_view text)
{
    // "8ma" matches the table's "8mA". "MINIMUM" doesn't match "Minimum Current" and goes on to
    // the enumerator names.
    return value_of<DEV_CURRENT_STRENGTH_ENUM>(k_current_strength_texts, "DEV_CURRENT_STRENGTH_", text);
}

DEV_OCT_IMPEDANCE_MATCHING_ENUM dstr_get_dev_oct_impedance_matching_enum_by_string(std::string_view text)
{
    return value_of<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(k_oct_impedance_matching_texts, "DEV_OCT_IMPEDANCE_MATCHING_",
                                                     text);
}

DEV_IO_RULE_ENUM dstr_get_dev_io_rule_enum_by_string(std::string_view text)
{
    // The table is empty because rules have no user texts, which leaves the search by enumerator
    // name.
    return value_of<DEV_IO_RULE_ENUM>({}, "DEV_IO_RULE_", text);
}

DEV_IO_RULE_STATUS_ENUM dstr_get_dev_io_rule_status_enum_by_string(std::string_view text)
{
    // For a status the user text and the enumerator's name differ only in case, so "pass" is
    // already found in the table.
    return value_of<DEV_IO_RULE_STATUS_ENUM>(k_io_rule_status_texts, "DEV_IO_RULE_STATUS_", text);
}

bool dstr_exists_dev_family_enum_by_string(std::string_view text)
{
    // Costs a full look-up; a caller that also needs the family can look it up once and compare it
    // with DEV_FAMILY_INVALID itself.
    return dstr_get_dev_family_enum_by_string(text) != DEV_FAMILY_INVALID;
}

bool dstr_exists_dev_part_enum_by_string(std::string_view text)
{
    // Follows the part manager's answer, so it accepts exactly the spellings for which that gives
    // a part.
    return dstr_get_dev_part_enum_by_string(text) != DEV_PART_INVALID;
}

bool dstr_exists_dev_io_standard_enum_by_string(std::string_view text)
{
    return dstr_get_dev_io_standard_enum_by_string(text) != DEV_IO_STANDARD_INVALID;
}

bool dstr_exists_dev_voltage_enum_by_string(std::string_view text)
{
    // A search by enumerator name can also reach DEV_VOLTAGE_MAX, which doesn't count as a voltage
    // here. The look-up itself doesn't filter it, so a caller that skips this check has to expect
    // it.
    const DEV_VOLTAGE_ENUM voltage = dstr_get_dev_voltage_enum_by_string(text);
    return voltage != DEV_VOLTAGE_INVALID && voltage != DEV_VOLTAGE_MAX;
}
