/*
 * Runs the assignment checks on one project per broken rule, where the check must return false and
 * report that rule's message exactly once. A last project breaks no rule and must pass without a
 * message. The rows alter the project before the fit starts, except the location lock, which is
 * applied afterwards.
 */
#include "fitcore/pr_test_project.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/placement/fmain_locked_constraint.h"

TEST(PrChecks, TheAssignmentChecksReportEveryBrokenRule)
{
    // In the first row X2 to X4 by Y2 to Y3 shares just location (2,2) with region r, which covers
    // X1 to X2 by Y1 to Y2, so one common location is enough to count as an overlap.
    const struct {
        const char* what;
        std::function<void(PR_TEST_PROJECT&)> arrange;
        unsigned message;
        bool lock_slot_outside = false; // the location assignment of the slot's atom, once the fit has started
    } cases[] = {
        {"overlapping reconfigurable regions", [](PR_TEST_PROJECT& p) { p.add_pr_region("o", "X2_Y2_X4_Y3", "flex"); },
         EFITCC_FITCC_FSDA_BAD_OVERLAP.number()},
        {"a member that is no partition", [](PR_TEST_PROJECT& p) { p.fit.add_member("r", "plain|c"); },
         EFITCC_FITCC_PR_BAD_MEMEBERS.number()},
        {"two partitions", [](PR_TEST_PROJECT& p) { p.fit.add_member("r", "flex"); },
         EFITCC_FITCC_PR_TOO_MANY_MEMEBERS.number()},
        {"a cut memory block", [](PR_TEST_PROJECT& p) { p.add_pr_region("m", "X3_Y1_X3_Y1", "flex"); },
         EFITCC_FITCC_PR_PARTIAL_BLOCK_OVERLAP.number()},
        {"a locked atom outside its region", [](PR_TEST_PROJECT&) {},
         EFITCC_FITCC_ILLEGAL_LOCATION_ASSIGNMENT_TLR.number(), true},
    };
    for (const auto& c : cases) {
        PR_TEST_PROJECT project;
        c.arrange(project);
        FITCC_PR_UTILITY_IMPL* utility = project.start();
        // Location (5,5) lies outside region r, whose rectangle ends at (2,2), and slot's atom
        // belongs to r.
        if (c.lock_slot_outside)
            project.fit.lock(project.slot_atom, {5, 5, 0});
        CAPTURED_MESSAGES messages;
        EXPECT_FALSE(utility->check_pr_assignments()) << c.what;
        EXPECT_EQ(messages.count(c.message), 1) << c.what;
    }
    PR_TEST_PROJECT clean;
    clean.fit.add_region("nested", "X1_Y1_X1_Y1", "r"); // may overlap the reconfigurable region it lies in
    FITCC_PR_UTILITY_IMPL* utility = clean.start();
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(utility->check_pr_assignments());
    EXPECT_TRUE(messages.numbers().empty());
}
