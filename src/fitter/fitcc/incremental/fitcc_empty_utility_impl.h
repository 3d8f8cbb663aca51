// The implementation of FITCC_EMPTY_UTILITY, its node filters and the thresholds that accept or refuse a hide set.
#pragma once

#include "db/ztk/ztk_empty_filter.h"
#include "fitter/fitcc/incremental/fitcc_empty_utility.h"
#include "platform/placement/fmain_location_constraint.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class FITCC_ENV;
struct FITCC_ZIC_PARTITION_INFO;

/// Whether the fitter records any constraint for the atom: an area of either set or a region.
inline bool fitcc_empty_has_constraint(const FMAIN_LOCATION_CONSTRAINT& constraint)
{
    return constraint.has_constraint() || constraint.has_locked_constraint();
}

class FITCC_EMPTY_UTIL_IMPL {
public:
    /// The post-fit location of every placed atom, by its id. A recompile has one for nearly every atom, and asks for
    /// them in the order of the netlist, as the atoms' ids mostly run: a place for each id finds an atom's where the
    /// last was found, without a search of a table's slots spread over the memory.
    class GID_MAP {
    public:
        static constexpr unsigned k_none = 0xFFFFFFFFu;

        /// The location of each atom of the netlist that has one.
        explicit GID_MAP(const CDB_ATOM_NETLIST& netlist);
        /// Null for an atom that had none, and for an id that the netlist did not have.
        const unsigned* find(unsigned atom_id) const
        {
            return atom_id < m_gids.size() && m_gids[atom_id] != k_none ? &m_gids[atom_id] : nullptr;
        }
        /// The atoms that have one.
        std::size_t size() const { return m_count; }

    private:
        std::vector<unsigned> m_gids; // k_none for an id without one
        std::size_t m_count = 0;
    };

    explicit FITCC_EMPTY_UTIL_IMPL(FITCC_ZIC_UTILITY* zic_util);
    ~FITCC_EMPTY_UTIL_IMPL();
    FITCC_EMPTY_UTIL_IMPL(const FITCC_EMPTY_UTIL_IMPL&) = delete;
    FITCC_EMPTY_UTIL_IMPL& operator=(const FITCC_EMPTY_UTIL_IMPL&) = delete;

    bool is_empty_flow_enabled() const { return m_enabled; }
    void register_rcf(RCF_INTERFACE_WRAPPER* vpr_rcf, RCF_INTERFACE_WRAPPER* re_rcf);
    void register_bcm_netlist(std::shared_ptr<U2B_BCM_NETLIST> netlist) { m_bcm_netlist = std::move(netlist); }
    bool has_locked_nodes() const { return m_has_locked_nodes; }
    bool filter_re_rcf(RCF_FILTER* filter);
    bool is_empty_node(const CDB_ATOM_NODE* atom) const;
    bool has_cached_postfit_gid(const CDB_ATOM_NODE* atom, unsigned* gid) const;
    bool cache_postfit_gids();
    bool determine_hide_set(ZTK_EMPTY_FILTER* filter);
    bool hide_locked_nodes();
    bool show_locked_nodes(bool success, bool retry);

    /// The eligibility test: whether the flow may run in this compile.
    static bool passes_eligibility_test();

private:
    bool prepare_temporary_placement();
    void undo_temporary_placement(bool placed);
    bool restore_cached_postfit_locations();
    bool place_locked_atoms();
    bool update_clkbuf_fixup() const;
    static void reset_clkbuf_fixup();
    ZTK_EMPTY_FILTER* create_default_filter() const;
    void dump_netlist(const char* file_name) const;
    void dump_constraints(const char* file_name) const;

    FITCC_ZIC_UTILITY* m_zic_util;
    std::unique_ptr<std::map<unsigned, FMAIN_LOCATION_CONSTRAINT>> m_loc_map;
    std::unique_ptr<GID_MAP> m_gid_map;
    std::unique_ptr<std::unordered_set<unsigned>> m_hide_set;
    std::unique_ptr<std::unordered_set<unsigned>> m_unchanged_gids; // only within one operation
    RCF_INTERFACE_WRAPPER* m_vpr_rcf = nullptr;                     // not owned
    RCF_INTERFACE_WRAPPER* m_re_rcf = nullptr;                      // owned
    std::shared_ptr<U2B_BCM_NETLIST> m_bcm_netlist;
    bool m_hide_set_determined = false;
    bool m_enabled = false;
    bool m_has_locked_nodes = false;
};

/// Keeps visible what must not be hidden: atoms that drive a boundary port, atoms without a fixed previous site, and
/// the atoms of partitions whose previous placement cannot or need not be taken over.
class FITCC_EMPTY_FILTER : public ZTK_EMPTY_FILTER {
public:
    FITCC_EMPTY_FILTER(const FITCC_EMPTY_UTIL_IMPL::GID_MAP* gid_map, const FITCC_ZIC_PARTITION_INFO* partition_info);
    bool accept(const CDB_ATOM_NODE* atom) override;

private:
    const FITCC_ZIC_PARTITION_INFO* m_partition_info;
    const FITCC_EMPTY_UTIL_IMPL::GID_MAP* m_gid_map;
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    FITCC_ENV* m_env;
    bool m_require_routing;
};

/// Keeps visible every atom but the exactly locked post-fit logic of partitions whose fit is preserved; decided once,
/// for the netlist as it stands when the filter is made.
class FITCC_ZIC_EMPTY_FILTER : public ZTK_EMPTY_FILTER {
public:
    explicit FITCC_ZIC_EMPTY_FILTER(FITCC_ENV* env);
    bool accept(const CDB_ATOM_NODE* atom) override { return m_keep_set.contains(atom); }

private:
    FITCC_ENV* m_env;
    std::unordered_set<const CDB_ATOM_NODE*> m_keep_set;
};

/// Whether hiding pays off: the share of the design that stays visible, and the room left around it. A negative
/// threshold switches its test off; a test passes when the measured value is at most the threshold.
struct FITCC_EMPTY_THRESHOLDS {
    explicit FITCC_EMPTY_THRESHOLDS(FITCC_ENV* env);

    FITCC_ENV* env;
    int initial_keep_percentage = 0;
    int initial_keep_set_threshold;
    int final_keep_set_threshold;
    int unfloorplanned_threshold;
    int fullness_threshold;
};

bool check_initial_keep_set(FITCC_EMPTY_THRESHOLDS* thresholds, ZTK_EMPTY_FILTER* filter);
bool check_final_keep_set(FITCC_EMPTY_THRESHOLDS* thresholds, const std::vector<CDB_ATOM_NODE*>* hide_set);
