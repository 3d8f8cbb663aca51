/*
 * Keeps the working placement, which records each atom's constraint, in step with a list of
 * managers that can each refuse a location. A new constraint is first merged by the working
 * placement, then offered to the managers in list order, and recorded only when all accept.
 * Restoring goes the other way: the working placement returns to its older constraints first, and
 * the managers then unplace the affected atoms and place them again from it. The director itself
 * is a singleton, with explicit creation and destruction.
 */
#include "fitter/fitcc/placement/fitcc_placement_director.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"

// Owns the one director. It is empty until create_director and again after destroy_director.
std::unique_ptr<FITCC_PLACEMENT_DIRECTOR> FITCC_PLACEMENT_DIRECTOR_IMPL::m_placement_director;

FITCC_PLACEMENT_DIRECTOR::FITCC_PLACEMENT_DIRECTOR(FITCC_ENV* env)
    : m_impl(std::make_unique<FITCC_PLACEMENT_DIRECTOR_IMPL>(env))
{}

FITCC_PLACEMENT_DIRECTOR::~FITCC_PLACEMENT_DIRECTOR() = default;

void FITCC_PLACEMENT_DIRECTOR::create_director(FITCC_ENV* env)
{
    DEBUG_PRINTF("Create placement director singleton");
    // A second creation without a destroy_director in between stops here, so managers cannot lose
    // a director that is still in use.
    INTERNAL_ASSERT_TEXT(!FITCC_PLACEMENT_DIRECTOR_IMPL::m_placement_director,
                         "FITCC_PLACEMENT_DIRECTOR_IMPL::m_placement_director == 0");
    FITCC_PLACEMENT_DIRECTOR_IMPL::m_placement_director.reset(new FITCC_PLACEMENT_DIRECTOR(env));
}

void FITCC_PLACEMENT_DIRECTOR::destroy_director()
{
    DEBUG_PRINTF("Destroy placement director singleton");
    // Does nothing when there is no director, so it may be called without a matching creation.
    FITCC_PLACEMENT_DIRECTOR_IMPL::m_placement_director.reset();
}

bool FITCC_PLACEMENT_DIRECTOR_IMPL::is_netlist_legal(FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr) const
{
    // Stops at the first manager that objects, so the reason and messages are from that one. With
    // no managers the netlist counts as legal.
    return std::ranges::all_of(m_managers, [&](auto* manager) { return manager->is_netlist_legal(fail_reason, msgr); });
}

bool FITCC_PLACEMENT_DIRECTOR_IMPL::may_add_location_constraint(int atom_id,
                                                                const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                                FMAIN_CONSTRAINT_SOURCE source,
                                                                FITCC_FAIL_REASON_ENUM* fail_reason,
                                                                FITCC_MSGR* msgr) const
{
    // The managers judge the merged constraint, not the new one alone, because an atom has to
    // satisfy its earlier constraints as well. Nothing is recorded here.
    FMAIN_LOCATION_CONSTRAINT merged;
    return m_placement.may_add_location_constraint(atom_id, constraint, source, &merged, msgr) &&
           std::ranges::all_of(m_managers, [&](auto* manager) {
               return manager->may_add_location_constraint(atom_id, &merged, fail_reason, msgr);
           });
}

bool FITCC_PLACEMENT_DIRECTOR_IMPL::add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                            FMAIN_CONSTRAINT_SOURCE source,
                                                            FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr)
{
    FMAIN_LOCATION_CONSTRAINT merged;
    // A refusal at this point needs no clean-up, since neither the managers nor the working
    // placement have been changed.
    if (!m_placement.may_add_location_constraint(atom_id, constraint, source, &merged, msgr))
        return false;

    // Some managers may have accepted before one refused: if the third of three refuses, the first
    // two already hold the new place. So the atom is taken out of all of them and placed again by
    // its recorded constraint, which is still the old one.
    if (!place_atom(atom_id, merged, fail_reason, msgr)) {
        unplace_atom(atom_id);
        INTERNAL_ASSERT_TEXT(place_atom_as_constrained(atom_id),
                             "Failed restoring original atom location in add_location_constraint()");
        return false;
    }
    // Recorded last, so that the old constraint is there to go back to if a manager refuses. It
    // must succeed, because the same constraint passed the check above.
    INTERNAL_ASSERT_TEXT(m_placement.add_location_constraint(atom_id, constraint, source, nullptr),
                         "Failed applying working_placement constraint in add_location_constraint()");
    return true;
}

void FITCC_PLACEMENT_DIRECTOR_IMPL::restore_atom_constraint_from_snapshot(int snapshot_id, int atom_id)
{
    // False means that there is nothing to put back, and the managers are left alone.
    if (!m_placement.restore_atom_constraint_from_snapshot(snapshot_id, atom_id))
        return;
    // By now the working placement holds the restored constraint, so the atom leaves its later
    // place and returns to the restored one.
    unplace_atom(atom_id, snapshot_id);
    INTERNAL_ASSERT_TEXT(place_atom_as_constrained(atom_id),
                         "Failed re-placing atom during restore_atom_constraint_from_snapshot()");
}

void FITCC_PLACEMENT_DIRECTOR_IMPL::restore_snapshot_from_stack(int snapshot_id)
{
    std::vector<int> modified_atoms;
    // The working placement reports which atoms it changed, so only those are moved in the
    // managers.
    m_placement.restore_snapshot_from_stack(snapshot_id, &modified_atoms);
    re_place_atoms(modified_atoms);
}

void FITCC_PLACEMENT_DIRECTOR_IMPL::remove_snapshot_stack_and_restore_snapshot_from_bucket(int snapshot_id)
{
    std::vector<int> modified_atoms;
    m_placement.remove_snapshot_stack_and_restore_snapshot_from_bucket(snapshot_id, &modified_atoms);
    re_place_atoms(modified_atoms);
}

// All leave before any returns, since one may go back to where another is now.
void FITCC_PLACEMENT_DIRECTOR_IMPL::re_place_atoms(const std::vector<int>& atom_list)
{
    // If atoms 1 and 2 have swapped sites, placing 1 back first would meet 2 still on its old
    // site.
    for (const int atom_id : atom_list)
        unplace_atom(atom_id);
    for (const int atom_id : atom_list)
        INTERNAL_ASSERT_TEXT(place_atom_as_constrained(atom_id), "Failed placing atom during re_place_atoms()");
}

// Unlike the snapshot restores, a constraint that cannot be met is returned as a failure and not
// asserted, since the constraints now come from the netlist.
bool FITCC_PLACEMENT_DIRECTOR_IMPL::remove_all_snapshots_and_refresh_constraints_from_netlist(
    FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr)
{
    m_placement.remove_all_snapshots_and_refresh_constraints_from_netlist();
    const std::vector<int> atom_ids = m_env->get_design()->get_atom_ids();
    // Every atom is taken out first, so that no placement below competes with one made under the
    // old constraints.
    for (const int atom_id : atom_ids)
        unplace_atom(atom_id);
    bool all_are_placed = true;
    // The &= does not stop at a failure: with three atoms of which the second fails, the third is
    // still placed, and the result is false.
    for (const int atom_id : atom_ids)
        all_are_placed &= place_atom_as_constrained(atom_id, fail_reason, msgr);
    return all_are_placed;
}

bool FITCC_PLACEMENT_DIRECTOR_IMPL::indicate_atom_was_added_to_netlist(int atom_id, FITCC_FAIL_REASON_ENUM* fail_reason,
                                                                       FITCC_MSGR* msgr)
{
    // The working placement must know the atom first, because place_atom_as_constrained reads the
    // atom's constraint from the director's records.
    m_placement.indicate_atom_was_added_to_netlist(atom_id);
    const bool is_accepted = std::ranges::all_of(m_managers, [&](auto* manager) {
        return manager->indicate_atom_was_added_to_netlist(atom_id, fail_reason, msgr);
    });
    // The atom is placed only if every manager has accepted its addition.
    return is_accepted && place_atom_as_constrained(atom_id, fail_reason, msgr);
}

// No unplace_atom comes first, so this notice is the managers' cue to forget the atom.
void FITCC_PLACEMENT_DIRECTOR_IMPL::indicate_atom_was_deleted_from_netlist(int atom_id)
{
    m_placement.indicate_atom_was_deleted_from_netlist(atom_id);
    for (FITCC_PLACEMENT_MANAGER* manager : m_managers)
        manager->indicate_atom_was_deleted_from_netlist(atom_id);
}

FITCC_FAIL_REASON_ENUM FITCC_PLACEMENT_DIRECTOR_IMPL::merge_fanouts(CDB_ATOM_OTERM* first, CDB_ATOM_OTERM* second,
                                                                    FITCC_MSGR* msgr)
{
    // Any reason other than zero counts as a refusal and ends the loop. Managers ahead of the one
    // that refuses have been asked to merge already, and this method does not undo that.
    for (FITCC_PLACEMENT_MANAGER* manager : m_managers)
        if (const FITCC_FAIL_REASON_ENUM reason = manager->merge_fanouts(first, second, msgr))
            return reason;
    return FITCC_FAIL_NONE;
}

void FITCC_PLACEMENT_DIRECTOR_IMPL::unmerge_fanouts(CDB_ATOM_OTERM* oterm)
{
    for (FITCC_PLACEMENT_MANAGER* manager : m_managers)
        manager->unmerge_fanouts(oterm);
}

// The constraint is a copy, so that a manager may call the director while it places the atom.
bool FITCC_PLACEMENT_DIRECTOR_IMPL::place_atom(int atom_id, FMAIN_LOCATION_CONSTRAINT constraint,
                                               FITCC_FAIL_REASON_ENUM* fail_reason, FITCC_MSGR* msgr)
{
    // Stops at the first refusal, and the managers before it keep the atom. A caller that carries
    // on after a failure has to unplace it, as add_location_constraint does.
    return std::ranges::all_of(
        m_managers, [&](auto* manager) { return manager->place_atom(atom_id, &constraint, fail_reason, msgr); });
}

bool FITCC_PLACEMENT_DIRECTOR_IMPL::place_atom_as_constrained(int atom_id, FITCC_FAIL_REASON_ENUM* fail_reason,
                                                              FITCC_MSGR* msgr)
{
    // The recorded constraint is dereferenced without a test, so the atom must be one that the
    // director has a constraint for.
    return place_atom(atom_id, *get_location_constraint(atom_id), fail_reason, msgr);
}

// Reaches every manager, including those that a refused place_atom never got to, so a manager must
// accept this call for an atom that it does not hold.
void FITCC_PLACEMENT_DIRECTOR_IMPL::unplace_atom(int atom_id, int snapshot_id)
{
    for (FITCC_PLACEMENT_MANAGER* manager : m_managers)
        manager->unplace_atom(atom_id, snapshot_id);
}
