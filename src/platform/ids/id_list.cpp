#include "platform/ids/id_list.h"

#include "platform/base/text.h"

#include <algorithm>

const char* id_find_name(ID_ENTRIES entries, int value)
{
    const auto found = std::ranges::lower_bound(entries, value, {}, &ID_ENTRY::value);
    return found != entries.end() && found->value == value ? found->name : nullptr;
}

std::optional<int> id_find_value(ID_ENTRIES entries, std::string_view name, std::string_view prefix)
{
    // File readers ask for every word of a file, so each list is indexed on its first use.
    static std::unordered_map<const ID_ENTRY*, GEN_STRING_MAP<int>> indexes;
    GEN_STRING_MAP<int>& index = indexes[entries.data()];
    if (index.empty())
        for (const ID_ENTRY& entry : entries)
            index.emplace(gen_toupper(entry.name), entry.value);

    const auto found = index.find(gen_toupper(std::string(prefix).append(name)));
    return found != index.end() ? std::optional(found->second) : std::nullopt;
}
