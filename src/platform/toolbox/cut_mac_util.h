// Questions about the atoms of DSP blocks.
#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a DSP output atom does with its products.
enum CUT_MAC_MODE_ENUM : int {
    CUT_MAC_MODE_OUTPUT_ONLY = 0,
    CUT_MAC_MODE_ACCUM = 1,
    CUT_MAC_MODE_ACCUM_CHAINOUT = 2,
    CUT_MAC_MODE_1ADDER = 3,
    CUT_MAC_MODE_LOOPBACK = 4,
    CUT_MAC_MODE_2ADDER = 5,
    CUT_MAC_MODE_2ADDER_CHAINOUT = 6,
    CUT_MAC_MODE_36X36 = 7,
    CUT_MAC_MODE_DYNAMIC = 8,
    CUT_MAC_MODE_SHIFT = 9,
    CUT_MAC_MODE_DOUBLE = 10,
    CUT_MAC_MODE_UNKNOWN = 12,
};

enum CUT_MAC_ROUND_MODE_ENUM : int { CUT_MAC_ROUND_UNBIASED = 0, CUT_MAC_ROUND_BIASED = 1 };
enum CUT_MAC_SATURATE_MODE_ENUM : int { CUT_MAC_SATURATE_ASYMMETRIC = 0, CUT_MAC_SATURATE_SYMMETRIC = 1 };

// A register inside a DSP atom. Clock and clear are bits of the atom's ports of those names.
struct CUT_MAC_REGISTER {
    static constexpr uint32_t NONE = UINT32_MAX;

    uint32_t clock = NONE;
    uint32_t clear = NONE;

    bool is_used() const { return clock != NONE; }
};

struct CUT_MAC_NAMED_REGISTER {
    std::string name; // as users see it: "the output register of dataa"
    CUT_MAC_REGISTER controls;
};

class CUT_MAC_UTIL {
public:
    // The width of the multipliers that the atom's block is divided into: 9, 12 or 18.
    static unsigned get_base_width(const CDB_ATOM_NODE* atom);
    // Two 9-bit multipliers share a block, and any other takes one. Output atoms go with their multipliers.
    static int get_num_mac_blocks_needed_for_list_of_slices(const std::vector<const CDB_ATOM_NODE*>& atoms);

    using ATOM = const CDB_ATOM_NODE*;

    static CUT_MAC_MODE_ENUM get_mode(ATOM mac_out);
    // What a DSP atom asks of the family's blocks that they cannot do, a mode that they lack or, in the families whose
    // blocks only multiply, a width other than 9 or 18 bits, or a product in "Output Only" mode of a width that they
    // lack, as a sentence; none when they can implement it.
    static std::optional<std::string> find_block_fault(ATOM atom, DEV_FAMILY_ENUM base_family);
    // The cell that implements the block in a structured ASIC; -1 when there is none.
    static int get_cl_id(ATOM mac_out);

    // One more than the highest bit that the port has.
    static unsigned get_input_port_width(ATOM atom, DB_INPUT_PORT_TYPE port);
    static unsigned get_output_port_width(ATOM atom, DB_OUTPUT_PORT_TYPE port);
    // Of the operand that the data or scan port carries, before it was padded to the multiplier's width.
    static unsigned get_input_port_original_width(ATOM mult, DB_INPUT_PORT_TYPE port);

    // The three stages that an input can pass, and the register in front of an output.
    static CUT_MAC_REGISTER get_input_register(ATOM atom, DB_INPUT_PORT_TYPE port);
    static CUT_MAC_REGISTER get_pipeline_register(ATOM atom, DB_INPUT_PORT_TYPE port);
    static CUT_MAC_REGISTER get_output_register(ATOM atom, DB_INPUT_PORT_TYPE port);
    static CUT_MAC_REGISTER get_output_port_register(ATOM atom, DB_OUTPUT_PORT_TYPE port);
    // Every register that the atom's parameters ask for.
    static std::vector<CUT_MAC_NAMED_REGISTER> get_registers(ATOM atom);

    static bool is_output_prog_invert(ATOM atom, DB_OUTPUT_PORT_TYPE port, unsigned bit);
    // The multiplier passes its operands on, to load an accumulator.
    static bool is_bypass_multiplier(ATOM mult);
    static bool is_using_loadable_accum(ATOM mac_out);
    static bool is_input_port_forced_to_zero(ATOM atom, DB_INPUT_PORT_TYPE port);
    static bool is_input_port_internally_grounded(ATOM atom, DB_INPUT_PORT_TYPE port);

    // Of the rounding or saturation that the port switches on. The width is 0 when the atom gives none.
    static CUT_MAC_ROUND_MODE_ENUM get_round_mode(ATOM mac_out, DB_INPUT_PORT_TYPE port);
    static CUT_MAC_SATURATE_MODE_ENUM get_saturate_mode(ATOM mac_out, DB_INPUT_PORT_TYPE port);
    static unsigned get_round_saturate_width(ATOM mac_out, DB_INPUT_PORT_TYPE port);

    // Neighbours in the scan chain of an operand and in the adder chain; null when there is none.
    static CDB_ATOM_NODE* get_scan_in_mult(ATOM mult, DB_INPUT_PORT_TYPE port);
    static CDB_ATOM_NODE* get_scan_out_mult(ATOM mult, DB_INPUT_PORT_TYPE port);
    static CDB_ATOM_NODE* get_chain_in_mac_out(ATOM mac_out);
    static CDB_ATOM_NODE* get_chain_out_mac_out(ATOM mac_out);
    static DB_OUTPUT_PORT_TYPE get_scan_out_port_type_for_input_port(DB_INPUT_PORT_TYPE port);
    static bool are_buffers_allowed_in_scan_chain(ATOM mult);
};
