#include "platform/base/run_beside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

struct FAILURE : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// The work beside runs on a thread of its own, at the same time as the caller's: each waits to see the other begin.
TEST(RunBeside, TheWorkBesideRunsOnAThreadOfItsOwnAtTheSameTime)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> beside_began = false;
    std::atomic<bool> here_began = false;
    std::thread::id beside_thread;
    gen_run_beside(
        [&] {
            beside_thread = std::this_thread::get_id();
            beside_began = true;
            while (!here_began)
                std::this_thread::yield();
        },
        [&] {
            here_began = true;
            while (!beside_began)
                std::this_thread::yield();
        });
    EXPECT_NE(beside_thread, caller);
}

// An exception of either reaches the caller, that of the caller's work first, and only once the work beside has ended.
TEST(RunBeside, AnExceptionReachesTheCallerOnceBothHaveEnded)
{
    struct CASE {
        bool beside_throws;
        bool here_throws;
        const char* expected;
    };
    for (const CASE& c : {CASE{true, false, "beside"}, CASE{false, true, "here"}, CASE{true, true, "here"}}) {
        std::atomic<bool> beside_ended = false;
        try {
            gen_run_beside(
                [&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    beside_ended = true;
                    if (c.beside_throws)
                        throw FAILURE("beside");
                },
                [&] {
                    if (c.here_throws)
                        throw FAILURE("here");
                });
            ADD_FAILURE() << "no exception";
        } catch (const FAILURE& failure) {
            EXPECT_EQ(std::string(failure.what()), c.expected);
        }
        EXPECT_TRUE(beside_ended) << c.expected;
    }
}
