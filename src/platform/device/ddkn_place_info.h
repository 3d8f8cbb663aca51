// The placement graph of a die: blocks on a grid, nested in one another.
#pragma once

#include "platform/base/fetch_ahead.h"
#include "platform/base/zeroed_allocator.h"
#include "platform/device/ddkn_regions.h"
#include "platform/device/dev_types.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_phys_impl.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DDKN_DIE_INFO;
class DDKN_PLACE_INFO;

// The role of a block inside its parent. The name can carry meaning, such as a channel number at its end.
class DDKN_BLK_SUBBLOCK_INFO {
public:
    DDKN_BLK_SUBBLOCK_INFO(DEV_ELEMENT_ENUM element, std::string name) : m_element(element), m_name(std::move(name)) {}
    DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }
    const std::string& get_name() const { return m_name; }

private:
    DEV_ELEMENT_ENUM m_element;
    std::string m_name;
};

// Where the bits of a port lie on a block that covers several cells.
struct DDKN_BLK_PORT_INFO {
    enum TYPE { OUTPUT = 1, INPUT = 2 };

    TYPE type = INPUT;
    int port_type_index = 0; // the atom port type
    bool matches_wysiwyg_port = true;
    std::vector<std::pair<int, int>> offsets; // (x, y) from the block's origin, for each bus bit

    int get_bus_width() const { return static_cast<int>(offsets.size()); }
    int get_x_offset(int bit) const { return offsets.at(bit).first; }
    int get_y_offset(int bit) const { return offsets.at(bit).second; }
};

// One form that a block type takes: its mode, its size in cells and what it contains.
class DDKN_BLK_PHYSICAL_IMPLEMENTATION {
public:
    DEV_PHYS_IMPL_ENUM get_phys_impl_enum() const { return m_mode; }
    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    const std::vector<const DDKN_BLK_SUBBLOCK_INFO*>& get_subblock_list() const { return m_subblocks; }

private:
    friend class DDKN_PLACE_INFO;
    DEV_PHYS_IMPL_ENUM m_mode = DEV_PHYS_IMPL_DEFAULT;
    int m_width = 1;
    int m_height = 1;
    std::vector<const DDKN_BLK_SUBBLOCK_INFO*> m_subblocks;
};

class DDKN_BLK_TYPE_INFO {
public:
    explicit DDKN_BLK_TYPE_INFO(DEV_ELEMENT_ENUM element) : m_element(element) {}

    DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }
    // The primitive whose own block this is; empty for composite and multi-purpose blocks.
    const std::string& get_associated_block_type_name() const { return m_primitive_name; }
    // A multi-purpose block stands in for the elements of its DEV_ELEMENT_DESC_2D_INT_PURPOSES.
    bool is_multi_purpose() const { return m_multi_purpose; }
    const std::deque<DDKN_BLK_PHYSICAL_IMPLEMENTATION>& get_physical_implementation_list() const { return m_forms; }
    const std::vector<DDKN_BLK_PORT_INFO>& get_port_list() const { return m_ports; }

    void set_associated_block_type_name(std::string name) { m_primitive_name = std::move(name); }
    void set_multi_purpose() { m_multi_purpose = true; }
    void add_port(DDKN_BLK_PORT_INFO port) { m_ports.push_back(std::move(port)); }

private:
    friend class DDKN_PLACE_INFO;
    DEV_ELEMENT_ENUM m_element;
    std::string m_primitive_name;
    bool m_multi_purpose = false;
    std::deque<DDKN_BLK_PHYSICAL_IMPLEMENTATION> m_forms;
    std::vector<DDKN_BLK_PORT_INFO> m_ports;
};

// What DDKN_DIE_INFO::add_block needs to know.
struct DDKN_BLOCK_SPEC {
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    int x = 0;
    int y = 0;
    int sub_location = -1; // the device's third coordinate; -1 for a block that has none
    DEV_GLOBAL_ID parent = DEV_ILLEGAL_GLOBAL_ID;
    DEV_PHYS_IMPL_ENUM mode = DEV_PHYS_IMPL_DEFAULT;
    int width = 1;
    int height = 1;
    int z = -1;                 // the block's number among its like, where that is not the sub-location
    std::string_view name = {}; // its sub-block name
};

class DDKN_PLACE_BLOCK {
public:
    DEV_GLOBAL_ID get_global_id() const { return m_gid; }
    DEV_ELEMENT_ENUM get_element_enum() const { return m_type->get_element_enum(); }
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    int get_z() const { return m_z; }
    // The device's third coordinate; negative for a block that has none.
    int get_sub_location() const { return m_sub_location; }
    // 0 for a block without children, else one more than its highest child.
    int get_level() const { return m_level; }

    bool is_contained() const { return m_parent != nullptr; }
    const DDKN_PLACE_BLOCK* get_parent() const { return m_parent; }
    // Null where there is none. A block's children are made with it, so a walk of them asks for no block by its id.
    const DDKN_PLACE_BLOCK* get_first_child() const { return m_first_child; }
    const DDKN_PLACE_BLOCK* get_next_sibling() const { return m_next_sibling; }
    // The outermost enclosing block, or this one.
    const DDKN_PLACE_BLOCK* get_top_level_block() const;

    const DDKN_BLK_TYPE_INFO* get_block_type() const { return m_type; }
    const DDKN_BLK_PHYSICAL_IMPLEMENTATION* get_physical_implementation() const { return m_form; }
    DEV_PHYS_IMPL_ENUM get_phys_impl_enum() const { return m_form->get_phys_impl_enum(); }
    int get_width() const { return m_form->get_width(); }
    int get_height() const { return m_form->get_height(); }

private:
    friend class DDKN_PLACE_INFO;
    friend class DDKN_PLACE_BLOCK_HIERARCHY_INFO;
    DEV_GLOBAL_ID m_gid = DEV_ILLEGAL_GLOBAL_ID;
    std::int16_t m_x = 0, m_y = 0, m_z = -1, m_sub_location = -1, m_level = 0;
    const DDKN_BLK_TYPE_INFO* m_type = nullptr;
    DDKN_BLK_PHYSICAL_IMPLEMENTATION* m_form = nullptr;
    const DDKN_BLK_SUBBLOCK_INFO* m_role = nullptr;
    // A die has a million blocks and more, so the children are found from the first alone, and a block takes 64 bytes.
    DDKN_PLACE_BLOCK* m_parent = nullptr;
    DDKN_PLACE_BLOCK* m_first_child = nullptr;
    DDKN_PLACE_BLOCK* m_next_sibling = nullptr;
};

// The blocks of a die in the order in which they were added, each of which keeps its address as more are added. They
// lie in chunks of many blocks: a die has a hundred thousand and more, which a deque would allocate a few at a time. A
// chunk's room comes zeroed and costs no page until a block is made in it, so that room can be kept for blocks that are
// made later, in their place (DDKN_PLACE_INFO's repeats).
class DDKN_PLACE_BLOCK_LIST {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DDKN_PLACE_BLOCK;
        using difference_type = std::ptrdiff_t;
        using pointer = const DDKN_PLACE_BLOCK*;
        using reference = const DDKN_PLACE_BLOCK&;

        const_iterator() = default;
        reference operator*() const { return (*m_list)[m_position]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++()
        {
            ++m_position;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_position;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_position == other.m_position; }

    private:
        friend class DDKN_PLACE_BLOCK_LIST;
        const_iterator(const DDKN_PLACE_BLOCK_LIST* list, std::size_t position) : m_list(list), m_position(position) {}
        const DDKN_PLACE_BLOCK_LIST* m_list = nullptr;
        std::size_t m_position = 0;
    };

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }
    const DDKN_PLACE_BLOCK& operator[](std::size_t position) const { return *slot(position); }
    // The blocks from `first` on that lie side by side, before `end`: at least one.
    std::span<const DDKN_PLACE_BLOCK> side_by_side(std::size_t first, std::size_t end) const
    {
        return {slot(first), std::min(end - first, k_chunk_size - (first & (k_chunk_size - 1)))};
    }
    DDKN_PLACE_BLOCK& operator[](std::size_t position) { return *slot(position); }

    // A block like `model`; a default block without one.
    DDKN_PLACE_BLOCK& emplace_back(const DDKN_PLACE_BLOCK& model = {})
    {
        const std::size_t position = add_room(1);
        return make(position, model);
    }
    // Room for so many blocks at the end, which are made later by make; the position of the first.
    std::size_t add_room(std::size_t count);
    DDKN_PLACE_BLOCK& make(std::size_t position, const DDKN_PLACE_BLOCK& model)
    {
        return *::new (static_cast<void*>(slot(position))) DDKN_PLACE_BLOCK(model);
    }

private:
    using CHUNK = std::vector<unsigned char, GEN_ZEROED_ALLOCATOR<unsigned char>>;

    DDKN_PLACE_BLOCK* slot(std::size_t position)
    {
        return reinterpret_cast<DDKN_PLACE_BLOCK*>(m_chunks[position >> k_chunk_bits].data()) +
               (position & (k_chunk_size - 1));
    }
    const DDKN_PLACE_BLOCK* slot(std::size_t position) const
    {
        return reinterpret_cast<const DDKN_PLACE_BLOCK*>(m_chunks[position >> k_chunk_bits].data()) +
               (position & (k_chunk_size - 1));
    }

    // A chunk of a megabyte, which the allocator maps on small pages of its own.
    static constexpr int k_chunk_bits = 14;
    static constexpr std::size_t k_chunk_size = std::size_t{1} << k_chunk_bits;

    std::vector<CHUNK> m_chunks;
    std::size_t m_size = 0;
};

// That a site's output reaches an input of another site, where the die names the sites that can reach that input,
// such as the output counters that each PLL of a fractional-PLL block can drive.
struct DDKN_SITE_REACH {
    DEV_GLOBAL_ID to = DEV_ILLEGAL_GLOBAL_ID;
    DB_INPUT_PORT_TYPE input = DB_INPUT_PORT_TYPE{};
};

// Containment by global id. Every query answers DEV_ILLEGAL_GLOBAL_ID for "none".
class DDKN_PLACE_BLOCK_HIERARCHY_INFO {
public:
    explicit DDKN_PLACE_BLOCK_HIERARCHY_INFO(const DDKN_PLACE_INFO& place_info) : m_place_info(place_info) {}

    DEV_GLOBAL_ID get_parent(DEV_GLOBAL_ID gid) const;
    // The outermost enclosing block; none for a block that is not contained.
    DEV_GLOBAL_ID get_top_level_parent(DEV_GLOBAL_ID gid) const;
    DEV_GLOBAL_ID get_first_child(DEV_GLOBAL_ID gid) const;
    DEV_GLOBAL_ID get_next_sibling(DEV_GLOBAL_ID gid) const;

private:
    const DDKN_PLACE_INFO& m_place_info;
};

// Queries off the grid find nothing.
class DDKN_PLACE_INFO {
public:
    DDKN_PLACE_INFO(const DDKN_DIE_INFO& die, int nx, int ny);
    DDKN_PLACE_INFO(const DDKN_PLACE_INFO&) = delete;
    DDKN_PLACE_INFO& operator=(const DDKN_PLACE_INFO&) = delete;

    bool is_data_loaded() const;
    int get_nx() const { return m_nx; }
    int get_ny() const { return m_ny; }
    bool is_on_grid(int x, int y) const { return x >= 0 && x < m_nx && y >= 0 && y < m_ny; }

    // Null for a global id that is no block.
    const DDKN_PLACE_BLOCK* get_place_block(DEV_GLOBAL_ID gid) const;
    // Whether every copy of a repeated block is made, so that a question of an element's block only reads.
    bool has_every_block() const { return m_repeats_to_make == 0; }
    // Indexes the blocks by the cells that they cover, where they are not indexed yet: once every block is made, the
    // questions of the blocks that cover a cell then only read, and threads may ask them side by side.
    void index_blocks_by_cell() const;
    // Asks the memory for the element's place in the list of blocks without reading it, as get_place_block reads it
    // first: a caller that asks about many elements far apart asks a few elements ahead, and then for the block itself
    // (fetch_place_block) once the place has come.
    void fetch_place_position(DEV_GLOBAL_ID gid) const
    {
        if (gid < m_position_of_gid.size())
            fetch_ahead(&m_position_of_gid[gid]);
    }
    // Nothing for an element that is no block, or a copy that its repeat has still to make.
    void fetch_place_block(DEV_GLOBAL_ID gid) const
    {
        if (const std::uint32_t position = gid < m_position_of_gid.size() ? m_position_of_gid[gid] : 0; position != 0)
            fetch_ahead(&m_blocks[position - 1]);
    }
    const DDKN_BLK_SUBBLOCK_INFO* get_subblock_info(DEV_GLOBAL_ID gid) const;
    // Makes every block that a repeat has not made yet.
    const DDKN_PLACE_BLOCK_LIST& get_block_list() const;

    int get_num_element(DEV_ELEMENT_ENUM element) const;
    DEV_GLOBAL_ID get_global_id(DEV_ELEMENT_ENUM element, int index) const;
    // A negative sub-location finds the first block of the kind that covers the cell.
    DEV_GLOBAL_ID get_global_id(DEV_ELEMENT_ENUM element, int x, int y, int sub_location) const;
    DEV_GLOBAL_ID get_global_id(int level, int x, int y, int sub_location) const;
    // The level-0 block; for a negative sub-location the first top-level block that covers the cell.
    DEV_GLOBAL_ID get_global_id(int x, int y, int sub_location) const;

    // -1 when no block of the level has a third coordinate there.
    int get_max_third_coordinate(int level, int x, int y) const;
    std::vector<DEV_GLOBAL_ID> get_blocks_at_coordinate(int level, int x, int y) const;
    std::vector<DEV_GLOBAL_ID> get_blocks_at_coordinate(DEV_ELEMENT_ENUM element, int x, int y) const;
    // Includes a large block whose origin is in another cell.
    std::vector<DEV_GLOBAL_ID> get_top_level_blocks_at_coordinate(int x, int y) const;
    // Every block that covers the cell, in the order in which the searches by cell above try them; none off the grid.
    void append_blocks_covering(int x, int y, std::vector<const DDKN_PLACE_BLOCK*>& blocks) const;

    // Null for a kind that is no block type of this die.
    const DDKN_BLK_TYPE_INFO* get_block_type(DEV_ELEMENT_ENUM element) const;
    // In ascending order of their elements.
    std::vector<const DDKN_BLK_TYPE_INFO*> get_blk_type_info_list() const;

    const DDKN_PLACE_BLOCK_HIERARCHY_INFO* get_hierarchy_info() const { return &m_hierarchy; }
    const DDKN_CLOCK_REGION_INFO* get_clock_region_info() const { return &m_clock_regions; }
    DDKN_CLOCK_REGION_INFO* get_clock_region_info() { return &m_clock_regions; }
    const DDKN_BACK_BIAS_REGION_INFO* get_back_bias_region_info() const { return &m_power_tiles; }
    DDKN_BACK_BIAS_REGION_INFO* get_back_bias_region_info() { return &m_power_tiles; }

    // Makes room for that many more blocks, whose global ids follow those of the die's elements so far.
    void reserve_blocks(std::size_t count) { m_position_of_gid.reserve(m_position_of_gid.size() + count); }
    // Finds the block type or adds it.
    DDKN_BLK_TYPE_INFO& describe_block_type(DEV_ELEMENT_ENUM element);

    // The inputs that the site's output reaches, of those that only named sites reach; empty for most sites.
    std::span<const DDKN_SITE_REACH> get_reaches(DEV_GLOBAL_ID from) const;
    void add_reach(DEV_GLOBAL_ID from, DDKN_SITE_REACH reach) { m_reaches[from].push_back(reach); }
    // Whether the site's fixed inputs serve that input of its atom where they lead from its signal's source; no other
    // input of the site takes them.
    bool takes_fixed_input(DEV_GLOBAL_ID site, DB_INPUT_PORT_TYPE input) const;
    // Whether they alone serve it, so that general routing does not reach it either.
    bool is_fixed_input(DEV_GLOBAL_ID site, DB_INPUT_PORT_TYPE input) const;
    void add_fixed_input(DEV_GLOBAL_ID site, DB_INPUT_PORT_TYPE input, bool alone = true)
    {
        m_fixed_inputs.emplace(std::pair(site, input), alone);
    }

private:
    friend class DDKN_DIE_INFO;

    // Copies of a run of blocks, which repeat_blocks gives their global ids and their places in the list, and which
    // are made together when a question first concerns one of them: a die repeats most of its blocks, and a tool asks
    // about few.
    struct REPEAT {
        DEV_GLOBAL_ID to;       // the global id of the first copy
        DEV_GLOBAL_ID first;    // that of its original
        std::uint32_t position; // of the first copy in the list
        std::uint32_t count;
        std::int16_t dx;
        std::int16_t dy;
        bool made = false;
    };
    static constexpr std::uint32_t k_no_repeat = UINT32_MAX;
    // Blocks that follow one another in the list, from `first` up to `end`, with their origin in one cell; made by
    // the repeat, if any.
    struct ORIGIN_RUN {
        std::uint32_t cell;
        std::uint32_t first;
        std::uint32_t end;
        std::uint32_t repeat;
    };
    // A block that covers more cells than its origin.
    struct LARGE_BLOCK {
        std::uint32_t position;
        std::uint32_t repeat;
        std::int16_t x;
        std::int16_t y;
        std::int16_t width;
        std::int16_t height;
    };

    // The blocks that repeat_blocks copies, as it files them by cell: their runs and larger blocks, with positions
    // counted from the first and the cells where the originals lie, and the corners of the cells that they cover.
    struct REPEATED_BLOCKS {
        std::vector<ORIGIN_RUN> runs;
        std::vector<LARGE_BLOCK> large;
        int low_x = 0, low_y = 0, high_x = 0, high_y = 0;
    };

    void add_block(DEV_GLOBAL_ID gid, const DDKN_BLOCK_SPEC& spec);
    const REPEATED_BLOCKS& describe_repeated(DEV_GLOBAL_ID first, int count);
    // As DDKN_DIE_INFO::repeat_blocks, whose copies begin at `to`.
    void repeat_blocks(DEV_GLOBAL_ID first, DEV_GLOBAL_ID to, int count, int dx, int dy, int times, int step);
    DDKN_BLK_PHYSICAL_IMPLEMENTATION& describe_form(DDKN_BLK_TYPE_INFO& type, const DDKN_BLOCK_SPEC& spec);
    const DDKN_BLK_SUBBLOCK_INFO& find_role(DEV_ELEMENT_ENUM element, std::string_view name);
    void adopt(DDKN_PLACE_BLOCK& parent, DDKN_PLACE_BLOCK& child);

    std::size_t cell_of(int x, int y) const { return static_cast<std::size_t>(x) * m_ny + y; }
    // Files the block at `position`, whose origin is (x, y), under its cell, and under the others that it covers.
    void note_block(std::size_t position, std::uint32_t repeat, int x, int y, int width, int height);
    void file_block(std::vector<ORIGIN_RUN>& runs, std::vector<LARGE_BLOCK>& large, std::size_t position,
                    std::uint32_t repeat, int x, int y, int width, int height) const;
    // Null for a global id that is no block; a block that a repeat has still to make is made.
    DDKN_PLACE_BLOCK* block_of(DEV_GLOBAL_ID gid) const
    {
        const std::uint32_t position = gid < m_position_of_gid.size() ? m_position_of_gid[gid] : 0;
        return position != 0 ? &m_blocks[position - 1] : make_repeated(gid);
    }
    DDKN_PLACE_BLOCK* make_repeated(DEV_GLOBAL_ID gid) const;
    void make(std::uint32_t repeat) const;
    // Calls visit(block) for the blocks that cover the cell, in the order of the list, until it answers true; whether
    // one did.
    template <class VISIT>
    bool visit_blocks_covering(int x, int y, VISIT visit) const;
    template <class TEST>
    DEV_GLOBAL_ID first_covering(int x, int y, TEST test) const;
    template <class TEST>
    std::vector<DEV_GLOBAL_ID> all_covering(int x, int y, TEST test) const;
    void index_cells() const;
    bool are_cells_indexed() const;

    const DDKN_DIE_INFO& m_die;
    int m_nx;
    int m_ny;
    mutable DDKN_PLACE_BLOCK_LIST m_blocks;
    // One more than each block's position in the list; 0 for an element that is no block, and for a copy that its
    // repeat has not made.
    mutable std::vector<std::uint32_t, GEN_ZEROED_ALLOCATOR<std::uint32_t>> m_position_of_gid;
    mutable std::vector<REPEAT> m_repeats;                               // by ascending global id
    std::map<std::pair<DEV_GLOBAL_ID, int>, REPEATED_BLOCKS> m_repeated; // by the first original and the count
    mutable std::size_t m_repeats_to_make = 0;
    // The blocks by cell: the runs of those whose origin is there, in the order of the list, and the larger blocks
    // that cover a cell besides their origin. Those of cell c are m_cell_runs[m_runs_first[c]] up to those of cell
    // c + 1, and so for the larger blocks; indexed when first asked, and again after more have been added.
    std::vector<ORIGIN_RUN> m_origin_runs;
    std::vector<LARGE_BLOCK> m_large_blocks;
    mutable std::vector<std::uint32_t> m_runs_first;
    mutable std::vector<std::uint32_t> m_cell_runs;
    mutable std::vector<std::uint32_t> m_large_first;
    mutable std::vector<std::uint32_t> m_cell_large;
    mutable std::size_t m_indexed_runs = 0;
    mutable std::size_t m_indexed_large = 0;
    std::map<DEV_ELEMENT_ENUM, DDKN_BLK_TYPE_INFO> m_types;
    std::vector<DDKN_BLK_TYPE_INFO*> m_type_of; // by element, null for a kind of no block
    std::deque<DDKN_BLK_SUBBLOCK_INFO> m_roles;
    std::vector<std::vector<const DDKN_BLK_SUBBLOCK_INFO*>> m_roles_of; // by element: a kind has few roles
    std::map<DEV_GLOBAL_ID, std::vector<DDKN_SITE_REACH>> m_reaches;
    std::map<std::pair<DEV_GLOBAL_ID, DB_INPUT_PORT_TYPE>, bool> m_fixed_inputs; // whether they alone serve it
    DDKN_PLACE_BLOCK_HIERARCHY_INFO m_hierarchy{*this};
    DDKN_CLOCK_REGION_INFO m_clock_regions;
    DDKN_BACK_BIAS_REGION_INFO m_power_tiles;
};
