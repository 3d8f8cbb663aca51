// Questions about I/O atoms. Older families have one atom for a pin; newer ones a pad with buffers and registers.
#pragma once

#include "platform/ids/dev_current_strength.h"
#include "platform/ids/dev_oct_impedance_matching.h"
#include "platform/ids/dev_output_duty_cycle.h"
#include "platform/netlist/cdb_types.h"

#include <vector>

class DEV_PAD_INFO;
class HDB_INSTANCE_NAME;

class CUT_ATOM_IO {
public:
    // These answer null when there is no such atom.
    static CDB_ATOM_NODE* get_pad_from_buffer(const CDB_ATOM_NODE* buffer);
    static CDB_ATOM_NODE* get_input_buffer(const CDB_ATOM_NODE* pad);
    static CDB_ATOM_NODE* get_output_buffer(const CDB_ATOM_NODE* pad);
    // The other pad of a differential pair, which shares a buffer or a pseudo-differential output with this one.
    static CDB_ATOM_NODE* get_complement_pad(const CDB_ATOM_NODE* pad);

    // The registers that a register or DDIO atom puts into an I/O element; 0 for any other atom.
    static int get_registers_in_io_atom(const CDB_ATOM_NODE* atom);
    // The input, output and output-enable registers in the I/O element of a pin.
    static int get_number_of_io_registers(const CDB_ATOM_NODE* pin);
    // The register or DDIO atom that captures what the buffer receives, behind any delay chains.
    static CDB_ATOM_NODE* get_in_reg_from_ibuf(const CDB_ATOM_NODE* buffer);
    static bool uses_input_register(const CDB_ATOM_NODE* pin);
    static bool uses_output_register(const CDB_ATOM_NODE* pin);
    static bool uses_oe_register(const CDB_ATOM_NODE* pin);
    static bool input_register_powers_up_high(const CDB_ATOM_NODE* pin);
    static bool output_register_powers_up_high(const CDB_ATOM_NODE* pin);

    // Kept free, for the user or for configuration.
    static bool is_reserved_pin(const CDB_ATOM_NODE* pin);
    // Brings an internal signal out for debugging.
    static bool is_tap_pin(const CDB_ATOM_NODE* pin);
    // No port of the design on the package: reserved, virtual, or a voltage reference.
    static bool is_unreportable_pin(const CDB_ATOM_NODE* pin);
    // The names under which assignments reach the pin, the pin's own first. They may repeat.
    static std::vector<HDB_INSTANCE_NAME*> collect_all_inames_for_io_assignments_reading(const CDB_ATOM_NODE* pin);

    // Electrical settings, which lie on the buffers of a pad, or on the pin itself.
    static bool get_open_drain(const CDB_ATOM_NODE* pin);
    static bool uses_bus_hold(const CDB_ATOM_NODE* pin);
    static bool uses_weak_pull_up(const CDB_ATOM_NODE* pin);
    static DEV_CURRENT_STRENGTH_ENUM get_current_strength(const CDB_ATOM_NODE* pin);
    static DEV_OCT_IMPEDANCE_MATCHING_ENUM get_oct_impedance_matching(const CDB_ATOM_NODE* pin);
    static DEV_OUTPUT_DUTY_CYCLE_ENUM get_output_duty_cycle(const CDB_ATOM_NODE* pin);
    static int get_output_duty_cycle_delay(const CDB_ATOM_NODE* pin);
    static bool is_series_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM termination);
    static bool is_parallel_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM termination);

    struct BANK {
        bool is_bonded = false;
        bool is_transceiver_bank = false;
    };
    // By bank id.
    static std::vector<BANK> survey_io_banks(const DEV_PAD_INFO& pad_info);
};
