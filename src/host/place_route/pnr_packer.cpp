// The second half of packing: molecules are gathered into clusters, each time taking the one that shares most nets with
// the cluster, for as long as the block has the sites, input lines and clocks for it. Then unrelated molecules fill
// what is left, so that a design fills as few blocks as it can from the first packing on.
#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_molecules.h"
#include "platform/base/internal_error.h"
#include "platform/base/run_beside.h"
#include "platform/device/dev_device.h"
#include "platform/device/dloc_translator.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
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
// A first compile leaves most molecules free for the clusters to gather, and a recompile, which keeps the placement of
// all but the changed partitions, few, which only the kept clusters with room for them may take. From this share of
// free molecules on, every molecule's nets are found beforehand, in one pass, and else only those that the growth of a
// cluster asks for.
constexpr double k_least_free_share_for_whole_index = 0.5;
// The least molecules whose global signals are numbered beside the packing of the fixed ones, where a thread takes less
// time to start than the numbering.
constexpr std::size_t k_least_molecules_numbered_beside = 8'192;

// The nets of a molecule, each once.
struct PINS {
    std::vector<int> inputs; // that need an input line unless they start in the same block
    std::vector<int> outputs;
    std::vector<int> global_signals;
};

void note_once(int net, std::vector<int>& list)
{
    if (!std::ranges::count(list, net))
        list.push_back(net);
}

// A few short lists of numbers for each of many owners, such as the nets of each molecule, one after the other in one
// store, rather than lists of their own, which took an allocation each and as many to let go. An owner's lists may be
// added in any order, and only once; a list that has been handed out stays valid until the next is added.
template <std::size_t LIST_COUNT>
class LIST_STORE {
public:
    explicit LIST_STORE(std::size_t owners) : m_lists(owners, k_unset) {}
    bool has(int owner) const { return m_lists[owner].front() != k_unset.front(); }
    void add(int owner, const std::array<const std::vector<int>*, LIST_COUNT>& lists)
    {
        INTERNAL_ASSERT(!has(owner));
        LISTS& ends = m_lists[owner];
        ends.front() = m_numbers.size();
        for (std::size_t which = 0; which < LIST_COUNT; ++which) {
            for (const int number : *lists[which])
                m_numbers.push_back(number);
            ends[which + 1] = m_numbers.size();
        }
    }
    std::span<const int> list(int owner, std::size_t which) const
    {
        const LISTS& ends = m_lists[owner];
        return std::span(m_numbers).subspan(ends[which], ends[which + 1] - ends[which]);
    }

private:
    // Where each list of an owner starts, and where the last ends.
    using LISTS = std::array<std::size_t, LIST_COUNT + 1>;
    static constexpr LISTS k_unset = [] {
        LISTS unset;
        unset.fill(SIZE_MAX);
        return unset;
    }();

    std::vector<int> m_numbers;
    std::vector<LISTS> m_lists;
};

// A connection into an input that only some sites of the sink's block reach, such as an output counter's input from a
// PLL's VCO: driver and sink must share a block, at sites of which one reaches the other.
struct REACH_LINK {
    int driver;
    int sink;
    const CDB_ATOM_ITERM* input;
};

// Every output of the netlist in one table, those of each atom one after the other in the order of the atoms. A net is
// known by its source's place in the table, which is found from the source's atom and the source's place among the
// atom's outputs, rather than hashed.
class OUTPUT_TABLE {
public:
    explicit OUTPUT_TABLE(const PNR_DESIGN& design)
        : m_design(design), m_first_of(static_cast<std::size_t>(design.index.size()) + 1, 0)
    {
        for (int atom = 0; atom < design.index.size(); ++atom)
            m_first_of[static_cast<std::size_t>(atom) + 1] = static_cast<int>(design.index.atom(atom)->oterms().size());
        std::partial_sum(m_first_of.begin(), m_first_of.end(), m_first_of.begin());
    }

    int size() const { return m_first_of.back(); }
    int place_of(const CDB_ATOM_OTERM* source) const
    {
        const CDB_ATOM_NODE* atom = source->get_my_node();
        const auto outputs = atom->oterms();
        std::size_t place = 0;
        while (place < outputs.size() && outputs[place] != source)
            ++place;
        return place_of_output(m_design.number_of(atom), place);
    }
    // The same for the output at that place among those of the atom of that number, which a caller that walks an
    // atom's outputs knows.
    int place_of_output(int atom, std::size_t place) const
    {
        INTERNAL_ASSERT(atom != PNR_NONE && m_first_of[atom] + static_cast<int>(place) < m_first_of[atom + 1]);
        return m_first_of[atom] + static_cast<int>(place);
    }
    const CDB_ATOM_OTERM* output_at(int place) const
    {
        const int atom = static_cast<int>(std::ranges::upper_bound(m_first_of, place) - m_first_of.begin()) - 1;
        return m_design.index.atom(atom)->oterms()[place - m_first_of[atom]];
    }

private:
    const PNR_DESIGN& m_design;
    std::vector<int> m_first_of; // by atom number: the atom's first output in the table
};

// Nets numbered in the order in which they are first met, as the global signals are, which the clusters count.
class NET_NUMBERS {
public:
    explicit NET_NUMBERS(const OUTPUT_TABLE& outputs) : m_outputs(outputs), m_numbers(outputs.size(), PNR_NONE) {}

    int number_of(const CDB_ATOM_OTERM* source)
    {
        int& number = m_numbers[m_outputs.place_of(source)];
        if (number == PNR_NONE)
            number = m_count++;
        return number;
    }
    int size() const { return m_count; }

private:
    const OUTPUT_TABLE& m_outputs;
    std::vector<int> m_numbers;
    int m_count = 0;
};

bool is_open_or_dedicated(const CDB_ATOM_ITERM* input)
{
    return !input->get_source() || pnr_is_dedicated(input);
}

// An input that reads its source's net over the block's input lines, or within the block: not a global signal, nor a
// dedicated connection.
bool reads_net(const CDB_ATOM_ITERM* input)
{
    return !pnr_is_global(input) && !is_open_or_dedicated(input);
}

// What sets the molecules of one pool apart from others: their area and region, and the kinds of site of their members,
// in ascending order.
struct POOL_KEY {
    std::array<int, 5> area_and_region;
    std::vector<DEV_ELEMENT_ENUM> elements;

    auto operator<=>(const POOL_KEY&) const = default;
};

void note_element_once(DEV_ELEMENT_ENUM element, std::vector<DEV_ELEMENT_ENUM>& elements)
{
    const auto place = std::ranges::lower_bound(elements, element);
    if (place == elements.end() || *place != element)
        elements.insert(place, element);
}

// The molecules that are still free, among those that need the same kinds of site under the same constraint.
struct FREE_LIST {
    std::vector<int> molecules;
    std::size_t first_free = 0;
};

// Without the whole index, the pool's molecules are also dealt by shape: those of one shape find a rank in a cluster or
// none does, as they differ only in their nets and global signals.
struct POOL : FREE_LIST {
    std::vector<FREE_LIST> shapes;
};

class PACKER {
public:
    PACKER(PNR_DESIGN& design, PNR_MOLECULE_RUNS runs)
        : m_design(design), m_limits(k_limits_by_tightness[design.problem.tightness]),
          m_molecules(std::move(runs.molecules)), m_runs(std::move(runs.runs)), m_outputs(design),
          m_pins(m_molecules.size()), m_global_signals(m_molecules.size())
    {
        m_cluster_of.assign(m_molecules.size(), PNR_NONE);
        m_free_molecules = m_molecules.size();
        m_gains.assign(m_molecules.size(), 0);
        index_slot_lists();
    }

    std::string pack();

private:
    bool indexes_every_molecule() const;
    void index_nets();
    void number_global_signals();
    std::span<const int> global_signals(int molecule) const { return m_global_signals.list(molecule, 0); }
    // The molecule's inputs and outputs, and the molecules on a net as far as they may be attracted: without the
    // whole index, none for a net that no free molecule was on. Both are asked for in the innermost loops of the
    // growth.
    std::array<std::span<const int>, 2> pins_of(int molecule)
    {
        if (!m_pins.has(molecule))
            find_pins(molecule, nullptr);
        return {m_pins.list(molecule, 0), m_pins.list(molecule, 1)};
    }
    std::span<const int> molecules_on(int net)
    {
        if (m_whole_index)
            return std::span(m_molecules_on_net)
                .subspan(m_first_on_net[net], m_first_on_net[net + 1] - m_first_on_net[net]);
        if (!m_free_molecule_was_on[net])
            return {};
        if (!m_molecules_on_nets->has(net))
            find_molecules_on(net);
        return m_molecules_on_nets->list(net, 0);
    }
    void find_pins(int molecule, NET_NUMBERS* global_signals);
    void index_molecules_on_nets();
    void find_molecules_on(int net);
    void mark_nets_of_free_molecules();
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
    std::string pack_fixed_molecules(std::vector<int>& fixed);
    void pack_macros();
    void fill_pools();
    int new_cluster(const PNR_MOLECULE& seed);
    int find_rank(int cluster, int molecule) const;
    bool is_free_at_fixed_rank(int cluster, const PNR_MOLECULE& molecule) const;
    void pass_taken_slots(int cluster, int list);
    bool reaches_hold(int cluster, int molecule, int rank) const;
    [[gnu::always_inline]] inline bool has_partner_elsewhere(int cluster, int molecule) const;
    std::string check_reaches() const;
    void put(int cluster, int molecule, int rank);
    void take_slots(int cluster, int molecule, int rank);
    void add_global_signals(int cluster, int molecule);
    void grow(int cluster);
    void note_nets(int molecule);
    bool try_to_add(int cluster, int molecule);
    bool may_join(int cluster, const PNR_MOLECULE& molecule) const;
    int count_new_inputs(int molecule);
    // Both are asked for whenever a molecule is tried.
    [[gnu::always_inline]] inline bool may_enter(int cluster, int molecule) const;
    [[gnu::always_inline]] inline bool has_room_for_signals(int cluster, int molecule) const;
    bool has_room_for_a_free_molecule(int cluster);
    void pass_taken_molecules(FREE_LIST& list) const;
    void deal_shapes();
    void add_unrelated(int cluster);
    bool is_free(int molecule) const { return m_cluster_of[molecule] == PNR_NONE; }
    // A cluster without a free slot takes no molecule; a recompile's kept clusters are mostly so.
    bool is_full(int cluster) const { return m_free_slots[cluster] == 0; }

    PNR_DESIGN& m_design;
    LIMITS m_limits;
    std::vector<PNR_MOLECULE> m_molecules;
    std::vector<PNR_MOLECULE_RUNS::RUN> m_runs;
    // Where few molecules are free, only the nets of those clusters that may take one of them are asked for: a
    // molecule's nets are then found when first asked for, and the molecules on a net only for a net that a free
    // molecule is on, from the net's fan-outs. A global signal is numbered in the order in which it is first met, so
    // that all are numbered beforehand.
    bool m_whole_index = false;
    OUTPUT_TABLE m_outputs;
    LIST_STORE<2> m_pins;           // by molecule: inputs and outputs
    LIST_STORE<1> m_global_signals; // by molecule
    PINS m_pins_at_hand;            // in room kept from one molecule to the next
    // With the whole index, the molecules on each net, in the order of the molecules: those of net n from
    // m_first_on_net[n] on.
    std::vector<int> m_molecules_on_net;
    std::vector<std::size_t> m_first_on_net;
    // Else those that have been asked for, and by net whether a free molecule was on it once the fixed molecules and
    // the macros had been put: a net without attracts nothing.
    std::optional<LIST_STORE<1>> m_molecules_on_nets;
    std::vector<char> m_free_molecule_was_on;
    std::vector<int> m_molecules_at_hand;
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
    m_whole_index = indexes_every_molecule();
    if (m_whole_index)
        index_nets();
    m_read_by.assign(m_outputs.size(), PNR_NONE);
    m_driven_by.assign(m_outputs.size(), PNR_NONE);
    // The fixed molecules take their slots without their global signals, which a recompile, whose molecules are
    // nearly all fixed, numbers meanwhile where it has many; then each brings its signals to its cluster, in the same
    // order.
    std::string failure;
    std::vector<int> fixed;
    const auto pack_fixed = [&] {
        index_reaches();
        failure = pack_fixed_molecules(fixed);
    };
    if (m_whole_index) {
        pack_fixed();
    } else if (m_molecules.size() >= k_least_molecules_numbered_beside) {
        gen_run_beside([this] { number_global_signals(); }, pack_fixed);
    } else {
        number_global_signals();
        pack_fixed();
    }
    if (!failure.empty())
        return failure;
    for (const int molecule : fixed)
        add_global_signals(m_cluster_of[molecule], molecule);
    pack_macros();
    fill_pools();
    if (!m_whole_index) {
        mark_nets_of_free_molecules();
        deal_shapes();
    }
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

// Whether most molecules are left free once those that a location or a macro puts have been put.
bool PACKER::indexes_every_molecule() const
{
    std::size_t left_free = 0;
    for (const auto& [first, length] : m_runs)
        left_free += length == 1 && m_molecules[first].fixed_block == PNR_NONE;
    return static_cast<double>(left_free) >=
           k_least_free_share_for_whole_index * static_cast<double>(m_molecules.size());
}

// Every molecule's nets and global signals, in one pass, and then the molecules on every net.
void PACKER::index_nets()
{
    NET_NUMBERS global_signals(m_outputs);
    for (int molecule = 0; molecule < std::ssize(m_molecules); ++molecule)
        find_pins(molecule, &global_signals);
    m_design.global_signal_count = global_signals.size();
    index_molecules_on_nets();
}

void PACKER::number_global_signals()
{
    NET_NUMBERS numbers(m_outputs);
    std::vector<int> signals;
    for (int molecule = 0; molecule < std::ssize(m_molecules); ++molecule) {
        signals.clear();
        for (const PNR_MOLECULE::MEMBER& member : m_molecules[molecule].members)
            for (const CDB_ATOM_ITERM* input : m_design.atoms[member.atom].node->iterms())
                if (pnr_is_global(input))
                    note_once(numbers.number_of(input->get_source()), signals);
        m_global_signals.add(molecule, {&signals});
    }
    m_design.global_signal_count = numbers.size();
}

// The molecule's nets, and its global signals too where they are to be numbered.
void PACKER::find_pins(int molecule, NET_NUMBERS* global_signals)
{
    PINS& pins = m_pins_at_hand;
    pins.inputs.clear();
    pins.outputs.clear();
    pins.global_signals.clear();
    for (const PNR_MOLECULE::MEMBER& member : m_molecules[molecule].members) {
        const CDB_ATOM_NODE* atom = m_design.atoms[member.atom].node;
        for (std::size_t place = 0; place < atom->oterms().size(); ++place)
            note_once(m_outputs.place_of_output(member.atom, place), pins.outputs);
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            if (pnr_is_global(input)) {
                if (global_signals)
                    note_once(global_signals->number_of(input->get_source()), pins.global_signals);
            } else if (!is_open_or_dedicated(input)) {
                note_once(m_outputs.place_of(input->get_source()), pins.inputs);
            }
        }
    }
    std::erase_if(pins.inputs, [&](int net) { return std::ranges::count(pins.outputs, net); });
    m_pins.add(molecule, {&pins.inputs, &pins.outputs});
    if (global_signals)
        m_global_signals.add(molecule, {&pins.global_signals});
}

// The molecules on each net, in the order of the molecules; each net's molecules are counted first, and then dealt out.
void PACKER::index_molecules_on_nets()
{
    const auto for_each_pin = [this](auto visit) {
        for (int molecule = 0; molecule < std::ssize(m_molecules); ++molecule)
            for (const std::span<const int> list : pins_of(molecule))
                for (const int net : list)
                    visit(net, molecule);
    };
    m_first_on_net.assign(static_cast<std::size_t>(m_outputs.size()) + 1, 0);
    for_each_pin([this](int net, int) { ++m_first_on_net[net + 1]; });
    std::partial_sum(m_first_on_net.begin(), m_first_on_net.end(), m_first_on_net.begin());
    std::vector<std::size_t> next(m_first_on_net.begin(), m_first_on_net.end() - 1);
    m_molecules_on_net.resize(m_first_on_net.back());
    for_each_pin([&](int net, int molecule) { m_molecules_on_net[next[net]++] = molecule; });
}

// The molecule of the net's source, and those of the sinks that read it, as find_pins() has it, in their order.
void PACKER::find_molecules_on(int net)
{
    std::vector<int>& molecules = m_molecules_at_hand;
    molecules.clear();
    const auto note = [&](const CDB_ATOM_NODE* atom) {
        const int number = m_design.number_of(atom);
        if (const int molecule = number == PNR_NONE ? PNR_NONE : m_molecule_of[number]; molecule != PNR_NONE)
            molecules.push_back(molecule);
    };
    const CDB_ATOM_OTERM* source = m_outputs.output_at(net);
    note(source->get_my_node());
    for (const CDB_ATOM_ITERM* input : source->fanouts())
        if (reads_net(input))
            note(input->get_my_node());
    std::ranges::sort(molecules);
    molecules.erase(std::ranges::unique(molecules).begin(), molecules.end());
    m_molecules_on_nets->add(net, {&molecules});
}

void PACKER::mark_nets_of_free_molecules()
{
    m_molecules_on_nets.emplace(static_cast<std::size_t>(m_outputs.size()));
    m_free_molecule_was_on.assign(m_outputs.size(), false);
    for (int molecule = 0; molecule < std::ssize(m_molecules); ++molecule)
        if (is_free(molecule))
            for (const std::span<const int> list : pins_of(molecule))
                for (const int net : list)
                    m_free_molecule_was_on[net] = true;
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

// Those with a rank of their own go first, then the long ones, which have the fewest ranks to choose from: `fixed`, in
// which each takes its slots.
std::string PACKER::pack_fixed_molecules(std::vector<int>& fixed)
{
    // In a recompile nearly every molecule is fixed, and few keys are told apart: the molecules are dealt into a list
    // for each key, in the order in which they come, as a stable sort would leave them.
    std::map<std::pair<bool, std::ptrdiff_t>, std::vector<int>> fixed_by_order;
    for (const auto& [first, length] : m_runs)
        if (length == 1 || !m_molecules[first].fills_block)
            for (int molecule = first; molecule < first + length; ++molecule)
                if (const PNR_MOLECULE& wanted = m_molecules[molecule]; wanted.fixed_block != PNR_NONE)
                    fixed_by_order[{wanted.fixed_rank == PNR_NONE, -std::ssize(wanted.members)}].push_back(molecule);
    for (const std::vector<int>& molecules : std::views::values(fixed_by_order))
        fixed.insert(fixed.end(), molecules.begin(), molecules.end());

    std::vector<int> cluster_in_block(m_design.fabric.blocks().size(), PNR_NONE);
    for (const int molecule : fixed) {
        const PNR_MOLECULE& wanted = m_molecules[molecule];
        int& cluster = cluster_in_block[wanted.fixed_block];
        if (cluster == PNR_NONE) {
            cluster = new_cluster(wanted);
            m_design.macros.push_back({cluster});
        }
        const int rank = find_rank(cluster, molecule);
        if (rank == PNR_NONE)
            return fmt::format("node \"{}\" is assigned to {}, where other nodes leave no room for it",
                               pnr_name_of(m_design.atoms[wanted.members.front().atom].node),
                               m_design.fabric.name_of(m_design.fabric.blocks()[wanted.fixed_block]));
        take_slots(cluster, molecule, rank);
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

// Molecules that come one after the other mostly share a pool, so a molecule's key is looked up only where it differs
// from the one before.
void PACKER::fill_pools()
{
    std::map<POOL_KEY, std::size_t> pool_of_key;
    POOL_KEY key;      // of the molecule at hand
    POOL_KEY last_key; // of the last one that was looked up, in room kept from one molecule to the next
    std::size_t pool = 0;
    for (int index = 0; index < std::ssize(m_molecules); ++index) {
        const PNR_MOLECULE& molecule = m_molecules[index];
        if (!is_free(index) || molecule.fills_block)
            continue;
        const GEN_RECT& area = molecule.area;
        key.area_and_region = {area.x, area.y, area.width, area.height, molecule.region};
        key.elements.clear();
        for (const PNR_MOLECULE::MEMBER& member : molecule.members)
            note_element_once(m_design.atoms[member.atom].element, key.elements);
        if (m_pools.empty() || key != last_key) {
            pool = pool_of_key.try_emplace(key, m_pools.size()).first->second;
            m_pools.resize(pool_of_key.size());
            std::swap(key, last_key);
        }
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
    // A cluster holds at most a molecule a slot, so its list of members takes a single allocation.
    m_members.emplace_back().reserve(m_design.fabric.kinds()[seed.kind].slot_count);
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
    if (molecule.fixed_rank != PNR_NONE)
        return is_free_at_fixed_rank(cluster, molecule) ? molecule.fixed_rank : PNR_NONE;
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

// The one rank that a location gives the molecule, which a recompile asks of nearly every molecule: whether the rank
// lies in each member's list of slots, and the slot there is free.
bool PACKER::is_free_at_fixed_rank(int cluster, const PNR_MOLECULE& molecule) const
{
    const int rank = molecule.fixed_rank;
    if (rank < 0 || rank >= m_design.fabric.kinds()[molecule.kind].slot_count)
        return false;
    const std::vector<int>& atoms = m_design.clusters[cluster].atoms;
    return std::ranges::all_of(molecule.members, [&](const PNR_MOLECULE::MEMBER& member) {
        const std::vector<int>& slots = *m_slot_lists[molecule.kind][slot_list_of(molecule.kind, member.atom)];
        const int place = rank + member.offset;
        return place < std::ssize(slots) && atoms[slots[place]] == PNR_NONE;
    });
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
    if (!m_design.fabric.limits_reaches()) // as index_reaches() has found no link then
        return {};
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

void PACKER::put(int cluster, int molecule, int rank)
{
    take_slots(cluster, molecule, rank);
    add_global_signals(cluster, molecule);
}

void PACKER::take_slots(int index, int molecule, int rank)
{
    PNR_CLUSTER& cluster = m_design.clusters[index];
    for (const PNR_MOLECULE::MEMBER& member : m_molecules[molecule].members) {
        const int list = slot_list_of(cluster.kind, member.atom);
        int& slot = cluster.atoms[m_slot_lists[cluster.kind][list]->at(rank + member.offset)];
        m_free_slots[index] -= slot == PNR_NONE;
        slot = member.atom;
        pass_taken_slots(index, list);
    }
    m_free_molecules -= is_free(molecule);
    m_cluster_of[molecule] = index;
    m_members[index].push_back(molecule);
}

void PACKER::add_global_signals(int index, int molecule)
{
    std::vector<int>& signals = m_design.clusters[index].global_signals;
    for (const int signal : global_signals(molecule))
        if (!std::ranges::count(signals, signal))
            signals.push_back(signal);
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
// been put in one, as a recompile puts its kept molecules first and has few others, nor one that none of them may
// enter: growing it would only mark its own nets, which no other cluster reads. Where most molecules are free, nearly
// every cluster that is not full has room for one, and the look would be wasted.
void PACKER::grow(int cluster)
{
    if (is_full(cluster) || m_free_molecules == 0 || (!m_whole_index && !has_room_for_a_free_molecule(cluster)))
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
        if (m_read_by[net] == m_growing || m_driven_by[net] == m_growing)
            return;
        const std::span<const int> molecules = molecules_on(net);
        if (molecules.size() > k_max_attracting_pins)
            return;
        for (const int other : molecules)
            if (is_free(other) && m_gains[other]++ == 0)
                m_candidates.push_back(other);
    };
    const auto [inputs, outputs] = pins_of(molecule);
    for (const int net : inputs) {
        attract(net);
        m_read_by[net] = m_growing;
    }
    for (const int net : outputs) {
        attract(net);
        m_driven_by[net] = m_growing;
    }
}

// Negative when the molecule drives nets that the cluster had to fetch so far.
int PACKER::count_new_inputs(int molecule)
{
    const auto [inputs, outputs] = pins_of(molecule);
    int count = 0;
    for (const int net : inputs)
        count += m_read_by[net] != m_growing && m_driven_by[net] != m_growing;
    if (m_design.fabric.kinds()[m_molecules[molecule].kind].element == DEV_ELEMENT_LAB)
        for (const int net : outputs)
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

// What a molecule needs of a cluster but for its input lines, which only the nets of both tell.
bool PACKER::may_enter(int cluster, int molecule) const
{
    return !is_full(cluster) && is_free(molecule) && may_join(cluster, m_molecules[molecule]) &&
           !has_partner_elsewhere(cluster, molecule);
}

bool PACKER::has_room_for_signals(int index, int molecule) const
{
    const PNR_CLUSTER& cluster = m_design.clusters[index];
    const auto new_signals = std::ranges::count_if(
        global_signals(molecule), [&](int signal) { return !std::ranges::count(cluster.global_signals, signal); });
    return new_signals == 0 || std::ssize(cluster.global_signals) + new_signals <= m_limits.global_signals;
}

bool PACKER::try_to_add(int index, int molecule)
{
    const int input_lines = m_design.fabric.kinds()[m_design.clusters[index].kind].input_lines;
    if (!may_enter(index, molecule) ||
        m_input_count + count_new_inputs(molecule) > input_lines * m_limits.share_of_input_lines ||
        !has_room_for_signals(index, molecule))
        return false;
    const int rank = find_rank(index, molecule);
    if (rank == PNR_NONE)
        return false;
    put(index, molecule, rank);
    note_nets(molecule);
    return true;
}

// Whether a free molecule of some shape may join the cluster and finds a rank in it. A cluster that grows holds a
// molecule already, which only the molecules of the pools may join: one that fills its block stays alone.
bool PACKER::has_room_for_a_free_molecule(int cluster)
{
    for (POOL& pool : m_pools)
        for (FREE_LIST& shape : pool.shapes) {
            pass_taken_molecules(shape);
            if (shape.first_free == shape.molecules.size())
                continue;
            const int molecule = shape.molecules[shape.first_free];
            if (may_join(cluster, m_molecules[molecule]) && find_rank(cluster, molecule) != PNR_NONE)
                return true;
        }
    return false;
}

// Moves the list's first free molecule past those that have been put.
void PACKER::pass_taken_molecules(FREE_LIST& list) const
{
    while (list.first_free < list.molecules.size() && !is_free(list.molecules[list.first_free]))
        ++list.first_free;
}

// What find_rank() reads of a molecule: its kind, its rank if it has one, the controls that it shares, and each
// member's list of slots and offset. The area and region are the pool's. A molecule that a member's reach ties to
// its partners is a shape of its own.
void PACKER::deal_shapes()
{
    std::map<std::pair<std::vector<int>, std::vector<const void*>>, std::size_t> shape_of_key;
    std::pair<std::vector<int>, std::vector<const void*>> key;
    for (POOL& pool : m_pools) {
        shape_of_key.clear();
        for (const int index : pool.molecules) {
            const PNR_MOLECULE& molecule = m_molecules[index];
            std::vector<int>& ranks = key.first;
            ranks = {molecule.kind, molecule.fixed_rank};
            for (const PNR_MOLECULE::MEMBER& member : molecule.members) {
                ranks.push_back(slot_list_of(molecule.kind, member.atom));
                ranks.push_back(member.offset);
                if (!m_reach_links[member.atom].empty())
                    ranks.push_back(-index - 1);
            }
            key.second = molecule.shared_controls;
            const std::size_t shape = shape_of_key.try_emplace(key, pool.shapes.size()).first->second;
            pool.shapes.resize(shape_of_key.size());
            pool.shapes[shape].molecules.push_back(index);
        }
    }
}

void PACKER::add_unrelated(int cluster)
{
    for (POOL& pool : m_pools) {
        pass_taken_molecules(pool);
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
