// Steps from an atom to its neighbours along a connection between two given ports.
#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/netlist/cdb_types.h"

#include <vector>

class CUT_ATOM_UTIL {
public:
    // The atom that drives the input from an output of that type; null when there is none.
    static CDB_ATOM_NODE* get_atom_via_atom_iterm_oterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE input,
                                                        DB_OUTPUT_PORT_TYPE output, int index = 0);
    // The atoms that any bit of the output drives at an input of that type, each once, in the order of the fan-out.
    static std::vector<CDB_ATOM_NODE*>
    get_atoms_via_atom_oterm_iterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output, DB_INPUT_PORT_TYPE input);
    // The first of those, or null.
    static CDB_ATOM_NODE* get_atom_via_atom_oterm_iterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output,
                                                        DB_INPUT_PORT_TYPE input);
};
