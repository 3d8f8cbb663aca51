#include "platform/base/earlier_check.h"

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
