// Work that a thread of its own does while the caller does other work that needs none of its results.
#pragma once

#include <functional>
#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

/// Runs `beside` on a thread of its own while `here` runs on the caller's, and returns once both have ended. Neither
/// may read what the other changes. An exception of `here` is thrown first, else one of `beside`. Where no thread can
/// be started, `beside` runs first and then `here`, as a caller that runs them one after the other would.
void gen_run_beside(const std::function<void()>& beside, const std::function<void()>& here);

/// Starts `work` on a thread of its own and answers the future of its result. Where no thread can be started, `work`
/// runs before this returns, and the future holds what it answered or threw. `work` is copied to the thread.
template <class WORK>
std::future<std::invoke_result_t<WORK&>> gen_start_beside(const WORK& work)
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        std::packaged_task<std::invoke_result_t<WORK&>()> task(work);
        auto result = task.get_future();
        task();
        return result;
    }
}
