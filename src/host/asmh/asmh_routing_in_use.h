#pragma once

#include "platform/device/dev_types.h"

#include <cstdint>
#include <vector>

// The routing elements in use that have a source, in the order of the routing's nodes, each with its driver, where the
// driver lies among the element's fan-ins, and what the driver's kind reaches: what the check of a fit finds in its
// walk over the die's edges. The routing selects take them rather than list the routing and ask the die again; the
// routing stays as it was checked.
struct ASMH_ROUTING_IN_USE {
    struct ELEMENT {
        DEV_GLOBAL_ID gid;
        DEV_GLOBAL_ID driver; // DEV_ILLEGAL_GLOBAL_ID for a source that stands on no element
        // As DDKN_ROUTE_INFO::FANIN_PLACE tells it: the fan-ins below the driver, and whether it is one.
        std::uint32_t edges_below = 0;
        bool is_edge = false;
        bool driver_reaches_block = false; // whether the driver's kind reaches everything in its block without edges

        bool operator==(const ELEMENT&) const = default;
    };

    std::vector<ELEMENT> elements; // empty where the check found the places otherwise
};
