#include "fitter/fitcc/placement/fitcc_working_placement.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_locations.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>
#include <optional>
#include <utility>

FITCC_WORKING_PLACEMENT::FITCC_WORKING_PLACEMENT(FITCC_ENV* env, FMAIN_CONSTRAINT_SOURCE source)
    : FITCC_WORKING_PLACEMENT(env, source, NO_ATOMS)
{
    const bool logic_may_be_swapped = locked_logic_may_be_swapped();
    for (const CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes())
        if (const std::optional<FMAIN_LOCKED_CONSTRAINT> site = lock_of(*atom, logic_may_be_swapped))
            place_at_lock(*atom, *site);
}

FITCC_WORKING_PLACEMENT::FITCC_WORKING_PLACEMENT(FITCC_ENV* env, FMAIN_CONSTRAINT_SOURCE source, NO_ATOMS_TAG)
    : m_atom_at_location(env->get_device()->get_nx(), env->get_device()->get_ny()), m_nx(env->get_device()->get_nx()),
      m_ny(env->get_device()->get_ny()), m_source(source), m_env(env)
{
    // Each atom takes one site once the fit is loaded.
    m_atom_locations.reserve(static_cast<std::size_t>(env->get_atom_netlist()->size()));
}

// A placement that starts from the locks and then loads the fit moves every atom on a site of its own to its fitted
// site at once, and the site that its lock gave it is then left as it was before: such a lock is taken only where it
// changes what the load finds, on a site that another lock has given already, which a composite block's atom may hold
// until the load comes to it.
FITCC_WORKING_PLACEMENT FITCC_WORKING_PLACEMENT::of_post_fitter_placement(FITCC_ENV* env,
                                                                          FMAIN_CONSTRAINT_SOURCE source)
{
    FITCC_WORKING_PLACEMENT placement(env, source, NO_ATOMS);
    const FITTED_ATOMS fitted = placement.sort_fitted_atoms();
    const bool logic_may_be_swapped = locked_logic_may_be_swapped();
    // The first lock taken is that of an atom in a composite block, where there is one.
    if (!fitted.in_composite_blocks.empty()) {
        std::vector<bool> in_composite_block(static_cast<std::size_t>(env->get_design()->get_max_atom_id()) + 1);
        for (const CDB_ATOM_NODE* atom : fitted.in_composite_blocks)
            in_composite_block[static_cast<std::size_t>(atom->get_id())] = true;
        for (const CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes()) {
            const std::optional<FMAIN_LOCKED_CONSTRAINT> site = placement.lock_of(*atom, logic_may_be_swapped);
            if (site && (in_composite_block[static_cast<std::size_t>(atom->get_id())] ||
                         placement.get_atom_at_loc(site->get_x(), site->get_y(), site->get_sub_location()) != NO_ATOM))
                placement.place_at_lock(*atom, *site);
        }
    }
    placement.place_fitted_atoms(fitted);
    return placement;
}

bool FITCC_WORKING_PLACEMENT::locked_logic_may_be_swapped()
{
    return cfg_is_on("vpr_route_allow_alm_swapping_for_hard_lock");
}

std::optional<FMAIN_LOCKED_CONSTRAINT> FITCC_WORKING_PLACEMENT::lock_of(const CDB_ATOM_NODE& atom,
                                                                        bool logic_may_be_swapped) const
{
    FMAIN_LOCKED_CONSTRAINT site =
        m_env->get_design()->get_atom_location_constraint(atom.get_id()).get_locked_constraint();
    if (!site.is_specified_exactly() || (logic_may_be_swapped && CUT_UTIL::is_logic_or_register(&atom)))
        return std::nullopt;
    return site;
}

// A site that the device accepts lies on the grid, so the atom takes it without asking the device again.
void FITCC_WORKING_PLACEMENT::place_at_lock(const CDB_ATOM_NODE& atom, const FMAIN_LOCKED_CONSTRAINT& site)
{
    if (!accepts(&atom, site.get_x(), site.get_y(), site.get_sub_location()))
        return;
    check_atom_id(atom.get_id());
    take_site(site.get_x(), site.get_y(), site.get_sub_location(), atom.get_id());
    m_atom_locations[atom.get_id()].is_constrained = true;
}

namespace {

// Most cells of a die hold a few sites, a cell of logic a few tens.
constexpr std::size_t k_first_sites_of_a_cell = 8;

} // namespace

FITCC_WORKING_PLACEMENT::SITE_TABLE::SITE_TABLE(int nx, int ny)
    : m_cells(static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0))), m_nx(nx), m_ny(ny)
{}

auto FITCC_WORKING_PLACEMENT::SITE_TABLE::cell_of(const LOCATION& location) const -> const std::vector<int>*
{
    if (location.x < 0 || location.x >= m_nx || location.y < 0 || location.y >= m_ny)
        return nullptr;
    return &m_cells[static_cast<std::size_t>(location.x) * static_cast<std::size_t>(m_ny) +
                    static_cast<std::size_t>(location.y)];
}

const int* FITCC_WORKING_PLACEMENT::SITE_TABLE::find(const LOCATION& location) const
{
    const std::vector<int>* cell = cell_of(location);
    if (!cell)
        return nullptr;
    if (location.sub_location < 0) {
        const auto site = std::ranges::find(m_without_sub_location, location, &std::pair<LOCATION, int>::first);
        return site == m_without_sub_location.end() ? nullptr : &site->second;
    }
    const auto sub_location = static_cast<std::size_t>(location.sub_location);
    return sub_location < cell->size() && (*cell)[sub_location] != k_never_held ? &(*cell)[sub_location] : nullptr;
}

int* FITCC_WORKING_PLACEMENT::SITE_TABLE::find(const LOCATION& location)
{
    return const_cast<int*>(std::as_const(*this).find(location));
}

int& FITCC_WORKING_PLACEMENT::SITE_TABLE::operator[](const LOCATION& location)
{
    if (int* atom_id = find(location))
        return *atom_id;
    // Only a checked place takes a site.
    auto* cell = const_cast<std::vector<int>*>(cell_of(location));
    INTERNAL_ASSERT(cell != nullptr);
    if (location.sub_location < 0)
        return m_without_sub_location.emplace_back(location, NO_ATOM).second;
    const auto sub_location = static_cast<std::size_t>(location.sub_location);
    // A cell's sites mostly come in the order of their sub-locations, so its room grows by more than one.
    if (sub_location >= cell->size())
        cell->resize(std::max({sub_location + 1, 2 * cell->size(), k_first_sites_of_a_cell}), k_never_held);
    return (*cell)[sub_location] = NO_ATOM;
}

FITCC_WORKING_PLACEMENT::LOCATION FITCC_WORKING_PLACEMENT::make_location(int x, int y, int sub_location)
{
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(sub_location)};
}

void FITCC_WORKING_PLACEMENT::check_atom_id(int atom_id) const
{
    INTERNAL_ASSERT(atom_id >= 0 && atom_id <= m_env->get_design()->get_max_atom_id());
}

void FITCC_WORKING_PLACEMENT::check_coordinates(int x, int y) const
{
    INTERNAL_ASSERT(x >= 0 && x < m_nx);
    INTERNAL_ASSERT(y >= 0 && y < m_ny);
}

bool FITCC_WORKING_PLACEMENT::accepts(const CDB_ATOM_NODE* atom, int x, int y, int sub_location) const
{
    return m_env->get_device()->can_atom_type_and_mode_be_placed_at_location(atom->get_wysiwyg_type(),
                                                                             DEV_PHYS_IMPL_INVALID, x, y, sub_location);
}

void FITCC_WORKING_PLACEMENT::place_atom_at_loc(int x, int y, int sub_location, int atom_id)
{
    check_coordinates(x, y);
    check_atom_id(atom_id);
    const CDB_ATOM_NODE* atom = m_env->get_design()->get_cdb_atom_node(atom_id);
    INTERNAL_ASSERT(atom != 0);
    INTERNAL_ASSERT_TEXT(accepts(atom, x, y, sub_location),
                         "FITCC_WORKING_PLACEMENT: Attempt to place atom at incompatible location");
    take_site(x, y, sub_location, atom_id);
}

void FITCC_WORKING_PLACEMENT::place_atom_at_site(const CDB_ATOM_NODE& atom, std::optional<DEV_ELEMENT_ENUM> site, int x,
                                                 int y, int sub_location)
{
    check_coordinates(x, y);
    check_atom_id(atom.get_id());
    // What FITCC_DEVICE::can_atom_type_be_placed_at_gid answers of the site's block.
    INTERNAL_ASSERT_TEXT(
        site && m_env->get_device()->is_atom_type_compatible_with_element_enum(atom.get_wysiwyg_type(), *site),
        "FITCC_WORKING_PLACEMENT: Attempt to place atom at incompatible location");
    take_site(x, y, sub_location, atom.get_id());
}

// The atom's entry is found once, for the site that it leaves and the one that it takes.
void FITCC_WORKING_PLACEMENT::take_site(int x, int y, int sub_location, int atom_id)
{
    check_atom_id(atom_id);
    ATOM_LOCATION& entry = m_atom_locations[atom_id];
    leave_site(std::exchange(entry, {}).location, atom_id);
    entry.location = make_location(x, y, sub_location);
    m_atom_at_location[entry.location] = atom_id;
}

void FITCC_WORKING_PLACEMENT::remove_atom_from_loc(int x, int y, int sub_location)
{
    check_coordinates(x, y);
    if (const int atom_id = get_atom_at_loc(x, y, sub_location); atom_id != NO_ATOM)
        remove_atom_from_loc(atom_id);
}

void FITCC_WORKING_PLACEMENT::remove_atom_from_loc(int atom_id)
{
    check_atom_id(atom_id);
    leave_site(std::exchange(m_atom_locations[atom_id], {}).location, atom_id);
}

// Another atom may have taken the site since: the entry is cleared only while it still names this atom, as clearing
// it always would lose that atom's site.
void FITCC_WORKING_PLACEMENT::leave_site(const LOCATION& at, int atom_id)
{
    if (int* occupant = m_atom_at_location.find(at); occupant && *occupant == atom_id)
        *occupant = NO_ATOM;
}

void FITCC_WORKING_PLACEMENT::get_loc_of_atom(int atom_id, int* x, int* y, int* sub_location) const
{
    check_atom_id(atom_id);
    const LOCATION location = m_atom_locations.at(atom_id).location;
    *x = location.x;
    *y = location.y;
    *sub_location = location.sub_location;
}

int FITCC_WORKING_PLACEMENT::get_atom_at_loc(int x, int y, int sub_location) const
{
    const int* occupant = m_atom_at_location.find(make_location(x, y, sub_location));
    return occupant ? *occupant : NO_ATOM;
}

bool FITCC_WORKING_PLACEMENT::is_atom_constrained(int atom_id) const
{
    check_atom_id(atom_id);
    return m_atom_locations.at(atom_id).is_constrained;
}

bool FITCC_WORKING_PLACEMENT::is_location_constrained(int x, int y, int sub_location) const
{
    check_coordinates(x, y);
    const int atom_id = get_atom_at_loc(x, y, sub_location);
    return atom_id != NO_ATOM && is_atom_constrained(atom_id);
}

void FITCC_WORKING_PLACEMENT::load_post_fitter_placement()
{
    place_fitted_atoms(sort_fitted_atoms());
}

auto FITCC_WORKING_PLACEMENT::sort_fitted_atoms() const -> FITTED_ATOMS
{
    const FITCC_DEVICE* device = m_env->get_device();
    const DEV_BASIC_INFO* basic_info = device->get_dev_device()->get_basic_info();
    const CDB_ATOM_NETLIST& netlist = *m_env->get_atom_netlist();
    const CDB_ATOM_LOCATIONS& locations = cdb_get_atom_locations(netlist, *device->get_dev_device());
    // Few kinds of element hold atoms: each kind's description is asked once.
    enum KIND : std::uint8_t { NOT_ASKED, OWN_SITES, COMPOSITE };
    std::vector<KIND> kind_of(DEV_ELEMENT_MAX, NOT_ASKED);
    const auto is_composite = [&](DEV_ELEMENT_ENUM element) {
        KIND unknown = NOT_ASKED;
        KIND& kind = element >= 0 && element < DEV_ELEMENT_MAX ? kind_of[element] : unknown;
        if (kind == NOT_ASKED) {
            const DEV_ELEMENT_DESC* element_desc = basic_info->get_element_by_enum(element);
            INTERNAL_ASSERT(element_desc != 0);
            kind = element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE) ? COMPOSITE : OWN_SITES;
        }
        return kind == COMPOSITE;
    };
    FITTED_ATOMS fitted;
    fitted.on_own_sites.reserve(static_cast<std::size_t>(netlist.size()));
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        (is_composite(locations.get_element_enum(*atom)) ? fitted.in_composite_blocks : fitted.on_own_sites)
            .push_back(atom);
    return fitted;
}

// The atoms with a site of their own go first, so that the others find what is really free.
void FITCC_WORKING_PLACEMENT::place_fitted_atoms(const FITTED_ATOMS& fitted)
{
    const FITCC_DEVICE* device = m_env->get_device();
    const CDB_ATOM_LOCATIONS& locations = cdb_get_atom_locations(*m_env->get_atom_netlist(), *device->get_dev_device());
    for (const CDB_ATOM_NODE* atom : fitted.on_own_sites) {
        const DEV_LOCATION at = locations.get_location(*atom);
        place_atom_at_site(*atom, locations.get_block_element_enum(*atom), at[DEV_LOCATION_X], at[DEV_LOCATION_Y],
                           at[device->get_third_coordinate_enum()]);
    }
    for (const CDB_ATOM_NODE* atom : fitted.in_composite_blocks) {
        const DEV_LOCATION at = locations.get_location(*atom);
        place_atom_in_composite_block(at[DEV_LOCATION_X], at[DEV_LOCATION_Y], atom->get_id());
    }
}

void FITCC_WORKING_PLACEMENT::place_atom_in_composite_block(int x, int y, int atom_id)
{
    const FITCC_DEVICE* device = m_env->get_device();
    remove_atom_from_loc(atom_id); // a site to which it is locked must not count as taken
    for (int site = 0; site < device->get_num_sub_locations(x, y); ++site) {
        if (device->get_legal_atom_type(x, y, site) != CDB_MAXIMUM_WYSIWYG_TYPE_ENUM &&
            get_atom_at_loc(x, y, site) == NO_ATOM) {
            place_atom_at_loc(x, y, site, atom_id);
            return;
        }
    }
    INTERNAL_ERROR("No valid sub_location for atom assigned to composite block was found.");
}

void FITCC_WORKING_PLACEMENT::apply_constraints_to_placed_atoms(FMAIN_CONSTRAINT_SOURCE source) const
{
    if (source != m_source) {
        DEBUG_PRINTF("WARNING: FITCC_WORKING_PLACEMENT is applying constraints to atoms");
        DEBUG_PRINTF("         with a different source than was used to read-in those");
        DEBUG_PRINTF("         constraints.  It is quite possible that this is a");
        DEBUG_PRINTF("         subtle bug");
    }
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        check_atom_id(atom->get_id());
        const auto [at, is_constrained] = m_atom_locations.at(atom->get_id());
        if (is_constrained || at.x == -1 || at.y == -1 || at.sub_location == -1)
            continue;
        const FMAIN_LOCATION_CONSTRAINT lock(FMAIN_LOCKED_CONSTRAINT(at.x, at.y, at.sub_location), source);
        m_env->get_design()->add_atom_location_constraint(atom->get_id(), &lock, source);
    }
}
