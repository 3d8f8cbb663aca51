// The device as the placer sees it: top-level blocks, each with the same row of sites as all others of its kind.
#pragma once

#include "host/place_route/pnr_problem.h"
#include "platform/base/internal_error.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_io_standard.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

class CDB_ATOM_NODE;
class DDKN_DIE_INFO;
class DDKN_PLACE_BLOCK;
class DEV_DEVICE;
class DEV_PAD;

struct PNR_BLOCK {
    DEV_GLOBAL_ID gid;
    GEN_RECT area;
    int kind;
    std::vector<DEV_GLOBAL_ID> sites;
    int next = PNR_NONE; // where a carry chain goes on, or the negative I/O of a pair
    int clock_region = PNR_NONE;
    int bank = PNR_NONE;
    const DEV_PAD* pad = nullptr;
};

// That the site at one position in PNR_BLOCK::sites reaches an input of the site at another, where only the sites
// that the die names reach that input of such a site.
struct PNR_REACH {
    int from;
    int to;
    DB_INPUT_PORT_TYPE input;

    auto operator<=>(const PNR_REACH&) const = default;
};

struct PNR_BLOCK_KIND {
    DEV_ELEMENT_ENUM element;
    std::vector<int> blocks;
    int slot_count = 0;
    // The positions in PNR_BLOCK::sites of each kind of site. A site's position in this list is its rank.
    std::map<DEV_ELEMENT_ENUM, std::vector<int>> slots;
    int input_lines = 0;
    std::set<PNR_REACH> reaches;
};

struct PNR_SITE {
    int block;
    int rank;
};

// Whether the fabric finds the links of its sites as it reads its blocks, or beside its caller's work.
enum class PNR_SITE_LINKS : std::uint8_t { NOW, BESIDE };

class PNR_FABRIC {
public:
    // The blocks and their sites. Which sites link to which, and where each block goes on, are found as the blocks are
    // read, or with BESIDE once link_sites_beside has run.
    explicit PNR_FABRIC(const DEV_DEVICE& device, PNR_SITE_LINKS links = PNR_SITE_LINKS::NOW);
    // Finds the links of the sites and the next block of each while `beside` runs, which may ask the fabric about its
    // blocks and sites but not about their links: for a caller whose work beside takes about as long as the die's held
    // edges, which the links read.
    void link_sites_beside(const std::function<void()>& beside);

    const DEV_DEVICE& device() const { return m_device; }
    const DDKN_DIE_INFO& die() const { return m_die; }
    GEN_RECT grid() const;
    const std::vector<PNR_BLOCK>& blocks() const { return m_blocks; }
    const std::vector<PNR_BLOCK_KIND>& kinds() const { return m_kinds; }
    const std::vector<int>& clock_capacities() const { return m_clock_capacities; }

    // The kind of site that the atom needs; DEV_ELEMENT_INVALID when the device has none.
    DEV_ELEMENT_ENUM site_element(const CDB_ATOM_NODE* atom) const;
    int kind_with_site(DEV_ELEMENT_ENUM element) const
    {
        const int kind = kind_with_site_or_none(element);
        INTERNAL_ASSERT(kind != PNR_NONE);
        return kind;
    }
    // Whether a wire runs straight from a site of one kind to a site of the other in the same block.
    bool are_linked(DEV_ELEMENT_ENUM from, DEV_ELEMENT_ENUM to) const { return m_links.contains({from, to}); }
    bool limits_reaches() const { return !m_reached_inputs.empty(); }
    // Whether only the sites that the block kind's reaches name drive that input of a site of the kind.
    bool is_reach_limited(DEV_ELEMENT_ENUM element, DB_INPUT_PORT_TYPE input) const
    {
        return m_reached_inputs.contains({element, input});
    }
    std::optional<PNR_SITE> find_site(DEV_ELEMENT_ENUM element, int x, int y, int sub_location) const;
    // The one block of the kind that covers the cell; PNR_NONE when there are more or none.
    int find_only_block(int kind, int x, int y) const;

    // The standard of a pin, or the device's default one.
    DEV_IO_STANDARD_ENUM io_standard(const CDB_ATOM_NODE* pin) const;
    bool is_differential(DEV_IO_STANDARD_ENUM standard) const;
    std::string name_of(DEV_ELEMENT_ENUM element) const;
    std::string name_of(const PNR_BLOCK& block) const;

private:
    // A block that covers a cell, by its kind of element and sub-location, with the site that it is in the fabric
    // where it is one.
    struct COVERING_BLOCK {
        std::uint32_t key; // of the element and the sub-location
        DEV_GLOBAL_ID gid;
        int block; // PNR_NONE where its top-level block is none of the fabric's
        int rank;  // PNR_NONE where it is no site of that block in the place that its kind gives the element
    };
    using CELL_LIST = std::pair<std::uint32_t, std::uint32_t>; // the first and the end in m_covering
    static constexpr CELL_LIST k_unlisted = {UINT32_MAX, UINT32_MAX};
    static std::uint32_t key_of(DEV_ELEMENT_ENUM element, int sub_location)
    {
        static_assert(DEV_ELEMENT_MAX <= UINT16_MAX);
        return static_cast<std::uint32_t>(element) << 16 | static_cast<std::uint16_t>(sub_location);
    }

    void add_block(DEV_GLOBAL_ID gid);
    void add_kind(const PNR_BLOCK& block);
    void link_sites();
    void link_site(const PNR_BLOCK& block, DEV_GLOBAL_ID site, DEV_ELEMENT_ENUM element);
    void find_next(PNR_BLOCK& block) const;
    int block_of(DEV_GLOBAL_ID site) const;
    std::span<const COVERING_BLOCK> blocks_covering(int x, int y) const;
    void list_blocks_covering(int x, int y) const;
    std::optional<PNR_SITE> search_site(DEV_ELEMENT_ENUM element, int x, int y, int sub_location) const;
    std::optional<PNR_SITE> site_of(DEV_GLOBAL_ID site, int block, DEV_ELEMENT_ENUM element) const;
    int kind_with_site_or_none(DEV_ELEMENT_ENUM element) const
    {
        return element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_MAX ? m_kind_with_site[element] : PNR_NONE;
    }

    const DEV_DEVICE& m_device;
    const DDKN_DIE_INFO& m_die;
    std::vector<PNR_BLOCK> m_blocks;
    std::vector<PNR_BLOCK_KIND> m_kinds;
    // Asked for the block of every constrained atom, so hashed rather than ordered.
    std::unordered_map<DEV_GLOBAL_ID, int> m_block_of_gid;
    // By element, or PNR_NONE: asked for several times for every atom, so a table rather than a map.
    std::vector<int> m_kind_with_site = std::vector<int>(DEV_ELEMENT_MAX, PNR_NONE);
    std::map<std::string, DEV_ELEMENT_ENUM> m_element_of_primitive;
    std::map<std::pair<int, int>, DEV_ELEMENT_ENUM> m_element_for_purpose; // by element and mode
    std::set<std::pair<DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM>> m_links;
    bool m_links_to_find; // and the blocks' next
    std::set<std::pair<DEV_ELEMENT_ENUM, DB_INPUT_PORT_TYPE>> m_reached_inputs;
    std::vector<int> m_clock_capacities;
    // By kind and by position in PNR_BLOCK::sites: the element of the site there and its rank among those.
    std::vector<std::vector<std::pair<DEV_ELEMENT_ENUM, int>>> m_rank_at;
    // A recompile asks for the site of nearly every atom, some tens in each cell, where the die's search walks the
    // blocks that cover the cell every time: the blocks of a cell are listed once, when it is first asked about, in
    // the order of the search. By cell, its list; k_unlisted until then. Not for use on several threads at once.
    mutable std::vector<CELL_LIST> m_covering_of_cell;
    mutable std::vector<COVERING_BLOCK> m_covering;
    mutable std::vector<const DDKN_PLACE_BLOCK*> m_blocks_at_hand;
};

bool pnr_is_user_io(const DEV_PAD& pad);
