// What the JSON forms of the netlist classes share: member access that reads a missing or mistyped member as empty.
#pragma once

#include "comp/bsg/bsg_common_json_export.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string_view>
#include <vector>

namespace bsg_json {

// The most members that the object of a netlist, node or end point has.
inline constexpr size_t k_max_members = 6;

// An ordered object deep-copies its members whenever it grows, so it gets its room up front.
inline BSG_JSON new_object(size_t capacity = k_max_members)
{
    BSG_JSON object = BSG_JSON::object();
    object.get_ref<BSG_JSON::object_t&>().reserve(capacity);
    return object;
}

// Adds a member whose key is known to be new, without the linear search of operator[].
inline void append_member(BSG_JSON& object, const std::string& key, BSG_JSON value)
{
    object.get_ref<BSG_JSON::object_t&>().emplace_back(key, std::move(value));
}

// Null for a member that is absent or null.
inline const BSG_JSON* find_member(const BSG_JSON& element, std::string_view key)
{
    const auto member = element.find(key);
    return member == element.end() || member->is_null() ? nullptr : &*member;
}

// The element's content; empty when there is no element or it is of another kind.
template <class T>
const T& content_as(const BSG_JSON* element)
{
    static const T empty;
    const T* content = element ? element->get_ptr<const T*>() : nullptr;
    return content ? *content : empty;
}

inline constexpr auto as_string = content_as<BSG_JSON::string_t>;
inline constexpr auto as_array = content_as<BSG_JSON::array_t>;
inline constexpr auto as_object = content_as<BSG_JSON::object_t>;

// Truncates toward zero and saturates.
inline int saturated_int(double value)
{
    using LIMITS = std::numeric_limits<int>;
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp<double>(value, LIMITS::min(), LIMITS::max()));
}

struct NODE_FIELDS;

// Parses the text of a netlist's document and answers it without the elements of its list of nodes, each of which is
// read into fields that go to `read_node` as soon as it ends. A parse error is the JSON library's `parse_error`, thrown
// after the nodes before it were read.
BSG_JSON parse_streaming(std::istream& text, const std::function<void(const NODE_FIELDS&)>& read_node);

// Leaves the array out when there are no items.
template <class T>
void dump_array(BSG_JSON& object, const char* key, const std::vector<T*>& items)
{
    if (items.empty())
        return;
    BSG_JSON::array_t array(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->dump_json_obj(array[i]);
    object[key] = std::move(array);
}

} // namespace bsg_json
