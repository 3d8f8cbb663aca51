/*
 * Works out in which clock region an atom's inputs fall. The design's constraint, the stored ones
 * and any candidate are combined into a locked area, which is widened to the block it names and
 * then matched against the region bounds. Inputs of large blocks are placed one by one through
 * their pin offsets, and transceiver inputs through the interface locator. cache_pin_offsets() has
 * to run before the pin lookups that depend on its table, and it needs the grid height and loaded
 * routing data.
 */
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker_body.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_hssi_util.h"

namespace {

constexpr int k_no_region = FITCC_CLOCK_REGION_ILLEGAL_ID;
// Holds for one whole search, across all its branches, because the count is passed by reference.
constexpr int k_max_elements_visited = 20;
// A missing coordinate from the interface locator. It has the same value as k_no_region but is not
// a region id.
constexpr int k_no_interface = -1;

// The parts of a DSP block share the clocks of the whole block.
bool is_part_of_dsp_block(DEV_ELEMENT_ENUM element)
{
    return element == DEV_ELEMENT_MAC_SLICE || element == DEV_ELEMENT_MAC_MULT || element == DEV_ELEMENT_MAC_OUT;
}

// (0, 0) when the block type does not say.
std::pair<int, int> get_port_offset(const DDKN_PLACE_BLOCK& place_block, const CDB_ATOM_ITERM* iterm)
{
    for (const DDKN_BLK_PORT_INFO& possible_port_info : place_block.get_block_type()->get_port_list()) {
        if (possible_port_info.type != DDKN_BLK_PORT_INFO::INPUT || !possible_port_info.matches_wysiwyg_port ||
            possible_port_info.port_type_index != iterm->get_any_usage_as())
            continue;
        // The bit within the bus selects the offset, so bits of one port can lie in different
        // cells, and even in different regions.
        const int iterm_literal_index = iterm->get_literal_index();
        INTERNAL_ASSERT(0 <= iterm_literal_index && iterm_literal_index < possible_port_info.get_bus_width());
        return {possible_port_info.get_x_offset(iterm_literal_index),
                possible_port_info.get_y_offset(iterm_literal_index)};
    }
    // This is also a valid offset, for a pin in the block's first cell, and the caller cannot tell
    // the two apart.
    return {0, 0};
}

// Searches depth first, and gives up when `visits` reaches its limit.
const DDKN_ROUTE_ELEMENT* find_in_fanout(const DDKN_ROUTE_INFO& route_info, DEV_GLOBAL_ID element,
                                         DEV_ELEMENT_ENUM wanted, int& visits)
{
    // Also ends the walk if the graph has a cycle. Elements entered earlier still compare their
    // remaining direct fanouts after the limit is reached, but go no deeper.
    if (visits >= k_max_elements_visited)
        return nullptr;
    ++visits;
    // Edges from this index on are purely redundant and are left out, though the lookup below
    // counts them in its numbering.
    for (int edge = 0; edge < route_info.get_first_purely_redundant_edge(element); ++edge) {
        const DEV_GLOBAL_ID fanout_gid = route_info.get_fanout_incl_purely_redundant_edges(element, edge);
        INTERNAL_ASSERT(fanout_gid != DEV_ILLEGAL_GLOBAL_ID);
        const DDKN_ROUTE_ELEMENT* fanout_re = route_info.get_route_element(fanout_gid);
        INTERNAL_ASSERT(fanout_re != NULL);
        if (fanout_re->get_element_enum() == wanted)
            return fanout_re;
        if (const DDKN_ROUTE_ELEMENT* found = find_in_fanout(route_info, fanout_gid, wanted, visits))
            return found;
    }
    return nullptr;
}

} // namespace

FMAIN_LOCATION_CONSTRAINT
FITCC_CLOCK_REGION_CHECKER_BODY::get_effective_location_constraint(const CDB_ATOM_NODE* atom,
                                                                   bool include_temporary) const
{
    FMAIN_LOCATION_CONSTRAINT effective;
    m_env->get_design()->get_pre_or_post_fit_location_constraint(atom->get_id(), &effective);
    // An atom without an entry in the map leaves the constraint as it is.
    const auto add_from = [&](const std::unordered_map<int, STORED_CONSTRAINT>& stored) {
        if (const auto entry = stored.find(atom->get_id()); entry != stored.end())
            effective.add_constraint(entry->second.constraint, entry->second.source);
    };
    if (include_temporary)
        add_from(m_temporary_constraints);
    // Added in either case: a candidate replaces the temporary constraint, but not what the
    // periphery placer decided.
    add_from(m_fpp_constraints);
    return effective;
}

FMAIN_LOCKED_CONSTRAINT FITCC_CLOCK_REGION_CHECKER_BODY::get_locked_area(const CDB_ATOM_NODE* atom,
                                                                         CANDIDATE candidate) const
{
    INTERNAL_ASSERT(atom != 0);
    const auto [additional_constraint, additional_source] = candidate;
    // With a candidate the temporary constraint is left out, so that the trial is not narrowed by
    // the one it would replace.
    FMAIN_LOCATION_CONSTRAINT effective = get_effective_location_constraint(atom, !additional_constraint);
    if (additional_constraint) {
        INTERNAL_ASSERT(additional_source != 0);
        effective.add_constraint(*additional_constraint, *additional_source);
    }
    return effective.get_locked_constraint();
}

const DDKN_PLACE_BLOCK* FITCC_CLOCK_REGION_CHECKER_BODY::get_locked_block(const CDB_ATOM_NODE* atom,
                                                                          const FMAIN_LOCKED_CONSTRAINT& site) const
{
    // Callers check specifies_block() first; an area without a sub-location names no single block.
    INTERNAL_ASSERT_TEXT(site.get_sub_location() >= 0, "location specifies block, but sub < 0");
    const DDKN_PLACE_INFO* place_info = m_die_info->get_place_info();
    const DEV_GLOBAL_ID gid =
        place_info->get_global_id(site.get_element(), site.get_x(), site.get_y(), site.get_sub_location());
    // The site is well formed but matches no element of this device, so there is no block to
    // return.
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        DEBUG_PRINTF("Constraint on atom id %d is specified to  (%s,%d,%d,%d) but that maps to an illegal global id",
                     atom->get_id(), std::string(dstr_get_debug_string(site.get_element())).c_str(), site.get_x(),
                     site.get_y(), site.get_sub_location());
        INTERNAL_ERROR("Illegal location constraint on atom.");
    }
    const DDKN_PLACE_BLOCK* place_block = place_info->get_place_block(gid);
    INTERNAL_ASSERT(place_block != 0);
    return place_block;
}

auto FITCC_CLOCK_REGION_CHECKER_BODY::get_atom_block_rectangle(const CDB_ATOM_NODE* atom, CANDIDATE candidate) const
    -> BLOCK_RECTANGLE
{
    // An area that names no block is returned unchanged and without a block pointer, so all the
    // atom's inputs are judged by that area together.
    const FMAIN_LOCKED_CONSTRAINT area = get_locked_area(atom, candidate);
    if (!area.specifies_block())
        return {area};

    const DDKN_PLACE_BLOCK* block = get_locked_block(atom, area);
    bool is_multi_cell = false;
    // Moving to the top-level block widens the rectangle to the whole DSP block. The multi-cell
    // flag stays false, so its inputs share one region instead of being located pin by pin.
    if (is_part_of_dsp_block(area.get_element()))
        block = block->get_top_level_block();
    else
        is_multi_cell = block->get_width() > 1 || block->get_height() > 1 ||
                        (area.get_element() == DEV_ELEMENT_FRACTIONAL_PLL && m_base_family_enum == DEV_FAMILY_OBRELV);
    // Both ends are inclusive, hence the -1: a block at x = 10 with width 3 covers columns 10 to
    // 12.
    return {FMAIN_LOCKED_CONSTRAINT(block->get_x(), block->get_y(), block->get_x() + block->get_width() - 1,
                                    block->get_y() + block->get_height() - 1),
            is_multi_cell ? block : nullptr};
}

int FITCC_CLOCK_REGION_CHECKER_BODY::get_region_containing(const FMAIN_LOCKED_CONSTRAINT& rectangle) const
{
    // A negative corner names no cell of the grid, so it is turned away before the lookup.
    if (rectangle.get_xmin() < 0 || rectangle.get_ymin() < 0)
        return k_no_region;
    const int region_id = get_region_id_by_location(rectangle.get_xmin(), rectangle.get_ymin());
    // The corner picks the region, and the whole rectangle must then fit in it. If a region spans
    // columns 0 to 9, a rectangle over columns 8 to 11 starts inside but ends outside, and gets no
    // region.
    return region_id != k_no_region && m_regions[region_id].get_bounds().does_contain(rectangle) ? region_id
                                                                                                 : k_no_region;
}

int FITCC_CLOCK_REGION_CHECKER_BODY::get_region_of_iterm_pin(const CDB_ATOM_ITERM* iterm,
                                                             const DDKN_PLACE_BLOCK& place_block) const
{
    // Inputs without a driver or without a global signal get no region from their pin.
    if (!cdb_is_driven(iterm) || !iterm->is_global())
        return k_no_region;
    CELL offset = get_port_offset(place_block, iterm);
    // A zero offset may mean that the block type gave none, so the table of real pin locations is
    // tried. An offset that is not zero is taken as it is.
    if (offset == CELL{0, 0})
        fix_clock_port_offset({place_block.get_x(), place_block.get_y()}, offset, iterm->get_my_node());
    return get_region_id_by_location(place_block.get_x() + offset.first, place_block.get_y() + offset.second);
}

void FITCC_CLOCK_REGION_CHECKER_BODY::fix_clock_port_offset(CELL block, CELL& offset, const CDB_ATOM_NODE* atom) const
{
    const auto pin = m_pin_offsets.find(block);
    // With no entry the offset stays (0, 0), and the input is placed at the block's own cell.
    if (pin == m_pin_offsets.end())
        return;
    // The table holds absolute cells, while the caller adds the block's position again. For a
    // block at (10, 0) with its pin at (14, 0) the offset is (4, 0), which leads back to (14, 0).
    offset = {pin->second.first - block.first, pin->second.second - block.second};
    if (m_enable_dump)
        DEBUG_PRINTF("Fixing bad clock port offset for atom %d from %d, %d to real clock pin location %d, %d",
                     atom->get_id(), block.first, block.second, offset.first, offset.second);
}

// In one family the blocks at the top and bottom edges do not say where their clock pins are; the routing graph does.
void FITCC_CLOCK_REGION_CHECKER_BODY::cache_pin_offsets()
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_CLOCK_REGION_CHECKER::cache_pin_offsets");
    static const CFG_READ_ONCE<bool> s_disabled("fitcc_crc_disable_pin_offsets");
    const DDKN_ROUTE_INFO* route_info = m_die_info->get_route_info();
    INTERNAL_ASSERT(route_info != 0);
    // Leaves the table empty, so the offsets from the block types stand.
    if (!route_info->is_data_loaded()) {
        DEBUG_PRINTF(
            "Warning: can't load pin offset data in fitcc clock region checker because router info not loaded\n");
        return;
    }
    if (m_base_family_enum != DEV_FAMILY_OBRELV || s_disabled)
        return;

    for (const DEV_GLOBAL_ID gid : m_die_info->get_global_ids(DEV_ELEMENT_GLOBAL_CLOCK_MUX_PIN)) {
        const DDKN_ROUTE_ELEMENT& pin = *route_info->get_route_element(gid);
        // Keeps the bottom and top rows: with m_ny = 100, these are rows 0 and 99.
        if (pin.get_y() != 0 && pin.get_y() != m_ny - 1)
            continue;
        // Starts at zero for each pin, so a long search from one does not shorten the next.
        int visits = 0;
        const DDKN_ROUTE_ELEMENT* block_input =
            find_in_fanout(*route_info, gid, DEV_ELEMENT_PLL_CLOCK_INPUT_PIN, visits);
        if (!block_input)
            continue;
        // The key must equal the block position that fix_clock_port_offset() looks up. If several
        // pins reach the same cell, the first one found stays.
        m_pin_offsets.try_emplace({block_input->get_x(), block_input->get_y()}, pin.get_x(), pin.get_y());
        if (m_enable_dump)
            DEBUG_PRINTF("CRC: found a pin offset.  Block at %d, %d with global clock mux pin at %d, %d\n",
                         block_input->get_x(), block_input->get_y(), pin.get_x(), pin.get_y());
    }
}

int FITCC_CLOCK_REGION_CHECKER_BODY::get_interface_region_of_iterm(const CDB_ATOM_ITERM* iterm,
                                                                   CANDIDATE candidate) const
{
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    // Without a locator the mode becomes NO_MODE and the method returns early, so the optional is
    // not dereferenced below while empty.
    const int mode = m_interface_locator ? CUT_HSSI_UTIL::get_mode(atom) : CUT_HSSI_UTIL::NO_MODE;
    if (mode == CUT_HSSI_UTIL::NO_MODE)
        return k_no_region;
    // Uses the same candidate as the rest of the test, so the interface is the one at the location
    // being tried.
    const FMAIN_LOCKED_CONSTRAINT site = get_locked_area(atom, candidate);
    if (!site.specifies_block())
        return k_no_region;

    DEV_LOCATION location(site.get_xmin(), site.get_ymin());
    // The device decides which coordinate carries the sub-location, so it is set by enum and not
    // by position.
    location[m_env->get_device()->get_third_coordinate_enum()] = site.get_sub_location();
    const auto [x, y] = m_interface_locator->get_input_interface(
        site.get_element(), mode, iterm->get_any_usage_as(), CUT_HSSI_UTIL::get_remapped_bus_index(iterm), location);
    // One missing coordinate is enough for no region. The visitor then keeps the region it already
    // had for the input.
    return x == k_no_interface || y == k_no_interface ? k_no_region : get_region_id_by_location(x, y);
}
