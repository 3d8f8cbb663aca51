#pragma once

#include "platform/assembler/asmdb_arch_group.h"
#include "platform/assembler/asmdb_block_info.h"
#include "platform/assembler/asmdb_dirt.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// The assembler database of one die: its arch groups, DIRT tree and index conversions. Made by ASMDB_BUILDER.
class ASMDB_DIE {
public:
    const std::vector<ASMDB_ARCH_GROUP_BASE>& get_arch_groups() const { return m_arch_groups; }
    // Null when the die has no such group.
    const ASMDB_ARCH_GROUP_BASE* find_arch_group(ASMDB_ARCH_GROUP_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                 int32_t index = -1) const;
    const ASMDB_DIRT* get_dirt() const { return &m_dirt; }
    // Null for a block type that the die lacks.
    const ASMDB_BLOCK_INFO* get_block_info(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    // The file of the assembler data that gave the constants of a kind of block, such as ASMDB_DIRT_MAC; empty when
    // none did.
    std::string_view get_constants_origin(ASMDB_DIRT_TYPE block_dirt) const
    {
        const auto found = m_constants_origins.find(block_dirt);
        return found == m_constants_origins.end() ? std::string_view() : std::string_view(found->second);
    }
    // The size of an area of the full-chip image.
    uint32_t get_bit_size(PGMIO_AREA area) const { return m_bit_sizes[static_cast<size_t>(area)]; }

    // The entry of a named conversion table; -1 when there is none. Other negative entries pass through.
    int32_t convert_index(int32_t index, std::string_view table_name) const;

    // A conversion table that leads from the indexes of one block type to those of another.
    struct BLOCK_CONVERSION {
        ASMDB_ARCH_GROUP_BLOCK_TYPE from;
        ASMDB_ARCH_GROUP_BLOCK_TYPE to;
        std::string table_name;
    };
    const std::vector<BLOCK_CONVERSION>& get_block_conversions() const { return m_block_conversions; }

    // Appends the default settings of the first block of a type, which is what a subspace starts with.
    void get_local_block_default_bits(ASMDB_SETTING_STREAMS& streams, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    // The default settings of everything in the full-chip image, group by group, each group's instances as one run.
    std::vector<ASMDB_ARCH_GROUP_BASE::FIELD_RUN> get_default_fields() const;

private:
    friend class ASMDB_BUILDER;
    using GROUP_KEY = std::tuple<ASMDB_ARCH_GROUP_TYPE, ASMDB_ARCH_GROUP_BLOCK_TYPE, int32_t>;

    ASMDB_DIE() = default;

    std::vector<ASMDB_ARCH_GROUP_BASE> m_arch_groups;
    std::map<GROUP_KEY, size_t> m_group_positions;
    std::vector<size_t> m_defaulted_groups; // the groups of the full-chip image that have a default
    ASMDB_DIRT m_dirt{ASMDB_DIRT_ROOT};
    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, ASMDB_BLOCK_INFO> m_block_infos;
    std::map<std::string, std::vector<int32_t>, std::less<>> m_conversions;
    std::vector<BLOCK_CONVERSION> m_block_conversions;
    std::map<ASMDB_DIRT_TYPE, std::string> m_constants_origins;
    std::array<uint32_t, PGMIO_AREAS.size()> m_bit_sizes{};
};
