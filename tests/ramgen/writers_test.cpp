/*
 * Checks the settings that the memory writers produce, at three depths. Input tables and the rules
 * of single rows are called directly, whole blocks go through TEST_RAM with routed atoms, and the
 * delay tests run the writers against a stub model. That stub, TEST_LINES_MODEL, answers what a
 * test has put into it; expect_rules() fills it for one rule at a time, from a list of cases with
 * flags, routed elements and the expected result. An empty expected result means that nothing is
 * written, which differs from writing 0.
 */
#include "comp/asmram/writers/asm_ram.h"
#include "comp/asmram/writers/asm_ram_ms.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "ramgen/ram_fixture.h"

#include <ranges>

using testing::ElementsAre;

namespace {

// Offers the factory one group of each type number below 2760 and notes for which of them it makes
// a writer. The ranges are plain enumerator values, so a group type inserted before or among them
// shifts the numbers here.
TEST(Factory, AnswersTheGroupsOfTheMemoryBlocksOnly)
{
    TEST_RAM ram(DEV_FAMILY_BORELL);
    ram.start();
    const ASM_RAM_MODEL_DKN_MEAB model;
    const FIO_PATH path;
    const auto makes = [&](int type, const ASM_RAM_MODEL_BASE* with, int32_t index = 0) {
        const ASMDB_ARCH_GROUP_BASE group({static_cast<ASMDB_ARCH_GROUP_TYPE>(type), BLOCK_MEAB, index}, {});
        return std::unique_ptr<ASM_ARCH_GROUP>(asmram_search_for_arch_groups(&group, nullptr, &path, with)) != nullptr;
    };
    for (int type = 0; type < 2760; ++type)
        EXPECT_EQ(makes(type, &model), type == 76 || (type >= 570 && type <= 682) || type == 2750) << type;
    // Type 679 gets by without a model and accepts indexes up to 3, so 4 is the first that is
    // refused. Type 643 was made in the loop, where it had a model, and is refused without one.
    EXPECT_TRUE(makes(679, nullptr, 3));
    EXPECT_RAM_ERROR(makes(679, nullptr, 4), "Unexpected index");
    EXPECT_RAM_ERROR(makes(643, nullptr), "m_ram_model != NULL");
}

// Table sizes catch an entry lost or added anywhere; the second list then looks at single entries,
// many of them from places where an input does not simply carry the line of its own number.
TEST(InputTables, HaveTheirNumbersOfEntries)
{
    const DEV_FAMILY_ENUM families[] = {DEV_FAMILY_LOWBECK, DEV_FAMILY_SORREL, DEV_FAMILY_WJW, DEV_FAMILY_DASKIN};
    // Marks a combination that is not asked for. It is not the same as 0, which is a table that
    // exists and has no entries: the small block of WJW, skipped in the first case, is the one
    // whose refusal is checked at the end.
    constexpr int none = -1;
    const struct {
        ASMDB_ARCH_GROUP_TYPE bank;
        // The rows follow BLOCK_SEAB, BLOCK_MEAB and BLOCK_MRAM, the columns the order of
        // families[]. The first case thus expects 158 entries for the read addresses of Sorrel's
        // medium block.
        int entries[3][4]; // by size of block and family
    } cases[] = {
        {ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT, {{48, none, none, 49}, {142, 158, 162, 138}, {115, 111, 111, 115}}},
        {ASMDB_AT_RAM_MS_WRITE_ADDRESS_INPUT, {{54, none, none, 54}, {126, 142, 164, 126}, {115, 111, 111, 115}}},
        {ASMDB_AT_RAM_MS_ADDRESS_STALL_INPUT, {{none, none, none, none}, {16, 16, 16, none}, {10, 10, 10, none}}},
        {ASMDB_AT_RAM_MS_DATA_INPUT, {{48, 0, 0, 47}, {207, 207, 322, 207}, {263, 0, 1080, 263}}},
        {ASMDB_AT_RAM_MS_DATA_INPUT_B, {{none, none, none, none}, {64, 64, 125, 68}, {263, 0, 216, 263}}},
        {ASMDB_AT_RAM_MS_BYTE_ENABLE_INPUT, {{9, 9, 9, none}, {26, 26, 64, 16}, {30, 30, 96, 28}}},
        {ASMDB_AT_RAM_MS_BYTE_ENABLE_INPUT_B, {{none, none, none, none}, {9, 9, 14, 4}, {30, 30, 20, 28}}},
    };
    for (const auto& c : cases) {
        for (const auto type : {BLOCK_SEAB, BLOCK_MEAB, BLOCK_MRAM}) {
            for (int family = 0; family < 4; ++family) {
                // The table function is given no family and goes by the registered one, so this
                // call has to come before the lookup.
                ASM_MODEL::register_base_family(families[family]);
                if (const int entries = c.entries[type - BLOCK_SEAB][family]; entries != none) {
                    EXPECT_EQ(asm_ram_make_input_map(c.bank, type).size(), entries) << c.bank << ' ' << type;
                }
            }
        }
    }
    // Entries of the spread, interleaved and borrowed kinds; none for an input that the mode leaves out.
    const struct {
        DEV_FAMILY_ENUM family;
        ASMDB_ARCH_GROUP_TYPE bank;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
        RAM_EXPLICIT_MODE mode;
        uint32_t input;
        // The port type and line that the input carries in that mode. With 16 bits, the large
        // block of Lowbeck uses every fourth input: 4 carries data 4 / 4 = 1 and 36 carries data
        // 9, but 32 would be data 8, which this width leaves out. The small block with 9 bits
        // borrows a read address input for data 8 and has no entry for data input 8.
        std::optional<std::pair<RAM_INPUT_PORT_TYPE, uint32_t>> carries;
    } entries[] = {
        {DEV_FAMILY_LOWBECK, ASMDB_AT_RAM_MS_DATA_INPUT, BLOCK_MRAM, TRUE_DUAL_X16, 4, {{DATA, 1}}},
        {DEV_FAMILY_LOWBECK, ASMDB_AT_RAM_MS_DATA_INPUT, BLOCK_MRAM, TRUE_DUAL_X16, 32, {}},
        {DEV_FAMILY_LOWBECK, ASMDB_AT_RAM_MS_DATA_INPUT, BLOCK_MRAM, TRUE_DUAL_X16, 36, {{DATA, 9}}},
        {DEV_FAMILY_LOWBECK, ASMDB_AT_RAM_MS_DATA_INPUT_B, BLOCK_MRAM, X144, 5, {{DATA, 77}}},
        {DEV_FAMILY_WJW, ASMDB_AT_RAM_MS_DATA_INPUT, BLOCK_MRAM, X8, 1, {{DATA, 36}}},
        {DEV_FAMILY_WJW, ASMDB_AT_RAM_MS_DATA_INPUT, BLOCK_MRAM, ECC, 1, {{DATA, 1}}},
        {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_MS_DATA_INPUT_B, BLOCK_MRAM, TRUE_DUAL_X36, 3, {{DATA_B, 27}}},
        {DEV_FAMILY_WJW, ASMDB_AT_RAM_MS_BYTE_ENABLE_INPUT, BLOCK_MRAM, X16, 4, {{BYTE_ENABLE, 1}}},
        {DEV_FAMILY_LOWBECK, ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT, BLOCK_SEAB, X9, 4, {{DATA, 8}}},
        {DEV_FAMILY_LOWBECK, ASMDB_AT_RAM_MS_DATA_INPUT, BLOCK_SEAB, X9, 8, {}},
        {DEV_FAMILY_DASKIN, ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT, BLOCK_SEAB, X18, 7, {{DATA, 17}}},
        {DEV_FAMILY_SORREL, ASMDB_AT_RAM_MS_DATA_INPUT, BLOCK_MEAB, X1, 15, {{ADDRESS, 11}}},
        {DEV_FAMILY_DASKIN, ASMDB_AT_RAM_MS_DATA_INPUT_B, BLOCK_MEAB, X4, 17, {{READ_ADDRESS, 9}}},
    };
    for (const auto& e : entries) {
        ASM_MODEL::register_base_family(e.family);
        const RAM_INPUT_MAP map = asm_ram_make_input_map(e.bank, e.block_type);
        const auto found = map.find({e.mode, e.input});
        EXPECT_EQ(found == map.end() ? std::nullopt : std::optional(found->second), e.carries)
            << e.family << ' ' << e.bank << ' ' << e.mode << ' ' << e.input;
    }
    ASM_MODEL::register_base_family(DEV_FAMILY_WJW);
    EXPECT_RAM_ERROR(asm_ram_make_input_map(ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT, BLOCK_SEAB), "Unexpected ram mode");
}

// The writers of one bank share its table, which goes with the last of them: a later run makes and dumps it afresh.
TEST(InputTables, AreMadeOnceForEachBankAndRun)
{
    SCOPED_SWITCH dump("asm_dump_ram_ms_mappings");
    TEST_RAM ram(DEV_FAMILY_PENDROWII);
    ram.add_atom(9, {{CDB_RAM_ROM}, 8, 8});
    // Three writers of one bank share a table, and the fourth, of another bank, brings a second
    // one.
    for (const int32_t input : {0, 1, 2})
        ram.add(ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT, input);
    ram.add(ASMDB_AT_RAM_MS_DATA_INPUT, 0);
    // Two rounds, because a table that outlived the first would not be made again in the second,
    // and a dump that was added to would show each heading twice.
    for (int run = 0; run < 2; ++run) {
        ram.assemble();
        ram.finish();
        const std::string text = read_text_file("top_ram_ms_dump.txt");
        const auto count = [&](std::string_view part) {
            size_t found = 0;
            for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
                ++found;
            return found;
        };
        EXPECT_EQ(count("PORT_B : WRITE_PORT\n"), 1) << run;
        EXPECT_EQ(count("PORT_A : WRITE_PORT\n"), 1) << run;
        EXPECT_THAT(text, testing::HasSubstr("\tX8, 10 : READ_ADDRESS, 10\n"));
    }
}

TEST(Settings, FollowTheModeOfASinglePortRam)
{
    const struct {
        ASMDB_ARCH_GROUP_TYPE type;
        int32_t index;
        std::optional<uint32_t> setting;
    } cases[] = {
        {ASMDB_AT_RAM_USAGE_MODE, -1, 1},        {ASMDB_AT_RAM_USAGE_MODE_B, -1, {}},
        {ASMDB_AT_RAM_WRITE_OPTION, -1, 3},      {ASMDB_AT_RAM_USE_TRUE_DUAL_PORT_MODE, -1, 1},
        {ASMDB_AT_RAM_H3_RAM_DELAY, 0, 3},       {ASMDB_AT_RAM_H3_RAM_DELAY, 1, 0},
        {ASMDB_AT_RAM_CE_SELECT_CORE, 0, 0},     {ASMDB_AT_RAM_CE_SELECT_INPUT, 2, 2},
        {ASMDB_AT_RAM_CE_SELECT_INPUT, 0, {}},   {ASMDB_AT_RAM_ENABLE_CE, 0, 1},
        {ASMDB_AT_RAM_ENABLE_CE, 1, {}},         {ASMDB_AT_RAM_CE_FAST_MUX, 0, 2},
        {ASMDB_AT_RAM_CE_FAST_MUX, 1, 3},        {ASMDB_AT_RAM_CE_FAST_MUX, 3, 4},
        {ASMDB_AT_RAM_READ_ENABLE_INVERT, 0, 0}, {ASMDB_AT_RAM_READ_ENABLE_INVERT, 1, {}},
        {ASMDB_AT_RAM_CORECLK_STAGE0_SEL, 0, 1}, {ASMDB_AT_RAM_ENABLE_DCD, 0, 1},
        {ASMDB_AT_RAM_USE_CLR_DATA_OUT, -1, 0},  {ASMDB_AT_RAM_USE_MIF, -1, 1},
    };
    SCOPED_SWITCH any_enables("k3_ram_allow_extra_ce");
    SCOPED_SWITCH patch("h4_ram_lock_patch");
    CAPTURED_MESSAGES messages;
    TEST_RAM ram(DEV_FAMILY_GALTOR);
    CDB_ATOM_NODE* atom = ram.add_atom(
        13, {{CDB_RAM_SINGLE_PORT, CDB_RAM_REG_READ_ADDRESS, CDB_RAM_CORE_CE_ENA0, CDB_RAM_WRITE_OPTION0}, 1, 1});
    ram.drive(atom, DB_CLOCK0, 0, {{CDB_RE_BLK_CLK_BUF_ENUM, 0}});
    ram.drive(atom, DB_ENABLE0, 0, {{CDB_RE_RAM_SEC_INPUT_ENUM, 2}});
    for (const auto& c : cases)
        ram.add(c.type, c.index);
    ram.assemble();
    for (const auto& c : cases) {
        EXPECT_EQ(ram.setting(c.type, 0, c.index), c.setting) << asmdb_get_debug_string(c.type) << c.index;
        EXPECT_EQ(ram.setting(c.type, 1, c.index), std::nullopt);
    }
    EXPECT_EQ(messages.count(118000), 1);
}

// The two read enables can be fed by LEIM 14 or LEIM 34, and an input without a signal must not
// sit on the one that its partner uses. Here port B's enable holds LEIM 14, so the idle one of
// port A chooses the other.
TEST(Settings, AnIdleEnableTakesTheLeimThatItsPartnerLeaves)
{
    TEST_RAM ram(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* atom = ram.add_atom(8, {{CDB_RAM_BIDIR_DUAL_PORT}, 10, 1}, {{}, 10, 1});
    ram.drive(atom, DB_PORT_B_READ_ENABLE, 0,
              {{CDB_RE_DKN_LAB_LINE_ENUM, 41},
               {CDB_RE_LEIM_ENUM, 14},
               {CDB_RE_LEIMSEL, 0},
               {CDB_RE_GLOBAL_LOCAL_SEL, 0},
               {CDB_RE_MEDIUM_RAM_INPUT, 0}})
        ->invert();
    ram.add(ASMDB_AT_RAM_RE_INPUT, 0);
    ram.add(ASMDB_AT_RAM_RE_INPUT, 1);
    ram.add(ASMDB_AT_H5_MEAB_LEIM, 14);
    ram.assemble();
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_RE_INPUT, 0, 0), 1);
    // The signal is inverted. Upright over the same LEIM this input would have the value 1;
    // inversion adds 3.
    EXPECT_EQ(ram.setting(ASMDB_AT_RAM_RE_INPUT, 0, 1), 4);
    EXPECT_EQ(ram.setting(ASMDB_AT_H5_MEAB_LEIM, 0, 14), 41);
}

// The model follows each input back to the block clock that feeds a row-clock select, or to the LAB line of a LEIM.
TEST(Settings, ARowClockSelectTakesTheBlockClockThatFeedsIt)
{
    // LEIM 88 is the first number past the end, so the second round must fail. It does so although
    // no group of the read enable is added.
    for (const int leim : {14, 88}) {
        TEST_RAM ram(DEV_FAMILY_HALVERNV);
        CDB_ATOM_NODE* atom =
            ram.add_atom(8, {{CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_REG_READ_ADDRESS}, 10, 1}, {{}, 10, 1});
        // Buffer 5 goes through row-clock select 2. The index of the select names the group that
        // is written, 2, and the index of the buffer becomes its value, 5; select 3 has no route
        // and stays unwritten.
        ram.drive(atom, DB_CLOCK0, 0,
                  {{CDB_RE_BLK_CLK_BUF_ENUM, 5},
                   {CDB_RE_ROWCLKSEL, 2},
                   {CDB_RE_GLOBAL_LOCAL_SEL, 0},
                   {CDB_RE_MEDIUM_RAM_INPUT, 0}});
        ram.drive(atom, DB_PORT_B_READ_ENABLE, 0,
                  {{CDB_RE_DKN_LAB_LINE_ENUM, 41},
                   {CDB_RE_LEIM_ENUM, leim},
                   {CDB_RE_LEIMSEL, 0},
                   {CDB_RE_GLOBAL_LOCAL_SEL, 0},
                   {CDB_RE_MEDIUM_RAM_INPUT, 0}});
        ram.add(ASMDB_AT_H5_MEAB_ROWCLK, 2);
        ram.add(ASMDB_AT_H5_MEAB_ROWCLK, 3);
        ram.add(ASMDB_AT_RAM_CLOCK_INPUT, 0);
        if (leim == 88) {
            EXPECT_RAM_ERROR(ram.assemble(), "(leim_index >=0) && (leim_index<=87)");
            continue;
        }
        ram.assemble();
        EXPECT_EQ(ram.setting(ASMDB_AT_H5_MEAB_ROWCLK, 0, 2), 5);
        EXPECT_EQ(ram.setting(ASMDB_AT_H5_MEAB_ROWCLK, 0, 3), std::nullopt);
        EXPECT_EQ(ram.setting(ASMDB_AT_RAM_CLOCK_INPUT, 0, 0), 1);
    }
}

// Used blocks whose input lines are driven by the given elements, and by nothing else.
class TEST_LINES_MODEL : public ASM_RAM_MODEL_BASE {
public:
    using ASM_RAM_MODEL_BASE::ASM_RAM_MODEL_BASE;

    // Looked up by port type and line alone, so all blocks see the same sources. The nodes belong
    // to the routing of the design, which has to outlive the lookups.
    std::map<std::pair<RAM_INPUT_PORT_TYPE, uint32_t>, const CDB_RE_NODE*> sources;
    std::set<std::pair<RAM_INPUT_PORT_TYPE, uint32_t>> inverted_lines;
    std::vector<FLAGS> modes_of_port_a; // by block

    // Block 1 answers as used too, unlike an empty block of a real model, so the delay tests get
    // settings for both blocks of the fixture.
    RAM_USAGE_TYPE get_ram_usage(uint32_t) const override { return RAM_OR_ROM; }
    // Port B and blocks past the end of modes_of_port_a get a mode without flags instead of an
    // error, so a test lists as many blocks as it cares about.
    CDB_RAM_MODE get_ram_mode(uint32_t eab_index, PORT_NAME port) const override
    {
        CDB_RAM_MODE mode;
        if (port == PORT_A && eab_index < modes_of_port_a.size())
            for (const CDB_RAM_FLAG_ENUM flag : modes_of_port_a[eab_index])
                mode.set(flag);
        return mode;
    }
    // A line counts as used even without a source. Rules for idle inputs are thus reached with a
    // used line whose source is null.
    bool port_is_used(uint32_t, RAM_INPUT_PORT_TYPE, uint32_t) const override { return true; }
    bool port_is_inverted(uint32_t, RAM_INPUT_PORT_TYPE type, uint32_t line) const override
    {
        return inverted_lines.contains({type, line});
    }
    const CDB_RE_NODE* look_up_port_source(uint32_t, RAM_INPUT_PORT_TYPE type, uint32_t line, uint32_t*) const override
    {
        const auto source = sources.find({type, line});
        return source == sources.end() ? nullptr : source->second;
    }
};

// An element that drives an input line: the line, the element's type and its index.
struct TEST_SOURCE {
    RAM_INPUT_PORT_TYPE input;
    uint32_t line;
    CDB_RE_TYPE type;
    int index;
    // The elements behind it, nearest first.
    std::vector<std::pair<CDB_RE_TYPE, int>> drivers = {};
    bool is_inverted = false;
};

// A rule of one row, for block 0 with the given flags of the row's port and the given sources of its lines.
struct RULE_CASE {
    DEV_FAMILY_ENUM family;
    ASMDB_ARCH_GROUP_TYPE type;
    int32_t index;
    // Used twice: as the mode of port A in the model and as the mode that the rule is handed.
    // Cases for groups of port B put that port's flags here as well.
    FLAGS flags;
    std::vector<TEST_SOURCE> sources;
    // Values in the order in which they are written; empty when the rule writes nothing. Not
    // looked at when an error is given.
    RAM_SETTINGS settings;
    const char* error = nullptr;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_MEAB;
    // These win over the fixture's defaults, which lets a case take the PIA lines away by setting
    // their number to 0.
    CONSTANTS constants = {};
};

// Runs each case on a fresh device: it routes the elements, hands them to a stub model and calls
// the rule of the row for block 0. The rule is called directly, so no group has to be added and no
// writer is made. A type without a row ends the function at once and leaves the cases after it
// unchecked.
void expect_rules(std::span<const RAM_BLOCK_ROW> rows, std::initializer_list<RULE_CASE> cases)
{
    for (const RULE_CASE& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} in family {}", asmdb_get_debug_string(c.type), c.index, int(c.family)));
        const auto row = std::ranges::find(rows, c.type, &RAM_BLOCK_ROW::type);
        ASSERT_NE(row, rows.end());
        TEST_RAM ram(c.family, c.block_type, c.constants);
        // The fixture does not define this constant, and the rules for fast multiplexers look it
        // up.
        ram.add_constants(ASMDB_DIRT_DEVICE, {{ASMDB_DIRT_CONST_NUM_FAST_INPUTS, 4}});
        std::vector<const CDB_RE_NODE*> nodes;
        for (const TEST_SOURCE& source : c.sources) {
            // Null for the element farthest away, which has nothing in front of it; afterwards the
            // element made last, whose output feeds the next.
            CDB_RE_NODE* driver = nullptr;
            const auto add = [&](CDB_RE_TYPE type, int index) {
                const DEV_GLOBAL_ID wire =
                    ram.device.add_wire({.element = DEV_ELEMENT_BLOCK_INPUT_LINE, .x = 1, .y = 1, .index = index});
                driver = ram.design.routing()->add_element(type, wire, driver ? driver->get_single_oterm() : nullptr);
            };
            // The drivers are listed from the input outwards but have to be made from the far end,
            // since each needs the output of the one behind it. For a global or local select, a
            // LEIM select and a LEIM, the LEIM is made first and the source itself last, so that
            // nodes holds the element at the input line.
            for (const auto& [type, index] : std::views::reverse(source.drivers))
                add(type, index);
            add(source.type, source.index);
            nodes.push_back(driver);
        }
        ram.start();
        TEST_LINES_MODEL model(c.block_type);
        model.modes_of_port_a = {c.flags};
        for (size_t number = 0; number < nodes.size(); ++number) {
            const TEST_SOURCE& source = c.sources[number];
            model.sources[{source.input, source.line}] = nodes[number];
            if (source.is_inverted)
                model.inverted_lines.insert({source.input, source.line});
        }
        CDB_RAM_MODE mode;
        for (const CDB_RAM_FLAG_ENUM flag : c.flags)
            mode.set(flag);
        const RAM_BLOCK block{model, 0, c.block_type, c.index, mode};
        if (c.error)
            EXPECT_RAM_ERROR(row->rule(block), c.error);
        else
            EXPECT_EQ(row->rule(block), c.settings);
    }
}

// Most register selects depend on the flags of one port alone.
TEST(Registers, SelectTheClocksClearsAndEnablesThatTheFlagsName)
{
    // Port A may use enables 0 and 2, port B enables 1 and 3; a flag from the other side is
    // refused. In Galtor, which has a group for each enable, ENA2 makes group 2 write 2 and leaves
    // group 0 alone, while Sorrel's group 0 writes 2 as well. With ENA1 and ENA3 both set, group 1
    // of port B still gives 1.
    expect_rules(
        asm_ram_get_register_rows(),
        {
            // A latch with a clear runs on the clock of the address that it reads.
            {DEV_FAMILY_SORREL,
             ASMDB_AT_RAM_SELECT_CLK_DATA_OUT_B,
             -1,
             {CDB_RAM_REG_DATA_OUT_CLEAR, CDB_RAM_ADDRESS_CLOCK, CDB_RAM_READ_ENABLE_CLOCK},
             {},
             {1}},
            {DEV_FAMILY_SORREL,
             ASMDB_AT_RAM_SELECT_CLK_DATA_OUT_B,
             -1,
             {CDB_RAM_REG_DATA_OUT_CLEAR, CDB_RAM_ADDRESS_CLOCK},
             {},
             {},
             "clock_index == static_cast<DWORD>(ram_mode.test(CDB_RAM_READ_ENABLE_CLOCK) ? 1 : 0)"},
            {DEV_FAMILY_SORREL,
             ASMDB_AT_RAM_SELECT_CLK_DATA_OUT,
             -1,
             {CDB_RAM_REG_DATA_OUT, CDB_RAM_DATA_OUT_CLOCK},
             {},
             {1}},
            {DEV_FAMILY_SORREL, ASMDB_AT_RAM_SELECT_CLK_DATA_OUT, -1, {}, {}, {}},
            {DEV_FAMILY_SORREL,
             ASMDB_AT_RAM_SELECT_CLK_READ_ENABLE_READ_ADDRESS_B,
             -1,
             {CDB_RAM_REG_READ_ENABLE, CDB_RAM_READ_ENABLE_CLOCK},
             {},
             {1}},
            {DEV_FAMILY_SORREL,
             ASMDB_AT_RAM_SELECT_CLK_READ_ENABLE_READ_ADDRESS_B,
             -1,
             {CDB_RAM_REG_READ_ADDRESS, CDB_RAM_ADDRESS_CLOCK, CDB_RAM_REG_READ_ENABLE},
             {},
             {},
             "clock_index == static_cast<DWORD>(ram_mode.test(CDB_RAM_READ_ENABLE_CLOCK) ? 1 : 0)"},
            {DEV_FAMILY_SORREL,
             ASMDB_AT_RAM_SELECT_CLK_BYTE_ENABLE_DATA_B,
             -1,
             {CDB_RAM_REG_BYTE_ENABLE, CDB_RAM_REG_DATA_IN, CDB_RAM_DATA_IN_CLOCK},
             {},
             {},
             "clock_index == static_cast<DWORD>(ram_mode.test(CDB_RAM_DATA_IN_CLOCK) ? 1 : 0)"},
            // One write for each register, in this order.
            {DEV_FAMILY_WJW,
             ASMDB_AT_RAM_SELECT_CLK_INPUT_HALVERN_MRAM,
             -1,
             {CDB_RAM_REG_DATA_IN, CDB_RAM_DATA_IN_CLOCK, CDB_RAM_REG_READ_ADDRESS},
             {},
             {1, 0}},
            // The later families have a group for each enable; Sorrel writes its choice into all of them.
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_CE_SELECT_INPUT, 2, {CDB_RAM_INPUT_CE_ENA2}, {}, {2}},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_CE_SELECT_INPUT, 0, {CDB_RAM_INPUT_CE_ENA2}, {}, {}},
            {DEV_FAMILY_SORREL, ASMDB_AT_RAM_CE_SELECT_INPUT, 0, {CDB_RAM_INPUT_CE_ENA2}, {}, {2}},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_CE_SELECT_INPUT, 2, {CDB_RAM_CORE_CE_ENA0}, {}, {2}},
            {DEV_FAMILY_QUILLON, ASMDB_AT_RAM_CE_SELECT_INPUT, 2, {CDB_RAM_CORE_CE_ENA0}, {}, {}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CE_SELECT_INPUT,
             0,
             {CDB_RAM_INPUT_CE_ENA1},
             {},
             {},
             "ENA1 and ENA3 can't be set on the A side"},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CE_SELECT_INPUT_B,
             1,
             {CDB_RAM_INPUT_CE_ENA1, CDB_RAM_INPUT_CE_ENA3},
             {},
             {1}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CE_SELECT_INPUT_B,
             1,
             {CDB_RAM_INPUT_CE_ENA2},
             {},
             {},
             "ENA0,ENA2 can't be set on the b side"},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_CE_SELECT_CORE_B, 3, {CDB_RAM_INPUT_CE_ENA1}, {}, {3}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CE_SELECT_CORE_B,
             3,
             {CDB_RAM_INPUT_CE_ENA1, CDB_RAM_REG_READ_ENABLE},
             {},
             {}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CE_SELECT_CORE_B,
             0,
             {CDB_RAM_CORE_CE_ENA0},
             {},
             {},
             "ENA0 and ENA2 can't be set on the B side"},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_CE_SELECT_OUTPUT, -1, {CDB_RAM_OUTPUT_CE_ENA1}, {}, {1}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_SELECT_CLR_READ_ADDRESS_B,
             -1,
             {CDB_RAM_REG_READ_ADDRESS_CLEAR},
             {},
             {},
             "!(ram_mode.test(CDB_RAM_REG_READ_ADDRESS_CLEAR))"},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_USE_CLR_DATA_OUT, -1, {CDB_RAM_REG_DATA_OUT_CLEAR}, {}, {1}},
            {DEV_FAMILY_PENDROWII, ASMDB_AT_RAM_USE_CLR_DATA_OUT, -1, {CDB_RAM_REG_DATA_OUT_CLEAR}, {}, {}},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_USE_CLR_DATA_OUT_LATCH, -1, {CDB_RAM_REG_DATA_OUT_CLEAR}, {}, {1}},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_OUTCLR_ENABLE, 2, {CDB_RAM_REG_DATA_OUT_CLEAR}, {}, {}},
        });
}

// A width flag that the family does not have writes nothing rather than failing: BY36 gives 8 in
// Galtor and nothing in Halvern V, and BY40 the other way round. The usage is stricter: without a
// flag for the kind of RAM port A is refused, while port B just writes nothing. ROM goes before
// single port when both flags are set.
TEST(Modes, FollowTheWidthAndKindOfThePort)
{
    // Whether a single-port RAM runs in true dual-port mode depends on family, block size and
    // flags together: for Quillon it is 1 in the medium block, 0 in the large one, and 0 again in
    // the medium one when the flag for the simple dual-port form is set. Write options 2 and 0
    // give 1 and 3, and the two at once are refused.
    expect_rules(
        asm_ram_get_mode_rows(),
        {
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_DATA_WRITE_MODE, -1, {CDB_RAM_BY36}, {}, {8}},
            {DEV_FAMILY_HALVERNV, ASMDB_AT_RAM_DATA_WRITE_MODE, -1, {CDB_RAM_BY36}, {}, {}},
            {DEV_FAMILY_HALVERNV, ASMDB_AT_RAM_DATA_WRITE_MODE, -1, {CDB_RAM_BY40}, {}, {8}},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_DATA_WRITE_MODE, -1, {CDB_RAM_BY40}, {}, {}},
            {DEV_FAMILY_LOWBECK, ASMDB_AT_RAM_DATA_WRITE_MODE_B, -1, {CDB_RAM_BY144}, {}, {10}},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_USAGE_MODE, -1, {CDB_RAM_ROM, CDB_RAM_SINGLE_PORT}, {}, {0}},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_USAGE_MODE, -1, {CDB_RAM_BY8}, {}, {}, "Unsupported RAM usage"},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_USAGE_MODE_B, -1, {CDB_RAM_BY8}, {}, {}},
            {DEV_FAMILY_HALVERNV,
             ASMDB_AT_RAM_USE_TRUE_DUAL_PORT_MODE,
             -1,
             {CDB_RAM_SINGLE_PORT},
             {},
             {1},
             nullptr,
             BLOCK_MRAM},
            {DEV_FAMILY_QUILLON,
             ASMDB_AT_RAM_USE_TRUE_DUAL_PORT_MODE,
             -1,
             {CDB_RAM_SINGLE_PORT},
             {},
             {0},
             nullptr,
             BLOCK_MRAM},
            {DEV_FAMILY_QUILLON, ASMDB_AT_RAM_USE_TRUE_DUAL_PORT_MODE, -1, {CDB_RAM_SINGLE_PORT}, {}, {1}},
            {DEV_FAMILY_QUILLON,
             ASMDB_AT_RAM_USE_TRUE_DUAL_PORT_MODE,
             -1,
             {CDB_RAM_SINGLE_PORT, CDB_RAM_SINGLE_PORT_IMPLEMENTED_IN_SIMPLE_DUAL_PORT},
             {},
             {0}},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_NEW_DATA_MODE, -1, {CDB_RAM_SAME_PORT_NEW_DATA, CDB_RAM_PACKED}, {}, {1}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_NEW_DATA_MODE,
             -1,
             {CDB_RAM_SAME_PORT_NEW_DATA, CDB_RAM_DUAL_PORT},
             {},
             {}},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_WRITE_OPTION, -1, {CDB_RAM_WRITE_OPTION2, CDB_RAM_SINGLE_PORT}, {}, {1}},
            {DEV_FAMILY_HALVERNV,
             ASMDB_AT_RAM_WRITE_OPTION,
             -1,
             {CDB_RAM_WRITE_OPTION2, CDB_RAM_SINGLE_PORT},
             {},
             {},
             "HV read before write mode in single port configuration is detected"},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_WRITE_OPTION,
             -1,
             {CDB_RAM_WRITE_OPTION2, CDB_RAM_WRITE_OPTION0},
             {},
             {},
             "write_mode == ASM_RAM_ILLEGAL_WRITE"},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_WRITE_OPTION, -1, {CDB_RAM_WRITE_OPTION0}, {}, {3}},
        });
}

// With 12 PIA lines, 4 fast inputs, 6 clock lines and the right-hand secondary inputs from 4 on.
TEST(FastMultiplexers, NumberTheirLinesInBandsByTheTypeOfTheSource)
{
    // An idle enable of Daskin looks at its partner: it takes 7 when the partner is on 3, 3 when
    // it is on 7, and refuses when the partner is on another line such as 5. The multiplexer for
    // write and read enables has one select for both. When both are driven they have to be on the
    // same line, and then the value appears twice, {1, 1}.
    expect_rules(
        asm_ram_get_interface_rows(),
        {
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_CLEAR_FAST_MUX, 1, {}, {{CLEAR, 1, CDB_RE_BLK_CLK_BUF_ENUM, 1}}, {12 + 1}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CLEAR_FAST_MUX,
             1,
             {},
             {{CLEAR, 1, CDB_RE_BLK_CLK_BUF_ENUM, 6}},
             {},
             "line_index < s_asm_const_cache->get_constant(ASMDB_DIRT_CONST_NUM_CLOCKS_PER_LAB, BLOCK_DEVICE)"},
            {DEV_FAMILY_GALTOR, ASMDB_AT_RAM_CLEAR_FAST_MUX, 0, {}, {{CLEAR, 0, CDB_RE_FAST_INPUT_ENUM, 5}}, {12 + 5}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CLOCK_FAST_MUX,
             0,
             {},
             {{CLOCK, 0, CDB_RE_FAST_INPUT_ENUM, 4}},
             {},
             "line_index < s_asm_const_cache->get_constant(ASMDB_DIRT_CONST_NUM_FAST_INPUTS, BLOCK_DEVICE)"},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CLOCK_FAST_MUX,
             0,
             {},
             {{CLOCK, 0, CDB_RE_BLOCK_DEDICATED_CLOCK_ENUM, 2}},
             {18}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CLEAR_FAST_MUX,
             0,
             {},
             {{CLEAR, 0, CDB_RE_DEDICATED_CLOCK_ENUM, 2}},
             {},
             "Illegal RE type"},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CLOCK_FAST_MUX,
             1,
             {},
             {{CLOCK, 1, CDB_RE_MEAB_SEC_RIGHT_INPUT_ENUM, 1}},
             {4 + 1}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CLEAR_FAST_MUX,
             0,
             {},
             {{CLEAR, 0, CDB_RE_READ_CONTROL_PIA0_ENUM, 3}},
             {0}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CLOCK_FAST_MUX,
             0,
             {},
             {{CLOCK, 0, CDB_RE_READ_CONTROL_PIA0_ENUM, 3}},
             {},
             "Illegal RE type"},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CLOCK_FAST_MUX,
             0,
             {},
             {{CLOCK, 0, CDB_RE_LOWER_PIA0_ENUM, 0}},
             {},
             nullptr,
             BLOCK_MEAB,
             {{ASMDB_DIRT_CONST_NUM_RAM_PIA_MUX_LINES, 0}}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CE_FAST_MUX,
             0,
             {},
             {{CLOCK_ENABLE, 0, CDB_RE_BLOCK_FAST_INPUT_ENUM, 2}},
             {14}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_CE_FAST_MUX,
             0,
             {},
             {{CLOCK_ENABLE, 0, CDB_RE_LOWER_PIA0_ENUM, 0}},
             {},
             "line_index < pia_mux_bits",
             BLOCK_MEAB,
             {{ASMDB_DIRT_CONST_NUM_RAM_PIA_MUX_LINES, 0}}},
            // An enable without a source keeps off the line of its partner.
            {DEV_FAMILY_DASKIN,
             ASMDB_AT_RAM_CE_FAST_MUX,
             0,
             {},
             {{CLOCK_ENABLE, 1, CDB_RE_RAM_SEC_INPUT_ENUM, 3}},
             {7}},
            {DEV_FAMILY_DASKIN,
             ASMDB_AT_RAM_CE_FAST_MUX,
             0,
             {},
             {{CLOCK_ENABLE, 1, CDB_RE_RAM_SEC_INPUT_ENUM, 7}},
             {3}},
            {DEV_FAMILY_DASKIN,
             ASMDB_AT_RAM_CE_FAST_MUX,
             0,
             {},
             {{CLOCK_ENABLE, 1, CDB_RE_RAM_SEC_INPUT_ENUM, 5}},
             {},
             "(shared_line_index == this->m_unused_index_preferred) || "
             "(shared_line_index == this->m_unused_index_alternate)"},
            {DEV_FAMILY_DASKIN,
             ASMDB_AT_RAM_CE_FAST_MUX,
             1,
             {},
             {{CLOCK, 0, CDB_RE_BLK_CLK_BUF_ENUM, 0}},
             {0},
             nullptr,
             BLOCK_MRAM},
            {DEV_FAMILY_SORREL,
             ASMDB_AT_RAM_CE_FAST_MUX,
             2,
             {},
             {{CLOCK_ENABLE, 3, CDB_RE_RAM_SEC_INPUT_ENUM, 4}},
             {5}},
            {DEV_FAMILY_LOWBECK, ASMDB_AT_RAM_CE_FAST_MUX, 3, {}, {}, {3}, nullptr, BLOCK_MRAM},
            // One multiplexer brings the same line to both enables, without the offset of the PIA lines.
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_WERE_FAST_MUX,
             0,
             {},
             {{WRITE_ENABLE, 0, CDB_RE_BLK_CLK_BUF_ENUM, 1}, {READ_ENABLE, 0, CDB_RE_BLOCK_FAST_INPUT_ENUM, 2}},
             {},
             "!set_bits_we || (line_index_re == line_index_we)"},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_WERE_FAST_MUX,
             0,
             {},
             {{READ_ENABLE, 0, CDB_RE_BLOCK_FAST_INPUT_ENUM, 2}},
             {2}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_WERE_FAST_MUX,
             0,
             {},
             {{WRITE_ENABLE, 0, CDB_RE_GLOBAL_CONTROL_ENUM, 1}, {READ_ENABLE, 0, CDB_RE_BLK_CLK_BUF_ENUM, 1}},
             {1, 1}},
            {DEV_FAMILY_GALTOR,
             ASMDB_AT_RAM_WERE_FAST_MUX,
             0,
             {},
             {{WRITE_ENABLE, 0, CDB_RE_MEAB_SEC_RIGHT_INPUT_ENUM, 1}},
             {}},
        });
}

// A control input of Halvern V's medium block takes its own LEIM, its partner's, or a row clock, each also inverted.
TEST(ControlInputs, TakeTheLeimOrRowClockThatTheirRoutingComesFrom)
{
    constexpr std::pair<CDB_RE_TYPE, int> global_select{CDB_RE_GLOBAL_LOCAL_SEL, 0};
    constexpr std::pair<CDB_RE_TYPE, int> leim_select{CDB_RE_LEIMSEL, 0};
    constexpr std::pair<CDB_RE_TYPE, int> row_clock{CDB_RE_ROWCLKSEL, 0};
    const auto leim = [](int number) { return std::pair(CDB_RE_LEIM_ENUM, number); };
    const auto input = [](RAM_INPUT_PORT_TYPE type, uint32_t line, std::vector<std::pair<CDB_RE_TYPE, int>> drivers,
                          bool is_inverted = false) {
        return TEST_SOURCE{type, line, CDB_RE_MEDIUM_RAM_INPUT, 0, std::move(drivers), is_inverted};
    };
    constexpr DEV_FAMILY_ENUM halvern_v = DEV_FAMILY_HALVERNV;
    // For a read enable 0 is its own LEIM, 1 its partner's and 2 the row clock; inversion adds 3,
    // which turns 2 into 5. LEIM 14 belongs to enable 0, so enable 1 gets 1 for it. An idle write
    // enable of a ROM gives 3, the inverted form of 0. Clears are numbered differently: inverted
    // over LEIM 32, clear 1 gives 2. The refused cases break the chain of elements or name a LEIM
    // outside the pair.
    expect_rules(
        asm_ram_get_leim_input_rows(),
        {
            {halvern_v, ASMDB_AT_RAM_RE_INPUT, 0, {}, {input(READ_ENABLE, 0, {global_select, row_clock})}, {2}},
            {halvern_v, ASMDB_AT_RAM_RE_INPUT, 0, {}, {input(READ_ENABLE, 0, {global_select, row_clock}, true)}, {5}},
            {halvern_v,
             ASMDB_AT_RAM_RE_INPUT,
             1,
             {},
             {input(READ_ENABLE, 1, {global_select, leim_select, leim(14)})},
             {1}},
            // Without a source of its own, an input takes the LEIM of its pair that its partner leaves.
            {halvern_v, ASMDB_AT_RAM_RE_INPUT, 0, {}, {input(READ_ENABLE, 1, {leim_select, leim(14)})}, {1}},
            {halvern_v, ASMDB_AT_RAM_RE_INPUT, 0, {}, {}, {0}},
            {halvern_v, ASMDB_AT_RAM_WE_INPUT, 0, {CDB_RAM_ROM}, {}, {3}},
            {halvern_v, ASMDB_AT_RAM_CE_INPUT, 3, {}, {input(CLOCK_ENABLE, 2, {leim_select, leim(37)})}, {0}},
            // Clear 0 has no value for the LEIM of clear 1.
            {halvern_v, ASMDB_AT_RAM_CLEAR_INPUT, 0, {}, {input(CLEAR, 0, {global_select, leim(32)}, true)}, {0}},
            {halvern_v, ASMDB_AT_RAM_CLEAR_INPUT, 1, {}, {input(CLEAR, 1, {global_select, leim(32)}, true)}, {2}},
            {halvern_v,
             ASMDB_AT_RAM_RE_INPUT,
             0,
             {},
             {input(READ_ENABLE, 0, {global_select, leim(14)})},
             {},
             "type==CDB_RE_LEIMSEL"},
            {halvern_v,
             ASMDB_AT_RAM_RE_INPUT,
             0,
             {},
             {input(READ_ENABLE, 0, {global_select, leim_select, leim(15)})},
             {},
             "leim_index==LEIM14 || leim_index==LEIM34"},
            {halvern_v,
             ASMDB_AT_RAM_CE_INPUT,
             0,
             {},
             {input(CLOCK_ENABLE, 1, {row_clock})},
             {},
             "type_2==CDB_RE_GLOBAL_LOCAL_SEL || type_2==CDB_RE_LEIMSEL"},
        });
}

// The delays are the DIRT tree's, by the kind of part, then of RAM, then by the temperature. Block 0 is a simple
// dual-port RAM, block 1 a single-port one.
TEST(Delays, AreLookedUpInTheDeviceData)
{
    // The first tree has its setting right under the kind of part and so serves both RAM kinds. In
    // the second the later PRODUCTION entry decides: the dual-port block gets 5, not 4, and the
    // single-port block goes one level further, to the temperature, and gets 7. The last two are
    // refused for their form, an unknown kind of RAM and an entry without a setting, even though
    // neither block is a ROM.
    const struct {
        const char* data;
        std::vector<uint32_t> settings;
        const char* error = nullptr;
    } cases[] = {
        {R"([{"ASMDB_DIRT_KEY": "ENGINEERING_SAMPLE", "ASMDB_DIRT_SETTING": 1},
             {"ASMDB_DIRT_KEY": "PRODUCTION", "ASMDB_DIRT_SETTING": 3}])",
         {3, 3}},
        {R"([{"ASMDB_DIRT_KEY": "PRODUCTION", "entries": [{"ASMDB_DIRT_KEY": "DUAL_PORT", "ASMDB_DIRT_SETTING": 4}]},
             {"ASMDB_DIRT_KEY": "PRODUCTION", "entries": [
               {"ASMDB_DIRT_KEY": "DUAL_PORT", "ASMDB_DIRT_SETTING": 5},
               {"ASMDB_DIRT_KEY": "SINGLE_PORT", "entries": [
                 {"ASMDB_DIRT_KEY": "NGT_INDUSTRIAL_EXTREME_TEMP", "ASMDB_DIRT_SETTING": 6},
                 {"ASMDB_DIRT_KEY": "NOT_NGT_INDUSTRIAL_EXTREME_TEMP", "ASMDB_DIRT_SETTING": 7}]}]}])",
         {5, 7}},
        {R"([{"ASMDB_DIRT_KEY": "PRODUCTION", "entries": [{"ASMDB_DIRT_KEY": "QUAD_PORT", "ASMDB_DIRT_SETTING": 4}]}])",
         {},
         "Unexpected Mode"},
        {R"([{"ASMDB_DIRT_KEY": "PRODUCTION", "entries": [
               {"ASMDB_DIRT_KEY": "ROM", "entries": [{"ASMDB_DIRT_KEY": "NGT_INDUSTRIAL_EXTREME_TEMP"}]}]}])",
         {},
         "settings_dirt3 != NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        TEST_RAM ram(DEV_FAMILY_GALTOR);
        // Doubled braces are literal ones for fmt::format; the tree goes in as an argument, so its
        // own braces need no doubling.
        ram.describe(fmt::format(R"({{"arch_groups": {{"block": "BLOCK_MEAB", "groups": [
            {{"type": "ASMDB_AT_RAM_DELAY_DIRT", "width": 4, "data": {}}}]}}}})",
                                 c.data));
        ram.start();
        TEST_LINES_MODEL model(BLOCK_MEAB);
        model.modes_of_port_a = {{CDB_RAM_DUAL_PORT}, {CDB_RAM_SINGLE_PORT}};
        // Runs the writers with the stub in place of a built model, which TEST_RAM::assemble()
        // could not do. It is wrapped so that the refused cases can run it inside the check.
        const auto assemble = [&] {
            ram.run([&](auto group, auto chip, auto path) {
                return asmram_search_for_arch_groups(group, chip, path, &model);
            });
        };
        if (c.error) {
            EXPECT_RAM_ERROR(assemble(), c.error);
            continue;
        }
        assemble();
        EXPECT_EQ(ram.settings(ASMDB_AT_RAM_DELAY_DIRT),
                  (std::map<uint32_t, uint32_t>{{0, c.settings[0]}, {1, c.settings[1]}}));
    }
}

// Each group has one setting of port A or of port B, and only FAST_READ of port A has a value for error correction.
TEST(Delays, OfHalvernVAreNamedByTheIndexOfTheGroup)
{
    TEST_RAM ram(DEV_FAMILY_HALVERNV);
    ram.describe(R"({"arch_groups": {"block": "BLOCK_MEAB", "groups": [
        {"type": "ASMDB_AT_RAM_DELAY_DIRT_H5", "width": 4, "data": [
          {"ASMDB_DIRT_KEY": "FAST_READ", "entries": [
            {"ASMDB_DIRT_KEY": "ECC_ENABLED", "ASMDB_DIRT_SETTING": 9},
            {"ASMDB_DIRT_KEY": "ECC_DISABLED", "ASMDB_DIRT_SETTING": 4}]},
          {"ASMDB_DIRT_KEY": "WORD_LINE_BIAS_LEVEL", "ASMDB_DIRT_SETTING": 2}]},
        {"type": "ASMDB_AT_RAM_DELAY_DIRT_H5", "width": 4, "index": [0, 10, 21, 22]}]}})");
    ram.start();
    TEST_LINES_MODEL model(BLOCK_MEAB);
    model.modes_of_port_a = {{CDB_RAM_DUAL_PORT, CDB_RAM_ENABLE_ECC}, {CDB_RAM_DUAL_PORT}};
    ram.run([&](auto group, auto chip, auto path) { return asmram_search_for_arch_groups(group, chip, path, &model); });
    // Index 10 is FAST_READ of port A: 9 in block 0, which has error correction, and 4 in block 1.
    // Index 21 is the same setting for port B and gives 4 in both. Index 22 finds no setting in
    // this tree, so its group is not written.
    const std::pair<int32_t, std::map<uint32_t, uint32_t>> expected[] = {
        {0, {{0, 2}, {1, 2}}}, {10, {{0, 9}, {1, 4}}}, {21, {{0, 4}, {1, 4}}}, {22, {}}};
    for (const auto& [index, settings] : expected)
        EXPECT_EQ(ram.settings(ASMDB_AT_RAM_DELAY_DIRT_H5, index), settings) << index;
}

// The two blocks lie in two power tiles. Block 0 is used, block 1 is not.
TEST(Power, UsedBlocksMustBeInHighSpeedTiles)
{
    // Each case slows down one tile, or none with -1, and is refused if that is the tile of block
    // 0. For Pendrow II the unused block 1 gets a 0 when its tile is fast and nothing when it is
    // slow; for Halvern V it is the used block 0 that gets the 0.
    const struct {
        DEV_FAMILY_ENUM family;
        ASMDB_ARCH_GROUP_TYPE type;
        int low_power_tile;
        std::map<uint32_t, uint32_t> settings;
        const char* error = nullptr;
    } cases[] = {
        // Only an unused block needs to be told that its tile is fast.
        {DEV_FAMILY_PENDROWII, ASMDB_AT_RAM_HIGH_SPEED_LOW_POWER, 1, {}},
        {DEV_FAMILY_PENDROWII, ASMDB_AT_RAM_HIGH_SPEED_LOW_POWER, -1, {{1, 0}}},
        {DEV_FAMILY_PENDROWII, ASMDB_AT_RAM_HIGH_SPEED_LOW_POWER, 0, {}, "Used RAM blocks must be high speed"},
        // Here it is a used one.
        {DEV_FAMILY_HALVERNV, ASMDB_AT_RAM_HIGH_SPEED_LOW_POWER_H5, 1, {{0, 0}}},
        {DEV_FAMILY_HALVERNV, ASMDB_AT_RAM_HIGH_SPEED_LOW_POWER_H5, 0, {}, "Used RAM blocks must be VSS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} with tile {} slow", asmdb_get_debug_string(c.type), c.low_power_tile));
        TEST_RAM ram(c.family);
        // Each tile is 13 wide, so they begin at x 0 and 13; the fixture's blocks at x 1 and 14
        // fall into one each, and tile numbers match block numbers.
        for (const int x : {0, 13})
            ram.device.place().get_back_bias_region_info()->add_tile({x, 0, 13, 16});
        CDB_PWR_TILE_SETTING_INFO& tiles = *ram.compile.chip()->get_pwr_tile_setting_info();
        // Comes before the power setting, as it makes the two tiles that the next call picks from.
        tiles.init_tiles(2);
        if (c.low_power_tile != -1)
            tiles.set_pwr_setting_of_tile(c.low_power_tile, CDB_PWR_TILE_SETTING_LOW_POWER);
        if (c.family == DEV_FAMILY_HALVERNV)
            ram.add_atom(2, {{CDB_RAM_DUAL_PORT}, 32, 32}, {{}, 32, 32});
        else
            ram.add_atom(9, {{CDB_RAM_ROM}, 8, 8});
        ram.add(c.type);
        if (c.error) {
            EXPECT_RAM_ERROR(ram.assemble(), c.error);
            continue;
        }
        ram.assemble();
        EXPECT_EQ(ram.settings(c.type), c.settings);
    }
}

} // namespace
