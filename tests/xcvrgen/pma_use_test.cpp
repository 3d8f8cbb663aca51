/*
 * Assembles small transceiver netlists and checks the values written for PMA, CMU PLL and clock
 * divider settings. A test registers its groups by type and block, adds and wires atoms that carry
 * a block index, assembles for one family and reads the settings back by type and index. Where a
 * test assembles a second time, it calls finish in between and changes the netlist in place. An
 * expected std::nullopt or empty map stands for no value at all, which is not the same as a
 * written 0.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr auto k_rx_pma_atom = CDB_ATOM_HSSI_RX_PMA_ENUM;
constexpr auto k_tx_pma_atom = CDB_ATOM_HSSI_TX_PMA_ENUM;
constexpr BLOCK k_cmu_pll_later = block_type(234);

class PmaUse : public JwWriters {
protected:
    // Places the CMU in its quad without a block index. The tests either wire it as a clock source
    // or enter it in model.cmus for the atoms that read its select vectors.
    CDB_ATOM_NODE* cmu_atom(size_t quad = 0)
    {
        CDB_ATOM_NODE* cmu = assembly.design.add(CDB_ATOM_HALVERNIIJW_CMU_ENUM, "cmu" + std::to_string(quad));
        TEST_NETLIST::place(cmu, column.quads[quad].cmu);
        return cmu;
    }
};

TEST_F(PmaUse, SingleChannelModeWhenTheCmuPllClocksATransmitterChannel)
{
    assembly.add_group(group_type(1097), k_cmu_pll_later);
    CDB_ATOM_NODE* idle = atom(CDB_ATOM_HSSI_PLL_ENUM, column.quads[0].cmu_pll, 0, k_cmu_pll_later);
    CDB_ATOM_NODE* other_port = atom(CDB_ATOM_HSSI_PLL_ENUM, column.quads[1].cmu_pll, 1, k_cmu_pll_later);
    // This PLL sits at the divider's location because other_port already holds the CMU PLL
    // location of quad 1.
    CDB_ATOM_NODE* direct = atom(CDB_ATOM_HSSI_PLL_ENUM, column.quads[1].cmu_divider, 2, k_cmu_pll_later);
    CDB_ATOM_NODE* tx = assembly.design.add(CDB_ATOM_HALVERNIIJW_HSSI_TX_ENUM, "tx");
    CDB_ATOM_NODE* tx_pma = assembly.design.add(k_tx_pma_atom, "tx_pma");
    // An output without a reader: the PLL exists but clocks nothing, so index 0 gets a written 0.
    assembly.design.out(idle, out(22));
    // The transmitter is reached on port 479 here and a PMA atom on port 478 below: right atom on
    // the wrong port, then right port on the wrong atom. Neither counts, so index 1 stays 0.
    assembly.design.connect(assembly.design.out(other_port, out(22)), tx, in(479));
    assembly.design.connect(assembly.design.out(other_port, out(22)), tx_pma, in(478));
    // Both conditions meet: the HSSI_TX atom reads this PLL on port 478, hence the 1 at index 2.
    assembly.design.connect(assembly.design.out(direct, out(22)), tx, in(478));
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1097, 0), 0u);
    EXPECT_EQ(setting(1097, 1), 0u);
    EXPECT_EQ(setting(1097, 2), 1u);
}

TEST_F(PmaUse, TheReceiverUsesItsPllUnlessItOrItsPcsBypassesIt)
{
    assembly.add_group(group_type(1157), BLOCK_JW_RX_PMA);
    assembly.add_group(group_type(1166), BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* alone = atom(k_rx_pma_atom, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* bypassed = atom(k_rx_pma_atom, column.quads[0].channels[1].rx_pma, 1, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* pcs = atom(CDB_ATOM_HSSI_RX_PCS_ENUM, column.quads[0].channels[1].rx_pcs, 1, BLOCK_JW_RX_PCS);
    // Both receivers carry the same 0, so the different results come only from what their outputs
    // reach and from the flag on the PCS.
    for (CDB_ATOM_NODE* rx : {alone, bypassed})
        rx->set(u(284), 0u);
    assembly.design.out(alone, out(677));
    assembly.design.connect(assembly.design.out(bypassed, out(677)), pcs, in(5));
    // The flag sits on the PCS behind the receiver. Following output 677 to it turns both settings
    // to 0 at index 1, while index 0, whose output nobody reads, keeps 1.
    pcs->set(b(196), true);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1157, 0), 1u);
    EXPECT_EQ(setting(1157, 1), 0u);
    EXPECT_EQ(setting(1166, 0), 1u);
    EXPECT_EQ(setting(1166, 1), 0u);
}

TEST_F(PmaUse, TheSwitchEnablesEveryHandledInputBuffer)
{
    assembly.add_group(group_type(1166), BLOCK_JW_RX);
    assembly.add_group(group_type(1166), BLOCK_JW_TX);
    CDB_ATOM_NODE* rx = atom(k_rx_pma_atom, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX);
    atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, BLOCK_JW_TX);
    rx->set(b(196), true);
    // Declared before assemble, so that the switch is in force while the settings are computed.
    // The receiver is expected to give 1 even with 196 set on it.
    SCOPED_SWITCH always("asmjw_always_enable_input_buffer");
    assemble(DEV_FAMILY_CLXIV);
    // Type 1166 is registered for two blocks and both atoms have index 0, so the read has to name
    // the block. The transmitter gets no value at all, not a 0.
    EXPECT_EQ(assembly.setting(group_type(1166), 0, -1, BLOCK_JW_RX), 1u);
    EXPECT_EQ(assembly.setting(group_type(1166), 0, -1, BLOCK_JW_TX), std::nullopt);
}

TEST_F(PmaUse, AnInputCountsThroughTheCmuWhenTheCmusOwnInputIsConnected)
{
    assembly.add_group(group_type(1156), BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* cmu = cmu_atom();
    CDB_ATOM_NODE* fed = atom(k_rx_pma_atom, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* unfed = atom(k_rx_pma_atom, column.quads[0].channels[1].rx_pma, 1, BLOCK_JW_RX_PMA);
    // Receiver PMA blocks take the clock on port 502; the CMU passes its input 456 on through output 446.
    assembly.design.connect(assembly.design.out(cmu, out(446), 1), fed, in(502));
    assembly.design.connect(assembly.design.out(cmu, out(446), 2), unfed, in(502));
    // Only literal 1 of input 456 is tied. The receiver on output literal 1 counts as fed; the one
    // on literal 2 finds its CMU input open and gets 0, although its own port 502 is connected.
    assembly.design.tie(true, cmu, in(456), 1);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1156, 0), 1u);
    EXPECT_EQ(setting(1156, 1), 0u);

    // A driver that is no CMU output of the row's port is an error.
    CDB_ATOM_NODE* wrong = atom(k_rx_pma_atom, column.quads[0].channels[2].rx_pma, 2, BLOCK_JW_RX_PMA);
    // The driver is the same CMU as before, so it is the output port, 447 instead of 446, that
    // causes the error.
    assembly.design.connect(assembly.design.out(cmu, out(447)), wrong, in(502));
    // Ends the first run so that the fixture can assemble again. The two earlier receivers stay in
    // the netlist and have already passed, which leaves the new one as the cause of the error.
    assembly.finish();
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "oterm->get_any_usage_as() == cmu_output_port_type");
}

TEST_F(PmaUse, TheExtraTenGigabitInputIsFoundAtTheLiteralOfTheGroupsIndex)
{
    constexpr BLOCK k_extra = block_type(225);
    for (const int index : {0, 3})
        assembly.add_group(group_type(1935), k_extra, index);
    CDB_ATOM_NODE* tx = atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, k_extra);
    // Literals do not equal group indexes: literal 2 answers the group of index 3, while the group
    // of index 0 looks at literal 6, finds it untied and writes 0.
    assembly.design.tie(true, tx, in(934), 2);
    assemble(DEV_FAMILY_QUILLON);
    EXPECT_EQ(assembly.setting(group_type(1935), 0, 3), 1u);
    EXPECT_EQ(assembly.setting(group_type(1935), 0, 0), 0u); // literal 6
}

TEST_F(PmaUse, TheExtraTenGigabitInputHasFiveIndexes)
{
    constexpr BLOCK k_extra = block_type(225);
    // With indexes 0 to 4 valid, 5 is the first to be refused. Nothing is tied to the transmitter,
    // so the index alone raises the error.
    assembly.add_group(group_type(1935), k_extra, 5);
    atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, k_extra);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_QUILLON), "unexpected index for USE_EXTRA_10G_IN");
}

TEST_F(PmaUse, ATypeWithoutARowForTheBlockIsAnError)
{
    // Registering the type succeeds; the unknown pairing of type and block is reported only while
    // assembling.
    assembly.add_group(group_type(1605), BLOCK_JW_TX_PMA);
    atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, BLOCK_JW_TX_PMA);
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "unknown arch_type for JW_PMA_FIND_CONNECTION archgroup");
}

TEST_F(PmaUse, TheCmuPllsSelectIsReadFromItsGroupOfEightAndWrittenAtItsPosition)
{
    // Sub-locations 1, 2 and 3 of one cell; the group of index 1 at sub-location 3 writes at the PLL of sub-location 2.
    const TEST_QUAD& quad = column.quads[0];
    const DEV_LOCATION place = assembly.device.die().get_location(quad.cmu_pll);
    std::vector<uint32_t> plls;
    // Sub-locations count from 1 and the vector from 0, so plls[2] is sub-location 3 and plls[1]
    // is sub-location 2. The cell lies one x step beside the quad's CMU PLL.
    for (int sub = 1; sub <= 3; ++sub)
        plls.push_back(assembly.device.add_block({.element = static_cast<DEV_ELEMENT_ENUM>(588),
                                                  .x = place[DEV_LOCATION_X] + 1,
                                                  .y = place[DEV_LOCATION_Y],
                                                  .sub_location = sub}));
    for (const int index : {0, 1, 2})
        assembly.add_group(group_type(1098), k_cmu_pll_later, index);
    CDB_ATOM_NODE* cmu = cmu_atom();
    std::vector<int> selects(16);
    // Sixteen entries make two groups of eight. An entry holds its position plus 1, so a written
    // value tells which entry was read.
    for (size_t position = 0; position < selects.size(); ++position)
        selects[position] = static_cast<int>(position) + 1;
    cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(2), selects);
    CDB_ATOM_NODE* pll = atom(CDB_ATOM_HSSI_PLL_ENUM, plls[2], 5, k_cmu_pll_later);
    // The PLL finds its CMU through this map; no connection in the netlist links the two.
    model.cmus[pll] = cmu;
    // Value 117 picks the group of eight and 109 the entry in it: 1 * 8 + 3 = 11, and position 11
    // holds 12.
    pll->set(u(109), 3u);
    pll->set(u(117), 1u);
    assemble(DEV_FAMILY_CLXIV);
    // No atom occupies the sibling, so its key comes from the device's internal index, whereas the
    // PLL's own key is the 5 given to its atom.
    const int sibling = assembly.device.die().get_internal_index(plls[1]);
    EXPECT_EQ(assembly.settings(group_type(1098), 0), (std::map<uint32_t, uint32_t>{}));
    EXPECT_EQ(assembly.settings(group_type(1098), 1), (std::map<uint32_t, uint32_t>{{sibling, 12}}));
    EXPECT_EQ(assembly.settings(group_type(1098), 2), (std::map<uint32_t, uint32_t>{{5, 12}}));

    // Select 7 stays at the PLL's own position.
    pll->set(u(109), 6u);
    // The position is now 0 * 8 + 6 = 6, which holds 7. The group of index 1 then writes at 5 and
    // no longer at the sibling, so the target depends on the select that was read.
    pll->set(u(117), 0u);
    assembly.finish();
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(assembly.settings(group_type(1098), 1), (std::map<uint32_t, uint32_t>{{5, 7}}));

    // Position 6 would still lie inside twelve entries; the error shows that the size of the whole
    // vector is checked, not just the entry in use.
    selects.resize(12);
    cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(2), selects);
    assembly.finish();
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV),
                       "Found inconsistent CMU_PLL physical <--> logical mapping vector size");
}

TEST_F(PmaUse, ATransmittersClockSelectDependsOnItsHalfOfTheQuad)
{
    assembly.add_group(group_type(1140), BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* cmu = cmu_atom();
    // The two entries that are not 0 show which one was read: a select of 2 leads to entry 4 when
    // 214 is true and to entry 5 when it is false.
    cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(1), std::vector<int>{0, 0, 0, 0, 3, 4});
    CDB_ATOM_NODE* high = atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* low = atom(k_tx_pma_atom, column.quads[0].channels[1].tx_pma, 1, BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* unselected = atom(k_tx_pma_atom, column.quads[0].channels[2].tx_pma, 2, BLOCK_JW_TX_PMA);
    for (CDB_ATOM_NODE* tx : {high, low, unselected}) {
        model.cmus[tx] = cmu;
        tx->set(u(39), 2u);
        tx->set(b(214), false);
    }
    high->set(b(214), true);
    // A select of 0 means that no clock is chosen. Nothing is written then, even though entry 0 of
    // the vector exists.
    unselected->set(u(39), 0u);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1140, 0), 3u);
    EXPECT_EQ(setting(1140, 1), 4u);
    EXPECT_EQ(setting(1140, 2), std::nullopt);
}

TEST_F(PmaUse, TheDividerSelectOfZeroLeavesItsClocksUnused)
{
    assembly.add_block(BLOCK_JW_CMU_CLK_DIV, {column.quads[0].cmu_divider});
    assembly.add_group(group_type(1096), BLOCK_JW_CMU_CLK_DIV);
    CDB_ATOM_NODE* cmu = cmu_atom();
    // The divider's select is a position in this vector: 1 reads entry 1 and writes 5.
    cmu->set(static_cast<CGA_ENUM_VEC_DATA_ENUM>(3), std::vector<int>{0, 5});
    CDB_ATOM_NODE* divider =
        atom(CDB_ATOM_HSSI_CMU_CLOCK_DIVIDER_ENUM, column.quads[0].cmu_divider, 0, BLOCK_JW_CMU_CLK_DIV);
    model.cmus[divider] = cmu;
    divider->set(i(192), 1);
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1096, 0), 5u);

    divider->set(i(192), 0);
    // A select of 0 declares the clocks unused, so a connected clock input contradicts it and
    // stops the assembly.
    assembly.design.tie(true, divider, in(7), 4);
    assembly.finish();
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_CLXIV), "!::cdb_is_connected(cmu_div_clock_iterm)");
}

TEST_F(PmaUse, PowerModesAndPinTerminations)
{
    assembly.add_group(group_type(1934), BLOCK_JW_RX_PMA);
    assembly.add_group(group_type(1188), BLOCK_JW_RX_PMA);
    assembly.add_group(group_type(1188), BLOCK_JW_RX);
    CDB_ATOM_NODE* first = atom(k_rx_pma_atom, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* second = atom(k_rx_pma_atom, column.quads[0].channels[1].rx_pma, 1, BLOCK_JW_RX_PMA);
    // A receiver channel with an unconnected serial input writes 1.
    atom(k_rx_pma_atom, column.quads[0].channels[2].rx_pma, 2, BLOCK_JW_RX);
    first->set(CGA_ENUM_ANALOG_POWER, 1);
    // Mode 1 is written as 1 and mode 2 as 0, so the atom's value is translated and not copied.
    second->set(CGA_ENUM_ANALOG_POWER, 2);
    // A receiver PMA that terminates on its own ignores its buffer; one that does not takes the buffer's termination.
    const TEST_PIN pin = assembly.design.input_pin("serial");
    // The buffer's 3 differs from the 1 of a receiver that terminates on its own, so the result
    // tells which source was used, although both receivers read the same pin.
    pin.input_buffer->set(e(19), 3);
    first->set(b(452), true);
    second->set(b(452), false);
    assembly.design.connect(pin.signal, first, in(19));
    assembly.design.connect(pin.signal, second, in(19));
    assemble(DEV_FAMILY_QUILLON);
    EXPECT_EQ(setting(1934, 0), 1u);
    EXPECT_EQ(setting(1934, 1), 0u);
    EXPECT_EQ(assembly.setting(group_type(1188), 0, -1, BLOCK_JW_RX_PMA), 1u);
    EXPECT_EQ(assembly.setting(group_type(1188), 1, -1, BLOCK_JW_RX_PMA), 3u);
    EXPECT_EQ(assembly.setting(group_type(1188), 2, -1, BLOCK_JW_RX), 1u);

    // Only 1 and 2 have a translation above; 3 is refused and does not fall back to a default.
    first->set(CGA_ENUM_ANALOG_POWER, 3);
    assembly.finish();
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_QUILLON), "unknown analog power value for CGA_ENUM_ANALOG_POWER archgroup");
}

TEST_F(PmaUse, ATransmitterClockDividerTakesTheModeOfItsPma)
{
    constexpr BLOCK k_tx_clock_divider = block_type(239);
    assembly.add_group(group_type(1165), k_tx_clock_divider);
    // The type is registered under both blocks because the value can appear under the divider or
    // under the PMA it feeds.
    assembly.add_group(group_type(1165), BLOCK_JW_TX_PMA);
    const TEST_QUAD& quad = column.quads[0];
    CDB_ATOM_NODE* idle = atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, quad.channels[0].divider, 0, k_tx_clock_divider);
    CDB_ATOM_NODE* clocking = atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, quad.channels[1].divider, 1, k_tx_clock_divider);
    CDB_ATOM_NODE* feeding = atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, quad.channels[2].divider, 2, k_tx_clock_divider);
    CDB_ATOM_NODE* tx = atom(k_tx_pma_atom, quad.channels[2].tx_pma, 2, BLOCK_JW_TX_PMA);
    // A divider whose output 385 has no reader gets 2, while the one that drives a PMA from output
    // 398 gets 3.
    assembly.design.out(idle, out(385));
    assembly.design.connect(assembly.design.out(clocking, out(398)), assembly.design.add(k_tx_pma_atom, "far"), in(5));
    // Through output 667 the value shows up at the PMA: index 2 has 3 under BLOCK_JW_TX_PMA and
    // nothing under the divider's block.
    assembly.design.connect(assembly.design.out(feeding, out(667)), tx, in(5));
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(assembly.setting(group_type(1165), 0, -1, k_tx_clock_divider), 2u);
    EXPECT_EQ(assembly.setting(group_type(1165), 1, -1, k_tx_clock_divider), 3u);
    EXPECT_EQ(assembly.setting(group_type(1165), 2, -1, k_tx_clock_divider), std::nullopt);
    EXPECT_EQ(assembly.setting(group_type(1165), 2, -1, BLOCK_JW_TX_PMA), 3u);
}

} // namespace
