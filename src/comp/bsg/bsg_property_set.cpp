/*
 * Stores integer and string properties in two sorted maps that are allocated on the first set and
 * reads, prints and serialises them. Readers treat a null map pointer as an empty set, and only
 * the setters go through maps(), which allocates. The setters keep a key out of both maps at once,
 * and the merged text output relies on that.
 */
#include "comp/bsg/bsg_property_set_export.h"

#include "comp/bsg/bsg_json.h"
#include "comp/bsg/bsg_json_fields.h"

#include "platform/base/internal_error.h"

#include <fmt/format.h>

// Copies are deep, so two sets never share maps, and an empty set stays unallocated. As only
// copying is declared, moving a set copies it too.
BSG_PROPERTY_SET::BSG_PROPERTY_SET(const BSG_PROPERTY_SET& other)
    : m_maps(other.m_maps ? std::make_unique<MAPS>(*other.m_maps) : nullptr)
{}

BSG_PROPERTY_SET& BSG_PROPERTY_SET::operator=(const BSG_PROPERTY_SET& other)
{
    if (this != &other)
        m_maps = other.m_maps ? std::make_unique<MAPS>(*other.m_maps) : nullptr;
    return *this;
}

BSG_PROPERTY_SET::~BSG_PROPERTY_SET() = default;

BSG_PROPERTY_SET::MAPS& BSG_PROPERTY_SET::maps()
{
    if (!m_maps)
        m_maps = std::make_unique<MAPS>();
    return *m_maps;
}

void BSG_PROPERTY_SET::set_int(const std::string& key, int value)
{
    // Checked before maps() is called, so a rejected key allocates nothing. Setting a key again
    // under the same kind replaces its value.
    INTERNAL_ASSERT(!has_string_key(key));
    maps().ints.insert_or_assign(key, value);
}

int BSG_PROPERTY_SET::get_int(std::string_view key) const
{
    // Also covers the null pointer: has_int_key is false without maps, so the lookup below relies
    // on this check.
    INTERNAL_ASSERT(has_int_key(key));
    return m_maps->ints.find(key)->second;
}

void BSG_PROPERTY_SET::set_string(const std::string& key, const std::string& value)
{
    INTERNAL_ASSERT(!has_int_key(key));
    maps().strings.insert_or_assign(key, value);
}

std::string BSG_PROPERTY_SET::get_string(std::string_view key) const
{
    INTERNAL_ASSERT(has_string_key(key));
    return m_maps->strings.find(key)->second;
}

void BSG_PROPERTY_SET::convert_to_string(std::string& text) const
{
    text.clear();
    if (!m_maps)
        return;
    // Both maps are in key order, so merging them gives the keys of the two kinds interleaved in that order.
    const auto& [ints, strings] = *m_maps;
    auto number = ints.begin();
    auto string = strings.begin();
    while (number != ints.end() || string != strings.end()) {
        // Testing for the end of the strings first keeps the comparison from reading past it. With
        // ints {b: 2} and strings {a: x, c: y} the lines come out as a, b, c.
        if (string == strings.end() || (number != ints.end() && number->first < string->first)) {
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

void BSG_PROPERTY_SET::dump_json_obj(BSG_JSON& json_element) const
{
    // Without properties the element is left as it is, not even made an object, so an owner that
    // needs an object creates it itself.
    if (!m_maps || (m_maps->ints.empty() && m_maps->strings.empty()))
        return;

    const auto& [ints, strings] = *m_maps;
    BSG_JSON properties = new_object(ints.size() + strings.size());
    // Unlike the text form, all integers come before all strings here.
    for (const auto& [key, number] : ints)
        append_member(properties, key, number);
    for (const auto& [key, text] : strings)
        append_member(properties, key, text);
    if (!json_element.is_object())
        json_element = new_object();
    json_element["m_properties"] = std::move(properties);
}

void BSG_PROPERTY_SET::load_json_obj(const BSG_JSON& json_element)
{
    MEMBERS members;
    read_members(find_member(json_element, "m_properties"), members);
    load_properties(members, *this);
}
