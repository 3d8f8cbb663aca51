// The values that every part of a description gives: the place of a value in its file, kinds of elements, and the data
// of a block's or a site's global ids.
#include "platform/device/description/dev_description_reader.h"

#include <cstddef>

namespace dev_description_reader {

std::optional<std::string> find_path(const JSON& tree, const JSON& value, const std::string& path)
{
    if (&tree == &value)
        return path;
    if (tree.is_object())
        for (const auto& [key, member] : tree.items())
            if (std::optional<std::string> found = find_path(member, value, path.empty() ? key : path + "." + key))
                return found;
    if (tree.is_array())
        for (std::size_t item = 0; item < tree.size(); ++item)
            if (std::optional<std::string> found = find_path(tree[item], value, fmt::format("{}[{}]", path, item)))
                return found;
    return std::nullopt;
}

DEV_ELEMENT_ENUM element_named(const VALUE& place, const std::string& name)
{
    const auto element = place.id_named<DEV_ELEMENT_ENUM>(name, "DEV_ELEMENT_");
    place.require(element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_NEUTRAL, "not a kind of element");
    return element;
}

DEV_ELEMENT_ENUM read_element(const VALUE& value)
{
    return element_named(value, value.text());
}

// The key names the datum, and the kind of the value tells in which numbering.
void read_gid_data(const VALUE& owner, DEV_DESCRIBED_DATA& data)
{
    if (!owner.has("data"))
        return;
    for (const VALUE& datum : owner["data"].members()) {
        const JSON& json = datum.json();
        if (json.is_boolean())
            data.push_back({DEV_DESCRIBED_DATUM::BOOL,
                            datum.id_named<DEV_DIE_INFO_BOOL_DATA_ENUM>(datum.key(), "DEV_DIE_INFO_BOOL_"),
                            json.get<bool>(),
                            {}});
        else if (json.is_number())
            data.push_back({DEV_DESCRIBED_DATUM::INT,
                            datum.id_named<DEV_DIE_INFO_INT_DATA_ENUM>(datum.key(), "DEV_DIE_INFO_INT_"),
                            datum.number(),
                            {}});
        else
            data.push_back({DEV_DESCRIBED_DATUM::STRING,
                            datum.id_named<DEV_DIE_INFO_STRING_DATA_ENUM>(datum.key(), "DEV_DIE_INFO_STRING_"), 0,
                            datum.text()});
    }
}

} // namespace dev_description_reader
