// Checks that run beside one another and yet tell the fault that they would tell one after the other.
#pragma once

#include <functional>

// While it lives, an internal error on this thread first calls `settle`, which waits for a check that comes before the
// thread's work in the order of the steps but runs beside it, and ends the process with that check's fault where it
// found one: the fault told is then the one that the two would tell one after the other.
class MSG_EARLIER_CHECK {
public:
    explicit MSG_EARLIER_CHECK(std::function<void()> settle);
    ~MSG_EARLIER_CHECK();
    MSG_EARLIER_CHECK(const MSG_EARLIER_CHECK&) = delete;
    MSG_EARLIER_CHECK& operator=(const MSG_EARLIER_CHECK&) = delete;

    // Settles this thread's, each once, in the order that they were made, which is that of their checks. An internal
    // error does this before it is told.
    static void settle_all();
    // What settles this thread's checks in their order, for a part of its work that another thread does while this
    // one waits for it: the other thread makes an earlier check that calls it. The checks must outlive that work.
    static std::function<void()> settle_this_threads_later();

private:
    std::function<void()> m_settle;
    MSG_EARLIER_CHECK* m_outer;
};

// Runs `first` on this thread and `second` on a thread beside it, two checks that come one after the other, after this
// thread's earlier checks, and that end the process on a fault: a fault of `second` is told only once `first` has
// passed and the earlier checks have settled, so that the fault told is the one that all of them would tell one after
// the other. Where no thread can be started, `second` runs first, and a fault of its own is told before `first` runs.
void msg_run_checks_beside(const std::function<void()>& first, const std::function<void()>& second);
