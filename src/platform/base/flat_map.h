// A hash map whose entries lie in one array, found by probing from the slot that the key's hash names: for tables of
// hundreds of thousands of small entries that are built, searched and dropped in one pass, where a node for each
// entry would cost an allocation to make and another to free. Keys and values are copied in, and must be cheap to
// copy and to make empty; the map has no order and no iteration.
#pragma once

#include "platform/base/fetch_ahead.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

/// The finaliser of MurmurHash3: each bit of `bits` moves every bit of the result.
constexpr std::uint64_t gen_mix_bits(std::uint64_t bits)
{
    constexpr int k_shift = 33;
    constexpr std::uint64_t k_first_multiplier = 0xff51afd7ed558ccdULL;
    constexpr std::uint64_t k_second_multiplier = 0xc4ceb9fe1a85ec53ULL;
    bits = (bits ^ (bits >> k_shift)) * k_first_multiplier;
    bits = (bits ^ (bits >> k_shift)) * k_second_multiplier;
    return bits ^ (bits >> k_shift);
}

/// A hash of an address for the map's pointer keys. The map takes the top bits of the hash times a constant, which
/// spreads keys that rise by one; objects of one size that lie side by side rise by that size, and for some sizes the
/// products of neighbours fall into neighbouring slots, so that the searches of linear probing grow long. The bits of
/// the address are mixed first.
template <class POINTER>
struct GEN_POINTER_HASH {
    std::size_t operator()(POINTER pointer) const
    {
        return static_cast<std::size_t>(
            gen_mix_bits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer))));
    }
};

/// A hash of a text for the map's text keys. The tables of names that the map holds are searched hundreds of thousands
/// of times a run for names of a few dozen characters, which the library's hash takes a call of its own and a loop of
/// several steps a word for: here each word of eight bytes is mixed in by a multiplication and a rotation, in place,
/// the last word overlapping the one before where the length is no multiple of eight, and the whole is mixed at the
/// end as an address is. The hash is the process's own, never stored: the map has no order.
struct GEN_TEXT_HASH {
    std::size_t operator()(std::string_view text) const
    {
        constexpr std::uint64_t k_word_multiplier = 0x9FB21C651E98DF25ULL;
        constexpr int k_word_rotation = 29;
        constexpr std::size_t k_word = sizeof(std::uint64_t);
        const auto mix_in = [](std::uint64_t hash, std::uint64_t word) {
            return std::rotl((hash ^ word) * k_word_multiplier, k_word_rotation);
        };
        const char* const bytes = text.data();
        const std::size_t size = text.size();
        std::uint64_t hash = size;
        if (size < k_word) {
            std::uint64_t word = 0;
            for (std::size_t at = 0; at < size; ++at)
                word = word << CHAR_BIT | static_cast<unsigned char>(bytes[at]);
            hash = mix_in(hash, word);
        } else {
            std::uint64_t word = 0;
            for (std::size_t at = 0; at + k_word < size; at += k_word) {
                std::memcpy(&word, bytes + at, k_word);
                hash = mix_in(hash, word);
            }
            std::memcpy(&word, bytes + size - k_word, k_word);
            hash = mix_in(hash, word);
        }
        return static_cast<std::size_t>(gen_mix_bits(hash));
    }
};

/// The hash that a map takes unless it is given one: the library's, and GEN_TEXT_HASH for texts.
template <class KEY>
struct GEN_FLAT_MAP_HASH : std::hash<KEY> {};
template <>
struct GEN_FLAT_MAP_HASH<std::string_view> : GEN_TEXT_HASH {};

template <class KEY, class VALUE, class HASH = GEN_FLAT_MAP_HASH<KEY>>
class GEN_FLAT_MAP {
public:
    /// Null when the key is not there.
    VALUE* find(const KEY& key)
    {
        const std::optional<std::size_t> slot = entry_of(key);
        return slot ? &m_slots[*slot].value : nullptr;
    }
    const VALUE* find(const KEY& key) const
    {
        const std::optional<std::size_t> slot = entry_of(key);
        return slot ? &m_slots[*slot].value : nullptr;
    }

    /// False, and the value kept, when the key is there already.
    bool try_emplace(const KEY& key, VALUE value)
    {
        make_room();
        const PROBE probe = probe_for(key);
        if (probe.is_found)
            return false;
        place(probe, key, std::move(value));
        return true;
    }

    /// As try_emplace(), but the entry's key is the one that `make_key` gives, equal to `key` and made only when the
    /// key is not there: for a key that views room which the caller fills for it. One search, where a look-up and then
    /// an insertion searched twice.
    template <class MAKE_KEY>
    bool try_emplace_made(const KEY& key, MAKE_KEY make_key, VALUE value)
    {
        make_room();
        const PROBE probe = probe_for(key);
        if (probe.is_found)
            return false;
        place(probe, make_key(), std::move(value));
        return true;
    }

    /// As try_emplace_made(), for a key whose hash, as hash_of() answers it, is given: for a loop that asks ahead for
    /// the slots of keys that it adds later (fetch_hashed), which the hash finds however the table grows meanwhile.
    template <class MAKE_KEY>
    bool try_emplace_made_hashed(const KEY& key, std::size_t hash, MAKE_KEY make_key, VALUE value)
    {
        make_room();
        const PROBE probe = probe_from(key, home_of_hash(hash));
        if (probe.is_found)
            return false;
        place(probe, make_key(), std::move(value));
        return true;
    }

    /// The key's value, made empty first when the key is not there; searched once, as insert_or_assign() searches.
    VALUE& find_or_emplace(const KEY& key)
    {
        if (!m_slots.empty()) {
            const PROBE probe = probe_for(key);
            if (probe.is_found)
                return m_slots[probe.slot].value;
            if (!needs_room())
                return m_slots[place(probe, key, VALUE{})].value;
        }
        try_emplace(key, VALUE{});
        return *find(key);
    }

    /// One search finds the key's entry or the slot for it, where a look-up and then an insertion searched twice; only
    /// a table that must grow first is searched again.
    void insert_or_assign(const KEY& key, VALUE value)
    {
        if (!m_slots.empty()) {
            const PROBE probe = probe_for(key);
            if (probe.is_found) {
                m_slots[probe.slot].value = std::move(value);
                return;
            }
            if (!needs_room()) {
                place(probe, key, std::move(value));
                return;
            }
        }
        try_emplace(key, std::move(value));
    }

    /// False when the key was not there.
    bool erase(const KEY& key)
    {
        const std::optional<std::size_t> slot = entry_of(key);
        if (!slot)
            return false;
        m_slots[*slot] = {KEY{}, MARK::ERASED, VALUE{}};
        --m_size;
        return true;
    }

    /// Every entry goes; the room stays.
    void clear()
    {
        for (SLOT& slot : m_slots)
            slot = {};
        m_size = m_used = 0;
    }

    /// Room for so many entries in all, without laying them out again as they come.
    void reserve(std::size_t count)
    {
        if (count > m_size && slots_for(count) > m_slots.size())
            lay_out(slots_for(count));
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Asking ahead, for a loop whose searches of a table larger than the cache would each wait on the memory.
    /// What lies in a slot: an entry's key and value, or nulls.
    struct SLOT_VIEW {
        const KEY* key = nullptr;
        const VALUE* value = nullptr;
    };
    /// Asks the memory for the slot where a search for the key begins, and answers it; nothing for a table without
    /// room.
    std::optional<std::size_t> fetch_home(const KEY& key) const
    {
        if (m_slots.empty())
            return std::nullopt;
        const std::size_t slot = home_of(key);
        fetch_ahead(&m_slots[slot]);
        return slot;
    }
    /// The hash of the key that the table's searches begin from.
    static std::size_t hash_of(const KEY& key) { return static_cast<std::size_t>(HASH{}(key)); }
    /// Asks the memory for the slot where a search for a key of the hash begins; nothing for a table without room.
    void fetch_hashed(std::size_t hash) const
    {
        if (!m_slots.empty())
            fetch_ahead(&m_slots[home_of_hash(hash)]);
    }
    /// As find(), for a key whose search begins at `home`, the slot that fetch_home() answered for it: the key is not
    /// hashed again. Only while the table keeps the room that it had then: an addition may lay it out anew.
    const VALUE* find_from(const KEY& key, std::size_t home) const
    {
        if (m_slots.empty())
            return nullptr;
        const std::size_t slot = search_from(key, home);
        return m_slots[slot].mark == MARK::FULL ? &m_slots[slot].value : nullptr;
    }
    /// The entry in a slot that fetch_home answered. Most keys lie in the slot where their search begins, so the entry
    /// there is the key's own more often than not: a guess for asking ahead for what the search leads to.
    SLOT_VIEW entry_in(std::size_t slot) const
    {
        if (slot >= m_slots.size() || m_slots[slot].mark != MARK::FULL)
            return {};
        return {&m_slots[slot].key, &m_slots[slot].value};
    }

private:
    // What a slot holds: an entry, none ever, or one erased, which a search goes past.
    enum class MARK : std::uint8_t { EMPTY, FULL, ERASED };
    // The mark after the key, where it fills the room that aligning the value would leave.
    struct SLOT {
        KEY key{};
        MARK mark = MARK::EMPTY;
        VALUE value{};
    };
    // Fibonacci hashing: the hash times 2^64 over the golden ratio, whose top bits, which every bit of the hash moves,
    // name the slot; a hash that is the key itself spreads as well as any.
    static constexpr std::uint64_t k_hash_multiplier = 0x9E3779B97F4A7C15ULL;
    static constexpr std::size_t k_first_slots = 16;
    // Slots full or erased, in quarters of all, past which the searches grow long.
    static constexpr std::size_t k_most_used_quarters = 3;
    static constexpr int k_hash_bits = 64;

    std::size_t home_of(const KEY& key) const { return home_of_hash(hash_of(key)); }
    std::size_t home_of_hash(std::size_t hash) const
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * k_hash_multiplier) >> m_shift);
    }

    // The slot of the key, or the empty slot that ends its search.
    std::size_t search(const KEY& key) const { return search_from(key, home_of(key)); }
    std::size_t search_from(const KEY& key, std::size_t home) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = home;
        while (m_slots[slot].mark != MARK::EMPTY && !(m_slots[slot].mark == MARK::FULL && m_slots[slot].key == key))
            slot = (slot + 1) & mask;
        return slot;
    }

    // Where a search for the key ends: at its entry, or at the empty slot past it, with the first erased slot on the
    // way, which an insertion uses before the empty one, as that would lengthen the searches.
    struct PROBE {
        std::size_t slot = 0;
        bool is_found = false;
        std::optional<std::size_t> first_erased;
    };
    PROBE probe_for(const KEY& key) const { return probe_from(key, home_of(key)); }
    PROBE probe_from(const KEY& key, std::size_t home) const
    {
        const std::size_t mask = m_slots.size() - 1;
        PROBE probe;
        for (probe.slot = home; m_slots[probe.slot].mark != MARK::EMPTY; probe.slot = (probe.slot + 1) & mask) {
            if (m_slots[probe.slot].mark == MARK::FULL && m_slots[probe.slot].key == key) {
                probe.is_found = true;
                return probe;
            }
            if (m_slots[probe.slot].mark == MARK::ERASED && !probe.first_erased)
                probe.first_erased = probe.slot;
        }
        return probe;
    }

    // A new entry where the probe that missed it says; answers its slot.
    std::size_t place(const PROBE& probe, const KEY& key, VALUE value)
    {
        if (!probe.first_erased)
            ++m_used;
        const std::size_t slot = probe.first_erased.value_or(probe.slot);
        m_slots[slot] = {key, MARK::FULL, std::move(value)};
        ++m_size;
        return slot;
    }

    // The slot of the key's entry, if it has one.
    std::optional<std::size_t> entry_of(const KEY& key) const
    {
        if (m_slots.empty())
            return std::nullopt;
        const std::size_t slot = search(key);
        return m_slots[slot].mark == MARK::FULL ? std::optional(slot) : std::nullopt;
    }

    // The slots for so many entries: twice as many at the least, a power of two.
    static std::size_t slots_for(std::size_t count) { return std::bit_ceil(std::max(k_first_slots, count * 2)); }

    // Room for one more, once one more would leave too few slots empty; a table that erasures emptied does not grow.
    bool needs_room() const { return (m_used + 1) * 4 > m_slots.size() * k_most_used_quarters; }
    void make_room()
    {
        if (needs_room())
            lay_out(slots_for(m_size + 1));
    }

    void lay_out(std::size_t count)
    {
        std::vector<SLOT> old = std::exchange(m_slots, std::vector<SLOT>(count));
        m_shift = k_hash_bits - std::countr_zero(count);
        m_used = m_size;
        for (SLOT& slot : old)
            if (slot.mark == MARK::FULL)
                m_slots[search(slot.key)] = std::move(slot);
    }

    std::vector<SLOT> m_slots; // a power of two of them, or none
    std::size_t m_size = 0;    // entries
    std::size_t m_used = 0;    // slots full or erased
    int m_shift = k_hash_bits; // the bits of the product that name no slot
};
