// Questions about the strobes of memory interfaces.
#pragma once

#include "platform/netlist/cdb_atom_node.h"

class CUT_DQS_UTIL {
public:
    // What drives the strobe's delay control; null when nothing does.
    static const CDB_ATOM_NODE* get_dll_for_dqs(const CDB_ATOM_NODE* dqs)
    {
        const CDB_ATOM_ITERM* control = dqs->get_any_input_term_at_type(DB_DELAY_CTRL_IN);
        return control ? control->get_source_node() : nullptr;
    }
};
