// Making the regions of a chain or slice agree, and the messages about changed region assignments.
#include "fitter/fitcc/design/fitcc_design.h"

#include "fitter/fitcc/design/fitcc_flr_propagate_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/placement/fmain_xacto_region_list.h"

#include <algorithm>

namespace {

// Brings the atoms of a carry chain, cascade chain or DSP slice into one region and builds the
// messages about it. A survey first finds the innermost region and any locks. From that, the group
// is moved into the region, stripped of its regions, or reported as having no common region and
// left unchanged. Move and removal both rewrite the atoms' stored constraints in place, so a
// removal can follow a move that stopped halfway. The source passed along picks the message texts
// and must have a row in the group table. The last method reports single atoms that lose a region
// to another constraint.
struct GROUP_KIND {
    FMAIN_CONSTRAINT_SOURCE source;
    bool is_chain;
    const MSG_FACTORY<>& removed;
    const MSG_FACTORY<>& changed;
    const MSG_FACTORY<>& failed;
};

// The rows refer to message factories, not to messages, so a message comes into being only when a
// caller invokes the factory. A DSP slice has is_chain false, which makes survey_group_regions
// treat its first atom like the others.
constexpr GROUP_KIND k_group_kinds[] = {
    {CONSTRAINT_SOURCE_CARRY_CHAIN, true, WFITCC_FITCC_TLR_REMOVED_FOR_CARRY_CHAIN,
     IFITCC_FITCC_TLR_CHANGED_FOR_CARRY_CHAIN, EFITCC_FITCC_TLR_FAILED_FOR_CARRY_CHAIN},
    {CONSTRAINT_SOURCE_CASCADE_CHAIN, true, WFITCC_FITCC_TLR_REMOVED_FOR_REGCASC_CHAIN,
     IFITCC_FITCC_TLR_CHANGED_FOR_REGCASC_CHAIN, EFITCC_FITCC_TLR_FAILED_FOR_REGCASC_CHAIN},
    {CONSTRAINT_SOURCE_DSP_BLOCK_SLICE, false, WFITCC_FITCC_TLR_REMOVED_FOR_DSP_SLICE,
     IFITCC_FITCC_TLR_CHANGED_FOR_DSP_SLICE, EFITCC_FITCC_TLR_FAILED_FOR_DSP_SLICE},
};

// Compares for equality, unlike get_removal_kind, so a source that combines a group kind with
// another reason finds no row and trips the assertion. The result refers into the constant table
// and stays valid after the return.
const GROUP_KIND& get_group_kind(FMAIN_CONSTRAINT_SOURCE source,
                                 const char* complaint = "Don't know how to handle that constraint source in fitcc")
{
    const auto kind = std::ranges::find(k_group_kinds, source, &GROUP_KIND::source);
    INTERNAL_ASSERT_TEXT(kind != std::end(k_group_kinds), complaint);
    return *kind;
}

// Why an atom lost its region. The first row whose source is among the reasons applies.
struct REMOVAL_KIND {
    // Tested with is_source(), so it may be one of several reasons in the caller's source.
    FMAIN_CONSTRAINT_SOURCE source;
    const MSG_FACTORY<MSG_TEXT, MSG_TEXT>& message;
    // Null where each message is posted by itself; otherwise the heading under which messages
    // gather in fitter preparation mode.
    const MSG_FACTORY<>* group_message = nullptr;
};

constexpr REMOVAL_KIND k_removal_kinds[] = {
    {CONSTRAINT_SOURCE_JTAG, WFITCC_FITCC_TLR_JTAG_TOAST},
    {CONSTRAINT_SOURCE_PLL, WFITCC_FITCC_TLR_PLL_TOAST},
    {CONSTRAINT_SOURCE_DIFFERENTIAL_IO, WFITCC_FITCC_TLR_LVDS_TOAST, &WFITCC_FITCC_TLR_LVDS_TOAST_TOP},
    {CONSTRAINT_SOURCE_INTERNAL_GLOBAL, WFITCC_FITCC_TLR_INTERNAL_GLOBAL_TOAST},
    {CONSTRAINT_SOURCE_DQS_IO, WFITCC_FITCC_TLR_DQS_TOAST},
    {CONSTRAINT_SOURCE_FAST_IO_REGISTER, WFITCC_FITCC_TLR_FAST_IO_TOAST, &WFITCC_FITCC_TLR_FAST_IO_TOAST_TOP},
    {CONSTRAINT_SOURCE_LOCAL_CLOCK, WFITCC_FITCC_TLR_LOCAL_CLOCK_TOAST, &WFITCC_FITCC_TLR_LOCAL_CLOCK_TOAST_TOP},
};
// Kept out of the table because its source is not meant to be matched: get_removal_kind returns it
// only after the rows have failed. It has no group message, so it is posted at once.
constexpr REMOVAL_KIND k_generic_removal{CONSTRAINT_SOURCE_NONE, WFITCC_FITCC_TLR_GENERIC_TOAST};

// The order of the rows is a priority: a source with both the PLL and the DQS reason gets the PLL
// text, because that row stands first. A source that fits no row still gets a usable message, plus
// a debug trace.
const REMOVAL_KIND& get_removal_kind(FMAIN_CONSTRAINT_SOURCE source)
{
    for (const REMOVAL_KIND& kind : k_removal_kinds)
        if (source.is_source(kind.source))
            return kind;
    DEBUG_PRINTF("ERROR: --------------------------------------------");
    DEBUG_PRINTF("ERROR: using generic catch-all TLR toasting message");
    DEBUG_PRINTF("ERROR: please file an SPR on this problem so that a");
    DEBUG_PRINTF("ERROR: specific message may be written.");
    DEBUG_PRINTF("ERROR: --------------------------------------------");
    return k_generic_removal;
}

// A region assignment that left no region behind it has pinned the atom to a location.
bool is_locked(const FMAIN_LOCATION_CONSTRAINT& constraint, FMAIN_CONSTRAINT_SOURCE locking_sources)
{
    // While the atom still has its region, only locking_sources decide. Once
    // has_floating_constraint() is false, a source that includes the region assignment counts as a
    // lock too, whichever locking sources the caller named.
    return constraint.get_source().is_source(locking_sources) ||
           (!constraint.has_floating_constraint() &&
            constraint.get_source().is_source(CONSTRAINT_SOURCE_TESSEL_REGION));
}

// Ownership of both messages passes through here. A null sub_message leaves top as it was, so
// callers can hand on their optional extra untested; top itself must not be null.
MSG_PTR with_sub_message(MSG_PTR top, MSG_PTR sub_message)
{
    if (sub_message)
        top->add_msg(std::move(sub_message));
    return top;
}

} // namespace

// The result of one pass over the group, on which set_atoms_to_common_tlr_id bases its choice
// between moving, removing and failing.
struct FITCC_DESIGN::GROUP_REGIONS {
    int common_id = FMAIN_XACTO_OPEN; // the innermost region, as far as the regions are nested
    // Once false it stays false, and the regions of later atoms are no longer compared.
    bool are_nested = true;
    // Outweighs are_nested: with a locked atom the regions are removed, even where they would
    // otherwise have been an error.
    bool has_locked_atom = false;
};

// Tells whether set_atoms_to_common_tlr_id has work to do. Regions 3, 3 and none give true, since
// one atom differs from the first. Regions 3, 3, 3 give true only if an atom also has a location
// assignment. Without any region the answer is false, and so it is for an empty list, where the
// lambda and its front() never run.
bool FITCC_DESIGN::must_i_call_set_atoms_to_common_tlr_id(const std::vector<int>& atom_ids,
                                                          FMAIN_CONSTRAINT_SOURCE) const
{
    return std::ranges::any_of(atom_ids, [&](int atom_id) {
        const int first_region_id = get_atom_region_id(atom_ids.front());
        return get_atom_region_id(atom_id) != first_region_id ||
               (first_region_id != FMAIN_XACTO_OPEN &&
                get_atom_location_constraint(atom_id).get_source().is_source(CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT));
    });
}

// The head of a chain follows the others; its region counts only when they have none.
FITCC_DESIGN::GROUP_REGIONS FITCC_DESIGN::survey_group_regions(const std::vector<int>& atom_ids,
                                                               FMAIN_CONSTRAINT_SOURCE source) const
{
    const bool has_head = get_group_kind(source, "can't handle constraint source").is_chain && !atom_ids.empty();
    GROUP_REGIONS group;
    // A chain's head is skipped here and looked at after the loop. For a slice the span starts at
    // 0, so its first atom takes part in the nesting test.
    for (const int atom_id : std::span(atom_ids).subspan(has_head ? 1 : 0)) {
        group.has_locked_atom |= is_locked(get_atom_location_constraint(atom_id),
                                           CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT | CONSTRAINT_SOURCE_PREVIOUS_FIT);
        // The test of are_nested comes first, so after one mismatch the lookup is not called
        // again. Each call takes the innermost region so far and writes the new one back to the
        // same field.
        group.are_nested = group.are_nested && m_env->get_xacto_region_list()->get_common_child_region(
                                                   get_atom_region_id(atom_id), group.common_id, &group.common_id);
    }
    if (has_head) {
        const int head_id = atom_ids.front();
        // Unlike the other atoms, the head does not count as locked merely because its source is a
        // previous fit.
        group.has_locked_atom |=
            is_locked(get_atom_location_constraint(head_id), CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT);
        if (group.common_id == FMAIN_XACTO_OPEN)
            group.common_id = get_atom_region_id(head_id);
    }
    return group;
}

// Returns false only when the regions are not nested and no atom is locked. Removing the regions
// counts as success, though the user gets a message. A group without any region returns true at
// once and posts nothing.
bool FITCC_DESIGN::set_atoms_to_common_tlr_id(const std::vector<int>& atom_ids, FMAIN_CONSTRAINT_SOURCE source,
                                              MSG_PTR extra)
{
    const GROUP_REGIONS group = survey_group_regions(atom_ids, source);
    if (group.common_id == FMAIN_XACTO_OPEN)
        return true;

    // A lock rules out failure, because the regions are then given up and need not agree.
    const bool failed = !group.has_locked_atom && !group.are_nested;
    MSG_PTR top;
    if (failed) {
        top = with_sub_message(get_nocommon_tlr_constraint_msg(source), std::move(extra));
        top->add_msg(list_group_regions(atom_ids));
    } else if (MSG_PTR changes =
                   group.has_locked_atom ? nullptr : move_group_to_region(atom_ids, group.common_id, source)) {
        // Reached only if the move went through for the whole group; a null list of changes falls
        // to the branch below. Only one branch runs, so extra is moved from once.
        top = with_sub_message(get_changed_tlr_constraint_msg(source), std::move(extra));
        top->add_msg(std::move(changes));
    } else {
        // Two ways lead here: an atom was locked from the start and no move was tried, or the move
        // met a lock outside the region. The flag tells remove_group_regions which it was.
        top = with_sub_message(get_removed_tlr_for_locked_constraint_msg(source), std::move(extra));
        remove_group_regions(atom_ids, source, /*after_failed_move=*/!group.has_locked_atom, top.get());
    }

    FITCC_MSGR msgr(m_env);
    msgr.add_msg(std::move(top));
    msgr.post();
    return !failed;
}

// Answers the list of changes, or null as soon as an atom is locked outside the region; that atom is left without one.
MSG_PTR FITCC_DESIGN::move_group_to_region(const std::vector<int>& atom_ids, int region_id,
                                           FMAIN_CONSTRAINT_SOURCE source)
{
    // One membership serves the whole group and carries the group's source, not that of the user's
    // region assignment.
    const FMAIN_LOCATION_CONSTRAINT membership(FMAIN_FLOATING_CONSTRAINT(region_id), source);
    MSG_PTR changes = IFITCC_FITCC_TLR_INFO_CHANGED();
    bool need_to_post_msg = false;
    for (const int atom_id : atom_ids) {
        const int old_region_id = get_atom_region_id(atom_id);
        // Atoms already in the region keep their constraint and get no message. They also still
        // have the region if the move fails, so the removal finds them.
        if (old_region_id == region_id)
            continue;
        need_to_post_msg = true;
        changes->add_msg(located_at(get_atom_tlr_changed_msg(atom_id, old_region_id, region_id), atom_id));
        FMAIN_LOCATION_CONSTRAINT* atom_loc = get_atom_loc_ptr(atom_id);
        // The old region has to go before the new membership is added, or the atom would be asked
        // to belong to both.
        atom_loc->clear_tlr_constraint();
        add_atom_location_constraint(atom_id, &membership, source);

        FMAIN_LOCKED_CONSTRAINT soft_lock;
        // The lookup gets only the atom's id, so the new membership is stored beforehand.
        m_flr_propagate_util->get_soft_locked_constraint(atom_id, &soft_lock);
        if (!atom_loc->check_locked_for_set(FMAIN_LOCATION_CONSTRAINT::SOFT_SET, soft_lock)) {
            // Atoms moved earlier in the loop are not put back; the caller must run
            // remove_group_regions to leave the group consistent.
            atom_loc->clear_tlr_constraint();
            return nullptr;
        }
        // The area of the old region went with it.
        atom_loc->add_locked_for_set(FMAIN_LOCATION_CONSTRAINT::SOFT_SET, soft_lock);
        load_clock_usage_of_inputs(atom_id);
    }
    // Holds if must_i_call_set_atoms_to_common_tlr_id said yes: without a location assignment its
    // only other ground is that regions differ, so at least one atom lies outside region_id.
    INTERNAL_ASSERT(need_to_post_msg == true);
    return changes;
}

// Strips the regions from the whole group and adds two lists to top: the atoms whose locks forced
// this, and the regions removed. top stays the caller's and is not posted here.
void FITCC_DESIGN::remove_group_regions(const std::vector<int>& atom_ids, FMAIN_CONSTRAINT_SOURCE source,
                                        bool after_failed_move, MSG_POST* top)
{
    const FMAIN_LOCATION_CONSTRAINT no_region(FMAIN_FLOATING_CONSTRAINT(), source);
    MSG_PTR locked_atoms = IFITCC_FITCC_TLR_REMOVED_SUBMSG_ATOMS_WITH_LOCKS();
    MSG_PTR removals = IFITCC_FITCC_TLR_INFO_REMOVED();
    bool need_to_post_msg = false;
    for (const int atom_id : atom_ids) {
        FMAIN_LOCATION_CONSTRAINT* atom_loc = get_atom_loc_ptr(atom_id);
        // Read before the region is cleared, because the test for locked atoms further down needs
        // the earlier state.
        const bool had_region = atom_loc->has_floating_constraint();
        if (had_region) {
            need_to_post_msg = true;
            // The message has to be made before the clearing, while the atom can still be asked
            // for its region.
            removals->add_msg(located_at(get_atom_tlr_removed_msg(atom_id, get_atom_region_id(atom_id)), atom_id));
            atom_loc->clear_tlr_constraint();
            // Adding nothing tells the environment and the clock-region checker that the atom is free.
            add_atom_location_constraint(atom_id, &no_region, source);
        }
        // After a failed move, the atom that refused has already lost its region, so it is
        // recognised by a lock without a region. Otherwise the location assignment in its source
        // marks a culprit.
        if (after_failed_move ? !had_region && atom_loc->has_locked_constraint()
                              : atom_loc->get_source().is_source(CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT))
            locked_atoms->add_msg(located_at(IFITCC_FITCC_TLR_REMOVED_SUBMSG_ATOM_WITH_LOCK(
                                                 get_atom_name(atom_id), atom_loc->get_descriptive_location_string()),
                                             atom_id));
    }
    // The caller comes here only with a common region found, so some atom should still have one to
    // lose.
    INTERNAL_ASSERT(need_to_post_msg == true);
    top->add_msg(std::move(locked_atoms));
    top->add_msg(std::move(removals));
}

// Lists the regions as they stand, for the failure message; atoms without a region are left out,
// as they cannot conflict.
MSG_PTR FITCC_DESIGN::list_group_regions(const std::vector<int>& atom_ids) const
{
    MSG_PTR found = IFITCC_FITCC_TLR_INFO_FOUND();
    for (const int atom_id : atom_ids)
        if (const int region_id = get_atom_region_id(atom_id); region_id != FMAIN_XACTO_OPEN)
            found->add_msg(located_at(get_atom_tlr_info_msg(atom_id, region_id), atom_id));
    return found;
}

// Takes the message over and hands the same one back, so that it can be wrapped around a factory
// call inside add_msg().
MSG_PTR FITCC_DESIGN::located_at(MSG_PTR msg, int atom_id) const
{
    FITCC_MSGR(m_env).add_atom_location_to_msg(msg.get(), get_cdb_atom_node(atom_id));
    return msg;
}

MSG_PTR FITCC_DESIGN::get_removed_tlr_for_locked_constraint_msg(FMAIN_CONSTRAINT_SOURCE source)
{
    return get_group_kind(source).removed();
}

MSG_PTR FITCC_DESIGN::get_changed_tlr_constraint_msg(FMAIN_CONSTRAINT_SOURCE source)
{
    return get_group_kind(source).changed();
}

MSG_PTR FITCC_DESIGN::get_nocommon_tlr_constraint_msg(FMAIN_CONSTRAINT_SOURCE source)
{
    return get_group_kind(source).failed();
}

// Without an old region there is no name to look up, so a different text, with one argument fewer,
// is used.
MSG_PTR FITCC_DESIGN::get_atom_tlr_changed_msg(int atom_id, int old_region_id, int new_region_id) const
{
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    if (old_region_id == FMAIN_XACTO_OPEN)
        return IFITCC_FITCC_TLR_ATOM_CHANGED_INFO2(get_atom_name(atom_id), regions->get_name(new_region_id));
    return IFITCC_FITCC_TLR_ATOM_CHANGED_INFO1(get_atom_name(atom_id), regions->get_name(old_region_id),
                                               regions->get_name(new_region_id));
}

MSG_PTR FITCC_DESIGN::get_atom_tlr_removed_msg(int atom_id, int region_id) const
{
    return IFITCC_FITCC_TLR_ATOM_REMOVED_INFO(get_atom_name(atom_id),
                                              m_env->get_xacto_region_list()->get_name(region_id));
}

MSG_PTR FITCC_DESIGN::get_atom_tlr_info_msg(int atom_id, int region_id) const
{
    return IFITCC_FITCC_TLR_ATOM_INFO(get_atom_name(atom_id), m_env->get_xacto_region_list()->get_name(region_id));
}

// region_id is the region being lost and must be a real one. new_constraint must not be null: its
// location, if it has one, is added as a sub-message to show what displaced the region.
void FITCC_DESIGN::post_atom_tlr_removed_for_new_constraint_msg(const CDB_ATOM_NODE* atom, int region_id,
                                                                const FMAIN_LOCATION_CONSTRAINT* new_constraint,
                                                                FMAIN_CONSTRAINT_SOURCE source)
{
    INTERNAL_ASSERT_TEXT(region_id != FMAIN_XACTO_OPEN, "tlr_removed_msg() shouldn't be called");
    const int atom_id = get_atom_id(atom);
    const std::string atom_name = get_atom_name(atom_id);
    const REMOVAL_KIND& kind = get_removal_kind(source);
    MSG_PTR msg = located_at(kind.message(atom_name, m_env->get_xacto_region_list()->get_name(region_id)), atom_id);
    if (new_constraint->has_locked_constraint())
        msg->add_msg(
            located_at(IFITCC_FITCC_TLR_TOAST_LOC_INFO_SUBMSG(
                           atom_name, new_constraint->get_locked_constraint().get_descriptive_location_string()),
                       atom_id));

    if (kind.group_message && m_in_fitter_preparation_mode) {
        // Indexing creates an empty entry on first use. The reference lets the heading be stored
        // there, and later messages with the same number then join it instead of being posted
        // separately.
        MSG_PTR& group = m_fitter_preparation_messages[kind.group_message->number()];
        if (!group)
            group = (*kind.group_message)();
        group->add_msg(std::move(msg));
        return;
    }
    FITCC_MSGR msgr(m_env);
    msgr.add_msg(std::move(msg));
    msgr.post();
}
