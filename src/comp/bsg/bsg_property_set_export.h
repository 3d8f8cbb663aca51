#pragma once

#include "comp/bsg/bsg_common_json_export.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

// Integers and strings by key. A key keeps its kind once set and is read only under that kind; anything else is an
// internal error. No key is in both maps.
//
// Every node, port and net has a set and few have properties, so the maps exist only once a key is set.
class BSG_PROPERTY_SET final : public BSG_COMMON_JSON {
public:
    BSG_PROPERTY_SET() = default;
    BSG_PROPERTY_SET(const BSG_PROPERTY_SET& other);
    BSG_PROPERTY_SET& operator=(const BSG_PROPERTY_SET& other);
    ~BSG_PROPERTY_SET();

    bool has_int_key(std::string_view key) const { return m_maps && m_maps->ints.contains(key); }
    bool has_string_key(std::string_view key) const { return m_maps && m_maps->strings.contains(key); }

    // Defined out of line, so that their internal errors carry the library's module tag and not the caller's.
    void set_int(const std::string& key, int value);
    int get_int(std::string_view key) const;
    void set_string(const std::string& key, const std::string& value);
    std::string get_string(std::string_view key) const;

    void clear() { m_maps.reset(); }

    // Replaces `text` by one "key = value" line for each property, in key order across both kinds.
    void convert_to_string(std::string& text) const;

    // The element is that of the set's owner: the properties are its member "m_properties", absent when there are none.
    void dump_json_obj(BSG_JSON& json_element) const override;
    void load_json_obj(const BSG_JSON& json_element) override;

private:
    // Both ordered byte by byte.
    struct MAPS {
        std::map<std::string, int, std::less<>> ints;
        std::map<std::string, std::string, std::less<>> strings;
    };

    MAPS& maps();

    std::unique_ptr<MAPS> m_maps; // null while the set is empty
};
