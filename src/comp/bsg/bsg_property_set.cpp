#include "comp/bsg/bsg_property_set_export.h"

#include "platform/base/internal_error.h"

#include <fmt/format.h>

void BSG_PROPERTY_SET::set_int(const std::string& key, int value)
{
    INTERNAL_ASSERT(!has_string_key(key));
    m_int_map.insert_or_assign(key, value);
}

int BSG_PROPERTY_SET::get_int(std::string_view key) const
{
    INTERNAL_ASSERT(has_int_key(key));
    return m_int_map.find(key)->second;
}

void BSG_PROPERTY_SET::set_string(const std::string& key, const std::string& value)
{
    INTERNAL_ASSERT(!has_int_key(key));
    m_string_map.insert_or_assign(key, value);
}

std::string BSG_PROPERTY_SET::get_string(std::string_view key) const
{
    INTERNAL_ASSERT(has_string_key(key));
    return m_string_map.find(key)->second;
}

void BSG_PROPERTY_SET::convert_to_string(std::string& text) const
{
    text.clear();
    // Both maps are in key order, so merging them gives the keys of the two kinds interleaved in that order.
    auto number = m_int_map.begin();
    auto string = m_string_map.begin();
    while (number != m_int_map.end() || string != m_string_map.end()) {
        if (string == m_string_map.end() || (number != m_int_map.end() && number->first < string->first)) {
            text += fmt::format("{} = {}\n", number->first, number->second);
            ++number;
        } else {
            text += fmt::format("{} = {}\n", string->first, string->second);
            ++string;
        }
    }
}
