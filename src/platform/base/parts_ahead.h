// The parts of a larger work, made by a few threads of their own ahead of the thread that takes them in their order.
#pragma once

#include "platform/base/internal_error.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

/// Parts 0, 1, ... made by up to `threads` threads, each the next that none has begun, and no more than `ahead` past
/// the one taken, so that the parts made and not yet taken stay few. The taker takes each part once, in its order, and
/// does with it what must be done in that order, on its own thread: writing a file, posting a message. The makers only
/// read what the parts are made from, which nothing may change until the last part is taken or the object goes. A
/// part whose making threw throws as it is taken. Where no thread is asked for or none can be started, each part is
/// made as it is taken, on the taker's thread.
template <class PART>
class GEN_PARTS_AHEAD {
public:
    using MAKE = std::function<PART(int part)>;

    GEN_PARTS_AHEAD(int parts, int threads, int ahead, MAKE make)
        : m_make(std::move(make)), m_parts(static_cast<std::size_t>(parts)), m_end(parts), m_ahead(ahead)
    {
        INTERNAL_ASSERT(parts >= 0 && threads >= 0 && ahead > 0);
        for (std::promise<PART>& part : m_parts)
            m_made.push_back(part.get_future());
        try {
            for (int thread = 0; thread < std::min(threads, parts); ++thread)
                m_threads.emplace_back([this] { make_parts(); });
        } catch (const std::system_error&) {
            // The threads that did start make every part, however few they are.
        }
    }
    GEN_PARTS_AHEAD(const GEN_PARTS_AHEAD&) = delete;
    GEN_PARTS_AHEAD& operator=(const GEN_PARTS_AHEAD&) = delete;

    /// A part that is being made is finished; none is begun.
    ~GEN_PARTS_AHEAD()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_next = m_end;
        }
        m_room.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    /// The parts are taken in their order, each once; a part that throws is taken as well.
    PART take(int part)
    {
        INTERNAL_ASSERT(part == m_taken && part < m_end);
        const TAKEN counted(*this);
        return m_threads.empty() ? m_make(part) : m_made[static_cast<std::size_t>(part)].get();
    }

private:
    // Counts the part in hand as taken once it is handed over or has thrown, and so lets the next be begun.
    class TAKEN {
    public:
        explicit TAKEN(GEN_PARTS_AHEAD& parts) : m_parts(parts) {}
        TAKEN(const TAKEN&) = delete;
        TAKEN& operator=(const TAKEN&) = delete;
        ~TAKEN()
        {
            {
                const std::lock_guard lock(m_parts.m_mutex);
                ++m_parts.m_taken;
            }
            m_parts.m_room.notify_all();
        }

    private:
        GEN_PARTS_AHEAD& m_parts;
    };

    void make_parts()
    {
        for (;;) {
            int number = 0;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock, [this] { return m_next == m_end || m_next < m_taken + m_ahead; });
                if (m_next == m_end)
                    return;
                number = m_next++;
            }
            std::promise<PART>& part = m_parts[static_cast<std::size_t>(number)];
            try {
                part.set_value(m_make(number));
            } catch (...) {
                part.set_exception(std::current_exception());
            }
        }
    }

    MAKE m_make;
    std::vector<std::promise<PART>> m_parts; // by number
    std::vector<std::future<PART>> m_made;
    const int m_end;
    const int m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_room; // for a part to be begun
    int m_next = 0;                 // the first part that no thread has begun
    int m_taken = 0;
    std::vector<std::thread> m_threads;
};
