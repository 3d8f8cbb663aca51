// The routes that routing constraints keep, found on the device before the rest of the design is routed.
#pragma once

#include "host/place_route/pnr_constrained_inputs.h"

#include <string>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DEV_DEVICE;
class RCF_INTERFACE_WRAPPER;

struct PNR_KEPT_ROUTES {
    // Every input to which a constraint gives a route, whether it could be kept or not, with the kept paths.
    PNR_CONSTRAINED_INPUTS inputs;
    // By global id: the output whose kept routes use the element; null for a free one.
    std::vector<const CDB_ATOM_OTERM*> owners;
    // Sentences for the user: routes that were not hard and could not be kept, and so are routed afresh.
    std::vector<std::string> warnings;
    // A hard route that cannot be kept; empty when all could.
    std::string failure;
};

// Follows each constraint's steps through the device's graph, taking for each step the first element that its choices
// allow, that the step before it drives and that no other net's kept route has taken.
PNR_KEPT_ROUTES pnr_keep_routes(const DEV_DEVICE& device, const CDB_ATOM_NETLIST& netlist,
                                const RCF_INTERFACE_WRAPPER& constraints);
