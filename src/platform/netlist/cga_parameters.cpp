#include "platform/netlist/cga_parameters.h"

#include <algorithm>

namespace {

// Most stores hold a few entries, and most lookups ask for one that is absent, so a scan in order, which stops at the
// first key that is not smaller, costs less than a binary search; a store of many entries is searched.
constexpr std::size_t k_most_entries_scanned = 16;

// The entries run by count rather than to an end, and the kind, on which most keys differ, is asked first.
const CGA_PARAMETERS::ENTRY* scan_entries(const CGA_PARAMETERS::ENTRY* entry, std::size_t count, CGA_KEY key)
{
    for (; count != 0; --count, ++entry) {
        if (entry->key.kind != key.kind) {
            if (entry->key.kind > key.kind)
                return nullptr;
        } else if (entry->key.id >= key.id) {
            return entry->key.id == key.id ? entry : nullptr;
        }
    }
    return nullptr;
}

} // namespace

const CGA_VALUE* CGA_PARAMETERS::find_value(CGA_KEY key) const
{
    // The lookup from a store of many entries on. It lies apart, so that the scan, which nearly every lookup takes
    // alone, saves and sets up nothing for the search.
    constexpr auto search_from = [](const CGA_PARAMETERS* store, CGA_KEY key) __attribute__((noinline))
    {
        const CGA_VALUE* const absent = nullptr;
        for (; store; store = store->m_defaults) {
            const auto place = std::ranges::lower_bound(store->m_entries, key, {}, &ENTRY::key);
            if (place != store->m_entries.end() && place->key == key)
                return has_value(place->value) ? &place->value : absent;
        }
        return absent;
    };
    // About half the stores that a look-up passes hold nothing, as an atom without parameters of its own or a type
    // without defaults does: such a store is passed by its size alone.
    for (const CGA_PARAMETERS* store = this; store; store = store->m_defaults) {
        const std::size_t count = store->m_entries.size();
        if (count == 0)
            continue;
        if (count > k_most_entries_scanned) [[unlikely]]
            return search_from(store, key);
        if (const ENTRY* entry = scan_entries(store->m_entries.data(), count, key))
            return has_value(entry->value) ? &entry->value : nullptr;
    }
    return nullptr;
}

void CGA_PARAMETERS::set_value(CGA_KEY key, CGA_VALUE value)
{
    const auto place = std::ranges::lower_bound(m_entries, key, {}, &ENTRY::key);
    const bool is_stored = place != m_entries.end() && place->key == key;
    // An empty entry is kept only to hide a default.
    const bool is_needed = has_value(value) || (m_defaults && m_defaults->find_value(key));
    if (is_stored && is_needed)
        place->value = std::move(value);
    else if (is_stored)
        m_entries.erase(place);
    else if (is_needed && place == m_entries.end())
        m_entries.emplace_back(key, std::move(value)); // made where it lies, as most are, set after smaller keys
    else if (is_needed)
        m_entries.emplace(place, key, std::move(value));
}

std::vector<CGA_KEY> CGA_PARAMETERS::get_keys() const
{
    std::vector<CGA_KEY> keys = m_defaults ? m_defaults->get_keys() : std::vector<CGA_KEY>();
    for (const ENTRY& entry : m_entries)
        keys.push_back(entry.key);
    std::ranges::sort(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::erase_if(keys, [this](CGA_KEY key) { return !find_value(key); });
    return keys;
}
