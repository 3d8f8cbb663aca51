// Which terminals of a netlist have their routing fixed by a set of routing constraints. The constraints are read once,
// at construction, against the netlist; afterwards every question is a lookup by instance-name id, port type and
// index, so the answers survive atoms being rebuilt as long as their names stay.
#pragma once

#include "db/ztk/ztk_reserved_rr_node.h"
#include "platform/ids/dev_family.h"

#include <memory>

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class RCF_INTERFACE_WRAPPER;
class ZTK_RCF_UTIL_IMPL;

/// What the constraints tell of one constrained input; -1 where they tell nothing. A record of all -1 still marks the
/// input as constrained.
struct ZTK_RCF_ITERM_INFO {
    /// The first two values of the first choice of the step before the input's destination step.
    int last_hop_value_0 = -1;
    int last_hop_value_1 = -1;
    /// Where the constraints' placement puts the input's atom: x, y and the device's third coordinate.
    int dest_location_13 = -1;
    int dest_location_14 = -1;
    int dest_location_third = -1;
};

class ZTK_RCF_UTIL {
public:
    using RESERVED_RR_NODES = std::vector<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>;
    using RESERVED_RR_EDGES =
        std::vector<std::pair<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*, ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>>;

    /// Reads the constraints of `rcf` against `netlist`; neither is kept. With `require_placement`, atoms without a
    /// location are passed over, and (unless the switch zic_rcf_check_gids says otherwise) so are atoms that do not
    /// stand where the constraints were made for.
    ZTK_RCF_UTIL(CDB_ATOM_NETLIST* netlist, RCF_INTERFACE_WRAPPER* rcf, bool require_placement);
    ZTK_RCF_UTIL(const ZTK_RCF_UTIL&) = delete;
    ZTK_RCF_UTIL& operator=(const ZTK_RCF_UTIL&) = delete;
    ~ZTK_RCF_UTIL();

    /// Whether the fitter keeps routing constraints for a family: never for a structured-ASIC one.
    static bool family_supports_rcf_util(DEV_FAMILY_ENUM family);

    /// Whether the input's routing is constrained. When it is and both pointers are given, they receive the last hop's
    /// two values; with either pointer null neither is written.
    bool is_iterm_routing_constrained(const CDB_ATOM_ITERM* iterm, int* last_hop_value_0 = nullptr,
                                      int* last_hop_value_1 = nullptr) const;
    /// Null for an input that is not constrained.
    const ZTK_RCF_ITERM_INFO* get_constrained_iterm_info(const CDB_ATOM_ITERM* iterm) const;
    /// Every input that the output drives is constrained; an output without fan-out is.
    bool is_oterm_fully_routing_constrained(const CDB_ATOM_OTERM* oterm) const;
    /// Every driven input and every output of the atom is constrained.
    bool is_node_fully_routing_constrained(const CDB_ATOM_NODE* node) const;
    /// The new input, which replaces the old one, is constrained as the old one was.
    void update_iterm_routing_preservation_info(const CDB_ATOM_ITERM* old_iterm, const CDB_ATOM_ITERM* new_iterm);
    /// Inputs of RAMs that a split left on another bit are looked up at bit 0 too.
    void enable_try_harder_mode_for_split_rams(bool enable);

    /// Makes a record of every routing element that a step of `rcf` pins down, and an edge for each hop between two of
    /// them on one net. Either list may be null; what is appended belongs to the caller.
    static void reserve_rcf_steps(const RCF_INTERFACE_WRAPPER* rcf, ZTK_RESERVED_RR_NODE_VEC* rr_nodes,
                                  ZTK_RESERVED_RR_EDGE_VEC* rr_edges);

private:
    std::unique_ptr<ZTK_RCF_UTIL_IMPL> m_impl;
};
