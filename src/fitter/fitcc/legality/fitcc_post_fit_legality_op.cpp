#include "fitter/fitcc/legality/fitcc_post_fit_legality_op.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_expand_to_block_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/legality/fitcc_re_netlist_validator.h"
#include "fitter/fitcc/placement/fitcc_working_placement.h"
#include "platform/base/debug_print.h"
#include "platform/base/earlier_check.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_locations.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/toolbox/cut_netlist_checks.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <future>
#include <span>
#include <vector>

namespace {

using RECT = FITCC_DEVICE::GRID_RECT;

constexpr const char* k_bounds_problem = "Problem in ::check_atom_is_within_region_bounds";
// How many columns or rows a structured-ASIC cell may lie outside its region.
constexpr int k_cell_tolerance = 20;
// Fewer atoms are checked sooner than a thread starts.
constexpr std::size_t k_least_atoms_beside = 8'192;

bool regions_have_no_tolerance()
{
    static const CFG_READ_ONCE<bool> s_no_tolerance("vpr_cl_region_no_tolerance");
    return s_no_tolerance;
}

RECT to_rect(const FMAIN_LOCKED_CONSTRAINT& area)
{
    return {area.get_xmin(), area.get_ymin(), area.get_xmax(), area.get_ymax()};
}

// Inverted by their distance when the two do not meet.
RECT intersect(const RECT& a, const RECT& b)
{
    return {std::max(a.xmin, b.xmin), std::max(a.ymin, b.ymin), std::min(a.xmax, b.xmax), std::min(a.ymax, b.ymax)};
}

bool overlaps(const RECT& a, const RECT& b, int tolerance)
{
    const RECT common = intersect(a, b);
    return common.xmax - common.xmin + tolerance >= 0 && common.ymax - common.ymin + tolerance >= 0;
}

bool encloses(const RECT& outer, const RECT& inner)
{
    return intersect(outer, inner) == inner;
}

void check_not_inverted(const RECT& rect)
{
    INTERNAL_ASSERT_TEXT(!rect.is_empty(), "*xmin <= *xmax && *ymin <= *ymax");
}

bool is_at(const FMAIN_LOCKED_CONSTRAINT& area, int x, int y, int z)
{
    return area.does_contain(x, y) && (area.is_region() || area.get_sub_location() == z);
}

// A cell of the library is as large as its record says, and stands on a block of one tile.
RECT get_cell_footprint(const RECT& block, const DEV_CL_INFO* cl_info, int cell_id)
{
    INTERNAL_ASSERT_TEXT(block.xmin == block.xmax && block.ymin == block.ymax, "x == xmax && y == ymax");
    INTERNAL_ASSERT(cl_info != 0);
    int x_extent = 0;
    int y_extent = 0;
    bool enum_valid = cl_info->get_record_value(cell_id, DEV_CL_FIELD_X_EXTENT, &x_extent);
    INTERNAL_ASSERT(enum_valid && x_extent > 0);
    enum_valid = cl_info->get_record_value(cell_id, DEV_CL_FIELD_Y_EXTENT, &y_extent);
    INTERNAL_ASSERT(enum_valid && y_extent > 0);
    return {block.xmin, block.ymin, block.xmin + x_extent - 1, block.ymin + y_extent - 1};
}

// The site blocks of the cells that atoms lie in, each cell's read from the device once for all of its atoms: a cell
// holds many atoms, and a search for each atom's block reads every block of the cell before it.
class SITE_BLOCKS {
public:
    explicit SITE_BLOCKS(const DDKN_PLACE_INFO& place_info)
        : m_place_info(place_info),
          m_cells(static_cast<std::size_t>(place_info.get_nx()) * static_cast<std::size_t>(place_info.get_ny()))
    {}

    // As the device's search of the site level: the first of the cell's blocks at the level, in the order of its
    // list, with that sub-location.
    DEV_GLOBAL_ID at(int x, int y, int sub_location)
    {
        if (!m_place_info.is_on_grid(x, y) || sub_location < 0)
            return m_place_info.get_global_id(FITCC_DEVICE::SITE_LEVEL, x, y, sub_location);
        CELL& cell = m_cells[static_cast<std::size_t>(x) * static_cast<std::size_t>(m_place_info.get_ny()) +
                             static_cast<std::size_t>(y)];
        if (!cell.is_read)
            read_cell(&cell, x, y);
        return static_cast<std::uint32_t>(sub_location) < cell.count ? m_gids[cell.first + sub_location]
                                                                     : DEV_ILLEGAL_GLOBAL_ID;
    }

private:
    // Its blocks by sub-location in m_gids, from `first`.
    struct CELL {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        bool is_read = false;
    };

    void read_cell(CELL* cell, int x, int y)
    {
        m_blocks.clear();
        int highest = -1;
        for (const DEV_GLOBAL_ID gid : m_place_info.get_blocks_at_coordinate(FITCC_DEVICE::SITE_LEVEL, x, y)) {
            const int sub_location = m_place_info.get_place_block(gid)->get_sub_location();
            m_blocks.push_back({gid, sub_location});
            highest = std::max(highest, sub_location);
        }
        const std::size_t first = m_gids.size();
        m_gids.resize(first + static_cast<std::size_t>(highest + 1), DEV_ILLEGAL_GLOBAL_ID);
        // A block without a sub-location is no site of one, and the first block of each sub-location is its site.
        for (const auto& [gid, sub_location] : m_blocks) {
            if (sub_location < 0)
                continue;
            if (DEV_GLOBAL_ID& slot = m_gids[first + static_cast<std::size_t>(sub_location)];
                slot == DEV_ILLEGAL_GLOBAL_ID)
                slot = gid;
        }
        *cell = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(highest + 1), true};
    }

    const DDKN_PLACE_INFO& m_place_info;
    std::vector<CELL> m_cells; // by cell, as the device numbers them
    std::vector<DEV_GLOBAL_ID> m_gids;
    struct BLOCK {
        DEV_GLOBAL_ID gid;
        int sub_location;
    };
    std::vector<BLOCK> m_blocks; // of the cell being read
};

[[noreturn]] void report_out_of_bounds(const std::string& atom, const RECT& at, const char* kind, const RECT& bounds)
{
    DEBUG_PRINTF("Atom %s can not be placed at (x = %d, y = %d, xmax = %d, ymax = %d).", atom.c_str(), at.xmin, at.ymin,
                 at.xmax, at.ymax);
    DEBUG_PRINTF("It is in a %s with bounds (xmin = %d, ymin = %d, xmax = %d, ymax = %d).", kind, bounds.xmin,
                 bounds.ymin, bounds.xmax, bounds.ymax);
    INTERNAL_ERROR(k_bounds_problem);
}

} // namespace

FITCC_POST_FIT_CHECKER::FITCC_POST_FIT_CHECKER(FITCC_ENV* env) : m_env(env)
{
    INTERNAL_ASSERT(m_env != 0);
    m_design = m_env->get_design();
    INTERNAL_ASSERT(m_env->get_device()->get_dev_device()->get_die_info() != 0);
}

void FITCC_POST_FIT_CHECKER::run_legality_checks() const
{
    check_placement();
    check_latches();
}

// Where the sites are checked in halves, the user constraints are checked beside them: neither changes what the other
// reads, the fit's locations and constraints and the device's blocks, and a fault of theirs is told only once the sites
// have passed. The atoms' locations are counted beside both, from the table made before them, and a fault of theirs is
// told only once that count has passed.
void FITCC_POST_FIT_CHECKER::check_placement() const
{
    const std::size_t atoms = static_cast<std::size_t>(m_env->get_atom_netlist()->size());
    if (!can_check_beside(atoms)) {
        check_all_atoms_placed(count_placed_atoms());
        if (cfg_is_on("fitcc_skip_post_fit_placement_validation"))
            return;
        check_placement_physically_possible(false);
        check_user_constraints_satisfied();
        return;
    }
    get_atom_locations();
    const bool skips_sites = cfg_is_on("fitcc_skip_post_fit_placement_validation");
    if (!skips_sites)
        prepare_checks_beside();
    const std::shared_future<PLACED_COUNT> placed = gen_start_beside([this] { return count_placed_atoms(); }).share();
    const auto check_placed = [this, placed] { check_all_atoms_placed(placed.get()); };
    if (!skips_sites) {
        const MSG_EARLIER_CHECK placed_first(check_placed);
        msg_run_checks_beside([this] { check_placement_physically_possible(true); },
                              [this] { check_user_constraints_satisfied(); });
    }
    check_placed();
}

void FITCC_POST_FIT_CHECKER::check_latches() const
{
    check_latches(cut_find_insane_latches(m_env->get_atom_netlist()));
}

void FITCC_POST_FIT_CHECKER::check_latches(const std::vector<std::string>& faults) const
{
    for (const std::string& fault : faults)
        msg_post_error(fault);
    INTERNAL_ASSERT_TEXT(faults.empty(), "Circuit has insane latches at the end of the fitter");
}

namespace {

// Where a debug line may be shown, the checks run one after the other, since their lines would come in another order.
// The routing's check asks the die about its elements' edges, and a die that still has elements to make makes them as
// it is asked, while the sites' checks read its elements: the routing is then checked before them, as the debug road
// does, which tells the same fault.
bool checks_routing_beside(const FITCC_ENV* env)
{
    return !msg_is_any_debug_enabled() && env->get_device()->get_dev_device()->get_die_info()->has_every_element_made();
}

} // namespace

void fitcc_check_final_fit(FITCC_ENV* env)
{
    if (!checks_routing_beside(env)) {
        fitcc_validate_re_netlist(env);
        FITCC_POST_FIT_CHECKER(env).run_legality_checks();
        return;
    }
    std::future<std::vector<std::string>> latch_faults;
    {
        // The routing's bin holds the time from its start to its answer, that of the sites' checks beside it.
        GEN_PROFILER profile(PALVOR_MODULE_TAG, "Validate RE Netlist");
        FITCC_RE_NETLIST_CHECK_BESIDE routing(env);
        const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
        if (static_cast<std::size_t>(netlist->size()) >= k_least_atoms_beside)
            latch_faults = gen_start_beside([netlist] { return cut_find_insane_latches(netlist); });
        {
            const MSG_EARLIER_CHECK routing_first([&routing] { routing.finish(); });
            FITCC_POST_FIT_CHECKER(env).check_placement();
        }
        routing.finish();
    }
    // Its errors are messages, which come after the routing's fault.
    if (latch_faults.valid())
        FITCC_POST_FIT_CHECKER(env).check_latches(latch_faults.get());
    else
        FITCC_POST_FIT_CHECKER(env).check_latches();
}

// The checks ask for every atom's location in turn, as the reports do after them.
const CDB_ATOM_LOCATIONS& FITCC_POST_FIT_CHECKER::get_atom_locations() const
{
    return cdb_get_atom_locations(*m_env->get_atom_netlist(), *m_env->get_device()->get_dev_device());
}

auto FITCC_POST_FIT_CHECKER::count_placed_atoms() const -> PLACED_COUNT
{
    const CDB_ATOM_LOCATIONS& locations = get_atom_locations();
    int num_atoms_found = 0;
    bool all_are_placed = true;
    // The design's atoms in the order of their ids, taken as its list of them gives them rather than each found again
    // by its id.
    for (const CDB_ATOM_NODE* atom : m_design->get_atoms_in_id_order()) {
        ++num_atoms_found;
        const DEV_LOCATION at = locations.get_location(*atom);
        if (!at.location_exists(DEV_LOCATION_X) || !at.location_exists(DEV_LOCATION_Y)) {
            DEBUG_PRINTF("Atom (%s) not placed.", m_design->get_atom_debug_name(atom->get_id()).c_str());
            all_are_placed = false;
        }
    }
    return {num_atoms_found, all_are_placed};
}

void FITCC_POST_FIT_CHECKER::check_all_atoms_placed(const PLACED_COUNT& placed) const
{
    INTERNAL_ASSERT(placed.num_atoms_found == m_env->get_design()->get_num_atoms());
    INTERNAL_ASSERT_TEXT(placed.all_are_placed,
                         "FITCC_POST_FIT_CHECKER::check_all_atoms_placed: All atoms not placed.");
}

void FITCC_POST_FIT_CHECKER::check_placement_physically_possible(bool in_halves) const
{
    const bool sites_may_be_shared = cfg_is_on("fitcc_post_fit_check_ignore_le_sub_location_constraints");
    const FITCC_WORKING_PLACEMENT placement =
        FITCC_WORKING_PLACEMENT::of_post_fitter_placement(m_env, CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING);
    const auto check_sites = [&](std::span<const CDB_ATOM_NODE* const> atoms) {
        SITE_BLOCKS site_blocks(*m_env->get_device()->get_place_info());
        for (const CDB_ATOM_NODE* atom : atoms) {
            int x, y, z;
            placement.get_loc_of_atom(atom->get_id(), &x, &y, &z);
            const int occupant = placement.get_atom_at_loc(x, y, z);
            if (!sites_may_be_shared && occupant != atom->get_id()) {
                DEBUG_PRINTF("Atom %d and atom %d were found in the same location.", atom->get_id(), occupant);
                INTERNAL_ERROR("Multiple atoms found at the same location.");
            }
            check_site(atom, site_blocks.at(x, y, z), x, y, z);
        }
    };
    std::vector<const CDB_ATOM_NODE*> atoms;
    atoms.reserve(static_cast<std::size_t>(m_env->get_atom_netlist()->size()));
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes())
        atoms.push_back(atom);
    if (!in_halves) {
        check_sites(atoms);
        return;
    }
    const std::size_t half = atoms.size() / 2;
    msg_run_checks_beside([&] { check_sites(std::span(atoms).first(half)); },
                          [&] { check_sites(std::span(atoms).subspan(half)); });
}

// The checks of a site read the placement, which is made, and ask the device only of blocks, which it answers by
// reading once it has made every element and block and indexed the blocks by cell. Debug lines come in the order of the
// atoms.
bool FITCC_POST_FIT_CHECKER::can_check_beside(std::size_t atoms) const
{
    return atoms >= k_least_atoms_beside && !msg_is_any_debug_enabled() &&
           m_env->get_device()->get_dev_device()->get_die_info()->has_every_element_made();
}

void FITCC_POST_FIT_CHECKER::prepare_checks_beside() const
{
    m_env->get_device()->get_place_info()->index_blocks_by_cell();
}

// The site's block is found once, among the blocks that cover its cell, for all three questions. A cell's
// sub-locations count up to the highest of its site blocks, so a site that has a block is below their count.
void FITCC_POST_FIT_CHECKER::check_site(const CDB_ATOM_NODE* atom, DEV_GLOBAL_ID gid, int x, int y, int z) const
{
    const FITCC_DEVICE* device = m_env->get_device();
    const int id = atom->get_id();
    const DDKN_PLACE_BLOCK* block = device->get_place_info()->get_place_block(gid);
    if (!block || block->get_element_enum() == DEV_ELEMENT_INVALID) {
        DEBUG_PRINTF("Atom %d was placed at (%d,%d,%d) which is disabled on the device", id, x, y, z);
        INTERNAL_ERROR("An atom was placed in a disabled location");
    }
    if (!device->can_atom_type_and_mode_be_placed_at_gid(atom->get_wysiwyg_type(), DEV_PHYS_IMPL_INVALID, gid)) {
        DEBUG_PRINTF("Atom %d has type %s, but was placed in a location that cannot support that type.", id,
                     m_design->get_atom_type_name_for_atom(id, false).c_str());
        INTERNAL_ERROR("An atom was placed in a location of wrong type.");
    }
    if (x < 0 || y < 0 || z < 0 || x >= device->get_nx() || y >= device->get_ny()) {
        DEBUG_PRINTF("Atom %d was found to be out of range.", id);
        INTERNAL_ERROR("An atom was found to be out of range.");
    }
}

void FITCC_POST_FIT_CHECKER::check_user_constraints_satisfied() const
{
    const bool logic_may_be_swapped = cfg_is_on("vpr_route_allow_alm_swapping_for_rel_lock");
    const CDB_ATOM_LOCATIONS& locations = get_atom_locations();
    int with_preferred = 0;
    int at_preferred = 0;
    const DEV_LOCATION_ENUM third_coordinate = m_env->get_device()->get_third_coordinate_enum();
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        const FMAIN_LOCATION_CONSTRAINT& constraint = m_design->get_atom_location_constraint(atom->get_id());
        // Most atoms have neither a preferred location nor an offset in a region, and their sites are not read.
        const auto site = [&] {
            const DEV_LOCATION at = locations.get_location(*atom);
            return std::array{at[DEV_LOCATION_X], at[DEV_LOCATION_Y], at[third_coordinate]};
        };

        if (const auto& preferred = constraint.get_preferred_location_constraint(); preferred.has_constraint()) {
            ++with_preferred;
            const auto [x, y, z] = site();
            at_preferred += is_at(preferred, x, y, z);
        }
        if (constraint.has_constraint())
            check_atom_is_within_region_bounds(constraint, atom);
        if (constraint.get_floating_constraint().has_relloc()) {
            const auto [x, y, z] = site();
            check_atom_has_correct_offset(constraint, x, y, z, atom->get_id(),
                                          logic_may_be_swapped && CUT_UTIL::is_logic_or_register(atom));
        }
    }
    if (!m_env->get_netlist_reuse_utility()->using_post_fit_netlists())
        check_child_region_placements_are_acceptable();
    DEBUG_PRINTF("%d atoms of %d at preferred location", at_preferred, with_preferred);
}

const DDKN_PLACE_BLOCK& FITCC_POST_FIT_CHECKER::get_top_level_block(const CDB_ATOM_NODE* atom) const
{
    const DDKN_PLACE_BLOCK* block = m_env->get_device()->get_place_info()->get_place_block(atom->get_location_index());
    if (!block) {
        DEBUG_PRINTF("Atom %s (%d) can not be placed at place block gid %u",
                     m_design->get_atom_debug_name(atom->get_id()).c_str(), atom->get_id(), atom->get_location_index());
        INTERNAL_ERROR(k_bounds_problem);
    }
    return *block->get_top_level_block();
}

void FITCC_POST_FIT_CHECKER::check_atom_is_within_region_bounds(const FMAIN_LOCATION_CONSTRAINT& constraint,
                                                                const CDB_ATOM_NODE* atom) const
{
    const DDKN_PLACE_BLOCK& block = get_top_level_block(atom);
    RECT footprint{block.get_x(), block.get_y(), block.get_x() + block.get_width() - 1,
                   block.get_y() + block.get_height() - 1};

    const RECT bounds = get_region_corners_for_location_constraint(atom, constraint).value_or(RECT{-1, -1, -1, -1});
    INTERNAL_ASSERT_TEXT(bounds.xmin != -1 && bounds.ymin != -1, "region_xmin != -1 && region_ymin != -1");
    INTERNAL_ASSERT_TEXT(bounds.xmax != -1 && bounds.ymax != -1, "region_xmax != -1 && region_ymax != -1");

    // Only an atom on the element of library cells may be one, and its cell is a search of its parameters, which a
    // recompile, whose every atom has a constraint, would make for every atom of the design.
    const bool is_on_cell_element = block.get_element_enum() == DEV_ELEMENT_CLE;
    const int cell_id = is_on_cell_element ? atom->get_or(CGA_INT_CELL_ID, DEV_ILLEGAL_CL_ID) : DEV_ILLEGAL_CL_ID;
    const bool is_library_cell = is_on_cell_element && cell_id != DEV_ILLEGAL_CL_ID;
    if (is_library_cell)
        footprint = get_cell_footprint(footprint, m_env->get_device()->get_dev_device()->get_cl_info(), cell_id);
    const bool is_strict = is_library_cell && regions_have_no_tolerance();

    if (!overlaps(footprint, bounds, is_library_cell && !is_strict ? k_cell_tolerance : 0))
        report_out_of_bounds(m_design->get_atom_debug_name(atom->get_id()), footprint, "region",
                             to_rect(constraint.get_locked_constraint()));
    const std::optional<RECT> region =
        is_strict ? get_region_corners_for_tlr_constraint(atom, constraint) : std::nullopt;
    if (region && !encloses(*region, footprint))
        report_out_of_bounds(m_design->get_atom_debug_name(atom->get_id()), footprint, "Tessel region", *region);
}

std::optional<RECT>
FITCC_POST_FIT_CHECKER::get_region_corners_for_location_constraint(const CDB_ATOM_NODE* atom,
                                                                   const FMAIN_LOCATION_CONSTRAINT& constraint) const
{
    std::optional<RECT> corners = get_region_corners_for_tlr_constraint(atom, constraint);
    if (const auto& hard = constraint.get_locked_for_set(FMAIN_LOCATION_CONSTRAINT::HARD_SET); hard.has_constraint())
        corners = corners ? intersect(*corners, to_rect(hard)) : to_rect(hard);

    if (!corners)
        DEBUG_PRINTF("FITCC_POST_FIT_CHECKER::get_region_corners_for_location_constraint - the location constraint "
                     "assigned has no actual constraints.");
    else if (regions_have_no_tolerance())
        check_not_inverted(*corners);
    return corners;
}

std::optional<RECT>
FITCC_POST_FIT_CHECKER::get_region_corners_for_tlr_constraint(const CDB_ATOM_NODE* atom,
                                                              const FMAIN_LOCATION_CONSTRAINT& constraint) const
{
    const FMAIN_FLOATING_CONSTRAINT& floating = constraint.get_floating_constraint();
    if (!floating.has_constraint())
        return std::nullopt;
    const FITCC_DEVICE* device = m_env->get_device();
    const int id = get_nearest_hard_region(floating.get_tessel_id());
    if (id == FMAIN_XACTO_OPEN)
        return RECT{0, 0, device->get_nx(), device->get_ny()};

    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    const int x = regions->get_postplace_origin_x(id);
    const int y = regions->get_postplace_origin_y(id);
    RECT corners{x, y, x + regions->get_postplace_width(id) - 1, y + regions->get_postplace_height(id) - 1};
    if (id == floating.get_tessel_id() && floating.has_relloc()) {
        corners.xmin = corners.xmax = x + floating.get_x_offset();
        corners.ymin = corners.ymax = y + floating.get_y_offset();
    }

    const FITCC_EXPAND_TO_BLOCK_UTIL* expander = atom->is_mac_out() || atom->is_mac_mult()
                                                     ? device->get_mac_expander_util()
                                                 : atom->is_pin() ? device->get_io_expander_util()
                                                                  : nullptr;
    if (!expander || x < 0 || y < 0)
        return corners;
    FMAIN_LOCKED_CONSTRAINT area(corners.xmin, corners.ymin, corners.xmax, corners.ymax);
    expander->expand(&area, &area);
    return to_rect(area);
}

int FITCC_POST_FIT_CHECKER::get_nearest_hard_region(int region_id) const
{
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    while (region_id != FMAIN_XACTO_OPEN && regions->is_soft(region_id))
        region_id = regions->get_parent_id(region_id);
    return region_id;
}

void FITCC_POST_FIT_CHECKER::check_atom_has_correct_offset(const FMAIN_LOCATION_CONSTRAINT& constraint, int x, int y,
                                                           int z, int atom_id, bool allow_swap) const
{
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    const FMAIN_FLOATING_CONSTRAINT& atom_floating_loc = constraint.get_floating_constraint();
    INTERNAL_ASSERT(atom_floating_loc.has_relloc());
    const int atom_tlr_id = atom_floating_loc.get_tessel_id();
    INTERNAL_ASSERT(atom_tlr_id != -1);
    if (regions->is_soft(atom_tlr_id))
        return;

    // The offset may lead to the atom's own cell or to the origin of the block around it.
    FMAIN_LOCKED_CONSTRAINT block(x, y, z);
    if (block.is_specified_exactly())
        m_env->get_device()->demote_subloc_to_composite(&block, &block);
    const int origin_x = regions->get_postplace_origin_x(atom_tlr_id);
    const int origin_y = regions->get_postplace_origin_y(atom_tlr_id);
    const int wanted_x = origin_x + atom_floating_loc.get_x_offset();
    const int wanted_y = origin_y + atom_floating_loc.get_y_offset();
    const int wanted_z = atom_floating_loc.get_sub_location();
    const bool is_on_site = allow_swap || z == FMAIN_LOCKED_CONSTRAINT::NO_SUB_LOCATION ||
                            wanted_z == FMAIN_FLOATING_CONSTRAINT::NO_SUB_LOCATION || z == wanted_z;
    if (is_on_site && (x == wanted_x || block.get_xmin() == wanted_x) &&
        (y == wanted_y || block.get_ymin() == wanted_y))
        return;

    DEBUG_PRINTF("Atom %s cannot be placed at (%d, %d, %d) (after demotion: (%d, %d))",
                 m_design->get_atom_debug_name(atom_id).c_str(), x, y, z, block.get_xmin(), block.get_ymin());
    DEBUG_PRINTF("This violates its Tessel origin offset of dx = %d, dy = %d, sub = %d",
                 atom_floating_loc.get_x_offset(), atom_floating_loc.get_y_offset(), wanted_z);
    DEBUG_PRINTF("It's region is %s with origin (%d, %d)", regions->get_name(atom_tlr_id).c_str(), origin_x, origin_y);
    INTERNAL_ERROR("Problem in ::check_atom_has_correct_offset");
}

void FITCC_POST_FIT_CHECKER::check_child_region_placements_are_acceptable() const
{
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    for (int id = 0; id < regions->get_num_xacto_regions(); ++id) {
        // Region 0 is the whole device.
        const int parent_id = get_nearest_hard_region(regions->get_parent_id(id));
        const std::optional<RECT> child = parent_id > 0 ? get_region_corners_for_region(id) : std::nullopt;
        if (!child)
            continue;
        INTERNAL_ASSERT_TEXT(child->xmin != -1 && child->ymin != -1 && child->xmax != -1 && child->ymax != -1,
                             "c_xmin != -1 && c_ymin != -1 && c_xmax != -1 && c_ymax != -1");
        const std::optional<RECT> parent = get_region_corners_for_region(parent_id);
        INTERNAL_ASSERT_TEXT(parent, "p_xmin != -1 && p_ymin != -1 && p_xmax != -1 && p_ymax != -1");
        if (encloses(*parent, *child))
            continue;

        DEBUG_PRINTF("Xacto region %s is not placed inside of it's parent region - %s.", regions->get_name(id).c_str(),
                     regions->get_name(parent_id).c_str());
        DEBUG_PRINTF(
            "The child region has corners (%d,%d), (%d,%d) and the parent region has corners (%d,%d), (%d,%d).",
            child->xmin, child->ymin, child->xmax, child->ymax, parent->xmin, parent->ymin, parent->xmax, parent->ymax);
        INTERNAL_ERROR("Problem in ::check_child_region_placements_are_acceptable");
    }
}

std::optional<RECT> FITCC_POST_FIT_CHECKER::get_region_corners_for_region(int xr_id) const
{
    const FMAIN_XACTO_REGION_LIST* xacto_region_list = m_env->get_xacto_region_list();
    INTERNAL_ASSERT(xr_id >= 0 && xr_id <= xacto_region_list->get_num_xacto_regions());
    const int x = xacto_region_list->get_postplace_origin_x(xr_id);
    const int y = xacto_region_list->get_postplace_origin_y(xr_id);
    if (x < 0 || y < 0)
        return std::nullopt;
    const RECT corners{x, y, x + xacto_region_list->get_postplace_width(xr_id) - 1,
                       y + xacto_region_list->get_postplace_height(xr_id) - 1};
    check_not_inverted(corners);
    return corners;
}
