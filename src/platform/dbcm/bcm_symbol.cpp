/*
 * Interns names in one set for the process and builds paths from them. A symbol is a pointer to
 * its text in that set, so equal texts give equal pointers and comparing symbols for equality
 * reads no characters.
 */
#include "platform/dbcm/bcm_symbol.h"

#include <unordered_set>

namespace {

// The texts never move, and live for the process.
std::unordered_set<std::string>& interned_texts()
{
    // Made on first use, since constants in other files intern names during static initialization.
    static std::unordered_set<std::string> s_texts;
    return s_texts;
}

} // namespace

BCM_SYMBOL BCM_SYMBOL::intern(std::string_view text)
{
    return BCM_SYMBOL(&*interned_texts().emplace(text).first);
}

BCM_SYMBOL BCM_SYMBOL::find(std::string_view text)
{
    const auto found = interned_texts().find(std::string(text));
    return found == interned_texts().end() ? BCM_SYMBOL() : BCM_SYMBOL(&*found);
}

const std::string& BCM_SYMBOL::str() const
{
    static const std::string s_none;
    return m_text ? *m_text : s_none;
}

BCM_HPATH BCM_HPATH::parse(std::string_view text)
{
    std::vector<BCM_SYMBOL> components;
    size_t start = 0;
    // Empty components are kept: "a||b" gives "a", "" and "b", and an empty text gives one
    // component, which is "" and not null.
    for (size_t end; (end = text.find(SEPARATOR, start)) != std::string_view::npos; start = end + 1)
        components.push_back(BCM_SYMBOL::intern(text.substr(start, end - start)));
    components.push_back(BCM_SYMBOL::intern(text.substr(start)));
    return BCM_HPATH(std::move(components));
}

std::string BCM_HPATH::get_path(const std::string& prefix, bool full) const
{
    std::string path = prefix;
    if (!full)
        return path + get_symbol().str();
    for (size_t i = 0; i < m_components.size(); ++i) {
        if (i)
            path += SEPARATOR;
        path += m_components[i].str();
    }
    return path;
}
