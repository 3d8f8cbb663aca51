/*
 * Tests the panels about pins and I/O: the pin-out file with its table, migration, bank usage, the
 * pin tables, delay chains, supply currents and the I/O rules. Most tests start from a fixture
 * with one placed output "q" and a second, free I/O, and add pads, settings and pins before they
 * file a panel and compare its cells by column or by record. Filing the table of all package pins
 * also writes the pin-out file, so tests of the file ask for that panel first. The log database
 * and the configuration values do not belong to the fixture, and the tests that use them put them
 * back themselves.
 */
#include "comp/rpt/pins/rpt_pin_file_writer.h"
#include "comp/rpt/rpt_panel_catalog.h"
#include "platform/base/ini_settings.h"
#include "platform/project/logdb_database.h"
#include "reportgen/report_fixture.h"

#include <fstream>
#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::Not;

namespace {

// The output "q" on the first of two I/Os in bank 1.
struct PIN_FIXTURE : REPORT_FIXTURE {
    explicit PIN_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL) : REPORT_FIXTURE(family)
    {
        // The first argument is the index of the bank, which the reports show one higher: index 0
        // is bank 1. The I/Os get the locations P1, P2 and so on in the order they are added, so
        // ios()[n] is at P(n+1).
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
    // Added in descending order and in mixed case. Sorted by character code, A2 would come before
    // a1.
    for (const char* name : {"a3", "A2", "a1"})
        f.device.package().edit_pin(f.device.package().add_pin(name)).set_string_data(DEV_PIN_STRING_TYPE_NAME, "NC");
    f.device.package().set_bool_data(DEV_PKG_INFO_BOOL_HAS_EXPOSED_PAD);

    // EPAD stands last although E sorts before P, so the exposed pad is appended after the
    // sorting.
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_ALL_PACKAGE_PINS), RDB_PIN_LOCATION),
              (TEXT_ROW{"a1", "A2", "a3", "P1", "P2", "EPAD"}));
    // The panel request above has written the file as well.
    std::ifstream file(rpt_get_pin_file_path(*f.compile.facade()));
    const std::string text(std::istreambuf_iterator<char>(file), {});
    // The rule under the header is 109 dashes wide, and the first pin follows it at once. The
    // migration column makes it wider, as a later test shows.
    EXPECT_THAT(text, HasSubstr("\n" + std::string(109, '-') + "\nNC  "));
    EXPECT_THAT(text, HasSubstr("q                            : P1        : output : 2.5 V             :         : 1   "
                                "      : N              \n"
                                "RESERVED_INPUT_WITH_WEAK_PULLUP : P2        :        :"));
}

// Unused pads by their functions and resistors, and reserved pins by what drives them.
TEST(PinOutFile, SaysWhatToDoWithUnusedAndReservedPins)
{
    PIN_FIXTURE f;
    // The table has the bus-hold and pull-up columns only for a device with these capabilities.
    for (const auto column : {DEV_BASIC_INFO_BOOL_HAS_BUS_HOLD, DEV_BASIC_INFO_BOOL_HAS_WEAK_PULL_UP})
        f.device.basic().set_bool_data(column);
    for (int io = 2; io < 8; ++io)
        f.device.add_io(0, 1 + io % 2);
    // The return type is spelled out because the lambda would otherwise return a copy of the pad,
    // and the settings would be lost.
    const auto pad = [&](int io) -> DEV_PAD& { return f.device.pad(f.device.ios()[io]); };
    // P3 keeps the same usage text as the other unused pin, P2; only its pull-up cell changes from
    // "On" to none.
    pad(2).set_bool_data(DEV_PAD_BOOL_HAS_NO_WEAK_PULL_UP);
    // A pad with a dedicated function is listed under that function's name with its direction,
    // here TDI and input, and without a bus-hold or pull-up setting.
    pad(3).set_bool_data(DEV_PAD_BOOL_IS_GENERAL_PURPOSE, false);
    for (const auto function : {DEV_PAD_BOOL_IS_DEDICATED_FUNCTION, DEV_PAD_BOOL_IS_JTAG, DEV_PAD_BOOL_IS_TDI})
        pad(3).set_bool_data(function);
    pad(3).set_string_data(DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME, "TDI");

    // Marks the pin as reserved, places it and hands it back, so that a call can go straight on to
    // its buffers.
    const auto reserve = [&](const TEST_PIN& pin, int io) {
        pin.pad->set(CGA_ENUM_IO_RESERVED_TYPE, 1);
        f.place(pin, f.device.ios()[io]);
        return pin;
    };
    // Ties the buffer's data input to a constant level. The pins given to it are made without a
    // source.
    const auto tie_data = [&](const TEST_PIN& pin, bool level) {
        pin.output_buffer->get_input_term_by_type(DB_OBUF_IN)
            ->disconnect_from_source(level ? CDB_ATOM_ITERM::VCC : CDB_ATOM_ITERM::GND);
    };
    // The pin tied high has its reservation appended to its name, whereas the one tied low is
    // listed by its name alone.
    tie_data(reserve(f.design.output_pin("high", nullptr), 4), true);
    tie_data(reserve(f.design.output_pin("low", nullptr), 5), false);
    reserve(f.design.output_pin("drain", f.design.out(f.design.lut("drain_data"))), 6)
        .output_buffer->set(CGA_BOOL_OPEN_DRAIN, true);
    reserve(f.design.input_pin("pulled"), 7).input_buffer->set(CGA_BOOL_WEAK_PULL_UP, true);

    const RDB_OBJECT* table = f.panel(RPT_PANEL_ALL_PACKAGE_PINS);
    // The cells are usage, direction, bus hold and weak pull-up.
    const std::pair<const char*, TEXT_ROW> k_rows[] = {
        {"P2", {"RESERVED_INPUT_WITH_WEAK_PULLUP", "", RDB_NO, "On"}},
        {"P3", {"RESERVED_INPUT_WITH_WEAK_PULLUP", "", RDB_NO, RDB_NONE}},
        {"P4", {"TDI", "input", RDB_NONE, RDB_NONE}},
        {"P5", {"high / RESERVED_OUTPUT_DRIVEN_HIGH", "output", RDB_NO, "Off"}},
        {"P6", {"low", "output", RDB_NO, "Off"}},
        {"P7", {"drain / RESERVED_OUTPUT_OPEN_DRAIN", "output", RDB_NO, "Off"}},
        {"P8", {"pulled / RESERVED_INPUT_WITH_WEAK_PULLUP", "input", RDB_NO, "On"}},
    };
    for (const auto& [location, cells] : k_rows) {
        auto record = record_of(table, location);
        EXPECT_EQ((TEXT_ROW{record[RDB_PIN_NAME_USAGE], record[RDB_PIN_DIRECTION], record[RDB_PIN_BUS_HOLD],
                            record[RDB_PIN_WEAK_PULL_UP]}),
                  cells)
            << location;
    }
}

TEST(PinOutFile, GivesPowerPinsTheirVoltages)
{
    PIN_FIXTURE f;
    f.device.pads().set_bool_data(DEV_PAD_INFO_BOOL_HAS_DEDICATED_VREF_PINS);
    // VCCIO pins take the voltage of their bank, so this is where the 1.8 V of S1 comes from.
    f.compile.chip()->set_dev_voltage_at_iobank(0, DEV_VOLTAGE_1_8_V);
    DEV_PKG_INFO& package = f.device.package();
    // Adds a supply pin in bank index 0 and returns its id, so that a caller can change the pin
    // further. The usage may be in any case: "vccio1" is reported as VCCIO1.
    const auto add_supply = [&](const std::string& location, const std::string& usage, DEV_PIN_BOOL_DATA_ENUM kind) {
        const int pin_id = package.add_pin(location);
        DEV_PIN& pin = package.edit_pin(pin_id);
        pin.set_string_data(DEV_PIN_STRING_TYPE_NAME, usage);
        pin.set_bool_data(DEV_PIN_BOOL_IS_VCC);
        pin.set_bool_data(kind);
        pin.set_int_data(DEV_PIN_INT_IO_BANK_ID, 0);
        return pin_id;
    };
    add_supply("S1", "vccio1", DEV_PIN_BOOL_IS_VCCIO);
    package.edit_pin(add_supply("S2", "VCCIO", DEV_PIN_BOOL_IS_VCCIO)).clear_int_data(DEV_PIN_INT_IO_BANK_ID);
    // Without a fixed voltage the pin shows what its supply allows, here two voltages joined by a
    // slash.
    DEV_PIN& automatic = package.edit_pin(add_supply("S3", "VCCA", DEV_PIN_BOOL_IS_VCC));
    automatic.set_int_data(DEV_PIN_INT_FIXED_VOLTAGE, DEV_VOLTAGE_AUTO);
    automatic.set_int_data(DEV_PIN_INT_POWER_SUPPLY, DEV_POWER_SUPPLY_VCCA);
    // A voltage set on the pin itself is used for the VREF pin, not the 1.8 V of its bank. Its
    // usage loses the ending N0.
    f.compile.chip()->set_voltage_at_pin(add_supply("S4", "VREFB1N0", DEV_PIN_BOOL_IS_VREF), DEV_VOLTAGE_1_2_V);
    add_supply("S5", "VCCINT", DEV_PIN_BOOL_IS_VCC);

    const RDB_OBJECT* table = f.panel(RPT_PANEL_ALL_PACKAGE_PINS);
    // The cells are usage, voltage and bank. S2 has no bank, so the voltage cell carries a message
    // instead, and S5 shows the part's default voltage and an empty bank although a bank was set.
    const std::pair<const char*, TEXT_ROW> k_rows[] = {
        {"S1", {"VCCIO1", dstr_get_user_string(DEV_VOLTAGE_1_8_V), "1"}},
        {"S2", {"VCCIO", "Unable to find bank ID for this pin, or this pin is not VCCINT/VCCPLL or VREF", RDB_NONE}},
        {"S3", {"VCCA", dstr_get_user_string(DEV_VOLTAGE_2_5_V) + "/" + dstr_get_user_string(DEV_VOLTAGE_3_0_V), "1"}},
        {"S4", {"VREFB1", dstr_get_user_string(DEV_VOLTAGE_1_2_V), "1"}},
        {"S5", {"VCCINT", dstr_get_user_string(DEV_OPERATING_CONDITIONS::get_default_voltage(f.device.part())), ""}},
    };
    for (const auto& [location, cells] : k_rows) {
        auto record = record_of(table, location);
        EXPECT_EQ((TEXT_ROW{record[RDB_PIN_NAME_USAGE], record[RDB_PIN_VOLTAGE], record[RDB_PIN_IO_BANK]}), cells)
            << location;
        EXPECT_EQ(record[RDB_PIN_DIRECTION], "power") << location;
    }
}

// A reference resistor is kept where the transceivers of its side have power, or with one mode, of either side.
TEST(PinOutFile, GroundsTheReferenceResistorsOfUnpoweredSides)
{
    // Builds a whole device for each call, powers the left side as asked and the right side never,
    // and returns the usage of the three resistor pins in the order R1, R2, R3.
    const auto usages = [](DEV_FAMILY_ENUM family, bool left_is_powered) {
        PIN_FIXTURE f(family);
        DEV_PKG_INFO& package = f.device.package();
        const auto add_pin = [&](const std::string& location, const std::string& usage) {
            const int pin_id = package.add_pin(location);
            package.edit_pin(pin_id).set_string_data(DEV_PIN_STRING_TYPE_NAME, usage);
            return pin_id;
        };
        for (const auto& [location, usage, is_powered] :
             {std::tuple{"V1", "VCCR_L", left_is_powered}, std::tuple{"V2", "VCCR_R", false}}) {
            // The supply kind is set for both pins, so the two sides differ only in their voltage.
            DEV_PIN& supply = package.edit_pin(add_pin(location, usage));
            supply.set_bool_data(DEV_PIN_BOOL_IS_VCC);
            supply.set_int_data(DEV_PIN_INT_POWER_SUPPLY, DEV_POWER_SUPPLY_VCCA);
            // 0 V marks a side without power. The voltages have to be set before the panel is
            // filed, as the choice of GND depends on them.
            f.compile.chip()->set_voltage_at_pin(package.get_pin_id_by_string(location),
                                                 is_powered ? DEV_VOLTAGE_1_2_V : DEV_VOLTAGE_0_V);
        }
        for (const auto& [location, usage] : {std::pair{"R1", "RREF_L"}, {"R2", "RREF_R"}, {"R3", "RREF_JWB2L"}})
            add_pin(location, usage);
        const RDB_OBJECT* table = f.panel(RPT_PANEL_ALL_PACKAGE_PINS);
        TEXT_ROW texts;
        for (const char* location : {"R1", "R2", "R3"})
            texts.push_back(record_of(table, location)[RDB_PIN_NAME_USAGE]);
        return texts;
    };
    // Left power keeps R1, and also R3, whose name ends in L. R2 belongs to the right side and is
    // grounded.
    EXPECT_EQ(usages(DEV_FAMILY_HALVERNV, true), (TEXT_ROW{"RREF", "GND", "RREF"}));
    EXPECT_EQ(usages(DEV_FAMILY_HALVERNV, false), (TEXT_ROW{"GND", "GND", "GND"}));
    // On this family the left side's power is enough to keep the right resistor too.
    EXPECT_EQ(usages(DEV_FAMILY_GALTOR, true), (TEXT_ROW{"RREF", "RREF", "RREF"}));
}

TEST(PinOutFile, IsRemovedByARunThatWritesNone)
{
    PIN_FIXTURE f;
    // Writes the file that the second run has to remove.
    f.panel(RPT_PANEL_ALL_PACKAGE_PINS);
    f.compile.facade()->set_early_timing_estimate(true);
    // Declared before the collector is made, because the collector gets its address.
    const RPT_DEVICE_INFO info;
    const RPT_TABLE table = RPT_COLLECTOR(f.compile.facade(), &info).collect_all_package_pin_table();
    // The table is still collected in full, with one row for each of the two I/Os; only the file
    // goes.
    EXPECT_EQ(data_rows_of(table.get()).size(), 2u);
    // A stream that cannot be opened for reading stands for a file that is gone.
    EXPECT_FALSE(std::ifstream(rpt_get_pin_file_path(*f.compile.facade())).is_open());
}

// The databases that a failed fit leaves are those of the last good compile, which its pin-out file goes with.
TEST(PinOutFile, ThatTheLastGoodCompileWroteStaysAfterAFailedFit)
{
    PIN_FIXTURE f;
    f.design.route_all();
    const std::string path = rpt_get_pin_file_path(*f.compile.facade());
    const std::string last_good = "the pins of the last good compile\n";
    // A text that no report would write, so any rewriting of the file shows up in the comparison.
    write_text_file(path, last_good);

    // The report of the failed fit lists its pins, and names no file as its own.
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_ALL_PACKAGE_PINS, false)).size(), 2u);
    EXPECT_EQ(f.panel(RPT_PANEL_PIN_FILE, false), nullptr);
    EXPECT_EQ(read_text_file(path), last_good);

    // Once a fit succeeds, the same path is overwritten and the file gets its own panel again.
    f.panel(RPT_PANEL_ALL_PACKAGE_PINS);
    EXPECT_NE(f.panel(RPT_PANEL_PIN_FILE), nullptr);
    EXPECT_THAT(read_text_file(path), HasSubstr("q                            : P1        : output"));
}

// The output "q" has the name "M7" on the two targets, which keep the base device's pins.
struct MIGRATION_FIXTURE : PIN_FIXTURE {
    // The targets are members, so they are built after the base fixture and before this body runs.
    // That is why the fixture's device is made current here, after them.
    MIGRATION_FIXTURE()
    {
        device.set_traits({DEV_FAMILY_TRAIT_HAS_DEVICE_MIGRATION, DEV_FAMILY_TRAIT_HAS_TWINPAD_MIGRATION});
        for (TEST_DEVICE& target : targets)
            target.part_record().pin_count = 144;
        device.make_current();
        // Only the pin under "q" gets a name on the targets. P2 stays without one and shows a
        // message in its place.
        device.package().edit_pin(device.ios()[0].pin_id).set_string_data(DEV_PIN_STRING_MIGRATION_PIN_NAME, "M7");
        // Given in reverse, while the panel and the file list target 0 before target 1.
        compile.chip()->set_dev_mig_targeted_device({targets[1].part_name(), targets[0].part_name()});
        compile.chip()->set_dev_mig_base_pin_twinpad(true);
        compile.assign(ACF_MIGRATION_REPORT, acf_enum_type_to_string(ACF_VALUE_SHOW_MIGRATION));
    }

    // Files the panel first, which rewrites the file, and so returns a text that reflects the
    // settings at the time of the call.
    std::string pin_file()
    {
        panel(RPT_PANEL_ALL_PACKAGE_PINS);
        std::ifstream file(rpt_get_pin_file_path(*compile.facade()));
        return {std::istreambuf_iterator<char>(file), {}};
    }

    TEST_DEVICE targets[2] = {TEST_DEVICE(DEV_FAMILY_SORREL), TEST_DEVICE(DEV_FAMILY_SORREL)};
};

TEST(Migration, ListsTheTargetsAndThePinNamesOnThem)
{
    MIGRATION_FIXTURE f;
    const std::string list =
        fmt::format("Device Migration List: \"{}, {}\"\n", f.targets[0].part_name(), f.targets[1].part_name());
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_MIGRATION_DEVICES)),
              (TEXT_ROWS{{f.targets[0].part_name()}, {f.targets[1].part_name()}}));
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_OUTPUT_PINS), RDB_TBLHDR_MIGRATION_PIN_ID), TEXT_ROW{"M7"});
    // One cell for each pin: P1 has the name, P2 the message for a missing one.
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_ALL_PACKAGE_PINS), RDB_PIN_MIGRATION_LOCATION),
              (TEXT_ROW{"M7", "Unable to get migration pin name from DEV."}));
    std::string text = f.pin_file();
    EXPECT_THAT(text, HasSubstr(list));
    // The migration column widens the table from 109 to 141 characters.
    EXPECT_THAT(text, HasSubstr("\n" + std::string(141, '-') + "\n"));
    EXPECT_THAT(text, HasSubstr("q                            : P1        (\t\tM7"));

    // Targets that move the pins: the list, without the names.
    f.compile.chip()->set_dev_mig_base_pin_twinpad(false);
    EXPECT_FALSE(record_of(f.panel(RPT_PANEL_OUTPUT_PINS), "q").contains(RDB_TBLHDR_MIGRATION_PIN_ID));
    text = f.pin_file();
    EXPECT_THAT(text, HasSubstr(list));
    EXPECT_THAT(text, HasSubstr("\n" + std::string(109, '-') + "\n"));

    // Without the option the file has no list, but the panel is still there.
    f.compile.assign(ACF_MIGRATION_REPORT, acf_enum_type_to_string(ACF_VALUE_OFF));
    EXPECT_THAT(f.pin_file(), Not(HasSubstr("Device Migration List")));
    EXPECT_NE(f.panel(RPT_PANEL_MIGRATION_DEVICES), nullptr);
}

TEST(DualPurposePins, ShowHowTheSettingsReserveThemOnceConfigured)
{
    PIN_FIXTURE f;
    // Four more I/Os, P3 to P6, so that each index from 0 to 5 gets a case of its own.
    for (int io = 2; io < 6; ++io)
        f.device.add_io(0, 1 + io % 2);
    const auto pad = [&](int io) -> DEV_PAD& { return f.device.pad(f.device.ios()[io]); };
    const std::pair<int, DEV_PAD_BOOL_DATA_ENUM> k_functions[] = {{0, DEV_PAD_BOOL_IS_DATA0},
                                                                  {1, DEV_PAD_BOOL_IS_INIT_DONE},
                                                                  {2, DEV_PAD_BOOL_IS_DUAL_PURPOSE},
                                                                  {3, DEV_PAD_BOOL_IS_DUAL_PURPOSE},
                                                                  {4, DEV_PAD_BOOL_IS_DUAL_PURPOSE}};
    // Every pad in the list is dual-purpose; the first two also get the function that a chip
    // setting below refers to.
    for (const auto& [io, function] : k_functions) {
        pad(io).set_bool_data(DEV_PAD_BOOL_IS_DUAL_PURPOSE);
        pad(io).set_bool_data(function);
        pad(io).set_string_data(DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME, fmt::format("FUNCTION{}", io));
    }
    pad(5).set_bool_data(DEV_PAD_BOOL_IS_DEDICATED_PROGRAMMING);
    pad(5).set_string_data(DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME, "nCONFIG");
    // Changes the last cell of P4 to "Configuration Only Pin".
    f.device.package().edit_pin(f.device.ios()[3].pin_id).set_bool_data(DEV_PIN_BOOL_IS_CONFIG_ONLY);

    // DATA0 follows its reservation mode although "q" sits on the pad, and INIT_DONE counts as
    // reserved once the option is on.
    f.compile.chip()->set_data0_reserved_mode(CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED);
    f.compile.chip()->set_init_done();
    f.place(f.design.output_pin("init", f.design.out(f.design.lut("init_data"))), f.device.ios()[1]);
    f.place(f.design.input_pin("plain"), f.device.ios()[2]);
    // A reserved pin of this form supplies the function cell itself: with its prefix and the
    // tildes taken off, the name leaves "xy", which replaces FUNCTION3.
    const TEST_PIN reserved = f.design.input_pin("~CORVANI_x~y");
    reserved.pad->set(CGA_ENUM_IO_RESERVED_TYPE, 1);
    f.place(reserved, f.device.ios()[3]);

    // P5 is dual-purpose as well, but no pin lies on it and no setting concerns it, so it has no
    // row. P6 is there for its dedicated programming function, with dashes for the cells that do
    // not apply.
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_DUAL_PURPOSE_PINS)),
              (TEXT_ROWS{{"P1", "FUNCTION0", "As input tri-stated", "q", "Dual Purpose Pin"},
                         {"P2", "FUNCTION1", "Reserved as secondary function", "init", "Dual Purpose Pin"},
                         {"P3", "FUNCTION2", "Use as regular IO", "plain", "Dual Purpose Pin"},
                         {"P4", "xy", "Unreserved", "~CORVANI_x~y", "Configuration Only Pin"},
                         {"P6", "nCONFIG", "-", "-", RDB_DEDICATED_PROG_IO}}));
}

// The current part, a larger one that lacks P2, and one of the same size.
TEST(NonsocketPinMapping, NamesEachPinInTheOtherPackages)
{
    PIN_FIXTURE f;
    const TEST_DEVICE larger(DEV_FAMILY_SORREL), same(DEV_FAMILY_SORREL);
    f.device.make_current();
    // Builds a package whose pins are numbered from 0 in the order of the names, which is what the
    // mappings below count on.
    const auto make_package = [](std::initializer_list<const char*> names) {
        DEV_PKG_INFO package;
        for (const char* name : names)
            package.edit_pin(package.add_pin(name)).set_string_data(DEV_PIN_STRING_USER_PIN_NAME, name);
        return package;
    };
    DEV_MIGRATION_INFO& migration = *f.device.device().get_migration_info();
    // The last argument gives, for each pin of the current package, the index of its counterpart.
    // The current part maps to itself and yields no rows.
    migration.add_part(f.device.part(), f.device.package(), {0, 1});
    // P1 maps to index 2, which is L3, and P2 to no pin at all, so there is no row that pairs P2
    // with this package.
    migration.add_part(larger.part(), make_package({"L1", "L2", "L3"}), {2, DEV_ILLEGAL_PIN_ID});
    migration.add_part(same.part(), make_package({"S1", "S2"}), {0, 1});

    // Ordered by the current package's pin first and by the other part second: both partners of P1
    // come before the one of P2.
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_NONSOCKET_PIN_MAPPING)),
              (TEXT_ROWS{{"q", "P1", "L3"}, {"q", "P1", "S1"}, {"RESERVED_INPUT_WITH_WEAK_PULLUP", "P2", "S2"}}));
}

TEST(BankUsage, CountsUsedPadsAndUnplacedPins)
{
    PIN_FIXTURE f;
    f.design.input_pin("unplaced");
    const RDB_OBJECT* table = f.panel(RPT_PANEL_IO_BANK_USAGE);
    // "q" takes one of the two pads of bank 1. The input has no location and is counted under the
    // unknown bank instead.
    EXPECT_EQ(value_of(table, "1"), "1 / 2 ( 50 % )");
    EXPECT_EQ(value_of(table, RDB_UNKNOWN_IOBANK), "1");
}

// Bank 1 has a used pad, a configuration-only one and a VREF; bank 2 holds a transceiver input.
TEST(BankUsage, ShowsTheVoltagesOfIoBanksOnly)
{
    PIN_FIXTURE f;
    // With the fixture's two there are four pads, of which the last is moved to bank 2 further
    // down.
    f.device.add_io(0, 1);
    f.device.add_io(0, 2);
    const TEST_IO& vref = f.device.ios()[1];
    f.device.pad(vref).set_bool_data(DEV_PAD_BOOL_IS_VREF);
    f.compile.chip()->set_voltage_at_vref_pad(vref.pad_id, DEV_VOLTAGE_1_2_V);
    f.device.package().edit_pin(f.device.ios()[2].pin_id).set_bool_data(DEV_PIN_BOOL_IS_CONFIG_ONLY);
    DEV_PAD& transceiver = f.device.pad(f.device.ios()[3]);
    // Bank index 1 is shown as bank 2, which thereby holds nothing but this transceiver input.
    transceiver.set_int_data(DEV_PAD_INT_IO_BANK_ID, 1);
    transceiver.set_bool_data(DEV_PAD_BOOL_IS_HSSI_INPUT);
    // Both banks get a voltage, so the empty cells of bank 2 come from its kind of pad and not
    // from a missing setting.
    for (const int bank : {0, 1})
        f.compile.chip()->set_dev_voltage_at_iobank(bank, DEV_VOLTAGE_2_5_V);
    f.design.input_pin("unplaced");

    // Three pads remain in bank 1, but the total is 2, so one of the special ones is not counted.
    // The row for unplaced pins has one cell fewer than the others.
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_IO_BANK_USAGE)),
              (TEXT_ROWS{{"1", "1 / 2 ( 50 % )", dstr_get_user_string(DEV_VOLTAGE_2_5_V),
                          dstr_get_user_string(DEV_VOLTAGE_1_2_V)},
                         {"2", "0 / 1 ( 0 % )", RDB_NONE, RDB_NONE},
                         {RDB_UNKNOWN_IOBANK, "1", RDB_NONE}}));
}

TEST(PinTables, AreSortedAndHaveTheColumnsOfTheDevice)
{
    PIN_FIXTURE f;
    f.device.basic().set_bool_data(DEV_BASIC_INFO_BOOL_HAS_WEAK_PULL_UP);
    // Not read by anything, so its fan-out is 0, while "B" has the LUT as its one reader.
    f.design.input_pin("a").pad->set(CGA_BOOL_WEAK_PULL_UP, true);
    f.design.lut("reader", {f.design.input_pin("B").signal});

    const RDB_OBJECT* table = f.panel(RPT_PANEL_INPUT_PINS);
    // Capital letters come first here, unlike in the pin-out file, where case is ignored.
    EXPECT_EQ(column_of(table, RDB_TBLHDR_PIN_NAME), (TEXT_ROW{"B", "a"}));
    EXPECT_EQ(column_of(table, RDB_WEAK_PULL_UP), (TEXT_ROW{"Off", "On"}));
    EXPECT_EQ(column_of(table, RDB_TBLHDR_COMBINATIONAL_FANOUT), (TEXT_ROW{"1", "0"}));
    // The device has no bus hold, so the column itself is missing and not merely empty.
    EXPECT_FALSE(record_of(table, "a").contains(RDB_BUS_HOLD));

    // A virtual pin is no pin of the package, unless it brings a signal out for debugging.
    for (const char* name : {"virtual", "virtual_tap"})
        f.design.input_pin(name).pad->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    // The only difference between the two virtual pins, and enough to bring the second one into
    // the table.
    f.design.find("virtual_tap")->set_bit(CDB_ATOM_BITS_TAP);
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_INPUT_PINS), RDB_TBLHDR_PIN_NAME), (TEXT_ROW{"B", "a", "virtual_tap"}));
}

TEST(PinTables, HaveAColumnForEachCapabilityOfTheDevice)
{
    // One bit for each table, so that a case can name several: INPUT | BIDIR is 5 and leaves out
    // the outputs.
    enum TABLES { INPUT = 1, OUTPUT = 2, BIDIR = 4, ALL = 7 };
    const struct {
        DEV_BASIC_INFO_BOOL_DATA_ENUM capability;
        const char* header;
        int tables;
    } k_cases[] = {
        {DEV_BASIC_INFO_BOOL_HAS_TURBO_BIT, RDB_TBLHDR_TURBO_BIT, ALL},
        {DEV_BASIC_INFO_BOOL_HAS_INPUT_REGISTERS, RDB_TBLHDR_INPUT_REG, INPUT | BIDIR},
        {DEV_BASIC_INFO_BOOL_HAS_POWER_UP_LEVEL, RDB_TBLHDR_POWERS_UP, ALL},
        {DEV_BASIC_INFO_BOOL_HAS_PCI_IO, RDB_TBLHDR_PCI_IO, ALL},
        {DEV_BASIC_INFO_BOOL_HAS_BUS_HOLD, RDB_BUS_HOLD, ALL},
        {DEV_BASIC_INFO_BOOL_HAS_WEAK_PULL_UP, RDB_WEAK_PULL_UP, ALL},
        {DEV_BASIC_INFO_BOOL_HAS_TERMINATION, RDB_TBLHDR_OCT_IMPEDANCE_MATCHING, INPUT | OUTPUT},
        {DEV_BASIC_INFO_BOOL_HAS_TERMINATION, RDB_INPUT_TERMINATION, BIDIR},
        {DEV_BASIC_INFO_BOOL_HAS_TERMINATION, RDB_OUTPUT_TERMINATION, BIDIR},
        {DEV_BASIC_INFO_BOOL_HAS_TERMINATION, RDB_TERMINATION_CONTROL_BLOCK, ALL},
        {DEV_BASIC_INFO_BOOL_HAS_OE_REGISTERS, RDB_TBLHDR_OE_REG, OUTPUT | BIDIR},
        {DEV_BASIC_INFO_BOOL_HAS_CURRENT_STRENGTH, RDB_CURRENT_STRENGTH, OUTPUT | BIDIR},
        {DEV_BASIC_INFO_BOOL_HAS_IO_BYPASS_OUT, RDB_TBLHDR_IO_BYPASS_OUT, OUTPUT | BIDIR},
    };
    const std::pair<RPT_COLLECTOR_PANEL_ENUM, int> k_tables[] = {
        {RPT_PANEL_INPUT_PINS, INPUT}, {RPT_PANEL_OUTPUT_PINS, OUTPUT}, {RPT_PANEL_BIDIR_PINS, BIDIR}};
    // Termination appears in four cases because the tables differ: inputs and outputs have one
    // column for it, whereas bidirectional pins have one for each direction.
    for (const auto& [capability, header, tables] : k_cases) {
        // The case without the capability shows that the column depends on it and is not simply
        // there.
        for (const bool is_set : {false, true}) {
            PIN_FIXTURE f;
            // The I/O element has a termination control block.
            f.device.element(DEV_ELEMENT_IO).set_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE);
            // Together with "q" from the fixture, this pin and the next give each of the three
            // tables a row, so each panel exists and its header row can be read.
            f.design.input_pin("a");
            f.design.bidir_pin("io", f.design.out(f.design.lut("data")), f.design.out(f.design.lut("enable")));
            if (is_set)
                f.device.basic().set_bool_data(capability);
            // The right side is a truth value and counts as 1 or 0, so a column that appears twice
            // fails as well.
            for (const auto& [panel, table] : k_tables)
                EXPECT_EQ(std::ranges::count(rows_of(f.panel(panel)).front(), header), is_set && (tables & table))
                    << header << " in panel " << int(panel);
        }
    }
}

TEST(PinTables, CountTheFanoutsOfAnInputThroughWhatPassesItOn)
{
    PIN_FIXTURE f;
    f.design.input_pin("unread");
    // Hangs a LUT on the source. The number of such readers is what the fan-out columns are
    // expected to show.
    const auto add_reader = [&](CDB_ATOM_OTERM* source, const std::string& name) { f.design.lut(name, {source}); };

    // The double-data-rate register is not a fanout of the core, but what it drives is registered fanout.
    const TEST_PIN ddr = f.design.input_pin("ddr");
    // Takes the pin's signal into a register inside the I/O, beside the LUT "ddr_logic" that reads
    // the pin directly.
    CDB_ATOM_NODE* capture = f.design.add(CDB_ATOM_DDIO_IN_ENUM, "capture");
    f.design.connect(ddr.signal, capture, DB_DATA_IN);
    add_reader(ddr.signal, "ddr_logic");
    CDB_ATOM_OTERM* captured = f.design.out(capture);
    // Both are LUTs, yet they count as registered fan-out, since what they read comes from the
    // register.
    add_reader(captured, "captured0");
    add_reader(captured, "captured1");

    // A strobe's delay chain and what it drives are looked through: what lies behind them counts.
    const TEST_PIN strobe = f.design.input_pin("strobe");
    CDB_ATOM_NODE* chain = f.design.add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, "strobe_chain");
    f.design.connect(strobe.signal, chain, DB_DATA_IN);
    // Neither the chain nor this LUT is counted; the three readers added next make up the strobe's
    // 3.
    CDB_ATOM_OTERM* strobed = f.design.out(f.design.lut("strobed", {f.design.out(chain)}));
    for (const char* name : {"behind0", "behind1", "behind2"})
        add_reader(strobed, name);

    const RDB_OBJECT* table = f.panel(RPT_PANEL_INPUT_PINS);
    // The counts below are in this order: "ddr" has 1 combinational and 2 registered, "strobe" has
    // 3 and 0, "unread" none.
    EXPECT_EQ(column_of(table, RDB_TBLHDR_PIN_NAME), (TEXT_ROW{"ddr", "strobe", "unread"}));
    EXPECT_EQ(column_of(table, RDB_TBLHDR_COMBINATIONAL_FANOUT), (TEXT_ROW{"1", "3", "0"}));
    EXPECT_EQ(column_of(table, RDB_TBLHDR_REGISTERED_FANOUT), (TEXT_ROW{"2", "0", "0"}));
}

// A macrocell family's pins take their register, power-up level and turbo bit from the macrocells beside them.
TEST(PinTables, AskTheMacrocellsOfAMacrocellFamily)
{
    // The plain fixture, without "q", so the output table holds just the two pins made here.
    REPORT_FIXTURE f(DEV_FAMILY_TOLLAN);
    for (const auto column : {DEV_BASIC_INFO_BOOL_HAS_TURBO_BIT, DEV_BASIC_INFO_BOOL_HAS_INPUT_REGISTERS,
                              DEV_BASIC_INFO_BOOL_HAS_POWER_UP_LEVEL})
        f.device.basic().set_bool_data(column);
    // An input and an output are the same kind of atom here, told apart by the direction bit.
    const auto add_pin = [&](const std::string& name, CDB_ATOM_BITS_ENUM direction) {
        CDB_ATOM_NODE* pin = f.design.add(CDB_ATOM_TOLLAN_IO_ENUM, name);
        pin->set_bit(direction);
        if (direction == CDB_ATOM_BITS_OUTPUT)
            f.design.out(pin); // the output that names the pin
        return pin;
    };
    // The power-up level and the turbo bit are properties of the macrocell, so the pins can get
    // them only through their connection.
    const auto add_macrocell = [&](const std::string& name, bool powers_up, bool is_turbo) {
        CDB_ATOM_NODE* macrocell = f.design.add(CDB_ATOM_TOLLAN_MCELL_ENUM, name);
        macrocell->set(CGA_BOOL_POWER_UP_HIGH, powers_up);
        if (is_turbo)
            macrocell->set_bit(CDB_ATOM_BITS_TURBO);
        return macrocell;
    };
    // The port decides: the register input makes "registered" a registered input that powers up
    // high, while the data input makes "logic" a plain one.
    f.design.connect(f.design.out(add_pin("registered", CDB_ATOM_BITS_INPUT), DB_DATA_OUT),
                     add_macrocell("capture", true, false), DB_MCELL_REG_IN);
    f.design.connect(f.design.out(add_pin("logic", CDB_ATOM_BITS_INPUT), DB_DATA_OUT),
                     add_macrocell("gate", false, false), DB_DATA_IN);
    // For an output it is the macrocell that drives the pin which supplies both cells.
    f.design.connect(f.design.out(add_macrocell("fast", true, true)), add_pin("driven", CDB_ATOM_BITS_OUTPUT),
                     DB_DATA_IN);
    f.design.connect(f.design.out(add_macrocell("slow", false, false)), add_pin("plain", CDB_ATOM_BITS_OUTPUT),
                     DB_DATA_IN);

    const RDB_OBJECT* inputs = f.panel(RPT_PANEL_INPUT_PINS);
    EXPECT_EQ(column_of(inputs, RDB_TBLHDR_PIN_NAME), (TEXT_ROW{"logic", "registered"}));
    EXPECT_EQ(column_of(inputs, RDB_TBLHDR_INPUT_REG), (TEXT_ROW{RDB_NO, RDB_YES}));
    EXPECT_EQ(column_of(inputs, RDB_TBLHDR_POWERS_UP), (TEXT_ROW{RDB_NO, RDB_YES}));
    const RDB_OBJECT* outputs = f.panel(RPT_PANEL_OUTPUT_PINS);
    EXPECT_EQ(column_of(outputs, RDB_TBLHDR_PIN_NAME), (TEXT_ROW{"driven", "plain"}));
    EXPECT_EQ(column_of(outputs, RDB_TBLHDR_TURBO_BIT), (TEXT_ROW{RDB_YES, RDB_NO}));
    EXPECT_EQ(column_of(outputs, RDB_TBLHDR_POWERS_UP), (TEXT_ROW{RDB_YES, RDB_NO}));
}

// One output for each way of filling a cell.
TEST(PinTables, FillTheCellsOfAnOutput)
{
    PIN_FIXTURE f;
    f.device.basic().set_bool_data(DEV_BASIC_INFO_BOOL_HAS_CURRENT_STRENGTH);
    // A load of 0 is still a load: pins of this standard show "0 pF", and a standard that has none
    // shows "Unspecified".
    f.device.pads().describe_io_standard(DEV_IO_STANDARD_2_5).set_int_data(DEV_IO_STANDARD_DESC_INT_DEFAULT_LOAD, 0);
    // Without a source the pin gets a LUT of its own, named after it.
    const auto add_output = [&](const std::string& name, CDB_ATOM_OTERM* source = nullptr) {
        return f.design.output_pin(name, source ? source : f.design.out(f.design.lut(name + "_data")));
    };

    // The calibrated termination decides over the standard: although this is a PCI output, its
    // current strength is shown as none.
    const TEST_PIN series = add_output("series");
    series.pad->set_io_standard(DEV_IO_STANDARD_PCI);
    series.output_buffer->set(CGA_ENUM_OCT_TYPE, int{DEV_OCT_IMPEDANCE_MATCHING_SERIES_50_OHMS_WITH_CALIBRATION});
    // PCI-X counts as PCI compliant and shows that text in place of a strength. Compact PCI, next,
    // gets the default strength.
    add_output("pci").pad->set_io_standard(DEV_IO_STANDARD_3_0_PCI_X);
    add_output("compact_pci").pad->set_io_standard(DEV_IO_STANDARD_COMPACT_PCI);
    const TEST_PIN slow = add_output("slow");
    slow.pad->set_io_standard(DEV_IO_STANDARD_2_5);
    // A set slew rate is shown as its number. "q", where it is not set, shows "No".
    slow.output_buffer->set(CGA_INT_SLEW_RATE, 2);
    add_output("open_drain").output_buffer->set(CGA_BOOL_OPEN_DRAIN, true);
    add_output("grouped");
    // The group is looked up by the pin's name and shown in a column of its own; the column for
    // the enable's source stays "-".
    f.compile.assign(ACF_OUTPUT_ENABLE_GROUP, "3", "grouped");

    // Up to two delay chains may lie between the output register and the buffer.
    CDB_ATOM_OTERM* source = f.design.out(f.design.add(CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM, "alignment"));
    // Each turn puts one more chain behind the last, so after turn n the source lies behind n
    // chains. Outputs hang on the second and third, on either side of the limit.
    for (const int chains : {1, 2, 3}) {
        CDB_ATOM_NODE* chain = f.design.add(CDB_ATOM_DELAY_CHAIN_ENUM, fmt::format("chain{}", chains));
        f.design.connect(source, chain, DB_DATA_IN);
        source = f.design.out(chain);
        if (chains > 1)
            add_output(fmt::format("behind_{}_chains", chains), source);
    }

    const RDB_OBJECT* table = f.panel(RPT_PANEL_OUTPUT_PINS);
    const std::pair<std::string, std::map<std::string, std::string>> k_cells[] = {
        {"series", {{RDB_CURRENT_STRENGTH, RDB_NONE}}},
        {"pci", {{RDB_CURRENT_STRENGTH, RDB_PCI_COMPLIANT}, {RDB_TBLE_HDR_LOAD, "Unspecified"}}},
        {"compact_pci", {{RDB_CURRENT_STRENGTH, dstr_get_user_string(DEV_CURRENT_STRENGTH_DEFAULT)}}},
        {"slow", {{RDB_TBLHDR_SLOW_SLEW_RATE, "2"}, {RDB_TBLE_HDR_LOAD, "0 pF"}}},
        {"q", {{RDB_TBLHDR_SLOW_SLEW_RATE, RDB_NO}, {RDB_TBLHDR_OUTPUT_ENABLE_SOURCE, "-"}}},
        // An output names its enable only through its group.
        {"open_drain", {{RDB_OPEN_DRAIN, RDB_YES}, {RDB_TBLHDR_OUTPUT_ENABLE_SOURCE, "-"}}},
        {"grouped", {{RDB_TBLHDR_OUTPUT_ENABLE_SOURCE, "-"}, {RDB_TBLHDR_OUTPUT_ENABLE_GROUP, "Group 3"}}},
        {"behind_2_chains", {{RDB_TBLHDR_OUTPUT_REG, RDB_YES}}},
        {"behind_3_chains", {{RDB_TBLHDR_OUTPUT_REG, RDB_NO}}},
    };
    for (const auto& [pin, cells] : k_cells) {
        // A map, so a header that the table lacks can be told from an empty cell and reads "<no
        // column>".
        const std::map<std::string, std::string> record = record_of(table, pin);
        for (const auto& [header, text] : cells)
            EXPECT_EQ(record.contains(header) ? record.at(header) : "<no column>", text) << pin << ": " << header;
    }
}

TEST(PinTables, NameTheDataAsTheEnableOfAnOpenDrainWithoutOne)
{
    PIN_FIXTURE f;
    // The enable is left out by passing null. The LUTs are named after the pin, so the table shows
    // which of them was taken as the source.
    const auto add_bidir = [&](const std::string& name, bool has_enable) {
        CDB_ATOM_OTERM* enable = has_enable ? f.design.out(f.design.lut(name + "_enable")) : nullptr;
        f.design.bidir_pin(name, f.design.out(f.design.lut(name + "_data")), enable)
            .output_buffer->set(CGA_BOOL_OPEN_DRAIN, true);
    };
    add_bidir("with_enable", true);
    // An open-drain output pulls low when its data is 0 and lets go when it is 1, so the inverted
    // data acts as its enable.
    add_bidir("without_enable", false);
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_BIDIR_PINS), RDB_TBLHDR_OUTPUT_ENABLE_SOURCE),
              (TEXT_ROW{"with_enable_enable", "without_enable_data (inverted)"}));
}

// The device has delay chains, and these capabilities.
void set_bools(const REPORT_FIXTURE& f, std::initializer_list<DEV_BASIC_INFO_BOOL_DATA_ENUM> data)
{
    // Set on each call, even with an empty list, so callers name only what they need on top of it.
    f.device.basic().set_bool_data(DEV_BASIC_INFO_BOOL_HAS_DELAY_CHAINS);
    for (const auto datum : data)
        f.device.basic().set_bool_data(datum);
}

// Settings alone for an unplaced pin; with the delay where the timing model has it, of the strobe paths by their own
// modes and of the other chains by the side of the pin.
TEST(DelayChains, ShowNumericSettingsWithTheirDelays)
{
    PIN_FIXTURE f;
    f.device.set_traits({DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION});
    set_bools(f, {DEV_BASIC_INFO_BOOL_HAS_NUMERIC_DELAY_CHAINS, DEV_BASIC_INFO_BOOL_HAS_TCO_DELAY,
                  DEV_BASIC_INFO_BOOL_HAS_DQS_LOCAL_CLOCK_DELAY, DEV_BASIC_INFO_BOOL_HAS_NDQS_LOCAL_CLOCK_DELAY,
                  DEV_BASIC_INFO_BOOL_HAS_T1_DELAY});
    // Puts "q" on another side than "row", which makes the two read different delays for the same
    // setting.
    f.device.pad(f.device.ios()[0]).set_bool_data(DEV_PAD_BOOL_IS_LEFT, false);
    DTM_NODE& model = f.device.device().get_delays(DEV_TIMING_MODEL_SLOW);
    // The second number of the key is 395 plus the setting, so 395 + 3 goes with the chains set to
    // 3 below. This entry and the next differ in their last number alone: "q" reads the first, 0
    // ps, and "row" the second, 70 ps.
    model.set_delay({CGA_UINT_T1_DELAY_CHAIN, 395 + 3, 8, 46}, 0);
    model.set_delay({CGA_UINT_T1_DELAY_CHAIN, 395 + 3, 8, 47}, 70);
    // Found for the strobe path of "q", whose setting is 2, and shown as "(2) 50 ps".
    model.set_delay({830, 395 + 2, 125}, 50);
    model.set_delay({834, 395 + 2, 8, 46}, 90); // not the mode of the strobe's complement

    f.output.pad->set(CGA_UINT_T1_DELAY_CHAIN, 3);
    f.output.pad->set(CGA_UINT_DQS_LOCAL_CLOCK_DELAY_CHAIN, 2);
    f.output.pad->set(CGA_UINT_NDQS_LOCAL_CLOCK_DELAY_CHAIN, 2);
    const TEST_PIN row_pin = f.design.input_pin("row");
    row_pin.pad->set(CGA_UINT_T1_DELAY_CHAIN, 3);
    f.place(row_pin, f.device.ios()[1]);
    // Without a location there is no side to pick a delay by, so the cell is the bare 4, without
    // brackets.
    f.design.input_pin("unplaced").pad->set(CGA_UINT_T1_DELAY_CHAIN, 4);

    // A delay of 0 ps that the model contains is printed, while one that it lacks leaves only the
    // setting in brackets, as in "(2) ".
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_DELAY_CHAINS)),
              (TEXT_ROWS{{RDB_TBLE_HDR_NAME, RDB_TBLE_HDR_PIN_TYPE, RDB_TBLE_HDR_DELAY_CHAIN_TCO,
                          RDB_TBLE_HDR_DELAY_CHAIN_DQS_LOCAL_CLOCK, RDB_TBLE_HDR_DELAY_CHAIN_NDQS_LOCAL_CLOCK,
                          RDB_TBLE_HDR_DELAY_CHAIN_T1},
                         {"q", RDB_OUTPUT_PIN, RDB_NONE, "(2) 50 ps", "(2) ", "(3) 0 ps"},
                         {"row", RDB_INPUT_PIN, RDB_NONE, RDB_NONE, RDB_NONE, "(3) 70 ps"},
                         {"unplaced", RDB_INPUT_PIN, RDB_NONE, RDB_NONE, RDB_NONE, "4"}}));

    // With this on, the delays are dropped and the same pin shows its settings alone.
    cfg_set_value("delay_chain_summary_rpt_delay_setting", "on");
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_DELAY_CHAINS)).front(),
              (TEXT_ROW{"q", RDB_OUTPUT_PIN, RDB_NONE, "2", "2", "3"}));
    // The value is not part of the fixture and would carry over into later tests. A failed EXPECT
    // does not end the test, so this line is still reached.
    cfg_set_value("delay_chain_summary_rpt_delay_setting", "");
}

TEST(DelayChains, ShowWordsWhereTheDeviceHasNoNumericSettings)
{
    PIN_FIXTURE f;
    set_bools(f, {DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY, DEV_BASIC_INFO_BOOL_HAS_TCO_DELAY});
    // Takes pairs of chain and setting, so that each pin can leave out the chains for which an
    // empty cell is expected.
    const auto add_input = [&](const std::string& name, std::vector<std::pair<CGA_UINT_DATA_ENUM, unsigned>> chains) {
        const TEST_PIN pin = f.design.input_pin(name);
        for (const auto& [property, value] : chains)
            pin.pad->set(property, value);
    };
    // 7 goes with none of the words, so its cell reads "Illegal". The chains not set at all read
    // none instead.
    add_input("one", {{CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, DB_DELAY_ON}, {CGA_UINT_OUTPUT_PIN_DELAY_CHAIN, 7}});
    add_input("two", {{CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, DB_DELAY_SMALL},
                      {CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, DB_DELAY_MEDIUM},
                      {CGA_UINT_OUTPUT_PIN_DELAY_CHAIN, DB_DELAY_DEFAULT}});

    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_DELAY_CHAINS)),
              (TEXT_ROWS{{RDB_TBLE_HDR_NAME, RDB_TBLE_HDR_PIN_TYPE, RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_CORE_0,
                          RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_CORE_1, RDB_TBLE_HDR_DELAY_CHAIN_TCO},
                         {"q", RDB_OUTPUT_PIN, RDB_NONE, RDB_NONE, RDB_NONE},
                         {"one", RDB_INPUT_PIN, "ON", RDB_NONE, "Illegal"},
                         {"two", RDB_INPUT_PIN, "SMALL", "MEDIUM", "Default"}}));
}

TEST(DelayChains, OfMacrocellFamiliesListEveryPinOrNone)
{
    PIN_FIXTURE f(DEV_FAMILY_TOLLAN);
    set_bools(f, {});
    CDB_ATOM_NODE* registered = f.design.add(CDB_ATOM_TOLLAN_IO_ENUM, "registered");
    // Gives the atom its output before the panel is filed.
    f.design.out(registered, DB_DATA_OUT);
    registered->set(CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN, DB_DELAY_OFF);
    // "q" comes first and has no setting, which shows as "ON"; "registered" shows the "OFF" that
    // was set.
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_DELAY_CHAINS), RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_INPUT_REG),
              (TEXT_ROW{"ON", "OFF"}));

    // Another macrocell family with the same capability and its own "q", for which there is no
    // panel at all.
    PIN_FIXTURE without_rows(DEV_FAMILY_MACROCELL_A);
    set_bools(without_rows, {});
    EXPECT_EQ(without_rows.panel(RPT_PANEL_DELAY_CHAINS), nullptr);
}

TEST(PadToCoreFanout, ReadsTheT3ChainsOfDevicesThatHaveThem)
{
    PIN_FIXTURE f;
    set_bools(f, {DEV_BASIC_INFO_BOOL_HAS_NUMERIC_DELAY_CHAINS, DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY_CHAINS,
                  DEV_BASIC_INFO_BOOL_HAS_T3_DELAY_CHAIN});
    const TEST_PIN pin = f.design.input_pin("a");
    // A decoy: the fan-out has to show the 6 of the T3 chain below and not this 5.
    pin.pad->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, 5);
    pin.pad->set(CGA_UINT_T3_0_DELAY_CHAIN, 6);
    // The chain is chosen at each reader's input, by index. Index 0 leads to chain 0 of the pin.
    f.design.connect(pin.signal, f.design.lut("lut"), DB_DATA_A)->set_delay_chain(DB_PAD_TO_CORE_DELAY, 0, false);
    // This reader has no chain chosen, so "b" has its own row but none below it.
    f.design.lut("plain", {f.design.input_pin("b").signal});
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_PAD_TO_CORE_FANOUT)),
              (std::vector<TEXT_ROW>{{"a", " ", " "}, {"     - lut", "0", "6"}, {"b", " ", " "}}));
}

TEST(PadToCoreFanout, IsAbsentWithoutAChoiceOfChains)
{
    PIN_FIXTURE f(DEV_FAMILY_TOLLAN);
    // The capability is there, yet on this family it gives no panel.
    set_bools(f, {DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY_CHAINS});
    EXPECT_EQ(f.panel(RPT_PANEL_PAD_TO_CORE_FANOUT), nullptr);
}

TEST(PadToCoreFanout, HasNoSettingForAnUnknownChain)
{
    PIN_FIXTURE f;
    for (const auto datum : {DEV_BASIC_INFO_BOOL_HAS_DELAY_CHAINS, DEV_BASIC_INFO_BOOL_HAS_NUMERIC_DELAY_CHAINS,
                             DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY_CHAINS})
        f.device.basic().set_bool_data(datum);
    const TEST_PIN pin = f.design.input_pin("a");
    // Only chain 1 has a setting. "lut1" picks it and shows 5, while "lut2" picks index 2 and
    // shows none.
    pin.pad->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, 5);
    for (const int index : {1, 2})
        f.design.connect(pin.signal, f.design.lut(fmt::format("lut{}", index)), DB_DATA_A)
            ->set_delay_chain(DB_PAD_TO_CORE_DELAY, index, false);
    // The first cell belongs to the row of the pin itself, which has a blank instead of a setting.
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_PAD_TO_CORE_FANOUT), RDB_SETTING), (TEXT_ROW{" ", "5", RDB_NONE}));
}

TEST(IoPanels, SumTheCurrentOfAGroup)
{
    PIN_FIXTURE f(DEV_FAMILY_TOLLAN);
    f.device.pads().set_int_data(DEV_PAD_INFO_INT_IOVCC_GROUP_COUNT, 1);
    f.device.pads().set_int_data(DEV_PAD_INFO_INT_IOGND_GROUP_COUNT, 1);
    // Of the two currents, the 3 is the one charged to the supply group; the 4 does not enter this
    // cell.
    f.device.pads().describe_io_standard(DEV_IO_STANDARD_2_5).set_currents(DEV_CURRENT_STRENGTH_DEFAULT, 3, 4);
    f.device.pad(f.device.ios()[0]).set_int_data(DEV_PAD_INT_IOVCC_GROUP, 0);
    f.device.pad(f.device.ios()[0]).set_int_data(DEV_PAD_INT_IOVCC_CURRENT_LIMIT, 200);
    f.compile.chip()->set_dev_voltage_at_iobank(0, DEV_VOLTAGE_2_5_V);
    // 3 of 200 mA is 1.5 %, rounded to 2.
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_IOVCC), RDB_TBLHDR_VCCIO_CURRENT), TEXT_ROW{" 3 mA / 200 mA ( 2 % )"});
}

// Three pins of one standard in bank 1, two of them in VREF group A, and a fourth on a dedicated input.
TEST(IoStandards, ShareARowByFamily)
{
    // Builds the same four pins on a device of the given family and returns the rows, so that only
    // the family can change the grouping.
    const auto count = [](DEV_FAMILY_ENUM family) {
        PIN_FIXTURE f(family);
        f.device.add_io(0, 1);
        f.device.add_io(0, 2);
        f.device.pads().set_int_data(DEV_PAD_INFO_INT_IOVCC_GROUP_COUNT, 1);
        f.device.pads().set_int_data(DEV_PAD_INFO_INT_IOGND_GROUP_COUNT, 1);
        DEV_PAD& dedicated = f.device.pad(f.device.ios()[3]);
        // The pad of a dedicated input belongs to no bank, so its bank index has to be cleared,
        // not set to 0.
        dedicated.clear_int_data(DEV_PAD_INT_IO_BANK_ID);
        dedicated.set_bool_data(DEV_PAD_BOOL_IS_DEDICATED_INPUT);
        for (int io = 1; io < 4; ++io) {
            const TEST_PIN pin = f.design.input_pin(fmt::format("in{}", io));
            pin.pad->set_io_standard(DEV_IO_STANDARD_2_5);
            // Only pins 1 and 2 join the VREF group; the dedicated input and "q" stay outside it.
            if (io < 3)
                pin.pad->set(CGA_UINT_VREF_GROUP, 1);
            f.place(pin, f.device.ios()[io]);
        }
        TEXT_ROWS rows = data_rows_of(f.panel(RPT_PANEL_IO_STANDARDS));
        // The order of the rows is left open; sorting makes the comparison independent of it.
        std::ranges::sort(rows);
        return rows;
    };
    const std::string standard = dstr_get_user_string(DEV_IO_STANDARD_2_5);
    // The last cell is the sum of the three before it. This family splits the pins by VREF group:
    // "q" and the dedicated input make one row of 2, the grouped pins another.
    EXPECT_EQ(count(DEV_FAMILY_TOLLAN),
              (TEXT_ROWS{{standard, "-", "1", "1", "0", "2"}, {standard, RDB_VREFA, "0", "2", "0", "2"}}));
    // All four pins in one row: 1 dedicated input and 3 others.
    EXPECT_EQ(count(DEV_FAMILY_DASKIN), (TEXT_ROWS{{standard, RDB_NO_SLACK_VAL, "1", "3", "0", "4"}}));
    // No sharing here: a row of its own for each of the four pins.
    EXPECT_EQ(count(DEV_FAMILY_SORREL), (TEXT_ROWS{{standard, RDB_NO_SLACK_VAL, "0", "1", "0", "1"},
                                                   {standard, RDB_NO_SLACK_VAL, "0", "1", "0", "1"},
                                                   {standard, RDB_NO_SLACK_VAL, "0", "1", "0", "1"},
                                                   {standard, RDB_NO_SLACK_VAL, "1", "0", "0", "1"}}));
}

TEST(OutputPinLoads, ComeFromTheDeviceOrFromTheStandard)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    // Takes away the termination of the PCI standards, so the PCI-X row has a load but no
    // resistance.
    f.device.set_traits({DEV_FAMILY_TRAIT_HAS_NO_PCI_TERMINATION});
    // Made a string, because two plain literals cannot be joined with +.
    const std::string comma(RDB_RAM_COMMA_SPACE);
    const struct {
        DEV_IO_STANDARD_ENUM standard;
        TEXT_ROW cells; // load, termination
    } k_cases[] = {
        {DEV_IO_STANDARD_3_0_PCI_X, {"8 pF", RDB_TCO_NOT_AVAILABLE}},
        {DEV_IO_STANDARD_AGP_1X, {"10 pF", "25 Ohm (Parallel)"}},
        {DEV_IO_STANDARD_SSTL_3_I, {"30 pF", "50 Ohm (Parallel)" + comma + "25 Ohm (Serial)"}},
        {DEV_IO_STANDARD_DIFF_SSTL_2_II, {"0 pF", "(See SSTL-2 Class II)"}},
        {DEV_IO_STANDARD_1_2, {"0 pF", RDB_TCO_NOT_AVAILABLE}},
    };
    // Describes the standards to the device without giving any of them a load.
    for (const auto& [standard, cells] : k_cases)
        f.device.pads().describe_io_standard(standard);
    // As the device has no load yet, the values belong to the standards themselves, such as 10 pF
    // for AGP 1X.
    RDB_OBJECT* table = f.panel(RPT_PANEL_OUTPUT_PIN_LOAD);
    for (const auto& [standard, cells] : k_cases) {
        auto record = record_of(table, dstr_get_user_string(standard));
        EXPECT_EQ((TEXT_ROW{record[RDB_TBLE_HDR_LOAD], record[RDB_TBLE_HDR_TERMINATION_RESISTANCE]}), cells)
            << dstr_get_user_string(standard);
    }

    // Once the device gives one load, a standard without its own has none.
    f.device.pads().describe_io_standard(DEV_IO_STANDARD_1_2).set_int_data(DEV_IO_STANDARD_DESC_INT_DEFAULT_LOAD, 5);
    table = f.panel(RPT_PANEL_OUTPUT_PIN_LOAD);
    EXPECT_EQ(record_of(table, dstr_get_user_string(DEV_IO_STANDARD_1_2))[RDB_TBLE_HDR_LOAD], "5 pF");
    // Was 10 pF in the first table. The load given to another standard is enough to switch the
    // source for this one too.
    EXPECT_EQ(record_of(table, dstr_get_user_string(DEV_IO_STANDARD_AGP_1X))[RDB_TBLE_HDR_LOAD], "0 pF");
}

// Four groups, one pin on each: without a limit, below 1 %, an input that draws nothing, and over the limit.
TEST(IoPanels, ShowTheUseOfEachGroupAndItsPins)
{
    PIN_FIXTURE f(DEV_FAMILY_TOLLAN);
    f.device.add_io(0, 3);
    f.device.add_io(0, 4);
    f.device.pads().set_int_data(DEV_PAD_INFO_INT_IOVCC_GROUP_COUNT, 4);
    f.device.pads().set_int_data(DEV_PAD_INFO_INT_IOGND_GROUP_COUNT, 1);
    f.compile.chip()->set_dev_voltage_at_iobank(0, DEV_VOLTAGE_2_5_V);
    f.compile.chip()->set_dev_voltage_at_iobank(1, DEV_VOLTAGE_1_8_V);
    // Element n describes supply group n, which the panels name by letter: 0 is A and 3 is D.
    const struct {
        DEV_IO_STANDARD_ENUM standard;
        int current;
        int limit; // 0 for none
        int bank;  // -1 for none
    } k_groups[] = {
        {DEV_IO_STANDARD_2_5, 5, 0, 0},
        {DEV_IO_STANDARD_1_8, 1, 200, 1},
        {DEV_IO_STANDARD_1_5, 7, 100, -1},
        {DEV_IO_STANDARD_LVTTL, 150, 100, -1},
    };
    // In the order of the groups: pin n goes to I/O n and takes the standard of group n.
    const TEST_PIN pins[] = {f.output, f.design.output_pin("one", f.design.out(f.design.lut("one_data"))),
                             f.design.input_pin("input"),
                             f.design.output_pin("big", f.design.out(f.design.lut("big_data")))};
    for (int group = 0; group < 4; ++group) {
        const auto& [standard, current, limit, bank] = k_groups[group];
        // Each group has a standard of its own, so its current can be set without touching the
        // others. The last argument, 1, does not show in the expected cells.
        f.device.pads().describe_io_standard(standard).set_currents(DEV_CURRENT_STRENGTH_DEFAULT, current, 1);
        DEV_PAD& pad = f.device.pad(f.device.ios()[group]);
        pad.set_int_data(DEV_PAD_INT_IOVCC_GROUP, group);
        // No limit means that the value is absent. Group A then shows its current alone, with
        // neither limit nor percentage.
        if (limit > 0)
            pad.set_int_data(DEV_PAD_INT_IOVCC_CURRENT_LIMIT, limit);
        if (bank >= 0)
            pad.set_int_data(DEV_PAD_INT_IO_BANK_ID, bank);
        else
            pad.clear_int_data(DEV_PAD_INT_IO_BANK_ID);
        pins[group].pad->set_io_standard(standard);
        f.place(pins[group], f.device.ios()[group]);
    }
    // Puts the pin in the table of dedicated inputs as well, which is checked last.
    f.device.pad(f.device.ios()[2]).set_bool_data(DEV_PAD_BOOL_IS_DEDICATED_INPUT, true);

    // The pin of group C is an input, so it adds 0 mA although its standard has 7. 1 of 200 mA is
    // half a percent and reads "< 1 %", and 150 of 100 mA is reported as 150 % without being
    // capped. C and D have no bank, hence "Invalid".
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_IOVCC)),
              (TEXT_ROWS{{" A", "1 / 1 ( 100 % )", dstr_get_user_string(DEV_VOLTAGE_2_5_V), " 5 mA "},
                         {" B", "1 / 1 ( 100 % )", dstr_get_user_string(DEV_VOLTAGE_1_8_V), " 1 mA / 200 mA( < 1 % )"},
                         {" C", "1 / 1 ( 100 % )", "Invalid", " 0 mA / 100 mA ( 0 % )"},
                         {" D", "1 / 1 ( 100 % )", "Invalid", " 150 mA / 100 mA ( 150 % )"}}));
    const RDB_OBJECT* group_pins = f.panel(RPT_PANEL_IOVCC_GROUPS);
    // The pins follow their groups from A to D, not their names.
    EXPECT_EQ(column_of(group_pins, RDB_TBLHDR_PIN_NAME), (TEXT_ROW{"q", "one", "input", "big"}));
    EXPECT_EQ(column_of(group_pins, RDB_TBLHDR_CURRENT), (TEXT_ROW{"5 mA", "1 mA", "0 mA", "150 mA"}));
    EXPECT_EQ(record_of(group_pins, " C")[RDB_TBLHDR_VCCIO], RDB_NONE); // the input
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_DEDICATED_INPUTS), RDB_TBLHDR_PIN_NAME), TEXT_ROW{"input"});
}

TEST(IoRules, CopyTheLogAndLeaveEmptyWhatNeitherItNorTheDeviceHas)
{
    PIN_FIXTURE f;
    // The device knows an ID for this rule alone, so the other rule that is logged below has to
    // end up with an empty cell.
    f.device.pads().add_io_rule(DEV_IO_RULE_PIN_CAPACITY).set_string_data(DEV_IO_RULE_STRING_ID, "IO_1");
    // The database is shared by the whole process: it is set up and loaded before use and unloaded
    // at the end of the test.
    LOGDB_DATABASE::initialize("top", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    const RPT_DEVICE_INFO info;
    // With no entry in the log, one row explains the absence of results. The temporary table lives
    // until the end of the full expression, so its cells have to be read within it.
    EXPECT_EQ(column_of(RPT_COLLECTOR(f.compile.facade(), &info).collect_io_rules_table().get(),
                        RDB_TBLHDR_IO_RULE_DESCRIPTION),
              TEXT_ROW{"Errors were found before rules were checked."});

    // Entries with nothing but the rule's name. The first gets its ID from the device, and the
    // second has none anywhere.
    for (const auto rule : {DEV_IO_RULE_PIN_CAPACITY, DEV_IO_RULE_ONE_VCCIO_PER_BANK})
        LOGDB_DATABASE::get_database()->add_entry(LOGDB_IO_RULES_DETAILS, {dstr_get_debug_string(rule)});
    // The value after "Total" is missing, and reads as empty.
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_IO_RULES_SUMMARY, {"Total"});
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_IO_RULES), RDB_TBLHDR_IO_RULE_ID), (TEXT_ROW{"IO_1", ""}));
    EXPECT_EQ(value_of(f.panel(RPT_PANEL_IO_RULES_SUMMARY), "Total"), "");
    // Lets the next test that uses the log start with a database of its own.
    LOGDB_DATABASE::unload_database();
}

TEST(IoRules, NameTheDeviceOfAPassOnlyAndShowDisclaimersAndTheMatrix)
{
    PIN_FIXTURE f;
    // The device's own part is entered in its migration information, with an empty pin map.
    f.device.device().get_migration_info()->add_part(f.device.part(), f.device.package(), {});
    LOGDB_DATABASE::initialize("top", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    LOGDB_DATABASE* log = LOGDB_DATABASE::get_database();
    // Both entries are alike but for their status, so the status alone decides between "EP1" for a
    // pass and "ALL" for a failure.
    const auto add_rule = [&](DEV_IO_RULE_STATUS_ENUM status) {
        log->add_entry(LOGDB_IO_RULES_DETAILS, {"DEV_IO_RULE_PIN_CAPACITY", dstr_get_debug_string(status), "IO_1",
                                                "cat", "text", "sev", "info", "EP1", "area", "more"});
    };
    add_rule(DEV_IO_RULE_STATUS_PASS);
    add_rule(DEV_IO_RULE_STATUS_FAIL);
    // A disclaimer is logged by name only; the panel supplies the text and fills the cells that do
    // not apply with dashes.
    log->add_entry(LOGDB_IO_RULES_DETAILS, {"DEV_IO_RULE_OCT_DISCLAIMER"});
    // The first entry becomes the header row, and its second text is split at the semicolons into
    // one column for each rule.
    log->add_entry(LOGDB_IO_RULES_MATRIX, {"Pin/Rules", "IO_1;IO_2"});
    log->add_entry(LOGDB_IO_RULES_MATRIX, {"q", "Pass"});
    // Rows shorter than the header are kept as they are, not filled up.
    log->add_entry(LOGDB_IO_RULES_MATRIX, {"short"});

    // Only the passed rule names its device; the failed one and the disclaimer apply to all.
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_IO_RULES), RDB_TBLHDR_IO_RULE_DEVICE), (TEXT_ROW{"EP1", "ALL", "ALL"}));
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_IO_RULES)).back(),
              (TEXT_ROW{"----", "----", "Disclaimer", "OCT rules are checked but not reported.", "None", "----", "ALL",
                        dstr_get_user_string(DEV_IO_RULE_AREA_OCT)}));
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_IO_RULES_MATRIX)),
              (TEXT_ROWS{{"Pin/Rules", "IO_1", "IO_2"}, {"q", "Pass"}, {"short"}}));
    LOGDB_DATABASE::unload_database();
}

TEST(PanelFolders, DifferForIoStandardsIoRulesAndRouting)
{
    // A set drops duplicates, so its size is 3 only when no two of the panels share a folder.
    std::set<RPT_FOLDER> folders;
    for (const auto id : {RPT_PANEL_IO_STANDARDS, RPT_PANEL_IO_RULES_SUMMARY, RPT_PANEL_INTERCONNECT_USAGE})
        folders.insert(rpt_find_panel(id)->folder);
    EXPECT_EQ(folders.size(), 3u);
}

} // namespace
