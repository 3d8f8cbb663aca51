/*
 * Builds the tables of device options, operating conditions and conflicting wildcard assignments.
 * The options table is driven by data: each row pairs a setting with a test of whether to show it
 * and a function that produces its text. Small factories make most of those functions from
 * accessors of the chip entry, so that a new setting usually needs one more row and no new code.
 * The collector is handed to the tests and functions when the table is built, and nothing is read
 * from the chip before then.
 */
#include "comp/rpt/rpt_collector_settings_tables.h"

#include "comp/rpt/rpt_collector.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/project/hdb_action_point.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_util.h"

namespace {

using CHIP = CDB_CHIP_DB_ENTRY;

// This is octal 260, which is 176 or 0xB0, the degree sign as a single Latin-1 byte. It is not
// valid UTF-8 by itself, so whatever reads the text must take it as Latin-1.
constexpr char k_latin1_degree_sign = '\260';
// Marks a chip entry in which no divisor was chosen; crc_divisor then works one out from the
// device.
constexpr int k_default_crc_divisor = -1;

// A reserve mode is used directly as an index here, so the texts must keep the order of
// CHIP::RESERVED_MODE. A text inserted in the middle would shift the meaning of those after it
// without failing the range check.
constexpr const char* k_reserve_mode_texts[] = {
    "As input tri-stated",
    "As output driving ground",
    "As output driving an unspecified signal",
    "As input tri-stated with bus-hold",
    "As input tri-stated with weak pull-up",
    "Unreserved",
    "Compiler configured",
    "As output driving high",
};

// The settings' values, in the order of the chip entry's enumerations.
constexpr ACF_ENUM_VALUE_ENUM k_active_serial_clocks[] = {
    ACF_VALUE_SERIAL_USER_CLOCK, ACF_VALUE_SERIAL_12_MHZ, ACF_VALUE_SERIAL_20_MHZ, ACF_VALUE_SERIAL_25_MHZ,
    ACF_VALUE_SERIAL_40_MHZ,     ACF_VALUE_SERIAL_50_MHZ, ACF_VALUE_SERIAL_100_MHZ};
constexpr ACF_ENUM_VALUE_ENUM k_initialization_clocks[] = {ACF_VALUE_INIT_OSCILLATOR, ACF_VALUE_INIT_USER_CLOCK,
                                                           ACF_VALUE_INIT_DCLK};
constexpr ACF_ENUM_VALUE_ENUM k_cvp_modes[] = {ACF_VALUE_OFF, ACF_VALUE_CVP_INITIALIZATION, ACF_VALUE_CVP_UPDATE};

// One candidate row of the options table. The test and the value function both receive the row's
// own variable, so one function can serve many settings.
struct OPTION_ROW {
    ACF_VARIABLE_TYPE_ENUM variable;
    bool (*is_shown)(const RPT_COLLECTOR&, ACF_VARIABLE_TYPE_ENUM);
    // A std::function and not a plain pointer, because the lambdas from flag, reserve_mode and
    // choice capture an accessor and so cannot convert to a function pointer.
    std::function<std::string(const RPT_COLLECTOR&, ACF_VARIABLE_TYPE_ENUM)> value;
};

// When a row is shown

bool always(const RPT_COLLECTOR&, ACF_VARIABLE_TYPE_ENUM)
{
    return true;
}

// Asks the setting's own list of families about the internal family, whereas the migration test
// and on_tollan_base go by the base family.
bool in_family(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM variable)
{
    return acf_variable_includes_family(variable, collector.get_internal_family());
}

// The rows for CRC checking and for the CRC error pin show the same chip flag. This test leaves
// the second one out wherever the first appears, so that the flag is not reported twice.
bool replaces_crc_checking(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM variable)
{
    return in_family(collector, variable) && !in_family(collector, ACF_CRC_ERROR_CHECKING);
}

// The divisor means something just when CRC checking is on, and the flag for that counts if the
// family has either of the two settings that can report it.
bool with_crc_on(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM variable)
{
    return in_family(collector, variable) && collector.get_chip()->is_crc_error() &&
           (in_family(collector, ACF_CRC_ERROR_CHECKING) || in_family(collector, ACF_CRC_ERROR_PIN));
}

bool on_tollan_base(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM)
{
    return collector.get_base_family() == DEV_FAMILY_TOLLAN;
}

// Both families must match. A family that merely has this base gets the security bit row but not
// the two VREF rows.
bool on_tollan_itself(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM variable)
{
    return on_tollan_base(collector, variable) && collector.get_internal_family() == DEV_FAMILY_TOLLAN;
}

bool with_migration(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM)
{
    return DEV_FAMILY_MANAGER().test_trait_of(collector.get_base_family(), DEV_FAMILY_TRAIT_HAS_DEVICE_MIGRATION);
}

// What it shows

std::string on_or_off(bool value)
{
    return value ? "On" : "Off";
}

// Turns a yes-or-no accessor of the chip into a value function. The lambda copies the member
// pointer and calls it when the row is filled in, so it holds nothing of a particular chip.
auto flag(bool (CHIP::*is_on)() const)
{
    return [=](const RPT_COLLECTOR& collector, auto) { return on_or_off((collector.get_chip()->*is_on)()); };
}

auto reserve_mode(CHIP::RESERVED_MODE (CHIP::*get)() const)
{
    return
        [=](const RPT_COLLECTOR& collector, auto) { return rpt_get_reserve_mode_text((collector.get_chip()->*get)()); };
}

// Makes a value function for an enumeration: the accessor's number picks an entry of values, which
// is then translated to its text for the user. With k_active_serial_clocks, for example, a 2 picks
// ACF_VALUE_SERIAL_20_MHZ. The lambda keeps a view and not a copy, so the array must outlive it,
// as the constants at namespace scope do.
template <class GETTER>
auto choice(GETTER get, std::span<const ACF_ENUM_VALUE_ENUM> values, const char* unknown)
{
    return [=](const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM variable) {
        // The unsigned type turns a negative number into a huge one, so the single comparison
        // below catches both ends of the range.
        const auto index = static_cast<std::size_t>((collector.get_chip()->*get)());
        INTERNAL_ASSERT_TEXT(index < values.size(), unknown);
        return acf_variable_enum_to_ui_string(variable, values[index]);
    };
}

std::string programming_mode(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM)
{
    return CUT_UTIL::get_user_string(collector.get_chip()->get_programming_mode());
}

// A divisor chosen in the chip entry is reported as it is. Otherwise the result starts at 1 and
// goes through the device's default and then its minimum, each lookup being handed the result so
// far. Without a device the 1 stands.
std::string crc_divisor(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM)
{
    if (const int divisor = collector.get_chip()->get_crc_clock_divisor(); divisor != k_default_crc_divisor)
        return std::to_string(divisor);
    int divisor = 1;
    if (const DEV_DEVICE* device = collector.get_device())
        for (const auto datum : {DEV_BASIC_INFO_INT_DEFAULT_CRC_DIVISOR, DEV_BASIC_INFO_INT_MINIMUM_CRC_DIVISOR})
            divisor = device->get_basic_info()->get_int_data_or(datum, divisor);
    return std::to_string(divisor);
}

std::string configuration_vccio(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM)
{
    const DEV_VOLTAGE_ENUM voltage = collector.get_chip()->get_configuration_vccio_level();
    // A voltage of zero value gives an empty cell instead of being translated.
    return voltage == DEV_VOLTAGE_ENUM{} ? std::string() : dstr_get_user_string(voltage);
}

// This setting is a switch, though the chip stores it as a reserve mode. Driving ground reads as
// On and not reserved as Off; another mode has no such reading and fails the assertion.
std::string nceo_output(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM)
{
    const CHIP::RESERVED_MODE mode = collector.get_chip()->get_nceo_reserved_mode();
    INTERNAL_ASSERT_TEXT(mode == CHIP::RESERVED_AS_OUTPUT_DRIVING_GROUND || mode == CHIP::NOT_RESERVED,
                         "Unknown state for ENABLE_NCEO_OUTPUT");
    return on_or_off(mode != CHIP::NOT_RESERVED);
}

// Reads the project's option instead of the chip entry. When neither the chip's section nor the
// default device options have it, the answer is Off.
std::string chip_option(const RPT_COLLECTOR& collector, ACF_VARIABLE_TYPE_ENUM variable)
{
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = collector.get_facade()->get_cap_instance();
    const HDB_BOOL_OPTION* option = rpt_get_bool_option(cap_inst, cap_inst->get_chip(), variable);
    return on_or_off(option && option->get_value());
}

// The order here is the order of the rows in the report. The list is built anew on each call and
// depends on neither chip nor family; the tests in the rows do the selecting.
std::vector<OPTION_ROW> get_option_rows()
{
    return {
        {ACF_USER_START_UP_CLOCK, always, flag(&CHIP::is_user_start_up_clock)},
        {ACF_DEVICE_WIDE_CLEAR, always, flag(&CHIP::is_dev_clr)},
        {ACF_DEVICE_WIDE_OUTPUT_ENABLE, always, flag(&CHIP::is_dev_oe)},
        {ACF_INIT_DONE_OUTPUT, always, flag(&CHIP::is_init_done)},
        {ACF_PROGRAMMING_MODE, always, programming_mode},
        {ACF_CRC_ERROR_CHECKING, in_family, flag(&CHIP::is_crc_error)},
        {ACF_CRC_ERROR_PIN, replaces_crc_checking, flag(&CHIP::is_crc_error)},
        {ACF_CRC_CLOCK_DIVISOR, with_crc_on, crc_divisor},
        {ACF_CVP_CONFDONE, in_family, flag(&CHIP::is_cvp_confdone)},
        {ACF_CRC_ERROR_OPEN_DRAIN, in_family, flag(&CHIP::is_crc_error_open_drain)},
        {ACF_CVP_CONFDONE_OPEN_DRAIN, in_family, flag(&CHIP::is_cvp_confdone_open_drain)},
        {ACF_INIT_DONE_OPEN_DRAIN, in_family, flag(&CHIP::is_init_done_open_drain)},
        {ACF_PR_PINS_OPEN_DRAIN, in_family, flag(&CHIP::is_pr_pins_open_drain)},
        {ACF_NCEO_OPEN_DRAIN, in_family, flag(&CHIP::is_nceo_open_drain)},
        {ACF_PR_PINS, in_family, flag(&CHIP::is_pr_pins)},
        {ACF_TRI_STATE_SPI_PINS, in_family, flag(&CHIP::is_tri_state_spi_pins)},
        {ACF_INTERNAL_SCRUBBING, in_family, flag(&CHIP::is_internal_scrubbing)},
        {ACF_ACTIVE_SERIAL_CLOCK, in_family,
         choice(&CHIP::get_active_serial_clock, k_active_serial_clocks, "Unknown Active Serial Clock")},
        {ACF_INITIALIZATION_CLOCK, in_family,
         choice(&CHIP::get_initialization_clock, k_initialization_clocks, "Unknown Initialization Clock")},
        {ACF_CVP_MODE, in_family, choice(&CHIP::get_cvp_mode, k_cvp_modes, "Unknown CVP mode")},
        {ACF_CONFIGURATION_VCCIO_LEVEL, in_family, configuration_vccio},
        {ACF_ENFORCE_CONFIGURATION_VCCIO, in_family, flag(&CHIP::get_enforce_configuration_vccio)},
        {ACF_RESERVE_NCEO, in_family, reserve_mode(&CHIP::get_nceo_reserved_mode)},
        {ACF_RESERVE_NCEO_FALLBACK, in_family, reserve_mode(&CHIP::get_nceo_reserved_mode)},
        {ACF_ENABLE_NCEO_OUTPUT, in_family, nceo_output},
        {ACF_RESERVE_NWS, in_family, reserve_mode(&CHIP::get_nws_reserved_mode)},
        {ACF_RESERVE_RDYNBUSY, in_family, reserve_mode(&CHIP::get_rdynbusy_reserved_mode)},
        {ACF_RESERVE_DATA7_TO_1, in_family, reserve_mode(&CHIP::get_data7to1_reserved_mode)},
        {ACF_RESERVE_DATA0, in_family, reserve_mode(&CHIP::get_data0_reserved_mode)},
        {ACF_RESERVE_DATA31_TO_16, in_family, reserve_mode(&CHIP::get_data31to16_reserved_mode)},
        {ACF_RESERVE_SDO, in_family, reserve_mode(&CHIP::get_sdo_reserved_mode)},
        {ACF_RESERVE_DATA1, in_family, reserve_mode(&CHIP::get_data1_reserved_mode)},
        {ACF_RESERVE_DATA7_TO_2, in_family, reserve_mode(&CHIP::get_data7to2_reserved_mode)},
        {ACF_RESERVE_FLASH_NCE, in_family, reserve_mode(&CHIP::get_flash_nce_reserved_mode)},
        {ACF_RESERVE_OTHER_APF_PINS, in_family, reserve_mode(&CHIP::get_other_apf_reserved_mode)},
        {ACF_RESERVE_DCLK, in_family, reserve_mode(&CHIP::get_dclk_reserved_mode)},
        {ACF_RESERVE_UNUSED_PINS, in_family, reserve_mode(&CHIP::get_unused_pins_reserved_mode)},
        {ACF_RESERVE_DATA15_TO_8, in_family, reserve_mode(&CHIP::get_data15to8_reserved_mode)},
        {ACF_RESERVE_DATA7_TO_5, in_family, reserve_mode(&CHIP::get_data7to5_reserved_mode)},
        {ACF_SECURITY_BIT, on_tollan_base, chip_option},
        {ACF_ENABLE_VREF_A, on_tollan_itself, flag(&CHIP::is_enable_vref_a)},
        {ACF_ENABLE_VREF_B, on_tollan_itself, flag(&CHIP::is_enable_vref_b)},
        {ACF_BASE_PIN_OUT_FILE_ON_TWINPAD_DEVICE, with_migration, flag(&CHIP::get_dev_mig_base_pin_twinpad)},
    };
}

// For example, 85 gives the number, a space, the degree sign and a C.
std::string format_temperature(int celsius)
{
    return fmt::format("{} {}C", celsius, k_latin1_degree_sign);
}

} // namespace

std::string rpt_get_reserve_mode_text(CDB_CHIP_DB_ENTRY::RESERVED_MODE mode)
{
    // The cast makes a negative mode fail this check as well, so the index below stays inside the
    // array.
    INTERNAL_ASSERT_TEXT(static_cast<std::size_t>(mode) < std::size(k_reserve_mode_texts), "Unknown programming mode");
    return k_reserve_mode_texts[mode];
}

const HDB_BOOL_OPTION* rpt_get_bool_option(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, const HDB_SECTION* section,
                                           ACF_VARIABLE_TYPE_ENUM variable)
{
    // An option found in the section hides the default one, even if its value is false, because
    // what is tested is the pointer and not the value.
    if (const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_bool_option(section, variable))
        return option;
    return HDB_BOOL_OPTION::get_bool_option(cap_inst->find_section(ACF_SECTION_DEFAULT_DEVICE_OPTIONS), variable);
}

RPT_TABLE RPT_COLLECTOR::collect_device_specific_options_table()
{
    INTERNAL_ASSERT_TEXT(m_cdb_chip != nullptr, "chip != NULL");
    RPT_TABLE table =
        new_table(fmt::format("{} {}", RDB_FITTER, RDB_DEVICE_SPECIFIC_INFO_TABLE_NAME), {RDB_OPTION, RDB_SETTING});
    // The test must come before the value. Some value functions assert on what they read, as
    // nceo_output does, and a setting foreign to the family need not hold a value they accept.
    for (const OPTION_ROW& row : get_option_rows())
        if (row.is_shown(*this, row.variable))
            table->add_row({acf_get_variable_ui_name_string(row.variable), row.value(*this, row.variable)});
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_operating_settings_table()
{
    // A float, so that the division keeps its fraction: 850 millivolts come out as 0.85 V, where
    // whole-number division would give 0.
    constexpr float millivolts_per_volt = 1000;
    RPT_TABLE table = new_table(RDB_OPERATING_SETTINGS_AND_CONDITIONS_TABLE_NAME, {RDB_SETTING, RDB_VALUE});
    table->add_row({RDB_NOMINAL_CORE_VOLTAGE,
                    fmt::format("{:4.2f} V", m_cdb_chip->get_nominal_core_voltage() / millivolts_per_volt)});
    table->add_row({RDB_MIN_JUNCTION_TEMPERATURE, format_temperature(m_cdb_chip->get_min_junction_temperature())});
    table->add_row({RDB_MAX_JUNCTION_TEMPERATURE, format_temperature(m_cdb_chip->get_max_junction_temperature())});
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_wildcard_conflict_table()
{
    if (!m_cmp_instance)
        return nullptr;
    const auto conflicts = m_cmp_instance->get_wildcard_conflicts_table();
    if (conflicts.empty())
        return nullptr;

    RPT_TABLE table =
        new_table(fmt::format("{} {}", RDB_FITTER, RDB_WILDCARD_CONFLICT),
                  {RDB_ASGN_NAME, RDB_NODE_NAME_COL, RDB_VALUE, RDB_ASGN_FROM_WILDCARD, RDB_CONFLICT_WILDCARDS});
    // The conflicts are nested, first by variable and then by node, and each pair of the two makes
    // one row.
    for (const auto& [variable, wildcards_by_node] : conflicts) {
        for (const auto& [node_id, wildcards] : wildcards_by_node) {
            const HDB_INSTANCE_NAME* node = m_cmp_instance->get_instance_name(node_id);
            // A node whose id no longer yields a name cannot be shown, so its conflicts are passed
            // over.
            if (!node)
                continue;
            // The first wildcard is read and the rest are taken with subspan(1), and both need at
            // least one element.
            INTERNAL_ASSERT_TEXT(!wildcards.empty(), "!wildcards->empty()");
            // The first wildcard supplies the value and target shown, and the others are listed as
            // conflicting. With targets a*, *b and a?b in that order, the row names a* as the
            // source and joins *b and a?b in its last column.
            std::vector<std::string> overridden;
            for (const HDB_ASSIGNMENT* wildcard : std::span(wildcards).subspan(1))
                overridden.push_back(wildcard->get_target_str());
            table->add_row({acf_get_variable_user_name(variable), node->get_short_hpath(),
                            wildcards[0]->get_value_str(), wildcards[0]->get_target_str(),
                            rpt_join_strings(overridden)});
        }
    }
    return table;
}
