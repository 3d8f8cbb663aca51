// The routes that routing constraints keep, found on the device before the rest of the design is routed.
#pragma once

#include "host/place_route/pnr_problem.h"

#include <unordered_map>
#include <unordered_set>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DEV_DEVICE;
class RCF_INTERFACE_WRAPPER;

struct PNR_KEPT_ROUTES {
    // For each kept connection, the elements from its source's block up to the input, in order.
    std::unordered_map<const CDB_ATOM_ITERM*, std::vector<DEV_GLOBAL_ID>> paths;
    // Every input to which a constraint gives a route, whether it could be kept or not.
    std::unordered_set<const CDB_ATOM_ITERM*> constrained;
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
