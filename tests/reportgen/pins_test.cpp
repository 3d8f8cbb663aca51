#include "comp/rpt/pins/rpt_pin_file_writer.h"
#include "comp/rpt/rpt_panel_catalog.h"
#include "platform/project/logdb_database.h"
#include "reportgen/report_fixture.h"

#include <fstream>
#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// The output "q" on the first of two I/Os in bank 1.
struct PIN_FIXTURE : REPORT_FIXTURE {
    explicit PIN_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL) : REPORT_FIXTURE(family)
    {
        device.add_io(0, 1);
        device.add_io(0, 2);
        output = design.output_pin("q", design.out(design.lut("logic")));
        output.pad->set_io_standard(DEV_IO_STANDARD_2_5);
        place(output, device.ios()[0]);
    }

    TEST_PIN output;
};

TEST(PinOutFile, ListsThePinsByNameWhateverTheirCaseAndTheExposedPadLast)
{
    PIN_FIXTURE f;
    for (const char* name : {"a3", "A2", "a1"})
        f.device.package().edit_pin(f.device.package().add_pin(name)).set_string_data(DEV_PIN_STRING_TYPE_NAME, "NC");
    f.device.package().set_bool_data(DEV_PKG_INFO_BOOL_HAS_EXPOSED_PAD);

    EXPECT_EQ(column_of(f.panel(RPT_PANEL_ALL_PACKAGE_PINS), RDB_PIN_LOCATION),
              (TEXT_ROW{"a1", "A2", "a3", "P1", "P2", "EPAD"}));
    std::ifstream file(rpt_get_pin_file_path(*f.compile.facade()));
    const std::string text(std::istreambuf_iterator<char>(file), {});
    EXPECT_THAT(text, HasSubstr("\n" + std::string(109, '-') + "\nNC  "));
    EXPECT_THAT(text, HasSubstr("q                            : P1        : output : 2.5 V             :         : 1   "
                                "      : N              \n"
                                "RESERVED_INPUT_WITH_WEAK_PULLUP : P2        :        :"));
}

TEST(PinOutFile, IsRemovedByARunThatWritesNone)
{
    PIN_FIXTURE f;
    f.panel(RPT_PANEL_ALL_PACKAGE_PINS);
    f.compile.facade()->set_early_timing_estimate(true);
    const RPT_DEVICE_INFO info;
    const RPT_TABLE table = RPT_COLLECTOR(f.compile.facade(), &info).collect_all_package_pin_table();
    EXPECT_EQ(data_rows_of(table.get()).size(), 2u);
    EXPECT_FALSE(std::ifstream(rpt_get_pin_file_path(*f.compile.facade())).is_open());
}

TEST(BankUsage, CountsUsedPadsAndUnplacedPins)
{
    PIN_FIXTURE f;
    f.design.input_pin("unplaced");
    const RDB_OBJECT* table = f.panel(RPT_PANEL_IO_BANK_USAGE);
    EXPECT_EQ(value_of(table, "1"), "1 / 2 ( 50 % )");
    EXPECT_EQ(value_of(table, RDB_UNKNOWN_IOBANK), "1");
}

TEST(PinTables, AreSortedAndHaveTheColumnsOfTheDevice)
{
    PIN_FIXTURE f;
    f.device.basic().set_bool_data(DEV_BASIC_INFO_BOOL_HAS_WEAK_PULL_UP);
    f.design.input_pin("a").pad->set(CGA_BOOL_WEAK_PULL_UP, true);
    f.design.lut("reader", {f.design.input_pin("B").signal});

    const RDB_OBJECT* table = f.panel(RPT_PANEL_INPUT_PINS);
    EXPECT_EQ(column_of(table, RDB_TBLHDR_PIN_NAME), (TEXT_ROW{"B", "a"}));
    EXPECT_EQ(column_of(table, RDB_WEAK_PULL_UP), (TEXT_ROW{"Off", "On"}));
    EXPECT_EQ(column_of(table, RDB_TBLHDR_COMBINATIONAL_FANOUT), (TEXT_ROW{"1", "0"}));
    EXPECT_FALSE(record_of(table, "a").contains(RDB_BUS_HOLD));
}

TEST(PadToCoreFanout, HasNoSettingForAnUnknownChain)
{
    PIN_FIXTURE f;
    for (const auto datum : {DEV_BASIC_INFO_BOOL_HAS_DELAY_CHAINS, DEV_BASIC_INFO_BOOL_HAS_NUMERIC_DELAY_CHAINS,
                             DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY_CHAINS})
        f.device.basic().set_bool_data(datum);
    const TEST_PIN pin = f.design.input_pin("a");
    pin.pad->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, 5);
    for (const int index : {1, 2})
        f.design.connect(pin.signal, f.design.lut(fmt::format("lut{}", index)), DB_DATA_A)
            ->set_delay_chain(DB_PAD_TO_CORE_DELAY, index, false);
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_PAD_TO_CORE_FANOUT), RDB_SETTING), (TEXT_ROW{" ", "5", RDB_NONE}));
}

TEST(IoPanels, SumTheCurrentOfAGroup)
{
    PIN_FIXTURE f(DEV_FAMILY_TOLLAN);
    f.device.pads().set_int_data(DEV_PAD_INFO_INT_IOVCC_GROUP_COUNT, 1);
    f.device.pads().set_int_data(DEV_PAD_INFO_INT_IOGND_GROUP_COUNT, 1);
    f.device.pads().describe_io_standard(DEV_IO_STANDARD_2_5).set_currents(DEV_CURRENT_STRENGTH_DEFAULT, 3, 4);
    f.device.pad(f.device.ios()[0]).set_int_data(DEV_PAD_INT_IOVCC_GROUP, 0);
    f.device.pad(f.device.ios()[0]).set_int_data(DEV_PAD_INT_IOVCC_CURRENT_LIMIT, 200);
    f.compile.chip()->set_dev_voltage_at_iobank(0, DEV_VOLTAGE_2_5_V);
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_IOVCC), RDB_TBLHDR_VCCIO_CURRENT), TEXT_ROW{" 3 mA / 200 mA ( 2 % )"});
}

TEST(IoRules, CopyTheLogAndLeaveEmptyWhatNeitherItNorTheDeviceHas)
{
    PIN_FIXTURE f;
    f.device.pads().add_io_rule(DEV_IO_RULE_PIN_CAPACITY).set_string_data(DEV_IO_RULE_STRING_ID, "IO_1");
    LOGDB_DATABASE::initialize("top", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    const RPT_DEVICE_INFO info;
    EXPECT_EQ(column_of(RPT_COLLECTOR(f.compile.facade(), &info).collect_io_rules_table().get(),
                        RDB_TBLHDR_IO_RULE_DESCRIPTION),
              TEXT_ROW{"Errors were found before rules were checked."});

    for (const auto rule : {DEV_IO_RULE_PIN_CAPACITY, DEV_IO_RULE_ONE_VCCIO_PER_BANK})
        LOGDB_DATABASE::get_database()->add_entry(LOGDB_IO_RULES_DETAILS, {dstr_get_debug_string(rule)});
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_IO_RULES_SUMMARY, {"Total"});
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_IO_RULES), RDB_TBLHDR_IO_RULE_ID), (TEXT_ROW{"IO_1", ""}));
    EXPECT_EQ(value_of(f.panel(RPT_PANEL_IO_RULES_SUMMARY), "Total"), "");
    LOGDB_DATABASE::unload_database();
}

TEST(PanelFolders, DifferForIoStandardsIoRulesAndRouting)
{
    std::set<RPT_FOLDER> folders;
    for (const auto id : {RPT_PANEL_IO_STANDARDS, RPT_PANEL_IO_RULES_SUMMARY, RPT_PANEL_INTERCONNECT_USAGE})
        folders.insert(rpt_find_panel(id)->folder);
    EXPECT_EQ(folders.size(), 3u);
}

} // namespace
