// Atoms, or their terminals, by the short paths of their names, for carrying what a stored fit knows of them into
// the netlist being fitted. A name that two share finds neither, and an empty one nothing.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

// `NAME` is a text of its own, or a view of one that outlasts the table.
template <class THING, class NAME = std::string>
class FFIT_BY_NAME {
public:
    // Room for this many names, so that a partition's atoms go in without the table growing.
    void reserve(std::size_t count) { m_things.reserve(count); }

    void add(NAME name, THING* thing)
    {
        if (name.empty())
            return;
        const auto [entry, is_new] = m_things.try_emplace(std::move(name), thing);
        if (!is_new)
            entry->second = nullptr;
    }
    THING* find(const NAME& name) const
    {
        const auto entry = m_things.find(name);
        return entry == m_things.end() ? nullptr : entry->second;
    }

private:
    // Only ever searched, never walked, so its order is of no matter.
    std::unordered_map<NAME, THING*> m_things;
};
