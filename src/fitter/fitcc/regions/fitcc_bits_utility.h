// The common base of the two builders of region bit masks: which place blocks and routing elements of the die, each
// named by its global id, carry configuration of which region. Mask region 0 is the static (or non-critical) region;
// the flow's own regions get 1, 2, ... as the scribe registers them.
#pragma once

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/internal_error.h"
#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <cstdint>
#include <string_view>

class CDB_ATOM_NODE;
class DDKN_DIE_INFO;
class DDKN_PLACE_BLOCK_HIERARCHY_INFO;
class DDKN_PLACE_INFO;
class DDKN_ROUTE_INFO;
class MSF_SCRIBE_INTERFACE;

class FITCC_BITS_UTILITY {
public:
    // Holds the scribe until the derived class commits the masks. The current device's route data is loaded when it
    // was not, and unloaded again by the destructor.
    explicit FITCC_BITS_UTILITY(MSF_SCRIBE_INTERFACE* scribe);
    virtual ~FITCC_BITS_UTILITY();
    FITCC_BITS_UTILITY(const FITCC_BITS_UTILITY&) = delete;
    FITCC_BITS_UTILITY& operator=(const FITCC_BITS_UTILITY&) = delete;

    // Whether routing elements of the kind are global (clock) wires.
    virtual bool is_global_wire_element(DEV_ELEMENT_ENUM element) const = 0;

    bool is_region_routing_element(DEV_ELEMENT_ENUM element) const;
    bool is_block_owned_routing_element(DEV_ELEMENT_ENUM element) const;
    bool is_intra_block_routing_gid(std::uint32_t gid) const;
    static bool is_owned_place_block_element(DEV_ELEMENT_ENUM element);
    bool is_owned_place_block(std::uint32_t block_gid) const;

    DEV_ELEMENT_ENUM get_block_element_enum(std::uint32_t gid) const;
    DEV_ELEMENT_ENUM get_routing_element_enum(std::uint32_t gid) const;
    bool is_global_wire_gid(std::uint32_t gid) const { return is_global_wire_element(get_routing_element_enum(gid)); }
    bool is_region_routing_gid(std::uint32_t gid) const
    {
        return is_region_routing_element(get_routing_element_enum(gid));
    }
    bool is_block_owned_routing_gid(std::uint32_t gid) const
    {
        return is_block_owned_routing_element(get_routing_element_enum(gid));
    }

    std::uint32_t get_top_level_block_of_atom(const CDB_ATOM_NODE* atom);
    void get_block_location_of_atom(const CDB_ATOM_NODE* atom, int& x, int& y);
    // The grid cell by which a routing element is attributed: its far end along its direction.
    void get_routing_element_end(std::uint32_t gid, int& x, int& y) const;
    bool is_power_tile_family() const;
    // Writes how many gids the step set, and starts the count again.
    void report_gids_set(std::string_view step);

    int get_num_gids_set() const { return m_num_gids_set; }
    MSF_SCRIBE_INTERFACE* get_scribe() const { return m_scribe; }

protected:
    // Visits the routing node of every atom, in the order of the routing netlist, with the atom.
    template <class VISIT>
    void for_each_atom_routing_node(VISIT visit) const;

    // The families whose direct links and block-owned wires are ordinary routing.
    bool has_family_exception() const;

    DDKN_DIE_INFO* m_ddkn_die_info = nullptr;
    DDKN_PLACE_INFO* m_place_info = nullptr;
    FITCC_ENV* m_env = nullptr;
    DDKN_ROUTE_INFO* m_route_info = nullptr;
    bool m_route_data_loaded_here = false;
    int m_num_gids_set = 0;
    MSF_SCRIBE_INTERFACE* m_scribe = nullptr;
    int m_max_msf_id = 0;
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO* m_hierarchy_info = nullptr;
};

template <class VISIT>
void FITCC_BITS_UTILITY::for_each_atom_routing_node(VISIT visit) const
{
    const CDB_RE_NETLIST* re_netlist = m_env->get_chip_db_entry()->get_re_netlist();
    INTERNAL_ASSERT(re_netlist != 0);
    for (const CDB_RE_NODE* re_node : re_netlist->nodes()) {
        INTERNAL_ASSERT(re_node != 0);
        if (!re_node->is_src_or_dest())
            continue;
        const CDB_ATOM_NODE* atom = re_node->get_atom();
        INTERNAL_ASSERT(atom != 0);
        visit(*re_node, atom);
    }
}
