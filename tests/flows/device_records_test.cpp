// The records that the tools keep beside the device descriptions, as readers of one device library share them.
#include "platform/base/environment.h"
#include "support/base/test_support.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Reads the description of a family, from the packages in the folder that it is given.
constexpr const char* k_family_script = R"(lappend auto_path [lindex $argv 0]
package require ::palvor::fitter
package require ::palvor::fitter_internal
puts [fit_supports_tcl_fitter_flow -family {Halvern V}]
)";

// The record of the family that the script reads. Only that one is looked at: the tests that run beside this one write
// the records of the other families whenever they first read them, as after a build, whose reader is another.
constexpr const char* k_family_record = "halvern_v.json.record";

std::string family_record_path()
{
    return (fs::path(gen_get_device_db_fullpath()) / k_family_record).string();
}

} // namespace

// A tool finds the device library beside its folder of programs, and a stock shell where the package's folder lies,
// here by a path relative to the folder that it runs in: the spellings differ, the library is one, and so the record
// that one of them wrote holds for the other.
TEST(DeviceRecords, StandForEveryReaderOfTheSameDeviceLibrary)
{
    const TEMP_FOLDER folder;
    write_text_file("family.tcl", k_family_script);
    const PROGRAM_RESULT tool =
        run_program({program_path("palvor_sh"), "-t", "family.tcl", gen_get_library_directory()});
    ASSERT_EQ(tool.status, 0) << tool.output;
    ASSERT_TRUE(fs::exists(family_record_path()));
    const std::string record = read_text_file(family_record_path());

    const PROGRAM_RESULT shell = run_stock_tclsh({"family.tcl", fs::relative(gen_get_library_directory()).string()});
    ASSERT_EQ(shell.status, 0) << shell.output;
    EXPECT_EQ(shell.output, "1\n");
    EXPECT_TRUE(read_text_file(family_record_path()) == record);
}
