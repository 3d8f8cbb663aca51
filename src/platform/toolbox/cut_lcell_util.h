// Questions about logic cells.
#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/netlist/cdb_types.h"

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
};

struct CUT_LATCH_INFO {
    bool is_latch = false;
    DB_INPUT_PORT_TYPE enable_port = DB_MAX_INPUT_PORT_TYPE; // stays so for a latch without an enable
};

CUT_LATCH_INFO cut_get_atom_latch_info(const CDB_ATOM_NODE* atom);
