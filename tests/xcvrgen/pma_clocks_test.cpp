/*
 * Checks how clock connections turn into settings for transmitter and receiver PMAs. A divider or
 * a PLL is connected to a PMA's inputs, or a PMA's own clock output is routed onwards, and what is
 * written depends on where the source lies, on the counter it uses or on the type of routing
 * element. Quad 1 counts as above quad 0, so the quads in which the two ends are placed set the
 * direction. Further runs on the same design go through `reassemble`, which closes the run before
 * it.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr auto k_tx_pma_atom = CDB_ATOM_HSSI_TX_PMA_ENUM;
constexpr auto k_divider_atom = CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM;

class PmaClocks : public JwWriters {
protected:
    // All five inputs of a clock set of the transmitter, from one output of the divider: the set's last input alone
    // from `last`, when given, the others from `rest`.
    void drive_set(CDB_ATOM_NODE* tx, CDB_ATOM_OTERM* rest, CDB_ATOM_OTERM* last, int first, int second, int third)
    {
        for (int index = 0; index < 2; ++index) {
            assembly.design.connect(rest, tx, in(first), index);
            assembly.design.connect(rest, tx, in(second), index);
        }
        assembly.design.connect(last, tx, in(third));
    }
    void reassemble(DEV_FAMILY_ENUM family)
    {
        assembly.finish();
        assemble(family);
    }
};

TEST_F(PmaClocks, TheSerializerTakesTheClockOfItsOwnChannelOrOfAQuadBelow)
{
    assembly.add_group(group_type(1144), BLOCK_JW_TX_PMA);
    assembly.add_group(group_type(1145), BLOCK_JW_TX_PMA);
    const TEST_QUAD& upper = column.quads[1];
    CDB_ATOM_NODE* own = atom(k_tx_pma_atom, upper.channels[0].tx_pma, 0, BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* far = atom(k_tx_pma_atom, upper.channels[1].tx_pma, 1, BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* own_divider = atom(k_divider_atom, upper.channels[0].divider, 0, block_type(239));
    const uint32_t lower_divider = column.quads[0].channels[0].divider;
    // This divider sits in the quad below and on another channel than `far`; its location is
    // marked as a central one before the atom is put there.
    assembly.device.data(lower_divider).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, DEV_PHYS_IMPL_CENTRAL_ENHANCED);
    CDB_ATOM_NODE* central = atom(k_divider_atom, lower_divider, 1, block_type(240));
    drive_set(own, assembly.design.out(own_divider, out(667)), assembly.design.out(own_divider, out(394)), 689, 689,
              681);
    drive_set(far, assembly.design.out(central, out(667)), assembly.design.out(central, out(394)), 480, 479, 682);
    for (CDB_ATOM_NODE* tx : {own, far}) {
        tx->set(b(301), true);
        tx->set(b(422), false);
    }
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(1144, 0), 0u);
    EXPECT_EQ(setting(1144, 1), 5u); // the transmitter lies above the divider
    EXPECT_EQ(setting(1145, 0), std::nullopt);
    EXPECT_EQ(setting(1145, 1), std::nullopt);

    // Parameter 301 was on in the first run too and wrote nothing for type 1145, so it is 422 that
    // brings the 3.
    far->set(b(422), true);
    reassemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(1145, 1), 3u);
}

TEST_F(PmaClocks, APartlyConnectedClockSetIsAnError)
{
    assembly.add_group(group_type(1144), BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* tx = atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* divider = atom(k_divider_atom, column.quads[0].channels[0].divider, 0, block_type(239));
    // One input of the clock set is connected and the rest are left open, which is neither a full
    // set nor none.
    assembly.design.connect(assembly.design.out(divider, out(667)), tx, in(480));
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW),
                       "Illegal HSSI atom state: Found tx_pma with partially connected clock inputs");
}

TEST_F(PmaClocks, APclkBufferIsEnabledWhenTheRoutingUsesIt)
{
    assembly.add_group(group_type(1900), BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* buffered = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[0].channels[0].rx_pma, 0, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* direct = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[0].channels[1].rx_pma, 1, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* sink = assembly.design.add(CDB_ATOM_HSSI_RX_PCS_ENUM, "sink");
    // The element types differ by one: 559 counts as the buffer and gives 1, while 558 leaves the
    // setting unwritten rather than 0.
    assembly.design.route(assembly.design.connect(assembly.design.out(buffered, out(22)), sink, in(5)),
                          {{static_cast<CDB_RE_TYPE>(559)}});
    assembly.design.route(assembly.design.connect(assembly.design.out(direct, out(22)), sink, in(6)),
                          {{static_cast<CDB_RE_TYPE>(558)}});
    assemble(DEV_FAMILY_GALTOR);
    EXPECT_EQ(setting(1900, 0), 1u);
    EXPECT_EQ(setting(1900, 1), std::nullopt);
}

TEST_F(PmaClocks, AReceiverTakesTheLvdsClockOfThePllAboveOrBelow)
{
    // All five groups are registered with arch index 1 and must be read back with the same index.
    // Of types 2511 and 2512 just one is written for this placement, and likewise of 2515 and
    // 2516.
    for (const int type : {2507, 2511, 2512, 2515, 2516})
        assembly.add_group(group_type(type), BLOCK_JW_RX_PMA, 1);
    // Channel 1 of the upper quad, with a PLL in the lower quad: the PLL lies below.
    CDB_ATOM_NODE* rx = atom(CDB_ATOM_HSSI_RX_PMA_ENUM, column.quads[1].channels[1].rx_pma, 0, BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_CLX_PLL_ENUM, "pll");
    TEST_NETLIST::place(pll, column.quads[0].cmu);
    assembly.design.connect(assembly.design.out(pll, out(4140)), rx, in(785));
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(assembly.setting(group_type(2507), 0, 1), 1u);
    EXPECT_EQ(assembly.setting(group_type(2511), 0, 1), std::nullopt);
    EXPECT_EQ(assembly.setting(group_type(2512), 0, 1), 1u);
    EXPECT_EQ(assembly.setting(group_type(2515), 0, 1), 1u); // the arch index equals the channel number
    EXPECT_EQ(assembly.setting(group_type(2516), 0, 1), std::nullopt);
}

TEST_F(PmaClocks, ATransmittersFastClockMustComeFromTheFirstCounter)
{
    assembly.add_group(group_type(2508), BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* tx = atom(k_tx_pma_atom, column.quads[0].channels[0].tx_pma, 0, BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_CLX_PLL_ENUM, "pll");
    TEST_NETLIST::place(pll, column.quads[1].cmu);
    assembly.design.connect(assembly.design.out(pll, out(22), 1), tx, in(3010));
    // Clock 1 goes out through the PLL's counter 1 unless the PLL maps it to another; FCLK needs the counter of
    // number 11.
    EXPECT_ASMJW_ERROR(assemble(DEV_FAMILY_WJW),
                       "This is bad netlist.  FCLK must be connected to the physical C1 counter output on the MPLL.");
    {
        // The switch holds only inside these braces. Were it still on for the last run, that run
        // would pass without a correct counter.
        SCOPED_SWITCH allow("asmjw_icdr_allow_bad_pll_to_hssi_netlists");
        reassemble(DEV_FAMILY_WJW);
        EXPECT_EQ(setting(2508, 0), 0u); // the PLL lies above
    }
    // Entry 1 of the list belongs to clock 1, the one connected above, so that clock now uses
    // counter 11 and passes without the switch.
    pll->set(CGA_ENUM_VEC_PLL_OUTPUT_COUNTERS, std::vector<int>{0, 11});
    reassemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(2508, 0), 0u);
}

} // namespace
