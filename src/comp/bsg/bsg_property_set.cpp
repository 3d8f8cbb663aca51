#include "comp/bsg/bsg_property_set_export.h"

#include "comp/bsg/bsg_json.h"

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

// The JSON form; the member names and their order are a file format.
using namespace bsg_json;

namespace {

// A property holds a number or a string; a value of any other kind is refused.
const char* unexpected_property_text(const BSG_JSON& element)
{
    switch (element.type()) {
    case BSG_JSON::value_t::boolean: return "Unexpected object - json::Boolean";
    case BSG_JSON::value_t::object: return "Unexpected object - json::Object";
    case BSG_JSON::value_t::array: return "Unexpected object - json::Array";
    default: return "Unexpected object - json::Null";
    }
}

} // namespace

void BSG_PROPERTY_SET::dump_json_obj(BSG_JSON& json_element) const
{
    if (m_int_map.empty() && m_string_map.empty())
        return;

    BSG_JSON properties = new_object(m_int_map.size() + m_string_map.size());
    for (const auto& [key, number] : m_int_map)
        append_member(properties, key, number);
    for (const auto& [key, text] : m_string_map)
        append_member(properties, key, text);
    if (!json_element.is_object())
        json_element = new_object();
    json_element["m_properties"] = std::move(properties);
}

void BSG_PROPERTY_SET::load_json_obj(const BSG_JSON& json_element)
{
    for (const auto& [key, value] : as_object(find_member(json_element, "m_properties"))) {
        if (value.is_number())
            set_int(key, as_int(value));
        else if (value.is_string())
            set_string(key, as_string(&value));
        else
            INTERNAL_ERROR(unexpected_property_text(value));
    }
}
