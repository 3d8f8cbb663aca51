#include "jw_test_model.h"

#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr int k_type = 1135;
constexpr BLOCK k_cdr_pll = block_type(230);
constexpr auto k_row_offset = static_cast<ASMDB_DIRT_TYPE>(13);

// Three quads of four rows in one column, from row 2 up, and the group's table: an IQGPLL setting and a tap-points
// setting for the row of each quad.
class GpllBuffers : public testing::Test {
protected:
    void TearDown() override { ASM_MODEL::register_jw_model(nullptr); }

    void describe(const std::vector<int32_t>& taps)
    {
        const auto entries = [&](const std::vector<int32_t>& settings) {
            std::vector<ASMDB_DIRT> quads;
            for (size_t quad = 0; quad < settings.size(); ++quad) {
                ASMDB_DIRT entry(ASMDB_DIRT_ENTRY);
                entry.add_child({k_row_offset, std::vector<int32_t>{2 + 4 * static_cast<int32_t>(quad)}});
                entry.add_child({ASMDB_DIRT_SETTING, std::vector<int32_t>{settings[quad]}});
                quads.push_back(std::move(entry));
            }
            return list_of(std::move(quads));
        };
        assembly.add_block(BLOCK_JW_CMU, {column.quads[0].cmu, column.quads[1].cmu, column.quads[2].cmu});
        assembly.database.add_arch_group({group_type(k_type), BLOCK_JW_CMU, -1, 32, 1},
                                         list_of({entries({61, 62, 63}), entries(taps)}, ASMDB_DIRT_ARCH_GROUP_DATA));
    }

    // A line of the network at the row.
    TEST_HOP line(int y) const
    {
        return {CDB_RE_IQGPLLCLK_ENUM,
                assembly.device.add_wire({.element = DEV_ELEMENT_IQTXRX_CLOCK, .x = 2, .y = y, .index = ++m_wires})};
    }

    // A transceiver PLL whose inter-quad clock input comes from a core PLL through the PLL's buffer and the lines.
    CDB_ATOM_NODE* clocked_pll(size_t quad, std::vector<TEST_HOP> lines, CDB_ATOM_NODE* core_pll = nullptr)
    {
        constexpr uint16_t k_input = 3;
        CDB_ATOM_NODE* cmu = assembly.design.add(CDB_ATOM_HALVERNIIJW_CMU_ENUM, "cmu" + std::to_string(++m_atoms));
        std::vector<int> map(10, 0);
        map[k_input] = 10;
        cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(5), map);
        CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_HSSI_PLL_ENUM, "pll" + std::to_string(m_atoms));
        TEST_NETLIST::place(pll, column.quads[quad].cmu_pll);
        model.blocks[pll] = {static_cast<long>(quad), k_cdr_pll};
        model.cmus[pll] = cmu;
        pll->set(u(39), 0u);
        if (!core_pll) {
            core_pll = assembly.design.add(CDB_ATOM_CLX_PLL_ENUM, "core" + std::to_string(m_atoms));
            TEST_NETLIST::place(core_pll, column.quads[quad].cmu);
        }
        std::vector<TEST_HOP> hops{
            {CDB_RE_PLLBUF_ENUM,
             assembly.device.add_wire({.element = DEV_ELEMENT_IQTXRX_CLOCK, .x = 1, .y = 2, .index = ++m_wires})}};
        hops.insert(hops.end(), lines.begin(), lines.end());
        assembly.design.route(assembly.design.connect(assembly.design.out(core_pll, out(5)), pll, in(7), k_input),
                              hops);
        return pll;
    }

    std::map<uint32_t, uint32_t> words()
    {
        assembly.start();
        ASM_MODEL::register_base_family(DEV_FAMILY_WJW);
        ASM_MODEL::register_jw_model(&model);
        assembly.run(asmjw_search_for_arch_groups);
        return assembly.settings(group_type(k_type));
    }

    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL, {.nx = 13, .ny = 18}};
    TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 3);
    TEST_JW_MODEL model;

private:
    mutable int m_wires = 100;
    int m_atoms = 0;
};

TEST_F(GpllBuffers, AnUnusedColumnTakesTheDevicesSettings)
{
    describe({0, 0, 0});
    EXPECT_EQ(words(), (std::map<uint32_t, uint32_t>{{0, 61}, {1, 62}, {2, 63}}));
}

TEST_F(GpllBuffers, IdleQuadsOfAUsedColumnAreCompletedFromTheirTapPoints)
{
    // The top quad's first segment is driven by its PLL's buffer; the two below it have tap-points setting 1.
    describe({1, 1, 0});
    clocked_pll(2, {line(10)});
    // Segment 6 down with its buffer: bits 4 and 5; the lowest quad drives segment 5 down as well, bit 1. The used
    // quad keeps segment 5 undriven with its buffer on, bit 2, and drives segment 6 up, bit 3.
    EXPECT_EQ(words(), (std::map<uint32_t, uint32_t>{{0, 50}, {1, 48}, {2, 12}}));
}

TEST_F(GpllBuffers, ALineDrivenFromBelowIsDrivenUp)
{
    describe({0, 0, 0});
    // The buffer feeds the bottom quad's first line, which drives the middle quad's.
    clocked_pll(1, {line(2), line(6)});
    // Bottom: its buffer on, bit 2, segment 6 up, bit 3, and down at the column's end, bit 1. Middle: segment 5 up,
    // bit 0, and segment 6 up. Top: both up.
    EXPECT_EQ(words(), (std::map<uint32_t, uint32_t>{{0, 14}, {1, 9}, {2, 9}}));
}

TEST_F(GpllBuffers, ALineThatDrivesDownwardsIsDrivenDownWithItsBuffer)
{
    describe({0, 0, 0});
    clocked_pll(0, {line(6), line(2)});
    // Middle: segment 5 down with its buffer, bits 1 and 2, then segment 6 up. Bottom: its segment keeps its
    // direction, then the column's end drives it down.
    EXPECT_EQ(words(), (std::map<uint32_t, uint32_t>{{0, 10}, {1, 14}, {2, 9}}));
}

TEST_F(GpllBuffers, TwoPllsOnOneSegmentConflict)
{
    describe({0, 0, 0});
    clocked_pll(0, {line(2)});
    clocked_pll(1, {line(2)});
    EXPECT_ASMJW_ERROR(words(), "Conflicting GPLL segment usage");
}

TEST_F(GpllBuffers, APllWithoutAnInterQuadInputLeavesTheCacheAlone)
{
    describe({0, 0, 0});
    CDB_ATOM_NODE* pll = clocked_pll(0, {line(2)});
    CDB_ATOM_NODE* cmu = model.cmus[pll];
    cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(5), std::vector<int>(10, 4));
    EXPECT_EQ(words(), (std::map<uint32_t, uint32_t>{{0, 61}, {1, 62}, {2, 63}}));
}

TEST_F(GpllBuffers, TheDumpPutsEachQuadOnTheSideOfItsColumn)
{
    describe({0, 0, 0});
    clocked_pll(0, {line(2)});
    TEMP_FOLDER folder;
    ASM_MODEL::register_project_path(FIO_PATH(FIO_FILE_SYSTEM::get_current_directory()));
    SCOPED_SWITCH dump("asmjw_debug_gpll_clk");
    words();
    const std::vector<std::string> dumps = FIO_FILE_SYSTEM::find_files("*gpll.txt");
    ASSERT_EQ(dumps.size(), 1u);
    const std::string text = fio_read_file(dumps[0]).value_or("");
    // The column lies at X 2: every quad is on side 0, and side 1 has none.
    EXPECT_EQ(text, "QUADX2Y2\t[<<]----[+]--[>>]--[=]--\n"
                    "QUADX2Y6\t[>>]----[=]--[>>]--[=]--\n"
                    "QUADX2Y10\t[>>]----[=]--[>>]--[=]--\n"
                    "QUADX2Y2\tSide is not used \n"
                    "QUADX2Y6\tSide is not used \n"
                    "QUADX2Y10\tSide is not used \n");
}

// As on a full disk: the run goes on, and fails with the error.
TEST_F(GpllBuffers, ADumpThatCannotBeWrittenIsAnError)
{
    describe({0, 0, 0});
    clocked_pll(0, {line(2)});
    TEMP_FOLDER folder;
    ASM_MODEL::register_project_path(FIO_PATH(FIO_FILE_SYSTEM::get_current_directory()));
    SCOPED_SWITCH dump("asmjw_debug_gpll_clk");
    std::filesystem::create_directory("top.gpll.txt");
    CAPTURED_MESSAGES messages;
    words();
    EXPECT_THAT(messages.text(), testing::HasSubstr("Unable to dump out asm routing info: Can't write file"));
}

} // namespace
