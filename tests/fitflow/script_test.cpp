// The flow with the real back end, as a user runs it.

#include "platform/base/environment.h"
#include "support/flows/test_flow.h"

using testing::HasSubstr;

namespace {

// Synthesizes the sample and writes fit.tcl for each test, so that both shells run the same script
// on the same design.
struct FitScript : testing::Test, TEST_SAMPLE {
    FitScript() : TEST_SAMPLE("demo48")
    {
        synthesize();
        // status runs after each of the six steps and adds three digits: netlist exists, periphery
        // placed, core placed and routed. In the expected 100 110 110 111 111 000 the third group
        // repeats the second because the timing netlist changes none of the three, and deleting
        // the netlist clears them all.
        write_text_file("fit.tcl", R"(
            lappend auto_path [lindex $argv 0]
            package require ::palvor::project
            package require ::palvor::fitter
            proc status {} {
                append ::states " " [fitter_netlist_exists] [fit_place_periphery_completed_successfully] \
                    [fit_core_place_and_route_completed_successfully]
            }
            project_open demo48
            foreach step {create_fitter_netlist fit_place_periphery fit_create_timing_netlist fit_core_place_and_route
                          commit_fitter_netlist delete_fitter_netlist} {
                $step
                status
            }
            project_close
            puts "states:$states")");
    }

    void expect_fit(const PROGRAM_RESULT& result) const
    {
        // A failed assertion leaves this helper but not the test that called it, whose own
        // expectation still runs.
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_THAT(result.output, AllOf(HasSubstr("Info (11775)"), HasSubstr("Info (11786)"),
                                         HasSubstr("states: 100 110 110 111 111 000\n")));
        const auto facade = load();
        EXPECT_TRUE(facade->get_cap_instance()->test_compile_status(HDB_STATUS_FITTED));
        EXPECT_FALSE(facade->get_chip_entry()->is_re_netlist_empty());
        EXPECT_THAT(read_text_file("demo48.fit.rpt"), AllOf(HasSubstr("Successful"), HasSubstr("Resource Usage")));
    }
};

} // namespace

TEST_F(FitScript, RunsInTheSuitesShellAndKeepsAFrontEndInformed)
{
    const PROGRAM_RESULT result = run_program({program_path("palvor_sh"), "--ipc", "-t", "fit.tcl"});
    expect_fit(result);
    EXPECT_THAT(result.output, AllOf(HasSubstr("itc_open_report_section {Interactive Fitter Summary}\n"),
                                     HasSubstr("itc_open_report_section {Fitter}\n")));
}

TEST_F(FitScript, RunsInAStockShell)
{
    // The script adds its first argument to auto_path for package require to search; the suite's
    // shell gets no argument, and lindex then yields an empty string.
    const PROGRAM_RESULT result = run_stock_tclsh({"fit.tcl", gen_get_library_directory()});
    expect_fit(result);
    EXPECT_THAT(result.output, Not(HasSubstr("itc_open_report_section")));
}
