#include "platform/ids/id_list.h"

#include "platform/base/text.h"

#include <algorithm>
#include <array>

const char* id_find_name(ID_ENTRIES entries, int value)
{
    const auto found = std::ranges::lower_bound(entries, value, {}, &ID_ENTRY::value);
    return found != entries.end() && found->value == value ? found->name : nullptr;
}

namespace {

std::optional<int> look_up(ID_ENTRIES entries, std::string_view name, std::string_view prefix)
{
    // File readers ask for every word of a file, so each list is indexed on its first use.
    static std::unordered_map<const ID_ENTRY*, GEN_STRING_MAP<int>> indexes;
    GEN_STRING_MAP<int>& index = indexes[entries.data()];
    if (index.empty())
        for (const ID_ENTRY& entry : entries)
            index.emplace(gen_toupper(entry.name), entry.value);

    // Most names are short, and are put in capitals on the stack: a parameter of every atom is looked up by name.
    constexpr std::size_t k_short_name = 96;
    std::array<char, k_short_name> short_name;
    std::string long_name;
    std::string_view key;
    if (prefix.size() + name.size() <= k_short_name) {
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        const auto end =
            std::ranges::transform(name, std::ranges::transform(prefix, short_name.begin(), upper).out, upper).out;
        key = std::string_view(short_name.data(), static_cast<std::size_t>(end - short_name.begin()));
    } else {
        long_name = gen_toupper(std::string(prefix).append(name));
        key = long_name;
    }
    const auto found = index.find(key);
    return found != index.end() ? std::optional(found->second) : std::nullopt;
}

// The last question and its answer: readers ask the same one over and over, such as for the mask of the look-up table
// of every logic cell, and comparing it is cheaper than hashing it.
struct LAST_LOOK_UP {
    const ID_ENTRY* entries = nullptr;
    std::string prefix;
    std::string name;
    std::optional<int> value;
};

} // namespace

std::optional<int> id_find_value(ID_ENTRIES entries, std::string_view name, std::string_view prefix)
{
    thread_local LAST_LOOK_UP last;
    if (last.entries == entries.data() && last.name == name && last.prefix == prefix)
        return last.value;
    last.value = look_up(entries, name, prefix);
    last.entries = entries.data();
    last.prefix.assign(prefix);
    last.name.assign(name);
    return last.value;
}
