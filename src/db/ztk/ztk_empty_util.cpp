/*
 * Owns the single flow object and makes its top-level choices: whether the compile wants the flow,
 * whether it can run, and which atoms may be hidden. determine_hide_set stores its constraint and
 * block inputs, lets the filter seed the keep set, grows that set, and turns what is left into the
 * hidden atoms. ZTK_EMPTY_ZIC_FILTER supplies such a seed from the partitions' sources.
 */
#include "db/ztk/ztk_empty_util.h"

#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_empty_util_impl.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_option.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/toolbox/cut_util.h"

namespace {

// The interface's destructor is not virtual, so destroy() must delete through this type for the
// implementation's destructor to run.
ZTK_EMPTY_UTIL_BP_IMPL* l_singleton_empty_util = nullptr;

/// The family trait of the families whose hidden LABs need their block configurations.
constexpr DEV_FAMILY_TRAIT_ENUM k_needs_bcm_trait = DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT;
/// The power optimisation that the flow cannot follow.
constexpr ACF_ENUM_VALUE_ENUM k_extra_effort = ACF_VALUE_EXTRA_EFFORT;

bool is_preserved_source(BPM_PARTITION_SOURCE source)
{
    return source == BPM_PARTITION_SOURCE_POST_FIT || source == BPM_PARTITION_SOURCE_POST_FIT_STRICT;
}

} // namespace

// The index is the reason's number: entry 9, ZTK_KEEP_SET_LEGALITY_CLK_DRIVER, names bit 9
// (0x200). A new reason needs its name at the same position; with too few names the array still
// compiles and its tail holds null pointers.
const std::array<const char*, ZTK_KEEP_SET_NUM_REASONS> k_ztk_keep_set_reason_names = {
    "ZTK_KEEP_SET_INITIAL",
    "ZTK_KEEP_SET_TIMING_CORRECTNESS",
    "ZTK_KEEP_SET_TIMING_CORRECTNESS_EXTRA_REG",
    "ZTK_KEEP_SET_NODE_HAS_UNCONSTRAINED_ROUTING",
    "ZTK_KEEP_SET_LAB_HAS_UNCONSTRAINED_ROUTING",
    "ZTK_KEEP_SET_FANIN_TO_LAB_WITH_UNCONSTRAINED_ROUTING",
    "ZTK_KEEP_SET_FANOUT_OF_LAB_WITH_UNCONSTRAINED_ROUTING",
    "ZTK_KEEP_SET_LEGALITY_UNSUPPORTED_NODE_TYPE",
    "ZTK_KEEP_SET_LEGALITY_MISSING_BCM",
    "ZTK_KEEP_SET_LEGALITY_CLK_DRIVER",
    "ZTK_KEEP_SET_LEGALITY_CHAINS",
    "ZTK_KEEP_SET_LEGALITY_EXTENDED_LUT",
    "ZTK_KEEP_SET_LEGALITY_SHARED_LUT",
    "ZTK_KEEP_SET_LEGALITY_RAM_FANIN",
    "ZTK_KEEP_SET_LEGALITY_RAM_FANOUT",
    "ZTK_KEEP_SET_LEGALITY_RAM_PACKED",
    "ZTK_KEEP_SET_LEGALITY_MAC_FANIN",
    "ZTK_KEEP_SET_LEGALITY_MAC_FANOUT",
    "ZTK_KEEP_SET_LEGALITY_MAC_PACKED",
    "ZTK_KEEP_SET_LEGALITY_PINS",
    "ZTK_KEEP_SET_LAB_CONTROL_SIGNAL",
    "ZTK_KEEP_SET_PARTIAL_LAB",
    "ZTK_KEEP_SET_FANIN_TO_TRMM",
};

// The singleton.

ZTK_EMPTY_UTIL* ZTK_EMPTY_UTIL::create_instance(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family)
{
    if (!l_singleton_empty_util) {
        l_singleton_empty_util = new ZTK_EMPTY_UTIL_BP_IMPL(netlist, family);
        INTERNAL_ASSERT(l_singleton_empty_util);
    }
    return l_singleton_empty_util;
}

ZTK_EMPTY_UTIL* ZTK_EMPTY_UTIL::get_instance()
{
    return l_singleton_empty_util;
}

void ZTK_EMPTY_UTIL::destroy()
{
    delete l_singleton_empty_util;
    // With the pointer null, a later create_instance builds a new flow from its own arguments, and
    // a repeated destroy() deletes null, which does nothing.
    l_singleton_empty_util = nullptr;
}

// Later settings override earlier ones: the default is true, then the partition option decides, a
// non-empty recompile string turns the flow off, and the two ini switches come last. With both
// switches on the answer is true, because the enabling one is read second.
bool ZTK_EMPTY_UTIL::is_empty_flow_enabled()
{
    static bool s_computed = false;
    static bool s_enabled = true;
    if (s_computed)
        return s_enabled;
    if (HDB_NAME_MGR::is_initialized()) {
        if (const HDB_CMP_ACTION_PT_INSTANCE* cap = HDB_NAME_MGR::get_cap_inst()) {
            if (const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_bool_option(cap, ACF_EMPTY_PARTITION_FLOW))
                s_enabled = option->get_value();
            if (const HDB_STRING_OPTION* option = HDB_STRING_OPTION::get_string_option(cap, ACF_FORCE_RECOMPILE);
                option && !option->get_value().empty())
                s_enabled = false;
        }
    }
    if (cfg_is_on("zic_empty_vpr_flow_force_disable"))
        s_enabled = false;
    if (cfg_is_on("zic_empty_vpr_flow_force_enable"))
        s_enabled = true;
    // Project options count only if the name manager is initialized at the first call, since no
    // later call reads them again.
    s_computed = true;
    return s_enabled;
}

// The implementation's life.

ZTK_EMPTY_UTIL_BP_IMPL::ZTK_EMPTY_UTIL_BP_IMPL(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family)
    : m_family(family), m_needs_bcm(DEV_FAMILY_MANAGER().test_trait_of(family, k_needs_bcm_trait)), m_netlist(netlist)
{
    INTERNAL_ASSERT(m_netlist);
}

ZTK_EMPTY_UTIL_BP_IMPL::~ZTK_EMPTY_UTIL_BP_IMPL()
{
    // The vectors free only their pointers, so the records are deleted one by one here. Either
    // vector may be null when nothing was reserved.
    if (m_reserved_locs) {
        for (ZTK_EMPTY_UTIL_RESERVED_LOC* loc : *m_reserved_locs)
            delete loc;
    }
    if (m_reserved_rr_nodes) {
        for (ZTK_EMPTY_UTIL_RESERVED_RR_NODE* node : *m_reserved_rr_nodes)
            delete node;
    }
}

bool ZTK_EMPTY_UTIL_BP_IMPL::is_hidden(const CDB_ATOM_NODE* node)
{
    // The mark is a flag on the atom itself, so the question needs neither a flow object nor a
    // lookup in the hidden ids.
    return node->test_flags(CDB_NODE_FLAG_MARKED);
}

bool ZTK_EMPTY_UTIL_BP_IMPL::is_flow_supported()
{
    const TDC_ACCESSORIES* tdc = tdc_get_accessories();
    if (!tdc) {
        ztk_debug_print("ZTK_EMPTY_UTIL: disabled due to no TDC!");
        return false;
    }
    if (!tdc->get_is_sta_mode()) {
        ztk_debug_print("ZTK_EMPTY_UTIL: disabled due to no STA!");
        return false;
    }
    // Only an explicit extra-effort value rules the flow out; with no name manager, action point
    // or option the check passes.
    if (HDB_NAME_MGR::is_initialized()) {
        if (const HDB_CMP_ACTION_PT_INSTANCE* cap = HDB_NAME_MGR::get_cap_inst()) {
            const HDB_ENUM_OPTION* option = HDB_ENUM_OPTION::get_enum_option(cap, ACF_POWER_OPTIMIZATION);
            if (option && option->get_value() == k_extra_effort) {
                ztk_debug_print("ZTK_EMPTY_UTIL: disabled due to PDC extra effort!");
                return false;
            }
        }
    }
    if (!CUT_UTIL::get_boundary_port_manager()) {
        ztk_debug_print("ZTK_EMPTY_UTIL: disabled due to no ZIC!");
        return false;
    }
    return true;
}

bool ZTK_EMPTY_UTIL_BP_IMPL::determine_hide_set(ZTK_EMPTY_FILTER* filter, RCF_INTERFACE_WRAPPER* vpr_rcf,
                                                RCF_INTERFACE_WRAPPER* re_rcf, U2B_BCM_NETLIST* bcm_netlist,
                                                NODE_VECTOR* hidden_out)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::determine_hide_set");
    // Stored before the early return below, so get_re_rcf and the later steps see this call's
    // inputs even when nothing gets hidden.
    m_vpr_rcf = vpr_rcf;
    m_re_rcf = re_rcf;
    m_bcm_netlist = bcm_netlist;
    if (!m_re_rcf) {
        ztk_debug_print("ZTK_EMPTY_UTIL: no RE-RCF -- default to empty hide set!");
        // True here means the decision was made, not that atoms were hidden; hidden_out is left as
        // the caller passed it.
        return true;
    }
    int excluded = 0;
    int kept = 0;
    if (build_keep_set(filter, &excluded, &kept)) {
        // The helper must not exist yet. It stays alive after this call because
        // is_iterm_routing_constrained reads it.
        INTERNAL_ASSERT_TEXT(!m_rcf_util, "m_rcf_util == NULL");
        m_rcf_util = std::make_unique<ZTK_RCF_UTIL>(m_netlist, m_re_rcf, true);
        INTERNAL_ASSERT(m_rcf_util);
        // The set must be fully grown before build_hidden_ids takes its complement, or atoms that
        // the rules keep visible would be hidden.
        expand_keep_set();
        dump_keep_set();
        build_hidden_ids(excluded, kept, hidden_out);
    }
    // The keep set serves only this decision; once it is gone, keep_set_size answers 0.
    m_keep_set.reset();
    return true;
}

bool ZTK_EMPTY_UTIL_BP_IMPL::is_iterm_routing_constrained(const CDB_ATOM_ITERM* iterm, int* last_hop_value_0,
                                                          int* last_hop_value_1)
{
    // Before the helper exists every input counts as unconstrained, and the two output values are
    // not written.
    return m_rcf_util && m_rcf_util->is_iterm_routing_constrained(iterm, last_hop_value_0, last_hop_value_1);
}

// The records.

void ZTK_EMPTY_UTIL_RESERVED_LOC::get_data(short* x, short* y, short* sub) const
{
    INTERNAL_ASSERT(x);
    INTERNAL_ASSERT(y);
    INTERNAL_ASSERT(sub);
    *x = m_x;
    *y = m_y;
    *sub = m_sub;
}

// The filter of preserved partitions.

ZTK_EMPTY_ZIC_FILTER::ZTK_EMPTY_ZIC_FILTER() : m_bp_manager(CUT_UTIL::get_boundary_port_manager()) {}

// True keeps the atom visible. The manager is tested first because the partition lookups below
// dereference it.
bool ZTK_EMPTY_ZIC_FILTER::accept(const CDB_ATOM_NODE* node)
{
    INTERNAL_ASSERT(node);
    if (!m_bp_manager || !node->test_bit(CDB_ATOM_BITS_POST_FIT) || node->is_ram() || node->is_lutram())
        return true;
    const int pid = m_bp_manager->get_node_partition(node);
    // An atom that carries the post-fit bit must belong to a partition.
    INTERNAL_ASSERT(pid != BPM_OPEN);
    // The sense is inverted: an atom of a partition with a post-fit source answers false and
    // becomes a candidate for hiding, while one whose partition has another source answers true
    // and stays.
    return !is_preserved_partition(pid);
}

bool ZTK_EMPTY_ZIC_FILTER::is_preserved_partition(int pid) const
{
    INTERNAL_ASSERT(pid != BPM_OPEN);
    return is_preserved_source(m_bp_manager->get_partition(pid).source);
}
