/*
 * Reads the die's top-level blocks into a flat list and groups them into kinds by element, so that
 * a site can be named by its block's index and its rank among the block's sites of that element.
 * The first block of a kind sets the layout for the whole kind: slots, ranks, reaches and links.
 * The links and each block's successor are found in the constructor or later by link_sites_beside.
 * find_site answers from lists of blocks by cell, which const calls fill on demand, and goes to
 * the die's own search for unusual sub-locations.
 */
#include "host/place_route/pnr_fabric.h"

#include "platform/base/run_beside.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dloc_translator.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <ranges>

namespace {

// Gathers the innermost blocks depth first; a block without children is its own single site.
// Slots, ranks and reaches are positions in this order, so blocks of one kind must all yield their
// sites in the same order.
void collect_sites(const DDKN_PLACE_BLOCK& block, std::vector<DEV_GLOBAL_ID>& sites)
{
    const DDKN_PLACE_BLOCK* child = block.get_first_child();
    if (!child)
        sites.push_back(block.get_global_id());
    for (; child; child = child->get_next_sibling())
        collect_sites(*child, sites);
}

// Both the capacities and the blocks' clock_region come from this one list, so a block's
// clock_region is an index into m_clock_capacities.
const std::vector<DDKN_CLOCK_REGION>& clock_regions_of(const DDKN_DIE_INFO& die)
{
    return die.get_place_info()->get_clock_region_info()->get_clock_region_list(
        DDKN_CLOCK_REGION_INFO::LAB_CLOCK_REGIONS);
}

} // namespace

bool pnr_is_user_io(const DEV_PAD& pad)
{
    return pad.get_bool_data(DEV_PAD_BOOL_IS_BONDED) && pad.get_bool_data(DEV_PAD_BOOL_IS_USER_IO);
}

PNR_FABRIC::PNR_FABRIC(const DEV_DEVICE& device, PNR_SITE_LINKS links)
    : m_device(device), m_die(*device.get_die_info()->get_ddkn_die_info()),
      m_links_to_find(links == PNR_SITE_LINKS::BESIDE)
{
    // The routing elements, which the first fan-outs of a site would add, come before the blocks are read: the die then
    // has every element made once the blocks of a large one are read (link_sites_beside).
    if (m_links_to_find)
        m_die.get_route_info()->add_deferred_elements();
    const DDKN_PLACE_INFO& place_info = *m_die.get_place_info();
    for (const DDKN_CLOCK_REGION& region : clock_regions_of(m_die))
        m_clock_capacities.push_back(region.get_signal_capacity());
    for (const DDKN_PLACE_BLOCK& block : place_info.get_block_list())
        if (!block.is_contained())
            add_block(block.get_global_id());
    // Needs a pass of its own: a block may go on in one that comes later in the list, and block_of
    // knows only blocks already added.
    if (!m_links_to_find)
        for (PNR_BLOCK& block : m_blocks)
            find_next(block);

    for (const DDKN_BLK_TYPE_INFO* type : place_info.get_blk_type_info_list()) {
        const DEV_ELEMENT_ENUM element = type->get_element_enum();
        // Skipping elements without a kind means that site_element returns only elements that
        // kind_with_site accepts.
        if (kind_with_site_or_none(element) == PNR_NONE)
            continue;
        m_element_of_primitive[type->get_associated_block_type_name()] = element;
        const DEV_ELEMENT_DESC& description = *device.get_basic_info()->get_element_by_enum(element);
        for (const std::vector<int>& purpose : description.get_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PURPOSES))
            m_element_for_purpose[{purpose[0], purpose[1]}] = element;
    }
}

void PNR_FABRIC::add_block(DEV_GLOBAL_ID gid)
{
    const DDKN_PLACE_BLOCK& source = *m_die.get_place_info()->get_place_block(gid);
    // For a kind not met before this is the end, whose distance from the start is the index that
    // add_kind's new entry will get: 4 when 4 kinds are known.
    const auto kind = std::ranges::find(m_kinds, source.get_element_enum(), &PNR_BLOCK_KIND::element);
    PNR_BLOCK block{gid,
                    {source.get_x(), source.get_y(), source.get_width(), source.get_height()},
                    static_cast<int>(kind - m_kinds.begin()),
                    {}};
    // A block of a kind met before has its sites; the first one of its kind shows how many.
    if (kind != m_kinds.end())
        block.sites.reserve(static_cast<std::size_t>(kind->slot_count));
    collect_sites(source, block.sites);

    const std::vector<DDKN_CLOCK_REGION>& regions = clock_regions_of(m_die);
    // The block's origin alone decides, even if the block spans two regions; if several regions
    // contain it, the last one counts.
    for (int region = 0; region < std::ssize(regions); ++region)
        if (regions[region].contains(block.area.x, block.area.y))
            block.clock_region = region;
    block.pad = m_device.get_pad_info()->get_pad_by_global_id(gid);
    if (block.pad)
        block.bank = block.pad->get_int_data_or(DEV_PAD_INT_IO_BANK_ID, PNR_NONE);

    // Has to come before the block is entered in its kind's list below, which does not exist until
    // then.
    if (kind == m_kinds.end())
        add_kind(block);
    // The size before the block is appended is the index it will have.
    m_block_of_gid[gid] = static_cast<int>(m_blocks.size());
    m_kinds[block.kind].blocks.push_back(static_cast<int>(m_blocks.size()));
    m_blocks.push_back(std::move(block));
}

void PNR_FABRIC::add_kind(const PNR_BLOCK& block)
{
    PNR_BLOCK_KIND& kind = m_kinds.emplace_back();
    kind.element = m_die.get_element_enum(block.gid);
    std::vector<std::pair<DEV_ELEMENT_ENUM, int>>& ranks = m_rank_at.emplace_back();
    for (const DEV_GLOBAL_ID site : block.sites) {
        const DEV_ELEMENT_ENUM element = m_die.get_element_enum(site);
        std::vector<int>& slots = kind.slots[element];
        // The rank is the number of slots so far, so it is read before the slot is added. Sites of
        // elements A, B, A give A the slots 0 and 2 and B the slot 1, with ranks 0, 0, 1.
        ranks.emplace_back(element, static_cast<int>(slots.size()));
        slots.push_back(kind.slot_count++);
        m_kind_with_site[element] = block.kind;
        if (!m_links_to_find)
            link_site(block, site, element);
    }

    const DDKN_PLACE_INFO& place_info = *m_die.get_place_info();
    // Reaches are kept as positions rather than ids, so that those of the first block hold for
    // every block of the kind.
    for (std::size_t from = 0; from < block.sites.size(); ++from)
        for (const DDKN_SITE_REACH& reach : place_info.get_reaches(block.sites[from])) {
            const auto to = std::ranges::find(block.sites, reach.to);
            kind.reaches.insert({static_cast<int>(from), static_cast<int>(to - block.sites.begin()), reach.input});
            m_reached_inputs.insert({m_die.get_element_enum(reach.to), reach.input});
        }

    DEV_LOCATION line(block.area.x, block.area.y);
    for (line[DEV_LOCATION_INDEX] = 0;
         m_die.get_global_id(DEV_ELEMENT_BLOCK_INPUT_LINE, line) != DEV_ILLEGAL_GLOBAL_ID;)
        kind.input_lines = ++line[DEV_LOCATION_INDEX];
}

// The fan-outs of the sites that the links read are the die's held edges, which a thread of their own adds while
// `beside` runs, once the die has every element and block made (as reading the blocks of a large die does): `beside`
// then asks only about those. A failure to add them is told once `beside` has ended, unless `beside` failed itself.
void PNR_FABRIC::link_sites_beside(const std::function<void()>& beside)
{
    // Holds for one call only, and only for a fabric made with BESIDE, as link_sites clears the
    // flag.
    INTERNAL_ASSERT(m_links_to_find);
    // While elements are still to be made, reading fan-outs could add them under the hands of
    // `beside`, so the two run one after the other.
    if (!m_die.has_every_element_made()) {
        link_sites();
        beside();
        return;
    }
    gen_run_beside([this] { m_die.get_route_info()->add_held_edges(); }, beside);
    // Left until both have ended, as it reads the edges that the thread adds and changes the
    // blocks that `beside` may be reading.
    link_sites();
}

// The first block of each kind shows which of its sites run straight to others.
void PNR_FABRIC::link_sites()
{
    for (const PNR_BLOCK_KIND& kind : m_kinds) {
        // There is always a first block, since add_block enters one right after it makes a kind.
        const PNR_BLOCK& first = m_blocks[kind.blocks.front()];
        for (const DEV_GLOBAL_ID site : first.sites)
            link_site(first, site, m_die.get_element_enum(site));
    }
    for (PNR_BLOCK& block : m_blocks)
        find_next(block);
    m_links_to_find = false;
}

// Links are kept by element, not by site: a single wire between two sites of the block makes
// are_linked true for their elements everywhere. Fan-outs that leave the block are passed over
// here and matter to find_next.
void PNR_FABRIC::link_site(const PNR_BLOCK& block, DEV_GLOBAL_ID site, DEV_ELEMENT_ENUM element)
{
    for (const DEV_GLOBAL_ID destination : m_die.get_fanouts(site))
        if (std::ranges::count(block.sites, destination))
            m_links.insert({element, m_die.get_element_enum(destination)});
}

void PNR_FABRIC::find_next(PNR_BLOCK& block) const
{
    if (block.pad) {
        const DEV_PAD* partner =
            m_device.get_pad_info()->get_pad(block.pad->get_int_data_or(DEV_PAD_INT_PARTNER_PAD_ID, PNR_NONE));
        // Only the positive pad points to its partner, so that a pair is followed in one direction
        // and never in a ring.
        if (partner && block.pad->get_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE))
            block.next = block_of(partner->get_global_id());
        return;
    }
    // The last destination outside the block, in the order of the sites and their fan-outs, names it: it is looked for
    // from the end, as a carry chain leaves its block from the last sites.
    for (const DEV_GLOBAL_ID site : std::views::reverse(block.sites))
        for (const DEV_GLOBAL_ID destination : std::views::reverse(m_die.get_fanouts(site)))
            if (!m_die.is_router_id(destination) && m_die.get_enclosing_block(destination) != block.gid) {
                block.next = block_of(destination);
                return;
            }
}

int PNR_FABRIC::block_of(DEV_GLOBAL_ID site) const
{
    // Climbs from a block at any depth to its top-level block; at() throws if that one is not in
    // the fabric.
    return m_block_of_gid.at(m_die.get_place_info()->get_place_block(site)->get_top_level_block()->get_global_id());
}

GEN_RECT PNR_FABRIC::grid() const
{
    return {0, 0, m_die.get_place_info()->get_nx(), m_die.get_place_info()->get_ny()};
}

DEV_ELEMENT_ENUM PNR_FABRIC::site_element(const CDB_ATOM_NODE* atom) const
{
    const auto own = m_element_of_primitive.find(atom->get_type_info().name);
    if (own == m_element_of_primitive.end())
        return DEV_ELEMENT_INVALID;
    // The mode can move an atom to another element. If element 9 lists the purpose {7, 2}, an atom
    // whose type belongs to element 7 goes to a site of 9 in mode 2, and to one of 7 in modes that
    // no element lists.
    const auto special = m_element_for_purpose.find({own->second, atom->get_mode()});
    return special == m_element_for_purpose.end() ? own->second : special->second;
}

// The block that DDKN_PLACE_INFO::get_global_id(element, x, y, sub_location) gives: the first that the search by cell
// tries of those of the element and the sub-location, as the cell's list has them in the order of the search.
std::optional<PNR_SITE> PNR_FABRIC::find_site(DEV_ELEMENT_ENUM element, int x, int y, int sub_location) const
{
    // key_of keeps only 16 bits of the sub-location, so -1 would become 65535 and be compared like
    // a real one.
    if (sub_location < 0 || sub_location > INT16_MAX) // any sub-location, or none that a block has
        return search_site(element, x, y, sub_location);
    const std::span<const COVERING_BLOCK> covering = blocks_covering(x, y);
    const auto found = std::ranges::find(covering, key_of(element, sub_location), &COVERING_BLOCK::key);
    if (found == covering.end())
        return std::nullopt;
    if (found->rank != PNR_NONE)
        return PNR_SITE{found->block, found->rank};
    // Without a listed rank the site is looked for by its id among the block's slots.
    return site_of(found->gid, found->block == PNR_NONE ? block_of(found->gid) : found->block, element);
}

std::optional<PNR_SITE> PNR_FABRIC::search_site(DEV_ELEMENT_ENUM element, int x, int y, int sub_location) const
{
    const DEV_GLOBAL_ID site = m_die.get_place_info()->get_global_id(element, x, y, sub_location);
    if (site == DEV_ILLEGAL_GLOBAL_ID)
        return std::nullopt;
    return site_of(site, block_of(site), element);
}

std::optional<PNR_SITE> PNR_FABRIC::site_of(DEV_GLOBAL_ID site, int index, DEV_ELEMENT_ENUM element) const
{
    const PNR_BLOCK& block = m_blocks[index];
    const std::vector<int>& slots = m_kinds[block.kind].slots.at(element);
    // Slots hold positions, so each is turned into the site's id for the comparison: with slots 0
    // and 2, the site at position 2 has rank 1.
    const auto slot = std::ranges::find(slots, site, [&](int position) { return block.sites[position]; });
    return PNR_SITE{index, static_cast<int>(slot - slots.begin())};
}

// The span points into m_covering, which grows when another cell is listed, so it must be used
// before the next call.
std::span<const PNR_FABRIC::COVERING_BLOCK> PNR_FABRIC::blocks_covering(int x, int y) const
{
    const DDKN_PLACE_INFO& places = *m_die.get_place_info();
    // Must come first, as a cell off the grid has no entry in the table.
    if (!places.is_on_grid(x, y))
        return {};
    if (m_covering_of_cell.empty())
        m_covering_of_cell.assign(static_cast<std::size_t>(places.get_nx()) * places.get_ny(), k_unlisted);
    // Cells lie column by column: with 10 rows, cell (3, 4) is entry 34. The reference sees what
    // list_blocks_covering writes, as that call does not resize this table.
    const CELL_LIST& list = m_covering_of_cell[static_cast<std::size_t>(x) * places.get_ny() + y];
    if (list == k_unlisted)
        list_blocks_covering(x, y);
    return std::span(m_covering).subspan(list.first, list.second - list.first);
}

void PNR_FABRIC::list_blocks_covering(int x, int y) const
{
    const DDKN_PLACE_INFO& places = *m_die.get_place_info();
    m_blocks_at_hand.clear();
    places.append_blocks_covering(x, y, m_blocks_at_hand);
    CELL_LIST& list = m_covering_of_cell[static_cast<std::size_t>(x) * places.get_ny() + y];
    list.first = static_cast<std::uint32_t>(m_covering.size());
    // Most blocks of a cell lie in one top-level block, whose sites come in the order of the search.
    const DDKN_PLACE_BLOCK* outermost = nullptr;
    int index = PNR_NONE;
    std::size_t next_position = 0;
    for (const DDKN_PLACE_BLOCK* block : m_blocks_at_hand) {
        if (const DDKN_PLACE_BLOCK* top = block->get_top_level_block(); top != outermost) {
            outermost = top;
            // Looked up without throwing, unlike in block_of: a block whose top-level block is
            // unknown is still listed, with PNR_NONE.
            const auto found = m_block_of_gid.find(top->get_global_id());
            index = found == m_block_of_gid.end() ? PNR_NONE : found->second;
            next_position = 0;
        }
        COVERING_BLOCK& covering = m_covering.emplace_back(key_of(block->get_element_enum(), block->get_sub_location()),
                                                           block->get_global_id(), index, PNR_NONE);
        if (index == PNR_NONE || block->get_first_child()) // only the innermost blocks are sites
            continue;
        const std::vector<DEV_GLOBAL_ID>& sites = m_blocks[index].sites;
        const auto position = [&]() -> std::size_t {
            // Starts after the last hit and wraps round, trying each site at most once. After a
            // hit at 4 of 16 sites, site 5 is found at the first try and site 3 at the fifteenth.
            // The remainder is taken before the access because a hit on the last site leaves the
            // position one past the end.
            for (std::size_t tried = 0; tried < sites.size(); ++tried, ++next_position)
                if (sites[next_position %= sites.size()] == covering.gid)
                    return next_position++;
            return sites.size();
        }();
        if (position == sites.size())
            continue;
        const auto [element, rank] = m_rank_at[m_blocks[index].kind][position];
        // A rank counts only among sites of its element, so where the kind's first block had
        // another element at this position, none is noted and find_site searches by id.
        if (element == block->get_element_enum())
            covering.rank = rank;
    }
    // A cell that no block covers ends with both bounds equal, which differs from k_unlisted, so
    // it is not listed again.
    list.second = static_cast<std::uint32_t>(m_covering.size());
}

int PNR_FABRIC::find_only_block(int kind, int x, int y) const
{
    const std::vector<DEV_GLOBAL_ID> gids =
        m_die.get_place_info()->get_blocks_at_coordinate(m_kinds[kind].element, x, y);
    return gids.size() == 1 ? m_block_of_gid.at(gids.front()) : PNR_NONE;
}

DEV_IO_STANDARD_ENUM PNR_FABRIC::io_standard(const CDB_ATOM_NODE* pin) const
{
    const DEV_IO_STANDARD_ENUM standard = pin->get_io_standard();
    // Any value up to and including DEV_IO_STANDARD_NONE counts as not set.
    return standard > DEV_IO_STANDARD_NONE ? standard : m_device.get_pad_info()->get_default_io_standard_enum();
}

bool PNR_FABRIC::is_differential(DEV_IO_STANDARD_ENUM standard) const
{
    const DEV_IO_STANDARD_DESC* description = m_device.get_pad_info()->get_default_desc_for_io_standard(standard);
    // A standard that the device does not describe counts as single-ended.
    return description && description->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL);
}

std::string PNR_FABRIC::name_of(DEV_ELEMENT_ENUM element) const
{
    return m_device.get_basic_info()->get_element_by_enum(element)->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
}

std::string PNR_FABRIC::name_of(const PNR_BLOCK& block) const
{
    return m_device.get_translator()->get_location_name(block.pad ? block.pad->get_global_id() : block.gid);
}
