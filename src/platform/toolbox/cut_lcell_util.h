// Questions about logic cells.
#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_types.h"

#include <cstdint>
#include <memory>

class CUT_LCELL_UTIL {
public:
    // The data inputs of the lookup table that carry a signal.
    static int get_num_lut_inputs(const CDB_ATOM_NODE* atom);

    // The one input of a lookup table that passes a signal on unchanged; null for any other atom.
    static CDB_ATOM_ITERM* get_wire_lut_iterm(const CDB_ATOM_NODE* atom);
    static bool atom_is_wire_lut(const CDB_ATOM_NODE* atom) { return get_wire_lut_iterm(atom) != nullptr; }
    // The output of a lookup table that gives that level whatever its signals are.
    static bool oterm_is_comb_gnd(const CDB_ATOM_OTERM* output);
    static bool oterm_is_comb_vcc(const CDB_ATOM_OTERM* output);
    // A cell that the router inserted to carry a signal. The design does not have it, so reports look through it.
    static bool atom_is_router_created_wire(const CDB_ATOM_NODE* atom);
    // The input itself, or the input of the first of the router-created wires that lead to it.
    static const CDB_ATOM_ITERM* get_iterm_from_non_router_created_wire(const CDB_ATOM_ITERM* input);
    static bool atom_is_wire_lut_used_for_routing(const CDB_ATOM_NODE* atom);
    static bool node_is_comb_gnd(const CDB_ATOM_NODE* atom);

    // New combinational cells, in no netlist yet, with their output named like the cell: a constant 0, a wire and an
    // inverter of the driver (on input dataa, which is left open without one), and a cell of any function of its
    // first inputs. Null for a family that has no such cell.
    static bool family_is_supported(DEV_FAMILY_ENUM family);
    static std::unique_ptr<CDB_ATOM_NODE> create_gnd_lcell_atom(DEV_FAMILY_ENUM family, const HDB_INSTANCE_NAME* name,
                                                                CDB_ATOM_HIERARCHY* hierarchy);
    static std::unique_ptr<CDB_ATOM_NODE> create_wire_lcell_atom(DEV_FAMILY_ENUM family, const HDB_INSTANCE_NAME* name,
                                                                 CDB_ATOM_HIERARCHY* hierarchy, CDB_ATOM_OTERM* driver);
    static std::unique_ptr<CDB_ATOM_NODE> create_inverter_lcell_atom(DEV_FAMILY_ENUM family,
                                                                     const HDB_INSTANCE_NAME* name,
                                                                     CDB_ATOM_HIERARCHY* hierarchy,
                                                                     CDB_ATOM_OTERM* driver);
    static std::unique_ptr<CDB_ATOM_NODE> create_specified_lcell_atom(DEV_FAMILY_ENUM family,
                                                                      const HDB_INSTANCE_NAME* name,
                                                                      CDB_ATOM_HIERARCHY* hierarchy, int input_count,
                                                                      std::uint64_t mask);

    // Whether the table can take over the inversion of the input, or of its combinational output, by a new mask.
    static bool iterm_inversion_may_be_absorbed_by_lut(const CDB_ATOM_ITERM* input);
    static bool oterm_inversion_may_be_absorbed_by_lut(const CDB_ATOM_OTERM* output);
    // Rewrites the mask so that the cell computes the same function with the inversions of its inputs, or of the
    // output, cleared.
    static void process_inverted_lut_inputs(CDB_ATOM_NODE* atom);
    static void process_inverted_lut_output(CDB_ATOM_OTERM* output);
};

struct CUT_LATCH_INFO {
    bool is_latch = false;
    DB_INPUT_PORT_TYPE enable_port = DB_MAX_INPUT_PORT_TYPE; // stays so for a latch without an enable
};

CUT_LATCH_INFO cut_get_atom_latch_info(const CDB_ATOM_NODE* atom);
