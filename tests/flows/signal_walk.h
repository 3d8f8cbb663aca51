// The routing of a fitted signal, for the tests that compare what two fits left.
#pragma once

#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <map>
#include <string>
#include <vector>

// Each routing element that the output drives, directly or through others, goes to `on_wire` by its global id, and
// each atom that the signal reaches to `on_atom` by its name.
template <typename ON_ATOM, typename ON_WIRE>
void walk_signal(const CDB_RE_OBJECT& output, ON_ATOM&& on_atom, ON_WIRE&& on_wire)
{
    std::vector<const CDB_RE_OBJECT*> outputs = {&output};
    while (!outputs.empty()) {
        const CDB_RE_OBJECT* driver = outputs.back();
        outputs.pop_back();
        for (const CDB_RE_OBJECT* input : driver->fanouts()) {
            const CDB_RE_NODE* node = input->get_my_node();
            if (node->is_src_or_dest()) {
                on_atom(node->get_atom()->get_string_hpath());
                continue;
            }
            on_wire(node->get_global_id());
            for (const CDB_RE_OBJECT* next : node->oterms())
                outputs.push_back(next);
        }
    }
}

// Where each placed atom stands, by name.
inline std::map<std::string, DEV_GLOBAL_ID> places_of(const CDB_ATOM_NETLIST& netlist)
{
    std::map<std::string, DEV_GLOBAL_ID> places;
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (atom->is_placed())
            places[atom->get_string_hpath()] = atom->get_location_index();
    return places;
}

// Each output of an atom in the routing, with the atom's name.
template <typename ON_SIGNAL>
void for_each_signal(const CDB_RE_NETLIST& routing, ON_SIGNAL&& on_signal)
{
    for (const CDB_RE_NODE* node : routing.nodes()) {
        if (!node->is_src_or_dest())
            continue;
        for (const CDB_RE_OBJECT* output : node->oterms())
            on_signal(node->get_atom()->get_string_hpath(), *output);
    }
}

// The routing elements that bring an input its signal, from the input back to the source.
inline std::vector<const CDB_RE_NODE*> route_to(const CDB_ATOM_ITERM& input)
{
    std::vector<const CDB_RE_NODE*> route;
    for (const CDB_RE_NODE* node = input.get_equivalent_re_iterm()->get_source_node(); node->is_routing_resource();
         node = node->get_source_node())
        route.push_back(node);
    return route;
}
