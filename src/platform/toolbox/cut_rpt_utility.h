// Names, counts and tables that the reports of every stage share. Capacities are those of the current device.
#pragma once

#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_types.h"
#include "platform/toolbox/rutil_ram_estimator.h"

#include <array>
#include <memory>
#include <span>
#include <string>

class CDB_ATOM_LOCATIONS;
class CMP_FACADE;
class CUT_RPT_ATOM_LOCATIONS;
class RDB_TABLE_OBJECT;

// Logic cells that hold a four-input lookup table and a register in one atom.
struct CUT_RPT_DKN_COUNT {
    int lcells = 0;
    int register_only = 0;
    int lut_and_register = 0;
    int no_register = 0;
    int arithmetic_mode = 0;
    int normal_mode = 0;
    int qfbk_mode = 0;
    int sync_mode = 0;
    int async_mode = 0;
    int register_cascade_mode = 0;
    std::array<int, 5> by_lut_inputs{};
};

// The cells (CLEs) of a structured ASIC, and the macros that are built of them.
struct CUT_RPT_CLE_COUNT {
    struct USE {
        int cles = 0;
        int macros = 0;
    };

    USE combinational, registers, dsp, ram;
    USE routing_buffers, clock_buffers, delay_buffers;
    USE buffers; // those three together
    USE total;
    int reserved_cles = 0;
};

class CUT_RPT_UTILITY {
public:
    explicit CUT_RPT_UTILITY(CMP_FACADE* facade) : m_facade(facade) {}

    // One row for each instance of the hierarchy; a cell is its total, with its own share in parentheses. The
    // locations are the best of the chip's netlist, which CUT_RPT_ATOM_LOCATIONS::get_best_locations() finds: placed
    // where any atom is placed for this table, and where the design is placed for the fractional one.
    std::unique_ptr<RDB_TABLE_OBJECT> collect_entity_utilization_table(const CUT_RPT_ATOM_LOCATIONS& locations) const;
    // With a column of ALMs, each of which is shared among the instances that have logic in it.
    std::unique_ptr<RDB_TABLE_OBJECT>
    collect_entity_utilization_table_fractional(const CUT_RPT_ATOM_LOCATIONS& locations) const;

    // The atom's own name, or else that of its preferred output.
    static std::string get_atom_name(const CDB_ATOM_NODE* atom);
    static void append_atom_name(std::string& text, const CDB_ATOM_NODE* atom);
    // RDB_UNASSIGNED for an unplaced atom. A pin is named by its package pin: "A3", or "PIN_A3" with the prefix.
    static std::string get_atom_location_name(const CDB_ATOM_NODE* atom, bool with_pin_prefix = false,
                                              bool of_enclosing_block = false);
    // The same for the atom's own place, read from the table of its netlist's locations, as a caller that names
    // every atom passes over it in the atoms' order.
    static std::string get_atom_location_name(const CDB_ATOM_NODE* atom, bool with_pin_prefix,
                                              const CDB_ATOM_LOCATIONS& locations);

    static int get_dev_elements_available(DEV_ELEMENT_ENUM element);
    static int get_logic_elements_used(const CDB_ATOM_NETLIST* netlist);
    static int get_logic_elements_available() { return get_dev_elements_available(DEV_ELEMENT_LE); }
    static CUT_RPT_DKN_COUNT calculate_dkn_count(const CDB_ATOM_NETLIST* netlist);
    static CUT_RPT_CLE_COUNT calculate_cle_count(const CDB_ATOM_NETLIST* netlist);

    // A pin counts the registers of its I/O element, so an I/O register atom counts none.
    static int get_registers_used_in_atom(const CDB_ATOM_NODE* atom);
    static int get_registers_used(const CDB_ATOM_NETLIST* netlist);
    static int get_ddio_registers_used(const CDB_ATOM_NETLIST* netlist);

    static int get_user_pins_used(const CDB_ATOM_NETLIST* netlist);
    static int get_user_pins_available();
    static int get_serdes_tx_fifos_used(const CDB_ATOM_NETLIST* netlist);
    static int get_serdes_rx_fifos_used(const CDB_ATOM_NETLIST* netlist);

    // The addresses behind one data output.
    static int get_ram_bits_used_in_atom(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output);
    static int get_ram_bits_used(const CDB_ATOM_NETLIST* netlist);
    static int get_lutram_bits_used(const CDB_ATOM_NETLIST* netlist);
    static int get_ram_bits_available();
    // The blocks that hold a RAM atom. An unplaced atom counts one of its type, or nothing when that is open.
    static CUT_RAM_BLOCK_COUNTS get_memory_block_counts(const CDB_ATOM_NETLIST* netlist);
    // The same counts of some of a netlist's atoms, such as all but its logic cells and registers, which count in
    // none of them: a pass over a large netlist's every atom reaches all over the memory.
    static int get_user_pins_used(std::span<const CDB_ATOM_NODE* const> atoms);
    static int get_ram_bits_used(std::span<const CDB_ATOM_NODE* const> atoms);
    static int get_lutram_bits_used(std::span<const CDB_ATOM_NODE* const> atoms);
    static CUT_RAM_BLOCK_COUNTS get_memory_block_counts(std::span<const CDB_ATOM_NODE* const> atoms);
    static int get_dsp_mac_elements_used(std::span<const CDB_ATOM_NODE* const> atoms);
    // The counts of logic of some of a netlist's atoms, such as those of one partition, which no netlist lists.
    static CUT_RPT_DKN_COUNT calculate_dkn_count(std::span<const CDB_ATOM_NODE* const> atoms);
    static CUT_RPT_CLE_COUNT calculate_cle_count(std::span<const CDB_ATOM_NODE* const> atoms);
    static int get_registers_used(std::span<const CDB_ATOM_NODE* const> atoms);

    // DSP elements are multipliers of 9 by 9 bits, or of 18 by 18 where this says so.
    static bool mac_block_uses_18_bit_elements();
    static int get_dsp_mac_elements_used_in_atom(const CDB_ATOM_NODE* atom);
    static int get_dsp_mac_elements_used(const CDB_ATOM_NETLIST* netlist);
    static int get_dsp_mac_elements_available();

private:
    CMP_FACADE* m_facade;
};

// The memory bits of a block RAM or LUT RAM atom; 0 for any other.
int cut_get_memory_bits_in_atom(const CDB_ATOM_NODE* atom);
