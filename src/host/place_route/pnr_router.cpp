// Decides how each connection travels, has the general ones searched, and writes all down as a routing netlist.
#include "host/place_route/pnr_router.h"

#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_kept_routes.h"
#include "host/place_route/pnr_ram_pins.h"
#include "host/place_route/pnr_search.h"
#include "platform/base/fetch_ahead.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_fanout_batch.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <numeric>
#include <optional>
#include <ranges>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

using GIDS = std::vector<DEV_GLOBAL_ID>;

// A design has a connection for nearly every input, and a recompile keeps the route of nearly every one, so a
// connection holds little more than its route's elements: a kept route's where the kept routes hold them, and those
// that the plan gives a connection that keeps none where the router keeps them (ROUTER::m_planned_elements).
struct CONNECTION {
    CDB_ATOM_ITERM* input;
    std::span<const DEV_GLOBAL_ID> route = {}; // in order; connections of one net share those that they have in common
    int target = PNR_NONE;                     // of the general route, which then leads up to its elements
    // Where the router keeps the elements of which the one that the general route's line enters ends the route
    // (ROUTER::m_selects); PNR_NONE for none.
    int selects = PNR_NONE;
    bool keeps_route = false;
};

// The elements that the plan gives the connections that keep no route, list after list in blocks that never move, so
// that each connection's route points into them. A recompile plans tens of thousands of short lists, such as the clock
// paths of the registers that changed, and a list held in a vector of its own took a call to the heap, and another to
// give it back.
class PLANNED_ELEMENTS {
public:
    std::span<const DEV_GLOBAL_ID> keep(std::span<const DEV_GLOBAL_ID> elements)
    {
        if (elements.empty())
            return {};
        if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < elements.size())
            m_blocks.emplace_back().reserve(std::max(k_block_room, elements.size()));
        std::vector<DEV_GLOBAL_ID>& block = m_blocks.back();
        const std::size_t first = block.size();
        block.insert(block.end(), elements.begin(), elements.end());
        return std::span<const DEV_GLOBAL_ID>(block).subspan(first);
    }

private:
    static constexpr std::size_t k_block_room = 4'096;
    // Each grows only within the room that it was given, and a block's elements stay where they are as more blocks
    // come.
    std::vector<std::vector<DEV_GLOBAL_ID>> m_blocks;
};

// A global signal's way into a cell: its global line, the region line that it holds there, and the cell's clock line.
using CLOCK_PATH = std::array<DEV_GLOBAL_ID, 3>;

// What a signal's site drives that its connections' routes may start from, free of other signals' kept routes.
struct SOURCE_LINES {
    GIDS buffers; // from which the search starts
    GIDS local_lines;
    GIDS global_lines;
};

// Its connections lie in the router's store of all signals' connections, one signal's after another's, rather than in
// a list of each signal's own: a design has a signal for nearly every atom.
struct SIGNAL {
    CDB_ATOM_OTERM* output;
    std::size_t first_connection = 0;
    std::size_t connection_count = 0;
    int net = PNR_NONE;
    // Of the outputs of its atom before it, those whose first fan-out is no dedicated connection: the local line of the
    // block that it may take. Counted only for a signal with a connection that keeps no route, the only one whose plan
    // asks for it.
    int number_on_atom = 0;
    // Whether every connection keeps a route, as nearly every signal of a recompile does.
    bool keeps_every_route = true;
};

// What writing a signal reads lies far apart in a large design: for each connection the device's node of each element
// of its route, and the input, its atom, and the atom's node in the routing with its lists of terminals, where the
// input's terminal is looked for. Each stage is asked for a few signals before the signal is written, once what it is
// found from has come with the stage before.
enum class WRITE_FETCH { ELEMENTS_AND_INPUTS, ATOMS, ROUTING_TERMS };
struct WRITE_FETCH_STAGE {
    WRITE_FETCH stage;
    std::size_t signals_ahead;
};
constexpr WRITE_FETCH_STAGE k_write_fetch_stages[] = {
    {WRITE_FETCH::ELEMENTS_AND_INPUTS, 8},
    {WRITE_FETCH::ATOMS, 4},
    {WRITE_FETCH::ROUTING_TERMS, 2},
};

// The end of a route, and the delay up to there.
struct TAP {
    CDB_RE_OBJECT* source;
    int delay;
};

// The taps of the elements that a net's connections share, by element, in an open table that keeps its room from net
// to net and forgets only the entries that the last net made: a recompile writes the kept routes of every net, and a
// tree of entries taken one by one for each element cost more than writing the element. Each net starts in the
// table's first few slots and takes more only as its entries grow: a clock net makes the room large, and the small nets
// after it, nearly all of a design, would otherwise look for their elements all over that room, each look a trip to
// the memory.
class SHARED_TAPS {
public:
    void clear()
    {
        for (const std::size_t slot : m_used)
            m_slots[slot].gid = DEV_ILLEGAL_GLOBAL_ID;
        m_used.clear();
        m_in_use = std::min(m_in_use, k_smallest_table);
    }
    // The element's tap; one that it has not yet is the one that `make` answers, which it then keeps. The element is
    // looked for once, where its tap goes if it has none.
    template <typename MAKE>
    TAP tap_of(DEV_GLOBAL_ID gid, const MAKE& make)
    {
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        if ((m_used.size() + 1) * k_room_per_entry > m_in_use)
            grow();
        const std::size_t place = slot_of(gid);
        SLOT& slot = m_slots[place];
        if (slot.gid != gid) {
            slot = {gid, make()};
            m_used.push_back(place);
        }
        return slot.tap;
    }
    // An element that has a tap keeps it.
    void emplace(DEV_GLOBAL_ID gid, TAP tap)
    {
        tap_of(gid, [tap] { return tap; });
    }

private:
    static constexpr std::size_t k_room_per_entry = 2; // so that a search seldom passes more than one slot
    static constexpr std::size_t k_smallest_table = 64;
    static constexpr std::uint32_t k_spread = 0x9E3779B1U; // spreads the dense ids of neighbouring elements

    struct SLOT {
        DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
        TAP tap = {};
    };

    // The element's slot among those in use, or the empty one where its search ends.
    std::size_t slot_of(DEV_GLOBAL_ID gid) const
    {
        const std::size_t mask = m_in_use - 1;
        std::size_t place = (static_cast<std::size_t>(gid) * k_spread) & mask;
        while (m_slots[place].gid != gid && m_slots[place].gid != DEV_ILLEGAL_GLOBAL_ID)
            place = (place + 1) & mask;
        return place;
    }
    // Every slot without an entry is empty, those beyond the ones in use too, so twice the slots hold the entries
    // again once they have left their own.
    void grow()
    {
        std::vector<SLOT> entries;
        entries.reserve(m_used.size());
        for (const std::size_t slot : m_used) {
            entries.push_back(m_slots[slot]);
            m_slots[slot].gid = DEV_ILLEGAL_GLOBAL_ID;
        }
        m_in_use = std::max(k_smallest_table, m_in_use * 2);
        if (m_slots.size() < m_in_use)
            m_slots.resize(m_in_use);
        m_used.clear();
        for (const SLOT& entry : entries) {
            const std::size_t place = slot_of(entry.gid);
            m_slots[place] = entry;
            m_used.push_back(place);
        }
    }

    std::vector<SLOT> m_slots; // a power of two of them, once there is an entry
    std::size_t m_in_use = 0;  // the first of them, a power of two, that the entries of this net lie in
    std::vector<std::size_t> m_used;
};

class ROUTER {
public:
    ROUTER(const DEV_DEVICE& device, CDB_RE_NETLIST& routing, const PNR_ROUTING_RULES& rules)
        : m_device(device), m_die(*device.get_die_info()->get_ddkn_die_info()), m_graph(*m_die.get_route_info()),
          m_routing(routing), m_rules(rules)
    {}

    PNR_ROUTING route(CDB_ATOM_NETLIST& netlist, const PNR_PROGRESS& report_progress);

private:
    using CELL = std::pair<int, int>;
    // The clock lines of each cell, each with its region line, in the order of the region lines: a cell's lines lie
    // side by side in one table, found by the cell's place in the rectangle of cells that have any.
    struct CLOCK_LINES {
        GEN_RECT cells;
        std::vector<std::size_t> first_of_cell; // and the end of the last
        std::vector<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>> lines;

        std::span<const std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>> of(CELL cell) const;
        std::size_t place_of(CELL cell) const
        {
            return static_cast<std::size_t>(cell.first - cells.x) * cells.height +
                   static_cast<std::size_t>(cell.second - cells.y);
        }
    };

    CELL cell_of(DEV_GLOBAL_ID gid) const
    {
        return {m_graph.get_route_element(gid)->get_x(), m_graph.get_route_element(gid)->get_y()};
    }
    std::string keep_routes(const CDB_ATOM_NETLIST& netlist);
    void find_connections(const CDB_ATOM_NETLIST& netlist);
    void take_connections(CDB_FANOUT_BATCH& batch, std::span<CDB_ATOM_OTERM* const> outputs);
    // The number on its atom of the output whose connections are being taken.
    int count_outputs_before();
    std::string plan(SIGNAL& signal);
    SOURCE_LINES find_source_lines(const CDB_ATOM_OTERM* output, DEV_GLOBAL_ID site) const;
    // The area that all of the output's routing must lie within; nullopt when it is not confined.
    std::optional<GEN_RECT> confinement_of(const CDB_ATOM_OTERM* output) const;
    std::string check_confinement(const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID> elements,
                                  const GEN_RECT& area) const;
    bool is_taken_by_other(DEV_GLOBAL_ID gid, const CDB_ATOM_OTERM* output) const;
    GIDS free_for(const CDB_ATOM_OTERM* output, GIDS gids) const;
    PNR_RESERVATIONS reserve_kept_wires() const;
    void fix_kept_hops(const SIGNAL& signal, PNR_NET& net) const;
    bool has_fixed_connections(DEV_GLOBAL_ID gid) const;
    template <typename IS_OPEN>
    GIDS search_fixed_route(DEV_GLOBAL_ID source, const CDB_ATOM_ITERM* input, const IS_OPEN& is_open) const;
    GIDS find_fixed_route(DEV_GLOBAL_ID source, const CDB_ATOM_ITERM* input);
    std::string explain_missing_fixed_route(DEV_GLOBAL_ID source, const CDB_ATOM_ITERM* input) const;
    // None when every line of the cell's region is another signal's.
    std::optional<CLOCK_PATH> find_clock_path(const CDB_ATOM_OTERM* output, DEV_GLOBAL_ID global_line, CELL cell);
    const CLOCK_LINES& clock_lines();
    using REGION_LINE_OWNERS = std::map<DEV_GLOBAL_ID, const CDB_ATOM_OTERM*>;
    REGION_LINE_OWNERS& region_line_owners();
    std::optional<DEV_GLOBAL_ID> find_control_line(const CDB_ATOM_ITERM* input) const;
    void take_selects(const SIGNAL& signal);
    GIDS choose_buffers(const CDB_ATOM_OTERM* output, GIDS buffers) const;
    std::string check_input_lines() const;
    std::string explain(const PNR_SEARCH_FAILURE& failure) const;
    std::string region_name_of(const CDB_ATOM_OTERM* output) const;
    void write(const SIGNAL& signal);
    // Asks the memory for what writing the signals a few after this one will read (k_write_fetch_stages).
    void fetch_ahead_of_writing(std::size_t signal) const;
    void fetch_for_writing(const CONNECTION& connection, WRITE_FETCH stage) const;
    TAP extend(TAP tap, DEV_GLOBAL_ID gid);
    // What the routing netlist takes of each kind of element, read from the kind's description once: the routing of a
    // whole design has millions of elements and few kinds.
    struct KIND_FACTS {
        CDB_RE_TYPE type;
        int delay;
    };
    const KIND_FACTS& facts_of(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element);

    const DEV_DEVICE& m_device;
    const DDKN_DIE_INFO& m_die;
    const DDKN_ROUTE_INFO& m_graph;
    CDB_RE_NETLIST& m_routing;
    const PNR_ROUTING_RULES& m_rules;
    PNR_KEPT_ROUTES m_kept;
    std::vector<SIGNAL> m_signals;
    std::vector<CONNECTION> m_connections; // of the signals, in their order
    // The elements that the plan gives the connections that keep no route, each list where a connection's route
    // points, and the selects that some of them end at.
    PLANNED_ELEMENTS m_planned_elements;
    std::vector<std::span<const DEV_GLOBAL_ID>> m_selects;
    void plan_route(CONNECTION& connection, std::span<const DEV_GLOBAL_ID> elements)
    {
        connection.route = m_planned_elements.keep(elements);
    }
    std::span<CONNECTION> connections_of(const SIGNAL& signal)
    {
        return std::span(m_connections).subspan(signal.first_connection, signal.connection_count);
    }
    std::span<const CONNECTION> connections_of(const SIGNAL& signal) const
    {
        return std::span(m_connections).subspan(signal.first_connection, signal.connection_count);
    }
    std::vector<PNR_NET> m_nets;
    // Found when a connection first needs a clock line: the global signals of a recompile mostly keep their routes.
    std::optional<CLOCK_LINES> m_clock_lines;
    // Found from the kept routes when a connection first needs a region line, as the clock lines are.
    std::optional<REGION_LINE_OWNERS> m_owner_of_region_line;
    std::unordered_map<DEV_GLOBAL_ID, const CDB_ATOM_OTERM*> m_owner_of_fixed_line; // of the fixed routes so far
    SHARED_TAPS m_shared;                                                           // of the signal that is written
    std::vector<std::optional<KIND_FACTS>> m_kind_facts;                            // by kind, once asked
    // As the connections are found: those of the output at hand, in room kept from the one before; and of the outputs
    // of its atom before it, the number of those counted (SIGNAL::number_on_atom), and those still to count, which a
    // recompile mostly never asks about, as nearly every connection keeps its route.
    std::vector<PNR_FOUND_CONNECTION> m_found;
    int m_number_on_atom = 0;
    std::vector<const CDB_ATOM_OTERM*> m_outputs_to_count;
};

std::string cannot_connect(const CDB_ATOM_ITERM* input, std::string_view reason)
{
    return fmt::format("port {} of node \"{}\" can't be connected to port {} of node \"{}\": {}",
                       input->get_source()->get_wysiwyg_port_name(), pnr_name_of(input->get_source_node()),
                       input->get_wysiwyg_port_name(), pnr_name_of(input->get_my_node()), reason);
}

PNR_ROUTING ROUTER::route(CDB_ATOM_NETLIST& netlist, const PNR_PROGRESS& report_progress)
{
    m_routing.clear_all_data();
    m_routing.set_associated_atom_netlist(&netlist);
    if (std::string failure = keep_routes(netlist); !failure.empty())
        return {std::move(failure)};
    if (m_rules.on_constraints_read)
        m_rules.on_constraints_read(m_kept.inputs);
    find_connections(netlist);
    for (SIGNAL& signal : m_signals)
        if (std::string failure = plan(signal); !failure.empty())
            return {std::move(failure)};
    if (std::string failure = check_input_lines(); !failure.empty())
        return {std::move(failure)};
    if (const std::optional<PNR_SEARCH_FAILURE> failure =
            pnr_search_routes(m_die, m_nets, reserve_kept_wires(), report_progress))
        return {explain(*failure), std::move(m_kept.warnings)};

    for (const SIGNAL& signal : m_signals)
        take_selects(signal);

    for (CDB_ATOM_NODE* atom : netlist.nodes()) {
        const DEV_ELEMENT_DESC& site = *m_die.get_element_desc(atom->get_location_index());
        m_routing.get_or_create_atom_node(
            atom, static_cast<CDB_RE_TYPE>(site.get_int_data_or(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, CDB_RE_ATOM_ENUM)));
    }
    for (std::size_t at = 0; at < m_signals.size(); ++at) {
        fetch_ahead_of_writing(at);
        write(m_signals[at]);
    }
    return {{}, std::move(m_kept.warnings), std::move(m_kept.inputs)};
}

std::string ROUTER::keep_routes(const CDB_ATOM_NETLIST& netlist)
{
    if (!m_rules.constraints)
        return {};
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Follow kept routes");
    m_kept = pnr_keep_routes(m_device, netlist, *m_rules.constraints);
    return m_kept.failure;
}

// Every output's signal and its connections, in the netlist's order, each connection with its kept route where it has
// one. The fan-outs of an output are a chain that lies all over the netlist, and each input's atom and entry among the
// constrained inputs lie far apart as well: the chains are walked a batch of outputs at a time and the inputs looked up
// once, here, for the plan and for those told of the connections both, and what the plan asks of an output's first
// fan-out is asked while the fan-out is at hand.
void ROUTER::find_connections(const CDB_ATOM_NETLIST& netlist)
{
    std::size_t outputs = 0, connections = 0;
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            ++outputs;
            connections += static_cast<std::size_t>(output->get_number_of_fanout());
        }
    m_signals.reserve(outputs);
    m_connections.reserve(connections);
    CDB_FANOUT_BATCH batch;
    std::vector<CDB_ATOM_OTERM*> batched; // the outputs of the batch, in its order
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        for (CDB_ATOM_OTERM* output : atom->oterms()) {
            batched.push_back(output);
            if (batch.add(*output)) {
                take_connections(batch, batched);
                batched.clear();
            }
        }
    take_connections(batch, batched);
}

// The outputs of a batch in turn, their fan-outs gathered; an atom's outputs may begin in one batch and end in the
// next.
void ROUTER::take_connections(CDB_FANOUT_BATCH& batch, std::span<CDB_ATOM_OTERM* const> outputs)
{
    const std::span<CDB_ATOM_ITERM* const> inputs = batch.gather();
    std::size_t first = 0;
    for (std::size_t place = 0; place < outputs.size(); ++place) {
        CDB_ATOM_OTERM* output = outputs[place];
        const CDB_ATOM_NODE* atom = output->get_my_node();
        if (m_signals.empty() || m_signals.back().output->get_my_node() != atom) {
            m_number_on_atom = 0;
            m_outputs_to_count.clear();
        }
        SIGNAL& signal = m_signals.emplace_back(SIGNAL{output, m_connections.size()});
        const std::size_t end = batch.ends()[place];
        m_found.clear();
        for (CDB_ATOM_ITERM* input : inputs.subspan(first, end - first)) {
            const PNR_CONSTRAINED_INPUTS::FOUND constraint = m_kept.inputs.look_up(input);
            CONNECTION& connection = m_connections.emplace_back(CONNECTION{input});
            if (constraint.state == PNR_CONSTRAINED_INPUTS::STATE::KEPT) {
                connection = {.input = input, .route = constraint.path, .keeps_route = true};
            } else {
                signal.keeps_every_route = false;
            }
            m_found.push_back({input->get_my_node()->get_id(), constraint.state});
        }
        first = end;
        signal.connection_count = m_found.size();
        if (!signal.keeps_every_route)
            signal.number_on_atom = count_outputs_before();
        if (!m_found.empty() && m_rules.on_net_found)
            m_rules.on_net_found(atom->get_id(), m_found);
        if (output->has_fanout())
            m_outputs_to_count.push_back(output);
    }
    batch.clear();
}

// The outputs still to count were found in this batch or the one before, so their first fan-outs are mostly at hand.
int ROUTER::count_outputs_before()
{
    for (const CDB_ATOM_OTERM* output : m_outputs_to_count)
        m_number_on_atom += !pnr_is_dedicated(output->get_first_fanout());
    m_outputs_to_count.clear();
    return m_number_on_atom;
}

bool ROUTER::is_taken_by_other(DEV_GLOBAL_ID gid, const CDB_ATOM_OTERM* output) const
{
    const CDB_ATOM_OTERM* owner = m_kept.owners.empty() ? nullptr : m_kept.owner_of(gid);
    return owner && owner != output;
}

GIDS ROUTER::free_for(const CDB_ATOM_OTERM* output, GIDS gids) const
{
    std::erase_if(gids, [&](DEV_GLOBAL_ID gid) { return is_taken_by_other(gid, output); });
    return gids;
}

// Kept wires are open to the search only for their own net, and those of a signal that the search does not route to
// none.
PNR_RESERVATIONS ROUTER::reserve_kept_wires() const
{
    if (m_kept.inputs.empty())
        return {};
    std::unordered_map<const CDB_ATOM_OTERM*, int> net_of;
    for (const SIGNAL& signal : m_signals)
        if (signal.net != PNR_NONE)
            net_of.emplace(signal.output, signal.net);
    PNR_RESERVATIONS reservations{m_kept.owners, std::vector<int>(m_kept.owner_outputs.size(), PNR_ANY_NET)};
    reservations.net_of_owner.front() = PNR_NONE;
    for (std::size_t owner = 1; owner < m_kept.owner_outputs.size(); ++owner)
        if (const auto net = net_of.find(m_kept.owner_outputs[owner]); net != net_of.end())
            reservations.net_of_owner[owner] = net->second;
    return reservations;
}

std::optional<GEN_RECT> ROUTER::confinement_of(const CDB_ATOM_OTERM* output) const
{
    const auto region_of = [this](const CDB_ATOM_NODE* atom) { return m_rules.confining_region.at(atom->get_id()); };
    const int region = region_of(output->get_my_node());
    if (region == PNR_NONE || region >= std::ssize(m_rules.confining_areas) || !m_rules.confining_areas[region])
        return std::nullopt;
    for (const CDB_ATOM_ITERM* input : output->fanouts())
        if (region_of(input->get_my_node()) != region)
            return std::nullopt; // the net crosses the region's edge
    return m_rules.confining_areas[region];
}

std::string ROUTER::region_name_of(const CDB_ATOM_OTERM* output) const
{
    return m_rules.region_names.at(m_rules.confining_region.at(output->get_my_node()->get_id()));
}

std::string ROUTER::check_confinement(const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID> elements,
                                      const GEN_RECT& area) const
{
    for (const DEV_GLOBAL_ID gid : elements) {
        const DDKN_ROUTE_ELEMENT& element = *m_graph.get_route_element(gid);
        if (!area.contains(element.get_x(), element.get_y()))
            return fmt::format("the net of node \"{}\" must stay within placement region \"{}\", but its route to "
                               "node \"{}\" takes {}",
                               pnr_name_of(input->get_source_node()), region_name_of(input->get_source()),
                               pnr_name_of(input->get_my_node()), m_die.get_location_name(gid));
    }
    return {};
}

SOURCE_LINES ROUTER::find_source_lines(const CDB_ATOM_OTERM* output, DEV_GLOBAL_ID site) const
{
    SOURCE_LINES lines;
    const bool has_fixed_lines = has_fixed_connections(site);
    for (const DEV_GLOBAL_ID gid : m_die.get_fanouts(site)) {
        const DEV_ELEMENT_ENUM element = m_die.get_element_enum(gid);
        if (has_fixed_lines && m_graph.get_edge_graph_type(site, gid) == DDKN_GRAPH_TYPE::FCD)
            continue; // where no general route can start
        if (m_die.is_router_id(gid))
            (element == DEV_ELEMENT_LOCAL_LINE ? lines.local_lines
             : pnr_is_global_line(element)     ? lines.global_lines
                                               : lines.buffers)
                .push_back(gid);
    }
    lines.local_lines = free_for(output, std::move(lines.local_lines));
    lines.buffers = free_for(output, choose_buffers(output, std::move(lines.buffers)));
    return lines;
}

// A connection that keeps its route needs nothing of what the site drives, so the lines are found for the first
// connection that does not: a recompile's kept signals never look at them.
std::string ROUTER::plan(SIGNAL& signal)
{
    const int number_on_atom = signal.number_on_atom;
    const DEV_GLOBAL_ID site = signal.output->get_my_node()->get_location_index();
    std::optional<SOURCE_LINES> found_lines;
    const auto lines = [&]() -> const SOURCE_LINES& {
        if (!found_lines)
            found_lines = find_source_lines(signal.output, site);
        return *found_lines;
    };
    const std::optional<GEN_RECT> confinement = confinement_of(signal.output);
    // The kept routes of a signal that is not confined ask nothing more.
    if (signal.keeps_every_route && !confinement)
        return {};
    PNR_NET net{{}, {}, {}, confinement.value_or(PNR_ANYWHERE)};
    std::map<CELL, int> targets;
    for (CONNECTION& connection : connections_of(signal)) {
        CDB_ATOM_ITERM* input = connection.input;
        if (connection.keeps_route) {
            if (confinement && !pnr_is_global(input))
                if (std::string failure = check_confinement(input, connection.route, *confinement); !failure.empty())
                    return failure;
            continue;
        }
        const DEV_GLOBAL_ID sink = input->get_my_node()->get_location_index();
        const CELL cell = pnr_line_cell_of(m_die, sink);
        const std::span<const DEV_GLOBAL_ID> selects = pnr_input_selects(m_graph, input);
        if (GIDS fixed = find_fixed_route(site, input); !fixed.empty()) {
            plan_route(connection, fixed);
        } else if (m_die.get_place_info()->is_fixed_input(sink, input->get_port_type())) {
            return explain_missing_fixed_route(site, input);
        } else if (pnr_is_dedicated(input)) {
            if (m_graph.find_fanout_edge(site, sink) < 0)
                return cannot_connect(input,
                                      "it needs a dedicated wire, and the device has none between their locations");
        } else if (pnr_is_global(input) && !lines().global_lines.empty()) {
            const std::optional<CLOCK_PATH> path = find_clock_path(signal.output, lines().global_lines.front(), cell);
            if (!path)
                return cannot_connect(input, "its clock region has no line left for another global signal");
            plan_route(connection, *path);
        } else if (selects.empty() && cell == cell_of(site) && number_on_atom < std::ssize(lines().local_lines)) {
            plan_route(connection, std::span(lines().local_lines).subspan(number_on_atom, 1));
        } else if (lines().buffers.empty()) {
            return cannot_connect(input, "the block has no output for it");
        } else {
            const auto [target, is_new] = targets.try_emplace(cell, std::ssize(targets));
            if (is_new)
                net.targets.push_back({cell.first, cell.second});
            connection.target = target->second;
            if (const std::optional<DEV_GLOBAL_ID> line = find_control_line(input))
                plan_route(connection, std::span(&*line, 1));
            if (!selects.empty()) {
                connection.selects = static_cast<int>(m_selects.size());
                m_selects.push_back(selects);
            }
        }
    }
    if (!net.targets.empty()) {
        net.buffers = lines().buffers;
        signal.net = static_cast<int>(m_nets.size());
        fix_kept_hops(signal, net);
        m_nets.push_back(std::move(net));
    }
    return {};
}

// The search extends the kept routes of a net that also has destinations of its own to reach.
void ROUTER::fix_kept_hops(const SIGNAL& signal, PNR_NET& net) const
{
    std::map<DEV_GLOBAL_ID, int> hop_of;
    for (const CONNECTION& connection : connections_of(signal)) {
        if (!connection.keeps_route)
            continue;
        int driver = PNR_NONE;
        for (const DEV_GLOBAL_ID gid : connection.route) {
            const auto [known, is_new] = hop_of.try_emplace(gid, static_cast<int>(net.route.size()));
            if (is_new)
                net.route.push_back({gid, driver});
            driver = known->second;
        }
    }
    net.fixed_hops = static_cast<int>(net.route.size());
}

bool ROUTER::has_fixed_connections(DEV_GLOBAL_ID gid) const
{
    return m_graph.get_node_id(DDKN_GRAPH_TYPE::FCD, gid) >= 0;
}

// The elements that drive a site by fixed connections are its inputs, numbered by ascending global id. A route into one
// of them follows fixed connections back from it to the source's site; the shortest is taken, and none when there is
// none, so that the general routing serves the input instead. A line that the fixed route of another signal takes, or
// the kept route of another signal, such as one of a preserved partition, is not open to it: two clocks on one line of
// a bundle would drive that line both. Only the ports that the device names for the site's fixed inputs take them: an
// output counter's clock line reaches every PLL's feedback line of its block, and a select's IQ clock line over the
// lines of the fractional PLLs, so that the counter's clock into a select's clock input, or into a PLL's reference
// clock, would otherwise take those lines, which belong to another input of the site. Where the site's fixed inputs
// alone serve the port, as an LC PLL's reference, the general routing does not serve it either.
GIDS ROUTER::find_fixed_route(DEV_GLOBAL_ID source, const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_OTERM* output = input->get_source();
    const auto is_free = [&](DEV_GLOBAL_ID gid) {
        const auto owner = m_owner_of_fixed_line.find(gid);
        return (owner == m_owner_of_fixed_line.end() || owner->second == output) && !is_taken_by_other(gid, output);
    };
    GIDS route = search_fixed_route(source, input, is_free);
    for (const DEV_GLOBAL_ID hop : route)
        m_owner_of_fixed_line.emplace(hop, output);
    return route;
}

// The shortest fixed route into the input from the source's site over the lines that `is_open` lets it take, from the
// input's end; none when there is none.
template <typename IS_OPEN>
GIDS ROUTER::search_fixed_route(DEV_GLOBAL_ID source, const CDB_ATOM_ITERM* input, const IS_OPEN& is_open) const
{
    const DEV_GLOBAL_ID sink = input->get_my_node()->get_location_index();
    if (!m_die.get_place_info()->takes_fixed_input(sink, input->get_port_type()) || !has_fixed_connections(sink) ||
        !has_fixed_connections(source))
        return {};
    const auto is_fixed = [&](DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) {
        return m_graph.get_edge_graph_type(from, to) == DDKN_GRAPH_TYPE::FCD;
    };
    GIDS inputs;
    std::ranges::copy_if(m_graph.get_fanins(sink), std::back_inserter(inputs),
                         [&](DEV_GLOBAL_ID fanin) { return is_fixed(fanin, sink); });
    // Among the ports that take them, the input's number alone picks the fixed input: in every site that the devices
    // describe, the fixed inputs all serve one port of the atom, whose bits they are in order, or the two IQ clocks of
    // a select, which both take its one line.
    const std::size_t number = input->get_literal_index();
    if (number >= inputs.size() || !is_open(inputs[number]))
        return {};

    std::map<DEV_GLOBAL_ID, DEV_GLOBAL_ID> towards_sink{{inputs[number], sink}};
    std::deque<DEV_GLOBAL_ID> frontier{inputs[number]};
    for (; !frontier.empty(); frontier.pop_front()) {
        const DEV_GLOBAL_ID gid = frontier.front();
        for (const DEV_GLOBAL_ID fanin : m_graph.get_fanins(gid)) {
            if (!is_fixed(fanin, gid))
                continue;
            if (fanin == source) {
                GIDS route;
                for (DEV_GLOBAL_ID hop = gid; hop != sink; hop = towards_sink.at(hop))
                    route.push_back(hop);
                return route;
            }
            if (!is_open(fanin))
                continue;
            if (towards_sink.try_emplace(fanin, gid).second)
                frontier.push_back(fanin);
        }
    }
    return {};
}

// Why an input that fixed connections alone reach has no route: none leads there from the source, or each that does
// takes a line that another signal holds, as the one IQ clock line of a select that another IQ clock already takes.
std::string ROUTER::explain_missing_fixed_route(DEV_GLOBAL_ID source, const CDB_ATOM_ITERM* input) const
{
    const bool leads_there = !search_fixed_route(source, input, [](DEV_GLOBAL_ID) { return true; }).empty();
    return cannot_connect(input, leads_there ? "only fixed connections reach that input, and the line that leads there "
                                               "from the source's location carries another signal"
                                             : "only fixed connections reach that input, and none leads there from "
                                               "the source's location");
}

// A signal takes the first free line of a region, and keeps it for all the cells there.
std::optional<CLOCK_PATH> ROUTER::find_clock_path(const CDB_ATOM_OTERM* output, DEV_GLOBAL_ID global_line, CELL cell)
{
    for (const auto& [region_line, clock_line] : clock_lines().of(cell))
        if (region_line_owners().try_emplace(region_line, output).first->second == output)
            return CLOCK_PATH{global_line, region_line, clock_line};
    return std::nullopt;
}

// A kept route's region line belongs to its signal, so that others take the next line of the region. The owners are
// found when the first connection asks for a region line, before any is given to a connection that keeps no route, so
// that a recompile whose kept routes serve every global signal walks none of the kept paths for them. The region lines
// are told by a table of the die's few rather than by each element's kind: the kept paths of a recompile cross the
// whole die, and the kind of every element of every path was a look into the device's graph.
ROUTER::REGION_LINE_OWNERS& ROUTER::region_line_owners()
{
    if (m_owner_of_region_line)
        return *m_owner_of_region_line;
    REGION_LINE_OWNERS& owners = m_owner_of_region_line.emplace();
    std::vector<bool> is_region_line(static_cast<std::size_t>(m_die.get_num_global_ids()), false);
    for (const DEV_GLOBAL_ID region_line : m_die.get_global_ids(DEV_ELEMENT_ROW_CLOCK))
        is_region_line[region_line] = true;
    m_kept.inputs.for_each([&](const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID> path) {
        for (const DEV_GLOBAL_ID gid : path)
            if (gid < is_region_line.size() && is_region_line[gid])
                owners.emplace(gid, input->get_source());
    });
    return owners;
}

// Each cell's lines are counted, and then placed in the order of the region lines.
const ROUTER::CLOCK_LINES& ROUTER::clock_lines()
{
    if (m_clock_lines)
        return *m_clock_lines;
    struct LINE {
        CELL cell;
        DEV_GLOBAL_ID region_line;
        DEV_GLOBAL_ID clock_line;
    };
    std::vector<LINE> found;
    for (const DEV_GLOBAL_ID region_line : m_die.get_global_ids(DEV_ELEMENT_ROW_CLOCK))
        for (const DEV_GLOBAL_ID clock_line : m_die.get_fanouts(region_line))
            found.push_back({cell_of(clock_line), region_line, clock_line});
    CLOCK_LINES& table = m_clock_lines.emplace();
    if (found.empty())
        return table;
    const auto [left, right] =
        std::ranges::minmax(found | std::views::transform([](const LINE& line) { return line.cell.first; }));
    const auto [bottom, top] =
        std::ranges::minmax(found | std::views::transform([](const LINE& line) { return line.cell.second; }));
    table.cells = GEN_RECT::from_corners(left, bottom, right, top);
    table.first_of_cell.assign(static_cast<std::size_t>(table.cells.width) * table.cells.height + 1, 0);
    for (const LINE& line : found)
        ++table.first_of_cell[table.place_of(line.cell) + 1];
    std::partial_sum(table.first_of_cell.begin(), table.first_of_cell.end(), table.first_of_cell.begin());
    std::vector<std::size_t> next(table.first_of_cell.begin(), table.first_of_cell.end() - 1);
    table.lines.resize(found.size());
    for (const LINE& line : found)
        table.lines[next[table.place_of(line.cell)]++] = {line.region_line, line.clock_line};
    return table;
}

// None for a cell without clock lines.
std::span<const std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>> ROUTER::CLOCK_LINES::of(CELL cell) const
{
    if (lines.empty() || !cells.contains(cell.first, cell.second))
        return {};
    const std::size_t place = place_of(cell);
    return std::span(lines).subspan(first_of_cell[place], first_of_cell[place + 1] - first_of_cell[place]);
}

std::optional<DEV_GLOBAL_ID> ROUTER::find_control_line(const CDB_ATOM_ITERM* input) const
{
    const CDB_ATOM_NODE* atom = input->get_my_node();
    const int line = atom->is_ram() ? pnr_ram_control_line(input) : PNR_NONE;
    if (line == PNR_NONE)
        return std::nullopt;
    const auto [x, y] = cell_of(atom->get_location_index());
    DEV_LOCATION location(x, y);
    location[DEV_LOCATION_INDEX] = line;
    const DEV_GLOBAL_ID gid = m_die.get_global_id(DEV_ELEMENT_BLOCK_CONTROL_LINE, location);
    return gid == DEV_ILLEGAL_GLOBAL_ID ? std::nullopt : std::optional(gid);
}

// A route that must pass a select goes on from its line to the input of the select that the line enters. Only a
// connection that the search routes has one, so a signal without a net, as nearly every one of a recompile, is passed
// over without a look at its connections.
void ROUTER::take_selects(const SIGNAL& signal)
{
    if (signal.net == PNR_NONE)
        return;
    for (CONNECTION& connection : connections_of(signal)) {
        if (connection.selects == PNR_NONE)
            continue;
        const PNR_NET& net = m_nets[signal.net];
        const DEV_GLOBAL_ID line = net.route[net.targets[connection.target].line].gid;
        const std::span<const DEV_GLOBAL_ID> fanouts = m_die.get_fanouts(line);
        const auto select = std::ranges::find_first_of(fanouts, m_selects[connection.selects]);
        INTERNAL_ASSERT_TEXT(select != fanouts.end(), "the line enters no input of the select");
        plan_route(connection, std::span(select, 1));
    }
}

// The bits of a bus each have their own buffer.
GIDS ROUTER::choose_buffers(const CDB_ATOM_OTERM* output, GIDS buffers) const
{
    const CDB_ATOM_NODE* atom = output->get_my_node();
    const int count = static_cast<int>(buffers.size());
    if (!atom->is_ram() && !(atom->is_mac_out() && output->is_used_as(DB_DATA_OUT)))
        return buffers;
    const int line = atom->is_ram() ? pnr_ram_data_line(output, count) : output->get_literal_index();
    return line != PNR_NONE && line < count ? GIDS{buffers[line]} : GIDS{};
}

// The search would find this out too, but only after it has tried every wire many times.
std::string ROUTER::check_input_lines() const
{
    std::map<CELL, int> demand;
    for (const PNR_NET& net : m_nets)
        for (const PNR_NET::TARGET& target : net.targets)
            ++demand[{target.x, target.y}];
    for (const auto& [cell, signals] : demand) {
        DEV_LOCATION last_line(cell.first, cell.second);
        last_line[DEV_LOCATION_INDEX] = signals - 1;
        if (m_die.get_global_id(DEV_ELEMENT_BLOCK_INPUT_LINE, last_line) == DEV_ILLEGAL_GLOBAL_ID)
            return fmt::format("the nodes at X{}_Y{} read {} signals, more than the block has input lines", cell.first,
                               cell.second, signals);
    }
    return {};
}

std::string ROUTER::explain(const PNR_SEARCH_FAILURE& failure) const
{
    const CDB_ATOM_OTERM* output = std::ranges::find(m_signals, failure.net, &SIGNAL::net)->output;
    const std::string name = pnr_name_of(output->get_my_node());
    if (failure.contested == DEV_ILLEGAL_GLOBAL_ID && m_nets[failure.net].bounds != PNR_ANYWHERE)
        return fmt::format("the net of node \"{}\" must stay within placement region \"{}\", and no wires within it "
                           "lead to all its destinations; a larger region gives its nets more wires",
                           name, region_name_of(output));
    if (failure.contested == DEV_ILLEGAL_GLOBAL_ID)
        return fmt::format("no wires lead from node \"{}\" to all its destinations", name);
    return fmt::format("the routing is congested: {} wires are each needed by more than one signal, such as {} by the "
                       "output of node \"{}\"",
                       failure.contested_count, m_die.get_location_name(failure.contested), name);
}

void ROUTER::write(const SIGNAL& signal)
{
    const TAP root{m_routing.get_or_create_term(signal.output), 0};
    std::vector<TAP> hops;
    if (signal.net != PNR_NONE)
        for (const PNR_NET::HOP& hop : m_nets[signal.net].route)
            hops.push_back(extend(hop.driver == PNR_NONE ? root : hops[hop.driver], hop.gid));

    m_shared.clear();
    if (signal.net != PNR_NONE)
        for (int hop = 0; hop < m_nets[signal.net].fixed_hops; ++hop)
            m_shared.emplace(m_nets[signal.net].route[hop].gid, hops[hop]);
    for (const CONNECTION& connection : connections_of(signal)) {
        TAP tap = connection.target == PNR_NONE ? root : hops[m_nets[signal.net].targets[connection.target].line];
        for (const DEV_GLOBAL_ID gid : connection.route)
            tap = m_shared.tap_of(gid, [&] { return extend(tap, gid); });
        // The routing was emptied as the route began, and each input is one connection's.
        m_routing.connect_new(tap.source, connection.input);
        connection.input->set_delay(tap.delay);
    }
}

void ROUTER::fetch_ahead_of_writing(std::size_t signal) const
{
    for (const auto& [stage, signals_ahead] : k_write_fetch_stages)
        if (signal + signals_ahead < m_signals.size())
            for (const CONNECTION& connection : connections_of(m_signals[signal + signals_ahead]))
                fetch_for_writing(connection, stage);
}

void ROUTER::fetch_for_writing(const CONNECTION& connection, WRITE_FETCH stage) const
{
    switch (stage) {
    case WRITE_FETCH::ELEMENTS_AND_INPUTS:
        fetch_ahead(connection.input);
        for (const DEV_GLOBAL_ID gid : connection.route)
            m_graph.fetch_route_element(gid);
        return;
    case WRITE_FETCH::ATOMS: connection.input->get_my_node()->fetch_routing_element_ahead(); return;
    case WRITE_FETCH::ROUTING_TERMS: connection.input->get_my_node()->fetch_routing_terms_ahead(); return;
    }
}

TAP ROUTER::extend(TAP tap, DEV_GLOBAL_ID gid)
{
    const DDKN_ROUTE_ELEMENT& element = *m_graph.get_route_element(gid);
    const KIND_FACTS& kind = facts_of(gid, element.get_element_enum());
    CDB_RE_NODE* node = m_routing.add_element(kind.type, gid, tap.source);
    CDB_RE_LOCATION_DATA& location = node->get_location_data();
    location.x = element.get_x();
    location.y = element.get_y();
    location.index = element.get_index();
    return {node->get_single_oterm(), tap.delay + kind.delay};
}

// The element is one of the kind.
const ROUTER::KIND_FACTS& ROUTER::facts_of(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element)
{
    INTERNAL_ASSERT(element >= 0 && element < DEV_ELEMENT_MAX);
    if (m_kind_facts.empty())
        m_kind_facts.resize(DEV_ELEMENT_MAX);
    std::optional<KIND_FACTS>& facts = m_kind_facts[element];
    if (!facts) {
        const DEV_ELEMENT_DESC& kind = *m_die.get_element_desc(gid);
        facts = KIND_FACTS{
            static_cast<CDB_RE_TYPE>(kind.get_int_data_or(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, CDB_RE_WIRE_ENUM)),
            kind.get_int_data(DEV_ELEMENT_DESC_INT_DELAY)};
    }
    return *facts;
}

} // namespace

PNR_ROUTING pnr_route(const DEV_DEVICE& device, CDB_ATOM_NETLIST& netlist, CDB_RE_NETLIST& routing,
                      const PNR_ROUTING_RULES& rules, const PNR_PROGRESS& report_progress)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Route");
    return ROUTER(device, routing, rules).route(netlist, report_progress);
}
