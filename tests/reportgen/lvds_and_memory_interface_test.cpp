#include "platform/project/logdb_database.h"
#include "reportgen/report_fixture.h"

namespace {

TEST(LvdsPanels, AReceiverWithADpaClockIsInTheDpaTableOnly)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    CDB_ATOM_NODE* receiver = f.design.add(CDB_ATOM_LWB_LVDS_RX_ENUM, "rx");
    f.design.connect(f.design.input_pin("serial").signal, receiver, DB_DATA_IN);
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_LVDS_RX), RDB_LVDS_POSITIVE_PIN), TEXT_ROW{"serial"});
    f.design.tie(true, receiver, DB_DPA_CORE_CLOCK);
    EXPECT_EQ(f.panel(RPT_PANEL_LVDS_RX), nullptr);
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_LVDS_RX_DPA), RDB_LVDS_POSITIVE_PIN), TEXT_ROW{"serial"});
}

TEST(LvdsPanels, EachPllHasItsOwnGainFromItsFirstPlacedPin)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    constexpr int k_unplaced = -1;
    int count = 0;
    for (const std::vector<int>& delays : {std::vector{100, 150, 130}, {k_unplaced, 110, 120}}) {
        CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_HALVERNV_PLL_LVDS_OUTPUT_ENUM, "pll" + std::to_string(count));
        for (const int delay : delays) {
            const std::string name = "tx" + std::to_string(++count);
            CDB_ATOM_NODE* transmitter = f.design.add(CDB_ATOM_HALVERNV_LVDS_TX_ENUM, name);
            f.design.connect(f.design.out(pll, DB_LVDS_CLOCK_OUT), transmitter, DB_CLOCK0);
            const TEST_PIN pin = f.design.output_pin(name + "_p", f.design.out(transmitter, DB_DATA_OUT));
            if (delay == k_unplaced)
                continue;
            const TEST_IO io = f.device.add_io(0, count);
            f.device.package().edit_pin(io.pin_id).set_int_data(DEV_PIN_INT_TRACE_DELAY, delay);
            f.place(pin, io);
        }
    }
    const RDB_OBJECT* table = f.panel(RPT_PANEL_LVDS_TX_SKEW_COMPENSATION);
    EXPECT_EQ(column_of(table, RDB_LVDS_RECOMMENDED_TRACE_DELAY_ADDITION),
              (TEXT_ROW{"50ps", "0ps", "20ps", " ", "0ps", "40ps", "30ps", " "}));
    EXPECT_EQ(column_of(table, RDB_LVDS_ESTIMATED_TCCS_REDUCTION),
              (TEXT_ROW{" ", " ", " ", "50ps", " ", " ", " ", "10ps"}));
}

TEST(MemoryInterfacePanels, CellsStandUnderTheirHeadersUntilTheLogReplacesThem)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    CDB_ATOM_NODE* dll = f.design.add(CDB_ATOM_LWB_DLL_ENUM, "dll_a");
    dll->set(CGA_UINT_DLL_DELAY_CHAIN_LENGTH, 8);
    f.design.add(CDB_ATOM_LWB_DLL_ENUM, "dll_b")->set(CGA_BOOL_JITTER_REDUCTION, true);
    for (const int tap_setting : {3, 9}) {
        CDB_ATOM_NODE* dqs = f.design.add(CDB_ATOM_LWB_IO_ENUM, "dqs" + std::to_string(tap_setting));
        dqs->set(CGA_BOOL_IS_DQS, true);
        dqs->set(CGA_ENUM_DQSOUT_MODE, tap_setting);
        f.design.connect(f.design.out(dll, DB_DATA_OUT), dqs, DB_DELAY_CTRL_IN);
    }
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_DLL_SUMMARY)),
              (TEXT_ROWS{{"dll_a", "--", "256", "8"}, {"dll_b", "--", "1280", ""}}));
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_DQS_SUMMARY), RDB_TBLHDR_DQS_DLL_PHASE_SHIFT),
              (TEXT_ROW{"90.00 degrees", "0.00 degrees"}));

    LOGDB_DATABASE::initialize("memory_interface_panels", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_DLL, {"logged dll"});
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_DQS, {"logged dqs"});
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_TRANSCEIVER_RECONFIGURATION, {"1", "short entry"});
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_DLL_SUMMARY)), TEXT_ROWS{{"logged dll"}});
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_DQS_SUMMARY)), TEXT_ROWS{{"logged dqs"}});
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_HSSI_RECONFIG)).size(), 3u);
    LOGDB_DATABASE::unload_database();
}

TEST(MemoryInterfacePanels, PinsAreIndentedUnderTheirCaptureClock)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const TEST_PIN strobe = f.design.input_pin("dqs");
    strobe.pad->set(CGA_BOOL_IS_DQS, true);
    f.design.output_pin("dq_out", f.design.out(f.design.lut("data")));
    CDB_ATOM_NODE* capture = f.design.add(CDB_ATOM_DKN_IO_REGISTER_ENUM, "capture");
    f.design.connect(f.design.input_pin("dq_in").signal, capture, DB_CLOCK_ENABLE);
    f.design.connect(f.design.out(f.design.lut("clock")), capture, DB_CLOCK);
    for (const char* pin : {"dq_out", "dq_in"})
        f.compile.assign({.variable = ACF_DQ_GROUP, .value = "9", .target = pin, .source = "dqs"});
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_MEMPHY_SUMMARY), RDB_TBLHDR_KORMEMPHY_IO_PAD_NAME),
              (TEXT_ROW{"clock", "     dqs", "          dq_out", "          dq_in"}));
}

} // namespace
