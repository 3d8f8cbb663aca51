#include "comp/bsg/bsg_property_set_export.h"

#include "platform/base/internal_error.h"

#include <fmt/format.h>

int BSG_PROPERTY_SET::get_int(std::string_view key) const
{
    INTERNAL_ASSERT(has_int_key(key));
    return *find<int>(key);
}

void BSG_PROPERTY_SET::set_int(const std::string& key, int value)
{
    INTERNAL_ASSERT(!has_string_key(key));
    m_values.insert_or_assign(key, value);
}

std::string BSG_PROPERTY_SET::get_string(std::string_view key) const
{
    INTERNAL_ASSERT(has_string_key(key));
    return *find<std::string>(key);
}

void BSG_PROPERTY_SET::set_string(const std::string& key, const std::string& value)
{
    INTERNAL_ASSERT(!has_int_key(key));
    m_values.insert_or_assign(key, value);
}

void BSG_PROPERTY_SET::convert_to_string(std::string& text) const
{
    text.clear();
    for (const auto& entry : m_values)
        std::visit([&](const auto& value) { text += fmt::format("{} = {}\n", entry.first, value); }, entry.second);
}
