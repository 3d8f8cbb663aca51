/*
 * Files panels into the fitter's report folders and checks where they land, when one replaces
 * another and what is printed for a front end. The fixture builds a compilation report for
 * revision top and then has the shared manager create its own reports. The tests read the folders
 * back by name and order, or capture standard output.
 */
#include "comp/fit2_rpt/fit2_report_manager.h"

#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"
#include "platform/tcl/tcl_glue.h"
#include "support/base/test_support.h"

using testing::ElementsAre;

namespace {

RDB_FOLDER_OBJECT* main_folder(RDB_REPORT_TYPE_ENUM type)
{
    return RDB_REPORT::get_report("top", rdb_report_type_to_string(type))->get_main_folder();
}

std::vector<std::string> names_in(const RDB_FOLDER_OBJECT* folder)
{
    std::vector<std::string> names;
    for (const auto& object : folder->get_object_list())
        names.push_back(object->get_name());
    return names;
}

// The name is fixed, so two panels filed in one section collide, and the footer tells which of
// them was kept.
std::unique_ptr<RDB_OBJECT> panel(const std::string& footer)
{
    auto table = rdb_create_table("Panel");
    table->set_footer(footer);
    return table;
}

struct FitReports : testing::Test {
    FitReports()
    {
        RDB_REPORT::add_report(std::make_unique<RDB_REPORT>("Compilation"), "top",
                               rdb_report_type_to_string(RDB_REPORT_TYPE_CMP));
        // Fitter and Assembler are added before Flow Settings; the reload test expects Assembler
        // to be gone and Fitter to come last once the manager has created its reports.
        for (const char* stage : {"synthesis", "Fitter", "Assembler"})
            rdb_get_folder_by_name(main_folder(RDB_REPORT_TYPE_CMP), stage, true);
        main_folder(RDB_REPORT_TYPE_CMP)->add_object_to_list(rdb_create_table("Flow Settings"));

        // The name must be set first: create_sta_report raises an internal error on an empty one.
        manager->set_rev_name("top");
        manager->create_fit_report();
        manager->create_sta_report();
        manager->create_interactive_report();
    }
    ~FitReports() override
    {
        // The manager and the shell mode outlive a test, so both are put back; NeedsARevision
        // expects no manager to exist.
        FIT2_REPORT_MANAGER::destroy();
        ktcl_set_ipc_sh_mode(false);
    }

    TEMP_FOLDER folder;
    FIT2_REPORT_MANAGER* manager = FIT2_REPORT_MANAGER::get_or_create();
};

} // namespace

TEST_F(FitReports, AFiledPanelShowsThroughBothLinksAfterAReload)
{
    EXPECT_TRUE(fit2_fitter_report_add_rdb_object(panel("first"), "Section", false));
    // Makes the lookups below depend on the stored reports instead of those in memory.
    RDB_REPORT::free_all_reports();

    EXPECT_THAT(names_in(main_folder(RDB_REPORT_TYPE_CMP)), ElementsAre("synthesis", "Flow Settings", "Fitter"));
    EXPECT_THAT(names_in(main_folder(RDB_REPORT_TYPE_FITW)),
                ElementsAre("Legal Notice", "Interactive Fitter Summary", "Fitter", "Timing Analyzer"));
    for (RDB_REPORT_TYPE_ENUM type : {RDB_REPORT_TYPE_CMP, RDB_REPORT_TYPE_FITW})
        EXPECT_NE(main_folder(type)->find_object_by_path("Fitter||Section||Panel"), nullptr);
}

TEST_F(FitReports, APanelIsReplacedOnlyOnRequest)
{
    // Creating the interactive report does not create this folder; it is there once a panel has
    // been filed.
    EXPECT_EQ(fit2_get_interactive_fitter_rdb_folder(), nullptr);
    EXPECT_TRUE(fit2_int_fitter_report_add_rdb_object(panel("first"), "", false));
    EXPECT_FALSE(fit2_int_fitter_report_add_rdb_object(panel("second"), "", false));
    EXPECT_EQ(fit2_get_interactive_fitter_rdb_folder()->find_object("Panel")->get_footer(), "first");
    EXPECT_TRUE(fit2_int_fitter_report_add_rdb_object(panel("third"), "", true));
    EXPECT_EQ(fit2_get_interactive_fitter_rdb_folder()->find_object("Panel")->get_footer(), "third");
    EXPECT_THAT(names_in(fit2_get_interactive_fitter_rdb_folder()), ElementsAre("Panel"));
}

TEST_F(FitReports, OnlyInterProcessModeTellsTheFrontEnd)
{
    testing::internal::CaptureStdout();
    fit2_reload_report("Fitter");
    ktcl_set_ipc_sh_mode(true);
    fit2_reload_interactive_fitter_report();
    fit2_fitter_report_add_rdb_object(panel(""), "", true);
    fit2_int_fitter_report_add_rdb_object(panel(""), "A||B", true);
    // The first reload ran before the mode was on and printed nothing, so the three later calls
    // give the three lines. A filed panel is announced by its whole path: section A||B becomes
    // A||B||Panel.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "itc_open_report_section {Interactive Fitter}\n"
                                                      "itc_open_report_section {Fitter||Panel}\n"
                                                      "itc_open_report_section {Interactive Fitter||A||B||Panel}\n");
}

TEST(FitReportManager, NeedsARevision)
{
    // Asking for the folder yields null without creating a manager, which the next line confirms.
    EXPECT_EQ(fit2_get_interactive_fitter_rdb_folder(), nullptr);
    EXPECT_FALSE(FIT2_REPORT_MANAGER::exists());
    EXPECT_INTERNAL_ERROR(FIT2_REPORT_MANAGER::get_or_create()->create_sta_report(), "FIT2_RPT",
                          "::gen_strlen(m_rev_name.c_str()) != 0");
}
