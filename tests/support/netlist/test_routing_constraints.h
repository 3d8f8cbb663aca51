// Routing constraints that pin every net of a netlist, as a previous fit would have left them: for each output with
// fan-out, one wire of its own and then each of its inputs, and the site of every atom.
#pragma once

#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

inline void test_constrain_every_net(const CDB_ATOM_NETLIST& netlist, RCF_INTERFACE_WRAPPER* rcf)
{
    for (const CDB_ATOM_NODE* atom : netlist) {
        rcf->add_placement_record({atom->get_location_index(), atom->get_string_hpath()});
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            if (!oterm->has_fanout())
                continue;
            RCF_INTERFACE_SIGNAL_CONSTRAINT signal(oterm->get_string_hpath());
            const int wire = signal.add_step(
                {RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::element(DEV_ELEMENT_ROW_WIRE, atom->get_id(), 1, 0, 0)}, -1);
            for (const CDB_ATOM_ITERM* input : oterm->fanouts())
                signal.add_destination(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::destination(
                                           input->get_my_node()->get_string_hpath(),
                                           DBS_TRANSLATOR::get_debug_string_name(input->get_port_type()),
                                           input->get_port_index()),
                                       wire);
            rcf->add_signal_constraint(std::move(signal));
        }
    }
}
