/*
 * Finds the data of an arch group in the ARCH_GROUPS list of a DIRT tree by type, index and block
 * type. Both overloads of asm_get_dirt_for_arch_group end in one linear search, whose answers are
 * kept in s_cache and dropped when a different list, or the same list with another length, is
 * asked. A malformed entry that the search reads is an internal error, while no match gives null.
 */
#include "comp/h/asmcc_util_export.h"

#include "platform/assembler/asmdb_arch_group.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/internal_error.h"

namespace {

const std::string& read_name(const ASMDB_DIRT& entry, ASMDB_DIRT_TYPE element, const char* missing,
                             const char* malformed)
{
    const ASMDB_DIRT* name = entry.get_element(element);
    INTERNAL_ASSERT_TEXT(name != nullptr, missing);
    INTERNAL_ASSERT_TEXT(name->is_string_node(), malformed);
    return name->get_string();
}

ASMDB_ARCH_GROUP_TYPE read_type(const ASMDB_DIRT& entry)
{
    const std::string& name =
        read_name(entry, ASMDB_DIRT_ARCH_GROUP_TYPE, "invalid arch_group DIRT object -- no arch_group type specified",
                  "invalid arch_group DIRT object -- arch_group type dirt must be a STRING dirt object");
    // The name is tested first, so an unknown one is reported with its text instead of reaching
    // the conversion.
    if (!asmdb_exists_asmdb_arch_group_type_by_string(name))
        INTERNAL_ERROR_FMT("\"{}\" is not a valid arch group type", name);
    return asmdb_get_asmdb_arch_group_type_by_string(name);
}

ASMDB_ARCH_GROUP_BLOCK_TYPE read_block_type(const ASMDB_DIRT& entry)
{
    const std::string& name = read_name(
        entry, ASMDB_DIRT_ARCH_GROUP_BLOCK_TYPE, "invalid arch_group DIRT object -- no arch_group block type specified",
        "invalid arch_group DIRT object -- arch_group block type dirt must be a STRING dirt object");
    if (!asmdb_exists_asmdb_arch_group_block_type_by_string(name))
        INTERNAL_ERROR_FMT("\"{}\" is not a valid arch group block type", name);
    return asmdb_get_asmdb_arch_group_block_type_by_string(name);
}

int32_t read_index(const ASMDB_DIRT& entry)
{
    const ASMDB_DIRT* index = entry.get_element(ASMDB_DIRT_ARCH_GROUP_INDEX);
    // An entry may leave its index out; it is then found by asking for index -1.
    if (index == nullptr)
        return -1;
    INTERNAL_ASSERT_TEXT(index->is_integer_node(),
                         "invalid arch_group DIRT object -- arch_group index dirt must be a INTEGER dirt object");
    return index->get_integer();
}

// Entries are only checked as far as the search reads them.
const ASMDB_DIRT* search_entries(const ASMDB_DIRT& arch_groups, ASMDB_ARCH_GROUP_TYPE type, int32_t index,
                                 ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    for (const ASMDB_DIRT* entry : arch_groups.get_children()) {
        // The tests run left to right and stop at the first mismatch, so a malformed index in an
        // entry of another type goes unnoticed. The first full match wins over later duplicates.
        if (read_type(*entry) != type || read_block_type(*entry) != block_type || read_index(*entry) != index)
            continue;
        const ASMDB_DIRT* data = entry->get_element(ASMDB_DIRT_ARCH_GROUP_DATA);
        INTERNAL_ASSERT_TEXT(data != nullptr, "invalid arch_group DIRT -- no arch_group DATA DIRT specified");
        return data;
    }
    return nullptr;
}

// Writers ask for each atom. The answers hold for as long as the same tree is asked and gains no entry.
struct ANSWER_CACHE {
    std::pair<uint64_t, uint32_t> tree; // serial number and length of its list of arch groups
    // A null answer is kept too, so a group without an entry is searched for only once per tree.
    std::map<std::tuple<ASMDB_ARCH_GROUP_TYPE, int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE>, const ASMDB_DIRT*> answers;
};

ANSWER_CACHE s_cache;

} // namespace

const ASMDB_DIRT* asm_get_dirt_for_arch_group(const ASMDB_DIRT* root_dirt, ASMDB_ARCH_GROUP_TYPE type, int32_t index,
                                              ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    INTERNAL_ASSERT(root_dirt != NULL);
    const ASMDB_DIRT* arch_groups = root_dirt->get_element(ASMDB_DIRT_ARCH_GROUPS);
    INTERNAL_ASSERT_TEXT(arch_groups != nullptr, "no arch_groups DIRT element defined for this device");

    // If the list grows from 40 to 41 entries, the pair differs and all answers are dropped, so a
    // group that was absent before can now be found.
    const std::pair tree(arch_groups->get_serial_number(), arch_groups->get_length());
    if (s_cache.tree != tree)
        s_cache = {tree, {}};
    // try_emplace starts a new answer as null, and is_new tells it from a stored null, which means
    // that an earlier search found nothing.
    const auto [answer, is_new] = s_cache.answers.try_emplace({type, index, block_type});
    if (is_new)
        answer->second = search_entries(*arch_groups, type, index, block_type);
    return answer->second;
}

const ASMDB_DIRT* asm_get_dirt_for_arch_group(const ASMDB_DIRT* root_dirt, const ASMDB_ARCH_GROUP_BASE* archgroup)
{
    INTERNAL_ASSERT(archgroup != NULL);
    return asm_get_dirt_for_arch_group(root_dirt, archgroup->get_type(), archgroup->get_index(),
                                       archgroup->get_block_type());
}
