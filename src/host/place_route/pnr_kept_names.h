// The names of a design's atoms and outputs, as the keeper of a recompile's routes finds its nets' sources and
// destinations by them.
#pragma once

#include "platform/base/fetch_ahead.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pnr_kept_names {

// The atoms and the outputs of the design by name. Most outputs have their atom's name, so that one entry serves both;
// of several atoms, or outputs, of one name the first stays. The entries are found through an open table that keeps
// each name's hash beside its entry, so that a search reads a name only where the hashes agree, and a design's names
// take no allocation each. The table hashes every name of the design and that of every kept destination, so its hash
// reads a name eight letters at a time.
class NAME_TABLE {
public:
    struct NAMED {
        static constexpr std::pair<int, int> k_unknown_cell{INT_MIN, INT_MIN};

        const CDB_ATOM_NODE* atom = nullptr;
        const CDB_ATOM_OTERM* output = nullptr;
        // The cell whose lines reach the atom's site, found when the atom is first a kept destination: an atom is the
        // destination of as many kept nets as it has inputs, and the die's blocks, and the blocks that hold them, lie
        // far apart in memory, where the entry has just been read.
        std::pair<int, int> line_cell = k_unknown_cell;
    };

    explicit NAME_TABLE(std::size_t names)
        : m_slots(std::bit_ceil(std::max<std::size_t>(k_slots_per_name * names, k_least_slots)))
    {
        m_entries.reserve(names);
    }
    // The number of the entry of the name, whose hash is given, made empty if it has none; the name's text must last
    // as long as the table. A number stays, where an entry may move as others are made.
    std::uint32_t entry_of(std::string_view name, std::size_t hash)
    {
        SLOT* slot = &m_slots[place_of(name, hash)];
        if (slot->entry != k_no_entry)
            return slot->entry;
        if (k_slots_per_name * (m_entries.size() + 1) > m_slots.size()) {
            grow();
            slot = &m_slots[place_of(name, hash)];
        }
        *slot = {hash, static_cast<std::uint32_t>(m_entries.size())};
        m_entries.emplace_back(name, NAMED{});
        return slot->entry;
    }
    NAMED& at(std::uint32_t entry) { return m_entries[entry].second; }
    NAMED* find(std::string_view name)
    {
        const SLOT& slot = m_slots[place_of(name, hash_of(name))];
        return slot.entry == k_no_entry ? nullptr : &m_entries[slot.entry].second;
    }
    // Asks the memory for the slot where the search for a name of that hash begins.
    void fetch_slot(std::size_t hash) const { fetch_ahead(&m_slots[hash & (m_slots.size() - 1)]); }
    // The same for the name, and answers its hash.
    std::size_t fetch_home(std::string_view name) const
    {
        const std::size_t hash = hash_of(name);
        fetch_slot(hash);
        return hash;
    }
    // Asks for the entry of a name whose hash fetch_home answered, once its slot has come, and answers its number: the
    // entry of the first slot from there on that holds the same hash, which is the name's unless two names share a
    // hash, found without reading a name. A name not in the slot where its search begins lies mostly in the next few,
    // in the same cache line.
    std::optional<std::uint32_t> fetch_entry(std::size_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t place = hash & mask;
        while (m_slots[place].entry != k_no_entry && m_slots[place].hash != hash)
            place = (place + 1) & mask;
        const std::uint32_t entry = m_slots[place].entry;
        if (entry == k_no_entry)
            return std::nullopt;
        fetch_ahead(&m_entries[entry]);
        return entry;
    }
    // Asks for the name and what it names of an entry that fetch_entry answered, once the entry has come: the output,
    // and the atom's place and list of inputs. Answers what the entry holds.
    const NAMED& fetch_named(std::uint32_t entry) const
    {
        const auto& [name, named] = m_entries[entry];
        fetch_ahead(name.data());
        fetch_what_it_names(named);
        return named;
    }
    // The same for an entry at hand, whose name is not read.
    static void fetch_what_it_names(const NAMED& named)
    {
        if (named.output)
            fetch_ahead(named.output);
        if (named.atom)
            named.atom->fetch_location_ahead();
    }

    // Each word of the name is mixed in by a multiplication, and the last mix spreads the high bits to the low ones,
    // which choose the slot.
    static std::size_t hash_of(std::string_view name)
    {
        constexpr std::uint64_t k_spread = 0x9E3779B97F4A7C15; // odd, with its bits spread evenly
        constexpr int k_mix_shift = 29;
        constexpr std::size_t k_word = sizeof(std::uint64_t);
        const auto mix = [](std::uint64_t hash, std::uint64_t word) {
            return (std::rotl(hash, k_mix_shift) ^ word) * k_spread;
        };
        std::uint64_t hash = name.size() * k_spread;
        if (name.size() < k_word) {
            std::uint64_t word = 0;
            for (const char letter : name)
                word = word << CHAR_BIT | static_cast<unsigned char>(letter);
            hash = mix(hash, word);
        } else {
            // The last word overlaps the one before it where the size is no multiple of a word's.
            std::uint64_t word = 0;
            for (std::size_t at = 0; at + k_word < name.size(); at += k_word) {
                std::memcpy(&word, name.data() + at, k_word);
                hash = mix(hash, word);
            }
            std::memcpy(&word, name.data() + name.size() - k_word, k_word);
            hash = mix(hash, word);
        }
        constexpr int k_half_bits = 32;
        hash ^= hash >> k_mix_shift;
        hash *= k_spread;
        return static_cast<std::size_t>(hash ^ hash >> k_half_bits);
    }

private:
    static constexpr std::uint32_t k_no_entry = UINT32_MAX;
    // The table stays at most half full, so that a search passes few slots.
    static constexpr std::size_t k_slots_per_name = 2;
    static constexpr std::size_t k_least_slots = 16;
    struct SLOT {
        std::size_t hash = 0;
        std::uint32_t entry = k_no_entry;
    };

    // The slot that holds the name, or the free one where it would go.
    std::size_t place_of(std::string_view name, std::size_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t place = hash & mask;
        while (m_slots[place].entry != k_no_entry &&
               (m_slots[place].hash != hash || m_entries[m_slots[place].entry].first != name))
            place = (place + 1) & mask;
        return place;
    }
    void grow()
    {
        std::vector<SLOT> slots(2 * m_slots.size());
        const std::size_t mask = slots.size() - 1;
        for (const SLOT& slot : m_slots) {
            if (slot.entry == k_no_entry)
                continue;
            std::size_t place = slot.hash & mask;
            while (slots[place].entry != k_no_entry)
                place = (place + 1) & mask;
            slots[place] = slot;
        }
        m_slots = std::move(slots);
    }

    std::vector<SLOT> m_slots;
    std::vector<std::pair<std::string_view, NAMED>> m_entries;
};

} // namespace pnr_kept_names
