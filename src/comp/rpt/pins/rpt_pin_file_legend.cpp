// The notices and the key at the top of the pin-out file.
#include "comp/rpt/pins/rpt_pin_file_writer.h"
#include "platform/base/text.h"
#include "platform/base/version_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"

namespace {

// Builds the text that stands above the pin table: legal text, a key to the usage names, and
// closing notes. write_legend drives it and appends to m_text in reading order, so moving a call
// moves its paragraph in the file. The helpers it calls pick their wording from the device family,
// the package, the chip's voltages and the option flags read through has(). Some of them add
// nothing for certain families. The rule string has no line break of its own, so whoever appends
// it must supply one.
const std::string k_rule = " " + std::string(81, '-');
// Has no full stop, because make_supply_line puts the voltage and then the full stop after it.
constexpr char k_core_supply_text[] = "Dedicated power pin, which MUST be connected to VCC";
// Compared with the zero-based bank index. Index 8 still gets two tabs after the colon and index 9
// gets one, which keeps the voltages in one column when names grow longer.
constexpr int k_first_two_digit_bank = 9;
// This and the next constant are values as get_speed_of returns them, not the grade in the printed
// name: 6 is -2 and 11 is -2X.
constexpr int k_speed_grade_2 = 6;
constexpr int k_speed_grade_2x = 11;
constexpr int k_device_with_vcca_erratum = 443;

std::string make_note(const std::string& text)
{
    // The text before a note ends in a rule without a line break, so the first break closes that
    // line and the other two leave blank lines. The note ends the same way, which lets notes
    // follow one another. Text of more than one line must bring its own " -- " lead.
    return "\n\n\n" + k_rule + "\n -- " + text + "\n" + k_rule;
}

std::string make_errata_note(const std::string& supply)
{
    return make_note(supply + " values in the .pin file may not be correct for ES devices in the -2 and -2X speed "
                              "grades. Please refer to the device errata.");
}

std::string make_supply_line(const std::string& supply, const std::string& voltage)
{
    // The name is padded to 13 characters so the colon lines up with the fixed entries: "VCC" gets
    // ten spaces. A longer name is not cut and pushes the colon right. An empty voltage drops the
    // brackets too.
    return fmt::format(" -- {:13} : {}{}.\n", supply, k_core_supply_text, voltage.empty() ? "" : "  (" + voltage + ")");
}

bool is_engineering_sample(DEV_PART_ENUM part)
{
    return DEV_PART_MANAGER().test_part_trait_of(part, DEV_PART_TRAIT_ENGINEERING_SAMPLE);
}

} // namespace

void RPT_PIN_FILE_WRITER::write_legend()
{
    m_text += gen_get_legal_text(" -- ");
    m_text += " -- \n"
              " -- This is a Palvor II output file. It is for reporting purposes only, and is\n"
              " -- not intended for use as a Palvor II input file. This file cannot be used\n"
              " -- to make Palvor II pin assignments - for instructions on how to make pin\n"
              " -- assignments, please see Palvor II help.\n";
    m_text += k_rule + "\n\n\n\n" + k_rule + "\n";
    m_text += " -- NC            : No Connect. This pin has no internal connection to the device.\n"
              " -- DNU           : Do Not Use. This pin MUST NOT be connected.\n";
    // One flag is enough for the entry. If both are set, the 3.0V wording wins and 3.3V is not
    // offered.
    if (has(opt_vccpgm_3v0) || has(opt_vccpgm_3v3))
        m_text += fmt::format(" -- VCCPGM        : Dedicated power pin for configuration, which MUST be connected to "
                              "{} depending on the requirements of the configuration device.\n",
                              has(opt_vccpgm_3v0) ? "1.8V, 2.5V or 3.0V" : "1.8V, 2.5V, 3.0V or 3.3V");
    write_core_supply_legend();
    write_vccio_legend();
    if (has(opt_rref_pins)) {
        // Engineering samples of these families keep the 2k value that the other families get;
        // 1.8k needs both the family and a production part.
        const bool is_production_halvernv =
            rpt_families::HALVERNV.contains(m_user_device_family) && !is_engineering_sample(m_part);
        m_text += fmt::format(" -- RREF          : External reference resistor for the quad, MUST be connected to\n"
                              " --                 GND via a {} Ohm resistor.\n",
                              is_production_halvernv ? "1.8k" : "2k");
    }
    write_ground_legend();
    m_text += " -- RESERVED      : Unused I/O pin, which MUST be left unconnected.\n"
              " -- RESERVED_INPUT    : Pin is tri-stated and should be connected to the board.\n"
              " -- RESERVED_INPUT_WITH_WEAK_PULLUP    : Pin is tri-stated with internal weak pull-up resistor.\n"
              " -- RESERVED_INPUT_WITH_BUS_HOLD       : Pin is tri-stated with bus-hold circuitry.\n"
              " -- RESERVED_OUTPUT_DRIVEN_HIGH        : Pin is output driven high.\n";
    write_transceiver_legend();
    const DEV_FAMILY_MANAGER families;
    // Both traits are required; device migration without twin-pad migration does not bring in this
    // entry.
    if (families.test_trait_of(m_base_device_family, DEV_FAMILY_TRAIT_HAS_DEVICE_MIGRATION) &&
        families.test_trait_of(m_base_device_family, DEV_FAMILY_TRAIT_HAS_TWINPAD_MIGRATION))
        m_text += " -- NON_MIGRATABLE: This pin cannot be migrated.\n";
    // Left without a line break because write_notes starts with one on either of its paths.
    m_text += k_rule;
    write_notes();
}

void RPT_PIN_FILE_WRITER::write_core_supply_legend()
{
    const std::string voltage = dstr_get_user_string(m_default_voltage);
    // The first matching branch wins. A supply named by the package comes before the family rules,
    // and a device that matches no branch gets no core supply entry.
    if (m_pkg_info.is_valid_int_enum(DEV_PKG_INFO_INT_CORE_POWER_SUPPLY)) {
        const auto supply = DEV_POWER_SUPPLY_ENUM(m_pkg_info.get_int_data(DEV_PKG_INFO_INT_CORE_POWER_SUPPLY));
        // An invalid default voltage is passed as empty text, so the line is printed without
        // brackets instead of with the name of the invalid value.
        m_text +=
            make_supply_line(dstr_get_user_string(supply), m_default_voltage == DEV_VOLTAGE_INVALID ? "" : voltage);
    } else if (m_user_device_family == DEV_FAMILY_MACROCELL_D) {
        m_text += make_supply_line("VCC", "");
    } else if (m_user_device_family == DEV_FAMILY_FLASH_LOGIC || m_user_device_family == DEV_FAMILY_FLASH_LOGIC_II) {
        // Any default other than 3.3V prints as 1.8V. The 3.3V wording must match the one
        // get_supply_voltage_text gives the VCCINT rows of these two families.
        m_text += make_supply_line("VCCINT", m_default_voltage == DEV_VOLTAGE_3_3_V ? "2.5V/3.3V" : "1.8V");
    } else if (has(opt_vccint_power_supply)) {
        // Zero means the part gives no figure for VCC, and the default voltage is printed in its
        // place.
        const int millivolts = m_device.get_part_info()->get_millivolts(DEV_POWER_SUPPLY_VCC);
        m_text += make_supply_line(
            "VCCINT",
            millivolts == 0 ? voltage : dstr_get_user_string(DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(millivolts)));
    }
}

void RPT_PIN_FILE_WRITER::write_vccio_legend()
{
    // Banks count from zero here while the printed names count from one, so VCCIO1 below asks for
    // bank 0.
    const auto voltage_of = [&](int bank) { return dstr_get_user_string(m_cdb_chip.get_dev_voltage_at_iobank(bank)); };
    if (m_user_device_family == DEV_FAMILY_TOLLAN) {
        m_text += make_supply_line("VCCIO1", voltage_of(0)) + make_supply_line("VCCIO2", voltage_of(1));
    } else if (DEV_FAMILY_MANAGER().has_new_ddb_support(m_user_device_family)) {
        m_text += " -- VCCIO         : Dedicated power pin, which MUST be connected to VCC\n"
                  " --                 of its bank.\n";
        const std::vector<CUT_ATOM_IO::BANK> banks = CUT_ATOM_IO::survey_io_banks(m_pad_info);
        // The position in the vector serves as the bank number for both the name and the voltage
        // lookup, so the list must not be filtered or sorted first. Unbonded and transceiver banks
        // are skipped inside the loop for that reason.
        for (int bank = 0; bank < std::ssize(banks); ++bank)
            if (banks[bank].is_bonded && !banks[bank].is_transceiver_bank)
                m_text += fmt::format(" --\t\t\t\t\tBank {}{}{}\n", CUT_DEV_RESOURCE_UTIL::get_user_io_bank_name(bank),
                                      bank < k_first_two_digit_bank ? ":\t\t" : ":\t", voltage_of(bank));
    } else if (m_user_device_family != DEV_FAMILY_MACROCELL_D) {
        // Refers the reader to the voltage column of the table, as these families get no list of
        // banks here.
        m_text += " -- VCCIO         : Dedicated power pin, which MUST be connected to VCC  (Refer to\n"
                  " --                 the table below for voltage).\n";
    }
}

void RPT_PIN_FILE_WRITER::write_ground_legend()
{
    m_text += " -- GND           : Dedicated ground pin. Dedicated GND pins MUST be connected to GND.\n"
              " --\t\t\t\t\tIt can also be used to report unused dedicated pins. The connection\n"
              " --\t\t\t\t\ton the board for unused dedicated pins depends on whether this will\n"
              " --\t\t\t\t\tbe used in a future design. One example is device migration. When\n"
              " --\t\t\t\t\tusing device migration, refer to the device pin-tables. If it is a\n"
              " --\t\t\t\t\tGND pin in the pin table or if it will not be used in a future design\n"
              " --\t\t\t\t\tfor another purpose the it MUST be connected to GND. If it is an unused\n"
              " --\t\t\t\t\tdedicated pin, then it can be connected to a valid signal on the board\n"
              " --\t\t\t\t\t(low, high, or toggling) if that signal is required for a different\n"
              " --\t\t\t\t\trevision of the design.\n"
              " -- GND+          : Unused input pin. It can also be used to report unused dual-purpose pins.\n"
              " --\t\t\t\t\tThis pin should be connected to GND. It may also be connected  to a\n"
              " --\t\t\t\t\tvalid signal  on the board  (low, high, or toggling)  if that signal\n"
              " --\t\t\t\t\tis required for a different revision of the design.\n";
    // The advice differs because unused transceiver pins need a resistor to ground, whereas
    // ordinary ones may be grounded directly or left open. One usable transceiver pin switches the
    // wording for the whole file.
    if (has_user_transceiver_pins())
        m_text += " -- GND*          : Unused  I/O  pin.   For transceiver I/O banks, connect each pin marked GND*\n"
                  " --           \t    either individually through a 10k Ohm resistor to GND or tie all pins\n"
                  " --           \t    together and connect through a single 10k Ohm resistor to GND.\n";
    else
        m_text += " -- GND*          : Unused  I/O  pin. Connect each pin marked GND* directly to GND\n"
                  " --           \t    or leave it unconnected.\n";
}

bool RPT_PIN_FILE_WRITER::has_user_transceiver_pins() const
{
    // Stops at the first bonded transceiver pad that is not for programming or JTAG. A package
    // with no such pad, or with no pins, gives false.
    for (int pin_id = 0; pin_id < m_pkg_info.get_number_of_pins(); ++pin_id) {
        if (!m_pkg_info.get_pin_bool_data(pin_id, DEV_PIN_BOOL_IS_BONDED_TO_IO))
            continue;
        for (const DEV_PAD* pad : rpt_get_pads(m_pad_info, m_pkg_info.get_pin(pin_id)))
            if (pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED) && rpt_is_transceiver_pad(*pad) &&
                !rpt_pad_has_any(*pad, {DEV_PAD_BOOL_IS_DEDICATED_PROGRAMMING, DEV_PAD_BOOL_IS_JTAG}))
                return true;
    }
    return false;
}

void RPT_PIN_FILE_WRITER::write_transceiver_legend()
{
    if (has(opt_jwb_vcc_legend))
        m_text += " -- JWB_VCC*      : Connect each pin marked JWB_VCC* either individually through a\n"
                  " --                 10k Ohm resistor to VCCT/VCCR (1.2V) or tie all pins together\n"
                  " --                 and connect through a single 10k Ohm resistor to  VCCT/VCCR (1.2V).\n";
    if (has(opt_jwb_unused_output))
        m_text += " -- JWB_GND*      : Unused JWB Receiver or dedicated reference clock pin. This pin\n"
                  " --                 must be connected to JWB_GND through a 10k Ohm resistor.\n"
                  " -- JWB_NC        : Unused JWB Transmitter or dedicated clock output pin. This pin\n"
                  " --                 must not be connected.\n";
    // The entries above hang on option flags and can appear for several families; those below are
    // for this family alone.
    if (m_user_device_family != DEV_FAMILY_HALVERNJW)
        return;
    // The numbered placeholder puts the same rail name in three places, so one argument fills the
    // whole entry.
    for (const char* rail : {"JWB_GND", "JWB_VCC"})
        m_text +=
            fmt::format(" -- {0}*      : Unused JWB Receiver, Transmitter or dedicated reference clock pin. This pin\n"
                        " --                 can be left unconnected or connected to {0} through a 10k Ohm resistor.\n"
                        " --                 Connecting this pin to {0} through a 10k Ohm resistor may improve the\n"
                        " --                 device's immunity to noise.\n",
                        rail);
    m_text += " -- JWB_RESERVED_IO    : Pin is reserved to avoid coupling noise into transceivers and should be\n"
              " --                      left unconnected on the board.\n";
}

bool RPT_PIN_FILE_WRITER::needs_core_voltage_note() const
{
    // Goes from the target's name to its part and then to the part's family, since the migration
    // list holds names.
    const auto is_castline = [](const std::string& name) {
        return rpt_families::CLX.contains(DEV_PART_MANAGER().get_family_of(dstr_get_dev_part_enum_by_string(name)));
    };
    // Four conditions must hold together: migration is on, a target is in the CLX set, the library
    // family of this device is too, and the core does not run at 0.9V. A design already at 0.9V
    // suits such a target and needs no warning.
    return m_collector.is_device_migration_on() &&
           std::ranges::any_of(m_collector.get_migration_target_devices(), is_castline) &&
           rpt_families::CLX.contains(DEV_FAMILY_MANAGER().get_cl_library_family_of(m_base_device_family)) &&
           DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(m_cdb_chip.get_nominal_core_voltage()) != DEV_VOLTAGE_0_9_V;
}

void RPT_PIN_FILE_WRITER::write_notes()
{
    if (needs_core_voltage_note())
        m_text += make_note("Castline III devices only support 0.9V core voltage.\n -- Please ensure that the board "
                            "design is able to provide VCC voltage level for both 0.9V and 1.1V.");

    const DEV_PART_MANAGER parts;
    const int speed = parts.get_speed_of(m_part);
    // The errata notes need the family, one of two speed codes and an engineering sample. A
    // production part at the same speed gets none.
    if ((m_user_device_family == DEV_FAMILY_WJW || m_user_device_family == DEV_FAMILY_WJW_LOGIC) &&
        (speed == k_speed_grade_2 || speed == k_speed_grade_2x) && is_engineering_sample(m_part)) {
        const DEV_FAMILY_VARIANT_ENUM variant = parts.get_family_variant_of(m_part);
        // The KW variant is warned about VCC whatever the device. The JW variant is warned for one
        // device number, and then about VCCA and VCC in two separate notes.
        if (variant == DEV_FAMILY_VARIANT_KW)
            m_text += make_errata_note("VCC");
        else if (variant == DEV_FAMILY_VARIANT_JW && parts.get_device_of(m_part) == k_device_with_vcca_erratum)
            m_text += make_errata_note("VCCA") + make_errata_note("VCC");
    }
    // This notice is written for every device. The trailing breaks close its last rule and leave a
    // blank line before whatever follows.
    m_text += "\n" + make_note(RDB_PIN_DIRECTIONS_IN_USER_MODE_NOTICE) + "\n\n";
}
