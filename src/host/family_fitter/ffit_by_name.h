// Atoms, or their terminals, by the short paths of their names, for carrying what a stored fit knows of them into
// the netlist being fitted. A name that two share finds neither, and an empty one nothing.
#pragma once

#include <map>
#include <string>

template <class THING>
class FFIT_BY_NAME {
public:
    void add(std::string name, THING* thing)
    {
        if (name.empty())
            return;
        const auto [entry, is_new] = m_things.try_emplace(std::move(name), thing);
        if (!is_new)
            entry->second = nullptr;
    }
    THING* find(const std::string& name) const
    {
        const auto entry = m_things.find(name);
        return entry == m_things.end() ? nullptr : entry->second;
    }

private:
    std::map<std::string, THING*, std::less<>> m_things;
};
