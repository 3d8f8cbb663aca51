/*
 * Counts the used and available pads of each I/O bank and gathers the bank's supply and reference
 * voltages for one table. The constructor of BANK_USAGE goes once through the package pins and
 * fills counters and voltage maps indexed by bank; make_table then only reads them. Whether a
 * voltage map is empty decides on its column, so the scan must be finished before the header is
 * made. Banks that are not bonded get no row, though a setting has them explained in debug
 * messages. Unplaced pins belong to no bank and are added as a last row.
 */
#include "comp/rpt/pins/rpt_pins.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_family_manager.h"

namespace {

using BANK_VOLTAGES = std::map<int, DEV_VOLTAGE_ENUM>;

// The answer depends on the pin alone; the setting and the bank name serve the debug message. The
// setting is held in a static, so it is set up once and not for each pad.
bool rpt_is_excluded_config_only_pin(const DEV_PIN& pin, const std::string& bank_name)
{
    static const CFG_READ_ONCE<bool> s_explains("rpt_config_only_restrictions_for_iobank");
    const bool is_excluded = pin.get_bool_data(DEV_PIN_BOOL_IS_CONFIG_ONLY);
    if (is_excluded && s_explains) {
        const std::string& name = pin.get_string_data(DEV_PIN_STRING_USER_PIN_NAME);
        rpt_debug_message("Excluding %s from bank %s count as CONFIG_ONLY", name.empty() ? "<unknown>" : name.c_str(),
                          bank_name.c_str());
    }
    return is_excluded;
}

// A supply pin serves one bank or several.
std::vector<int> get_served_banks(const DEV_PIN& pin, const char* complaint)
{
    // A single bank id takes precedence over the list. A pin with neither is an internal error,
    // reported in the words of the caller.
    if (pin.is_valid_int_enum(DEV_PIN_INT_IO_BANK_ID))
        return {pin.get_int_data(DEV_PIN_INT_IO_BANK_ID)};
    INTERNAL_ASSERT_TEXT(pin.lists.contains(DEV_PIN_VEC_INT_IO_BANK_IDS), complaint);
    return pin.lists.get(DEV_PIN_VEC_INT_IO_BANK_IDS);
}

std::string get_voltage_text(DEV_VOLTAGE_ENUM voltage)
{
    return rpt_is_powered(voltage) ? dstr_get_user_string(voltage) : RDB_NONE;
}

// Looks up a voltage noted during the scan. Unlike the overload above it does not ask
// rpt_is_powered, so a noted voltage other than DEV_VOLTAGE_INVALID is shown as it is.
std::string get_voltage_text(const BANK_VOLTAGES& voltages, int bank)
{
    const auto found = voltages.find(bank);
    return found == voltages.end() || found->second == DEV_VOLTAGE_INVALID ? RDB_NONE
                                                                           : dstr_get_user_string(found->second);
}

class BANK_USAGE {
public:
    // Dereferences the device, its pad info and its package info, which
    // collect_io_bank_usage_table checks beforehand. For one pin count_pads has to run before
    // find_vref, because it may set m_vref_pads_are_ios, which find_vref reads.
    explicit BANK_USAGE(const RPT_COLLECTOR& collector)
        : m_collector(collector), m_chip(*collector.get_chip()), m_pad_info(*collector.get_device()->get_pad_info()),
          m_pad_atoms(collector.get_atoms_besides_logic(), m_pad_info),
          m_banks(CUT_ATOM_IO::survey_io_banks(m_pad_info)), m_used(m_banks.size()), m_available(m_banks.size())
    {
        const DEV_PKG_INFO& package = *collector.get_device()->get_pkg_info();
        for (int pin_id = 0; pin_id < package.get_number_of_pins(); ++pin_id) {
            const DEV_PIN& pin = package.get_pin(pin_id);
            if (pin.get_bool_data(DEV_PIN_BOOL_IS_BONDED_TO_IO))
                count_pads(pin);
            if (rpt_has_per_pin_voltages(collector))
                note_supplies(pin, m_chip.get_voltage_at_pin(pin_id));
            find_vref(pin, pin_id);
        }
    }

    RPT_TABLE make_table(bool with_voltages) const
    {
        std::vector<std::string> header = {RDB_BANK_ID, RDB_USAGE};
        if (with_voltages) {
            header.insert(header.end(), {RDB_TBLHDR_VCCIO_VOLTAGE, RDB_TBLHDR_VREF_VOLTAGE});
            // make_row tests the same two maps in the same order; a change to one place alone
            // would shift cells under the wrong headers.
            if (!m_vccpd.empty())
                header.push_back(RDB_TBLHDR_VCCPD_VOLTAGE);
            if (!m_vccclkin.empty())
                header.push_back(RDB_TBLHDR_VCCCLKIN_VOLTAGE);
        }
        RPT_TABLE table = RPT_COLLECTOR::new_table(RDB_IO_BANK_USAGE_TABLE_NAME, header);
        for (int bank = 0; bank < std::ssize(m_banks); ++bank) {
            if (m_banks[bank].is_bonded)
                table->add_row(make_row(bank, with_voltages));
            else if (cfg_is_on("rpt_debug_unbonded_banks"))
                explain_unbonded_bank(bank);
        }
        return table;
    }

private:
    void count_pads(const DEV_PIN& pin)
    {
        for (const DEV_PAD* pad : rpt_get_pads(m_pad_info, pin)) {
            if (!pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED) ||
                !(pad->get_bool_data(DEV_PAD_BOOL_IS_IO_PAD) || rpt_is_transceiver_pad(*pad)))
                continue;
            // Once one reference pad that is also a user I/O has been seen, the flag stays set. It
            // is noted ahead of the bank check, so a pad without a bank counts here too.
            m_vref_pads_are_ios |=
                pad->get_bool_data(DEV_PAD_BOOL_IS_VREF) && pad->get_bool_data(DEV_PAD_BOOL_IS_USER_IO);
            if (!pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID))
                continue;
            const int pin_bank_num = pad->get_int_data(DEV_PAD_INT_IO_BANK_ID);
            INTERNAL_ASSERT_TEXT(pin_bank_num < std::ssize(m_banks), "pin_bank_num < num_banks");
            INTERNAL_ASSERT(pin_bank_num >= 0);
            // Both sums add a truth value, 0 or 1. Of three ordinary pads with two occupied, the
            // bank gets 2 used and 3 available; were the free one on a configuration-only pin, it
            // would be 2 and 2.
            m_used[pin_bank_num] += m_pad_atoms.find(pad->get_id()) != nullptr;
            m_available[pin_bank_num] +=
                !rpt_is_excluded_config_only_pin(pin, CUT_DEV_RESOURCE_UTIL::get_user_io_bank_name(pin_bank_num));
        }
    }

    void note_supplies(const DEV_PIN& pin, DEV_VOLTAGE_ENUM voltage)
    {
        // A pin that serves several banks notes its voltage for each of them, and a later pin
        // overwrites what an earlier one noted for the same bank.
        if (pin.get_bool_data(DEV_PIN_BOOL_IS_VCCPD))
            for (const int bank : get_served_banks(pin, "Missing bank information for VCCPD"))
                m_vccpd[bank] = voltage;
        if (pin.get_int_data(DEV_PIN_INT_POWER_SUPPLY) == DEV_POWER_SUPPLY_VCCCLKIN)
            m_vccclkin[pin.get_int_data(DEV_PIN_INT_IO_BANK_ID)] = voltage;
    }

    void find_vref(const DEV_PIN& pin, int pin_id)
    {
        if (rpt_is_dedicated_vref_pin(m_pad_info, pin)) {
            for (const int bank : get_served_banks(pin, "Incomplete Bank ID info at vref pin"))
                note_vref(bank, rpt_get_vref_pin_voltage(m_collector, pin_id));
            // A dedicated reference pin is finished here and is not searched again through its
            // pads.
            return;
        }
        if (!pin.get_bool_data(DEV_PIN_BOOL_IS_BONDED_TO_IO))
            return;
        for (const DEV_PAD* pad : rpt_get_pads(m_pad_info, pin)) {
            const CDB_ATOM_NODE* atom = m_pad_atoms.find(pad->get_id());
            // Where reference pads can also be user I/Os, an atom without the reference bit means
            // that the pad carries an ordinary signal, so its pin voltage says nothing about the
            // bank's reference.
            const bool carries_signal = m_vref_pads_are_ios && atom && !atom->test_bit(CDB_ATOM_BITS_VREF);
            if (!pad->get_bool_data(DEV_PAD_BOOL_IS_VREF) || carries_signal)
                continue;
            if (const auto voltage = rpt_get_vref_voltage(m_collector, pin_id, pad->get_id());
                rpt_is_powered(voltage)) {
                if (pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID))
                    note_vref(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID), voltage);
                // The first powered reference pad ends the search for this pin, even if it names
                // no bank.
                return;
            }
        }
    }

    void note_vref(int bank, DEV_VOLTAGE_ENUM voltage)
    {
        if (!rpt_is_powered(voltage))
            return;
        // try_emplace leaves an existing entry alone and returns it, so the first voltage stays
        // and later ones are compared with it. Unpowered pins were turned away above and cannot
        // cause a mismatch.
        const DEV_VOLTAGE_ENUM first = m_vref.try_emplace(bank, voltage).first->second;
        INTERNAL_ASSERT_TEXT(first == voltage, "Inconsistent VREF voltage for IO bank");
    }

    RDB_ROW make_row(int bank, bool with_voltages) const
    {
        RDB_ROW row = {CUT_DEV_RESOURCE_UTIL::get_user_io_bank_name(bank),
                       rpt_format_usage_with_percent(m_used[bank], m_available[bank])};
        if (!with_voltages)
            return row;
        // A transceiver bank shows none for these supplies whatever was noted. VCCCLKIN below
        // bypasses this helper and is shown for both kinds of bank.
        const auto add_io_supply = [&](const std::string& text) {
            row.emplace_back(m_banks[bank].is_transceiver_bank ? RDB_NONE : text);
        };
        add_io_supply(get_voltage_text(m_chip.get_dev_voltage_at_iobank(bank)));
        add_io_supply(get_voltage_text(m_vref, bank));
        if (!m_vccpd.empty())
            add_io_supply(get_voltage_text(m_vccpd, bank));
        if (!m_vccclkin.empty())
            row.emplace_back(get_voltage_text(m_vccclkin, bank));
        return row;
    }

    void explain_unbonded_bank(int bank) const
    {
        const std::string name = CUT_DEV_RESOURCE_UTIL::get_user_io_bank_name(bank);
        const std::string zero_volts = dstr_get_user_string(DEV_VOLTAGE_0_V);
        if (m_used[bank] > 0)
            rpt_debug_message("Unbonded bank %s has %d user I/O", name.c_str(), m_used[bank]);
        if (m_available[bank] > 0)
            rpt_debug_message("Unbonded bank %s has %d user I/O available", name.c_str(), m_available[bank]);
        if (!rpt_is_powered(m_chip.get_dev_voltage_at_iobank(bank)))
            rpt_debug_message("Unbonded bank %s has VCCIO %s", name.c_str(), zero_volts.c_str());
        if (!m_vref.contains(bank))
            rpt_debug_message("Unbonded bank %s has VREF %s", name.c_str(), zero_volts.c_str());
    }

    const RPT_COLLECTOR& m_collector;
    const CDB_CHIP_DB_ENTRY& m_chip;
    // Members are initialized in the order of declaration: the pad info must precede the pad atoms
    // and the banks, and the banks must precede the two counters that take their size.
    const DEV_PAD_INFO& m_pad_info;
    RPT_PAD_ATOMS m_pad_atoms;
    std::vector<CUT_ATOM_IO::BANK> m_banks;
    std::vector<int> m_used;
    std::vector<int> m_available;
    BANK_VOLTAGES m_vref;
    BANK_VOLTAGES m_vccpd;
    BANK_VOLTAGES m_vccclkin;
    bool m_vref_pads_are_ios = false;
};

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_io_bank_usage_table()
{
    if (!m_dev_device || !m_dev_device->get_pad_info() || !m_dev_device->get_pkg_info())
        return nullptr;
    const bool with_voltages = DEV_FAMILY_MANAGER().has_new_ddb_support(m_internal_device_family);
    RPT_TABLE table = BANK_USAGE(*this).make_table(with_voltages);
    int unplaced = 0;
    // A pin atom that is not placed adds 1; other atoms add 0.
    for (const CDB_ATOM_NODE* atom : get_atoms_besides_logic())
        unplaced += atom->is_pin() && !atom->is_placed();
    if (with_voltages && unplaced > 0)
        table->add_row({RDB_UNKNOWN_IOBANK, std::to_string(unplaced), RDB_NONE});
    return table;
}
