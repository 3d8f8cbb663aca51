/*
 * Checks the values that the DQS writers give to their arch groups, on small chips built in
 * memory. A test places atoms in DQS groups, I/Os or leveling blocks, connects or routes their
 * inputs, adds the arch groups it asks about and runs the chip. The result is a map from instance,
 * mostly the number of the DQS group, to the value written. An instance missing from the map was
 * left alone, which differs from one written as 0, and many tests turn on that difference. Where a
 * writer must refuse a design, the test expects an internal error with the text of the failed
 * condition.
 */
#include "iogen/test_io_chip.h"

#include "comp/asmio/asmio.h"
#include "platform/base/ini_settings.h"

#include <typeinfo>

namespace {

using SETTINGS = std::map<uint32_t, uint32_t>;

// Halvern V. The atoms go into DQS group 1, whose strobe is I/O 6.
class IoHalvernDqs : public testing::Test {
protected:
    // Most tests need a single group. It is 1 and not 0, so that a writer that falls back on the
    // first instance shows up.
    static constexpr uint32_t k_group = 1;

    CDB_ATOM_NODE* add(CDB_ATOM_TYPE type, const TEST_PLACE& place, int group = k_group)
    {
        return chip.add_to_dqs_group(group, type, place);
    }
    // The name at the end of the place tells the selects of one group apart: arch group 449 is
    // tested with "rsc_select", 447 with "dq_select".
    CDB_ATOM_NODE* add_phase_select(const std::string& name, int group = k_group)
    {
        return add(CDB_ATOM_CLK_PHASE_SELECT_ENUM, {DEV_ELEMENT_CLK_PHASE_SELECT, DEV_PHYS_IMPL_DEFAULT, {}, name},
                   group);
    }
    // The chain lies in a leveling block and not in a DQS group, so settings of its own are
    // counted by block, and a select reaches it only through a wire. The sources 0, 1 and 2 are
    // known to the writers; 3 makes them stop.
    CDB_ATOM_NODE* add_leveling_chain(int clock_source)
    {
        CDB_ATOM_NODE* chain =
            chip.add_to_leveling_block(CDB_ATOM_LEVELING_DELAY_CHAIN_ENUM, {DEV_ELEMENT_LEVELING_DELAY_CHAIN});
        chain->set(CGA_ENUM_PHYSICAL_CLOCK_SOURCE, clock_source);
        return chain;
    }
    // The clock stays open: a test that needs one ties, feeds or routes DB_CLOCK itself, since the
    // source of that clock is often what it checks.
    CDB_ATOM_NODE* add_divider(int group = k_group)
    {
        CDB_ATOM_NODE* atom = add(CDB_ATOM_IO_CLOCK_DIVIDER_ENUM, {DEV_ELEMENT_IO_CLOCK_DIVIDER}, group);
        atom->set(CGA_BOOL_USE_MASTERIN, true);
        return atom;
    }

    void wire(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE output, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE input, int bit = 0)
    {
        chip.design.connect(chip.design.out(from, output), to, input, bit);
    }
    // Drives the input from the core over elements named by their block-level ports, the last being the driver.
    CDB_ATOM_ITERM* route_through(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, std::vector<std::string> ports,
                                  CDB_RE_TYPE type = CDB_RE_DQS_LOGIC_RE_ENUM)
    {
        // The way starts with the element that brings a signal in from the core. A test whose
        // signal must not come from there has to build its hops by hand.
        std::vector<TEST_HOP> hops = {chip.wire(CDB_RE_LEIM_ENUM)};
        for (const std::string& blc_port : ports)
            hops.push_back(chip.wire(type, 0, blc_port));
        CDB_ATOM_OTERM* clock = chip.core_signal();
        CDB_ATOM_ITERM* input = chip.design.connect(clock, atom, port);
        // A route belongs to an input that is already connected, so the connection comes first.
        chip.design.route(input, hops);
        // The three clocks of a DDIO register are one signal.
        if (atom->is_ddio_out() && port == DB_CLOCK_HIGH)
            for (const auto other : {DB_CLOCK_LOW, DB_MUX_SELECT})
                chip.design.connect(clock, atom, other);
        return input;
    }

    // A DLL or its offset control, in a DLL block of that name.
    CDB_ATOM_NODE* add_dll(CDB_ATOM_TYPE type, const std::string& block_name)
    {
        // Two blocks of one name, the second inside the first: the atom is placed on the inner
        // one. The writers recognise a DLL by such a block name.
        const DEV_GLOBAL_ID block =
            chip.device.add_block({.element = DEV_ELEMENT_DLL_BLOCK, .x = 9, .y = 0, .name = block_name});
        const DEV_GLOBAL_ID place = chip.device.add_block(
            {.element = DEV_ELEMENT_DLL_BLOCK, .x = 9, .y = 0, .parent = block, .name = block_name});
        // The place makes the atom's name unique even if two blocks are called the same.
        CDB_ATOM_NODE* atom = chip.design.add(type, block_name + std::to_string(place));
        chip.design.place(atom, DEV_ELEMENT_DLL_BLOCK, place);
        return atom;
    }

    // Types are given by their numbers in the assembler database.
    void run(std::initializer_list<int> types, ASMDB_ARCH_GROUP_BLOCK_TYPE block = BLOCK_DQS, int32_t index = -1)
    {
        // One index serves all types of a call. A test that needs several indices adds those arch
        // groups to the chip beforehand; the run covers them too.
        for (const int type : types)
            chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, block, index);
        chip.run();
    }
    // Gives an empty map when the writer wrote nothing, which tests compare with SETTINGS{}.
    SETTINGS written(int type, int32_t index = -1) { return chip.settings(ASMDB_ARCH_GROUP_TYPE{type}, index); }
    static SETTINGS in_group(uint32_t setting) { return {{k_group, setting}}; }

    TEST_IO_CHIP chip{DEV_FAMILY_HALVERNV};
};

TEST_F(IoHalvernDqs, TheFactoryAnswersEachListedTypeAndNullForOthers)
{
    // Each of these must yield a class of its own, derived from ASM_ARCH_GROUP.
    const std::vector<int> writers = {
        339, 375, 343, 376, 421, 453, 462, 466, 467, 468, 469, 483, 487, 488, 491, 512, 514,  516, 944, 387, 423,
        446, 450, 452, 454, 458, 459, 460, 463, 464, 474, 477, 479, 480, 481, 485, 489, 492,  493, 910, 930, 933,
        388, 899, 447, 448, 449, 451, 455, 457, 465, 470, 473, 476, 484, 374, 377, 382, 386,  390, 494, 906, 920,
        951, 954, 363, 364, 393, 422, 429, 430, 431, 445, 478, 498, 499, 500, 513, 904, 914,  927, 945, 970, 980,
        414, 415, 482, 508, 509, 931, 497, 345, 348, 943, 938, 490, 461, 475, 921, 925, 373,  384, 385, 495, 378,
        379, 380, 381, 471, 472, 967, 968, 934, 940, 988, 991, 929, 953, 979, 946, 959, 2593, 949, 955, 956};
    // For these the factory answers with a plain ASM_ARCH_GROUP: the type is known, unlike those
    // that get null, but has no writer of its own.
    const std::vector<int> placeholders = {383, 507, 510, 511, 515, 517, 898, 902, 916, 923, 924, 928, 932,
                                           935, 936, 937, 939, 941, 942, 947, 950, 952, 957, 958, 960, 961,
                                           962, 963, 964, 965, 966, 969, 975, 976, 977, 978, 981};
    // 971 belongs here although it has a writer: this factory does not make it, as the end of the
    // test shows.
    const std::vector<int> unknown = {342, 900, 901, 903, 971, 982};
    // All three lists go in before the model is made, because offer looks the arch groups up by
    // type.
    for (const auto* types : {&writers, &placeholders, &unknown})
        for (const int type : *types)
            chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, BLOCK_DQS);
    chip.model();
    const auto offer = [&](int type) {
        // The factory hands out a raw pointer that the caller owns, so each answer is taken over
        // at once and freed after its check.
        return std::unique_ptr<ASM_ARCH_GROUP>(asmio_search_for_h5_dqs_arch_groups(
            &chip.group(ASMDB_ARCH_GROUP_TYPE{type}), chip.compile.chip(), nullptr));
    };
    for (const int type : writers) {
        const std::unique_ptr<ASM_ARCH_GROUP> writer = offer(type);
        // Has to be an assertion that ends the test: typeid of a dereferenced null pointer throws.
        ASSERT_NE(writer, nullptr) << type;
        // Applied to the object and not to the pointer, typeid gives the class that the factory
        // really made.
        EXPECT_NE(typeid(*writer), typeid(ASM_ARCH_GROUP)) << type;
    }
    for (const int type : placeholders) {
        const std::unique_ptr<ASM_ARCH_GROUP> writer = offer(type);
        ASSERT_NE(writer, nullptr) << type;
        EXPECT_EQ(typeid(*writer), typeid(ASM_ARCH_GROUP)) << type;
    }
    for (const int type : unknown)
        EXPECT_EQ(offer(type), nullptr) << type;
    // Obrel V shares some of the writers.
    for (const int type : {387, 423, 463, 474, 485})
        EXPECT_NE(std::unique_ptr<ASM_ARCH_GROUP>(asmio_search_for_obrelv_dqs_arch_groups(
                      &chip.group(ASMDB_ARCH_GROUP_TYPE{type}), chip.compile.chip(), nullptr, true)),
                  nullptr)
            << type;
    // The register factory, which is asked first, makes the deskew writers.
    EXPECT_NE(std::unique_ptr<ASM_ARCH_GROUP>(
                  asmio_search_for_arch_groups(&chip.group(ASMDB_ARCH_GROUP_TYPE{971}), chip.compile.chip(), nullptr)),
              nullptr);
}

TEST_F(IoHalvernDqs, APhaseSelectCountsThePhasesOfTheClockThatItsLevelingChainCarries)
{
    // The position in this list is the number of the DQS group, so each source gets a group and a
    // leveling chain to itself.
    const struct {
        int clock_source;
        int phase;
    } groups[] = {{0, 2}, {1, 3}, {2, 0}};
    for (int group = 0; group < std::ssize(groups); ++group) {
        CDB_ATOM_NODE* select = add_phase_select("rsc_select", group);
        select->set(CGA_INT_CLOCK_PHASE, groups[group].phase);
        // Bit 2 and not bit 0: the select must find its chain whichever bit of the clock bus is
        // connected.
        wire(add_leveling_chain(groups[group].clock_source), DB_DATA_OUT, select, DB_LEVELING_CLOCK_IN, 2);
    }
    run({449});
    // The results agree with a first phase of 0, 8 and 4 for the sources 0, 1 and 2, to which the
    // select's own phase is added: 0 + 2, 8 + 3 and 4 + 0.
    EXPECT_EQ(written(449), (SETTINGS{{0, 2}, {1, 11}, {2, 4}}));
}

TEST_F(IoHalvernDqs, APhaseSelectWithoutLevelingChainOrWithAnUnknownClockStops)
{
    // With a phase but no chain there is nothing to read the clock source from, and the writer
    // stops at that very read.
    CDB_ATOM_NODE* select = add_phase_select("dq_select");
    select->set(CGA_INT_CLOCK_PHASE, 1);
    EXPECT_INTERNAL_ERROR(run({447}), "ASMIO",
                          "s_cga_interface->get_enum_data(leveling_delay_chain_atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, "
                          "&clk_source)");
    // Now there is a chain, but source 3 is one past the three that are known.
    wire(add_leveling_chain(3), DB_DATA_OUT, select, DB_LEVELING_CLOCK_IN);
    EXPECT_INTERNAL_ERROR(run({447}), "ASMIO", "Unknown clock phase select input clock type");
}

TEST_F(IoHalvernDqs, StaticDelaysAreFieldsOfTheGroupsPadDelays)
{
    // The group's GPIO is its strobe's, I/O 6.
    const TEST_PIN strobe = chip.input(6);
    // In binary 111 00101: the upper three bits are 7, expected from 378 and 379, the lower five
    // are 5, expected from 380 and 381.
    strobe.pad->set(CGA_UINT_T11_DELAY_CHAIN, 0b11100101);
    // Six bits set: 0x3F is 3 * 16 + 15, which matches the 3 expected from 971 and the 15 from
    // 972, with 0 left for 973.
    strobe.pad->set(CGA_UINT_T7_DELAY_CHAIN, 0x3F);
    add(CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL});
    add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    run({378, 379, 380, 381, 971, 972, 973});
    for (const auto& [type, setting] : {std::pair{378, 7}, {379, 7}, {380, 5}, {381, 5}, {971, 3}, {972, 15}, {973, 0}})
        EXPECT_EQ(written(type), in_group(setting)) << type;
}

TEST_F(IoHalvernDqs, TheDynamicT7ChainsLeaveTheStrobeDeskewAlone)
{
    // The same delay as in the test of the static delays, where 971 wrote 3. It is not zero on
    // purpose: here a static value must not appear although there is one to write.
    chip.input(6).pad->set(CGA_UINT_T7_DELAY_CHAIN, 0x3F);
    add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    add(CDB_ATOM_DELAY_CHAIN_ENUM,
        {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DQS_DELAY_CHAIN_PATH, "delay_chain_t7a"});
    // With one of the two chains, the dynamic control is not set either.
    run({973, 993, 971, 967});
    // Nothing at all is written, not even a 0, for the chain "delay_chain_t7a" takes the deskew
    // out of the static setting's hands.
    for (const int type : {973, 993, 971, 967})
        EXPECT_EQ(written(type), SETTINGS{}) << type;
}

TEST_F(IoHalvernDqs, ADynamicT11ChainNeedsAllItsControlsFromTheGroupsLogic)
{
    CDB_ATOM_NODE* config = add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG});
    CDB_ATOM_NODE* chain =
        add(CDB_ATOM_DELAY_CHAIN_ENUM,
            {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_T11, DEV_ELEMENT_DQS_POSTAMBLE_PATH, "delay_chain_t11_disable_n"});
    // Seven of the eight control bits come from the configuration block of the group, as they
    // should.
    for (int bit = 0; bit < 7; ++bit)
        wire(config, DB_OPORT_DQS_DISABLE_DELAY_SETTING, chain, DB_DELAY_CTRL_IN, bit);
    // The last bit is connected, but to a constant. The writer wants a real signal on each bit, so
    // this single one is enough to stop it.
    chip.design.tie(false, chain, DB_DELAY_CTRL_IN, 7);
    EXPECT_INTERNAL_ERROR(run({471}), "ASMIO", "cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
}

TEST_F(IoHalvernDqs, DutyCycleCorrectionTakesOneOfThirteenInputs)
{
    // 12 is the highest input there is, 11 its neighbour.
    for (const auto& [group, input] : {std::pair{1, 12}, {2, 11}})
        add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG}, group)
            ->set(CGA_INT_DCA_CALIBRATION_INPUT_SELECT, input);
    run({946, 959});
    EXPECT_EQ(written(946), (SETTINGS{{1, 12}, {2, 11}}));
    // 946 passes the number of the input on, while 959 is 1 for input 12 and 0 for input 11.
    EXPECT_EQ(written(959), (SETTINGS{{1, 1}, {2, 0}}));
}

TEST_F(IoHalvernDqs, DutyCycleCorrectionHasNoFourteenthInput)
{
    // The inputs count from 0 to 12, so 13 is the first illegal value.
    add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG})->set(CGA_INT_DCA_CALIBRATION_INPUT_SELECT, 13);
    EXPECT_INTERNAL_ERROR(run({959}), "ASMIO", "Illegal DCA calibration input select value");
}

TEST_F(IoHalvernDqs, EachConfigurationBlockOfAnIoHasItsOwnVtTracking)
{
    // I/O 7 lies in DQS group 1, where the result is expected. The 2 at the end of the name picks
    // the arch group.
    CDB_ATOM_NODE* config =
        chip.add(7, CDB_ATOM_IO_CONFIG_ENUM, {DEV_ELEMENT_IO_CONFIG, DEV_PHYS_IMPL_DEFAULT, {}, "io_config2"});
    config->set(CGA_BOOL_ENABLE_VT_TRACKING, true);
    // All four indices are offered, so that a value written at a wrong index is seen as well.
    for (int32_t index = 0; index < 4; ++index)
        chip.add_group(ASMDB_AT_MIO_DQS_ENABLE_VT_TRACKING, BLOCK_DQS, index);
    chip.run();
    // 2593 is the number of the type that was added by name above. Only index 2 has a value, and
    // only for group 1.
    for (int32_t index = 0; index < 4; ++index)
        EXPECT_EQ(written(2593, index), index == 2 ? in_group(1) : SETTINGS{}) << index;
}

TEST_F(IoHalvernDqs, AReadFifoOutsideTheGroupsSavesNoPower)
{
    // The GPIO of I/O 20 has no group.
    chip.conversions["gpio_to_dqs_index"] = std::vector<int32_t>(TEST_IO_CHIP::IO_COUNT, 1);
    // -2 is no group's index. The FIFO placed in I/O 20 must be passed over, so the one in I/O 8
    // alone accounts for the result.
    chip.conversions["gpio_to_dqs_index"][20] = -2;
    chip.add(8, ASMIO_READ_FIFO);
    chip.add(20, ASMIO_READ_FIFO);
    run({956});
    EXPECT_EQ(written(956), in_group(1));
}

TEST_F(IoHalvernDqs, TheDllOfADelayChainIsKnownByTheNameOfItsBlock)
{
    // Of two names, the first in the list wins.
    CDB_ATOM_NODE* dll = add_dll(CDB_ATOM_HALVERNV_DLL_ENUM, "dll_r_dll_l");
    // The offset control gets a block name that gives another value than the DLL's, so the result
    // tells which of the two was looked at.
    CDB_ATOM_NODE* offset = add_dll(CDB_ATOM_DLL_OFFSET_CTRL_ENUM, "dll_r1");
    for (const int group : {1, 2}) {
        CDB_ATOM_NODE* chain = add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN}, group);
        // Group 1 goes without the offset control; group 2 uses it and is connected to both
        // blocks.
        chain->set(CGA_BOOL_DQS_OFFSETCTRL_ENABLE, group == 2);
        wire(dll, DB_DELAY_CTRL_OUT, chain, DB_DELAY_CTRL_IN);
        if (group == 2)
            wire(offset, DB_OFFSET_CTRL_OUT, chain, DB_OFFSET_CTRL_IN);
    }
    // A delay chain outside the groups has no setting to write.
    CDB_ATOM_NODE* outside = chip.add_to_leveling_block(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    // Set like the chain of group 1 and wired to the same DLL, so its place is the only reason for
    // it to be missing from the results.
    outside->set(CGA_BOOL_DQS_OFFSETCTRL_ENABLE, false);
    wire(dll, DB_DELAY_CTRL_OUT, outside, DB_DELAY_CTRL_IN);
    run({345, 348});
    // 345 follows the delay controls, which both chains take from the DLL.
    EXPECT_EQ(written(345), (SETTINGS{{1, 0}, {2, 0}}));
    // 348 gives the DLL's 0 where the offset control is off and 6, from "dll_r1", where it is on.
    EXPECT_EQ(written(348), (SETTINGS{{1, 0}, {2, 6}}));
}

// The path in the place, not the atom's type, tells the writers what a register is for: the same
// kind of flip-flop serves termination here and the FIFO control or the multi-rank control
// elsewhere.
constexpr TEST_PLACE k_oct_register = {DEV_ELEMENT_MP_DDIO_OE, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DYNAMIC_OCT_PATH};
// A flip-flop too, but on another element: the termination output gets 5 for it, where the plain
// register gives 2 at the same pad delay.
constexpr TEST_PLACE k_oct_2x_register = {DEV_ELEMENT_FF, DEV_PHYS_IMPL_IO_OE_FF, DEV_ELEMENT_DYNAMIC_OCT_PATH};
constexpr TEST_PLACE k_dqs_enable_register = {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT,
                                              DEV_ELEMENT_DQS_POSTAMBLE_PATH};

TEST_F(IoHalvernDqs, ATerminationRegisterTakesTheStrobeOrTheResyncClock)
{
    // The port before the driver decides: DQS_CLK gives 0, IOEHR_RSC_CLK on the next line gives 1.
    route_through(add(CDB_ATOM_FF_ENUM, k_oct_register, 1), DB_CLOCK, {"DQS_CLK[0]", "WIRE[0]"});
    route_through(add(CDB_ATOM_FF_ENUM, k_oct_register, 2), DB_CLOCK, {"IOEHR_RSC_CLK[0]", "WIRE[0]"});
    run({938});
    EXPECT_EQ(written(938), (SETTINGS{{1, 0}, {2, 1}}));
}

TEST_F(IoHalvernDqs, ATerminationRegisterWithoutAKnownClockStops)
{
    // Neither port is on the way, so both flags stay false and their exclusive or fails. It would
    // fail for both ports at once too.
    route_through(add(CDB_ATOM_FF_ENUM, k_oct_register), DB_CLOCK, {"WIRE[0]", "WIRE[0]"});
    EXPECT_INTERNAL_ERROR(run({938}), "ASMIO", "found_ioehr_rsc_clk ^ found_dqsclk");
}

TEST_F(IoHalvernDqs, TheTerminationOutputFollowsTheLastRegisterAndThePadDelay)
{
    // Groups 1 and 2 end in a plain register, group 3 in a double-rate one; the buffers are I/Os 8, 14 and 20.
    const struct {
        int group;
        TEST_PLACE place;
        uint32_t t4_delay;
    } groups[] = {{1, k_oct_register, 1}, {2, k_oct_register, 0}, {3, k_oct_2x_register, 1}};
    for (const auto& g : groups) {
        add(CDB_ATOM_FF_ENUM, g.place, g.group);
        const TEST_PIN pin = chip.output(6 * g.group + 2);
        pin.pad->set(CGA_UINT_T4_DELAY_CHAIN, g.t4_delay);
        // The pad delay counts for a buffer whose termination control is driven, so each buffer
        // gets a signal there.
        chip.feed(pin.output_buffer, DB_DYNAMIC_TERMINATION_CONTROL);
    }
    run({921});
    // Groups 1 and 2 differ only in the pad delay, 2 against 3; groups 1 and 3 only in the
    // register, 2 against 5.
    EXPECT_EQ(written(921), (SETTINGS{{1, 2}, {2, 3}, {3, 5}}));
}

TEST_F(IoHalvernDqs, ATerminationAlignmentCanAddNoCycleDelay)
{
    const TEST_PLACE alignment = {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DYNAMIC_OCT_PATH};
    for (const auto& [group, mode] : {std::pair{1, 0}, {2, 4}})
        add(CDB_ATOM_OUTPUT_ALIGNMENT_ENUM, alignment, group)->set(CGA_ENUM_ADD_OUTPUT_CYCLE_DELAY, mode);
    run({925});
    // Mode 0 writes 1. Mode 4 writes nothing, so group 2 is missing and not 0.
    EXPECT_EQ(written(925), (SETTINGS{{1, 1}}));
}

TEST_F(IoHalvernDqs, ThePostambleDelayHasTwoSwitches)
{
    for (const auto& [group, mode] : {std::pair{1, 0}, {2, 1}, {3, 2}})
        add(CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL}, group)->set(CGA_UINT_POSTAMBLE_MODE, mode);
    run({384, 385});
    // 384 is on in mode 0 and 385 in mode 2. Mode 1 leaves both off, but the zeros are written
    // nevertheless.
    EXPECT_EQ(written(384), (SETTINGS{{1, 1}, {2, 0}, {3, 0}}));
    EXPECT_EQ(written(385), (SETTINGS{{1, 0}, {2, 0}, {3, 1}}));
}

TEST_F(IoHalvernDqs, OnlyADividerInAGroupWritesWhetherItUsesItsMaster)
{
    chip.design.tie(true, add_divider(), DB_CLOCK);
    // The same parameter and the same tied clock as the divider in the group, so only the place
    // differs.
    CDB_ATOM_NODE* outside = chip.add_to_leveling_block(CDB_ATOM_IO_CLOCK_DIVIDER_ENUM, {DEV_ELEMENT_IO_CLOCK_DIVIDER});
    outside->set(CGA_BOOL_USE_MASTERIN, true);
    chip.design.tie(true, outside, DB_CLOCK);
    run({475});
    EXPECT_EQ(written(475), in_group(1));
}

TEST_F(IoHalvernDqs, ThePostambleHalfRateClockIsSelectedOnlyOnItsOwnPath)
{
    // This clock passes IOEHR_RSC_CLK but not HR_RSC_CLK_PST, which is the port that counts: group
    // 1 stays unwritten, while group 2 passes both and gets 1.
    route_through(add(CDB_ATOM_DDIO_OUT_ENUM, k_dqs_enable_register, 1), DB_CLOCK_HIGH,
                  {"IOEHR_RSC_CLK[0]", "WIRE[0]"});
    route_through(add(CDB_ATOM_DDIO_OUT_ENUM, k_dqs_enable_register, 2), DB_CLOCK_HIGH,
                  {"IOEHR_RSC_CLK[0]", "HR_RSC_CLK_PST[0]", "WIRE[0]"});
    run({943});
    EXPECT_EQ(written(943), (SETTINGS{{2, 1}}));
}

TEST_F(IoHalvernDqs, ThePostambleHalfRateClockHasOneSource)
{
    // The path has the port that makes the writer look for a source, and then two sources,
    // HR_CLK_IN and IOEHR_RSC_CLK. Two flags out of three cancel out in the exclusive or, so the
    // condition fails.
    route_through(add(CDB_ATOM_DDIO_OUT_ENUM, k_dqs_enable_register), DB_CLOCK_HIGH,
                  {"HR_CLK_IN[0]", "IOEHR_RSC_CLK[0]", "HR_RSC_CLK_PST[0]", "WIRE[0]"});
    EXPECT_INTERNAL_ERROR(run({943}), "ASMIO", "found_rsc_clk ^ found_hr_clkin ^ found_clkdiv");
}

TEST_F(IoHalvernDqs, TheHalfRateResyncClockComesFromTheCoreUnlessAFifoTakesItFromTheMultiplexers)
{
    const TEST_PLACE fifo = {DEV_ELEMENT_MP_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_FIFO_CONTROL_PATH};
    for (const int group : {1, 2}) {
        // Built by hand, because route_through begins each way in the core, and group 2 must show
        // what happens without that element.
        std::vector<TEST_HOP> hops;
        if (group == 1)
            hops.push_back(chip.wire(CDB_RE_LEIM_ENUM));
        hops.push_back(chip.wire(CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, 0, "HR_RSC_CLK[0]"));
        hops.push_back(chip.wire(CDB_RE_WIRE_ENUM));
        chip.design.route(chip.design.connect(chip.core_signal(), add(CDB_ATOM_FF_ENUM, fifo, group), DB_CLOCK), hops);
    }
    run({495});
    // Both ways run over HR_RSC_CLK. Group 1 begins in the core and gives 0, group 2 does not and
    // gives 1.
    EXPECT_EQ(written(495), (SETTINGS{{1, 0}, {2, 1}}));
}

TEST_F(IoHalvernDqs, AnEnumeratedParameterGivesWhetherItConfiguresOrIsSelected)
{
    // Two arch groups read this one parameter, each asking for a value of its own; 1 is a value
    // that neither asks for.
    for (const auto& [group, invert] : {std::pair{1, 0}, {2, 4}, {3, 1}}) {
        CDB_ATOM_NODE* divider = add_divider(group);
        divider->set(CGA_ENUM_INVERT_PHASE, invert);
        chip.design.tie(true, divider, DB_CLOCK);
    }
    run({446, 450});
    // 446 is 1 for the value 0 and 450 is 1 for the value 4. Group 3, with the value 1, gets a
    // written 0 from both.
    EXPECT_EQ(written(446), (SETTINGS{{1, 1}, {2, 0}, {3, 0}}));
    EXPECT_EQ(written(450), (SETTINGS{{1, 0}, {2, 1}, {3, 0}}));
}

TEST_F(IoHalvernDqs, TheStaticT10TerminationDelayIsTheBuffersUnlessTheGroupDrivesIt)
{
    const TEST_PLACE t10 = {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DYNAMIC_OCT_PATH, "t10"};
    // Only group 2 has a delay chain of its own on the termination path.
    add(CDB_ATOM_DELAY_CHAIN_ENUM, t10, 2);
    for (const int group : {1, 2}) {
        const TEST_PIN pin = chip.output(6 * group + 2);
        // Both pads carry the same delay. If the writer overlooked the chain, group 2 would show a
        // 6 as well.
        pin.pad->set(CGA_UINT_T10_OCT_DELAY_CHAIN, 6);
        chip.feed(pin.output_buffer, DB_DYNAMIC_TERMINATION_CONTROL);
    }
    run({899});
    EXPECT_EQ(written(899), in_group(6));
}

constexpr TEST_PLACE k_fifo_control_register = {DEV_ELEMENT_MP_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT,
                                                DEV_ELEMENT_FIFO_CONTROL_PATH};
constexpr TEST_PLACE k_oct_ddio_register = {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DYNAMIC_OCT_PATH};

TEST_F(IoHalvernDqs, AnElementInUseIsMarkedWithItsVariant)
{
    for (const int group : {1, 2}) {
        CDB_ATOM_NODE* chain = add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN}, group);
        // The auxiliary input makes the difference in 374: the chain that uses it gives 0, the one
        // without it gives 1.
        if (group == 1)
            chip.feed(chain, DB_DQS_DELAY_CHAIN_AUX_IN);
    }
    add(CDB_ATOM_DDIO_OE_ENUM, {DEV_ELEMENT_MP_DDIO_OE, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DYNAMIC_OCT_PATH}, 1);
    add(CDB_ATOM_FF_ENUM, {DEV_ELEMENT_MP_DDIO_OE, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DYNAMIC_OCT_PATH}, 2);
    // A T11 chain elsewhere than in a T11 place is not one.
    add(CDB_ATOM_DELAY_CHAIN_ENUM,
        {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DQS_POSTAMBLE_PATH, "delay_chain_t11_enable"}, 3);
    run({374, 906, 377});
    EXPECT_EQ(written(374), (SETTINGS{{1, 0}, {2, 1}}));
    EXPECT_EQ(written(906), (SETTINGS{{1, 1}, {2, 0}}));
    // With DEV_PHYS_IMPL_T11 in its place the same kind of chain gives 1, as the test of the
    // static T11 chain shows; here nothing is written.
    EXPECT_EQ(written(377), SETTINGS{});
}

TEST_F(IoHalvernDqs, AFifoControlOnTheResyncClockMayHaveAClockEnable)
{
    for (const int group : {1, 2}) {
        CDB_ATOM_NODE* ddio = add(CDB_ATOM_DDIO_OUT_ENUM, k_fifo_control_register, group);
        std::vector<std::string> ports = {"HR_RSC_CLK[0]", "WIRE[0]"};
        // Goes in before the last port, because the last hop is the driver. Without IOEHR_RSC_CLK,
        // as in group 2, the clock enable has no effect on 494.
        if (group == 1)
            ports.insert(ports.begin() + 1, "IOEHR_RSC_CLK[0]");
        // The hops are elements of the FIFO control path here, not of the DQS logic that
        // route_through takes unless told otherwise.
        route_through(ddio, DB_CLOCK_HIGH, ports, CDB_RE_FIFO_CONTROL_PATH_RE_ENUM);
        chip.feed(ddio, DB_CLOCK_ENABLE);
    }
    run({494});
    EXPECT_EQ(written(494), in_group(1));
}

TEST_F(IoHalvernDqs, ATerminationDdioWithAClockEnableStops)
{
    CDB_ATOM_NODE* ddio = add(CDB_ATOM_DDIO_OUT_ENUM, k_oct_ddio_register);
    // The port may carry only the constant that keeps the register enabled. A signal from the core
    // is no such constant, so the condition fails.
    chip.feed(ddio, DB_CLOCK_ENABLE);
    EXPECT_INTERNAL_ERROR(run({920}), "ASMIO", "iterm->is_vcc() == atom->is_active_high(DB_CLOCK_ENABLE)");
}

TEST_F(IoHalvernDqs, ABufferTakesTheTerminationControlOnlyWithoutTerminationRegisters)
{
    // The buffer of I/O 8 lies in group 1, that of I/O 14 in group 2, which has a termination register.
    add(CDB_ATOM_FF_ENUM, k_oct_register, 2);
    // Both controls are inverted. In group 1 that is allowed and gives 1, as the next test shows,
    // so it is the buffer of group 2 that stops the writer.
    for (const int number : {8, 14})
        chip.feed(chip.output(number).output_buffer, DB_DYNAMIC_TERMINATION_CONTROL)->set_invert();
    EXPECT_INTERNAL_ERROR(run({914}), "ASMIO", "!dyn_term_ctrl->is_inverted()");
}

TEST_F(IoHalvernDqs, ABufferInAGroupWithoutTerminationRegistersInvertsItsControl)
{
    chip.feed(chip.output(8).output_buffer, DB_DYNAMIC_TERMINATION_CONTROL)->set_invert();
    run({914});
    EXPECT_EQ(written(914), in_group(1));
}

TEST_F(IoHalvernDqs, AConfigurationBlockOfAnIoEnablesInTheArchGroupAfterItsNumber)
{
    CDB_ATOM_NODE* config =
        chip.add(7, CDB_ATOM_IO_CONFIG_ENUM, {DEV_ELEMENT_IO_CONFIG, DEV_PHYS_IMPL_DEFAULT, {}, "io_config2"});
    // The inversion of the enable is the value looked for; without it the setting could not be
    // told from one that merely says that the block is there.
    chip.feed(config, DB_PLL_ENABLE)->set_invert();
    for (int32_t index = 0; index < 4; ++index)
        chip.add_group(ASMDB_AT_MIO_DQS_CONFIG_ENABLE_INVERT, BLOCK_DQS, index);
    chip.run();
    // "io_config2" answers at index 3, one further than for the VT tracking, where it answers at
    // index 2. 431 is the number of the type added above.
    for (int32_t index = 0; index < 4; ++index)
        EXPECT_EQ(written(431, index), index == 3 ? in_group(1) : SETTINGS{}) << index;
}

TEST_F(IoHalvernDqs, AConstantIsInvertedWhenItIsNotTheLevelAtWhichThePortFloats)
{
    // Two groups with opposite constants: whatever the level at which the port floats, exactly one
    // of them needs the inversion.
    for (const auto& [group, vcc] : {std::pair{1, true}, {2, false}})
        chip.design.tie(vcc, add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG}, group), DB_CLOCK);
    run({429});
    // The level is asked from an atom of the same type instead of being assumed. It is added after
    // the run, so the writers do not meet it. If the port floats high, the group tied to VCC gives
    // 0 and the other one 1.
    const bool floats_high = chip.design.add(CDB_ATOM_DQS_CONFIG_ENUM, "probe")->floats_high(DB_CLOCK);
    EXPECT_EQ(written(429), (SETTINGS{{1, !floats_high}, {2, floats_high}}));
}

TEST_F(IoHalvernDqs, ThePostambleHasTwoInversionPoints)
{
    add(CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL});
    // The two points have the indices 0 and 1, so 2 is the first unknown one.
    EXPECT_INTERNAL_ERROR(run({422}, BLOCK_DQS, 2), "ASMIO", "unknown LABLINE_TO_POST_AMBLE index");
}

TEST_F(IoHalvernDqs, TheTerminationDdiosHalfRateClockComesFromTheTerminationOrTheHalfRateInput)
{
    // Only the port of the half-rate clock differs between the groups: OCT_HR_CLK gives 0,
    // HR_CLK_IN gives 1.
    route_through(add(CDB_ATOM_DDIO_OUT_ENUM, k_oct_ddio_register, 1), DB_CLOCK_HIGH, {"OCT_HR_CLK[0]", "WIRE[0]"});
    route_through(add(CDB_ATOM_DDIO_OUT_ENUM, k_oct_ddio_register, 2), DB_CLOCK_HIGH, {"HR_CLK_IN[0]", "WIRE[0]"});
    run({490});
    EXPECT_EQ(written(490), (SETTINGS{{1, 0}, {2, 1}}));
}

TEST_F(IoHalvernDqs, TheDqsEnableIsDelayedByTheControlOrNotAtAll)
{
    add(CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL}, 1)
        ->set(CGA_BOOL_DELAY_DQS_ENABLE_BY_HALF_CYCLE, true);
    add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN}, 2);
    run({373});
    // The control with the half-cycle delay gives 2. Group 2 has no enable control, only a delay
    // chain, and still gets a written 0.
    EXPECT_EQ(written(373), (SETTINGS{{1, 2}, {2, 0}}));
}

TEST_F(IoHalvernDqs, APairOfT9ChainsSavesNoPowerAndIsCompensated)
{
    // Both chains lie in group 1, and only the name tells them apart. They share one instance of
    // each arch group.
    for (const char* name : {"t9", "t9_b"})
        add(CDB_ATOM_DELAY_CHAIN_ENUM,
            {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_DEFAULT, DEV_ELEMENT_DYNAMIC_OCT_PATH, name})
            ->set(CGA_BOOL_USE_PVT_COMPENSATION, true);
    run({934, 929, 988, 953});
    EXPECT_EQ(written(934), in_group(0));
    EXPECT_EQ(written(929), in_group(1));
    EXPECT_EQ(written(988), SETTINGS{});
    EXPECT_EQ(written(953), SETTINGS{});
}

TEST_F(IoHalvernDqs, EachOfAPairOfT9ChainsTakesItsOwnControlsFromTheGroupsConfiguration)
{
    CDB_ATOM_NODE* config = add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG});
    // The second chain is not fed from a port named after itself: "t9_b" takes the T10 setting of
    // the configuration block.
    for (const auto& [name, source] : {std::pair{"t9", DB_T9_OCT_DELAY_SETTING}, {"t9_b", DB_T10_OCT_DELAY_SETTING}}) {
        CDB_ATOM_NODE* chain = add(CDB_ATOM_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_DEFAULT,
                                                               DEV_ELEMENT_DYNAMIC_OCT_PATH, name});
        for (int bit = 0; bit < 5; ++bit)
            chip.design.connect(chip.design.out(config, source, bit), chain, DB_DELAY_CTRL_IN, bit);
    }
    run({968});
    EXPECT_EQ(written(968), in_group(1));
}

TEST_F(IoHalvernDqs, TheTestOutputsAreOnWhenOneIsUsed)
{
    for (const int group : {1, 2}) {
        CDB_ATOM_NODE* config = add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG}, group);
        // One bit, and not the first, is enough to switch the outputs on. The block of group 2 has
        // none in use and gives 0.
        if (group == 1)
            chip.tap(config, DB_DFT_OUT, 3);
    }
    run({949});
    EXPECT_EQ(written(949), (SETTINGS{{1, 1}, {2, 0}}));
}

TEST_F(IoHalvernDqs, TheLevelingChainTakesItsControlsFromOneDll)
{
    CDB_ATOM_NODE* chain = add_leveling_chain(0);
    // Bit 0 of the controls comes from one DLL and bit 1 from another. The writer compares the
    // source of the bits and stops at the mismatch.
    wire(add_dll(CDB_ATOM_HALVERNV_DLL_ENUM, "dll_l0"), DB_DELAY_CTRL_OUT, chain, DB_DELAY_CTRL_IN, 0);
    wire(add_dll(CDB_ATOM_HALVERNV_DLL_ENUM, "dll_r0"), DB_DELAY_CTRL_OUT, chain, DB_DELAY_CTRL_IN, 1);
    EXPECT_INTERNAL_ERROR(run({497}, BLOCK_LEVELING_DELAY_CHAIN), "ASMIO", "dll_loc == this->get_h5_dll_source");
}

TEST_F(IoHalvernDqs, ADelayChainTakesItsControlsFromOneSource)
{
    CDB_ATOM_NODE* chain = add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    chain->set(CGA_BOOL_DQS_OFFSETCTRL_ENABLE, false);
    wire(add_dll(CDB_ATOM_HALVERNV_DLL_ENUM, "dll_b1"), DB_DELAY_CTRL_OUT, chain, DB_DELAY_CTRL_IN, 0);
    // Bit 0 comes from a DLL and bit 1 from a constant. Each bit must lead to the same answer as
    // those before it, so a mixed bus stops the writer.
    chip.design.tie(false, chain, DB_DELAY_CTRL_IN, 1);
    EXPECT_INTERNAL_ERROR(run({345}), "ASMIO", "temp_result == result");
}

TEST_F(IoHalvernDqs, ADelayChainInvertsTheControlsThatTheCoreDrives)
{
    CDB_ATOM_NODE* chain = add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    // Connects, routes and inverts one input. The hops given are those behind the entry from the
    // core, which is put in front of them here.
    const auto from_core = [&](DB_INPUT_PORT_TYPE port, int bit, std::vector<TEST_HOP> hops) {
        CDB_ATOM_ITERM* input = chip.design.connect(chip.core_signal(), chain, port, bit);
        hops.insert(hops.begin(), chip.wire(CDB_RE_LEIM_ENUM));
        chip.design.route(input, hops);
        input->set_invert();
    };
    from_core(DB_DQS_UPDATE_ENABLE, 0, {chip.wire(CDB_RE_DQS_DELAY_CHAIN_INPUT_ENUM)});
    // The delay chain's path element between the core and the control element is needed: the test
    // after this one leaves it out, and the source is unknown.
    from_core(DB_DELAY_CTRL_IN, 1,
              {chip.wire(CDB_RE_DQS_DELAY_CHAIN_PATH_RE_ENUM), chip.wire(CDB_RE_DQS_DELAYCTRL_ENUM)});
    chip.design.tie(true, chain, DB_DELAY_CTRL_IN, 2);
    // Each bit of the delay control has an arch group of its own, with the bit as its index.
    for (int32_t bit = 0; bit < 3; ++bit)
        chip.add_group(ASMDB_AT_MIO_DQS_DELAY_CTRL_INVERT, BLOCK_DQS, bit);
    // Adds 363 and then runs all arch groups of the chip, so the three for the control bits are
    // written too.
    run({363});
    EXPECT_EQ(written(363), in_group(1));
    // Bit 0 is not connected and so has no setting.
    EXPECT_EQ(written(364, 0), SETTINGS{});
    EXPECT_EQ(written(364, 1), in_group(1));
    // Bit 2 is tied to VCC. As with other constants, it counts as inverted only if the port does
    // not float high.
    EXPECT_EQ(written(364, 2), in_group(chain->floats_high(DB_DELAY_CTRL_IN) ? 0 : 1));
}

TEST_F(IoHalvernDqs, ADelayControlFromElsewhereStops)
{
    CDB_ATOM_NODE* chain = add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    // The same way as that of an accepted control, less the element of the delay chain's path.
    chip.design.route(chip.design.connect(chip.core_signal(), chain, DB_DELAY_CTRL_IN),
                      {chip.wire(CDB_RE_LEIM_ENUM), chip.wire(CDB_RE_DQS_DELAYCTRL_ENUM)});
    EXPECT_INTERNAL_ERROR(run({364}, BLOCK_DQS, 0), "ASMIO", "unknown DELAYCTRLIN source");
}

TEST_F(IoHalvernDqs, ALevelingChainInvertsTheClockOfItsSource)
{
    // Source 1 has its inversion in 498. The two other arch groups belong to other sources and
    // must stay untouched.
    chip.feed(add_leveling_chain(1), DB_LEVELING_CLOCK_IN)->set_invert();
    run({498, 499, 500}, BLOCK_LEVELING_DELAY_CHAIN);
    // Instance 0 is the leveling block here, not DQS group 0.
    EXPECT_EQ(written(498), (SETTINGS{{0, 1}}));
    EXPECT_EQ(written(499), SETTINGS{});
    EXPECT_EQ(written(500), SETTINGS{});
}

TEST_F(IoHalvernDqs, AT11ChainIsStaticUnlessTheGroupsConfigurationSetsIt)
{
    const TEST_PLACE t11 = {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_T11, DEV_ELEMENT_DQS_POSTAMBLE_PATH,
                            "delay_chain_t11_enable"};
    // In group 1 the configuration block drives the control, which makes the delay dynamic: 382
    // gives 0.
    wire(add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG}, 1), DB_OPORT_DQS_ENABLE_DELAY_SETTING,
         add(CDB_ATOM_DELAY_CHAIN_ENUM, t11, 1), DB_DELAY_CTRL_IN);
    // In group 2 the control is driven too, but from the core, so the delay counts as static: 382
    // gives 1.
    chip.feed(add(CDB_ATOM_DELAY_CHAIN_ENUM, t11, 2), DB_DELAY_CTRL_IN);
    run({382, 377});
    EXPECT_EQ(written(382), (SETTINGS{{1, 0}, {2, 1}}));
    EXPECT_EQ(written(377), (SETTINGS{{1, 1}, {2, 1}}));
}

TEST_F(IoHalvernDqs, ADividerTakesTheOneClockWhosePortLiesBeforeItsDriver)
{
    // The driver's own port is not compared, and a port must match as a whole.
    route_through(add_divider(1), DB_CLOCK, {"RSC_CLK[0]", "DQS_BUS[0]"});
    // RSC_CLK_X begins like RSC_CLK, which would give 1. The result is 2, from RSC_0PHASE_CLK, so
    // the longer name was not taken for the shorter.
    route_through(add_divider(3), DB_CLOCK, {"RSC_0PHASE_CLK[0]", "RSC_CLK_X[0]", "WIRE[0]"});
    run({461});
    EXPECT_EQ(written(461), (SETTINGS{{1, 1}, {3, 2}}));
}

TEST_F(IoHalvernDqs, ADividerWithoutAKnownClockStops)
{
    // A constant has no way with ports on it, so none of the three clocks is found and the
    // exclusive or is false.
    chip.design.tie(true, add_divider(), DB_CLOCK);
    EXPECT_INTERNAL_ERROR(run({461}), "ASMIO", "found_dqs_bus ^ found_resync ^ found_resync_0phase");
}

} // namespace

namespace {

// An engineering sample of a die whose routing lacks some connections of its DQS buses. The strobe of group 1 reaches
// a bus of 8 multiplexers, two in each group's cell, of which the routing uses the first `routed`.
class IoHalvernDqsBus : public testing::Test {
protected:
    // Together with the expected results this fixes the layout: multiplexers 0 and 1 belong to
    // group 0, 2 and 3 to group 1, and so on up to 6 and 7 in group 3.
    static constexpr int k_muxes = 8;

    IoHalvernDqsBus()
    {
        // Marks the part as an engineering sample, on which the repair of the buses depends. Must
        // be set before the chip runs.
        chip.device.part_record().traits.insert(DEV_PART_TRAIT_ENGINEERING_SAMPLE);
        bus = chip.device.add_wire({.element = DEV_ELEMENT_DQS_BUS_X36, .x = 2, .y = 0});
        for (int mux = 0; mux < k_muxes; ++mux) {
            // The column is the cell: 1 + mux / 2 puts multiplexer 4 at x = 3, in the cell of
            // group 2.
            muxes.push_back(chip.device.add_wire({.element = DEV_ELEMENT_DQS_BUS_MUX, .x = 1 + mux / 2, .y = 0}));
            // These edges are what the bus can feed. The repair finds the multiplexers that the
            // routing leaves out by them.
            chip.device.route().add_edge(bus, muxes.back());
        }
        // A spare edge, which only repairs a die, is never added.
        chip.device.route().add_purely_redundant_edge(
            bus, chip.device.add_wire({.element = DEV_ELEMENT_DQS_BUS_MUX, .x = 4, .y = 0}));
        // Each group is written through the arch group whose index is its own number, so there
        // must be one for each.
        for (int32_t group = 0; group < TEST_IO_CHIP::DQS_GROUP_COUNT; ++group)
            chip.add_group(ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_A2_SELECT, BLOCK_DQS, group);
    }

    // Routes the strobe to the first `routed` multiplexers, at most as many as `muxes` holds. The
    // type of the bus element decides the mode: X8 gives 2, X32 gives 3.
    void route_strobe(int routed, CDB_RE_TYPE bus_type = CDB_RE_DQS_BUS_MUX_X8_ENUM)
    {
        CDB_ATOM_NODE* chain = chip.add_to_dqs_group(1, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
        const std::vector<TEST_HOP> path = {chip.wire(CDB_RE_DQS_DELAY_CHAIN_OUTPUT_ENUM),
                                            chip.wire(CDB_RE_DQS_DELAY_CHAIN_PATH_RE_ENUM),
                                            chip.wire(CDB_RE_DQS_LOGIC_RE_ENUM),
                                            chip.wire(CDB_RE_DQS_LOCAL_BUS_ENUM),
                                            {bus_type, bus}};
        for (int mux = 0; mux < routed; ++mux) {
            // A route belongs to one input, so each multiplexer needs a reader of its own; all of
            // them hang on the same output and share the way up to the bus.
            CDB_ATOM_NODE* reader =
                chip.design.lut(fmt::format("reader{}", mux), {chip.design.out(chain, DB_DQS_BUS_OUT)});
            std::vector<TEST_HOP> hops = path;
            hops.push_back({CDB_RE_DQS_LOCAL_BUS_MUX_ENUM, muxes[mux]});
            chip.design.route(reader->get_input_term_by_type(DB_DATA_A), hops);
        }
    }

    // The bus mode that each group's multiplexer is set to.
    std::map<int32_t, uint32_t> modes()
    {
        std::map<int32_t, uint32_t> result;
        for (int32_t group = 0; group < TEST_IO_CHIP::DQS_GROUP_COUNT; ++group)
            for (const auto& [instance, mode] : chip.settings(ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_A2_SELECT, group)) {
                // An arch group may set only the instance of its own number. Without this check a
                // stray value would silently land under the wrong group.
                EXPECT_EQ(instance, static_cast<uint32_t>(group));
                result[group] = mode;
            }
        return result;
    }

    // The repair concerns certain dies only, so the device is given here and not left to the
    // family's default.
    TEST_IO_CHIP chip{DEV_FAMILY_HALVERNV, {.device = static_cast<DEV_DEVICE_ENUM>(410)}};
    DEV_GLOBAL_ID bus = DEV_ILLEGAL_GLOBAL_ID;
    std::vector<DEV_GLOBAL_ID> muxes;
};

TEST_F(IoHalvernDqsBus, TheRepairAddsTheMultiplexersThatTheRoutingLacks)
{
    // Five of eight are routed: both of groups 0 and 1 and one of group 2; group 3 is reached only by the repair.
    route_strobe(5);
    chip.run();
    // Group 3 has the multiplexers 6 and 7, of which the routing uses none, and still gets the
    // mode of the bus.
    EXPECT_EQ(modes(), (std::map<int32_t, uint32_t>{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
}

TEST_F(IoHalvernDqsBus, WithoutTheRepairOnlyTheRoutedMultiplexersAreSet)
{
    // Must be set before the run. The setting does not belong to this chip, so the test changes it
    // again when the run is over.
    cfg_set_value("asm_do_dqs_bus_hack", "off");
    route_strobe(5, CDB_RE_DQS_BUS_MUX_X32_ENUM);
    chip.run();
    cfg_set_value("asm_do_dqs_bus_hack", "");
    // Multiplexer 4 is enough for group 2 to be set; group 3 is missing because nothing adds its
    // multiplexers.
    EXPECT_EQ(modes(), (std::map<int32_t, uint32_t>{{0, 3}, {1, 3}, {2, 3}}));
}

TEST_F(IoHalvernDqsBus, TheDqsEnableOfAX16BusIsTheStrobesOwnGroup)
{
    chip.add_to_dqs_group(1, CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL});
    chip.add_group(ASMDB_AT_MIO_DQS_ENABLE_X16_BUS_SELECT, BLOCK_DQS);
    route_strobe(5);
    chip.run();
    // The strobe's own group, 1, gives 1. Groups 0 and 2 are only reached by the bus and give 0,
    // and group 3, which the routing does not reach, has no value.
    EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_ENABLE_X16_BUS_SELECT), (SETTINGS{{0, 0}, {1, 1}, {2, 0}}));
}

TEST_F(IoHalvernDqsBus, MoreMultiplexersThanTheBusFeedsStop)
{
    // An ordinary edge, unlike the redundant one that the fixture adds to the same cell, so it
    // counts. Seven routed multiplexers and two to be added make nine, while the eight of the
    // fixture pass this check.
    chip.device.route().add_edge(bus, chip.device.add_wire({.element = DEV_ELEMENT_DQS_BUS_MUX, .x = 4, .y = 0}));
    route_strobe(7);
    muxes.clear();
    EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO",
                          "num_already_used_fanout_found + num_new_fanout_set == expcected_mux_fanout");
}

} // namespace

namespace {

TEST(IoHalvernPairedDqs, SomeSettingsOfASampleAreWrittenInBothGroupsOfAPair)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV, {.device = static_cast<DEV_DEVICE_ENUM>(413)});
    chip.device.part_record().traits.insert(DEV_PART_TRAIT_ENGINEERING_SAMPLE);
    // The table read by position: groups 0 and 1 are each other's partner, and so are 2 and 3.
    chip.conversions["dqs_to_dqs_complementary_index"] = {1, 0, 3, 2};
    CDB_ATOM_NODE* select = chip.add_to_dqs_group(
        1, CDB_ATOM_CLK_PHASE_SELECT_ENUM, {DEV_ELEMENT_CLK_PHASE_SELECT, DEV_PHYS_IMPL_DEFAULT, {}, "dq_select"});
    // Only group 1 has atoms. What turns up in group 0 can come from the pairing alone.
    select->set(CGA_ENUM_INVERT_PHASE, 0);
    chip.add_to_dqs_group(1, CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL})
        ->set(CGA_ENUM_ADD_PHASE_TRANSFER_REG, 4);
    for (const auto type :
         {ASMDB_AT_MIO_DQS_DQ_SELECT_PHASE_INVERT_CFF, ASMDB_AT_MIO_DQS_ENABLE_CTRL_PHASE_TRANSFER_SELECT})
        chip.add_group(type, BLOCK_DQS);
    chip.run();
    EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_DQ_SELECT_PHASE_INVERT_CFF), (SETTINGS{{0, 1}, {1, 1}}));
    // The counterpart to the line above: this setting stays in the group of its atom, so a writer
    // that copied everything to the partner would fail.
    EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_ENABLE_CTRL_PHASE_TRANSFER_SELECT), (SETTINGS{{1, 1}}));
}

} // namespace

namespace {

TEST(IoHalvernDlls, SomeDiesNameTheirDllsByAnotherScheme)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV, {.device = static_cast<DEV_DEVICE_ENUM>(392)});
    // An outer and an inner block of one name, as the fixture's add_dll makes them; that helper
    // works on the fixture's chip, and this test needs another device.
    const DEV_GLOBAL_ID block =
        chip.device.add_block({.element = DEV_ELEMENT_DLL_BLOCK, .x = 9, .y = 0, .name = "dll_r0"});
    CDB_ATOM_NODE* dll = chip.design.add(CDB_ATOM_HALVERNV_DLL_ENUM, "dll");
    chip.design.place(
        dll, DEV_ELEMENT_DLL_BLOCK,
        chip.device.add_block({.element = DEV_ELEMENT_DLL_BLOCK, .x = 9, .y = 0, .parent = block, .name = "dll_r0"}));
    CDB_ATOM_NODE* chain = chip.add_to_dqs_group(1, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    // With the offset control off, the DLL itself decides the setting, so its name has to be
    // understood.
    chain->set(CGA_BOOL_DQS_OFFSETCTRL_ENABLE, false);
    chip.design.connect(chip.design.out(dll, DB_DELAY_CTRL_OUT), chain, DB_DELAY_CTRL_IN);
    chip.add_group(ASMDB_AT_MIO_DQS_UPDATE_ENABLE_SELECT, BLOCK_DQS);
    // On the fixture's device a DLL in a block called "dll_r0" is accepted. This die expects other
    // names and the writer stops instead of choosing a location.
    EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", "Unknown DLL icd string location");
}

} // namespace

namespace {

// These two differ from the termination registers only in the path, which is enough to make them
// registers of the multi-rank write control.
constexpr TEST_PLACE k_mrank_ddio_register = {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT,
                                              DEV_ELEMENT_MULTI_RANK_WRITE_CONTROL_PATH};
constexpr TEST_PLACE k_mrank_register = {DEV_ELEMENT_MP_DDIO_OE, DEV_PHYS_IMPL_DEFAULT,
                                         DEV_ELEMENT_MULTI_RANK_WRITE_CONTROL_PATH};

// The resynchronisation clock is inverted at the enable control and the input alignment, but not at the divider.
TEST_F(IoHalvernDqs, TheResyncClockIsInvertedWhereItEntersTheGroup)
{
    chip.feed(add(CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL}, 1), DB_CLOCK)->set_invert();
    // I/O 14 lies in group 2. Its clock is not inverted, so the group gets a written 0.
    chip.feed(chip.add(14, ASMIO_INPUT_PHASE_ALIGN_LO), DB_CLOCK);
    // Inverted like the clock of group 1, and yet group 3 is missing from the result: 498 does not
    // ask the divider.
    chip.feed(add_divider(3), DB_CLOCK)->set_invert();
    run({498});
    EXPECT_EQ(written(498), (SETTINGS{{1, 1}, {2, 0}}));
}

TEST_F(IoHalvernDqs, ALevelingChainInvertsOnlyTheClockThatItTakes)
{
    // Sources 2 and 0 are the secondary and the primary clock.
    for (const auto& [source, type] : {std::pair{2, 499}, {0, 500}}) {
        // A chip of its own for each source: two chains with different sources on one chip would
        // mix their settings in the same arch groups.
        TEST_IO_CHIP other(DEV_FAMILY_HALVERNV);
        CDB_ATOM_NODE* chain =
            other.add_to_leveling_block(CDB_ATOM_LEVELING_DELAY_CHAIN_ENUM, {DEV_ELEMENT_LEVELING_DELAY_CHAIN});
        chain->set(CGA_ENUM_PHYSICAL_CLOCK_SOURCE, source);
        other.feed(chain, DB_LEVELING_CLOCK_IN)->set_invert();
        for (const int each : {498, 499, 500})
            other.add_group(ASMDB_ARCH_GROUP_TYPE{each}, BLOCK_LEVELING_DELAY_CHAIN);
        other.run();
        // All three arch groups are read each time, so an inversion written for the wrong clock is
        // noticed as well as one that is missing. Source 1 has a test of its own above.
        for (const int each : {498, 499, 500})
            EXPECT_EQ(other.settings(ASMDB_ARCH_GROUP_TYPE{each}), (each == type ? SETTINGS{{0, 1}} : SETTINGS{}))
                << source << " " << each;
    }
}

TEST_F(IoHalvernDqs, TheConfigurationBlocksInvertTheirAuxiliaryInputAndTheReadRankSelect)
{
    CDB_ATOM_NODE* group_config = add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG}, 1);
    chip.feed(group_config, DB_CONFIG_AUX_IN)->set_invert();
    chip.feed(group_config, DB_RANK_SELECT_READ)->set_invert();
    CDB_ATOM_NODE* io_config =
        chip.add(14, CDB_ATOM_IO_CONFIG_ENUM, {DEV_ELEMENT_IO_CONFIG, DEV_PHYS_IMPL_DEFAULT, {}, "io_config2"});
    chip.feed(io_config, DB_CONFIG_AUX_IN);
    // Inverted on purpose: 980 must not pick it up, since it answers only for the group's own
    // configuration block. The result has group 1 but not group 2, in which I/O 14 lies.
    chip.feed(io_config, DB_RANK_SELECT_READ)->set_invert();
    run({945, 980});
    // The auxiliary input, in contrast, is read from both kinds of block: 1 for the inverted one
    // in group 1, 0 for that of the I/O in group 2.
    EXPECT_EQ(written(945), (SETTINGS{{1, 1}, {2, 0}}));
    EXPECT_EQ(written(980), in_group(1));
}

// The read-enable DDIO register inverts its half-rate clock only when that is the resynchronisation clock.
TEST_F(IoHalvernDqs, TheHalfRateClockOfTheReadEnableIsInvertedOnlyOnTheResyncClock)
{
    for (const auto& [group, port] : {std::pair{1, "IOEHR_RSC_CLK[0]"}, {2, "HR_CLK_IN[0]"}}) {
        CDB_ATOM_NODE* ddio = add(CDB_ATOM_DDIO_OUT_ENUM, k_dqs_enable_register, group);
        route_through(ddio, DB_CLOCK_HIGH, {port, "WIRE[0]"});
        // The three inputs carry one signal and so must agree in their inversion.
        for (const auto clock : {DB_CLOCK_HIGH, DB_CLOCK_LOW, DB_MUX_SELECT})
            ddio->get_input_term_by_type(clock)->set_invert();
    }
    run({927});
    EXPECT_EQ(written(927), in_group(1));
}

// The registers of the multi-rank write control are marked as those of the termination enable are.
TEST_F(IoHalvernDqs, AMultiRankRegisterIsMarkedWithItsVariant)
{
    add(CDB_ATOM_DDIO_OE_ENUM, k_mrank_register, 1);
    add(CDB_ATOM_FF_ENUM, k_mrank_register, 2);
    run({906});
    // The DDIO register gives 1 and the flip-flop 0, just as on the termination path.
    EXPECT_EQ(written(906), (SETTINGS{{1, 1}, {2, 0}}));
}

// Arch group 0 inverts the first register of the multi-rank write control, or the rank select that bypasses them
// all; arch group 1 the low data of its DDIO register.
TEST_F(IoHalvernDqs, TheMultiRankControlIsInvertedAtItsFirstRegister)
{
    CDB_ATOM_NODE* ddio = add(CDB_ATOM_DDIO_OUT_ENUM, k_mrank_ddio_register, 1);
    chip.feed(ddio, DB_DATA_IN_HIGH);
    // High and low data differ in their inversion, so the two arch groups must give different
    // values for group 1.
    chip.feed(ddio, DB_DATA_IN_LOW)->set_invert();
    chip.feed(add(CDB_ATOM_FF_ENUM, k_mrank_register, 2), DB_DATA_IN)->set_invert();
    // Group 3 has no register, so its rank select bypasses them and is the input that counts; it
    // is not inverted and gives 0.
    chip.feed(add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG}, 3), DB_RANK_SELECT_WRITE);
    // In group 2 a register follows the rank select, and then the select itself may not be
    // inverted. The block is added inside the checked statement because the run below would stop
    // at the same condition if it met it.
    EXPECT_INTERNAL_ERROR(
        {
            chip.feed(add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG}, 2), DB_RANK_SELECT_WRITE)->set_invert();
            run({970}, BLOCK_DQS, 0);
        },
        "ASMIO", "!rank_select_write->is_inverted()");

    for (const int32_t index : {0, 1})
        chip.add_group(ASMDB_ARCH_GROUP_TYPE{970}, BLOCK_DQS, index);
    chip.run();
    // Group 1 shows the high data, group 2 its inverted flip-flop, group 3 the rank select.
    EXPECT_EQ(written(970, 0), (SETTINGS{{1, 0}, {2, 1}, {3, 0}}));
    EXPECT_EQ(written(970, 1), in_group(1));
}

} // namespace

namespace {

// The strobe of group 1 reaches the multiplexers of groups 0 to 2 over one bus; behind each multiplexer lies `end`.
void route_strobe_to_groups(TEST_IO_CHIP& chip, CDB_RE_TYPE bus_type, CDB_RE_TYPE mux_type,
                            const std::function<std::vector<TEST_HOP>(int group)>& end)
{
    CDB_ATOM_NODE* chain = chip.add_to_dqs_group(1, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    // The way that all readers share, up to the bus. Only the multiplexer and what lies behind it
    // differ from group to group.
    const std::vector<TEST_HOP> path = {
        chip.wire(CDB_RE_DQS_DELAY_CHAIN_OUTPUT_ENUM),
        chip.wire(CDB_RE_DQS_DELAY_CHAIN_PATH_RE_ENUM),
        chip.wire(CDB_RE_DQS_LOGIC_RE_ENUM),
        chip.wire(CDB_RE_DQS_LOCAL_BUS_ENUM),
        {bus_type, chip.device.add_wire({.element = DEV_ELEMENT_DQS_BUS_X36, .x = 2, .y = 0})}};
    for (int group = 0; group < 3; ++group) {
        std::vector<TEST_HOP> hops = path;
        // The column, 1 + group, puts the multiplexer into the cell of its group, which is how the
        // writers tell whose it is.
        hops.push_back({mux_type, chip.device.add_wire({.element = DEV_ELEMENT_DQS_BUS_MUX, .x = 1 + group, .y = 0})});
        // What lies behind the multiplexer comes last, since hops are listed from the source to
        // the reader.
        std::ranges::copy(end(group), std::back_inserter(hops));
        CDB_ATOM_NODE* reader =
            chip.design.lut(fmt::format("reader{}", group), {chip.design.out(chain, DB_DQS_BUS_OUT)});
        chip.design.route(reader->get_input_term_by_type(DB_DATA_A), hops);
    }
}

// Makes a wire that is known as an input of the DQS logic under the given port. The bit in
// brackets belongs to the port, but the writer compares the name without it, as the text of its
// error shows.
TEST_HOP logic_port(TEST_IO_CHIP& chip, const std::string& port)
{
    const DEV_GLOBAL_ID gid = chip.device.add_wire({.element = DEV_ELEMENT_BLOCK_INPUT_LINE, .x = 1, .y = 1});
    chip.device.route().add_blc_identifier(gid, {DEV_ELEMENT_DQS_LOGIC, "INPUT", port});
    return {CDB_RE_DQS_LOGIC_RE_ENUM, gid};
}

// Each group whose logic a multiplexer feeds learns, in the arch group of its own number, whether the strobe is the
// complementary one; a clock line behind a multiplexer is no concern of it.
TEST(IoHalvernDqsPolarity, EachGroupThatTheBusFeedsLearnsThePolarityOfTheStrobe)
{
    // Bus and multiplexer go in pairs: the complementary strobe has its own types for both, and
    // the port behind them changes its name too.
    const struct {
        CDB_RE_TYPE bus, mux;
        uint32_t polarity;
    } strobes[] = {{CDB_RE_DQS_BUS_MUX_X8_ENUM, CDB_RE_DQS_LOCAL_BUS_MUX_ENUM, 0},
                   {CDB_RE_NDQS_BUS_MUX_X8_ENUM, CDB_RE_NDQS_LOCAL_BUS_MUX_ENUM, 1}};
    for (const auto& strobe : strobes) {
        TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
        route_strobe_to_groups(chip, strobe.bus, strobe.mux, [&](int group) {
            // Group 1 holds the strobe but gets only a clock line behind its multiplexer, so it
            // must stay without a setting although the bus reaches it.
            return group == 1 ? std::vector{chip.wire(CDB_RE_DQS_CLOCK_LINE_ENUM)}
                              : std::vector{logic_port(chip, strobe.polarity ? "NDQS_BUS[0]" : "DQS_BUS[0]")};
        });
        // Group 3 gets an arch group as well, though no multiplexer is placed in its cell: it must
        // come out empty.
        for (int32_t index = 0; index < TEST_IO_CHIP::DQS_GROUP_COUNT; ++index)
            chip.add_group(ASMDB_AT_MIO_DQS_NDQS_BUS_SELECT, BLOCK_DQS, index);
        chip.run();
        for (int32_t index = 0; index < TEST_IO_CHIP::DQS_GROUP_COUNT; ++index)
            EXPECT_EQ(
                chip.settings(ASMDB_AT_MIO_DQS_NDQS_BUS_SELECT, index),
                (index == 0 || index == 2 ? SETTINGS{{static_cast<uint32_t>(index), strobe.polarity}} : SETTINGS{}))
                << strobe.polarity << " " << index;
    }

    // Two ends that the writer must refuse: a port of the DQS logic that is not the strobe's, and
    // an element that is neither logic nor a clock line.
    const struct {
        std::function<TEST_HOP(TEST_IO_CHIP&)> end;
        const char* error;
    } faults[] = {
        {[](TEST_IO_CHIP& chip) { return logic_port(chip, "RSC_CLK[0]"); }, "(dqsbus_name == \"DQS_BUS\")"},
        {[](TEST_IO_CHIP& chip) { return chip.wire(CDB_RE_WIRE_ENUM); }, "unknown fanout of DQSMUX"},
    };
    // Each fault gets a new chip, so the first one cannot cause the error expected of the second.
    for (const auto& fault : faults) {
        TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
        route_strobe_to_groups(chip, CDB_RE_DQS_BUS_MUX_X8_ENUM, CDB_RE_DQS_LOCAL_BUS_MUX_ENUM,
                               [&](int) { return std::vector{fault.end(chip)}; });
        // The same faulty end lies behind the multiplexer of each group, so the arch group of
        // group 0 is enough to meet it.
        chip.add_group(ASMDB_AT_MIO_DQS_NDQS_BUS_SELECT, BLOCK_DQS, 0);
        EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", fault.error);
    }
}

} // namespace
