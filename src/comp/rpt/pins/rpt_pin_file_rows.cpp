// What the pin-out file says of each I/O pin, power pin and other pin.
#include "comp/rpt/pins/rpt_pin_file_writer.h"
#include "comp/rpt/rpt_collector_settings_tables.h"
#include "platform/base/ini_settings.h"
#include "platform/base/text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/project/acf_catalog.h"
#include "platform/project/hdb_action_point.h"

namespace {

// Fills an RPT_PIN_ROW for a pin and passes it to write_pin_row, along one of three paths: I/O
// pins, power pins and other pins. Each path starts from get_pin_names and then overwrites fields,
// so later steps win and their order matters. Pads are matched to the design's atoms through
// m_pad_atoms; a pad without an atom counts as unused and is described from device data. The RREF
// rows read the two powered-side flags, so find_powered_rref_sides must run before
// write_other_pin_row meets such a pin.
constexpr char k_digits[] = "0123456789";
// Handed to lookups as the default for a pin that records no supply. It must stay different from
// every real supply value, or such a pin would be treated as that supply.
constexpr int k_no_power_supply = -1;
// In this mode one powered side keeps every RREF pin.
constexpr int k_shared_rref_mode = 0;

template <class RECORD, class ID>
std::string get_text_or(const RECORD& record, ID id, const std::string& fallback)
{
    // The fallback replaces a field that is not recorded. A field that is recorded but empty comes
    // back empty.
    return record.is_valid_string_enum(id) ? record.get_string_data(id) : fallback;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != text.npos;
}

bool rpt_pad_is_positive_jwb(const DEV_PAD& pad)
{
    return rpt_is_transceiver_pad(pad) && pad.get_bool_data(DEV_PAD_BOOL_IS_HSSI_POSITIVE);
}

bool rpt_pad_is_negative_jwb(const DEV_PAD& pad)
{
    // The validity test separates "recorded as not positive" from "not recorded". Without it, a
    // transceiver pad that has no polarity could pass for a negative one.
    return rpt_is_transceiver_pad(pad) && pad.is_valid_bool_enum(DEV_PAD_BOOL_IS_HSSI_POSITIVE) &&
           !pad.get_bool_data(DEV_PAD_BOOL_IS_HSSI_POSITIVE);
}

// Null for a pad without a configuration or JTAG function.
const char* get_dedicated_function_direction(const DEV_PAD& pad)
{
    // The groups are tried in order and the first match decides, so a pad flagged in two groups
    // takes the earlier direction.
    if (rpt_pad_has_any(pad,
                        {DEV_PAD_BOOL_IS_DATA0, DEV_PAD_BOOL_IS_DATA7TO1, DEV_PAD_BOOL_IS_NWS, DEV_PAD_BOOL_IS_DEV_OE,
                         DEV_PAD_BOOL_IS_DEV_CLRN, DEV_PAD_BOOL_IS_CLKUSR, DEV_PAD_BOOL_IS_RUNLU, DEV_PAD_BOOL_IS_TDI,
                         DEV_PAD_BOOL_IS_TMS, DEV_PAD_BOOL_IS_TCK, DEV_PAD_BOOL_IS_TRST, DEV_PAD_BOOL_IS_MSEL,
                         DEV_PAD_BOOL_IS_NCONFIG, DEV_PAD_BOOL_IS_VCCSEL, DEV_PAD_BOOL_IS_NCE,
                         DEV_PAD_BOOL_IS_NIO_PULLUP, DEV_PAD_BOOL_IS_PORSEL}))
        return "input";
    if (rpt_pad_has_any(pad, {DEV_PAD_BOOL_IS_INIT_DONE, DEV_PAD_BOOL_IS_TDO, DEV_PAD_BOOL_IS_NCEO}))
        return "output";
    if (rpt_pad_has_any(pad, {DEV_PAD_BOOL_IS_CONF_DONE, DEV_PAD_BOOL_IS_NSTATUS, DEV_PAD_BOOL_IS_DCLK}))
        return "bidir";
    return nullptr;
}

const char* get_pad_direction(const DEV_PAD& pad, const CDB_ATOM_NODE* atom)
{
    // Supply pads are settled before the atom is looked at, so they get a direction even when no
    // atom sits on them.
    if (pad.get_bool_data(DEV_PAD_BOOL_IS_VCC))
        return "power";
    if (pad.get_bool_data(DEV_PAD_BOOL_IS_GND))
        return "gnd";
    // An unused signal pad has no direction yet; describe_pad may still give it that of its
    // configuration function.
    if (!atom)
        return "";
    if (atom->is_bidir())
        return "bidir";
    if (atom->is_input())
        return "input";
    if (atom->is_output())
        return "output";
    // An atom that is neither input, output nor bidirectional is accepted here if it is a voltage
    // reference, and anything else stops the report.
    INTERNAL_ASSERT_TEXT(atom->test_bit(CDB_ATOM_BITS_VREF), "Unknown pin direction");
    return "VREF";
}

const char* get_location_type(const DEV_PAD& pad)
{
    if (!pad.get_bool_data(DEV_PAD_BOOL_IS_IO_PAD))
        return RDB_NONE;
    // Left and right pads are row I/O, top and bottom pads are column I/O. An I/O pad with no edge
    // flag gets the same text as a pad that is no I/O.
    if (rpt_pad_has_any(pad, {DEV_PAD_BOOL_IS_LEFT, DEV_PAD_BOOL_IS_RIGHT}))
        return RDB_ROW_IO;
    return rpt_pad_has_any(pad, {DEV_PAD_BOOL_IS_TOP, DEV_PAD_BOOL_IS_BOTTOM}) ? RDB_COLUMN_IO : RDB_NONE;
}

std::string get_termination_text(const CDB_ATOM_NODE* atom)
{
    // Accepts null, because describe_pad passes the atom on without testing it. Other atom types
    // have no termination to show.
    if (!atom || atom->get_atom_type() != CDB_ATOM_DKN_IO_ENUM)
        return RDB_NONE;
    return dstr_get_user_string(CUT_ATOM_IO::get_oct_impedance_matching(atom));
}

const char* get_reserved_suffix(const CDB_ATOM_NODE* atom)
{
    // The atom must not be null. Pins the user did not reserve get an empty suffix, so the caller
    // can append the result without a test.
    if (!CUT_ATOM_IO::is_reserved_pin(atom))
        return "";
    if (atom->is_input())
        return CUT_ATOM_IO::uses_weak_pull_up(atom) ? " / RESERVED_INPUT_WITH_WEAK_PULLUP" : " / RESERVED_INPUT";
    if (!atom->is_output())
        return "";
    // Open drain is decided before the data input is looked at, so such a pin gets this suffix
    // whatever drives it.
    if (CUT_ATOM_IO::get_open_drain(atom))
        return " / RESERVED_OUTPUT_OPEN_DRAIN";
    const CDB_ATOM_ITERM* data = rpt_get_pin_data_input(atom);
    // An inverted ground drives the pin high, which the board must allow for.
    if (data && data->is_logical_vcc())
        return " / RESERVED_OUTPUT_DRIVEN_HIGH";
    // A plain ground on the data input adds no suffix. A missing data input, or one that is
    // neither constant, gives the general one.
    return data && data->is_gnd() ? "" : " / RESERVED";
}

// The side is 'L' or 'R': "VCCA_L", "RREF_TL", "VCCA_JWB3L".
bool usage_is_on_side(const std::string& usage, char side)
{
    // Covers names where the side letter follows an underscore directly or after a B or T, so
    // "RREF_TL" is found through "_TL".
    for (const std::string lead : {"_", "_B", "_T"})
        if (contains(usage, lead + side))
            return true;
    constexpr std::string_view k_block = "JWB";
    const std::size_t block = usage.find(k_block);
    // Skips the block number to reach the side letter: in "VCCA_JWB3L" the block starts at 5, the
    // search at 8, and the letter is at 9. The npos test comes first because adding 3 to npos
    // would wrap round to 2 and search from there. A name that ends in its digits yields npos and
    // is on neither side.
    const std::size_t letter = block == usage.npos ? block : usage.find_first_not_of(k_digits, block + k_block.size());
    return letter != usage.npos && usage[letter] == side;
}

bool is_grounded_when_unused(int supply)
{
    // The second half is a range over the enum, so it depends on the order of the supplies. A
    // value inserted between VCCR and VCCH would be grounded as well.
    return supply == DEV_POWER_SUPPLY_VCCHIP || (supply >= DEV_POWER_SUPPLY_VCCR && supply <= DEV_POWER_SUPPLY_VCCH);
}

bool is_outside_banks(const std::string& usage, DEV_FAMILY_ENUM family)
{
    // The PLL supplies are matched by prefix because a number or side may follow, while the others
    // must match in full. VCCA, VCCP and VCCR lose their bank in the HALVERNIIJW families alone.
    return usage == "VCCINT" || usage == "NC" || usage == "GND" || usage.starts_with("VCCA_PLL") ||
           usage.starts_with("VCCD_PLL") || usage.starts_with("VCCG_PLL") ||
           (rpt_families::HALVERNIIJW.contains(family) && (usage == "VCCA" || usage == "VCCP" || usage == "VCCR"));
}

bool is_vcch_level(DEV_VOLTAGE_ENUM voltage)
{
    return voltage == DEV_VOLTAGE_1_2_V || voltage == DEV_VOLTAGE_1_5_V;
}

std::set<DEV_VOLTAGE_ENUM> get_automatic_voltages(const DEV_PIN& pin, const CDB_CHIP_DB_ENTRY& chip)
{
    INTERNAL_ASSERT_TEXT(pin.is_valid_int_enum(DEV_PIN_INT_POWER_SUPPLY), "Auto voltage on a non-power pin type");
    // Call this for a pin whose voltage is automatic. A supply outside these three cases raises an
    // internal error, so a new supply with automatic voltage needs a case here.
    switch (pin.get_int_data(DEV_PIN_INT_POWER_SUPPLY)) {
    case DEV_POWER_SUPPLY_VCCPGM:
        return CUT_DEV_RESOURCE_UTIL::find_configuration_device_support_voltage(chip.get_programming_mode());
    case DEV_POWER_SUPPLY_VCCA: return {DEV_VOLTAGE_2_5_V, DEV_VOLTAGE_3_0_V};
    case DEV_POWER_SUPPLY_VCCH: return {DEV_VOLTAGE_1_4_V, DEV_VOLTAGE_1_5_V};
    default: INTERNAL_ERROR("Auto voltage on a unsupported power pin type");
    }
}

} // namespace

std::string rpt_strip_vrefb_suffix(const std::string& usage)
{
    constexpr std::string_view k_lead = "VREFB";
    // For "VREFB3N0" the digits start at 5 and the search stops at the N at 6; only digits follow
    // it, so the result is "VREFB3". "VREFB3" has no character after its digits, gives npos and is
    // returned unchanged, as is a name with other text after the N.
    const std::size_t group = usage.starts_with(k_lead) ? usage.find_first_not_of(k_digits, k_lead.size()) : usage.npos;
    const bool has_suffix =
        group != usage.npos && usage[group] == 'N' && usage.find_first_not_of(k_digits, group + 1) == usage.npos;
    return has_suffix ? usage.substr(0, group) : usage;
}

RPT_PIN_ROW RPT_PIN_FILE_WRITER::get_pin_names(const DEV_PIN& pin) const
{
    RPT_PIN_ROW row;
    // A missing name goes into the report as a readable message instead of stopping it.
    row.location = get_text_or(pin, DEV_PIN_STRING_USER_PIN_NAME, "Unable to get pin name from DEV.");
    row.migration_location =
        get_text_or(pin, DEV_PIN_STRING_MIGRATION_PIN_NAME, "Unable to get migration pin name from DEV.");
    row.usage = get_text_or(pin, DEV_PIN_STRING_TYPE_NAME, "No usage!!");
    // The bank stays empty for a pin without one. For I/O pins, describe_pad replaces it with the
    // bank of the pad when the pad has its own.
    if (pin.is_valid_int_enum(DEV_PIN_INT_IO_BANK_ID))
        row.bank = CUT_DEV_RESOURCE_UTIL::get_user_io_bank_name(pin.get_int_data(DEV_PIN_INT_IO_BANK_ID));
    return row;
}

// I/O pins

void RPT_PIN_FILE_WRITER::write_io_pin_rows(int pin_id)
{
    const DEV_PIN& pin = m_pkg_info.get_pin(pin_id);
    // One row object serves all pads of the pin. describe_pad refills its main fields for each
    // pad, while bus hold, pull-up and package delay keep what an earlier pad left unless they are
    // set again.
    RPT_PIN_ROW row = get_pin_names(pin);
    row.bus_hold = RDB_NO;
    row.weak_pull_up = "Off";
    for (const DEV_PAD* pad : rpt_get_pads(m_pad_info, pin)) {
        // Package and pad data must agree that the pin is bonded; a row built from a mismatch
        // would describe the wrong pad.
        INTERNAL_ASSERT_TEXT(pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED),
                             "PACKAGE_INFO says pin is bonded, but PAD_INFO disagrees.");
        describe_pad(row, pin_id, *pad);
        describe_resistors(row, *pad);
        const CDB_ATOM_NODE* atom = m_pad_atoms.find(pad->get_id());
        // The delay needs an atom on the pad, the report-wide switch and the option on that very
        // instance. The figure itself belongs to the pin, not the pad.
        if (atom && m_show_package_delay && HDB_BOOL_OPTION::is_on(atom->get_instance_name(), ACF_SHOW_PACKAGE_DELAY))
            row.package_delay = fmt::format("{}ps", pin.get_int_data(DEV_PIN_INT_TRACE_DELAY));
        // Has to follow describe_pad, which sets both the usage tested here and the bank cleared
        // here.
        if (pin.get_bool_data(DEV_PIN_BOOL_IS_CONFIG_ONLY) && row.usage == "NC")
            row.bank.clear();
        // The flag is true for the first pad listed on the pin, which lets write_pin_row tell it
        // from further pads of the same pin.
        write_pin_row(row, pad->get_id() == pin.pad_ids.front());
    }
}

void RPT_PIN_FILE_WRITER::describe_pad(RPT_PIN_ROW& row, int pin_id, const DEV_PAD& pad) const
{
    const CDB_ATOM_NODE* atom = m_pad_atoms.find(pad.get_id());
    row.pad_id = std::to_string(pad.get_id());
    row.direction = get_pad_direction(pad, atom);
    row.io_standard = get_pad_io_standard(pad);
    row.voltage.clear();
    // Three states: empty for an unused pad, Y for a location the user assigned, N for one without
    // an assignment.
    row.user_assignment = !atom ? "" : rpt_has_location_assignment(atom) ? "Y" : "N";
    if (pad.is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID))
        row.bank = CUT_DEV_RESOURCE_UTIL::get_user_io_bank_name(pad.get_int_data(DEV_PAD_INT_IO_BANK_ID));
    row.location_type = get_location_type(pad);
    row.termination = get_termination_text(atom);
    // Unused pads get their prefix in any case. A pad with an atom gets one when the ini setting
    // is on.
    row.prefix = !atom || cfg_is_on("rpt_add_pin_prefixes") ? get_pad_prefix(pad) : "";

    if (atom) {
        row.usage = CUT_RPT_UTILITY::get_atom_name(atom);
    } else {
        row.usage = get_unused_pad_usage(m_pkg_info.get_pin(pin_id), pad);
    }
    // Reference pads take their own path, which reads the usage set just above and may leave it in
    // place.
    if (rpt_pad_has_any(pad, {DEV_PAD_BOOL_IS_VREF, DEV_PAD_BOOL_IS_DEDICATED_VREF})) {
        describe_vref_pad(row, pin_id, pad);
    } else {
        if (atom)
            row.usage += get_reserved_suffix(atom);
        else
            row.voltage = get_supply_pad_voltage(pad);
        const char* direction = get_dedicated_function_direction(pad);
        // The direction of the configuration function applies while the row still shows that
        // function's name. If a user signal took the pad over, its name differs and the atom's
        // direction stands.
        if (direction && row.usage == pad.get_string_data(DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME))
            row.direction = direction;
    }
    // The text compared here is the one get_unused_pad_usage returns for a positive transceiver
    // pad, so the two literals must change together.
    if (rpt_pad_is_positive_jwb(pad) && row.usage == "JWB_VCC*")
        row.voltage =
            dstr_get_user_string(m_base_device_family == DEV_FAMILY_DASKIN ? DEV_VOLTAGE_1_5_V : DEV_VOLTAGE_1_2_V);
}

// An I/O pad that is not needed as a reference keeps its ordinary row.
void RPT_PIN_FILE_WRITER::describe_vref_pad(RPT_PIN_ROW& row, int pin_id, const DEV_PAD& pad) const
{
    // Three outcomes: a powered reference shows its name and voltage, an unpowered pad that is no
    // I/O is reported as ground, and an unpowered I/O pad is left as it was.
    const DEV_VOLTAGE_ENUM voltage = rpt_get_vref_voltage(m_collector, pin_id, pad.get_id());
    const bool is_io = pad.get_bool_data(DEV_PAD_BOOL_IS_IO_PAD);
    if (rpt_is_powered(voltage)) {
        // An I/O pad carries its reference name as an auxiliary function, a dedicated pad in a
        // field of its own. The assertion checks the field that was chosen.
        const auto name = is_io ? DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME : DEV_PAD_STRING_VREF_NAME;
        INTERNAL_ASSERT_TEXT(pad.is_valid_string_enum(name),
                             is_io ? "Found a VREF pin that can also be used as a regular IO, but was unable to look "
                                     "up the auxiliary function name."
                                   : "Unable to determine the name of a VREF pin");
        row.usage = gen_toupper(pad.get_string_data(name));
        row.voltage = dstr_get_user_string(voltage);
        row.prefix.clear();
    } else if (!is_io) {
        row.usage = "GND";
        row.direction = "gnd";
        // A grounded pad belongs to no I/O standard or bank, so values filled in by describe_pad
        // are removed.
        row.io_standard.clear();
        row.bank.clear();
    }
}

void RPT_PIN_FILE_WRITER::describe_resistors(RPT_PIN_ROW& row, const DEV_PAD& pad) const
{
    // The chip-wide setting for unused pins. It is applied further down to pads without an atom,
    // since a used pad follows its own atom.
    const auto mode = m_cdb_chip.get_unused_pins_reserved_mode();
    if (const CDB_ATOM_NODE* atom = m_pad_atoms.find(pad.get_id())) {
        if (CUT_ATOM_IO::uses_bus_hold(atom))
            row.bus_hold = RDB_YES;
        if (CUT_ATOM_IO::uses_weak_pull_up(atom))
            row.weak_pull_up = "On";
    } else if (rpt_pad_has_any(pad, {DEV_PAD_BOOL_IS_JTAG, DEV_PAD_BOOL_IS_DEDICATED_PROGRAMMING,
                                     DEV_PAD_BOOL_IS_DEDICATED_FUNCTION, DEV_PAD_BOOL_IS_POWER_OR_GROUND,
                                     DEV_PAD_BOOL_IS_VREF})) {
        // Pads with a fixed role do not follow the unused-pin setting, so neither resistor applies
        // to them.
        row.bus_hold = row.weak_pull_up = RDB_NONE;
    } else {
        // The pad's missing hardware is tested before the chip setting; otherwise a pad without
        // bus hold would be reported as having it. The pull-up below works the same way.
        if (pad.get_bool_data(DEV_PAD_BOOL_HAS_NO_BUS_HOLD))
            row.bus_hold = RDB_NONE;
        else if (mode == CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED_WITH_BUS_HOLD)
            row.bus_hold = RDB_YES;
        if (pad.get_bool_data(DEV_PAD_BOOL_HAS_NO_WEAK_PULL_UP))
            row.weak_pull_up = RDB_NONE;
        else if (mode == CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED_WITH_WEAK_PULL_UP)
            row.weak_pull_up = "On";
    }
    // A built-in pull-up overrides all of the above and also replaces the location type.
    // describe_pad sets that type, so it must run before this method.
    if (pad.get_bool_data(DEV_PAD_BOOL_HAS_FIXED_WEAK_PULL_UP)) {
        row.weak_pull_up = "On";
        row.location_type = RDB_WEAK_PULL_UP;
    }
}

std::string RPT_PIN_FILE_WRITER::get_unused_pad_usage(const DEV_PIN& pin, const DEV_PAD& pad) const
{
    const std::string& function = pad.get_string_data(DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME);
    // Pins for configuration alone are settled in this block and skip the rules below. They show
    // their function if it is one of the listed kinds, and otherwise the text from the ini
    // setting, or "GND*" if that is empty.
    if (pin.get_bool_data(DEV_PIN_BOOL_IS_CONFIG_ONLY)) {
        if (function == "NC" || rpt_pad_has_any(pad, {DEV_PAD_BOOL_IS_DEDICATED_PROGRAMMING,
                                                      DEV_PAD_BOOL_IS_DUAL_PURPOSE, DEV_PAD_BOOL_IS_JTAG}))
            return function;
        const std::string usage = cfg_get_value("rpt_test-oct-config_usage");
        return usage.empty() ? "GND*" : usage;
    }

    const bool is_io = rpt_pad_has_any(pad, {DEV_PAD_BOOL_IS_IO_PAD, DEV_PAD_BOOL_IS_PLL_RELATED});
    // The rules from here on run from specific to general and the first match returns.
    // General-purpose pads take the text for unused pins, which the project can choose, before any
    // dedicated function is considered.
    if (is_io && pad.get_bool_data(DEV_PAD_BOOL_IS_GENERAL_PURPOSE))
        return m_unused_pin_text;
    if (is_io && pad.get_bool_data(DEV_PAD_BOOL_IS_DEDICATED_FUNCTION) && !function.empty())
        return function;
    if (has(opt_jwb_unused_input) && pad.get_bool_data(DEV_PAD_BOOL_IS_HSSI_INPUT)) {
        // Which families tie an unused receiver straight to ground depends on whether the pad can
        // also serve as an I/O. The other families show JWB_GND*, which the legend explains.
        const RPT_FAMILY_SET grounded =
            is_io ? RPT_FAMILY_SET{DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV} : rpt_families::HV_JWB;
        return grounded.contains(m_user_device_family) ? "GND" : "JWB_GND*";
    }
    if (has(opt_jwb_unused_output) && pad.get_bool_data(DEV_PAD_BOOL_IS_HSSI_OUTPUT))
        return "JWB_NC";
    // Reached by transceiver pads that the input and output rules above did not claim, for
    // instance because the option flag is off for the device.
    if (rpt_pad_is_positive_jwb(pad))
        return "JWB_VCC*";
    if (rpt_pad_is_negative_jwb(pad))
        return rpt_families::HALVERNIIJW.contains(m_user_device_family) ? "GND*" : "JWB_GND*";
    if (is_io)
        return "GND+";
    // Last resort for pads that are no I/O: the auxiliary function, then the type name, then a
    // message. The inner lookup runs first, as it is an argument of the outer one.
    return get_text_or(pad, DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME,
                       get_text_or(pad, DEV_PAD_STRING_TYPE_NAME,
                                   "Unable to determine AUXILIARY_FUNCTION_NAME or STRING_TYPE_NAME for this pin."));
}

std::string RPT_PIN_FILE_WRITER::get_pad_io_standard(const DEV_PAD& pad) const
{
    const CDB_ATOM_NODE* atom = m_pad_atoms.find(pad.get_id());
    // Unused pads, references and atoms the report skips have no standard to show, and this test
    // also guards the uses of the atom below.
    if (!atom || atom->test_bit(CDB_ATOM_BITS_VREF) || rpt_is_skipped_pin_atom(atom))
        return "";
    DEV_IO_STANDARD_ENUM io_standard_enum = rpt_get_pin_io_standard(atom);
    if (m_base_device_family == DEV_FAMILY_LOWBECK) {
        // On this family the plain 1.2V standard may appear only through the TDO replacement
        // below. The assertion makes sure it was not already on the atom.
        INTERNAL_ASSERT(DEV_IO_STANDARD_1_2 != io_standard_enum);
        if (pad.get_bool_data(DEV_PAD_BOOL_IS_TDO) && io_standard_enum == DEV_IO_STANDARD_HSTL_12)
            io_standard_enum = DEV_IO_STANDARD_1_2;
    }
    return dstr_get_user_string(io_standard_enum);
}

std::string RPT_PIN_FILE_WRITER::get_pad_prefix(const DEV_PAD& pad) const
{
    if (pad.get_bool_data(DEV_PAD_BOOL_IS_IO_PAD)) {
        const CDB_ATOM_NODE* atom = m_pad_atoms.find(pad.get_id());
        // Marks pins the user did not create: "+" for an input, "*" for an output or bidirectional
        // one. Unused pads and the user's own pins stay unmarked.
        if (!atom || rpt_is_reportable_pin(atom))
            return "";
        return atom->is_input() ? "+" : "*";
    }
    // JTAG is tested before programming, so a pad with both flags is marked "#".
    if (pad.get_bool_data(DEV_PAD_BOOL_IS_JTAG))
        return "#";
    return pad.get_bool_data(DEV_PAD_BOOL_IS_DEDICATED_PROGRAMMING) ? "^" : "";
}

std::string RPT_PIN_FILE_WRITER::get_supply_pad_voltage(const DEV_PAD& pad) const
{
    if (!pad.get_bool_data(DEV_PAD_BOOL_IS_VCC))
        return "";
    // The core supply takes the default voltage, an I/O supply that of its bank. Other supply pads
    // return empty text.
    if (pad.get_bool_data(DEV_PAD_BOOL_IS_VCCINT))
        return dstr_get_user_string(m_default_voltage);
    if (!pad.get_bool_data(DEV_PAD_BOOL_IS_VCCIO))
        return "";
    if (pad.is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID))
        return dstr_get_user_string(m_cdb_chip.get_dev_voltage_at_iobank(pad.get_int_data(DEV_PAD_INT_IO_BANK_ID)));
    // An I/O supply pad without a bank has no bank voltage to ask for, so the default I/O standard
    // decides.
    return get_option_voltage_text(dstr_get_user_string(m_default_voltage));
}

// The voltage of the chip's default I/O standard, in the families that have one.
std::string RPT_PIN_FILE_WRITER::get_option_voltage_text(const std::string& default_text) const
{
    const HDB_CHIP* hdb_chip = m_cdb_chip.get_chip();
    INTERNAL_ASSERT(hdb_chip != NULL);
    // Stays null for families without such an option, and the caller's default text is then
    // returned.
    const HDB_STRING_OPTION* option = nullptr;
    if (m_base_device_family == DEV_FAMILY_TOLLAN)
        option = HDB_STRING_OPTION::get_string_option(hdb_chip, ACF_MACROCELL_DEFAULT_IO_STANDARD);
    else if (m_base_device_family == DEV_FAMILY_DASKIN)
        option = HDB_STRING_OPTION::get_string_option(hdb_chip, ACF_DEFAULT_IO_STANDARD);
    if (!option)
        return default_text;
    const DEV_IO_STANDARD_DESC* standard =
        m_pad_info.get_default_desc_for_io_standard(dstr_get_dev_io_standard_enum_by_string(option->get_value()));
    // An unknown standard, or one without a voltage, is reported as INVALID and does not fall back
    // to the default text, so a bad setting stays visible.
    const DEV_VOLTAGE_ENUM voltage = standard ? standard->get_voltage_enum() : DEV_VOLTAGE_INVALID;
    return voltage == DEV_VOLTAGE_INVALID ? "INVALID" : dstr_get_user_string(voltage);
}

// Power pins

void RPT_PIN_FILE_WRITER::write_power_pin_row(int pin_id)
{
    const DEV_PIN& pin = m_pkg_info.get_pin(pin_id);
    RPT_PIN_ROW row = get_pin_names(pin);
    // Read again so that a nameless power pin gets its own message instead of the general one from
    // get_pin_names.
    row.usage = get_text_or(pin, DEV_PIN_STRING_TYPE_NAME, "This VCC IO pin has no name.");
    row.direction = "power";

    DEV_VOLTAGE_ENUM voltage = m_cdb_chip.get_voltage_at_pin(pin_id);
    const int supply = pin.get_int_data_or(DEV_PIN_INT_POWER_SUPPLY, k_no_power_supply);
    if (!rpt_has_per_pin_voltages(m_collector)) {
        // A fixed voltage recorded on the pin wins. find_supply_voltage still runs in that case,
        // because it is an argument, and it may write a message into the row.
        voltage = DEV_VOLTAGE_ENUM(pin.get_int_data_or(DEV_PIN_INT_FIXED_VOLTAGE, find_supply_voltage(pin_id, row)));
    } else if (voltage == DEV_VOLTAGE_0_V && is_grounded_when_unused(supply)) {
        // These rails are tied to ground when their block is unused, so a 0V result turns the row
        // into a ground row with no direction.
        row.usage = "GND";
        row.direction.clear();
    } else if (voltage == DEV_VOLTAGE_0_V && supply != k_no_power_supply && supply != DEV_POWER_SUPPLY_VREF) {
        // Any other supply at 0V is just logged and the row is still written. References are left
        // out, since they may be unpowered.
        rpt_debug_message("%s has 0V", dstr_get_user_string(DEV_POWER_SUPPLY_ENUM(supply)).c_str());
    }

    // The shortened name must be in place before the voltage text and the bank rule look at the
    // usage.
    if (rpt_is_dedicated_vref_pin(m_pad_info, pin))
        row.usage = rpt_strip_vrefb_suffix(row.usage);
    // An unpowered pin keeps what the voltage column already holds: empty, or the message about a
    // missing bank.
    if (rpt_is_powered(voltage))
        row.voltage = get_supply_voltage_text(pin, row.usage, voltage);
    if (is_outside_banks(row.usage, m_user_device_family))
        row.bank.clear();
    // Done last because the name tests above are case-sensitive and work on the spelling in the
    // device data.
    row.usage = gen_toupper(row.usage);
    write_pin_row(row);
}

DEV_VOLTAGE_ENUM RPT_PIN_FILE_WRITER::get_bank_voltage(const DEV_PIN& pin) const
{
    // A pin without a bank asks for bank -1, so the result then depends on how the chip answers
    // for an unknown bank.
    return m_cdb_chip.get_dev_voltage_at_iobank(pin.get_int_data_or(DEV_PIN_INT_IO_BANK_ID, -1));
}

// For the families whose fit leaves no voltage on each pin.
DEV_VOLTAGE_ENUM RPT_PIN_FILE_WRITER::find_supply_voltage(int pin_id, RPT_PIN_ROW& row) const
{
    const DEV_PIN& pin = m_pkg_info.get_pin(pin_id);
    // The checks go from pin flags to names, and the first match decides. Names are used just for
    // supplies that no flag identifies.
    if (rpt_is_dedicated_vref_pin(m_pad_info, pin))
        return rpt_get_vref_pin_voltage(m_collector, pin_id);
    if (pin.get_bool_data(DEV_PIN_BOOL_IS_VCCPD))
        return DEV_VOLTAGE_ENUM(m_pad_info.get_int_data(DEV_PAD_INFO_INT_VCCPD_VOLTAGE));
    if (pin.get_bool_data(DEV_PIN_BOOL_IS_VCCIO) || pin.get_bool_data(DEV_PIN_BOOL_IS_VCC_PLL_OUT)) {
        // The message survives only if the voltage is not powered; otherwise write_power_pin_row
        // replaces it.
        if (!pin.is_valid_int_enum(DEV_PIN_INT_IO_BANK_ID))
            row.voltage = "Unable to find bank ID for this pin, or this pin is not VCCINT/VCCPLL or VREF";
        return get_bank_voltage(pin);
    }
    // Must come before the VCCH test, which would match these names too. A bank at 2.5V is no
    // level for this supply, so the result is 1.5V, and get_supply_voltage_text then prints the
    // pair "1.2V/1.5V".
    if (contains(row.usage, "VCCH_B"))
        return is_vcch_level(get_bank_voltage(pin)) ? get_bank_voltage(pin) : DEV_VOLTAGE_1_5_V;
    if (row.usage.starts_with("VCCH"))
        return get_bank_voltage(pin);
    return row.usage == "VCCA" ? DEV_VOLTAGE_3_3_V : m_default_voltage;
}

std::string RPT_PIN_FILE_WRITER::get_supply_voltage_text(const DEV_PIN& pin, const std::string& usage,
                                                         DEV_VOLTAGE_ENUM voltage) const
{
    // Looks at the bank again because the voltage passed in may be the 1.5V substitute, which
    // would read like a firm requirement.
    if (contains(usage, "VCCH_B"))
        return is_vcch_level(get_bank_voltage(pin)) ? dstr_get_user_string(voltage) : "1.2V/1.5V";
    if (voltage == DEV_VOLTAGE_AUTO) {
        std::string text;
        // The choices come from an ordered set and are joined with slashes, so VCCA lists its 2.5V
        // and 3.0V levels in one cell.
        for (const DEV_VOLTAGE_ENUM choice : get_automatic_voltages(pin, m_cdb_chip))
            text += (text.empty() ? "" : "/") + dstr_get_user_string(choice);
        return text;
    }
    const bool has_regulator =
        m_user_device_family == DEV_FAMILY_FLASH_LOGIC || m_user_device_family == DEV_FAMILY_FLASH_LOGIC_II;
    // These families accept either level on VCCINT when the default is 3.3V, and the cell names
    // both as the legend does.
    if (has_regulator && voltage == DEV_VOLTAGE_3_3_V && usage == "VCCINT")
        return "2.5V/3.3V";
    return dstr_get_user_string(voltage);
}

// Other pins

void RPT_PIN_FILE_WRITER::write_other_pin_row(int pin_id)
{
    const DEV_PIN& pin = m_pkg_info.get_pin(pin_id);
    RPT_PIN_ROW row = get_pin_names(pin);
    if ((row.usage == "TEMPDIODEp" || row.usage == "TEMPDIODEn") && grounds_temperature_diode())
        row.usage = "GND";
    // Pins on this path show no bank. Dedicated programming pins get theirs back further down.
    row.bank.clear();
    row.usage = apply_rref_rule(row.usage);
    const bool is_ground = pin.get_bool_data(DEV_PIN_BOOL_IS_GND);
    // A ground pin can be flagged to show no direction; the column then stays empty.
    if (is_ground && !pin.get_bool_data(DEV_PIN_BOOL_HAS_NO_DIRECTION))
        row.direction = "gnd";
    // Pads override the name found so far. A pin that is not ground becomes NC, a non-migratable
    // pad renames even a ground pin, and with several pads the last one that applies decides.
    for (const DEV_PAD* pad : rpt_get_pads(m_pad_info, pin)) {
        if (pad->get_bool_data(DEV_PAD_BOOL_IS_NON_MIGRATABLE))
            row.usage = "NON-MIGRATABLE";
        else if (!is_ground)
            row.usage = "NC";
    }
    // Applies if neither the device data nor the pads gave a name. It is tested last because the
    // migration comparison needs another package's data.
    if (row.usage.empty() && is_lost_to_migration(pin_id))
        row.usage = m_unused_pin_text;

    if (pin.get_bool_data(DEV_PIN_BOOL_IS_DEDICATED_PROGRAMMING)) {
        // Programming pins get their own name and bank back, undoing the changes above. The CLX
        // families keep what was worked out, but still take the prefix.
        if (!rpt_families::CLX.contains(m_user_device_family)) {
            INTERNAL_ASSERT_TEXT(pin.is_valid_string_enum(DEV_PIN_STRING_TYPE_NAME),
                                 "m_pkg_info->is_valid_pin_string_enum( pin_id, DEV_PIN_STRING_TYPE_NAME )");
            INTERNAL_ASSERT_TEXT(pin.is_valid_int_enum(DEV_PIN_INT_IO_BANK_ID),
                                 "m_pkg_info->is_valid_pin_int_enum( pin_id, DEV_PIN_INT_IO_BANK_ID )");
            row.usage = pin.get_string_data(DEV_PIN_STRING_TYPE_NAME);
            row.bank = CUT_DEV_RESOURCE_UTIL::get_user_io_bank_name(pin.get_int_data(DEV_PIN_INT_IO_BANK_ID));
        }
        row.prefix = "^";
    }
    write_pin_row(row);
}

bool RPT_PIN_FILE_WRITER::grounds_temperature_diode() const
{
    // The family is checked first, so the option is not looked up where it does not exist. A
    // missing option counts as off.
    if (!acf_variable_includes_family(ACF_GROUND_TEMPERATURE_DIODE, m_user_device_family))
        return false;
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = m_collector.get_facade()->get_cap_instance();
    const HDB_BOOL_OPTION* option = rpt_get_bool_option(cap_inst, cap_inst->get_chip(), ACF_GROUND_TEMPERATURE_DIODE);
    return option && option->get_value();
}

// The pin is an I/O in the part's own package and not in the merged one, or the other way round.
bool RPT_PIN_FILE_WRITER::is_lost_to_migration(int pin_id) const
{
    const DEV_MIGRATION_INFO& migration = *m_device.get_migration_info();
    const std::vector<DEV_PART_ENUM> chain = migration.get_part_enum_list_in_migration_chain();
    // Without a migration chain there is no merged package to compare with.
    if (chain.empty())
        return false;
    // If the part is not in the chain, find returns the end and the index equals the size, which
    // the assertion catches before it is used.
    const int member = static_cast<int>(std::ranges::find(chain, m_part) - chain.begin());
    INTERNAL_ASSERT_TEXT(member < std::ssize(chain), "original_mig_part_id != DEV_ILLEGAL_MIG_PART_ID");
    const auto bonding = [](const DEV_PIN& pin) {
        // Compares whether the flag is recorded as well as its value, so an unrecorded flag
        // differs from a recorded false.
        return std::pair(pin.is_valid_bool_enum(DEV_PIN_BOOL_IS_BONDED_TO_IO),
                         pin.get_bool_data(DEV_PIN_BOOL_IS_BONDED_TO_IO));
    };
    // Pin numbers differ between the merged package and the part's own, so the id is mapped before
    // the second lookup.
    return bonding(m_pkg_info.get_pin(pin_id)) !=
           bonding(migration.get_pkg_info_of(member)->get_pin(migration.get_pin_mapping(member, pin_id)));
}

void RPT_PIN_FILE_WRITER::find_powered_rref_sides(const std::vector<int>& pin_ids)
{
    const bool is_shared = m_collector.get_device_info().rref_pin_mode() == k_shared_rref_mode;
    bool found_left = false;
    bool found_right = false;
    for (const int pin_id : pin_ids) {
        if (found_left && found_right)
            return;
        const DEV_PIN& pin = m_pkg_info.get_pin(pin_id);
        // Power on the VCCA pins shows whether the transceivers of a side are in use; other pins
        // say nothing about it.
        if (!pin.get_bool_data(DEV_PIN_BOOL_IS_VCC) ||
            pin.get_int_data_or(DEV_PIN_INT_POWER_SUPPLY, k_no_power_supply) != DEV_POWER_SUPPLY_VCCA)
            continue;
        const bool is_powered = rpt_is_powered(m_cdb_chip.get_voltage_at_pin(pin_id));
        if (is_shared && is_powered) {
            // In shared mode the left flag stands for the whole device, whichever side the powered
            // pin is on. apply_rref_rule reads it that way, so both must change together.
            m_left_rref_is_powered = true;
            return;
        }
        const std::string& usage = pin.get_string_data(DEV_PIN_STRING_TYPE_NAME);
        if (usage_is_on_side(usage, 'L')) {
            found_left = true;
            m_left_rref_is_powered |= is_powered;
        } else if (usage_is_on_side(usage, 'R')) {
            found_right = true;
            m_right_rref_is_powered |= is_powered;
        }
    }
}

// The reference resistor of transceivers without power is replaced by a connection to ground.
std::string RPT_PIN_FILE_WRITER::apply_rref_rule(const std::string& usage) const
{
    if (!has(opt_rref_pins) || !has(opt_rref_sides) || !usage.starts_with("RREF"))
        return usage;
    const bool is_shared = m_collector.get_device_info().rref_pin_mode() == k_shared_rref_mode;
    // With separate sides and just the left powered, "RREF_TL" becomes "RREF" and "RREF_TR"
    // becomes "GND". In shared mode the left flag keeps both. A name with no side letter is
    // grounded unless the mode is shared and a side is powered.
    const bool is_powered = (m_left_rref_is_powered && (is_shared || usage_is_on_side(usage, 'L'))) ||
                            (m_right_rref_is_powered && usage_is_on_side(usage, 'R'));
    return is_powered ? "RREF" : "GND";
}
