// The commands that the Tcl packages register, against the page that documents them.
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "support/base/test_support.h"

#include <regex>
#include <sstream>

namespace {

constexpr const char* k_packages[] = {"::palvor::project",
                                      "::palvor::legacy_fitter",
                                      "::palvor::fitter",
                                      "::palvor::fitter_internal",
                                      "::palvor::asm2",
                                      "::palvor::rapid_recompile",
                                      "::palvor::zic_toolkit",
                                      "::palvor::incremental_compilation",
                                      "::palvor::ztk_timing",
                                      "::palvor::tessel",
                                      "fitter_fhv",
                                      "edge_tcl"};

// Prints the commands that the packages add, one a line. The shell's own package index is read first, so that the
// procedures of the package library are not taken for the suite's.
constexpr const char* k_list_script = R"(lappend auto_path [lindex $argv 0]
catch {package require no_such_package}
set before [info commands]
foreach package [lrange $argv 1 end] { package require $package }
foreach command [lsort [info commands]] {
    if {[lsearch -exact $before $command] < 0} { puts $command }
}
)";

// Named in backticks, or a switch of the legacy flow that the page gives as its option of palvor_fit.
bool is_documented(const std::string& command, const std::string& page)
{
    if (std::regex_search(page, std::regex("`" + command + "[^a-z0-9_]")))
        return true;
    static const std::regex legacy_switch("fit_process_([a-z0-9_]+?)(_option)?");
    std::smatch option;
    return std::regex_match(command, option, legacy_switch) &&
           page.find("`--" + option[1].str() + "`") != std::string::npos;
}

} // namespace

TEST(TclCommands, EveryRegisteredCommandIsDocumented)
{
    const TEMP_FOLDER folder;
    write_text_file("list.tcl", k_list_script);
    std::vector<std::string> arguments = {"list.tcl", gen_get_library_directory()};
    arguments.insert(arguments.end(), std::begin(k_packages), std::end(k_packages));
    const PROGRAM_RESULT listed = run_stock_tclsh(arguments);
    ASSERT_EQ(listed.status, 0) << listed.output;

    const std::string page = read_text_file(source_path("docs/tcl.md"));
    std::vector<std::string> commands, undocumented;
    std::istringstream lines(listed.output);
    for (std::string command; std::getline(lines, command);) {
        commands.push_back(command);
        if (!is_documented(command, page))
            undocumented.push_back(command);
    }
    EXPECT_GT(commands.size(), 100u) << listed.output;
    EXPECT_EQ(undocumented, std::vector<std::string>());
}
