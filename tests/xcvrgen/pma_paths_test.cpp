/*
 * Checks settings that depend on what a PMA or a clock divider is connected to: a core PLL, the
 * PCS, the core or a pin. The tests on ports enter in the model which port belongs to an arch
 * group and route the connection through an element of a chosen type, by which the PCS is told
 * from the core. Others copy PLL counters or check parameters that exclude each other. Connections
 * stay in the design from one `reassemble` to the next, so runs that need a bare port come before
 * those that add a route.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr auto k_rx_pma_atom = CDB_ATOM_HSSI_RX_PMA_ENUM;
constexpr auto k_rx_pcs_atom = CDB_ATOM_HSSI_RX_PCS_ENUM;

constexpr CDB_RE_TYPE re(int type)
{
    return static_cast<CDB_RE_TYPE>(type);
}

class PmaPaths : public JwWriters {
protected:
    CDB_ATOM_NODE* receiver(size_t channel)
    {
        return atom(k_rx_pma_atom, column.quads[0].channels[channel].rx_pma, static_cast<long>(channel),
                    BLOCK_JW_RX_PMA);
    }
    // A sink of the output through one routing element of the type.
    void route_to(CDB_ATOM_OTERM* source, CDB_RE_TYPE type)
    {
        // A new sink for each call leaves its input 5 free, so one output can be given several
        // routes by calling this repeatedly. The running number keeps the names apart.
        CDB_ATOM_NODE* sink = assembly.design.add(CDB_ATOM_HSSI_TX_PCS_ENUM, "sink" + std::to_string(++m_sinks));
        assembly.design.route(assembly.design.connect(source, sink, in(5)), {{type}});
    }
    void reassemble(DEV_FAMILY_ENUM family)
    {
        assembly.finish();
        assemble(family);
    }

private:
    int m_sinks = 0;
};

TEST_F(PmaPaths, CountersAreCopiedFromTheCorePllByItsDpaDivider)
{
    struct CASE {
        int m;
        uint32_t written[3]; // 2520, 2521, 2523
    };
    // The divider is 4. 20 / 4 = 5 is split as 3 and 2 over types 2520 and 2521, 8 / 4 = 2 as 1
    // and 1, and 4 / 4 = 1 is written as zeros throughout.
    const CASE cases[] = {{20, {3, 2, 2}}, {8, {1, 1, 1}}, {4, {0, 0, 0}}};
    for (const int type : {2520, 2521, 2522, 2523})
        assembly.add_group(group_type(type), BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* rx = receiver(0);
    CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_CLX_PLL_ENUM, "core_pll");
    assembly.design.connect(assembly.design.out(pll, out(4139)), rx, in(678));
    pll->set(CGA_INT_PLL_DPA_DIVIDER, 4);
    // All 24 presets are 8, so type 2522 gives 8 / 4 = 2 whichever counter is read, and M has no
    // effect on it.
    pll->set(static_cast<CGA_INT_VEC_DATA_ENUM>(CGA_INT_VEC_PLL_COUNTER_INITIALS), std::vector<int>(24, 8));
    for (const CASE& c : cases) {
        pll->set(CGA_INT_M, c.m);
        reassemble(DEV_FAMILY_WJW);
        EXPECT_EQ(setting(2520, 0), c.written[0]) << c.m;
        EXPECT_EQ(setting(2521, 0), c.written[1]) << c.m;
        EXPECT_EQ(setting(2522, 0), 2u) << c.m; // the preset over the divider
        EXPECT_EQ(setting(2523, 0), c.written[2]) << c.m;
    }
    // 22 / 4 leaves a remainder of 2, which is refused rather than rounded.
    pll->set(CGA_INT_M, 22);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_WJW), "The PLL connected to HSSI must have an M counter value that is "
                                                   "evenly divisible by the dpa_divider value");
}

TEST_F(PmaPaths, WithoutACorePllOrItsDividerThereIsNothingToCopy)
{
    assembly.add_group(group_type(2521), BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* rx = receiver(0);
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(2521, 0), std::nullopt);

    // A divider of 0 would divide by zero.
    CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_CLX_PLL_ENUM, "core_pll");
    assembly.design.connect(assembly.design.out(pll, out(4139)), rx, in(678));
    pll->set(CGA_INT_M, 20);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_WJW), "The PLL connected to HSSI must have a dpa_divider value above 0");

    // The PLL must drive the input from its DPA clock.
    CDB_ATOM_NODE* other = receiver(1);
    assembly.design.connect(assembly.design.out(pll, out(4140)), other, in(678));
    // With the divider set, the first receiver is valid (20 / 4 = 5), so the error can only come
    // from the second one, whose input is driven by output 4140 instead of 4139.
    pll->set(CGA_INT_PLL_DPA_DIVIDER, 4);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_WJW), "pll_oterm->get_port_type() == pll_oport");
}

TEST_F(PmaPaths, ReverseLoopbacksAreWrittenOnlyWhenOn)
{
    for (const int type : {2485, 2498})
        assembly.add_group(group_type(type), BLOCK_JW_RX_PMA);
    CDB_ATOM_NODE* idle = receiver(0);
    CDB_ATOM_NODE* clocked = receiver(1);
    idle->set(b(464), false);
    idle->set(b(463), false);
    clocked->set(b(464), false);
    clocked->set(b(463), true);
    assemble(DEV_FAMILY_WJW);
    // The two off states differ: type 2485 is left unwritten, while type 2498 writes an explicit
    // 0.
    EXPECT_EQ(setting(2485, 0), std::nullopt);
    EXPECT_EQ(setting(2498, 0), 0u);
    EXPECT_EQ(setting(2485, 1), 1u);
    EXPECT_EQ(setting(2498, 1), 1u);

    // Reverse loopback data needs its output to reach a transmitter.
    idle->set(b(464), true);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_WJW),
                       "if send_reverse_serial_loopback_data == true then DB_REVERSE_LPBK_OUT must be connected!");
    // Without this reset the missing output of `idle` could be reported again. `clocked` has no
    // output connected either, yet the clash of its two parameters is what is reported.
    idle->set(b(464), false);
    clocked->set(b(464), true);
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_WJW), "send_reverse_serial_loopback_data and "
                                                   "send_reverse_serial_loopback_recovered_clk can't both by true!");
}

TEST_F(PmaPaths, AnInputFromThePcsIsToldByTheRoutingThatDrivesIt)
{
    constexpr int k_undriven = 1833, k_bypassable = 1834, k_plain = 1835, k_unmapped = 1836;
    for (const int type : {k_undriven, k_bypassable, k_plain, k_unmapped})
        assembly.add_group(group_type(type), BLOCK_JW_TX_PMA);
    // The writer finds the input port of a group through this map. k_unmapped gets no entry, so no
    // port is known and nothing is written.
    model.input_ports[group_type(k_undriven)] = {in(674), 0};
    model.input_ports[group_type(k_bypassable)] = {in(488), 0};
    model.input_ports[group_type(k_plain)] = {in(500), 0};
    CDB_ATOM_NODE* tx = atom(CDB_ATOM_HSSI_TX_PMA_ENUM, column.quads[0].channels[0].tx_pma, 0, BLOCK_JW_TX_PMA);
    CDB_ATOM_NODE* core = assembly.design.add(CDB_ATOM_HSSI_RX_PCS_ENUM, "core");
    assembly.design.route(assembly.design.connect(assembly.design.out(core, out(5)), tx, in(488)), {{re(1459)}});
    assembly.design.route(assembly.design.connect(assembly.design.out(core, out(6)), tx, in(500)), {{re(1458)}});
    tx->set(b(371), false);
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(k_undriven, 0), 1u);
    EXPECT_EQ(setting(k_bypassable, 0), 1u); // not in PMA-direct mode
    EXPECT_EQ(setting(k_plain, 0), 1u);
    EXPECT_EQ(setting(k_unmapped, 0), std::nullopt);

    // The routing is unchanged, so the step from 1 to 0 comes from this flag alone.
    tx->set(b(371), true);
    reassemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(k_bypassable, 0), 0u);
}

TEST_F(PmaPaths, AnOutputThatMayNotFeedThePcsIsWrittenOne)
{
    assembly.add_group(group_type(1842), BLOCK_JW_RX_PMA);
    model.output_ports[group_type(1842)] = {out(672), 0};
    receiver(0); // without the output
    CDB_ATOM_NODE* to_core = receiver(1);
    // In the first run this receiver has no output yet and raises no error; the route through type
    // 1458 added below is what makes the second run fail.
    CDB_ATOM_NODE* to_pcs = receiver(2);
    route_to(assembly.design.out(to_core, out(672)), re(1459));
    assemble(DEV_FAMILY_CLXIV);
    EXPECT_EQ(setting(1842, 0), 1u);
    EXPECT_EQ(setting(1842, 1), 1u);

    route_to(assembly.design.out(to_pcs, out(672)), re(1458));
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_CLXIV), "no_fanout || !fanout_to_pcs");
}

TEST_F(PmaPaths, SignalDetectGoesToTheCoreWhenThePcsCannotUseIt)
{
    assembly.add_group(group_type(1843), BLOCK_JW_RX_PMA);
    model.output_ports[group_type(1843)] = {out(208), 0};
    CDB_ATOM_NODE* rx = receiver(0);
    CDB_ATOM_NODE* pcs = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    assembly.design.route(assembly.design.connect(assembly.design.out(rx, out(208)), pcs, in(5)), {{re(1457)}});
    struct CASE {
        int protocol_hint;
        bool forced;
        bool pcs_uses_it;
        uint32_t written;
    };
    // The PCS's own signal-detect output is connected from the third case on.
    const CASE cases[] = {{3, true, false, 1}, {0, false, false, 0}, {0, true, true, 0}, {0, false, true, 1}};
    // Hint 3 gives 1 even with detection forced. With hint 0, a 1 needs both detection not forced
    // and the PCS's output in use. The order of the rows matters, because a connection made in one
    // run is not removed for the next.
    for (const CASE& c : cases) {
        pcs->set(CGA_ENUM_PROTOCOL_HINT, c.protocol_hint);
        rx->set(CGA_BOOL_FORCE_SIGNAL_DETECT, c.forced);
        // The lookup keeps the fourth row from connecting the output a second time.
        if (c.pcs_uses_it && !pcs->get_output_term_by_type(out(208)))
            assembly.design.connect(assembly.design.out(pcs, out(208)), assembly.design.add(k_rx_pcs_atom, "user"),
                                    in(5));
        reassemble(DEV_FAMILY_CLXIV);
        EXPECT_EQ(setting(1843, 0), c.written) << c.protocol_hint << c.forced << c.pcs_uses_it;
    }
}

TEST_F(PmaPaths, TheLockupOverrideOfThePinKeepsSignalDetectOnThePcs)
{
    assembly.add_group(group_type(1843), BLOCK_JW_RX_PMA);
    model.output_ports[group_type(1843)] = {out(208), 0};
    CDB_ATOM_NODE* rx = receiver(0);
    CDB_ATOM_NODE* pcs = atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 0, BLOCK_JW_RX_PCS);
    assembly.design.route(assembly.design.connect(assembly.design.out(rx, out(208)), pcs, in(5)), {{re(1457)}});
    pcs->set(CGA_ENUM_PROTOCOL_HINT, 0);
    // Hint 0 with detection forced gives 0, as in the test above, which leaves the 1 of the second
    // run to the assignment alone.
    rx->set(CGA_BOOL_FORCE_SIGNAL_DETECT, true);
    const TEST_PIN pin = assembly.design.input_pin("serial");
    assembly.design.connect(pin.signal, rx, in(19));
    assemble(DEV_FAMILY_GALTOR);
    EXPECT_EQ(setting(1843, 0), 0u);

    // The assignment names the pin and not the receiver, so it takes effect through the connection
    // from `serial` to the receiver's input 19.
    assembly.compile.cap()->assign({ACF_OBRELIIJW_RX_CDR_LOCKUP_FIX_OVERRIDE, "on", "serial"});
    reassemble(DEV_FAMILY_GALTOR);
    EXPECT_EQ(setting(1843, 0), 1u);
}

TEST_F(PmaPaths, TheParallelClockFeedsThePcsUnlessItReachesTheCore)
{
    constexpr BLOCK k_tx_clock_divider = block_type(240);
    assembly.add_group(group_type(1852), k_tx_clock_divider);
    model.output_ports[group_type(1852)] = {out(385), 0};
    std::vector<CDB_ATOM_NODE*> dividers;
    // The fourth divider has no output in the first run; its two conflicting routes are added only
    // before the last one.
    for (size_t channel = 0; channel < 4; ++channel)
        dividers.push_back(atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, column.quads[0].channels[channel].divider,
                                static_cast<long>(channel), k_tx_clock_divider));
    // Nothing reaches the core: without fan-out, or only through lines of neither side.
    assembly.design.out(dividers[0], out(385));
    route_to(assembly.design.out(dividers[1], out(385)), re(476));
    route_to(assembly.design.out(dividers[1], out(385)), re(1464));
    route_to(assembly.design.out(dividers[2], out(385)), re(1459));
    assemble(DEV_FAMILY_WJW);
    EXPECT_EQ(setting(1852, 0), 1u);
    EXPECT_EQ(setting(1852, 1), 1u);
    EXPECT_EQ(setting(1852, 2), 0u);

    // Both the PCS and the core: no answer.
    route_to(assembly.design.out(dividers[3], out(385)), re(1459));
    route_to(assembly.design.out(dividers[3], out(385)), re(1461));
    // Element 1459 stands for the core and 1461 for the PCS. With both true the exclusive or is
    // false and the check fails.
    EXPECT_ASMJW_ERROR(reassemble(DEV_FAMILY_WJW), "to_pcs^to_core");
}

} // namespace
