#pragma once

#include "platform/assembler/asmdb_die.h"

#include <stdexcept>

// A mistake in the description of a die's assembler database.
class ASMDB_DESCRIPTION_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The blocks of one type on a die.
struct ASMDB_BLOCK_DESC {
    ASMDB_ARCH_GROUP_BLOCK_TYPE type = BLOCK_NO_TYPE;
    // The gid of each block, in block-index order. They become the type's entry in the DIRT index cache.
    std::vector<uint32_t> gids = {};
    // In place of gids, for blocks that no atom occupies and that the index cache does not list.
    std::optional<uint32_t> count = {};
    // The gids are the die's list of a kind of element, or a part of it, which holds no element twice.
    bool gids_of_a_kind = false;
    // The bits lie in a private image of each block, not in the full-chip image.
    bool in_subspace = false;
    bool is_listed_only = false; // the blocks carry no settings; the list only numbers them for the models
    // The frame is filled in by the builder.
    ASMDB_BLOCK_INFO info = {};
};

// Collects blocks, arch groups, tables and DIRT elements in any order, and gives every group its addresses.
// Mistakes throw ASMDB_DESCRIPTION_ERROR.
class ASMDB_BUILDER {
public:
    ASMDB_BUILDER();

    // The file that the next blocks, groups and conversions come from. The checks of the whole die name it for what
    // it described, so that a user is sent to the file and not only to the folder of the data.
    void set_origin(std::string origin) { m_origin = std::move(origin); }

    void add_block(ASMDB_BLOCK_DESC block);
    bool has_block(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const { return m_blocks.contains(type); }
    // `data` becomes the group's DATA element in the DIRT tree.
    void add_arch_group(ASMDB_ARCH_GROUP_DESC group, std::optional<ASMDB_DIRT> data = {});
    void add_conversion(const std::string& name, std::vector<int32_t> table);
    void add_block_conversion(ASMDB_DIE::BLOCK_CONVERSION conversion);
    // `block_dirt` is the element that describes the kind of block: ASMDB_DIRT_MEAB, ASMDB_DIRT_DEVICE, ...
    void add_constant(ASMDB_DIRT_TYPE block_dirt, ASMDB_DIRT_TYPE constant, int32_t value);
    ASMDB_DIRT& get_dirt() { return m_die->m_dirt; }

    // A device's own data describe the settings of every kind of block that they list: one without any would go into
    // the programming file unconfigured, as if it were unused. Descriptions of a part of a die need not.
    void check_blocks_have_groups() const;

    // Ends the builder's life. Addresses follow the order of block types, then of group types and indexes, so they do
    // not depend on the order of the calls.
    std::unique_ptr<ASMDB_DIE> build() &&;

private:
    void check_groups_have_blocks() const;
    void lay_out_block(ASMDB_BLOCK_DESC& block, PGMIO_AREA area);
    void add_index_cache();

    std::unique_ptr<ASMDB_DIE> m_die;
    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, ASMDB_BLOCK_DESC> m_blocks;
    std::map<ASMDB_DIE::GROUP_KEY, ASMDB_ARCH_GROUP_DESC> m_groups;
    std::string m_origin;
    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, std::string> m_block_origins;
    std::map<ASMDB_DIE::GROUP_KEY, std::string> m_group_origins;
    std::vector<std::string> m_conversion_origins; // of each block conversion, in their order
};
