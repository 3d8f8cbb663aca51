// The members of a node's or an end point's JSON object that the netlist reads, flat and without a tree. Both readings
// fill them: that of an element tree, member by member, and that of the text, event by event, into fields that are kept
// from one node to the next so that their storage is reused. The classes load themselves from the fields alone.
#pragma once

#include "comp/bsg/bsg_common_json_export.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class BSG_PROPERTY_SET;

namespace bsg_json {

// A scalar, or only the kind of a list or an object, whose items no member needs. Null stands also for an absent
// member.
struct VALUE {
    BSG_JSON::value_t kind = BSG_JSON::value_t::null;
    std::string text;  // of a string
    double number = 0; // of a number, as the JSON library converts it

    bool is_present() const { return kind != BSG_JSON::value_t::null; }
    bool is_number() const;
    // Empty unless a string.
    const std::string& as_string() const;
    // As `as_int` reads an element.
    int as_int() const;
    void clear();
};

// Answers the scalar of an element, or its kind.
VALUE value_of(const BSG_JSON& element);

// A list whose items keep their storage when it is cleared.
template <class T>
class REUSED_LIST {
public:
    T& add()
    {
        if (m_size == m_items.size())
            m_items.emplace_back();
        else
            m_items[m_size].clear();
        return m_items[m_size++];
    }
    void clear() { m_size = 0; }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    const T* begin() const { return m_items.data(); }
    const T* end() const { return m_items.data() + m_size; }
    T* begin() { return m_items.data(); }
    T* end() { return m_items.data() + m_size; }

private:
    std::vector<T> m_items;
    std::size_t m_size = 0;
};

struct MEMBER {
    std::string key;
    VALUE value;

    void clear();
};

// The members of an object in the order of their first keys, each with the value of its last, as the JSON library's
// tree keeps them.
class MEMBERS : public REUSED_LIST<MEMBER> {
public:
    VALUE& value_at(std::string_view key);
};

// The members "m_direction", "m_name", "m_bus_index", "m_net", "m_connection_type" and "m_properties".
struct END_POINT_FIELDS {
    MEMBERS properties;
    VALUE direction;
    VALUE name;
    VALUE bus_index;
    VALUE net;
    VALUE connection_type;

    void clear();
};

// The members "m_properties", "m_type", "m_name", "m_parameters" and "m_ports".
struct NODE_FIELDS {
    MEMBERS properties;
    VALUE type;
    VALUE name;
    MEMBERS parameters;
    REUSED_LIST<END_POINT_FIELDS> ports;

    void clear();
};

// Each fills the fields from an element, which need not be an object.
void read_members(const BSG_JSON* object, MEMBERS& members);
void read_fields(const BSG_JSON& element, END_POINT_FIELDS& fields);
void read_fields(const BSG_JSON& element, NODE_FIELDS& fields);

// Sets each property in member order; a value that is neither a number nor a string is an internal error.
void load_properties(const MEMBERS& members, BSG_PROPERTY_SET& properties);

} // namespace bsg_json
