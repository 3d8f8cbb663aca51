#pragma once

#include "comp/h/asmcc_model_export.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_element.h"

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class ASMCC_BLOCK_INFO;
class ASMCC_MODEL_H5;
class ASMCC_MODEL_OBREL5;

enum ASMCC_HV_FF_PLL_TYPE : int32_t {
    ASMCC_HV_NOT_FF_PLL = 0,
    ASMCC_HV_FF_PLL_FIRST = 1, // this and the next are the two fractional PLLs of a block
    ASMCC_HV_FF_PLL_SECOND = 2,
};

// The blocks of one type by gid, each with its index in the arch groups: a sorted array, since it is filled once and
// then only read, and iterated by ascending gid. The list of a die's blocks, by index, mostly ascends already: it is
// then read in place rather than copied.
class ASMCC_GID_MAP {
public:
    using ENTRY = std::pair<uint32_t, uint32_t>; // gid, index

    ASMCC_GID_MAP() = default;
    // In any order; of a gid that comes more than once, the last entry holds.
    explicit ASMCC_GID_MAP(std::vector<ENTRY> entries);
    // The gid of each block in turn, which must last as long as the map where they ascend.
    explicit ASMCC_GID_MAP(std::span<const uint32_t> gids_by_index);

    // Nothing for a gid that is not one of the blocks.
    std::optional<uint32_t> find(uint32_t gid) const;
    size_t size() const { return m_in_place.empty() ? m_entries.size() : m_in_place.size(); }
    ENTRY operator[](size_t position) const
    {
        return m_in_place.empty() ? m_entries[position] : ENTRY{m_in_place[position], static_cast<uint32_t>(position)};
    }
    ENTRY back() const { return (*this)[size() - 1]; }

    // By ascending gid.
    class ITERATOR {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ENTRY;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ENTRY;

        ITERATOR(const ASMCC_GID_MAP& map, size_t position) : m_map(&map), m_position(position) {}
        ENTRY operator*() const { return (*m_map)[m_position]; }
        ITERATOR& operator++()
        {
            ++m_position;
            return *this;
        }
        ITERATOR operator++(int)
        {
            ITERATOR before = *this;
            ++m_position;
            return before;
        }
        bool operator==(const ITERATOR& other) const { return m_position == other.m_position; }

    private:
        const ASMCC_GID_MAP* m_map;
        size_t m_position;
    };
    ITERATOR begin() const { return {*this, 0}; }
    ITERATOR end() const { return {*this, size()}; }

private:
    std::vector<ENTRY> m_entries;         // by ascending gid, where the gids are not read in place
    std::span<const uint32_t> m_in_place; // ascending gids, the index of each its position
};

// Tells which block instance an atom or a gid stands for. Arch groups number the blocks of each type from 0, the device
// knows them by gid; the chip model holds the maps between the two, between the indexes of related block types, and the
// ports that are hard-wired. A family's model derives from it and fills the maps in build_conversion_maps.
class ASMCC_CHIP_MODEL : public ASM_MODEL {
public:
    using GID_MAP = ASMCC_GID_MAP;
    using CONVERSION_MAP = std::map<int32_t, int32_t>;

    ASMCC_CHIP_MODEL();
    ~ASMCC_CHIP_MODEL() override;

    // What only a family's model can answer: here each is the internal error "Illegal function call".

    // Both forms write both results: -1 and BLOCK_NO_TYPE for something that lies in no block.
    virtual void get_index_and_type(DEV_ELEMENT_ENUM element, uint32_t gid, int32_t* index,
                                    ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const;
    virtual void get_index_and_type(const CDB_ATOM_NODE* atom, int32_t* index,
                                    ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const;
    virtual int32_t get_index_for_gid_and_type(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    // The block of the wanted type when the element with the gid lies in one, else the block that get_index_and_type
    // answers. An element may lie in blocks of several types (a receive buffer is a block of its own and a sub-block of
    // its triplet), and the answer by element names only the first: a writer takes the block of its group's type.
    std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> get_index_and_type_as(DEV_ELEMENT_ENUM element, uint32_t gid,
                                                                          ASMDB_ARCH_GROUP_BLOCK_TYPE wanted) const;
    virtual uint32_t get_local_dqs_logic_container_gid(uint32_t gid) const;
    virtual uint32_t get_local_element_container_gid(uint32_t gid, DEV_ELEMENT_ENUM element) const;
    virtual uint32_t get_local_dqs_pad_gid(uint32_t gid) const;
    virtual ASMCC_MODEL_H5* get_h5_model();
    virtual ASMCC_MODEL_OBREL5* get_obrel5_model();
    virtual ASMCC_HV_FF_PLL_TYPE get_ff_pll_type(uint32_t gid);

    // The gid must be one of that block type.
    virtual int32_t get_index(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    // Publishes the atom's block on the blackboard, also as its structured-ASIC cell.
    virtual void get_static_index_and_type(const CDB_ATOM_NODE* atom) const;
    virtual int32_t get_num_element(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    // -1 when there is no such map or entry.
    virtual int32_t convert_index(int32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE from,
                                  ASMDB_ARCH_GROUP_BLOCK_TYPE to) const;
    // The enclosing block of that kind, at most `levels` up (0 counts as 1, a negative value sets no limit);
    // DEV_ILLEGAL_GLOBAL_ID when there is none.
    virtual uint32_t get_container_device_gid(uint32_t gid, DEV_ELEMENT_ENUM container, int levels) const;

    virtual void process_prewired_connection(DEV_ELEMENT_ENUM input_element, DB_INPUT_PORT_TYPE iport,
                                             const std::string& input_name, uint16_t input_index,
                                             DEV_ELEMENT_ENUM output_element, DB_OUTPUT_PORT_TYPE oport,
                                             const std::string& output_name, uint16_t output_index);
    virtual bool is_prewired(DEV_ELEMENT_ENUM type, DB_INPUT_PORT_TYPE port, const std::string& name,
                             uint16_t index) const;
    virtual bool is_prewired(DEV_ELEMENT_ENUM type, DB_OUTPUT_PORT_TYPE port, const std::string& name,
                             uint16_t index) const;

protected:
    virtual void build_conversion_maps();
    virtual void cache_prewired_port(DEV_ELEMENT_ENUM blk_type, DB_INPUT_PORT_TYPE iport, const std::string& name,
                                     uint16_t index);
    virtual void cache_prewired_port(DEV_ELEMENT_ENUM blk_type, DB_OUTPUT_PORT_TYPE oport, const std::string& name,
                                     uint16_t index);

    // Numbers the blocks as the DIRT index cache lists them.
    void load_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    // Numbers the blocks as the die numbers the elements of that kind.
    void build_internal_index_based_gidmap(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, DEV_ELEMENT_ENUM dev_element);
    // When the pair already has a map, the first one stays.
    void add_index_conversion_map(ASMDB_ARCH_GROUP_BLOCK_TYPE from_blk_type, ASMDB_ARCH_GROUP_BLOCK_TYPE to_blk_type,
                                  CONVERSION_MAP map);
    // Builds the pair's map from a named conversion table of the assembler database.
    void import_mkasmdb_conversion_map(ASMDB_ARCH_GROUP_BLOCK_TYPE from, ASMDB_ARCH_GROUP_BLOCK_TYPE to,
                                       std::string_view name);
    const GID_MAP* get_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    // Null when the element has no prewired port; the other form adds the record.
    const ASMCC_BLOCK_INFO* get_block_info(DEV_ELEMENT_ENUM blk_type) const;
    ASMCC_BLOCK_INFO* get_block_info(DEV_ELEMENT_ENUM blk_type);

    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, GID_MAP> m_gidmap_block_cache;

private:
    void add_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, GID_MAP map);

    std::map<std::pair<ASMDB_ARCH_GROUP_BLOCK_TYPE, ASMDB_ARCH_GROUP_BLOCK_TYPE>, CONVERSION_MAP> m_conversion_maps;
    std::map<DEV_ELEMENT_ENUM, std::unique_ptr<ASMCC_BLOCK_INFO>> m_block_infos;
};
