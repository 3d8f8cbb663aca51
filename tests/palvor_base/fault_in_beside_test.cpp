#include "platform/base/fault_in_beside.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t k_page = 4096;

// Room of its own, on small pages, so that what is resident is what was faulted in.
class MAPPED_ROOM {
public:
    explicit MAPPED_ROOM(std::size_t bytes) : m_bytes(bytes)
    {
        void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(room, MAP_FAILED);
        madvise(room, bytes, MADV_NOHUGEPAGE);
        m_room = static_cast<std::byte*>(room);
    }
    ~MAPPED_ROOM() { munmap(m_room, m_bytes); }

    std::span<std::byte> bytes() const { return {m_room, m_bytes}; }
    std::size_t count_resident_pages() const
    {
        std::vector<unsigned char> resident(m_bytes / k_page);
        EXPECT_EQ(mincore(m_room, m_bytes, resident.data()), 0);
        std::size_t count = 0;
        for (const unsigned char page : resident)
            count += page & 1U;
        return count;
    }

private:
    std::byte* m_room = nullptr;
    std::size_t m_bytes;
};

TEST(FaultInBeside, SmallRoomIsLeftToItsWriter)
{
    const MAPPED_ROOM room(MEM_FAULT_IN_BESIDE::k_least_bytes - k_page);
    EXPECT_EQ(MEM_FAULT_IN_BESIDE::start(room.bytes()), nullptr);
    EXPECT_EQ(room.count_resident_pages(), 0U);
}

// Left alone, the thread faults in every whole page of the room and nothing around it; a room that does not begin or
// end on a page leaves the pages that it shares with its neighbours to the writer.
TEST(FaultInBeside, FaultsInEveryWholePageOfTheRoomAndNoOther)
{
    constexpr std::size_t k_pages = 3 * MEM_FAULT_IN_BESIDE::k_least_bytes / k_page;
    const MAPPED_ROOM mapped(k_pages * k_page);
    const std::span<std::byte> room = mapped.bytes().subspan(100, (k_pages - 2) * k_page);
    {
        const auto faulting_in = MEM_FAULT_IN_BESIDE::start(room);
        ASSERT_NE(faulting_in, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (mapped.count_resident_pages() < k_pages - 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(mapped.count_resident_pages(), k_pages - 3);
    std::vector<unsigned char> resident(k_pages);
    ASSERT_EQ(mincore(mapped.bytes().data(), k_pages * k_page, resident.data()), 0);
    EXPECT_EQ(resident.front() & 1U, 0U);
    EXPECT_EQ(resident[k_pages - 2] & 1U, 0U);
    EXPECT_EQ(resident.back() & 1U, 0U);
}

// The writer's bytes stay as it writes them while the thread faults the same room in, and the room is all zeros where
// it wrote nothing.
TEST(FaultInBeside, KeepsWhatTheWriterWritesMeanwhile)
{
    const MAPPED_ROOM mapped(4 * MEM_FAULT_IN_BESIDE::k_least_bytes);
    const std::span<std::byte> room = mapped.bytes();
    const auto words = std::span(reinterpret_cast<std::uint64_t*>(room.data()), room.size() / sizeof(std::uint64_t));
    {
        const auto faulting_in = MEM_FAULT_IN_BESIDE::start(room);
        ASSERT_NE(faulting_in, nullptr);
        for (std::size_t word = 0; word < words.size(); word += 3)
            words[word] = word + 1;
    }
    for (std::size_t word = 0; word < words.size(); ++word)
        ASSERT_EQ(words[word], word % 3 == 0 ? word + 1 : 0) << word;
}

} // namespace
