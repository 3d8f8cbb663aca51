// Which atoms keep the routing of the earlier fit: those that keep their place, where that routing still fits it.
#include "db/ztk/ztk_rcf_util.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_rcf_filter.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_type.h"
#include "platform/netlist/cdb_types.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_location_constraint.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_short_paths.h"
#include "platform/project/idu_partition.h"
#include "platform/toolbox/cut_tv2_zic_info.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

// The flag by which the filter's atoms are known during a pass.
constexpr std::uint32_t k_filter_node_flag = CDB_NODE_FLAG_MARKED;

constexpr unsigned k_no_gid = DEV_ILLEGAL_GLOBAL_ID;

// Atoms, PLLs and clock buffers: all of them, those that moved, and those that keep no routing.
struct KIND_COUNTS {
    int atoms = 0;
    int plls = 0;
    int clkbufs = 0;

    void count(const CDB_ATOM_NODE* atom)
    {
        ++atoms;
        plls += atom->is_pll();
        clkbufs += atom->is_clkbuf();
    }
};

struct PARTITION_COUNTS {
    int nodes = 0;
    int nodes_with_placement = 0;
    int logic_elements = 0;
    int dsp_blocks = 0;
    int memory_blocks = 0;
};

bool is_logic_element(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell() || atom->is_lcell_comb() || atom->is_lcell_ff() || atom->is_lcell_hsadder() ||
           (atom->is_ff() && atom->get_mode() == DEV_PHYS_IMPL_LAB_FF);
}

// The atoms with placement are those whose placement the atom-modification manager preserves; without a manager they
// are not counted.
void count_in_partition(const CDB_ATOM_NODE* atom, const AMM_ATOM_MOD_MANAGER* modifications, PARTITION_COUNTS* counts)
{
    ++counts->nodes;
    if (modifications && modifications->get_preserve_level(atom->get_id()) >= AMM_PRESERVE_PLACEMENT)
        ++counts->nodes_with_placement;
    if (is_logic_element(atom))
        ++counts->logic_elements;
    else if (atom->is_mac_out() || atom->is_mac_mult())
        ++counts->dsp_blocks;
    else if (atom->is_ram() || atom->is_lutram())
        ++counts->memory_blocks;
}

// The usage data of the run learns what the selection found.
void record_usage_data(bool saw_hard_block, const KIND_COUNTS& total, const KIND_COUNTS& moved,
                       const std::vector<PARTITION_COUNTS>& per_partition)
{
    using INFO = CUT_TV2_ZIC_INFO;
    INFO* info = INFO::get_instance();
    if (!info)
        return;
    info->set_bool(INFO::HAS_HARD_BLOCK_PARTITION, saw_hard_block);
    info->set_int(INFO::TOTAL_CLKBUFS, total.clkbufs);
    info->set_int(INFO::MOVED_CLKBUFS, moved.clkbufs);
    info->set_int(INFO::TOTAL_PLLS, total.plls);
    info->set_int(INFO::MOVED_PLLS, moved.plls);
    info->set_num_partitions(static_cast<int>(per_partition.size()));
    for (int partition = 0; partition < std::ssize(per_partition); ++partition) {
        const PARTITION_COUNTS& counts = per_partition[partition];
        const std::pair<INFO::PARTITION_ITEM, int> items[] = {
            {INFO::NODES, counts.nodes},
            {INFO::NODES_WITH_PLACEMENT, counts.nodes_with_placement},
            {INFO::LOGIC_ELEMENTS, counts.logic_elements},
            {INFO::DSP_BLOCKS, counts.dsp_blocks},
            {INFO::MEMORY_BLOCKS, counts.memory_blocks},
        };
        for (const auto& [item, value] : items)
            info->set_partition_int(partition, item, value);
        DEBUG_PRINTF("ZIC_PARTITIONS_STATS (PID:%d): %d nodes %d nodes_w_placement %d les %d macs %d rams", partition,
                     counts.nodes, counts.nodes_with_placement, counts.logic_elements, counts.dsp_blocks,
                     counts.memory_blocks);
    }
}

} // namespace

// The switches that steer the selection, with their defaults.
struct FITCC_ZIC_ROUTING_SWITCHES {
    bool keep_post_synth_routing = cfg_is_on("zic_keep_post_synth_routing", true);
    bool keep_all_locked_routing = cfg_is_on("zic_keep_all_locked_routing", true);
    bool keep_auto_partition_routing = cfg_is_on("zic_keep_auto_partition_routing", true);
    bool keep_hardblock_routing = cfg_is_on("zic_keep_hardblock_routing", true);
    bool keep_based_on_current_placement;
    bool keep_based_on_preferred_locations;

    explicit FITCC_ZIC_ROUTING_SWITCHES(DEV_FAMILY_ENUM base_family)
    {
        // The post-placement filter is the default only in families with the toolkit's routing-constraint utility.
        const bool postplace_default =
            ZTK_RCF_UTIL::family_supports_rcf_util(base_family) && cfg_is_on("rr_enable_postplace_rcf_filter", true);
        keep_based_on_current_placement = cfg_is_on("zic_keep_routing_based_on_current_placement", postplace_default);
        keep_based_on_preferred_locations =
            cfg_is_on("zic_keep_routing_based_on_preferred_locations", postplace_default);
    }

    // Whether the partition is one that the software made, as far as the switches count those.
    bool is_automatic(BPM_PARTITION_KIND kind) const
    {
        if (keep_hardblock_routing && !keep_auto_partition_routing)
            return kind == BPM_PARTITION_KIND_HARD_BLOCK;
        if (keep_hardblock_routing || keep_auto_partition_routing)
            return kind != BPM_PARTITION_KIND_USER;
        return false;
    }
};

void FITCC_ZIC_UTILITY::add_all_locked_nodes_for_routing(RCF_INTERFACE_WRAPPER* rcf, FITCC_ZIC_RCF_FILTER* filter,
                                                         bool statistics)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::add_locked_names_for_routing");
    INTERNAL_ASSERT_TEXT(rcf != nullptr, "rcf");
    INTERNAL_ASSERT_TEXT(filter != nullptr, "rcf_filter");
    INTERNAL_ASSERT_TEXT(m_netlist != nullptr, "m_netlist");
    const FITCC_DESIGN* design = m_env->get_design();
    INTERNAL_ASSERT_TEXT(design != nullptr, "design");
    const FITCC_DEVICE* device = m_env->get_device();
    INTERNAL_ASSERT_TEXT(device != nullptr, "device");
    const FITCC_ZIC_ROUTING_SWITCHES switches(m_env->get_base_family_code());
    const FITCC_INCREMENTAL_UTILITY* incremental = m_env->get_netlist_reuse_utility();
    const int num_partitions = m_bp_manager ? m_bp_manager->get_num_partitions() : 0;
    std::vector<PARTITION_COUNTS> per_partition(num_partitions);
    const FITCC_ZIC_PARTITION_INFO* records = get_partition_info();
    KIND_COUNTS total;
    KIND_COUNTS moved;
    KIND_COUNTS unrouted;
    bool saw_hard_block = false;
    // The manager's answer 0 names no partition, not the top one.
    const int debug_partition =
        m_bp_manager && m_bp_manager->get_debug_partition() != 0 ? m_bp_manager->get_debug_partition() : BPM_OPEN;
    const AMM_ATOM_MOD_MANAGER* modifications = statistics ? DRL_BIND("atom_mod_mgr", amm_get_instance)() : nullptr;

    // The location of the atom, when it may be placed there.
    const auto gid_at = [&](const CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& site) {
        if (!device->can_atom_type_and_mode_be_placed_at_location(atom->get_wysiwyg_type(), DEV_PHYS_IMPL_ENUM{},
                                                                  site.get_x(), site.get_y(), site.get_sub_location()))
            return k_no_gid;
        return device->get_gid_for_atom(atom, site.get_x(), site.get_y(), site.get_sub_location());
    };

    // Most atoms keep their place, and their outputs go by their names.
    filter->reserve_names(static_cast<std::size_t>(m_netlist->size()));
    filter->begin_adding_names_ahead();
    // The name of an atom whose routing is checked against its location, for that check and for the filter's table
    // of names, written over the room of the name before. The atoms come a block at a time from one parent, whose path
    // is written once for the block.
    std::string name;
    HDB_SHORT_PATHS paths;
    // The earlier fit wrote the records of its atoms in their order, which the kept atoms still have.
    RCF_INTERFACE_WRAPPER::PLACEMENT_CURSOR placement_cursor;
    const bool shows_debug_lines = msg_is_debug_enabled(PALVOR_MODULE_TAG);
    for (CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        int partition = BPM_OPEN;
        bool is_automatic = false;
        if (m_bp_manager) {
            partition = m_bp_manager->get_node_partition(atom);
            if (partition != BPM_OPEN) {
                const BPM_PARTITION_KIND kind = m_bp_manager->get_partition(partition).kind;
                is_automatic = switches.is_automatic(kind);
                if (switches.keep_hardblock_routing || switches.keep_auto_partition_routing)
                    saw_hard_block = saw_hard_block || kind == BPM_PARTITION_KIND_HARD_BLOCK;
            }
        }

        bool keep = false;
        unsigned gid = k_no_gid;
        bool is_named = false;
        const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(atom->get_id());
        const FMAIN_LOCKED_CONSTRAINT locked = constraint.get_locked_constraint();
        if (!constraint.get_source().is_none() && locked.has_constraint()) {
            const FMAIN_CONSTRAINT_SOURCE source = constraint.get_source();
            if (source.is_source(CONSTRAINT_SOURCE_PREVIOUS_FIT))
                keep = true;
            else if (locked.is_specified_exactly() && (is_automatic || switches.keep_all_locked_routing ||
                                                       source.is_source(CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT)))
                gid = gid_at(atom, locked);
        }
        if (gid == k_no_gid && incremental)
            incremental->has_cached_postfit_gid(atom, &gid);
        if (gid == k_no_gid && switches.keep_based_on_current_placement && atom->is_placed())
            gid = atom->get_location_index();
        if (gid == k_no_gid && switches.keep_based_on_preferred_locations) {
            const FMAIN_LOCKED_CONSTRAINT& preferred = constraint.get_preferred_location_constraint();
            if (preferred.has_constraint()) {
                if (preferred.is_specified_exactly())
                    gid = gid_at(atom, preferred);
                else
                    keep = preferred.get_xmin() == preferred.get_xmax() && preferred.get_ymin() == preferred.get_ymax();
            }
        }
        if (gid != k_no_gid) {
            paths.write(atom->get_instance_name(), name);
            is_named = true;
            // An atom that its earlier fit's constraint keeps already is asked of the routing's record only where
            // the answer is counted: as a moved PLL or clock buffer in the usage data, or in the debug lines.
            const bool is_asked = !keep || atom->is_pll() || atom->is_clkbuf() || shows_debug_lines;
            if (is_asked && rcf->node_routing_matches_gid(atom, name, gid, &placement_cursor)) {
                keep = true;
            } else if (is_asked) {
                moved.count(atom);
                DEBUG_PRINTF("ZIC_MOVED_NODE: Node %d locked to %lu doesn't match RCF", atom->get_id(),
                             static_cast<unsigned long>(gid));
            }
        }

        const bool has_record = records && m_bp_manager && partition != BPM_OPEN;
        // The atoms of a partition whose region moved have left the places that its routing was laid for, though
        // their locations come from the previous fit: like any atom that moved, they keep no routing, as the warning
        // about the partition's routing constraints says.
        if (keep && has_record && records[partition].routing_invalid) {
            keep = false;
            moved.count(atom);
            DEBUG_PRINTF("ZIC_MOVED_NODE: Node %d moved with the region of partition %d", atom->get_id(), partition);
        }
        if (keep && has_record && !records[partition].preserve_routing) {
            const BPM_PARTITION& info = m_bp_manager->get_partition(partition);
            const bool post_synthesis =
                info.source == BPM_PARTITION_SOURCE_DESIGN_FILES || info.source == BPM_PARTITION_SOURCE_POST_SYNTHESIS;
            keep = switches.keep_post_synth_routing && (post_synthesis || info.level != BPM_PRESERVE_PLACEMENT);
        }
        if (!keep && has_record && (records[partition].preserve_routing || partition == debug_partition))
            DEBUG_PRINTF("ZIC_BAD: node %d (%s) in partition %d should preserve routing!", atom->get_id(),
                         atom->get_string_hpath().c_str(), partition);

        total.count(atom);
        if (keep)
            add_names_for_routing(atom, filter, false, is_named ? std::optional<std::string_view>(name) : std::nullopt);
        else
            unrouted.count(atom);
        if (statistics && partition != BPM_OPEN)
            count_in_partition(atom, modifications, &per_partition[partition]);
    }
    filter->end_adding_names_ahead();
    DEBUG_PRINTF("ZIC_MOVED_NODES: %d of %d nodes, %d of %d PLLs, %d of %d CLKBUFs", moved.atoms, total.atoms,
                 moved.plls, total.plls, moved.clkbufs, total.clkbufs);
    DEBUG_PRINTF("ZIC_NONRCF_NODES: %d of %d nodes, %d of %d PLLs, %d of %d CLKBUFs", unrouted.atoms, total.atoms,
                 unrouted.plls, total.plls, unrouted.clkbufs, total.clkbufs);
    if (statistics)
        record_usage_data(saw_hard_block, total, moved, per_partition);
}

// A kept pad keeps its buffers; a kept PLL, when asked, the clock buffers that it drives.
void FITCC_ZIC_UTILITY::add_names_for_routing(CDB_ATOM_NODE* atom, FITCC_ZIC_RCF_FILTER* filter, bool remove,
                                              std::optional<std::string_view> atom_name)
{
    static const CFG_READ_ONCE<bool> keep_pll_clkbufs("zic_force_keep_routing_for_pll_clkbufs", false);
    filter->add_node_names(atom, remove, atom_name);
    // The atoms that the outputs drive, as far as the test takes them.
    const auto add_fanouts_that = [&](bool (CDB_ATOM_NODE::*test)() const) {
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            for (const CDB_ATOM_ITERM* destination : output->fanouts()) {
                CDB_ATOM_NODE* fanout = destination->get_my_node();
                INTERNAL_ASSERT_TEXT(fanout != nullptr, "fanout_node");
                if ((fanout->*test)())
                    add_names_for_routing(fanout, filter, remove);
            }
    };
    if (atom->is_io_pad()) {
        add_fanouts_that(&CDB_ATOM_NODE::is_io_ibuf);
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            if (const CDB_ATOM_OTERM* source = input->get_source()) {
                CDB_ATOM_NODE* buffer = source->get_my_node();
                INTERNAL_ASSERT_TEXT(buffer != nullptr, "src_node");
                if (buffer->is_io_obuf())
                    add_names_for_routing(buffer, filter, remove);
            }
    }
    if (keep_pll_clkbufs && atom->is_pll())
        add_fanouts_that(&CDB_ATOM_NODE::is_clkbuf);
}

// A partition brings routing of its own when its record says it is imported or when its root instance is the
// hierarchy of an exported partition's archive.
bool FITCC_ZIC_UTILITY::uses_imported_rcf(int partition, const FITCC_ZIC_PARTITION_INFO* records) const
{
    if (records && records[partition].imported)
        return true;
    const HDB_NAME_ID root = m_bp_manager->get_partition_name_id(partition);
    if (root == 0)
        return false;
    const HDB_INSTANCE_NAME* piname = HDB_NAME_MGR::get_iname(root);
    INTERNAL_ASSERT_TEXT(piname != nullptr, "piname");
    return hdb_is_zxp_instance(piname);
}

// The atoms of imported partitions bring routing of their own.
void FITCC_ZIC_UTILITY::remove_imported_partition_names(FITCC_ZIC_RCF_FILTER* filter)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::remove_imported_partition_names");
    INTERNAL_ASSERT_TEXT(filter != nullptr, "rcf_filter");
    INTERNAL_ASSERT_TEXT(m_netlist != nullptr, "m_netlist");
    if (cfg_is_on("zic_empty_support_bottom_up"))
        return;
    INTERNAL_ASSERT_TEXT(m_bp_manager != nullptr, "bp_manager");
    const FITCC_ZIC_PARTITION_INFO* records = get_partition_info();
    std::set<int> imported;
    for (int partition = 0; partition < m_bp_manager->get_num_partitions(); ++partition) {
        INTERNAL_ASSERT_TEXT(m_bp_manager->get_idu_partition(partition) != nullptr, "ip");
        if (uses_imported_rcf(partition, records)) {
            DEBUG_PRINTF("Partition %d (%s) is using an imported RCF", partition,
                         m_bp_manager->get_partition_name(partition).c_str());
            imported.insert(partition);
        }
    }
    int num_removed = 0;
    for (CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        const int partition = m_bp_manager->get_node_partition(atom);
        INTERNAL_ASSERT_TEXT(partition != BPM_OPEN, "pid != BPM_OPEN");
        if (imported.contains(partition)) {
            add_names_for_routing(atom, filter, true);
            ++num_removed;
        }
    }
    DEBUG_PRINTF("ZIC_EMPTY: removed names for %d imported nodes from RCF name set", num_removed);
}

FITCC_ZIC_CONNECTION_DROPS FITCC_ZIC_CONNECTION_DROPS::read(bool wildcards)
{
    FITCC_ZIC_CONNECTION_DROPS drops{.unpaired_clocks = cfg_is_on("fitcc_zic_remove_unpaired_clk_rcf"),
                                     .unpaired_clock_enables = cfg_is_on("fitcc_zic_remove_unpaired_clke_rcf"),
                                     .non_vpr_ports = !cfg_is_on("zic_rcf_dont_filter_vpr_ports"),
                                     .lists_all_removals = cfg_is_on("zic_rcf_debug"),
                                     .one_hops = cfg_is_on("zic_vpr_remove_one_hops")};
    drops.clock_enables_as_wildcards = wildcards && FITCC_ZIC_RCF_FILTER::removes_as_wildcards();
    return drops;
}

// The connections between the marked atoms, and then the steps that drop those that cannot be kept, as the filter pass
// over the earlier routing has them, in their order.
void FITCC_ZIC_UTILITY::choose_kept_connections(const CDB_ATOM_NETLIST& netlist, FITCC_ZIC_RCF_FILTER& filter,
                                                const FITCC_ZIC_CONNECTION_DROPS& drops)
{
    filter.build_connections_of_marked(&netlist);
    if (filter.has_names() && drops.drops_unpaired_clocks())
        drop_unpaired_clock_connections(netlist, &filter, drops);
    if (drops.non_vpr_ports)
        drop_non_vpr_port_connections(netlist, &filter, drops.lists_all_removals);
    else
        DEBUG_PRINTF("Skip filtering RCF for non-VPR ports due to INI");
    if (drops.one_hops)
        filter.set_keep_one_hops(false);
}

// A register whose clock keeps its routing but whose clock enable does not, or the other way round, keeps neither
// constrained connection into it, as far as the switches ask.
void FITCC_ZIC_UTILITY::clear_dependent_routing(FITCC_ZIC_RCF_FILTER* filter, bool wildcards)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::clear_dependent_routing");
    if (!filter->has_names())
        return;
    FITCC_ZIC_CONNECTION_DROPS drops{.unpaired_clocks = cfg_is_on("fitcc_zic_remove_unpaired_clk_rcf"),
                                     .unpaired_clock_enables = cfg_is_on("fitcc_zic_remove_unpaired_clke_rcf")};
    if (!drops.drops_unpaired_clocks())
        return;
    drops.clock_enables_as_wildcards = wildcards && FITCC_ZIC_RCF_FILTER::removes_as_wildcards();
    const FITCC_ENV* env = FITCC_ENV::get_env();
    CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    filter->mark_nodes(netlist, k_filter_node_flag);
    drop_unpaired_clock_connections(*netlist, filter, drops);
}

void FITCC_ZIC_UTILITY::drop_unpaired_clock_connections(const CDB_ATOM_NETLIST& netlist, FITCC_ZIC_RCF_FILTER* filter,
                                                        const FITCC_ZIC_CONNECTION_DROPS& drops)
{
    int num_clock = 0;
    int num_clock_enable = 0;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (!atom->test_flags(k_filter_node_flag) || !atom->is_ff() || !atom->implements(DB_CLOCK_ENABLE) ||
            !atom->implements(DB_CLOCK))
            continue;
        const CDB_ATOM_ITERM* enable = atom->get_any_input_term_at_type(DB_CLOCK_ENABLE);
        const CDB_ATOM_ITERM* clock = atom->get_any_input_term_at_type(DB_CLOCK);
        if (!enable || !clock || !enable->get_source() || !clock->get_source())
            continue;
        const bool enable_kept = enable->get_source_node()->test_flags(k_filter_node_flag);
        const bool clock_kept = clock->get_source_node()->test_flags(k_filter_node_flag);
        if (enable_kept == clock_kept)
            continue;
        if (enable_kept && drops.unpaired_clock_enables) {
            DEBUG_PRINTF("Removing %s (%d) from RCF names since it drives CLKENA of %d with unconstrained CLK %s (%d)",
                         enable->get_source()->get_string_hpath().c_str(), enable->get_source_node()->get_id(),
                         atom->get_id(), clock->get_source()->get_string_hpath().c_str(),
                         clock->get_source_node()->get_id());
            filter->remove_connection(enable, drops.clock_enables_as_wildcards);
            ++num_clock_enable;
        }
        if (clock_kept && drops.unpaired_clocks) {
            DEBUG_PRINTF("Removing %s (%d) from RCF names since it drives CLK of %d with unconstrained CLKENA %s (%d)",
                         clock->get_source()->get_string_hpath().c_str(), clock->get_source_node()->get_id(),
                         atom->get_id(), enable->get_source()->get_string_hpath().c_str(),
                         enable->get_source_node()->get_id());
            filter->remove_connection(clock, false);
            ++num_clock;
        }
    }
    DEBUG_PRINTF("Removed routing constraints for %d CLK and %d CLKE signals", num_clock, num_clock_enable);
}

namespace {

// The placer and router take a port that the atom's type lists, and any port of a hard block, whose list is open.
template <class PORT>
bool is_modelled_by_placer(const CDB_ATOM_NODE* atom, PORT port)
{
    const CDB_ATOM_TYPE_INFO& type = atom->get_type_info();
    return type.accepts_any_port || type.find_port(port) != nullptr;
}

} // namespace

bool FITCC_ZIC_UTILITY::has_vpr_type(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    return is_modelled_by_placer(atom, port);
}

bool FITCC_ZIC_UTILITY::has_vpr_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port)
{
    return is_modelled_by_placer(atom, port);
}

// A constrained connection into or out of a port that the placer and router do not model cannot be kept.
void FITCC_ZIC_UTILITY::clear_non_vpr_port_routing(FITCC_ZIC_RCF_FILTER* filter)
{
    if (cfg_is_on("zic_rcf_dont_filter_vpr_ports")) {
        DEBUG_PRINTF("Skip filtering RCF for non-VPR ports due to INI");
        return;
    }
    const FITCC_ENV* env = FITCC_ENV::get_env();
    CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    filter->mark_nodes(netlist, k_filter_node_flag);
    drop_non_vpr_port_connections(*netlist, filter, cfg_is_on("zic_rcf_debug"));
}

void FITCC_ZIC_UTILITY::drop_non_vpr_port_connections(const CDB_ATOM_NETLIST& netlist, FITCC_ZIC_RCF_FILTER* filter,
                                                      bool lists_all)
{
    // Only the first removals are listed, unless the developer asks for all of them.
    constexpr int k_listed_removals = 10;
    int num_removed = 0;
    if (filter->has_names())
        for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
            if (!atom->test_flags(k_filter_node_flag))
                continue;
            for (const CDB_ATOM_ITERM* input : atom->iterms()) {
                const CDB_ATOM_OTERM* source = input->get_source();
                if (!source || (has_vpr_type(atom, input->get_any_usage_as()) &&
                                has_vpr_type(source->get_my_node(), source->get_any_usage_as())))
                    continue;
                filter->remove_connection(input, false);
                if (lists_all || num_removed < k_listed_removals)
                    DEBUG_PRINTF("Remove constraint for port %d on node %d (%s -> %s)", input->get_any_usage_as(),
                                 atom->get_id(), source->get_string_hpath().c_str(), atom->get_string_hpath().c_str());
                ++num_removed;
            }
        }
    DEBUG_PRINTF("Removed routing constraints for %d non-VPR iterms", num_removed);
}
