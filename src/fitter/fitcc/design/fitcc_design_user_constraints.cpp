// The second loading stage: each atom's constraint from its location assignments and its region membership.
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/design/fitcc_flr_propagate_util.h"
#include "fitter/fitcc/design/fitcc_user_constraint.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "fitter/fitcc/reports/fitcc_tlr_conflict_report.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/tsu_region.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/toolbox/cut_util.h"

namespace {

// Lifts an assignment to the node itself above every inherited one.
constexpr int k_own_assignment_bonus = 32767;

// Always returns false, so a caller can write "step() || failed(...)" and get both the trace and
// the result.
bool failed(const char* cause)
{
    DEBUG_PRINTF("Failed in FITCC_DESIGN::load_atom_information_which_requires_basic_information_load()");
    DEBUG_PRINTF("because %s", cause);
    return false;
}

// Called twice by load_and_reconcile_user_constraints: with true after the assignments are loaded,
// and with false once the post-fit nodes are prepared.
bool check_secured_regions(bool fixup)
{
    if (FITCC_FSDA_UTILITY::get_instance(false)->check_and_fixup_tlr_assignments(fixup))
        return true;
    DEBUG_PRINTF("Failed in FITCC_FSDA_UTILITY::check_and_fixup_tlr_assignments()");
    return false;
}

// Decides which atoms load_user_constraints passes over when the compile skips core constraints.
// Pins and I/O buffers are not named here, so they are still loaded.
bool is_core_atom(const CDB_ATOM_NODE* atom)
{
    return CUT_UTIL::is_logic_or_register(atom) || atom->is_ram() || atom->is_mac_mult() || atom->is_mac_out() ||
           atom->is_mac();
}

// A pin's and a DSP atom's empty areas still go to the expanders of their blocks, so those atoms always take the whole
// road.
bool is_expanded(const CDB_ATOM_NODE* atom)
{
    return atom->is_pin() || atom->is_mac_out() || atom->is_mac_mult() || atom->is_mac();
}

// Whether neither kind of assignment gave the atom anything, not even a message.
bool is_unassigned(const CDB_ATOM_NODE* atom, const FITCC_USER_CONSTRAINT& location,
                   const FITCC_USER_CONSTRAINT& region)
{
    // region.is_valid is deliberately not asked for: load_atom_user_xacto_constraint sets it to
    // false whenever no constraint was found, which is the normal state of an unassigned atom.
    const FMAIN_LOCATION_CONSTRAINT& none = k_fmain_no_location_constraint;
    return !is_expanded(atom) && !location.is_assigned() && location.is_valid && location.msgr.is_empty() &&
           location.constraint == none && !region.is_assigned() && region.msgr.is_empty() && region.constraint == none;
}

// The name that a copy was created from, when no output bears it any more.
HDB_INSTANCE_NAME* find_original_name(const CDB_ATOM_NETLIST* netlist, const CDB_ATOM_OTERM* copy)
{
    std::string path;
    // No record of a creation means there is nothing to copy from; the caller skips a null name.
    if (!netlist->get_created_from_name(copy->get_string_hpath(), &path))
        return nullptr;
    const std::size_t bar = path.rfind('|');
    // Only the last part of the path is used, and it is looked up beside the copy: "a|b|r"
    // searches the children of the copy's parent for "r". A path without a bar is used whole.
    return copy->get_instance_name()->get_parent()->find_in_children(bar == std::string::npos ? path
                                                                                              : path.substr(bar + 1));
}

} // namespace

// A location option that reaches an atom through one of its names.
struct FITCC_DESIGN::LOCATION_CANDIDATE {
    // Points to the project's option and does not own it; its assignment is later flagged through
    // this pointer.
    const HDB_LOCATION_OPTION* option;
    const CDB_ATOM_OTERM* oterm; // null for the atom's own name
    // Used in messages and when a location is demoted: the short path of the output, or the atom's
    // name if oterm is null.
    std::string name;
    // A higher score is a more specific assignment; see score_atom_location_option.
    int score;
};

// In a smart I/O recompile the constraints come from the placed atoms alone. Otherwise the user's
// assignments are loaded and reconciled, and then the floating constraints are propagated. A
// failing step skips the later ones, but the dump and the closing trace still happen.
bool FITCC_DESIGN::load_atom_information_which_requires_basic_information_load()
{
    GEN_PROFILER scope(PALVOR_MODULE_TAG, "FITCC_DESIGN::load_atom_information_which_requires_basic_information_load");
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Load atom info requiring basic load");
    const auto say = [&](const char* line) {
        if (m_verbose_debug)
            DEBUG_PRINTF("%s", line);
    };
    say("Loading additional atom information...");

    const bool keeps_placement = m_env->is_io_smart_recompile();
    say(keeps_placement ? "Loading location constraints from placed atoms..." : "Loading user location constraints...");
    bool ok = keeps_placement ? load_constraints_from_placed_atoms() ||
                                    failed("load_constraints_from_placed_atoms() was unsuccessful")
                              : load_and_reconcile_user_constraints();
    if (ok && keeps_placement)
        say("Successfully finished loading placed atom location constraints.");

    // Comes before the propagation and does not depend on ok, so the file shows what was loaded,
    // even after a failure.
    if (m_dump_user_location_constraints) {
        DEBUG_PRINTF("Dumping user location constraints...");
        dump_user_location_constraints("fitcc_user_location_constraints.echo");
    }
    if (ok && !keeps_placement) {
        // Needs the complete set of user constraints, so it runs only after a successful load.
        // Constraints from placed atoms are not propagated.
        ok = propagate_floating_constraints() || failed("propagate_floating_constraints()was unsuccessful");
        if (ok)
            say("Successfully finished loading user location constraints.");
    }
    say("Finished loading of additional atom information.");
    return ok;
}

// The order matters. Region errors are ruled out before the atoms ask for their membership.
// Secured regions are checked again after the post-fit nodes are prepared, since that step comes
// after the first check. Copying to fitter-created atoms is last, so the copies receive the
// reconciled constraints of their originals.
bool FITCC_DESIGN::load_and_reconcile_user_constraints()
{
    if (m_env->get_xacto_region_list()->error_in_regions())
        return failed("m_env->get_xacto_region_list()->error_in_regions()was unsuccessful");
    if (!load_user_constraints())
        return failed("load_user_constraints()was unsuccessful");
    if (!check_secured_regions(true))
        return false;

    // When core constraints are skipped, neither the refit preparation nor the copying takes
    // place, but both checks of secured regions do.
    const bool fits_core = !m_env->get_cmp()->skips_core_constraints();
    if (fits_core && !m_env->get_netlist_reuse_utility()->prepare_postfit_nodes_for_refit())
        return failed("prepare_postfit_nodes_for_refit() was unsuccessful");
    if (!check_secured_regions(false))
        return false;
    if (fits_core && !cfg_is_on("dont_copy_assignments_on_fitter_created_nodes"))
        copy_user_constraints_based_on_created_from();
    return true;
}

// Goes on after a failure, so that one run reports every bad assignment.
bool FITCC_DESIGN::load_user_constraints()
{
    GEN_PROFILER scope(PALVOR_MODULE_TAG, "\"FITCC_DESIGN::load_user_constraints\"");
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Load user constraints");
    const bool skips_core = m_env->get_cmp()->skips_core_constraints();
    bool ok = true;
    for (const CDB_ATOM_NODE* atom : get_atoms_in_id_order())
        if (!skips_core || !is_core_atom(atom))
            ok &= load_user_constraint_information_for_one_atom(atom, false);
    return ok;
}

// Loads one atom that has no constraint yet. The location candidates are gathered once and passed
// on, because they serve both the shortcut test and the full load. verbose matters only together
// with m_verbose_debug.
bool FITCC_DESIGN::load_user_constraint_information_for_one_atom(const CDB_ATOM_NODE* atom_node, bool verbose)
{
    if (verbose && m_verbose_debug)
        DEBUG_PRINTF("Loading additional atom information for one atom...");
    INTERNAL_ASSERT(atom_node != 0 && (int)m_env->get_atom_netlist()->size() > 0);
    // Loading is not repeatable: a second call for an atom that already received a constraint
    // stops here.
    INTERNAL_ASSERT_TEXT(!get_atom_location_constraint(atom_node->get_id()).has_constraint(),
                         "Location info already loaded for this atom!");

    // Choosing between nothing and nothing applies the empty constraint, and the soft lock of no region is empty too:
    // most atoms of a large design come this way. The debug trace tells each choice, so it takes the whole road.
    const std::vector<LOCATION_CANDIDATE> candidates = find_location_candidates(atom_node);
    bool ok = true;
    if (!m_atom_assign_debug && is_out_of_reach_of_assignments(atom_node, candidates))
        replace_this_atoms_constraints_in_a_dangerous_manner(atom_node->get_id(), k_fmain_no_location_constraint);
    else
        ok = load_both_kinds_of_assignment(atom_node, candidates);
    if (verbose && m_verbose_debug)
        DEBUG_PRINTF("Finished loading of additional atom information for one atom.");
    return ok;
}

// Loads the location and the region into separate holders and lets
// apply_esf_and_csf_location_constraints choose. Nothing reaches the atom until both loads have
// succeeded. A failed location load keeps the region from being loaded at all.
bool FITCC_DESIGN::load_both_kinds_of_assignment(const CDB_ATOM_NODE* atom,
                                                 const std::vector<LOCATION_CANDIDATE>& candidates)
{
    FITCC_USER_CONSTRAINT location(m_env);
    FITCC_USER_CONSTRAINT region(m_env);
    bool ok = load_atom_user_location_constraint(atom, candidates, &location) &&
              load_atom_user_xacto_constraint(atom, &region);
    // A second shortcut, for atoms that had to be loaded before it was known that they have
    // nothing. Messages count as something, since the shortcut would lose them.
    if (ok && !m_atom_assign_debug && is_unassigned(atom, location, region)) {
        replace_this_atoms_constraints_in_a_dangerous_manner(atom->get_id(), k_fmain_no_location_constraint);
    } else if (ok) {
        ok = apply_esf_and_csf_location_constraints(atom, &location, &region);
        // Has to follow the choice, because the soft area is derived from the constraint now
        // stored for the atom.
        if (ok)
            add_soft_lock_of_region(atom->get_id());
    }
    if (ok && m_atom_assign_debug)
        dump_atom_assignments(atom);
    return ok;
}

// An atom that no location option names, in a project without regions, leaves both kinds of assignment as empty as
// is_unassigned asks: the loads of the two would only say so.
bool FITCC_DESIGN::is_out_of_reach_of_assignments(const CDB_ATOM_NODE* atom,
                                                  const std::vector<LOCATION_CANDIDATE>& candidates) const
{
    return candidates.empty() && !m_env->get_xacto_region_list()->may_have_members() && !is_expanded(atom);
}

// Adds the area that follows from the atom's region as a soft lock beside its constraint. The
// atom's constraint must already be final.
void FITCC_DESIGN::add_soft_lock_of_region(int atom_id)
{
    FMAIN_LOCATION_CONSTRAINT* constraint = get_atom_loc_ptr(atom_id);
    FMAIN_LOCKED_CONSTRAINT atom_soft_lock;
    m_flr_propagate_util->get_soft_locked_constraint(atom_id, constraint, &atom_soft_lock);
    if (m_atom_assign_debug && atom_soft_lock.has_constraint())
        DEBUG_PRINTF("Giving atom %s soft locked constraint %s", get_atom_name(atom_id).c_str(),
                     atom_soft_lock.get_descriptive_location_string().c_str());
    // By now a contradiction between area and constraint is an internal error. In
    // move_group_to_region the same check is an expected outcome and leads to the regions being
    // removed.
    INTERNAL_ASSERT_TEXT(constraint->check_locked_for_set(FMAIN_LOCATION_CONSTRAINT::SOFT_SET, atom_soft_lock),
                         "atom_info->location_constraint.check_locked_for_set( FMAIN_LOCATION_CONSTRAINT::SOFT_SET, "
                         "atom_soft_lock) == true");
    constraint->add_locked_for_set(FMAIN_LOCATION_CONSTRAINT::SOFT_SET, atom_soft_lock);
}

// ---- Location assignments

int FITCC_DESIGN::score_atom_location_option(const HDB_INSTANCE_NAME* name, const HDB_LOCATION_OPTION* option) const
{
    // The target is where the assignment was made, which may be an ancestor of name. A target that
    // is no instance name counts as depth 0.
    const HDB_INSTANCE_NAME* target = option->cast_target_to_iname();
    const int depth = target ? target->get_hierarchy_depth() : 0;
    // For a node at depth 4, an assignment inherited from depth 2 scores 2, and one on the node
    // itself scores 4 + 32767 = 32771. With m_prefer_absolute_asgns off, the latter scores just 4.
    return m_prefer_absolute_asgns && target == name ? depth + k_own_assignment_bonus : depth;
}

// Collects an option for each name of the atom that has one: first its outputs, then the atom's
// own name if that is unique. One option may therefore appear more than once. An empty result
// means that no location assignment applies.
auto FITCC_DESIGN::find_location_candidates(const CDB_ATOM_NODE* atom) const -> std::vector<LOCATION_CANDIDATE>
{
    std::vector<LOCATION_CANDIDATE> candidates;
    // A wildcard for pins matches the names of their buffers too, but a buffer lies where its pad lies, and the pad
    // takes the location.
    const bool follows_pad = atom->is_io_ibuf() || atom->is_io_obuf();
    const auto consider = [&](const HDB_INSTANCE_NAME* name, const CDB_ATOM_OTERM* oterm) {
        const HDB_LOCATION_OPTION* option = HDB_LOCATION_OPTION::get_option(name);
        if (option && follows_pad && option->get_assignment()->test_flag(HDB_ASSIGNMENT::WILDCARD_TARGET))
            return;
        if (option)
            candidates.push_back({option, oterm, oterm ? name->get_short_hpath() : get_atom_name(atom->get_id()),
                                  score_atom_location_option(name, option)});
    };
    // Where a memory may become LUT-RAM, a location on one of its registers is meant for that register alone.
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        if (!has_lut_ram_element() || !CUT_UTIL::is_observable(oterm))
            consider(oterm->get_instance_name(), oterm);
    if (atom->is_instance_name_unique())
        consider(atom->get_instance_name(), nullptr);
    return candidates;
}

// Combines the candidates that score at least min_score into side. There are two kinds of bad
// outcome: false means that loading an option failed, while true with side->is_valid false lets
// the caller try again with fewer candidates.
bool FITCC_DESIGN::load_location_candidates(const CDB_ATOM_NODE* atom,
                                            const std::vector<LOCATION_CANDIDATE>& candidates, int min_score,
                                            FITCC_USER_CONSTRAINT* side) const
{
    // The caller may run this twice on the same side, so what an earlier attempt left must go
    // first.
    side->start_over();
    for (const LOCATION_CANDIDATE& candidate : candidates) {
        // After the first candidate that makes side invalid, the rest are skipped, as they could
        // not repair it.
        if (candidate.score < min_score || !side->is_valid)
            continue;
        if (m_atom_assign_debug)
            DEBUG_PRINTF("For atom %s, found location option %s on %s %s", get_atom_name(atom->get_id()).c_str(),
                         candidate.option->get_value_str().c_str(), candidate.oterm ? "oterm" : "atom",
                         candidate.name.c_str());
        if (!load_atom_location_option(atom, candidate.option, side))
            return false;
        demote_user_location_assignment(atom, &side->constraint, candidate.name, &side->msgr);
    }
    return true;
}

// All locations hold if they can. Otherwise the most specific ones do, and failing that the one of the register.
bool FITCC_DESIGN::load_atom_user_location_constraint(const CDB_ATOM_NODE* atom,
                                                      const std::vector<LOCATION_CANDIDATE>& candidates,
                                                      FITCC_USER_CONSTRAINT* side) const
{
    // The best score is recorded before anything is loaded. It is the threshold of the second
    // attempt and later the weight of the location against the region.
    for (const LOCATION_CANDIDATE& candidate : candidates)
        side->metric = std::max(side->metric, candidate.score);

    // The lowest threshold lets every candidate take part in the first attempt.
    int min_score = FITCC_USER_CONSTRAINT::NO_METRIC;
    bool ok = load_location_candidates(atom, candidates, min_score, side);
    // With scores 2, 5 and 5, the retry drops the 2 and combines the two 5s. If those contradict
    // each other as well, side stays invalid and only the register rule below can help.
    if (ok && !side->is_valid) {
        min_score = side->metric;
        ok = load_location_candidates(atom, candidates, min_score, side);
    }

    // The first candidate on a register output is taken. Candidates from the atom's own name have
    // no oterm and cannot match.
    const auto of_register = std::ranges::find_if(candidates, [](const LOCATION_CANDIDATE& candidate) {
        return candidate.oterm && candidate.oterm->is_used_as(DB_REG_OUT);
    });
    // Applies only when the retry ended invalid without failing outright, so of_register is
    // dereferenced below only if it was found.
    const bool follows_register =
        ok && !side->is_valid && fitcc_is_core_register(atom) && of_register != candidates.end();
    if (follows_register) {
        side->start_over();
        ok = load_atom_location_option(atom, of_register->option, side);
    }

    // Few atoms have assignments that outrank each other, so the warning is made only for those.
    const bool any_was_outranked = std::ranges::any_of(
        candidates, [&](const LOCATION_CANDIDATE& candidate) { return candidate.score < min_score; });
    MSG_PTR warning =
        any_was_outranked ? WFITCC_FITCC_ATOM_HAS_CONFLICTING_ASSIGNMENTS(get_atom_name(atom->get_id())) : nullptr;
    for (const LOCATION_CANDIDATE& candidate : candidates) {
        // Under the register rule the candidate itself is compared, not its score: the register's
        // location may be one that was outranked before and must still not count as dropped.
        const bool was_dropped = follows_register ? &candidate != &*of_register : candidate.score < min_score;
        // Marks the assignments that were used; the dropped ones go into the warning instead, if
        // there is one.
        if (!was_dropped)
            candidate.option->get_assignment()->set_flag(HDB_ASSIGNMENT::VISITED);
        else if (ok && warning)
            warning->add_msg(WFITCC_FITCC_ATOM_HAS_CONFLICTING_ASSIGNMENTS_IGNORING(candidate.option->get_value_str(),
                                                                                    candidate.name));
    }
    if (warning)
        side->msgr.add_msg(std::move(warning));

    if (m_atom_assign_debug && side->constraint.has_constraint())
        DEBUG_PRINTF("Done loading from HDB for that atom...");
    return ok;
}

// ---- Region membership

bool FITCC_DESIGN::load_atom_user_xacto_constraint(const CDB_ATOM_NODE* atom, FITCC_USER_CONSTRAINT* side) const
{
    const FMAIN_XACTO_REGION_LIST* xr_list = m_env->get_xacto_region_list();
    std::string location;
    // Fills in the membership, its metric and, where there is one, a location given as text, which
    // is checked separately below.
    bool ok = xr_list->get_location_constraint(atom, &side->constraint, &side->metric, &location);
    INTERNAL_ASSERT(ok);

    // A location in the region that fails its checks leaves its message, and the membership as it is.
    const int region_id = side->constraint.get_floating_constraint().get_tessel_id();
    // An atom other than a pin takes the location only if it has no region or its region is fixed
    // in place. In a region that may still move, a fixed location would not be meaningful, so the
    // membership stands alone.
    const bool has_no_region = region_id == FMAIN_XACTO_OPEN;
    if (!location.empty() && atom->is_pin())
        ok = load_pin_location_in_region(atom, location, side);
    else if (!location.empty() && (has_no_region || xr_list->is_xr_absolutely_locked(region_id)))
        ok = load_atom_location_string(atom, location, region_id, CONSTRAINT_SOURCE_TESSEL_REGION, has_no_region, side);

    // Evaluated after the location, so a location without any region is enough to make this side
    // valid.
    side->is_valid = side->constraint.has_constraint();
    // Without a constraint the region must not outweigh a location, so its metric falls back to
    // the lowest value.
    if (!side->is_valid)
        side->metric = FITCC_USER_CONSTRAINT::NO_METRIC;
    return ok;
}

// Loads the pin's location by itself first and then merges it into the membership held by side.
// Messages are kept in every case; the constraint changes only if a location resulted.
bool FITCC_DESIGN::load_pin_location_in_region(const CDB_ATOM_NODE* atom, const std::string& location,
                                               FITCC_USER_CONSTRAINT* side) const
{
    constexpr FMAIN_CONSTRAINT_SOURCE k_source = CONSTRAINT_SOURCE_TESSEL_REGION;
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    const int region_id = side->constraint.get_floating_constraint().get_tessel_id();
    const bool has_region = region_id != FMAIN_XACTO_OPEN;

    // A separate holder keeps a location that fails its checks from spoiling the membership
    // already in side.
    FITCC_USER_CONSTRAINT pin(m_env);
    const bool ok =
        load_atom_location_string(atom, location, region_id, CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT, true, &pin);
    // Moved over before the early return, since a location that yields no constraint may have left
    // a message.
    side->msgr.splice(&pin.msgr);
    if (!pin.constraint.has_constraint())
        return ok;

    const FMAIN_LOCKED_CONSTRAINT area = pin.constraint.get_locked_constraint();
    if (has_region && area.is_specified_exactly()) {
        // The region needs the pin's place relative to its own origin. A pin at X12 Y7 in a region
        // with origin X10 Y5 gets the offset 2, 2, along with its sub-location.
        const FMAIN_FLOATING_CONSTRAINT offset(region_id, area.get_x() - regions->get_origin_x(region_id),
                                               area.get_y() - regions->get_origin_y(region_id),
                                               area.get_sub_location());
        pin.constraint.add_constraint(FMAIN_LOCATION_CONSTRAINT(offset, k_source), k_source);
    }
    side->constraint.add_constraint(pin.constraint, k_source);
    // Where the location is an area instead of an exact spot and disagrees with the region's
    // bounds, the location wins: the membership is dropped and the pin's area stays.
    if (has_region && area.is_region() && !area.check_constraint(regions->get_bounds(region_id)))
        side->constraint.clear_tlr_constraint();
    return ok;
}

// ---- Choosing between the two

bool FITCC_DESIGN::apply_esf_and_csf_location_constraints(const CDB_ATOM_NODE* atom, FITCC_USER_CONSTRAINT* location,
                                                          FITCC_USER_CONSTRAINT* region)
{
    // In this trace ESF stands for the region's metric and CSF for the location's.
    if (m_atom_assign_debug)
        DEBUG_PRINTF("ESF metric is %d, CSF metric is %d", region->metric, location->metric);

    // For pins and I/O buffers a location and a locked region are combined whatever the setting
    // says.
    const bool merges_locked_region =
        m_merge_locked_tlr_and_location || atom->is_pin() || atom->is_io_ibuf() || atom->is_io_obuf();
    const int region_id = region->constraint.get_floating_constraint().get_tessel_id();
    // A location that failed its checks must reach the user as an error, not vanish into the region.
    if (merges_locked_region && location->is_assigned() && location->is_valid && region->is_assigned() &&
        m_env->get_xacto_region_list()->is_xr_absolutely_locked(region_id)) {
        // If both can hold, the metrics are not consulted at all, and neither side is thrown away.
        if (apply_location_inside_region(atom->get_id(), location->constraint, region->constraint))
            return true;
        // A location outside a secured region ends in an error. For an ordinary region the metrics
        // below decide which of the two is kept.
        if (report_secured_region_conflict(atom, location->constraint, region->constraint))
            return false;
    }

    // The deeper assignment wins: location 3 against region 5 applies the region, and 5 against 3
    // the location. A tie goes on to the location, with the region perhaps merged in afterwards.
    if (location->metric < region->metric)
        return apply_user_constraint(atom, region, location->constraint);

    // Done before the constraint is applied, so that the atom gets the expanded form. It runs for
    // an empty location too.
    expand_location_assignment(atom, &location->constraint, /*is_user_assignment=*/true);
    bool result = apply_user_constraint(atom, location, region->constraint);
    if (location->metric != region->metric)
        return result;

    // Only on a tie, and only if the region has a constraint or a message to show. A region that
    // cannot be merged turns the result to false, though the location has already been applied.
    if (m_merge_tlr_and_csf_location_constraints && (region->is_assigned() || !region->msgr.is_empty()))
        result &= merge_region_into_location(atom->get_id(), location->constraint, region);
    // The report gets a row for a tie between two valid assignments, whether or not they were
    // merged.
    if (location->is_assigned() && location->is_valid && region->is_valid) {
        m_tlr_rpt_panel->add_entry({fitcc_get_report_name(atom), region->constraint.get_descriptive_location_string(),
                                    location->constraint.get_descriptive_location_string(),
                                    location->constraint.get_descriptive_source_string()});
        m_tlr_rpt_panel->flush();
    }
    return result;
}

// False, with nothing applied, when the location lies outside the locked region.
bool FITCC_DESIGN::apply_location_inside_region(int atom_id, const FMAIN_LOCATION_CONSTRAINT& location,
                                                const FMAIN_LOCATION_CONSTRAINT& region)
{
    // The bounds are taken from the region passed in, because nothing has been applied to the atom
    // yet.
    FMAIN_LOCKED_CONSTRAINT bounds;
    m_flr_propagate_util->get_soft_locked_constraint(atom_id, &region, &bounds);
    FMAIN_LOCKED_CONSTRAINT area = location.get_locked_constraint();
    // Tested before anything is added, so a false return leaves the atom untouched and the caller
    // free to choose differently.
    if (!area.check_constraint(bounds))
        return false;
    area.add_constraint(bounds);
    // The combined constraint keeps the membership beside the narrowed area and names the region
    // as its source, not the location assignment.
    const FMAIN_LOCATION_CONSTRAINT both(area, region.get_floating_constraint(), CONSTRAINT_SOURCE_TESSEL_REGION);
    apply_atom_location_constraint(atom_id, &both);
    return true;
}

// No location may take a node out of a secured region. False when the region is an ordinary one.
bool FITCC_DESIGN::report_secured_region_conflict(const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& location,
                                                  const FMAIN_LOCATION_CONSTRAINT& region) const
{
    // The security level is not in the region list, so the region's name is the link to the
    // compiled settings.
    const TSU_REGION_MANAGER* tsu_manager = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(tsu_manager);
    const TSU_REGION* settings = tsu_manager->get_region_by_name(
        m_env->get_xacto_region_list()->get_name(region.get_floating_constraint().get_tessel_id()));
    // A region without settings of its own counts as unsecured.
    if (!settings || settings->get_fsda_level() <= TSU_FSDA_UNSECURED)
        return false;

    const std::string location_text = location.get_descriptive_location_string();
    DEBUG_PRINTF("Node %d has conflicting placement requirements: user location %s, secure region %s", atom->get_id(),
                 location_text.c_str(), region.get_descriptive_location_string().c_str());
    EFITCC_FITCC_FSDA_PLACEMENT_CONFLICT.post(atom->get_string_hpath(), settings->get_name(), location_text);
    return true;
}

// The messages of the loser are never shown.
bool FITCC_DESIGN::apply_user_constraint(const CDB_ATOM_NODE* atom, FITCC_USER_CONSTRAINT* winner,
                                         const FMAIN_LOCATION_CONSTRAINT& loser)
{
    // Posted before the validity test, because an invalid winner has its errors among these
    // messages.
    winner->post_messages();
    if (!winner->is_valid)
        return false;
    // An empty winner is applied as well. The loser serves only for the trace.
    apply_atom_location_constraint(atom->get_id(), &winner->constraint);
    if (m_atom_assign_debug && loser.has_constraint())
        DEBUG_PRINTF("atom %s: throwing away assignment to %s", get_atom_name(atom->get_id()).c_str(),
                     loser.get_descriptive_location_string().c_str());
    return true;
}

// Adds the region to an atom that already carries its location. On false the atom keeps the
// location alone.
bool FITCC_DESIGN::merge_region_into_location(int atom_id, const FMAIN_LOCATION_CONSTRAINT& location,
                                              FITCC_USER_CONSTRAINT* region)
{
    // Posted first, so the user sees them even when the region turns out invalid or incompatible.
    region->post_messages();
    const FMAIN_CONSTRAINT_SOURCE source = region->constraint.get_source();
    if (!region->is_valid || !location.check_constraint(region->constraint, source))
        return false;
    add_atom_location_constraint(atom_id, &region->constraint, source);
    if (m_atom_assign_debug)
        DEBUG_PRINTF("atom %s: merging tlr assignment to %s", get_atom_name(atom_id).c_str(),
                     region->constraint.get_descriptive_location_string().c_str());
    return true;
}

// ---- Atoms that an earlier compile created

void FITCC_DESIGN::copy_user_constraints_based_on_created_from()
{
    const bool debug = cfg_is_on("FITCC_CREATED_FROM_DEBUG");
    if (debug)
        DEBUG_PRINTF("copy_user_constraints_based_on_created_from()...");
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    // Each pair holds the output of a copy and that of its original. The original may be null, in
    // which case only its name can still be looked for.
    const std::vector<CDB_ATOM_NETLIST::OTERM_PAIR> pairs = netlist->build_list_of_duplicate_oterms();
    if (pairs.empty())
        return;
    if (debug)
        DEBUG_PRINTF("build_list_of_duplicate_oterms: %d", static_cast<int>(pairs.size()));

    // Null when timing is off; the loop then copies location constraints only.
    FITCC_TDC_UTILITY* timing = m_env->tdc_is_on() ? m_env->get_tdc_utility_or_create_if_necessary() : nullptr;
    bool any_was_copied = false;
    for (const auto& [copy, original] : pairs) {
        if (original && debug)
            DEBUG_PRINTF("atom %d (%s) was CREATED_FROM atom %d (%s) on a previous compile; copying assignments",
                         copy->get_my_node()->get_id(), copy->get_my_node()->get_string_hpath().c_str(),
                         original->get_my_node()->get_id(), original->get_my_node()->get_string_hpath().c_str());
        // Location constraints belong to atoms, so they need an original that still exists in the
        // netlist.
        if (original)
            copy_atom_location_constraints(original->get_my_node(), copy->get_my_node(), false, false);
        if (!timing)
            continue;
        // Timing assignments hang on names, not atoms, so they can be copied even when the
        // original output is gone, provided its name is still found beside the copy.
        if (HDB_INSTANCE_NAME* name = original ? original->get_instance_name() : find_original_name(netlist, copy)) {
            copy->get_instance_name()->duplicate_options_of(name);
            timing->copy_tan_timing_assignments(name, copy->get_instance_name());
            any_was_copied = true;
        }
    }
    if (debug)
        DEBUG_PRINTF("finished copying assignments: %d", any_was_copied);
    // Done once after the loop, and only if some name's timing assignments were duplicated; copied
    // locations alone do not call for it.
    if (any_was_copied)
        m_env->cleanup_tan_after_register_duplication();
}
