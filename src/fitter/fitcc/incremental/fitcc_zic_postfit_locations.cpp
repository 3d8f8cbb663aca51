// The earlier placement of preserved atoms as location constraints: absolute ones, or offsets in the region that the
// atom lay in, reconciled with the user's location assignments.
#include "db/ztk/ztk_fsda.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_zic_conflict.h"
#include "fitter/fitcc/incremental/fitcc_zic_placement_monitor.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"
#include "platform/toolbox/cut_clkbuf_util.h"

namespace {

constexpr FMAIN_CONSTRAINT_SOURCE k_previous_fit = CONSTRAINT_SOURCE_PREVIOUS_FIT;
// On the absolute path of make_constraints, an atom with this source takes its old site without a
// claim, unlike the rest. Only core logic can carry it, as source_for gives other atoms the
// previous-fit source.
constexpr FMAIN_CONSTRAINT_SOURCE k_rapid_recompile_hint{4096};

// Three decisions rest on this test: which atoms keep a recompile hint, which are widened to a
// whole area on request, and which can count as leaving a secured region. A type added here
// changes them all.
bool is_core_logic(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell() || atom->is_lcell_ff() || atom->is_lcell_comb() || atom->is_ff();
}

// Logic cells and registers keep a rapid-recompile hint as such; everything else is a location of the earlier fit.
FMAIN_CONSTRAINT_SOURCE source_for(const CDB_ATOM_NODE* atom, FMAIN_CONSTRAINT_SOURCE source)
{
    return source == k_rapid_recompile_hint && is_core_logic(atom) ? k_rapid_recompile_hint : k_previous_fit;
}

const DEV_DEVICE* current_device()
{
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(dev_device);
    return dev_device;
}

const DEV_DIE_INFO* current_die_info()
{
    const DEV_DIE_INFO* die_info = current_device()->get_die_info();
    INTERNAL_ASSERT(die_info);
    return die_info;
}

// A composite site holds several atoms.
bool is_composite_site(const DEV_DIE_INFO& die_info, std::uint32_t index)
{
    const DEV_ELEMENT_DESC* element_desc = die_info.get_element_desc(index);
    INTERNAL_ASSERT(element_desc != 0);
    return element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE);
}

// The clock types whose buffers follow the regions of the logic that they feed.
bool follows_its_fanout(CDB_CLKBUF_CLOCK_TYPE_ENUM type)
{
    return type == CDB_CLKBUF_REGIONAL_CLOCK || type == CDB_CLKBUF_PERIPHERY_CLOCK;
}

// Whether a location assignment names exactly this instance, rather than one around it.
bool has_own_location_assignment(const HDB_INSTANCE_NAME* name)
{
    if (!name)
        return false;
    const HDB_LOCATION_OPTION* option = HDB_LOCATION_OPTION::get_option(name);
    // The option found may belong to an enclosing instance, so its target is compared with the
    // name, by pointer and not by text. check_user_versus_previous_constraint uses this to tell a
    // conflict from an assignment that may be overridden.
    return option && option->cast_target_to_iname() == name;
}

// The messages that collect the conflicts of one call, each made when first needed.
struct CONFLICT_MESSAGES {
    MSG_PTR conflict_top;    // 171172: the user's own assignment wins and the fit fails
    MSG_PTR ignore_previous; // 171092: the user's assignment wins
    MSG_PTR ignore_user;     // 171094: the earlier placement wins
};

// The top message stays null until the first conflict of its kind, which is how apply_constraints
// knows afterwards what to post. The maker is a plain function pointer, so the lambdas passed for
// it cannot capture anything.
void add_to(MSG_PTR* top, MSG_PTR (*make_top)(), MSG_PTR sub)
{
    if (!*top)
        *top = make_top();
    (*top)->add_msg(std::move(sub));
}

// The atoms' sites are read from the device and their claims from a table of every kept site, both far larger than
// the cache and read in no order: each atom's are asked for this many atoms before its turn, so that its reads find
// them come.
constexpr int k_sites_fetched_ahead = 8;

// These are requests to the memory only and change no result. An atom without a location has
// nothing to fetch, and without partitions there is no monitor to ask.
void fetch_site_ahead(const CDB_ATOM_NODE* atom, const DDKN_ROUTE_INFO& device,
                      const FITCC_ZIC_PLACEMENT_MONITOR* monitor)
{
    const std::uint32_t index = atom->get_location_index();
    if (index == CDB_NO_LOCATION)
        return;
    device.fetch_route_element(index);
    if (monitor)
        monitor->fetch_claim(index);
}

} // namespace

// Regions are dealt with first, as make_constraints reads their origins. Then a constraint is made
// for each placed atom, those of some clock buffers are taken out, and the rest are brought into
// the design. Once regions or constraints have failed, nothing is applied and the partitions'
// preservation levels are left alone.
bool FITCC_ZIC_UTILITY::process_postfit_locations(FMAIN_CONSTRAINT_SOURCE source)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::process_postfit_locations");
    const bool debug = cfg_is_on("zid_debug_ini");
    FITCC_DESIGN* design = m_env->get_design();
    if (debug)
        design->dump_user_location_constraints("fitcc_pre_zic_constraints.echo");

    const bool never_make_rlocks = cfg_is_on("zic_never_make_rlocks");
    bool ok = process_postfit_tessel_regions();
    report_tessel_regions();
    if (debug)
        design->dump_user_location_constraints("fitcc_tlr_zic_constraints.echo");

    FITCC_ZIC_CONSTRAINTS constraints;
    // The call stands to the left of the operator so that it runs even when the regions have
    // failed, and its conflicts are reported too.
    ok = make_constraints(&constraints, source, !never_make_rlocks) && ok;
    if (ok) {
        // The filter reads the marks that make_constraints left on the partitions, so it comes
        // after it. It must also come before apply_constraints, since removing an entry later
        // would change nothing in the design.
        filter_constraints_for_rlock_clkbufs(&constraints);
        ok = apply_constraints(&constraints, source);
        if (ok) {
            design->destroy_all_softlocked_constraints(true);
            design->propagate_floating_constraints();
        }
    }
    if (debug)
        design->dump_user_location_constraints("fitcc_zic_constraints.echo");
    if (ok && m_bp_manager && get_partition_info()) {
        update_amm_preserve_info();
        issue_message_for_moved_rlocked_regions();
    }
    return ok;
}

// One atom is enough to mark its whole partition, and the later atoms do not take the mark back.
// Routing and tiles become invalid only where the partition was to preserve them, while
// regions_unchanged falls in either case. The clock buffer filter and preserve_level_of go by
// these marks.
void FITCC_ZIC_UTILITY::mark_partition_region_moved(const CDB_ATOM_NODE* atom)
{
    if (!m_bp_manager || !get_partition_info())
        return;
    FITCC_ZIC_PARTITION_INFO& info = record_of_atom(atom);
    if (info.preserve_routing)
        info.routing_invalid = true;
    if (info.preserve_tiles)
        info.tiles_invalid = true;
    info.regions_unchanged = false;
}

// Each placed atom is tried in two ways: as an offset in its region when the earlier fit put it in
// one that can still be used, otherwise as its absolute site, if it wins the claim to it. The
// result is false only when the monitor met a conflict that counts as an error; an atom that
// merely loses its site ends without a constraint and is no failure.
bool FITCC_ZIC_UTILITY::make_constraints(FITCC_ZIC_CONSTRAINTS* constraints, FMAIN_CONSTRAINT_SOURCE source,
                                         bool make_rlocks)
{
    const CDB_DFP_RESULT* dfp_result = m_env->get_chip_db_entry()->get_dfp_result();
    INTERNAL_ASSERT(dfp_result);
    const FMAIN_XACTO_REGION_LIST* xr_list = m_env->get_xacto_region_list();
    INTERNAL_ASSERT(xr_list);
    FITCC_DESIGN* fitcc_design = m_env->get_design();
    INTERNAL_ASSERT(fitcc_design);
    const DEV_DIE_INFO* die_info = current_die_info();
    const DEV_LOCATION_ENUM third_coordinate = m_env->get_device()->get_third_coordinate_enum();

    // A recompile keeps the place of nearly every atom: each placed atom gets one constraint.
    constraints->reserve(static_cast<std::size_t>(m_netlist->size()));
    std::unique_ptr<FITCC_ZIC_PLACEMENT_MONITOR> monitor;
    if (m_bp_manager)
        monitor = std::make_unique<FITCC_ZIC_PLACEMENT_MONITOR>(m_bp_manager, constraints,
                                                                static_cast<std::size_t>(m_netlist->size()));
    MSG_PTR msg_rlock_top;
    unsigned num_placed = 0;

    const DDKN_ROUTE_INFO& device = *die_info->get_ddkn_die_info()->get_route_info();
    auto ahead = m_netlist->begin();
    // The first eight atoms are asked for here, and each turn of the loop below asks for one more:
    // at the turn of atom 0 it is atom 8, and so on to the end of the netlist. The request stands
    // before the checks that skip an atom, so the lead stays the same.
    for (int fetched = 0; fetched < k_sites_fetched_ahead && ahead != m_netlist->end(); ++fetched)
        fetch_site_ahead(*ahead++, device, monitor.get());
    for (CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        if (ahead != m_netlist->end())
            fetch_site_ahead(*ahead++, device, monitor.get());
        const std::uint32_t index = atom->get_location_index();
        if (atom->get_location_element() == DEV_ELEMENT_INVALID || index == CDB_NO_LOCATION ||
            !die_info->is_valid_global_id(index))
            continue;
        const DEV_LOCATION location = die_info->get_location(index);
        const int x = location[DEV_LOCATION_X];
        const int y = location[DEV_LOCATION_Y];
        const int z = location[third_coordinate];
        if (x == -1 || y == -1)
            continue;
        ++num_placed;
        if (m_bp_manager && get_partition_info())
            partition_of_atom(atom);

        const FMAIN_CONSTRAINT_SOURCE atom_source = source_for(atom, source);
        FMAIN_LOCATION_CONSTRAINT constraint;
        const int result_id = dfp_result->get_atom_tlr_id(atom->get_id());
        if (make_rlocks && result_id != CDB_DFP_RESULT::k_no_region) {
            const CDB_DFP_RESULT_XR* xr = dfp_result->get_dfp_result_xr(result_id);
            INTERNAL_ASSERT(xr);
            if (!xr->origin.empty()) {
                // The earlier result gives its region by name, from which the id in the current
                // list is looked up. A region that is gone, soft or sized automatically leaves the
                // constraint empty, so the atom falls back to its absolute site.
                const int xrid = xr_list->get_xacto_region_id(xr->name);
                if (xrid == FMAIN_XACTO_OPEN) {
                    DEBUG_PRINTF("WARNING: cannot rlock to non-existant region %s", xr->name.c_str());
                } else if (xr_list->is_auto_size(xrid) || xr_list->is_soft(xrid)) {
                    DEBUG_PRINTF("WARNING: cannot rlock to region %s", xr->name.c_str());
                } else {
                    INTERNAL_ASSERT(xrid >= 0);
                    // A floating region counts as moved from the outset, even if its origin comes
                    // out the same; make_rlock_constraint can only turn the flag to false.
                    bool region_unmoved = !xr_list->is_floating(xrid);
                    const bool made = make_rlock_constraint(atom, x, y, z, xrid, xr, atom_source, &constraint,
                                                            &region_unmoved, monitor.get());
                    // False with a constraint means that the atom is tied to the region without
                    // its offset, which is worth a warning and marks the partition. False without
                    // one means that the earlier origin could not be resolved; then no warning is
                    // given and the atom goes on to its absolute site.
                    if (!made && constraint.has_constraint()) {
                        if (!msg_rlock_top)
                            msg_rlock_top = WFITCC_FITCC_ZID_IMPORT_IGNORE_RLOCK_TOP();
                        msg_rlock_top->add_msg(WFITCC_FITCC_ZID_IMPORT_IGNORE_RLOCK(
                            fitcc_design->get_atom_name(atom->get_id()), xr->name));
                        mark_partition_region_moved(atom);
                    } else if (!region_unmoved) {
                        mark_partition_region_moved(atom);
                    }
                }
            }
        }

        if (!constraint.has_constraint()) {
            // An atom of a preserved partition claims its site first: another may hold it already. Whether the site
            // is composite decides both the claim and the constraint, and is looked up once for them.
            const bool is_composite = is_composite_site(*die_info, index);
            const bool claimed =
                !monitor || atom_source == k_rapid_recompile_hint || monitor->claim_site(atom, index, is_composite);
            if (claimed)
                make_absolute_constraint(atom, *die_info, x, y, z, is_composite, atom_source, &constraint);
        }

        fitcc_design->expand_location_assignment(atom, &constraint, true);
        // After a failed claim on the absolute path an entry is stored all the same. The monitor
        // has listed such an atom for discarding, so the entry goes when the monitor is destroyed.
        constraints->set(atom, constraint);
    }

    if (msg_rlock_top)
        msg_rlock_top->post();
    // The monitor must be asked before the reset destroys it. The reset removes the entries of the
    // discarded atoms, so the filter and apply_constraints see only those that remain.
    const bool ok = !(monitor && monitor->made_error());
    // The monitor carries out its decisions as it goes.
    monitor.reset();
    DEBUG_PRINTF("process_postfit_locations(): found %u atoms on the atom netlist that have previous placement "
                 "information.",
                 num_placed);
    return ok;
}

// The atom keeps its offset to the region's origin. With the earlier origin at (10, 20), the
// present one at (14, 20) and the atom at (12, 23), the shift is (4, 0), the site to test is (16,
// 23) and the offset comes out as (2, 3), the same as before. On false, the constraint either ties
// the atom to the region alone or, when the earlier origin cannot be resolved, is left as it was.
bool FITCC_ZIC_UTILITY::make_rlock_constraint(CDB_ATOM_NODE* atom, int x, int y, int z, int region_id,
                                              const CDB_DFP_RESULT_XR* previous_region, FMAIN_CONSTRAINT_SOURCE source,
                                              FMAIN_LOCATION_CONSTRAINT* constraint, bool* region_unmoved,
                                              FITCC_ZIC_PLACEMENT_MONITOR* monitor) const
{
    INTERNAL_ASSERT(atom);
    INTERNAL_ASSERT_TEXT(region_id >= 0, "xrid >= 0");
    const DLOC_TRANSLATOR* dloc_translator = m_env->get_device()->get_loc_device();
    INTERNAL_ASSERT(dloc_translator);
    DEV_LOCATION previous_origin;
    if (dloc_translator->resolve(previous_region->origin, &previous_origin) != DLOC_SUCCESS)
        return false;

    const DEV_DEVICE* dev_device = current_device();
    const DEV_DIE_INFO* die_info = current_die_info();
    const DEV_BASIC_INFO* basic_info = dev_device->get_basic_info();
    INTERNAL_ASSERT(basic_info);
    const FMAIN_XACTO_REGION_LIST* xr_list = m_env->get_xacto_region_list();
    INTERNAL_ASSERT(xr_list);

    const int origin_x = xr_list->get_origin_x(region_id);
    const int origin_y = xr_list->get_origin_y(region_id);
    const int dx = origin_x - previous_origin[DEV_LOCATION_X];
    const int dy = origin_y - previous_origin[DEV_LOCATION_Y];
    // The flag falls before the site is tested, so the region counts as moved whether or not the
    // atom fits at its new place.
    if (dx != 0 || dy != 0) {
        x += dx;
        y += dy;
        *region_unmoved = false;
    }

    DEV_LOCATION shifted(x, y);
    shifted[m_env->get_device()->get_third_coordinate_enum()] = z;
    const DEV_ELEMENT_DESC* element_desc = basic_info->get_element_by_enum(atom->get_location_element());
    INTERNAL_ASSERT(element_desc);
    const DEV_GLOBAL_ID index = die_info->get_global_id(element_desc, shifted);
    bool is_legal = index != DEV_ILLEGAL_GLOBAL_ID && die_info->is_valid_global_id(index);
    // Legality is tested first, because claim_location asserts that the location has an element.
    // An atom in a region that is not absolutely locked makes no claim here, so it is not measured
    // against the holders of sites.
    if (is_legal && xr_list->is_xr_absolutely_locked(region_id) && monitor)
        is_legal = monitor->claim_location(atom, index);

    if (!is_legal) {
        *constraint = FMAIN_LOCATION_CONSTRAINT(FMAIN_FLOATING_CONSTRAINT(region_id), source);
        return false;
    }
    if (FMAIN_XACTO_REGION_LIST::get_if_offsets_are_demoted(atom)) {
        // Memory and DSP atoms keep their offset to the block that holds the site.
        FMAIN_LOCATION_CONSTRAINT box(FMAIN_LOCKED_CONSTRAINT(x, y, x, y), source);
        // The box of one site is widened, and its lower corner replaces the atom's own position.
        // If site (16, 23) widens to a box that starts at (16, 20), a region with origin (14, 20)
        // gives the offset (2, 0), and no sub-location is asked for.
        m_env->get_design()->expand_location_assignment(atom, &box, true);
        INTERNAL_ASSERT_TEXT(box.has_locked_constraint(), "mod_box");
        const FMAIN_LOCKED_CONSTRAINT mod_box = box.get_locked_constraint();
        x = mod_box.get_xmin();
        y = mod_box.get_ymin();
        z = FMAIN_FLOATING_CONSTRAINT::NO_SUB_LOCATION;
    }
    *constraint =
        FMAIN_LOCATION_CONSTRAINT(FMAIN_FLOATING_CONSTRAINT(region_id, x - origin_x, y - origin_y, z), source);
    return true;
}

void FITCC_ZIC_UTILITY::make_absolute_constraint(const CDB_ATOM_NODE* atom, const DEV_DIE_INFO& die_info, int x, int y,
                                                 int z, bool is_composite, FMAIN_CONSTRAINT_SOURCE source,
                                                 FMAIN_LOCATION_CONSTRAINT* constraint) const
{
    INTERNAL_ASSERT(atom);
    static const CFG_READ_ONCE<bool> s_demote_to_lab("zid_demote_to_lab");
    const std::uint32_t index = atom->get_location_index();
    // A composite site, or any site of core logic on request, gives the whole area of its element.
    if (is_composite || (s_demote_to_lab && is_core_logic(atom))) {
        // Both corners belong to the area, hence the minus one: an element at (5, 7) that is 1
        // wide and 4 high gives (5, 7) to (5, 10).
        const FMAIN_LOCKED_CONSTRAINT area(x, y, x + die_info.get_width(index) - 1, y + die_info.get_height(index) - 1);
        *constraint = FMAIN_LOCATION_CONSTRAINT(area, source);
    } else {
        *constraint = FMAIN_LOCATION_CONSTRAINT(FMAIN_LOCKED_CONSTRAINT(atom->get_location_element(), x, y, z), source);
    }
}

// A regional or periphery clock buffer that feeds a partition whose regions moved must find a new place too.
void FITCC_ZIC_UTILITY::filter_constraints_for_rlock_clkbufs(FITCC_ZIC_CONSTRAINTS* constraints) const
{
    if (!m_bp_manager || !get_partition_info() || !cfg_is_on("fitcc_zic_free_rlock_clkbufs", true))
        return;
    INTERNAL_ASSERT(constraints);
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        if (!atom->is_clkbuf() || !follows_its_fanout(CUT_CLKBUF_UTIL::get_clock_type(atom)))
            continue;
        const CDB_ATOM_OTERM* output = atom->get_preferred_oterm();
        if (!output)
            continue;
        bool feeds_moved_partition = false;
        for (const CDB_ATOM_ITERM* fanout : output->fanouts()) {
            const CDB_ATOM_NODE* fanout_node = fanout->get_my_node();
            INTERNAL_ASSERT(fanout_node);
            // One load in a moved partition is enough to free the buffer, however many others
            // stayed put.
            if (!m_partition_info.at(partition_of_atom(fanout_node)).regions_unchanged)
                feeds_moved_partition = true;
        }
        if (feeds_moved_partition) {
            DEBUG_PRINTF("Clearing post-fit location for clkbuf %d", atom->get_id());
            // The loop runs over the netlist and not over the constraints, so an entry can be
            // removed in the middle of it.
            constraints->remove(atom);
        }
    }
}

// Each entry is weighed against the user's constraint for the same atom, and the outcome merges
// the two, replaces the user's or leaves it. The loop goes on after a conflict, so that one run
// reports them all; false comes back for a conflict in strict mode or for logic that would leave
// its secured region.
bool FITCC_ZIC_UTILITY::apply_constraints(const FITCC_ZIC_CONSTRAINTS* constraints, FMAIN_CONSTRAINT_SOURCE source)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::apply_constraints()");
    INTERNAL_ASSERT(m_env);
    FITCC_DESIGN* fitcc_design = m_env->get_design();
    INTERNAL_ASSERT(fitcc_design);
    INTERNAL_ASSERT(constraints);

    const bool strict = cfg_is_on("zid_strict_post_fit_locations", true);
    const bool ignore_io_conflicts = cfg_is_on("zic_ignore_io_conflict");
    // Compiles that take over a whole earlier fit, and compiles without partitions, let the earlier fit win.
    const bool ignore_location_conflicts =
        cfg_is_on("zic_ignore_loc_conflict") || m_env->get_device()->is_structured_asic_family() ||
        m_facade->is_brackwen() || m_facade->is_incremental_tapwell() || m_facade->is_fitter_eco() || !m_bp_manager;
    FITCC_ZIC_CONFLICT conflict_table;
    CONFLICT_MESSAGES messages;
    bool ok = true;

    for (const FITCC_ZIC_CONSTRAINTS::ENTRY& entry : *constraints) {
        const int atom_id = entry.atom_id;
        CDB_ATOM_NODE* atom = entry.atom;
        INTERNAL_ASSERT(atom);
        const FMAIN_LOCATION_CONSTRAINT& previous = entry.constraint;
        // It is held as a copy, because an override below replaces the atom's constraint in the
        // design and the messages after it still describe what the user had.
        const FMAIN_LOCATION_CONSTRAINT user = fitcc_design->get_atom_location_constraint(atom_id);
        const FMAIN_CONSTRAINT_SOURCE atom_source = source_for(atom, source);
        FMAIN_LOCATION_CONSTRAINT merged;
        CONSTRAINT_COMPATIBILITY compatibility =
            check_user_versus_previous_constraint(atom, user, previous, atom_source, &merged);
        // Made only for a message: most atoms keep their place without one.
        const auto name = [&] { return fitcc_design->get_atom_name(atom_id); };

        // Without partitions ignore_location_conflicts is true, so a strict conflict becomes an
        // override here, and the case below that needs m_bp_manager for the partition's name is
        // not reached. Outside strict mode a conflict stays one and ends as a warning.
        if (compatibility == CONFLICT && strict &&
            (ignore_location_conflicts || (ignore_io_conflicts && atom->is_peripheral())))
            compatibility = OVERRIDE_WITH_WARNING;
        switch (compatibility) {
        case CONFLICT:
            // Either way the design is not touched and the user's constraint stands; strict mode
            // also makes the call fail.
            if (strict) {
                INTERNAL_ASSERT(m_bp_manager);
                add_to(
                    &messages.conflict_top, [] { return EFITCC_FITCC_ZIC_CONFLICT_USER_LOCATION_ASSIGNMENT_TOP(); },
                    EFITCC_FITCC_ZIC_CONFLICT_USER_LOCATION_ASSIGNMENT(
                        name(), m_bp_manager->get_partition_name(partition_of_atom(atom)),
                        previous.get_descriptive_location_string(), user.get_descriptive_location_string()));
            } else {
                add_to(
                    &messages.ignore_previous, [] { return WFITCC_FITCC_ZID_IGNORE_ATM_LOCATION_TOP(); },
                    WFITCC_FITCC_ZID_IGNORE_ATM_LOCATION(name(), user.get_descriptive_location_string(),
                                                         previous.get_descriptive_location_string()));
            }
            break;
        case COMPATIBLE:
            fitcc_design->add_merged_atom_location_constraint(atom_id, &previous, atom_source, merged);
            break;
        case OVERRIDE_WITHOUT_WARNING:
        case OVERRIDE_WITH_WARNING:
            fitcc_design->replace_this_atoms_constraints_in_a_dangerous_manner(atom_id, previous);
            // The check belongs to the overrides, where the earlier placement takes the place of
            // the user's. Its error is posted at once instead of being gathered under a top
            // message.
            if (leaves_secured_region(atom, user, previous)) {
                EFITCC_FITCC_FSDA_CANNOT_PRESERVE_UNSECURED_PLACEMENT.post(atom->get_string_hpath());
                ok = false;
            }
            if (compatibility == OVERRIDE_WITH_WARNING && user.has_constraint()) {
                add_to(
                    &messages.ignore_user, [] { return WFITCC_FITCC_ZID_IGNORE_USER_LOCATION_ASSIGNMENT_TOP(); },
                    WFITCC_FITCC_ZID_IGNORE_USER_LOCATION_ASSIGNMENT(name(), previous.get_descriptive_location_string(),
                                                                     user.get_descriptive_location_string()));
                const int id = conflict_table.create_new_conflict(
                    atom, "Location", previous.get_descriptive_location_string(), POST_FIT_PROPERTY);
                conflict_table.add_conflict(id, name(), "Location", user.get_descriptive_location_string(),
                                            ZSF_ASSIGNMENT, IGNORED);
            }
            break;
        default: INTERNAL_ERROR("OVERRIDE_WITHOUT_WARNING or OVERRIDE_WITH_WARNING");
        }
    }

    conflict_table.flush();
    if (messages.ignore_previous)
        messages.ignore_previous->post();
    if (messages.ignore_user)
        messages.ignore_user->post();
    // This message exists only if a strict conflict was met, so it doubles as the sign of failure.
    if (messages.conflict_top) {
        messages.conflict_top->post();
        ok = false;
    }
    return ok;
}

namespace {

// What a partition's record leaves its atoms: the level that it asks for, lowered by what became of its floorplan.
e_AMM_ATOM_MOD_PRESERVE_LEVEL preserve_level_of(const FITCC_ZIC_PARTITION_INFO& info)
{
    // The highest level asked for is taken first, then lowered by each mark that applies. This
    // relies on the enumerators rising from nothing through placement and routing to tiles, as
    // std::min compares their values. A partition that asks for tiles ends at routing if only its
    // tiles are invalid, at placement if its regions moved, and at nothing if its placement is
    // invalid; one that asks for placement alone is not changed by invalid tiles.
    e_AMM_ATOM_MOD_PRESERVE_LEVEL level = info.preserve_tiles       ? AMM_PRESERVE_TILES
                                          : info.preserve_routing   ? AMM_PRESERVE_ROUTING
                                          : info.preserve_placement ? AMM_PRESERVE_PLACEMENT
                                                                    : AMM_PRESERVE_NOTHING;
    const auto at_most = [&level](e_AMM_ATOM_MOD_PRESERVE_LEVEL bound) { level = std::min(level, bound); };
    if (!info.regions_unchanged)
        at_most(AMM_PRESERVE_PLACEMENT);
    if (info.tiles_invalid)
        at_most(AMM_PRESERVE_ROUTING);
    if (info.routing_invalid)
        at_most(AMM_PRESERVE_PLACEMENT);
    if (info.invalid_placement)
        at_most(AMM_PRESERVE_NOTHING);
    return level;
}

} // namespace

// Logic of a secured partition must stay in the region that the user gave it, whatever the earlier fit did.
bool FITCC_ZIC_UTILITY::leaves_secured_region(const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& user,
                                              const FMAIN_LOCATION_CONSTRAINT& previous) const
{
    const ZTK_FSDA_UTILITY* secured = ZTK_FSDA_UTILITY::get_instance(ZTK_FSDA_STORAGE_HDB, false);
    if (!secured || !m_bp_manager || !secured->is_secure_partition(partition_of_atom(atom)))
        return false;
    // A constraint without a region counts as FMAIN_XACTO_OPEN. So an absolute earlier placement
    // leaves a region that the user gave, while two constraints without a region agree.
    const auto region_of = [](const FMAIN_LOCATION_CONSTRAINT& constraint) {
        return constraint.has_floating_constraint() ? constraint.get_floating_constraint().get_tessel_id()
                                                    : FMAIN_XACTO_OPEN;
    };
    return region_of(previous) != region_of(user) && is_core_logic(atom);
}

// An earlier placement in a region is judged by the regions alone. An absolute one is judged by
// whether it can be merged with the user's constraint, unless that names a soft region, and only
// when the merge fails does it matter where the user's assignment was made. The merged constraint
// is to be read only with COMPATIBLE.
FITCC_ZIC_UTILITY::CONSTRAINT_COMPATIBILITY FITCC_ZIC_UTILITY::check_user_versus_previous_constraint(
    const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& user, const FMAIN_LOCATION_CONSTRAINT& previous,
    FMAIN_CONSTRAINT_SOURCE source, FMAIN_LOCATION_CONSTRAINT* merged) const
{
    if (previous.has_floating_constraint()) {
        if (!user.has_floating_constraint())
            return OVERRIDE_WITHOUT_WARNING;
        // With the earlier fit in region 2, a user's region 2 gives way silently to the more exact
        // earlier constraint, while region 3 is a conflict.
        return user.get_floating_constraint().get_tessel_id() == previous.get_floating_constraint().get_tessel_id()
                   ? OVERRIDE_WITHOUT_WARNING
                   : CONFLICT;
    }
    if (user.has_floating_constraint()) {
        const int region = user.get_floating_constraint().get_tessel_id();
        const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
        if (region >= 0 && regions && regions->is_soft(region))
            return OVERRIDE_WITHOUT_WARNING;
    }
    // The two merged are what the atom takes when they are compatible: the user's constraint is the atom's own.
    if (user.check_constraint(previous, source, nullptr, nullptr, merged))
        return COMPATIBLE;
    // The user's location may come from an assignment on something around the atom, which yields to the earlier fit.
    const CDB_ATOM_OTERM* output = atom->get_preferred_oterm();
    // An assignment on the atom itself or on its output was meant for this atom, so it is a
    // conflict and not overridden here.
    if (has_own_location_assignment(atom->get_instance_name()) ||
        (output && has_own_location_assignment(output->get_instance_name())))
        return CONFLICT;
    return OVERRIDE_WITH_WARNING;
}

void FITCC_ZIC_UTILITY::update_amm_preserve_info() const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "\"FITCC_ZIC_UTILITY::update_amm_preserve_info\"");
    // The manager comes from a library bound at run time; without one there are no levels to
    // update.
    AMM_ATOM_MOD_MANAGER* manager = DRL_BIND("atom_mod_mgr", amm_get_instance)();
    if (!manager)
        return;
    INTERNAL_ASSERT(m_bp_manager);
    INTERNAL_ASSERT(m_netlist);
    INTERNAL_ASSERT_TEXT(get_partition_info(), "m_partition_info");
    const bool debug = cfg_is_on("amm_preserve_debug");
    // The level follows from the atom's partition alone: it is worked out once for each.
    std::vector<e_AMM_ATOM_MOD_PRESERVE_LEVEL> levels;
    levels.reserve(m_partition_info.size());
    for (const FITCC_ZIC_PARTITION_INFO& info : m_partition_info)
        levels.push_back(preserve_level_of(info));
    int num_changed = 0;
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        const int partition = partition_of_atom(atom);
        const e_AMM_ATOM_MOD_PRESERVE_LEVEL level = levels.at(partition);
        const e_AMM_ATOM_MOD_PRESERVE_LEVEL previous = manager->get_preserve_level(atom->get_id());
        if (debug)
            DEBUG_PRINTF("Node %d in partition %d has preservation_level=%d (was %d)", atom->get_id(), partition,
                         static_cast<int>(level), static_cast<int>(previous));
        // Levels are only ever lowered.
        if (previous > level) {
            // An atom at routing falls to placement when its partition's regions moved, but one
            // already at nothing stays there.
            manager->set_preserve_level(atom->get_id(), level);
            ++num_changed;
        }
    }
    DEBUG_PRINTF("FITCC_ZIC_UTILITY::update_amm_preserve_info() changed preservation level for %d atoms", num_changed);
}
