/*
 * Covers messages from the test catalogue (their text, nesting, suppression, counting and
 * copying), then internal errors raised beside checks that run at the same time, and last the
 * debug channel. The message tests build a message, post it or render it, and compare the text or
 * the counts of a report. The default index and the default report are shared by the whole
 * process, so what one test sets there can reach another. The tests of faults run the failing code
 * in an exit assertion, which looks at the status and error output of a child process.
 */
#include "platform/base/debug_print.h"
#include "platform/base/earlier_check.h"
#include "support/base/test_support.h"

#define MSG_CATALOG "palvor_base/test_msgs.inc"
#include "platform/base/message_catalog_declare.inc"
#define MSG_CATALOG "palvor_base/test_msgs.inc"
#include "platform/base/message_catalog_register.inc"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using testing::ElementsAre;

TEST(Message, IsShownWithItsNumberAndIndentedSubMessagesButWithoutItsId)
{
    MSG_PTR message = ETEST_FAIL();
    MSG_PTR detail = ITEST_SWAPPED("clk", 3);
    // Nested before detail itself is handed over, since the move below leaves detail unusable
    // here.
    detail->add_msg(WTEST_RISKY());
    message->add_msg(std::move(detail));

    EXPECT_EQ(message->get_id_name(), "ETEST_FAIL");
    // Each level of nesting adds four spaces. The arguments ("clk", 3) come out as "3 I/O pins on
    // clk, again clk": the text picks them by position, so it may swap or repeat them.
    EXPECT_EQ(message->to_display_text(), "Error (171000): Can't fit design in device\n"
                                          "    Info (2): 3 I/O pins on clk, again clk\n"
                                          "        Critical Warning (3): At most 100% of VCC/GND\n");
}

TEST(Message, ShowsUserTextAsItIs)
{
    // The argument looks like placeholders itself. It must come out unchanged in both places, so
    // inserted text is not expanded a second time.
    EXPECT_EQ(ITEST_SWAPPED("%2!d! %% %s!", -1)->get_text(), "-1 I/O pins on %2!d! %% %s!, again %2!d! %% %s!");
    EXPECT_EQ(MSG_POST::make_text(MSG_POST_ERROR, "%1!s! a/EA_B")->to_display_text(), "Error: %1!s! a/EA_B\n");
}

TEST(Message, SuppressionSilencesWarningsButNeverErrors)
{
    CAPTURED_MESSAGES messages;
    MSG_INDEX::get_default_index().set_suppressed(WTEST_RISKY.number());
    MSG_INDEX::get_default_index().set_suppressed(ETEST_FAIL.number());

    EXPECT_FALSE(WTEST_RISKY.post());
    MSG_PTR error = ETEST_FAIL();
    // The error is still shown, but its suppressed sub-message must vanish from the text and from
    // the warning count.
    error->add_msg(WTEST_RISKY());
    EXPECT_TRUE(error->post());

    EXPECT_EQ(messages.text(), "Error (171000): Can't fit design in device\n");
    EXPECT_EQ(MSG_REPORT::get_default_report().get_error_count(), 1);
    EXPECT_EQ(MSG_REPORT::get_default_report().get_warning_count(), 0);
}

TEST(Message, CountsOnlyInItsOwnReport)
{
    MSG_REPORT report;
    report.set_console_output(false);
    MSG_PTR error = ETEST_FAIL();
    // The report is set before posting, as the post is what counts. The message keeps a pointer to
    // a local, so it must not be posted once the report is gone.
    error->set_report(&report);
    error->post();

    EXPECT_EQ(report.get_error_count(), 1);
    EXPECT_EQ(MSG_REPORT::get_default_report().get_error_count(), 0);
}

TEST(Message, ACopyHasLocationsOfItsOwn)
{
    MSG_PTR message = ETEST_FAIL();
    message->add_location("assignments", MSG_ASE_LOCATION_SCHEMA())->cast_to_ase()->add_iname("a");
    // Copied between the two additions: a location shared with the original would show "b" here
    // too.
    const MSG_POST copy(*message);
    message->find_last_location(MSG_LOCATION_TYPE_ASE)->cast_to_ase()->add_iname("b");

    EXPECT_THAT(copy.find_last_location(MSG_LOCATION_TYPE_ASE)->cast_to_ase()->get_inames(), ElementsAre("a"));
    EXPECT_EQ(copy.find_last_location(MSG_LOCATION_TYPE_GEN), nullptr);
}

TEST(Message, TheCatalogueRegistersIdsWithAndWithoutAFactory)
{
    // An exact count, so adding an id to the catalogue under "TEST" means changing it here.
    EXPECT_EQ(MSG_ID_REGISTRAR::get_ids("TEST").size(), 4u);
    EXPECT_EQ(MSG_INDEX::get_default_index().get_post_type(2), MSG_POST_INFO);
    EXPECT_EQ(MSG_INDEX::get_default_index().get_post_type(4), MSG_POST_WARNING);
}

TEST(InternalError, NamesTheConditionAndThePlace)
{
    const int count = 0;
    EXPECT_INTERNAL_ERROR(INTERNAL_ASSERT(count > 0), "TEST", "count > 0");
    // The line number is left open so that edits above do not break the test, but the path is
    // fixed.
    EXPECT_INTERNAL_ERROR(INTERNAL_ERROR("x"), "TEST", "File: tests/palvor_base/message_test.cpp, Line: ");
}

// The earlier checks run beside the faulty work here, and are settled before its fault is told, the outer first.
TEST(InternalError, WaitsForTheChecksBesideThatComeBeforeIt)
{
    const auto fault_after_settling = [](bool earlier_finds_a_fault) {
        // Plain destruction would settle inner first. The expected output has outer first, so the
        // order is that of construction.
        const MSG_EARLIER_CHECK outer([] { std::fputs("outer settled\n", stderr); });
        const MSG_EARLIER_CHECK inner([=] {
            std::fputs("inner settled\n", stderr);
            if (earlier_finds_a_fault)
                INTERNAL_ERROR("the earlier check failed");
        });
        INTERNAL_ERROR("only the later check failed");
    };
    const auto told_after_settling = [](const std::string& fault) {
        // One unbroken substring, so nothing else may be printed between the two checks and the
        // header of the fault.
        return testing::AllOf(testing::HasSubstr("outer settled\ninner settled\nInternal Error: Module: TEST"),
                              testing::HasSubstr(fault), is_internal_error("TEST", fault));
    };
    EXPECT_EXIT(fault_after_settling(false), testing::ExitedWithCode(MSG_INTERNAL_ERROR::EXIT_STATUS),
                told_after_settling("only the later check failed"));
    EXPECT_EXIT(fault_after_settling(true), testing::ExitedWithCode(MSG_INTERNAL_ERROR::EXIT_STATUS),
                told_after_settling("the earlier check failed"));

    // Once it is gone, and on another thread, a fault is told at once.
    {
        // Its function would fail if it ran, so passing this block shows that a check leaving its
        // scope is dropped without being run.
        const MSG_EARLIER_CHECK gone([] { INTERNAL_ERROR("the earlier check failed"); });
    }
    EXPECT_INTERNAL_ERROR(INTERNAL_ERROR("only the later check failed"), "TEST", "only the later check failed");
    const MSG_EARLIER_CHECK here([] { INTERNAL_ERROR("the earlier check failed"); });
    EXPECT_INTERNAL_ERROR(std::thread([] { INTERNAL_ERROR("a fault of another thread"); }).join(), "TEST",
                          "a fault of another thread");
}

// Two checks side by side tell the fault that they would tell one after the other, after the check before them: the
// second's fault waits for the first, which is slower, and for the earlier check.
TEST(InternalError, TwoChecksBesideOneAnotherTellTheFaultThatTheyWouldTellInTurn)
{
    const struct {
        bool earlier_fails;
        bool first_fails;
        const char* fault;
    } cases[] = {
        {false, false, "the second check failed"},
        {false, true, "the first check failed"},
        {true, false, "the earlier check failed"},
        {true, true, "the earlier check failed"},
    };
    // Gives the second check time to reach its fault first. Without the delay the right fault
    // could win by mere chance.
    constexpr auto k_first_takes = std::chrono::milliseconds(50);
    for (const auto& c : cases) {
        const auto run = [&c, k_first_takes] {
            const MSG_EARLIER_CHECK earlier([&c] {
                if (c.earlier_fails)
                    INTERNAL_ERROR("the earlier check failed");
            });
            msg_run_checks_beside(
                [&c, k_first_takes] {
                    std::this_thread::sleep_for(k_first_takes);
                    if (c.first_fails)
                        INTERNAL_ERROR("the first check failed");
                },
                [] { INTERNAL_ERROR("the second check failed"); });
        };
        EXPECT_EXIT(run(), testing::ExitedWithCode(MSG_INTERNAL_ERROR::EXIT_STATUS), is_internal_error("TEST", c.fault))
            << c.fault;
    }
    // Atomic because both functions may increment it at once. Reading 2 afterwards relies on the
    // call returning only when both have ended.
    std::atomic<int> passed = 0;
    msg_run_checks_beside([&passed] { ++passed; }, [&passed] { ++passed; });
    EXPECT_EQ(passed, 2);
}

// A check beside others whose first runs in halves side by side still tells the first fault in their order: the
// halves' before its own, the first half's before the second's.
TEST(InternalError, ChecksBesideAFirstInHalvesTellTheFirstFaultInTurn)
{
    const struct {
        bool first_half_fails;
        bool second_half_fails;
        const char* fault;
    } cases[] = {
        {false, false, "the later check failed"},
        {false, true, "the second half failed"},
        {true, true, "the first half failed"},
    };
    // The faults arise in the reverse of the order in which they must be told: the later check at
    // once, the second half after 25 ms, the first half after 50 ms. With both halves failing, the
    // slowest one must still win.
    constexpr auto k_half_takes = std::chrono::milliseconds(50);
    for (const auto& c : cases) {
        const auto run = [&c, k_half_takes] {
            const auto in_halves = [&c, k_half_takes] {
                msg_run_checks_beside(
                    [&c, k_half_takes] {
                        std::this_thread::sleep_for(k_half_takes);
                        if (c.first_half_fails)
                            INTERNAL_ERROR("the first half failed");
                    },
                    [&c, k_half_takes] {
                        std::this_thread::sleep_for(k_half_takes / 2);
                        if (c.second_half_fails)
                            INTERNAL_ERROR("the second half failed");
                    });
            };
            msg_run_checks_beside(in_halves, [] { INTERNAL_ERROR("the later check failed"); });
        };
        EXPECT_EXIT(run(), testing::ExitedWithCode(MSG_INTERNAL_ERROR::EXIT_STATUS), is_internal_error("TEST", c.fault))
            << c.fault;
    }
}

TEST(DebugChannel, ShowsOnlyTheListedModulesUpToTheLevel)
{
    // The space after the comma must not keep TEST from matching.
    const SCOPED_SWITCH modules("debug_messages", "rpt, TEST");
    testing::internal::CaptureStdout();
    DEBUG_PRINTF("%d atoms\n", 7);
    // One call fails by level alone and the next by module alone, so each condition is tested
    // separately.
    msg_local_debug("TEST", MSG_DEFAULT_DEBUG_LEVEL + 1, "too detailed");
    msg_local_debug("FITCC", MSG_DEFAULT_DEBUG_LEVEL, "not listed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Debug (TEST): 7 atoms\n");
}
