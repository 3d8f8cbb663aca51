/*
 * Answers the questions about pins, pads and voltages that reports on pins have in common: which
 * atom sits on a pad, which pads a pin has, and where a VREF voltage is looked up. RPT_PAD_ATOMS
 * keeps a map built once in its constructor; the rest are free functions that hold no state. A
 * missing placement, pad or buffer is answered with null or an empty list, while a missing name
 * goes to INTERNAL_ASSERT.
 */
#include "comp/rpt/pins/rpt_pins.h"

#include "platform/device/dev_family_manager.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"

// Atoms that are not pins or have no pad are left out. If two share a pad, the later one replaces
// the earlier. The map keeps pointers, so the atoms have to outlive it.
RPT_PAD_ATOMS::RPT_PAD_ATOMS(std::span<const CDB_ATOM_NODE* const> atoms, const DEV_PAD_INFO& pad_info)
{
    for (const CDB_ATOM_NODE* atom : atoms)
        if (const DEV_PAD* pad = atom->is_pin() ? rpt_find_pad(pad_info, atom) : nullptr)
            m_atoms[pad->get_id()] = atom;
}

const CDB_ATOM_NODE* RPT_PAD_ATOMS::find(int pad_id) const
{
    // Looks up without operator[], which would add an entry for each pad asked about. Null means
    // that no pin atom sits on the pad.
    const auto found = m_atoms.find(pad_id);
    return found == m_atoms.end() ? nullptr : found->second;
}

bool rpt_is_reportable_pin(const CDB_ATOM_NODE* atom)
{
    return atom->is_pin() && !CUT_ATOM_IO::is_unreportable_pin(atom) && !rpt_is_skipped_pin_atom(atom);
}

// The assignment may be on the atom or on its preferred output, so either one counts. The pin must
// have that output, and both must have names.
bool rpt_has_location_assignment(const CDB_ATOM_NODE* pin)
{
    const HDB_INSTANCE_NAME* atom_iname = pin->get_instance_name();
    INTERNAL_ASSERT(atom_iname != 0);
    const CDB_ATOM_OTERM* prf_oterm = pin->get_preferred_oterm();
    INTERNAL_ASSERT(prf_oterm != 0);
    const HDB_INSTANCE_NAME* prf_oterm_iname = prf_oterm->get_instance_name();
    INTERNAL_ASSERT(prf_oterm_iname != 0);
    return HDB_LOCATION_OPTION::get_option(atom_iname) || HDB_LOCATION_OPTION::get_option(prf_oterm_iname);
}

const DEV_PAD* rpt_find_pad(const DEV_PAD_INFO& pad_info, const CDB_ATOM_NODE* pin)
{
    // The location index is read only once the pin is known to be placed.
    return pin->is_placed() ? pad_info.get_pad_by_global_id(pin->get_location_index()) : nullptr;
}

std::vector<const DEV_PAD*> rpt_get_pads(const DEV_PAD_INFO& pad_info, const DEV_PIN& pin)
{
    std::vector<const DEV_PAD*> pads;
    for (const int pad_id : pin.pad_ids) {
        const DEV_PAD* pad = pad_info.get_pad(pad_id);
        INTERNAL_ASSERT(pad != NULL);
        pads.push_back(pad);
    }
    return pads;
}

// An empty list answers false.
bool rpt_pad_has_any(const DEV_PAD& pad, std::initializer_list<DEV_PAD_BOOL_DATA_ENUM> data)
{
    return std::ranges::any_of(data, [&](auto datum) { return pad.get_bool_data(datum); });
}

bool rpt_is_transceiver_pad(const DEV_PAD& pad)
{
    return rpt_pad_has_any(pad, {DEV_PAD_BOOL_IS_HSSI_INPUT, DEV_PAD_BOOL_IS_HSSI_OUTPUT});
}

bool rpt_is_powered(DEV_VOLTAGE_ENUM voltage)
{
    return voltage != DEV_VOLTAGE_INVALID && voltage != DEV_VOLTAGE_0_V;
}

bool rpt_has_per_pin_voltages(const RPT_COLLECTOR& collector)
{
    return DEV_FAMILY_MANAGER().test_trait_of(collector.get_base_family(), DEV_FAMILY_TRAIT_HAS_PER_PIN_VOLTAGES);
}

DEV_VOLTAGE_ENUM rpt_get_vref_voltage(const RPT_COLLECTOR& collector, int pin_id, int pad_id)
{
    const CDB_CHIP_DB_ENTRY* chip = collector.get_chip();
    // Where voltages are kept per pin, the pad id is ignored.
    return rpt_has_per_pin_voltages(collector) ? chip->get_voltage_at_pin(pin_id)
                                               : chip->get_voltage_at_vref_pad(pad_id);
}

DEV_VOLTAGE_ENUM rpt_get_vref_pin_voltage(const RPT_COLLECTOR& collector, int pin_id)
{
    const DEV_PIN& pin = collector.get_device()->get_pkg_info()->get_pin(pin_id);
    // The first pad stands for the pin: pads 12 and 13 give 12. A pin without pads falls back to
    // its unbonded VREF pad, and without that to -1, for which the voltage is asked at the pin
    // itself.
    const int pad_id = pin.pad_ids.empty() ? pin.get_int_data_or(DEV_PIN_INT_UNBONDED_VREF_PAD_ID, -1) : pin.pad_ids[0];
    return pad_id < 0 ? collector.get_chip()->get_voltage_at_pin(pin_id)
                      : rpt_get_vref_voltage(collector, pin_id, pad_id);
}

bool rpt_is_dedicated_vref_pin(const DEV_PAD_INFO& pad_info, const DEV_PIN& pin)
{
    // Both have to hold: a VREF pin on a device without dedicated ones does not count.
    return pad_info.get_bool_data(DEV_PAD_INFO_BOOL_HAS_DEDICATED_VREF_PINS) && pin.get_bool_data(DEV_PIN_BOOL_IS_VREF);
}

const CDB_ATOM_ITERM* rpt_get_pin_data_input(const CDB_ATOM_NODE* pin)
{
    // Other pins carry the data input themselves. For an I/O pad it is the input of its output
    // buffer, and a pad without such a buffer gives null.
    if (!pin->is_io_pad())
        return pin->get_input_term_by_type(DB_DATA_IN);
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_output_buffer(pin);
    return buffer ? buffer->get_input_term_by_type(DB_OBUF_IN) : nullptr;
}
