#pragma once

#include "host/place_route/pnr_constrained_inputs.h"
#include "host/place_route/pnr_problem.h"

#include <functional>
#include <span>

class CDB_ATOM_ITERM;
class CDB_RE_NETLIST;
class DEV_DEVICE;
class RCF_INTERFACE_WRAPPER;

// A connection as the router finds it before it routes any: the atom that it reaches, by id, and what the
// constraints ask of it.
struct PNR_FOUND_CONNECTION {
    int destination_atom;
    PNR_CONSTRAINED_INPUTS::STATE constraint;
};

// What the router must keep to, beyond the netlist and its placement.
struct PNR_ROUTING_RULES {
    // Routes to keep: hard ones exactly, others where they can be. May be null.
    const RCF_INTERFACE_WRAPPER* constraints = nullptr;
    // The regions whose nets stay within them, by id, as the placer left them; a region that does not confine its
    // nets is nullopt.
    std::vector<std::optional<GEN_RECT>> confining_areas = {};
    std::vector<std::string> region_names = {};
    // By atom id: the confining region that the atom lies in, PNR_NONE for none. A net is confined when its source
    // and all its destinations lie in the same one. Clock networks span the device and are not confined.
    CDB_ATOM_MAP<int> confining_region{PNR_NONE};
    // Told the inputs to which the constraints give a route, once the router has read them and before it routes any
    // connection.
    std::function<void(const PNR_CONSTRAINED_INPUTS& constrained)> on_constraints_read = {};
    // Told each output that has fan-outs, by the id of its atom, with its connections in the order of its fan-outs:
    // the outputs in the netlist's order, after the constraints are read and before any connection is routed.
    std::function<void(int source_atom, std::span<const PNR_FOUND_CONNECTION> connections)> on_net_found = {};
};

struct PNR_ROUTING {
    std::string failure; // a sentence for the user; empty on success
    std::vector<std::string> warnings;
    // The inputs to which the constraints gave a route, and the paths of those that kept it.
    PNR_CONSTRAINED_INPUTS constrained = {};
};

// Routes every connection of a placed netlist into `routing`, which is emptied first, and gives each input the delay
// of its route. No element carries two nets. On failure `routing` stays empty and the answer tells the user why.
PNR_ROUTING pnr_route(const DEV_DEVICE& device, CDB_ATOM_NETLIST& netlist, CDB_RE_NETLIST& routing,
                      const PNR_ROUTING_RULES& rules = {}, const PNR_PROGRESS& report_progress = {});
