// Questions about I/O atoms. Older families have one atom for a pin; newer ones a pad with buffers and registers.
#pragma once

#include "platform/ids/cga_uint_data.h"
#include "platform/ids/dev_current_strength.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_oct_impedance_matching.h"
#include "platform/ids/dev_output_duty_cycle.h"
#include "platform/netlist/cdb_types.h"

#include <memory>
#include <string>
#include <vector>

class DEV_PAD_INFO;
class HDB_INSTANCE_NAME;

// The fixed delay of a chain on a family whose settings are words rather than numbers.
enum DB_DELAY_VALUE_TYPE : unsigned { DB_DELAY_OFF, DB_DELAY_ON, DB_DELAY_SMALL, DB_DELAY_MEDIUM, DB_DELAY_DEFAULT };

// Further delay-chain kinds of the families whose settings are words.
inline constexpr DB_DELAY_CHAIN_TYPE DB_TCOE_DELAY{9};
inline constexpr DB_DELAY_CHAIN_TYPE DB_FALLING_EDGE_OE_DELAY{10};

// The timing model knows an I/O delay chain by its property, except the chains on the strobe clock paths, which are
// elements of their own: those of the strobe and of its complement, in two generations.
enum CUT_DELAY_CHAIN_TIMING_ELEMENT : int {
    CUT_DQS_LOCAL_CLOCK_DELAY_ELEMENT = 830,
    CUT_NDQS_LOCAL_CLOCK_DELAY_ELEMENT = 834,
    CUT_DQS_CLOCK_DELAY_0_ELEMENT = 1038,
    CUT_DQS_CLOCK_DELAY_1_ELEMENT = 1041,
};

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
    // The pad of the I/O element that a DDIO atom belongs to.
    static CDB_ATOM_NODE* get_pad_from_ddio(const CDB_ATOM_NODE* ddio);
    // The atoms of a pad's I/O element besides the pad: its buffers, then its input, output and output-enable
    // registers or DDIO atoms, each once.
    static std::vector<CDB_ATOM_NODE*> get_io_cell_atoms(const CDB_ATOM_NODE* pad);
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

    // The pin queries answer for the families that have pins, pads or buffers of their own; the macrocell families
    // have none.
    static bool is_available(DEV_FAMILY_ENUM family);
    // The utility of the I/O atoms of a family for which it is available; null for any other. Its queries are those
    // above, which need no object; holding one says that the family's atoms are answered for.
    static std::unique_ptr<CUT_ATOM_IO> create_util(DEV_FAMILY_ENUM family);
    DEV_FAMILY_ENUM get_family() const { return m_family; }
    // How many pad-to-core chains a pin of the family can choose between.
    static int get_max_pad_to_core_delay_chains(DEV_FAMILY_ENUM family);
    static int get_delay_chain_dtm_enum(CGA_UINT_DATA_ENUM property);

    // Chains with numeric settings, each an unsigned parameter of the pin. A pin uses a chain whose setting is not 0.
    static bool uses_delay_chain_property(const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property);
    // 0 for a chain that the pin does not use.
    static int get_delay_chain_setting_index(const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property);
    static std::string get_delay_chain_setting_text(const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property);
    // A pin on the left or right edge: its chains have the delays of the row I/Os.
    static bool uses_alternate_delay_model(const CDB_ATOM_NODE* pin);

    // Chains whose settings are words. A kind may have several chains, told apart by their index; the count is that of
    // the chains up to the last that is not DB_DELAY_OFF.
    static bool uses_delay_chain_kind(const CDB_ATOM_NODE* pin, DB_DELAY_CHAIN_TYPE kind);
    static int get_delay_chain_count(const CDB_ATOM_NODE* pin, DB_DELAY_CHAIN_TYPE kind);
    // DB_DELAY_OFF for a chain that the pin does not use.
    static DB_DELAY_VALUE_TYPE get_delay_chain(const CDB_ATOM_NODE* pin, DB_DELAY_CHAIN_TYPE kind, int index);

    struct BANK {
        bool is_bonded = false;
        bool is_transceiver_bank = false;
    };
    // By bank id.
    static std::vector<BANK> survey_io_banks(const DEV_PAD_INFO& pad_info);

private:
    explicit CUT_ATOM_IO(DEV_FAMILY_ENUM family) : m_family(family) {}

    DEV_FAMILY_ENUM m_family;
};
