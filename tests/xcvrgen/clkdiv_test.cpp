/*
 * Checks the settings an assembly run writes for clock dividers (divide choice, post divider,
 * reference select, rate switch) and for the clock multiplexers that carry a central clock between
 * quads. The ClockDividers tests add groups and atoms, run assemble() and read each setting back
 * by group number and block index. ClockMuxChain brings its own device and model and drives the
 * run itself. Groups, atoms and connections have to be in place before the run that is meant to
 * see them.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr BLOCK k_channel_divider = block_type(239);
constexpr BLOCK k_central_divider = block_type(240);
constexpr BLOCK k_tx_pma = BLOCK_JW_TX_PMA;

using ClockDividers = JwWriters;

TEST_F(ClockDividers, TheDividerIsWrittenAsItsChoiceOfTwo)
{
    assembly.add_group(group_type(1119), k_channel_divider);
    assembly.add_group(group_type(1116), k_channel_divider);
    CDB_ATOM_NODE* divider =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[0].divider, 0, k_channel_divider);
    divider->set(u(164), 3u);
    for (const auto& [divide_by, written] : {std::pair{4u, 0u}, std::pair{5u, 1u}}) {
        divider->set(u(62), divide_by);
        // finish() stands before each further run of the same assembly, and here also once before
        // the first. The atom keeps its data between runs, so only the divide value changes: 4 is
        // written as 0 and 5 as 1, while group 1116 stays at 3.
        assembly.finish();
        assemble(DEV_FAMILY_WJW);
        EXPECT_EQ(setting(1119, 0), written);
        EXPECT_EQ(setting(1116, 0), 3u);
    }
    divider->set(u(62), 6u);
    assembly.finish();
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW), "(result == 4) || (result == 5)");
}

TEST_F(ClockDividers, ThePostDividerOfAnUnusedClockIsLeftAlone)
{
    assembly.add_group(group_type(1118), k_channel_divider);
    CDB_ATOM_NODE* unused =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[0].divider, 0, k_channel_divider);
    CDB_ATOM_NODE* used =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[1].divider, 1, k_channel_divider);
    for (CDB_ATOM_NODE* divider : {unused, used})
        divider->set(b(278), true);
    // Apart from their places, this connection of output 398 is the only difference between the
    // two dividers. Both have b(278) set, yet block 0 must have no setting at all, which nullopt
    // tells apart from a written 0.
    assembly.design.connect(assembly.design.out(used, out(398)), assembly.design.add(CDB_ATOM_HSSI_TX_PMA_ENUM, "tx"),
                            in(5));
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(1118, 0), std::nullopt);
    EXPECT_EQ(setting(1118, 1), 1u);
}

TEST_F(ClockDividers, ACentralDividerWithoutReferenceInputsSelectsOne)
{
    assembly.add_group(group_type(1114), k_central_divider);
    CDB_ATOM_NODE* alone =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[0].divider, 0, k_central_divider);
    CDB_ATOM_NODE* from_pll =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[1].channels[0].divider, 1, k_central_divider);
    CDB_ATOM_NODE* from_above =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[1].divider, 2, k_central_divider);
    // All three start with equal data, so the select follows from what changes next: nothing gives
    // 1, b(70) set gives 2, and input 764 fed by a divider of the other quad gives 3.
    for (CDB_ATOM_NODE* divider : {alone, from_pll, from_above}) {
        divider->set(b(70), false);
        divider->set(i(293), 0);
    }
    from_pll->set(b(70), true);
    assembly.design.connect(assembly.design.out(from_pll, out(5)), from_above, in(764), 1);
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(1114, 0), 1u);
    EXPECT_EQ(setting(1114, 1), 2u);
    EXPECT_EQ(setting(1114, 2), 3u); // the quad above lies at a greater row
}

TEST_F(ClockDividers, ADynamicDividerNeedsItsRateSwitch)
{
    assembly.add_group(group_type(1641), k_channel_divider);
    assembly.add_group(group_type(1117), block_type(234));
    CDB_ATOM_NODE* divider =
        atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[0].divider, 0, k_channel_divider);
    CDB_ATOM_NODE* pll = atom(CDB_ATOM_HSSI_PLL_ENUM, column.quads[0].channels[1].divider, 0, block_type(234));
    divider->set(b(351), true);
    pll->set(b(351), true);
    pll->set(e(35), 3);
    assembly.design.tie(true, pll, in(668));
    assembly.design.connect(assembly.design.out(divider, out(669)), assembly.design.add(CDB_ATOM_HSSI_TX_PMA_ENUM, "t"),
                            in(5));
    assembly.design.tie(true, divider, in(668)); // a constant is no rate switch for a divider
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW), "Connecting rateswitch is required to use rateswitchbaseclock.");
    assembly.finish();
    // Input 668 is still tied to the constant, so with b(351) off the missing enable is reported
    // and no longer the missing rate switch.
    divider->set(b(351), false);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW),
                       "Enabling the dynamic divider is required to use rateswitchbaseclock.");
}

// Six quads in a column, each with a central clock divider in channel 0, in family 42, whose clock-mux chain runs
// through the quads' central dividers by quad number.
class ClockMuxChain : public testing::Test {
protected:
    // The registered model is a member of the fixture, so the global pointer must be cleared
    // before the fixture is destroyed and the pointer dangles.
    void TearDown() override { ASM_MODEL::register_jw_model(nullptr); }

    void SetUp() override
    {
        for (size_t quad = 0; quad < column.quads.size(); ++quad) {
            const uint32_t gid = column.quads[quad].channels[0].divider;
            assembly.device.data(gid).set_bool_data(DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, true);
            // Quad 3 stands at chain position 3 but has block index 13, so a setting written by
            // position instead of by index would show up under the wrong key.
            model.gid_maps[k_central_divider][gid] = static_cast<uint32_t>(10 + quad);
        }
        for (const int type : {1608, 1628, 1629})
            assembly.add_group(group_type(type), k_central_divider);
    }

    CDB_ATOM_NODE* place(CDB_ATOM_TYPE type, uint32_t gid, BLOCK block)
    {
        CDB_ATOM_NODE* added = assembly.design.add(type, "atom" + std::to_string(++m_atoms));
        TEST_NETLIST::place(added, gid);
        model.blocks[added] = {m_atoms, block};
        return added;
    }

    // A central divider of quad `source` whose output 667 clocks a transmitter PMA in each of the quads.
    void clock(size_t source, std::vector<size_t> destinations)
    {
        CDB_ATOM_NODE* divider =
            place(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[source].channels[0].divider, k_central_divider);
        CDB_ATOM_OTERM* clock = assembly.design.out(divider, out(667));
        for (const size_t quad : destinations)
            assembly.design.connect(
                clock, place(CDB_ATOM_HSSI_TX_PMA_ENUM, column.quads[quad].channels[2].tx_pma, k_tx_pma), in(5));
    }

    std::map<uint32_t, uint32_t> settings(int type) { return assembly.settings(group_type(type)); }

    void assemble()
    {
        // The family and the model are registered after start() and before run(), because the
        // group search in run() works with whichever model is registered then.
        assembly.start();
        ASM_MODEL::register_base_family(DEV_FAMILY_GALTOR);
        ASM_MODEL::register_jw_model(&model);
        assembly.run(asmjw_search_for_arch_groups);
    }

    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL, {.nx = 13, .ny = 28}};
    TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 6);
    TEST_JW_MODEL model;

private:
    int m_atoms = 0;
};

TEST_F(ClockMuxChain, ACentralSourceWalksUpToAndDownPastItsDestinations)
{
    clock(3, {5, 1, 3});
    assemble();
    // Up through positions 3 and 4, down through 2 and 1; its own quad needs no multiplexer. The index of position p
    // is 10 + p.
    EXPECT_EQ(settings(1608), (std::map<uint32_t, uint32_t>{{11, 1}, {12, 1}, {13, 1}, {14, 1}}));
    // In each direction the first step away from source quad 3 is written as 1 and the next as 2:
    // up 13 then 14, down 12 then 11. Position p thus serves the step between quads p and p + 1,
    // and the end points 10 and 15 get no entry.
    EXPECT_EQ(settings(1628), (std::map<uint32_t, uint32_t>{{13, 1}, {14, 2}}));
    EXPECT_EQ(settings(1629), (std::map<uint32_t, uint32_t>{{12, 1}, {11, 2}}));
}

TEST_F(ClockMuxChain, APositionBeyondTheTableIsAnError)
{
    // Only the lower four quads have a central divider, so the chain has four positions.
    for (const size_t quad : {4, 5})
        assembly.device.data(column.quads[quad].channels[0].divider)
            .set_bool_data(DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, false);
    // Going from quad 3 up to quad 5 takes positions 3 and 4, and position 4 is now gone. The
    // model's map still has indices for quads 4 and 5, so the error comes from the device flag
    // alone.
    clock(3, {5});
    EXPECT_ASMJW_ERROR(assemble(), "clock-mux position beyond the table");
}

} // namespace
