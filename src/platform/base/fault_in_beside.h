// Room that a thread is about to write whole, faulted in beforehand by a thread of its own. The kernel clears each page
// of fresh room on the thread that first touches it, and on this kind of server that costs far more than writing the
// page: a table of tens of megabytes that a tool fills in a few milliseconds took it tens of milliseconds to fault in.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>

class MEM_FAULT_IN_BESIDE {
public:
    // Null for room that is too small to be worth a thread, which the heap has mostly faulted in ahead, or where no
    // thread can be started: the writer then faults the room in as it writes.
    static std::unique_ptr<MEM_FAULT_IN_BESIDE> start(std::span<std::byte> room);

    // Throws std::system_error where no thread can be started.
    explicit MEM_FAULT_IN_BESIDE(std::span<std::byte> room);
    MEM_FAULT_IN_BESIDE(const MEM_FAULT_IN_BESIDE&) = delete;
    MEM_FAULT_IN_BESIDE& operator=(const MEM_FAULT_IN_BESIDE&) = delete;
    // Stops where the thread has got to, once it has faulted in the part in hand: the room must last until then.
    ~MEM_FAULT_IN_BESIDE();

    // Below this, a thread costs more than it saves.
    static constexpr std::size_t k_least_bytes = std::size_t{8} << 20;

private:
    static void* run(void* self);
    void fault_in() const;

    std::span<std::byte> m_room;
    std::atomic<bool> m_stopping = false;
    pthread_t m_thread{};
};
