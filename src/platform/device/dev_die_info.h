// The elements of a die by global id. DDKN_DIE_INFO is the same die seen with its placement and routing graphs.
#pragma once

#include "platform/device/ddkn_route_asm_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_data.h"
#include "platform/device/dev_location.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_die_data.h"
#include "platform/ids/dev_element.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string_view>

class DDKN_DIE_INFO;
class DDKN_PLACE_BLOCK;
class DDKN_PLACE_INFO;
struct DDKN_BLOCK_SPEC;

// The data of one global id.
struct DEV_GID_DATA : DEV_BOOL_DATA<DEV_DIE_INFO_BOOL_DATA_ENUM>,
                      DEV_INT_DATA<DEV_DIE_INFO_INT_DATA_ENUM>,
                      DEV_STRING_DATA<DEV_DIE_INFO_STRING_DATA_ENUM> {};

// Where a block lies among the quads of its kind: the quad's number in its column, from the bottom, and the block's
// place in the quad, from 0 at the bottom. Both are -1 for a block of no quad.
struct DEV_QUAD_PLACE {
    int quad = -1;
    int position = -1;

    bool operator==(const DEV_QUAD_PLACE&) const = default;
};

// Every query accepts an illegal global id and then answers "none". A derived die plans its routing elements when a
// question first concerns them, and adds each run of them when a question concerns one of its elements, or all of them
// when a question concerns their kinds (DDKN_DEFERRED_ROUTING); each answer is the same as if it had them from the
// start.
class DEV_DIE_INFO {
public:
    DEV_DIE_INFO(const DEV_DIE_INFO&) = delete;
    DEV_DIE_INFO& operator=(const DEV_DIE_INFO&) = delete;

    // A die is derived with its device and stays in memory. Loading records which kinds are in use, so that
    // each user can restore what it found.
    bool load_data(DEV_DIE_INFO_TYPE kind);
    void destroy_data(DEV_DIE_INFO_TYPE kind) { m_loaded_kinds &= ~kind; }
    bool is_data_loaded(DEV_DIE_INFO_TYPE kind) const { return (m_loaded_kinds & kind) == kind; }

    // Null for a die without device graphs.
    const DDKN_DIE_INFO* get_ddkn_die_info() const;
    DDKN_DIE_INFO* get_ddkn_die_info();

    // The instances of a kind have a fixed order; an instance's position in it is its internal index.
    const std::vector<DEV_GLOBAL_ID>& get_global_ids(DEV_ELEMENT_ENUM element) const;
    int get_num_elements(DEV_ELEMENT_ENUM element) const;
    int get_num_elements(const DEV_ELEMENT_DESC* element) const;
    DEV_GLOBAL_ID get_global_id(DEV_ELEMENT_ENUM element, int index) const;
    DEV_GLOBAL_ID get_global_id(const DEV_ELEMENT_DESC* element, int index) const;
    // The first instance at the location's x and y that agrees with it in z (or else in sub-location) and in index,
    // as far as both have these.
    DEV_GLOBAL_ID get_global_id(DEV_ELEMENT_ENUM element, const DEV_LOCATION& location) const;
    DEV_GLOBAL_ID get_global_id(const DEV_ELEMENT_DESC* element, const DEV_LOCATION& location) const;
    // -1 for an illegal global id.
    int get_internal_index(DEV_GLOBAL_ID gid) const;

    // Neither plans the routing elements still to come, whose number the die knows.
    int get_num_global_ids() const { return static_cast<int>(m_route_info->count_elements()); }
    bool is_valid_global_id(DEV_GLOBAL_ID gid) const { return gid < m_route_info->count_elements(); }
    bool is_global_id_enabled(DEV_GLOBAL_ID gid) const;
    // True for a routing element, false for a block. The engine asks this of most elements, so an element that the die
    // has is told apart by its bit, without the planned ones, all of which are routing elements.
    bool is_router_id(DEV_GLOBAL_ID gid) const
    {
        if (gid < m_internal_indexes.size()) [[likely]]
            return !is_block(gid);
        return is_valid_global_id(gid);
    }
    // Null for a global id that is no block, as a routing element's.
    const DDKN_PLACE_BLOCK* get_place_block(DEV_GLOBAL_ID gid) const;
    // Whether the die has made every element and block that it will have. The questions of an element's kind, place
    // and block (get_element_enum, get_location, is_router_id, get_place_block) then only read, and threads may ask
    // them side by side; before, a question may make what it asks about.
    bool has_every_element_made() const;

    DEV_ELEMENT_ENUM get_element_enum(DEV_GLOBAL_ID gid) const
    {
        const DDKN_ROUTE_ELEMENT* node = m_route_info->get_route_element(gid);
        return node ? node->get_element_enum() : DEV_ELEMENT_INVALID;
    }
    const DEV_ELEMENT_DESC* get_element_desc(DEV_GLOBAL_ID gid) const
    {
        return m_basic_info->get_element_by_enum(get_element_enum(gid));
    }
    // An illegal global id has a location without coordinates, each of which reads as -1.
    DEV_LOCATION get_location(DEV_GLOBAL_ID gid) const;
    bool get_location(DEV_GLOBAL_ID gid, DEV_LOCATION* location) const;
    // The location's DEV_LOCATION_SUB_LOC alone, which the assembler asks of every atom.
    int get_sub_location(DEV_GLOBAL_ID gid) const;
    // In cells.
    int get_width(DEV_GLOBAL_ID gid) const;
    int get_height(DEV_GLOBAL_ID gid) const;
    // The outermost block that encloses a block; none when it is not contained.
    DEV_GLOBAL_ID get_enclosing_block(DEV_GLOBAL_ID gid) const;
    // The view lasts until the next edge is added.
    std::span<const DEV_GLOBAL_ID> get_fanouts(DEV_GLOBAL_ID gid) const;
    // The elements that drive it, one for each edge, by ascending global id (DDKN_ROUTE_INFO::get_fanins).
    std::span<const DEV_GLOBAL_ID> get_fanins(DEV_GLOBAL_ID gid) const;

    // Such as "LAB_X3_Y4", "LUT_X3_Y4_N2" or "ROW_X3_Y4_I7"; empty for an illegal global id.
    std::string get_location_name(DEV_GLOBAL_ID gid) const;
    // The same for a legal global id whose location and kind of element the caller has at hand.
    std::string get_location_name(const DEV_LOCATION& location, DEV_ELEMENT_ENUM element) const;
    // The same, appended to the text, where a file that names the places of many atoms would make a string for each.
    void append_location_name(std::string& text, const DEV_LOCATION& location, DEV_ELEMENT_ENUM element) const;
    // The name that the element was given; its location name when it has none.
    std::string get_element_name(DEV_GLOBAL_ID gid) const;
    // The element with that name of its own or, in any case of letters, with that location name.
    DEV_GLOBAL_ID find_element(std::string_view name) const;

    // These answer whether the datum exists and leave the output alone when it does not.
    bool get_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM id, int* value) const;
    bool get_bool_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_BOOL_DATA_ENUM id, bool* value) const;
    bool get_string_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_STRING_DATA_ENUM id, std::string* value) const;
    // -1 when the datum does not exist.
    int get_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM id) const;

    // The blocks of some kinds make up quads, so many of them one above the other in a column, which share clock
    // networks: the six-packs of two transceiver triplets, for one. 0 when the kind makes up none.
    int get_quad_size(DEV_ELEMENT_ENUM element) const;
    DEV_QUAD_PLACE get_quad_place(DEV_GLOBAL_ID gid) const;

protected:
    DEV_DIE_INFO(std::shared_ptr<DEV_BASIC_INFO> basic_info, int nx, int ny);
    ~DEV_DIE_INFO();

private:
    friend class DDKN_DIE_INFO;

    // An element that the die does not have yet may be one of those still to add, which the plan tells.
    void plan_deferred_elements_beyond(DEV_GLOBAL_ID gid) const
    {
        if (gid >= m_internal_indexes.size() && gid != DEV_ILLEGAL_GLOBAL_ID) [[unlikely]]
            m_route_info->plan_deferred_elements();
    }
    // How many instances of the kind the die has and has planned, asking for none.
    int count_instances(DEV_ELEMENT_ENUM element) const;
    // Lists the copies of repeated blocks that are of the kind, which its list does not hold yet.
    void list_repeated(DEV_ELEMENT_ENUM element) const
    {
        if (!m_unlisted_of_kind.empty() && m_unlisted_of_kind[element] > 0) [[unlikely]]
            list_repeated_now(element);
    }
    void list_repeated_now(DEV_ELEMENT_ENUM element) const;
    // The internal index of a listed copy whose kind's copies have none written yet. Listing leaves them unwritten:
    // they lie scattered over the room of the die's blocks, whose pages a kind of block in every cell touches nearly
    // all, and a tool that reads the list, such as the assembler, asks for a few. Its place in the list, which ascends,
    // is searched for until the kind has been asked about so often that writing every copy's index costs less.
    int unindexed_internal_index(DEV_ELEMENT_ENUM element, DEV_GLOBAL_ID gid) const;
    void index_listed_now(DEV_ELEMENT_ENUM element) const;
    bool is_block(DEV_GLOBAL_ID gid) const
    {
        const std::size_t word = gid / k_bits_per_word;
        return word < m_block_bits.size() && (m_block_bits[word] >> gid % k_bits_per_word & 1U) != 0;
    }
    // The `count` global ids from `first` on, which are blocks; a die adds its blocks before its routing elements.
    void mark_blocks(DEV_GLOBAL_ID first, std::size_t count);
    std::span<const DEV_GLOBAL_ID> gids_at(int x, int y) const;
    void index_cells() const;
    // The instances of the kind whose origin is the cell, by ascending global id.
    std::span<const DEV_GLOBAL_ID> kind_at(DEV_ELEMENT_ENUM element, int x, int y) const;
    void index_kind_by_cell(DEV_ELEMENT_ENUM element) const;
    const DEV_GID_DATA& data_of(DEV_GLOBAL_ID gid) const;

    std::shared_ptr<DEV_BASIC_INFO> m_basic_info;
    std::unique_ptr<DDKN_PLACE_INFO> m_place_info;
    std::unique_ptr<DDKN_ROUTE_INFO> m_route_info;
    mutable std::vector<std::vector<DEV_GLOBAL_ID>> m_instances; // by element
    // By global id; a copy of a repeated block has its room, which its kind's list fills.
    mutable std::vector<int, DDKN_ZEROED_ROOM<int>> m_internal_indexes;
    // A bit for each global id up to the last block's, set for the blocks: the place info answers whether an element is
    // a block by making the copy of a repeated block, and by a search of the repeats for an element among them.
    static constexpr std::size_t k_bits_per_word = 64;
    std::vector<std::uint64_t> m_block_bits;
    // The copies of repeated blocks are listed by kind when a question first concerns the kind's instances or one of
    // their internal indexes, or another of the kind is added: a die repeats most of its blocks, and a tool asks about
    // few. The runs of originals that are repeated, each with its kinds and the offsets of the elements of each.
    struct REPEATED_KINDS {
        std::vector<DEV_ELEMENT_ENUM> kinds;
        std::vector<std::vector<DEV_GLOBAL_ID>> offsets; // by kind
    };
    struct BLOCK_REPEAT {
        DEV_GLOBAL_ID to;    // the global id of the first copy
        std::uint32_t kinds; // of its originals, in m_repeated_kinds
    };
    std::vector<REPEATED_KINDS> m_repeated_kinds;
    std::vector<BLOCK_REPEAT> m_block_repeats;           // by ascending global id
    DEV_GLOBAL_ID m_repeated_end = 0;                    // the global id after the last copy
    mutable std::vector<int> m_unlisted_of_kind;         // by element; empty before the first repeat
    mutable std::vector<std::uint32_t> m_listed_repeats; // by element: how many of the repeats its list holds
    // By element: the first place in its list from which the copies listed have no internal index yet, and how many
    // more of their indexes are searched for before all are written.
    static constexpr std::uint32_t k_all_indexed = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::size_t k_listed_per_search = 16;
    mutable std::vector<std::uint32_t> m_unindexed_from;
    mutable std::vector<std::size_t> m_index_searches_left;
    // The elements by the cell of their origin, in ascending order: those of cell c are m_cell_gids[m_cell_first[c]]
    // up to those of cell c + 1. Built when first asked, since a derivation adds its elements in another order, and
    // again once more elements have been added; the first question after them must not race another.
    mutable std::vector<std::uint32_t> m_cell_first;
    mutable std::vector<DEV_GLOBAL_ID> m_cell_gids;
    // The same for the instances of one kind, by element: a question of a kind at a location, as of a block's input
    // lines, reads that kind's instances alone, where the index of every element reads each element of the die. Made
    // when the kind is first asked about there, and again once it has more instances; the same race holds.
    struct KIND_BY_CELL {
        std::vector<std::uint32_t> first;
        std::vector<DEV_GLOBAL_ID> gids;
    };
    mutable std::vector<KIND_BY_CELL> m_kinds_by_cell;
    std::map<DEV_GLOBAL_ID, DEV_GID_DATA> m_data;
    std::map<DEV_GLOBAL_ID, std::string> m_names;
    std::map<std::string, DEV_GLOBAL_ID, std::less<>> m_gid_of_name;
    std::map<DEV_ELEMENT_ENUM, int> m_quad_sizes;
    std::map<DEV_GLOBAL_ID, DEV_QUAD_PLACE> m_quad_places;
    int m_loaded_kinds = 0;
    bool m_has_graphs = true;
};

// Where the inputs of a transceiver block enter the core.
class DDKN_COMPLEX_INTERFACE_LOCATOR {
public:
    explicit DDKN_COMPLEX_INTERFACE_LOCATOR(const DDKN_DIE_INFO* die) : m_die(die) {}
    static bool has_complex_interface(const DDKN_DIE_INFO* die);

    // The cell (x, y) for that input of the block at `location`; (-1, -1) when the die names none.
    std::pair<int, int> get_input_interface(DEV_ELEMENT_ENUM element, int mode, int port_type, int bus_index,
                                            const DEV_LOCATION& location) const;

private:
    const DDKN_DIE_INFO* m_die;
};

class DDKN_DIE_INFO : public DEV_DIE_INFO, private DEV_DEFERRED_KINDS {
public:
    struct INTERFACE_KEY {
        DEV_GLOBAL_ID block;
        int mode;
        int port_type;
        int bus_index;

        auto operator<=>(const INTERFACE_KEY&) const = default;
    };

    // An empty grid. The die keeps the element counts and coordinates of `basic_info` up to date as it grows.
    DDKN_DIE_INFO(std::shared_ptr<DEV_BASIC_INFO> basic_info, int nx, int ny);
    ~DDKN_DIE_INFO();

    const DDKN_PLACE_INFO* get_place_info() const { return m_place_info.get(); }
    DDKN_PLACE_INFO* get_place_info() { return m_place_info.get(); }
    const DDKN_ROUTE_INFO* get_route_info() const { return m_route_info.get(); }
    DDKN_ROUTE_INFO* get_route_info() { return m_route_info.get(); }
    const DDKN_ROUTE_ASM_INFO* get_route_asm_info() const { return m_route_asm_info.get(); }
    DDKN_ROUTE_ASM_INFO* get_route_asm_info() { return m_route_asm_info.get(); }

    // Global ids are given out in ascending order. A block's parent must exist before it.
    DEV_GLOBAL_ID add_block(const DDKN_BLOCK_SPEC& spec);
    DEV_GLOBAL_ID add_route_element(const DDKN_ROUTE_SPEC& spec);
    // So many elements like `first`, whose indexes count on from its own, one after the other; the global id of the
    // first. Their answers are those of elements added one by one.
    DEV_GLOBAL_ID add_route_elements(const DDKN_ROUTE_SPEC& first, int count);
    // So many rounds of one element like each of `round`, in its order, whose indexes count on from their own round by
    // round, as the output buffers of a cell alternate with their local lines; the global id of the first. Their
    // answers are those of elements added one by one.
    DEV_GLOBAL_ID add_route_elements(std::span<const DDKN_ROUTE_SPEC> round, int rounds);
    // Gives so many rounds like those of add_route_elements, of at most two elements each, their global ids and indexes
    // and describes their kinds, but leaves adding them to the routing graph, which adds them when they are first
    // asked about (DDKN_DEFERRED_ROUTING::plan_elements); the global id of the first.
    DEV_GLOBAL_ID plan_route_elements(std::span<const DDKN_ROUTE_SPEC> round, int rounds);
    DEV_GLOBAL_ID plan_route_elements(const DDKN_ROUTE_SPEC& first, int count)
    {
        return plan_route_elements(std::span(&first, 1), count);
    }
    // Copies of the `count` blocks from `first` on, one after the other and moved by (dx, dy), whose parents lie among
    // them; the global id of the first. Between begin_bulk and end_bulk, as a die repeats most of its blocks. Their
    // answers are those of the same blocks added one by one.
    DEV_GLOBAL_ID repeat_blocks(DEV_GLOBAL_ID first, int count, int dx, int dy)
    {
        return repeat_blocks(first, count, dx, dy, 1, 0);
    }
    // So many copies as repeat_blocks makes one, each `step` cells above the one before: a column of the core repeats
    // its block row after row. The copies follow one another, `count` global ids apart; the global id of the first.
    DEV_GLOBAL_ID repeat_blocks(DEV_GLOBAL_ID first, int count, int dx, int dy, int times, int step);
    // Makes room for that many more elements.
    void reserve_elements(std::size_t count);
    DEV_GID_DATA& edit_data(DEV_GLOBAL_ID gid) { return m_data[gid]; }
    void set_element_name(DEV_GLOBAL_ID gid, const std::string& name);
    void set_input_interface(const INTERFACE_KEY& input, int x, int y) { m_interfaces[input] = {x, y}; }
    // Groups the blocks of a kind, which must all be in place, into quads of `size`, column by column from the bottom;
    // the last quad of a column may hold fewer.
    void add_quads(DEV_ELEMENT_ENUM element, int size);
    // Dies of the families before Daskin offer no graph view.
    void set_has_graphs(bool has_graphs) { m_has_graphs = has_graphs; }
    // Between these, which a derivation puts around all the elements that it adds, the count of each kind and the size
    // of each coordinate in `basic_info` are brought up to date at the end rather than with each element after the
    // first of its kind.
    void begin_bulk();
    void end_bulk();

private:
    friend class DDKN_COMPLEX_INTERFACE_LOCATOR;
    friend class DDKN_ROUTE_INFO;

    // While the routing elements are deferred, the device's description adds them before it answers for their kinds.
    void defer_kinds() { m_basic_info->defer_kinds(this); }
    void undefer_kinds() { m_basic_info->defer_kinds(nullptr); }
    bool is_deferred_kind(DEV_ELEMENT_ENUM element) const override { return m_route_info->is_deferred_kind(element); }
    // The plan describes every kind, and so do the counts of the kinds to come before it.
    void describe_deferred_kinds() const override { m_route_info->describe_deferred_kinds(); }
    void describe_kinds_to_come(std::span<const DDKN_KIND_TO_COME> kinds);
    // Room in each kind's list for the instances to come, as well as those that it holds or will list.
    void reserve_instances(std::span<const DDKN_KIND_TO_COME> kinds);

    struct BULK_COUNTS;

    DEV_GLOBAL_ID add_node(const DDKN_ROUTE_SPEC& spec);
    // The number of the run of originals in m_repeated_kinds, described when it is first repeated.
    std::uint32_t describe_repeated_kinds(DEV_GLOBAL_ID first, int count);
    void mark_composite(DEV_ELEMENT_ENUM element);
    void count_instance(DEV_ELEMENT_ENUM element, bool is_block, DEV_LOCATION_ENUM last_coordinate, int last_value);
    // Lists the instances of one kind of a round of add_route_elements and gives them their internal indexes.
    void list_round_instances(std::span<const DDKN_ROUTE_SPEC> round, std::size_t kind, DEV_GLOBAL_ID first_gid,
                              int rounds);

    std::map<INTERFACE_KEY, std::pair<int, int>> m_interfaces;
    std::unique_ptr<DDKN_ROUTE_ASM_INFO> m_route_asm_info;
    std::unique_ptr<BULK_COUNTS> m_bulk; // while elements are added in bulk
    DEV_LOCATION_ENUM m_third_coordinate;
};
