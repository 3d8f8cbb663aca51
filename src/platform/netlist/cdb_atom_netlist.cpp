/*
 * Keeps a list of atoms in step with each atom's own record of where it is listed, with the lookup
 * by id and with the count of edits that readers compare. Atoms enter through add_node and leave
 * through delete_node, which the bulk operations and the atom's destructor use too. An edit is
 * counted before it is made. Whoever watches for the next change is told under one lock shared by
 * the process, and clear tells them before it destroys atoms that the netlist owns.
 */
#include "platform/netlist/cdb_atom_netlist.h"

#include "platform/base/change_watchers.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_netlist_changes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

// Constant initialization makes these counters ready before any dynamic initializer runs, so a
// netlist that another static builds can already count its edits.
constinit std::atomic<std::uint64_t> cdb_changes::g_count{0};
constinit std::atomic<std::uint64_t> cdb_changes::g_last_unattributed{0};
// Stored here with the watchers' lock held; clear reads it without the lock, to skip the lock when
// nobody watches.
constinit std::atomic<bool> cdb_changes::g_is_watched{false};

namespace {

// The watchers and the lock that their list and their calls take: an edit on one thread waits while the watchers
// that an edit on another called still run, so that each sees the netlists before either edit. A watcher that watches
// again while it is called takes the lock again.
struct NETLIST_WATCHERS {
    std::recursive_mutex mutex;
    GEN_CHANGE_WATCHERS watchers;

    // Call with the mutex held, after each change of the list: a flag left down would let clear
    // pass by a watcher that waits.
    void note_whether_watched() { cdb_changes::g_is_watched.store(!watchers.empty(), std::memory_order_relaxed); }
};

// Made once and never destroyed, so that a watcher that stops watching at exit still finds it.
NETLIST_WATCHERS& netlist_watchers()
{
    static NETLIST_WATCHERS* const s_watchers = new NETLIST_WATCHERS;
    return *s_watchers;
}

} // namespace

void cdb_changes::tell_watchers(const CDB_ATOM_NETLIST* destroyed)
{
    NETLIST_WATCHERS& watched = netlist_watchers();
    const std::lock_guard lock(watched.mutex);
    // Another thread's edit may have told them while this one waited.
    if (!g_is_watched.load(std::memory_order_relaxed))
        return;
    // Lowered before the calls, so that a watcher whose own edit leads back here through the
    // recursive lock finds nothing to tell and returns.
    g_is_watched.store(false, std::memory_order_relaxed);
    watched.watchers.tell(destroyed);
    // A watcher may have asked for the next change while it was called, so the flag is taken from
    // the list again.
    watched.note_whether_watched();
}

void cdb_watch_next_netlist_change(void (*watcher)(void* context, const void* destroyed), void* context)
{
    NETLIST_WATCHERS& watched = netlist_watchers();
    const std::lock_guard lock(watched.mutex);
    watched.watchers.watch(watcher, context);
    watched.note_whether_watched();
}

// Taking the lock waits for a round of calls that another thread has begun, so none of them is
// still using the context when this returns.
void cdb_stop_watching_netlist_changes(const void* context)
{
    NETLIST_WATCHERS& watched = netlist_watchers();
    const std::lock_guard lock(watched.mutex);
    watched.watchers.stop_watching(context);
    watched.note_whether_watched();
}

CDB_ATOM_NETLIST::~CDB_ATOM_NETLIST()
{
    // Done while the members still stand, as the destructors of owned atoms call delete_node on
    // this netlist.
    clear();
    if (CDB_ATOM_NODE::get_netlist() == this)
        CDB_ATOM_NODE::set_netlist(nullptr);
}

void CDB_ATOM_NETLIST::clear()
{
    // Told before the first atom goes, while the atoms can still be read. A netlist that borrows
    // its atoms destroys nothing, so it names none as destroyed.
    if (m_owns_nodes && cdb_changes::g_is_watched.load(std::memory_order_relaxed))
        cdb_changes::tell_watchers(this);
    note_change();
    // Both branches end in delete_node, the first through the atom's destructor, which also
    // unlinks the atom from other netlists. Each pass thus empties a slot, lowers m_size and
    // forgets the id. The id bound stays, so create_node does not hand out old ids after a clear.
    for (CDB_ATOM_NODE* atom : *this) {
        if (m_owns_nodes)
            delete atom;
        else
            delete_node(atom);
    }
    m_slots.clear();
    m_by_id.clear();
}

bool CDB_ATOM_NETLIST::contains(const CDB_ATOM_NODE* atom) const
{
    // Asks the atom instead of searching the slots, so the cost depends on how many netlists list
    // the atom and not on the size of this one.
    return atom->m_listings.find(this).has_value();
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::get_node_by_id(int id) const
{
    // Where listed atoms share an id, the one in the table is the answer; the hashed ones count
    // only when the table has none.
    if (CDB_ATOM_NODE* atom = m_by_id.at(id))
        return atom;
    if (m_other_ids.empty())
        return nullptr;
    const auto found = m_other_ids.find(id);
    return found == m_other_ids.end() ? nullptr : found->second;
}

std::unordered_map<std::string, CDB_ATOM_NODE*> CDB_ATOM_NETLIST::build_atom_name_map() const
{
    std::unordered_map<std::string, CDB_ATOM_NODE*> atoms;
    // Atoms without a name are left out, and of several with the same path the first listed is
    // kept, as emplace does not overwrite.
    for (CDB_ATOM_NODE* atom : *this)
        if (atom->get_instance_name())
            atoms.emplace(atom->get_string_hpath(), atom);
    return atoms;
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::create_node(CDB_ATOM_TYPE type, const HDB_INSTANCE_NAME* name)
{
    // The counter serves all netlists and may lie below this one's ids. With the counter at 5 and
    // the bound at 12, the new atom gets 12, and both then stand at 13.
    CDB_ATOM_NODE::reset_next_id(std::max(CDB_ATOM_NODE::get_next_id(), m_id_bound));
    return add_node(CDB_ATOM_NODE::create(type, name));
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::add_node(CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT(atom != nullptr);
    if (contains(atom))
        return atom;
    // A slot is 32 bits in the atom; a netlist of four billion atoms would not fit in memory anyway.
    INTERNAL_ASSERT(m_slots.size() < std::numeric_limits<std::uint32_t>::max());
    note_change();
    // The size before the append is the index that the atom is about to get: with three slots in
    // use, empty ones included, it is slot 3.
    atom->m_listings.push_back({this, static_cast<std::uint32_t>(m_slots.size())});
    m_slots.push_back(atom);
    // Raised before index_id, which passes the size to the table as the number of ids to make room
    // for.
    ++m_size;
    index_id(atom);
    if (m_chip_entry)
        atom->set_chip_entry(m_chip_entry);
    return atom;
}

bool CDB_ATOM_NETLIST::delete_node(CDB_ATOM_NODE* atom)
{
    const std::optional<CDB_ATOM_NODE::LISTING> listing = atom->m_listings.find(this);
    if (!listing)
        return false;
    note_change();
    // The slot is emptied and not erased, as the atoms after it have recorded their own slot
    // numbers. Iterators step over the null.
    m_slots[listing->slot] = nullptr;
    atom->m_listings.erase(this);
    --m_size;
    forget_id(atom);
    return true;
}

std::unique_ptr<CDB_ATOM_NODE> CDB_ATOM_NETLIST::take_node(CDB_ATOM_NODE* atom)
{
    // Checked first, because the pointer returned takes ownership even though delete_node would
    // merely answer false for an atom not listed.
    INTERNAL_ASSERT(m_owns_nodes && contains(atom));
    delete_node(atom);
    return std::unique_ptr<CDB_ATOM_NODE>(atom);
}

std::vector<CDB_ATOM_NODE*> CDB_ATOM_NETLIST::delete_flagged_nodes()
{
    std::vector<CDB_ATOM_NODE*> flagged;
    for (CDB_ATOM_NODE* atom : *this) {
        if (atom->test_flags(CDB_NODE_FLAG_DELETE)) {
            flagged.push_back(atom);
            delete_node(atom);
        }
    }
    return flagged;
}

bool CDB_ATOM_NETLIST::assimilate(CDB_ATOM_NETLIST* other)
{
    INTERNAL_ASSERT(other != this);
    // All ids are checked before the first atom moves, so a refusal leaves both netlists as they
    // were. An atom listed in both does not clash with itself.
    const auto is_taken = [this](const CDB_ATOM_NODE* atom) { return is_id_taken_by_other(atom); };
    if (std::any_of(other->begin(), other->end(), is_taken))
        return false;
    for (CDB_ATOM_NODE* atom : *other) {
        other->delete_node(atom);
        add_node(atom);
    }
    // The loop left nothing but nulls here.
    other->m_slots.clear();
    m_id_bound = std::max(m_id_bound, other->m_id_bound);
    // Where both netlists record an origin for the same name, insert keeps the one recorded here.
    m_created_from.insert(other->m_created_from.begin(), other->m_created_from.end());
    return true;
}

void CDB_ATOM_NETLIST::set_all_flags(std::uint32_t mask)
{
    for (CDB_ATOM_NODE* atom : *this)
        atom->set_flags(mask);
}

void CDB_ATOM_NETLIST::clear_all_flags(std::uint32_t mask)
{
    for (CDB_ATOM_NODE* atom : *this)
        atom->clear_flags(mask);
}

bool CDB_ATOM_NETLIST::get_bool_data(CDB_NETLIST_BOOL_DATA_ENUM id, bool* value) const
{
    const auto found = m_bool_data.find(id);
    if (found == m_bool_data.end())
        return false;
    *value = found->second;
    return true;
}

void CDB_ATOM_NETLIST::add_new_atom_to_created_from_map(const std::string& new_name, const std::string& old_name)
{
    // Callers follow the map to its root, so a name must not lead to itself.
    if (new_name != old_name)
        m_created_from[new_name] = old_name;
}

bool CDB_ATOM_NETLIST::get_created_from_name(const std::string& new_name, std::string* old_name) const
{
    // Goes back one step: if c came from b and b from a, asking for c answers b.
    const auto found = m_created_from.find(new_name);
    if (found == m_created_from.end())
        return false;
    *old_name = found->second;
    return true;
}

std::vector<CDB_ATOM_NETLIST::OTERM_PAIR> CDB_ATOM_NETLIST::build_list_of_duplicate_oterms() const
{
    if (m_created_from.empty())
        return {};

    // Pairs are made after the walk, since an original may be listed later than its copy. Of
    // outputs with the same path, the first is kept.
    std::unordered_map<std::string, CDB_ATOM_OTERM*> outputs;
    std::vector<std::pair<CDB_ATOM_OTERM*, std::string>> copies;
    for (const CDB_ATOM_NODE* atom : *this) {
        for (CDB_ATOM_OTERM* output : atom->oterms()) {
            std::string name = output->get_string_hpath();
            if (std::string original; get_created_from_name(name, &original))
                copies.emplace_back(output, std::move(original));
            outputs.emplace(std::move(name), output);
        }
    }

    std::vector<OTERM_PAIR> pairs;
    // Looking up a name that no output has adds a null entry, which becomes the null second of the
    // pair.
    for (const auto& [copy, original] : copies)
        pairs.emplace_back(copy, outputs[original]);
    return pairs;
}

void CDB_ATOM_NETLIST::reserve(std::size_t count)
{
    // Counts slots and not atoms, since emptied slots still take up room.
    m_slots.reserve(m_slots.size() + count);
    m_by_id.reserve(m_slots.size() + count);
}

void CDB_ATOM_NETLIST::index_id(CDB_ATOM_NODE* atom)
{
    const int id = atom->get_id();
    INTERNAL_ASSERT(id < std::numeric_limits<int>::max()); // the bound lies above every id
    m_id_bound = std::max(m_id_bound, id + 1);
    // An id goes to the hashed entries when the table makes no room for it or when another atom
    // already holds its slot.
    if (CDB_ATOM_NODE** slot = m_by_id.make_room(id, m_size); slot && !*slot) {
        *slot = atom;
        return;
    }
    m_other_ids.emplace(id, atom);
}

// Atoms that come from another netlist can share an id with one of this netlist until they are renumbered. When the
// table's atom leaves, an atom of the same id takes its place there.
void CDB_ATOM_NETLIST::forget_id(const CDB_ATOM_NODE* atom)
{
    // The atom must still have the id under which it was indexed; reset_id therefore calls this
    // before it changes the id.
    const int id = atom->get_id();
    if (CDB_ATOM_NODE** slot = m_by_id.find(id); slot && *slot == atom) {
        const auto same_id = m_other_ids.empty() ? m_other_ids.end() : m_other_ids.find(id);
        *slot = same_id == m_other_ids.end() ? nullptr : same_id->second;
        if (same_id != m_other_ids.end())
            m_other_ids.erase(same_id);
        return;
    }
    const auto [first, last] = m_other_ids.equal_range(id);
    const auto entry = std::find_if(first, last, [atom](const auto& candidate) { return candidate.second == atom; });
    // An atom in neither place means that its id changed without being indexed again.
    INTERNAL_ASSERT(entry != last);
    m_other_ids.erase(entry);
}

bool CDB_ATOM_NETLIST::is_id_taken_by_other(const CDB_ATOM_NODE* atom) const
{
    const int id = atom->get_id();
    if (const CDB_ATOM_NODE* listed = m_by_id.at(id); listed && listed != atom)
        return true;
    const auto [first, last] = m_other_ids.equal_range(id);
    return std::any_of(first, last, [atom](const auto& entry) { return entry.second != atom; });
}

void CDB_ATOM_NETLIST::move_to_chip_entry(CDB_CHIP_DB_ENTRY* chip)
{
    // Kept for later too: add_node gives it to each atom that it appends.
    m_chip_entry = chip;
    for (CDB_ATOM_NODE* atom : *this)
        atom->set_chip_entry(chip);
}

std::uint64_t cdb_get_atom_netlist_cookie(const CDB_ATOM_NETLIST* netlist)
{
    // FNV-1a, a word at a time.
    std::uint64_t cookie = 0xCBF29CE484222325;
    const auto mix = [&cookie](auto... words) {
        ((cookie = (cookie ^ static_cast<std::uint64_t>(words)) * 0x100000001B3), ...);
    };
    for (const CDB_ATOM_NODE* atom : *netlist) {
        mix(atom->get_id(), atom->get_atom_type(), atom->get_instance_name_id(), atom->get_location_index());
        // Set bits are mixed by their number: bits 3 and 7 add the words 3 and 7, and clear bits
        // add nothing.
        for (int bit = 0; bit < CDB_ATOM_BITS_END; ++bit)
            if (atom->test_bit(static_cast<CDB_ATOM_BITS_ENUM>(bit)))
                mix(bit);
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            mix(output->get_port_type(), output->get_literal_index(), output->get_instance_name_id());
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            mix(input->get_port_type(), input->get_literal_index(), input->is_inverted(), input->is_vcc(),
                input->is_gnd());
            // The source is told by id, port and index and not by address, so the result does not
            // depend on where atoms lie in memory.
            if (const CDB_ATOM_OTERM* source = input->get_source())
                mix(source->get_my_node()->get_id(), source->get_port_type(), source->get_literal_index());
        }
    }
    return cookie;
}
