#pragma once

#include "comp/bsg/bsg_common_json_export.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>

// Integers and strings by key. A key keeps its kind once set and is read only under that kind; anything else is an
// internal error.
class BSG_PROPERTY_SET final : public BSG_COMMON_JSON {
public:
    bool has_int_key(std::string_view key) const { return find<int>(key) != nullptr; }
    int get_int(std::string_view key) const;
    void set_int(const std::string& key, int value);

    bool has_string_key(std::string_view key) const { return find<std::string>(key) != nullptr; }
    std::string get_string(std::string_view key) const;
    void set_string(const std::string& key, const std::string& value);

    void clear() { m_values.clear(); }

    // Replaces `text` by one "key = value" line for each property, in key order.
    void convert_to_string(std::string& text) const;

    // The element is that of the set's owner: the properties are its member "m_properties", absent when there are none.
    void dump_json_obj(BSG_JSON& json_element) const override;
    void load_json_obj(const BSG_JSON& json_element) override;

private:
    template <class T>
    const T* find(std::string_view key) const
    {
        const auto entry = m_values.find(key);
        return entry == m_values.end() ? nullptr : std::get_if<T>(&entry->second);
    }

    std::map<std::string, std::variant<int, std::string>, std::less<>> m_values;
};
