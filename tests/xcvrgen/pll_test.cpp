/*
 * Checks the numbers that assembly writes for PLL blocks. A test registers arch groups, puts PLL
 * atoms on the channel dividers of quad 0, sets their parameters, assembles for a family and reads
 * the setting back at the atom's index. Design and groups stay in place between runs, so a test
 * can change one parameter or the family and assemble again through `reassemble`, which closes the
 * earlier run first. Refused values are checked by the text of the error.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr BLOCK k_cdr_pll = block_type(230);
constexpr BLOCK k_control_pll = block_type(234);

class PllWriters : public JwWriters {
protected:
    // The index does double duty: it picks the channel whose divider holds the atom, and it is the
    // block index at which the setting is read back.
    CDB_ATOM_NODE* pll(BLOCK block, long index)
    {
        return atom(CDB_ATOM_HSSI_PLL_ENUM, column.quads[0].channels[static_cast<size_t>(index)].divider, index, block);
    }
    void reassemble(DEV_FAMILY_ENUM family, ASMJW_MODEL_BASE* family_model = nullptr)
    {
        assembly.finish();
        assemble(family, family_model);
    }
};

TEST_F(PllWriters, ChargePumpCurrentsAreEncodedForTheRevisionAndTheBaseDevice)
{
    assembly.add_group(group_type(1617), k_cdr_pll);
    assembly.add_group(group_type(1129), k_cdr_pll);
    CDB_ATOM_NODE* atom = pll(k_cdr_pll, 0);
    atom->set(i(317), 160);
    atom->set(i(322), 30);
    assembly.start();
    // Family 32 is of revision B and counts as the base device; family 50 takes its revision from the part, and the
    // test's device is not the base device.
    TEST_WJW_MODEL production(model, false);
    struct CASE {
        DEV_FAMILY_ENUM family;
        ASMJW_MODEL_BASE* family_model;
        uint32_t new_encoding, old_encoding;
    };
    // The rows part two conditions: type 1617 gives 20 in the first row alone, while type 1129
    // gives 14 in the first and the third, so the two groups do not switch together.
    const CASE cases[] = {{DEV_FAMILY_CLXIV, nullptr, 20, 14},
                          {DEV_FAMILY_GALTOR, nullptr, 11, 4},
                          {DEV_FAMILY_WJW, &production, 11, 14}};
    for (const CASE& c : cases) {
        reassemble(c.family, c.family_model);
        EXPECT_EQ(setting(1617, 0), c.new_encoding) << c.family;
        EXPECT_EQ(setting(1129, 0), c.old_encoding) << c.family;
    }
    atom->set(i(317), 25);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV), "unknown charge pump current setting");
}

TEST_F(PllWriters, TheOlderTableHasNoSettingForTheNewerCurrents)
{
    assembly.add_group(group_type(1128), k_cdr_pll);
    // The same 160 raises no error in this family for the two groups of the test above; type 1128
    // looks it up in a table without it.
    pll(k_cdr_pll, 0)->set(i(317), 160);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "unknown charge pump current setting");
}

TEST_F(PllWriters, TheVoltageRegulatorsTwentyExistsOnlyBeforeRevisionB)
{
    assembly.add_group(group_type(1621), k_control_pll);
    CDB_ATOM_NODE* atom = pll(k_control_pll, 1);
    atom->set(i(320), 20);
    assemble(DEV_FAMILY_GALTOR);
    EXPECT_EQ(setting(1621, 1), 4u);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV), "Invalid setting for PLL volt regular");
    atom->set(i(320), 15);
    reassemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1621, 1), 3u);
}

TEST_F(PllWriters, BooleansFollowThePllType)
{
    assembly.add_group(group_type(1113), k_cdr_pll);
    assembly.add_group(group_type(1113), k_control_pll);
    assembly.add_group(group_type(2476), k_cdr_pll);
    assembly.add_group(group_type(2476), k_control_pll);
    CDB_ATOM_NODE* cdr = pll(k_cdr_pll, 0); // no PLL type: it is never read
    CDB_ATOM_NODE* own_type = pll(k_control_pll, 1);
    CDB_ATOM_NODE* direct = pll(k_control_pll, 2);
    CDB_ATOM_NODE* type_9 = pll(k_control_pll, 3);
    own_type->set(e(35), 3);
    direct->set(e(35), 14);
    type_9->set(e(35), 9);
    for (CDB_ATOM_NODE* atom : {cdr, own_type, direct, type_9})
        atom->set(b(453), false);
    // This must follow the loop, which would otherwise clear the flag again. In the first run only
    // this PLL has it on, so type 2476 gives 1 for it and 0 for the PLL of type 3.
    cdr->set(b(453), true);
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(assembly.setting(group_type(1113), 0, -1, k_cdr_pll), 0u);
    EXPECT_EQ(assembly.setting(group_type(1113), 1, -1, k_control_pll), 1u);
    EXPECT_EQ(assembly.setting(group_type(1113), 2, -1, k_control_pll), 0u);
    EXPECT_EQ(assembly.setting(group_type(2476), 0, -1, k_cdr_pll), 1u);
    EXPECT_EQ(assembly.setting(group_type(2476), 1, -1, k_control_pll), 0u);
    // With PLL type 9 the flag has no setting: off is passed over silently, on fails the check
    // below.
    EXPECT_EQ(assembly.setting(group_type(2476), 3, -1, k_control_pll), std::nullopt);

    type_9->set(b(453), true);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_WJW), "!result");
}

TEST_F(PllWriters, UseAndTimeAreConstantsAndTheUnsignedGroupsAreLeftAlone)
{
    assembly.add_group(group_type(1136), k_cdr_pll);
    assembly.add_group(group_type(1136), BLOCK_HSSI_LC_PLL);
    assembly.add_group(group_type(1627), BLOCK_HSSI_LC_PLL);
    assembly.add_group(group_type(1627), k_cdr_pll);
    assembly.add_group(group_type(1133), k_cdr_pll);
    // Neither PLL gets a parameter, so the ones read below cannot come from the atoms.
    pll(k_cdr_pll, 0);
    pll(BLOCK_HSSI_LC_PLL, 1);
    assemble(DEV_FAMILY_QUILLON);
    EXPECT_EQ(assembly.setting(group_type(1136), 0, -1, k_cdr_pll), 1u);
    EXPECT_EQ(assembly.setting(group_type(1136), 1, -1, BLOCK_HSSI_LC_PLL), std::nullopt);
    EXPECT_EQ(assembly.setting(group_type(1627), 1, -1, BLOCK_HSSI_LC_PLL), 1u);
    EXPECT_EQ(assembly.setting(group_type(1627), 0, -1, k_cdr_pll), std::nullopt);
    EXPECT_EQ(assembly.settings(group_type(1133)), (std::map<uint32_t, uint32_t>{}));
}

TEST_F(PllWriters, TheInputClockIsMappedByTheCmuTenChoicesPerPll)
{
    assembly.add_group(group_type(1622), k_control_pll);
    CDB_ATOM_NODE* cmu = assembly.design.add(CDB_ATOM_HALVERNIIJW_CMU_ENUM, "cmu");
    TEST_NETLIST::place(cmu, column.quads[0].cmu);
    std::vector<int> map(30);
    // The offset of 100 tells a mapped value from a bare position: the 2 and 3 set below give
    // position 2 * 10 + 3 = 23, which holds 123.
    for (size_t position = 0; position < map.size(); ++position)
        map[position] = static_cast<int>(100 + position);
    cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(5), map);
    CDB_ATOM_NODE* atom = pll(k_control_pll, 0);
    model.cmus[atom] = cmu;
    atom->set(u(39), 2u);
    atom->set(u(109), 3u);
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(1622, 0), 123u);

    // Position 23 still exists among 25 entries, so it is the length of the map that is refused
    // and not the lookup.
    map.resize(25);
    cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(5), map);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_WJW),
                       "Found inconsistent CMU_PLL physical <--> logical mapping vector size");
}

} // namespace
