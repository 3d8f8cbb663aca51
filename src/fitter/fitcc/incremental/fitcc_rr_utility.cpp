#include "fitter/fitcc/incremental/fitcc_rr_utility.h"

#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/atom_mod_mgr/amm_types.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/earlier_check.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_short_paths.h"
#include "platform/project/idu_partition.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <algorithm>
#include <cinttypes>
#include <fmt/format.h>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr std::int32_t k_no_slack = AMM_ITERM_INFO::k_no_slack;
constexpr std::int32_t k_no_value_slack = AMM_ITERM_INFO::k_no_value_slack;

bool is_valid_slack(int slack)
{
    return slack != k_no_value_slack && slack != k_no_slack;
}

// Every input of the netlist that has a source, atom by atom in list order.
template <class VISIT>
void for_each_connection(const CDB_ATOM_NETLIST* netlist, VISIT visit)
{
    for (const CDB_ATOM_NODE* atom : netlist->nodes())
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source())
                visit(atom, input);
}

// The record of each connection, found or made as a pass over the connections comes to it. The manager finds a record
// by its atom's name, and a pass goes through the inputs atom by atom, so the name of the last atom asked about, and
// the atom that the manager found for it, serve its other inputs.
class CONNECTION_RECORDS {
public:
    explicit CONNECTION_RECORDS(AMM_ATOM_MOD_MANAGER* manager) : m_manager(manager) {}

    // The creation answers the record that the input has, if any, so one search of the manager does.
    AMM_ITERM_INFO* of(const CDB_ATOM_ITERM* input)
    {
        AMM_ITERM_INFO* record = m_manager->create_iterm_info(input, recorded_atom_of(input));
        INTERNAL_ASSERT_TEXT(record != nullptr, "a");
        return record;
    }

private:
    AMM_RECORDED_ATOM recorded_atom_of(const CDB_ATOM_ITERM* input)
    {
        if (input->get_my_node() != m_named_atom) {
            m_named_atom = input->get_my_node();
            m_manager->get_iterm_atom_name(input, &m_atom_name, m_paths);
            m_recorded_atom = m_manager->find_or_add_iterm_atom(m_atom_name);
        }
        return m_recorded_atom;
    }

    AMM_ATOM_MOD_MANAGER* m_manager;
    const CDB_ATOM_NODE* m_named_atom = nullptr;
    std::string m_atom_name;
    AMM_RECORDED_ATOM m_recorded_atom{};
    HDB_SHORT_PATHS m_paths; // the atoms' names stay as they are while the records are made
};

// A connection's slacks as the final analyses left them on its timing edges.
struct CONNECTION_SLACKS {
    int slack;
    int hold_slack;
};

// The slack is the hold slack where the minimum-delay analysis alone came after the analysis that the records start
// from.
CONNECTION_SLACKS slacks_of_connection(const FITCC_TDC_UTILITY& tdc, bool slack_is_hold,
                                       FITCC_TDC_UTILITY::CONNECTION_EDGES edges)
{
    if (slack_is_hold) {
        const int hold_slack = tdc.get_hold_slack_of_connection(edges);
        return CONNECTION_SLACKS{hold_slack, hold_slack};
    }
    const FITCC_TDC_UTILITY::SETUP_AND_HOLD_SLACKS slacks = tdc.get_setup_and_hold_slacks_of_connection(edges);
    return CONNECTION_SLACKS{slacks.setup, slacks.hold};
}

// What a connection's record takes of the final analyses: its ratio is read only where its slack is valid.
struct FINAL_SLACKS {
    int slack;
    int hold_slack;
    float slack_ratio;
};

// Fewer connections are read sooner than a thread starts.
constexpr std::size_t k_least_connections_in_halves = 8'192;

// The analyses' slacks of each connection, read from its edges, which the analyses have ended with, so that a large
// design's are read in halves side by side, a fault of the second half told only once the first has none.
std::vector<FINAL_SLACKS> read_final_slacks(std::span<const FITCC_TDC_UTILITY::CONNECTION_EDGES> edges,
                                            const FITCC_TDC_UTILITY& tdc, bool slack_is_hold)
{
    std::vector<FINAL_SLACKS> slacks(edges.size());
    const auto read = [&](std::size_t first, std::size_t end) {
        for (std::size_t place = first; place < end; ++place) {
            const CONNECTION_SLACKS found = slacks_of_connection(tdc, slack_is_hold, edges[place]);
            const float ratio =
                is_valid_slack(found.slack) ? static_cast<float>(tdc.get_slack_ratio_of_connection(edges[place])) : 0;
            slacks[place] = {found.slack, found.hold_slack, ratio};
        }
    };
    const std::size_t half = edges.size() / 2;
    if (edges.size() < k_least_connections_in_halves)
        read(0, edges.size());
    else
        msg_run_checks_beside([&] { read(0, half); }, [&] { read(half, edges.size()); });
    return slacks;
}

AMM_ATOM_MOD_MANAGER* live_atom_mod_manager()
{
    return DRL_BIND("atom_mod_mgr", amm_get_instance)();
}

// The annotation from the routing asks the die where an input that has no routing lies, and the checks ask the die
// too: beside them it may only read it. It does where the device is derived already, so that asking for it derives
// nothing, and every element and block of its die is made, where a question of the die only reads it.
bool die_only_read_by_annotation()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_derived_device();
    return device && device->get_die_info() && device->get_die_info()->has_every_element_made();
}

// The final analysis reflects the netlist as it is; with the switch "fitcc_reset_filter_for_final_slacks", also where
// an earlier analysis was narrowed. Its analyses write every edge's slacks afresh, so what an earlier one left is
// forgotten only where the filter changes or the slacks are dumped between the analyses: otherwise the fitter's
// setup analysis of the same delays and filter serves the final one, which then walks the graph for the hold slacks
// alone (TDB_NETLIST::analyse_setup_and_hold).
void prepare_final_analysis(bool resets_filter, bool dumps_slacks)
{
    const TDC_ACCESSORIES* accessories = tdc_get_accessories();
    INTERNAL_ASSERT_TEXT(accessories != nullptr, "stdc");
    std::vector<const TDB_NODE*> nodes;
    if (resets_filter) {
        const TDB_NETLIST* timing_netlist = accessories->get_timing_netlist();
        INTERNAL_ASSERT_TEXT(timing_netlist != nullptr, "tdb");
        for (const TDB_NODE& node : timing_netlist->nodes())
            nodes.push_back(&node);
    }
    if (resets_filter || dumps_slacks)
        accessories->reset_analysis();
    if (resets_filter)
        accessories->set_analysis_filter(nodes, true);
    accessories->update_cell_delays();
}

void dump_timing_data(const std::string& file_name)
{
    const TDC_ACCESSORIES* accessories = tdc_get_accessories();
    INTERNAL_ASSERT_TEXT(accessories != nullptr, "tdc");
    accessories->dump_timing_data(file_name);
}

// The slack is whatever the analysis that the records start from gives: that of setup times where it is run here, or
// the last that the fitter's utility made where it is reused as it was. The minimum-delay analysis then writes the hold
// slacks beside it. Answers whether the slack is the hold slack.
bool run_final_analyses(FITCC_TDC_UTILITY* tdc, bool analyses_setup, bool debug)
{
    // Unless the setup's results are dumped before the hold's come, one walk of the timing netlist gives both.
    if (analyses_setup && !debug) {
        tdc->perform_setup_and_hold_analysis();
        return false;
    }
    if (analyses_setup)
        tdc->perform_timing_analysis(true);
    if (debug)
        dump_timing_data("final_slacks.dump");
    const bool slack_is_hold = tdc->answers_hold_slacks();
    tdc->perform_min_timing_analysis();
    if (debug)
        dump_timing_data("final_hold_slacks.dump");
    return slack_is_hold;
}

// The records of the final slacks as debug lines: each connection's slack, then its hold slack, then its budgets.
template <class SLACKS_OF>
void print_final_slacks(const CDB_ATOM_NETLIST* netlist, AMM_ATOM_MOD_MANAGER* manager, const FITCC_TDC_UTILITY* tdc,
                        const SLACKS_OF& slacks_of)
{
    const auto edges_of = [&](const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* input) {
        return tdc->get_edges_of_connection(atom, input->get_any_usage_as(), input->get_literal_index());
    };
    for_each_connection(netlist, [&](const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* input) {
        const int slack = slacks_of(edges_of(atom, input)).slack;
        if (is_valid_slack(slack))
            DEBUG_PRINTF("AMM_SLACK: %d_%d_%d %d %f", atom->get_id(), input->get_any_usage_as(),
                         input->get_literal_index(), slack, manager->get_iterm_info(input)->slack_ratio);
    });
    for_each_connection(netlist, [&](const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* input) {
        const int hold_slack = slacks_of(edges_of(atom, input)).hold_slack;
        if (is_valid_slack(hold_slack))
            DEBUG_PRINTF("AMM_HOLD_SLACK: %d_%d_%d %d", atom->get_id(), input->get_any_usage_as(),
                         input->get_literal_index(), hold_slack);
    });
    for_each_connection(netlist, [&](const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* input) {
        const AMM_ITERM_INFO* record = manager->get_iterm_info(input);
        DEBUG_PRINTF("AMM_DELAY_BUDGETS: %d_%d_%d min=%e max=%e", atom->get_id(), input->get_any_usage_as(),
                     input->get_literal_index(), record->min_delay_budget, record->max_delay_budget);
    });
}

} // namespace

// ---- Delay budgets

void FITCC_RR_UTILITY::save_connection_delay_budgets(const CDB_ATOM_ITERM* iterm, float min_budget, float max_budget)
{
    INTERNAL_ASSERT_TEXT(iterm != nullptr, "iterm");
    m_min_delay_budgets.emplace(iterm, min_budget);
    m_max_delay_budgets.emplace(iterm, max_budget);
}

void FITCC_RR_UTILITY::clear_saved_connection_delay_budgets()
{
    m_min_delay_budgets = {};
    m_max_delay_budgets = {};
}

// ---- The final slacks

// The slacks start beside the checks where the annotation leaves the timing netlist as it is and so may come beside
// them or after the checks, and where no debug line marks the order of the steps. The slacks' settings are read here,
// before the thread starts; the annotation reads its own on whichever thread it runs.
bool FITCC_RR_UTILITY::final_slacks_can_start_beside() const
{
    return !msg_is_any_debug_enabled() && ZTK_RR_UTILITY::is_fitter_rapid_recompile_enabled() && m_env->tdc_is_on() &&
           live_atom_mod_manager() && !cfg_is_on("amm_slack_debug") && !cfg_is_on("fitcc_reuse_tdc_for_final_slacks") &&
           !cfg_is_on("fitcc_reuse_dat_for_final_slacks") && !cfg_is_on("fitcc_reset_filter_for_final_slacks") &&
           annotation_keeps_timing_netlist();
}

bool FITCC_RR_UTILITY::start_final_slacks_beside()
{
    INTERNAL_ASSERT_TEXT(!m_final_slacks_beside.valid(), "final slacks");
    if (!final_slacks_can_start_beside())
        return false;
    m_fit_checked = {};
    std::shared_future<void> fit_checked = m_fit_checked.get_future().share();
    AMM_ATOM_MOD_MANAGER* manager = live_atom_mod_manager();
    FITCC_TDC_UTILITY* tdc = m_env->get_tdc_utility_ptr();
    m_annotates_beside = die_only_read_by_annotation();
    // Where no thread could be started the slacks run here, before the checks, which they then cannot wait for.
    const std::thread::id checks_thread = std::this_thread::get_id();
    m_final_slacks_beside = gen_start_beside([this, manager, tdc, fit_checked, checks_thread] {
        // On whichever thread a piece of the work runs, a fault of its own is told once the checks have passed.
        const auto checks_first = [&fit_checked, checks_thread] {
            if (std::this_thread::get_id() != checks_thread)
                fit_checked.wait();
        };
        const auto after_checks = [&checks_first](std::function<void()> work) {
            return [&checks_first, work = std::move(work)] {
                const MSG_EARLIER_CHECK first(checks_first);
                work();
            };
        };
        bool slack_is_hold = false;
        CONNECTIONS connections;
        const auto analyse = [&] {
            prepare_final_analysis(false, false);
            slack_is_hold = run_final_analyses(tdc, true, false);
        };
        const auto keep_slacks = [&] {
            // The atoms that hold records already are put in the order of their names beside the analyses, while the
            // connections find their records and add those of new atoms.
            const std::function<void()> order_atoms_ahead = manager->start_ordering_iterm_info();
            const auto find = after_checks([&] { connections = find_records(manager, *tdc, after_checks); });
            gen_run_beside(after_checks(analyse), [&] { gen_run_beside(after_checks(order_atoms_ahead), find); });
            keep_final_slacks_in_write_order(manager, connections, *tdc, slack_is_hold, after_checks);
            after_checks([manager] { manager->write_iterm_info_ahead(DBM_TYPE_CMP); })();
        };
        // The annotation reads neither what the checks nor what the slacks change, nor they what it changes.
        if (m_annotates_beside)
            gen_run_beside(
                after_checks([this, tdc] { INTERNAL_ASSERT_TEXT(annotate_from_routing(false) == tdc, "tdc"); }),
                keep_slacks);
        else
            keep_slacks();
    });
    return true;
}

// Where the annotation from the routing could not run beside the checks, it runs here while the slacks end. The
// records' file, written beside the checks once the slacks are kept, takes its name once the checks have passed.
void FITCC_RR_UTILITY::keep_final_slacks_started_beside(AMM_ATOM_MOD_MANAGER* manager)
{
    m_fit_checked.set_value();
    if (!m_annotates_beside)
        INTERNAL_ASSERT_TEXT(annotate_from_routing(false) == m_env->get_tdc_utility_ptr(), "tdc");
    std::exchange(m_final_slacks_beside, {}).get();
    manager->commit_iterm_info(DBM_TYPE_CMP);
}

// The utility brought to reflect the netlist and its routing, which gives the atoms' inputs their delays from the
// routing and the atoms their timing models.
FITCC_TDC_UTILITY* FITCC_RR_UTILITY::annotate_from_routing(bool reuses_dat) const
{
    FITCC_TDC_UTILITY* annotated = m_env->get_tdc_utility_or_create_if_necessary(
        MUST_REFLECT_NETLIST, TAPI_INVOKE_POST_ROUTING, DAT_ALL_MODELS, reuses_dat, false, false, false);
    INTERNAL_ASSERT_TEXT(annotated != nullptr, "tdc");
    return annotated;
}

void FITCC_RR_UTILITY::save_extra_fitter_timing_info()
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "cache_final_slacks");
    if (m_final_slacks_beside.valid()) {
        keep_final_slacks_started_beside(live_atom_mod_manager());
        return;
    }
    const bool debug = cfg_is_on("amm_slack_debug");
    if (!ZTK_RR_UTILITY::is_fitter_rapid_recompile_enabled()) {
        DEBUG_PRINTF("Fitter RR not enabled - no one else uses this info (yet)!");
        return;
    }
    if (!m_env->tdc_is_on()) {
        DEBUG_PRINTF("Failed to save iterm info because TDC is off!");
        return;
    }
    AMM_ATOM_MOD_MANAGER* manager = live_atom_mod_manager();
    if (!manager) {
        DEBUG_PRINTF("Failed to save iterm info because AMM is not alive!");
        return;
    }

    // The utility as the fitter left it, or brought to reflect the netlist and its routing, when it is analysed here.
    // The settings are read here, as their reading counts them.
    const bool reuses_utility = cfg_is_on("fitcc_reuse_tdc_for_final_slacks");
    const bool reuses_dat = !reuses_utility && cfg_is_on("fitcc_reuse_dat_for_final_slacks");
    const bool resets_filter = !reuses_utility && cfg_is_on("fitcc_reset_filter_for_final_slacks");
    const auto annotate = [&] { return annotate_from_routing(reuses_dat); };

    // The analyses change only the slacks on the timing netlist's edges, which nothing but the records' slacks read:
    // while they run, each connection with a source is given its record and its edges, and the records take the
    // slacks and the budgets once they have ended.
    FITCC_TDC_UTILITY* tdc = nullptr;
    bool slack_is_hold = false;
    CONNECTIONS connections;
    const auto analyse = [&] {
        if (!reuses_utility)
            prepare_final_analysis(resets_filter, debug);
        slack_is_hold = run_final_analyses(tdc, !reuses_utility, debug);
    };
    const auto find = [&] {
        connections = find_records(manager, *tdc, [](std::function<void()> work) { return work; });
    };
    if (!reuses_utility && !debug && annotation_keeps_timing_netlist()) {
        // Neither reads what the annotation changes, the atoms' delays and the timing models, nor a setting: the
        // slacks dumped for debugging are written by the analyses' thread.
        tdc = m_env->get_tdc_utility_ptr();
        const auto annotate_beside_finding = [&] {
            gen_run_beside(find, [&] { INTERNAL_ASSERT_TEXT(annotate() == tdc, "tdc"); });
        };
        gen_run_beside(analyse, annotate_beside_finding);
    } else {
        tdc = reuses_utility ? m_env->get_tdc_utility_ptr() : annotate();
        if (!tdc) {
            DEBUG_PRINTF("No timing information to save!");
            return;
        }
        gen_run_beside(analyse, find);
    }
    keep_final_slacks_in_write_order(manager, connections, *tdc, slack_is_hold,
                                     [](std::function<void()> work) { return work; });
    if (debug)
        print_final_slacks(m_env->get_atom_netlist(), manager, tdc, [&](FITCC_TDC_UTILITY::CONNECTION_EDGES edges) {
            return slacks_of_connection(*tdc, slack_is_hold, edges);
        });
    manager->write_iterm_info(DBM_TYPE_CMP);
}

// The order in which the records are written depends on their atoms' names alone, and every connection has its record
// now: the order is made while the records take the slacks. Each of the two is run as `guarded` makes it.
template <class GUARDED>
void FITCC_RR_UTILITY::keep_final_slacks_in_write_order(AMM_ATOM_MOD_MANAGER* manager, const CONNECTIONS& connections,
                                                        const FITCC_TDC_UTILITY& tdc, bool slack_is_hold,
                                                        const GUARDED& guarded) const
{
    gen_run_beside(guarded([manager] { manager->order_iterm_info_for_write(); }),
                   guarded([&] { keep_final_slacks(connections, tdc, slack_is_hold); }));
}

// The records of the connections, with the budgets handed to the inputs that wires feed first, found beside their
// edges, which neither the records nor the budgets are read for. Each is run as `guarded` makes it.
template <class GUARDED>
FITCC_RR_UTILITY::CONNECTIONS FITCC_RR_UTILITY::find_records(AMM_ATOM_MOD_MANAGER* manager,
                                                             const FITCC_TDC_UTILITY& tdc, const GUARDED& guarded)
{
    CONNECTIONS found;
    gen_run_beside(guarded([&] { found.edges = find_edges(tdc); }), guarded([&] {
                       hand_budgets_to_wire_partners();
                       found.records = find_connections(manager);
                   }));
    return found;
}

// The annotation for the final slacks leaves the utility, its timing netlist and its index of the edges as they are
// where the utility reflects the netlist as it is and no hiding of locked nodes, which would time the design itself,
// may still be decided on the way: it gives the atoms' inputs their delays from the routing and the atoms their timing
// models, which the timing netlist keeps apart from its own delays and cell delays. A hiding is decided only in an
// empty-partition flow that is on: one that was never on was handed no routing to decide it from, and one that is
// turned off has decided it and failed.
bool FITCC_RR_UTILITY::annotation_keeps_timing_netlist() const
{
    const FITCC_INCREMENTAL_UTILITY* incremental = m_env->get_netlist_reuse_utility();
    return m_env->get_tdc_utility_ptr() && m_env->tdc_utility_reflects_atom_netlist_exactly() &&
           tdc_get_accessories()->get_timing_netlist() && !(incremental && incremental->is_empty_flow_enabled());
}

// Of the connections with a valid slack, the slack and its ratio; of those with a valid hold slack, that; and the
// budgets that the connections have.
void FITCC_RR_UTILITY::keep_final_slacks(const CONNECTIONS& connections, const FITCC_TDC_UTILITY& tdc,
                                         bool slack_is_hold) const
{
    const std::size_t count = connections.records.size();
    INTERNAL_ASSERT_TEXT(count == connections.edges.size(), "edges");
    const std::vector<FINAL_SLACKS> slacks = read_final_slacks(connections.edges, tdc, slack_is_hold);
    // A fit saves budgets only where a caller of the utility gives them, which most fits do not.
    const bool has_budgets = !m_min_delay_budgets.empty() || !m_max_delay_budgets.empty();
    for (std::size_t place = 0; place < count; ++place) {
        const auto& [input, record] = connections.records[place];
        const FINAL_SLACKS& read = slacks[place];
        if (is_valid_slack(read.slack)) {
            record->slack = read.slack;
            record->slack_ratio = read.slack_ratio;
        }
        if (is_valid_slack(read.hold_slack))
            record->hold_slack = read.hold_slack;
        if (has_budgets)
            keep_budgets(input, *record);
    }
}

void FITCC_RR_UTILITY::keep_budgets(const CDB_ATOM_ITERM* input, AMM_ITERM_INFO& record) const
{
    if (const auto found = m_min_delay_budgets.find(input); found != m_min_delay_budgets.end())
        record.min_delay_budget = found->second;
    if (const auto found = m_max_delay_budgets.find(input); found != m_max_delay_budgets.end())
        record.max_delay_budget = found->second;
}

// Each connection that has a source, with its record, found or made.
std::vector<FITCC_RR_UTILITY::CONNECTION> FITCC_RR_UTILITY::find_connections(AMM_ATOM_MOD_MANAGER* manager) const
{
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    std::vector<CONNECTION> connections;
    CONNECTION_RECORDS records(manager);
    for_each_connection(netlist, [&](const CDB_ATOM_NODE*, const CDB_ATOM_ITERM* input) {
        connections.push_back({input, records.of(input)});
    });
    return connections;
}

// The edges of each connection of find_connections(), in its order. The edges are held by their inputs' pins, which are
// numbered atom by atom, so the edges of the connection that the pass comes to are mostly those after the last one's.
std::vector<FITCC_TDC_UTILITY::CONNECTION_EDGES> FITCC_RR_UTILITY::find_edges(const FITCC_TDC_UTILITY& tdc) const
{
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    std::vector<FITCC_TDC_UTILITY::CONNECTION_EDGES> edges;
    std::size_t next_edge = 0;
    for_each_connection(netlist, [&](const CDB_ATOM_NODE*, const CDB_ATOM_ITERM* input) {
        edges.push_back(tdc.get_edges_of_connection_after(input, next_edge));
    });
    return edges;
}

// A connection that runs through a wire atom of the router is known to the next compile by the input that the wire
// feeds; that input takes over the budgets that it has none of.
void FITCC_RR_UTILITY::hand_budgets_to_wire_partners()
{
    // Only an input with budgets hands any over, and a fit saves none unless a caller of the utility gives them.
    if (m_min_delay_budgets.empty() && m_max_delay_budgets.empty())
        return;
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes())
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            const CDB_ATOM_ITERM* other = CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(input);
            if (!other || other == input)
                continue;
            if (const auto found = m_min_delay_budgets.find(input); found != m_min_delay_budgets.end())
                m_min_delay_budgets.emplace(other, found->second);
            if (const auto found = m_max_delay_budgets.find(input); found != m_max_delay_budgets.end())
                m_max_delay_budgets.emplace(other, found->second);
        }
}

// ---- Hold fix-up

bool FITCC_RR_UTILITY::adjust_vpr_rcf()
{
    INTERNAL_ASSERT_TEXT(m_env != nullptr, "m_env");
    if (std::exchange(m_vpr_rcf_adjusted, true))
        return true;
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    if (!rcf || !ZTK_RR_UTILITY::is_fitter_rapid_recompile_hold_fixup_flow_enabled())
        return true;
    FITCC_RR_HOLD_FIXUP_RCF_FILTER filter(m_env);
    rcf->apply_filter(nullptr, &filter);
    return true;
}

FITCC_RR_HOLD_FIXUP_RCF_FILTER::FITCC_RR_HOLD_FIXUP_RCF_FILTER(FITCC_ENV* env)
{
    INTERNAL_ASSERT_TEXT(env != nullptr, "env");
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    FITCC_INCREMENTAL_UTILITY* incremental = env->get_netlist_reuse_utility();
    INTERNAL_ASSERT_TEXT(incremental != nullptr, "incr_util");
    // The preparation of the refit leaves the loading to the filter, which alone reads the records.
    incremental->load_previous_compilation_connection_info();

    m_hold_slack_threshold = find_hold_slack_threshold(env);
    DEBUG_PRINTF("RR: Using hold_slack_threshold=%d", m_hold_slack_threshold);
    for_each_connection(netlist, [&](const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* input) {
        const AMM_ITERM_INFO* previous = incremental->get_previous_compilation_connection_info(input);
        if (!previous || previous->hold_slack == k_no_value_slack || previous->hold_slack >= m_hold_slack_threshold)
            return;
        const std::string& key = connection_key(input->get_source()->get_string_hpath(), atom->get_string_hpath());
        DEBUG_PRINTF("RR: hold slack %d on %s", previous->hold_slack, key.c_str());
        m_hold_failing_connections.emplace(key, input);
    });
}

// A threshold of the settings is used as it stands, when it is not positive; without one, the worst hold slack of the
// last compile plus a buffer. A threshold is never above 0.
int FITCC_RR_HOLD_FIXUP_RCF_FILTER::find_hold_slack_threshold(FITCC_ENV* env) const
{
    constexpr int k_default_buffer = 20;
    const int setting = cfg_get_int_value("rr_hold_fixup_threshold", 0);
    const int buffer = cfg_get_int_value("rr_hold_fixup_buffer", k_default_buffer);
    int candidate = setting;
    if (setting == 0) {
        int smallest = 0;
        const FITCC_INCREMENTAL_UTILITY* incremental = env->get_netlist_reuse_utility();
        for_each_connection(env->get_atom_netlist(), [&](const CDB_ATOM_NODE*, const CDB_ATOM_ITERM* input) {
            const AMM_ITERM_INFO* previous = incremental->get_previous_compilation_connection_info(input);
            if (previous && previous->hold_slack != k_no_value_slack)
                smallest = std::min(smallest, static_cast<int>(previous->hold_slack));
        });
        DEBUG_PRINTF("RR: smallest slack found was %d", smallest);
        candidate = smallest + buffer;
    }
    return std::min(candidate, 0);
}

FITCC_RR_HOLD_FIXUP_RCF_FILTER::~FITCC_RR_HOLD_FIXUP_RCF_FILTER()
{
    DEBUG_PRINTF("FITCC_RR_HOLD_FIXUP_RCF_FILTER removed constraints for %u connections (found bad = %u)",
                 static_cast<unsigned>(m_removed_connections.size()),
                 static_cast<unsigned>(m_hold_failing_connections.size()));
}

const std::string& FITCC_RR_HOLD_FIXUP_RCF_FILTER::connection_key(std::string_view source, std::string_view destination)
{
    m_key = fmt::format("{} -> {}", source, destination);
    return m_key;
}

bool FITCC_RR_HOLD_FIXUP_RCF_FILTER::keep_net(RCF_FILTER_NAME& /*name*/)
{
    return true;
}

bool FITCC_RR_HOLD_FIXUP_RCF_FILTER::accept_src(RCF_FILTER_NAME& name)
{
    m_curr_src_name = name.get();
    return true;
}

bool FITCC_RR_HOLD_FIXUP_RCF_FILTER::accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* /*state*/)
{
    const std::string& key = connection_key(m_curr_src_name, name.get());
    const auto failing = m_hold_failing_connections.find(key);
    if (failing == m_hold_failing_connections.end())
        return true;
    m_removed_connections.insert(failing->second);
    DEBUG_PRINTF("Removing connection: %s", key.c_str());
    return false;
}
