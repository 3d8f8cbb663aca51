#pragma once

#include "comp/h/asmcc_chip_model_export.h"
#include "platform/base/zeroed_allocator.h"

#include <array>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

struct ASMH_BLOCK {
    ASMDB_ARCH_GROUP_BLOCK_TYPE type;
    int32_t index;
};

// The chip model of every family: the blocks are those of the registered assembler database, and an element lies in a
// block when it is the block, is nested in it, or belongs to the same I/O as its pad.
class ASMH_CHIP_MODEL : public ASMCC_CHIP_MODEL {
public:
    ASMH_CHIP_MODEL();

    // Every block that the element lies in, the innermost first. The die and its block lists stay as they are for the
    // life of the model, so each element's answer is worked out once, when it is first asked for. The answer holds
    // until the next question.
    std::span<const ASMH_BLOCK> find_blocks(uint32_t gid) const;
    // The blocks that the element itself is, in the order of find_blocks; none for an element that only lies in blocks.
    // The answer holds for the life of the model once it has its table of every element's blocks, else until the next
    // question.
    std::span<const ASMH_BLOCK> get_blocks_at(uint32_t gid) const
    {
        return has_block_table() ? filed_blocks_at(gid) : search_or_file_blocks_at(gid);
    }
    bool has_block_table() const { return !m_first_block.empty(); }

    void get_index_and_type(DEV_ELEMENT_ENUM element, uint32_t gid, int32_t* index,
                            ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override;
    void get_index_and_type(const CDB_ATOM_NODE* atom, int32_t* index,
                            ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override;
    // -1 for an element in no block of that type.
    int32_t get_index_for_gid_and_type(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const override;
    // Both answer DEV_ILLEGAL_GLOBAL_ID when there is none. A routing element counts as part of the blocks of its cell.
    uint32_t get_local_element_container_gid(uint32_t gid, DEV_ELEMENT_ENUM element) const override;
    uint32_t get_local_dqs_logic_container_gid(uint32_t gid) const override;
    // Of a PLL block: which of the two kinds of fractional-PLL block it is, as its die data say; not one for a block
    // without a fractional PLL.
    ASMCC_HV_FF_PLL_TYPE get_ff_pll_type(uint32_t gid) override;

private:
    void build_conversion_maps() final;
    template <class VISIT>
    void visit_listed_blocks(std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> lists, bool from_last, VISIT visit) const;

    // Where find_blocks's answer for an element lies in m_found_blocks, once it has been asked for: the first in the
    // high half and one more than the count in the low half, so that 0 is an answer still to find. The table by gid
    // then starts as zeros that cost no page until written: a small design asks about a few of a large die's gids.
    using FOUND_BLOCKS = uint64_t;
    static constexpr FOUND_BLOCKS k_not_yet = 0;
    FOUND_BLOCKS& find_answer(uint32_t gid) const;

    // A small design asks about a few of a large die's elements, each of which the lists are searched for, until one
    // has been asked for every so many blocks: a search costs about what filing some 25 blocks in a table of every
    // element's blocks does, so that a design that asks more spends at most about two fifths more than the table on
    // the searches before it.
    static constexpr std::size_t k_blocks_for_each_search = 64;
    void build_block_table() const;
    std::span<const ASMH_BLOCK> search_or_file_blocks_at(uint32_t gid) const;
    std::span<const ASMH_BLOCK> search_blocks_at(uint32_t gid) const;
    std::span<const ASMH_BLOCK> filed_blocks_at(uint32_t gid) const
    {
        if (gid >= m_first_block.size() - 1)
            return {};
        return std::span(m_blocks).subspan(m_first_block[gid], m_first_block[gid + 1] - m_first_block[gid]);
    }

    // The block types whose lists give their blocks by gid, in the order of their answers, and one more than the last
    // gid that has a block.
    std::vector<ASMDB_ARCH_GROUP_BLOCK_TYPE> m_lists;
    uint32_t m_elements = 0;
    mutable std::size_t m_searches_left = 0;    // before the table is built
    mutable std::vector<ASMH_BLOCK> m_searched; // the answer of the last search
    // Once built, the blocks that each element is, in the order in which the lists give them: those of element g are
    // m_blocks[m_first_block[g]] up to those of element g + 1.
    mutable std::vector<uint32_t> m_first_block;
    mutable std::vector<ASMH_BLOCK> m_blocks;
    // The answers of find_blocks one after the other: an atom stands on a block, so the answers of the gids that the
    // lists reach are found by gid, and those of any other element by a table.
    mutable std::vector<ASMH_BLOCK> m_found_blocks;
    mutable std::vector<FOUND_BLOCKS, GEN_ZEROED_ALLOCATOR<FOUND_BLOCKS>> m_found_by_gid;
    mutable std::unordered_map<uint32_t, FOUND_BLOCKS> m_found_beyond;
};

// Publishes an atom's own block, and the index of each block that it lies in under that kind's name.
class ASMH_ATOM_PREPROCESSOR : public ASM_ATOM_PREPROCESSOR {
public:
    explicit ASMH_ATOM_PREPROCESSOR(const ASMH_CHIP_MODEL& chip_model);

    // Leaves the blackboard as it is before the first atom.
    using ASM_ATOM_PREPROCESSOR::reset_static_indicies;

    // An element may be several blocks at once: a receive buffer is its channel's receiver and a sub-block of its
    // triplet. Whether the atom last pre-processed is, so that what it is published as depends on who reads it.
    bool is_several_blocks() const { return m_own_blocks.size() > 1; }
    // Publishes that atom as its block of the type, where it is one, and else as it was first published. A writer of
    // an arch group sees an atom thus as a block of the group's kind.
    void publish_as(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;

    // pre_process_atom in two steps, for visitors that tell the atoms that they act on once the atom's blocks are
    // known: the blocks and elements that it lies in, and then the basic logic element that it occupies.
    void pre_process_blocks(const CDB_ATOM_NODE* atom);
    void pre_process_logic_element(const CDB_ATOM_NODE* atom) const { publish_ble_indices(atom); }

private:
    void publish_atom_indices(CDB_ATOM_NODE* atom) override;
    void publish_block_indices(const CDB_ATOM_NODE* atom);
    // The indexes of the basic logic element that a logic cell, LUT-RAM or register of a LAB or memory LAB occupies.
    void publish_ble_indices(const CDB_ATOM_NODE* atom) const;

    // How the family lays out the logic elements of a LAB, as its basic data say; bles is 0 where they say nothing
    // that publish_ble_indices can use.
    struct LE_SHAPE {
        int sub_locations_per_le = 0;
        int bles = 0; // basic logic elements in each logic element
        int les_per_lab = 0;
    };
    static LE_SHAPE read_le_shape();
    // The first logic element of the block, none where it is no LAB or memory LAB. An atom's neighbours in the netlist
    // mostly lie in its LAB too, so the answer for the last block asked is kept.
    std::optional<int32_t> find_first_le(uint32_t lab) const;
    // What a block of a type publishes, in the order that an atom's blocks are published: its I/O index, the indexes
    // that the type stands for, and whether it is a memory block. Each type's is found once, as every atom asks.
    static constexpr std::size_t k_most_indexes_of_a_type = 2;
    struct PUBLICATION {
        int32_t* io_index = nullptr;
        std::array<int32_t*, k_most_indexes_of_a_type> indexes{}; // the first ones, the rest null
        bool is_memory = false;
    };
    static PUBLICATION find_publication(ASMDB_ARCH_GROUP_BLOCK_TYPE type);
    static std::vector<PUBLICATION> find_publications();
    PUBLICATION publication(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const
    {
        const auto number = static_cast<std::size_t>(type);
        return number < m_publications.size() ? m_publications[number] : find_publication(type);
    }

    const ASMH_CHIP_MODEL& m_chip_model;
    const LE_SHAPE m_le_shape;
    const std::vector<PUBLICATION> m_publications; // by block type
    ASMH_BLOCK m_first_block{BLOCK_NO_TYPE, -1};   // as the atom was published
    std::span<const ASMH_BLOCK> m_own_blocks;      // the blocks that the atom's element is
    std::vector<ASMH_BLOCK> m_searched_own_blocks; // where the chip model found them by a search
    struct FIRST_LE {
        uint32_t lab = DEV_ILLEGAL_GLOBAL_ID;
        std::optional<int32_t> le;
    };
    mutable FIRST_LE m_last_first_le; // of the block that find_first_le was asked for last
};
