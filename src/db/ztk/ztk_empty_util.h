// The empty-partition flow: the fitter refits a design in which some partitions keep their previous placement and
// routing without showing their logic to the placer and router. Before the fit the flow decides which atoms of the
// preserved partitions can be hidden, takes them out of the netlist behind virtual boundary ports and records what
// they occupy; after the fit it shows them again, reconnects them and restores their routing.
//
// The fitter calls, in this order: create_instance, is_flow_supported, determine_hide_set, apply_hide_set (then it
// takes del_vec out of its design and inserts add_vec), resynchronize_hidden_information after restoring a saved
// netlist, restore_hidden_nodes after the fit when get_hidden_nodes is not null, and destroy.
#pragma once

#include "db/ztk/ztk_empty_filter.h"
#include "db/ztk/ztk_reserved_rr_node.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_family.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class RCF_INTERFACE_WRAPPER;
class U2B_BCM_NETLIST;

/// A LAB (z = 0), an ALE (z = its index in the LAB) or a LAB input mux (z = the mux's index) at (x, y).
struct ZTK_NODE_LOC {
    int x = 0;
    int y = 0;
    int z = 0;

    bool operator==(const ZTK_NODE_LOC&) const = default;
};

struct ZTK_NODE_LOC_OPS {
    /// ((x * 2221 + y) * 37 + z), wrapping in 32 bits; the table takes it modulo its bucket count.
    std::size_t operator()(const ZTK_NODE_LOC& loc) const
    {
        const auto x = static_cast<std::uint32_t>(loc.x);
        const auto y = static_cast<std::uint32_t>(loc.y);
        const auto z = static_cast<std::uint32_t>(loc.z);
        return static_cast<std::uint32_t>((x * 2221u + y) * 37u + z);
    }
};

/// The placement of one hidden atom.
class ZTK_EMPTY_UTIL_RESERVED_LOC {
public:
    ZTK_EMPTY_UTIL_RESERVED_LOC(short x, short y, short sub) : m_x(x), m_y(y), m_sub(sub) {}

    void get_data(short* x, short* y, short* sub) const;

private:
    short m_x;
    short m_y;
    short m_sub;
};

/// Keeps visible every atom that is not of a partition whose previous fit is preserved, and every memory.
class ZTK_EMPTY_ZIC_FILTER : public ZTK_EMPTY_FILTER {
public:
    /// Takes the boundary-port manager that is active now, if any.
    ZTK_EMPTY_ZIC_FILTER();
    ZTK_EMPTY_ZIC_FILTER(const ZTK_EMPTY_ZIC_FILTER&) = default;
    ZTK_EMPTY_ZIC_FILTER& operator=(const ZTK_EMPTY_ZIC_FILTER&) = default;

    bool accept(const CDB_ATOM_NODE* node) override;

private:
    bool is_preserved_partition(int pid) const;
    bool is_supported_node(const CDB_ATOM_NODE*) const { return true; }

    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
};

class ZTK_EMPTY_UTIL {
public:
    using NODE_VECTOR = std::vector<CDB_ATOM_NODE*>;
    using RESERVED_LOCS = std::vector<ZTK_EMPTY_UTIL_RESERVED_LOC*>;
    using RESERVED_RR_NODES = std::vector<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>;
    using RESERVED_RR_EDGES =
        std::vector<std::pair<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*, ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>>;

    /// The one flow of the process; a second call answers the first one, whatever its arguments.
    static ZTK_EMPTY_UTIL* create_instance(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family);
    /// Null when there is none.
    static ZTK_EMPTY_UTIL* get_instance();
    static void destroy();
    /// Whether the compile asks for the flow. Decided at the first question and kept for the process.
    static bool is_empty_flow_enabled();

    /// Whether the flow can run in this compile: it needs static timing and design partitions.
    virtual bool is_flow_supported() = 0;
    /// Decides what to hide: the complement of what the filter keeps, grown until the rest is legal. Fills
    /// `hidden_out`, when given, with the atoms to hide. Without `re_rcf` nothing is hidden.
    virtual bool determine_hide_set(ZTK_EMPTY_FILTER* filter, RCF_INTERFACE_WRAPPER* vpr_rcf,
                                    RCF_INTERFACE_WRAPPER* re_rcf, U2B_BCM_NETLIST* bcm_netlist,
                                    NODE_VECTOR* hidden_out) = 0;
    /// Hides the atoms: they go to `del_vec`, and virtual boundary ports take their connections to visible logic.
    virtual bool apply_hide_set(NODE_VECTOR* add_vec, NODE_VECTOR* del_vec) = 0;
    /// Shows them again: they go to `add_vec`, reconnected. `routed` restores their routing; otherwise the placer's
    /// constraints of the whole netlist come back.
    virtual bool restore_hidden_nodes(NODE_VECTOR* add_vec, NODE_VECTOR* del_vec, bool routed) = 0;
    /// Null while nothing is hidden.
    virtual NODE_VECTOR* get_hidden_nodes() = 0;
    virtual RESERVED_LOCS* get_reserved_locs() = 0;
    virtual RESERVED_RR_NODES* get_reserved_rr_nodes() = 0;
    virtual RESERVED_RR_EDGES* get_reserved_rr_edges() = 0;
    /// Whether the previous compile's constraints fix the input's routing, with its last hop when both pointers are
    /// given.
    virtual bool is_iterm_routing_constrained(const CDB_ATOM_ITERM* iterm, int* last_hop_value_0,
                                              int* last_hop_value_1) = 0;
    /// The input's driver, also when that is visible and the input hidden.
    virtual CDB_ATOM_OTERM* get_iterm_source(CDB_ATOM_ITERM* iterm) = 0;
    /// Rebuilds what the flow knows of the cut connections after the fitter replaced the netlist.
    virtual void resynchronize_hidden_information() = 0;
    /// Whether the output drives hidden atoms through a virtual port.
    virtual bool drives_hidden_nodes(CDB_ATOM_OTERM* oterm) = 0;
    virtual bool is_lab_reserved(int x, int y) = 0;
    virtual bool is_ale_reserved(int x, int y, int sub_loc) = 0;
    /// When the mux is reserved and `net_name` is given, it receives the name of the net that reserves it.
    virtual bool is_leim_reserved(int x, int y, int leim_index, std::string* net_name) = 0;
    /// The previous compile's routing constraints given to determine_hide_set, or null.
    virtual RCF_INTERFACE_WRAPPER* get_re_rcf() = 0;

protected:
    ZTK_EMPTY_UTIL() = default;
    ZTK_EMPTY_UTIL(const ZTK_EMPTY_UTIL&) = default;
    ZTK_EMPTY_UTIL& operator=(const ZTK_EMPTY_UTIL&) = default;
    // Only destroy() deletes the flow.
    ~ZTK_EMPTY_UTIL() = default;
};
