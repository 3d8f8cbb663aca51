/*
 * Checks the settings written for PCIe hard IP blocks from the parameters of their atoms. A test
 * adds arch groups by type number, places hard IP atoms at block indexes and sets their
 * parameters; `assemble` then runs the writers, and `setting` reads back one value per block and
 * group index. Groups and parameters have to be in place before `assemble`, because the run reads
 * them. The second fixture loads a device table in `SetUp` instead of adding a plain group, and
 * hands the locations of its links to the assembly just before the run.
 */
#include "jw_test_model.h"

#include "platform/base/ztl_bool_vector.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

class HardIpWriters : public JwWriters {
protected:
    // The hard IP of block `index`.
    CDB_ATOM_NODE* hard_ip(long index)
    {
        // The first coordinate grows with `index`, from 6 on, so that the hard IPs of one test lie
        // at different places. The same `index` goes into the model, which is where the writers
        // get the block index from.
        return atom(CDB_ATOM_HSSI_PCIE_HIP_ENUM, assembly.device.add_pcie_hard_ip(6 + static_cast<int>(index), 2),
                    index, BLOCK_HSSI_PCIE_HIP);
    }
    // An index of -1 makes a group without an index of its own; `setting` has the same default, so
    // such a group is read back without naming one.
    void add(int type, int32_t index = -1) { assembly.add_group(group_type(type), BLOCK_HSSI_PCIE_HIP, index); }
};

TEST_F(HardIpWriters, UnsignedParametersAreCopiedOrEncoded)
{
    // Type: parameter. 1470: 179 as it is; 1557: 200, an address mask; 1559: 167, a prefetchable width; 1480: 255, the
    // core clock divider.
    for (const int type : {1470, 1557, 1559, 1480})
        add(type);
    // A mask of all ones would be the database's mark of no setting.
    const std::array<std::array<uint32_t, 4>, 3> values = {{{7, 12, 0, 1}, {0, 0, 32, 8}, {9, 31, 64, 16}}};
    // Three blocks share the four groups, so one run covers three values of each parameter and
    // shows that a block gets the values of its own atom.
    for (long index = 0; index < 3; ++index) {
        CDB_ATOM_NODE* hip = hard_ip(index);
        const auto& [plain, mask, prefetchable, divider] = values[static_cast<size_t>(index)];
        hip->set(u(179), plain);
        hip->set(u(200), mask);
        hip->set(u(167), prefetchable);
        hip->set(u(255), divider);
    }
    assemble(DEV_FAMILY_CLXIV);
    // The mask keeps the bits from the given position up: 12 gives 0xFFFFF000 and 31 gives
    // 0x80000000, while 0 gives 0 and not all ones. The widths 0, 32 and 64 become 0, 1 and 3; the
    // dividers 1, 8 and 16 become 0, 5 and 7.
    const std::vector<std::array<uint32_t, 4>> expected = {{7, 0xFFFFF000, 0, 0}, {0, 0, 1, 5}, {9, 0x80000000, 3, 7}};
    for (long index = 0; index < 3; ++index) {
        const auto block = static_cast<uint32_t>(index);
        EXPECT_EQ(setting(1470, block), expected[block][0]);
        EXPECT_EQ(setting(1557, block), expected[block][1]);
        EXPECT_EQ(setting(1559, block), expected[block][2]);
        EXPECT_EQ(setting(1480, block), expected[block][3]);
    }
}

TEST_F(HardIpWriters, ValuesWithoutAnEncodingAreErrors)
{
    add(1559);
    add(1480);
    CDB_ATOM_NODE* hip = hard_ip(0);
    // Only one value is wrong per run. Here the divider 1 is valid and the width 16 is not;
    // afterwards the width 0 is valid, so the second run gets as far as the divider 0.
    hip->set(u(167), 16u);
    hip->set(u(255), 1u);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "Unexpected Bar Prefetchable Value");
    hip->set(u(167), 0u);
    hip->set(u(255), 0u);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "Unexpected Core CLK DIV Value");
}

TEST_F(HardIpWriters, OnlyHardIpAtomsOfTheGroupsBlockAreRead)
{
    for (const int type : {1464, 1470, 1596, 1592, 1602})
        add(type, 0);
    // Neither atom carries a parameter: reading one would stop the run.
    atom(CDB_ATOM_HSSI_RX_PCS_ENUM, column.quads[0].channels[0].rx_pcs, 0, BLOCK_HSSI_PCIE_HIP);
    // This is the reverse of the atom above: the right type of atom, but in a block of another
    // type. The two together show that both conditions are needed.
    atom(CDB_ATOM_HSSI_PCIE_HIP_ENUM, assembly.device.add_pcie_hard_ip(6, 2), 1, BLOCK_JW_RX_PCS);
    assemble(DEV_FAMILY_CLXIV);
    for (const int type : {1464, 1470, 1596, 1592, 1602})
        EXPECT_TRUE(assembly.settings(group_type(type), 0).empty()) << type;
}

TEST_F(HardIpWriters, AMissingParameterIsAnError)
{
    add(1464);
    // The atom is left without parameters, so group 1464 finds nothing to read. A missing
    // parameter stops the run and is not taken as a default.
    hard_ip(0);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "Illegal HIP atom state");
}

TEST_F(HardIpWriters, BooleansEnumerationsAndBitsAreCopied)
{
    add(1466);
    add(1465);
    // Group 1474 takes its own index as the position of a bit in the vector: index 3 picks the one
    // bit set in 0b1000 and so gives 1.
    add(1474, 3);
    CDB_ATOM_NODE* hip = hard_ip(0);
    hip->set(b(283), true);
    hip->set(e(93), 2);
    hip->set(static_cast<CGA_BITVEC_DATA_ENUM>(2), ZTL_BOOL_VECTOR::from_uint(0b1000, 8));
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1466, 0), 1u);
    EXPECT_EQ(setting(1465, 0), 2u);
    EXPECT_EQ(setting(1474, 0, 3), 1u);
}

TEST_F(HardIpWriters, ABitOutsideTheVectorIsAnError)
{
    // The vector has the positions 0 to 7, so these are the nearest indexes on either side. -1 is
    // also the index of a group added without one, which this type therefore cannot do with.
    for (const int bit : {-1, 8}) {
        // A new assembly for each index keeps the group of the previous round, which would fail as
        // well, out of the run.
        TEST_ASSEMBLY other(DEV_FAMILY_SORREL, {.nx = 13, .ny = 12});
        CDB_ATOM_NODE* hip = other.design.add(CDB_ATOM_HSSI_PCIE_HIP_ENUM, "hip");
        TEST_NETLIST::place(hip, other.device.add_pcie_hard_ip(6, 2));
        model.blocks[hip] = {0, BLOCK_HSSI_PCIE_HIP};
        // With all bits set, the value of a bit cannot matter; only the position can cause the
        // error.
        hip->set(static_cast<CGA_BITVEC_DATA_ENUM>(2), ZTL_BOOL_VECTOR(8, true));
        other.add_group(group_type(1474), BLOCK_HSSI_PCIE_HIP, bit);
        // The same order as in `assemble`: start first, then register the family and the model,
        // then run. It is spelled out because `assemble` works on the fixture's own assembly.
        other.start();
        ASM_MODEL::register_base_family(DEV_FAMILY_CLXIV);
        ASM_MODEL::register_jw_model(&model);
        EXPECT_ASMJW_ERROR(other.run(asmjw_search_for_arch_groups), "bitvec_index < bitvec_size");
        ASM_MODEL::register_jw_model(nullptr);
    }
}

TEST_F(HardIpWriters, EachRamHasItsOwnErrorCorrectionEnable)
{
    for (const int ram : {0, 1, 2})
        add(1596, ram);
    CDB_ATOM_NODE* hip = hard_ip(0);
    // The parameter ids do not follow the order of the RAMs: RAM 1 reads 404 and RAM 2 reads 403.
    // Only 404 is true, so swapping the two would show in the results.
    hip->set(b(402), false);
    hip->set(b(404), true);
    hip->set(b(403), false);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1596, 0, 0), 0u);
    EXPECT_EQ(setting(1596, 0, 1), 1u);
    EXPECT_EQ(setting(1596, 0, 2), 0u);
}

TEST_F(HardIpWriters, ASelfTestBitIsSetOnlyByAOneInASettingsOfFullLength)
{
    for (const int index : {5, 6})
        add(1592, index);
    // The full length is 75 characters, and the index of the group is a position in it. A '0'
    // writes nothing at all, which is why index 6 has no setting rather than 0. The string of 74
    // characters still has its '1' at position 5, but its length alone keeps it from being used.
    std::string settings(75, '0');
    settings[5] = '1';
    CDB_ATOM_NODE* full = hard_ip(0);
    full->set(static_cast<CGA_STRING_DATA_ENUM>(17), settings);
    CDB_ATOM_NODE* shorter = hard_ip(1);
    shorter->set(static_cast<CGA_STRING_DATA_ENUM>(17), settings.substr(0, 74));
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1592, 0, 5), 1u);
    EXPECT_EQ(setting(1592, 0, 6), std::nullopt);
    EXPECT_EQ(setting(1592, 1, 5), std::nullopt);
}

TEST_F(HardIpWriters, AnIndexOutsideTheSettingsOrTheRamsIsAnError)
{
    // Both indexes are one past the end: the string has the positions 0 to 74, and the RAMs are 0
    // to 2.
    add(1592, 75);
    add(1596, 3);
    CDB_ATOM_NODE* hip = hard_ip(0);
    hip->set(static_cast<CGA_STRING_DATA_ENUM>(17), std::string(75, '1'));
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "Unexpected index");
}

TEST_F(HardIpWriters, ClockStealingIsOnForAProductionPart)
{
    add(1602);
    // The atom has no parameters, so the 1 cannot come from one of them.
    hard_ip(0);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1602, 0), 1u);
}

} // namespace

namespace {

// The RAM delays of a production part depend on whether the link is Gen2 x8.
class HardIpRamDelay : public HardIpWriters {
protected:
    void SetUp() override
    {
        // GEN2X8 appears twice under PRODUCTION with different values, so a result tells which
        // entry was used: 7 for the first, 8 for the last. The 1 of ENGINEERING_SAMPLE would show
        // that the wrong maturity was chosen.
        ASMDB_DIRT table =
            list_of({named_entry("ENGINEERING_SAMPLE", 1),
                     named_entry("PRODUCTION", std::nullopt,
                                 {named_entry("GEN2X8", 7), named_entry("NONGEN2X8", 3), named_entry("GEN2X8", 8)})},
                    ASMDB_DIRT_ARCH_GROUP_DATA);
        assembly.database.add_arch_group({group_type(1597), BLOCK_HSSI_PCIE_HIP, -1, 32, 1}, std::move(table));
    }
    CDB_ATOM_NODE* link(long index, bool gen2, ZTL_BOOL_VECTOR lanes)
    {
        CDB_ATOM_NODE* hip = hard_ip(index);
        // The locations are collected in the order of the calls, so tests create their links with
        // rising indexes from 0.
        hips.push_back(hip->get_location_index());
        hip->set(b(288), gen2);
        hip->set(static_cast<CGA_BITVEC_DATA_ENUM>(2), lanes);
        return hip;
    }
    void assemble_links()
    {
        // The block is added only here because the list of locations is complete only after the
        // last `link`.
        assembly.add_block(BLOCK_HSSI_PCIE_HIP, hips);
        assemble(DEV_FAMILY_CLXIV);
    }
    std::vector<uint32_t> hips;
};

TEST_F(HardIpRamDelay, TheLastMatchingLinkEntryOfTheMaturityGivesTheDelay)
{
    // Link 0 is Gen2 with the default vector of eight and takes 8. Link 1 is not Gen2, and link 2
    // is Gen2 but has a bit set in the vector; both fall to NONGEN2X8 and take 3.
    link(0, true, ZTL_BOOL_VECTOR(8));
    link(1, false, ZTL_BOOL_VECTOR(8));
    link(2, true, ZTL_BOOL_VECTOR::from_uint(1, 8));
    assemble_links();
    EXPECT_EQ(setting(1597, 0), 8u);
    EXPECT_EQ(setting(1597, 1), 3u);
    EXPECT_EQ(setting(1597, 2), 3u);
}

TEST_F(HardIpRamDelay, AGen2LinkNeedsEightLanes)
{
    // The length of the vector is checked, not just its bits: four elements stop the run instead
    // of counting as a link that is not x8.
    link(0, true, ZTL_BOOL_VECTOR(4));
    EXPECT_ASMJW_ERROR(assemble_links(), "Expecting 8");
}

} // namespace
