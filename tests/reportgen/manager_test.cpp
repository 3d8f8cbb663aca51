/*
 * Tests the report run as a whole: which panels are filed, in what order and folder, and which are
 * left out for lack of data, for an I/O check or for a family without the feature. A fixture
 * supplies the device, the compile settings and the design; the tests change these first and file
 * panels afterwards, because a panel shows the state at the time it is filed. panel() files one
 * panel and gives null when there is none, while run_all() files the standard set, which is then
 * looked up by name. One test asks the collector directly.
 */
#include "comp/rpt/rpt_collector.h"
#include "platform/base/file_system.h"
#include "platform/project/acf_settings.h"
#include "reportgen/report_fixture.h"

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Not;

namespace {

const std::string k_summary = "Fitter Resource Usage Summary";

TEST(Manager, FilesTheDeviceOptionsOnceAndDropsTablesWithoutData)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    // Filed once before the chip changes, so the second request has to replace this panel: the
    // value read back is the new "On", and the folder ends with a single entry.
    f.panel(RPT_PANEL_DEVICE_OPTIONS);
    f.compile.chip()->set_dev_clr();
    const RDB_OBJECT* options = f.panel(RPT_PANEL_DEVICE_OPTIONS);
    EXPECT_EQ(value_of(options, acf_get_variable_ui_name_string(ACF_DEVICE_WIDE_CLEAR)), "On");
    EXPECT_EQ(options->get_creator_module(), "FIT");

    EXPECT_EQ(f.panel(RPT_PANEL_CONTROL_SIGNALS), nullptr);
    EXPECT_EQ(f.panel(RPT_COLLECTOR_PANEL_ENUM{75}), nullptr);
    // ElementsAre demands the exact list, so this also shows that neither of the two null panels
    // left an empty table behind.
    EXPECT_THAT(names_in(f.results()), ElementsAre("Fitter Device Options"));
}

TEST(Manager, TheStandardRunFilesPanelsInOrderInTheirFolders)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_fabric();
    f.device.set_traits({DEV_FAMILY_TRAIT_HAS_OPERATING_CONDITIONS});
    // The coordinates are X, Y and N: the LUT and the register that it feeds share X1 Y1 and
    // differ in N.
    f.place(f.design.ff("state", f.design.out(f.place(f.design.lut("next"), 1, 1, 0))), 1, 1, 1);
    f.design.route_all();
    rdb_get_folder_by_name(f.results(), RDB_REC_ADVANCED_FITTER_DATA_FOLDER, true);
    f.run_all();

    EXPECT_THAT(names_in(f.results()), ElementsAre("Pin-Out File", "Resource Section", "Fitter Device Options",
                                                   "Operating Settings and Conditions"));
    const RDB_FOLDER_OBJECT* section = rdb_get_folder_by_name(f.results(), "Resource Section", false);
    // Only the summary has to come first in the section; the other two panels may stand anywhere
    // in their folders.
    EXPECT_EQ(names_in(section).front(), k_summary);
    EXPECT_NE(section->find_object("Fitter Resource Utilization by Entity"), nullptr);
    EXPECT_NE(section->find_object_by_path("Logic and Routing Section||LAB Logic Elements"), nullptr);
}

TEST(Manager, AnIoCheckReportsOnlyThePeriphery)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.compile.facade()->set_check_ios(true);
    // Given in reverse order on purpose: the panel below has to list PART_A before PART_B.
    f.compile.chip()->set_dev_mig_targeted_device({"PART_B", "PART_A"});
    f.run_all(false);
    EXPECT_EQ(find_panel(f.results(), k_summary), nullptr);
    EXPECT_EQ(data_rows_of(find_panel(f.results(), "Migration Devices")), (TEXT_ROWS{{"PART_A"}, {"PART_B"}}));
}

TEST(Manager, TheStyleChoosesBetweenClassicAndFractionalPanels)
{
    // The two panels are checked apart because a style can give both or neither. On the first
    // family 0 gives the classic panel, 2 gives both and -1 none; on the second the same 2 gives
    // the classic one alone.
    const struct {
        DEV_FAMILY_ENUM family;
        const char* style;
        bool classic, fractional;
    } cases[] = {{DEV_FAMILY_OBRELV, "", false, true},   {DEV_FAMILY_OBRELV, "0", true, false},
                 {DEV_FAMILY_OBRELV, "2", true, true},   {DEV_FAMILY_OBRELV, "-1", false, false},
                 {DEV_FAMILY_LOWBECK, "2", true, false}, {DEV_FAMILY_LOWBECK, "3", false, false}};
    for (const auto& c : cases) {
        // A new fixture for each case keeps a panel filed by the case before from being found. The
        // switch is declared after it and so is destroyed first.
        REPORT_FIXTURE f(c.family);
        const SCOPED_SWITCH style("logic_util_rpt_style", c.style);
        EXPECT_EQ(f.panel(RPT_PANEL_RESOURCE_USAGE) != nullptr, c.classic) << c.family << ' ' << c.style;
        EXPECT_EQ(f.panel(RPT_PANEL_RESOURCE_USAGE_FRACTIONAL) != nullptr, c.fractional) << c.family << ' ' << c.style;
    }
}

TEST(Manager, RefusesOldFamiliesAndSurvivesWithoutADevice)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    // Panels that need the device must now give null instead of reading it.
    DMGR_UTILITY::destroy_device();
    EXPECT_EQ(f.panel(RPT_PANEL_RESOURCE_USAGE), nullptr);
    EXPECT_EQ(f.panel(RPT_PANEL_RAM_SUMMARY), nullptr);

    // The device is still gone here, so the refusal has to come without one.
    f.compile.set_families(DEV_FAMILY_OLD_GEN_A, DEV_FAMILY_OLD_GEN_A, DEV_FAMILY_OLD_GEN_A);
    EXPECT_INTERNAL_ERROR(f.run_all(), "RPT", "No support for old families");
}

TEST(Collector, UnloadsOnlyTheDieDataThatItLoadedAndDumpsOnRequest)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const SCOPED_SWITCH dump("rpt_dump_initial_netlist");
    f.device.die().destroy_data(DEV_DIE_INFO_TYPE_ROUTE);
    f.run_all();
    // Both checks are needed: a collector that leaves the route data loaded fails the first, and
    // one that unloads everything fails the second.
    EXPECT_FALSE(f.device.die().is_data_loaded(DEV_DIE_INFO_TYPE_ROUTE));
    EXPECT_TRUE(f.device.die().is_data_loaded(DEV_DIE_INFO_TYPE_PLACE));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists("top.rpt_dump"));
}

// Most panels pass over the atoms besides the logic cells and registers, so every other atom must be there, in the
// order of the netlist.
TEST(Collector, ListsEveryAtomButTheLogicInTheNetlistsOrder)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const TEST_PIN in = f.design.input_pin("in");
    CDB_ATOM_NODE* lut = f.design.lut("lut", {in.signal});
    f.design.ram("memory", 2, 2);
    CDB_ATOM_NODE* reg = f.design.ff("reg", f.design.out(lut));
    f.design.clock_buffer("clock", in.signal);
    f.design.output_pin("out", f.design.out(reg));

    // Filtered from the netlist's own nodes, so that the comparison covers the order as well as
    // the contents.
    std::vector<const CDB_ATOM_NODE*> besides_logic;
    for (const CDB_ATOM_NODE* atom : f.design.netlist()->nodes())
        if (atom != lut && atom != reg)
            besides_logic.push_back(atom);
    // Must outlive the collector, which is handed its address.
    const RPT_DEVICE_INFO info;
    const RPT_COLLECTOR collector(f.compile.facade(), &info);
    EXPECT_THAT(collector.get_atoms_besides_logic(), ElementsAreArray(besides_logic));
    // Four atoms for the two pins, plus the memory and the clock buffer. The count also keeps two
    // empty lists from passing as equal.
    EXPECT_EQ(besides_logic.size(), 6U); // two for each pin
}

TEST(Settings, ShowsTheOperatingConditionsOfFamiliesThatHaveThem)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    EXPECT_EQ(f.panel(RPT_PANEL_OPERATING_SETTINGS), nullptr);
    f.device.set_traits({DEV_FAMILY_TRAIT_HAS_OPERATING_CONDITIONS});
    f.compile.chip()->set_nominal_core_voltage(900);
    f.compile.chip()->set_min_junction_temperature(-40);
    // 900 is in millivolts and becomes 0.90 V; the 85 is not set by the test. The degree sign is
    // the single byte octal 260, and an octal escape ends after three digits, so the C after it is
    // not swallowed as it would be after a hexadecimal one.
    EXPECT_THAT(column_of(f.panel(RPT_PANEL_OPERATING_SETTINGS), "Value"),
                ElementsAre("0.90 V", "-40 \260C", "85 \260C"));
}

TEST(Settings, TheDeviceOptionsDependOnTheFamilyAndOnOneAnother)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    // Files the panel anew at each call, so every check sees the settings made just before it. An
    // option that is not listed reads "<no row>".
    const auto option = [&](ACF_VARIABLE_TYPE_ENUM variable) {
        return value_of(f.panel(RPT_PANEL_DEVICE_OPTIONS), acf_get_variable_ui_name_string(variable));
    };
    EXPECT_EQ(option(ACF_PROGRAMMING_MODE), "Passive Serial");
    EXPECT_EQ(option(ACF_RESERVE_UNUSED_PINS), "As input tri-stated with weak pull-up");
    EXPECT_EQ(option(ACF_CRC_CLOCK_DIVISOR), "<no row>");
    EXPECT_EQ(option(ACF_SECURITY_BIT), "<no row>");

    f.compile.chip()->set_crc_error();
    // The default of 2 lies below the minimum of 8, so the minimum is shown.
    f.device.basic().set_int_data(DEV_BASIC_INFO_INT_DEFAULT_CRC_DIVISOR, 2);
    f.device.basic().set_int_data(DEV_BASIC_INFO_INT_MINIMUM_CRC_DIVISOR, 8);
    EXPECT_EQ(option(ACF_CRC_CLOCK_DIVISOR), "8");

    f.compile.set_families(DEV_FAMILY_TOLLAN, DEV_FAMILY_MACROCELL_A, DEV_FAMILY_MACROCELL_A);
    f.compile.assign(ACF_SECURITY_BIT, "ON");
    EXPECT_EQ(option(ACF_SECURITY_BIT), "On");
    EXPECT_EQ(option(ACF_ENABLE_VREF_A), "<no row>");
}

TEST(Settings, ListsTheWildcardsThatDisagreeAboutANode)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.compile.name("data[0]");
    EXPECT_EQ(f.panel(RPT_PANEL_WILDCARD_CONFLICTS), nullptr);
    // Both patterns match data[0] but ask for different standards. The node gets one row, with 2.5
    // V and its pattern "data*" before the pattern that disagrees.
    f.compile.assign(ACF_IO_STANDARD, "1.8 V", "da*");
    f.compile.assign(ACF_IO_STANDARD, "2.5 V", "data*");
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_WILDCARD_CONFLICTS)),
              (TEXT_ROWS{{"IO_STANDARD", "data[0]", "2.5 V", "data*", "da*"}}));
}

TEST(Migration, PinsHaveAColumnOnlyForTargetsThatKeepTheBasePins)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.set_traits({DEV_FAMILY_TRAIT_HAS_DEVICE_MIGRATION, DEV_FAMILY_TRAIT_HAS_TWINPAD_MIGRATION});
    const TEST_DEVICE larger(DEV_FAMILY_SORREL);
    larger.part_record().pin_count = 144;
    // Comes after the second device is built, so that the fixture's own device is the current one
    // when the panel is filed.
    f.device.make_current();

    const TEST_IO io = f.device.add_io(0, 1);
    f.device.package().edit_pin(io.pin_id).set_string_data(DEV_PIN_STRING_MIGRATION_PIN_NAME, "M7");
    const TEST_PIN clock = f.design.input_pin("clk");
    f.place(clock, io);
    f.design.ff("state", nullptr, clock.signal);
    f.compile.chip()->set_dev_mig_targeted_device({larger.part_name()});
    f.compile.chip()->set_dev_mig_base_pin_twinpad(true);
    f.compile.assign(ACF_MIGRATION_REPORT, acf_enum_type_to_string(ACF_VALUE_SHOW_MIGRATION));
    EXPECT_EQ(record_of(f.panel(RPT_PANEL_CONTROL_SIGNALS), "clk")["Migration Location"], "M7");

    f.compile.chip()->set_dev_mig_base_pin_twinpad(false);
    // Row 0 holds the headers, so the whole column is gone and not just its text.
    EXPECT_THAT(rows_of(f.panel(RPT_PANEL_CONTROL_SIGNALS))[0], Not(Contains("Migration Location")));
}

} // namespace
