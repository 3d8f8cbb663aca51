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

private:
    std::function<void()> m_settle;
    MSG_EARLIER_CHECK* m_outer;
};
