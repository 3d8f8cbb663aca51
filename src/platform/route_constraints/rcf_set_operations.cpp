// What changes a set as a whole: filter passes, merging, demotion, pruning, and the search for conflicts.
#include "platform/base/flat_map.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <ranges>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
using SIGNAL = RCF_INTERFACE_SIGNAL_CONSTRAINT;

// What the names of the port types begin with, and destination steps leave out.
constexpr std::string_view k_port_type_prefix = "DB_";

// The flags that a step keeps when its net is rebuilt; the branch flags follow from the new shape.
constexpr std::array k_carried_flags = {STEP::IS_DESTINATION, STEP::ALL_DESTINATIONS, STEP::IS_DEMOTED,
                                        STEP::IS_WILDCARD, STEP::IS_HARD};

bool is_all_destinations(const STEP& step)
{
    return step.get_bool_data(STEP::ALL_DESTINATIONS);
}

// A mark for each step of a net, all clear at first. A net has a dozen steps or so, and every net of a set is looked at
// in each pass over it: the marks of such a net lie on the stack rather than in an allocation of their own.
class STEP_MARKS {
public:
    explicit STEP_MARKS(std::size_t count)
    {
        if (count > m_local.size()) {
            m_heap = std::make_unique<bool[]>(count);
            m_marks = m_heap.get();
        }
    }
    STEP_MARKS(const STEP_MARKS&) = delete;
    STEP_MARKS& operator=(const STEP_MARKS&) = delete;

    bool& operator[](std::size_t id) { return m_marks[id]; }
    bool operator[](std::size_t id) const { return m_marks[id]; }

private:
    static constexpr std::size_t k_local_steps = 64;
    std::array<bool, k_local_steps> m_local{};
    std::unique_ptr<bool[]> m_heap; // for a longer net, cleared as it is made
    bool* m_marks = m_local.data();
};

// Marks the steps on the way from the source to a destination that `keep` accepts. A step that is needed has every
// step before it on its way from the source marked already, so each walk towards the source stops there: a net of
// many destinations on one trunk walks the trunk once. Branches are never needed: rebuilding makes them again.
template <class KEEP>
void mark_needed_steps(const SIGNAL& signal, KEEP keep, STEP_MARKS& needed)
{
    for (const STEP& step : signal.steps())
        if (step.is_destination() && keep(step))
            for (int on_path = step.get_id(); on_path >= 0 && !needed[on_path];
                 on_path = signal.get_driver_step_id(on_path))
                needed[on_path] = true;
}

// The net with only the destinations that `keep` accepts and the steps that lead to them.
template <class KEEP>
SIGNAL rebuild(const SIGNAL& signal, KEEP keep)
{
    const auto& steps = signal.steps();
    STEP_MARKS needed(steps.size());
    mark_needed_steps(signal, keep, needed);
    SIGNAL rebuilt(signal.get_name());
    rebuilt.set_line(signal.get_line());
    rebuilt.set_file_name(signal.get_file_name());
    rebuilt.steps().reserve(steps.size());
    std::vector<int> new_id(steps.size(), -1);
    for (const STEP& step : steps) {
        if (!needed[step.get_id()])
            continue;
        const int driver = signal.get_driver_step_id(step.get_id());
        const int id = rebuilt.add_step(step.choices(), driver < 0 ? -1 : new_id[driver]);
        STEP& copy = rebuilt.steps()[id];
        for (const STEP::BOOL_DATA flag : k_carried_flags)
            copy.set_bool_data(flag, step.get_bool_data(flag));
        copy.set_line(step.get_line());
        new_id[step.get_id()] = id;
    }
    return rebuilt;
}

// A branch as rebuilding makes it at `position`, taking up the route at `from`.
bool is_rebuilt_branch(const STEP& step, int position, int from)
{
    return step.get_id() == position && step.get_bool_data(STEP::IS_BRANCH) &&
           step.get_int_data(STEP::SOURCE_STEP_ID) == from && step.choices().empty() && step.get_line() == 0 &&
           std::ranges::none_of(k_carried_flags, [&](STEP::BOOL_DATA flag) { return step.get_bool_data(flag); }) &&
           !step.get_bool_data(STEP::IS_BRANCH_POINT);
}

// Whether rebuilding the net with every destination gives it back as it is, as it does for the routing that a fit
// stores: every step leads to a destination, and the branches stand where adding the steps in order puts them. Such a
// net passes a filter that keeps all of it, and a pruning, without being copied. One pass over the steps tells it: the
// steps that no other continues from must all be destinations, since a step leads to a destination exactly when one
// lies at the end of some way on from it.
bool is_as_rebuilt(const SIGNAL& signal)
{
    const auto& steps = signal.steps();
    const int count = static_cast<int>(steps.size());
    STEP_MARKS is_continued(steps.size());
    STEP_MARKS is_branch_point(steps.size());
    int position = 0; // where rebuilding puts the next step
    for (int id = 0; id < count; ++id) {
        const STEP& step = steps[id];
        if (step.get_bool_data(STEP::IS_BRANCH))
            continue; // checked where the step after it takes up the route
        const int driver = signal.get_driver_step_id(id);
        if (driver != position - 1) {
            if (position >= count || !is_rebuilt_branch(steps[position], position, driver))
                return false;
            if (driver >= 0)
                is_branch_point[driver] = true;
            ++position;
        }
        if (position != id || step.get_id() != id || step.get_int_data(STEP::SOURCE_STEP_ID) != STEP::NO_SOURCE_STEP)
            return false;
        if (driver >= 0)
            is_continued[driver] = true;
        ++position;
    }
    if (position != count)
        return false;
    for (int id = 0; id < count; ++id) {
        const STEP& step = steps[id];
        if (step.get_bool_data(STEP::IS_BRANCH))
            continue;
        if ((!is_continued[id] && !step.is_destination()) ||
            step.get_bool_data(STEP::IS_BRANCH_POINT) != is_branch_point[id])
            return false;
    }
    return true;
}

// The net with the steps that lead to a destination that `keep` accepts, in place: a net that keeps all of its
// destinations and is already as rebuilding makes it stays as it is. Answers whether the net was made anew, which
// gives it another text of its name. A net found as rebuilt is known so until its steps change: the recompile's filter
// pass finds nearly every net of a whole design's kept routing so, and the pruning after it need not walk them again.
// `is_known_as_rebuilt` tells what was known of the net before the caller's changes, which leave that as it was.
template <class KEEP>
bool rebuild_in_place(SIGNAL& signal, bool keeps_every_destination, bool is_known_as_rebuilt, KEEP keep)
{
    if (keeps_every_destination && (is_known_as_rebuilt || is_as_rebuilt(signal))) {
        signal.set_known_as_rebuilt();
        return false;
    }
    signal = rebuild(signal, keep);
    return true;
}

// Looked for from the end, where a route that leads to a destination has one.
bool has_destination(const SIGNAL& signal)
{
    return std::ranges::any_of(signal.steps() | std::views::reverse, &STEP::is_destination);
}

// The number of routing elements between the source and the destination.
int count_hops(const SIGNAL& signal, int destination)
{
    return static_cast<int>(signal.get_path_to(destination).size()) - 1;
}

// Whether the filter keeps the net, and in `name` (whose room a pass keeps from net to net) the name that it keeps it
// under: the net's own text, unless the filter renamed it.
bool accepts_net(const SIGNAL& signal, RCF_FILTER& filter, RCF_FILTER_NAME& name)
{
    name.hand(signal.get_name());
    return filter.keep_net(name) && filter.accept_src(name);
}

// One filter pass over the destinations of a net that the filter keeps, in place: false when it leaves the net no
// destination. Each destination is handed in turn to the filter in `destination_name`, whose room a pass keeps from
// net to net.
bool pass_destinations(SIGNAL& signal, RCF_FILTER& filter, RCF_FILTER_NAME& destination_name)
{
    // What the pass changes of a destination, its name and its wildcard, leaves the net standing as a rebuild leaves
    // it or not: a net known so before the pass is so after it, though the change of its steps forgets that.
    // is_as_rebuilt() reads the wildcard only of a branch, which has no choice and so is no destination. The steps are
    // read as they stand, and only a destination that changes is written: a net that the pass keeps whole, as a
    // recompile keeps nearly every net, stays as it was read.
    const bool is_known_as_rebuilt = signal.is_known_as_rebuilt();
    const SIGNAL::STEPS& steps = std::as_const(signal).steps();
    STEP_MARKS rejected(steps.size());
    bool rejects_any = false;
    for (const STEP& step : steps) {
        if (!step.is_destination())
            continue;
        if (is_all_destinations(step)) {
            if (!filter.keep_any_dest())
                rejects_any = rejected[step.get_id()] = true;
            continue;
        }
        const CHOICE& destination = step.choices().front();
        destination_name.hand(destination.get_dest_instance_name());
        RCF_FILTER_CONNECTION_STATE state = RCF_CONNECTION_ORDINARY;
        const bool one_hop_dropped = !filter.keep_one_hops() && count_hops(signal, step.get_id()) == 1;
        if (one_hop_dropped || !filter.accept_dst(destination_name, &state)) {
            rejects_any = rejected[step.get_id()] = true;
            continue;
        }
        // A name that the filter left as it was, as nearly all are, is not written again.
        const bool is_renamed =
            destination_name.is_renamed() && destination_name.get() != destination.get_dest_instance_name();
        const bool becomes_wildcard = state == RCF_CONNECTION_WILDCARD && !step.get_bool_data(STEP::IS_WILDCARD);
        if (!is_renamed && !becomes_wildcard)
            continue;
        STEP& changed = signal.steps()[static_cast<std::size_t>(&step - steps.data())];
        if (is_renamed)
            changed.choices().front().set_dest_instance_name(destination_name.get());
        if (becomes_wildcard)
            changed.set_bool_data(STEP::IS_WILDCARD, true);
    }
    rebuild_in_place(signal, !rejects_any, is_known_as_rebuilt,
                     [&rejected](const STEP& step) { return !rejected[step.get_id()]; });
    return has_destination(signal);
}

// One filter pass over one net: nothing when the filter rejects the net or leaves it no destination.
std::optional<SIGNAL> pass_through(const SIGNAL& signal, RCF_FILTER& filter, RCF_FILTER_NAME& name,
                                   RCF_FILTER_NAME& destination_name)
{
    if (!accepts_net(signal, filter, name))
        return std::nullopt;
    SIGNAL kept = signal;
    if (name.is_renamed())
        kept.set_name(name.get());
    if (!pass_destinations(kept, filter, destination_name))
        return std::nullopt;
    return kept;
}

// What a resource claimed by one step is known by: the device's id, else (without a device) the element, x, y and
// index, 16 bits each, with a mark in the element's bits that the ids never reach. Wires of one cell differ in their
// index.
using RESOURCE_KEY = std::uint64_t;
constexpr int k_key_field_bits = 16;
constexpr RESOURCE_KEY k_key_field_mask = (RESOURCE_KEY{1} << k_key_field_bits) - 1;

// In place, as the search for conflicts asks it of every step of a whole design's kept routing.
[[gnu::always_inline]] inline std::optional<RESOURCE_KEY> claimed_resource(const STEP& step)
{
    if (step.is_destination() || step.choices().size() != 1 || !step.choices().front().is_single_element())
        return std::nullopt;
    const CHOICE& choice = step.choices().front();
    if (choice.get_resource_id() != DEV_ILLEGAL_GLOBAL_ID)
        return RESOURCE_KEY{choice.get_resource_id()};
    RESOURCE_KEY key = RESOURCE_KEY{static_cast<std::uint16_t>(choice.get_element_type())} | 1U << 15U;
    for (const int value : {CHOICE::X, CHOICE::Y, CHOICE::INDEX})
        key = key << k_key_field_bits | (static_cast<std::uint16_t>(choice.get_value(value)) & k_key_field_mask);
    return key;
}

using CONFLICT = RCF_CONFLICT;

struct CLAIM {
    RESOURCE_KEY resource;
    std::size_t net;
    std::size_t step;
};

// The claims of a resource follow each other; the first is its owner's.
void add_conflicts(const std::vector<CLAIM>& claims, std::vector<CONFLICT>& conflicts)
{
    for (std::size_t first = 0, next = 0; first < claims.size(); first = next)
        for (next = first + 1; next < claims.size() && claims[next].resource == claims[first].resource; ++next)
            if (claims[next].net != claims[first].net)
                conflicts.push_back({claims[next].net, claims[next].step, claims[first].net});
}

// Hands each resource that a step claims to `visit` with the net and the step, in the order of the nets and their
// steps.
template <class VISIT>
void for_each_claim(const std::vector<RCF_OWNED_SIGNAL>& signals, VISIT visit)
{
    for (std::size_t net = 0; net < signals.size(); ++net) {
        rcf_fetch_nets_ahead(signals, net);
        for (const STEP& step : std::as_const(*signals[net]).steps())
            if (const std::optional<RESOURCE_KEY> resource = claimed_resource(step))
                visit(*resource, net, static_cast<std::size_t>(step.get_id()));
    }
}

// In the order of the nets and their steps. A resource with an id is marked in a table of a bit for each id of the die,
// a few hundred kilobytes where a table of owners took eight bytes an id: a fit's routing claims each wire once, so
// only an id claimed again needs its owner, which a second walk over the claims finds, and most sets never need it.
// The resources without ids are sorted, which is quicker than a hash table of a million wires.
std::vector<CONFLICT> find_shared_resources(const std::vector<RCF_OWNED_SIGNAL>& signals, std::size_t id_bound)
{
    constexpr std::size_t k_no_owner = std::numeric_limits<std::size_t>::max();
    std::vector<bool> is_claimed(id_bound);
    GEN_FLAT_MAP<std::size_t, std::size_t> owner_of_reclaimed; // by id
    std::vector<CLAIM> unnumbered;
    for_each_claim(signals, [&](RESOURCE_KEY resource, std::size_t net, std::size_t step) {
        const auto id = static_cast<std::size_t>(resource);
        if (id >= id_bound)
            unnumbered.push_back({resource, net, step});
        else if (is_claimed[id])
            owner_of_reclaimed.try_emplace(id, k_no_owner);
        else
            is_claimed[id] = true;
    });
    std::vector<CONFLICT> conflicts;
    if (!owner_of_reclaimed.empty())
        for_each_claim(signals, [&](RESOURCE_KEY resource, std::size_t net, std::size_t step) {
            std::size_t* owner = static_cast<std::size_t>(resource) < id_bound
                                     ? owner_of_reclaimed.find(static_cast<std::size_t>(resource))
                                     : nullptr;
            if (!owner)
                return;
            if (*owner == k_no_owner)
                *owner = net;
            else if (*owner != net)
                conflicts.push_back({net, step, *owner});
        });
    std::ranges::stable_sort(unnumbered, {}, &CLAIM::resource);
    add_conflicts(unnumbered, conflicts);
    std::ranges::sort(conflicts, {}, [](const CONFLICT& conflict) { return std::pair(conflict.net, conflict.step); });
    return conflicts;
}

const DEV_DIE_INFO* current_die()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? device->get_die_info() : nullptr;
}

// How many nets before it a filter pass tells the filter of a net. Four leave the memory time to answer the asking of
// each net's names, a few at once, before the filter asks for what those lead to (at a distance of two nets, the pass
// of a whole design's kept routing took a fifth longer; at eight, as long).
constexpr std::size_t k_nets_told_ahead = 4;

void tell_net_ahead(const std::vector<RCF_OWNED_SIGNAL>& signals, std::size_t net, RCF_FILTER& filter)
{
    if (net + k_nets_told_ahead < signals.size())
        filter.fetch_net_ahead(*signals[net + k_nets_told_ahead]);
}

} // namespace

void RCF_INTERFACE_SIGNAL_CONSTRAINT::find_whether_as_rebuilt()
{
    m_is_known_as_rebuilt = is_as_rebuilt(*this);
}

bool RCF_FILTER::accept_src(RCF_FILTER_NAME&)
{
    return true;
}

bool RCF_FILTER::accept_dst(RCF_FILTER_NAME&, RCF_FILTER_CONNECTION_STATE* state)
{
    if (state)
        *state = RCF_CONNECTION_ORDINARY;
    return true;
}

// A pass over the set itself takes each net that the filter keeps as it stands, changed in place, and copies none.
bool RCF_INTERFACE_WRAPPER::apply_filter(const RCF_INTERFACE_WRAPPER* from, RCF_FILTER* filter)
{
    INTERNAL_ASSERT(filter);
    // A recompile's pass keeps nearly every net of the design's kept routing: room for them all is made once.
    std::vector<RCF_OWNED_SIGNAL> kept;
    kept.reserve((from ? from : this)->m_signals.size());
    RCF_FILTER_NAME name;
    RCF_FILTER_NAME destination_name;
    if (from && from != this) {
        for (std::size_t net = 0; net < from->m_signals.size(); ++net) {
            tell_net_ahead(from->m_signals, net, *filter);
            if (std::optional<SIGNAL> passed = pass_through(*from->m_signals[net], *filter, name, destination_name))
                kept.push_back(std::make_unique<SIGNAL>(std::move(*passed)));
        }
        from->read_placements();
        forget_read_placements();
        m_placements = from->m_placements;
        m_file_name = from->m_file_name;
        m_read_source.reset();
        reindex_placements();
    } else {
        // A pass over the set itself keeps its placement records, and their index.
        for (std::size_t net = 0; net < m_signals.size(); ++net) {
            // The nets ahead are still in place: only those passed are taken.
            tell_net_ahead(m_signals, net, *filter);
            RCF_OWNED_SIGNAL& signal = m_signals[net];
            if (!accepts_net(*signal, *filter, name))
                continue;
            if (name.is_renamed() && name.get() != signal->get_name())
                signal->set_name(name.get());
            if (pass_destinations(*signal, *filter, destination_name))
                kept.push_back(std::move(signal));
        }
    }
    index_kept_signals(std::move(kept));
    return true;
}

// Of two nets that the filter leaves with one name, the first stays: the kept nets are indexed in their order, and a
// net whose name the index holds already goes. The index is made once the pass is done, as its table would otherwise
// take the cache from the filter's. A whole design's nets lie far apart, their names apart from them and their slots
// apart in the table: the index asks for each net, then its name, then its slot, a few nets apart.
void RCF_INTERFACE_WRAPPER::index_kept_signals(std::vector<RCF_OWNED_SIGNAL> kept)
{
    constexpr std::size_t k_nets_between_stages = 8;
    const auto ahead = [&](std::size_t net, std::size_t stages) -> const SIGNAL* {
        const std::size_t place = net + stages * k_nets_between_stages;
        return place < kept.size() ? kept[place].get() : nullptr;
    };
    m_signal_by_name.clear();
    m_signal_by_name.reserve(kept.size());
    std::size_t stays = 0;
    for (std::size_t net = 0; net < kept.size(); ++net) {
        if (const SIGNAL* signal = ahead(net, 3))
            fetch_ahead(signal);
        if (const SIGNAL* signal = ahead(net, 2))
            fetch_ahead(signal->get_name().data());
        if (const SIGNAL* signal = ahead(net, 1))
            m_signal_by_name.fetch_home(signal->get_name());
        if (!m_signal_by_name.try_emplace(kept[net]->get_name(), kept[net].get()))
            continue;
        if (stays != net)
            kept[stays] = std::move(kept[net]);
        ++stays;
    }
    kept.resize(stays);
    m_signals = std::move(kept);
    m_is_signal_index_made = true;
}

bool RCF_INTERFACE_WRAPPER::merge(const RCF_INTERFACE_WRAPPER* other, RCF_FILTER* filter)
{
    INTERNAL_ASSERT(other && other != this);
    m_read_source.reset();
    RCF_FILTER_NAME name;
    RCF_FILTER_NAME destination_name;
    for (const auto& signal : other->m_signals) {
        std::optional<SIGNAL> passed =
            filter ? pass_through(*signal, *filter, name, destination_name) : std::optional<SIGNAL>(*signal);
        if (passed && !get_signal_constraint(passed->get_name()))
            add_signal_constraint(std::move(*passed));
    }
    other->read_placements();
    for (const RCF_PLACEMENT_RECORD& record : other->m_placements)
        if (get_recorded_location(record.instance_name) == DEV_ILLEGAL_GLOBAL_ID)
            add_placement_record(record);
    return true;
}

void RCF_INTERFACE_WRAPPER::merge_taking(RCF_INTERFACE_WRAPPER* other)
{
    INTERNAL_ASSERT(other && other != this);
    m_read_source.reset();
    // The nets of `other` that this set has already go as `other` is emptied, before the arenas that hold their
    // destinations, which this set then holds.
    std::ranges::move(other->m_arenas, std::back_inserter(m_arenas));
    other->m_arenas.clear();
    for (RCF_OWNED_SIGNAL& signal : other->m_signals)
        if (!get_signal_constraint(signal->get_name())) {
            SIGNAL* taken = m_signals.emplace_back(std::move(signal)).get();
            m_signal_by_name.try_emplace(taken->get_name(), taken);
        }
    other->read_placements();
    for (RCF_PLACEMENT_RECORD& record : other->m_placements)
        if (get_recorded_location(record.instance_name) == DEV_ILLEGAL_GLOBAL_ID)
            add_placement_record(std::move(record));
    other->clear();
}

// Demotion changes how strongly a route binds, not whom it names: names that the filter rewrites stay as they were.
bool RCF_INTERFACE_WRAPPER::demote(RCF_FILTER* filter)
{
    INTERNAL_ASSERT(filter);
    RCF_FILTER_NAME name;
    RCF_FILTER_NAME destination;
    for (const auto& signal : m_signals) {
        if (!accepts_net(*signal, *filter, name))
            continue;
        std::vector<int> demoted;
        for (const STEP& step : signal->steps()) {
            if (!step.is_destination())
                continue;
            if (!is_all_destinations(step))
                destination.hand(step.choices().front().get_dest_instance_name());
            if (is_all_destinations(step) ? filter->keep_any_dest() : filter->accept_dst(destination, nullptr))
                std::ranges::copy(signal->get_path_to(step.get_id()), std::back_inserter(demoted));
        }
        for (const int id : demoted) {
            signal->steps()[id].set_bool_data(STEP::IS_DEMOTED, true);
            signal->steps()[id].set_bool_data(STEP::IS_HARD, false);
        }
    }
    return true;
}

void RCF_INTERFACE_WRAPPER::remove_unused_branches()
{
    bool is_changed = false; // a net made anew or dropped
    // The nets kept close up in place, in their order, over those dropped.
    std::size_t kept = 0;
    for (RCF_OWNED_SIGNAL& signal : m_signals) {
        is_changed = rebuild_in_place(*signal, true, signal->is_known_as_rebuilt(), [](const STEP&) { return true; }) ||
                     is_changed;
        if (!has_destination(*signal)) {
            is_changed = true;
            continue;
        }
        if (&signal != &m_signals[kept])
            m_signals[kept] = std::move(signal);
        ++kept;
    }
    m_signals.erase(m_signals.begin() + static_cast<std::ptrdiff_t>(kept), m_signals.end());
    // The routing that a filter pass has kept comes out of the pruning as it went in: its index, where it has one for
    // every net, still holds. An index left to the first look-up is left so.
    if (m_is_signal_index_made && (is_changed || m_signal_by_name.size() != m_signals.size()))
        reindex_signals();
}

void RCF_INTERFACE_WRAPPER::remove_all_destination_constraints()
{
    for (auto& signal : m_signals)
        *signal = rebuild(*signal, [](const STEP& step) { return !is_all_destinations(step); });
    remove_unused_branches();
}

int RCF_INTERFACE_WRAPPER::find_conflicts(RCF_CONFLICT_MESSENGER* messenger) const
{
    INTERNAL_ASSERT(messenger);
    return report_conflicts(find_conflicting_steps(get_id_bound()), messenger);
}

std::vector<CONFLICT> RCF_INTERFACE_WRAPPER::find_conflicting_steps(std::size_t id_bound) const
{
    return find_shared_resources(m_signals, id_bound);
}

std::size_t RCF_INTERFACE_WRAPPER::get_id_bound()
{
    const DEV_DIE_INFO* die = current_die();
    return die ? static_cast<std::size_t>(die->get_num_global_ids()) : 0;
}

int RCF_INTERFACE_WRAPPER::report_conflicts(const std::vector<CONFLICT>& conflicts,
                                            RCF_CONFLICT_MESSENGER* messenger) const
{
    INTERNAL_ASSERT(messenger);
    const DEV_DIE_INFO* die = current_die();
    std::set<std::pair<std::size_t, std::size_t>> reported;
    for (const CONFLICT& conflict : conflicts) {
        if (!reported.emplace(conflict.owner, conflict.net).second)
            continue;
        const STEP& step = std::as_const(*m_signals[conflict.net]).steps()[conflict.step];
        messenger->report_conflict(std::string(m_signals[conflict.owner]->get_name()),
                                   std::string(m_signals[conflict.net]->get_name()),
                                   rcf_resource_name(step.choices().front(), die));
    }
    return static_cast<int>(reported.size());
}

bool RCF_INTERFACE_WRAPPER::adjust_for_ram_split(const std::vector<CDB_ATOM_NODE*>& split_rams)
{
    std::unordered_set<std::string, GEN_STRING_HASH, std::equal_to<>> names;
    for (const CDB_ATOM_NODE* ram : split_rams) {
        INTERNAL_ASSERT(ram);
        names.insert(ram->get_string_hpath());
    }
    for (const auto& signal : m_signals)
        for (STEP& step : signal->steps())
            if (step.is_destination() && !is_all_destinations(step) &&
                names.contains(step.choices().front().get_dest_instance_name()))
                step.set_bool_data(STEP::IS_WILDCARD, true);
    return true;
}

bool RCF_INTERFACE_WRAPPER::adjust_port_names(const CDB_ATOM_NETLIST* netlist)
{
    INTERNAL_ASSERT(netlist);
    GEN_STRING_MAP<const CDB_ATOM_NODE*> atoms;
    for (const CDB_ATOM_NODE* atom : netlist->nodes())
        atoms.emplace(atom->get_string_hpath(), atom);
    for (const auto& signal : m_signals)
        for (STEP& step : signal->steps()) {
            if (!step.is_destination() || is_all_destinations(step))
                continue;
            CHOICE& destination = step.choices().front();
            const auto atom = atoms.find(destination.get_dest_instance_name());
            if (atom == atoms.end())
                continue;
            if (const CDB_ATOM_ITERM* input = rcf_find_destination_input(atom->second, destination))
                destination.set_dest_port_name(rcf_port_name(input));
        }
    return true;
}

namespace {

// Texts that differ in length differ without regard to case as well, and a text that names an input's port most often
// differs from those of the inputs before it in length; only texts of one length are compared letter by letter, here
// rather than by a call for each pair as gen_stricmp() compares them. A kept destination's port is mostly written as
// its port type is named, so that most letters are equal as they stand. The ports of one length differ most often in
// their last letters, as the data inputs of a look-up table do, so the letters are compared from the end. A kept
// destination's input is found by up to three comparisons with each input of its atom before it, most of which end at
// the sizes or the last letter, so the comparison is made in place rather than called.
[[gnu::always_inline]] inline bool is_same_text_but_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i] && lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// The text of each port type that has a name, as rcf_port_name() gives it, by the type's value. A value without a name
// has an empty text here.
std::vector<std::string_view> make_port_type_texts()
{
    const ID_ENTRIES entries = id_list(DB_INPUT_PORT_TYPE{});
    std::vector<std::string_view> made(entries.empty() ? 0 : entries.back().value + 1);
    for (const ID_ENTRY& entry : entries) {
        std::string_view text(entry.name);
        if (text.starts_with(k_port_type_prefix))
            text.remove_prefix(k_port_type_prefix.size());
        made[entry.value] = text;
    }
    return made;
}

// The texts, made once: every kept destination is found by comparing its port's name with the texts of its atom's
// inputs, and the store names the port of every destination, so the table is asked for in place, where a call of its
// own took as long as the look at it.
[[gnu::always_inline]] inline const std::vector<std::string_view>& port_type_texts()
{
    static const std::vector<std::string_view> texts = make_port_type_texts();
    return texts;
}

// The type's text from the table; empty for a value that has no name there.
std::string_view made_port_type_text(DB_INPUT_PORT_TYPE type, const std::vector<std::string_view>& texts)
{
    return type >= 0 && static_cast<std::size_t>(type) < texts.size() ? texts[type] : std::string_view();
}

std::string_view made_port_type_text(DB_INPUT_PORT_TYPE type)
{
    return made_port_type_text(type, port_type_texts());
}

// The table is asked for once by a caller that compares a port with the types of many inputs.
bool names_port_type(std::string_view port, DB_INPUT_PORT_TYPE type, const std::vector<std::string_view>& texts)
{
    if (const std::string_view text = made_port_type_text(type, texts); !text.empty())
        return is_same_text_but_case(port, text);
    return is_same_text_but_case(port, id_text(type, k_port_type_prefix));
}

} // namespace

// The store of a fit's routing names the port of every destination, so the text is taken from the table made once.
std::string rcf_port_name(const CDB_ATOM_ITERM* input)
{
    if (const std::string_view text = rcf_port_type_name(input); !text.empty())
        return std::string(text);
    return id_text(input->get_port_type(), k_port_type_prefix);
}

std::string_view rcf_port_type_name(const CDB_ATOM_ITERM* input)
{
    return made_port_type_text(input->get_port_type());
}

CDB_ATOM_ITERM* rcf_find_destination_input(const CDB_ATOM_NODE* atom, const CHOICE& destination)
{
    const int bit = std::max(destination.get_dest_port_index(), 0);
    const std::string_view port = destination.get_dest_port_name();
    const std::vector<std::string_view>& texts = port_type_texts();
    for (CDB_ATOM_ITERM* input : atom->iterms()) {
        if (input->get_literal_index() != bit)
            continue;
        const DB_INPUT_PORT_TYPE type = input->get_port_type();
        const DB_INPUT_PORT_TYPE used_as = input->get_any_usage_as();
        if (names_port_type(port, type, texts) || (used_as != type && names_port_type(port, used_as, texts)) ||
            is_same_text_but_case(port, input->get_wysiwyg_port_name_view()))
            return input;
    }
    return nullptr;
}

bool RCF_INTERFACE_WRAPPER::check_single_use() const
{
    const DEV_DIE_INFO* die = current_die();
    const std::vector<CONFLICT> conflicts = find_conflicting_steps(get_id_bound());
    if (conflicts.empty())
        return true;
    const CONFLICT& first = conflicts.front();
    const SIGNAL& signal = *m_signals[first.net];
    const STEP& step = signal.steps()[first.step];
    return fail(fmt::format("{}net \"{}\" takes wire {}, which net \"{}\" takes already",
                            signal.locate(step.get_line()), signal.get_name(),
                            rcf_resource_name(step.choices().front(), die), m_signals[first.owner]->get_name()));
}
