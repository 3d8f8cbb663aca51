// The suite's numbered enumerations. Each is three small files:
//
//   colour.def    ID(COLOUR_RED, 3)                  one line for each value, in ascending order
//
//   colour.h      #define ID_ENUM COLOUR_ENUM        declares `enum COLOUR_ENUM : int` and its id_list
//                 #define ID_LIST "platform/ids/colour.def"
//                 #include "platform/ids/id_list_declare.inc"
//
//   colour.cpp    #define ID_LIST_NAMES_HERE         defines the id_list of each enumeration that it includes;
//                 #include "platform/ids/colour.h"   a value that is repeated or out of order fails to compile
//
// The underlying type is fixed, so a value without a name is still a legal value, and a header can do with
// `enum COLOUR_ENUM : int;`.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct ID_ENTRY {
    int value;
    const char* name;
};

using ID_ENTRIES = std::span<const ID_ENTRY>;

constexpr bool id_entries_ascend(ID_ENTRIES entries)
{
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i - 1].value >= entries[i].value)
            return false;
    return true;
}

const char* id_find_name(ID_ENTRIES entries, int value);
std::optional<int> id_find_value(ID_ENTRIES entries, std::string_view name, std::string_view prefix);

template <class ENUM>
concept ID_ENUMERATION = requires(ENUM id)
{
    id_list(id);
};

// The enumerator's name, or null for a value that has none.
const char* id_name(ID_ENUMERATION auto id)
{
    return id_find_name(id_list(id), id);
}

// The enumerator's name without the prefix, or the number of a value that has none.
std::string id_text(ID_ENUMERATION auto id, std::string_view prefix = {})
{
    const char* name = id_name(id);
    if (!name)
        return std::to_string(id);
    return name + (std::string_view(name).starts_with(prefix) ? prefix.size() : 0);
}

// The enumerator that is called prefix + name, without regard to case.
template <ID_ENUMERATION ENUM>
std::optional<ENUM> id_from_name(std::string_view name, std::string_view prefix = {})
{
    const std::optional<int> value = id_find_value(id_list(ENUM{}), name, prefix);
    return value ? std::optional(static_cast<ENUM>(*value)) : std::nullopt;
}
