/*
 * Exercises the netlist's basic edits: properties, renaming, connecting, deleting, merging and
 * port lookup. The cases keep pointers to ports, pins and nets across an edit and then check that
 * these objects are still the ones found by name, or that nets() shows the expected connections.
 * Refusals are recognised by a fragment of the failed condition or message, so rewording a check
 * in the library breaks the matching case here.
 */
#include "bsglib/netlist_fixture.h"

using Netlist = NETLIST_FIXTURE;

TEST(PropertySet, KeysKeepTheirKindAndPrintInByteOrder)
{
    BSG_PROPERTY_SET set;
    set.set_int("b", 1);
    set.set_int("b", -5);
    set.set_string("a", "x\ny");
    set.set_string("B", "z");
    std::string text = "stale";
    set.convert_to_string(text);
    // Upper case sorts before lower case in byte order, and string and integer keys are printed in
    // one sequence. A line break inside a value is printed as it is, and the old content of the
    // text is replaced.
    EXPECT_EQ(text, "B = z\na = x\ny\nb = -5\n");

    // A key belongs to one kind, string or integer, until the set is cleared; setting it as the
    // other kind is refused, and so is reading a key that is missing.
    EXPECT_BSG_ERROR(set.set_string("b", ""), "!has_int_key(key)");
    EXPECT_BSG_ERROR(set.set_int("a", 0), "!has_string_key(key)");
    EXPECT_BSG_ERROR(set.get_int("a"), "has_int_key(key)");
    EXPECT_BSG_ERROR(set.get_string("missing"), "has_string_key(key)");

    set.clear();
    EXPECT_FALSE(set.has_int_key("b") || set.has_string_key("a"));
}

TEST_F(Netlist, ListsNodesInDescendingByteOrder)
{
    // "a" is created twice but listed once. The bytes of \xc3\xa9 must compare as unsigned to come
    // first; as signed chars they would be negative and sort last.
    for (const char* name : {"a", "B", "c", "\xc3\xa9", "ab", "a"})
        netlist.create_node(name);
    std::vector<std::string> names;
    for (const BSG_NODE* node : netlist.get_nodes())
        names.push_back(node->get_name());
    EXPECT_THAT(names, testing::ElementsAre("\xc3\xa9", "c", "ab", "a", "B"));
}

TEST_F(Netlist, RenamesButNotOntoATakenName)
{
    const BSG_PORT* d = port_on("a", "u1", "d");
    port_on("b", "other", "d");
    // Renaming a node to its present name is allowed, although that name is in use.
    netlist.rename_node("u1", "u1");
    netlist.rename_node(d->get_node()->get_name(), "u2");
    netlist.rename_net("a", "c");
    EXPECT_EQ(netlist.lookup_node("u1"), nullptr);
    EXPECT_EQ(netlist.lookup_node("u2"), d->get_node());
    EXPECT_EQ(netlist.lookup_net("c"), d->get_net());
    EXPECT_EQ(nets(), "b(other:d[0]) c(u2:d[0])");

    EXPECT_BSG_ERROR(netlist.rename_node("u2", "other"), "The name \"other\" is already in use");
    EXPECT_BSG_ERROR(netlist.rename_net("c", "b"), "The name \"b\" is already in use");
    // The old names no longer lead anywhere after the renames, so using them again is refused.
    EXPECT_BSG_ERROR(netlist.rename_node("u1", "x"), "node != NULL");
    EXPECT_BSG_ERROR(netlist.rename_net("a", "x"), "net != NULL");
}

TEST_F(Netlist, ConnectingSetsThePortsConnectionType)
{
    BSG_PORT* tied = port("u", "a", VCC);
    BSG_PORT* inverted = port("u", "b", INVERTED_SIGNAL);
    // Connecting replaces a tie-off such as VCC by SIGNAL but keeps INVERTED_SIGNAL, since that
    // type already describes a port with a net.
    tied->connect_net("n");
    inverted->connect_net("n");
    EXPECT_EQ(tied->get_connection_type(), SIGNAL);
    EXPECT_EQ(inverted->get_connection_type(), INVERTED_SIGNAL);
    EXPECT_BSG_ERROR(tied->connect_net("n"), "m_connection_set.find(ep) == m_connection_set.end()");
    // An end point can be in a net's connection set once, so an inout pin cannot have the same net
    // on both of its sides.
    EXPECT_BSG_ERROR(pin_on("n", "io", INOUT)->set_bidir_net("n"),
                     "m_connection_set.find(ep) == m_connection_set.end()");

    // Connecting to another net takes the port off its old one. Net n then loses its last port to
    // the disconnect and stays in the netlist, empty.
    tied->connect_net("m");
    inverted->disconnect_net();
    EXPECT_EQ(inverted->get_connection_type(), NO_CONNECT);
    EXPECT_EQ(nets(), "m(u:a[0]) n()");
}

TEST_F(Netlist, DeletingLeavesNothingDangling)
{
    port_on("a", "gone", "d");
    BSG_PORT* deleted = port_on("a", "u", "x");
    const BSG_PORT* kept = port_on("b", "u", "y");
    BSG_PIN* pad = pin_on("a", "pad", INOUT);
    pad->set_bidir_net("b");

    // Deleting a port through a node that does not own it is refused and leaves the port in place,
    // so the proper owner can still delete it two lines below.
    EXPECT_BSG_ERROR(netlist.lookup_node("gone")->delete_port(deleted), "port_found");
    netlist.delete_node("gone");
    kept->get_node()->delete_port(deleted);
    // Deleting a net resets what pointed to it: the pad's second net becomes null and the port y
    // becomes NO_CONNECT, while the pin and the port themselves remain.
    netlist.delete_net("b");
    EXPECT_EQ(nets(), "a(PIN:pad[0])");
    EXPECT_EQ(pad->get_bidir_net(), nullptr);
    EXPECT_EQ(kept->get_connection_type(), NO_CONNECT);
    EXPECT_THAT(kept->get_node()->get_ports(), testing::ElementsAre(kept));
    EXPECT_BSG_ERROR(netlist.delete_node("gone"), "node != NULL");
}

TEST_F(Netlist, MergeKeepsConnectionTypesAndPinSides)
{
    BSG_PORT* inverted = port_on("b", "u", "p");
    inverted->set_connection_type(INVERTED_SIGNAL);
    pin_on("b", "out", OUTPUT);
    BSG_PIN* pad = pin_on("drive", "pad", INOUT);
    pad->set_bidir_net("b");
    BSG_NET* a = netlist.create_net("a");

    // Merging moves the end points of b to a and removes b, as the last check shows by asking for
    // b again.
    a->merge(&netlist, inverted->get_net()->get_name());
    // Merging a net into itself changes nothing.
    a->merge(&netlist, "a");
    // The pad is listed twice because just its bidirectional side was on b; its other side stays
    // on "drive".
    EXPECT_EQ(nets(), "a(PIN:out[0] PIN:pad[0] u:p[0]) drive(PIN:pad[0])");
    EXPECT_EQ(inverted->get_connection_type(), INVERTED_SIGNAL);
    EXPECT_EQ(pad->get_bidir_net(), a);
    EXPECT_EQ(pad->get_net()->get_name(), "drive");
    EXPECT_BSG_ERROR(a->merge(&netlist, "b"), "from");
}

TEST_F(Netlist, PortLookupFindsTheFirstMatchThroughEdits)
{
    BSG_PORT* first = port("u", "x");
    BSG_PORT* second = port("u", "d", NO_CONNECT, 1);
    // A second d[1] is permitted, and lookup returns the one that was added earlier.
    port("u", "d", NO_CONNECT, 1);
    BSG_NODE* u = first->get_node();
    EXPECT_EQ(u->lookup_port("d", 1), second);

    // The port is edited in place, without going through the node, and lookup must still follow.
    // Having been added before the other two, it now comes ahead of them as d[1].
    first->set_name("d");
    first->set_bus_index(1);
    EXPECT_EQ(u->lookup_port("d", 1), first);
    EXPECT_EQ(u->lookup_port("x", 0), nullptr);
    EXPECT_EQ(u->lookup_port("d", 0), nullptr);

    u->delete_port(first);
    EXPECT_EQ(u->lookup_port("d", 1), second);
}

TEST_F(Netlist, ParsesFullPortStrings)
{
    const BSG_PORT* zero = port("u", "d");
    const BSG_PORT* negative = port("u", "d", NO_CONNECT, -1);
    const BSG_PORT* two = port("u", "d", NO_CONNECT, 2);
    const BSG_NODE* u = zero->get_node();
    // Without brackets, with empty ones or with text that is no number, the index is 0. A space
    // before the number is accepted. "d]" has no opening bracket and finds no port.
    const std::pair<const char*, const BSG_PORT*> cases[] = {{"d", zero},    {"d[]", zero},       {"d[x]", zero},
                                                             {"d[ 2]", two}, {"d[-1]", negative}, {"d[1]", nullptr},
                                                             {"d]", nullptr}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(u->lookup_full_port_string(text), expected) << text;
    // The closing bracket must be the last character; in "d[1][2]" the first one already ends too
    // early.
    for (const char* text : {"d[2]x", "d[2", "d[1][2]"})
        EXPECT_BSG_ERROR(u->lookup_full_port_string(text), "bracket_end_pos == tmp.size() - 1");
}

TEST_F(Netlist, AnswersBusQueries)
{
    port("u", "d", NO_CONNECT, 3);
    port("u", "d", NO_CONNECT, 1);
    port("u", "e", NO_CONNECT, -2);
    const BSG_NODE* u = port("u", "e", GND, 0)->get_node();
    // The lowest index of d is 1, from 3 and 1, and that of e is -2. A name without ports gives 0.
    EXPECT_EQ(u->get_min_bus_offset("d"), 1);
    EXPECT_EQ(u->get_min_bus_offset("e"), -2);
    EXPECT_EQ(u->get_min_bus_offset("c"), 0);
    // Both bits of d are open and the answer is false; e has an open bit -2 next to bit 0 tied to
    // gnd and the answer is true.
    EXPECT_FALSE(u->port_has_unnconnected_bus("d"));
    EXPECT_TRUE(u->port_has_unnconnected_bus("e"));

    pin_on("n", "p", INPUT, 7);
    pin_on("n", "p", INPUT, 0);
    pin_on("n", "q", INPUT, -1);
    EXPECT_EQ(netlist.get_max_bus_index_for_pin("p"), 7);
    // The highest index does not go below 0: q has a single pin at -1 and still gives 0.
    EXPECT_EQ(netlist.get_max_bus_index_for_pin("q"), 0);
}
