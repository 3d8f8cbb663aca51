// The expansions of the keep set that the previous compile's routing drives, run once before the legality rules: what
// the routing constraints do not pin down stays visible, with the timing paths through it, the LABs or ALE fan-outs
// around it, the atoms without block configurations, and the LABs that the previous compile shared with other
// partitions.
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_empty_util_impl.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_location.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_accessories.h"

namespace {

/// The switches of the unconstrained-route expansion; the three LAB switches are on in families whose LABs need
/// their block configurations.
struct UNCONSTRAINED_ROUTE_SWITCHES {
    // The switches depend on each other: the input and output switches of the LAB have an effect
    // only while expand_lab is on, and expand_ale_outputs only while it is off.
    bool expand_lab;
    bool expand_lab_inputs;
    bool expand_lab_outputs;
    bool expand_ale_outputs = cfg_is_on("zic_empty_expand_ale_outputs", true);
    // With a test switched off, the inputs or outputs of every atom count as constrained, so that
    // side alone no longer brings an atom into the keep set.
    bool test_inputs = cfg_is_on("zic_empty_expand_for_unconstrained_inputs", true);
    bool test_outputs = cfg_is_on("zic_empty_expand_for_unconstrained_outputs", true);

    // needs_bcm stands first in each condition, so in those families the settings are not read and
    // cannot turn the LAB expansion off.
    explicit UNCONSTRAINED_ROUTE_SWITCHES(bool needs_bcm)
        : expand_lab(needs_bcm || cfg_is_on("zic_empty_expand_lab")),
          expand_lab_inputs(needs_bcm || cfg_is_on("zic_empty_expand_lab_inputs", true)),
          expand_lab_outputs(needs_bcm || cfg_is_on("zic_empty_expand_lab_outputs", true))
    {}
};

bool is_logic_or_register(const CDB_ATOM_NODE* node)
{
    return node->is_lcell() || node->is_lcell_comb() || node->is_lcell_ff() || node->is_ff();
}

} // namespace

// Keeps both ends of every driven input whose route is not constrained, then uses those inputs to
// pick timing edges and keeps both ends of the edges collected from them. A last, optional step
// looks after registers. The timing accessories must already be in STA mode. The answer tells
// whether any step reported a change.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_keep_set_for_timing_paths()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "expand_keep_set_for_timing_paths");
    INTERNAL_ASSERT(m_rcf_util);
    INTERNAL_ASSERT(m_netlist);
    const bool keep_one_fanout_for_each_reg = cfg_is_on("zic_empty_keep_one_fanout_for_each_reg", true);
    TDC_ACCESSORIES* tdc = tdc_get_accessories();
    INTERNAL_ASSERT(tdc);
    INTERNAL_ASSERT(tdc->get_is_sta_mode());

    bool changed = false;
    std::unordered_set<const CDB_ATOM_ITERM*> unconstrained;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            // An input without a source has no route that could be constrained, so it is skipped
            // rather than counted as unconstrained.
            if (!iterm->get_source() || m_rcf_util->is_iterm_routing_constrained(iterm))
                continue;
            const CDB_ATOM_NODE* dst_node = iterm->get_my_node();
            INTERNAL_ASSERT(dst_node);
            const CDB_ATOM_OTERM* src_oterm = iterm->get_source();
            INTERNAL_ASSERT(src_oterm);
            const CDB_ATOM_NODE* src_node = src_oterm->get_my_node();
            INTERNAL_ASSERT(src_node);
            // The |= matters: it calls add_to_keep_set even when changed is already true, whereas
            // a short-circuiting || would leave the atom out.
            changed |= add_to_keep_set(dst_node, ZTK_KEEP_SET_NODE_HAS_UNCONSTRAINED_ROUTING);
            changed |= add_to_keep_set(src_node, ZTK_KEEP_SET_NODE_HAS_UNCONSTRAINED_ROUTING);
            unconstrained.insert(iterm);
        }
    }
    ztk_debug_print("ZTK_EMPTY_UTIL: Found %d unconstrained iterms for timing paths",
                    static_cast<int>(unconstrained.size()));

    TDB_NETLIST* tdb_netlist = tdc->get_timing_netlist();
    INTERNAL_ASSERT(tdb_netlist);
    std::vector<TDB_EDGE*> edges;
    for (TDB_EDGE& edge : tdb_netlist->edges()) {
        if (edge.get_iterm() && unconstrained.contains(edge.get_iterm()))
            edges.push_back(&edge);
    }
    // The edges chosen above all have an iterm, yet the loop below tests for one again, because it
    // walks the same vector after this call has had access to it.
    tdc->collect_timing_paths(edges);
    for (const TDB_EDGE* edge : edges) {
        const CDB_ATOM_ITERM* iterm = edge->get_iterm();
        if (!iterm)
            continue;
        const CDB_ATOM_NODE* dst_node = iterm->get_my_node();
        INTERNAL_ASSERT(dst_node);
        changed |= add_to_keep_set(dst_node, ZTK_KEEP_SET_TIMING_CORRECTNESS);
        if (const CDB_ATOM_OTERM* source = iterm->get_source()) {
            const CDB_ATOM_NODE* src_node = source->get_my_node();
            INTERNAL_ASSERT(src_node);
            changed |= add_to_keep_set(src_node, ZTK_KEEP_SET_TIMING_CORRECTNESS);
        }
    }

    if (!keep_one_fanout_for_each_reg)
        return changed;
    ztk_debug_print("%s: %d", "ZTK_KEEP_SET_ACC_TIMING", keep_set_size());
    // A kept register keeps one of its fan-outs, so that its output is still timed.
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        // This pass has to follow the expansions above, since it looks only at registers that are
        // kept by now and at fan-outs that those steps may already have kept.
        if (!node->is_ff() || !is_in_keep_set(node))
            continue;
        const CDB_ATOM_OTERM* oterm = node->get_preferred_oterm();
        if (!oterm || !oterm->has_fanout())
            continue;
        const bool has_kept_fanout = std::ranges::any_of(
            oterm->fanouts(), [this](const CDB_ATOM_ITERM* fanout) { return is_in_keep_set(fanout->get_my_node()); });
        if (has_kept_fanout)
            continue;
        // One fan-out is enough, so the first is taken. A register with three fan-outs, none of
        // them kept, adds one atom; if one of the three is kept already, it adds nothing.
        const CDB_ATOM_NODE* rep_node = oterm->get_first_fanout()->get_my_node();
        INTERNAL_ASSERT(rep_node);
        changed |= add_to_keep_set(rep_node, ZTK_KEEP_SET_TIMING_CORRECTNESS_EXTRA_REG);
    }
    return changed;
}

// Tests each placed atom for unconstrained routes and, in families that need it, for a missing
// block configuration. An atom that fails is kept, and the expansion then spreads to its whole LAB
// with drivers and fan-outs, or only to the fan-outs of its ALE, as the switches say.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_keep_set_for_unconstrained_routes()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "expand_keep_set_for_unconstrained_routes");
    INTERNAL_ASSERT(m_rcf_util);
    const UNCONSTRAINED_ROUTE_SWITCHES switches(has_family_trait_150());
    const GEOMETRY geometry = get_geometry(true);

    bool changed = false;
    std::unordered_set<ZTK_NODE_LOC, ZTK_NODE_LOC_OPS> expanded_labs;
    std::unordered_set<ZTK_NODE_LOC, ZTK_NODE_LOC_OPS> expanded_ales;
    // Each LAB and ALE is expanded once; one that holds no logic or register has nothing to expand.
    auto take_list = [](const ZTK_EMPTY_BLOCK_INDEX::ATOM_LISTS& lists, const ZTK_NODE_LOC& loc,
                        std::unordered_set<ZTK_NODE_LOC, ZTK_NODE_LOC_OPS>* expanded) {
        const auto list = lists.find(loc);
        // The place is marked as expanded only when it has a list, because && stops at a failed
        // lookup. Null therefore means either nothing to expand or already done, and callers treat
        // both alike.
        return list != lists.end() && expanded->insert(loc).second ? &list->second : nullptr;
    };
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!node->is_placed())
            continue;
        bool inputs_constrained = true;
        if (switches.test_inputs) {
            for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
                if (iterm->get_source() && !m_rcf_util->is_iterm_routing_constrained(iterm)) {
                    inputs_constrained = false;
                    break;
                }
            }
        }
        bool outputs_constrained = true;
        if (switches.test_outputs) {
            for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
                if (!m_rcf_util->is_oterm_fully_routing_constrained(oterm)) {
                    outputs_constrained = false;
                    break;
                }
            }
        }
        // Outside the families with the trait, every atom counts as configured. Within them, an
        // atom lacks a configuration when there is no saved netlist at all or when its index is
        // -1.
        const bool has_configuration =
            !has_family_trait_150() || (m_bcm_netlist && m_bcm_netlist->get_index(node->get_id()) != -1);
        if (!inputs_constrained || !outputs_constrained)
            changed |= add_to_keep_set(node, ZTK_KEEP_SET_NODE_HAS_UNCONSTRAINED_ROUTING);
        else if (has_configuration)
            continue;
        // An atom can get here with all its routes constrained, purely because its configuration
        // is missing. That happens only in families with the trait, where expand_lab is on, so
        // such an atom always takes the LAB branch below.
        if (!has_configuration)
            changed |= add_to_keep_set(node, ZTK_KEEP_SET_LEGALITY_MISSING_BCM);

        const DEV_LOCATION location = geometry.die_info->get_location(node->get_location_index());
        if (switches.expand_lab) {
            const std::vector<CDB_ATOM_NODE*>* list = take_list(m_block_index->labs, lab_of(location), &expanded_labs);
            if (!list)
                continue;
            for (const CDB_ATOM_NODE* nn : *list) {
                INTERNAL_ASSERT(nn);
                changed |= add_to_keep_set(nn, ZTK_KEEP_SET_LAB_HAS_UNCONSTRAINED_ROUTING);
                if (switches.expand_lab_inputs)
                    changed |= add_drivers(nn, ZTK_KEEP_SET_FANIN_TO_LAB_WITH_UNCONSTRAINED_ROUTING);
                if (switches.expand_lab_outputs)
                    changed |= add_fanouts(nn, ZTK_KEEP_SET_FANOUT_OF_LAB_WITH_UNCONSTRAINED_ROUTING, "dest_node");
            }
        } else if (switches.expand_ale_outputs && !outputs_constrained) {
            // Reached only for an unconstrained output; an atom with just an unconstrained input
            // is kept alone. The fan-outs of every atom in the ALE are added, but not the other
            // atoms of the ALE themselves, and the reason recorded is the one also used for LABs.
            const std::vector<CDB_ATOM_NODE*>* list =
                take_list(m_block_index->ales, ale_of(geometry, location), &expanded_ales);
            if (!list)
                continue;
            for (const CDB_ATOM_NODE* nn : *list)
                changed |= add_fanouts(nn, ZTK_KEEP_SET_FANOUT_OF_LAB_WITH_UNCONSTRAINED_ROUTING, "dest_node");
        }
    }
    return changed;
}

// Compares the placement records of the previous compile with the atoms placed now. A record whose
// name is not among the present logic cells and registers marks its LAB as shared, and all atoms
// listed for that LAB are kept. Without records, or with the setting off, nothing changes.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_partial_labs()
{
    if (!m_re_rcf || !cfg_is_on("zic_empty_expand_partial_labs"))
        return false;
    const std::vector<RCF_PLACEMENT_RECORD>& records = m_re_rcf->get_placement_records();
    if (records.empty())
        return false;
    const GEOMETRY geometry = get_geometry(false);

    std::unordered_set<std::string> atom_names;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!node->is_placed() || !is_logic_or_register(node))
            continue;
        const std::string name = node->get_string_hpath();
        atom_names.insert(name);
        const DEV_LOCATION location = geometry.die_info->get_location(node->get_location_index());
        ztk_debug_print("Locked node at LAB %d,%d (%lu %s)", location[DEV_LOCATION_X], location[DEV_LOCATION_Y],
                        static_cast<unsigned long>(node->get_location_index()), name.c_str());
    }

    bool changed = false;
    int mixed_labs = 0;
    std::unordered_set<ZTK_NODE_LOC, ZTK_NODE_LOC_OPS> expanded_labs;
    for (const RCF_PLACEMENT_RECORD& record : records) {
        // A record without a legal location cannot be assigned to a LAB, so it is dropped before
        // the location lookup.
        if (record.gid == DEV_ILLEGAL_GLOBAL_ID || atom_names.contains(record.instance_name))
            continue;
        const DEV_LOCATION location = geometry.die_info->get_location(record.gid);
        const ZTK_NODE_LOC lab = lab_of(location);
        ztk_debug_print("Unconstrained node at LAB %d,%d (%lu %s)", lab.x, lab.y,
                        static_cast<unsigned long>(record.gid), record.instance_name.c_str());
        const auto list = m_block_index->labs.find(lab);
        // The insertion is tested last, so only LABs that hold atoms of this netlist are marked,
        // each once. Three foreign records in a LAB with five listed atoms give one mixed LAB and
        // one round of five additions.
        if (list == m_block_index->labs.end() || list->second.empty() || !expanded_labs.insert(lab).second)
            continue;
        ztk_debug_print("ZIC_EMPTY: keep partial LAB %d,%d containing %d nodes due to %lu %s", lab.x, lab.y,
                        static_cast<int>(list->second.size()), static_cast<unsigned long>(record.gid),
                        record.instance_name.c_str());
        ++mixed_labs;
        for (auto node = list->second.rbegin(); node != list->second.rend(); ++node) {
            INTERNAL_ASSERT_TEXT(*node, "node");
            changed |= add_to_keep_set(*node, ZTK_KEEP_SET_PARTIAL_LAB);
        }
    }
    ztk_debug_print("ZIC_EMPTY: Detected %d mixed partition LABs from previous compile", mixed_labs);
    return changed;
}
