// The edges of a derived die, kept from one run to the next. Dealing out the edges of a large die takes several times
// as long as reading them back, and every run that walks the routing graph needs all of them.
//
// The file is a database of its own kind, in a folder "cache" beside the description, or in the user's cache folder
// where that cannot be written. It is keyed by the checksum of the description's text, the die and the checksum of the
// library that derives it: a file of another key, or one that is damaged, is derived anew and replaced.
#pragma once

#include "platform/device/ddkn_route_info.h"
#include "platform/device/description/dev_description.h"
#include "platform/persist/pdb_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An edge of one of the graphs besides that of all edges: the position among the fan-outs of its source.
struct DEV_TYPED_EDGE {
    DEV_GLOBAL_ID from = DEV_ILLEGAL_GLOBAL_ID;
    std::uint32_t position = 0;
    DDKN_GRAPH_TYPE graph = DDKN_GRAPH_TYPE::ALL;
};

class DEV_EDGE_CACHE {
public:
    static const PDB_SEGMENT_INFO SEGMENT;

    // No cache for a description that was not read from a file.
    DEV_EDGE_CACHE(const DEV_FAMILY_DESCRIPTION& family, const DEV_DIE_DESCRIPTION& die);

    // Adds the kept edges to a graph that has its elements and no edges yet; false, adding nothing, when there are
    // none of this key that can be read.
    bool add_kept_edges(DDKN_ROUTE_INFO& graph) const;
    // Keeps the edges of the graph, whose typed edges are `typed`, in the order in which they were added. A file that
    // can't be written leaves the next run to derive them again.
    void keep_edges(const DDKN_ROUTE_INFO& graph, std::span<const DEV_TYPED_EDGE> typed) const;

private:
    struct KEY {
        std::uint64_t description_checksum = 0;
        std::uint64_t library_checksum = 0;
        std::int64_t die = 0;
        std::uint64_t nodes = 0; // of the graph
        bool operator==(const KEY&) const = default;
    };

    KEY key_of(const DDKN_ROUTE_INFO& graph) const;
    bool add_edges_from(const std::string& path, DDKN_ROUTE_INFO& graph) const;

    std::vector<std::string> m_paths; // looked in in this order, and written to the first that can be written
    KEY m_key;
};
