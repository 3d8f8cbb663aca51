/*
 * Keeps, for one rectangle of the device, which atoms receive which global nets, and decides
 * whether more inputs would exceed its signal capacity. Two maps hold the same facts from both
 * sides, net to atoms and atom to nets; the editing methods change them together and drop the
 * cached alias roots when the set of nets changes. The usage counts nets, or alias roots where an
 * alias graph exists, and can_accept_iterms sets it against the capacity, with an exemption for
 * regions locked by an earlier compile. Messages and debug output are drawn from the same maps.
 */
#include "fitter/fitcc/clock_regions/fitcc_clock_region.h"

#include "fitter/fitcc/clock_regions/fitcc_crc_alias_util.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_regions.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <ostream>

namespace {

// The constant nets have no driver, so their ids are tested before oterm is looked at. Any other
// id must be non-negative and come with a driver, or the assertion fails.
std::string get_net_name(int net_id, const CDB_ATOM_OTERM* oterm)
{
    if (net_id == FITCC_GND_NET_ID)
        return "GND";
    if (net_id == FITCC_VCC_NET_ID)
        return "VCC";
    INTERNAL_ASSERT(net_id >= 0 && oterm != 0);
    return oterm->get_string_hpath();
}

// Sizes become signed here because can_accept_iterms compares them with a room that can be
// negative; against an unsigned size, a room of -1 would turn into a huge number and accept any
// count.
int count_of(const auto& container)
{
    return static_cast<int>(container.size());
}

} // namespace

// The ids stay sorted, so a binary search finds either the id or its place. With 5 and 9 in place,
// inserting 7 finds place 1, copies both ids to m_more and inserts there, giving 5, 7, 9.
bool FITCC_ATOM_IDS::insert(int id)
{
    int* const first = m_more.empty() ? m_first.data() : m_more.data();
    int* const place = std::lower_bound(first, first + m_count, id);
    if (place != first + m_count && *place == id)
        return false;
    // Once m_more holds anything it holds all the ids, so the array counts only while m_more is
    // empty. The shift runs backward so that no id is overwritten before it has moved.
    if (m_more.empty() && m_count < k_in_place) {
        std::copy_backward(place, first + m_count, first + m_count + 1);
        *place = id;
    } else {
        // The array is full whenever this copy runs, so no unused slot is taken along. The offset
        // of place from first, found in the array, serves for the vector too.
        if (m_more.empty())
            m_more.assign(m_first.begin(), m_first.end());
        m_more.insert(m_more.begin() + (place - first), id);
    }
    ++m_count;
    return true;
}

// An absent id is ignored. Ids that have moved to m_more stay there even when two or fewer are
// left; after the last one goes, inserts begin in the array again.
void FITCC_ATOM_IDS::erase(int id)
{
    int* const first = m_more.empty() ? m_first.data() : m_more.data();
    int* const place = std::lower_bound(first, first + m_count, id);
    if (place == first + m_count || *place != id)
        return;
    if (m_more.empty())
        std::copy(place + 1, first + m_count, place);
    else
        m_more.erase(m_more.begin() + (place - first));
    --m_count;
}

// With 3 and 7 in the list, 9 is appended, but 5 or a second 7 makes the tree, where the set sorts
// the one and drops the other. So the list never holds a duplicate, and size() is right in both
// forms.
void FITCC_RECEIVERS::insert(int atom_id)
{
    if (!m_is_tree && (m_appended.empty() || m_appended.back() < atom_id)) {
        m_appended.push_back(atom_id);
        return;
    }
    make_tree();
    m_tree.insert(atom_id);
}

void FITCC_RECEIVERS::erase(int atom_id)
{
    make_tree();
    m_tree.erase(atom_id);
}

const std::set<int>& FITCC_RECEIVERS::ids() const
{
    make_tree();
    return m_tree;
}

// The change goes one way: after it the list stays empty and inserts go to the tree. It is const
// because ids() needs it, and it alters the form but not the set of ids.
void FITCC_RECEIVERS::make_tree() const
{
    if (m_is_tree)
        return;
    m_tree.insert(m_appended.begin(), m_appended.end());
    m_appended = {};
    m_is_tree = true;
}

FITCC_CLOCK_REGION::FITCC_CLOCK_REGION(const FITCC_ENV* env, int id, const DDKN_CLOCK_REGION& device_region)
    : m_env(env), m_id(id), m_capacity(device_region.get_signal_capacity())
{
    const auto [min_x, min_y] = device_region.get_lower_left_corner();
    const auto [max_x, max_y] = device_region.get_upper_right_corner();
    // A capacity of zero fails here, while the corners below may coincide.
    INTERNAL_ASSERT_TEXT(m_capacity > 0, "capacity > 0");
    INTERNAL_ASSERT(0 <= min_x);
    INTERNAL_ASSERT(0 <= min_y);
    INTERNAL_ASSERT(min_x <= max_x);
    INTERNAL_ASSERT(min_y <= max_y);
    INTERNAL_ASSERT_TEXT(m_capacity >= 0, "Clock region capacity must be non-negative");
    m_bounds = FMAIN_LOCKED_CONSTRAINT(min_x, min_y, max_x, max_y);
}

// With an alias graph, nets that share a root take one slot: nets 10, 11 and 12, of which the
// first two have root 10, give 2, not 3. VCC and GND count like other nets.
int FITCC_CLOCK_REGION::get_usage() const
{
    return FITCC_CRC_ALIAS_UTIL::get_graph() ? count_of(get_unique_global_net_ids()) : count_of(m_nets);
}

// Needs an alias graph when the region has nets, so callers test get_graph() first. The roots are
// worked out again when the graph's revision has changed or forget_roots has reset the stored one.
const std::set<int>& FITCC_CLOCK_REGION::get_unique_global_net_ids() const
{
    if (m_roots_revision != FITCC_CRC_ALIAS_UTIL::get_revision()) {
        m_roots.clear();
        for (const auto& [net_id, net] : m_nets)
            m_roots.insert(FITCC_CRC_ALIAS_UTIL::get_graph()->find_root(net_id));
        m_roots_revision = FITCC_CRC_ALIAS_UTIL::get_revision();
    }
    return m_roots;
}

int FITCC_CLOCK_REGION::get_num_receiving_atoms(int net_id) const
{
    const auto net = m_nets.find(net_id);
    return net != m_nets.end() ? count_of(net->second.atom_ids) : 0;
}

// Records the claim without testing the capacity. A second input of the same atom on the same net
// changes nothing, since both collections drop duplicates.
void FITCC_CLOCK_REGION::add_input(const FITCC_GLOBAL_INPUT& input)
{
    const int atom_id = input.iterm->get_my_node()->get_id();
    const auto [net, is_new] = m_nets.try_emplace(input.net_id, NET{input.iterm->get_source(), {}});
    net->second.atom_ids.insert(atom_id);
    m_nets_of_atom.find_or_emplace(atom_id).insert(input.net_id);
    // More atoms on a known net leave the roots as they were, so only a new net makes the cache
    // stale.
    if (is_new)
        forget_roots();
}

std::vector<int> FITCC_CLOCK_REGION::remove_atom(int atom_id)
{
    std::vector<int> nets_that_left;
    FITCC_ATOM_IDS* found = m_nets_of_atom.find(atom_id);
    if (!found)
        return nets_that_left;
    // Moved out so that the atom's entry can be erased before the walk. The ids are sorted, so the
    // answer is in ascending order too.
    const FITCC_ATOM_IDS received = std::move(*found);
    m_nets_of_atom.erase(atom_id);
    for (const int net_id : received) {
        FITCC_RECEIVERS& receivers = m_nets.at(net_id).atom_ids;
        receivers.erase(atom_id);
        if (receivers.empty()) {
            // No receiver is left, so remove_net has no atom to update. It destroys the entry that
            // receivers refers to, which must not be used after this call.
            remove_net(net_id);
            nets_that_left.push_back(net_id);
        }
    }
    return nets_that_left;
}

// The extracted node keeps the net's atoms alive for the walk. An atom that loses its last net
// here keeps an empty entry until remove_atom or clear drops it.
void FITCC_CLOCK_REGION::remove_net(int net_id)
{
    const auto net = m_nets.extract(net_id);
    if (!net)
        return;
    for (const int atom_id : net.mapped().atom_ids.ids()) {
        FITCC_ATOM_IDS* received = m_nets_of_atom.find(atom_id);
        INTERNAL_ASSERT(received);
        received->erase(net_id);
    }
    forget_roots();
}

void FITCC_CLOCK_REGION::clear()
{
    m_nets.clear();
    m_nets_of_atom.clear();
    forget_roots();
}

// The first input of each signal that the region does not have yet.
std::vector<FITCC_GLOBAL_INPUT> FITCC_CLOCK_REGION::find_new_nets(std::span<const FITCC_GLOBAL_INPUT> inputs) const
{
    std::vector<FITCC_GLOBAL_INPUT> new_signals;
    // Several inputs of one new net need one slot: inputs on new nets 40, 40 and 41 give two
    // entries.
    std::set<int> seen;
    for (const FITCC_GLOBAL_INPUT& input : inputs)
        if (!m_nets.contains(input.net_id) && seen.insert(input.net_id).second)
            new_signals.push_back(input);
    return new_signals;
}

// The same for each alias tree.
std::vector<FITCC_GLOBAL_INPUT> FITCC_CLOCK_REGION::find_new_roots(std::span<const FITCC_GLOBAL_INPUT> inputs) const
{
    std::vector<FITCC_GLOBAL_INPUT> new_signals;
    // A copy, because the candidates' roots are added to it and the cache must keep only the
    // region's own. If the region has root 10, inputs with roots 10, 20 and 20 yield one entry,
    // the first with root 20.
    std::set<int> roots = get_unique_global_net_ids();
    for (const FITCC_GLOBAL_INPUT& input : inputs)
        if (roots.insert(FITCC_CRC_ALIAS_UTIL::get_graph()->find_root(input.net_id)).second)
            new_signals.push_back(input);
    return new_signals;
}

bool FITCC_CLOCK_REGION::can_accept_iterms(const FITCC_CLOCK_REGION_BIN& bin, FITCC_MSGR* msgr) const
{
    // Negative in an overfilled region: capacity 6 and usage 7 give -1, so even a bin without a
    // new signal fails the count and depends on the lock exemption below.
    const int room = m_capacity - get_usage();
    std::vector<FITCC_GLOBAL_INPUT> new_signals = find_new_nets(bin.global_inputs);
    // Taken before aliases are merged, so it means no new net, not merely no new root.
    const bool brings_no_signal = new_signals.empty();
    // Merging by root can only shorten the list, so it is skipped when the plain count already
    // fits.
    if (count_of(new_signals) > room && FITCC_CRC_ALIAS_UTIL::get_graph())
        new_signals = find_new_roots(new_signals);
    if (count_of(new_signals) <= room)
        return true;

    // An earlier compile has shown that what it left here can be routed, whatever the count says.
    if (is_locked_by_zic() &&
        (brings_no_signal || std::ranges::all_of(bin.atom_ids, [&](int atom_id) { return has_zic_lock(atom_id); })))
        return true;

    if (msgr)
        explain_refusal(new_signals, *msgr);
    return false;
}

bool FITCC_CLOCK_REGION::has_zic_lock(int atom_id) const
{
    const FMAIN_LOCATION_CONSTRAINT& constraint = m_env->get_design()->get_atom_location_constraint(atom_id);
    return constraint.has_constraint() && constraint.get_source().is_source(CONSTRAINT_SOURCE_PREVIOUS_FIT);
}

bool FITCC_CLOCK_REGION::is_locked_by_zic() const
{
    // all_of is true for an empty range, so without this test a region with no nets would count as
    // locked.
    if (!s_zic_aware || m_nets.empty())
        return false;
    const auto is_fixed = [&](int atom_id) {
        const CDB_ATOM_NODE* atom = m_env->get_design()->get_cdb_atom_node(atom_id);
        // An atom that the design does not return counts as not fixed, and one such atom is enough
        // to end the exemption.
        return atom && (atom->is_placed() || has_zic_lock(atom_id));
    };
    return std::ranges::all_of(m_nets,
                               [&](auto& net) { return std::ranges::all_of(net.second.atom_ids.ids(), is_fixed); });
}

void FITCC_CLOCK_REGION::explain_refusal(std::span<const FITCC_GLOBAL_INPUT> new_signals, FITCC_MSGR& msgr) const
{
    // Only the last collector is remembered, so turning to another one and back gives the full
    // text again.
    if (m_described_to == msgr.get_serial_number()) {
        msgr.add_msg(IFITCC_CLOCK_REGION_CANT_ADD_THIS_MANY_SIGNALS_AVOIDING_REPETITION());
        DEBUG_PRINTF("already gave description to messenger %p!", &msgr);
        return;
    }

    // Built in local collectors, so that combine_msgs works on these messages alone and not on
    // what msgr already holds.
    FITCC_MSGR explanation(m_env);
    for (const FITCC_GLOBAL_INPUT& input : new_signals)
        explanation.add_msg(IFITCC_CLOCK_REGION_CANT_ADD_SIGNAL(get_net_name(input.net_id, input.iterm->get_source())));

    FITCC_MSGR description(m_env);
    describe_usage(&description);
    description.combine_msgs(IFITCC_CLOCK_REGION_HAS_GLOBAL_SIGNALS(
        m_bounds.get_xmin(), m_bounds.get_ymin(), m_bounds.get_xmax(), m_bounds.get_ymax(), get_usage(), m_capacity));
    explanation.splice(&description);

    explanation.combine_msgs(
        IFITCC_CLOCK_REGION_CANT_ADD_THIS_MANY_SIGNALS(count_of(new_signals), get_usage(), m_capacity));
    msgr.splice(&explanation);
    m_described_to = msgr.get_serial_number();
}

void FITCC_CLOCK_REGION::describe_usage(FITCC_MSGR* msgr_ptr) const
{
    INTERNAL_ASSERT(msgr_ptr != 0);
    if (m_nets.empty())
        msgr_ptr->add_msg(IFITCC_CLOCK_REGION_IS_UNOCCUPIED(m_bounds.get_xmin(), m_bounds.get_ymin(),
                                                            m_bounds.get_xmax(), m_bounds.get_ymax(), m_capacity));
    // Sorts the nets by name; the id in the pair keeps two nets of equal name apart, the lower id
    // first.
    std::set<std::pair<std::string, int>> nets_by_name;
    for (const auto& [net_id, net] : m_nets)
        nets_by_name.emplace(get_net_name(net_id, net.oterm), net_id);
    for (const auto& [name, net_id] : nets_by_name)
        describe_net(net_id, name, *msgr_ptr);
}

void FITCC_CLOCK_REGION::describe_net(int net_id, const std::string& name, FITCC_MSGR& msgr) const
{
    const std::set<int>& atom_ids = m_nets.at(net_id).atom_ids.ids();
    const int xmin = m_bounds.get_xmin(), ymin = m_bounds.get_ymin();
    const int xmax = m_bounds.get_xmax(), ymax = m_bounds.get_ymax();

    FITCC_CRC_ALIAS_UTIL* aliases = FITCC_CRC_ALIAS_UTIL::get_graph();
    // Without a graph a net is its own root, so the branch that uses aliases is never reached with
    // a null pointer.
    const int root = aliases ? aliases->find_root(net_id) : net_id;
    MSG_PTR heading =
        root == net_id ? IFITCC_CLOCK_REGION_OCCUPIED_WITH_THIS_SIGNAL(name, count_of(atom_ids), xmin, ymin, xmax, ymax)
                       : IFITCC_CLOCK_REGION_OCCUPIED_WITH_THIS_ALIAS_SIGNAL(
                             name, aliases->get_alias_name(root), count_of(atom_ids), xmin, ymin, xmax, ymax);
    FITCC_MSGR receivers(m_env);
    for (const int atom_id : atom_ids) {
        const CDB_ATOM_NODE* atom = m_env->get_design()->get_cdb_atom_node(atom_id);
        receivers.add_msg(IFITCC_CLOCK_REGION_OCCUPIED_WITH_THIS_SIGNAL_TO_THIS_ATOM(name, atom->get_string_hpath(),
                                                                                     xmin, ymin, xmax, ymax),
                          atom);
        // The heading still takes in locations during the loop, so it can be moved away only after
        // the last atom.
        receivers.add_atom_location_to_msg(heading.get(), atom);
    }
    receivers.combine_msgs(std::move(heading));
    msgr.splice(&receivers);
}

void FITCC_CLOCK_REGION::dump(int level, std::ostream& file) const
{
    // An empty region that is skipped here gets no row in file either.
    if (m_nets.empty() && level < DUMP_ALL_REGIONS)
        return;
    const int xmin = m_bounds.get_xmin(), ymin = m_bounds.get_ymin();
    const int xmax = m_bounds.get_xmax(), ymax = m_bounds.get_ymax();

    DEBUG_PRINTF("      Region id %d is (%2d,%2d,%2d,%2d) and gets %d global nets (%d unique)", m_id, xmin, ymin, xmax,
                 ymax, count_of(m_nets), get_usage());
    for (int net_number = 0; const auto& [net_id, net] : m_nets) {
        DEBUG_PRINTF("        %2d) net id %d goes to %d atoms", net_number++, net_id, count_of(net.atom_ids));
        if (level >= DUMP_ATOMS)
            for (int atom_number = 0; const int atom_id : net.atom_ids.ids())
                DEBUG_PRINTF("             %d) atom id %d", atom_number++, atom_id);
    }

    DEBUG_PRINTF("      ...Region id %d is (%2d,%2d,%2d,%2d) and gets %d oterms (%d unique)", m_id, xmin, ymin, xmax,
                 ymax, count_of(m_nets), get_usage());
    // One row holds the id, the corners and the usage, for instance 3,0,0,40,30,5 for a region
    // with five signals.
    file << fmt::format("{},{},{},{},{},{}\n", m_id, xmin, ymin, xmax, ymax, get_usage());
    dump_drivers();
}

// Numbers follow the net ids from 0, so they match those in dump's list of nets. GND and VCC are
// tested first because their oterm is null.
void FITCC_CLOCK_REGION::dump_drivers() const
{
    for (int number = 0; const auto& [net_id, net] : m_nets) {
        if (net_id == FITCC_GND_NET_ID) {
            DEBUG_PRINTF("           %d) net id %d is GND", number, net_id);
        } else if (net_id == FITCC_VCC_NET_ID) {
            DEBUG_PRINTF("           %d) net id %d is VCC", number, net_id);
        } else {
            const int atom_id = net.oterm->get_my_node()->get_id();
            const DB_OUTPUT_PORT_TYPE port = net.oterm->get_port_type();
            const std::uint16_t index = net.oterm->get_literal_index();
            DEBUG_PRINTF("           %d) net id %d oterm (%d,%d,%d) %s", number, net_id, atom_id, port, index,
                         m_env->get_design()->get_oterm_name(atom_id, port, index).c_str());
        }
        ++number;
    }
}
