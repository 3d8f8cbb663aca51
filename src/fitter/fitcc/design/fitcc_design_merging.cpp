// FITCC_DESIGN: which atoms may be merged or cascaded, and what a merge does to their constraints.
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"

namespace {

constexpr int k_no_sub_location = FMAIN_LOCKED_CONSTRAINT::NO_SUB_LOCATION;
// A register cascade runs down one LAB and cannot leave it.
constexpr int k_first_cell_of_lab = 0;
// Cells count from 0 to 9 within a LAB, so cell 9 has no successor and cell 0 no predecessor in a
// cascade.
constexpr int k_last_cell_of_lab = 9;

// Reduces the locked and the floating constraint to one cell number, with the locked one first.
// Locked 4 and no floating cell gives 4, no locked cell and floating 6 gives 6, and neither gives
// k_no_sub_location. Locked 4 with floating 6 trips the assertion, since one atom cannot sit in
// two cells.
int get_sub_location(const FMAIN_LOCATION_CONSTRAINT& constraint)
{
    const int locked = constraint.get_locked_constraint().get_sub_location();
    const int floating = constraint.get_floating_constraint().get_sub_location();
    INTERNAL_ASSERT_TEXT(locked == k_no_sub_location || floating == k_no_sub_location || locked == floating,
                         "Sublocation constraints for atom do not match");
    return locked != k_no_sub_location ? locked : floating;
}

} // namespace

// Returns 0 when limits are not considered, when they are ignored, and when none is set, so a
// caller cannot tell these cases apart. With also_ask_atom the name of the owning atom is
// consulted as well as that of the output.
int FITCC_DESIGN::get_max_fanout_requirement(const CDB_ATOM_OTERM* oterm, bool also_ask_atom) const
{
    if (!m_consider_max_fanout_requirements)
        return 0;
    const HDB_INSTANCE_NAME* oterm_name = oterm->get_instance_name();
    const HDB_INSTANCE_NAME* atom_name = also_ask_atom ? oterm->get_my_node()->get_instance_name() : nullptr;
    // The ignore option is tested on both names before any limit is read, so setting it on the
    // atom also cancels a limit set directly on the output.
    if (HDB_BOOL_OPTION::is_on(oterm_name, ACF_IGNORE_MAX_FANOUT) ||
        HDB_BOOL_OPTION::is_on(atom_name, ACF_IGNORE_MAX_FANOUT))
        return 0;
    // The output's own limit wins over the atom's, because the first one found is returned: with
    // 20 on the output and 50 on the atom the result is 20, not the smaller or the larger by
    // comparison.
    for (const HDB_INSTANCE_NAME* name : {oterm_name, atom_name})
        if (const HDB_INT_OPTION* limit = HDB_INT_OPTION::get_int_option(name, ACF_MAX_FANOUT))
            return limit->get_value();
    return 0;
}

bool FITCC_DESIGN::atom_output_port_has_single_global_fanout(const CDB_ATOM_NODE* src_atom,
                                                             const CDB_ATOM_NODE* dst_atom,
                                                             DB_OUTPUT_PORT_TYPE src_atom_output_port) const
{
    INTERNAL_ASSERT(src_atom != NULL && dst_atom != NULL);
    INTERNAL_ASSERT(src_atom_output_port != ::DB_MAX_OUTPUT_PORT_TYPE);
    const CDB_ATOM_OTERM* oterm = src_atom->get_output_term_by_type(src_atom_output_port);
    // The order of the tests matters: the term may be absent, and the first fanout is only looked
    // at once there is known to be exactly one.
    return oterm && oterm->has_fanout_exactly(1) && oterm->get_first_fanout()->is_global() &&
           oterm->get_first_fanout()->get_my_node() == dst_atom;
}

// True if an input of a logic cell or its register is fed by that same atom's register output.
// Feedback from the combinational output does not count, nor does a loop that passes through
// another atom.
bool FITCC_DESIGN::atom_contains_register_loop_back(const CDB_ATOM_NODE* atom)
{
    if (!atom->is_lcell() && !atom->is_lcell_ff())
        return false;
    for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
        const DB_INPUT_PORT_TYPE port_type = iterm->get_any_usage_as();
        INTERNAL_ASSERT(port_type != ::DB_MAX_INPUT_PORT_TYPE);
        // Comparing the source node first means that get_source() is only dereferenced for an
        // input that this atom drives, so unconnected inputs drop out here.
        if (iterm->get_source_node() == atom && iterm->get_source()->is_used_as(DB_REG_OUT))
            return true;
    }
    return false;
}

// The order of the ids matters: atom1 comes first in the cascade and atom2 takes the cell directly
// after it.
bool FITCC_DESIGN::are_atom_location_constraints_register_cascadable(int atom1_id, int atom2_id) const
{
    const CDB_ATOM_NODE* atom1_node = get_cdb_atom_node(atom1_id);
    const CDB_ATOM_NODE* atom2_node = get_cdb_atom_node(atom2_id);
    INTERNAL_ASSERT(atom1_node->is_lcell());
    INTERNAL_ASSERT(atom2_node->is_lcell());
    // These are copies, because the cell numbers are cleared below and the atoms' stored
    // constraints must stay as they are.
    FMAIN_LOCATION_CONSTRAINT first = get_atom_location_constraint(atom1_id);
    FMAIN_LOCATION_CONSTRAINT second = get_atom_location_constraint(atom2_id);

    const int first_cell = get_sub_location(first);
    const int second_cell = get_sub_location(second);
    // Applies even when only one atom is tied to a cell: a first atom in cell 9 leaves no cell for
    // the second, and a second atom in cell 0 leaves none for the first.
    if (first_cell >= k_last_cell_of_lab || second_cell == k_first_cell_of_lab)
        return false;
    // With both cells fixed they must be neighbours in ascending order: 3 and 4 pass, while 3 and
    // 5 or 4 and 3 fail. If one is free, it can still be put next to the other.
    if (first_cell != k_no_sub_location && second_cell != k_no_sub_location && second_cell != first_cell + 1)
        return false;
    // The two atoms need different cells, so fixed cell numbers would make the comparison fail for
    // a valid pair. With them cleared, only the rest of the two locations is compared.
    first.clear_sub_location();
    second.clear_sub_location();
    return first.check_constraint(second, CONSTRAINT_SOURCE_LAB_RULE);
}

// Folds the atoms' constraints into one, starting from the first atom's, and then asks the clock
// region checker about the result. It changes no atom. The reason, merged_constraint and msgr
// arguments are optional and may be null.
bool FITCC_DESIGN::are_atom_location_constraints_mergeable(unsigned num_old_atoms, const std::vector<int>* old_atom_ids,
                                                           FMAIN_CONSTRAINT_SOURCE source,
                                                           FITCC_FAILED_LOCATION_CONSTRAINT_REASON* reason,
                                                           FMAIN_LOCATION_CONSTRAINT* merged_constraint,
                                                           FITCC_MSGR* msgr) const
{
    INTERNAL_ASSERT(num_old_atoms == old_atom_ids->size());
    const std::vector<int>& atom_ids = *old_atom_ids;
    FITCC_FAILED_LOCATION_CONSTRAINT_REASON outcome = FITCC_LOCATION_CONSTRAINT_OK;
    FMAIN_LOCATION_CONSTRAINT merged;
    // Stops at the first atom whose constraint does not fit. If the third of four conflicts,
    // merged holds the first two and the fourth is not examined. An empty list leaves merged at
    // its default and counts as no conflict.
    for (std::size_t i = 0; i < atom_ids.size() && outcome == FITCC_LOCATION_CONSTRAINT_OK; ++i) {
        FMAIN_LOCATION_CONSTRAINT own;
        get_pre_or_post_fit_location_constraint(atom_ids[i], &own);
        if (i == 0)
            merged = own;
        else if (merged.check_constraint(own, source))
            merged.add_constraint(own, source);
        else
            outcome = FITCC_LOCATION_CONSTRAINT_CONFLICT;
    }

    const FITCC_CLOCK_REGION_CHECKER* checker = m_env->get_clock_region_checker();
    if (outcome == FITCC_LOCATION_CONSTRAINT_OK) {
        // The checker is consulted only for a merge whose constraints agree, and a design without
        // a checker passes this step.
        if (checker && !checker->can_merge_atoms_without_overflowing_region(old_atom_ids, &merged, &source, msgr))
            outcome = FITCC_LOCATION_CONSTRAINT_CLOCK_REGION_OVERFLOW;
    } else if (msgr) {
        // A conflict takes a second atom, so the list holds at least two ids here and dropping the
        // first leaves a valid span.
        for (const int atom_id : std::span(atom_ids).subspan(1))
            msgr->add_msg(get_msg_for_atom_location_constraint_and_sources(atom_id), get_cdb_atom_node(atom_id));
        msgr->combine_msgs(IFITCC_CANNOT_MERGE_BECAUSE_MERGED_LOCATION_CONSTRAINT_IS_EMPTY());
    }

    if (reason)
        *reason = outcome;
    // Written on failure too, where it holds just what was accumulated before the conflict, so
    // callers must look at the return value before using it.
    if (merged_constraint)
        *merged_constraint = merged;
    return outcome == FITCC_LOCATION_CONSTRAINT_OK;
}

bool FITCC_DESIGN::are_atoms_mergeable(unsigned num_old_atoms, const std::vector<int>* old_atom_ids,
                                       FMAIN_CONSTRAINT_SOURCE source) const
{
    return are_atom_location_constraints_mergeable(num_old_atoms, old_atom_ids, source, nullptr, nullptr, nullptr);
}

// Builds the message and hands it back without posting it. It is named after the atom's preferred
// output, or after the atom itself if it has no such output.
MSG_PTR FITCC_DESIGN::get_msg_for_atom_location_constraint_and_sources(int atom_id) const
{
    const CDB_ATOM_NODE* atom = get_cdb_atom_node(atom_id);
    INTERNAL_ASSERT(atom != 0);
    const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
    const FMAIN_LOCATION_CONSTRAINT& constraint = get_atom_location_constraint(atom_id);
    return IFITCC_ATOM_LOCATION_CONSTRAINT_AND_SOURCES(oterm ? oterm->get_string_hpath() : atom->get_string_hpath(),
                                                       constraint.get_descriptive_location_string(),
                                                       constraint.get_descriptive_source_string());
}

// atom1 is absorbed and atom2 remains: the constraint travels from the first id to the second. An
// atom1 without a constraint adds nothing to atom2, and merges for register packing are not
// reported.
void FITCC_DESIGN::update_info_for_merging_atom(int atom1_id, int atom2_id, FMAIN_CONSTRAINT_SOURCE source)
{
    if (m_netlist_change_debug)
        trace_netlist_change(stl_sprintf("merging atoms %s and %s", get_atom_debug_name(atom2_id).c_str(),
                                         get_atom_debug_name(atom1_id).c_str()));
    const FMAIN_LOCATION_CONSTRAINT& constraint = get_atom_location_constraint(atom1_id);
    if (constraint.has_constraint())
        add_atom_location_constraint(atom2_id, &constraint, source);
    if (source != CONSTRAINT_SOURCE_REGISTER_PACKING)
        report_merged_region(atom1_id, atom2_id, source);
}

// Tells the user when the first atom's constraint, or just its region, does not survive the merge.
void FITCC_DESIGN::report_merged_region(int atom1_id, int atom2_id, FMAIN_CONSTRAINT_SOURCE source)
{
    const CDB_ATOM_NODE* atom1 = get_cdb_atom_node(atom1_id);
    const FMAIN_LOCATION_CONSTRAINT& absorbed = get_atom_location_constraint(atom1_id);
    // A copy, so the add_constraint() further down is a trial that leaves atom2's stored
    // constraint alone.
    FMAIN_LOCATION_CONSTRAINT merged = get_atom_location_constraint(atom2_id);
    const int absorbed_region = absorbed.get_floating_constraint().get_tessel_id();
    const int old_region = merged.get_floating_constraint().get_tessel_id();

    if (!merged.check_constraint(absorbed, source)) {
        FITCC_MSGR msgr(m_env);
        msgr.add_msg(EFITCC_FITCC_LOCATION_ASSIGNMENT_CANNOT_BE_ADDED_TO_ATOM(
                         merged.get_descriptive_location_string(), get_atom_name(atom1_id),
                         absorbed.get_descriptive_location_string()),
                     atom1);
        msgr.post();
        // After the error is posted, the setting decides whether to go on: when it is off the
        // function ends here, and when it is on the constraints are still combined and the region
        // is examined as well.
        if (!cfg_is_on("fitcc_always_enforce_compatible_location_constraints"))
            return;
    }

    merged.add_constraint(absorbed, source);
    const int new_region = merged.get_floating_constraint().get_tessel_id();
    // Reports only a region that atom1 had and that gave way. With absorbed_region 3, a new_region
    // that is open or equal to an old_region of 5 is reported; a result of 3 is not, and neither
    // is a region 7 that is new to both.
    if (absorbed_region != FMAIN_XACTO_OPEN && new_region != absorbed_region &&
        (new_region == FMAIN_XACTO_OPEN || new_region == old_region)) {
        const FMAIN_LOCATION_CONSTRAINT no_constraint;
        post_atom_tlr_removed_for_new_constraint_msg(atom1, absorbed_region, &no_constraint, source);
    }
}
