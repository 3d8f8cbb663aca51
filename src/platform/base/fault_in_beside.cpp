#include "platform/base/fault_in_beside.h"

#include <sys/mman.h>

#include <cstdint>
#include <system_error>

namespace {

constexpr std::uintptr_t k_page_bytes = 4096;
// A huge page, which the kernel clears at once where the room lies on them; a part no larger keeps the wait for the
// part in hand short when the writer is done.
constexpr std::uintptr_t k_part_bytes = std::uintptr_t{2} << 20;

} // namespace

std::unique_ptr<MEM_FAULT_IN_BESIDE> MEM_FAULT_IN_BESIDE::start(std::span<std::byte> room)
{
    if (room.size() < k_least_bytes)
        return nullptr;
    try {
        return std::make_unique<MEM_FAULT_IN_BESIDE>(room);
    } catch (const std::system_error&) { // the writer faults the room in itself
        return nullptr;
    }
}

// A thread of the C library's own rather than a std::thread, whose start frees its state on the new thread: the C
// library then gives the thread an arena of its own, which on the largest part raised the fit's peak by 10 MiB.
MEM_FAULT_IN_BESIDE::MEM_FAULT_IN_BESIDE(std::span<std::byte> room) : m_room(room)
{
    if (const int error = pthread_create(&m_thread, nullptr, &MEM_FAULT_IN_BESIDE::run, this); error != 0)
        throw std::system_error(error, std::generic_category(), "starting a thread");
}

MEM_FAULT_IN_BESIDE::~MEM_FAULT_IN_BESIDE()
{
    m_stopping = true;
    pthread_join(m_thread, nullptr);
}

void* MEM_FAULT_IN_BESIDE::run(void* self)
{
    static_cast<const MEM_FAULT_IN_BESIDE*>(self)->fault_in();
    return nullptr;
}

// From the last part back to the first, as the writer goes the other way: where it catches up, it finds the rest
// faulted in, rather than faulting the same part in beside this thread. Only whole pages of the room are faulted in, so
// that no page outside it is; faulting a page in writes nothing to it, so a page that the writer has written already is
// left as it is. A kernel too old to fault pages in without writing them leaves the room to the writer.
void MEM_FAULT_IN_BESIDE::fault_in() const
{
    const auto start = reinterpret_cast<std::uintptr_t>(m_room.data());
    const std::uintptr_t first = (start + k_page_bytes - 1) & ~(k_page_bytes - 1);
    std::uintptr_t end = (start + m_room.size()) & ~(k_page_bytes - 1);
    while (end > first && !m_stopping.load(std::memory_order_relaxed)) {
        const std::uintptr_t part = end - 1 - (end - 1) % k_part_bytes;
        const std::uintptr_t from = part > first ? part : first;
        if (madvise(reinterpret_cast<void*>(from), end - from, MADV_POPULATE_WRITE) != 0)
            return;
        end = from;
    }
}
