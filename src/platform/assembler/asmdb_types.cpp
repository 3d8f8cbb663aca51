/*
 * Converts enumerators of the assembler database to text and back. The text forms go through
 * id_text, and the look-ups share named_or_numbered, which tries the name first and then a plain
 * number, so that a value without a name can be found again by its text. The `exists` forms answer
 * false for a failed look-up, while the `get` forms raise an internal error.
 */
#include "platform/assembler/asmdb_types.h"

#include "platform/base/internal_error.h"

#include <charconv>

namespace {

// A value without a name has its number for its text, and is found by it.
template <class ENUM>
std::optional<ENUM> named_or_numbered(std::string_view name)
{
    if (const std::optional<ENUM> value = id_from_name<ENUM>(name))
        return value;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // from_chars stops at the first character that does not belong to the number, so without the
    // test of `end`, "12x" would pass as 12. A number too large for int sets the error.
    if (name.empty() || error != std::errc() || end != name.data() + name.size() || number < 0)
        return std::nullopt;
    return static_cast<ENUM>(number);
}

template <class ENUM>
ENUM get_by_name(std::string_view name)
{
    const std::optional<ENUM> value = named_or_numbered<ENUM>(name);
    if (!value)
        INTERNAL_ERROR_FMT("The assembler database has nothing called \"{}\"", name);
    return *value;
}

} // namespace

std::string asmdb_get_debug_string(ASMDB_ARCH_GROUP_TYPE type)
{
    return id_text(type);
}

std::string asmdb_get_debug_string(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    return id_text(block_type);
}

std::string asmdb_get_debug_string(ASMDB_DIRT_TYPE type)
{
    return id_text(type);
}

std::string asmdb_get_user_string(ASMDB_ARCH_GROUP_TYPE type)
{
    return id_text(type, ASMDB_ARCH_GROUP_TYPE_PREFIX);
}

std::string asmdb_get_user_string(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    return id_text(block_type, ASMDB_BLOCK_TYPE_PREFIX);
}

// Also true for the text of a non-negative int that no enumerator has.
bool asmdb_exists_asmdb_arch_group_type_by_string(std::string_view name)
{
    return named_or_numbered<ASMDB_ARCH_GROUP_TYPE>(name).has_value();
}

bool asmdb_exists_asmdb_arch_group_block_type_by_string(std::string_view name)
{
    return named_or_numbered<ASMDB_ARCH_GROUP_BLOCK_TYPE>(name).has_value();
}

ASMDB_ARCH_GROUP_TYPE asmdb_get_asmdb_arch_group_type_by_string(std::string_view name)
{
    return get_by_name<ASMDB_ARCH_GROUP_TYPE>(name);
}

ASMDB_ARCH_GROUP_BLOCK_TYPE asmdb_get_asmdb_arch_group_block_type_by_string(std::string_view name)
{
    return get_by_name<ASMDB_ARCH_GROUP_BLOCK_TYPE>(name);
}
