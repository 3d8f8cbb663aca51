/*
 * Checks the free helper functions that assembler code calls to read names, options, atoms,
 * routing paths and the setting tree. The fixture builds a small netlist on a sample device, a
 * source table feeding three inputs of a sink table, and the tests add atoms, ties and routes to
 * it before calling a helper. Refusals are checked by the text of the error raised, so the wording
 * of a helper's assertion is part of what is tested. Because googletest makes a new fixture for
 * every test, changes to atoms and device do not carry over from one test to the next.
 */
#include "asmcore/asmcore_test.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/netlist/cdb_atom_views.h"

namespace {

class Utilities : public testing::Test {
protected:
    // Gives one step of a hand-made route: a new wire on the device, paired with the routing type
    // the netlist is to show for it. The type is free of the element kind, so a wire can pass for
    // a CDB_RE_LEIM_ENUM.
    TEST_HOP blc(CDB_RE_TYPE type, const std::string& port)
    {
        const uint32_t gid = assembly.device.add_wire({.element = DEV_ELEMENT_PIA, .index = m_wires++});
        // An empty port leaves the wire without an identifier, which is how a test gets an element
        // whose name cannot be looked up.
        if (!port.empty())
            assembly.device.route().add_blc_identifier(gid, {DEV_ELEMENT_PLL, "pll", port});
        return {type, gid};
    }

    // The members below are initialised in order of declaration and each builds on earlier ones:
    // design refers into assembly, sink takes the output of source, and input_a is read from sink.
    // Reordering them would use objects not yet built.
    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL};
    TEST_NETLIST& design = assembly.design;
    CDB_ATOM_NODE* source = design.lut("source");
    CDB_ATOM_NODE* sink = design.lut("sink", {design.out(source), design.out(source), design.out(source)});
    CDB_ATOM_ITERM* input_a = sink->get_input_term_by_type(DB_DATA_A);

private:
    // Counts up within one test, so that two calls of blc never ask for the same element index.
    int m_wires = 0;
};

TEST(NumbersInNames, AreReadInThreeWays)
{
    // For "IO7B2" the first reader joins all digits to 72, the second takes only the trailing 2,
    // and the third gives 72 and passes on the letters "IOB". Without digits the first two return
    // 0, which looks like a real index 0; only the third tells the difference, with -1.
    const std::tuple<const char*, int, int, int, const char*> cases[] = {
        {"IO7B2", 72, 2, 72, "IOB"}, {"r1x", 1, 0, 1, "rx"}, {"abc", 0, 0, -1, "abc"}, {"", 0, 0, -1, ""}};
    for (const auto& [text, all, at_end, or_none, letters] : cases) {
        // The mark at the front shows that the letters are appended to what the string already
        // holds; substr(1) then drops it.
        std::string rest = ">";
        EXPECT_EQ(asm_get_index_from_string(text), all);
        EXPECT_EQ(asm_get_index_from_string_at_end(text), at_end);
        EXPECT_EQ(asmcc_get_index_from_string2(text, &rest), or_none);
        EXPECT_EQ(rest.substr(1), letters);
    }
}

TEST_F(Utilities, OptionsFallBackToTheDeviceDefaults)
{
    HDB_CMP_ACTION_PT_INSTANCE* cap = design.cap();
    const auto read = [&] { return asmcc_get_enum_option(cap, cap->get_chip(), ACF_POWER_OPTIMIZATION)->get_value(); };
    // The default is set first and read alone; the chip's own assignment, made afterwards, must
    // then win over it.
    cap->find_section(ACF_SECTION_DEFAULT_DEVICE_OPTIONS)->create_assignment({ACF_POWER_OPTIMIZATION, "OFF"});
    EXPECT_EQ(read(), ACF_VALUE_OFF);
    cap->get_chip()->create_assignment({ACF_POWER_OPTIMIZATION, "EXTRA_EFFORT"});
    EXPECT_EQ(read(), ACF_VALUE_EXTRA_EFFORT);

    // This overload takes a fallback value in place of a chip. An assignment made in the compile
    // must win over that fallback.
    assembly.compile.assign(ACF_POWER_OPTIMIZATION, "OFF");
    EXPECT_EQ(asmcc_get_enum_option(cap, ACF_POWER_OPTIMIZATION, ACF_VALUE_NORMAL_COMPILATION), ACF_VALUE_OFF);
}

TEST_F(Utilities, TheSoftAssertionIsFatalOnlyOnRequest)
{
    CAPTURED_DEBUG debug;
    asmcc_corvani_assert(false, "a == b", "ASMIO", "file", 3);
    EXPECT_TRUE(debug.has("ASSERT: \"a == b\" in module ASMIO file:3"));
    // Without the switch a failed condition is only printed, as above; while this object lives,
    // the same call ends in an internal error.
    SCOPED_SWITCH fatal("asmcc_corvani_assert");
    EXPECT_INTERNAL_ERROR(asmcc_corvani_assert(false, "a == b", "ASMIO", "file", 3), "ASMIO", "a == b");
}

TEST_F(Utilities, DumpsTheElementsOfAKindThatTheDeviceHas)
{
    const uint32_t ram = assembly.device.add_ram(3, 2);
    const auto dump = [&](DEV_ELEMENT_ENUM kind) {
        asm_dump_element(kind, &assembly.device.basic(), &assembly.device.die(), FIO_PATH("d.txt"));
    };
    dump(DEV_ELEMENT_MEDIUM_EAB);
    EXPECT_EQ(read_text_file("d.txt"), fmt::format("0\t{}\tX3\tY2\tS0\tZ0\t\n", ram));
    EXPECT_ASMCC_ERROR(dump(DEV_ELEMENT_DQS_LOGIC), "elem_desc != NULL");
}

TEST_F(Utilities, TellsTheAtomsOfTheProcessorSystem)
{
    // The number is the block type handed back. It does not answer the question by itself: the
    // GPIO peripheral belongs to the system and still gives 0, as the JTAG interface does, which
    // does not.
    const std::tuple<CDB_ATOM_TYPE, bool, int> cases[] = {{CDB_ATOM_HPS_INTERFACE_FPGA2HPS_ENUM, true, 520},
                                                          {CDB_ATOM_HPS_INTERFACE_DMA_ENUM, true, 499},
                                                          {CDB_ATOM_HPS_PERIPHERAL_GPIO_ENUM, true, 0},
                                                          {CDB_ATOM_HPS_INTERFACE_JTAG_ENUM, false, 0}};
    for (const auto& [type, is_hps, expected] : cases) {
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_MAC;
        EXPECT_EQ(asmcc_atom_is_hps_atom(CDB_ATOM_NODE::create(type).get(), &block_type), is_hps);
        EXPECT_EQ(block_type, expected);
    }
}

TEST_F(Utilities, APortWithoutInverterTakesOnlyItsOwnLevel)
{
    CDB_ATOM_NODE* atom = design.add(CDB_ATOM_MAC_MULT_ENUM, "mult");
    // The level a port accepts depends on the port: DB_CLEAR may be tied high, while DB_SCAN_IN_A
    // passes when tied low and is refused when tied high.
    asm_validate_port_polarity(atom, design.tie(true, atom, DB_CLEAR), DB_CLEAR);
    asm_validate_port_polarity(atom, design.tie(false, atom, DB_SCAN_IN_A), DB_SCAN_IN_A);
    EXPECT_ASMCC_ERROR(asm_validate_port_polarity(atom, design.tie(true, atom, DB_SCAN_IN_A), DB_SCAN_IN_A),
                       "Illegal inversion");
    CDB_ATOM_ITERM* driven = design.connect(design.out(source), atom, DB_SCAN_IN_B);
    // A port driven by a signal is held to the same rule, so an inverted connection is refused
    // like a wrong constant.
    driven->set_invert();
    EXPECT_ASMCC_ERROR(asm_validate_port_polarity(atom, driven, DB_SCAN_IN_B), "Illegal inversion");
}

TEST_F(Utilities, InTestModeAClockMakesTheRegisterUsed)
{
    CDB_ATOM_NODE* cell = design.add(CDB_ATOM_DKN_LCELL_ENUM, "cell");
    design.tie(true, cell, DB_DATA_A);
    EXPECT_FALSE(asmcc_lcell_register_is_used(cell, true, DEV_FAMILY_DASKIN));
    // The clock is tied only after the first check, which shows that a data input alone does not
    // count. With the clock, the answer still depends on the test mode flag.
    design.tie(true, cell, DB_CLOCK);
    EXPECT_FALSE(asmcc_lcell_register_is_used(cell, false, DEV_FAMILY_DASKIN));
    EXPECT_TRUE(asmcc_lcell_register_is_used(cell, true, DEV_FAMILY_DASKIN));
    EXPECT_ASMCC_ERROR(asmcc_lcell_register_is_used(cell, true, DEV_FAMILY_SORREL), "PE_TEST mode not supported");
    EXPECT_ASMCC_ERROR(asmcc_lcell_register_is_used(sink, false, DEV_FAMILY_SORREL), "Illegal atom");
}

TEST_F(Utilities, TiesAnInputAndItsRoutingTwinButNeverChangesOne)
{
    // Routing comes first because the last flag of the tie call also ties the input of the atom's
    // routing element, which has to exist by then.
    design.route_all();
    // The second round finds the input already tied to the same level and must pass; asking for
    // the other level is what fails.
    for (int again = 0; again < 2; ++again)
        asmcc_clu_tie_iterm_to_vcc_or_gnd(sink, DB_DATA_D, 0, true, true);
    EXPECT_TRUE(sink->get_input_term_by_type(DB_DATA_D)->is_vcc());
    EXPECT_TRUE(sink->get_routing_element()->get_input_term_by_type(DB_DATA_D)->is_vcc());
    EXPECT_ASMCC_ERROR(asmcc_clu_tie_iterm_to_vcc_or_gnd(sink, DB_DATA_D, 0, false, true),
                       "iterm->is_vcc() == vcc_or_gnd");

    // Added after the routing was made, this atom has no routing twin. Tying works with the last
    // flag false and fails with it true, even though the level asked for is unchanged.
    CDB_ATOM_GENERIC* generic = design.add(CDB_ATOM_GENERIC_ENUM, "generic")->cast_to_generic();
    asmcc_clu_tie_iterm_to_vcc_or_gnd(generic, "mode", 2, false, false);
    EXPECT_TRUE(generic->get_input_term_by_type("mode", 2)->is_gnd());
    EXPECT_ASMCC_ERROR(asmcc_clu_tie_iterm_to_vcc_or_gnd(generic, "mode", 2, false, true), "re_iterm != NULL");
    // An input that exists but is connected to nothing is refused, not tied.
    generic->create_input_term("open");
    EXPECT_ASMCC_ERROR(asmcc_clu_tie_iterm_to_vcc_or_gnd(generic, "open", 0, false, false),
                       "::cdb_is_connected(iterm)");
}

TEST_F(Utilities, TellsHowTwoAtomsAreConnected)
{
    CDB_ATOM_ITERM* input_b = sink->get_input_term_by_type(DB_DATA_B);
    CDB_ATOM_ITERM* input_c = sink->get_input_term_by_type(DB_DATA_C);
    design.route(input_a);
    design.route(input_b, {blc(CDB_RE_WIRE_ENUM, "OUT[0]"), blc(CDB_RE_WIRE_ENUM, "IN[0]")});
    // The first wire has no identifier, so the check of input_c fails on the name at the source's
    // end, although the wire at the sink's end has one.
    const auto path = design.route(input_c, {blc(CDB_RE_WIRE_ENUM, ""), blc(CDB_RE_WIRE_ENUM, "IN[1]")});

    EXPECT_TRUE(asm_is_direct_connection(source, input_a));
    EXPECT_FALSE(asm_is_direct_connection(source, input_b));
    EXPECT_ASMCC_ERROR(asm_is_direct_connection(sink, input_b), "source_atom == source_re->get_atom()");
    EXPECT_TRUE(asm_two_atoms_connected_via_blc(source, input_b));
    EXPECT_ASMCC_ERROR(asm_two_atoms_connected_via_blc(source, input_c), "asmcc_get_blc_re_string_name(source_re");
    EXPECT_EQ(asmcc_get_source_atom_oterm(path[1]->get_single_oterm()), design.out(source));
}

TEST_F(Utilities, SeesThroughTheBuffersThatAStructuredAsicRouterAdded)
{
    assembly.device.device().describe_cell_library().add_cell(4, {"buffer", 5});
    sink->set(CGA_INT_CELL_ID, 4);
    const CDB_RE_OBJECT* output = design.routing()->get_or_create_term(design.out(sink));
    EXPECT_EQ(asmcc_get_source_atom_oterm(output), design.out(sink));
    // Knowing the cell as a buffer is not enough: until this bit is set, the sink's own output is
    // the answer. With it, the trace goes on through the sink to what feeds its inputs, the
    // source.
    sink->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
    EXPECT_EQ(asmcc_get_source_atom_oterm(output), design.out(source));
    sink->set(CGA_INT_CELL_ID, 5);
    EXPECT_ASMCC_ERROR(asmcc_get_source_atom_oterm(output), "Illegal cell");
}

TEST_F(Utilities, FindsNamedElementsUpstreamAndDownstream)
{
    // Listed from source to sink, so the upstream search meets NEAR first and FAR last.
    const auto path = design.route(input_a, {blc(CDB_RE_WIRE_ENUM, "FAR[3]"), blc(CDB_RE_LEIM_ENUM, "EDGE[1]"),
                                             blc(CDB_RE_WIRE_ENUM, "MID[12]"), blc(CDB_RE_WIRE_ENUM, "NEAR[0]")});
    // Folds result and index into one number: -1 for not found, otherwise the index read from the
    // name. An index argument of -1 accepts any index, so MID gives 12.
    const auto upstream = [&](CDB_RE_TYPE type, const char* name, int index, bool stop) {
        uint32_t found = 0;
        return asmcc_check_for_specific_re_on_input_path(sink, DB_DATA_A, 0, type, name, index, stop, &found)
                   ? int(found)
                   : -1;
    };
    // NEAR is not found even with any index allowed: the element next to the input is not a
    // candidate.
    EXPECT_EQ(upstream(CDB_RE_WIRE_ENUM, "NEAR", -1, false), -1);
    EXPECT_EQ(upstream(CDB_RE_WIRE_ENUM, "MID", -1, true), 12);
    EXPECT_EQ(upstream(CDB_RE_WIRE_ENUM, "MID", 2, true), -1);
    EXPECT_EQ(upstream(CDB_RE_LEIM_ENUM, "EDGE", 1, true), 1);
    // With stop set the search gets as far as EDGE but not to FAR behind it; the same request
    // without stop finds index 3.
    EXPECT_EQ(upstream(CDB_RE_WIRE_ENUM, "FAR", 3, true), -1);
    EXPECT_EQ(upstream(CDB_RE_WIRE_ENUM, "FAR", 3, false), 3);

    uint32_t index = 0;
    CDB_RE_NODE* node = nullptr;
    DEV_ELEMENT_ENUM block{};
    // Type and name must both match: MID is a wire, so asking for it as a CDB_RE_LEIM_ENUM fails.
    EXPECT_FALSE(asmcc_check_for_specific_re_on_output_path(source, DB_COMB_OUT, 0, CDB_RE_LEIM_ENUM, "MID", -1, index,
                                                            &node, block));
    EXPECT_TRUE(asmcc_check_for_specific_re_on_output_path(source, DB_COMB_OUT, 0, CDB_RE_WIRE_ENUM, "MID", -1, index,
                                                           &node, block));
    EXPECT_EQ(std::tuple(index, node, block), std::tuple(12u, path[2], DEV_ELEMENT_PLL));

    std::vector<CDB_RE_NODE*> core;
    EXPECT_FALSE(asmcc_find_core_res_to_input(sink, DB_DATA_D, 0, core));
    EXPECT_TRUE(asmcc_find_core_res_to_input(sink, DB_DATA_A, 0, core));
    // Of the four elements on the path only MID, between EDGE and NEAR, is collected. The
    // unconnected input D gives false.
    EXPECT_THAT(core, testing::ElementsAre(path[2]));
}

TEST(ArchGroupDirt, IsFoundByTypeBlockAndIndexInTheTreeAtHand)
{
    // Two rounds with different values show that the answer comes from the tree passed in, not
    // from one searched earlier.
    for (const int32_t value : {1, 2}) {
        ASMDB_BUILDER builder;
        builder.add_arch_group({ASMDB_AT_LUT_MASK, BLOCK_LAB},
                               ASMDB_DIRT(ASMDB_DIRT_ARCH_GROUP_DATA, std::vector{value}));
        builder.add_arch_group({ASMDB_AT_LUT_MASK, BLOCK_LAB, 0},
                               ASMDB_DIRT(ASMDB_DIRT_ARCH_GROUP_DATA, std::vector{-value}));
        ASMDB_DIRT& root = builder.get_dirt();
        // Index 0 picks the entry made for that index, with the negated value; -1 below picks the
        // entry made without an index.
        EXPECT_EQ(asm_get_dirt_for_arch_group(&root, ASMDB_AT_LUT_MASK, 0, BLOCK_LAB)->get_integer(), -value);
        EXPECT_EQ(asm_get_dirt_for_arch_group(&root, ASMDB_AT_LUT_MASK, 0, BLOCK_MAC), nullptr);

        // The entry with the unknown type goes in last. A lookup that matches an earlier entry
        // still succeeds, while one without a match, which gave null before, now reaches it and
        // raises the error.
        root.get_or_add_element(ASMDB_DIRT_ARCH_GROUPS)
            .add_child(ASMDB_DIRT(ASMDB_DIRT_ENTRY))
            .add_child({ASMDB_DIRT_ARCH_GROUP_TYPE, std::vector<std::string>{"X"}});
        EXPECT_EQ(asm_get_dirt_for_arch_group(&root, ASMDB_AT_LUT_MASK, -1, BLOCK_LAB)->get_integer(), value);
        EXPECT_ASMCC_ERROR(asm_get_dirt_for_arch_group(&root, ASMDB_AT_LUT_MASK, 0, BLOCK_MAC),
                           "\"X\" is not a valid arch group type");
    }
}

} // namespace
