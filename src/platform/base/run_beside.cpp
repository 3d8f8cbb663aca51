#include "platform/base/run_beside.h"

#include <exception>
#include <future>
#include <system_error>

void gen_run_beside(const std::function<void()>& beside, const std::function<void()>& here)
{
    std::future<void> done;
    try {
        done = std::async(std::launch::async, beside);
    } catch (const std::system_error&) {
        beside();
        here();
        return;
    }
    // The thread ends before an exception of `here` leaves, since `beside` may use what the caller holds.
    try {
        here();
    } catch (...) {
        done.wait();
        throw;
    }
    done.get();
}
