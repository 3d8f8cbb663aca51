// General routing by negotiated congestion: every net takes its cheapest wires, and wires that several nets want grow
// dearer until each has one user.
#pragma once

#include "host/place_route/pnr_problem.h"

#include <cstdint>
#include <span>
#include <vector>

class DDKN_DIE_INFO;
class DDKN_ROUTE_ELEMENT;

struct PNR_NET {
    // An element of the route. Each comes after the one that drives it.
    struct HOP {
        DEV_GLOBAL_ID gid;
        int driver; // its position in `route`; PNR_NONE for an output buffer
    };
    // A cell at which the net must reach an input line.
    struct TARGET {
        int x;
        int y;
        int line = PNR_NONE; // its position in `route`
    };

    std::vector<DEV_GLOBAL_ID> buffers; // that the net may start from
    std::vector<TARGET> targets = {};
    std::vector<HOP> route = {};
    GEN_RECT bounds = PNR_ANYWHERE; // that every element of the route must lie within
    int fixed_hops = 0;             // the first hops of `route`, which the search keeps as they are
};

struct PNR_SEARCH_FAILURE {
    int net;
    // An element that the net shares with another; none when no path leads to one of its targets.
    DEV_GLOBAL_ID contested;
    int contested_count;
};

// The cells that a routing element covers.
GEN_RECT pnr_extent_of(const DDKN_ROUTE_ELEMENT& element);

// A wire that a net may not take, because other routing keeps it for itself.
inline constexpr int PNR_ANY_NET = -2;

// The one net that may take each element that other routing keeps: the number of the element's owner, by global id (0
// for an element that no routing keeps), and the net of each owner, PNR_ANY_NET for an owner whose wires no net takes.
// A recompile keeps the routing of nearly every signal of the design and routes few, so the owners' nets are told per
// owner rather than per element. Empty when no routing is kept.
struct PNR_RESERVATIONS {
    std::span<const std::uint32_t> owner_of;
    std::vector<int> net_of_owner; // the first, of the elements that no routing keeps, PNR_NONE

    // PNR_NONE lets any net take the element, PNR_ANY_NET none.
    int net_for(DEV_GLOBAL_ID gid) const { return owner_of.empty() ? PNR_NONE : net_of_owner[owner_of[gid]]; }
};

std::optional<PNR_SEARCH_FAILURE> pnr_search_routes(const DDKN_DIE_INFO& die, std::vector<PNR_NET>& nets,
                                                    const PNR_RESERVATIONS& reservations,
                                                    const PNR_PROGRESS& report_progress = {});
