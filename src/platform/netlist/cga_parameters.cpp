#include "platform/netlist/cga_parameters.h"

#include <algorithm>

namespace {

// Most stores hold a few entries, and most lookups ask for one that is absent, so a scan in order, which stops at the
// first key that is not smaller, costs less than a binary search; a store of many entries is searched.
constexpr std::size_t k_most_entries_scanned = 16;

const CGA_PARAMETERS::ENTRY* find_entry(const CGA_PARAMETERS::ENTRIES& entries, CGA_KEY key)
{
    if (entries.size() <= k_most_entries_scanned) {
        for (const CGA_PARAMETERS::ENTRY& entry : entries)
            if (!(entry.key < key))
                return entry.key == key ? &entry : nullptr;
        return nullptr;
    }
    const auto place = std::ranges::lower_bound(entries, key, {}, &CGA_PARAMETERS::ENTRY::key);
    return place != entries.end() && place->key == key ? &*place : nullptr;
}

} // namespace

const CGA_VALUE* CGA_PARAMETERS::find_value(CGA_KEY key) const
{
    // About half the stores that a look-up passes hold nothing, as an atom without parameters of its own or a type
    // without defaults does: such a store is passed by its size alone.
    for (const CGA_PARAMETERS* store = this; store; store = store->m_defaults) {
        if (store->m_entries.empty())
            continue;
        if (const ENTRY* entry = find_entry(store->m_entries, key))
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
    else if (is_needed)
        m_entries.insert(place, {key, std::move(value)});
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
