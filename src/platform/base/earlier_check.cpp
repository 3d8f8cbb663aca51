#include "platform/base/earlier_check.h"

#include "platform/base/run_beside.h"

#include <algorithm>
#include <exception>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The innermost of this thread's earlier checks that are still to settle.
thread_local MSG_EARLIER_CHECK* t_innermost = nullptr;

} // namespace

MSG_EARLIER_CHECK::MSG_EARLIER_CHECK(std::function<void()> settle)
    : m_settle(std::move(settle)), m_outer(std::exchange(t_innermost, this))
{}

MSG_EARLIER_CHECK::~MSG_EARLIER_CHECK()
{
    t_innermost = m_outer;
}

// A fault that one of them finds ends the process as it would have with none beside it.
void MSG_EARLIER_CHECK::settle_all()
{
    std::vector<MSG_EARLIER_CHECK*> checks;
    for (MSG_EARLIER_CHECK* check = std::exchange(t_innermost, nullptr); check; check = check->m_outer)
        checks.push_back(check);
    for (auto check = checks.rbegin(); check != checks.rend(); ++check)
        (*check)->m_settle();
}

std::function<void()> MSG_EARLIER_CHECK::settle_this_threads_later()
{
    std::vector<const MSG_EARLIER_CHECK*> checks;
    for (const MSG_EARLIER_CHECK* check = t_innermost; check; check = check->m_outer)
        checks.push_back(check);
    std::ranges::reverse(checks);
    return [checks = std::move(checks)] {
        for (const MSG_EARLIER_CHECK* check : checks)
            check->m_settle();
    };
}

void msg_run_checks_beside(const std::function<void()>& first, const std::function<void()>& second)
{
    const std::function<void()> settle_earlier = MSG_EARLIER_CHECK::settle_this_threads_later();
    const std::thread::id first_thread = std::this_thread::get_id();
    std::promise<void> first_passed;
    const std::shared_future<void> first_answer = first_passed.get_future().share();
    gen_run_beside(
        [&] {
            // Where no thread could be started, this thread settles its own earlier checks, and `first` has not run.
            const MSG_EARLIER_CHECK after_first([&] {
                if (std::this_thread::get_id() == first_thread)
                    return;
                first_answer.wait();
                settle_earlier();
            });
            second();
        },
        [&] {
            // An exception ends the wait too, as `first` will not pass.
            try {
                first();
            } catch (...) {
                first_passed.set_exception(std::current_exception());
                throw;
            }
            first_passed.set_value();
        });
}
