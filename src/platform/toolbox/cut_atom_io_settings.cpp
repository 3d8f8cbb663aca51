/*
 * Reads the electrical settings of an I/O pin, gathers the names that assignments may use for it,
 * and sums up the pads of each I/O bank. A setting may lie on the pin or on one of its buffers, so
 * the getters go through one template that asks these atoms in a fixed order and takes the first
 * value that is set. The name collection walks the same atoms. The bank survey stands apart and
 * works from the pad information of the device alone.
 */
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_atom_io.h"

namespace {

// The atoms that may hold a setting of the pin, in the order in which they are asked.
std::vector<const CDB_ATOM_NODE*> get_holders(const CDB_ATOM_NODE* pin)
{
    std::vector<const CDB_ATOM_NODE*> holders = {CUT_ATOM_IO::get_output_buffer(pin), pin,
                                                 CUT_ATOM_IO::get_input_buffer(pin)};
    // A pin may lack either buffer, and the lookups then give null; dropping these lets the
    // callers use each holder without a test.
    std::erase(holders, nullptr);
    return holders;
}

// The first value that differs from `unset`.
template <class ID, class VALUE>
VALUE read_setting(const CDB_ATOM_NODE* pin, ID id, VALUE unset)
{
    // The order decides conflicts: a current strength on the output buffer hides a different one
    // on the pin. A holder that stores the unset value itself is passed over like one that stores
    // nothing, so for the bool settings one true among the holders is enough.
    for (const CDB_ATOM_NODE* holder : get_holders(pin))
        if (const auto value = static_cast<VALUE>(holder->get_or(id, unset)); value != unset)
            return value;
    return unset;
}

} // namespace

bool CUT_ATOM_IO::is_reserved_pin(const CDB_ATOM_NODE* pin)
{
    return pin->get_or(CGA_ENUM_IO_RESERVED_TYPE, 0) != 0;
}

bool CUT_ATOM_IO::is_tap_pin(const CDB_ATOM_NODE* pin)
{
    return pin->test_bit(CDB_ATOM_BITS_TAP);
}

bool CUT_ATOM_IO::is_unreportable_pin(const CDB_ATOM_NODE* pin)
{
    return is_reserved_pin(pin) || pin->test_bit(CDB_ATOM_BITS_VIRTUAL_IO) || pin->test_bit(CDB_ATOM_BITS_VREF);
}

std::vector<HDB_INSTANCE_NAME*> CUT_ATOM_IO::collect_all_inames_for_io_assignments_reading(const CDB_ATOM_NODE* pin)
{
    // The pin is also one of the holders, so its name is added again in the loop. Callers that
    // need each name once have to remove the repeats.
    std::vector<HDB_INSTANCE_NAME*> names = {pin->get_instance_name()};
    for (const CDB_ATOM_NODE* holder : get_holders(pin)) {
        names.push_back(holder->get_instance_name());
        for (const CDB_ATOM_OTERM* output : holder->oterms())
            names.push_back(output->get_instance_name());
    }
    std::erase(names, nullptr);
    return names;
}

bool CUT_ATOM_IO::get_open_drain(const CDB_ATOM_NODE* pin)
{
    return read_setting(pin, CGA_BOOL_OPEN_DRAIN, false);
}

bool CUT_ATOM_IO::uses_bus_hold(const CDB_ATOM_NODE* pin)
{
    return read_setting(pin, CGA_BOOL_BUS_HOLD, false);
}

bool CUT_ATOM_IO::uses_weak_pull_up(const CDB_ATOM_NODE* pin)
{
    return read_setting(pin, CGA_BOOL_WEAK_PULL_UP, false);
}

DEV_CURRENT_STRENGTH_ENUM CUT_ATOM_IO::get_current_strength(const CDB_ATOM_NODE* pin)
{
    return read_setting(pin, CGA_ENUM_CURRENT_STRENGTH_ENUM, DEV_CURRENT_STRENGTH_DEFAULT);
}

DEV_OCT_IMPEDANCE_MATCHING_ENUM CUT_ATOM_IO::get_oct_impedance_matching(const CDB_ATOM_NODE* pin)
{
    return read_setting(pin, CGA_ENUM_OCT_TYPE, DEV_OCT_IMPEDANCE_MATCHING_OFF);
}

DEV_OUTPUT_DUTY_CYCLE_ENUM CUT_ATOM_IO::get_output_duty_cycle(const CDB_ATOM_NODE* pin)
{
    return read_setting(pin, CGA_ENUM_OUTPUT_DUTY_CYCLE, DEV_OUTPUT_DUTY_CYCLE_OFF);
}

int CUT_ATOM_IO::get_output_duty_cycle_delay(const CDB_ATOM_NODE* pin)
{
    return read_setting(pin, CGA_INT_OUTPUT_DUTY_CYCLE_DELAY, 0);
}

bool CUT_ATOM_IO::is_series_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM termination)
{
    // Both this test and the next rely on the order of the enumerators: a value inserted between
    // the two bounds is counted in.
    return termination >= DEV_OCT_IMPEDANCE_MATCHING_SERIES_50_OHMS_WITHOUT_CALIBRATION &&
           termination <= DEV_OCT_IMPEDANCE_MATCHING_SERIES_34_OHMS_WITH_CALIBRATION;
}

bool CUT_ATOM_IO::is_parallel_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM termination)
{
    // The calibrated 50 ohm value is tested by itself, beside the range from 20 to 120 ohms.
    return termination == DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_50_OHMS_WITH_CALIBRATION ||
           (termination >= DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_20_OHMS_WITH_CALIBRATION &&
            termination <= DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_120_OHMS_WITH_CALIBRATION);
}

std::vector<CUT_ATOM_IO::BANK> CUT_ATOM_IO::survey_io_banks(const DEV_PAD_INFO& pad_info)
{
    std::vector<BANK> banks(pad_info.get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT));
    for (int pad_id = 0; pad_id < pad_info.get_number_of_pads(); ++pad_id) {
        const DEV_PAD* pad = pad_info.get_pad(pad_id);
        const int bank = pad->get_int_data_or(DEV_PAD_INT_IO_BANK_ID, -1);
        // A pad without a bank id reads as -1 and is left out, as is an id past the count: with 8
        // banks only ids 0 to 7 are taken.
        if (bank < 0 || bank >= std::ssize(banks))
            continue;
        // The flags only ever turn on, so one bonded pad marks the whole bank, and a bank without
        // pads keeps both flags false.
        banks[bank].is_bonded |= pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED);
        banks[bank].is_transceiver_bank |=
            pad->get_bool_data(DEV_PAD_BOOL_IS_HSSI_INPUT) || pad->get_bool_data(DEV_PAD_BOOL_IS_HSSI_OUTPUT);
    }
    return banks;
}
