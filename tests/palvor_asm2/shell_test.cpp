#include "platform/base/environment.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/persist/pdb_file.h"
#include "support/base/test_support.h"

using testing::HasSubstr;

namespace {

// A revision "top" whose fit configured one logic block and the routing port of one of its inputs.
void write_fitted_project()
{
    write_text_file("top/top.zsf", "SEED = 1\n");
    auto intent = std::make_shared<DBCM_INTENT>();
    intent->add_attribute("lut__mode", {DBCM_ATTRIBUTE::CUSTOM, BCM_SYMBOL::intern("NORMAL")});
    intent->add_attribute("lut_mask", {.kind = DBCM_ATTRIBUTE::DIRECT, .width = 4});
    DBCM_CHIP chip;
    chip.set_device_name("brindle5");
    const BCM_HPATH lab = BCM_HPATH::parse("lab_x1_y1");
    DBCM_INSTANCE& block = chip.add_instance(lab, DBCM_INSTANCE(BCM_SYMBOL::intern("la_lab"), intent));
    block.set_symbol("lut__mode", BCM_SYMBOL::intern("ARITH"));
    block.set_bitvec("lut_mask", *ZTL_BOOL_VECTOR::from_string("1100"));
    chip.get_device().add_top_level_instance(lab, {BCM_SYMBOL::intern("la_lab"), "counter"}, {1, 1, 0});
    chip.get_device().add_port(3, {lab, "datain", "re_mux_x1_y1", "lab_in1"});
    chip.edit_rpi(lab).set_rpi_bit(3, true);
    pdb_write_file("top/db/top.bcm", {"block configurations", ".bcm", 1}, dbcm_write_text(chip));
}

} // namespace

TEST(Asm2Shell, FindsTheNestedDatabaseAndOpensDevicesOfOneName)
{
    const TEMP_FOLDER folder;
    write_text_file("devices.tcl", R"(
        load_devices
        print /devices
        puts [open_device brindle5][open_device brindle5]
        print /nothing)");
    const PROGRAM_RESULT result = run_program({program_path("palvor_asm2"), "devices.tcl"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, testing::StartsWith("brindle5\n01\nprint(/nothing) failed to find a matching pattern\n"
                                                   "Available Patterns:\n"));
    EXPECT_EQ(std::ranges::count(result.output, '\n'), 2 + 2 + 13 + 1);

    write_text_file("two.tcl", "load_devices {} {}\nopen_device brindle5\nopen_device other\nputs unreachable");
    const PROGRAM_RESULT two = run_program({program_path("palvor_asm2"), "two.tcl"});
    EXPECT_EQ(two.status, MSG_INTERNAL_ERROR::EXIT_STATUS);
    EXPECT_THAT(two.output, HasSubstr("Incompatible devices other and brindle5"));
}

TEST(Asm2Shell, AssemblesTheProjectsModelIntoItsProgrammingFile)
{
    const TEMP_FOLDER folder;
    write_fitted_project();
    write_text_file("assemble.tcl", R"(
        load_devices
        open_project_data top
        puts [assemble_project]
        puts [open_sof top.sof]
        print /sof/1/lab_x1_y1/bits)");
    const PROGRAM_RESULT result = run_program({program_path("palvor_asm2"), "assemble.tcl"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("Wrote programming file"));
    EXPECT_THAT(result.output, HasSubstr("0\n1\nlut_mode_0 = 1\n lut_mode_1 = 0\n lut_mask_0 = 0\n lut_mask_1 = 0\n"
                                         " lut_mask_2 = 1\n lut_mask_3 = 1\n lab_spare = 0\n"));
}

// A command that fails posts an error and returns; the script goes on, but it fails. Its own `exit` with a status
// other than success keeps that status.
TEST(Asm2Shell, AScriptInWhichACommandPostedAnErrorFails)
{
    const TEMP_FOLDER folder;
    write_fitted_project();
    constexpr const char* k_not_open = "Run \"open_project_data\" first.";
    struct CASE {
        const char* script;
        int status;
        const char* output;
    };
    const CASE cases[] = {
        {"puts [catch assemble_project]\nputs went_on", 1, "0\nwent_on\n"},
        {"assemble_project\nexit 0", 1, k_not_open},
        {"assemble_project\nexit 3", 3, k_not_open},
        {"load_devices\nopen_project_data top\nassemble_project", 0, "Wrote programming file"},
    };
    for (const CASE& c : cases) {
        write_text_file("posted.tcl", c.script);
        const PROGRAM_RESULT result = run_program({program_path("palvor_asm2"), "posted.tcl"});
        EXPECT_EQ(result.status, c.status) << c.script << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(c.output)) << c.script;
        EXPECT_EQ(result.output.find(k_not_open) != std::string::npos, c.status != 0) << c.script;
    }
}

TEST(Asm2Shell, DumpsTheRoutingOfThePartThatTheProjectAssigns)
{
    const TEMP_FOLDER folder;
    write_fitted_project();
    write_text_file("top/top.zsf", "FAMILY = Halvern V\nDEVICE = HV4KTB256C2\n");
    write_text_file("dump.tcl", R"(
        dump_re_network {X_MUXSEL_3_RE[5]_X13_Y5}
        open_project_data top
        dump_re_network {X_MUXSEL_3_RE[5]_X13_Y5} nothing)");
    const PROGRAM_RESULT result = run_program({program_path("palvor_asm2"), "dump.tcl"});
    EXPECT_THAT(result.output, HasSubstr("No device with a routing graph is current"));
    EXPECT_THAT(result.output, HasSubstr("\nX_MUXSEL_3_RE[5]_X13_Y5 -> "));
    EXPECT_THAT(result.output, HasSubstr("No routing element is named nothing"));
}

TEST(Asm2Shell, ThePackageLoadsInAStockShell)
{
    const TEMP_FOLDER folder;
    write_text_file("stock.tcl", R"(
        lappend auto_path [lindex $argv 0]
        package require ::palvor::asm2
        load_devices
        print /devices/brindle5/info
        puts [open_device brindle5])");
    const PROGRAM_RESULT result = run_stock_tclsh({"stock.tcl", gen_get_library_directory()});
    EXPECT_EQ(result.output, "Name = brindle5\nFamily = brindle\nICD Name = brindle5_icd\n0\n");
}
