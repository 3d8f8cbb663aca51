/*
 * Runs whole block imports on a small fitted compile and checks what the flows print and leave in
 * the netlist. A test builds atoms, blocks, port map and routing trees first, and then calls
 * open(), which moves the model out of the fixture, so chip() and add_lab() must not be used
 * afterwards. Block types are then tracked, the atoms imported and the flows run, which replace
 * the atoms of each block of a tracked type by one wrapper node. The flow tracker is shared by the
 * whole process, and a test listener empties it before each test.
 */
#include "bsgimport/block_fixture.h"
#include "comp/bsgi/bsgi_dbcm_importer.h"
#include "comp/bsgi/bsgi_re_network_proxy.h"
#include "comp/bsgi/bsgi_u2b2_portmap.h"
#include "platform/device/dev_catalog.h"

using testing::HasSubstr;
using testing::Pair;

namespace {

// Tracks a block type once, however often a test asks for it.
void track(const std::string& block_type)
{
    // A second add_flow() of the same name is an internal error, so the list is searched first.
    const std::vector<std::string> flows = BSGI_FLOW_TRACKER::get_instance().get_all_flows();
    if (std::ranges::find(flows, block_type) == flows.end())
        BSGI_FLOW_TRACKER::get_instance().add_flow(block_type);
}

// A pin "a" through a logic cell of block "lab_a" to a pin "q"; the cell's input and output are mapped to the block's
// ports "datain[0]" and "dataout[0]".
struct ONE_BLOCK : BLOCK_COMPILE {
    // The order matters: add_lab() hands out the port numbers that map() looks up, and port_id()
    // throws for a block not yet added. The cell sits at the id add_lab() answers, one above the
    // block's own. Only "datain[0]" and "dataout[0]" are mapped, so the block's other ports have
    // no atom terminal behind them.
    explicit ONE_BLOCK(bool with_unset_attribute = true) : BLOCK_COMPILE(with_unset_attribute)
    {
        const TEST_PIN a = input_pin("a");
        lut = design->lut("f", {a.signal});
        TEST_NETLIST::place(lut, add_lab("lab_a", 3, 3));
        output_pin("q", design->out(lut));
        map(lut->get_input_term_by_type(DB_DATA_A), "lab_a", "datain[0]");
        map(design->out(lut), "lab_a", "dataout[0]");
    }

    // The flows' trace lines.
    std::string run_flows()
    {
        // Needs open() and the tracked types beforehand. The capture surrounds the flows alone, so
        // nothing printed by the import or the optimization gets into the trace. Recipes are
        // committed before the optimization, which therefore works on the netlist with the
        // wrappers in it.
        bsgi_import_atom_netlist(&netlist);
        testing::internal::CaptureStdout();
        bsgi_run_listed_flows(&netlist);
        const std::string trace = testing::internal::GetCapturedStdout();
        netlist.commit_recipes_to_netlist();
        bsgi_optimize_bsg_netlist(&netlist);
        return trace;
    }

    CDB_ATOM_NODE* lut;
    // As a member of the derived struct it is destroyed before the base destructor unloads the
    // project.
    BSG_NETLIST netlist;
};

// Null when the node does not exist. A bus port is looked up by its bare name and bit, so the
// model's "datain[1]" is asked for as "datain", 1.
const BSG_PORT* port_of(const BSG_NETLIST& netlist, const std::string& node, const std::string& port, int bit = 0)
{
    const BSG_NODE* found = netlist.lookup_node(node);
    return found ? found->lookup_port(port, bit) : nullptr;
}

} // namespace

// Expects an empty tracker at the start. The type of a flow is settled when it is added: "la_lab"
// comes before the forcing and stays "bcm", "io_48_ddr_tile" comes after it and becomes "bits".
// The list is sorted by name, not by order of adding.
TEST(FlowTracker, ListsFlowsByNameAndForcesOnlyLaterOnesToBits)
{
    BSGI_FLOW_TRACKER& tracker = BSGI_FLOW_TRACKER::get_instance();
    tracker.add_flow("mm_medium_ram");
    tracker.add_flow("la_lab");
    tracker.force_all_flows_to_bits();
    tracker.add_flow("io_48_ddr_tile");
    EXPECT_THAT(tracker.get_all_flows(), testing::ElementsAre("io_48_ddr_tile", "la_lab", "mm_medium_ram"));
    EXPECT_EQ(tracker.get_flow_type("la_lab"), "bcm");
    EXPECT_EQ(tracker.get_flow_type("io_48_ddr_tile"), "bits");
    EXPECT_INTERNAL_ERROR(tracker.add_flow("la_lab"), "BSGI",
                          "Flow la_lab is already being tracked. Cannot add it again.");
    EXPECT_INTERNAL_ERROR(tracker.get_flow_type("ds_dsp"), "BSGI",
                          "Flow ds_dsp is not being tracked. Cannot get its type.");
}

TEST(BlockFlow, ReplacesTheAtomsOfABcmBlockByOneWrapperNode)
{
    ONE_BLOCK compile;
    // Must come before open(). The bit set for "datain[0]" makes the wrapper's connected input an
    // inverted signal, while "datain[1]", whose bit is cleared and which nothing drives, stays
    // unconnected.
    compile.chip().edit_rpi(BCM_HPATH::parse("lab_a")).set_rpi_bit(compile.port_id("lab_a", "datain[0]"), true);
    compile.chip().edit_rpi(BCM_HPATH::parse("lab_a")).set_rpi_bit(compile.port_id("lab_a", "datain[1]"), false);
    compile.open();
    track("la_lab");
    const std::string trace = compile.run_flows();

    // The line carries the block's name and then the id of each atom taken from it, here one,
    // followed by a space.
    EXPECT_THAT(trace, HasSubstr(fmt::format("BLOCK_IMPORT: lab_a {} \n", compile.lut->get_id())));
    EXPECT_THAT(trace, HasSubstr("FCD_IMPORT: lab_a\n"));
    const BSG_NETLIST& netlist = compile.netlist;
    EXPECT_EQ(netlist.lookup_node("f"), nullptr);
    const BSG_NODE* block = netlist.lookup_node("lab_a");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->get_node_type(), "la_lab_sw_wrapper");
    // A custom attribute becomes a quoted symbol and a direct one a binary literal of its width,
    // so "1100" at width 4 gives 4'b1100. The attribute "unset" has no value on this block and
    // yields no parameter.
    EXPECT_THAT(block->get_parameters(),
                testing::ElementsAre(Pair("P_LUT__MODE", "\"ARITH\""), Pair("P_LUT_MASK", "4'b1100")));
    // The replaced atom leaves a property on the wrapper, keyed by its id, with its type, name and
    // location, so the wrapper can still be traced back to the cells it stands for.
    EXPECT_THAT(block->get_properties()->get_string(fmt::format("atom_{}", compile.lut->get_id())),
                testing::StartsWith("lcell_comb f LUT_X3_Y3"));

    // The block's ports carry the cell's connections, the buffers are gone, and the open control inputs are tied.
    const BSG_PORT* datain = port_of(netlist, "lab_a", "datain");
    ASSERT_NE(datain->get_net(), nullptr);
    // Pin 0 is "a" and pin 1 is "q", in the order the fixture made them. The nets are the same
    // only because run_flows() ends with the optimization that bypasses the pad buffers; before
    // that, a buffer lies between pin and block.
    EXPECT_EQ(datain->get_net(), netlist.get_pins()[0]->get_net());
    EXPECT_EQ(datain->get_connection_type(), BSG_PORT::INVERTED_SIGNAL);
    EXPECT_EQ(port_of(netlist, "lab_a", "datain", 1)->get_connection_type(), BSG_PORT::NO_CONNECT);
    EXPECT_EQ(port_of(netlist, "lab_a", "dataout")->get_net(), netlist.get_pins()[1]->get_net());
    EXPECT_EQ(port_of(netlist, "lab_a", "labclka")->get_connection_type(), BSG_PORT::VCC);
    const BSG_PORT* frzreg = port_of(netlist, "lab_a", "frzreg");
    EXPECT_EQ(frzreg->get_connection_type(), BSG_PORT::GND);
    EXPECT_EQ(frzreg->get_properties()->get_int("needs_separate_net"), 1);
    EXPECT_THAT(verilog_of(compile.netlist), HasSubstr("la_lab_sw_wrapper \\lab_a ("));
}

TEST(BlockFlow, WritesTheAssembledBitsOfABitsBlockRowByRow)
{
    ONE_BLOCK compile(false);
    // The assembler data is found through the device's name. Without this line the flow stops with
    // "Missing Assembler data", as a later test shows.
    compile.device.device_record().name = "brindle5";
    compile.open();
    // Forcing affects only flows added afterwards, so it has to precede track(); the other way
    // round "la_lab" would stay "bcm" and give a la_lab_sw_wrapper.
    BSGI_FLOW_TRACKER::get_instance().force_all_flows_to_bits();
    track("la_lab");
    compile.run_flows();

    const BSG_NODE* block = compile.netlist.lookup_node("lab_a");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->get_node_type(), "la_lab_bit_wrapper");
    // ARITH sets bit 0 of the mode, and the mask 1100 bits 4 and 5, of the block's 64-bit row; the rest is open.
    ASSERT_EQ(block->get_parameters().size(), 1U);
    EXPECT_EQ(block->get_parameters()[0].first, "CRAM_DATA0");
    // The literal runs from bit 63 down to bit 0: 58 open bits for 63 to 6, then 11 for bits 5 and
    // 4, 000 for bits 3 to 1, and 1 for bit 0. The zeros at bits 3 and 2 are the low half of the
    // mask 1100, which is configured and so not open.
    EXPECT_EQ(block->get_parameters()[0].second, "64'b" + std::string(58, 'x') + "110001");
}

TEST(BlockFlow, ImportsABlockReachedThroughFixedConnectionsOnceAndJoinsThePorts)
{
    ONE_BLOCK compile;
    // No atom is placed in this block, so the flow can find it only by following connections out
    // of "lab_a".
    compile.add_lab("lab_b", 5, 3);
    const DEV_GLOBAL_ID driver = compile.wire("lab_a", "dataout[0]");
    const DEV_GLOBAL_ID reached = compile.wire("lab_b", "datain[0]");
    compile.device.route().add_edge(driver, reached, DDKN_GRAPH_TYPE::FCD);
    compile.add_tree(compile.chip_entry()->get_fcd_re_network(), driver, {reached});
    // A second tree ends at the same port, which gives the import another connection touching
    // "lab_b" and makes the check for a single import meaningful.
    compile.add_tree(compile.chip_entry()->get_crf_re_network(), compile.add_wire(5, 4), {reached});
    compile.open();
    track("la_lab");
    const std::string trace = compile.run_flows();

    // With no atoms in the block, the name is followed directly by the line end. Equal first and
    // last positions in the next check mean that the line occurs exactly once.
    EXPECT_THAT(trace, HasSubstr("BLOCK_IMPORT: lab_b\n"));
    EXPECT_EQ(trace.find("BLOCK_IMPORT: lab_b"), trace.rfind("BLOCK_IMPORT: lab_b"));
    EXPECT_THAT(trace, HasSubstr("FCD_IMPORT: lab_b\n"));
    const BSG_NODE* neighbour = compile.netlist.lookup_node("lab_b");
    ASSERT_NE(neighbour, nullptr);
    EXPECT_EQ(neighbour->get_node_type(), "la_lab_sw_wrapper");
    const BSG_PORT* out = port_of(compile.netlist, "lab_a", "dataout");
    ASSERT_NE(out->get_net(), nullptr);
    // The fixed connection ends up as one net shared by the driving port and the reached port.
    EXPECT_EQ(out->get_net(), port_of(compile.netlist, "lab_b", "datain")->get_net());
}

// The dump reads the device's routing, so it needs neither a tracked flow nor an imported netlist.
TEST(BlockFlow, DumpsTheEdgesOfABlocksPortsByNetwork)
{
    BLOCK_COMPILE compile;
    compile.add_lab("lab_a", 3, 3);
    compile.add_lab("lab_b", 5, 3);
    compile.device.route().add_edge(compile.wire("lab_a", "dataout[0]"), compile.wire("lab_b", "datain[0]"),
                                    DDKN_GRAPH_TYPE::FCD);
    compile.device.route().add_edge(compile.add_wire(3, 4), compile.wire("lab_a", "datain[1]"), DDKN_GRAPH_TYPE::CRF);
    compile.open();
    testing::internal::CaptureStdout();
    bsgi_dump_ddkn_fcd_block_info({"lab_a"});
    // Ports are listed by name, not in the order the model declares them. The FCD edge counts as
    // fan-out of "dataout[0]" and names the port at its far end, the CRF edge as fan-in of
    // "datain[1]". The control and pad ports are not found because add_lab() gives a routing
    // element only to ports whose names start with "data".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DDKN_DUMP: found INPUT datain[0]\n"
                                                      "DDKN_DUMP: datain[0] num_fanout=0 num_fanin=0\n"
                                                      "DDKN_DUMP: found INPUT datain[1]\n"
                                                      "DDKN_DUMP: datain[1] num_fanout=0 num_fanin=1\n"
                                                      "DDKN_DUMP: datain[1] num_crf_fanin=1\n"
                                                      "DDKN_DUMP: found INPUT dataout[0]\n"
                                                      "DDKN_DUMP: dataout[0] num_fanout=1 num_fanin=0\n"
                                                      "DDKN_DUMP: dataout[0] num_fcd_fanout=1 (lab_b:datain[0])\n"
                                                      "DDKN_DUMP: top level port not found frzreg\n"
                                                      "DDKN_DUMP: top level port not found labclka\n"
                                                      "DDKN_DUMP: top level port not found pad[0]\n"
                                                      "DDKN_DUMP: top level port not found pad[1]\n");
    // Only one proxy may exist at a time. The dump makes its own, so it fails while this one
    // lives, even for an empty list of blocks.
    const BSGI_DBCM_PROXY owner;
    EXPECT_INTERNAL_ERROR(bsgi_dump_ddkn_fcd_block_info({}), "BSGI", "s_instance == NULL");
}

TEST(BlockFlow, StopsAtAFlowThatNamesNoBlockTypeOfTheModel)
{
    ONE_BLOCK compile;
    compile.open();
    // The tracker accepts any name; it is the run that compares it with the model, whose only
    // block type is "la_lab".
    track("ds_dsp");
    BSG_NETLIST netlist;
    bsgi_import_atom_netlist(&netlist);
    EXPECT_INTERNAL_ERROR(bsgi_run_listed_flows(&netlist), "BSGI", "ds_dsp is not a valid block type in DBCM");
}

TEST(BlockFlow, RefusesATerminalThatMapsOntoTwoBlockPorts)
{
    ONE_BLOCK compile;
    // Uses the same terminal key as the constructor's mapping, so the list of two ports takes the
    // place of the single one. It has to happen before open() writes the port map.
    compile.map_to_ports(compile.lut->get_input_term_by_type(DB_DATA_A),
                         {compile.port_id("lab_a", "datain[0]"), compile.port_id("lab_a", "datain[1]")});
    compile.open();
    track("la_lab");
    BSG_NETLIST netlist;
    bsgi_import_atom_netlist(&netlist);
    EXPECT_INTERNAL_ERROR(bsgi_run_listed_flows(&netlist), "BSGI",
                          "BSG does not support iterms with multiple top level port mappings");
}

TEST(PadPortMap, MapsAnInputFromAPadOntoThePadPortOfItsIoBlockNumber)
{
    BLOCK_COMPILE compile;
    // The pad is built by hand to have no input buffer, which leaves the pad atom itself driving
    // the cell.
    CDB_ATOM_NODE* pad_atom = compile.design->add(CDB_ATOM_IO_PAD_ENUM, "a");
    pad_atom->set_bit(CDB_ATOM_BITS_INPUT);
    // The buffers of this pin are null and place_pins() skips them. Being placed first, the pad
    // gets the device's first I/O, which is the one configured below through ios().front(); "b"
    // gets the second.
    compile.place_pins(TEST_PIN{pad_atom});
    const TEST_PIN other = compile.input_pin("b");
    CDB_ATOM_NODE* lut = compile.design->lut("f", {other.signal, compile.design->out(pad_atom)});
    TEST_NETLIST::place(lut, compile.add_lab("lab_a", 3, 3));
    DEV_PAD& pad = compile.device.pad(compile.device.ios().front());
    // No terminal is entered in the port map in this test. The block's port is derived from the
    // pad's data instead: block number 1 selects "pad[1]", and "pad[0]" stays open.
    pad.set_string_data(DEV_PAD_STRING_IC_IO_BLOCK_CELL_NAME, "io_48_ddr_tile");
    pad.set_int_data(DEV_PAD_INT_IO_BLOCK_NUMBER, 1);
    compile.open();
    track("la_lab");
    BSG_NETLIST netlist;
    bsgi_import_atom_netlist(&netlist);
    testing::internal::CaptureStdout();
    bsgi_run_listed_flows(&netlist);
    const std::string trace = testing::internal::GetCapturedStdout();
    netlist.commit_recipes_to_netlist();

    // The cell's other input is mapped nowhere, so it is taken off its net.
    EXPECT_EQ(netlist.lookup_node("f"), nullptr);
    EXPECT_THAT(trace, HasSubstr("BLOCK_IMPORT: lab_a "));
    const BSG_PORT* pad_port = port_of(netlist, "lab_a", "pad", 1);
    ASSERT_NE(pad_port->get_net(), nullptr);
    EXPECT_EQ(pad_port->get_net(), netlist.get_pins()[0]->get_net());
    EXPECT_EQ(port_of(netlist, "lab_a", "pad", 0)->get_net(), nullptr);
    EXPECT_EQ(port_of(netlist, "lab_a", "datain")->get_net(), nullptr);
}

TEST(PadPortMap, NamesTheTransceiverPortOfAPad)
{
    TEST_DEVICE device(DEV_FAMILY_BRINDLE);
    DEV_PAD& pad = device.pad(device.add_io(0, 1));
    // Reuses one pad, so a channel set by one call remains for the next; reference clock names do
    // not contain it. The direction and sign give "rx_p" or "tx_n" with the channel appended,
    // while a reference clock takes "_b" for block number 0 and "_t" for 1, and any other number
    // is refused.
    const auto name_of = [&](int block, bool output, bool positive, std::optional<int> channel, bool refclk) {
        pad.set_int_data(DEV_PAD_INT_IO_BLOCK_NUMBER, block);
        pad.set_bool_data(DEV_PAD_BOOL_IS_HSSI_OUTPUT, output);
        pad.set_bool_data(DEV_PAD_BOOL_IS_HSSI_INPUT, !output);
        pad.set_bool_data(DEV_PAD_BOOL_IS_HSSI_POSITIVE, positive);
        pad.set_bool_data(DEV_PAD_BOOL_IS_HSSI_REFCLK, refclk);
        if (channel)
            pad.set_int_data(DEV_PAD_INT_HSSI_CHANNEL_ID, *channel);
        return BSGI_PAD_PORT_MAP::get_hssi_pin_name(&pad);
    };
    EXPECT_EQ(name_of(0, false, true, 3, false), "rx_p_ch3");
    EXPECT_EQ(name_of(0, true, false, 11, false), "tx_n_ch11");
    EXPECT_EQ(name_of(1, false, false, std::nullopt, true), "refclk_inn_t");
    EXPECT_EQ(name_of(0, false, true, std::nullopt, true), "refclk_inp_b");
    EXPECT_INTERNAL_ERROR(name_of(2, false, true, std::nullopt, true), "BSGI", "io_block_number == 1");
    // The failed call before left the input flag set, so now both directions are set. The block
    // number is still 2, yet the direction error is the one reported, because that check comes
    // first.
    pad.set_bool_data(DEV_PAD_BOOL_IS_HSSI_OUTPUT, true);
    EXPECT_INTERNAL_ERROR(BSGI_PAD_PORT_MAP::get_hssi_pin_name(&pad), "BSGI",
                          "(is_hssi_output || is_hssi_input) && (!is_hssi_output || !is_hssi_input)");
}

// The same set-up as the test that writes the bits, except that the device keeps its default name.
TEST(BlockFlow, NeedsTheAssemblerDataOfTheDeviceForABitsFlow)
{
    ONE_BLOCK compile(false);
    compile.open();
    BSGI_FLOW_TRACKER::get_instance().force_all_flows_to_bits();
    track("la_lab");
    BSG_NETLIST netlist;
    bsgi_import_atom_netlist(&netlist);
    EXPECT_INTERNAL_ERROR(bsgi_run_listed_flows(&netlist), "BSGI", "Missing Assembler data");
}

TEST(NetworkTrace, FollowsFixedConnectionsFromTheStartAndBlockConnectionsOnlyFromPortsReached)
{
    BLOCK_COMPILE compile;
    for (const auto& [uid, x] : {std::pair("lab_a", 3), std::pair("lab_b", 5), std::pair("lab_c", 7)})
        compile.add_lab(uid, x, 3);
    const DEV_GLOBAL_ID start = compile.wire("lab_a", "dataout[0]");
    const DEV_GLOBAL_ID reached = compile.wire("lab_b", "datain[0]");
    CDB_CHIP_DB_ENTRY* chip = compile.chip_entry();
    compile.add_tree(chip->get_fcd_re_network(), start, {reached});
    compile.add_tree(chip->get_blc_re_network(), start, {compile.wire("lab_c", "datain[0]")});
    // This tree hangs on the reached port, not on the start. The trace goes from that leaf up to
    // the root "datain[1]" of "lab_c", whereas the block connection at the start itself, to
    // "datain[0]" of "lab_c", is not followed.
    compile.add_tree(chip->get_blc_re_network(), compile.wire("lab_c", "datain[1]"), {reached});
    compile.add_tree(chip->get_crf_re_network(), compile.add_wire(7, 4), {compile.wire("lab_c", "datain[1]")});
    compile.open();
    const BSGI_DBCM_PROXY dbcm_proxy;

    // The second pass must give the same answer, which shows that a trace leaves nothing behind
    // that alters the next one.
    for (int pass = 0; pass < 2; ++pass) {
        const BSGI_FCD_RE_NETWORK_TRACER tracer{BSGI_ICD_INSTANCE_PORT(start)};
        EXPECT_THAT(tracer.m_visited_gids,
                    testing::UnorderedElementsAre(start, reached, compile.wire("lab_c", "datain[1]")));
        // Holds the visited port that a CRF tree ends at. The root of that tree is not itself
        // visited.
        EXPECT_THAT(tracer.m_crf_gids, testing::ElementsAre(compile.wire("lab_c", "datain[1]")));
        EXPECT_THAT(tracer.m_instance_names, testing::ElementsAre("lab_a", "lab_b", "lab_c"));
    }
    // A leaf reaches its root, and the root's other leaves.
    const BSGI_FCD_RE_NETWORK_TRACER from_leaf{BSGI_ICD_INSTANCE_PORT(reached)};
    // Started from the leaf, the roles swap: the first port is now a reached one, so its block
    // connection to "datain[0]" of "lab_c" is followed, and the one at the leaf, to "datain[1]",
    // is not.
    EXPECT_THAT(from_leaf.m_visited_gids,
                testing::UnorderedElementsAre(start, reached, compile.wire("lab_c", "datain[0]")));
}
