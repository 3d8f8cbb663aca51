// The working operations of the empty-partition flow: the cache of post-fit locations, the hide set with the
// temporary placement that deciding it needs, and the hiding and showing of the locked atoms around each placement
// attempt.
#include "fitter/fitcc/incremental/fitcc_empty_utility_impl.h"

#include "db/ztk/ztk_empty_util.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/env/fitcc_family_expert.h"
#include "fitter/fitcc/env/fitcc_netlist_utils.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/legality/fitcc_re_netlist_validator.h"
#include "fitter/fitcc/lut_ram/fitcc_lut_ram_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_location.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_clkbuf_fix_atom_netlist.h"
#include "platform/placement/fmain_env.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>

namespace {

// Marks an atom without a location. The static assertion in the GID_MAP constructor ties it to the
// map's own empty value, so the two must change together.
constexpr unsigned k_no_gid = 0xFFFFFFFFu;
// The boundary-port manager learns of each atom that hiding adds, as an atom of the top partition.
constexpr int k_partition_of_added_atoms = BPM_TOP_PARTITION;

FITCC_ENV* current_env()
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT(env);
    return env;
}

CDB_ATOM_NETLIST* current_netlist()
{
    CDB_ATOM_NETLIST* netlist = current_env()->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    return netlist;
}

FITCC_DESIGN* current_design()
{
    FITCC_DESIGN* design = current_env()->get_design();
    INTERNAL_ASSERT_TEXT(design, "d");
    return design;
}

const FMAIN_LOCKED_CONSTRAINT& soft_lock_of(const FMAIN_LOCATION_CONSTRAINT& constraint)
{
    return constraint.get_locked_for_set(FMAIN_LOCATION_CONSTRAINT::SOFT_SET);
}

// The timing utility that the determination and the hiding need; obtaining it may rebuild the timing netlist.
FITCC_TDC_UTILITY* obtain_timing(bool after_netlist_change)
{
    // The one flag fills the last two parameters: callers pass true after atoms were added to or
    // removed from the netlist, and false when only the placement moved.
    return current_env()->get_tdc_utility_or_create_if_necessary(MUST_REFLECT_NETLIST, TAPI_INVOKE_POST_SYNTHESIS,
                                                                 DAT_ALL_MODELS, false, false, after_netlist_change,
                                                                 after_netlist_change);
}

} // namespace

void FITCC_EMPTY_UTIL_IMPL::dump_netlist(const char* file_name) const
{
    fitcc_dump_atom_netlist_to_txt_file(current_env()->get_cmp(), file_name);
}

void FITCC_EMPTY_UTIL_IMPL::dump_constraints(const char* file_name) const
{
    current_design()->dump_user_location_constraints(file_name);
}

// ---- The cache and the queries.

bool FITCC_EMPTY_UTIL_IMPL::cache_postfit_gids()
{
    const GEN_PROFILER profiler("FITCC", "cache_postfit_gids");
    // Without a boundary-port manager no map is made, yet the call succeeds. determine_hide_set
    // later sees the missing map and leaves the flow idle.
    if (!current_env()->get_boundary_port_manager())
        return true;
    // The locations may be cached once per object. The call must come while the atoms still carry
    // their post-fit locations, since the map copies what they hold at that moment.
    INTERNAL_ASSERT_TEXT(m_gid_map == nullptr, "m_gid_map == NULL");
    m_gid_map = std::make_unique<GID_MAP>(*current_netlist());
    DEBUG_PRINTF("FITCC_EMPTY_UTIL: cached %d post-fit locations", static_cast<int>(m_gid_map->size()));
    return true;
}

// Builds a table indexed directly by atom id, in two passes: the first finds the largest id, the
// second fills in the locations. Ids 0, 3 and 7 give eight entries, of which the unused ones stay
// k_none. An empty netlist leaves last_id at -1 and so gives a table of size 0.
FITCC_EMPTY_UTIL_IMPL::GID_MAP::GID_MAP(const CDB_ATOM_NETLIST& netlist)
{
    static_assert(k_none == k_no_gid);
    int last_id = -1;
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        last_id = std::max(last_id, atom->get_id());
    m_gids.assign(static_cast<std::size_t>(last_id + 1), k_none);
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (atom->get_location_index() == k_no_gid)
            continue;
        m_gids[static_cast<std::size_t>(atom->get_id())] = atom->get_location_index();
        // Counts only atoms that have a location, so the reported size can be smaller than the
        // table.
        ++m_count;
    }
}

// The output pointer may be null when only the answer matters. It is written only on success, so
// on false the caller's value is unchanged.
bool FITCC_EMPTY_UTIL_IMPL::has_cached_postfit_gid(const CDB_ATOM_NODE* atom, unsigned* gid) const
{
    INTERNAL_ASSERT_TEXT(atom, "n");
    if (!m_gid_map)
        return false;
    const unsigned* found = m_gid_map->find(static_cast<unsigned>(atom->get_id()));
    if (!found)
        return false;
    if (gid)
        *gid = *found;
    return true;
}

// Answers from the stored ids, so it is false for every atom before determine_hide_set has
// accepted a set and again after show_locked_nodes has dropped it.
bool FITCC_EMPTY_UTIL_IMPL::is_empty_node(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT_TEXT(atom, "n");
    if (!m_enabled || !m_hide_set_determined || !m_hide_set)
        return false;
    return m_hide_set->contains(static_cast<unsigned>(atom->get_id()));
}

// ---- The temporary placement.

bool FITCC_EMPTY_UTIL_IMPL::place_locked_atoms()
{
    FITCC_ENV* env = current_env();
    const FITCC_DEVICE* device = env->get_device();
    INTERNAL_ASSERT_TEXT(device, "v");
    const FITCC_DESIGN* design = current_design();
    bool placed = false;
    for (const CDB_ATOM_NODE* atom : current_netlist()->nodes()) {
        // Atoms that already have a location keep it, including those that
        // restore_cached_postfit_locations has just placed. That is why the cached locations go
        // first.
        if (atom->get_location_index() != k_no_gid)
            continue;
        const FMAIN_LOCKED_CONSTRAINT& lock = soft_lock_of(design->get_atom_location_constraint(atom->get_id()));
        // A lock to a region names no single sub-location, so such an atom stays unplaced.
        if (!lock.has_constraint() || !lock.is_specified_exactly())
            continue;
        device->place_atom_at_sub_location(lock.get_x(), lock.get_y(), lock.get_sub_location(), atom->get_id());
        placed = true;
    }
    return placed;
}

// Gives unplaced atoms their cached location back, but only where the current soft constraint
// still stems from the previous fit. If a constraint has another source, the cached location may
// contradict it, so the atom is passed over.
bool FITCC_EMPTY_UTIL_IMPL::restore_cached_postfit_locations()
{
    INTERNAL_ASSERT_TEXT(current_env()->get_device(), "v");
    const FITCC_DESIGN* design = current_design();
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(dev_device, "dev_device");
    const DEV_DIE_INFO* die_info = dev_device->get_die_info();
    INTERNAL_ASSERT_TEXT(die_info, "dev_die_info");
    const DDKN_PLACE_INFO* place_info = die_info->get_ddkn_die_info()->get_place_info();
    INTERNAL_ASSERT_TEXT(place_info, "pi");
    INTERNAL_ASSERT(m_gid_map);
    bool placed = false;
    for (CDB_ATOM_NODE* atom : current_netlist()->nodes()) {
        if (atom->get_location_index() != k_no_gid)
            continue;
        const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(atom->get_id());
        if (!fitcc_empty_has_constraint(constraint) ||
            !constraint.get_source().is_source(CONSTRAINT_SOURCE_PREVIOUS_FIT) ||
            !soft_lock_of(constraint).has_constraint())
            continue;
        const unsigned* cached = m_gid_map->find(static_cast<unsigned>(atom->get_id()));
        if (!cached || *cached == k_no_gid)
            continue;
        const DDKN_PLACE_BLOCK* block = place_info->get_place_block(*cached);
        // A cached location for which the device has no block is passed over and the atom stays
        // unplaced.
        if (!block)
            continue;
        // The location is written straight to the atom together with the element type of its
        // block, whereas place_locked_atoms goes through the device by coordinates.
        atom->set_location(block->get_element_enum(), *cached);
        placed = true;
    }
    return placed;
}

// Places what it can for the analysis, to be reversed by undo_temporary_placement with the value
// returned here. Each call must be paired with an undo, because the record of already placed atoms
// has to be gone before the next one.
bool FITCC_EMPTY_UTIL_IMPL::prepare_temporary_placement()
{
    INTERNAL_ASSERT_TEXT(m_unchanged_gids == nullptr, "m_unchanged_gids == NULL");
    for (const CDB_ATOM_NODE* atom : current_netlist()->nodes()) {
        if (atom->get_location_index() == k_no_gid)
            continue;
        // The set is made only when the first placed atom turns up. A null set therefore means
        // that no atom had a location beforehand.
        if (!m_unchanged_gids)
            m_unchanged_gids = std::make_unique<std::unordered_set<unsigned>>();
        m_unchanged_gids->insert(static_cast<unsigned>(atom->get_id()));
    }
    const bool restored = m_gid_map && restore_cached_postfit_locations();
    // Stored in its own variable so that it runs even when the cached locations already placed
    // something.
    const bool locked = place_locked_atoms();
    return restored || locked;
}

// Clears the location of each atom that is not on record as placed beforehand. With placed false
// no location is touched and only the record is dropped. After hiding, this loop runs over the
// changed netlist, so atoms that the hiding added are cleared as well.
void FITCC_EMPTY_UTIL_IMPL::undo_temporary_placement(bool placed)
{
    if (placed) {
        const FITCC_DEVICE* device = current_env()->get_device();
        for (const CDB_ATOM_NODE* atom : current_netlist()->nodes()) {
            if (!m_unchanged_gids || !m_unchanged_gids->contains(static_cast<unsigned>(atom->get_id())))
                device->clear_atom_location(atom->get_id());
        }
    }
    // Dropping the record is needed in either case, since the next prepare_temporary_placement
    // asserts that there is none.
    m_unchanged_gids.reset();
}

// The family fitter's clock-buffer fix-up follows the temporary placement.
bool FITCC_EMPTY_UTIL_IMPL::update_clkbuf_fixup() const
{
    FMAIN_CLKBUF_FIX_ATOM_NETLIST* fixup = FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist();
    if (!fixup)
        return true;
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(dev_device, "dev_device");
    const DEV_DIE_INFO* die_info = dev_device->get_die_info();
    INTERNAL_ASSERT_TEXT(die_info, "die_info");
    // The fix-up works on coordinates, so each location index is translated by the die first.
    // Unplaced atoms are not reported to it.
    for (const CDB_ATOM_NODE* atom : current_netlist()->nodes()) {
        if (atom->get_location_index() == k_no_gid)
            continue;
        const DEV_LOCATION location = die_info->get_location(atom->get_location_index());
        fixup->take(atom->get_id(), location[DEV_LOCATION_X], location[DEV_LOCATION_Y]);
    }
    std::string output;
    const bool result = fixup->run(&output);
    fixup->finish();
    return result;
}

void FITCC_EMPTY_UTIL_IMPL::reset_clkbuf_fixup()
{
    if (FMAIN_CLKBUF_FIX_ATOM_NETLIST* fixup = FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist())
        fixup->reset(false);
}

// The caller takes ownership of the result. The basic filter wins if both settings are on. The
// usual filter points into m_gid_map and the partition table, so these must exist and stay alive
// while it is used.
ZTK_EMPTY_FILTER* FITCC_EMPTY_UTIL_IMPL::create_default_filter() const
{
    if (cfg_is_on("zic_empty_use_basic_filter"))
        return new ZTK_EMPTY_ZIC_FILTER();
    if (cfg_is_on("zic_empty_use_zic_filter"))
        return new FITCC_ZIC_EMPTY_FILTER(current_env());
    INTERNAL_ASSERT(m_zic_util);
    return new FITCC_EMPTY_FILTER(m_gid_map.get(), m_zic_util->get_partition_info());
}

// ---- The hide set.

bool FITCC_EMPTY_UTIL_IMPL::determine_hide_set(ZTK_EMPTY_FILTER* handed_in)
{
    // Ownership is taken before the early returns, so a filter handed in is freed on every path.
    std::unique_ptr<ZTK_EMPTY_FILTER> filter(handed_in);
    // True here means that nothing stands in the way, not that a set exists: the work was done
    // before, or there are no routing constraints or cached locations to work from.
    if (m_hide_set_determined || !m_vpr_rcf || !m_gid_map)
        return true;
    FITCC_ENV* env = current_env();
    // This return leaves m_hide_set_determined false, so a later call, made once the netlist is
    // there, can still do the work.
    if (!m_bcm_netlist && DEV_FAMILY_MANAGER().test_trait_of(env->get_internal_family_code(),
                                                             DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT))
        return false;

    const GEN_PROFILER profiler("FITCC", "determine_hide_set");
    // Set before the work begins, so a failed determination is not repeated; the next call returns
    // true at once.
    m_hide_set_determined = true;
    // Called only for its assertion that a netlist exists.
    current_netlist();
    ZTK_EMPTY_UTIL* toolkit = ZTK_EMPTY_UTIL::get_instance();
    INTERNAL_ASSERT_TEXT(toolkit, "e");
    FITCC_EMPTY_THRESHOLDS thresholds(env);
    if (!filter)
        filter.reset(create_default_filter());
    INTERNAL_ASSERT(filter);

    // The cheap tests come first, so a refusal here costs no placement and no timing netlist.
    bool ok = toolkit->is_flow_supported() && check_initial_keep_set(&thresholds, filter.get());
    bool placed = false;
    if (ok) {
        if (cfg_is_on("zic_empty_debug"))
            dump_constraints("determine_hide_set.constraints");
        // The placement and the clock-buffer fix-up must precede the request for timing, so that
        // the timing netlist is obtained with the atoms in their expected places.
        placed = prepare_temporary_placement();
        update_clkbuf_fixup();
        const TDC_ACCESSORIES* accessories = tdc_get_accessories();
        ok = obtain_timing(false) != nullptr && accessories && accessories->get_timing_netlist() != nullptr;
    }
    if (ok) {
        ZTK_EMPTY_UTIL::NODE_VECTOR hidden;
        toolkit->determine_hide_set(filter.get(), m_vpr_rcf, m_re_rcf, m_bcm_netlist.get(), &hidden);
        // An empty result is not a failure. The flow stays enabled with m_hide_set null, and
        // hide_locked_nodes then reports that there is nothing to hide.
        if (!hidden.empty()) {
            ok = check_final_keep_set(&thresholds, &hidden);
            if (ok) {
                // Ids are stored rather than pointers, as hiding removes these atoms from the
                // netlist. The set is made only after the final check, which the assertion in the
                // failure branch below relies on.
                m_hide_set = std::make_unique<std::unordered_set<unsigned>>();
                for (const CDB_ATOM_NODE* atom : hidden) {
                    INTERNAL_ASSERT_TEXT(atom, "n");
                    m_hide_set->insert(static_cast<unsigned>(atom->get_id()));
                }
            }
        }
    }
    filter.reset();
    // Runs on success and failure alike, as the real placement must not start from these temporary
    // locations.
    undo_temporary_placement(placed);
    // The fix-up and the timing were based on the temporary placement, so they are renewed now
    // that it is gone.
    if (FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist()) {
        reset_clkbuf_fixup();
        obtain_timing(false);
    }

    if (ok) {
        m_has_locked_nodes = true;
    } else {
        INTERNAL_ASSERT_TEXT(m_hide_set == nullptr, "m_hide_set == NULL");
        // A refused flow gives up the toolkit and switches itself off, after which is_empty_node
        // answers false for every atom.
        ZTK_EMPTY_UTIL::destroy();
        m_enabled = false;
    }
    return ok;
}

// ---- Hiding and showing.

bool FITCC_EMPTY_UTIL_IMPL::hide_locked_nodes()
{
    const GEN_PROFILER profiler("FITCC", "hide_locked_nodes");
    FITCC_ENV* env = current_env();
    // Reached when the determination found or accepted nothing, and also after show_locked_nodes,
    // which drops the set. One object therefore hides its atoms at most once.
    if (!m_hide_set) {
        DEBUG_PRINTF("FITCC_EMPTY: Nothing to hide!");
        return false;
    }
    BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    INTERNAL_ASSERT_TEXT(bp_manager, "bp_manager");
    ZTK_EMPTY_UTIL* toolkit = ZTK_EMPTY_UTIL::get_instance();
    INTERNAL_ASSERT_TEXT(toolkit, "e");
    CDB_ATOM_NETLIST* netlist = current_netlist();
    INTERNAL_ASSERT_TEXT(env->get_device(), "v");
    FITCC_DESIGN* design = current_design();
    const bool debug = cfg_is_on("zic_empty_debug");
    if (debug) {
        dump_netlist("hide_locked_nodes.pre");
        dump_constraints("hide_locked_nodes.constraints");
    }
    INTERNAL_ASSERT_TEXT(m_unchanged_gids == nullptr, "m_unchanged_gids == NULL");
    // The same temporary placement as during the determination is set up again, because it was
    // undone there.
    const bool placed = prepare_temporary_placement();
    update_clkbuf_fixup();
    if (debug)
        dump_netlist("hide_locked_nodes.dual_region_fixed");

    ZTK_EMPTY_UTIL::NODE_VECTOR added;
    ZTK_EMPTY_UTIL::NODE_VECTOR deleted;
    toolkit->apply_hide_set(&added, &deleted);
    // An added atom alone also counts as a change, as it too makes the timing netlist outdated.
    const bool changed = !added.empty() || !deleted.empty();

    INTERNAL_ASSERT_TEXT(m_loc_map == nullptr, "m_loc_map == NULL");
    if (!deleted.empty())
        m_loc_map = std::make_unique<std::map<unsigned, FMAIN_LOCATION_CONSTRAINT>>();
    for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        INTERNAL_ASSERT_TEXT(atom, "n");
        // The constraint is copied before the design forgets the atom. show_locked_nodes looks it
        // up by atom id to give the atom its lock back.
        m_loc_map->try_emplace(static_cast<unsigned>(atom->get_id()),
                               design->get_atom_location_constraint(atom->get_id()));
        design->delete_atom(atom, false);
    }
    // Runs after the loop above, which still reads ids and constraints from the atoms being
    // removed.
    netlist->delete_flagged_nodes();
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        INTERNAL_ASSERT_TEXT(*it, "n");
        design->insert_atom(*it, false);
        // Without this the manager would know no partition for the new atom.
        bp_manager->set_node_partition((*it)->get_id(), k_partition_of_added_atoms);
    }
    // Must follow the change of the netlist, as the toolkit applies the hide set with the
    // temporary locations in place, and must precede the timing rebuild below.
    undo_temporary_placement(placed);
    if (debug)
        dump_netlist("hide_locked_nodes.post");

    if (changed) {
        reset_clkbuf_fixup();
        env->indicate_that_atom_netlist_is_modified();
        // Passing true requests timing for the reduced netlist; the earlier timing still describes
        // the hidden atoms.
        const FITCC_TDC_UTILITY* timing = obtain_timing(true);
        INTERNAL_ASSERT_TEXT(timing, "Failed to get a valid FITCC_TDC_UTILITY pointer!");
        if (timing->get_had_tdc_init_errors()) {
            if (!gen_debug_is_customer_build() && cfg_is_on("zic_empty_ie_on_bad_sdc"))
                INTERNAL_ERROR("ZIC_EMPTY: SDC read failed using empty netlist!");
            DEBUG_PRINTF("Empty Flow disabled due to failed SDC read!");
            // If the timing constraints cannot be read on the reduced netlist, the atoms come back
            // at once. The arguments mean a failed attempt with a retry, so no failure message is
            // posted. The false returned next tells the caller that the full netlist is in use.
            show_locked_nodes(false, true);
            return false;
        }
    }
    return changed;
}

// Puts the hidden atoms back after a placement attempt. With success true the result is kept and
// the atoms rejoin it; with success false the design is also repaired for another fit. The retry
// flag only silences the message about the failure.
bool FITCC_EMPTY_UTIL_IMPL::show_locked_nodes(bool success, bool retry)
{
    const GEN_PROFILER profiler("FITCC", "show_locked_nodes");
    FITCC_ENV* env = current_env();
    ZTK_EMPTY_UTIL* toolkit = ZTK_EMPTY_UTIL::get_instance();
    // Nothing is hidden, so there is nothing to bring back. The call may thus be made without
    // knowing whether hiding took place.
    if (!toolkit || !toolkit->get_hidden_nodes())
        return true;
    if (!success && !retry)
        EFITCC_FITCC_ZIC_ACCELERATED_MODE_FAILED.post();
    const bool debug = cfg_is_on("zic_empty_debug");
    if (debug) {
        dump_netlist("show_locked_nodes.pre");
        if (success)
            fitcc_validate_re_netlist(env);
    }

    ZTK_EMPTY_UTIL::NODE_VECTOR added;
    ZTK_EMPTY_UTIL::NODE_VECTOR deleted;
    toolkit->restore_hidden_nodes(&added, &deleted, success);
    const bool changed = !added.empty();

    FITCC_DESIGN* design = current_design();
    const CDB_CHIP_DB_ENTRY* chip = env->get_chip_db_entry();
    INTERNAL_ASSERT_TEXT(chip, "chip");
    CDB_DFP_RESULT* dfp = chip->get_dfp_result();
    INTERNAL_ASSERT_TEXT(dfp, "dfp");
    INTERNAL_ASSERT(m_hide_set);
    // After a successful attempt the set stays empty, so is_empty_node already answers false while
    // the atoms are put back below.
    m_hide_set->clear();
    // While a failed attempt is repaired, every atom of the netlist counts as hidden.
    if (!success) {
        for (const CDB_ATOM_NODE* atom : current_netlist()->nodes())
            m_hide_set->insert(static_cast<unsigned>(atom->get_id()));
    }
    for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) {
        INTERNAL_ASSERT_TEXT(*it, "n");
        // The design lets go of the atoms that the restoration removed before it takes in the
        // returning ones.
        design->delete_atom(*it, true);
    }
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        INTERNAL_ASSERT_TEXT(atom, "n");
        design->insert_atom(atom, false);
        const FMAIN_LOCATION_CONSTRAINT* saved = nullptr;
        // The map is missing when hiding deleted no atom, so it is tested before the lookup.
        if (m_loc_map) {
            if (const auto found = m_loc_map->find(static_cast<unsigned>(atom->get_id())); found != m_loc_map->end())
                saved = &found->second;
        }
        // Applied after the insertion, since the constraint is attached to the atom's entry in the
        // design by id. An atom without a saved constraint, such as one new to the netlist, keeps
        // what the insertion gave it.
        if (saved)
            design->apply_atom_location_constraint(atom->get_id(), saved);
        else if (debug)
            DEBUG_PRINTF("EMPTY failed to restore location constraints for %d", atom->get_id());
        if (success) {
            const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(atom->get_id());
            // On success the region of a floating constraint is also entered in the floorplan
            // result, as these atoms took no part in the attempt that has just ended.
            if (constraint.has_floating_constraint())
                dfp->add_atom_tlr_id(atom->get_id(), constraint.get_floating_constraint().get_tessel_id());
        }
    }
    if (debug)
        dump_netlist("show_locked_nodes.post");
    // Another attempt will follow with the full netlist, so RAM processing, the LUT-RAM utility,
    // the clock-buffer fix-up and the saved routing constraints are renewed. This must come after
    // the atoms and their locks are back.
    if (!success) {
        if (const FITCC_FAMILY_EXPERT* expert = FITCC_ENV::get_family_expert())
            expert->postfit_ram_processing();
        if (FITCC_LUT_RAM_UTILITY* lut_rams = FITCC_LUT_RAM_UTILITY::get_utility())
            lut_rams->reset_utility();
        reset_clkbuf_fixup();
        if (FITCC_INCREMENTAL_UTILITY* incremental = env->get_netlist_reuse_utility())
            incremental->save_rcf_for_retry();
        if (debug)
            dump_netlist("show_locked_nodes.post_ram");
    }
    if (changed)
        env->indicate_that_atom_netlist_is_modified();
    if (debug) {
        if (success)
            fitcc_validate_re_netlist(env);
        dump_netlist("hide_locked_nodes.final");
        fitcc_dump_atom_netlist_to_atm_file(env->get_cmp(), "hide_locked_nodes.final.atm");
    }
    // The check stands after the dumps, so that they are written before the run is stopped.
    if (cfg_is_on("zic_empty_die_if_fail") && !success)
        INTERNAL_ERROR("ZIC Empty Flow failed!");
    INTERNAL_ASSERT(m_hide_set);
    // Ends the flow for this object: is_empty_node answers false from here on and
    // hide_locked_nodes finds nothing. m_hide_set_determined stays true, so no new set is
    // determined either.
    m_hide_set.reset();
    rcf_drl_rcf_wrapper_delete(m_re_rcf);
    // Cleared right after the wrapper is deleted, so that no later use or second deletion can
    // reach it.
    m_re_rcf = nullptr;
    return true;
}
