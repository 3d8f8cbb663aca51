// The routes that routing constraints keep, found on the device before the rest of the design is routed.
#pragma once

#include "host/place_route/pnr_constrained_inputs.h"

#include <cstdint>
#include <string>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DEV_DEVICE;
class RCF_INTERFACE_WRAPPER;

struct PNR_KEPT_ROUTES {
    // Every input to which a constraint gives a route, whether it could be kept or not, with the kept paths.
    PNR_CONSTRAINED_INPUTS inputs;
    // By global id: the number of the output whose kept routes use the element, 0 for a free one. A number takes a
    // half of a pointer's room, for every element of the die.
    std::vector<std::uint32_t> owners;
    // The outputs by their numbers; the first, of the free elements, is null.
    std::vector<const CDB_ATOM_OTERM*> owner_outputs{nullptr};

    // Null for a free element.
    const CDB_ATOM_OTERM* owner_of(DEV_GLOBAL_ID gid) const { return owner_outputs[owners[gid]]; }
    // Sentences for the user: routes that were not hard and could not be kept, and so are routed afresh.
    std::vector<std::string> warnings;
    // A hard route that cannot be kept; empty when all could.
    std::string failure;
};

// Follows each constraint's steps through the device's graph, taking for each step the first element that its choices
// allow, that the step before it drives and that no other net's kept route has taken.
PNR_KEPT_ROUTES pnr_keep_routes(const DEV_DEVICE& device, const CDB_ATOM_NETLIST& netlist,
                                const RCF_INTERFACE_WRAPPER& constraints);
