// The second half of packing: molecules are gathered into clusters, each time taking the one that shares most nets with
// the cluster, for as long as the block has the sites, input lines and clocks for it. Then unrelated molecules fill
// what is left, so that a design fills as few blocks as it can from the first packing on.
#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_molecules.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dloc_translator.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <ranges>
#include <span>

namespace {

struct LIMITS {
    double share_of_input_lines;
    int global_signals;
    bool fixed_blocks_take_strangers; // molecules of another region, into a block that a location gives
};

constexpr LIMITS k_limits_by_tightness[PNR_PROBLEM::MAX_TIGHTNESS + 1] = {
    {0.7, 2, false}, {0.85, 3, true}, {1, 6, true}};

// A larger net says little about which atoms belong together.
constexpr std::size_t k_max_attracting_pins = 32;
constexpr int k_max_unrelated_tries = 32;

// The nets of a molecule, each once.
struct PINS {
    std::vector<int> inputs; // that need an input line unless they start in the same block
    std::vector<int> outputs;
    std::vector<int> global_signals;
};

// The pins of every molecule, their lists one after the other in one store, rather than three lists of each of the
// design's molecules, which took an allocation each and as many to let go.
class MOLECULE_PINS {
public:
    void reserve(std::size_t molecules) { m_lists.reserve(molecules); }
    // The next molecule's. Its lists hold a few nets each, which are appended one by one.
    void add(const PINS& pins)
    {
        const std::size_t first = m_nets.size();
        for (const std::vector<int>* list : {&pins.inputs, &pins.outputs, &pins.global_signals})
            for (const int net : *list)
                m_nets.push_back(net);
        m_lists.push_back(
            {first, first + pins.inputs.size(), first + pins.inputs.size() + pins.outputs.size(), m_nets.size()});
    }
    int size() const { return static_cast<int>(m_lists.size()); }
    std::span<const int> inputs(int molecule) const { return list(molecule, 0); }
    std::span<const int> outputs(int molecule) const { return list(molecule, 1); }
    std::span<const int> global_signals(int molecule) const { return list(molecule, 2); }

private:
    // Where each list of a molecule starts, and where the last ends.
    using LISTS = std::array<std::size_t, 4>;
    std::span<const int> list(int molecule, std::size_t which) const
    {
        const LISTS& lists = m_lists[molecule];
        return std::span(m_nets).subspan(lists[which], lists[which + 1] - lists[which]);
    }

    std::vector<int> m_nets;
    std::vector<LISTS> m_lists;
};

// A connection into an input that only some sites of the sink's block reach, such as an output counter's input from a
// PLL's VCO: driver and sink must share a block, at sites of which one reaches the other.
struct REACH_LINK {
    int driver;
    int sink;
    const CDB_ATOM_ITERM* input;
};

// Nets numbered in the order in which they are first met. A net is found by its source's atom and the source's place
// among the atom's outputs, in a table of all outputs of the netlist, rather than hashed.
class NET_NUMBERS {
public:
    explicit NET_NUMBERS(const PNR_DESIGN& design)
        : m_design(design), m_first_of(static_cast<std::size_t>(design.index.size()) + 1, 0)
    {
        for (int atom = 0; atom < design.index.size(); ++atom)
            m_first_of[static_cast<std::size_t>(atom) + 1] = static_cast<int>(design.index.atom(atom)->oterms().size());
        std::partial_sum(m_first_of.begin(), m_first_of.end(), m_first_of.begin());
        m_numbers.assign(m_first_of.back(), PNR_NONE);
    }

    int number_of(const CDB_ATOM_OTERM* source)
    {
        const CDB_ATOM_NODE* atom = source->get_my_node();
        const auto outputs = atom->oterms();
        std::size_t place = 0;
        while (place < outputs.size() && outputs[place] != source)
            ++place;
        return number_of_output(m_design.number_of(atom), place);
    }
    // The same for the output at that place among those of the atom of that number, which a caller that walks an
    // atom's outputs knows.
    int number_of_output(int atom, std::size_t place)
    {
        INTERNAL_ASSERT(atom != PNR_NONE && m_first_of[atom] + static_cast<int>(place) < m_first_of[atom + 1]);
        int& number = m_numbers[m_first_of[atom] + place];
        if (number == PNR_NONE)
            number = m_count++;
        return number;
    }
    int size() const { return m_count; }

private:
    const PNR_DESIGN& m_design;
    std::vector<int> m_first_of; // by atom number: the atom's first output in the table
    std::vector<int> m_numbers;
    int m_count = 0;
};

// The molecules that are still free, among those that need the same kinds of site under the same constraint.
struct POOL {
    std::vector<int> molecules;
    std::size_t first_free = 0;
};

class PACKER {
public:
    PACKER(PNR_DESIGN& design, PNR_MOLECULE_RUNS runs)
        : m_design(design), m_limits(k_limits_by_tightness[design.problem.tightness]),
          m_molecules(std::move(runs.molecules)), m_runs(std::move(runs.runs))
    {
        m_cluster_of.assign(m_molecules.size(), PNR_NONE);
        m_free_molecules = m_molecules.size();
        m_gains.assign(m_molecules.size(), 0);
        index_slot_lists();
    }

    std::string pack();

private:
    void index_nets();
    std::span<const int> molecules_on(int net) const
    {
        return std::span(m_molecules_on_net)
            .subspan(m_first_on_net[net], m_first_on_net[net + 1] - m_first_on_net[net]);
    }
    void index_molecules_on_nets(int net_count);
    void index_reaches();
    void index_slot_lists();
    // The place of the atom's list of slots among those of the block kind, which has few.
    int slot_list_of(int kind, int atom) const
    {
        const std::vector<DEV_ELEMENT_ENUM>& elements = m_slot_elements[kind];
        const auto list = std::ranges::find(elements, m_design.atoms[atom].element);
        INTERNAL_ASSERT(list != elements.end());
        return static_cast<int>(list - elements.begin());
    }
    std::string pack_fixed_molecules();
    void pack_macros();
    void fill_pools();
    int new_cluster(const PNR_MOLECULE& seed);
    int find_rank(int cluster, int molecule) const;
    void pass_taken_slots(int cluster, int list);
    bool reaches_hold(int cluster, int molecule, int rank) const;
    bool has_partner_elsewhere(int cluster, int molecule) const;
    std::string check_reaches() const;
    void put(int cluster, int molecule, int rank);
    void grow(int cluster);
    void note_nets(int molecule);
    bool try_to_add(int cluster, int molecule);
    bool may_join(int cluster, const PNR_MOLECULE& molecule) const;
    int count_new_inputs(int molecule) const;
    void add_unrelated(int cluster);
    bool is_free(int molecule) const { return m_cluster_of[molecule] == PNR_NONE; }
    // A cluster without a free slot takes no molecule; a recompile's kept clusters are mostly so.
    bool is_full(int cluster) const { return m_free_slots[cluster] == 0; }

    PNR_DESIGN& m_design;
    LIMITS m_limits;
    std::vector<PNR_MOLECULE> m_molecules;
    std::vector<PNR_MOLECULE_RUNS::RUN> m_runs;
    MOLECULE_PINS m_pins;
    // The molecules on each net, in the order of the molecules: those of net n from m_first_on_net[n] on.
    std::vector<int> m_molecules_on_net;
    std::vector<std::size_t> m_first_on_net;
    std::vector<int> m_molecule_of; // by atom
    // Each block kind's lists of slots and their elements, in the order of the elements.
    std::vector<std::vector<const std::vector<int>*>> m_slot_lists; // by block kind
    std::vector<std::vector<DEV_ELEMENT_ENUM>> m_slot_elements;     // by block kind
    std::vector<std::vector<REACH_LINK>> m_reach_links;             // by atom, of both ends
    std::vector<int> m_cluster_of;
    std::size_t m_free_molecules = 0;
    std::vector<std::vector<int>> m_members; // by cluster
    std::vector<int> m_free_slots;           // by cluster
    // By cluster, and by the block kind's lists of slots in the order of their elements: the lowest rank in the list
    // whose slot may be free. Every slot below it is taken, as a slot is only ever taken while the packer runs, so no
    // molecule whose member needs that list can take a lower rank.
    std::vector<std::vector<int>> m_first_free_ranks;
    // The slots of the members of the molecule that find_rank() tries, in room kept from one call to the next.
    mutable std::vector<const std::vector<int>*> m_member_slots;
    std::vector<POOL> m_pools;

    // Of the cluster that is growing.
    int m_growing = PNR_NONE;
    int m_input_count = 0;
    std::vector<int> m_read_by;   // by net: the last cluster that read it
    std::vector<int> m_driven_by; // by net
    std::vector<int> m_gains;     // by molecule
    std::vector<int> m_candidates;
};

std::string PACKER::pack()
{
    index_nets();
    index_reaches();
    if (std::string failure = pack_fixed_molecules(); !failure.empty())
        return failure;
    pack_macros();
    fill_pools();
    for (int cluster = 0; cluster < std::ssize(m_design.clusters); ++cluster)
        grow(cluster);
    for (int molecule = 0; molecule < std::ssize(m_molecules); ++molecule) {
        if (!is_free(molecule))
            continue;
        const int cluster = new_cluster(m_molecules[molecule]);
        m_design.macros.push_back({cluster});
        put(cluster, molecule, find_rank(cluster, molecule));
        grow(cluster);
    }
    return check_reaches();
}

void PACKER::index_nets()
{
    NET_NUMBERS nets(m_design);
    NET_NUMBERS global_signals(m_design);
    const auto note_number = [](int number, std::vector<int>& list) {
        if (!std::ranges::count(list, number))
            list.push_back(number);
    };
    const auto note = [&](NET_NUMBERS& numbers, const CDB_ATOM_OTERM* source, std::vector<int>& list) {
        note_number(numbers.number_of(source), list);
    };
    m_pins.reserve(m_molecules.size());
    PINS pins; // of the molecule at hand, in room kept from the one before
    for (const PNR_MOLECULE& molecule : m_molecules) {
        pins.inputs.clear();
        pins.outputs.clear();
        pins.global_signals.clear();
        for (const PNR_MOLECULE::MEMBER& member : molecule.members) {
            const CDB_ATOM_NODE* atom = m_design.atoms[member.atom].node;
            for (std::size_t place = 0; place < atom->oterms().size(); ++place)
                note_number(nets.number_of_output(member.atom, place), pins.outputs);
            for (const CDB_ATOM_ITERM* input : atom->iterms()) {
                if (pnr_is_global(input))
                    note(global_signals, input->get_source(), pins.global_signals);
                else if (input->get_source() && !pnr_is_dedicated(input))
                    note(nets, input->get_source(), pins.inputs);
            }
        }
        std::erase_if(pins.inputs, [&](int net) { return std::ranges::count(pins.outputs, net); });
        m_pins.add(pins);
    }

    m_design.global_signal_count = static_cast<int>(global_signals.size());
    m_read_by.assign(nets.size(), PNR_NONE);
    m_driven_by.assign(nets.size(), PNR_NONE);
    index_molecules_on_nets(nets.size());
}

// The molecules on each net, in the order of the molecules; each net's molecules are counted first, and then dealt out.
void PACKER::index_molecules_on_nets(int net_count)
{
    const auto for_each_pin = [this](auto visit) {
        for (int molecule = 0; molecule < m_pins.size(); ++molecule)
            for (const std::span<const int> list : {m_pins.inputs(molecule), m_pins.outputs(molecule)})
                for (const int net : list)
                    visit(net, molecule);
    };
    m_first_on_net.assign(static_cast<std::size_t>(net_count) + 1, 0);
    for_each_pin([this](int net, int) { ++m_first_on_net[net + 1]; });
    std::partial_sum(m_first_on_net.begin(), m_first_on_net.end(), m_first_on_net.begin());
    std::vector<std::size_t> next(m_first_on_net.begin(), m_first_on_net.end() - 1);
    m_molecules_on_net.resize(m_first_on_net.back());
    for_each_pin([&](int net, int molecule) { m_molecules_on_net[next[net]++] = molecule; });
}

void PACKER::index_reaches()
{
    m_molecule_of.assign(m_design.atoms.size(), PNR_NONE);
    for (int molecule = 0; molecule < std::ssize(m_molecules); ++molecule)
        for (const PNR_MOLECULE::MEMBER& member : m_molecules[molecule].members)
            m_molecule_of[member.atom] = molecule;
    m_reach_links.resize(m_design.atoms.size());
    if (!m_design.fabric.limits_reaches())
        return;
    for (int sink = 0; sink < std::ssize(m_design.atoms); ++sink) {
        const PNR_ATOM& atom = m_design.atoms[sink];
        if (!atom.node)
            continue;
        for (const CDB_ATOM_ITERM* input : atom.node->iterms()) {
            if (!input->get_source() || !m_design.fabric.is_reach_limited(atom.element, input->get_port_type()))
                continue;
            const int driver = m_design.number_of(input->get_source_node());
            if (driver == PNR_NONE || !m_design.atoms[driver].node)
                continue;
            m_reach_links[sink].push_back({driver, sink, input});
            m_reach_links[driver].push_back({driver, sink, input});
        }
    }
}

void PACKER::index_slot_lists()
{
    for (const PNR_BLOCK_KIND& kind : m_design.fabric.kinds()) {
        std::vector<const std::vector<int>*>& lists = m_slot_lists.emplace_back();
        std::vector<DEV_ELEMENT_ENUM>& elements = m_slot_elements.emplace_back();
        for (const auto& [element, slots] : kind.slots) {
            lists.push_back(&slots);
            elements.push_back(element);
        }
    }
}

// Those with a rank of their own go first, then the long ones, which have the fewest ranks to choose from.
std::string PACKER::pack_fixed_molecules()
{
    // In a recompile nearly every molecule is fixed, and few keys are told apart: the molecules are dealt into a list
    // for each key, in the order in which they come, as a stable sort would leave them.
    std::map<std::pair<bool, std::ptrdiff_t>, std::vector<int>> fixed_by_order;
    for (const auto& [first, length] : m_runs)
        if (length == 1 || !m_molecules[first].fills_block)
            for (int molecule = first; molecule < first + length; ++molecule)
                if (const PNR_MOLECULE& wanted = m_molecules[molecule]; wanted.fixed_block != PNR_NONE)
                    fixed_by_order[{wanted.fixed_rank == PNR_NONE, -std::ssize(wanted.members)}].push_back(molecule);
    std::vector<int> fixed;
    for (const std::vector<int>& molecules : std::views::values(fixed_by_order))
        fixed.insert(fixed.end(), molecules.begin(), molecules.end());

    std::map<int, int> cluster_in_block;
    for (const int molecule : fixed) {
        const PNR_MOLECULE& wanted = m_molecules[molecule];
        const auto [entry, is_new] = cluster_in_block.try_emplace(wanted.fixed_block, std::ssize(m_design.clusters));
        if (is_new)
            m_design.macros.push_back({new_cluster(wanted)});
        const int rank = find_rank(entry->second, molecule);
        if (rank == PNR_NONE)
            return fmt::format("node \"{}\" is assigned to {}, where other nodes leave no room for it",
                               pnr_name_of(m_design.atoms[wanted.members.front().atom].node),
                               m_design.fabric.name_of(m_design.fabric.blocks()[wanted.fixed_block]));
        put(entry->second, molecule, rank);
    }
    return {};
}

void PACKER::pack_macros()
{
    for (const auto& [first, length] : m_runs) {
        if (length == 1)
            continue;
        PNR_MACRO macro;
        for (int molecule = first; molecule < first + length; ++molecule) {
            if (!is_free(molecule))
                continue;
            macro.push_back(new_cluster(m_molecules[molecule]));
            put(macro.back(), molecule, find_rank(macro.back(), molecule));
        }
        if (!macro.empty())
            m_design.macros.push_back(std::move(macro));
    }
}

void PACKER::fill_pools()
{
    std::map<std::tuple<int, int, int, int, int, std::set<DEV_ELEMENT_ENUM>>, std::size_t> pool_of_key;
    for (int index = 0; index < std::ssize(m_molecules); ++index) {
        const PNR_MOLECULE& molecule = m_molecules[index];
        if (!is_free(index) || molecule.fills_block)
            continue;
        std::set<DEV_ELEMENT_ENUM> elements;
        for (const PNR_MOLECULE::MEMBER& member : molecule.members)
            elements.insert(m_design.atoms[member.atom].element);
        const GEN_RECT& area = molecule.area;
        const std::size_t pool =
            pool_of_key
                .try_emplace({area.x, area.y, area.width, area.height, molecule.region, elements}, m_pools.size())
                .first->second;
        m_pools.resize(pool_of_key.size());
        m_pools[pool].molecules.push_back(index);
    }
}

int PACKER::new_cluster(const PNR_MOLECULE& seed)
{
    m_design.clusters.push_back({.kind = seed.kind,
                                 .atoms = std::vector(m_design.fabric.kinds()[seed.kind].slot_count, PNR_NONE),
                                 .area = seed.area,
                                 .region = seed.region,
                                 .fixed_block = seed.fixed_block,
                                 .io_standard = seed.io_standard});
    m_members.emplace_back();
    m_free_slots.push_back(m_design.fabric.kinds()[seed.kind].slot_count);
    m_first_free_ranks.emplace_back(m_design.fabric.kinds()[seed.kind].slots.size(), 0);
    return static_cast<int>(m_members.size()) - 1;
}

int PACKER::find_rank(int cluster, int index) const
{
    const PNR_MOLECULE& molecule = m_molecules[index];
    if (!m_members[cluster].empty()) {
        const PNR_MOLECULE& first = m_molecules[m_members[cluster].front()];
        if (first.fills_block || molecule.fills_block || first.shared_controls != molecule.shared_controls)
            return PNR_NONE;
    }
    if (is_full(cluster) && !molecule.members.empty())
        return PNR_NONE;
    const PNR_BLOCK_KIND& kind = m_design.fabric.kinds()[molecule.kind];
    std::vector<const std::vector<int>*>& slots = m_member_slots;
    slots.clear();
    int ranks = kind.slot_count;
    int lowest = std::max(molecule.fixed_rank, 0);
    // A molecule that may take any rank starts where each of its lists of slots may have a free one.
    const bool skips_taken_ranks = molecule.fixed_rank == PNR_NONE && molecule.kind == m_design.clusters[cluster].kind;
    for (const PNR_MOLECULE::MEMBER& member : molecule.members) {
        const int list = slot_list_of(molecule.kind, member.atom);
        slots.push_back(m_slot_lists[molecule.kind][list]);
        ranks = std::min(ranks, static_cast<int>(slots.back()->size()) - member.offset);
        if (skips_taken_ranks)
            lowest = std::max(lowest, m_first_free_ranks[cluster][list] - member.offset);
    }
    if (molecule.fixed_rank != PNR_NONE)
        ranks = std::min(ranks, molecule.fixed_rank + 1);

    const std::vector<int>& atoms = m_design.clusters[cluster].atoms;
    for (int rank = lowest; rank < ranks; ++rank) {
        std::size_t free = 0;
        while (free < slots.size() && atoms[(*slots[free])[rank + molecule.members[free].offset]] == PNR_NONE)
            ++free;
        // A location chooses the rank itself; where the reach fails, check_reaches says so.
        if (free == slots.size() && (molecule.fixed_rank != PNR_NONE || reaches_hold(cluster, index, rank)))
            return rank;
    }
    return PNR_NONE;
}

// PNR_NONE stands for any position.
bool can_reach(const PNR_BLOCK_KIND& kind, int from, int to, DB_INPUT_PORT_TYPE input)
{
    return std::ranges::any_of(kind.reaches, [&](const PNR_REACH& reach) {
        return reach.input == input && (from == PNR_NONE || reach.from == from) && (to == PNR_NONE || reach.to == to);
    });
}

int position_in(const PNR_CLUSTER& cluster, int atom)
{
    const auto found = std::ranges::find(cluster.atoms, atom);
    return found == cluster.atoms.end() ? PNR_NONE : static_cast<int>(found - cluster.atoms.begin());
}

// Each member at the rank reaches, or is reached by, the partners that the cluster holds, and could be by those that
// it does not hold yet.
bool PACKER::reaches_hold(int cluster, int index, int rank) const
{
    const PNR_MOLECULE& molecule = m_molecules[index];
    const PNR_BLOCK_KIND& kind = m_design.fabric.kinds()[molecule.kind];
    for (const PNR_MOLECULE::MEMBER& member : molecule.members) {
        const int position = kind.slots.at(m_design.atoms[member.atom].element)[rank + member.offset];
        for (const REACH_LINK& link : m_reach_links[member.atom]) {
            const bool is_sink = link.sink == member.atom;
            const int partner = position_in(m_design.clusters[cluster], is_sink ? link.driver : link.sink);
            if (!can_reach(kind, is_sink ? partner : position, is_sink ? position : partner,
                           link.input->get_port_type()))
                return false;
        }
    }
    return true;
}

bool PACKER::has_partner_elsewhere(int cluster, int index) const
{
    for (const PNR_MOLECULE::MEMBER& member : m_molecules[index].members)
        for (const REACH_LINK& link : m_reach_links[member.atom]) {
            const int partner = m_molecule_of[link.sink == member.atom ? link.driver : link.sink];
            if (partner != PNR_NONE && !is_free(partner) && m_cluster_of[partner] != cluster)
                return true;
        }
    return false;
}

std::string PACKER::check_reaches() const
{
    std::vector<std::pair<int, int>> place_of(m_design.atoms.size(), {PNR_NONE, PNR_NONE}); // cluster and position
    for (int cluster = 0; cluster < std::ssize(m_design.clusters); ++cluster)
        for (int position = 0; position < std::ssize(m_design.clusters[cluster].atoms); ++position)
            if (const int atom = m_design.clusters[cluster].atoms[position]; atom != PNR_NONE)
                place_of[atom] = {cluster, position};

    const PNR_FABRIC& fabric = m_design.fabric;
    for (int sink = 0; sink < std::ssize(m_reach_links); ++sink)
        for (const REACH_LINK& link : m_reach_links[sink]) {
            const auto [cluster, position] = place_of[sink];
            const auto [driver_cluster, driver_position] = place_of[link.driver];
            if (link.sink != sink || (cluster != PNR_NONE && cluster == driver_cluster &&
                                      can_reach(fabric.kinds()[m_design.clusters[cluster].kind], driver_position,
                                                position, link.input->get_port_type())))
                continue;
            const PNR_ATOM& atom = m_design.atoms[sink];
            const std::string port = link.input->get_wysiwyg_port_name();
            const std::string driver = pnr_name_of(m_design.atoms[link.driver].node);
            if (!atom.site)
                return fmt::format("port {} of node \"{}\" can't be reached from node \"{}\" at any free location of "
                                   "their block",
                                   port, pnr_name_of(atom.node), driver);
            const PNR_BLOCK& block = fabric.blocks()[atom.site->block];
            const DEV_GLOBAL_ID site = block.sites[fabric.kinds()[block.kind].slots.at(atom.element)[atom.site->rank]];
            return fmt::format("node \"{}\" is assigned to {}, where node \"{}\" can't reach its port {}",
                               pnr_name_of(atom.node), fabric.device().get_translator()->get_location_name(site),
                               driver, port);
        }
    return {};
}

void PACKER::put(int index, int molecule, int rank)
{
    PNR_CLUSTER& cluster = m_design.clusters[index];
    for (const PNR_MOLECULE::MEMBER& member : m_molecules[molecule].members) {
        const int list = slot_list_of(cluster.kind, member.atom);
        int& slot = cluster.atoms[m_slot_lists[cluster.kind][list]->at(rank + member.offset)];
        m_free_slots[index] -= slot == PNR_NONE;
        slot = member.atom;
        pass_taken_slots(index, list);
    }
    for (const int signal : m_pins.global_signals(molecule))
        if (!std::ranges::count(cluster.global_signals, signal))
            cluster.global_signals.push_back(signal);
    m_free_molecules -= is_free(molecule);
    m_cluster_of[molecule] = index;
    m_members[index].push_back(molecule);
}

// Moves the first free rank of the cluster's list of slots past the slots that are taken.
void PACKER::pass_taken_slots(int cluster, int list)
{
    const std::vector<int>& slots = *m_slot_lists[m_design.clusters[cluster].kind][list];
    const std::vector<int>& atoms = m_design.clusters[cluster].atoms;
    int& first_free = m_first_free_ranks[cluster][list];
    while (first_free < std::ssize(slots) && atoms[slots[first_free]] != PNR_NONE)
        ++first_free;
}

// A full cluster takes nothing more, and its nets attract nothing to it. Nor does any cluster once every molecule has
// been put in one, as a recompile puts its kept molecules first and has few others.
void PACKER::grow(int cluster)
{
    if (is_full(cluster) || m_free_molecules == 0)
        return;
    m_growing = cluster;
    m_input_count = 0;
    for (const int molecule : m_members[cluster])
        note_nets(molecule);

    std::vector<int> tried;
    while (!m_candidates.empty()) {
        const auto best =
            std::ranges::max_element(m_candidates, {}, [this](int molecule) { return m_gains[molecule]; });
        tried.push_back(*best);
        m_candidates.erase(best);
        try_to_add(cluster, tried.back());
    }
    add_unrelated(cluster);
    for (const std::vector<int>* list : {&tried, &m_candidates})
        for (const int molecule : *list)
            m_gains[molecule] = 0;
    m_candidates.clear();
}

void PACKER::note_nets(int molecule)
{
    m_input_count += count_new_inputs(molecule);
    const auto attract = [this](int net) {
        if (m_read_by[net] == m_growing || m_driven_by[net] == m_growing ||
            molecules_on(net).size() > k_max_attracting_pins)
            return;
        for (const int other : molecules_on(net))
            if (is_free(other) && m_gains[other]++ == 0)
                m_candidates.push_back(other);
    };
    for (const int net : m_pins.inputs(molecule)) {
        attract(net);
        m_read_by[net] = m_growing;
    }
    for (const int net : m_pins.outputs(molecule)) {
        attract(net);
        m_driven_by[net] = m_growing;
    }
}

// Negative when the molecule drives nets that the cluster had to fetch so far.
int PACKER::count_new_inputs(int molecule) const
{
    int count = 0;
    for (const int net : m_pins.inputs(molecule))
        count += m_read_by[net] != m_growing && m_driven_by[net] != m_growing;
    if (m_design.fabric.kinds()[m_molecules[molecule].kind].element == DEV_ELEMENT_LAB)
        for (const int net : m_pins.outputs(molecule))
            count -= m_read_by[net] == m_growing;
    return count;
}

// A stranger would use up the little room that a region has, so at first only equals share a block.
bool PACKER::may_join(int index, const PNR_MOLECULE& molecule) const
{
    const PNR_CLUSTER& cluster = m_design.clusters[index];
    if (molecule.kind != cluster.kind)
        return false;
    if (molecule.area == cluster.area && molecule.region == cluster.region)
        return true;
    if (cluster.fixed_block != PNR_NONE)
        return (m_limits.fixed_blocks_take_strangers || molecule.region == cluster.region) &&
               m_design.allows(molecule.area, molecule.region, m_design.fabric.blocks()[cluster.fixed_block]);
    return molecule.region == cluster.region && pnr_intersect(molecule.area, cluster.area) == cluster.area;
}

bool PACKER::try_to_add(int index, int molecule)
{
    const PNR_CLUSTER& cluster = m_design.clusters[index];
    const int input_lines = m_design.fabric.kinds()[cluster.kind].input_lines;
    if (is_full(index) || !is_free(molecule) || !may_join(index, m_molecules[molecule]) ||
        has_partner_elsewhere(index, molecule) ||
        m_input_count + count_new_inputs(molecule) > input_lines * m_limits.share_of_input_lines)
        return false;
    const auto new_signals = std::ranges::count_if(m_pins.global_signals(molecule), [&](int signal) {
        return !std::ranges::count(cluster.global_signals, signal);
    });
    if (new_signals > 0 && std::ssize(cluster.global_signals) + new_signals > m_limits.global_signals)
        return false;
    const int rank = find_rank(index, molecule);
    if (rank == PNR_NONE)
        return false;
    put(index, molecule, rank);
    note_nets(molecule);
    return true;
}

void PACKER::add_unrelated(int cluster)
{
    for (POOL& pool : m_pools) {
        while (pool.first_free < pool.molecules.size() && !is_free(pool.molecules[pool.first_free]))
            ++pool.first_free;
        if (!may_join(cluster, m_molecules[pool.molecules.front()]))
            continue;
        int failures = 0;
        for (std::size_t i = pool.first_free; i < pool.molecules.size() && failures < k_max_unrelated_tries; ++i)
            failures += is_free(pool.molecules[i]) && !try_to_add(cluster, pool.molecules[i]);
    }
}

} // namespace

std::string pnr_pack(PNR_DESIGN& design)
{
    PNR_MOLECULE_RUNS runs;
    const std::string failure = pnr_form_molecules(design, &runs);
    return failure.empty() ? PACKER(design, std::move(runs)).pack() : failure;
}
