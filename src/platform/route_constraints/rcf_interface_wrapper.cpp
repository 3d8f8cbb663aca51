// The set of constraints, its nets and steps, and the process's own set.
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/persist/pdb_segment.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace {

// The set is not owned through this pointer: whoever made it deletes it, and its destructor sets
// the pointer back to null. No lock guards it.
RCF_INTERFACE_WRAPPER* s_process_wrapper = nullptr;

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;

// A low bound of ANY admits every value, and a high bound of ANY narrows the range to the low
// bound alone. With low 3 and high 7 the value 5 is within; with low 3 and high ANY only 3 is.
bool within(int value, int low, int high)
{
    return low == CHOICE::ANY || (value >= low && value <= (high == CHOICE::ANY ? low : high));
}

} // namespace

// ---- Choices

const CHOICE::DESTINATION_FIELDS CHOICE::k_no_destination_fields;

// Makes the fields and both names as one block: the object first, then the instance name, then the
// port name, with no terminators between. The sizes kept in the object are what tells the names
// apart.
CHOICE::DESTINATION_FIELDS::OWNED CHOICE::DESTINATION_FIELDS::make(std::string_view instance_name,
                                                                   std::string_view port_name, int port_index,
                                                                   bool is_destination,
                                                                   std::pmr::memory_resource* arena)
{
    // The sizes are kept in 32 bits, so a longer name would be cut short by the casts below.
    INTERNAL_ASSERT(instance_name.size() <= UINT32_MAX && port_name.size() <= UINT32_MAX);
    // For "u1" and "d" this is the object's size plus 3 bytes.
    const std::size_t size = sizeof(DESTINATION_FIELDS) + instance_name.size() + port_name.size();
    void* block = arena ? arena->allocate(size, alignof(DESTINATION_FIELDS)) : ::operator new(size);
    OWNED fields(new (block) DESTINATION_FIELDS);
    fields->m_instance_name_size = static_cast<std::uint32_t>(instance_name.size());
    fields->m_port_name_size = static_cast<std::uint32_t>(port_name.size());
    fields->m_port_index = port_index;
    fields->m_is_destination = is_destination;
    // RELEASE has only the object to go by, so the object itself must remember where its block
    // came from.
    fields->m_is_in_arena = arena != nullptr;
    char* names = static_cast<char*>(block) + sizeof(DESTINATION_FIELDS);
    // Each name as one move of its bytes, not character by character.
    instance_name.copy(names, instance_name.size());
    // The port name starts where the instance name ends: for "u1" and "d" the bytes are "u1d",
    // with the port name at offset 2.
    port_name.copy(names + instance_name.size(), port_name.size());
    return fields;
}

// Ends the life of the fields, and gives the block back only where it came from operator new. A
// block in an arena goes when the arena does.
void CHOICE::DESTINATION_FIELDS::RELEASE::operator()(DESTINATION_FIELDS* fields) const
{
    // Read before the destructor runs, as the object's members may not be read after it.
    const bool is_in_arena = fields->m_is_in_arena;
    fields->~DESTINATION_FIELDS();
    if (!is_in_arena)
        ::operator delete(fields);
}

// Where the block lies does not count, so fields in an arena equal the same fields made outside
// one. The numbers are compared before the names, as they are quicker to tell apart.
bool CHOICE::DESTINATION_FIELDS::operator==(const DESTINATION_FIELDS& other) const
{
    return m_port_index == other.m_port_index && m_is_destination == other.m_is_destination &&
           instance_name() == other.instance_name() && port_name() == other.port_name();
}

// The destination fields have one owner, so a copied choice gets a block of its own and can
// outlive the choice that it was copied from.
CHOICE::RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE(const CHOICE& other)
    : m_element(other.m_element), m_values(other.m_values), m_resource(other.m_resource),
      m_destination(other.m_destination ? other.m_destination->copy() : nullptr)
{}

// Makes the copy first and then moves it in, so that a copy that throws leaves this choice as it
// was.
CHOICE& CHOICE::operator=(const CHOICE& other)
{
    // The temporary selects the move assignment; assigning `other` itself here would call this
    // operator again without end.
    if (this != &other)
        *this = CHOICE(other);
    return *this;
}

// A name given to a choice of an element gives it the other fields of a choice that has none.
void CHOICE::set_dest_instance_name(std::string_view name)
{
    // This may refer to the block that m_destination owns. The new block is made in full, from the
    // old port name, before the assignment lets the old one go.
    const DESTINATION_FIELDS& fields = destination_fields();
    m_destination = DESTINATION_FIELDS::make(name, fields.port_name(), fields.port_index(), fields.is_destination());
}

// The counterpart of set_dest_instance_name(): names lie behind the object in a block of fixed
// size, so a new name means a new block rather than a change in place.
void CHOICE::set_dest_port_name(std::string_view name)
{
    const DESTINATION_FIELDS& fields = destination_fields();
    m_destination =
        DESTINATION_FIELDS::make(fields.instance_name(), name, fields.port_index(), fields.is_destination());
}

// Makes a choice of one place by giving both corners the same coordinates. A sub-location of ANY
// is allowed and still leaves a single element; an ANY in another coordinate does not.
CHOICE CHOICE::element(DEV_ELEMENT_ENUM type, int x, int y, int sub_location, int index, DEV_GLOBAL_ID resource)
{
    CHOICE choice;
    choice.m_element = type;
    const std::array<int, 4> corner = {x, y, sub_location, index};
    // The second corner's values follow the first's in the same order, so adding X2 to a
    // coordinate gives its other end: X leads to X2, INDEX to INDEX2.
    for (int value = X; value <= INDEX; ++value) {
        choice.m_values[value] = static_cast<std::int16_t>(corner[value]);
        choice.m_values[value + X2] = static_cast<std::int16_t>(corner[value]);
    }
    choice.m_resource = resource;
    return choice;
}

// Makes a choice of every element of the type between two corners, at any sub-location. The index
// is the same at both ends, so a box spans x and y only. The corners are not put in order here,
// and contains() finds nothing in a range whose high end lies below its low end.
CHOICE CHOICE::box(DEV_ELEMENT_ENUM type, int x, int y, int x2, int y2, int index)
{
    CHOICE choice;
    choice.m_element = type;
    choice.m_values = {
        static_cast<std::int16_t>(x),  static_cast<std::int16_t>(y),  ANY, static_cast<std::int16_t>(index),
        static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2), ANY, static_cast<std::int16_t>(index)};
    return choice;
}

// The names are copied into the choice, so the views need to last only for the call. The element
// type and coordinates stay as a new choice has them.
CHOICE CHOICE::destination(std::string_view instance_name, std::string_view port_name, int port_index)
{
    CHOICE choice;
    choice.m_destination = DESTINATION_FIELDS::make(instance_name, port_name, port_index, true);
    return choice;
}

// True where the choice names one element that can be looked up in the device, which is what
// resolve_resources() asks before it does so.
bool CHOICE::is_single_element() const
{
    if (is_destination() || m_element == DEV_ELEMENT_INVALID)
        return false;
    // The sub-location may be left open, as resolve_resources() then leaves it out of the location
    // that it looks up.
    for (int value = X; value <= INDEX; ++value)
        if (m_values[value] == ANY && value != SUB_LOCATION)
            return false;
    return m_values[X] == m_values[X2] && m_values[Y] == m_values[Y2] &&
           m_values[SUB_LOCATION] == m_values[SUB_LOCATION2] && m_values[INDEX] == m_values[INDEX2];
}

// A destination needs at least an instance name. An element needs its type, X and Y, while the
// sub-location and the index may stay open.
bool CHOICE::is_valid() const
{
    if (is_destination())
        return !m_destination->instance_name().empty();
    return m_element != DEV_ELEMENT_INVALID && m_values[X] != ANY && m_values[Y] != ANY;
}

// A destination contains no element. For a box from (2, 3) to (5, 3) with index ANY, the element
// at (4, 3) of the same type is contained with any index, and the one at (6, 3) is not.
bool CHOICE::contains(DEV_ELEMENT_ENUM type, int x, int y, int sub_location, int index) const
{
    return !is_destination() && type == m_element && within(x, m_values[X], m_values[X2]) &&
           within(y, m_values[Y], m_values[Y2]) &&
           within(sub_location, m_values[SUB_LOCATION], m_values[SUB_LOCATION2]) &&
           within(index, m_values[INDEX], m_values[INDEX2]);
}

// ---- Steps

RCF_CHOICE_LIST::RCF_CHOICE_LIST(const RCF_CHOICE_LIST& other)
    : m_first(other.m_first), m_more(other.m_more ? std::make_unique<std::vector<CHOICE>>(*other.m_more) : nullptr),
      m_count(other.m_count)
{}

// As for a single choice, the copy is complete before it is moved in, so that a failure leaves the
// list unchanged.
RCF_CHOICE_LIST& RCF_CHOICE_LIST::operator=(const RCF_CHOICE_LIST& other)
{
    if (this != &other)
        *this = RCF_CHOICE_LIST(other);
    return *this;
}

// Adds a choice to a list that already holds one. The first choice lies in the list itself, so a
// step with a single choice needs no vector. The second choice moves the first into a vector, so
// that all of them lie side by side. References to earlier choices do not outlast the call.
CHOICE& RCF_CHOICE_LIST::emplace_another()
{
    ++m_count;
    if (!m_more) {
        // From one choice, the count goes to 2 and the vector takes the first choice here and the
        // new one below.
        m_more = std::make_unique<std::vector<CHOICE>>();
        m_more->push_back(std::move(m_first));
    }
    return m_more->emplace_back();
}

// Each flag is one bit of m_flags, at the position of its enumerator: flag 2 is the mask 4, and
// the other bits stay as they are.
void STEP::set_bool_data(BOOL_DATA flag, bool value)
{
    INTERNAL_ASSERT(flag >= 0 && flag < NUM_BOOL_DATA);
    if (value)
        m_flags |= 1U << flag;
    else
        m_flags &= ~(1U << flag);
}

// Null for a step without choices, such as the branch steps that add_step() puts in.
const CHOICE* STEP::get_first_choice() const
{
    return m_choices.empty() ? nullptr : &m_choices.front();
}

// ---- Nets

const STEP* RCF_INTERFACE_SIGNAL_CONSTRAINT::get_step(int id) const
{
    // An id is the step's place in m_steps, so an id from outside the range, the -1 of a missing
    // source included, gives null.
    return id >= 0 && id < std::ssize(m_steps) ? &m_steps[id] : nullptr;
}

// The ids come in the order in which the destinations were added.
std::vector<int> RCF_INTERFACE_SIGNAL_CONSTRAINT::get_destination_step_ids() const
{
    std::vector<int> ids;
    for (const STEP& step : m_steps)
        if (step.is_destination())
            ids.push_back(step.get_id());
    return ids;
}

// Adds a step that continues the route from the step `from`, and returns its id. Where `from` is
// the last step, one step is added; elsewhere a branch step goes in between. With steps 0 to 2,
// from 2 gives step 3; from 1 gives the branch step 3, whose source is 1, and the new step 4.
// `from` must be an existing id, or negative for a route that starts anew.
int RCF_INTERFACE_SIGNAL_CONSTRAINT::add_step(RCF_CHOICE_LIST choices, int from)
{
    m_is_known_as_rebuilt = false;
    // A net with a step added is no longer the one that was read in its place.
    m_read_place = k_not_read;
    // This is -1 for a net without steps, so a first step added from -1 needs no branch.
    const int previous = static_cast<int>(m_steps.size()) - 1;
    if (from != previous) {
        // A branch is a step of its own that takes up the route at `from`.
        STEP& branch = m_steps.emplace_back(static_cast<int>(m_steps.size()), RCF_CHOICE_LIST{});
        // The reference is used only before the next emplace_back, which may move the steps.
        branch.set_bool_data(STEP::IS_BRANCH, true);
        // A negative source is kept as given, and no step is then marked as a branch point.
        branch.set_int_data(STEP::SOURCE_STEP_ID, from);
        if (from >= 0)
            m_steps[from].set_bool_data(STEP::IS_BRANCH_POINT, true);
    }
    const int id = static_cast<int>(m_steps.size());
    m_steps.emplace_back(id, std::move(choices));
    return id;
}

// The same as add_step() with the one choice, and then marked as an end of the route. The id must
// be the returned one, as a branch step may have gone in before it.
int RCF_INTERFACE_SIGNAL_CONSTRAINT::add_destination(CHOICE destination, int from)
{
    RCF_CHOICE_LIST choices; // moved in, where a list of one would copy the names
    choices.push_back(std::move(destination));
    const int id = add_step(std::move(choices), from);
    m_steps[id].set_bool_data(STEP::IS_DESTINATION, true);
    return id;
}

// Walks from the step back through its drivers until a negative id ends the route, then turns the
// list round so that it starts at the source. A negative id gives an empty path.
std::vector<int> RCF_INTERFACE_SIGNAL_CONSTRAINT::get_path_to(int id) const
{
    std::vector<int> path;
    for (int step = id; step >= 0; step = get_driver_step_id(step))
        path.push_back(step);
    std::ranges::reverse(path);
    return path;
}

// Lets one owner type serve nets of both kinds. A net made in an arena is only destroyed, as its
// room belongs to the arena, while a net made by make_unique is deleted.
void RCF_SIGNAL_RELEASE::operator()(RCF_INTERFACE_SIGNAL_CONSTRAINT* signal) const
{
    if (is_in_arena)
        signal->~RCF_INTERFACE_SIGNAL_CONSTRAINT();
    else
        delete signal;
}

// ---- The set

RCF_INTERFACE_WRAPPER::RCF_INTERFACE_WRAPPER() = default;

// The records as a read found them: each record's place and where its name lies in one text. Nothing changes them
// once the read is done, so that a search of them needs no lock; the records made of them are made once, under the
// lock, and marked made last.
struct RCF_READ_PLACEMENTS {
    struct ENTRY {
        DEV_GLOBAL_ID gid;
        // A place in the text rather than a pointer, so that the text may move as it grows.
        std::size_t name_at;
        std::size_t name_size;
    };
    std::vector<ENTRY> entries;
    std::string names;
    // Held while the records are made, so that of several threads that ask at once one makes them
    // and the others wait.
    std::mutex making;
    // Set once m_placements and its index are complete; a thread that sees it set may read both
    // without the lock.
    std::atomic<bool> are_made = false;
    // Counts the searches made before there is an index, to tell when making one pays. Its order
    // against other memory does not matter.
    std::atomic<unsigned> searches = 0;

    std::string_view name_of(const ENTRY& entry) const { return {names.data() + entry.name_at, entry.name_size}; }
};

// Copies the nets and records into room of the copy's own, without the arenas. The read source is
// not taken over, so get_unchanged_source() gives null for the copy until a source is set.
RCF_INTERFACE_WRAPPER::RCF_INTERFACE_WRAPPER(const RCF_INTERFACE_WRAPPER& other) : m_file_name(other.m_file_name)
{
    // Must come before the copy of m_placements, which is empty until the records are made.
    other.read_placements();
    m_placements = other.m_placements;
    for (const auto& signal : other.m_signals)
        m_signals.push_back(std::make_unique<RCF_INTERFACE_SIGNAL_CONSTRAINT>(*signal));
    // The indexes hold views of names and pointers to nets, so the copy needs its own rather than
    // the other set's.
    reindex();
}

RCF_INTERFACE_WRAPPER::~RCF_INTERFACE_WRAPPER()
{
    // Keeps rcf_drl_get_rcf_wrapper_ptr() from handing out a deleted set. Another set that was
    // registered since stays registered.
    if (s_process_wrapper == this)
        s_process_wrapper = nullptr;
}

// The order of nets and of records counts: the same nets in another order make an unequal set. The
// file name and the read source are not compared.
bool RCF_INTERFACE_WRAPPER::operator==(const RCF_INTERFACE_WRAPPER& other) const
{
    read_placements();
    other.read_placements();
    return m_placements == other.m_placements &&
           std::ranges::equal(m_signals, other.m_signals, [](const auto& a, const auto& b) { return *a == *b; });
}

// The set goes on owning the nets. The pointers follow the set's order, and each is good until its
// net is removed or the set is cleared or destroyed.
std::vector<RCF_INTERFACE_SIGNAL_CONSTRAINT*> RCF_INTERFACE_WRAPPER::get_signal_constraints()
{
    std::vector<RCF_INTERFACE_SIGNAL_CONSTRAINT*> signals;
    signals.reserve(m_signals.size());
    for (const auto& signal : m_signals)
        signals.push_back(signal.get());
    return signals;
}

std::vector<const RCF_INTERFACE_SIGNAL_CONSTRAINT*> RCF_INTERFACE_WRAPPER::get_signal_constraints() const
{
    std::vector<const RCF_INTERFACE_SIGNAL_CONSTRAINT*> signals;
    signals.reserve(m_signals.size());
    for (const auto& signal : m_signals)
        signals.push_back(signal.get());
    return signals;
}

// Null where no net has the name. The first lookup after prepare_after_load() builds the index.
RCF_INTERFACE_SIGNAL_CONSTRAINT* RCF_INTERFACE_WRAPPER::get_signal_constraint(std::string_view name)
{
    RCF_INTERFACE_SIGNAL_CONSTRAINT* const* found = signal_index().find(name);
    return found ? *found : nullptr;
}

const RCF_INTERFACE_SIGNAL_CONSTRAINT* RCF_INTERFACE_WRAPPER::get_signal_constraint(std::string_view name) const
{
    RCF_INTERFACE_SIGNAL_CONSTRAINT* const* found = signal_index().find(name);
    return found ? *found : nullptr;
}

// Adds the net, or replaces the one of the same name in its place, so that pointers to that net
// now see the new contents. The returned reference is to the net in the set.
RCF_INTERFACE_SIGNAL_CONSTRAINT& RCF_INTERFACE_WRAPPER::add_signal_constraint(RCF_INTERFACE_SIGNAL_CONSTRAINT signal)
{
    m_read_source.reset();
    // This lookup also builds the index where it is not made yet, so that the entries put in below
    // join a complete one.
    if (RCF_INTERFACE_SIGNAL_CONSTRAINT* known = get_signal_constraint(signal.get_name())) {
        // The index views the known net's text of the name, which goes as the net is replaced: its entry goes first,
        // and the net is indexed again by the text that it takes. Setting the old name again left the entry viewing
        // freed room, for a name too long to lie within the text.
        m_signal_by_name.erase(known->get_name());
        *known = std::move(signal);
        m_signal_by_name.try_emplace(known->get_name(), known);
        return *known;
    }
    // Each net has an allocation of its own, so the pointers and name views in the index hold when
    // m_signals grows.
    RCF_INTERFACE_SIGNAL_CONSTRAINT& added =
        *m_signals.emplace_back(std::make_unique<RCF_INTERFACE_SIGNAL_CONSTRAINT>(std::move(signal)));
    m_signal_by_name.try_emplace(added.get_name(), &added);
    return added;
}

bool RCF_INTERFACE_WRAPPER::remove_signal_constraint(std::string_view name)
{
    m_read_source.reset();
    RCF_INTERFACE_SIGNAL_CONSTRAINT* const* found = signal_index().find(name);
    if (!found)
        return false;
    // Taken out of the index before the erase, as `found` points into the index.
    const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal = *found;
    // The entry goes while the net still lives, because its key is a view of the net's own name.
    m_signal_by_name.erase(name);
    std::erase_if(m_signals, [signal](const auto& entry) { return entry.get() == signal; });
    return true;
}

// The room goes too: a set of a whole design's routing is emptied where its nets are read no more. The nets held the
// arenas' blocks, and with them gone the arenas go.
void RCF_INTERFACE_WRAPPER::clear()
{
    m_read_source.reset();
    m_signals = decltype(m_signals)();
    m_arenas = decltype(m_arenas)();
    m_signal_by_name = decltype(m_signal_by_name)();
    // An empty index is the right one for an empty set, so there is nothing left to build.
    m_is_signal_index_made = true;
    m_read_placements.reset();
    m_placements = decltype(m_placements)();
    m_placement_by_name = decltype(m_placement_by_name)();
}

// Moves nets, arenas and records into a new set and leaves this one empty. The file name and the
// read source do not go along, so the new set has no unchanged source.
std::unique_ptr<RCF_INTERFACE_WRAPPER> RCF_INTERFACE_WRAPPER::take_contents()
{
    auto taken = std::make_unique<RCF_INTERFACE_WRAPPER>();
    taken->m_arenas = std::exchange(m_arenas, {});
    // Only the owning pointers move and the nets stay where they are, so the index taken next
    // remains good.
    taken->m_signals = std::exchange(m_signals, {});
    taken->m_signal_by_name = std::exchange(m_signal_by_name, {});
    taken->m_is_signal_index_made = m_is_signal_index_made;
    taken->m_read_placements = std::move(m_read_placements);
    // The vector hands over its storage, so the records keep their addresses and the index's views
    // of their names stay good, short names within the strings included.
    taken->m_placements = std::exchange(m_placements, {});
    taken->m_placement_by_name = std::exchange(m_placement_by_name, {});
    clear();
    return taken;
}

// The arena is held through a pointer, so its address stays the same as more are added. It lasts
// until clear(), take_contents() moves it on, or the set goes.
std::pmr::memory_resource* RCF_INTERFACE_WRAPPER::add_arena()
{
    return m_arenas.emplace_back(std::make_unique<std::pmr::monotonic_buffer_resource>()).get();
}

// The records as read go as they are: a recompile that hands the routing's copy the file read lets them go unmade.
RCF_PLACEMENTS_LET_GO RCF_INTERFACE_WRAPPER::keep_nets_only()
{
    m_read_source.reset();
    m_signal_by_name = decltype(m_signal_by_name)();
    // Marked as made while empty, so a lookup by name finds no net until the nets are indexed
    // again; the nets are reached through get_signal_constraints().
    m_is_signal_index_made = true;
    RCF_PLACEMENTS_LET_GO let_go;
    // Records not made yet leave in the form in which they were read, which spares a string for
    // each. Once made, m_placements holds them all and the read form is dropped.
    if (m_read_placements && !m_read_placements->are_made.load(std::memory_order_acquire))
        let_go.m_read = std::move(m_read_placements);
    else
        let_go.m_records = std::exchange(m_placements, {});
    m_read_placements.reset();
    m_placements = decltype(m_placements)();
    m_placement_by_name = decltype(m_placement_by_name)();
    return let_go;
}

// These members are defined here because the owner of the read records needs the complete
// RCF_READ_PLACEMENTS to delete them.
RCF_PLACEMENTS_LET_GO::RCF_PLACEMENTS_LET_GO() = default;
RCF_PLACEMENTS_LET_GO::RCF_PLACEMENTS_LET_GO(std::vector<RCF_PLACEMENT_RECORD> records) : m_records(std::move(records))
{}
RCF_PLACEMENTS_LET_GO::RCF_PLACEMENTS_LET_GO(RCF_PLACEMENTS_LET_GO&&) noexcept = default;
RCF_PLACEMENTS_LET_GO& RCF_PLACEMENTS_LET_GO::operator=(RCF_PLACEMENTS_LET_GO&&) noexcept = default;
RCF_PLACEMENTS_LET_GO::~RCF_PLACEMENTS_LET_GO() = default;

// Called on an object that is given up: whichever form the records are in, they leave as one
// vector in their order, and the object is left empty.
std::vector<RCF_PLACEMENT_RECORD> RCF_PLACEMENTS_LET_GO::take_records() &&
{
    if (m_read)
        for (const RCF_READ_PLACEMENTS::ENTRY& entry : m_read->entries)
            m_records.push_back({entry.gid, std::string(m_read->name_of(entry))});
    m_read.reset();
    return std::exchange(m_records, {});
}

// Writes a 64-bit count and then the id and name of each record. Both forms keep the same records
// in the same order, repeated names included, so the bytes do not depend on whether the records
// were made.
void RCF_PLACEMENTS_LET_GO::save(PDB_SEGMENT_WRITER& archive) const
{
    const auto save_each = [&](const auto& records, const auto& name_of) {
        archive.save_fixed(static_cast<std::uint64_t>(records.size()));
        for (const auto& record : records) {
            archive.save_fixed(record.gid);
            archive.save_text(name_of(record));
        }
    };
    if (m_read)
        save_each(m_read->entries, [&](const RCF_READ_PLACEMENTS::ENTRY& entry) { return m_read->name_of(entry); });
    else
        save_each(m_records, [](const RCF_PLACEMENT_RECORD& record) { return std::string_view(record.instance_name); });
}

void RCF_INTERFACE_WRAPPER::reindex()
{
    reindex_signals();
    reindex_placements();
}

// Of two records of one name, the later is found, as a second record replaces the first.
void RCF_INTERFACE_WRAPPER::reindex_placements() const
{
    // Everything is indexed afresh, as the keys view the names in m_placements. For the names a,
    // b, a the index holds a at 2 and b at 1.
    m_placement_by_name.clear();
    m_placement_by_name.reserve(m_placements.size());
    for (std::size_t record = 0; record < m_placements.size(); ++record)
        m_placement_by_name.insert_or_assign(m_placements[record].instance_name, record);
}

// Of two nets of one name, the later is found.
void RCF_INTERFACE_WRAPPER::reindex_signals() const
{
    m_signal_by_name.clear();
    m_signal_by_name.reserve(m_signals.size());
    for (const auto& signal : m_signals)
        m_signal_by_name.insert_or_assign(signal->get_name(), signal.get());
    m_is_signal_index_made = true;
}

// Builds the index at the first lookup, so a set whose nets are only walked never pays for it. No
// lock is taken here, unlike in read_placements(), so threads that share a set need the index made
// before they start.
const GEN_FLAT_MAP<std::string_view, RCF_INTERFACE_SIGNAL_CONSTRAINT*>& RCF_INTERFACE_WRAPPER::signal_index() const
{
    if (!m_is_signal_index_made)
        reindex_signals();
    return m_signal_by_name;
}

// The index holds views of the records' names: a record of a known name takes the new location and keeps its text, and
// records that move as they grow in number are indexed anew.
void RCF_INTERFACE_WRAPPER::add_placement_record(RCF_PLACEMENT_RECORD record)
{
    m_read_source.reset();
    // The read form cannot take a change, so the records are made and it is dropped before one is
    // altered or added.
    take_read_placements();
    if (const std::size_t* known = m_placement_by_name.find(record.instance_name)) {
        m_placements[*known].gid = record.gid;
        return;
    }
    // A changed capacity shows that the records have moved. A short name lies within its string
    // and moves with it, which would leave the index viewing the old storage. With room for 4 and
    // 4 records, a fifth moves them all, and the new index includes it.
    const std::size_t room = m_placements.capacity();
    m_placements.push_back(std::move(record));
    if (m_placements.capacity() != room)
        reindex_placements();
    else
        m_placement_by_name.try_emplace(m_placements.back().instance_name, m_placements.size() - 1);
}

// Makes the records if they are still as read. The reference is to the set's own vector, which a
// later change of the set changes too.
const std::vector<RCF_PLACEMENT_RECORD>& RCF_INTERFACE_WRAPPER::get_placement_records() const
{
    read_placements();
    return m_placements;
}

// Starts a read and drops earlier records. It comes before the first add_read_placement(). The two
// sizes only reserve room, so a wrong guess costs time or memory but no records.
void RCF_INTERFACE_WRAPPER::begin_read_placements(std::size_t most_records, std::size_t most_name_bytes)
{
    m_read_placements = std::make_unique<RCF_READ_PLACEMENTS>();
    m_read_placements->entries.reserve(most_records);
    m_read_placements->names.reserve(most_name_bytes);
    m_placements.clear();
    m_placement_by_name.clear();
}

void RCF_INTERFACE_WRAPPER::add_read_placement(DEV_GLOBAL_ID gid, std::string_view instance_name)
{
    INTERNAL_ASSERT(m_read_placements);
    RCF_READ_PLACEMENTS& read = *m_read_placements;
    // The name's place is the text's length before the name is appended. After "ab" and "cde" the
    // text is "abcde", with entries at 0 of size 2 and at 2 of size 3.
    read.entries.push_back({gid, read.names.size(), instance_name.size()});
    read.names.append(instance_name);
}

// Makes the records and their index from the read form, once, though the set is const. The read
// form stays, as another thread may be searching it at that moment.
void RCF_INTERFACE_WRAPPER::read_placements() const
{
    // The acquire pairs with the release at the end, so that a thread that finds the flag set also
    // sees the finished records and index.
    if (!m_read_placements || m_read_placements->are_made.load(std::memory_order_acquire))
        return;
    RCF_READ_PLACEMENTS& read = *m_read_placements;
    const std::lock_guard lock(read.making);
    // Another thread may have made them while this one waited. The lock already orders the memory,
    // so a relaxed load is enough.
    if (read.are_made.load(std::memory_order_relaxed))
        return;
    m_placements.clear();
    m_placements.reserve(read.entries.size());
    for (const RCF_READ_PLACEMENTS::ENTRY& entry : read.entries)
        m_placements.push_back({entry.gid, std::string(read.name_of(entry))});
    reindex_placements();
    // Must stay last: set any earlier, it would let other threads read records or an index still
    // being built.
    read.are_made.store(true, std::memory_order_release);
}

// For a caller about to change the records, which must have the set to itself, as the read form is
// deleted here.
void RCF_INTERFACE_WRAPPER::take_read_placements()
{
    read_placements();
    m_read_placements.reset();
}

// Drops the read form without making the records. Records that were made before stay; those that
// were not are gone.
void RCF_INTERFACE_WRAPPER::forget_read_placements()
{
    m_read_placements.reset();
}

// Looks through the read form, which must be there, from its end, so that of two records of one
// name the later is found, as the index would find it.
DEV_GLOBAL_ID RCF_INTERFACE_WRAPPER::search_read_placements(std::string_view instance_name,
                                                            PLACEMENT_CURSOR* cursor) const
{
    const RCF_READ_PLACEMENTS& read = *m_read_placements;
    const auto last =
        std::ranges::find_if(read.entries.rbegin(), read.entries.rend(), [&](const RCF_READ_PLACEMENTS::ENTRY& entry) {
            return read.name_of(entry) == instance_name;
        });
    if (last == read.entries.rend())
        return DEV_ILLEGAL_GLOBAL_ID;
    // The distance to rend is the found place plus one, the record after it: a find at place 3 of
    // 5 sets the cursor to 4.
    if (cursor)
        cursor->m_next = static_cast<std::size_t>(read.entries.rend() - last);
    return last->gid;
}

// The record at the cursor is the one that the index would find where each name has one record, as the index then has
// an entry for each.
DEV_GLOBAL_ID RCF_INTERFACE_WRAPPER::get_recorded_location(std::string_view instance_name,
                                                           PLACEMENT_CURSOR* cursor) const
{
    // A search of the records as read looks at each; past a few, the records are made and indexed.
    constexpr unsigned k_searches_before_index = 4;
    // The first 4 searches look through the records as read, and the fifth makes and indexes them.
    if (m_read_placements && !m_read_placements->are_made.load(std::memory_order_acquire)) {
        if (m_read_placements->searches.fetch_add(1, std::memory_order_relaxed) < k_searches_before_index)
            return search_read_placements(instance_name, cursor);
        read_placements();
    }
    // A caller that asks in the order of the records pays one comparison of names for each instead
    // of a lookup. Equal sizes of index and records show that no name is repeated; with a repeated
    // name the cursor might give the earlier record.
    if (cursor && cursor->m_next < m_placements.size() && m_placement_by_name.size() == m_placements.size() &&
        m_placements[cursor->m_next].instance_name == instance_name)
        return m_placements[cursor->m_next++].gid;
    const std::size_t* found = m_placement_by_name.find(instance_name);
    if (!found)
        return DEV_ILLEGAL_GLOBAL_ID;
    // A find through the index puts the cursor back in step, so that the next name in the records'
    // order is found at once.
    if (cursor)
        cursor->m_next = *found + 1;
    return m_placements[*found].gid;
}

bool RCF_INTERFACE_WRAPPER::node_routing_matches_gid(const CDB_ATOM_NODE* atom, DEV_GLOBAL_ID gid) const
{
    INTERNAL_ASSERT(atom);
    return node_routing_matches_gid(atom, atom->get_string_hpath(), gid);
}

// The atom's own record decides where there is one. Otherwise the first output whose net is in the
// set does, and later outputs are not looked at. An atom with neither does not match.
bool RCF_INTERFACE_WRAPPER::node_routing_matches_gid(const CDB_ATOM_NODE* atom, std::string_view atom_name,
                                                     DEV_GLOBAL_ID gid, PLACEMENT_CURSOR* cursor) const
{
    INTERNAL_ASSERT(atom);
    const DEV_GLOBAL_ID recorded = get_recorded_location(atom_name, cursor);
    if (recorded != DEV_ILLEGAL_GLOBAL_ID)
        return recorded == gid;
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        if (get_signal_constraint(output->get_string_hpath()))
            return net_routing_matches_gid(output->get_string_hpath(), gid);
    return false;
}

// A record under the net's full name comes first. Otherwise the name is cut at its last bar:
// "top|u1|q" is looked up as "top|u1". A name without a bar and without a record does not match.
bool RCF_INTERFACE_WRAPPER::net_routing_matches_gid(std::string_view net_name, DEV_GLOBAL_ID gid) const
{
    const DEV_GLOBAL_ID recorded = get_recorded_location(net_name);
    if (recorded != DEV_ILLEGAL_GLOBAL_ID)
        return recorded == gid;
    // A net is named after its output, whose atom has the record.
    const std::size_t bar = net_name.rfind('|');
    return bar != std::string_view::npos && get_recorded_location(net_name.substr(0, bar)) == gid;
}

bool RCF_INTERFACE_WRAPPER::node_placement_matches(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT(atom);
    const DEV_GLOBAL_ID recorded = get_recorded_location(atom->get_string_hpath());
    // Without the first test, an atom without a record would match if its own location were
    // DEV_ILLEGAL_GLOBAL_ID too.
    return recorded != DEV_ILLEGAL_GLOBAL_ID && recorded == atom->get_location_index();
}

// Keeps the reason and answers false, so that a check can end with one return. A later failure
// replaces the reason.
bool RCF_INTERFACE_WRAPPER::fail(std::string reason) const
{
    m_error = std::move(reason);
    return false;
}

// The start of a message: "a.rcf:12: " with a line, "a.rcf: " without one, and nothing for a net
// without a file name.
std::string RCF_INTERFACE_SIGNAL_CONSTRAINT::locate(int line) const
{
    if (m_file_name.empty())
        return {};
    return line > 0 ? fmt::format("{}:{}: ", m_file_name, line) : m_file_name + ": ";
}

// To be called when all the nets are in, as their number at this moment is what
// get_unchanged_source() compares with later.
void RCF_INTERFACE_WRAPPER::set_read_source(std::string path, const FIO_FILE_IDENTITY& stamp)
{
    m_read_source = READ_SOURCE{std::move(path), stamp, m_signals.size()};
}

// Every net is asked whether it is the one read in its place, a walk of a whole design's nets in their order: each is
// asked for a few nets ahead.
const RCF_INTERFACE_WRAPPER::READ_SOURCE* RCF_INTERFACE_WRAPPER::get_unchanged_source() const
{
    constexpr std::size_t k_nets_ahead = 8;
    // A different number of nets shows a change without a walk. The walk finds the rest: a net
    // that was altered, or one that stands in another's place.
    if (!m_read_source || m_signals.size() != m_read_source->nets)
        return nullptr;
    for (std::size_t place = 0; place < m_signals.size(); ++place) {
        if (place + k_nets_ahead < m_signals.size() && m_signals[place + k_nets_ahead])
            fetch_ahead(m_signals[place + k_nets_ahead].get());
        if (!m_signals[place] || !m_signals[place]->is_as_read_at(place))
            return nullptr;
    }
    return &*m_read_source;
}

// Leaves the nets to be indexed at the first lookup, and the records too where they are still in
// the form in which they were read.
void RCF_INTERFACE_WRAPPER::prepare_after_load()
{
    m_signal_by_name.clear();
    m_is_signal_index_made = false;
    // The records as read are indexed as they are made.
    if (!m_read_placements)
        reindex_placements();
}

// The pruning leaves the nets indexed.
void RCF_INTERFACE_WRAPPER::finish_postfit_constraints()
{
    remove_unused_branches();
}

// An id that the choice gives is checked against the element's own coordinates, which is quicker than finding it.
bool RCF_INTERFACE_WRAPPER::resolve_resources(const DEV_DIE_INFO& die)
{
    const DDKN_ROUTE_INFO* graph = die.get_ddkn_die_info() ? die.get_ddkn_die_info()->get_route_info() : nullptr;
    const auto agrees = [&](const CHOICE& choice, DEV_GLOBAL_ID gid) {
        const DDKN_ROUTE_ELEMENT* element = graph ? graph->get_route_element(gid) : nullptr;
        return element && die.get_element_enum(gid) == choice.get_element_type() &&
               element->get_x() == choice.get_value(CHOICE::X) && element->get_y() == choice.get_value(CHOICE::Y) &&
               element->get_index() == choice.get_value(CHOICE::INDEX);
    };
    for (const auto& signal : m_signals)
        for (STEP& step : signal->steps())
            for (CHOICE& choice : step.choices()) {
                // Boxes, choices with an open coordinate and destinations stand for no single wire
                // and keep the id they have.
                if (!choice.is_single_element())
                    continue;
                // A step without a line of its own is reported at its net's line.
                const int line = step.get_line() ? step.get_line() : signal->get_line();
                const DEV_GLOBAL_ID given = choice.get_resource_id();
                if (given != DEV_ILLEGAL_GLOBAL_ID && die.is_valid_global_id(given) && agrees(choice, given))
                    continue;
                DEV_LOCATION location(choice.get_value(CHOICE::X), choice.get_value(CHOICE::Y));
                location[DEV_LOCATION_INDEX] = choice.get_value(CHOICE::INDEX);
                // An open sub-location is left unset in the location, rather than looked up as if
                // ANY were a coordinate.
                if (choice.get_value(CHOICE::SUB_LOCATION) != CHOICE::ANY)
                    location[DEV_LOCATION_SUB_LOC] = choice.get_value(CHOICE::SUB_LOCATION);
                const DEV_GLOBAL_ID gid = die.get_global_id(choice.get_element_type(), location);
                if (gid == DEV_ILLEGAL_GLOBAL_ID)
                    return fail(fmt::format("{}net \"{}\" names a wire that the device lacks: {}", signal->locate(line),
                                            signal->get_name(), rcf_resource_name(choice, nullptr)));
                if (given != DEV_ILLEGAL_GLOBAL_ID)
                    return fail(fmt::format("{}net \"{}\" gives wire {} the id {}, but the device's is {}",
                                            signal->locate(line), signal->get_name(),
                                            rcf_resource_name(choice, nullptr), given, gid));
                choice.set_resource_id(gid);
            }
    return true;
}

// With a die and a resolved id, the device's own name for the wire is given. Otherwise a
// destination reads like "u1.d[0]", and an element is its type followed by the coordinates that
// are set.
std::string rcf_resource_name(const CHOICE& choice, const DEV_DIE_INFO* die)
{
    if (die && choice.get_resource_id() != DEV_ILLEGAL_GLOBAL_ID)
        return die->get_location_name(choice.get_resource_id());
    if (choice.is_destination())
        return fmt::format("{}.{}[{}]", choice.get_dest_instance_name(), choice.get_dest_port_name(),
                           choice.get_dest_port_index());
    std::string name = id_text(choice.get_element_type(), "DEV_ELEMENT_");
    constexpr std::array<std::pair<char, int>, 4> k_coordinates = {
        {{'X', CHOICE::X}, {'Y', CHOICE::Y}, {'S', CHOICE::SUB_LOCATION}, {'I', CHOICE::INDEX}}};
    // Appended in place, without a format to parse: routing comparisons name every step of every net.
    for (const auto& [letter, value] : k_coordinates) {
        const int low = choice.get_value(value);
        const int high = choice.get_value(value + CHOICE::X2);
        // An open coordinate leaves no trace in the name. X 3, Y 4 and index 7 without a
        // sub-location give "_X3_Y4_I7" after the type.
        if (low == CHOICE::ANY)
            continue;
        name.append({'_', letter}).append(fmt::format_int(low).c_str());
        // The high end is named only for a real range: X from 3 to 9 gives "_X3..9", and 3 to 3
        // gives "_X3".
        if (high != low && high != CHOICE::ANY)
            name.append("..").append(fmt::format_int(high).c_str());
    }
    return name;
}

// ---- The process's own set

RCF_INTERFACE_WRAPPER* rcf_drl_rcf_wrapper_factory()
{
    // The caller owns the new set. It does not become the process's own until
    // rcf_drl_set_rcf_wrapper_ptr() is called with it.
    return new RCF_INTERFACE_WRAPPER();
}

void rcf_drl_rcf_wrapper_delete(RCF_INTERFACE_WRAPPER* wrapper)
{
    // Null is allowed. Deleting the process's own set also unregisters it, through the destructor.
    delete wrapper;
}

RCF_INTERFACE_WRAPPER* rcf_drl_get_rcf_wrapper_ptr()
{
    return s_process_wrapper;
}

void rcf_drl_set_rcf_wrapper_ptr(RCF_INTERFACE_WRAPPER* wrapper)
{
    // The set registered before is neither deleted nor changed, so its owner must still delete it.
    // Null leaves the process without a set.
    s_process_wrapper = wrapper;
}
