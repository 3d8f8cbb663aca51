#pragma once

#include "comp/bsg/bsg_common_json_export.h"

#include <map>
#include <string>
#include <string_view>

// Integers and strings by key. A key keeps its kind once set and is read only under that kind; anything else is an
// internal error. No key is in both maps.
class BSG_PROPERTY_SET final : public BSG_COMMON_JSON {
public:
    bool has_int_key(std::string_view key) const { return m_int_map.contains(key); }
    bool has_string_key(std::string_view key) const { return m_string_map.contains(key); }

    // Defined out of line, so that their internal errors carry the library's module tag and not the caller's.
    void set_int(const std::string& key, int value);
    int get_int(std::string_view key) const;
    void set_string(const std::string& key, const std::string& value);
    std::string get_string(std::string_view key) const;

    void clear()
    {
        m_int_map.clear();
        m_string_map.clear();
    }

    // Replaces `text` by one "key = value" line for each property, in key order across both kinds.
    void convert_to_string(std::string& text) const;

    // The element is that of the set's owner: the properties are its member "m_properties", absent when there are none.
    void dump_json_obj(BSG_JSON& json_element) const override;
    void load_json_obj(const BSG_JSON& json_element) override;

private:
    // Both ordered byte by byte.
    std::map<std::string, int, std::less<>> m_int_map;
    std::map<std::string, std::string, std::less<>> m_string_map;
};
