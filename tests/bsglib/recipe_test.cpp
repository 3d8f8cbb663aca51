/*
 * Records netlist edits as operations in recipes, commits them and checks the resulting nets and
 * connection types. Recording leaves the netlist as it is; a commit applies the pending recipes
 * together, taking operations by kind and not in the order of recording. That order decides the
 * results, because a later kind sees the ports and nets that earlier kinds have left. Impossible
 * operations are refused either when they are constructed or when they are committed.
 */
#include "bsglib/netlist_fixture.h"
#include "comp/bsg/bsg_recipe_export.h"

namespace {

class Recipes : public NETLIST_FIXTURE {
protected:
    // Adds one recipe to the netlist.
    BSG_RECIPE* record(const auto&... ops)
    {
        // The netlist's recipe vector takes ownership; the returned pointer is for adding to the
        // recipe or printing it before a commit.
        BSG_RECIPE* recipe = netlist.get_recipe_vector()->add_recipe(std::make_unique<BSG_RECIPE>());
        (recipe->add_operation(ops), ...);
        return recipe;
    }

    // Applies what earlier record() calls have left pending along with the new recipe.
    void commit(const auto&... ops)
    {
        record(ops...);
        netlist.commit_recipes_to_netlist();
    }
};

} // namespace

TEST_F(Recipes, ApplyByKindAcrossRecipes)
{
    BSG_PORT* logical = port_on("n", "atom", "d");
    BSG_PORT* spare = port_on("lonely", "atom", "e");
    BSG_PORT* physical = port("block", "d");
    BSG_PORT* joined = port("block", "j");
    BSG_PORT* open = port("block", "o");

    // The deletion is recorded first but has to come after the mapping and the disconnect, since a
    // node whose ports still have nets cannot be deleted.
    record(BSG_DELETE_NODE_OP(logical->get_node()), BSG_INVERT_PORT_OP(open), BSG_INVERT_PORT_OP(physical));
    record(BSG_TIE_OFF_UNCONNECTED_PORT_OP(joined, VCC), BSG_TIE_OFF_UNCONNECTED_PORT_OP(open, VCC));
    commit(BSG_CHANGE_NODE_TYPE_OP(open->get_node(), "PLL"), BSG_CREATE_NET_OP({joined, physical}),
           BSG_SIMPLE_PORT_MAP_OP(logical, physical), BSG_DISCONNECT_END_POINT_OP(spare));

    EXPECT_EQ(netlist.lookup_node("atom"), nullptr);
    // The mapping gives net n to block:d, and the create-net operation then finds that net and
    // adds block:j to it instead of making a new one. Net "lonely" is gone because the disconnect
    // emptied it.
    EXPECT_EQ(nets(), "n(block:d[0] block:j[0])");
    EXPECT_EQ(open->get_node()->get_node_type(), "PLL");
    EXPECT_EQ(physical->get_connection_type(), INVERTED_SIGNAL);
    // The tie-off recorded for this port had no effect, as the port already had a net when its
    // turn came.
    EXPECT_EQ(joined->get_connection_type(), SIGNAL);
    // The tie-off comes first and sets VCC; the inversion then turns it into GND.
    EXPECT_EQ(open->get_connection_type(), GND);

    // The first commit's recipes are gone.
    commit(BSG_INVERT_PORT_OP(open), BSG_INVERT_PORT_OP(physical));
    EXPECT_EQ(open->get_connection_type(), VCC);
    EXPECT_EQ(physical->get_connection_type(), SIGNAL);
}

TEST_F(Recipes, SeveralLogicalPortsShareAPhysicalOne)
{
    BSG_PORT* clock = port("block", "clk");
    BSG_PORT* pad = port("block", "pad");
    pin_on("out", "io", INOUT)->set_bidir_net("in");
    // Both source ports are on n, so they may share the physical clock port. Their places on the
    // net are taken by that one port.
    commit(BSG_SIMPLE_PORT_MAP_OP(port_on("n", "a", "clk"), clock),
           BSG_SIMPLE_PORT_MAP_OP(port_on("n", "b", "clk"), clock));
    // The two source ports are on different nets, but both nets lead to the pin io, one through
    // each of its sides. This is enough for them to share the pad; the physical port ends up on
    // "out".
    record(BSG_PIN_PORT_MAP_OP(port_on("out", "obuf", "o"), pad));
    commit(BSG_PIN_PORT_MAP_OP(port_on("in", "ibuf", "i"), pad));
    EXPECT_EQ(nets(), "in(PIN:io[0]) n(block:clk[0]) out(PIN:io[0] block:pad[0])");

    // An empty argument with a width of 30 stands for the thirty spaces that the message has in
    // that place.
    EXPECT_BSG_ERROR(
        commit(BSG_SIMPLE_PORT_MAP_OP(port_on("other", "c", "clk"), clock)),
        fmt::format("one physical port.{0:30}However physical port block:clk[0] does not share the same{0:30}net as",
                    ""));
    pin_on("other", "io2", INPUT);
    EXPECT_BSG_ERROR(
        commit(BSG_PIN_PORT_MAP_OP(port_on("other", "c", "i"), pad)),
        fmt::format("one physical port.{:26}However physical port block:pad[0] is not mapped to the same pin", ""));
}

TEST_F(Recipes, EdgeMapOnATwoPointNetReplacesOrDeletesIt)
{
    BSG_PORT* physical = port("p", "q");
    record(BSG_EDGE_PORT_MAP_OP(port_on("a", "s", "qa"), port_on("a", "x", "d"), physical));
    commit(BSG_EDGE_PORT_MAP_OP(port_on("b", "s", "qb"), port_on("b", "y", "d"), physical));
    // Net a has two points, so the physical port simply takes the place of s:qa. In the second
    // operation the physical port already has net a: y:d moves there, and b, left with nothing but
    // its source, is deleted.
    EXPECT_EQ(nets(), "a(p:q[0] x:d[0] y:d[0])");
}

TEST_F(Recipes, EdgeMapSplitsAWiderNet)
{
    BSG_PORT* src = port_on("a", "s", "q");
    port_on("a", "z", "d");
    BSG_PORT* first = port("p", "q", NO_CONNECT, 0);
    // Net a has three points: s:q, z:d and x:d. The new port keeps a together with x:d, while the
    // source and the remaining z:d move to a new net that records its origin in the property
    // "split_net".
    commit(BSG_EDGE_PORT_MAP_OP(src, port_on("a", "x", "d"), first));
    EXPECT_EQ(nets(), "a(p:q[0] x:d[0]) a_split_0(s:q[0] z:d[0])");
    EXPECT_EQ(src->get_net()->get_properties()->get_string("split_net"), "a");

    // A later split derives its name from the same base; a new port that has a net needs no split.
    record(BSG_EDGE_PORT_MAP_OP(src, port_on("a_split_0", "y", "d"), port("p", "q", NO_CONNECT, 1)));
    commit(BSG_EDGE_PORT_MAP_OP(src, port_on("a_split_0", "w", "d"), first));
    // At first a_split_0 holds s:q, z:d, y:d and w:d. The first operation leaves y:d there with
    // p:q[1] and moves the rest to a_split_1, named after "a" and not after "a_split_0". The
    // second finds p:q[0] already on a and just moves w:d over.
    EXPECT_EQ(nets(), "a(p:q[0] w:d[0] x:d[0]) a_split_0(p:q[1] y:d[0]) a_split_1(s:q[0] z:d[0])");
}

TEST_F(Recipes, ASplitNameFreedDuringTheCommitIsUsedAgain)
{
    BSG_PORT* src = port_on("a", "s", "q");
    BSG_PORT* second = port_on("a", "y", "d");
    BSG_PORT* physical = port("p", "q");
    BSG_PORT* first = port_on("a", "x", "d");
    BSG_PORT* last = port("r", "q");
    // The operations look up nets when they are applied, not when they are recorded: y:d starts on
    // a, is on a_split_0 for the second operation and back on a for the third. That last split
    // takes p:q and x:d away from a, and a_split_0 is free again by then.
    commit(BSG_EDGE_PORT_MAP_OP(src, first, physical),  // makes a_split_0
           BSG_EDGE_PORT_MAP_OP(src, second, physical), // deletes it
           BSG_EDGE_PORT_MAP_OP(physical, second, last));
    EXPECT_EQ(nets(), "a(r:q[0] y:d[0]) a_split_0(p:q[0] x:d[0])");
}

TEST_F(Recipes, NewNetsSkipTakenNamesAndOutliveTheCommit)
{
    netlist.create_net("net_0");
    commit(BSG_CREATE_NET_OP({port("u", "a"), port("v", "a")}), BSG_CREATE_NET_OP({port("u", "b")}));
    // The name net_0 is taken, so numbering goes on with net_1. A net with a single end point is
    // kept as well.
    EXPECT_EQ(nets(), "net_0() net_1(u:a[0] v:a[0]) net_2(u:b[0])");
}

TEST_F(Recipes, RefuseWhatCannotBeDone)
{
    BSG_PORT* open = port("u", "open");
    BSG_PORT* alone = port_on("a", "u", "alone");
    BSG_PORT* left = port_on("b", "u", "left");
    BSG_PORT* right = port_on("b", "v", "right");

    // These three fail in the constructor of the operation, before there is anything to commit.
    EXPECT_BSG_ERROR(BSG_SIMPLE_PORT_MAP_OP(open, nullptr), "m_new_port");
    EXPECT_BSG_ERROR(BSG_PIN_PORT_MAP_OP(alone, open), "unexpected number of end point on port u:alone[0]");
    EXPECT_BSG_ERROR(BSG_PIN_PORT_MAP_OP(left, open), "Source port u:left[0] has no connection to a pin");
    // Each error must come from the commit on its own line, so a refused commit may not leave its
    // recipe pending: this mapping would otherwise fail again in the next commit, ahead of the
    // disconnect.
    EXPECT_BSG_ERROR(commit(BSG_SIMPLE_PORT_MAP_OP(open, left)), "Source port u:open[0] has no connection to a net");
    EXPECT_BSG_ERROR(commit(BSG_DISCONNECT_END_POINT_OP(open)), "Source port u:open[0] is not connected to a net");
    // The net of u:alone has one end point, and an edge needs a source and a destination.
    EXPECT_BSG_ERROR(commit(BSG_EDGE_PORT_MAP_OP(alone, left, open)), "src_net->get_connections().size() >= 2");
    EXPECT_BSG_ERROR(commit(BSG_EDGE_PORT_MAP_OP(left, right, right)), "op.get_new_port()->get_net() != src_net");
    EXPECT_BSG_ERROR(commit(BSG_DELETE_NODE_OP(open->get_node())),
                     "Node u cannot be deleted because it has 2 connections");
    // Ports without a net are accepted and the first net found is used, here a from u:alone;
    // u:left is on b, which conflicts.
    EXPECT_BSG_ERROR(commit(BSG_CREATE_NET_OP({open, alone, left})), "Conflicting net on u:left[0]");
    EXPECT_BSG_ERROR(commit(BSG_TIE_OFF_UNCONNECTED_PORT_OP(open, HI_Z)), "op.get_tie_off_setting() == BSG_PORT::VCC");
    EXPECT_BSG_ERROR(commit(BSG_TIE_OFF_UNCONNECTED_PORT_OP(port("u", "q", NO_CONNECT, 0, OUTPUT), GND)),
                     "!= BSG_END_POINT::OUTPUT");
    // The port claims to be a SIGNAL but has no net, so there is nothing to invert. An open port
    // is refused as well, by the check below.
    EXPECT_BSG_ERROR(commit(BSG_INVERT_PORT_OP(port("u", "s", SIGNAL))), "op.get_dst_port()->get_net() != NULL");
    EXPECT_BSG_ERROR(commit(BSG_INVERT_PORT_OP(open)),
                     "port connection type(no_connect) on port u:open[0] is not compatible");
}

TEST_F(Recipes, PrintInApplicationOrder)
{
    BSG_NODE* u = node("u", "OLD");
    BSG_PORT* a = port_on("n", "u", "a");
    BSG_PORT* b = port("v", "b", NO_CONNECT, 3);
    BSG_PIN* pin = pin_on("n", "p", INPUT, 5);

    BSG_RECIPE* recipe = record(BSG_CHANGE_NODE_TYPE_OP(u, "NEW"), BSG_INVERT_PORT_OP(b), BSG_DELETE_NODE_OP(u));
    // The second recipe's operations are appended to the first's. Within a kind they keep that
    // order, which is why the inversion of v:b[3] is printed before that of u:a[0]. Nothing is
    // committed, so the operations need not make sense together.
    recipe->add_recipe(*record(BSG_INVERT_PORT_OP(a), BSG_TIE_OFF_UNCONNECTED_PORT_OP(b, GND),
                               BSG_CREATE_NET_OP({b, pin}), BSG_PIN_PORT_MAP_OP(a, b), BSG_DISCONNECT_END_POINT_OP(pin),
                               BSG_SIMPLE_PORT_MAP_OP(a, b), BSG_EDGE_PORT_MAP_OP(a, b, a)));
    EXPECT_EQ(recipe->to_string(), "EDGE_PORT_MAP_OP u:a[0], v:b[3] --> u:a[0]\n"
                                   "SIMPLE_PORT_MAP u:a[0] --> v:b[3]\n"
                                   "DISCONNECT_OP PIN:p[5]\n"
                                   "PIN_PORT_MAP u:a[0] --> v:b[3]\n"
                                   "DELETE_NODE_OP OLD:u\n"
                                   "CREATE_NET_OP v:b[3] PIN:p[5] \n"
                                   "TIE_OFF_OP v:b[3] gnd\n"
                                   "INVERT_PORT_OP v:b[3]\n"
                                   "INVERT_PORT_OP u:a[0]\n"
                                   "CHANGE_NODE_TYPE_OP OLD:u --> NEW\n");
}
