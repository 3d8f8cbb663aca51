/*
 * Builds small netlists of transceiver atoms and checks the text that the report shows for them. A
 * test creates a fixture for a device family, adds atoms, sets their attributes and connects their
 * ports, then either asks the fixture for a whole panel or calls a single formatter or column
 * getter on one atom. The families set on the compile decide whether a panel exists at all, so
 * several tests change them before asking. Panels are requested again after later edits to the
 * design, which makes the order of edits and checks matter. Missing or impossible settings are
 * expected to raise an internal error that quotes the failed condition.
 */
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/transceivers/rpt_collector_util.h"
#include "platform/ids/dev_oct_impedance_matching.h"
#include "platform/project/logdb_database.h"
#include "reportgen/report_fixture.h"
#include "support/base/test_support.h"

namespace {

using UTIL = RPT_COLLECTOR_UTIL;

// The text starts as "stale" so that a formatter which writes nothing is caught: the leftover word
// would not match the expected value.
std::string text_of(UTIL::FORMATTER* formatter, const CDB_ATOM_NODE* atom)
{
    std::string text = "stale";
    formatter(atom, text);
    return text;
}

// Runs the getters in order on one atom, all appending to the same two rows. A getter may add
// nothing for an atom it does not apply to, but the number of cells and titles must agree at the
// end.
TEXT_ROW cells_of(std::initializer_list<UTIL::GETTER*> getters, const CDB_ATOM_NODE* atom)
{
    TEXT_ROW cells, titles;
    for (UTIL::GETTER* getter : getters)
        getter(atom, cells, titles);
    EXPECT_EQ(cells.size(), titles.size());
    return cells;
}

TEST(Transceivers, FirstGenerationPanels)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    CDB_ATOM_NODE* rx = f.design.add(CDB_ATOM_DKN_CDR_RX_ENUM, "rx");
    // The rate is two bits per clock period: with the period in picoseconds, 2,000,000 / 640 =
    // 3125 Mbps.
    rx->set(CGA_UINT_SERIAL_CLOCK_PERIOD, 640);
    rx->set(CGA_INT_SIGNAL_LOSS_THRESHOLD, 290);
    // The receiver is already in the design, but the internal family is still the base one, so
    // there is no panel. Changing the families alone makes it appear.
    EXPECT_EQ(f.panel(RPT_PANEL_HALVERNJW_RX_SUMMARY), nullptr);
    f.compile.set_families(DEV_FAMILY_DASKIN, DEV_FAMILY_HALVERNJW, DEV_FAMILY_HALVERNJW);
    EXPECT_EQ(value_of(f.panel(RPT_PANEL_HALVERNJW_RX_SUMMARY), "rx"), "3125 Mbps");

    CDB_ATOM_OTERM* xgm = f.design.out(f.design.add(CDB_ATOM_DKN_CDR_XGM_ENUM, "xgm"), DB_DATA_OUT);
    CDB_ATOM_OTERM* logic = f.design.out(f.design.lut("logic"));
    f.design.connect(logic, rx, DB_DATA_IN);
    f.design.connect(xgm, rx, DB_XGM_IN);
    // The threshold was set to 290, so the panel translates the setting instead of printing the
    // number.
    EXPECT_EQ(value_of(f.panel(RPT_PANEL_HALVERNJW_RX), RDB_TBLE_HDR_SIGNAL_LOSS_THRESHOLD), "700mV");

    CDB_ATOM_NODE* tx = f.design.add(CDB_ATOM_DKN_CDR_TX_ENUM, "tx");
    CDB_ATOM_NODE* pin = f.design.add(CDB_ATOM_DKN_IO_ENUM, "pin");
    tx->set(CGA_INT_VOD, 450);
    pin->set(CGA_ENUM_OCT_TYPE, 30);
    f.design.connect(f.design.out(tx, DB_DATA_OUT), pin, DB_DATA_IN);
    f.design.connect(logic, tx, DB_FAST_PLL_CLOCK);
    // The XGM input is first driven by plain logic on purpose, to fail the check on the kind of
    // its source. Connecting the xgm atom to the same port further down takes the place of this
    // driver, and the panel can then be built.
    f.design.connect(logic, tx, DB_XGM_IN);
    EXPECT_INTERNAL_ERROR(f.panel(RPT_PANEL_HALVERNJW_TX), "RPT", "source != 0 && source->is_cdr_xgm()");
    f.design.connect(xgm, tx, DB_XGM_IN);
    EXPECT_EQ(value_of(f.panel(RPT_PANEL_HALVERNJW_TX), RDB_TBLE_HDR_OUTPUT_BUFFER_DIFFERENTIAL_VOLTAGE), "400mV");
}

TEST(Transceivers, FirstGenerationReceiverSettings)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    f.compile.set_families(DEV_FAMILY_DASKIN, DEV_FAMILY_HALVERNJW, DEV_FAMILY_HALVERNJW);
    CDB_ATOM_OTERM* xgm = f.design.out(f.design.add(CDB_ATOM_DKN_CDR_XGM_ENUM, "xgm"), DB_DATA_OUT);
    // One receiver per column of the panel. The mode is written to both the rate match mode and
    // the synchronization mode, so the two rows can be compared for the same number.
    struct RECEIVER {
        const char* name;
        int termination;
        bool run_length, rate_match, coded;
        int mode, width, equalizer, bandwidth;
    };
    // Receiver b keeps its run length and rate match features off while their values are still
    // set, which shows that the switches win over the values. The termination of c is a known
    // constant plus 7, a value that has no text of its own.
    const RECEIVER k_receivers[] = {
        {"a", DEV_OCT_IMPEDANCE_MATCHING_100_OHMS, true, true, false, 0, 20, 25, 3},
        {"b", DEV_OCT_IMPEDANCE_MATCHING_OFF, false, false, true, 1, 16, -15, 9},
        {"c", DEV_OCT_IMPEDANCE_MATCHING_120_OHMS + 7, false, true, false, 2, 16, 0, 4},
    };
    for (const RECEIVER& r : k_receivers) {
        CDB_ATOM_NODE* rx = f.design.add(CDB_ATOM_DKN_CDR_RX_ENUM, r.name);
        CDB_ATOM_NODE* io = f.design.add(CDB_ATOM_DKN_IO_ENUM, std::string(r.name) + "_io");
        io->set(CGA_ENUM_OCT_TYPE, r.termination);
        f.design.connect(f.design.out(io), rx, DB_DATA_IN);
        f.design.connect(xgm, rx, DB_XGM_IN);
        rx->set(CGA_BOOL_RUN_LENGTH_ENABLE, r.run_length);
        rx->set(CGA_UINT_RUN_LENGTH, 40u);
        rx->set(CGA_BOOL_RATE_MATCH_FIFO_MODE, r.rate_match);
        rx->set(CGA_INT_RATE_MATCH_MODE, r.mode);
        rx->set(CGA_INT_SYNCHRONIZATION_MODE, r.mode);
        rx->set(CGA_BOOL_USE_8B10B_MODE, r.coded);
        rx->set(CGA_UINT_DATA_WIDTH, static_cast<std::uint32_t>(r.width));
        rx->set(CGA_INT_EQUALIZER_SETTING, r.equalizer);
        rx->set(CGA_INT_RX_PLL_BANDWIDTH, r.bandwidth);
    }
    // Fetched once, after all receivers are in place; the cells of a row follow the order in which
    // the receivers were added.
    const RDB_OBJECT* table = f.panel(RPT_PANEL_HALVERNJW_RX);
    const auto row = [&](const char* header) { return values_of(table, header); };
    EXPECT_EQ(rows_of(table).size(), 20u);
    EXPECT_EQ(row(RDB_TBLE_HDR_RUN_LENGTH), (TEXT_ROW{"40", "-", "-"}));
    // Mode 0 reads as generic for rate matching but as none for synchronization. Receiver b has
    // mode 1, yet its rate match cell reads none because the FIFO is off.
    EXPECT_EQ(row(RDB_TBLE_HDR_RATE_MATCH_FIFO_MODE),
              (TEXT_ROW{RDB_DKN_CDR_MODE_GENERIC, RDB_DKN_CDR_MODE_NONE, RDB_DKN_CDR_MODE_XAUI}));
    EXPECT_EQ(row(RDB_TBLE_HDR_SYNCH_MODE),
              (TEXT_ROW{RDB_DKN_CDR_MODE_NONE, RDB_DKN_CDR_MODE_GIGE, RDB_DKN_CDR_MODE_XAUI}));
    EXPECT_EQ(row(RDB_TBLE_HDR_ON_CHIP_TERMINATION_RESISTANCE), (TEXT_ROW{RDB_100_OHMS, "Off", "Unknown"}));
    // Matches a division by ten that drops the fraction towards zero: 25 gives 2 and -15 gives -1,
    // not -2.
    EXPECT_EQ(row(RDB_TBLE_HDR_ON_CHIP_EQUALIZER), (TEXT_ROW{"2", "-1", "0"}));
    // Width 20 gives 10 and width 16 gives 8, half the width. Receiver b also has width 16, but
    // 8b/10b coding turns its 8 bits into 10.
    EXPECT_EQ(row(RDB_DESERIALIZATION_FACTOR), (TEXT_ROW{"10", "10", "8"}));
    EXPECT_EQ(row(RDB_USE_8B_10B_MODE), (TEXT_ROW{RDB_NO, RDB_YES, RDB_NO}));
    // Bandwidth 9 has no text and shows "Not Found" without stopping the report.
    EXPECT_EQ(row(RDB_RX_PLL_BANDWIDTH_SETTING), (TEXT_ROW{RDB_MEDIUM, "Not Found", RDB_HIGH}));
}

TEST(Transceivers, FirstGenerationTransmitterSettings)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    f.compile.set_families(DEV_FAMILY_DASKIN, DEV_FAMILY_HALVERNJW, DEV_FAMILY_HALVERNJW);
    CDB_ATOM_OTERM* xgm = f.design.out(f.design.add(CDB_ATOM_DKN_CDR_XGM_ENUM, "xgm"), DB_DATA_OUT);
    CDB_ATOM_OTERM* clock = f.design.out(f.design.lut("clock"));
    // One transmitter per column of the panel. The last member has a default, so just the row that
    // provides its voltage as a signal needs to name it.
    struct TRANSMITTER {
        const char* name;
        int termination, protocol, drive, pre_emphasis, width;
        bool voltage_as_signal = false;
    };
    // Transmitter b has its termination off, which makes both voltage and pre-emphasis depend on
    // the external one, whatever drive and pre-emphasis are set. Transmitter c takes its voltage
    // from a signal, but its pre-emphasis is still shown from the setting.
    const TRANSMITTER k_transmitters[] = {
        {"a", DEV_OCT_IMPEDANCE_MATCHING_100_OHMS, 1, 450, 12, 10},
        {"b", DEV_OCT_IMPEDANCE_MATCHING_OFF, 0, 400, 12, 32},
        {"c", DEV_OCT_IMPEDANCE_MATCHING_150_OHMS + 5, 2, 400, 7, 8, true},
    };
    for (const TRANSMITTER& t : k_transmitters) {
        CDB_ATOM_NODE* tx = f.design.add(CDB_ATOM_DKN_CDR_TX_ENUM, t.name);
        CDB_ATOM_NODE* pin = f.design.add(CDB_ATOM_DKN_IO_ENUM, std::string(t.name) + "_pin");
        pin->set(CGA_ENUM_OCT_TYPE, t.termination);
        f.design.connect(f.design.out(tx, DB_DATA_OUT), pin, DB_DATA_IN);
        f.design.connect(clock, tx, DB_FAST_PLL_CLOCK);
        f.design.connect(xgm, tx, DB_XGM_IN);
        tx->set(CGA_INT_TRANSMIT_PROTOCOL, t.protocol);
        tx->set(CGA_INT_VOD, t.drive);
        tx->set(CGA_INT_PRE_EMPHASIS, t.pre_emphasis);
        tx->set(CGA_UINT_DATA_WIDTH, static_cast<std::uint32_t>(t.width));
        tx->set(CGA_BOOL_USE_VOD_SIGNAL, t.voltage_as_signal);
    }
    const RDB_OBJECT* table = f.panel(RPT_PANEL_HALVERNJW_TX);
    const auto row = [&](const char* header) { return values_of(table, header); };
    EXPECT_EQ(row(RDB_TBLE_HDR_TRANSMIT_PROTOCOL),
              (TEXT_ROW{RDB_DKN_CDR_MODE_GIGE, RDB_DKN_CDR_MODE_OTHER, RDB_DKN_CDR_MODE_XAUI}));
    EXPECT_EQ(row(RDB_TBLE_HDR_ON_CHIP_TERMINATION_RESISTANCE), (TEXT_ROW{RDB_100_OHMS, "Off", "Unknown"}));
    EXPECT_EQ(row(RDB_TBLE_HDR_OUTPUT_BUFFER_DIFFERENTIAL_VOLTAGE),
              (TEXT_ROW{"400mV", RDB_DEPENDS_ON_EXTERNAL_TERMINATION, RDB_DKN_CDR_PROVIDE_AS_SIGNAL}));
    EXPECT_EQ(row(RDB_TBLE_HDR_OUTPUT_BUFFER_PRE_EMPHASIS), (TEXT_ROW{"2", RDB_DEPENDS_ON_EXTERNAL_TERMINATION, "1"}));
    // Widths 10 and 8 are shown unchanged, while width 32 is reduced to a factor of 8.
    EXPECT_EQ(row(RDB_SERIALIZATION_FACTOR), (TEXT_ROW{"10", "8", "8"}));

    // Its output drives a receiver and not an I/O pin, so there is no pin to read a termination
    // from. This comes last because the atom stays in the design and makes the whole panel fail,
    // not just its own column.
    CDB_ATOM_NODE* unconnected = f.design.add(CDB_ATOM_DKN_CDR_TX_ENUM, "unconnected");
    f.design.connect(clock, unconnected, DB_FAST_PLL_CLOCK);
    f.design.connect(f.design.out(unconnected, DB_DATA_OUT), f.design.add(CDB_ATOM_DKN_CDR_RX_ENUM, "rx"), DB_DATA_IN);
    EXPECT_INTERNAL_ERROR(f.panel(RPT_PANEL_HALVERNJW_TX), "RPT", "termination != \"\"");
}

TEST(Transceivers, FirstGenerationTransmittersTakeTheirRateFromAPll)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_DKN_PLL_ENUM, "pll");
    // A period of 20000 ps is 50 MHz; times 25 and divided by 1 that is 1250 MHz, and at two bits
    // per period 2500 Mbps.
    pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(20000));
    pll->set(CGA_INT_VEC_PLL_MULTIPLY_BY, {25});
    pll->set(CGA_INT_VEC_PLL_DIVIDE_BY, {1});
    CDB_ATOM_NODE* from_pll = f.design.add(CDB_ATOM_DKN_CDR_TX_ENUM, "tx_pll");
    CDB_ATOM_NODE* from_logic = f.design.add(CDB_ATOM_DKN_CDR_TX_ENUM, "tx_logic");
    // The panel needs the right base family and the right internal family together; the middle
    // entry has the internal one alone and gets no panel. The entry with a panel must stay last,
    // because the checks after the loop run with the families it leaves behind.
    const struct {
        DEV_FAMILY_ENUM base, internal;
        bool has_panel;
    } k_families[] = {
        {DEV_FAMILY_DASKIN, DEV_FAMILY_DASKIN, false},
        {DEV_FAMILY_LOWBECK, DEV_FAMILY_HALVERNJW, false},
        {DEV_FAMILY_DASKIN, DEV_FAMILY_HALVERNJW, true},
    };
    for (const auto& families : k_families) {
        f.compile.set_families(families.base, families.internal, families.internal);
        // Neither transmitter has a clock yet, so building the panel fails on the missing input.
        // The error shows that the panel applies to these families, and it depends on the clocks
        // being connected after this loop.
        if (families.has_panel)
            EXPECT_INTERNAL_ERROR(f.panel(RPT_PANEL_HALVERNJW_TX_SUMMARY), "RPT", "iterm != 0");
        else
            EXPECT_EQ(f.panel(RPT_PANEL_HALVERNJW_TX_SUMMARY), nullptr) << families.base << "/" << families.internal;
    }

    f.design.connect(f.design.out(pll, DB_OPORT_CLOCK_OUT), from_pll, DB_FAST_PLL_CLOCK);
    // A transmitter clocked by logic has no PLL to take a rate from; its row stays in the table
    // with a blank rate.
    f.design.connect(f.design.out(f.design.lut("logic")), from_logic, DB_FAST_PLL_CLOCK);
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_HALVERNJW_TX_SUMMARY)),
              (TEXT_ROWS{{"tx_pll", "2500 Mbps", "Unassigned"}, {"tx_logic", "", "Unassigned"}}));
}

// A component row when the component changes, an interface row when either changes, and a row for each cell.
TEST(Transceivers, ReconfigurationOutlinesComponentsInterfacesAndCells)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    // The panel reads its entries from the log database, which is reached through static calls and
    // must be loaded before entries are added. While it holds none, there is no panel.
    LOGDB_DATABASE::initialize("reconfiguration", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    EXPECT_EQ(f.panel(RPT_PANEL_HSSI_RECONFIG), nullptr);
    // The fields are the component's number and name, the interface, its type, the kind of cell
    // and the cell. The first entry yields a cell row with no headings. The third repeats the
    // component and interface of the second and adds one cell row. The fourth has a new component,
    // so its interface row is written again although the interface has not changed.
    const std::vector<std::string> k_entries[] = {
        {"", "", "", "type0", "tx", "cell0"},
        {"1", "reconfig_a", "if", "type1", "tx", "cell1"},
        {"1", "reconfig_a", "if", "type1", "rx", "cell2"},
        {"2", "reconfig_b", "if", "type1", "rx", "cell3"},
    };
    for (const std::vector<std::string>& entry : k_entries)
        LOGDB_DATABASE::get_database()->add_entry(LOGDB_TRANSCEIVER_RECONFIGURATION, entry);
    const std::string interface = std::string("    -- ") + RDB_HSSI_RECONFIG_INTERFACE + " if";
    const std::string cell = std::string("         -- ") + RDB_HSSI_RECONFIG_CELL;
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_HSSI_RECONFIG)), (TEXT_ROWS{{cell, "tx", "cell0"},
                                                                         {"reconfig_a", "", ""},
                                                                         {interface, "type1", ""},
                                                                         {cell, "tx", "cell1"},
                                                                         {cell, "rx", "cell2"},
                                                                         {"reconfig_b", "", ""},
                                                                         {interface, "type1", ""},
                                                                         {cell, "rx", "cell3"}}));
    // The database is shared by the whole process, so it is unloaded here to keep these entries
    // out of later tests.
    LOGDB_DATABASE::unload_database();
}

TEST(Transceivers, SecondGenerationPanels)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    f.compile.set_families(DEV_FAMILY_LOWBECK, DEV_FAMILY_HALVERNIIJW, DEV_FAMILY_HALVERNIIJW);
    CDB_ATOM_OTERM* cmu = f.design.out(f.design.add(CDB_ATOM_HALVERNIIJW_CMU_ENUM, "cmu"), DB_DATA_OUT);
    CDB_ATOM_NODE* buffer = f.design.clock_buffer("buffer", f.design.out(f.design.lut("clock")));
    // First driven by the cmu atom, then tied to a constant. The clock panel names this buffer
    // itself as the source, whereas for the other buffer it names the logic cell driving it.
    CDB_ATOM_NODE* tied = f.design.clock_buffer("tied", cmu);
    f.design.tie(false, tied, DB_IN_CLOCK);
    // Connects the inputs common to receivers and transmitters and returns the atom, so that a
    // caller can set more attributes on it.
    const auto add_channel = [&](CDB_ATOM_TYPE type, const char* name, CDB_ATOM_NODE* clock) {
        CDB_ATOM_NODE* channel = f.design.add(type, name);
        f.design.connect(cmu, channel, DB_CMU_IN);
        f.design.connect(f.design.out(clock), channel, DB_CORE_CLOCK);
        return channel;
    };
    CDB_ATOM_NODE* rx = add_channel(CDB_ATOM_HALVERNIIJW_HSSI_RX_ENUM, "rx", buffer);
    add_channel(CDB_ATOM_HALVERNIIJW_HSSI_TX_ENUM, "tx0", buffer)->set(CGA_BOOL_ENABLE_SYMBOL_SWAP, true);
    add_channel(CDB_ATOM_HALVERNIIJW_HSSI_TX_ENUM, "tx1", tied);
    // Control A is left unset; B, C and D at 7 together with V at 5 give the equalizer setting 9
    // checked below.
    for (const auto control : {CGA_UINT_EQUALIZER_CTRL_B, CGA_UINT_EQUALIZER_CTRL_C, CGA_UINT_EQUALIZER_CTRL_D})
        rx->set(control, 7);
    rx->set(CGA_UINT_EQUALIZER_CTRL_V, 5);
    rx->set(CGA_UINT_SERIAL_CLOCK_PERIOD, 800);
    rx->set(CGA_UINT_DESERIALIZATION_FACTOR, 20);

    const RDB_OBJECT* receivers = f.panel(RPT_PANEL_HALVERNIIJW_RX);
    EXPECT_EQ(rows_of(receivers).size(), 33u);
    EXPECT_EQ(value_of(receivers, RDB_TBLE_HDR_EQUALIZER_CTRL), "9");
    EXPECT_EQ(value_of(receivers, RDB_TBLE_HDR_DATARATE), "2500 Mbps");
    // The data rate divided by the deserialization factor: 2500 / 20 = 125 MHz.
    EXPECT_EQ(value_of(receivers, "Core clock frequency"), "125 MHz");
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_HALVERNIIJW_TX)).at(14), (TEXT_ROW{RDB_TBLE_HDR_SYMBOL_SWAP, "On", "Off"}));
    // One column per clock source with its destinations below. The shorter column is padded with a
    // blank so that both have the same length.
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_HALVERNIIJW_CORE_CLOCKS)), (TEXT_ROWS{{"Core clock source", "clock", "tied"},
                                                                              {"Destination 1", "rx", "tx1"},
                                                                              {"Destination 2", "tx0", " "}}));
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_HALVERNIIJW_RX_SUMMARY)).at(1).at(3), "2500 Mbps");
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_HALVERNIIJW_TX_SUMMARY), RDB_TBLE_HDR_NAME), (TEXT_ROW{"tx0", "tx1"}));

    // From here to the end of the test the same panel comes as an indented list. The switch must
    // follow the checks of the column layout, and its name has to be spelled as it is here.
    const SCOPED_SWITCH as_list("rpt_core_clock_slash_destionation");
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_HALVERNIIJW_CORE_CLOCKS)),
              (TEXT_ROWS{{"clock"}, {"     - rx"}, {"     - tx0"}, {"tied"}, {"     - tx1"}}));
}

TEST(Transceivers, ClocksOfTheClockMultiplierUnit)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    f.compile.set_families(DEV_FAMILY_LOWBECK, DEV_FAMILY_HALVERNIIJW, DEV_FAMILY_HALVERNIIJW);
    CDB_ATOM_NODE* reference = f.design.add(CDB_ATOM_OBRELV_HSSI_REFCLK_DIVIDER_ENUM, "reference");
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_HSSI_CMU_PLL_ENUM, "pll");
    CDB_ATOM_NODE* divider = f.design.add(CDB_ATOM_HSSI_CMU_CLOCK_DIVIDER_ENUM, "divider");
    // The reference feeds clock input 1, the input selected below. That lets the PLL's row report
    // whether the reference divider is used.
    f.design.connect(f.design.out(reference, DB_DIVIDED_CLOCK_OUT), pll, DB_CLOCK, 1);
    f.design.connect(f.design.out(pll, DB_OPORT_CLOCK_OUT), divider, DB_CLOCK);
    reference->set(CGA_BOOL_ENABLE_DIVIDER, true);
    // Index 1 selects the period 8000 ps, which is 125 MHz. Times 5 the PLL gives 625 MHz, and the
    // clock divider brings it back to 125 MHz. Taking index 0 by mistake would give 500 MHz.
    pll->set(CGA_INT_VEC_INPUT_CLOCK_PERIODS, {10000, 8000});
    pll->set(CGA_UINT_SELECTED_INPUT_CLOCK, 1);
    pll->set(CGA_UINT_MULTIPLY_BY, 5);
    divider->set(CGA_INT_CMU_DIVIDE_BY, 5);

    auto record = record_of(f.panel(RPT_PANEL_HALVERNIIJW_CMU_PLL), "pll");
    EXPECT_EQ(record[RDB_TBLE_HDR_OUTPUT_CLK_FREQUENCY], "625 MHz");
    EXPECT_EQ(record[RDB_TBLE_HDR_REFCLK_DIVIDER_USED], RDB_ENABLED);
    EXPECT_EQ(value_of(f.panel(RPT_PANEL_HALVERNIIJW_CMU_CLOCK_DIVIDER), "divider"), "125 MHz");
}

TEST(Transceivers, FormattersOfAFractionalPll)
{
    REPORT_FIXTURE f(DEV_FAMILY_OBRELV);
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_OBRELV_FRACTIONAL_PLL_ENUM, "pll");
    // Two ways to treat a missing attribute: the output frequency falls back to "N/A", while the
    // enable setting is required and ends in an internal error. Both are checked before any
    // attribute is set.
    EXPECT_EQ(text_of(UTIL::get_output_clock_frequency, pll), "N/A");
    EXPECT_INTERNAL_ERROR(text_of(UTIL::get_pll_enable, pll), "RPT",
                          "cga_current_interface()->get_bool_data(atom, CGA_BOOL_PLL_ENABLE, &bool_value)");
    pll->set(CGA_TIME_REFERENCE_CLOCK_FREQUENCY, BIG_TIME(80, TIME_UNIT_MHZ));
    pll->set(CGA_INT_M_COUNTER, 20);
    pll->set(CGA_INT_N_COUNTER, 2);
    pll->set(CGA_UINT_PLL_FRACTION_K, 3);
    pll->set(CGA_UINT_PLL_FRACTION_BITS, 3);
    pll->set(CGA_ENUM_MIMIC_FBCLK_TYPE, 4);
    // The reference divided by N, times M plus the fraction: 80 / 2 * (20 + 3 / 8) = 40 * 20.375 =
    // 815 MHz. The fraction's denominator is 2 to the power of its bit count, here 2^3 = 8.
    EXPECT_EQ(text_of(UTIL::get_output_clock_frequency, pll), "815.000000 MHz");
    EXPECT_EQ(text_of(UTIL::get_fractional_pll_k_fraction, pll), "3 / 8");
    EXPECT_EQ(text_of(UTIL::get_feedback_clock_type, pll), "Regional Clock");
    // No bandwidth was set, and that shows as automatic. The formatter after it belongs to another
    // kind of block and answers "N/A" for a PLL.
    EXPECT_EQ(text_of(UTIL::get_pll_bandwidth_setting, pll), "AUTO");
    EXPECT_EQ(text_of(UTIL::get_pcs8g_hip_mode, pll), "N/A");
}

TEST(Transceivers, ColumnsFollowTheChannel)
{
    REPORT_FIXTURE f(DEV_FAMILY_WJW);
    RPT_DEVICE_INFO info;
    info.init_for_family(DEV_FAMILY_WJW, DEV_FAMILY_WJW);
    CDB_ATOM_NODE* pma = f.design.add(CDB_ATOM_HSSI_RX_PMA_ENUM, "pma");
    CDB_ATOM_NODE* pcs = f.design.add(CDB_ATOM_HSSI_RX_PCS_ENUM, "pcs");
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_HSSI_PLL_ENUM, "pll");
    // The getters must share one signature for the list's type to be deduced. Run on a PLL, the
    // same list gives one cell instead of three.
    const auto getters = {UTIL::get_channel_width_column, UTIL::get_byte_deserializer_column, UTIL::get_vcca_column};
    EXPECT_EQ(cells_of(getters, pma), (TEXT_ROW{"", "Off", ""}));
    EXPECT_EQ(cells_of(getters, pll), TEXT_ROW{""});

    // The receiver's width and byte deserializer come from the PCS that takes its recovered data,
    // and its data rate from the PLL that clocks it. Before these connections exist, the width is
    // blank and the deserializer reads "Off".
    f.design.connect(f.design.out(pma, DB_OPORT_CLOCK_OUT), pcs, DB_RECOVERED_DATA_IN);
    f.design.connect(f.design.out(pll, DB_OPORT_CLOCK_OUT), pma, DB_CLOCK);
    pcs->set(CGA_UINT_DATA_WIDTH, 20);
    pcs->set(CGA_BOOL_USE_DOUBLE_DATA_MODE, true);
    pcs->set(CGA_ENUM_DEC_8B10B_MODE, 1);
    pll->set(CGA_TIME_EFFECTIVE_DATA_RATE, BIG_TIME(2500, TIME_UNIT_MBPS));
    pll->set(CGA_ENUM_PLL_TYPE, 9);
    EXPECT_EQ(cells_of(getters, pma), (TEXT_ROW{"20", "On", ""}));

    TEXT_ROW cells, titles;
    // With 8b/10b decoding, 20 data bits take 25 bits on the line, so the core clock is 2500 / 25
    // = 100 MHz.
    UTIL::get_core_clock_frequency_column(pma, cells, titles, &info);
    // A width of zero cannot be divided by, so the next call adds a blank cell. Neither that call
    // nor the last one adds a title, which leaves four cells but two titles.
    pcs->set(CGA_UINT_DATA_WIDTH, 0);
    UTIL::get_core_clock_frequency_column(pma, cells, titles, &info);
    UTIL::get_effective_data_rate_column(pma, cells, titles, &info);
    UTIL::get_effective_data_rate_column(pll, cells, titles, &info);
    EXPECT_EQ(cells, (TEXT_ROW{"100.00 MHz", "", "2500.00 Mbps", ""}));
    EXPECT_EQ(titles, (TEXT_ROW{RDB_TBLE_HDR_CORE_CLOCK_FREQ, "Effective Data Rate"}));
}

TEST(Transceivers, DividersEqualizersAndCascades)
{
    REPORT_FIXTURE f(DEV_FAMILY_WJW);
    // With the dynamic divider on, the local reference decides between "Driver" and "Receiver";
    // with it off, even a local reference gives "None". The mode also serves as the name of the
    // atom.
    const std::tuple<bool, bool, const char*> k_bonding[] = {
        {false, true, "Receiver"}, {true, true, "Driver"}, {true, false, "None"}};
    for (const auto& [local, dynamic, mode] : k_bonding) {
        CDB_ATOM_NODE* divider = f.design.add(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, mode);
        divider->set(CGA_BOOL_SELECT_LOCAL_REFCLK, local);
        divider->set(CGA_BOOL_ENABLE_DYNAMIC_DIVIDER, dynamic);
        EXPECT_EQ(cells_of({UTIL::get_quad_bonding_mode_column}, divider), TEXT_ROW{mode});
    }

    // The numbers are the controls A, B, C, D and V, in the same order as the ids below, which are
    // paired with them by index. The last set matches no known setting and is reported as such.
    // All five are rewritten each round, so the receiver can be reused.
    const std::pair<std::array<std::uint32_t, 5>, const char*> k_controls[] = {
        {{3, 0, 0, 0, 7}, "1"}, {{7, 7, 7, 0, 4}, "10"}, {{0, 0, 0, 0, 7}, "Indeterminable"}};
    constexpr CGA_UINT_DATA_ENUM k_ids[] = {CGA_UINT_EQA_CTRL, CGA_UINT_EQB_CTRL, CGA_UINT_EQC_CTRL, CGA_UINT_EQD_CTRL,
                                            CGA_UINT_EQV_CTRL};
    CDB_ATOM_NODE* receiver = f.design.add(CDB_ATOM_HSSI_RX_PMA_ENUM, "receiver");
    for (const auto& [controls, setting] : k_controls) {
        for (std::size_t i = 0; i < controls.size(); ++i)
            receiver->set(k_ids[i], controls[i]);
        EXPECT_EQ(cells_of({UTIL::get_equalizer_control_column}, receiver), TEXT_ROW{setting});
    }
    // One above the highest value accepted for V.
    receiver->set(CGA_UINT_EQV_CTRL, 8);
    EXPECT_INTERNAL_ERROR(cells_of({UTIL::get_equalizer_control_column}, receiver), "RPT", "ctrl_v <= 7");

    CDB_ATOM_NODE* source = f.design.add(CDB_ATOM_HSSI_PLL_ENUM, "source");
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_HSSI_PLL_ENUM, "pll");
    CDB_ATOM_NODE* first = f.design.add(CDB_ATOM_HSSI_PLL_ENUM, "first");
    CDB_ATOM_NODE* second = f.design.add(CDB_ATOM_HSSI_PLL_ENUM, "second");
    // Maps a PLL to the PLLs it feeds. The one under test is both a key and a destination, so its
    // columns list first and second as destinations and then source, which has to be found by
    // looking for the PLL among the destinations of others.
    const RPT_PLL_CASCADE_MAP cascades = {{pll, {first, second}}, {source, {pll}}};
    TEXT_ROW cells, titles;
    UTIL::get_cascaded_pll_columns(pll, cells, titles, &cascades);
    // Three cascaded PLLs with a name and a path each. The names sit at the even positions, and
    // the test must stop here on a wrong count because those positions are read next.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ((TEXT_ROW{cells[0], cells[2], cells[4]}), (TEXT_ROW{"first", "second", "source"}));
    EXPECT_EQ(titles, (TEXT_ROW{RDB_TBLE_HDR_DEST_PLL, RDB_TBLE_HDR_DEST_PLL_PATH, RDB_TBLE_HDR_DEST_PLL,
                                RDB_TBLE_HDR_DEST_PLL_PATH, RDB_TBLE_HDR_SRC_PLL, RDB_TBLE_HDR_SRC_PLL_PATH}));
}

// Of an enumeration that shows texts only, a value without one shows nothing; a setting that must be there ends the
// run when it is not; a block of another kind shows "N/A".
TEST(Transceivers, FormattersOfThePmaBlocks)
{
    constexpr int k_unnamed = 77;
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* buffer = f.design.add(CDB_ATOM_HALVERNV_HSSI_PMA_RX_BUF_ENUM, "buffer");
    CDB_ATOM_NODE* deserializer = f.design.add(CDB_ATOM_HALVERNV_HSSI_PMA_RX_DESER_ENUM, "deserializer");
    CDB_ATOM_NODE* serializer = f.design.add(CDB_ATOM_HALVERNV_HSSI_PMA_TX_SER_ENUM, "serializer");
    // Must run before the termination is set, since it is the missing value that raises the error.
    EXPECT_INTERNAL_ERROR(text_of(UTIL::get_buffer_termination, buffer), "RPT",
                          "cga_current_interface()->get_enum_data(atom, CGA_ENUM_PM_RX_SD_TERM_SEL, &enum_value)");
    buffer->set(CGA_ENUM_PM_RX_SD_TERM_SEL, k_unnamed);
    buffer->set(CGA_ENUM_EQ_BANDWIDTH_SEL, k_unnamed);
    deserializer->set(CGA_BOOL_PMA_DIRECT, true);
    deserializer->set(CGA_BOOL_BIT_SLIP_ENABLE, false);
    serializer->set(CGA_BOOL_PMA_DIRECT, true);
    // The DC gain is optional: unset on a buffer it shows "N/A", the same as for a block of
    // another kind. The direct setting is true on both the deserializer and the serializer, but
    // their formatters word it differently, "PMA" and "Core".
    const std::tuple<UTIL::FORMATTER*, const CDB_ATOM_NODE*, const char*> k_cases[] = {
        {UTIL::get_buffer_termination, buffer, ""},
        {UTIL::get_rx_buf_equalization_bandwidth, buffer, ""},
        {UTIL::get_rx_buf_dc_gain, buffer, "N/A"},
        {UTIL::get_rx_buf_dc_gain, deserializer, "N/A"},
        {UTIL::get_rx_deser_bit_slip_enable, deserializer, "False"},
        {UTIL::get_pma_direct_text, deserializer, "PMA"},
        {UTIL::get_tx_ser_pma_direct_text, serializer, "Core"},
        {UTIL::get_reference_clock_frequency, serializer, "N/A"},
        {UTIL::get_data_rate, serializer, "N/A"},
    };
    for (const auto& [formatter, atom, shown] : k_cases)
        EXPECT_EQ(text_of(formatter, atom), shown) << atom->get_string_hpath();
    // Unlike the formatters that answer "N/A", this one insists on a deserializer and raises an
    // error for another block.
    EXPECT_INTERNAL_ERROR(text_of(UTIL::get_pma_direct_text, serializer), "RPT", "atom->is_hssi_pma_rx_deser()");
}

} // namespace
