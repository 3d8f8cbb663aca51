/*
 * Answers look-ups in a finished die and hands out its default settings. Groups lie in one vector
 * and are found through a map from key to position; a look-up that fails gives null or -1, not an
 * error. Defaults leave by two paths: as the settings of one block for a subspace, and as runs of
 * fields for the full-chip image.
 */
#include "platform/assembler/asmdb_die.h"

const ASMDB_ARCH_GROUP_BASE* ASMDB_DIE::find_arch_group(ASMDB_ARCH_GROUP_TYPE type,
                                                        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, int32_t index) const
{
    const auto found = m_group_positions.find({type, block_type, index});
    return found == m_group_positions.end() ? nullptr : &m_arch_groups[found->second];
}

const ASMDB_BLOCK_INFO* ASMDB_DIE::get_block_info(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    const auto found = m_block_infos.find(block_type);
    return found == m_block_infos.end() ? nullptr : &found->second;
}

int32_t ASMDB_DIE::convert_index(int32_t index, std::string_view table_name) const
{
    const auto table = m_conversions.find(table_name);
    // The sign is tested before the cast below, which would turn a negative index into a huge
    // position.
    if (table == m_conversions.end() || index < 0 || index >= std::ssize(table->second))
        return -1;
    return table->second[static_cast<size_t>(index)];
}

void ASMDB_DIE::get_local_block_default_bits(ASMDB_SETTING_STREAMS& streams,
                                             ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    for (const ASMDB_ARCH_GROUP_BASE& group : m_arch_groups) {
        if (group.get_block_type() != block_type)
            continue;
        // These are the instances of block 0: with 4 per block, 0 to 3 are written and 4 would
        // belong to block 1.
        for (uint32_t instance = 0; instance < group.get_desc().instances_per_block; ++instance)
            group.mux_select(instance, group.get_desc().default_setting, streams);
    }
}

std::vector<ASMDB_ARCH_GROUP_BASE::FIELD_RUN> ASMDB_DIE::get_default_fields() const
{
    std::vector<ASMDB_ARCH_GROUP_BASE::FIELD_RUN> runs;
    runs.reserve(m_defaulted_groups.size());
    for (const size_t position : m_defaulted_groups) {
        const ASMDB_ARCH_GROUP_BASE& group = m_arch_groups[position];
        if (const std::optional<ASMDB_ARCH_GROUP_BASE::FIELD_RUN> run =
                group.every_field(group.get_desc().default_setting))
            runs.push_back(*run);
    }
    return runs;
}
