// The fitter's side of the empty-partition flow: the locked atoms of partitions whose placement (and routing) the
// previous fit preserved are cut out of the netlist behind boundary ports before placement and routing, so that each
// such partition looks empty to the engine, and are put back at their previous sites afterwards. The toolkit's
// ZTK_EMPTY_UTIL computes the sets and does the surgery; this utility decides whether the flow may run, keeps the
// post-fit locations and constraints around it, and keeps the fitter's design records in step.
//
// The incremental utility owns one and forwards its exports of the same names to it.
#pragma once

#include <memory>

class CDB_ATOM_NODE;
class FITCC_EMPTY_UTIL_IMPL;
class FITCC_ZIC_UTILITY;
class RCF_FILTER;
class RCF_INTERFACE_WRAPPER;
class U2B_BCM_NETLIST;
class ZTK_EMPTY_FILTER;

class FITCC_EMPTY_UTILITY {
public:
    /// Runs the eligibility test; is_empty_flow_enabled() tells its outcome.
    explicit FITCC_EMPTY_UTILITY(FITCC_ZIC_UTILITY* zic_util);
    ~FITCC_EMPTY_UTILITY();
    FITCC_EMPTY_UTILITY(const FITCC_EMPTY_UTILITY&) = delete;
    FITCC_EMPTY_UTILITY& operator=(const FITCC_EMPTY_UTILITY&) = delete;

    bool is_empty_flow_enabled() const;
    /// The second set is the utility's from now on.
    void register_rcf(RCF_INTERFACE_WRAPPER* vpr_rcf, RCF_INTERFACE_WRAPPER* re_rcf);
    void register_bcm_netlist(std::shared_ptr<U2B_BCM_NETLIST> netlist);
    bool has_locked_nodes() const;
    bool filter_re_rcf(RCF_FILTER* filter);
    /// The atom is among those hidden.
    bool is_empty_node(const CDB_ATOM_NODE* atom) const;
    /// The atom's post-fit location when the cache was made; `gid` may be null.
    bool has_cached_postfit_gid(const CDB_ATOM_NODE* atom, unsigned* gid) const;
    bool cache_postfit_gids();
    /// Takes the filter over, whether it was made here or handed in.
    bool determine_hide_set(ZTK_EMPTY_FILTER* filter);
    bool hide_locked_nodes();
    bool show_locked_nodes(bool success, bool retry);

private:
    std::unique_ptr<FITCC_EMPTY_UTIL_IMPL> m_impl;
};
