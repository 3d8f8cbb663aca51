/*
 * Builds small netlists of registers and tables and checks the slacks, ratios and paths that
 * timing graphs made from them give. An analysis fills in the slacks on a graph's edges, and
 * CDB_ILLEGAL_TSM_DELAY there marks an edge that was not analysed. Edges are found by the input
 * they lead into, because a graph has its own nodes and edges while the inputs belong to the
 * design. Several tests build two graphs from one design and compare them edge by edge.
 */
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/tapi_root.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_accessories.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

#include <memory>
#include <tuple>
#include <vector>

namespace {

// Register "a" reaches register "z" through two tables, and register "b" through one.
class Timing : public testing::Test {
protected:
    Timing()
    {
        CDB_ATOM_OTERM* clock = design.input_pin("clk").signal;
        CDB_ATOM_NODE* first = design.lut("first", {design.out(design.ff("a", nullptr, clock))});
        // "first" drives input A of "last" and "b" drives input B, so A lies on the longer path
        // and B on the shorter one. The tests pick their edges by these ports.
        last = design.lut("last", {design.out(first), design.out(design.ff("b", nullptr, clock))});
        design.ff("z", design.out(last), clock);
    }

    // The input must have an edge in this graph, because the result of the search is used without
    // a check for the end.
    static TDB_EDGE& edge_into(TDB_NETLIST& graph, const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
    {
        return *std::ranges::find(graph.edges(), atom->get_input_term_by_type(port), &TDB_EDGE::get_iterm);
    }

    // Each edge's setup slack, hold slack and ratio, in the order of the edges.
    static std::vector<std::tuple<int, int, float>> slacks_of(const TDB_NETLIST& graph)
    {
        std::vector<std::tuple<int, int, float>> slacks;
        for (const TDB_EDGE& edge : graph.edges())
            slacks.emplace_back(edge.get_wc_slack(), edge.get_hold_slack(), edge.get_slack_ratio());
        return slacks;
    }

    // The compile must be declared before the design, which takes its cap() while it is
    // constructed.
    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    CDB_ATOM_NODE* last;
};

} // namespace

TEST_F(Timing, SetupSlacksFollowTheLongestPathAndHoldSlacksTheShortest)
{
    TDB_NETLIST graph(*design.netlist(), 1000);
    graph.analyse_setup();
    graph.analyse_hold();

    // The longest path goes through both tables and takes 880, which leaves a slack of 1000 - 880
    // = 120. Through input B there is one table less: 580, and a slack of 420. An edge's ratio is
    // its distance from the worst slack as a share of the longest path: (420 - 120) / 880 = 300 /
    // 880 for B, and 0 on the critical path.
    EXPECT_EQ(graph.get_worst_slack(), 1000 - (200 + 300 + 300 + 80));
    EXPECT_EQ(edge_into(graph, last, DB_DATA_A).get_slack_ratio(), 0);
    EXPECT_EQ(edge_into(graph, last, DB_DATA_B).get_wc_slack(), 1000 - (200 + 300 + 80));
    EXPECT_FLOAT_EQ(edge_into(graph, last, DB_DATA_B).get_slack_ratio(), 300.0f / 880);
    // The shortest way into "z" starts at "b" and passes through one table, so the hold slack
    // counts a single table.
    EXPECT_EQ(edge_into(graph, design.find("z"), DB_DATA_IN).get_hold_slack(), 120 + 180 - 24);
    EXPECT_THAT(graph.get_critical_path(), testing::ElementsAre("a", "first", "last", "z"));
}

// One walk for both analyses leaves each edge's slacks and ratio and the worst slack as the two analyses one after the
// other do: on the design as it is, with a loop that is cut, and with a filter.
TEST_F(Timing, SetupAndHoldInOneWalkLeaveWhatTheTwoAnalysesLeave)
{
    enum class CHANGE { NONE, LOOP, FILTER };
    for (const CHANGE change : {CHANGE::NONE, CHANGE::LOOP, CHANGE::FILTER}) {
        // The loop stays in the design, so the round with the filter that follows runs on the
        // looped design too.
        if (change == CHANGE::LOOP)
            design.connect(design.out(last), design.find("first"), DB_DATA_B);
        TDB_NETLIST apart(*design.netlist(), 1000);
        TDB_NETLIST together(*design.netlist(), 1000);
        // A filter names nodes of its own graph, so it is built separately for each of the two.
        if (change == CHANGE::FILTER)
            for (TDB_NETLIST* graph : {&apart, &together})
                graph->set_analysis_filter({edge_into(*graph, last, DB_DATA_A).get_destination()}, true);
        apart.analyse_setup();
        apart.analyse_hold();
        together.analyse_setup_and_hold();

        // The ratios are compared exactly and not within a tolerance, so the single walk must
        // compute them in the same way.
        EXPECT_EQ(slacks_of(together), slacks_of(apart)) << static_cast<int>(change);
        EXPECT_EQ(together.get_worst_slack(), apart.get_worst_slack()) << static_cast<int>(change);
    }
}

// An analysis of both after a setup analysis leaves what it leaves on a graph analysed afresh: where nothing changed
// between them, from the setup analysis kept, and where a delay or the filter changed or the slacks were forgotten,
// from a new one.
TEST_F(Timing, SetupAndHoldAfterASetupAnalysisLeaveWhatAFreshAnalysisLeaves)
{
    enum class CHANGE { NONE, DELAY, SAME_DELAY, FILTER, FORGOTTEN };
    // Finds the edge in the graph it is given, so the same change can be made to both graphs.
    // SAME_DELAY sets the delay that the edge already has, which must give the same result whether
    // or not it counts as a change.
    const auto change_graph = [&](TDB_NETLIST& graph, CHANGE change) {
        TDB_EDGE& critical = edge_into(graph, last, DB_DATA_A);
        switch (change) {
        case CHANGE::NONE: break;
        case CHANGE::DELAY: critical.set_ic_delay({150, 120}); break;
        case CHANGE::SAME_DELAY: critical.set_ic_delay(critical.get_ic_delay()); break;
        case CHANGE::FILTER: graph.set_analysis_filter({critical.get_destination()}, false); break;
        case CHANGE::FORGOTTEN: graph.forget_analysis(); break;
        }
    };
    for (const CHANGE change : {CHANGE::NONE, CHANGE::DELAY, CHANGE::SAME_DELAY, CHANGE::FILTER, CHANGE::FORGOTTEN}) {
        TDB_NETLIST analysed(*design.netlist(), 1000);
        TDB_NETLIST fresh(*design.netlist(), 1000);
        analysed.analyse_setup();
        // One graph is changed after its setup analysis and the other before any. Slacks kept
        // wrongly from the first analysis would make them differ.
        change_graph(analysed, change);
        change_graph(fresh, change);
        analysed.analyse_setup_and_hold();
        fresh.analyse_setup_and_hold();

        EXPECT_EQ(slacks_of(analysed), slacks_of(fresh)) << static_cast<int>(change);
        EXPECT_EQ(analysed.get_worst_slack(), fresh.get_worst_slack()) << static_cast<int>(change);
    }
}

// A graph made for a builder that sets every delay itself has the edges of one that takes the inputs' delays, in
// their order and between the same nodes, each without a delay.
TEST_F(Timing, AGraphMadeWithoutDelaysHasTheSameEdgesEachWithoutADelay)
{
    // The inputs need a delay other than 0. Otherwise a graph that takes their delays would look
    // the same as one that leaves them out.
    constexpr int k_carried_delay = 250;
    for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
        for (CDB_ATOM_ITERM* input : atom->iterms())
            input->set_delay(k_carried_delay);
    TDB_NETLIST carried(*design.netlist(), 1000);
    const std::unique_ptr<TDB_NETLIST> without =
        TDC_ACCESSORIES::make_timing_netlist_without_delays(*design.netlist(), TDC_BUILD_SETTINGS{});

    // Nodes are compared by index, because each graph has its own node objects. The inputs can be
    // compared by address, as both graphs come from the same design.
    const auto edges_of = [](const TDB_NETLIST& graph) {
        std::vector<std::tuple<const CDB_ATOM_ITERM*, int, int>> edges;
        for (const TDB_EDGE& edge : graph.edges())
            edges.emplace_back(edge.get_iterm(), edge.get_source()->get_index(), edge.get_destination()->get_index());
        return edges;
    };
    // Two empty lists would be equal as well and would prove nothing.
    ASSERT_FALSE(carried.edges().empty());
    EXPECT_EQ(edges_of(*without), edges_of(carried));
    for (const TDB_EDGE& edge : carried.edges())
        EXPECT_EQ(edge.get_ic_delay().get_delay(), k_carried_delay);
    for (const TDB_EDGE& edge : without->edges())
        EXPECT_EQ(edge.get_ic_delay().get_delay(), 0);
    // No period is passed to this graph; it takes the default of the settings.
    EXPECT_EQ(without->get_clock_period(), TDC_BUILD_SETTINGS{}.default_clock_period);
}

TEST_F(Timing, ACombinationalLoopIsCutAndEveryEdgeStillGetsASlack)
{
    // "last" now feeds "first", which feeds "last" again. Without a cut, neither table could be
    // finished before the other in a walk along the edges.
    design.connect(design.out(last), design.find("first"), DB_DATA_B);
    TDB_NETLIST graph(*design.netlist(), 1000);
    graph.analyse_setup();

    for (const TDB_EDGE& edge : graph.edges()) {
        EXPECT_NE(edge.get_wc_slack(), CDB_ILLEGAL_TSM_DELAY);
        EXPECT_GE(edge.get_slack_ratio(), 0);
    }
}

TEST_F(Timing, EachModelKeepsItsOwnWireDelaysAndRoutingOverridesTheEstimate)
{
    CDB_ATOM_ITERM* input = last->get_input_term_by_type(DB_DATA_A);
    design.route(input, {{CDB_RE_DKN_LAB_LINE_ENUM}, {CDB_RE_DKN_LAB_LINE_ENUM}});
    TAPI_ROOT annotator(compile.facade(), false);

    ASSERT_TRUE(annotator.start(TAPI_INVOKE_POST_SYNTHESIS, false, DAT_DEFAULT_MODEL, false));
    EXPECT_EQ(input->get_delay(), 210);
    ASSERT_TRUE(annotator.start(TAPI_INVOKE_POST_ROUTING, false, DAT_FAST_MODEL, false));
    EXPECT_EQ(input->get_delay(), 90);
    // After the commit for all models the input shows 210 again, so the start for the fast model
    // kept its 90 apart and did not overwrite the first value.
    tapi_get_db_manager()->commit(DAT_ALL_MODELS);
    EXPECT_EQ(input->get_delay(), 210);
    // A start works on one model at a time, so asking for all of them at once is refused.
    EXPECT_FALSE(annotator.start(TAPI_INVOKE_POST_ROUTING, false, DAT_ALL_MODELS, false));
}

TEST_F(Timing, AnEdgeListGrowsToTheWholePathsThroughItsEdges)
{
    CDB_ATOM_OTERM* clock = design.find("a")->get_input_term_by_type(DB_CLOCK)->get_source();
    // A second path from "c" through "apart" to "w", which shares nothing but the clock with the
    // first. None of its edges may turn up in the results.
    design.ff("w", design.out(design.lut("apart", {design.out(design.ff("c", nullptr, clock))})), clock);
    TDB_NETLIST graph(*design.netlist(), 1000);
    const auto into = [&](const char* atom, DB_INPUT_PORT_TYPE port) {
        return &edge_into(graph, design.find(atom), port);
    };
    struct CASE {
        std::vector<TDB_EDGE*> given;
        std::vector<TDB_EDGE*> expected;
    };
    // A list grows forwards and backwards from its edges. From input B of "last" it gains the edge
    // into "z" but not input A, which no path through B uses. From the edge into "z" it gains
    // everything that leads there. An empty list stays empty.
    const std::vector<CASE> cases = {
        {{into("last", DB_DATA_B)}, {into("last", DB_DATA_B), into("z", DB_DATA_IN)}},
        {{into("first", DB_DATA_A)}, {into("first", DB_DATA_A), into("last", DB_DATA_A), into("z", DB_DATA_IN)}},
        {{into("z", DB_DATA_IN), into("last", DB_DATA_A)},
         {into("z", DB_DATA_IN), into("last", DB_DATA_A), into("last", DB_DATA_B), into("first", DB_DATA_A)}},
        {{}, {}},
    };
    for (const CASE& c : cases) {
        std::vector<TDB_EDGE*> edges = c.given;
        tdc_get_accessories()->collect_timing_paths(edges);
        EXPECT_THAT(edges, testing::UnorderedElementsAreArray(c.expected));
        // Edges that are added go behind the given ones, which keep their order.
        EXPECT_TRUE(std::equal(c.given.begin(), c.given.end(), edges.begin())) << "the given edges come first";
    }
    EXPECT_FALSE(tdc_get_accessories()->get_is_sta_mode());
}

TEST_F(Timing, AFilterLeavesTheEdgesIntoTheOtherNodesWithoutSlack)
{
    TDB_NETLIST graph(*design.netlist(), 1000);
    const TDB_NODE* into_last = edge_into(graph, last, DB_DATA_A).get_destination();
    for (const bool include : {true, false}) {
        // The second round uses the same graph, so the new filter must replace the old one and the
        // slacks of the first round must be wiped where they no longer apply.
        graph.set_analysis_filter({into_last}, include);
        graph.analyse_setup();
        graph.analyse_hold();
        for (const TDB_EDGE& edge : graph.edges()) {
            // With include set, the edges into "last" are the ones analysed; without it, all the
            // others are. Comparing the two truth values covers both cases.
            const bool analysed = (edge.get_destination() == into_last) == include;
            EXPECT_EQ(graph.is_analysed(*edge.get_destination()), analysed);
            EXPECT_EQ(edge.get_wc_slack() != CDB_ILLEGAL_TSM_DELAY, analysed);
            EXPECT_EQ(edge.get_hold_slack() != CDB_ILLEGAL_TSM_DELAY, analysed);
        }
    }
}

TEST(TimingGraph, AnOutputOfAnotherNetlistsAtomIsNoDriverThoughAnAtomWithoutOutputsHereHasItsId)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* elsewhere = design.lut("elsewhere");
    CDB_ATOM_NODE* twin = CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM).release();
    // Makes the next id that is handed out the one "elsewhere" already has, and the twin then
    // takes it. From here on, an id alone does not tell the two atoms apart.
    CDB_ATOM_NODE::reset_next_id(elsewhere->get_id());
    twin->reset_id();
    design.netlist()->add_node(twin);
    // The connection is made while both atoms are in the design. Moving "elsewhere" to the other
    // netlist then leaves the twin's input with a source outside its own netlist.
    design.connect(design.out(elsewhere), twin, DB_DATA_IN);
    CDB_ATOM_NETLIST other;
    other.add_node(design.netlist()->take_node(elsewhere));

    // The twin, the netlist's last atom, has no outputs, and its input's source lies in the other netlist.
    const TDB_NETLIST graph(*design.netlist(), 1000);
    // A search by id alone would take the twin for the driver of its own input, although it has no
    // output to drive with. The graph must have neither node nor edge.
    EXPECT_TRUE(graph.nodes().empty());
    EXPECT_TRUE(graph.edges().empty());
}
