/*
 * Checks the clean-up steps on small netlists built by hand, with no device, compile or open
 * project: tying off open block inputs, optimizing the netlist and renaming pins after their pads.
 * Ports and pins are joined by giving them the same net name. Configuration settings outlast a
 * test, so each test that switches one on switches it off again.
 */
#include "bsgimport/bsgi_fixture.h"
#include "comp/bsg/bsg_recipe_export.h"
#include "comp/bsgi/bsgi_tie_off.h"
#include "platform/base/ini_settings.h"

namespace {

// The port starts as NO_CONNECT, and connecting a net makes it a SIGNAL; without a net name it
// stays open. The node owns the port, and the pointer answered is only borrowed.
BSG_PORT* add_port(BSG_NODE* node, const std::string& name, BSG_END_POINT::DIRECTION direction,
                   const std::string& net = {})
{
    BSG_PORT* port = node->add_port(std::make_unique<BSG_PORT>(node, name, direction, 0, BSG_PORT::NO_CONNECT));
    if (!net.empty())
        port->connect_net(net);
    return port;
}

BSG_NODE* add_node(BSG_NETLIST& netlist, const std::string& name, const std::string& type)
{
    BSG_NODE* node = netlist.create_node(name);
    node->set_node_type(type);
    return node;
}

// The pin is left unconnected. Its "icd_name" is the pad name from which the renaming step builds
// the new pin name.
BSG_PIN* add_pin(BSG_NETLIST& netlist, const std::string& name, BSG_END_POINT::DIRECTION direction, int bus_index,
                 const std::string& icd_name)
{
    BSG_PIN* pin = netlist.add_pin(std::make_unique<BSG_PIN>(&netlist, name, direction, bus_index));
    pin->get_properties()->set_string("icd_name", icd_name);
    return pin;
}

// An input buffer between a pin and two loads.
struct BUFFERED_INPUT {
    // Members are initialized in the order written, so the netlist has to stay first and each node
    // ahead of its ports. Net "a" joins pin and buffer, and net "a~input" joins the buffer to both
    // loads.
    BSG_NETLIST netlist;
    BSG_PIN* pin = add_pin(netlist, "a", BSG_END_POINT::INPUT, 0, "PAD1");
    BSG_NODE* buffer = add_node(netlist, "a~input", "io_ibuf");
    BSG_PORT* in = add_port(buffer, "i", BSG_END_POINT::INPUT, "a");
    BSG_PORT* out = add_port(buffer, "o", BSG_END_POINT::OUTPUT, "a~input");
    BSG_NODE* load = add_node(netlist, "load", "lcell_comb");
    BSG_PORT* first = add_port(load, "dataa", BSG_END_POINT::INPUT, "a~input");
    BSG_PORT* second = add_port(load, "datab", BSG_END_POINT::INPUT, "a~input");

    BUFFERED_INPUT() { pin->connect_net("a"); }
};

} // namespace

TEST(TieOff, GivesOpenLabPortsTheirValuesAndOwnNetsWhereTheTableSaysSo)
{
    BSG_NETLIST netlist;
    BSG_NODE* lab = add_node(netlist, "lab", "la_lab");
    BSG_PORT* labclka = add_port(lab, "labclka", BSG_END_POINT::INPUT);
    // Already driven by a net, so the tie-off leaves it a SIGNAL although the open "labclka"
    // beside it is tied to VCC.
    BSG_PORT* labclkb = add_port(lab, "labclkb", BSG_END_POINT::INPUT, "clock");
    BSG_PORT* frzreg = add_port(lab, "frzreg", BSG_END_POINT::INPUT);
    // An open port with no entry for its block type stays NO_CONNECT instead of getting some
    // default value.
    BSG_PORT* other = add_port(lab, "datain", BSG_END_POINT::INPUT);
    BSG_RECIPE recipe;
    BSGI_TIE_OFF_MANAGER().tie_off_node(lab, &recipe);

    EXPECT_EQ(labclka->get_connection_type(), BSG_PORT::VCC);
    EXPECT_FALSE(labclka->get_properties()->has_int_key("needs_separate_net"));
    EXPECT_EQ(labclkb->get_connection_type(), BSG_PORT::SIGNAL);
    EXPECT_EQ(frzreg->get_connection_type(), BSG_PORT::GND);
    EXPECT_EQ(frzreg->get_properties()->get_int("needs_separate_net"), 1);
    EXPECT_EQ(other->get_connection_type(), BSG_PORT::NO_CONNECT);
    // The ports are changed directly; the recipe passed in stays as empty as a new one.
    EXPECT_EQ(recipe.to_string(), BSG_RECIPE().to_string());

    // A DSP block's cascade comes from nowhere; a node of another type is left alone.
    BSG_NODE* dsp = add_node(netlist, "dsp", "ds_dsp");
    BSG_PORT* cascade = add_port(dsp, "cascadein", BSG_END_POINT::INPUT);
    BSG_NODE* plain = add_node(netlist, "plain", "lcell_comb");
    BSG_PORT* leim = add_port(plain, "leim", BSG_END_POINT::INPUT);
    BSGI_TIE_OFF_MANAGER().tie_off_node(dsp, &recipe);
    BSGI_TIE_OFF_MANAGER().tie_off_node(plain, &recipe);
    EXPECT_EQ(cascade->get_connection_type(), BSG_PORT::UNKNOWN_X);
    EXPECT_EQ(leim->get_connection_type(), BSG_PORT::NO_CONNECT);
}

TEST(TieOff, RefusesAPortThatHasItsOwnNetAlreadyAndASettingThatIsNoTieOff)
{
    BSG_NETLIST netlist;
    BSG_NODE* lab = add_node(netlist, "lab", "la_lab");
    // The mark for an own net may be set only once, so tying off a node twice fails here instead
    // of passing silently.
    add_port(lab, "frzreg", BSG_END_POINT::INPUT)->get_properties()->set_int("needs_separate_net", 1);
    BSG_RECIPE recipe;
    EXPECT_INTERNAL_ERROR(BSGI_TIE_OFF_MANAGER().tie_off_node(lab, &recipe), "BSGI",
                          "!ports[i]->get_properties()->has_int_key(\"needs_separate_net\")");
    // A table of one entry. A tie-off needs a constant value, so SIGNAL is refused. The port still
    // carries its mark from above, but the setting is checked first.
    const BSGI_TIE_OFF signal_entry = {"frzreg", BSG_PORT::SIGNAL, true};
    EXPECT_INTERNAL_ERROR(BSGI_TIE_OFF_MANAGER().apply_tie_off_table(lab, &signal_entry, 1), "BSGI",
                          "tie_off.setting == BSG_PORT::VCC");
}

// The buffer's output net survives and its input net disappears: only the pin moves, from "a" to
// "a~input", and both loads keep the net they had.
TEST(Simplify, BypassesABufferSoThatThePinDrivesItsOutputNet)
{
    BUFFERED_INPUT input;
    bsgi_optimize_bsg_netlist(&input.netlist);
    EXPECT_EQ(input.netlist.lookup_node("a~input"), nullptr);
    EXPECT_EQ(input.netlist.lookup_net("a"), nullptr);
    ASSERT_NE(input.pin->get_net(), nullptr);
    EXPECT_EQ(input.pin->get_net()->get_name(), "a~input");
    EXPECT_EQ(input.first->get_net(), input.pin->get_net());
    EXPECT_EQ(input.second->get_net(), input.pin->get_net());
}

TEST(Simplify, KeepsABufferWithAnInvertedInputOrOneConnectionUnlessSwitchedTo)
{
    BUFFERED_INPUT inverted;
    // Bypassing this buffer would lose the inversion, so it must stay.
    inverted.in->set_connection_type(BSG_PORT::INVERTED_SIGNAL);
    bsgi_optimize_bsg_netlist(&inverted.netlist);
    EXPECT_NE(inverted.netlist.lookup_node("a~input"), nullptr);

    BUFFERED_INPUT unused;
    // With its output and both loads taken off, the buffer keeps a single connection, its input,
    // and there is nothing to join it to.
    unused.first->disconnect_net();
    unused.second->disconnect_net();
    unused.out->disconnect_net();
    bsgi_optimize_bsg_netlist(&unused.netlist);
    EXPECT_NE(unused.netlist.lookup_node("a~input"), nullptr);

    // The same netlist is optimized again, so the setting alone accounts for the buffer's removal.
    cfg_set_value("bsgi_remove_tied_off_io_buffers", "on");
    bsgi_optimize_bsg_netlist(&unused.netlist);
    EXPECT_EQ(unused.netlist.lookup_node("a~input"), nullptr);
    cfg_set_value("bsgi_remove_tied_off_io_buffers", "off");
}

TEST(Simplify, MovesAnInoutPinsDrivenSideOntoTheBypassedBuffersOutput)
{
    BSG_NETLIST netlist;
    BSG_PIN* pin = add_pin(netlist, "io", BSG_END_POINT::INOUT, 0, "PAD2");
    // An inout pin holds two nets: get_net() is the one that drives the pin, and the bidir net is
    // the one the pin drives into the design. Only the second passes through the input buffer, so
    // the bypass must leave "io~output" alone.
    pin->connect_net("io~output");
    pin->set_bidir_net("io");
    BSG_NODE* buffer = add_node(netlist, "io~input", "io_ibuf");
    add_port(buffer, "i", BSG_END_POINT::INPUT, "io");
    add_port(buffer, "o", BSG_END_POINT::OUTPUT, "io~input");
    BSG_PORT* load = add_port(add_node(netlist, "load", "lcell_comb"), "dataa", BSG_END_POINT::INPUT, "io~input");

    bsgi_optimize_bsg_netlist(&netlist);
    EXPECT_EQ(netlist.lookup_node("io~input"), nullptr);
    EXPECT_EQ(netlist.lookup_net("io"), nullptr);
    EXPECT_EQ(pin->get_net()->get_name(), "io~output");
    ASSERT_NE(pin->get_bidir_net(), nullptr);
    EXPECT_EQ(pin->get_bidir_net(), load->get_net());
    // The two connections are the pin and the load; neither port of the deleted buffer is left on
    // the net.
    EXPECT_EQ(pin->get_bidir_net()->get_connections().size(), 2U);
}

TEST(Simplify, DeletesUnusedGroundCellsByTheirNamesOrLabProperties)
{
    BSG_NETLIST netlist;
    // Four cases. The first goes because of its name, and the la_lab because of its "origin"
    // property. That property does not count on an lcell_comb, so "cell_3" stays, and the last has
    // the name but also a connected output, so it is in use.
    add_node(netlist, "x~PALVOR_CREATED_GND", "lcell_comb");
    add_node(netlist, "la_lab_3", "la_lab")->get_properties()->set_string("origin", "PALVOR_CREATED_GND");
    add_node(netlist, "cell_3", "lcell_comb")->get_properties()->set_string("origin", "PALVOR_CREATED_GND");
    add_port(add_node(netlist, "used~PALVOR_CREATED_GND", "lcell_comb"), "combout", BSG_END_POINT::OUTPUT, "gnd");
    bsgi_optimize_bsg_netlist(&netlist);
    std::vector<std::string> names;
    for (const BSG_NODE* node : netlist.get_nodes())
        names.push_back(node->get_name());
    EXPECT_THAT(names, testing::UnorderedElementsAre("cell_3", "used~PALVOR_CREATED_GND"));
}

TEST(Simplify, ReportsOpenInputsWhenSwitchedTo)
{
    BSG_NETLIST netlist;
    BSG_NODE* node = add_node(netlist, "cell", "lcell_comb");
    add_port(node, "dataa", BSG_END_POINT::INPUT);
    // Tied to ground, so it does not count as unconnected. An open output such as "combout" is not
    // reported either, which leaves "dataa" as the only line.
    add_port(node, "datab", BSG_END_POINT::INPUT)->set_connection_type(BSG_PORT::GND);
    add_port(node, "combout", BSG_END_POINT::OUTPUT);
    cfg_set_value("bsgi_report_unconnected_input_ports", "on");
    testing::internal::CaptureStdout();
    bsgi_optimize_bsg_netlist(&netlist);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INFO: unconnected input: input cell:dataa[0]\n");
    cfg_set_value("bsgi_report_unconnected_input_ports", "off");
}

TEST(RenamePins, NamesPinsAfterTheirPadsAndMakesThemInout)
{
    BSG_NETLIST netlist;
    // Bus index 2 must become 0, since the pin is now named after a single pad, in lower case, and
    // is no longer a bit of bus "q".
    BSG_PIN* output = add_pin(netlist, "q", BSG_END_POINT::OUTPUT, 2, "PIN_A3");
    output->connect_net("q~output");
    BSG_PIN* input = add_pin(netlist, "a", BSG_END_POINT::INPUT, 0, "PIN_B4");
    input->connect_net("a");
    bsgi_rename_pins_to_icd_names(&netlist);

    EXPECT_EQ(output->get_name(), "pin_a3");
    EXPECT_EQ(output->get_bus_index(), 0);
    EXPECT_EQ(output->get_direction(), BSG_END_POINT::INOUT);
    EXPECT_EQ(output->get_net()->get_name(), "q~output");
    EXPECT_EQ(input->get_direction(), BSG_END_POINT::INOUT);
    // Both pins become inout, but the net goes to the side that fits the old direction: an
    // output's net still drives the pin and stays where it was, while an input's net moves to the
    // bidir side and leaves get_net() null.
    EXPECT_EQ(input->get_net(), nullptr);
    EXPECT_EQ(input->get_bidir_net()->get_name(), "a");
}
