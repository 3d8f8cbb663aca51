/*
 * Keeps one version of the atoms' location constraints in two tables: m_places turns an atom id,
 * less m_first_id, into a number, and m_states holds the state that this number leads to. A new
 * snapshot holds no ids until it is built from the netlist, copied from another or told of an
 * added atom. Reads go through the const state_of(), which never adds a state, while changes go
 * through set_state() or the writable state_of(), which may. Each accepted addition notes its
 * source, and apply_to_netlist() hands the design only the atoms with a noted source.
 */
#include "fitter/fitcc/placement/fitcc_placement_snapshot.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/placement/fmain_xacto_region_list.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Starts at 1 and counts up, so that an id differs from FITCC_PLACEMENT_MANAGER::NO_SNAPSHOT,
// which is -1.
int s_next_snapshot_id = 1;

// With no source, sources_added would stay unmarked and apply_to_netlist() would pass over the
// constraint just added.
void check_source(FMAIN_CONSTRAINT_SOURCE source)
{
    INTERNAL_ASSERT_TEXT(!source.is_none(),
                         "Caller is trying to use a CONSTRAINT_SOURCE of NONE when adding/checking a constraint");
}

} // namespace

// The id is drawn here and copy_from() leaves it alone, but a C++ copy or move of the whole object
// carries it along. Saving a snapshot relies on both.
FITCC_PLACEMENT_SNAPSHOT::FITCC_PLACEMENT_SNAPSHOT(FITCC_ENV* env) : m_snapshot_id(s_next_snapshot_id++), m_env(env) {}

bool FITCC_PLACEMENT_SNAPSHOT::is_debug_on()
{
    static const CFG_READ_ONCE<bool> s_debug("fitcc_region_working_placement_debug");
    return s_debug;
}

// With atom ids 1000 to 1004 and a constraint on 1002 alone, m_first_id becomes 1000, m_places
// gets five entries, the one state goes into m_states[0] and m_places[2] becomes 1.
void FITCC_PLACEMENT_SNAPSHOT::build_from_netlist()
{
    if (is_debug_on())
        DEBUG_PRINTF("Build snapshot %d from netlist", m_snapshot_id);
    const FITCC_DESIGN* design = m_env->get_design();
    const std::vector<int> atom_ids = design->get_atom_ids();
    m_first_id = atom_ids.empty() ? 0 : atom_ids.front();
    // The length follows the highest id, not the number of atoms, so gaps between ids are held
    // too. The std::max keeps a negative difference from turning into a huge size.
    m_places.assign(std::max(design->get_max_atom_id() + 1 - m_first_id, 0), k_empty);
    // A recompile gives nearly every atom the place that it had. The states are made in room for every atom, where
    // the room grew by doubling, each time into memory that the kernel had to clear, and the states were copied over
    // each time; where few atoms are constrained, the room left over is address space that is never written. An atom
    // without a constraint shares the empty state, as set_state() leaves it; each other atom's state is added in the
    // order of the ids, which are ascending and each held, so that it takes its place at once rather than through
    // set_state()'s checks of every id.
    static const FMAIN_LOCATION_CONSTRAINT s_unconstrained{};
    m_states.clear();
    m_states.reserve(atom_ids.size());
    for (const int atom_id : atom_ids)
        if (const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(atom_id);
            constraint != s_unconstrained) {
            m_states.push_back({.constraint = constraint});
            // Read after the push, the size is the new state's index plus one, which leaves 0 free
            // for k_empty.
            m_places[atom_id - m_first_id] = static_cast<std::uint32_t>(m_states.size());
        }
}

void FITCC_PLACEMENT_SNAPSHOT::copy_from(const FITCC_PLACEMENT_SNAPSHOT& other)
{
    if (is_debug_on())
        DEBUG_PRINTF("Copy snapshot %d to snapshot %d", other.m_snapshot_id, m_snapshot_id);
    // The three members are copied together, because a place means nothing without its own
    // m_states and m_first_id.
    m_places = other.m_places;
    m_states = other.m_states;
    m_first_id = other.m_first_id;
}

bool FITCC_PLACEMENT_SNAPSHOT::copy_atom_from(const FITCC_PLACEMENT_SNAPSHOT& other, int atom_id)
{
    // A copy, since set_state() overwrites the state that a reference would show. The as_const
    // picks the overload that does not give the atom a state merely for being read.
    const ATOM_STATE old_state = std::as_const(*this).state_of(atom_id);
    set_state(atom_id, other.state_of(atom_id));
    // The added sources are copied as well, but a difference in them alone does not count as a
    // change.
    return !old_state.constraint.is_equal_to(std::as_const(*this).state_of(atom_id).constraint);
}

// Starts from the design's present atoms, so one that has left the netlist is not reported.
std::vector<int> FITCC_PLACEMENT_SNAPSHOT::get_atoms_that_differ(const FITCC_PLACEMENT_SNAPSHOT& other) const
{
    std::vector<int> atom_ids = m_env->get_design()->get_atom_ids();
    // True drops the id. An atom held by just one of the two counts as different, and one held by
    // neither does not.
    std::erase_if(atom_ids, [&](int id) {
        if (holds(id) != other.holds(id))
            return false;
        return !holds(id) || state_of(id).constraint.is_equal_to(other.state_of(id).constraint);
    });
    return atom_ids;
}

void FITCC_PLACEMENT_SNAPSHOT::apply_to_netlist() const
{
    if (is_debug_on())
        DEBUG_PRINTF("Apply snapshot %d to netlist", m_snapshot_id);
    FITCC_DESIGN* design = m_env->get_design();
    // An atom whose constraint came only from the netlist has no source noted and is skipped. The
    // test of holds() must come first, as state_of() raises an internal error for an id that is
    // not held.
    for (const int id : design->get_atom_ids())
        if (holds(id) && !state_of(id).sources_added.is_none())
            design->add_atom_location_constraint(id, &state_of(id).constraint, state_of(id).sources_added);
}

const FMAIN_LOCATION_CONSTRAINT* FITCC_PLACEMENT_SNAPSHOT::get_location_constraint(int atom_id) const
{
    return &state_of(atom_id).constraint;
}

void FITCC_PLACEMENT_SNAPSHOT::clear_location_constraint(int atom_id)
{
    // Works on a copy and hands it to set_state(), so that an atom sharing the empty state is not
    // given its own here. The sources added stay as they were.
    ATOM_STATE state = std::as_const(*this).state_of(atom_id);
    state.constraint.clear();
    set_state(atom_id, state);
}

bool FITCC_PLACEMENT_SNAPSHOT::may_add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                           FMAIN_CONSTRAINT_SOURCE source,
                                                           FMAIN_LOCATION_CONSTRAINT* merged, FITCC_MSGR* msgr) const
{
    check_source(source);
    // The trial runs on a copy, so a refusal leaves the snapshot untouched.
    FMAIN_LOCATION_CONSTRAINT result = state_of(atom_id).constraint;
    int reserved_region_id = FMAIN_XACTO_OPEN;
    if (!result.check_constraint(*constraint, source, &reserved_region_id,
                                 m_env->get_design()->get_cdb_atom_node(atom_id))) {
        if (msgr)
            explain_refusal(atom_id, *constraint, reserved_region_id, msgr);
        return false;
    }
    // Written only once the check has passed, which lets add_location_constraint() pass the atom's
    // stored constraint as the target. A null pointer asks for the check alone.
    if (merged) {
        result.add_constraint(*constraint, source);
        *merged = result;
    }
    return true;
}

bool FITCC_PLACEMENT_SNAPSHOT::add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                       FMAIN_CONSTRAINT_SOURCE source, FITCC_MSGR* msgr)
{
    // The reference stays valid through the next call, which is const and so cannot add states.
    // After a refusal the atom keeps its own state, with its constraint unchanged.
    ATOM_STATE& state = state_of(atom_id);
    if (!may_add_location_constraint(atom_id, constraint, source, &state.constraint, msgr))
        return false;
    state.sources_added.add_source(source);
    return true;
}

bool FITCC_PLACEMENT_SNAPSHOT::are_atom_constraints_mergeable(FMAIN_CONSTRAINT_SOURCE source) const
{
    check_source(source);
    if (is_debug_on())
        DEBUG_PRINTF("FITCC_PLACEMENT_SNAPSHOT::are_atom_constraints_mergeable() not implemented yet");
    return true;
}

// A negative reserved_region_id gives the message that names the existing constraint and its
// sources; 0 or more gives the one that names the reserved region.
void FITCC_PLACEMENT_SNAPSHOT::explain_refusal(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint,
                                               int reserved_region_id, FITCC_MSGR* msgr) const
{
    const FITCC_DESIGN* design = m_env->get_design();
    const FMAIN_LOCATION_CONSTRAINT& existing = state_of(atom_id).constraint;
    const std::string name = design->get_atom_name(atom_id);
    const std::string location = constraint.get_descriptive_location_string();
    MSG_PTR msg = reserved_region_id < 0
                      ? EFITCC_CANT_ADD_LOCATION_CONSTRAINT(name, location, existing.get_descriptive_location_string(),
                                                            existing.get_descriptive_source_string())
                      : EFITCC_CANT_ADD_LOCATION_CONSTRAINT_DUE_TO_RESERVED_TLR(
                            name, location, m_env->get_xacto_region_list()->get_name(reserved_region_id));
    msgr->add_msg(std::move(msg), design->get_cdb_atom_node(atom_id));
}

void FITCC_PLACEMENT_SNAPSHOT::indicate_atom_was_added_to_netlist(int atom_id)
{
    // With m_first_id 1000 and five places, id 1007 makes it eight places, and 1005 and 1006
    // become held and unconstrained as well.
    if (atom_id >= m_first_id + std::ssize(m_places))
        m_places.resize(atom_id + 1 - m_first_id, k_empty);
    ATOM_STATE state = std::as_const(*this).state_of(atom_id);
    state.constraint = m_env->get_design()->get_atom_location_constraint(atom_id);
    set_state(atom_id, state);
}

void FITCC_PLACEMENT_SNAPSHOT::indicate_atom_was_deleted_from_netlist(int atom_id)
{
    // The id stays held. A state that the atom already owns is emptied but keeps its slot in
    // m_states, so the other atoms' places remain right.
    set_state(atom_id, {});
}

const FITCC_PLACEMENT_SNAPSHOT::ATOM_STATE& FITCC_PLACEMENT_SNAPSHOT::state_of(int atom_id) const
{
    static const ATOM_STATE s_unconstrained{};
    validate_atom_id(atom_id);
    // An id from 0 up to m_first_id is valid but has no entry, so it must not reach the
    // subtraction, which would give a negative index.
    const std::uint32_t place = atom_id < m_first_id ? k_empty : m_places[atom_id - m_first_id];
    return place == k_empty ? s_unconstrained : m_states[place - 1];
}

// An id below the lowest kept takes the room of every id down to 0 at once, as a snapshot of the whole range holds
// them, so that ids that come in falling order do not move the states each time.
FITCC_PLACEMENT_SNAPSHOT::ATOM_STATE& FITCC_PLACEMENT_SNAPSHOT::state_of(int atom_id)
{
    validate_atom_id(atom_id);
    // With m_first_id 1000 and five places, asking for id 3 puts 1000 empty entries in front, and
    // the old entries keep their ids because m_first_id drops to 0.
    if (atom_id < m_first_id) {
        m_places.insert(m_places.begin(), m_first_id, k_empty);
        m_first_id = 0;
    }
    std::uint32_t& place = m_places[atom_id - m_first_id];
    if (place == k_empty) {
        // A place is the count after the push, so it must still fit in 32 bits. The push may move
        // all states, which ends references handed out earlier.
        INTERNAL_ASSERT(m_states.size() < std::numeric_limits<std::uint32_t>::max());
        m_states.emplace_back();
        place = static_cast<std::uint32_t>(m_states.size());
    }
    return m_states[place - 1];
}

void FITCC_PLACEMENT_SNAPSHOT::set_state(int atom_id, const ATOM_STATE& state)
{
    static const ATOM_STATE s_empty{};
    validate_atom_id(atom_id);
    // The id is compared with m_first_id first, to keep the index from going negative. An atom
    // with a state of its own keeps it even when given the empty one.
    const bool shares_empty = atom_id < m_first_id || m_places[atom_id - m_first_id] == k_empty;
    if (shares_empty && state == s_empty)
        return;
    const ATOM_STATE given = state; // making the atom's own state may move the others
    state_of(atom_id) = given;
}

// Callers index m_places right after this check. The highest held id in the text is m_first_id
// plus the size less one, so 1000 with five places shows 1004.
void FITCC_PLACEMENT_SNAPSHOT::validate_atom_id(int atom_id) const
{
    if (holds(atom_id))
        return;
    const FITCC_DESIGN* design = m_env->get_design();
    std::string text = stl_sprintf("Invalid atom_id %d (max_id = %d, max_design_id = %d). ", atom_id,
                                   m_first_id + static_cast<int>(m_places.size()) - 1, design->get_max_atom_id());
    if (atom_id > design->get_max_atom_id()) {
        text += "Specified ID is beyond max design id. ";
    } else if (atom_id >= 0) {
        text += "Atom was created without calling indicate_atom_was_added_to_netlist(). ";
        text += design->get_cdb_atom_node(atom_id) ? fmt::format("Atom name: \"{}\".", design->get_atom_name(atom_id))
                                                   : "No atom corresponding to id. ";
    }
    INTERNAL_ERROR(text);
}

void FITCC_PLACEMENT_SNAPSHOT::dump(std::ostream& out) const
{
    const FITCC_DESIGN* design = m_env->get_design();
    out << "  Snapshot " << m_snapshot_id << ":\n  {\n";
    for (const int id : design->get_atom_ids()) {
        // An atom that the design has but this snapshot was not told of is left out, where
        // state_of() would raise an internal error.
        if (!holds(id))
            continue;
        const ATOM_STATE& state = state_of(id);
        out << "    Atom " << id << " (" << design->get_atom_name(id) << "):\n"
            << "      Location: " << state.constraint.get_descriptive_location_string() << '\n'
            << "      Source:   " << state.constraint.get_descriptive_source_string() << '\n'
            << "      Sources Added:   " << state.sources_added.get_descriptive_source_string() << '\n';
    }
    out << "  } // Snapshot " << m_snapshot_id << '\n';
}
