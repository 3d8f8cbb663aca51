/*
 * Passes the fitter's timing requests on to the one netlist that the timing manager holds, and
 * itself keeps only the build settings and a mode flag. A build, or a graph made apart and then
 * taken, replaces that netlist; delays are then set on its edges, and an analysis writes slacks
 * into those edges. The figure of merit, the critical path and the dump read what the last
 * analysis left, so they come after it. Nodes and edges belong to the netlist, so no pointer to
 * one may be used once that netlist has been replaced or deleted.
 */
#include "platform/timing/tdc_accessories.h"

#include "platform/base/developer_file.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/acf_catalog.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/timing/tapi_root.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_atom_netlist_taint_manager.h"

#include <fmt/format.h>

#include <unordered_set>

namespace {

// For requests that have no answer without a graph. Those that may come before a build test
// get_timing_netlist() for null instead.
TDB_NETLIST& built_netlist()
{
    INTERNAL_ASSERT_TEXT(tdb_get_manager()->get_netlist(), "No timing netlist has been built");
    return *tdb_get_manager()->get_netlist();
}

} // namespace

TDB_NETLIST* TDC_ACCESSORIES::get_timing_netlist() const
{
    return tdb_get_manager()->get_netlist();
}

bool TDC_ACCESSORIES::build_timing_netlist(const CDB_ATOM_NETLIST* atoms, const TDC_BUILD_SETTINGS& settings)
{
    // Comes before the test of the atoms, so that a build that answers false leaves no graph of
    // earlier atoms behind. The settings then stay those of the last build.
    tdb_get_manager()->reset();
    if (!atoms)
        return false;
    m_settings = settings;
    // The edges start with the delays that the atoms' inputs carry, so the atoms must be annotated
    // before this call.
    tdb_get_manager()->set_netlist(std::make_unique<TDB_NETLIST>(*atoms, settings.default_clock_period));
    return true;
}

std::unique_ptr<TDB_NETLIST> TDC_ACCESSORIES::make_timing_netlist_without_delays(const CDB_ATOM_NETLIST& atoms,
                                                                                 const TDC_BUILD_SETTINGS& settings)
{
    // Touches neither the manager nor m_settings, so the current netlist stays in use until
    // take_timing_netlist().
    return std::make_unique<TDB_NETLIST>(atoms, settings.default_clock_period, TDB_NETLIST::EDGE_DELAYS::NONE);
}

void TDC_ACCESSORIES::take_timing_netlist(std::unique_ptr<TDB_NETLIST> netlist, const TDC_BUILD_SETTINGS& settings)
{
    INTERNAL_ASSERT(netlist != nullptr);
    tdb_get_manager()->reset();
    // Only records the settings: the clock period was fixed when the graph was made, so both steps
    // must be given the same ones.
    m_settings = settings;
    tdb_get_manager()->set_netlist(std::move(netlist));
}

bool TDC_ACCESSORIES::rebuild_timing_netlist(const CDB_ATOM_NETLIST* atoms,
                                             const std::vector<unsigned>& changed_atom_ids,
                                             const TDC_BUILD_SETTINGS& settings)
{
    // The ids serve for this check alone; a rebuild without any change is a caller's error.
    INTERNAL_ASSERT(!changed_atom_ids.empty());
    return build_timing_netlist(atoms, settings);
}

void TDC_ACCESSORIES::reset_nodes_and_assignments()
{
    tdb_get_manager()->release_netlist();
}

void TDC_ACCESSORIES::delete_nodes_and_assignments()
{
    tdb_get_manager()->reset();
}

void TDC_ACCESSORIES::set_ic_delay(TDB_EDGE* edge, int rise, int fall) const
{
    // The slacks do not follow until the next analysis. The setup analysis reads the longer of the
    // two delays: 420 for a rise of 300 and a fall of 420.
    edge->set_ic_delay({rise, fall});
}

// One walk upstream and one downstream, each node at most once per direction, so the cost is linear in the graph.
void TDC_ACCESSORIES::collect_timing_paths(std::vector<TDB_EDGE*>& edges) const
{
    // The given edges count as listed from the start, so the walks do not append them again.
    std::unordered_set<const TDB_EDGE*> listed(edges.begin(), edges.end());
    // One set per direction, because a node can lie after one given edge and before another, and
    // then needs both walks.
    std::unordered_set<const TDB_NODE*> walked_up, walked_down;
    std::vector<const TDB_NODE*> up, down;
    const auto add = [&](TDB_EDGE* edge) {
        if (listed.insert(edge).second)
            edges.push_back(edge);
    };
    // With b->c given in a path a->b->c->d, the walk up starts at b and adds a->b, the walk down
    // starts at c and adds c->d. A side edge b->e stays out, since b is walked only upstream.
    for (const TDB_EDGE* edge : std::vector<TDB_EDGE*>(edges)) {
        up.push_back(edge->get_source());
        down.push_back(edge->get_destination());
    }
    // A start point ends the walk upstream, an end point the one downstream: registers and pins bound the cones.
    while (!up.empty()) {
        const TDB_NODE* node = up.back();
        up.pop_back();
        // A node is pushed once for each edge that reaches it and filtered here, which also ends
        // the walk on a combinational loop.
        if (node->test_flags(TDB_NODE::START_POINT) || !walked_up.insert(node).second)
            continue;
        for (TDB_EDGE* fanin : node->get_fanins()) {
            add(fanin);
            up.push_back(fanin->get_source());
        }
    }
    while (!down.empty()) {
        const TDB_NODE* node = down.back();
        down.pop_back();
        if (node->test_flags(TDB_NODE::END_POINT) || !walked_down.insert(node).second)
            continue;
        for (TDB_EDGE* fanout : node->get_fanouts()) {
            add(fanout);
            down.push_back(fanout->get_destination());
        }
    }
}

void TDC_ACCESSORIES::perform_timing_analysis(bool minimum)
{
    // A hold analysis leaves the figure of merit alone, which is the worst slack of the last setup
    // analysis.
    if (minimum)
        built_netlist().analyse_hold();
    else
        built_netlist().analyse_setup();
}

void TDC_ACCESSORIES::perform_setup_and_hold_analysis()
{
    built_netlist().analyse_setup_and_hold();
}

void TDC_ACCESSORIES::reset_analysis() const
{
    if (TDB_NETLIST* netlist = get_timing_netlist())
        netlist->forget_analysis();
}

void TDC_ACCESSORIES::set_analysis_filter(const std::vector<const TDB_NODE*>& nodes, bool include) const
{
    // The filter lives in the netlist: one set before a build is dropped, and a new netlist starts
    // without any.
    if (TDB_NETLIST* netlist = get_timing_netlist())
        netlist->set_analysis_filter(nodes, include);
}

void TDC_ACCESSORIES::update_cell_delays() const
{
    if (TDB_NETLIST* netlist = get_timing_netlist())
        netlist->update_cell_delays();
}

// One line a node, then one an edge: its input as atom id, port and bit, its delays and its slacks.
bool TDC_ACCESSORIES::dump_timing_data(const std::string& file_name) const
{
    const TDB_NETLIST* netlist = get_timing_netlist();
    // The result tells whether the file was written, not whether there was a netlist.
    if (!netlist)
        return gen_write_developer_file(file_name, "no timing netlist\n");
    // An edge that has not been analysed, or that the filter leaves out, holds the illegal delay,
    // which would otherwise print like a real slack.
    const auto slack_text = [](int slack) {
        return slack == CDB_ILLEGAL_TSM_DELAY ? std::string("none") : std::to_string(slack);
    };
    std::string text =
        fmt::format("clock period {} ps, worst slack {} ps\n", netlist->get_clock_period(), netlist->get_worst_slack());
    for (const TDB_NODE& node : netlist->nodes()) {
        const CDB_ATOM_OTERM* output = node.get_oterm();
        text += fmt::format("node {} {} delay {}{}{}\n", node.get_index(),
                            output ? output->get_string_hpath() : std::string("(end point)"), node.get_cell_delay(),
                            node.test_flags(TDB_NODE::START_POINT) ? " start" : "",
                            node.test_flags(TDB_NODE::END_POINT) ? " end" : "");
    }
    for (const TDB_EDGE& edge : netlist->edges()) {
        const CDB_ATOM_ITERM* input = edge.get_iterm();
        // The two node numbers are the indexes printed in the node lines above.
        text += fmt::format("edge {} -> {} input {}_{}_{} delay {}/{} setup {} hold {} ratio {}\n",
                            edge.get_source()->get_index(), edge.get_destination()->get_index(),
                            input->get_my_node()->get_id(), static_cast<int>(input->get_port_type()),
                            input->get_literal_index(), edge.get_ic_delay().rise, edge.get_ic_delay().fall,
                            slack_text(edge.get_wc_slack()), slack_text(edge.get_hold_slack()), edge.get_slack_ratio());
    }
    return gen_write_developer_file(file_name, text);
}

int TDC_ACCESSORIES::get_figure_of_merit() const
{
    return built_netlist().get_worst_slack();
}

void TDC_ACCESSORIES::print_critical_path_summary() const
{
    const TDB_NETLIST& netlist = built_netlist();
    // A period of 1000 and a worst slack of -250 give 1250 ps; without any path the slack equals
    // the period and the delay is 0. Widened first, so that a very negative slack cannot overflow
    // the subtraction.
    const MSG_PTR summary = MSG_POST::make_text(
        MSG_POST_INFO, fmt::format("Estimated critical path delay is {} ps",
                                   std::int64_t{netlist.get_clock_period()} - netlist.get_worst_slack()));
    for (std::string& name : netlist.get_critical_path())
        summary->add_msg(MSG_POST::make_text(MSG_POST_INFO, std::move(name)));
    summary->post();
}

// Walks a copy of the option list, so that adding to `to` cannot disturb the loop when both are
// the same instance.
void TDC_ACCESSORIES::copy_timing_assignments(const HDB_INSTANCE_NAME* from, HDB_INSTANCE_NAME* to) const
{
    // What steers a node's timing is among its fitter options; where it lies is not.
    for (const HDB_OPTION* option : std::vector(from->get_options()))
        if (acf_get_file_category(option->get_acf_type()) == ACF_CATEGORY_FITTER)
            to->duplicate_option(option);
}

bool TDC_ACCESSORIES::prepare_for_netlist_change(CMP_FACADE* facade)
{
    // The graph's nodes hold addresses of atoms and their outputs, so it has to go while those
    // still exist.
    delete_nodes_and_assignments();
    return finish_netlist_change(facade);
}

bool TDC_ACCESSORIES::finish_netlist_change(CMP_FACADE* facade)
{
    // Done even without a facade, which decides only the result.
    tdc_get_atom_netlist_taint_manager()->taint_whole_netlist();
    return facade != nullptr;
}

std::optional<int> TDC_ACCESSORIES::emulate_slack_computation(CMP_FACADE* facade)
{
    // The order matters: the build reads the delays that the inputs carry by then, and the facade
    // is followed only after a successful start. The default settings make the slack relative to a
    // period of 1000 ps.
    if (!TAPI_ROOT(facade, false).start(TAPI_INVOKE_POST_ROUTING, false, DAT_DEFAULT_MODEL, false) ||
        !build_timing_netlist(facade->get_chip_entry()->get_atom_netlist(), {}))
        return std::nullopt;
    perform_timing_analysis(false);
    print_critical_path_summary();
    // Read before the netlist is deleted, after which built_netlist() would fail. A timing netlist
    // that the caller had built earlier is gone too, and the build settings are left at their
    // defaults.
    const int figure_of_merit = get_figure_of_merit();
    delete_nodes_and_assignments();
    return figure_of_merit;
}

TDC_ACCESSORIES* tdc_get_accessories()
{
    // Made at the first call and shared by all callers, as are its settings and mode.
    static TDC_ACCESSORIES s_accessories;
    return &s_accessories;
}
