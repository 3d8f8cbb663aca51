/*
 * Keeps the current constraints in m_current, beside saved versions in a stack and a bucket.
 * Saving moves the current version into one of the lists and carries on with a copy; restoring
 * copies a saved version back and can report which atoms changed. The stack is unwound from the
 * top, so going back to one snapshot deletes those above it, while bucket entries are found by id
 * in any order. Atoms added to or deleted from the netlist are reported to every version, so that
 * each can still be restored.
 */
#include "fitter/fitcc/placement/fitcc_region_working_placement.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/developer_file.h"
#include "platform/base/internal_error.h"

#include <sstream>

namespace {

// The format must take exactly one int.
void trace(const char* format, int snapshot_id)
{
    if (FITCC_PLACEMENT_SNAPSHOT::is_debug_on())
        DEBUG_PRINTF(format, snapshot_id);
}

void dump_snapshots(std::ostream& out, const char* title, const std::list<FITCC_PLACEMENT_SNAPSHOT>& snapshots)
{
    out << "//\n// " << title << "\n//   - Number of Snapshots: " << snapshots.size() << "\n//\n";
    for (const FITCC_PLACEMENT_SNAPSHOT& snapshot : snapshots)
        snapshot.dump(out);
    out << '\n';
}

} // namespace

FITCC_REGION_WORKING_PLACEMENT::FITCC_REGION_WORKING_PLACEMENT(FITCC_ENV* env)
    : m_impl(std::make_unique<FITCC_REGION_WORKING_PLACEMENT_IMPL>(env))
{}

// Defaulted where the type behind m_impl is complete, as std::unique_ptr needs in order to delete
// it.
FITCC_REGION_WORKING_PLACEMENT::~FITCC_REGION_WORKING_PLACEMENT() = default;

// The environment must already have its design, since the current version is filled from it at
// once.
FITCC_REGION_WORKING_PLACEMENT_IMPL::FITCC_REGION_WORKING_PLACEMENT_IMPL(FITCC_ENV* env) : m_env(env), m_current(env)
{
    m_current.build_from_netlist();
}

int FITCC_REGION_WORKING_PLACEMENT_IMPL::save_snapshot(SNAPSHOT_LIST* list, SNAPSHOT_LIST::iterator place)
{
    // The saved version keeps the id that m_current had, and m_current goes on under a new one: if
    // it was 1, the call returns 1 and m_current becomes 2. The fresh snapshot holds no atoms,
    // hence the copy back.
    const auto saved = list->insert(place, std::exchange(m_current, FITCC_PLACEMENT_SNAPSHOT(m_env)));
    m_current.copy_from(*saved);
    return saved->get_snapshot_id();
}

int FITCC_REGION_WORKING_PLACEMENT_IMPL::save_snapshot_onto_stack()
{
    const int snapshot_id = save_snapshot(&m_stack, m_stack.begin());
    trace("Pushed current constraints in snapshot ID %d onto stack", snapshot_id);
    return snapshot_id;
}

int FITCC_REGION_WORKING_PLACEMENT_IMPL::save_snapshot_in_bucket()
{
    const int snapshot_id = save_snapshot(&m_bucket, m_bucket.end());
    trace("Saved current constraints in snapshot ID %d into bucket", snapshot_id);
    return snapshot_id;
}

void FITCC_REGION_WORKING_PLACEMENT_IMPL::restore_snapshot(const FITCC_PLACEMENT_SNAPSHOT& snapshot,
                                                           std::vector<int>* modified_atoms)
{
    // Must come before the copy, after which nothing would differ. A null pointer skips the
    // comparison.
    if (modified_atoms)
        *modified_atoms = m_current.get_atoms_that_differ(snapshot);
    m_current.copy_from(snapshot);
}

// The snapshot stays on top and can be restored again. With 5, 4, 3 from the top, restoring 4
// deletes 5 and leaves 4 and 3.
void FITCC_REGION_WORKING_PLACEMENT_IMPL::restore_snapshot_from_stack(int snapshot_id, std::vector<int>* modified_atoms)
{
    pop_down_to(snapshot_id);
    restore_snapshot(m_stack.front(), modified_atoms);
}

void FITCC_REGION_WORKING_PLACEMENT_IMPL::remove_snapshot_stack_and_restore_snapshot_from_bucket(
    int snapshot_id, std::vector<int>* modified_atoms)
{
    // The ids of all stacked snapshots end here, while the bucket keeps its entries, including the
    // restored one.
    m_stack.clear();
    restore_snapshot(*find_in_bucket(snapshot_id), modified_atoms);
}

// Takes a single atom back and pops nothing; the result tells whether its constraint changed.
bool FITCC_REGION_WORKING_PLACEMENT_IMPL::restore_atom_constraint_from_snapshot(int snapshot_id, int atom_id)
{
    INTERNAL_ASSERT_TEXT(!m_stack.empty(), "snapshot stack is empty");
    INTERNAL_ASSERT_TEXT(m_stack.front().get_snapshot_id() == snapshot_id,
                         "trying get get snapshot that isnt top of stack");
    return m_current.copy_atom_from(m_stack.front(), atom_id);
}

// An id that is not on the stack empties it before the assertion fails.
void FITCC_REGION_WORKING_PLACEMENT_IMPL::pop_down_to(int snapshot_id)
{
    trace("Popping from stack until snapshot %d", snapshot_id);
    for (; !m_stack.empty() && m_stack.front().get_snapshot_id() != snapshot_id; m_stack.pop_front())
        trace("  Deleting snapshot %d while popping stack", m_stack.front().get_snapshot_id());
    INTERNAL_ASSERT_TEXT(!m_stack.empty(), "Can't find snapshot in stack");
}

// Drops this snapshot and those above it, and leaves the current constraints as they are.
void FITCC_REGION_WORKING_PLACEMENT_IMPL::pop_snapshot_from_stack(int snapshot_id)
{
    pop_down_to(snapshot_id);
    const FITCC_PLACEMENT_SNAPSHOT* top_snapshot = &m_stack.front();
    INTERNAL_ASSERT(top_snapshot->get_snapshot_id() == snapshot_id);
    m_stack.pop_front();
    trace("Popped snapshot %d from stack", snapshot_id);
}

auto FITCC_REGION_WORKING_PLACEMENT_IMPL::find_in_bucket(int snapshot_id) -> SNAPSHOT_LIST::iterator
{
    const auto found = std::ranges::find(m_bucket, snapshot_id, &FITCC_PLACEMENT_SNAPSHOT::get_snapshot_id);
    INTERNAL_ASSERT_TEXT(found != m_bucket.end(), "Can't find snapshot in bucket");
    return found;
}

void FITCC_REGION_WORKING_PLACEMENT_IMPL::remove_snapshot_from_bucket(int snapshot_id)
{
    m_bucket.erase(find_in_bucket(snapshot_id));
}

// Assigning a fresh object empties both lists and rebuilds m_current from the netlist, so ids
// handed out earlier can no longer be found.
void FITCC_REGION_WORKING_PLACEMENT_IMPL::remove_all_snapshots_and_refresh_constraints_from_netlist()
{
    *this = FITCC_REGION_WORKING_PLACEMENT_IMPL(m_env);
}

// A version left out would not hold a new atom's id, and reading that atom after a restore would
// be an internal error.
void FITCC_REGION_WORKING_PLACEMENT_IMPL::tell_all_snapshots(void (FITCC_PLACEMENT_SNAPSHOT::*notice)(int), int atom_id)
{
    for (SNAPSHOT_LIST* list : {&m_stack, &m_bucket})
        for (FITCC_PLACEMENT_SNAPSHOT& snapshot : *list)
            (snapshot.*notice)(atom_id);
    (m_current.*notice)(atom_id);
}

void FITCC_REGION_WORKING_PLACEMENT_IMPL::indicate_atom_was_added_to_netlist(int atom_id)
{
    tell_all_snapshots(&FITCC_PLACEMENT_SNAPSHOT::indicate_atom_was_added_to_netlist, atom_id);
}

void FITCC_REGION_WORKING_PLACEMENT_IMPL::indicate_atom_was_deleted_from_netlist(int atom_id)
{
    tell_all_snapshots(&FITCC_PLACEMENT_SNAPSHOT::indicate_atom_was_deleted_from_netlist, atom_id);
}

void FITCC_REGION_WORKING_PLACEMENT_IMPL::dump(const char* name) const
{
    constexpr int k_rule_width = 62;
    // Shared by all objects in the process, and raised only at the end, since the heading, the
    // choice between write and append, and the trace need the same number.
    static int s_dump_number = 0;

    const std::string file_name = m_env->get_project_name() + ".working_placement";
    std::ostringstream out;
    if (s_dump_number == 0)
        out << "// Region Working Placement Dump\n\n";
    out << '\n' << std::string(k_rule_width, '#') << "\n# Dump number " << s_dump_number << '\n';
    if (name)
        out << "#  - Dump name: " << name << '\n';

    out << "\n//\n// Current Placement\n//\n";
    m_current.dump(out);
    out << '\n';
    dump_snapshots(out, "Snapshot Stack (top to bottom)", m_stack);
    dump_snapshots(out, "Snapshot Bucket", m_bucket);
    // The first dump of a run starts the file afresh.
    if (s_dump_number == 0)
        gen_write_developer_file(file_name, out.str());
    else
        gen_append_developer_file(file_name, out.str());

    DEBUG_PRINTF("Dumped region_working_placement to %s (dump number %d)", file_name.c_str(), s_dump_number);
    ++s_dump_number;
}
