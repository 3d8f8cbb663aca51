/*
 * Translates between the periphery placer's questions and the fitter's own design, timing and
 * constraint objects. Most methods forward a single call, while the location-constraint class
 * converts in both directions. A fitter constraint becomes a region of one site or one box, and a
 * region from the placer becomes a fitter constraint whose source is the periphery placer. That
 * class also fills a map of previous placements during its construction, and its lookups only read
 * the map afterwards. Locking is split into a question, may_lock, and an action, lock; try_to_lock
 * runs them in that order.
 */
#include "fitter/fitcc/periphery/fitcc_pflow_callbacks.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/periphery/pcc_env.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/placement/fmain_clkbuf_fix_atom_netlist.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hut_util.h"

namespace {

// The level used when a constraint names an exact site. The lookup of a block passes the
// constraint's own element in its place.
constexpr int k_leaf_level = 0;

// Dereferences the device without a test, so the periphery environment and its device must exist
// before any location is looked up.
const FPP_DEVICE& fpp_device()
{
    return *PCC_ENV::get()->get_fpp_device();
}

// Nothing for a region constraint that constrains nothing.
std::optional<FMAIN_LOCATION_CONSTRAINT> to_fitter_constraint(const FPP_REGION_CONSTRAINT& c)
{
    // An empty result means that there is nothing to lock, which may_lock takes as permission and
    // lock takes as nothing to do.
    if (!c.is_constrained())
        return std::nullopt;
    FMAIN_LOCKED_CONSTRAINT locked;
    // A single site wins over boxes: the boxes are looked at only when there is no site.
    if (const FPP_LOCATION* block = c.location) {
        locked = {block->get_element_enum(), block->get_x(), block->get_y(), block->get_sub_location()};
    } else {
        // A locked constraint is built from one rectangle, so a region of several boxes cannot be
        // expressed and stops here. A box with corners (3, 5) and (7, 9) becomes {3, 5, 7, 9}.
        INTERNAL_ASSERT(c.bboxes.size() == 1);
        const FPP_BBOX& box = c.bboxes.front();
        locked = {box.x0, box.y0, box.x1, box.y1};
    }
    // may_lock and lock read this source back from the constraint, so the question and the action
    // are made under the same source.
    return FMAIN_LOCATION_CONSTRAINT(locked, CONSTRAINT_SOURCE_PERIPHERY_PLACER);
}

// A flip-flop counts as core only in the one mode tested here, whereas the other kinds count in
// every mode. A flip-flop in another mode can therefore have its placement reloaded.
bool belongs_to_the_core(const CDB_ATOM_NODE* atom)
{
    return (atom->is_ff() && atom->get_mode() == DEV_PHYS_IMPL_LAB_FF) || atom->is_lcell_comb() || atom->is_mac() ||
           atom->is_ram() || atom->is_lutram() || atom->is_jtag_ela();
}

// Null when the file is missing or cannot be read: there is then nothing to reload.
template <class READ>
auto read_periphery_database(const std::string& revision, const char* extension, READ read) -> decltype(read(revision))
{
    // Only a database exception is turned into null; any other exception passes on to the caller.
    // The return type is that of the reader, so the name file and the netlist file share this code
    // although their pointer types may differ.
    try {
        return read(gen_generate_pdb_filename(revision, DBM_TYPE_FPP) + extension);
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return nullptr;
    }
}

} // namespace

bool fitcc_reloads_periphery_placement()
{
    static const CFG_READ_ONCE<bool> s_reloads("reload_periphery_placement");
    return s_reloads;
}

CDB_ATOM_NODE* FITCC_PFLOW_NETLIST_UTILS_IMPL::get_atom(int atom_id) const
{
    return m_design->get_cdb_atom_node(atom_id);
}

std::string FITCC_PFLOW_NETLIST_UTILS_IMPL::get_atom_name(const CDB_ATOM_NODE* atom) const
{
    return m_design->get_atom_name(atom->get_id());
}

const HDB_INSTANCE_NAME* FITCC_PFLOW_NETLIST_UTILS_IMPL::get_instance_name(int atom_id) const
{
    return m_design->get_hdb_instance_name(atom_id);
}

int FITCC_PFLOW_NETLIST_UTILS_IMPL::get_unique_pin_id(const CDB_ATOM_OTERM* oterm) const
{
    return m_design->get_unique_pin_id(oterm);
}

void FITCC_PFLOW_NETLIST_UTILS_IMPL::dump_atom_netlist(const std::string& file_name) const
{
    m_design->dump_current_atom_netlist_to_atm_file(file_name);
}

std::uint64_t FITCC_PFLOW_NETLIST_UTILS_IMPL::get_cookie() const
{
    return m_design->get_cookie();
}

bool FITCC_PFLOW_NETLIST_UTILS_IMPL::insert_atom(CDB_ATOM_NODE* atom)
{
    return m_design->insert_atom(atom, true);
}

// Goes through the accessor that can also create the utility, so a first request may be the one
// that builds it.
TDC_UTILITY* FITCC_PFLOW_TIMING_IMPL::get_tdc_utility()
{
    return m_env->get_tdc_utility_or_create_if_necessary();
}

bool FITCC_PFLOW_TIMING_IMPL::tdc_reflects_atom_netlist() const
{
    return m_env->tdc_utility_reflects_atom_netlist_exactly();
}

// The netlist fixer is fetched once and kept, so FMAIN_ENV must already have one when this object
// is constructed.
FITCC_PFLOW_SIDECLK_NETLIST_FIXER_IMPL::FITCC_PFLOW_SIDECLK_NETLIST_FIXER_IMPL()
    : m_clkbuf_fix_atom_netlist(FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist())
{
    INTERNAL_ASSERT(m_clkbuf_fix_atom_netlist != 0);
}

bool FITCC_PFLOW_SIDECLK_NETLIST_FIXER_IMPL::needs_clock_buffer(const CDB_ATOM_OTERM* clock) const
{
    return m_clkbuf_fix_atom_netlist->needs_clock_buffer(clock);
}

CDB_ATOM_NODE* FITCC_PFLOW_SIDECLK_NETLIST_FIXER_IMPL::insert_clock_buffer(CDB_ATOM_OTERM* clock,
                                                                           const std::vector<CDB_ATOM_ITERM*>& loads,
                                                                           const FPP_BBOX& area)
{
    // The corners go over in the order x0, y0, x1, y1, the same as in to_fitter_constraint.
    return m_clkbuf_fix_atom_netlist->insert_clock_buffer(clock, loads, {area.x0, area.y0, area.x1, area.y1});
}

bool FITCC_PFLOW_SIDECLK_NETLIST_FIXER_IMPL::remove_clock_buffer(CDB_ATOM_NODE* buffer)
{
    return m_clkbuf_fix_atom_netlist->remove_clock_buffer(buffer);
}

// The design pointer is taken from the environment here and not asked for again, so the
// environment must have its design before this object is made.
FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL(FITCC_ENV* env)
    : m_env(env), m_design(env->get_design())
{
    // Both utilities are optional, and both load into the same map. With neither of them and no
    // reload, the map stays empty and has_previous_placement answers false.
    if (FITCC_INCREMENTAL_UTILITY* incremental = env->get_netlist_reuse_utility())
        incremental->load_gids_from_previous_compilation(&m_previous_gids);
    if (FITCC_CONSTRAINT_REUSE_MANAGER* reuse = env->get_constraint_reuse_manager())
        reuse->load_gids_from_previous_compilation(&m_previous_gids);
    // Comes last because it only fills gaps: a name that one of the utilities has loaded keeps its
    // location.
    if (fitcc_reloads_periphery_placement())
        reload_previous_placement();
}

void FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::reload_previous_placement()
{
    DEBUG_PRINTF("Reading in a previous periphery placement from database");
    const CMP_FACADE* facade = m_env->get_cmp();
    INTERNAL_ASSERT(facade);
    const std::string& revision = facade->get_output_base_name();
    const auto names = read_periphery_database(revision, ".hdb", HDB_CMP_ACTION_PT_INSTANCE::read_pdb);
    const auto entries = read_periphery_database(revision, ".cdb", CDB_DB_ENTRIES::load);
    if (!names)
        DEBUG_PRINTF("No CMP HDB for %s.fpp", revision.c_str());
    if (!entries)
        DEBUG_PRINTF("No CMP CDB for %s.fpp", revision.c_str());
    // The netlist is of use only together with its names, so both files are needed. When either is
    // missing the map stays as it was, and this is not an error.
    if (!names || !entries)
        return;

    const CDB_ATOM_NETLIST* loaded_netlist = entries->get_chip_db_entry()->get_atom_netlist();
    INTERNAL_ASSERT(loaded_netlist);
    // Stays in force until the end of the method, because the loop below asks the loaded atoms for
    // their names.
    const HDB_CAP_INST_SCOPE previous_names(names.get());
    // An atom without a site has no location to remember, one without a name has no key, and core
    // atoms are not the periphery placer's concern. try_emplace keeps an earlier entry: if a name
    // already maps to 120 and the database says 340, 120 stays.
    for (const CDB_ATOM_NODE* atom : loaded_netlist->nodes())
        if (atom->is_placed() && atom->get_instance_name() && !belongs_to_the_core(atom))
            m_previous_gids.try_emplace(atom->get_string_hpath(), atom->get_location_index());
}

// Tries the atom's hierarchical path, then the cell's own name, then its alternative name. The
// first name found in the map decides, even if a later one would match too. For a cell without an
// atom, the first two are the same name.
const FPP_LOCATION* FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::get_previous_location(const FPP_CELL& cell) const
{
    for (const std::string& name :
         {cell.atom ? cell.atom->get_string_hpath() : cell.name, cell.name, cell.get_alternative_name()})
        if (const auto previous = m_previous_gids.find(name); previous != m_previous_gids.end())
            return fpp_device().get_location(previous->second);
    return nullptr;
}

// With a negative atom id, or an id for which the design has no atom, the caller's constraint is
// left untouched. The overload for atoms resets it instead when the atom is null.
void FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::get_region_constraint(const FPP_CELL& cell,
                                                                  FPP_REGION_CONSTRAINT* constraint) const
{
    if (const CDB_ATOM_NODE* atom = cell.get_atom_id() >= 0 ? m_design->get_cdb_atom_node(cell.get_atom_id()) : nullptr)
        *constraint = make_region_constraint(atom, cell.symbol);
}

void FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::get_region_constraint(const CDB_ATOM_NODE* atom,
                                                                  FPP_REGION_CONSTRAINT* constraint) const
{
    *constraint = atom ? make_region_constraint(atom, FPP_NULL_SYMBOL) : FPP_REGION_CONSTRAINT();
}

// The result has one of three shapes: empty, one site, or exactly one box. to_fitter_constraint
// accepts each of them, so a region made here can be converted back.
FPP_REGION_CONSTRAINT FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::make_region_constraint(const CDB_ATOM_NODE* atom,
                                                                                    FPP_SYMBOL symbol) const
{
    const FMAIN_LOCATION_CONSTRAINT& constraint = m_design->get_atom_location_constraint(atom->get_id());
    const FMAIN_LOCKED_CONSTRAINT locked = constraint.get_locked_constraint();
    if (!locked.has_constraint())
        return {};

    FPP_REGION_CONSTRAINT region;
    region.description = constraint.get_descriptive_source_string();
    if (const HDB_SOURCE_FILE* file = HUT_UTIL::find_source_file(atom->get_instance_name()))
        region.message_location.emplace(file->get_name(), 0);
    // The user's option value is added in brackets: a description "X" with the value "V" reads "X
    // (V)".
    if (const HDB_LOCATION_OPTION* option = HDB_LOCATION_OPTION::get_option(atom->get_instance_name()))
        region.description += " (" + option->get_value() + ")";
    region.location = find_location(atom, locked, symbol);
    // The box is the fallback for a constraint that does not come down to one site. It covers the
    // whole locked extent, so no permitted position is lost.
    if (!region.location) {
        const FPP_BBOX bbox{locked.get_xmin(), locked.get_ymin(), locked.get_xmax(), locked.get_ymax()};
        INTERNAL_ASSERT(bbox);
        region.bboxes.push_back(bbox);
    }
    return region;
}

// The one site that the constraint means for this atom; null when it leaves a choice.
const FPP_LOCATION* FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::find_location(const CDB_ATOM_NODE* atom,
                                                                         const FMAIN_LOCKED_CONSTRAINT& locked,
                                                                         FPP_SYMBOL symbol) const
{
    const DDKN_PLACE_INFO* place_info = m_env->get_device()->get_place_info();
    // These coordinates serve both attempts below: first as an exact site, then as a block that
    // may hold a site of the wanted kind.
    const int x = locked.get_x(), y = locked.get_y(), sub_location = locked.get_sub_location();
    const FPP_LOCATION* location = nullptr;
    if (locked.is_specified_exactly())
        location = fpp_device().get_location(place_info->get_global_id(k_leaf_level, x, y, sub_location));

    // A site of another kind than the atom needs stands for the block that it names: a pin for its whole I/O.
    if (!location && locked.specifies_block() && symbol != FPP_NULL_SYMBOL) {
        const FPP_LOCATION* block =
            fpp_device().get_location(place_info->get_global_id(locked.get_element(), x, y, sub_location));
        // Only a block with exactly one site for the symbol settles the location. With none, or
        // with two or more, the result stays null and make_region_constraint falls back to the
        // box. A null symbol, as the overload for atoms passes, skips this attempt.
        if (const auto sites = block ? fpp_device().get_locations(symbol, block) : std::vector<const FPP_LOCATION*>();
            sites.size() == 1)
            location = sites.front();
    }
    // An atom that is already placed must sit on the site found: one at index 41 passes if the
    // site's id is 41 and stops here if it is 42. No site, or no placement yet, passes as well.
    INTERNAL_ASSERT_TEXT(!location || !atom->is_placed() || atom->get_location_index() == location->get_global_id(),
                         "existing_placement == atom_gid");
    return location;
}

// Membership of a region is kept in the floating part of the constraint, apart from the locked
// part that make_region_constraint reads. The result is a reference, so use it before the atom's
// constraint is replaced.
const FMAIN_FLOATING_CONSTRAINT& FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::get_membership(const CDB_ATOM_NODE* atom) const
{
    return m_design->get_atom_location_constraint(atom->get_id()).get_floating_constraint();
}

bool FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::is_in_tessel_region(const CDB_ATOM_NODE* atom) const
{
    return get_membership(atom).has_constraint();
}

bool FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::tessel_regions_exist() const
{
    return m_env->get_xacto_region_list() != nullptr;
}

bool FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::is_in_absolutely_locked_region(const CDB_ATOM_NODE* atom) const
{
    // The order of the tests matters: the first ensures that there is a region list to ask, and
    // the second that the atom has a region id to ask about.
    return tessel_regions_exist() && is_in_tessel_region(atom) &&
           m_env->get_xacto_region_list()->is_xr_absolutely_locked(get_membership(atom).get_tessel_id());
}

bool FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::remove_from_tessel_region(const CDB_ATOM_NODE* atom)
{
    // Works on a copy and puts it back whole, so that the rest of the atom's constraint survives
    // the removal of its region.
    FMAIN_LOCATION_CONSTRAINT constraint = m_design->get_atom_location_constraint(atom->get_id());
    constraint.clear_tlr_constraint();
    return m_design->replace_this_atoms_constraints_in_a_dangerous_manner(atom->get_id(), constraint);
}

std::string FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::get_tessel_location_text(const CDB_ATOM_NODE* atom) const
{
    return get_membership(atom).get_descriptive_location_string();
}

// More than a check: in a compile with secured regions it asks the utility to move the whole
// group, and returns that answer. Without the utility, or in any other compile, it returns true
// and does nothing.
bool FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::check_secured_group(const std::vector<CDB_ATOM_NODE*>& atoms)
{
    FITCC_FSDA_UTILITY* secured_regions = FITCC_FSDA_UTILITY::get_instance(false);
    return !secured_regions || !secured_regions->is_fsda_compile() ||
           secured_regions->move_io_group_to_secure_region(atoms, true, nullptr);
}

// Asks the design without adding anything; a region that constrains nothing is always allowed.
bool FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::may_lock(const CDB_ATOM_NODE* atom, const FPP_REGION_CONSTRAINT& c) const
{
    const auto constraint = to_fitter_constraint(c);
    return !constraint ||
           m_design->may_add_atom_location_constraint(atom->get_id(), &*constraint, constraint->get_source());
}

// Reports nothing back. A caller that has to know whether the lock is possible asks may_lock
// first, or uses try_to_lock.
void FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::lock(const CDB_ATOM_NODE* atom, const FPP_REGION_CONSTRAINT& c)
{
    if (const auto constraint = to_fitter_constraint(c))
        m_design->add_atom_location_constraint(atom->get_id(), &*constraint, constraint->get_source());
}

// A refusal leaves the atom's constraint as it was and prints a message. For a region that
// constrains nothing it returns true, although no lock is added.
bool FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL::try_to_lock(const CDB_ATOM_NODE* atom, const FPP_REGION_CONSTRAINT& c)
{
    if (!may_lock(atom, c)) {
        DEBUG_PRINTF("Warning: tried to lock atom %d to %s, but couldn't due to prior constraint (atom name: %s)",
                     atom->get_id(),
                     (c.location ? fpp_device().get_name(*c.location) : FPP_BBOX::describe(c.bboxes)).c_str(),
                     atom->get_string_hpath().c_str());
        return false;
    }
    lock(atom, c);
    return true;
}
