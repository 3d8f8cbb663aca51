#include "host/place_route/pnr_kept_routes.h"

#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_kept_destinations.h"
#include "host/place_route/pnr_kept_names.h"
#include "platform/base/fetch_ahead.h"
#include "platform/base/internal_error.h"
#include "platform/base/ztl_text_store.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_short_paths.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace {

using pnr_kept_names::DESTINATIONS_AHEAD;
using pnr_kept_names::NAME_TABLE;
using pnr_kept_names::NAMED_INPUT;
using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
using SIGNAL = RCF_INTERFACE_SIGNAL_CONSTRAINT;
using PATH = std::vector<DEV_GLOBAL_ID>;

// How far a free last hop, or a destination of an all-destinations step, may lie from where its route stops.
constexpr int k_max_completion_hops = 6;

// How many nets before it the keeper asks the memory for what a net's steps read: the names of its source and
// destinations in the table, the elements that its steps take, and their owners. The nets of a design lie all over the
// die, so that nearly every one of these is a miss. What a name leads to is asked for a net later at each stage, as
// each is found from the one before: its entry, the atom that it names, the atom's list of inputs, and the inputs; so
// many nets leave the last stage two nets to come.
constexpr std::size_t k_nets_fetched_ahead = 6;
// How many nets before that a net's steps, which the asking reads, are asked for: the nets' steps lie apart from one
// another.
constexpr std::size_t k_steps_fetched_before = 3;
// How many names before it the table of the design's names is given a name after its slot is asked of the memory: the
// slots of the names of one parent lie all over the table.
constexpr std::size_t k_names_fetched_ahead = 16;

// A destination's path lies in the elements of its net's paths.
struct DESTINATION {
    const CDB_ATOM_ITERM* input;
    std::size_t first;
    std::size_t size;
};

// What the steps of one net came to. The tables keep their room from net to net rather than taking it anew for each.
struct NET_STEPS {
    static constexpr int k_no_fault = -1;

    std::vector<DEV_GLOBAL_ID> resolved;
    // By step: the step that it continues from, asked of the net once for every step that is no branch, as the path
    // of each destination is walked back through them twice.
    std::vector<int> driver;
    // By step: the number in `faults` of the reason why the step cannot be followed, which the steps after a broken
    // one share, or k_no_fault.
    std::vector<int> fault;
    std::vector<std::string> faults;
    std::vector<int> broken_at; // the step whose fault it is
    std::vector<DESTINATION> destinations;
    std::vector<DEV_GLOBAL_ID> elements;      // of the destinations' paths, one after the other
    std::vector<const CDB_ATOM_ITERM*> named; // the inputs that destination steps name, sorted once all are known

    void start(const SIGNAL& signal)
    {
        const auto& steps = signal.steps();
        resolved.assign(steps.size(), DEV_ILLEGAL_GLOBAL_ID);
        driver.assign(steps.size(), -1);
        for (const STEP& step : steps)
            if (!step.get_bool_data(STEP::IS_BRANCH))
                driver[step.get_id()] = signal.get_driver_step_id(step.get_id());
        fault.assign(steps.size(), k_no_fault);
        faults.clear();
        broken_at.assign(steps.size(), -1);
        destinations.clear();
        elements.clear();
        named.clear();
    }
    bool is_broken(int step) const { return fault[step] != k_no_fault; }
    const std::string& fault_of(int step) const { return faults[fault[step]]; }
    void break_at(int step, std::string reason)
    {
        fault[step] = static_cast<int>(faults.size());
        faults.push_back(std::move(reason));
    }
    bool is_named(const CDB_ATOM_ITERM* input) const { return std::ranges::binary_search(named, input); }
};

class KEEPER {
public:
    KEEPER(const DEV_DEVICE& device, const CDB_ATOM_NETLIST& netlist);
    PNR_KEPT_ROUTES run(const RCF_INTERFACE_WRAPPER& constraints);
    // As run(), when every net names its elements by the ids of the device's elements there, as the routing of a fit
    // does; nothing otherwise, when the constraints must be resolved first.
    std::optional<PNR_KEPT_ROUTES> run_if_named_by_ids(const RCF_INTERFACE_WRAPPER& constraints);
    // Gives the elements that the constraints name the device's ids first.
    PNR_KEPT_ROUTES resolve_and_run(RCF_INTERFACE_WRAPPER& constraints);

private:
    // A name of the design, with the atom or the output that it names.
    struct NAMING {
        std::string_view name;
        std::size_t hash;
        const CDB_ATOM_NODE* atom;
        const CDB_ATOM_OTERM* output;
    };
    void add_name(const NAMING& naming);
    void keep(const SIGNAL& signal);
    // Asks the memory for what keeping the net will read, and for what the names asked for with the nets before lead
    // to, which has come meanwhile: the entries in their slots, and then the names and what they name.
    void fetch_net_ahead(const SIGNAL& signal, std::size_t net);
    void fetch_nets_ahead_of(std::span<const SIGNAL* const> signals, std::size_t net);
    DEV_GLOBAL_ID follow(DEV_GLOBAL_ID from, const STEP& step, std::string& reason) const;
    DEV_GLOBAL_ID take_named(DEV_GLOBAL_ID from, const STEP& step) const;
    bool drives(DEV_GLOBAL_ID from, DEV_GLOBAL_ID gid) const;
    bool allows_routing_element(const CHOICE& choice, DEV_GLOBAL_ID gid) const;
    // What an element drives: its edges, and every element of its cell when it reaches the whole block.
    std::vector<DEV_GLOBAL_ID> driven_by(DEV_GLOBAL_ID from) const;
    bool reaches_whole_block(DEV_GLOBAL_ID gid) const;
    // The same for an element that is known to be a routing element.
    bool wire_reaches_whole_block(DEV_GLOBAL_ID gid) const;
    std::pair<int, int> cell_of(DEV_GLOBAL_ID gid) const;
    std::optional<PATH> complete(DEV_GLOBAL_ID from, const CDB_ATOM_ITERM* input) const;
    // `is_wire` tells that the element is a routing element, as every element that a step or the search takes is.
    bool feeds(DEV_GLOBAL_ID element, const CDB_ATOM_ITERM* input, bool is_wire = false) const;
    // The same for an input of the atom that a destination step names, whose entry keeps the cell of its site.
    bool feeds_named(DEV_GLOBAL_ID element, const CDB_ATOM_ITERM* input, NAME_TABLE::NAMED& sink, bool is_wire);
    // As feeds(), with the cell whose lines reach a site told by `line_cell_of(site)`.
    template <class LINE_CELL_OF>
    bool feeds(DEV_GLOBAL_ID element, const CDB_ATOM_ITERM* input, bool is_wire, LINE_CELL_OF line_cell_of) const;
    bool is_free(DEV_GLOBAL_ID gid) const;
    // Finds the input that a destination step names, and the entry of its atom.
    std::string check_destination(const STEP& step, const CDB_ATOM_ITERM*& input, NAME_TABLE::NAMED*& sink);
    void note_constrained(const STEP& step);
    void report(const SIGNAL& signal, int line, bool is_hard, const std::string& reason);
    std::string name_of(DEV_GLOBAL_ID gid) const { return m_die.get_location_name(gid); }
    std::string_view keep_name(std::string_view name) { return ZTL_TEXT_STORE::view(m_names.add(name)); }

    const DEV_DIE_INFO& m_die;
    const DDKN_ROUTE_INFO& m_graph;
    // By the enum of a kind of element, whether its elements reach their whole block: asked of the kind's description
    // once, as a die has few kinds and the kept routes ask about every destination's last wire.
    mutable std::vector<std::optional<bool>> m_kind_reaches_whole_block;
    mutable std::map<std::pair<int, int>, std::vector<DEV_GLOBAL_ID>> m_elements_by_cell; // made when first needed
    // The names of the atoms, and of the outputs that have names of their own, made once; the tables by name look
    // into them, and the store keeps each name where it was made, in blocks of many.
    ZTL_TEXT_STORE m_names;
    NAME_TABLE m_named;
    // What the destination steps name, found beside the keeping, while it runs.
    DESTINATIONS_AHEAD* m_destinations = nullptr;
    PNR_KEPT_ROUTES m_kept;
    // Of the net at hand.
    const CDB_ATOM_OTERM* m_output = nullptr;
    // By global id: the number of the last net whose steps took the element, so that no net takes an element twice.
    // Nets are numbered from 1 as they come, the numbers by which the kept routes' owners are told.
    std::vector<std::uint32_t> m_taken_by_net;
    std::uint32_t m_net_number = 0;
    NET_STEPS m_net;
    // What the names of the nets fetched ahead lead to, by stage: the hashes of the last net's names, whose slots
    // were asked for, the entries of the names of the net before it, the atoms that the entries of the net before that
    // name, and the atoms whose lists of inputs were asked for before. Only a destination's atom goes on past its
    // entry: of the net's own, the keeper reads the output and its atom's place alone. Nor is the place of a
    // destination's block asked for again once its entry holds the cell that the block's lines reach, as most are
    // destinations of several nets. A net whose names were found beside the keeping already has its entries, and the
    // inputs that its destinations name, at hand: they are asked for at once, and its atoms' lists of inputs never.
    struct NAME_HASH {
        std::size_t hash;
        bool is_destination;
    };
    struct NAME_ENTRY {
        std::uint32_t entry;
        bool is_destination;
    };
    struct ENTRY_AT_HAND {
        const NAME_TABLE::NAMED* named;
        bool is_destination;
    };
    struct DESTINATION_ATOM {
        const CDB_ATOM_NODE* atom;
        bool needs_place;
        bool needs_inputs; // where the input that the destination names is not at hand
    };
    struct FETCHED_AHEAD {
        std::vector<NAME_HASH> hashes;
        std::vector<NAME_ENTRY> entries;
        std::vector<ENTRY_AT_HAND> entries_at_hand;
        std::vector<DESTINATION_ATOM> atoms;
        std::vector<DESTINATION_ATOM> input_lists;
    };
    // Asks for the entries of a net's names, and the inputs that its destinations name, that were found beside the
    // keeping.
    void fetch_entries_at_hand(const DESTINATIONS_AHEAD::FOUND_NET& found);
    FETCHED_AHEAD m_ahead;
};

std::string net_name_of(const CDB_ATOM_OTERM* output)
{
    std::string name = output->get_string_hpath();
    return name.empty() ? output->get_my_node()->get_string_hpath() : name;
}

// Whether the net's name is its atom's, as for most outputs, whose name is the atom's own or none: then the atom's
// name, which is made anyway, need not be made again.
bool takes_name_of_atom(const CDB_ATOM_OTERM* output)
{
    const HDB_NAME_ID name = output->get_instance_name_id();
    return name == HDB_NO_NAME_ID || name == output->get_my_node()->get_instance_name_id();
}

KEEPER::KEEPER(const DEV_DEVICE& device, const CDB_ATOM_NETLIST& netlist)
    : m_die(*device.get_die_info()), m_graph(*m_die.get_ddkn_die_info()->get_route_info()), m_named(netlist.size())
{
    std::string text; // each atom's name is written over it before the store keeps it
    // The atoms of one parent mostly follow each other, and each name adds its own level to the parent's path.
    HDB_SHORT_PATHS paths;
    // The names in the order that they are met, each added to the table a few names after its slot was asked for:
    // the last so many, the oldest at `next` once there are as many.
    std::array<NAMING, k_names_fetched_ahead> queued;
    std::size_t next = 0, count = 0;
    const auto queue = [&](std::string_view name, std::size_t hash, const CDB_ATOM_NODE* atom,
                           const CDB_ATOM_OTERM* output) {
        m_named.fetch_slot(hash);
        if (count == queued.size())
            add_name(queued[next]);
        else
            ++count;
        queued[next] = {name, hash, atom, output};
        next = (next + 1) % queued.size();
    };
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        paths.write(atom->get_instance_name(), text);
        // The atom's name, which most of its outputs share, is added once, with the first of them: a later one is never
        // the first output of that name, and the atom is the only one that it names.
        const std::string_view name = keep_name(text);
        bool is_queued = false;
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            if (!takes_name_of_atom(output)) {
                const std::string_view own = keep_name(net_name_of(output));
                queue(own, NAME_TABLE::hash_of(own), nullptr, output);
            } else if (!is_queued) {
                queue(name, NAME_TABLE::hash_of(name), atom, output);
                is_queued = true;
            }
        }
        if (!is_queued)
            queue(name, NAME_TABLE::hash_of(name), atom, nullptr);
    }
    for (std::size_t oldest = next + queued.size() - count; count > 0; --count, ++oldest)
        add_name(queued[oldest % queued.size()]);
    // Made zeroed, which the library does for the whole room at once, where an assigned value is written element by
    // element: the die has millions of elements.
    m_kept.owners = std::vector<std::uint32_t>(m_die.get_num_global_ids());
    m_taken_by_net = std::vector<std::uint32_t>(m_die.get_num_global_ids());
}

// Of several atoms, or outputs, of one name the first stays.
void KEEPER::add_name(const NAMING& naming)
{
    NAME_TABLE::NAMED& named = m_named.at(m_named.entry_of(naming.name, naming.hash));
    if (naming.output && !named.output)
        named.output = naming.output;
    if (naming.atom && !named.atom)
        named.atom = naming.atom;
}

PNR_KEPT_ROUTES KEEPER::run(const RCF_INTERFACE_WRAPPER& constraints)
{
    const std::vector<const SIGNAL*> signals = constraints.get_signal_constraints();
    DESTINATIONS_AHEAD destinations(m_named, signals);
    m_destinations = &destinations;
    destinations.keep_beside([&] {
        for (std::size_t net = 0; net < signals.size(); ++net) {
            fetch_nets_ahead_of(signals, net);
            destinations.start_net(net);
            keep(*signals[net]);
            if (!m_kept.failure.empty())
                break;
        }
    });
    m_destinations = nullptr;
    m_kept.inputs.index();
    return std::move(m_kept);
}

PNR_KEPT_ROUTES KEEPER::resolve_and_run(RCF_INTERFACE_WRAPPER& constraints)
{
    if (!constraints.resolve_resources(m_die)) {
        m_kept.failure = constraints.get_error();
        return std::move(m_kept);
    }
    return run(constraints);
}

// Whether the net names every element by the id of the device's element there, as the routing of a fit does: when all
// do, resolving them changes nothing, and they need no copy to be resolved in.
bool names_elements_by_their_ids(const SIGNAL& signal, const DEV_DIE_INFO& die, const DDKN_ROUTE_INFO& graph)
{
    const auto is_named_by_its_id = [&](const CHOICE& choice) {
        const DEV_GLOBAL_ID gid = choice.get_resource_id();
        if (gid == DEV_ILLEGAL_GLOBAL_ID || !die.is_valid_global_id(gid))
            return false;
        const DDKN_ROUTE_ELEMENT* element = graph.get_route_element(gid);
        return element && element->get_element_enum() == choice.get_element_type() &&
               std::tuple(element->get_x(), element->get_y(), element->get_index()) ==
                   std::tuple(choice.get_value(CHOICE::X), choice.get_value(CHOICE::Y),
                              choice.get_value(CHOICE::INDEX));
    };
    // A choice named by its id is asked first, as nearly every choice of a fit's routing is, and the question whether
    // it is one of a single element, which the answer does not change then, is left for the others.
    return std::ranges::all_of(signal.steps(), [&](const STEP& step) {
        return std::ranges::all_of(step.choices(), [&](const CHOICE& choice) {
            return is_named_by_its_id(choice) || !choice.is_single_element();
        });
    });
}

// Each net is asked whether it names its elements by their ids just before its steps are followed, which read the
// same steps and the same elements of the die, rather than all nets first, when a large set had left the cache by the
// time that it was followed. The nets after a hard route that cannot be kept are only asked.
std::optional<PNR_KEPT_ROUTES> KEEPER::run_if_named_by_ids(const RCF_INTERFACE_WRAPPER& constraints)
{
    const std::vector<const SIGNAL*> signals = constraints.get_signal_constraints();
    // Asked beside the keeping as well where the die has every element, so that the question only reads their nodes.
    const auto is_named_by_its_ids = [this](const SIGNAL& signal) {
        return names_elements_by_their_ids(signal, m_die, m_graph);
    };
    DESTINATIONS_AHEAD::QUESTION question;
    if (m_graph.has_every_element())
        question = is_named_by_its_ids;
    DESTINATIONS_AHEAD destinations(m_named, signals, DESTINATIONS_AHEAD::k_least_nets_found_ahead, question);
    m_destinations = &destinations;
    bool is_named_by_ids = true;
    destinations.keep_beside([&] {
        for (std::size_t net = 0; net < signals.size(); ++net) {
            destinations.start_net(net);
            const SIGNAL& signal = *signals[net];
            if (!(question ? destinations.answer(signal) : is_named_by_its_ids(signal))) {
                is_named_by_ids = false;
                return;
            }
            if (!m_kept.failure.empty())
                continue;
            fetch_nets_ahead_of(signals, net);
            keep(signal);
        }
    });
    m_destinations = nullptr;
    if (!is_named_by_ids)
        return std::nullopt;
    m_kept.inputs.index();
    return std::move(m_kept);
}

// Asks the memory for every line of the net's steps.
void fetch_steps_ahead(const SIGNAL& signal)
{
    constexpr std::uintptr_t k_line_bytes = 64;
    const auto& steps = signal.steps();
    const auto first = reinterpret_cast<std::uintptr_t>(steps.data());
    const auto end = reinterpret_cast<std::uintptr_t>(steps.data() + steps.size());
    for (std::uintptr_t line = first & ~(k_line_bytes - 1); line < end; line += k_line_bytes)
        fetch_ahead(reinterpret_cast<const void*>(line));
}

// The nets ahead are first asked for when the first net is kept, and then one at a time; the steps that the asking
// reads are asked for a few nets before it.
void KEEPER::fetch_nets_ahead_of(std::span<const SIGNAL* const> signals, std::size_t net)
{
    const std::size_t first = net == 0 ? 1 : net + k_nets_fetched_ahead;
    for (std::size_t ahead = first; ahead <= net + k_nets_fetched_ahead && ahead < signals.size(); ++ahead)
        fetch_net_ahead(*signals[ahead], ahead);
    const std::size_t first_steps = net == 0 ? 1 : net + k_nets_fetched_ahead + k_steps_fetched_before;
    for (std::size_t ahead = first_steps;
         ahead <= net + k_nets_fetched_ahead + k_steps_fetched_before && ahead < signals.size(); ++ahead)
        fetch_steps_ahead(*signals[ahead]);
}

void KEEPER::fetch_net_ahead(const SIGNAL& signal, std::size_t net)
{
    // The stages from the last to the first, each before the one that it follows gives it its next work. The block of
    // an atom's site, whose cell its inputs' kept routes end in, is asked for beside its inputs, after its place.
    const DDKN_PLACE_INFO& places = *m_die.get_ddkn_die_info()->get_place_info();
    for (const auto& [atom, needs_place, needs_inputs] : m_ahead.input_lists) {
        if (needs_inputs)
            for (const CDB_ATOM_ITERM* input : atom->iterms())
                fetch_ahead(input);
        if (needs_place)
            places.fetch_place_block(atom->get_location_index());
    }
    m_ahead.input_lists.clear();
    for (const DESTINATION_ATOM& destination : m_ahead.atoms) {
        if (destination.needs_inputs)
            fetch_ahead(destination.atom->iterms().owners_address());
        if (destination.needs_place)
            places.fetch_place_position(destination.atom->get_location_index());
        m_ahead.input_lists.push_back(destination);
    }
    m_ahead.atoms.clear();
    const auto destination_atom = [](const NAME_TABLE::NAMED& named, bool needs_inputs) {
        return DESTINATION_ATOM{named.atom, named.line_cell == NAME_TABLE::NAMED::k_unknown_cell, needs_inputs};
    };
    for (const auto& [entry, is_destination] : m_ahead.entries) {
        const NAME_TABLE::NAMED& named = m_named.fetch_named(entry);
        if (is_destination && named.atom)
            m_ahead.atoms.push_back(destination_atom(named, true));
    }
    m_ahead.entries.clear();
    for (const auto& [named, is_destination] : m_ahead.entries_at_hand) {
        NAME_TABLE::fetch_what_it_names(*named);
        if (is_destination && named->atom)
            m_ahead.atoms.push_back(destination_atom(*named, false));
    }
    m_ahead.entries_at_hand.clear();
    for (const auto& [hash, is_destination] : m_ahead.hashes)
        if (const std::optional<std::uint32_t> entry = m_named.fetch_entry(hash))
            m_ahead.entries.push_back({*entry, is_destination});
    m_ahead.hashes.clear();
    const std::optional<DESTINATIONS_AHEAD::FOUND_NET> found =
        m_destinations ? m_destinations->found_ahead(net) : std::nullopt;
    if (found)
        fetch_entries_at_hand(*found);
    else
        m_ahead.hashes.push_back({m_named.fetch_home(signal.get_name()), false});
    for (const STEP& step : signal.steps()) {
        if (step.choices().size() != 1)
            continue;
        const CHOICE& choice = step.choices().front();
        if (step.is_destination()) {
            if (!found && !step.get_bool_data(STEP::ALL_DESTINATIONS))
                m_ahead.hashes.push_back({m_named.fetch_home(choice.get_dest_instance_name()), true});
            continue;
        }
        const DEV_GLOBAL_ID gid = choice.get_resource_id();
        if (gid >= m_kept.owners.size())
            continue; // no element of the die, which the net's steps will tell
        m_graph.fetch_route_element(gid);
        fetch_ahead(&m_kept.owners[gid]);
        fetch_ahead(&m_taken_by_net[gid]);
    }
}

void KEEPER::fetch_entries_at_hand(const DESTINATIONS_AHEAD::FOUND_NET& found)
{
    const auto at_hand = [this](const NAME_TABLE::NAMED* named, bool is_destination) {
        if (!named)
            return;
        fetch_ahead(named);
        m_ahead.entries_at_hand.push_back({named, is_destination});
    };
    at_hand(found.source, false);
    for (const DESTINATIONS_AHEAD::FOUND& destination : found.destinations) {
        at_hand(destination.named.sink, true);
        if (destination.named.input)
            fetch_ahead(destination.named.input);
    }
}

bool is_hard_path(const SIGNAL& signal, int destination)
{
    const std::vector<int> path = signal.get_path_to(destination);
    return std::ranges::any_of(path, [&](int id) { return signal.steps()[id].is_hard(); });
}

void KEEPER::keep(const SIGNAL& signal)
{
    const NAME_TABLE::NAMED* source =
        m_destinations ? m_destinations->take_source(signal) : m_named.find(signal.get_name());
    // Asked only of a net whose source fails it, as nearly every net's source stands.
    const auto has_hard_step = [&signal] { return std::ranges::any_of(signal.steps(), &STEP::is_hard); };
    if (!source || !source->output)
        return report(signal, signal.get_line(), has_hard_step(), "its source is no output of the design");
    m_output = source->output;
    ++m_net_number;
    m_kept.owner_outputs.push_back(m_output);
    const DEV_GLOBAL_ID site = m_output->get_my_node()->get_location_index();
    if (site == DEV_ILLEGAL_GLOBAL_ID)
        return report(signal, signal.get_line(), has_hard_step(), "its source has no location");

    const auto& steps = signal.steps();
    m_net.start(signal);
    std::vector<DEV_GLOBAL_ID>& resolved = m_net.resolved;
    const std::vector<int>& driver_of = m_net.driver;
    std::vector<int>& broken_at = m_net.broken_at;
    std::vector<DESTINATION>& destinations = m_net.destinations;
    std::vector<DEV_GLOBAL_ID>& elements = m_net.elements;
    std::vector<const CDB_ATOM_ITERM*>& named = m_net.named;
    // Walked back from the step, as every destination of the net asks for its own, and then turned around, so that
    // the destination's path begins where the elements ended.
    const auto append_path_to = [&](int driver) {
        const std::size_t first = elements.size();
        for (int id = driver; id >= 0; id = driver_of[id])
            elements.push_back(resolved[id]);
        std::reverse(elements.begin() + static_cast<std::ptrdiff_t>(first), elements.end());
    };
    // The path from `first` on to the end of the elements, when there is one, and otherwise the warning or failure.
    // A destination's path is added to the constrained inputs with the others, once the net's steps are all followed.
    const auto add = [&](const STEP& step, const CDB_ATOM_ITERM* input, std::size_t first, bool has_path, int driver) {
        if (has_path)
            return destinations.push_back({input, first, elements.size() - first});
        m_kept.inputs.add_unkept(input);
        elements.resize(first);
        report(signal, step.get_line(), is_hard_path(signal, step.get_id()),
               fmt::format("no free wire leads from {} to port {} of node \"{}\"",
                           driver < 0 ? name_of(site) : name_of(resolved[driver]), input->get_wysiwyg_port_name(),
                           pnr_name_of(input->get_my_node())));
    };

    for (const STEP& step : steps) {
        const int id = step.get_id();
        if (step.get_bool_data(STEP::IS_BRANCH))
            continue;
        const int driver = driver_of[id];
        if (driver >= 0 && m_net.is_broken(driver)) {
            m_net.fault[id] = m_net.fault[driver];
            broken_at[id] = broken_at[driver];
            note_constrained(step);
            continue;
        }
        broken_at[id] = id;
        const DEV_GLOBAL_ID from = driver < 0 ? site : resolved[driver];
        if (!step.is_destination()) {
            std::string reason;
            resolved[id] = follow(from, step, reason);
            if (resolved[id] != DEV_ILLEGAL_GLOBAL_ID)
                m_taken_by_net[resolved[id]] = m_net_number;
            else
                m_net.break_at(id, std::move(reason));
            continue;
        }
        if (step.get_bool_data(STEP::ALL_DESTINATIONS))
            continue; // once the named ones are known
        const CDB_ATOM_ITERM* input = nullptr;
        NAME_TABLE::NAMED* sink = nullptr;
        if (std::string fault = check_destination(step, input, sink); !fault.empty()) {
            m_net.break_at(id, std::move(fault));
            continue;
        }
        named.push_back(input);
        const std::size_t first = elements.size();
        if (driver >= 0)
            append_path_to(driver);
        if (step.get_bool_data(STEP::IS_WILDCARD) && elements.size() > first) {
            elements.pop_back();
            const std::optional<PATH> last_hops = complete(elements.size() > first ? elements.back() : site, input);
            if (last_hops)
                elements.insert(elements.end(), last_hops->begin(), last_hops->end());
            add(step, input, first, last_hops.has_value(), driver);
        } else {
            add(step, input, first, feeds_named(from, input, *sink, driver >= 0), driver);
        }
    }
    std::ranges::sort(named);
    // Destinations behind one broken step share its fault, which is told once as a warning and once as a failure.
    std::set<std::pair<int, bool>> reported;
    for (const STEP& step : steps) {
        if (step.get_bool_data(STEP::ALL_DESTINATIONS)) {
            const bool is_broken = m_net.is_broken(step.get_id());
            const int driver = driver_of[step.get_id()];
            // The way to the step, which each destination's path begins with.
            const std::size_t prefix = elements.size();
            if (driver >= 0 && !is_broken)
                append_path_to(driver);
            const std::size_t prefix_size = elements.size() - prefix;
            for (const CDB_ATOM_ITERM* input : m_output->fanouts()) {
                if (m_net.is_named(input))
                    continue;
                if (is_broken) {
                    m_kept.inputs.add_unkept(input);
                    continue;
                }
                const std::optional<PATH> rest =
                    complete(prefix_size == 0 ? site : elements[prefix + prefix_size - 1], input);
                const std::size_t first = elements.size();
                if (rest) {
                    elements.resize(first + prefix_size); // then copied, as the elements may move as they grow
                    std::copy_n(elements.begin() + prefix, prefix_size, elements.begin() + first);
                    elements.insert(elements.end(), rest->begin(), rest->end());
                }
                add(step, input, first, rest.has_value(), driver);
            }
        }
        if (!m_net.is_broken(step.get_id()) || !step.is_destination())
            continue;
        const bool is_hard = is_hard_path(signal, step.get_id());
        if (reported.emplace(broken_at[step.get_id()], is_hard).second)
            report(signal, steps[broken_at[step.get_id()]].get_line(), is_hard, m_net.fault_of(step.get_id()));
    }
    for (const DESTINATION& destination : destinations) {
        const std::span<const DEV_GLOBAL_ID> path = std::span(elements).subspan(destination.first, destination.size);
        for (const DEV_GLOBAL_ID gid : path)
            m_kept.owners[gid] = m_net_number;
        m_kept.inputs.add(destination.input, path);
    }
}

DEV_GLOBAL_ID KEEPER::follow(DEV_GLOBAL_ID from, const STEP& step, std::string& reason) const
{
    if (const DEV_GLOBAL_ID named = take_named(from, step); named != DEV_ILLEGAL_GLOBAL_ID)
        return named;
    DEV_GLOBAL_ID first = DEV_ILLEGAL_GLOBAL_ID;
    const CDB_ATOM_OTERM* holder = nullptr;
    for (const DEV_GLOBAL_ID gid : driven_by(from)) {
        const CHOICE element = rcf_choice_of_element(m_die, gid);
        const auto allowing =
            std::ranges::find_if(step.choices(), [&](const CHOICE& c) { return c.contains(element); });
        if (allowing == step.choices().end())
            continue;
        if (!is_free(gid)) {
            holder = holder ? holder : m_kept.owner_of(gid);
            continue;
        }
        if (allowing->get_resource_id() == gid)
            return gid; // the element named exactly
        if (first == DEV_ILLEGAL_GLOBAL_ID)
            first = gid;
    }
    if (first == DEV_ILLEGAL_GLOBAL_ID)
        reason = holder ? fmt::format("the wire that it takes after {} is taken by net \"{}\"", name_of(from),
                                      net_name_of(holder))
                        : fmt::format("{} does not drive {}", name_of(from),
                                      rcf_resource_name(step.choices().front(), &m_die));
    return first;
}

// The element that a step of one choice names by its id, when the step before drives it and it is free: the search of
// follow() takes that element whatever else the step's element drives, and the routing that a fit stores names each
// step so. Anything else is left to the search, which tells why a step cannot be followed.
DEV_GLOBAL_ID KEEPER::take_named(DEV_GLOBAL_ID from, const STEP& step) const
{
    if (step.choices().size() != 1)
        return DEV_ILLEGAL_GLOBAL_ID;
    const CHOICE& choice = step.choices().front();
    const DEV_GLOBAL_ID gid = choice.get_resource_id();
    if (gid == DEV_ILLEGAL_GLOBAL_ID || !m_die.is_valid_global_id(gid) || !drives(from, gid) || !is_free(gid) ||
        !allows_routing_element(choice, gid))
        return DEV_ILLEGAL_GLOBAL_ID;
    return gid;
}

// Whether the choice allows the element, which drives() has found to be a routing element, as it allows the choice of
// the element itself: the element's place is read from its node, which that choice is made from, without asking the die
// again what kind of element it is.
bool KEEPER::allows_routing_element(const CHOICE& choice, DEV_GLOBAL_ID gid) const
{
    const DDKN_ROUTE_ELEMENT* element = m_graph.get_route_element(gid);
    if (!element)
        return choice.contains(rcf_choice_of_element(m_die, gid));
    // A choice holds its coordinates in 16 bits.
    const auto held = [](int value) { return static_cast<int>(static_cast<std::int16_t>(value)); };
    return choice.contains(element->get_element_enum(), held(element->get_x()), held(element->get_y()),
                           held(element->get_z()), held(element->get_index()));
}

// Whether the element is among those that driven_by() gives.
bool KEEPER::drives(DEV_GLOBAL_ID from, DEV_GLOBAL_ID gid) const
{
    if (!m_die.is_router_id(gid))
        return false;
    // Asked of the edge alone, as a kept route crosses most cells of the die and takes few of the wires in each.
    if (m_graph.has_edge(from, gid))
        return true;
    return gid != from && reaches_whole_block(from) && m_graph.get_route_element(gid) && cell_of(gid) == cell_of(from);
}

bool KEEPER::is_free(DEV_GLOBAL_ID gid) const
{
    const CDB_ATOM_OTERM* owner = m_kept.owner_of(gid);
    return (!owner || owner == m_output) && m_taken_by_net[gid] != m_net_number;
}

// The input that a destination step names asks for a route, even when the steps before it cannot be followed.
void KEEPER::note_constrained(const STEP& step)
{
    const CDB_ATOM_ITERM* input = nullptr;
    NAME_TABLE::NAMED* sink = nullptr;
    if (step.is_destination() && !step.get_bool_data(STEP::ALL_DESTINATIONS) &&
        check_destination(step, input, sink).empty())
        m_kept.inputs.add_unkept(input);
}

std::string KEEPER::check_destination(const STEP& step, const CDB_ATOM_ITERM*& input, NAME_TABLE::NAMED*& sink)
{
    const CHOICE& destination = *step.get_first_choice();
    const NAMED_INPUT named =
        m_destinations ? m_destinations->take(step) : pnr_kept_names::find_named_input(m_named, destination);
    sink = named.sink;
    if (!sink || !sink->atom)
        return fmt::format("its destination \"{}\" is no node of the design", destination.get_dest_instance_name());
    input = named.input;
    if (!input || input->get_source() != m_output)
        return fmt::format("port {} of node \"{}\" is not driven by the net", rcf_resource_name(destination, nullptr),
                           destination.get_dest_instance_name());
    return {};
}

// A breadth-first search over free wires for the shortest way on.
std::optional<PATH> KEEPER::complete(DEV_GLOBAL_ID from, const CDB_ATOM_ITERM* input) const
{
    if (feeds(from, input) && m_die.is_router_id(from))
        return PATH{};
    std::unordered_map<DEV_GLOBAL_ID, DEV_GLOBAL_ID> reached_from = {{from, DEV_ILLEGAL_GLOBAL_ID}};
    std::deque<std::pair<DEV_GLOBAL_ID, int>> queue = {{from, 0}};
    while (!queue.empty()) {
        const auto [gid, hops] = queue.front();
        queue.pop_front();
        if (hops == k_max_completion_hops)
            continue;
        for (const DEV_GLOBAL_ID next : driven_by(gid)) {
            if (!is_free(next) || !reached_from.try_emplace(next, gid).second)
                continue;
            if (feeds(next, input, true)) {
                PATH path;
                for (DEV_GLOBAL_ID at = next; at != from; at = reached_from.at(at))
                    path.push_back(at);
                std::ranges::reverse(path);
                return path;
            }
            queue.emplace_back(next, hops + 1);
        }
    }
    return std::nullopt;
}

bool KEEPER::feeds(DEV_GLOBAL_ID element, const CDB_ATOM_ITERM* input, bool is_wire) const
{
    return feeds(element, input, is_wire,
                 [this](DEV_GLOBAL_ID site) { return pnr_line_cell_of(*m_die.get_ddkn_die_info(), site); });
}

bool KEEPER::feeds_named(DEV_GLOBAL_ID element, const CDB_ATOM_ITERM* input, NAME_TABLE::NAMED& sink, bool is_wire)
{
    return feeds(element, input, is_wire, [&](DEV_GLOBAL_ID site) {
        if (sink.line_cell == NAME_TABLE::NAMED::k_unknown_cell)
            sink.line_cell = pnr_line_cell_of(*m_die.get_ddkn_die_info(), site);
        return sink.line_cell;
    });
}

template <class LINE_CELL_OF>
bool KEEPER::feeds(DEV_GLOBAL_ID element, const CDB_ATOM_ITERM* input, bool is_wire, LINE_CELL_OF line_cell_of) const
{
    const DEV_GLOBAL_ID site = input->get_my_node()->get_location_index();
    if (site == DEV_ILLEGAL_GLOBAL_ID)
        return false;
    if (const std::span<const DEV_GLOBAL_ID> selects = pnr_input_selects(m_graph, input); !selects.empty())
        return std::ranges::find(selects, element) != selects.end();
    // A line of the block reaches every input in it, as the last wire of nearly every kept route is: that is told
    // before the die is asked for an edge.
    const bool reaches = is_wire ? wire_reaches_whole_block(element) : reaches_whole_block(element);
    return (reaches && cell_of(element) == line_cell_of(site)) || m_graph.has_edge(element, site);
}

bool KEEPER::reaches_whole_block(DEV_GLOBAL_ID gid) const
{
    return m_die.is_router_id(gid) && wire_reaches_whole_block(gid);
}

bool KEEPER::wire_reaches_whole_block(DEV_GLOBAL_ID gid) const
{
    const auto kind = static_cast<std::size_t>(m_die.get_element_enum(gid));
    if (kind >= m_kind_reaches_whole_block.size())
        m_kind_reaches_whole_block.resize(kind + 1);
    std::optional<bool>& reaches = m_kind_reaches_whole_block[kind];
    if (!reaches)
        reaches = m_die.get_element_desc(gid)->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS);
    return *reaches;
}

std::pair<int, int> KEEPER::cell_of(DEV_GLOBAL_ID gid) const
{
    const DDKN_ROUTE_ELEMENT& element = *m_graph.get_route_element(gid);
    return {element.get_x(), element.get_y()};
}

std::vector<DEV_GLOBAL_ID> KEEPER::driven_by(DEV_GLOBAL_ID from) const
{
    std::vector<DEV_GLOBAL_ID> driven;
    for (const DEV_GLOBAL_ID gid : m_die.get_fanouts(from))
        if (m_die.is_router_id(gid))
            driven.push_back(gid);
    if (!reaches_whole_block(from))
        return driven;
    if (m_elements_by_cell.empty())
        for (DEV_GLOBAL_ID gid = 0; gid < static_cast<DEV_GLOBAL_ID>(m_die.get_num_global_ids()); ++gid)
            if (m_die.is_router_id(gid) && m_graph.get_route_element(gid))
                m_elements_by_cell[cell_of(gid)].push_back(gid);
    for (const DEV_GLOBAL_ID gid : m_elements_by_cell[cell_of(from)])
        if (gid != from && std::ranges::find(driven, gid) == driven.end())
            driven.push_back(gid);
    return driven;
}

void KEEPER::report(const SIGNAL& signal, int line, bool is_hard, const std::string& reason)
{
    const std::string& file = signal.get_file_name();
    const std::string where = file.empty() ? std::string()
                              : line > 0   ? fmt::format(" ({}:{})", file, line)
                                           : fmt::format(" ({})", file);
    const std::string sentence =
        fmt::format("the routing constraint of net \"{}\"{} can't be kept: {}", signal.get_name(), where, reason);
    if (is_hard) {
        if (m_kept.failure.empty())
            m_kept.failure = sentence;
    } else {
        m_kept.warnings.push_back(sentence + "; the net is routed afresh there");
    }
}

} // namespace

PNR_KEPT_ROUTES pnr_keep_routes(const DEV_DEVICE& device, const CDB_ATOM_NETLIST& netlist,
                                const RCF_INTERFACE_WRAPPER& constraints)
{
    if (std::optional<PNR_KEPT_ROUTES> kept = KEEPER(device, netlist).run_if_named_by_ids(constraints))
        return std::move(*kept);
    RCF_INTERFACE_WRAPPER resolved(constraints);
    return KEEPER(device, netlist).resolve_and_run(resolved);
}
