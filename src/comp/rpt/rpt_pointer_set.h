// A set of a few addresses, emptied and filled again many times over, as for each LAB of a large design in turn.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Addresses in a table of slots found from their hash, where a sorted list's search takes branches that the processor
// cannot foresee. Emptying the set marks every slot stale at once.
class RPT_POINTER_SET {
public:
    // Empties the set and makes room for at most `count` addresses.
    void reset(std::size_t count)
    {
        const std::size_t slots = std::bit_ceil(std::max<std::size_t>(count * k_slots_per_entry, k_fewest_slots));
        if (++m_round == 0 || slots > m_slots.size()) {
            m_slots.assign(std::max(slots, m_slots.size()), SLOT{});
            m_round = 1;
        }
        m_shift = std::numeric_limits<std::uint64_t>::digits - std::countr_zero(slots);
        m_mask = slots - 1;
    }

    // Answers whether the address was not there yet.
    bool insert(const void* address)
    {
        SLOT& slot = find(address);
        if (slot.round == m_round)
            return false;
        slot = {address, m_round};
        return true;
    }

    bool contains(const void* address) { return find(address).round == m_round; }

private:
    static constexpr std::size_t k_slots_per_entry = 2;
    static constexpr std::size_t k_fewest_slots = 16;
    static constexpr std::uint64_t k_golden_ratio = 0x9E3779B97F4A7C15;

    struct SLOT {
        const void* address = nullptr;
        std::uint32_t round = 0; // the filling that the address belongs to
    };

    // The address's slot, or the empty one where it would go.
    SLOT& find(const void* address)
    {
        std::size_t place =
            static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(address) * k_golden_ratio >> m_shift);
        while (m_slots[place].round == m_round && m_slots[place].address != address)
            place = (place + 1) & m_mask;
        return m_slots[place];
    }

    std::vector<SLOT> m_slots;
    std::uint32_t m_round = 0;
    int m_shift = std::numeric_limits<std::uint64_t>::digits;
    std::size_t m_mask = 0;
};
