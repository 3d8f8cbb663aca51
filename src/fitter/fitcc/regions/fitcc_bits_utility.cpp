/*
 * Gives the mask builders their common access to the device: the place and route tables of the
 * current die, and the tests that decide by element kind whether a block or routing element
 * belongs in a mask. The constructor finds the tables and loads the routing data if needed, and
 * the destructor releases only what was loaded here. Lookups go from a global id to the table
 * entry and from there to its kind, and an id without an entry fails an assertion. Atoms are
 * traced to their top-level block first.
 */
#include "fitter/fitcc/regions/fitcc_bits_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <algorithm>
#include <array>

namespace {

// Returned by the hierarchy for a block that has no parent, and so is its own top level.
constexpr std::uint32_t k_no_parent = 0xFFFFFFFF;

// Attributed by the region in which they end, or by the nets that use them. The output buffers of logic and memory
// blocks and the local lines of a logic block are routing elements of their block's cell, with settings of their
// own, like the DSP blocks' output buffers: left out, the settings that a persona gives them inside its region would
// lie in no region's mask.
constexpr std::array k_region_routing_elements = {
    DEV_ELEMENT_BLOCK_INPUT_LINE,    DEV_ELEMENT_BLOCK_CONTROL_LINE, DEV_ELEMENT_ROW_WIRE,
    DEV_ELEMENT_COLUMN_WIRE,         DEV_ELEMENT_ROW_WIRE_LONG,      DEV_ELEMENT_COLUMN_WIRE_LONG,
    DEV_ELEMENT_BLOCK_CLOCK_LINE,    DEV_ELEMENT_IO_DATA_LINE,       DEV_ELEMENT_MAC_OUTPUT_BUFFER,
    DEV_ELEMENT_BLOCK_OUTPUT_BUFFER, DEV_ELEMENT_RAM_OUTPUT_BUFFER,  DEV_ELEMENT_LOCAL_LINE,
};
// Routing inside a block: region routing that may move from one region to another, except in the families that
// treat it as ordinary routing.
constexpr std::array k_intra_block_routing_elements = {
    DEV_ELEMENT_DIRECT_LINK,
    DEV_ELEMENT_BLOCK_INTERNAL_WIRE,
    DEV_ELEMENT_BLOCK_FEEDBACK_WIRE,
};
// Kinds of block that are marked as a whole in the mask of the logic they hold; atoms in other
// kinds get no block bit.
constexpr std::array k_owned_place_blocks = {DEV_ELEMENT_LAB, DEV_ELEMENT_MEDIUM_EAB, DEV_ELEMENT_MAC,
                                             DEV_ELEMENT_MEMLAB};
// For these families the tests for routing inside a block and for block-owned wires answer no.
constexpr std::array k_family_exceptions = {DEV_FAMILY_HALVERNV, DEV_FAMILY_HALVERNV_LITE};

template <class ARRAY, class VALUE>
bool contains(const ARRAY& values, VALUE value)
{
    return std::ranges::find(values, value) != values.end();
}

} // namespace

// Needs a current device with die information and a chip entry with an atom netlist; the
// assertions stop on whichever is missing.
FITCC_BITS_UTILITY::FITCC_BITS_UTILITY(MSF_SCRIBE_INTERFACE* scribe) : m_env(FITCC_ENV::get_env()), m_scribe(scribe)
{
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(device, "device != NULL");
    // A device without die information ends as null here, so that the next assertion covers both
    // cases.
    m_ddkn_die_info = device->get_die_info() ? device->get_die_info()->get_ddkn_die_info() : nullptr;
    INTERNAL_ASSERT_TEXT(m_ddkn_die_info, "m_ddkn_die_info != NULL");
    m_place_info = m_ddkn_die_info->get_place_info();
    INTERNAL_ASSERT_TEXT(m_place_info, "m_place_info");
    m_route_info = m_ddkn_die_info->get_route_info();
    INTERNAL_ASSERT_TEXT(m_route_info, "m_route_info");
    // Routing data may already be loaded by another user. The flag records that this object did
    // the loading, so that the destructor does not take the data from under that user.
    if (!m_route_info->is_data_loaded()) {
        m_route_info->load_data();
        m_route_data_loaded_here = true;
    }
    m_num_gids_set = 0;
    INTERNAL_ASSERT_TEXT(m_env && m_env->get_chip_db_entry() && m_env->get_chip_db_entry()->get_atom_netlist(),
                         "atom_netlist");
}

// Runs after the derived destructor, so the routing data is still there while a builder cleans up.
// Code that relies on data loaded here can do so only while this object lives.
FITCC_BITS_UTILITY::~FITCC_BITS_UTILITY()
{
    if (m_route_data_loaded_here)
        m_route_info->destroy_data();
}

bool FITCC_BITS_UTILITY::has_family_exception() const
{
    return contains(k_family_exceptions, m_env->get_internal_family_code());
}

// The family matters only for the second table: a row wire qualifies in any family, a direct link
// only outside the exception families.
bool FITCC_BITS_UTILITY::is_region_routing_element(DEV_ELEMENT_ENUM element) const
{
    return contains(k_region_routing_elements, element) ||
           (contains(k_intra_block_routing_elements, element) && !has_family_exception());
}

// Narrower than the region routing test: an element that passes here passes that one too, so a
// caller that treats the two differently must ask this first.
bool FITCC_BITS_UTILITY::is_intra_block_routing_gid(std::uint32_t gid) const
{
    return contains(k_intra_block_routing_elements, get_routing_element_enum(gid)) && !has_family_exception();
}

// This kind is in neither routing table, so is_region_routing_element() answers no for it in any
// family.
bool FITCC_BITS_UTILITY::is_block_owned_routing_element(DEV_ELEMENT_ENUM element) const
{
    return element == DEV_ELEMENT_BLOCK_OWNED_WIRE && !has_family_exception();
}

bool FITCC_BITS_UTILITY::is_owned_place_block_element(DEV_ELEMENT_ENUM element)
{
    return contains(k_owned_place_blocks, element);
}

bool FITCC_BITS_UTILITY::is_owned_place_block(std::uint32_t block_gid) const
{
    return is_owned_place_block_element(get_block_element_enum(block_gid));
}

DEV_ELEMENT_ENUM FITCC_BITS_UTILITY::get_block_element_enum(std::uint32_t gid) const
{
    const DDKN_PLACE_BLOCK* place_block = m_place_info->get_place_block(gid);
    INTERNAL_ASSERT(place_block);
    return place_block->get_element_enum();
}

DEV_ELEMENT_ENUM FITCC_BITS_UTILITY::get_routing_element_enum(std::uint32_t gid) const
{
    const DDKN_ROUTE_ELEMENT* el = m_route_info->get_route_element(gid);
    INTERNAL_ASSERT(el);
    return el->get_element_enum();
}

// The hierarchy is fetched on first use and kept, which is why this method is not const. An atom
// at location 500 whose top-level parent is 120 gives 120; without a parent it gives 500. An
// atom's location is passed on unchecked, so callers must handle one that names no block.
std::uint32_t FITCC_BITS_UTILITY::get_top_level_block_of_atom(const CDB_ATOM_NODE* atom)
{
    if (!m_hierarchy_info)
        m_hierarchy_info = m_place_info->get_hierarchy_info();
    const std::uint32_t location = atom->get_location_index();
    const std::uint32_t parent = m_hierarchy_info->get_top_level_parent(location);
    return parent == k_no_parent ? location : parent;
}

// Uses the position of the top-level block, so atoms inside the same block share one location.
void FITCC_BITS_UTILITY::get_block_location_of_atom(const CDB_ATOM_NODE* atom, int& x, int& y)
{
    const DDKN_PLACE_BLOCK* place_block = m_place_info->get_place_block(get_top_level_block_of_atom(atom));
    INTERNAL_ASSERT(place_block);
    x = place_block->get_x();
    y = place_block->get_y();
}

// Finds the cell where an element ends. The length counts the starting cell, hence the minus one:
// from x = 10 with length 4, a wire to the right ends at 13, and one of length 1 ends where it
// starts. For left, down and undirected elements the stored position is returned as it is.
void FITCC_BITS_UTILITY::get_routing_element_end(std::uint32_t gid, int& x, int& y) const
{
    const DDKN_ROUTE_ELEMENT* rt_element = m_route_info->get_route_element(gid);
    INTERNAL_ASSERT(rt_element);
    x = rt_element->get_x();
    y = rt_element->get_y();
    switch (rt_element->get_direction()) {
    case DEV_DIRECTION_RIGHT: x += rt_element->get_length() - 1; break;
    case DEV_DIRECTION_UP: y += rt_element->get_length() - 1; break;
    case DEV_DIRECTION_INVALID:
    case DEV_DIRECTION_LEFT:
    case DEV_DIRECTION_DOWN:
    case DEV_DIRECTION_NONE: break;
    default: INTERNAL_ERROR("Unhandled dir");
    }
}

bool FITCC_BITS_UTILITY::is_power_tile_family() const
{
    return DEV_FAMILY_MANAGER().test_trait_of(m_env->get_internal_family_code(), DEV_FAMILY_TRAIT_HAS_POWER_TILES);
}

// Clears the counter, so each report covers only the bits set since the one before. The view is
// copied into a string because it need not end in a null character, which the %s format requires.
void FITCC_BITS_UTILITY::report_gids_set(std::string_view step)
{
    DEBUG_PRINTF("Numer of gids set in algorithm %s is %d", std::string(step).c_str(), m_num_gids_set);
    m_num_gids_set = 0;
}
