#include "host/fitter_router_api/fitapi.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "host/place_route/pnr_placer.h"
#include "host/place_route/pnr_router.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_short_paths.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int k_placer_percent = 60; // of the engine's progress; the router has the rest
constexpr double k_hasty_effort = 0.25;
constexpr double k_max_effort = 100;

const FITAPI* s_engine = nullptr;

PNR_CONSTRAINT translate(const FMAIN_LOCATION_CONSTRAINT& constraint, const FMAIN_XACTO_REGION_LIST& regions)
{
    PNR_CONSTRAINT result;
    // The soft set only repeats the region.
    if (const auto& area = constraint.get_locked_for_set(FMAIN_LOCATION_CONSTRAINT::HARD_SET); area.has_constraint()) {
        result.area = GEN_RECT::from_corners(area.get_xmin(), area.get_ymin(), area.get_xmax(), area.get_ymax());
        result.sub_location = area.get_sub_location();
    }
    if (const auto& member = constraint.get_floating_constraint(); regions.is_user_region(member.get_tessel_id())) {
        result.region = member.get_tessel_id();
        if (member.has_relloc())
            result.offset = GEN_COORD{member.get_x_offset(), member.get_y_offset(), member.get_sub_location()};
    }
    return result;
}

std::optional<PNR_REGION> translate(const FMAIN_XACTO_REGION* region)
{
    if (!region || !region->is_user)
        return std::nullopt;
    return PNR_REGION{
        .name = region->name,
        .parent = region->parent_id,
        .bounds = {region->origin_x, region->origin_y, std::max(region->width, 0), std::max(region->height, 0)},
        .is_floating = region->is_floating,
        .is_auto_size = region->is_auto_size,
        .is_soft = region->is_soft,
        .is_reserved = region->is_reserved,
        .confines_routing = region->confines_routing};
}

double read_effort(const FITCC_ENV& env)
{
    const HDB_OPTION* multiplier = HDB_OPTION::get_option(env.get_cap(), ACF_INNER_NUM);
    const double effort = multiplier ? std::atof(multiplier->get_value_str().c_str()) : 0;
    const bool is_hasty = env.fast_fit_compilation_was_requested() || env.get_cmp()->is_early_timing_estimate();
    return (effort > 0 ? std::min(effort, k_max_effort) : 1) * (is_hasty ? k_hasty_effort : 1);
}

VPR_RESULT give_up(const char* step, const std::string& reason)
{
    msg_post_error(fmt::format("Can't {} the design: {}", step, reason));
    return VPR_FAILURE;
}

// The incremental compilation's counts of connections, by pair of partitions with the larger id first.
using PARTITION_PAIRS = std::vector<std::vector<int>>;

// What the routing constraints asked the router to keep, and what it kept.
struct KEPT_ROUTING {
    explicit KEPT_ROUTING(int partitions) : connections(partitions, std::vector<int>(partitions)) {}

    // One output's connections, from the source's partition to those of the atoms that they reach.
    void add_net(int source_partition, std::span<const PNR_FOUND_CONNECTION> found,
                 const CDB_ATOM_MAP<int>& partition_of);

    int nets = 0;
    int constrained_nets = 0; // whose routes the constraints give, to some inputs or all
    int kept_nets = 0;        // of those, the ones that kept every route that they were given
    PARTITION_PAIRS connections;
    PARTITION_PAIRS constrained = connections;
    PARTITION_PAIRS kept = connections;
};

void KEPT_ROUTING::add_net(int source_partition, std::span<const PNR_FOUND_CONNECTION> found,
                           const CDB_ATOM_MAP<int>& partition_of)
{
    bool is_constrained = false;
    bool is_kept = true;
    for (const PNR_FOUND_CONNECTION& connection : found) {
        const int destination_partition = partition_of.at(connection.destination_atom);
        const int low = std::min(source_partition, destination_partition);
        const int high = std::max(source_partition, destination_partition);
        if (low == BPM_OPEN)
            continue;
        ++connections[high][low];
        if (connection.constraint == PNR_CONSTRAINED_INPUTS::STATE::UNCONSTRAINED)
            continue;
        const bool was_kept = connection.constraint == PNR_CONSTRAINED_INPUTS::STATE::KEPT;
        is_constrained = true;
        is_kept &= was_kept;
        ++constrained[high][low];
        kept[high][low] += was_kept;
    }
    ++nets;
    constrained_nets += is_constrained;
    kept_nets += is_constrained && is_kept;
}

// The partition of each atom, by id. The manager finds it through the atom's names, and a count asks it once for
// each end of every connection.
CDB_ATOM_MAP<int> partitions_of_atoms(const CDB_ATOM_NETLIST& netlist, const BPM_BOUNDARY_PORT_MANAGER& partitions)
{
    CDB_ATOM_MAP<int> partition_of(BPM_OPEN);
    partition_of.reserve(static_cast<std::size_t>(netlist.size()));
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        partition_of[atom->get_id()] = partitions.get_node_partition(atom);
    return partition_of;
}

// The incremental compilation's report tells how much of the routing was asked to stay and how much did: in nets,
// and in connections between each pair of partitions. It hears what was asked before routing and what was kept after
// it. The connections are counted as the router finds them, before it routes any, as the router keeps every route
// that it can keep and no other; the counts of what was asked are told once the router is done, and those of what was
// kept when the routing succeeds.
class ROUTING_STATISTICS {
public:
    explicit ROUTING_STATISTICS(const FITCC_ENV& env)
        : m_env(env), m_incremental(env.get_netlist_reuse_utility()),
          m_partitions(CUT_UTIL::get_boundary_port_manager())
    {}

    // Once the router has read the constraints, before it tells the first net.
    void start_counting()
    {
        if (!is_reported())
            return;
        m_partition_of = partitions_of_atoms(*m_env.get_atom_netlist(), *m_partitions);
        m_counts.emplace(m_partitions->get_num_partitions());
    }
    void count_net(int source_atom, std::span<const PNR_FOUND_CONNECTION> found)
    {
        if (m_counts)
            m_counts->add_net(m_partition_of.at(source_atom), found, m_partition_of);
    }

    void report_requested()
    {
        if (!m_counts)
            return;
        m_incremental->set_partition_constrained_route_stats(m_counts->constrained_nets, m_counts->nets,
                                                             m_counts->constrained, m_counts->connections);
    }
    void report_kept()
    {
        constexpr int k_after_routing = -1;
        if (!m_counts)
            return;
        const KEPT_ROUTING& counts = *m_counts;
        m_incremental->set_partition_constrained_route_stats(k_after_routing, k_after_routing, counts.kept,
                                                             counts.connections);
        m_incremental->set_constrained_route_stats(counts.nets, counts.kept_nets);
    }

private:
    bool is_reported() const { return m_incremental && m_partitions && m_partitions->get_num_partitions() > 0; }

    const FITCC_ENV& m_env;
    FITCC_INCREMENTAL_UTILITY* m_incremental;
    const BPM_BOUNDARY_PORT_MANAGER* m_partitions;
    CDB_ATOM_MAP<int> m_partition_of{BPM_OPEN};
    std::optional<KEPT_ROUTING> m_counts; // of the connections that the router found
};

} // namespace

// The engine's problem, placement and routing are let go before the timing analysis, the fitter's largest moment.
VPR_RESULT FITAPI::run() const
{
    std::unique_ptr<FITCC_TIMING_AHEAD> timing_ahead;
    if (const VPR_RESULT result = place_and_route(timing_ahead); result != VPR_SUCCESS)
        return result;
    if (m_env->tdc_is_on())
        analyse_timing(timing_ahead.get());
    return VPR_SUCCESS;
}

VPR_RESULT FITAPI::place_and_route(std::unique_ptr<FITCC_TIMING_AHEAD>& timing_ahead) const
{
    const DEV_DEVICE& device = *m_env->get_device()->get_dev_device();
    PNR_PROBLEM problem = read_problem();
    problem.report_progress = report_between(0, k_placer_percent);
    const PNR_PLACEMENT placement = pnr_place(device, problem);
    // The routing constraints that the preparation left to be completed beside the placement, which tells nothing and
    // changes nothing that they are made of, are made before anything is told or the placement is written back.
    if (FITCC_INCREMENTAL_UTILITY* incremental = m_env->get_netlist_reuse_utility())
        incremental->complete_rcf_for_engine();
    if (placement.tighter_packing_may_help && m_env->fitting_retry_is_enabled()) {
        msg_post_info("Packing the design tighter, because " + placement.failure);
        return VPR_RETRY_PACKED_TIGHTER;
    }
    if (!placement.succeeded())
        return give_up("place", placement.failure);
    write_back(placement);
    timing_ahead = m_env->start_timing_ahead();

    ROUTING_STATISTICS statistics(*m_env);
    PNR_ROUTING_RULES rules = read_routing_rules(problem, placement);
    // Nothing reads the atoms' placement constraints after the routing rules: their room, a record for each atom, goes
    // before the router takes its own.
    problem.constraints = {};
    // The router reads the constraints before it routes anything, and not again: they go then, as the routing that
    // the router makes takes their room. `rules.constraints` is left pointing at nothing the router reads.
    rules.on_constraints_read = [this, &statistics](const PNR_CONSTRAINED_INPUTS&) {
        statistics.start_counting();
        if (FITCC_INCREMENTAL_UTILITY* incremental = m_env->get_netlist_reuse_utility())
            incremental->release_rcf_once_read_by_router();
    };
    rules.on_net_found = [&statistics](int source_atom, std::span<const PNR_FOUND_CONNECTION> found) {
        statistics.count_net(source_atom, found);
    };
    const PNR_ROUTING routing =
        pnr_route(device, *m_env->get_atom_netlist(), *m_env->get_chip_db_entry()->get_re_netlist(), rules,
                  report_between(k_placer_percent, 100));
    statistics.report_requested();
    for (const std::string& warning : routing.warnings)
        msg_post_warning(warning);
    if (!routing.failure.empty())
        return give_up("route", routing.failure);
    statistics.report_kept();
    return VPR_SUCCESS;
}

bool FITAPI::place_periphery() const
{
    PNR_PROBLEM problem = read_problem();
    problem.periphery_only = true;
    const PNR_PLACEMENT placement = pnr_place(*m_env->get_device()->get_dev_device(), problem);
    if (placement.succeeded())
        write_back(placement);
    else
        give_up("place the periphery of", placement.failure);
    return placement.succeeded();
}

PNR_PROBLEM FITAPI::read_problem() const
{
    PNR_PROBLEM problem{.netlist = m_env->get_atom_netlist(),
                        .tightness = std::min(m_env->get_num_fitting_attempts(), PNR_PROBLEM::MAX_TIGHTNESS),
                        .effort = read_effort(*m_env)};
    if (const HDB_OPTION* seed = HDB_OPTION::get_option(m_env->get_cap(), ACF_SEED))
        problem.seed = seed->get_int_value();

    const FMAIN_XACTO_REGION_LIST& regions = *m_env->get_xacto_region_list();
    for (int id = 0; id < regions.get_num_xacto_regions(); ++id)
        problem.regions.push_back(translate(regions.get_xr(id)));
    problem.constraints.reserve(static_cast<std::size_t>(problem.netlist->size()));
    for (const CDB_ATOM_NODE* atom : problem.netlist->nodes())
        problem.constraints[atom->get_id()] =
            translate(m_env->get_design()->get_atom_location_constraint(atom->get_id()), regions);
    return problem;
}

// The process's routing constraints, and the regions whose nets must stay inside them.
PNR_ROUTING_RULES FITAPI::read_routing_rules(const PNR_PROBLEM& problem, const PNR_PLACEMENT& placement) const
{
    PNR_ROUTING_RULES rules{.constraints = rcf_drl_get_rcf_wrapper_ptr()};
    const FMAIN_XACTO_REGION_LIST& regions = *m_env->get_xacto_region_list();
    bool any_confining = false;
    for (int id = 0; id < regions.get_num_xacto_regions(); ++id) {
        const FMAIN_XACTO_REGION* region = regions.get_xr(id);
        const bool confines = region && region->confines_routing && id < std::ssize(placement.regions);
        rules.confining_areas.push_back(confines ? std::optional(placement.regions[id]) : std::nullopt);
        rules.region_names.push_back(region ? region->name : std::string());
        any_confining |= confines;
    }
    if (!any_confining)
        return rules;
    rules.confining_region.reserve(static_cast<std::size_t>(problem.netlist->size()));
    for (const CDB_ATOM_NODE* atom : problem.netlist->nodes()) {
        // A member of a region inside a confining one stays in the outer region too.
        int confining = PNR_NONE;
        for (int region = problem.constraints.at(atom->get_id()).region; region != PNR_NONE;
             region = regions.get_parent_id(region))
            if (region < std::ssize(rules.confining_areas) && rules.confining_areas[region])
                confining = region;
        if (confining != PNR_NONE)
            rules.confining_region[atom->get_id()] = confining;
    }
    return rules;
}

PNR_PROGRESS FITAPI::report_between(int first_percent, int last_percent) const
{
    return [=, this](int percent) {
        m_env->report_fitter_status(first_percent + (last_percent - first_percent) * percent / 100,
                                    FITTER_STAGE_PLACE_AND_ROUTE);
    };
}

void FITAPI::write_back(const PNR_PLACEMENT& placement) const
{
    FMAIN_XACTO_REGION_LIST& regions = *m_env->get_xacto_region_list();
    for (int id = 0; const GEN_RECT& area : placement.regions) {
        if (regions.is_user_region(id))
            regions.set_postplace_results(id, area.x, area.y, area.height, area.width);
        ++id;
    }

    // The sites lie all over the die's blocks, each found through the die's table by global id: each is asked of the
    // memory a few atoms before it is taken, its place in that table first.
    constexpr std::size_t k_blocks_ahead = 8;
    constexpr std::size_t k_places_ahead = 2 * k_blocks_ahead;
    std::vector<std::pair<int, DEV_GLOBAL_ID>> sites; // by atom, in the netlist's order
    sites.reserve(static_cast<std::size_t>(m_env->get_atom_netlist()->size()));
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes())
        sites.emplace_back(atom->get_id(), placement.sites.at(atom->get_id()));
    const FITCC_DEVICE& device = *m_env->get_device();
    const DDKN_PLACE_INFO& places = *device.get_place_info();
    for (std::size_t at = 0; at < sites.size(); ++at) {
        if (at + k_places_ahead < sites.size())
            places.fetch_place_position(sites[at + k_places_ahead].second);
        if (at + k_blocks_ahead < sites.size())
            places.fetch_place_block(sites[at + k_blocks_ahead].second);
        const auto [id, gid] = sites[at];
        if (const DDKN_PLACE_BLOCK* site = places.get_place_block(gid))
            device.replace_atom_at_site(*site, id);
        else
            device.clear_atom_location(id);
    }
}

// Which atom the records of a connection are kept under depends neither on its delay nor on its slacks: the atoms are
// found while the timing netlist's edges take the router's delays, which stay on the inputs while it is built, and
// the analysis runs; the records take the slacks once it has ended. Neither asks for a connection's edges, which the
// utility indexes meanwhile; the step ends once the index is made.
void FITAPI::analyse_timing(FITCC_TIMING_AHEAD* timing_ahead) const
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Timing analysis");
    FITCC_TDC_UTILITY* timing = m_env->get_tdc_utility_indexed_beside(timing_ahead);
    const auto analyse_routed_delays = [timing] {
        timing->annotate_delays_carried_by_inputs();
        timing->perform_timing_analysis(false);
    };
    AMM_ATOM_MOD_MANAGER* manager = DRL_BIND("atom_mod_mgr", amm_get_instance)();
    const TDB_NETLIST* graph = tdc_get_accessories()->get_timing_netlist();
    if (manager && graph) {
        std::vector<AMM_RECORDED_ATOM> recorded_atoms;
        gen_run_beside(analyse_routed_delays, [&] { recorded_atoms = find_recorded_atoms(*manager, *graph); });
        record_slacks(*manager, *graph, recorded_atoms);
    } else {
        analyse_routed_delays();
    }
    timing->wait_for_connection_index();
}

// The atom that the records of each atom's connections are kept under, one for each run of the timing graph's edges
// that lead through the inputs of one atom, in the order of the edges. The inputs of one atom follow each other, so
// that the name that their records are kept under is made once for them all, in a text whose room serves atom after
// atom, and the manager finds the atom by it once. The atoms come a block at a time, and no name changes meanwhile:
// each name is written from the path of the last atom's parent. An atom none of whose connections the analysis
// measures is found all the same, and keeps no record.
std::vector<AMM_RECORDED_ATOM> FITAPI::find_recorded_atoms(AMM_ATOM_MOD_MANAGER& manager, const TDB_NETLIST& graph)
{
    std::vector<AMM_RECORDED_ATOM> recorded_atoms;
    const CDB_ATOM_NODE* named_atom = nullptr;
    std::string atom_name;
    HDB_SHORT_PATHS paths;
    for (const TDB_EDGE& edge : graph.edges()) {
        const CDB_ATOM_ITERM* input = edge.get_iterm();
        if (!input || input->get_my_node() == named_atom)
            continue;
        named_atom = input->get_my_node();
        manager.get_iterm_atom_name(input, &atom_name, paths);
        recorded_atoms.push_back(manager.find_or_add_iterm_atom(atom_name));
    }
    return recorded_atoms;
}

// What the fit measured of each connection stays with the atom-modification manager, which keeps it for the next
// compile. A connection through several edges has the worst of them. The edges of one input follow each other, so
// they are folded as they come, with nothing held beside them at the fitter's largest moment. The edges are walked as
// find_recorded_atoms() walked them, which found the atoms in turn.
void FITAPI::record_slacks(AMM_ATOM_MOD_MANAGER& manager, const TDB_NETLIST& graph,
                           std::span<const AMM_RECORDED_ATOM> recorded_atoms)
{
    const auto is_measured = [](const TDB_EDGE& edge) {
        return edge.get_iterm() && edge.get_wc_slack() != CDB_ILLEGAL_TSM_DELAY;
    };
    const TDB_BLOCK_LIST<TDB_EDGE>& edges = graph.edges();
    const CDB_ATOM_NODE* atom = nullptr;
    std::size_t atoms_come = 0; // the runs of one atom's edges so far, the last of them in hand
    for (auto edge = edges.begin(); edge != edges.end();) {
        const CDB_ATOM_ITERM* input = edge->get_iterm();
        if (input && input->get_my_node() != atom) {
            atom = input->get_my_node();
            ++atoms_come;
        }
        if (!is_measured(*edge)) {
            ++edge;
            continue;
        }
        AMM_ITERM_INFO worst;
        worst.slack = edge->get_wc_slack();
        worst.slack_ratio = edge->get_slack_ratio();
        // The input's edges are all of its atom.
        for (; edge != edges.end() && edge->get_iterm() == input; ++edge) {
            if (!is_measured(*edge))
                continue;
            worst.slack = std::min(worst.slack, edge->get_wc_slack());
            if (edge->get_hold_slack() != CDB_ILLEGAL_TSM_DELAY)
                worst.hold_slack = std::min(worst.hold_slack, edge->get_hold_slack());
            worst.slack_ratio = std::min(worst.slack_ratio, double{edge->get_slack_ratio()});
        }
        INTERNAL_ASSERT(atoms_come > 0 && atoms_come <= recorded_atoms.size());
        AMM_ITERM_INFO& record = *manager.create_iterm_info(input, recorded_atoms[atoms_come - 1]);
        record.slack = worst.slack;
        record.hold_slack = worst.hold_slack;
        record.slack_ratio = worst.slack_ratio;
    }
}

FITAPI* fitapi_fitcc_factory(FITCC_ENV* env)
{
    INTERNAL_ASSERT(s_engine == nullptr);
    auto* engine = new FITAPI(env);
    s_engine = engine;
    return engine;
}

int fitapi_run_vpr()
{
    INTERNAL_ASSERT(s_engine != nullptr);
    return s_engine->run();
}

void fitapi_delete_fitapi(FITAPI* engine)
{
    s_engine = nullptr;
    delete engine;
}
