/*
 * Checks which assembler database types the ASMIO factories answer, and which settings their
 * writers produce for small hand-built chips. The factory tests only probe type numbers and
 * compare sets. The others build a TEST_IO_CHIP for one family, put atoms on numbered I/Os,
 * connect and route them, run the chip and compare the settings of each type, which are keyed by
 * I/O number. Several first run a chip whose netlist breaks a rule, expect an internal error, then
 * correct the same chip and run it again, so the order of their statements matters.
 */
#include "iogen/test_io_chip.h"

#include "comp/asmio/asmio_factory.h"

namespace {

using SETTINGS = std::map<uint32_t, uint32_t>;

// Types are given by their numbers in the assembler database.
void expect_settings(TEST_IO_CHIP& chip, const std::map<int, SETTINGS>& expected)
{
    // All groups are added before the single run, so the expected types are written together from
    // one netlist. An empty map in the argument is a check as well: the type must then set nothing
    // at all.
    for (const auto& [type, settings] : expected)
        chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, chip.io_block());
    chip.run();
    for (const auto& [type, settings] : expected)
        EXPECT_EQ(chip.settings(ASMDB_ARCH_GROUP_TYPE{type}), settings) << "type " << type;
}

// Connects the core signal to the port and routes it over the named line, which is what the clock
// writers look at. A later call for the same port moves the clock to another line, which the
// output clock test relies on.
void clock_over(TEST_IO_CHIP& chip, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, const char* line,
                bool inverted = false)
{
    CDB_ATOM_ITERM* input = chip.design.connect(chip.core_signal(), atom, port);
    input->set_invert(inverted);
    // The line lies before the atom's own input element.
    chip.design.route(input, {chip.wire(CDB_RE_IO_RE_ENUM, 0, line), chip.wire(CDB_RE_WIRE_ENUM)});
}

// Asks the factory about each number from 0 to 9999 in turn. A type of 10000 or more would go
// unnoticed, so raise the bound if the database grows that far.
std::set<int> list_answered_types(ASMIO_FACTORY factory)
{
    std::set<int> types;
    for (int type = 0; type < 10000; ++type)
        if (asmio_find_writer_row(factory, ASMDB_ARCH_GROUP_TYPE{type}))
            types.insert(type);
    return types;
}

TEST(IoFactories, TheGenericDqsFactoryAnswersExactlyItsTypes)
{
    std::set<int> expected;
    // Both ends of a range are included, so {290, 290} is the single type 290. Only the first
    // element spells out std::pair; that fixes the element type for the braced pairs after it.
    for (const auto& [first, last] : {std::pair{290, 290},
                                      {317, 338},
                                      {341, 342},
                                      {345, 347},
                                      {351, 372},
                                      {389, 413},
                                      {416, 420},
                                      {424, 444},
                                      {497, 500}})
        for (int type = first; type <= last; ++type)
            expected.insert(type);
    // Equality works in both directions: a type that the factory gains fails the test just as one
    // that it loses.
    EXPECT_EQ(list_answered_types(ASMIO_DQS), expected);
}

TEST(IoFactories, TheIoFactoryAnswersEveryTypeOfTheIoElement)
{
    const std::set<int> answered = list_answered_types(ASMIO_MIO);
    // Only membership is tested here, unlike in the test above. A type outside these ranges that
    // the factory also answers passes, unless it is among the numbers refused below.
    for (const auto& [first, last] : {std::pair{147, 158},
                                      {197, 289},
                                      {291, 316},
                                      {501, 506},
                                      {2458, 2458},
                                      {2474, 2474},
                                      {2545, 2592},
                                      {2594, 2646},
                                      {2770, 2778},
                                      {456, 456},
                                      {486, 486},
                                      {948, 948},
                                      {3194, 3194}})
        for (int type = first; type <= last; ++type)
            EXPECT_TRUE(answered.contains(type)) << type;
    // These numbers border the ranges above, for example 146 and 159 around 147 to 158, and 2593
    // in the gap between 2592 and 2594. 290 and 317 are answered by the generic DQS factory
    // instead.
    for (const int type : {146, 159, 196, 290, 317, 455, 2457, 2593, 3195})
        EXPECT_FALSE(answered.contains(type)) << type;
}

std::set<int> list_types(std::initializer_list<std::pair<int, int>> ranges)
{
    std::set<int> types;
    for (const auto& [first, last] : ranges)
        for (int type = first; type <= last; ++type)
            types.insert(type);
    return types;
}

TEST(IoFactories, TheMidrangeFactoriesAnswerExactlyTheirTypes)
{
    // The ranges are split in two only for reading and are joined before the comparison. 2699 to
    // 2701 also appear in the DQS set below, so the two midrange factories are not disjoint.
    const std::set<int> own_registers = list_types({{2576, 2576},
                                                    {2614, 2614},
                                                    {2693, 2693},
                                                    {2699, 2701},
                                                    {2704, 2704},
                                                    {2706, 2706},
                                                    {4482, 4489},
                                                    {4493, 4498},
                                                    {4504, 4509},
                                                    {4516, 4516},
                                                    {4521, 4528},
                                                    {4545, 4545},
                                                    {4558, 4558}});
    // Each of these types also lies in a range that the test of the I/O factory checks, so a
    // change to one of them may concern both factories.
    const std::set<int> shared_registers =
        list_types({{147, 148}, {150, 150}, {154, 155}, {158, 158}, {204, 205}, {229, 233}, {242, 242},
                    {245, 245}, {249, 249}, {261, 261}, {265, 274}, {276, 277}, {280, 280}, {297, 297},
                    {301, 303}, {305, 307}, {310, 311}, {314, 316}, {501, 501}, {504, 505}, {2555, 2555}});
    std::set<int> registers = own_registers;
    registers.insert(shared_registers.begin(), shared_registers.end());
    EXPECT_EQ(list_answered_types(ASMIO_OBRELV_MIO), registers);

    // Adjoining ranges such as 2647 to 2678 and 2679 to 2692 are harmless, since the numbers end
    // up in one set. 2693 is left out between 2692 and 2694 because it belongs to the registers
    // above.
    const std::set<int> dqs = list_types(
        {{338, 338},   {342, 342},   {345, 346},   {373, 373},   {386, 387},   {422, 423},   {448, 448},  {463, 463},
         {465, 465},   {474, 474},   {483, 483},   {485, 485},   {497, 497},   {499, 500},   {902, 902},  {904, 904},
         {906, 906},   {914, 914},   {923, 923},   {932, 932},   {935, 936},   {942, 942},   {950, 950},  {2647, 2678},
         {2679, 2692}, {2694, 2703}, {2705, 2705}, {2774, 2775}, {4510, 4511}, {4514, 4515}, {4517, 4517}});
    EXPECT_EQ(list_answered_types(ASMIO_OBRELV_DQS), dqs);
}

TEST(IoClocks, TheOutputClockIsChosenByItsLine)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    for (int number = 0; number < 3; ++number)
        chip.output(number);
    clock_over(chip, chip.add(0, ASMIO_OUT_FF), DB_CLOCK, "DQ_CLK[0]");
    // A clock tied to a constant has no line to be recognised by, yet it still needs a setting:
    // I/O 1 expects 4 in type 297.
    chip.design.tie(false, chip.add(1, ASMIO_OUT_FF), DB_CLOCK);
    CDB_ATOM_NODE* stray = chip.add(2, ASMIO_OE_FF);
    // The select writer has no choice for this line and stops the run. The atom is kept in a
    // variable so that its clock can be moved afterwards.
    clock_over(chip, stray, DB_CLOCK, "CLKIN0[0]");
    EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_IO_DQS_CLK_SELECT}), "ASMIO", "dqsoph");

    // With the clock on a line that the writer knows, the same chip runs through, and I/O 2 gets 5
    // in type 297. The three different values there show that the choice follows the line, while
    // type 274 is 1 for all three.
    clock_over(chip, stray, DB_CLOCK, "ADDR_CLK[0]");
    expect_settings(chip, {{297, {{0, 1}, {1, 4}, {2, 5}}}, {274, {{0, 1}, {1, 1}, {2, 1}}}});
}

TEST(IoClocks, EachClockOfADdioInputSetsItsOwnLine)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    chip.input(0);
    CDB_ATOM_NODE* ddio = chip.add(0, ASMIO_DDIO_IN);
    ddio->set(CGA_BOOL_USE_CLKN, true);
    // The two clocks get different lines and opposite inversion, so neither can stand in for the
    // other unnoticed: 2550 and 2551 expect 1 and 0, 2552 and 2553 expect 2 and 1.
    clock_over(chip, ddio, DB_CLOCK, "DQSCLK[0]", true);
    clock_over(chip, ddio, DB_CLOCK_N, "NDQSCLK[0]");
    expect_settings(chip, {{2548, {}},
                           {2549, {}},
                           {2550, {{0, 1}}},
                           {2551, {{0, 0}}},
                           {2552, {{0, 2}}},
                           {2553, {{0, 1}}},
                           {282, {{0, 1}}}});
}

TEST(IoAlignment, TheLastStageOfEachPathIsSelected)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    // I/O 0 stays a bare output and serves as the comparison. It gets 0 in types 310 and 311 and
    // no entry in the other types, whereas I/O 1 has output stages and an enable register and gets
    // 2 and 6.
    chip.output(0);
    chip.output(1).pad->set(CGA_UINT_T4_DELAY_CHAIN, 1);
    chip.add(1, ASMIO_DDIO_OUT);
    chip.add(1, ASMIO_DDIO_OUT_HR_LO);
    chip.feed(chip.add(1, ASMIO_OE_FF), DB_DATA_IN);
    expect_settings(chip, {{310, {{0, 0}, {1, 2}}},
                           {311, {{0, 0}, {1, 6}}},
                           {206, {{1, 1}}},
                           {219, {{1, 1}}},
                           {292, {{1, 1}}},
                           {291, {}},
                           {294, {{1, 1}}},
                           {295, {}}});
}

TEST(IoAlignment, ADynamicSwitchLeavesItsFixedSettingAlone)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    // Each mode goes to the I/O of its own number. Modes 0 and 1 give 1 and 0 in type 197 and
    // leave 286 at 0. Mode 4 is the dynamic one: I/O 2 gets 1 in type 286 and must have no entry
    // in 197.
    for (const auto& [number, mode] : {std::pair{0, 0}, {1, 1}, {2, 4}}) {
        chip.input(number);
        chip.add(number, ASMIO_INPUT_PHASE_ALIGN_LO)->set(CGA_ENUM_ADD_INPUT_CYCLE_DELAY, mode);
    }
    expect_settings(chip, {{197, {{0, 1}, {1, 0}}}, {286, {{0, 0}, {1, 0}, {2, 1}}}});
}

TEST(IoDelays, StaticDelaysComeFromThePad)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* pad = chip.output(0).pad;
    // The values differ so that each can be traced to its types: 5 comes back in type 213 and 2 in
    // type 264. 0x3F is 63, and the 3 and 15 expected in 2620 and 2621 recombine to it as 3 * 16 +
    // 15.
    pad->set(CGA_UINT_T1_DELAY_CHAIN, 0x3F);
    pad->set(CGA_UINT_T10_DELAY_CHAIN, 5);
    pad->set(CGA_UINT_OUTPUT_PIN_DELAY_CHAIN, 2);
    // Delays on the pad alone are not enough for this type: its writer insists on a register in
    // the I/O. Adding the output register below is all that the second run needs.
    EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_IO_TCO_DELAY}), "ASMIO", "reg_exists");

    chip.add(0, ASMIO_OUT_FF);
    expect_settings(chip, {{2620, {{0, 3}}}, {2621, {{0, 15}}}, {2622, {{0, 0}}}, {213, {{0, 5}}}, {264, {{0, 2}}}});
}

TEST(IoDelays, TheOutputsT10MayShareTheControlsOfTheEnables)
{
    TEST_IO_CHIP chip(DEV_FAMILY_WJW);
    chip.output(0);
    CDB_ATOM_NODE* config = chip.add(0, ASMIO_IO_CONFIG);
    CDB_ATOM_NODE* t10 = chip.add(0, ASMIO_T10_DELAY_OUT);
    config->set(CGA_BOOL_ENHANCED_MODE, true);
    t10->set(CGA_BOOL_USE_FINE_DELAY_CTRL_IN, true);
    for (int bit = 0; bit < 3; ++bit)
        chip.design.connect(chip.design.out(config, DB_T10_DELAY_SETTING, bit), t10, DB_DELAY_CTRL_IN, bit);
    // The three coarse bits come from the setting that the enables can share, but the fine control
    // comes from the output-only port. Such a mixture is refused, because the delay would be
    // neither fully shared nor fully the output's own.
    chip.design.connect(chip.design.out(config, DB_T10_OUT_ONLY_FINE_DELAY_SETTING), t10, DB_FINE_DELAY_CTRL_IN);
    EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_IO_T10_SHARED_WITH_OE}), "ASMIO", "!share_with_oe");

    // Connecting the fine control again, now to the shared fine setting, makes both parts agree,
    // and the chip can be written.
    chip.design.connect(chip.design.out(config, DB_T10_FINE_DELAY_SETTING), t10, DB_FINE_DELAY_CTRL_IN);
    expect_settings(chip, {{207, {{0, 1}}}, {208, {}}, {211, {{0, 1}}}, {212, {{0, 1}}}, {216, {}}});
}

TEST(IoDelays, ADutyCycleAdjustmentTakesAllItsSettingsFromOneBlock)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    chip.output(0);
    CDB_ATOM_NODE* adjustment = chip.add(0, CDB_ATOM_DUTY_CYCLE_ADJUSTMENT_ENUM, {DEV_ELEMENT_DUTY_CYCLE_ADJUSTMENT});
    adjustment->set(CGA_ENUM_DUTY_CYCLE_DELAY_MODE, 1);
    adjustment->set(CGA_INT_DUTY_CYCLE_CONFIG_MODE, 1);
    // Joins a bit of the configuration's delay setting to the same bit of the adjustment's control
    // input. Driving a bit a second time gives it a new source, as the end of the test needs for
    // bit 3.
    const auto drive = [&](CDB_ATOM_NODE* config, int bit) {
        chip.design.connect(chip.design.out(config, DB_DUTY_CYCLE_DELAY_SETTINGS, bit), adjustment, DB_DELAY_CTRL_IN,
                            bit);
    };
    CDB_ATOM_NODE* config = chip.add_to_dqs_group(0, CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG});
    for (int bit = 0; bit < 3; ++bit)
        drive(config, bit);
    // Bits 0 to 2 come from the DQS configuration and bit 3 from an I/O configuration. One foreign
    // bit is enough to stop the run.
    drive(chip.add(0, ASMIO_IO_CONFIG), 3);
    EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_IO_DUTY_CYCLE_ADJUSTMENT}), "ASMIO", "result == true");

    drive(config, 3);
    expect_settings(chip, {{2613, {{0, 1}}}, {2626, {{0, 2}}}, {2637, {{0, 3}}}});
}

TEST(IoReadPath, EachFifoBitSelectsItsCoreDataLine)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    chip.input(0);
    chip.add(0, ASMIO_DDIO_IN);
    CDB_ATOM_NODE* fifo = chip.add(0, ASMIO_READ_FIFO);
    for (int bit = 0; bit < 4; ++bit) {
        CDB_ATOM_NODE* reader = chip.design.lut(fmt::format("q{}", bit), {chip.design.out(fifo, DB_DATA_OUT, bit)});
        // The line carries the number of the bit, so bit 2 is read over CDATA2IN[0]. Routing the
        // reader's input is what gives the writer a line to select; a connection alone names none.
        chip.design.route(reader->get_input_term_by_type(DB_DATA_A),
                          {chip.wire(CDB_RE_IO_RE_ENUM, 0, fmt::format("CDATA{}IN[0]", bit)),
                           chip.wire(CDB_RE_IO_CORE_DRIVER_A_ENUM)});
    }
    expect_settings(chip, {{236, {{0, 17}}},
                           {237, {{0, 21}}},
                           {238, {{0, 24}}},
                           {239, {{0, 25}}},
                           {240, {{0, 1}}},
                           {2589, {{0, 1}}},
                           {2555, {{0, 0}}}});
}

TEST(IoReadPath, OnlyUsedPinsStayInTheScanChain)
{
    TEST_IO_CHIP chip(DEV_FAMILY_CLX);
    chip.input(1);
    // The group is placed in a particular block variant instead of the chip's default I/O block.
    // Only I/O 1 is used, so each other I/O needs an entry and I/O 1 must have none.
    chip.add_group(ASMDB_AT_IO_CL_SCAN_CHAIN_BYPASS, BLOCK_HSIO_VARIANT_13);
    chip.run();
    const SETTINGS bypassed = chip.settings(ASMDB_AT_IO_CL_SCAN_CHAIN_BYPASS);
    EXPECT_EQ(bypassed.size(), TEST_IO_CHIP::IO_COUNT - 1);
    EXPECT_FALSE(bypassed.contains(1));
}

} // namespace

// Writers that look at every atom of an I/O or a group learn its place first, so an atom that lies nowhere the die
// describes stops the run even where no writer would set anything for it.
TEST(IoPlaces, AnAtomInAnUndescribedPlaceIsAnErrorForTheWritersThatReadEveryPlace)
{
    // The text is matched against the condition quoted in the error, so it has to change together
    // with the wording of that check.
    constexpr const char* k_failed_read =
        "s_ddb_proxy->get_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &phys_impl_temp)";
    // The flag decides two things for a case: the block that the group is added to, and which of
    // the two model indices claims the stray atom.
    const struct {
        int type;
        bool of_dqs_group;
    } cases[] = {{293, false}, {197, false}, {226, false}, {286, false}, {287, false}, {288, false},
                 {200, false}, {222, false}, {236, false}, {336, true},  {317, true},  {368, true},
                 {392, true},  {410, true},  {412, true},  {441, true}};
    for (const auto& c : cases) {
        // A new chip for each type keeps an aborted run from affecting the next one and starts the
        // visit count at zero again.
        TEST_IO_CHIP chip(DEV_FAMILY_WJW);
        chip.input(0);
        CDB_ATOM_NODE* stray = chip.design.lut("stray");
        // The atom is placed on a plain wire, for which the die has no implementation to report,
        // so the first writer to ask for its place fails.
        chip.design.place(stray, chip.wire(CDB_RE_WIRE_ENUM).global_id);
        // The pin model, which sees the atom first, is not to count it in.
        chip.before_atom = [=, visits = std::make_shared<int>(0)](CDB_ATOM_NODE* atom) {
            // The count rises only for the stray atom. Its first visit leaves the index as it is,
            // and from the second on the atom is claimed for index 0. The counter sits behind a
            // shared pointer so that copies of the callback go on counting together.
            if (atom == stray && (*visits)++ > 0)
                (c.of_dqs_group ? ASM_MODEL::s_dqs_index : ASM_MODEL::s_hio_index) = 0;
        };
        chip.add_group(ASMDB_ARCH_GROUP_TYPE{c.type}, c.of_dqs_group ? BLOCK_DQS : chip.io_block());
        EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", k_failed_read) << "type " << c.type;
    }
}

// The receiver of module 1 sends its outputs over the core data lines of GPIOs 4 to 7.
TEST(IoReadPath, AReceiverDrivesTheDataLinesOfItsModulesIos)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    const DEV_GLOBAL_ID channel = chip.device.add_block({.element = DEV_ELEMENT_SERDES_BLOCK, .x = 8, .y = 2});
    CDB_ATOM_NODE* receiver = chip.design.add(CDB_ATOM_HALVERNV_LVDS_RX_ENUM, "receiver");
    chip.design.place(receiver, DEV_ELEMENT_SERDES_BLOCK, channel);
    // The index is static, so it has to be set for each atom: 0 for the receiver and -1 for the
    // rest. Without the -1, the atoms after the receiver would still be taken for it.
    chip.before_atom = [=](CDB_ATOM_NODE* atom) { ASM_MODEL::s_rx_index = atom == receiver ? 0 : -1; };
    chip.blocks[BLOCK_RX_CHANNEL] = {channel};
    // The name links the conversion to its table in chip.conversions, which is filled in below,
    // and must be spelled the same in both places.
    chip.database.add_block_conversion({BLOCK_RX_CHANNEL, BLOCK_GPIO, "rx_channel_to_gpio"});
    // A reader on each output makes it a connected one. Bits 0, 2 and 8 and the lock are used, and
    // the remaining outputs stay without a load.
    for (const auto& [port, bit] : {std::pair{DB_DATA_OUT, 0}, {DB_DATA_OUT, 2}, {DB_DATA_OUT, 8}, {DB_LOCKED, 0}})
        chip.design.lut(fmt::format("reader{}_{}", int{port}, bit), {chip.design.out(receiver, port, bit)});
    // A receiver has to convert to the first GPIO of its module of four. 5 is the second of GPIOs
    // 4 to 7 and stops the run, while 4 is accepted.
    chip.conversions["rx_channel_to_gpio"] = {5};
    EXPECT_INTERNAL_ERROR(chip.run({ASMDB_AT_IO_CDATA2IN_SELECT}), "ASMIO", "io_4iomodule_subindex == 0");

    chip.conversions["rx_channel_to_gpio"] = {4};
    // The last I/O of the module is missing.
    chip.conversions["io_4iomodule_to_gpio"][7] = -1;
    // The keys are GPIO numbers here, not receiver channels. The missing GPIO 7 gets no entry and
    // must not stop the run.
    expect_settings(chip, {{238, {{4, 3}, {5, 3}}}, {237, {{4, 23}}}, {236, {}}, {241, {{4, 0}}}});
}
