/*
 * Finds the table entry for a block type and arch-group type, then copies that entry into the
 * caller's answer. Ordinary entries are searched before hard IP ones, and a hard IP match is
 * rebuilt as an ordinary entry so that callers handle one type. The write step takes a reference,
 * so a null result must be ruled out first.
 */
#include "comp/asmjw/asmjw_port_table.h"

#include "platform/base/internal_error.h"

#include <algorithm>

namespace {

constexpr int k_hip_twin_offset = 362;

bool names(const ASMJW_INPUT_ENTRY& entry, int type)
{
    // Empty name slots hold 0, so a type of 0 must not be compared with them.
    return type != 0 && std::ranges::find(entry.arch_types, type) != entry.arch_types.end();
}

bool names(const ASMJW_HIP_ENTRY& entry, int type)
{
    // An entry of type 1000 also answers to 1362.
    return type == entry.arch_type || type == entry.arch_type + k_hip_twin_offset ||
           (entry.third_name != 0 && type == entry.third_name);
}

} // namespace

const ASMJW_INPUT_ENTRY* asmjw_find_input_entry(std::span<const ASMJW_BLOCK_TABLE> tables,
                                                ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                                                long atom_index, ASMJW_INPUT_ENTRY& hip_entry)
{
    const auto table = std::ranges::find_if(tables, [&](const ASMJW_BLOCK_TABLE& candidate) {
        return std::ranges::find(candidate.block_types, static_cast<int>(block_type)) != candidate.block_types.end();
    });
    if (table == tables.end() || atom_index == -1)
        return nullptr;
    const int arch_type = type;
    for (const ASMJW_INPUT_ENTRY& entry : table->entries)
        if (names(entry, arch_type))
            return &entry;
    for (const ASMJW_HIP_ENTRY& entry : table->hip_entries)
        if (entry.arch_type != 0 && names(entry, arch_type)) {
            // The rebuilt entry lives in the caller's object, so the returned pointer lasts only
            // as long as that object does.
            hip_entry = {{entry.arch_type, entry.arch_type + k_hip_twin_offset, entry.third_name},
                         entry.port,
                         entry.arch_index ? ASMJW_LITERAL::ARCH_INDEX : ASMJW_LITERAL::ZERO,
                         entry.flags};
            return &hip_entry;
        }
    INTERNAL_ERROR(table->unknown_text);
}

void asmjw_write_input_entry(const ASMJW_INPUT_ENTRY& entry, long arch_index, const ASMJW_INPUT_ANSWER& answer)
{
    answer.port = static_cast<DB_INPUT_PORT_TYPE>(entry.port);
    if (entry.literal == ASMJW_LITERAL::ZERO)
        answer.literal_index = 0;
    else if (entry.literal == ASMJW_LITERAL::ARCH_INDEX || entry.literal == ASMJW_LITERAL::ARCH_CMU_CLOCK)
        answer.literal_index = arch_index;
    // Flags only switch values one way, and other literal kinds leave the index alone, so the
    // caller must set defaults beforehand.
    if (entry.flags & ASMJW_GLOBAL)
        answer.allow_global_connection = true;
    if (entry.flags & ASMJW_SET_UNCONNECTED)
        answer.set_when_unconnected = true;
    if (entry.flags & ASMJW_UNCONNECTED_LOW)
        answer.unconnected_value = false;
}
