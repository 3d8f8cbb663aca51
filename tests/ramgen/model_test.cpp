/*
 * Builds models of small, medium and large memory blocks from hand-routed atoms and checks their
 * answers: port modes, data line maps, usage and the settings written from them. A test usually
 * adds atoms to block 0, gives outputs drivers and inputs routes, names the groups it will look
 * at, and then calls assemble() before the checks. Arrangements that a block cannot take are
 * recognized by the text of the internal error. One test leaves the atoms out and drives the
 * assignment of ports to PIA lines directly, through a subclass that opens it up.
 */
#include "comp/h/asmram_single_model_export.h"
#include "ramgen/ram_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

constexpr CDB_RAM_FLAG_ENUM k_built_as_dual = CDB_RAM_SINGLE_PORT_IMPLEMENTED_IN_SIMPLE_DUAL_PORT;

static_assert(!std::is_copy_constructible_v<ASM_RAM_MODEL_DKN_MEAB> && !std::is_copy_assignable_v<ASM_RAM_MODEL_BASE>);

// Copies part of block 0's map for port A: entry i is the output bit on data line i, or -1 where
// no bit lies. The range is not checked, so first + count must stay within the map.
std::vector<int> data_out(const ASM_RAM_MODEL_BASE& model, int first, int count)
{
    const auto& map = model.get_data_out_physical_to_logical_map(0, PORT_A);
    return {map.begin() + first, map.begin() + first + count};
}

TEST(MediumBlock, ASixteenBitPortSkipsTheParityLines)
{
    TEST_RAM ram(DEV_FAMILY_PENDROWII);
    CDB_ATOM_NODE* rom = ram.add_atom(8, {{CDB_RAM_ROM}, 16, 16});
    for (int bit = 1; bit < 16; ++bit)
        ram.read(rom, bit, bit + bit / 8);
    EXPECT_RAM_ERROR((ram.read(rom, 0, 8), ram.assemble()), "Illegal use of parity bit");
    EXPECT_RAM_ERROR((ram.read(rom, 0, 36), ram.assemble()), "driver_index < m_data_lines.size()");
    ram.read(rom, 0, 0);
    const ASM_RAM_MODEL_BASE& model = ram.assemble();
    EXPECT_THAT(data_out(model, 0, 20),
                ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, -1, 8, 9, 10, 11, 12, 13, 14, 15, -1, 16, 17));
    EXPECT_EQ(model.look_up_port_index(0, DB_PORT_A_DATA_IN, DATA, rom), -1);
    EXPECT_EQ(model.look_up_physical_iterm(0, DB_PORT_B_DATA_IN, 500, DATA_B, rom), nullptr);
}

// The block that no atom reaches answers as unused, whatever the other holds, and its data lines as unmapped.
TEST(Blocks, ABlockWithoutAtomsAnswersAsUnused)
{
    TEST_RAM ram(DEV_FAMILY_SORREL);
    ram.read(ram.add_atom(8, {{CDB_RAM_ROM}, 8, 8}), 0, 0);
    const ASM_RAM_MODEL_BASE& model = ram.assemble();
    EXPECT_EQ(model.get_ram_usage(0), ASM_RAM_MODEL_SPACE::RAM_OR_ROM);
    EXPECT_EQ(model.get_ram_usage(1), ASM_RAM_MODEL_SPACE::NOT_USED);
    EXPECT_EQ(model.get_data_out_physical_to_logical_map(1, PORT_A).front(), -1);
    EXPECT_FALSE(model.port_is_used(1, DATA, 0));
    EXPECT_RAM_ERROR(model.get_ram_usage(2), "eab_index < m_ram_model_list.size()");
}

TEST(MediumBlock, TwoPackedAtomsFillItsTwoPorts)
{
    TEST_RAM ram(DEV_FAMILY_SORREL);
    const FLAGS packed = {CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED, CDB_RAM_REG_WRITE_ENABLE};
    FLAGS on_second_clock = packed;
    on_second_clock.push_back(CDB_RAM_CLOCK0_PHYSICAL_PORT);
    CDB_ATOM_NODE* a = ram.add_atom(8, {packed, 8, 1});
    CDB_ATOM_NODE* b = ram.add_atom(8, {on_second_clock, 4, 1}, {{}, 4, 1});
    b->set(CGA_ENUM_RAM_PHYSICAL_PORT, CDB_RAM_PORT_B);
    ram.read(a, 0, 0);
    ram.read(b, 0, 18 + 2);
    ram.drive_bus(a, DB_PORT_A_DATA_IN, {0}, 40);
    ram.drive_bus(b, DB_PORT_A_DATA_IN, {2}, 50);
    ram.drive(a, DB_CLOCK0, 0, {{CDB_RE_BLK_CLK_BUF_ENUM, 3}});
    ram.drive(b, DB_PORT_A_WRITE_ENABLE, 0, {{CDB_RE_DKN_LAB_LINE_ENUM, 60}, {CDB_RE_RAM_SEC_INPUT_ENUM, 11}})
        ->invert();
    ram.add(ASMDB_AT_RAM_MS_DATA_INPUT, 0);
    ram.add(ASMDB_AT_RAM_MS_DATA_INPUT_B, 2);
    ram.add(ASMDB_AT_RAM_DATA_WRITE_MODE);
    ram.add(ASMDB_AT_RAM_DATA_WRITE_MODE_B);
    ram.add(ASMDB_AT_RAM_SELECT_CLK_READ_ENABLE_B);
    ram.add(ASMDB_AT_RAM_CLOCK_FAST_MUX, 1);
    ram.add(ASMDB_AT_RAM_WRITE_ENABLE_INVERT, 1);
    ram.add(ASMDB_AT_RAM_PIA_TO_INPUT_DKN, 11);
    // The flags of the second atom call for a clock that nothing drives yet. Routing it in the
    // next step is the only change that assembly needs.
    EXPECT_RAM_ERROR(ram.assemble(), "clock_b_is_used == clock_b_found");

    ram.drive(b, DB_CLOCK0, 0, {{CDB_RE_BLK_CLK_BUF_ENUM, 5}});
    ram.assemble();
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_MS_DATA_INPUT, 0, 0), 40);
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_MS_DATA_INPUT_B, 0, 2), 50);
    EXPECT_EQ(ram.settings(ASMDB_AT_RAM_DATA_WRITE_MODE), (std::map<uint32_t, uint32_t>{{0, 3}}));
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_DATA_WRITE_MODE_B, 0), 2);
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_SELECT_CLK_READ_ENABLE_B, 0), 1);
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_CLOCK_FAST_MUX, 0, 1), 12 + 5);
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_WRITE_ENABLE_INVERT, 0, 1), 1);
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_PIA_TO_INPUT_DKN, 0, 11), 60);
}

// With error correction the last data line is 39, and the outputs are followed by inputs that no output reads.
TEST(MediumBlock, TheFillRuleEndsAtTheLastDataLine)
{
    TEST_RAM ram(DEV_FAMILY_HALVERNV);
    ram.compile.assign(ACF_RAM_DATA_MAP_FILL, "ON");
    const FLAGS flags = {CDB_RAM_DUAL_PORT, CDB_RAM_ENABLE_ECC, CDB_RAM_BY32};
    CDB_ATOM_NODE* atom = ram.add_atom(7, {flags, 32, 32}, {{CDB_RAM_BY32}, 32, 32});
    // Eight of the 40 lines carry no data bit, which leaves exactly 32. Thus lines[bit] is the
    // line of a bit: lines[4] is 5 and lines[31] is 39.
    const std::set<int> extra_lines = {4, 9, 14, 19, 21, 26, 31, 36};
    std::vector<int> lines;
    for (int line = 0; line < 40; ++line)
        if (!extra_lines.contains(line))
            lines.push_back(line);
    for (int bit = 0; bit < 32; ++bit) {
        if (bit != 5) // the fill rule puts it after bit 4
            ram.read(atom, bit, lines[bit], DB_PORT_B_DATA_OUT);
        ram.drive(atom, DB_PORT_A_DATA_IN, bit, {{CDB_RE_DKN_LAB_LINE_ENUM, bit}, {CDB_RE_LEIM_ENUM, bit}});
    }
    atom->set(CGA_INT_VEC_PORT_A_DATA_IN_PINS, lines);
    const ASM_RAM_MODEL_BASE& model = ram.assemble();
    EXPECT_THAT(data_out(model, 4, 3), ElementsAre(-1, 4, 5));
    EXPECT_THAT(data_out(model, 34, 6), ElementsAre(27, 28, -1, 29, 30, 31));
}

// A ROM's write enable keeps the block's clock enable from writing it. Lowbeck's medium block has one.
TEST(MediumBlock, AnIntrinsicRomOnPortBLooksOnlyAtTheWriteEnablesThatTheBlockHas)
{
    for (const int enable_lines : {1, 2}) {
        TEST_RAM ram(DEV_FAMILY_LOWBECK, BLOCK_MEAB, {{ASMDB_DIRT_CONST_NUM_RAM_WRITE_ENABLE_LINES, enable_lines}});
        CDB_ATOM_NODE* rom = ram.add_atom(8, {{CDB_RAM_ROM, CDB_RAM_BY8}, 8, 8},
                                          {{CDB_RAM_REG_WRITE_ENABLE, CDB_RAM_INPUT_REG_BYPASS_CE, CDB_RAM_REG_DATA_IN,
                                            CDB_RAM_DATA_IN_CLOCK, CDB_RAM_CLOCK1_PHYSICAL_PORT},
                                           8,
                                           8});
        ram.drive(rom, DB_CLOCK1, 0, {{CDB_RE_BLK_CLK_BUF_ENUM, 1}});
        ram.drive(rom, DB_PORT_A_READ_ENABLE, 0, {{CDB_RE_RAM_SEC_INPUT_ENUM, 6}}); // the second write enable
        // The same atom assembles when the block has one write enable line. With two, the signal
        // on secondary input 6 counts as the second of them, and the bypassed clock enable of port
        // B is refused.
        if (enable_lines == 1)
            ram.assemble();
        else
            EXPECT_RAM_ERROR(ram.assemble(), "!m_ram_mode_b.test(CDB_RAM_INPUT_REG_BYPASS_CE)");
    }
}

// The modes that the ports of a block get from its atoms, which are packed when there are two. The width of a port
// of an atom is that of the flag that it has.
TEST(Blocks, TurnTheModesOfTheirAtomsIntoThoseOfTheirPorts)
{
    // Each case gives the atoms and either the modes expected for both ports of block 0 or the
    // error that stops assembly. The second and third cases change one thing each in the first:
    // with new data instead of old the flag for a true dual-port RAM is not added, and at 32 bits
    // instead of 8 the rebuilt form is refused.
    const struct {
        DEV_FAMILY_ENUM family;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
        CDB_RAM_FEED_THROUGH_MODE_ENUM feed_through;
        std::vector<std::pair<TEST_RAM_PORT, TEST_RAM_PORT>> atoms;
        FLAGS port_a;
        FLAGS port_b;
        const char* error = nullptr;
    } cases[] = {
        // A simple dual-port RAM that reads the old data on clock 1 is built as a true dual-port one.
        {DEV_FAMILY_CLX,
         BLOCK_MEAB,
         CDB_RAM_FEED_THROUGH_OLD_DATA,
         {{{{CDB_RAM_DUAL_PORT}, 8, 8}, {{CDB_RAM_ADDRESS_CLOCK}, 8, 8}}},
         {CDB_RAM_DUAL_PORT, CDB_RAM_BIDIR_DUAL_PORT, k_built_as_dual, CDB_RAM_BY8},
         {CDB_RAM_BIDIR_DUAL_PORT, k_built_as_dual, CDB_RAM_BY8, CDB_RAM_ADDRESS_CLOCK}},
        {DEV_FAMILY_CLX,
         BLOCK_MEAB,
         CDB_RAM_FEED_THROUGH_NEW_DATA,
         {{{{CDB_RAM_DUAL_PORT}, 8, 8}, {{CDB_RAM_ADDRESS_CLOCK}, 8, 8}}},
         {CDB_RAM_DUAL_PORT, k_built_as_dual, CDB_RAM_BY8},
         {k_built_as_dual, CDB_RAM_BY8, CDB_RAM_ADDRESS_CLOCK}},
        {DEV_FAMILY_CLX,
         BLOCK_MEAB,
         CDB_RAM_FEED_THROUGH_OLD_DATA,
         {{{{CDB_RAM_DUAL_PORT}, 32, 32}, {{CDB_RAM_ADDRESS_CLOCK}, 32, 32}}},
         {},
         {},
         "!m_ram_mode_a.test(CDB_RAM_BY32)"},
        // An atom on port B of the block brings its own port A, with the width of its port B. Only the large block
        // also takes a width of 32 bits or more from there.
        {DEV_FAMILY_SORREL,
         BLOCK_MEAB,
         CDB_RAM_FEED_THROUGH_DONT_CARE,
         {{{{CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED}, 8, 8}, {}},
          {{{CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED}, 4, 4}, {{}, 2, 2}}},
         {CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED, CDB_RAM_BY8},
         {CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED, CDB_RAM_BY2}},
        {DEV_FAMILY_CLX,
         BLOCK_MRAM,
         CDB_RAM_FEED_THROUGH_DONT_CARE,
         {{{{CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED}, 8, 8}, {}},
          {{{CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED}, 8, 8}, {{}, 36, 36}}},
         {CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED, CDB_RAM_BY8},
         {CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED, CDB_RAM_BY36}},
        {DEV_FAMILY_CLX,
         BLOCK_MRAM,
         CDB_RAM_FEED_THROUGH_DONT_CARE,
         {{{{CDB_RAM_DUAL_PORT}, 144, 144}, {{}, 72, 72}}},
         {},
         {},
         "Mixed width not supported in large RAM simple dual"},
        {DEV_FAMILY_LOWBECK,
         BLOCK_MRAM,
         CDB_RAM_FEED_THROUGH_DONT_CARE,
         {{{{CDB_RAM_ROM}, 8, 8}, {}}},
         {},
         {},
         "Illegal large RAM flag - ROM"},
    };
    const auto mode_of = [](const FLAGS& flags) {
        CDB_RAM_MODE mode;
        for (const CDB_RAM_FLAG_ENUM flag : flags)
            mode.set(flag);
        return mode;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("family {}, block type {}", int(c.family), int(c.block_type)));
        TEST_RAM ram(c.family, c.block_type);
        for (size_t number = 0; number < c.atoms.size(); ++number) {
            CDB_ATOM_NODE* atom = ram.add_atom(8, c.atoms[number].first, c.atoms[number].second);
            atom->set(CGA_ENUM_MIXED_FEED_MODE, c.feed_through);
            atom->set(CGA_ENUM_RAM_PHYSICAL_PORT, number == 0 ? CDB_RAM_PORT_A : CDB_RAM_PORT_B);
        }
        if (c.error) {
            EXPECT_RAM_ERROR(ram.assemble(), c.error);
            continue;
        }
        const ASM_RAM_MODEL_BASE& model = ram.assemble();
        // Whole modes are compared, so a flag too many fails just as one too few does.
        EXPECT_EQ(model.get_ram_mode(0, PORT_A), mode_of(c.port_a));
        EXPECT_EQ(model.get_ram_mode(0, PORT_B), mode_of(c.port_b));
    }
}

TEST(MediumBlock, TheDumpShowsEachLineWithItsSource)
{
    SCOPED_SWITCH dump("asm_dump_ram_model");
    TEST_RAM ram(DEV_FAMILY_PENDROWII);
    CDB_ATOM_NODE* rom = ram.add_atom(9, {{CDB_RAM_ROM, CDB_RAM_REG_READ_ADDRESS}, 8, 8});
    ram.drive(rom, DB_CLOCK0, 0, {{CDB_RE_RAM_SEC_INPUT_ENUM, 1}})->invert();
    ram.assemble();
    const std::string text = read_text_file("top_meab_asm_model.txt");
    EXPECT_THAT(text, HasSubstr("\t\t0\t1\t0\t1\t1\t0\t"));
    // Names share one counter: the atom took ram0, so the first signal is signal1.
    EXPECT_THAT(text, HasSubstr("\tCLOCK0\tsignal1\n"));
    EXPECT_THAT(text, HasSubstr("\t\t256\tILLEGAL_PORT\tNULL\n"));
}

TEST(Blocks, AControlOnAPiaLineThatItCannotTakeIsRefused)
{
    for (const auto type : {BLOCK_SEAB, BLOCK_MEAB}) {
        TEST_RAM ram(DEV_FAMILY_LOWBECK, type);
        CDB_ATOM_NODE* rom =
            ram.add_atom(5, {{CDB_RAM_ROM, k_built_as_dual, CDB_RAM_REG_READ_ADDRESS}, 8, 8}, {{}, 8, 8});
        ram.drive(rom, DB_CLOCK0, 0, {{CDB_RE_RAM_SEC_INPUT_ENUM, 5}});
        EXPECT_RAM_ERROR(ram.assemble(), "previous_source != NULL");
    }
}

// A block whose PIA lines the model chooses, as the base does for a block that does not fix them by its routing.
class FREE_PIA_BLOCK : public ASM_SINGLE_RAM_MODEL_BASE {
public:
    // Each PIA line is one bit of a mask, so the shift walks from PIA0 up to MAX_PIA_MASK. Every
    // line gets an entry that marks it as free.
    explicit FREE_PIA_BLOCK(const PORT_MAPS& port_maps) : ASM_SINGLE_RAM_MODEL_BASE(port_maps, BLOCK_MEAB)
    {
        for (uint32_t line = PIA0; line <= MAX_PIA_MASK; line <<= 1)
            m_pia_to_db_port_data_pair_map[line] = UNUSED_PORT;
    }

    using ASM_SINGLE_RAM_MODEL_BASE::cache_pia_usage;
    const std::map<uint32_t, PIA_USER>& get_pia_cache() const { return m_pia_to_db_port_data_pair_map; }
    // Nothing is written or loaded here: the test calls cache_pia_usage() itself and gives the
    // block no atom, so this hook and the two below stay empty.
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override {}

private:
    void load_ram_modes(CDB_ATOM_NODE*) override {}
    void build_data_maps(CDB_ATOM_NODE*) override {}
};

TEST(PiaLines, APortMovesOverToLeaveItsLineToOneThatHasNoOther)
{
    using PIA_USER = ASM_SINGLE_RAM_MODEL_BASE::PIA_USER;
    constexpr uint32_t PIA0 = ASM_RAM_MODEL_SPACE::PIA0, PIA1 = ASM_RAM_MODEL_SPACE::PIA1;
    TEST_RAM ram(DEV_FAMILY_SORREL);
    ram.start();
    ASM_RAM_MODEL_SPACE::PORT_MAPS port_maps;
    // Clock 1 can use one line only, and the other two ports share the same two. This is what
    // forces a move, and later a refusal.
    port_maps.pia_masks = {{DB_CLOCK0, PIA0 | PIA1}, {DB_CLOCK1, PIA0}, {DB_CLEAR0, PIA0 | PIA1}};
    FREE_PIA_BLOCK block(port_maps);
    // Just the addresses of these matter, as tokens that tell one source from another.
    const ASM_SINGLE_RAM_MODEL_BASE::RAM_SOURCE_SIGNAL_DATA clock_0, clock_1, clear_0;

    EXPECT_TRUE(block.cache_pia_usage(DB_CLOCK0, &clock_0));
    EXPECT_EQ(block.get_pia_cache().at(PIA0), PIA_USER(DB_CLOCK0, &clock_0));
    // PIA0 is taken by clock 0, which can also use PIA1. It moves there, and clock 1 gets the line
    // that it cannot do without.
    EXPECT_TRUE(block.cache_pia_usage(DB_CLOCK1, &clock_1));
    const auto settled = block.get_pia_cache();
    EXPECT_EQ(settled.at(PIA0), PIA_USER(DB_CLOCK1, &clock_1));
    EXPECT_EQ(settled.at(PIA1), PIA_USER(DB_CLOCK0, &clock_0));

    // Neither holder of its two lines can go elsewhere, and the search leaves them where they were.
    EXPECT_FALSE(block.cache_pia_usage(DB_CLEAR0, &clear_0));
    EXPECT_EQ(block.get_pia_cache(), settled);
    // Clock 0 already holds a line, so a further request for it succeeds even with another source
    // and both lines taken.
    EXPECT_TRUE(block.cache_pia_usage(DB_CLOCK0, &clear_0));
}

TEST(SmallBlock, ARomIsReadThroughPortB)
{
    TEST_RAM ram(DEV_FAMILY_LOWBECK, BLOCK_SEAB);
    CDB_ATOM_NODE* rom = ram.add_atom(5, {{CDB_RAM_ROM, k_built_as_dual}, 16, 16}, {{}, 16, 16});
    ram.drive_bus(rom, DB_PORT_A_ADDRESS, {0, 1, 2, 3, 8}, 20);
    EXPECT_RAM_ERROR((ram.read(rom, 0, 18), ram.assemble()), "driver_index < m_data_lines.size()");
    ram.read(rom, 8, 9);
    ram.set_ones(rom, {{1, 8}, {17, 8}});
    ram.add(ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT, 8);
    ram.add(ASMDB_AT_RAM_CONTENT_DKN_SEAB, -1, 576);
    ram.assemble();
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT, 0, 8), 24);
    // The content has 16 rows to a column. Bit 8 uses column 9 for words 0 to 15 and column 27 for
    // words 16 to 31, so words 1 and 17 both land in row 1: 9 * 16 + 1 = 145 and 27 * 16 + 1 =
    // 433.
    EXPECT_THAT(ram.ones(ASMDB_AT_RAM_CONTENT_DKN_SEAB), ElementsAre(9 * 16 + 1, 27 * 16 + 1));
}

TEST(LargeBlock, DaskinPlacesAnOutputByWhereItsDriverLies)
{
    for (const auto& [orientation, line] : {std::pair(24, 135), std::pair(25, 75)}) {
        TEST_RAM ram(DEV_FAMILY_DASKIN, BLOCK_MRAM);
        ram.device.data(ram.blocks[0]).set_int_data(DEV_DIE_INFO_INT_RAM_ORIENTATION, orientation);
        CDB_ATOM_NODE* atom = ram.add_atom(8, {{CDB_RAM_SINGLE_PORT}, 72, 1});
        ram.read(atom, 1, 3, DB_PORT_A_DATA_OUT, 11, 12);
        ram.drive_bus(atom, DB_PORT_A_DATA_IN, {line - 72}, 0);
        EXPECT_THAT(data_out(ram.assemble(), line - 1, 3), ElementsAre(-1, 1, -1));
    }
}

TEST(LargeBlock, AStructuredAsicBufferOfPortBMustServeALineOfTheBus)
{
    TEST_RAM ram(DEV_FAMILY_MERROW, BLOCK_MRAM);
    CDB_ATOM_NODE* atom = ram.add_atom(8, {{CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_BY8}, 8, 8}, {{CDB_RAM_BY8}, 8, 8});
    ram.read_cl(atom, 0, DB_PORT_A_DATA_OUT, DB_PORT_A_DATA_OUT, 0);
    EXPECT_RAM_ERROR((ram.read_cl(atom, 1, DB_PORT_B_DATA_OUT, DB_PORT_B_DATA_OUT, 150), ram.assemble()),
                     "driver_index < m_data_lines.size()");
}

// The block has two of Lowbeck's four clock lines here.
TEST(LargeBlock, ASixteenBitWordMayUseItsSecondByte)
{
    TEST_RAM ram(DEV_FAMILY_LOWBECK, BLOCK_MRAM);
    CDB_ATOM_NODE* atom = ram.add_atom(8, {{CDB_RAM_SINGLE_PORT}, 16, 1});
    ram.read(atom, 0, 5, DB_PORT_A_DATA_OUT, 0, 3); // driver 5 + 3 * 12, of which every fourth serves this width
    ram.drive_bus(atom, DB_PORT_A_DATA_IN, {10}, 0);
    const ASM_RAM_MODEL_BASE& model = ram.assemble();
    EXPECT_THAT(data_out(model, 9, 3), ElementsAre(-1, 0, -1));
    EXPECT_THAT(data_out(model, 28, 1), ElementsAre(1));
    const auto& large = dynamic_cast<const ASM_RAM_MODEL_DKN_MRAM&>(model);
    EXPECT_EQ(large.get_labclk_connection_status(0, 7), LABCLK_NOT_CONNECTED);
    EXPECT_RAM_ERROR(large.get_labclk_connection_status(2, 7), "eab_index < m_ram_model_list.size()");
}

TEST(LargeBlock, ANarrowWordIsRepeatedOverInterleavedMultiplexers)
{
    TEST_RAM ram(DEV_FAMILY_WJW, BLOCK_MRAM);
    CDB_ATOM_NODE* atom = ram.add_atom(8, {{CDB_RAM_SINGLE_PORT, CDB_RAM_INPUT_CE_ENA2}, 8, 1});
    ram.read(atom, 0, 0, DB_PORT_A_DATA_OUT, 0, 7);
    ram.drive_bus(atom, DB_PORT_A_DATA_IN, {0}, 10);
    ram.drive(atom, DB_PORT_A_DATA_IN, 32, {{CDB_RE_DKN_LAB_LINE_ENUM, 77}}); // the copy on line 36
    ram.add(ASMDB_AT_RAM_MS_DATA_INPUT, 0);
    ram.add(ASMDB_AT_RAM_MS_DATA_INPUT, 1);
    std::vector<int> pins(33, -1);
    pins[0] = 0;
    pins[32] = 36;
    atom->set(CGA_INT_VEC_PORT_A_DATA_IN_PINS, pins);
    ram.assemble();
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_MS_DATA_INPUT, 0, 0), 10);
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_MS_DATA_INPUT, 0, 1), 77);
}

} // namespace
