#include "support/base/test_support.h"
#include "support/netlist/test_netlist.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

struct STRICT_RULES : CDB_RE_NETLIST_VALIDATOR_INTERFACE {
    static constexpr std::uint32_t k_unreachable = 666;

    bool requires_complete_routing() const override { return true; }
    bool requires_driven_elements() const override { return true; }
    bool is_connection_legal(const CDB_RE_NODE*, const CDB_RE_NODE* to) const override
    {
        return to->get_global_id() != k_unreachable;
    }
    bool allows_antennas() const override { return false; }
    bool requires_unique_global_ids() const override { return true; }
    int get_max_fanout(const CDB_RE_NODE*) const override { return max_fanout; }

    int max_fanout = 2;
};

// "a" drives both inputs of "b" through wire 10.
struct ROUTED_DESIGN : TEST_NETLIST {
    CDB_ATOM_NODE* a = lut("a");
    CDB_ATOM_NODE* b = lut("b", {out(a), out(a)});
    CDB_RE_NODE* wire = route(b->iterms()[0], {{CDB_RE_WIRE_ENUM, 10}})[0];

    ROUTED_DESIGN()
    {
        place(a, 1);
        place(b, 2);
        route(b->iterms()[1], {{CDB_RE_WIRE_ENUM, 10}});
    }
    CDB_ATOM_ITERM* third_input() const { return connect(out(a), b, DB_DATA_C); }
};

// Rules that the check may hand to threads: each copy for a thread counts itself, and cannot tell the connections into
// one element, which the rules themselves can.
struct SHAREABLE_RULES : STRICT_RULES {
    bool is_connection_legal(const CDB_RE_NODE* from, const CDB_RE_NODE* to) const override
    {
        return !(is_for_thread && to->get_global_id() == untold) && STRICT_RULES::is_connection_legal(from, to);
    }
    std::unique_ptr<const CDB_RE_NETLIST_VALIDATOR_INTERFACE> make_validator_for_thread() const override
    {
        ++*made_for_threads;
        auto rules = std::make_unique<SHAREABLE_RULES>(*this);
        rules->is_for_thread = true;
        return rules;
    }

    std::uint32_t untold = CDB_NO_LOCATION;
    bool is_for_thread = false;
    std::shared_ptr<std::atomic<int>> made_for_threads = std::make_shared<std::atomic<int>>(0);
};

// A chain of look-up tables, each driving the next through a wire of its own: enough nodes that the check takes the
// elements in halves side by side.
struct LONG_CHAIN : TEST_NETLIST {
    static constexpr int k_length = 5'000;
    static constexpr std::uint32_t k_first_wire = 100'000;
    static constexpr std::uint32_t k_first_site = 200'000;
    std::vector<CDB_ATOM_NODE*> luts{lut("l0")};

    LONG_CHAIN()
    {
        place(luts[0], k_first_site);
        for (int i = 1; i < k_length; ++i) {
            luts.push_back(lut("l" + std::to_string(i), {out(luts.back())}));
            place(luts.back(), k_first_site + static_cast<std::uint32_t>(i));
            route(luts.back()->iterms()[0], {{CDB_RE_WIRE_ENUM, k_first_wire + static_cast<std::uint32_t>(i)}});
        }
    }
};

} // namespace

TEST(Routing, ValidationNamesTheFirstFault)
{
    const struct {
        void (*spoil)(ROUTED_DESIGN&);
        const char* reason;
    } cases[] = {
        {[](ROUTED_DESIGN&) {}, ""},
        {[](ROUTED_DESIGN& d) { d.third_input(); }, "input datac[0] of atom \"b\" is not routed"},
        {[](ROUTED_DESIGN& d) { d.routing()->get_or_create_term(d.third_input()); },
         "input datac[0] of atom \"b\" is not routed"},
        {[](ROUTED_DESIGN& d) { d.b->iterms()[0]->get_equivalent_re_iterm()->remove_fanin(); },
         "input dataa[0] of atom \"b\" is not routed"},
        {[](ROUTED_DESIGN& d) {
             d.route(d.third_input(), {{CDB_RE_WIRE_ENUM, 10}});
         },
         "drives 3 inputs"},
        {[](ROUTED_DESIGN& d) {
             d.route(d.third_input(), {{CDB_RE_LEIM_ENUM, 10}});
         },
         "10 of type LEIM is used twice"},
        {[](ROUTED_DESIGN& d) {
             d.route(d.third_input(), {{CDB_RE_WIRE_ENUM, 666}});
         },
         "\"a\" cannot drive"},
        {[](ROUTED_DESIGN& d) { d.routing()->add_element(CDB_RE_WIRE_ENUM, 11, nullptr); }, "drives nothing"},
        // Connections into atoms are checked a few later than they are reached, but still before what follows them.
        {[](ROUTED_DESIGN& d) {
             ROUTED_DESIGN::place(d.b, STRICT_RULES::k_unreachable);
             d.routing()->add_element(CDB_RE_WIRE_ENUM, 11, nullptr);
         },
         "element 10 of type WIRE cannot drive the atom \"b\""},
        {[](ROUTED_DESIGN& d) {
             ROUTED_DESIGN::place(d.b, STRICT_RULES::k_unreachable);
             CDB_RE_NODE* later = d.routing()->add_element(CDB_RE_WIRE_ENUM, 20, nullptr);
             d.routing()->add_element(CDB_RE_WIRE_ENUM, 666, later->get_single_oterm());
         },
         "element 10 of type WIRE cannot drive the atom \"b\""},
        {[](ROUTED_DESIGN& d) { d.b->iterms()[0]->insert_fanin(d.out(d.b)); }, "which is not its source"},
        {[](ROUTED_DESIGN& d) { d.b->destroy_term(d.b->iterms()[1]); }, "ends at an atom that no longer exists"},
        // The wire reaches the input with the wrong source first.
        {[](ROUTED_DESIGN& d) {
             d.b->iterms()[0]->insert_fanin(d.out(d.b));
             d.b->destroy_term(d.b->iterms()[1]);
         },
         "which is not its source"},
        {[](ROUTED_DESIGN& d) { d.wire->get_single_iterm()->remove_fanin(); }, "No atom drives"},
        {[](ROUTED_DESIGN& d) { d.routing()->delete_nodes(cdb_re_get_net_elements(d.out(d.a))); }, "is not routed"},
        // A constant input routed from a tied element is reached by no walk, but needs no route.
        {[](ROUTED_DESIGN& d) {
             CDB_ATOM_ITERM* constant = d.third_input();
             constant->set_vcc();
             CDB_RE_NODE* tied = d.routing()->add_element(CDB_RE_WIRE_ENUM, 12, nullptr);
             tied->get_single_iterm()->set_vcc();
             d.routing()->connect(tied->get_single_oterm(), constant);
         },
         ""},
        // Nor an input whose source has no place.
        {[](ROUTED_DESIGN& d) { d.connect(d.out(d.lut("c")), d.b, DB_DATA_C); }, ""},
    };
    for (const auto& c : cases) {
        ROUTED_DESIGN design;
        c.spoil(design);
        const STRICT_RULES rules;
        std::string reason;
        EXPECT_EQ(cdb_re_validate_re_netlist(design.routing(), &rules, &reason), *c.reason == '\0');
        EXPECT_THAT(reason, testing::HasSubstr(c.reason));
    }
}

// The halves of a large routing find the faults that the whole check finds, a global id used in both halves too, and a
// connection that a copy for a thread cannot tell is asked of the rules themselves.
TEST(Routing, ALargeRoutingIsCheckedInHalvesThatFindEveryFault)
{
    const struct {
        const char* name;
        void (*spoil)(LONG_CHAIN&, SHAREABLE_RULES&);
        const char* reason;
    } cases[] = {
        {"legal", [](LONG_CHAIN&, SHAREABLE_RULES&) {}, ""},
        {"untold in the second half",
         [](LONG_CHAIN&, SHAREABLE_RULES& rules) { rules.untold = LONG_CHAIN::k_first_wire + 4'000; }, ""},
        {"an id of the first half used in the second",
         [](LONG_CHAIN& d, SHAREABLE_RULES&) {
             d.route(d.connect(d.out(d.luts[4'000]), d.luts[4'001], DB_DATA_B),
                     {{CDB_RE_WIRE_ENUM, LONG_CHAIN::k_first_wire + 1}});
         },
         "routing element 100001 of type WIRE is used twice"},
        // The nets are walked from the two halves of the atoms side by side too.
        {"an input of the first half not routed",
         [](LONG_CHAIN& d, SHAREABLE_RULES&) {
             d.routing()->delete_nodes(cdb_re_get_net_elements(d.out(d.luts[999])));
         },
         "input dataa[0] of atom \"l1000\" is not routed"},
        {"an input of the second half not routed",
         [](LONG_CHAIN& d, SHAREABLE_RULES&) {
             d.routing()->delete_nodes(cdb_re_get_net_elements(d.out(d.luts[3'999])));
         },
         "input dataa[0] of atom \"l4000\" is not routed"},
        {"an input of the second half routed from another atom",
         [](LONG_CHAIN& d, SHAREABLE_RULES&) { d.luts[4'000]->iterms()[0]->insert_fanin(d.out(d.luts[4'000])); },
         "which is not its source"},
        {"an illegal connection in the second half",
         [](LONG_CHAIN& d, SHAREABLE_RULES&) {
             d.route(d.connect(d.out(d.luts[4'000]), d.luts[4'001], DB_DATA_B),
                     {{CDB_RE_WIRE_ENUM, STRICT_RULES::k_unreachable}});
         },
         "cannot drive the routing element 666 of type WIRE"},
    };
    for (const auto& c : cases) {
        LONG_CHAIN design;
        SHAREABLE_RULES rules;
        c.spoil(design, rules);
        std::string reason;
        EXPECT_EQ(cdb_re_validate_re_netlist(design.routing(), &rules, &reason), *c.reason == '\0') << c.name;
        EXPECT_THAT(reason, testing::HasSubstr(c.reason)) << c.name;
        EXPECT_EQ(*rules.made_for_threads, 2) << c.name;
    }
}

// The smallest limit still holds an element to one input.
TEST(Routing, AnElementLimitedToOneInputIsCaughtDrivingTwo)
{
    const ROUTED_DESIGN design;
    STRICT_RULES rules;
    rules.max_fanout = 1;
    std::string reason;
    EXPECT_FALSE(cdb_re_validate_re_netlist(design.routing(), &rules, &reason));
    EXPECT_THAT(reason, testing::HasSubstr("element 10 of type WIRE drives 2 inputs, but can drive only 1"));
}

TEST(Routing, ClearingItFreesTheAtoms)
{
    ROUTED_DESIGN design;
    EXPECT_EQ(design.wire->get_source_node(), design.a->get_routing_element());
    EXPECT_EQ(design.a->get_routing_element()->get_global_id(), 1u);

    design.routing()->clear_all_data();
    EXPECT_TRUE(design.chip()->is_re_netlist_empty());
    EXPECT_EQ(design.a->get_routing_element(), nullptr);
    EXPECT_EQ(design.b->iterms()[0]->get_equivalent_re_iterm(), nullptr);
}

// The routing node of an atom knows the atom's terminal of each of its own, and the atom's terminals find theirs
// through it: a terminal destroyed alone, and then the whole atom, leave the routing with no link to either.
TEST(Routing, TheRoutingOfAnAtomOutlivesItsTerminals)
{
    ROUTED_DESIGN design;
    CDB_ATOM_ITERM* third = design.third_input();
    design.routing()->connect(design.wire->get_single_oterm(), third);
    CDB_RE_NODE* node = design.b->get_routing_element();
    const std::vector<CDB_RE_OBJECT*> inputs(node->iterms().begin(), node->iterms().end());
    ASSERT_EQ(inputs.size(), 3u);
    for (std::size_t at = 0; at < inputs.size(); ++at) {
        EXPECT_EQ(design.b->iterms()[at]->get_equivalent_re_iterm(), inputs[at]);
        EXPECT_EQ(inputs[at]->get_equivalent_atom_iterm(), design.b->iterms()[at]);
    }
    EXPECT_EQ(design.b->oterms()[0]->get_equivalent_re_oterm(), nullptr);

    design.b->destroy_term(design.b->iterms()[0]);
    EXPECT_EQ(inputs[0]->get_equivalent_atom_iterm(), nullptr);
    EXPECT_EQ(inputs[0]->get_index(), 0);
    EXPECT_EQ(inputs[2]->get_equivalent_atom_iterm(), third);
    EXPECT_EQ(third->get_equivalent_re_iterm(), inputs[2]);

    CDB_ATOM_NODE::delete_node(design.b);
    EXPECT_EQ(node->get_atom(), nullptr);
    for (const CDB_RE_OBJECT* input : inputs) {
        EXPECT_EQ(input->get_equivalent_atom_iterm(), nullptr);
        EXPECT_EQ(input->get_my_node(), node);
    }
    EXPECT_EQ(inputs[1]->get_source_node(), design.wire);
}

// The nodes are renumbered as they leave and come back, so the check still finds every routed input.
TEST(Routing, NodesMovedAwayAndBackAreStillFound)
{
    ROUTED_DESIGN design;
    const STRICT_RULES rules;
    CDB_RE_NETLIST elsewhere;
    const std::vector<CDB_RE_NODE*> moved = {design.wire, design.a->get_routing_element()};
    elsewhere.take_nodes(*design.routing(), moved);
    std::string reason;
    EXPECT_FALSE(cdb_re_validate_re_netlist(design.routing(), &rules, &reason));
    EXPECT_THAT(reason, testing::HasSubstr("is not routed"));

    design.routing()->take_nodes(elsewhere, moved);
    EXPECT_TRUE(cdb_re_validate_re_netlist(design.routing(), &rules, &reason)) << reason;
    EXPECT_EQ(design.routing()->nodes()[design.routing()->size() - 1], design.a->get_routing_element());

    // The routing still reaches the inputs of a node that has left, but they are not the netlist's.
    CDB_RE_NODE* driven = design.b->get_routing_element();
    elsewhere.take_nodes(*design.routing(), {driven});
    EXPECT_FALSE(cdb_re_validate_re_netlist(design.routing(), &rules, &reason));
    EXPECT_THAT(reason, testing::HasSubstr("input dataa[0] of atom \"b\" is not routed"));
    design.routing()->take_nodes(elsewhere, {driven});
    EXPECT_TRUE(cdb_re_validate_re_netlist(design.routing(), &rules, &reason)) << reason;
}

// Inputs are numbered in the order of the nodes and of their inputs; an element added since answers none.
TEST(Routing, InputsAreNumberedInTheOrderOfTheNodes)
{
    ROUTED_DESIGN design;
    const CDB_RE_NETLIST& routing = *design.routing();
    const CDB_RE_INPUT_NUMBERING numbering(routing);
    int expected = 0;
    for (const CDB_RE_NODE* node : routing.nodes())
        for (const CDB_RE_OBJECT* input : node->iterms())
            EXPECT_EQ(numbering.number_of(input), expected++);
    EXPECT_EQ(numbering.size(), expected);
    EXPECT_EQ(numbering.number_of(nullptr), -1);

    CDB_RE_NODE* added =
        design.routing()->add_element(CDB_RE_WIRE_ENUM, 11, design.routing()->get_or_create_term(design.out(design.a)));
    EXPECT_EQ(numbering.number_of(added->get_single_iterm()), -1);
}

// The netlist keeps the metal of its nodes apart from them, so a node takes its path along and leaves none behind.
TEST(Routing, APhysicalPathGoesWithItsNode)
{
    ROUTED_DESIGN design;
    const std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT> path = {{1500}, {10, CDB_RE_PHYSICAL_PATH_SEGMENT::VERTICAL}};
    const auto path_of = [&](const CDB_RE_NETLIST& routing) {
        const auto segments = routing.get_physical_path(design.wire);
        std::vector<std::pair<int, int>> lengths;
        for (const CDB_RE_PHYSICAL_PATH_SEGMENT& segment : segments)
            lengths.emplace_back(segment.get_length(), segment.get_layer());
        return lengths;
    };
    const std::vector<std::pair<int, int>> expected = {{1500, 0}, {10, 1}};
    design.routing()->set_physical_path(design.wire, path);
    EXPECT_EQ(path_of(*design.routing()), expected);

    CDB_RE_NETLIST elsewhere;
    elsewhere.take_nodes(*design.routing(), {design.wire});
    EXPECT_TRUE(path_of(*design.routing()).empty());
    EXPECT_EQ(path_of(elsewhere), expected);
    design.routing()->take_nodes(elsewhere, {design.wire});
    EXPECT_EQ(path_of(*design.routing()), expected);

    design.routing()->delete_nodes({design.wire});
    EXPECT_TRUE(path_of(*design.routing()).empty());
}

// An output keeps its first fan-out in place and moves them all to an array of their own as more come; either way
// they stay in the order in which they were connected, through removals, and no input keeps a source that is gone.
TEST(Routing, FanOutsKeepTheirOrderAsTheyGrowAndShrink)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* a = design.lut("a");
    CDB_ATOM_NODE* b = design.lut("b", {design.out(a), design.out(a), design.out(a), design.out(a)});
    CDB_RE_NETLIST* routing = design.routing();
    CDB_RE_NODE* wire = routing->add_element(CDB_RE_WIRE_ENUM, 10, routing->get_or_create_term(design.out(a)));
    CDB_RE_OBJECT* driver = wire->get_single_oterm();

    std::vector<CDB_RE_OBJECT*> expected;
    for (CDB_ATOM_ITERM* input : b->iterms()) {
        routing->connect(driver, input);
        expected.push_back(input->get_equivalent_re_iterm());
        EXPECT_THAT(driver->fanouts(), testing::ElementsAreArray(expected));
    }
    CDB_RE_OBJECT* first = expected[0];
    expected[1]->remove_fanin();
    first->insert_fanin(driver);
    EXPECT_THAT(driver->fanouts(), testing::ElementsAre(expected[2], expected[3], first));
    EXPECT_EQ(expected[1]->get_source(), nullptr);
    // An output has no source, and an input no fan-outs.
    EXPECT_FALSE(driver->is_connected());
    EXPECT_EQ(driver->get_source_node(), nullptr);
    EXPECT_FALSE(first->has_fanout());

    routing->delete_nodes({wire});
    for (const CDB_RE_OBJECT* input : expected)
        EXPECT_EQ(input->get_source(), nullptr);
}

TEST(Routing, AnInputKeepsItsNodeAndKindThroughEveryTie)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* a = design.lut("a");
    CDB_ATOM_NODE* b = design.lut("b", {design.out(a)});
    CDB_RE_NETLIST* routing = design.routing();
    CDB_RE_NODE* wire = routing->add_element(CDB_RE_WIRE_ENUM, 10, routing->get_or_create_term(design.out(a)));
    CDB_RE_OBJECT* input = routing->get_or_create_term(b->iterms()[0]);
    CDB_RE_NODE* node = input->get_my_node();
    ASSERT_EQ(node->get_atom(), b);

    const auto expect_input_of_node = [&] {
        EXPECT_EQ(input->get_my_node(), node);
        EXPECT_TRUE(input->is_input());
        EXPECT_EQ(input->get_equivalent_atom_iterm(), b->iterms()[0]);
    };
    input->set_vcc();
    expect_input_of_node();
    EXPECT_TRUE(input->is_vcc() && !input->is_gnd() && input->is_connected());
    input->set_gnd();
    expect_input_of_node();
    EXPECT_TRUE(input->is_gnd() && !input->is_vcc());
    input->insert_fanin(wire->get_single_oterm());
    expect_input_of_node();
    EXPECT_FALSE(input->is_vcc_or_gnd());
    EXPECT_EQ(input->get_source_node(), wire);
    input->set_vcc();
    EXPECT_EQ(input->get_source(), nullptr);
    EXPECT_FALSE(wire->get_single_oterm()->has_fanout());
    input->remove_fanin();
    expect_input_of_node();
    EXPECT_FALSE(input->is_connected());
    EXPECT_FALSE(wire->get_single_oterm()->is_input());
    EXPECT_EQ(wire->get_single_oterm()->get_my_node(), wire);
}

// A routing element and its terminals are one object: deleting one in the middle of a route cuts it from the element
// that drives it and from the inputs that it drives, and the rest of the route is whole.
TEST(Routing, DeletingAnElementCutsItFromBothSidesOfTheRoute)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* a = design.lut("a");
    CDB_ATOM_NODE* b = design.lut("b", {design.out(a), design.out(a)});
    CDB_RE_NETLIST* routing = design.routing();
    CDB_RE_NODE* first = routing->add_element(CDB_RE_WIRE_ENUM, 10, routing->get_or_create_term(design.out(a)));
    CDB_RE_NODE* middle = routing->add_element(CDB_RE_WIRE_ENUM, 11, first->get_single_oterm());
    CDB_RE_NODE* last = routing->add_element(CDB_RE_LEIM_ENUM, 12, middle->get_single_oterm());
    routing->connect(middle->get_single_oterm(), b->iterms()[0]);
    routing->connect(last->get_single_oterm(), b->iterms()[1]);

    routing->delete_nodes({middle});
    EXPECT_FALSE(first->get_single_oterm()->has_fanout());
    EXPECT_EQ(last->get_single_iterm()->get_source(), nullptr);
    EXPECT_EQ(b->iterms()[0]->get_equivalent_re_iterm()->get_source(), nullptr);
    EXPECT_EQ(first->get_source_node(), a->get_routing_element());
    EXPECT_EQ(b->iterms()[1]->get_equivalent_re_iterm()->get_source_node(), last);
    EXPECT_EQ(routing->size(), 4);
}

// A router that writes the routing afresh connects each input without a search for its terminal: each input has its
// own, in the order in which the inputs were connected, and a later search finds it rather than adding another.
TEST(Routing, AnInputConnectedAfreshHasATerminalOfItsOwn)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* a = design.lut("a");
    CDB_ATOM_NODE* b = design.lut("b", {design.out(a), design.out(a)});
    CDB_RE_NETLIST* routing = design.routing();
    CDB_RE_NODE* wire = routing->add_element(CDB_RE_WIRE_ENUM, 10, routing->get_or_create_term(design.out(a)));
    routing->connect_new(wire->get_single_oterm(), b->iterms()[1]);
    routing->connect_new(wire->get_single_oterm(), b->iterms()[0]);

    const CDB_RE_NODE* node = b->get_routing_element();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->iterms().size(), 2U);
    for (const int input : {0, 1}) {
        const CDB_RE_OBJECT* term = node->iterms()[1 - input];
        EXPECT_EQ(term->get_equivalent_atom_iterm(), b->iterms()[input]);
        EXPECT_EQ(b->iterms()[input]->get_equivalent_re_iterm(), term);
        EXPECT_EQ(term->get_source_node(), wire);
        EXPECT_EQ(routing->get_or_create_term(b->iterms()[input]), term);
    }
    EXPECT_EQ(node->iterms().size(), 2U);
}
