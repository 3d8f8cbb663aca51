#include "platform/atom_mod_mgr/amm_connection_records.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <numeric>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// The table of slots grows when it would be more than this share full, so that a search soon meets an empty slot.
constexpr std::size_t k_fullness_numerator = 3;
constexpr std::size_t k_fullness_denominator = 4;
constexpr std::size_t k_smallest_table = 64;

std::size_t hash_of(std::string_view atom_name)
{
    return std::hash<std::string_view>{}(atom_name);
}

// The names of the atoms of a block share a long path and differ mostly in their last bytes, their own names' numbers:
// a word from the end is compared before the whole names.
bool is_same_name(std::string_view one, std::string_view other)
{
    if (one.size() != other.size())
        return false;
    if (one.size() >= sizeof(std::uint64_t)) {
        std::uint64_t one_end = 0, other_end = 0;
        std::memcpy(&one_end, one.data() + one.size() - sizeof one_end, sizeof one_end);
        std::memcpy(&other_end, other.data() + other.size() - sizeof other_end, sizeof other_end);
        if (one_end != other_end)
            return false;
    }
    return one == other;
}

// A name is compared seven bytes at a time: a key holds them and their count in a word.
constexpr std::size_t k_bytes_per_key = 7;
constexpr int k_bits_per_byte = 8;
constexpr std::uint64_t k_count_of_key = 0xFF;

// The bytes of the name from the depth on, up to seven, as the high bytes of a word from the highest, and their count
// as its low byte. Keys compare as the names do, by their bytes taken as unsigned, and a name that ends comes before
// one that goes on, also where the other goes on with a zero byte.
std::uint64_t key_at(std::string_view name, std::size_t depth)
{
    const std::size_t left = name.size() - std::min(depth, name.size());
    const std::size_t count = std::min(left, k_bytes_per_key);
    std::uint64_t key = 0;
    if (left > k_bytes_per_key) {
        std::memcpy(&key, name.data() + depth, sizeof key);
        key = __builtin_bswap64(key) >> k_bits_per_byte << k_bits_per_byte; // the first byte the highest
    } else {
        for (std::size_t byte = 0; byte < count; ++byte)
            key |= std::uint64_t{static_cast<unsigned char>(name[depth + byte])}
                   << (k_bits_per_byte * (sizeof key - 1 - byte));
    }
    return key | count;
}

template <class ITEM>
struct KEYED {
    std::uint64_t key;
    ITEM item;
};

// A run of items is dealt out by its keys, in place of a sort, when it holds at most this many distinct keys and at
// least this many items.
constexpr std::size_t k_most_keys_to_deal = 256;
constexpr std::size_t k_least_items_to_deal = 64;

// The distinct keys of a run, numbered in the order in which they come, found by an open table of twice as many slots.
class DISTINCT_KEYS {
public:
    static constexpr std::size_t k_too_many = k_most_keys_to_deal;

    /// The key's number; k_too_many where it would be one more than k_most_keys_to_deal.
    std::size_t number_of(std::uint64_t key)
    {
        std::size_t slot = static_cast<std::size_t>(key * k_hash_factor >> (k_bits_per_word - k_slot_bits));
        for (; m_slots[slot] != k_empty_slot; slot = (slot + 1) % k_slots) {
            if (m_keys[m_slots[slot]] == key)
                return m_slots[slot];
        }
        if (m_count == k_most_keys_to_deal)
            return k_too_many;
        m_keys[m_count] = key;
        m_slots[slot] = static_cast<std::uint16_t>(m_count);
        return m_count++;
    }

    std::size_t size() const { return m_count; }
    std::uint64_t key(std::size_t number) const { return m_keys[number]; }

private:
    static constexpr int k_slot_bits = 9;
    static constexpr std::size_t k_slots = std::size_t{1} << k_slot_bits;
    static_assert(k_slots >= 2 * k_most_keys_to_deal);
    static constexpr int k_bits_per_word = 64;
    static constexpr std::uint64_t k_hash_factor = 0x9E3779B97F4A7C15; // 2^64 over the golden ratio
    static constexpr std::uint16_t k_empty_slot = UINT16_MAX;

    std::array<std::uint64_t, k_most_keys_to_deal> m_keys{};
    std::array<std::uint16_t, k_slots> m_slots = filled_slots();
    std::size_t m_count = 0;

    static std::array<std::uint16_t, k_slots> filled_slots()
    {
        std::array<std::uint16_t, k_slots> slots{};
        slots.fill(k_empty_slot);
        return slots;
    }
};

// Puts the items in the order of their keys by finding the distinct keys, then moving each item to its key's share of
// the run, which reads each item twice where a sort reads it many times: the names of a netlist's atoms, seven bytes
// at a time, mostly fall into a few partitions, instances or pins. Answers false, leaving the items as they were, where
// the keys are more than a few. Items of one key stay in no particular order.
template <class ITEM>
bool deal_by_few_keys(std::span<KEYED<ITEM>> items)
{
    DISTINCT_KEYS keys;
    std::array<std::size_t, k_most_keys_to_deal> counts{};
    std::vector<std::uint8_t> number_of_item(items.size());
    static_assert(k_most_keys_to_deal <= std::size_t{UINT8_MAX} + 1);
    std::size_t last = DISTINCT_KEYS::k_too_many; // items of one key mostly follow one another
    for (std::size_t place = 0; place < items.size(); ++place) {
        const std::uint64_t key = items[place].key;
        if (last == DISTINCT_KEYS::k_too_many || keys.key(last) != key) {
            last = keys.number_of(key);
            if (last == DISTINCT_KEYS::k_too_many)
                return false;
        }
        ++counts[last];
        number_of_item[place] = static_cast<std::uint8_t>(last);
    }

    std::array<std::uint8_t, k_most_keys_to_deal> by_key{};
    const auto numbers = std::span(by_key).first(keys.size());
    std::iota(numbers.begin(), numbers.end(), std::uint8_t{0});
    std::ranges::sort(numbers, [&](std::uint8_t left, std::uint8_t right) { return keys.key(left) < keys.key(right); });
    std::array<std::size_t, k_most_keys_to_deal> next_place{};
    std::size_t share_start = 0;
    for (const std::uint8_t number : numbers) {
        next_place[number] = share_start;
        share_start += counts[number];
    }
    std::vector<KEYED<ITEM>> dealt(items.size());
    for (std::size_t place = 0; place < items.size(); ++place)
        dealt[next_place[number_of_item[place]]++] = items[place];
    std::ranges::copy(dealt, items.begin());
    return true;
}

template <class ITEM>
void sort_by_key(std::span<KEYED<ITEM>> items)
{
    if (items.size() >= k_least_items_to_deal && deal_by_few_keys(items))
        return;
    std::ranges::sort(items, [](const KEYED<ITEM>& left, const KEYED<ITEM>& right) { return left.key < right.key; });
}

// Puts the items in the order of their names, all of which begin with the same `depth` bytes. The names of a
// netlist's atoms share long paths of hierarchy, which each comparison of two whole names reads again: the items are
// sorted by the next seven bytes of their names, read once for each item as one word, and each run of them whose names
// go on alike beyond those bytes by the seven after.
template <class ITEM, class NAME_OF>
void sort_from_depth(std::span<KEYED<ITEM>> items, std::size_t depth, const NAME_OF& name_of)
{
    for (KEYED<ITEM>& keyed : items)
        keyed.key = key_at(name_of(keyed.item), depth);
    const auto same_key = [&](const KEYED<ITEM>& keyed) { return keyed.key == items.front().key; };
    if (!std::ranges::all_of(items, same_key))
        sort_by_key(items);
    for (std::size_t first = 0; first < items.size();) {
        std::size_t end = first + 1;
        while (end < items.size() && items[end].key == items[first].key)
            ++end;
        // A run of one is in place; the names of a run whose bytes end within its key are one name.
        if (end - first > 1 && (items[first].key & k_count_of_key) == k_bytes_per_key)
            sort_from_depth(items.subspan(first, end - first), depth + k_bytes_per_key, name_of);
        first = end;
    }
}

// The places from `first` to `end` in the order of their names.
template <class NAME_OF>
std::vector<std::uint32_t> sort_places_by_name(std::uint32_t first, std::uint32_t end, const NAME_OF& name_of)
{
    std::vector<KEYED<std::uint32_t>> keyed;
    keyed.reserve(end - std::min(first, end));
    for (std::uint32_t place = first; place < end; ++place)
        keyed.push_back({0, place});
    sort_from_depth(std::span(keyed), 0, name_of);
    std::vector<std::uint32_t> places;
    places.reserve(keyed.size());
    for (const auto& [_, place] : keyed)
        places.push_back(place);
    return places;
}

// Where the atoms added to an order are fewer than one in this many of those that it held, each is placed by a search
// of those, whose comparisons of names grow as their count's logarithm, rather than by a merge, which compares a name
// for each atom of both.
constexpr std::size_t k_searches_per_merged_atom = 32;

} // namespace

void AMM_CONNECTION_RECORDS::clear()
{
    m_name_text = {};
    m_atoms = {};
    m_slots = {};
    m_records = {};
    m_last_atom = k_no_atom;
    m_write_order = {};
    m_names_ahead.reset();
}

std::size_t AMM_CONNECTION_RECORDS::find_slot(std::string_view atom_name, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    const std::uint32_t tag = tag_of(hash);
    std::size_t slot = hash & mask;
    const auto holds_another = [&](const SLOT& held) {
        if (held.tag != tag)
            return true;
        const ATOM& atom = m_atoms[held.place];
        return atom.hash != hash || name_of(atom) != atom_name;
    };
    while (m_slots[slot].place != k_empty_slot && holds_another(m_slots[slot]))
        slot = (slot + 1) & mask;
    return slot;
}

bool AMM_CONNECTION_RECORDS::is_atom_at(std::uint32_t place, std::string_view atom_name) const
{
    return place < m_atoms.size() && is_same_name(name_of(m_atoms[place]), atom_name);
}

std::uint32_t AMM_CONNECTION_RECORDS::find_near_last_atom(std::string_view atom_name) const
{
    if (is_atom_at(m_last_atom, atom_name))
        return m_last_atom;
    // With no atom asked for yet, the one after it is the first.
    const std::uint32_t next = m_last_atom + 1;
    return is_atom_at(next, atom_name) ? next : k_no_atom;
}

std::uint32_t AMM_CONNECTION_RECORDS::find_atom(std::string_view atom_name)
{
    if (const std::uint32_t near = find_near_last_atom(atom_name); near != k_no_atom)
        return m_last_atom = near;
    if (m_atoms.empty())
        return k_no_atom;
    const std::uint32_t atom = m_slots[find_slot(atom_name, hash_of(atom_name))].place;
    if (atom != k_empty_slot)
        m_last_atom = atom;
    return atom == k_empty_slot ? k_no_atom : atom;
}

// A new atom goes at the end of the atoms, and its name at the end of the text.
AMM_RECORDED_ATOM AMM_CONNECTION_RECORDS::find_or_add_atom(std::string_view atom_name)
{
    if (const std::uint32_t near = find_near_last_atom(atom_name); near != k_no_atom)
        return AMM_RECORDED_ATOM{m_last_atom = near};
    if ((m_atoms.size() + 1) * k_fullness_denominator > m_slots.size() * k_fullness_numerator)
        grow_slots();
    const std::size_t hash = hash_of(atom_name);
    const std::size_t slot = find_slot(atom_name, hash);
    if (m_slots[slot].place == k_empty_slot) {
        INTERNAL_ASSERT(m_atoms.size() < k_empty_slot);
        m_slots[slot] = {static_cast<std::uint32_t>(m_atoms.size()), tag_of(hash)};
        m_atoms.push_back({m_name_text.size(), static_cast<std::uint32_t>(atom_name.size()), k_end_of_chain, hash});
        m_name_text += atom_name;
    }
    m_last_atom = m_slots[slot].place;
    return AMM_RECORDED_ATOM{m_last_atom};
}

AMM_ITERM_INFO* AMM_CONNECTION_RECORDS::find_in_chain(std::uint32_t last, int port, int index)
{
    for (std::uint32_t place = last; place != k_end_of_chain; place = m_records[place].next)
        if (RECORD& record = m_records[place]; record.port == port && record.index == index)
            return &record.info;
    return nullptr;
}

AMM_ITERM_INFO* AMM_CONNECTION_RECORDS::find(const KEY& key)
{
    const std::uint32_t atom = find_atom(key.atom_name);
    return atom == k_no_atom ? nullptr : find_in_chain(m_atoms[atom].last, key.port, key.index);
}

AMM_CONNECTION_RECORDS::ADDED AMM_CONNECTION_RECORDS::find_or_add(const KEY& key)
{
    return find_or_add(find_or_add_atom(key.atom_name), key.port, key.index);
}

AMM_CONNECTION_RECORDS::ADDED AMM_CONNECTION_RECORDS::find_or_add(AMM_RECORDED_ATOM recorded, int port, int index)
{
    const auto place = static_cast<std::uint32_t>(recorded);
    INTERNAL_ASSERT(place < m_atoms.size());
    ATOM& atom = m_atoms[place];
    if (AMM_ITERM_INFO* known = find_in_chain(atom.last, port, index))
        return {*known, false};
    INTERNAL_ASSERT(m_records.size() < k_end_of_chain);
    RECORD& record = m_records.push_back({AMM_ITERM_INFO{}, port, index, atom.last});
    atom.last = static_cast<std::uint32_t>(m_records.size() - 1);
    return {record.info, true};
}

// The names differ, so each atom takes the first empty slot from its hash on, with no name read.
void AMM_CONNECTION_RECORDS::grow_slots()
{
    m_slots.assign(std::max(k_smallest_table, m_slots.size() * 2), SLOT{});
    const std::size_t mask = m_slots.size() - 1;
    for (std::uint32_t atom = 0; atom < m_atoms.size(); ++atom) {
        const std::size_t hash = m_atoms[atom].hash;
        std::size_t slot = hash & mask;
        while (m_slots[slot].place != k_empty_slot)
            slot = (slot + 1) & mask;
        m_slots[slot] = {atom, tag_of(hash)};
    }
}

std::vector<std::uint32_t> AMM_CONNECTION_RECORDS::sort_atoms_by_name(std::uint32_t first) const
{
    return sort_places_by_name(first, static_cast<std::uint32_t>(m_atoms.size()),
                               [this](std::uint32_t place) { return name_of(m_atoms[place]); });
}

std::function<void()> AMM_CONNECTION_RECORDS::start_name_order()
{
    m_names_ahead = std::make_unique<NAMES_AHEAD>(NAMES_AHEAD{m_name_text, m_atoms, {}, false});
    return [ahead = m_names_ahead.get()] {
        ahead->by_name =
            sort_places_by_name(0, static_cast<std::uint32_t>(ahead->atoms.size()), [ahead](std::uint32_t place) {
                const ATOM& atom = ahead->atoms[place];
                return std::string_view(ahead->name_text).substr(atom.name_start, atom.name_size);
            });
        ahead->is_sorted = true;
    };
}

// Atoms are only added, each with its name at the end of the text, so the places that were sorted ahead hold the
// names that they had then.
std::vector<std::uint32_t> AMM_CONNECTION_RECORDS::places_by_name() const
{
    const NAMES_AHEAD* ahead = m_names_ahead.get();
    if (!ahead || !ahead->is_sorted || ahead->atoms.size() > m_atoms.size())
        return sort_atoms_by_name();
    const std::vector<std::uint32_t> added = sort_atoms_by_name(static_cast<std::uint32_t>(ahead->atoms.size()));
    return merge_by_name(ahead->by_name, added);
}

// The names differ, so the merge has one answer. The atoms added since the order was started are mostly few, and each
// then finds its place among the others by a search.
std::vector<std::uint32_t> AMM_CONNECTION_RECORDS::merge_by_name(std::span<const std::uint32_t> held,
                                                                 std::span<const std::uint32_t> added) const
{
    const auto before = [this](std::uint32_t left, std::uint32_t right) {
        return name_of(m_atoms[left]) < name_of(m_atoms[right]);
    };
    std::vector<std::uint32_t> merged;
    merged.reserve(held.size() + added.size());
    if (added.size() * k_searches_per_merged_atom > held.size()) {
        std::ranges::merge(held, added, std::back_inserter(merged), before);
        return merged;
    }
    auto from = held.begin();
    for (const std::uint32_t place : added) {
        const auto to = std::lower_bound(from, held.end(), place, before);
        merged.insert(merged.end(), from, to);
        merged.push_back(place);
        from = to;
    }
    merged.insert(merged.end(), from, held.end());
    return merged;
}

void AMM_CONNECTION_RECORDS::order_for_each()
{
    m_write_order = find_write_order();
    m_names_ahead.reset();
}

void AMM_CONNECTION_RECORDS::for_each(const VISIT& visit) const
{
    std::vector<PLACES> found_here;
    const bool is_ordered = m_write_order.size() == m_records.size();
    if (!is_ordered)
        found_here = find_write_order();
    for (const auto& [atom, record] : is_ordered ? m_write_order : found_here) {
        const RECORD& found = m_records[record];
        visit(name_of(m_atoms[atom]), found.port, found.index, found.info);
    }
}

// A fit records an atom's connections in the order of its ports and bits, and the chain holds them from the last one
// made: turned round, the records are mostly in order already, which a look at them finds for far less than a sort of
// them costs.
std::vector<AMM_CONNECTION_RECORDS::PLACES> AMM_CONNECTION_RECORDS::find_write_order() const
{
    const auto by_port_and_bit = [this](const PLACES& left, const PLACES& right) {
        const RECORD& first = m_records[left.record];
        const RECORD& second = m_records[right.record];
        return std::tie(first.port, first.index) < std::tie(second.port, second.index);
    };
    std::vector<PLACES> order;
    order.reserve(m_records.size());
    for (const std::uint32_t atom : places_by_name()) {
        const auto of_atom = static_cast<std::ptrdiff_t>(order.size());
        for (std::uint32_t place = m_atoms[atom].last; place != k_end_of_chain; place = m_records[place].next)
            order.push_back({atom, place});
        const auto records = std::ranges::subrange(order.begin() + of_atom, order.end());
        std::ranges::reverse(records);
        if (!std::ranges::is_sorted(records, by_port_and_bit))
            std::ranges::sort(records, by_port_and_bit);
    }
    return order;
}
