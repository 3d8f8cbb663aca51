// What the parts of the reader of a family's description share: the limits of a description, a value of the file that
// knows its place in it, and the readers of the values that several parts give. Private to the description reader.
#pragma once

#include "platform/device/description/dev_description.h"
#include "platform/device/description/dev_description_json.h"

#include "platform/ids/id_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <concepts>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dev_description_reader {

using dev_description_json::FAULT;
using dev_description_json::JSON;

inline constexpr int k_max_grid = 500;
inline constexpr int k_max_per_cell = 255;
inline constexpr int k_max_pins = 2500;
inline constexpr int k_max_ball_columns = 50;
inline constexpr int k_max_nesting = 8; // of sites in sites
inline constexpr char k_hard_block_column = '.';

// Where a value lies in a tree, as "devices[0].parts[2].name"; empty for the tree itself.
std::optional<std::string> find_path(const JSON& tree, const JSON& value, const std::string& path = {});

// A value of the file that knows where it stands. Its place is told only in a fault, and found then: a description
// has thousands of values.
class VALUE {
public:
    // The whole file.
    explicit VALUE(const JSON& root) : m_json(root), m_root(root) {}

    [[noreturn]] void fail(std::string_view what) const
    {
        const std::string path = find_path(m_root, m_json).value_or(std::string());
        throw FAULT{path.empty() ? std::string(what) : fmt::format("{}: {}", path, what)};
    }
    void require(bool condition, std::string_view what) const
    {
        if (!condition) [[unlikely]]
            fail(what);
    }
    // A description has thousands of values, so the text of a fault is composed only when there is one.
    template <std::invocable COMPOSE>
    void require(bool condition, COMPOSE&& compose) const
    {
        if (!condition) [[unlikely]]
            fail(compose());
    }

    const JSON& json() const { return m_json; }
    const std::string& key() const { return *m_key; }
    bool has(const char* key) const { return m_json.contains(key); }

    VALUE operator[](const char* key) const
    {
        const auto found = m_json.is_object() ? m_json.find(key) : m_json.end();
        require(found != m_json.end(), [key] { return fmt::format("\"{}\" is missing", key); });
        return member(found.key(), *found);
    }

    std::vector<VALUE> members() const
    {
        require(m_json.is_object(), "expected an object");
        std::vector<VALUE> values;
        for (const auto& [key, value] : m_json.items())
            values.push_back(member(key, value));
        return values;
    }

    std::vector<VALUE> items() const
    {
        require(m_json.is_array(), "expected a list");
        std::vector<VALUE> values;
        for (const JSON& item : m_json)
            values.push_back(VALUE(item, m_root, s_no_key));
        return values;
    }

    std::vector<VALUE> optional_items(const char* key) const
    {
        return has(key) ? (*this)[key].items() : std::vector<VALUE>();
    }

    void allow_only(std::initializer_list<std::string_view> keys) const
    {
        require(m_json.is_object(), "expected an object");
        for (const auto& [key, value] : m_json.items())
            if (std::ranges::find(keys, key) == keys.end())
                member(key, value).fail("unknown key");
    }

    std::string text() const
    {
        require(m_json.is_string(), "expected a text");
        return m_json.get<std::string>();
    }

    int number(int lowest = std::numeric_limits<int>::min(), int highest = std::numeric_limits<int>::max()) const
    {
        require(m_json.is_number_integer() && m_json.get<double>() >= lowest && m_json.get<double>() <= highest,
                [=] { return fmt::format("expected a whole number from {} to {}", lowest, highest); });
        return m_json.get<int>();
    }

    int count(const char* key, int fallback, int lowest = 0) const
    {
        return has(key) ? (*this)[key].number(lowest, k_max_per_cell) : fallback;
    }

    bool flag(const char* key) const
    {
        if (!has(key))
            return false;
        (*this)[key].require(m_json.at(key).is_boolean(), "expected true or false");
        return m_json.at(key).get<bool>();
    }

    template <class ENUM>
    ENUM id_named(const std::string& name, std::string_view prefix) const
    {
        const std::optional<ENUM> id = id_from_name<ENUM>(name, prefix);
        require(id.has_value(), [&] { return fmt::format("unknown name \"{}\"", name); });
        return *id;
    }

    template <class ENUM>
    ENUM id(std::string_view prefix) const
    {
        return id_named<ENUM>(text(), prefix);
    }

    template <class ENUM>
    std::set<ENUM> ids(const char* key, std::string_view prefix) const
    {
        std::set<ENUM> result;
        for (const VALUE& item : optional_items(key))
            result.insert(item.id<ENUM>(prefix));
        return result;
    }

    template <class ENUM>
    ENUM user_name(ENUM (*look_up)(std::string_view)) const
    {
        const ENUM value = look_up(text());
        require(value != ENUM{}, [this] { return fmt::format("unknown name \"{}\"", text()); });
        return value;
    }

private:
    static inline const std::string s_no_key;

    VALUE(const JSON& json, const JSON& root, const std::string& key) : m_json(json), m_root(root), m_key(&key) {}
    // The key lies in the tree, as the value does.
    VALUE member(const std::string& key, const JSON& value) const { return VALUE(value, m_root, key); }

    const JSON& m_json;
    const JSON& m_root;
    const std::string* m_key = &s_no_key;
};

DEV_ELEMENT_ENUM element_named(const VALUE& place, const std::string& name);
DEV_ELEMENT_ENUM read_element(const VALUE& value);

// The key names the datum, and the kind of the value tells in which numbering.
template <class ID>
bool read_datum(const VALUE& value, const std::string& prefix, DEV_BOOL_DATA<ID>& record)
{
    if (value.json().is_boolean())
        record.set_bool_data(value.id_named<ID>(value.key(), prefix + "BOOL_"), value.json().get<bool>());
    return value.json().is_boolean();
}

template <class ID>
bool read_number(const VALUE& value, const std::string& prefix, DEV_INT_DATA<ID>& record)
{
    if (value.json().is_number())
        record.set_int_data(value.id_named<ID>(value.key(), prefix + "INT_"), value.number());
    return value.json().is_number();
}

template <class ID>
void read_text(const VALUE& value, const std::string& prefix, DEV_STRING_DATA<ID>& record)
{
    record.set_string_data(value.id_named<ID>(value.key(), prefix + "STRING_"), value.text());
}

void read_any_datum(const VALUE& value, const std::string& prefix, auto& record)
{
    if (!read_datum(value, prefix, record) && !read_number(value, prefix, record))
        read_text(value, prefix, record);
}

void read_gid_data(const VALUE& owner, DEV_DESCRIBED_DATA& data);

// The blocks of a family, in dev_description_blocks.cpp.
void read_blocks(const VALUE& root, DEV_FAMILY_DESCRIPTION& family);
std::set<std::string> edge_ends_of(const DEV_BLOCK_DESCRIPTION& block);
DEV_EXPLICIT_EDGE read_edge(const VALUE& value);
int count_of_end(const DEV_BLOCK_DESCRIPTION& block, std::string_view name);
void require_pairs(const VALUE& value, const DEV_EXPLICIT_EDGE& edge, int from_count, int to_count);

// A die with its parts, in dev_description_die.cpp.
DEV_DIE_DESCRIPTION read_die(const VALUE& value, const DEV_FAMILY_DESCRIPTION& family);

} // namespace dev_description_reader
