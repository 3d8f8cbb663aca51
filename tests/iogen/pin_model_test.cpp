/*
 * Builds a small chip for a chosen device family, alters its pads, index tables or atoms, and
 * compares what the I/O pin model reports with expected values. Data flows one way: a test edits
 * the TEST_IO_CHIP first, and only then calls model() for what follows from the device data, or
 * run() for what is recorded from the placed atoms. Contradictory input has to end in an internal
 * error of the "ASMIO" subsystem whose text contains the given fragment. Several queries are
 * static and take no chip, yet some of their answers depend on the family, so those tests call
 * model() beforehand. Tables of cases construct a fresh chip per row, so one row's edits do not
 * reach the next.
 */
#include "iogen/test_io_chip.h"

#include "platform/base/file_system.h"

using testing::HasSubstr;

namespace {

using enum IO_PIN_TYPE;

// Gives the first seven pads different histories and reads all their types back at once. The pads
// left alone matter too: pad 0 shows the default, UNUSED, and has no usage mask.
TEST(PinModel, TypesEachPinAndRecordsItsAtoms)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    chip.pad(1).set_bool_data(DEV_PAD_BOOL_IS_BONDED, false);
    // A forced reference makes pad 2 a VREF pin although nothing marks the pad itself as a VREF
    // pad.
    chip.pad(2).set_int_data(DEV_PAD_INT_FORCED_VREF, 1);
    for (const int number : {4, 5})
        chip.pad(number).set_bool_data(DEV_PAD_BOOL_IS_VREF);
    // Both pads carry the VREF flag and differ in voltage alone. Pad 4 at 1.25 V becomes VREF,
    // while pad 5 at 0 V stays UNUSED, so the flag without a voltage is not enough.
    chip.compile.chip()->set_voltage_at_pin(chip.io(4).pin_id, DEV_VOLTAGE_1_25_V);
    chip.compile.chip()->set_voltage_at_pin(chip.io(5).pin_id, DEV_VOLTAGE_0_V);
    // Pad 6 is unbonded just like pad 1, but a package pin names it as its unbonded VREF pad. That
    // reference wins: pad 6 is expected as VREF and pad 1 as UNBONDED.
    chip.pad(6).set_bool_data(DEV_PAD_BOOL_IS_BONDED, false);
    chip.device.package().edit_pin(0).set_int_data(DEV_PIN_INT_UNBONDED_VREF_PAD_ID, chip.io(6).pad_id);
    const TEST_PIN pin = chip.output(3);
    chip.add(3, ASMIO_OUT_FF);
    chip.input(13);
    // The switch has to be on before run(), since the listing read at the end is looked for right
    // after that call.
    const SCOPED_SWITCH dump("asmio_dump_model");
    chip.run();

    const auto& model = chip.model();
    const std::vector<IO_PIN_TYPE>& types = model.get_pin_types(BLOCK_HIO);
    EXPECT_THAT(std::span(types).first(7), testing::ElementsAre(UNUSED, UNBONDED, VREF, USED, VREF, UNUSED, VREF));
    // Pin 13 is entry 1 of the vertical list, which therefore starts at pin 12. The horizontal
    // list holds the pins before it under their own numbers.
    EXPECT_EQ(model.get_pin_types(BLOCK_VIO)[1], USED);
    EXPECT_EQ(model.get_io_pad_pointer(BLOCK_HIO, 3), pin.pad);
    EXPECT_EQ(model.look_up_io_gid(BLOCK_VIO, 1), chip.io(13).pad);
    // An index with no pad behind it gives the illegal ID instead of an error, so callers can
    // probe with it.
    EXPECT_EQ(model.look_up_io_gid(BLOCK_VIO, 12), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_FALSE(model.exists_io_mask(BLOCK_HIO, 0));

    const std::vector<std::string> files = FIO_FILE_SYSTEM::find_files("*_asmio_model.txt");
    // The exact count guards the files[0] below: with no match that access would be out of range,
    // and with several it could read the wrong listing.
    ASSERT_EQ(files.size(), 1);
    // Pad 2 is a reference without atoms, so its line ends after the index. Pad 3 lists the pad,
    // the output buffer and the added register, followed by the pin name.
    EXPECT_THAT(read_text_file(files[0]),
                HasSubstr("\tPad 2, Index 2\n\tPad 3, Index 3, Usage={ PAD OBUF OUT_FF } -- pin3\n"));
}

// The reservation of unused pins is reduced to a direction, input or output. An unreserved pin
// counts as an output, and the mode of unbonded pins stays OUTPUT whatever the reservation is.
TEST(PinModel, TakesTheModeOfUnusedPinsFromTheirReservation)
{
    using enum CDB_CHIP_DB_ENTRY::RESERVED_MODE;
    const struct {
        CDB_CHIP_DB_ENTRY::RESERVED_MODE reservation;
        const char* text;
        const char* unused_pin_mode;
    } cases[] = {
        {RESERVED_AS_INPUT_TRI_STATED, "as input-tristated", "INPUT"},
        {RESERVED_AS_OUTPUT_DRIVING_GROUND, "as output driving ground", "OUTPUT"},
        {RESERVED_AS_INPUT_TRI_STATED_WITH_BUS_HOLD, "as input-tristated (with bus-hold)", "INPUT"},
        {NOT_RESERVED, "unreserved", "OUTPUT"},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
        chip.compile.chip()->set_unused_pins_reserved_mode(c.reservation);
        std::ostringstream listing;
        // The second argument is the indentation: 2 puts two tabs before each of the expected
        // lines.
        chip.model().print(listing, 2);
        EXPECT_THAT(listing.str(), testing::StartsWith("\t\t-- Assembler IO modeling debug information\n"));
        EXPECT_THAT(listing.str(), HasSubstr(fmt::format("\t\tUnused pins reserved mode: {}\n\t\tUnused pin mode: "
                                                         "{}\n\t\tUnbonded pin mode: OUTPUT\n\n\n",
                                                         c.text, c.unused_pin_mode)));
    }

    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    chip.compile.chip()->set_unused_pins_reserved_mode(RESERVED_BY_COMPILER);
    // The reservation left to the compiler has no direction to derive. The error already comes
    // from model(), without a run.
    EXPECT_INTERNAL_ERROR(chip.model(), "ASMIO", "Unsupported device option");
}

// A pad may appear in the lists of several block types, and the lookup then reports one of them.
// Pad 5 is in both horizontal lists here and is found as entry 0 of BLOCK_HIO_INPUT, not as entry
// 5 of BLOCK_HIO.
TEST(PinModel, FindsAPadUnderTheFirstBlockTypeThatListsIt)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    // The list must be set before model() is called, because the model takes its block lists from
    // the chip.
    chip.blocks[BLOCK_HIO_INPUT] = {chip.io(5).pad};
    const auto& model = chip.model();
    const struct {
        DEV_GLOBAL_ID gid;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
        int index;
    } cases[] = {
        {chip.io(5).pad, BLOCK_HIO_INPUT, 0},
        {chip.io(6).pad, BLOCK_HIO, 6},
        {chip.io(13).pad, BLOCK_VIO, 1},
        {chip.io(6).input_buffer, BLOCK_NO_TYPE, -1},
    };
    for (const auto& c : cases) {
        // Starts with a type that none of the rows expects. The last row, an input buffer and not
        // a pad, thus proves that a failed lookup also overwrites the argument, with
        // BLOCK_NO_TYPE.
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_GPIO;
        EXPECT_EQ(model.look_up_io_block_type_and_index(c.gid, block_type), c.index);
        EXPECT_EQ(block_type, c.block_type);
    }
    // Only the first list learns that the pad is bonded.
    EXPECT_EQ(model.get_pin_types(BLOCK_HIO_INPUT)[0], UNUSED);
    // The pad is bonded, yet its second entry says UNBONDED. Code that asks for pin types must
    // therefore use the block type that the lookup returns.
    EXPECT_EQ(model.get_pin_types(BLOCK_HIO)[5], UNBONDED);
}

// Each row builds the smallest design that breaks one rule, and names the rule by a fragment of
// the error text. The fragments are mostly the asserted conditions themselves, so rewording a
// condition in the model means changing its row here.
TEST(PinModel, StopsAtAnAtomThatCannotLieWhereItDoes)
{
    const struct {
        const char* error;
        // Takes the chip by reference and only adds to it. The run that must fail happens in the
        // loop below, outside the builder.
        std::function<void(TEST_IO_CHIP&)> build;
    } cases[] = {
        {"(pin_type == UNUSED) || (pin_type == USED)",
         [](auto& chip) { chip.pad(0).set_bool_data(DEV_PAD_BOOL_IS_BONDED, false), chip.input(0); }},
        {"pad_iter == pad_vec->end()",
         [](auto& chip) { chip.input(0), chip.add(0, CDB_ATOM_IO_PAD_ENUM, {DEV_ELEMENT_IO_PAD}); }},
        {"atom->get_mode() == DEV_PHYS_IMPL_IO_OUT_FF",
         [](auto& chip) { chip.add(0, ASMIO_OUT_FF)->set_mode(DEV_PHYS_IMPL_IO_IN_FF); }},
        {"IO atom type DELAY_CHAIN, dev type DELAY_CHAIN, phys impl DEFAULT not yet supported",
         [](auto& chip) { chip.add(0, CDB_ATOM_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DELAY_CHAIN}); }},
        {"did not expect to see connected DB_CLOCK",
         [](auto& chip) { chip.feed(chip.add(0, ASMIO_DDIO_OUT), DB_CLOCK); }},
        {"clkhi_sig.is_equal_to(clklo_sig)",
         [](auto& chip) {
             // The three ports share one source, and the select alone is inverted. The failure can
             // therefore come only from comparing polarity, not from comparing sources.
             CDB_ATOM_NODE* ddio = chip.add(0, ASMIO_DDIO_OUT);
             CDB_ATOM_OTERM* clock = chip.core_signal();
             for (const auto port : {DB_CLOCK_HIGH, DB_CLOCK_LOW, DB_MUX_SELECT})
                 chip.design.connect(clock, ddio, port)->set_invert(port == DB_MUX_SELECT);
         }},
        {"ce_iterm->is_vcc()",
         [](auto& chip) { chip.design.tie(false, chip.add(0, ASMIO_DDIO_OUT_HR_OE), DB_CLOCK_ENABLE); }},
        {"!enhanced_mode", [](auto& chip) { chip.add(0, ASMIO_IO_CONFIG)->set(CGA_BOOL_ENHANCED_MODE, true); }},
        {"found illegal scan chain inversion on path: DUTY_CYCLE_DELAY_MODE --> DELAY_CTRL_IN (DELAY_CHAIN, "
         "DELAY_CHAIN, T1)",
         [](auto& chip) {
             // The path is legal apart from its inversion. The expected text spells out both ports
             // and the kind of atom at the far end, so it also checks that the message is put
             // together correctly.
             CDB_ATOM_OTERM* setting = chip.design.out(chip.add(0, ASMIO_IO_CONFIG), DB_DUTY_CYCLE_DELAY_MODE);
             chip.design.connect(setting, chip.add(0, ASMIO_T1_DELAY), DB_DELAY_CTRL_IN)->set_invert();
         }},
        {"scan_chain_output->has_fanout_less_than(2)",
         [](auto& chip) {
             // One setting output may drive fewer than two inputs. Two delay chains on the same
             // output are the smallest design that breaks this limit.
             CDB_ATOM_NODE* config = chip.add(0, CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG});
             CDB_ATOM_OTERM* setting = chip.design.out(config, DB_DQS_ENABLE_PHASE_SETTING);
             for (int i = 0; i < 2; ++i)
                 chip.design.connect(setting, chip.add(0, ASMIO_T1_DELAY), DB_DELAY_CTRL_IN);
         }},
        {"cdb_is_connected(dataout_bypass_iterm)",
         [](auto& chip) { chip.add(0, ASMIO_HALF_RATE_INPUT)->set(CGA_BOOL_USE_DATAOUT_BYPASS, true); }},
        {"found_dqs_config",
         [](auto& chip) {
             // A dynamic inversion needs a DQS configuration atom to control it, and this design
             // contains none.
             chip.add(0, ASMIO_OUTPUT_PHASE_ALIGN_OUT)
                 ->set(CGA_ENUM_INVERT_PHASE, CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC);
         }},
        {"must set USE_PHASECTRL_CLOCK=TRUE on OUTPUT_PHASE_ALIGNMENT on OCT path",
         [](auto& chip) { chip.add(0, CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM, {DEV_ELEMENT_MP_DDIO_OCT}); }},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
        c.build(chip);
        // The builder runs outside the expectation, so an error raised while the design is being
        // put together would not pass for the one under test.
        EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", c.error);
    }
}

// Shows two rules that depend on the family. A connected DB_CLOCK on an output DDIO stops the run
// for DEV_FAMILY_BORELL but is accepted here, whereas a half-rate input is refused as such, before
// any question of its bypass input.
TEST(PinModel, TheFifthGenerationClocksItsDdioOutputsButHasNoHalfRateInputs)
{
    {
        // The inner scope destroys this chip before the next one is constructed.
        TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
        chip.feed(chip.add(0, ASMIO_DDIO_OUT), DB_CLOCK);
        chip.run();
        EXPECT_TRUE(chip.model().get_io_mask(BLOCK_GPIO, 0).test(ASMIO_DDIO_OUT));
    }
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    chip.add(0, ASMIO_HALF_RATE_INPUT);
    EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", "Detected unsupported input half rate atom.");
}

// The chip helper places an atom for a wanted usage, and the model must derive the same usage back
// from the placed atom. This holds the helper's placements and the model's classification together
// for three families.
TEST(PinModel, ClassifiesTheSamePartsInEveryGeneration)
{
    for (const auto family : {DEV_FAMILY_BORELL, DEV_FAMILY_HALVERNV, DEV_FAMILY_OBRELV}) {
        TEST_IO_CHIP chip(family);
        // Collects the atoms by usage so that all of them are in place on pin 0 before the model
        // is first asked. Each must be told apart from the others that share its pin.
        std::map<ASMIO_IO_USAGE_ENUM, CDB_ATOM_NODE*> atoms;
        for (const auto usage : {ASMIO_IN_FF, ASMIO_OUT_FF, ASMIO_OE_FF, ASMIO_DDIO_IN, ASMIO_DDIO_OUT, ASMIO_DDIO_OE,
                                 ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI, ASMIO_DDIO_OUT_HR_OE,
                                 ASMIO_OUTPUT_PHASE_ALIGN_OE, ASMIO_INPUT_PHASE_ALIGN_LO, ASMIO_INPUT_PHASE_ALIGN_HI,
                                 ASMIO_T1_DELAY, ASMIO_T9_DELAY_OUT, ASMIO_T9_DELAY_OE, ASMIO_PSEUDO_DIFF_OUT})
            atoms[usage] = chip.add(0, usage);
        for (const auto& [usage, atom] : atoms)
            EXPECT_EQ(chip.model().get_io_type(atom), usage) << id_text(family);
    }
}

// Some atoms are alike in type and element, so the path they lie on or their name has to decide.
// The two T9 delay chains differ by path, output against output enable, and their names are
// accepted in lower and upper case. The name "seq_hr_select" gives 95 in one family and 81 in the
// other, so a name means nothing without its family.
TEST(PinModel, ClassifiesByPathAndNameInTheFifthGeneration)
{
    // Fills the physical implementation field where it plays no part in telling the rows apart.
    constexpr auto any = DEV_PHYS_IMPL_DEFAULT;
    const struct {
        DEV_FAMILY_ENUM family;
        CDB_ATOM_TYPE type;
        TEST_PLACE place;
        // Held as a plain number and compared with the value of the usage enumeration. Inserting
        // an enumerator ahead of one of these shifts the expected values.
        int usage;
    } cases[] = {
        {DEV_FAMILY_HALVERNV,
         CDB_ATOM_DELAY_CHAIN_ENUM,
         {DEV_ELEMENT_DELAY_CHAIN, any, DEV_ELEMENT_IO_OUTPUT_PATH, "delay_chain_t9"},
         47},
        {DEV_FAMILY_HALVERNV,
         CDB_ATOM_DELAY_CHAIN_ENUM,
         {DEV_ELEMENT_DELAY_CHAIN, any, DEV_ELEMENT_IO_OUTPUT_ENABLE_PATH, "DELAY_CHAIN_T9"},
         48},
        {DEV_FAMILY_HALVERNV,
         CDB_ATOM_FF_ENUM,
         {DEV_ELEMENT_FF, DEV_PHYS_IMPL_IO_OE_FF, DEV_ELEMENT_MULTI_RANK_WRITE_CONTROL_PATH},
         92},
        {DEV_FAMILY_HALVERNV, CDB_ATOM_CLK_PHASE_SELECT_ENUM, {DEV_ELEMENT_CLK_PHASE_SELECT, any, {}, "dq_select"}, 75},
        {DEV_FAMILY_HALVERNV,
         CDB_ATOM_CLK_PHASE_SELECT_ENUM,
         {DEV_ELEMENT_CLK_PHASE_SELECT, any, {}, "seq_hr_select"},
         95},
        {DEV_FAMILY_OBRELV,
         CDB_ATOM_CLK_PHASE_SELECT_ENUM,
         {DEV_ELEMENT_CLK_PHASE_SELECT, any, {}, "SEQ_HR_SELECT"},
         81},
        {DEV_FAMILY_OBRELV,
         CDB_ATOM_DDIO_OUT_ENUM,
         {DEV_ELEMENT_DDIO_OUT, any, DEV_ELEMENT_LFIFO_HALF_RATE_PATH, "DDIO_OUT0"},
         36},
        {DEV_FAMILY_OBRELV,
         CDB_ATOM_VFIFO_ENUM,
         {DEV_ELEMENT_LFIFO, any, DEV_ELEMENT_DQS_POSTAMBLE_PATH, "VFIFO0"},
         62},
        {DEV_FAMILY_OBRELV, CDB_ATOM_VFIFO_ENUM, {DEV_ELEMENT_LFIFO, any, DEV_ELEMENT_IO_INPUT_PATH, "VFIFO0"}, 95},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(c.family);
        const CDB_ATOM_NODE* atom = chip.add(0, c.type, c.place);
        EXPECT_EQ(chip.model().get_io_type(atom), c.usage);
    }

    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    chip.add(0, CDB_ATOM_DELAY_CHAIN_ENUM,
             {DEV_ELEMENT_DELAY_CHAIN, any, DEV_ELEMENT_DYNAMIC_OCT_PATH, "delay_chain_t9"});
    // The name alone would make this a T9 chain, as in the rows above. On the dynamic OCT path it
    // is not accepted, and the run stops instead of falling back to some other usage.
    EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", "Unknown Delay Chain in the dynamic OCT control path");
}

TEST(PinModel, TellsTheResynchronisationRegistersApartByTheirLine)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    CDB_ATOM_NODE* ddio = chip.add(0, ASMIO_DDIO_IN);
    chip.design.routing()->get_or_create_atom_node(ddio, CDB_RE_BORELL_DDIO_IN_ENUM);
    // Connects and taps each register before returning it, since the classification is asked for
    // only once both are complete.
    const auto add_register = [&](DB_OUTPUT_PORT_TYPE source, int line) {
        CDB_ATOM_NODE* ff = chip.add(0, CDB_ATOM_FF_ENUM, {DEV_ELEMENT_FF, DEV_PHYS_IMPL_IO_IN_RESYNC_FF});
        chip.design.connect(chip.design.out(ddio, source), ff, DB_DATA_IN);
        chip.tap(ff, DB_REG_OUT, line);
        return ff;
    };
    const CDB_ATOM_NODE* low = add_register(DB_REG_OUT_LOW, 1);
    const CDB_ATOM_NODE* high = add_register(DB_REG_OUT_HIGH, 0);
    EXPECT_EQ(chip.model().get_io_type(low), ASMIO_INPUT_RESYNC_LO);
    EXPECT_EQ(chip.model().get_io_type(high), ASMIO_INPUT_RESYNC_HI);
}

// Converts an index of one block type into the index of another. In these chips a DQS group spans
// six pins, and the vertical list starts at pin 12. For DEV_FAMILY_GALTOR, group 3 starts at pin
// 18, which is vertical entry 18 - 12 = 6; back again, vertical entry 7 is pin 19, and 19 / 6
// gives group 3.
TEST(PinModel, ConvertsIndexesAsEachFamilyDescribesThem)
{
    const struct {
        DEV_FAMILY_ENUM family;
        int index;
        ASMDB_ARCH_GROUP_BLOCK_TYPE from, to;
        // Negative results mean that there is no counterpart, and they come in two values, -1 and
        // -2. Callers should not test for -1 alone. Among the valid results, module 2 with four
        // pins each starts at GPIO 2 * 4 = 8.
        int converted;
    } cases[] = {
        {DEV_FAMILY_SORREL, 0, BLOCK_DQS, BLOCK_HIO, -1},
        {DEV_FAMILY_GALTOR, 3, BLOCK_DQS, BLOCK_VIO, 6},
        {DEV_FAMILY_GALTOR, 7, BLOCK_VIO, BLOCK_DQS, 3},
        {DEV_FAMILY_WJW, 3, BLOCK_DQS, BLOCK_VIO_DQS, 1},
        {DEV_FAMILY_WJW, 1, BLOCK_LEVELING, BLOCK_VIO_LEVELING, 0},
        {DEV_FAMILY_BORELL, 11, BLOCK_HIO, BLOCK_IO_CONFIG, 5},
        {DEV_FAMILY_BORELL, 1, BLOCK_VIO, BLOCK_OCT_DQS, 2},
        {DEV_FAMILY_CLX, 2, BLOCK_DQS, BLOCK_DQS_CLOCK_TREE, 1},
        {DEV_FAMILY_CLXIV, 19, BLOCK_GPIO, BLOCK_DQS, 3},
        {DEV_FAMILY_HALVERNV, 2, BLOCK_IO_MODULE, BLOCK_GPIO, 8},
        {DEV_FAMILY_OBRELV, 9, BLOCK_GPIO, BLOCK_IO_MODULE_VREF, -2},
        {DEV_FAMILY_OBRELV, 9, BLOCK_GPIO, BLOCK_IO_MODULE_H, -1},
        {DEV_FAMILY_PENDROWV, 9, BLOCK_GPIO, BLOCK_IO_MODULE_P5_POSITION, 1},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(c.family);
        EXPECT_EQ(chip.model().convert_index(c.index, c.from, c.to), c.converted) << id_text(c.family);
    }
}

// Takes the pad flags away from one group, so that its index can come only from the mark for an
// unused DQS block. For DEV_FAMILY_CLX the group at pin 18 still answers 3, while the one at pin 0
// answers -1.
TEST(PinModel, GivesAnUnusedDqsBlockItsOwnGroupOnlyAtTheTopAndBottom)
{
    // The strobe pin of a group stands for an unused block, and the other five pins belong to no group.
    const struct {
        DEV_FAMILY_ENUM family;
        int strobe;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
        int index;
        int group;
    } cases[] = {
        {DEV_FAMILY_GALTOR, 18, BLOCK_VIO, 6, 3},
        {DEV_FAMILY_CLX, 18, BLOCK_GPIO, 18, 3},
        {DEV_FAMILY_CLX, 0, BLOCK_GPIO, 0, -1},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(c.family);
        chip.pad(c.strobe).clear_bool_data(DEV_PAD_BOOL_IS_DQS_PAD);
        chip.pad(c.strobe).set_bool_data(DEV_PAD_BOOL_IS_UNUSED_DQS_BLOCK);
        // Covers the five pins after the strobe, 19 to 23 for a strobe at 18. Both flags have to
        // go, as either could still tie a pin to the group.
        for (int number = c.strobe + 1; number < c.strobe + 6; ++number)
            for (const auto flag : {DEV_PAD_BOOL_IS_DQS_COMPLEMENT_PAD, DEV_PAD_BOOL_IS_DQ_PAD})
                chip.pad(number).clear_bool_data(flag);
        EXPECT_EQ(chip.model().convert_index(c.index, c.block_type, BLOCK_DQS), c.group) << id_text(c.family);
        // The neighbour of the strobe must not inherit the group. With the flags in place,
        // vertical entry 7 of DEV_FAMILY_GALTOR belongs to group 3; here it gives -1.
        EXPECT_EQ(chip.model().convert_index(c.index + 1, c.block_type, BLOCK_DQS), -1) << id_text(c.family);
    }
}

// Moves GPIO 4 out of the ordinary modules into entry 7 of the H modules, then checks both
// directions and the dump.
TEST(PinModel, ReadsTheExtraModulesOnlyOfTheDevicesThatHaveThem)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV, {.device = DEV_DEVICE_ENUM{75}});
    // The three entries belong together: the first takes GPIO 4 out of its ordinary module, the
    // second gives it H module 7, and the third assigns that a group. They must be set before the
    // first model() call, which reads the tables.
    chip.conversions["gpio_to_io_4iomodule"][4] = -2;
    chip.conversions["gpio_h_to_io_4iomodule_h"][4] = 7;
    chip.conversions["gpio_h_to_group_index"][4] = 0;
    EXPECT_EQ(chip.model().convert_index(7, BLOCK_IO_MODULE_H, BLOCK_GPIO), 4);
    EXPECT_EQ(chip.model().get_bcm_block_type_for_io(4, BLOCK_IO_MODULE), BLOCK_IO_MODULE_H);
    // GPIO 5 keeps its table entry, so the answer is decided for each pin and not for the four
    // pins of a module together.
    EXPECT_EQ(chip.model().get_bcm_block_type_for_io(5, BLOCK_IO_MODULE), BLOCK_IO_MODULE);
    // No dump switch is set here; the file is there after the model has been used. The expected
    // text has no separator between the module index and the next label.
    EXPECT_THAT(read_text_file("o5_pin_model_dump.txt"),
                testing::StartsWith("io_4iomodule_index: 0gpio_index: 0\nio_4iomodule_h_index: 7gpio_index: 4\n"));
}

// Each row damages one piece of otherwise consistent device data. The errors come from model()
// itself, so no atoms and no run are needed.
TEST(PinModel, StopsAtDeviceDataThatContradictThemselves)
{
    const struct {
        DEV_FAMILY_ENUM family;
        const char* error;
        // Makes a single change, such as moving GPIO 1 to group 0, dropping the last sub-index, or
        // taking the DQ flag from one pad so that six pins per group no longer add up. In the last
        // row even an empty list is refused, because the block type itself is unknown to the
        // family.
        std::function<void(TEST_IO_CHIP&)> spoil;
    } cases[] = {
        {DEV_FAMILY_HALVERNV, "num_io_4iomodule == num_gpio/4",
         [](auto& chip) { chip.conversions["gpio_to_group_index"][1] = 0; }},
        {DEV_FAMILY_HALVERNV, "dqs_sub_index != static_cast<DWORD>(-1)",
         [](auto& chip) { chip.conversions["dqs_to_dqs_sub_index"].pop_back(); }},
        {DEV_FAMILY_GALTOR, "(num_dqs_hio * 6) == from_hio_cache->size()",
         [](auto& chip) { chip.pad(2).clear_bool_data(DEV_PAD_BOOL_IS_DQ_PAD); }},
        {DEV_FAMILY_BORELL, "dqs_oct_group == local_oct_group",
         [](auto& chip) { chip.pad(2).set_int_data(DEV_PAD_INT_DYNAMIC_OCT_GROUP, 1); }},
        {DEV_FAMILY_CLX, "aux_name.size() >= DQ_STR_LEN",
         [](auto& chip) { chip.pad(2).set_string_data(DEV_PAD_STRING_IC_AUXILIARY_FUNCTION_NAME, "DQ1"); }},
        {DEV_FAMILY_SORREL, "unknown I/O GID MAP", [](auto& chip) { chip.blocks[BLOCK_CLKN] = {}; }},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(c.family);
        c.spoil(chip);
        EXPECT_INTERNAL_ERROR(chip.model(), "ASMIO", c.error);
    }
}

// The static queries take just the standard, but the set of standards they know changes with the
// family. SSTL_12 is a referenced input for DEV_FAMILY_HALVERNV and an error for
// DEV_FAMILY_OBRELV.
TEST(PinModel, KnowsWhatEachStandardAsksOfAnInputBuffer)
{
    using PIN_MODEL = ASMIO_MODULAR_IO_PIN_MODEL;
    const struct {
        DEV_FAMILY_ENUM family;
        DEV_IO_STANDARD_ENUM standard;
        ASM_IOCSR_INB_STD_ENUM receiver;
        // True for PCI_X alone among these rows. The 3.3 V Schmitt standard uses the same
        // high-voltage receiver without the switch, so one setting cannot be derived from the
        // other.
        bool pci_switch;
    } known[] = {
        {DEV_FAMILY_OBRELV, DEV_IO_STANDARD_3_3_SCHMITT, ASM_IOCSR_INB_STD_HIGH_VOLTAGE, false},
        {DEV_FAMILY_OBRELV, DEV_IO_STANDARD_PCI_X, ASM_IOCSR_INB_STD_HIGH_VOLTAGE, true},
        {DEV_FAMILY_OBRELV, DEV_IO_STANDARD_MINI_LVDS, ASM_IOCSR_INB_STD_OFF, false},
        {DEV_FAMILY_HALVERNV, DEV_IO_STANDARD_1_5, ASM_IOCSR_INB_STD_LOW_VOLTAGE, false},
        {DEV_FAMILY_HALVERNV, DEV_IO_STANDARD_SSTL_12, ASM_IOCSR_INB_STD_REFERENCED, false},
        {DEV_FAMILY_HALVERNV, DEV_IO_STANDARD_DIFF_SSTL_12, ASM_IOCSR_INB_STD_OFF, false},
    };
    for (const auto& c : known) {
        TEST_IO_CHIP chip(c.family);
        // The result is dropped on purpose: the call is made so that the static queries below
        // answer for this chip's family.
        chip.model();
        EXPECT_EQ(PIN_MODEL::get_io_input_buffer_control_setting(c.standard), c.receiver) << id_text(c.standard);
        EXPECT_EQ(PIN_MODEL::get_PCI_switch_control_setting(c.standard), c.pci_switch) << id_text(c.standard);
    }

    // Each family knows standards that the other does not.
    const struct {
        DEV_FAMILY_ENUM family;
        DEV_IO_STANDARD_ENUM standard;
        const char* error;
    } unknown[] = {
        {DEV_FAMILY_OBRELV, DEV_IO_STANDARD_SSTL_12, "Unknown I/O Standard"},
        {DEV_FAMILY_HALVERNV, DEV_IO_STANDARD_PCI, "Unknown I/O Standard"},
        {DEV_FAMILY_HALVERNV, DEV_IO_STANDARD_3_0_LVTTL, "Unknown I/O Standard"},
        {DEV_FAMILY_SORREL, DEV_IO_STANDARD_2_5, "unknown family get_input_buffer_cff_sttings"},
    };
    for (const auto& c : unknown) {
        TEST_IO_CHIP chip(c.family);
        chip.model();
        // An unknown standard is an error and never quietly turns the receiver off. A family
        // without such settings has its own message, which the last row expects.
        EXPECT_INTERNAL_ERROR(PIN_MODEL::get_io_input_buffer_control_setting(c.standard), "ASMIO", c.error);
    }

    // Of the two options, the general-purpose I/O takes the referenced one and one kind of HSIO the differential.
    const struct {
        DEV_IO_STANDARD_ENUM standard;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
        // True only when the kind of standard and the block type fit together. The 2.5 V row is
        // neither referenced nor differential and gets no option even on BLOCK_GPIO.
        bool option;
    } options[] = {
        {DEV_IO_STANDARD_SSTL_18_I, BLOCK_GPIO, true},
        {DEV_IO_STANDARD_SSTL_18_I, BLOCK_HSIO_VARIANT_11, false},
        {DEV_IO_STANDARD_DIFF_HSTL_15_I, BLOCK_HSIO_VARIANT_11, true},
        {DEV_IO_STANDARD_DIFF_HSTL_15_I, BLOCK_HIO, false},
        {DEV_IO_STANDARD_2_5, BLOCK_GPIO, false},
    };
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    chip.model();
    for (const auto& c : options)
        EXPECT_EQ(PIN_MODEL::get_LVDS_SSTL_input_option_setting(c.standard, c.block_type), c.option)
            << id_text(c.standard) << " " << id_text(c.block_type);
}

// Covers two different replacements. For boundary scan, a referenced standard becomes the plain
// one of the same voltage, so SSTL_2_I becomes 2.5 V. For a differential standard on a
// single-ended input, the single-ended twin of the same class is taken.
TEST(PinModel, ReplacesAReferencedStandardWhereItsReceiverCannotServe)
{
    using PIN_MODEL = ASMIO_MODULAR_IO_PIN_MODEL;
    const struct {
        DEV_IO_STANDARD_ENUM standard;
        DEV_IO_STANDARD_ENUM for_boundary_scan;
    } boundary_scan[] = {
        {DEV_IO_STANDARD_SSTL_2_I, DEV_IO_STANDARD_2_5},
        {DEV_IO_STANDARD_DIFF_SSTL_18_II, DEV_IO_STANDARD_1_8},
        {DEV_IO_STANDARD_DIFF_HSTL_15_II, DEV_IO_STANDARD_1_5},
        {DEV_IO_STANDARD_HSTL_12_II, DEV_IO_STANDARD_1_2},
    };
    for (const auto& c : boundary_scan)
        EXPECT_EQ(PIN_MODEL::get_lvttl_io_standard(c.standard), c.for_boundary_scan) << id_text(c.standard);
    // The plain standards are results of this translation and not valid input to it, so it must
    // not be applied twice.
    EXPECT_INTERNAL_ERROR(PIN_MODEL::get_lvttl_io_standard(DEV_IO_STANDARD_2_5), "ASMIO",
                          "UNKNOWN XSTL IOST FOR BOUNDARY SCAN");
    // The newer differential SSTL standards have neither a single-ended twin nor a boundary-scan stand-in.
    EXPECT_TRUE(PIN_MODEL::check_for_diff_xstl_standard(DEV_IO_STANDARD_DIFF_SSTL_15));
    EXPECT_FALSE(PIN_MODEL::check_for_xstl_standard(DEV_IO_STANDARD_DIFF_SSTL_15));
    EXPECT_FALSE(PIN_MODEL::check_for_diff_xstl_standard(DEV_IO_STANDARD_HSTL_15_I));

    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    const CDB_ATOM_NODE* single_ended = chip.input(0).pad;
    const TEST_PIN differential = chip.input(2);
    // The complement pin is what makes input 2 differential. Input 0 has none and therefore counts
    // as single-ended below.
    chip.complement(2, differential);
    const CDB_ATOM_NODE* output = chip.output(4).pad;
    EXPECT_EQ(PIN_MODEL::get_correct_io_standard(single_ended, DEV_IO_STANDARD_DIFF_SSTL_15_I),
              DEV_IO_STANDARD_SSTL_15_I);
    EXPECT_EQ(PIN_MODEL::get_correct_io_standard(differential.pad, DEV_IO_STANDARD_DIFF_SSTL_15),
              DEV_IO_STANDARD_DIFF_SSTL_15);
    // An output keeps the differential standard although it has no complement pin here, so the
    // replacement concerns inputs alone.
    EXPECT_EQ(PIN_MODEL::get_correct_io_standard(output, DEV_IO_STANDARD_DIFF_SSTL_15), DEV_IO_STANDARD_DIFF_SSTL_15);
    // With no twin to fall back on, the single-ended input is an error. The same standard passes
    // unchanged on the differential input and on the output above.
    EXPECT_INTERNAL_ERROR(PIN_MODEL::get_correct_io_standard(single_ended, DEV_IO_STANDARD_DIFF_SSTL_15), "ASMIO",
                          "UNKNOWN DIFFERENTIAL IOST WITH SINGLE ENDED INPUT BUFFER");
}

// An atom that could take either clock of its group.
CDB_ATOM_NODE* add_free_alignment(TEST_IO_CHIP& chip, int number, uint32_t phase)
{
    CDB_ATOM_NODE* atom = chip.add(number, ASMIO_OUTPUT_PHASE_ALIGN_OUT);
    atom->set(CGA_BOOL_USE_DELAYED_CLOCK, true);
    atom->set(CGA_BOOL_USE_PHASECTRL_CLOCK, true);
    // The phase is what sets these atoms apart: two with different phases cannot share a clock.
    atom->set(CGA_UINT_PHASE_SETTING, phase);
    return atom;
}

// Each group has a DQ clock and a DQS clock to hand out. In group 0 the first atom gets the DQ
// clock, and the second, with another phase, gets the DQS clock.
TEST(PinModel, SharesOutTheTwoClocksOfAGroup)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    const CDB_ATOM_NODE* first = add_free_alignment(chip, 2, 1);
    const CDB_ATOM_NODE* second = add_free_alignment(chip, 3, 2);
    // In the next group, an atom that needs the DQ clock displaces the one that had it.
    const CDB_ATOM_NODE* displaced = add_free_alignment(chip, 8, 1);
    CDB_ATOM_NODE* demanding = add_free_alignment(chip, 9, 1);
    // Both atoms of group 1 have phase 1, so this setting alone makes them need different clocks.
    // It must be set before run(), which does the sharing out.
    demanding->set(CGA_BOOL_USE_PRIMARY_CLOCK, false);
    chip.run();

    EXPECT_FALSE(chip.model().out_phase_align_uses_dqs_clk(first, 0));
    EXPECT_TRUE(chip.model().out_phase_align_uses_dqs_clk(second, 0));
    // The second argument is the group: pins 8 and 9 divided by six pins per group give 1. The
    // displaced atom was added first and still ends on the DQS clock.
    EXPECT_TRUE(chip.model().out_phase_align_uses_dqs_clk(displaced, 1));
    EXPECT_FALSE(chip.model().out_phase_align_uses_dqs_clk(demanding, 1));
    std::ostringstream listing;
    chip.model().print(listing, 0);
    EXPECT_THAT(listing.str(), HasSubstr("\t1: DQ_CLK\t0\t1\t0\t1\t0\t1\t1\t2\t"));
}

TEST(PinModel, StopsAtAThirdClockInAGroup)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    // The pin number doubles as the phase, giving three phases, 2, 3 and 4, in group 0. Once two
    // atoms hold the two clocks, no slot is free for the third.
    for (const int number : {2, 3, 4})
        add_free_alignment(chip, number, number);
    EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", "(dqs_usage == NULL) || (dq_usage == NULL)");
}

// Groups 0 to 2 each get a different clock source for their FIFO register, and group 3 gets no
// atoms at all. What is recorded per group tells whether the clock came from the core and whether
// it bypassed the HR_RSC_CLK wire.
TEST(PinModel, RecordsTheLevelingClocksOfAHalvernGroup)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    const TEST_PLACE fifo = {DEV_ELEMENT_MP_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_FIFO_CONTROL_PATH};
    // The hops are taken by value because the two common ones are appended. Only what comes before
    // the HR_RSC_CLK wire differs between callers: a LEIM element marks a clock from the core.
    const auto clock_fifo = [&](int group, std::vector<TEST_HOP> hops) {
        CDB_ATOM_NODE* ff = chip.add_to_dqs_group(group, CDB_ATOM_FF_ENUM, fifo);
        hops.push_back(chip.wire(CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, 0, "HR_RSC_CLK[0]"));
        hops.push_back(chip.wire(CDB_RE_WIRE_ENUM));
        chip.design.route(chip.design.connect(chip.core_signal(), ff, DB_CLOCK), hops);
    };
    clock_fifo(0, {chip.wire(CDB_RE_LEIM_ENUM)});
    clock_fifo(1, {});
    // A clock tied high has no route through HR_RSC_CLK, so group 2 must be recorded as not using
    // it.
    chip.design.tie(true, chip.add_to_dqs_group(2, CDB_ATOM_FF_ENUM, fifo), DB_CLOCK);
    chip.feed(chip.add_to_dqs_group(2, CDB_ATOM_IO_CLOCK_DIVIDER_ENUM, {DEV_ELEMENT_IO_CLOCK_DIVIDER}), DB_CLOCK)
        ->set_invert();
    chip.run();

    const auto& model = chip.model();
    EXPECT_TRUE(model.get_h5_leveling_mux_usage(0)->hr_rsc_clk_from_core);
    EXPECT_FALSE(model.get_h5_leveling_mux_usage(1)->hr_rsc_clk_from_core);
    EXPECT_FALSE(model.get_h5_leveling_mux_usage(1)->fifo_clk_not_hr_rsc);
    EXPECT_TRUE(model.get_h5_leveling_mux_usage(2)->fifo_clk_not_hr_rsc);
    EXPECT_TRUE(model.get_h5_leveling_mux_usage(2)->clock_divider_clk_inverted);
    // A group without such atoms gives a null pointer, which callers must test for before reading
    // a field.
    EXPECT_EQ(model.get_h5_leveling_mux_usage(3), nullptr);
    // The atoms of a group are recorded with its strobe pin, which stays unused.
    EXPECT_TRUE(model.get_io_mask(BLOCK_GPIO, 12).test(ASMIO_IO_CLOCK_DIVIDER));
    EXPECT_EQ(model.get_pin_types(BLOCK_GPIO)[12], UNUSED);
}

// The clock is connected without a route through either accepted source. Exactly one of the two
// must hold, so having neither fails just as having both would.
TEST(PinModel, StopsAtAFifoClockFromNeitherLevelingSource)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    chip.feed(chip.add_to_dqs_group(0, CDB_ATOM_FF_ENUM,
                                    {DEV_ELEMENT_MP_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_FIFO_CONTROL_PATH}),
              DB_CLOCK);
    EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", "hr_rsc_clk ^ dqsbus");
}

// Sets up two connections that differ in what the queries look at: one inverted without routing
// elements, the other not inverted but routed through a wire and a LEIM element.
TEST(PinModel, TestsConnectionsForPortPolarityAndUsage)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* ff = chip.add(0, ASMIO_OUT_FF);
    chip.design.connect(chip.design.out(ff), chip.add(0, ASMIO_T9_DELAY_OUT), DB_DATA_IN)->set_invert();
    CDB_ATOM_NODE* enable = chip.add(0, ASMIO_OE_FF);
    const std::vector<CDB_RE_NODE*> path =
        chip.design.route(chip.design.connect(chip.design.out(enable), chip.add(0, ASMIO_T9_DELAY_OE), DB_DATA_IN),
                          {chip.wire(CDB_RE_WIRE_ENUM, 0, "Q[0]"), chip.wire(CDB_RE_LEIM_ENUM, 0, "D[0]")});
    const auto& model = chip.model();

    // Fixes the ports and bit indexes, so the calls below vary only in atom, usage and inversion.
    // The atom type is left to auto.
    const auto is_direct = [&](auto* atom, ASMIO_IO_USAGE_ENUM usage, ASMIO_INVERSION_STATUS inversion) {
        return model.is_single_direct_connect(atom, DB_REG_OUT, 0, usage, DB_DATA_IN, 0, inversion);
    };
    EXPECT_TRUE(is_direct(ff, ASMIO_T9_DELAY_OUT, ASMIO_INV_ANY));
    EXPECT_FALSE(is_direct(ff, ASMIO_T9_DELAY_OUT, ASMIO_INV_POS));
    // The polarity would fit here, but the connected delay chain has the output usage and not the
    // output-enable one.
    EXPECT_FALSE(is_direct(ff, ASMIO_T9_DELAY_OE, ASMIO_INV_NEG));
    // Usage and ports match and any polarity is allowed, so only the routing elements keep this
    // connection from being direct. The fan-out query below accepts the same connection.
    EXPECT_FALSE(is_direct(enable, ASMIO_T9_DELAY_OE, ASMIO_INV_ANY));
    // A usage that this query does not know is an error and not simply false.
    EXPECT_INTERNAL_ERROR(is_direct(ff, ASMIO_READ_FIFO, ASMIO_INV_ANY), "ASMIO", "unknown asmio usage");
    EXPECT_TRUE(model.is_single_or_2_fanout(enable, DB_REG_OUT, 0, ASMIO_T9_DELAY_OE, DB_DATA_IN, 0, ASMIO_INV_POS));
    EXPECT_FALSE(model.is_single_or_2_fanout(enable, DB_REG_OUT, 0, ASMIO_T10_DELAY_OE, DB_DATA_IN, 0, ASMIO_INV_POS));

    std::vector<CDB_RE_NODE*> feeders, atom_feeders;
    model.find_res_from_output(enable, DB_REG_OUT, 0, feeders, atom_feeders);
    // The first list gets the element before the LEIM element, which is the wire at path[0], and
    // not the LEIM element itself.
    EXPECT_THAT(feeders, testing::ElementsAre(path[0]));
    EXPECT_THAT(atom_feeders, testing::IsEmpty());
}

// An output with two fan-outs normally fails the query, but passes when both lead to T11 delay
// chains. The same pair is accepted for the enable and the disable usage.
TEST(PinModel, LetsOnlyThePostambleDelayChainsShareAnOutput)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    // Counts up with each route so that the routes use separate wires. With a shared number, the
    // paths of different connections would meet in the same elements.
    int line = 0;
    const auto route = [&](CDB_ATOM_NODE* source, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
        chip.design.route(chip.design.connect(chip.design.out(source), atom, port),
                          {chip.wire(CDB_RE_WIRE_ENUM, line, "Q[0]"), chip.wire(CDB_RE_LEIM_ENUM, line, "D[0]")});
        ++line;
    };
    const auto add_t11 = [&] {
        return chip.add(0, CDB_ATOM_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_T11});
    };
    CDB_ATOM_NODE* pair = chip.add(0, ASMIO_OUT_FF);
    route(pair, add_t11(), DB_DATA_IN);
    route(pair, add_t11(), DB_DATA_IN);
    // One of the two fan-outs is another input, which does not count.
    CDB_ATOM_NODE* mixed = chip.add(0, ASMIO_OE_FF);
    route(mixed, add_t11(), DB_DELAY_CTRL_IN);
    route(mixed, add_t11(), DB_DATA_IN);
    const auto& model = chip.model();

    const auto feeds = [&](const CDB_ATOM_NODE* atom, ASMIO_IO_USAGE_ENUM usage) {
        return model.is_single_or_2_fanout(atom, DB_REG_OUT, 0, usage, DB_DATA_IN, 0, ASMIO_INV_ANY);
    };
    EXPECT_TRUE(feeds(pair, ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN));
    EXPECT_TRUE(feeds(pair, ASMIO_DQS_T11_ENABLE_DELAY_CHAIN));
    // Two fan-outs do not help a usage outside the T11 chains.
    EXPECT_FALSE(feeds(pair, ASMIO_T9_DELAY_OUT));
    EXPECT_TRUE(feeds(mixed, ASMIO_DQS_T11_ENABLE_DELAY_CHAIN));
}

// Follows the routing from an output and sorts the element just before the decisive one into one
// of two lists. An I/O core driver or a LEIM element counts as the way to the core; a path of
// plain wires leads to the atom.
TEST(PinModel, FindsTheElementsThatTakeAnOutputToTheCore)
{
    const struct {
        std::vector<CDB_RE_TYPE> path;
        bool to_core; // else to the atom
    } cases[] = {
        {{CDB_RE_IO_CORE_DRIVER_A_ENUM, CDB_RE_WIRE_ENUM}, true},
        {{CDB_RE_WIRE_ENUM, CDB_RE_LEIM_ENUM}, true},
        {{CDB_RE_WIRE_ENUM, CDB_RE_WIRE_ENUM}, false},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
        CDB_ATOM_NODE* ff = chip.add(0, ASMIO_OUT_FF);
        std::vector<TEST_HOP> hops;
        // The number of hops so far serves as the line, so two wires in a row, as in the last row,
        // are two different elements.
        for (const CDB_RE_TYPE type : c.path)
            hops.push_back(chip.wire(type, static_cast<int>(hops.size())));
        const std::vector<CDB_RE_NODE*> path = chip.design.route(
            chip.design.connect(chip.design.out(ff), chip.add(0, ASMIO_T9_DELAY_OUT), DB_DATA_IN), hops);
        chip.model();

        std::vector<CDB_RE_NODE*> feeders, atom_feeders;
        ASMIO_MODULAR_IO_PIN_MODEL::find_res_from_output(ff, DB_REG_OUT, 0, feeders, atom_feeders);
        // The element through which the search came.
        const CDB_RE_NODE* entered_from = c.path.front() == CDB_RE_IO_CORE_DRIVER_A_ENUM
                                              ? chip.design.out(ff)->get_equivalent_re_oterm()->get_my_node()
                                              : path[0];
        EXPECT_THAT(c.to_core ? feeders : atom_feeders, testing::ElementsAre(entered_from));
        // The other list must stay empty, so an element is never reported under both headings.
        EXPECT_THAT(c.to_core ? atom_feeders : feeders, testing::IsEmpty());
    }
}

} // namespace
