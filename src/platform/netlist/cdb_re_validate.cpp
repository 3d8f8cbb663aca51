#include "platform/base/fetch_ahead.h"
#include "platform/base/internal_error.h"
#include "platform/base/run_beside.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_id_set.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace {

std::string describe(const CDB_RE_NODE* node)
{
    if (node->get_atom())
        return fmt::format("atom \"{}\"", node->get_atom()->get_string_hpath());
    return fmt::format("routing element {} of type {}", node->get_global_id(), node->get_string_type_name());
}

std::string describe(const CDB_ATOM_ITERM* input)
{
    return fmt::format("input {}[{}] of atom \"{}\"", input->get_wysiwyg_port_name(), input->get_literal_index(),
                       input->get_my_node()->get_string_hpath());
}

// Asks the memory for both lines that a small object may lie across: what a check reads of it may lie on the second,
// as the source of an atom's input does for some inputs, though the input starts on the first.
template <class OBJECT>
void fetch_whole_ahead(const OBJECT* object)
{
    constexpr std::size_t k_line_bytes = 64;
    static_assert(sizeof(OBJECT) <= k_line_bytes, "an object larger than a line may lie across three");
    fetch_ahead(object);
    fetch_ahead(reinterpret_cast<const char*>(object) + sizeof(OBJECT) - 1);
}

// Checks that wait a few steps for the memory that they read, which their caller asks for as it queues them. The
// oldest is done when the queue is full, and every one waiting is done before the caller tells a fault that it found
// after them, so that the first fault is still the one told. Memory that is found only through what the caller asked
// for is asked for halfway, when that has come.
template <class CHECK, std::size_t SIZE>
class CHECKS_IN_FLIGHT {
public:
    // Each answers whether its check passed.
    template <class RUN, class HALFWAY>
    bool push(const CHECK& check, RUN run, HALFWAY halfway)
    {
        if (m_count == SIZE && !run_first(run))
            return false;
        m_checks[(m_first + m_count++) % SIZE] = check;
        if (m_count > k_halfway)
            halfway(m_checks[(m_first + m_count - 1 - k_halfway) % SIZE]);
        return true;
    }
    template <class RUN>
    bool run_all(RUN run)
    {
        while (m_count > 0)
            if (!run_first(run))
                return false;
        return true;
    }

private:
    template <class RUN>
    bool run_first(RUN& run)
    {
        const CHECK check = m_checks[m_first];
        m_first = (m_first + 1) % SIZE;
        --m_count;
        return run(check);
    }

    static constexpr std::size_t k_halfway = SIZE / 2;
    std::array<CHECK, SIZE> m_checks{}; // a ring, from the first waiting
    std::size_t m_first = 0;
    std::size_t m_count = 0;
};

// How the walks of the nets tell the check of the atoms' inputs which of them they reached. An input's number takes
// the node's list of inputs, far from the input and from the node, where the count of the inputs reached at each node
// takes only the node's number. Each input reached stands for an input of the node's atom with a source, a different
// one for each, as an atom's input has one routing input at most: a count that is the atom's inputs with a source
// says that every one of them was reached, and the check reads neither the node's list nor its inputs. Where a count
// says less, the check is made again marking each input, which tells which and names the first fault.
enum class SINKS { COUNTED, MARKED };

// A check that only answers whether the routing is legal may be made in two parts side by side, which read the nodes
// each for their own questions: those of the elements ask the device, and those of the nets follow the routing from
// the atoms. Neither reads what the other writes, and the routing is legal when both pass.
enum class PARTS { ALL, ELEMENTS, NETS };

// The nodes, by their place in the netlist, whose elements a part checks: the elements may be checked in several parts
// side by side, each of some of the nodes, which then also find a global id used twice only among their own.
struct SLOTS {
    std::size_t first = 0;
    std::size_t end = std::numeric_limits<std::size_t>::max();
};

// Fewer nodes are checked sooner than a thread starts.
constexpr std::size_t k_least_nodes_in_halves = 8'192;

// A bit for each of a count of inputs.
class INPUT_BITS {
public:
    void assign(std::size_t count) { m_words.assign((count + k_word_bits - 1) / k_word_bits, 0); }
    void set(std::size_t input) { m_words[input / k_word_bits] |= std::uint64_t{1} << input % k_word_bits; }
    bool test(std::size_t input) const { return (m_words[input / k_word_bits] >> input % k_word_bits & 1) != 0; }
    // Sets those that the other, of the same count, has set.
    void join(const INPUT_BITS& other)
    {
        for (std::size_t word = 0; word < m_words.size(); ++word)
            m_words[word] |= other.m_words[word];
    }

private:
    static constexpr std::size_t k_word_bits = 64;
    std::vector<std::uint64_t> m_words;
};

// Each check answers whether it passed, and otherwise leaves its reason.
class ROUTING_CHECK {
public:
    ROUTING_CHECK(const CDB_RE_NETLIST& netlist, const CDB_RE_NETLIST_VALIDATOR_INTERFACE& rules, SINKS sinks,
                  std::string* reason, PARTS parts = PARTS::ALL, SLOTS slots = {})
        : m_netlist(netlist), m_rules(rules), m_sinks_marked(sinks == SINKS::MARKED), m_reason(reason),
          m_checks_elements(parts != PARTS::NETS), m_checks_nets(parts != PARTS::ELEMENTS), m_slots(slots)
    {
        INTERNAL_ASSERT_TEXT(!m_checks_nets || (slots.first == 0 && slots.end >= netlist.nodes().size()),
                             "The walks of the nets number the inputs of every node");
        if (m_checks_nets)
            m_numbering.reserve(netlist.nodes().size());
    }

    bool run()
    {
        return check_nodes() &&
               (!m_checks_nets || (check_nets() && check_all_elements_driven() && check_all_inputs_routed()));
    }

    // Of the nodes that it checked.
    const CDB_ID_SET& used_ids() const { return m_used_ids; }

private:
    template <class... ARGS>
    bool fail(fmt::format_string<ARGS...> format, ARGS&&... args) const
    {
        if (m_reason)
            *m_reason = fmt::format(format, std::forward<ARGS>(args)...);
        return false;
    }

    // The one pass over every node: a large routing's nodes do not stay in the cache from one pass to the next, so
    // this pass checks the elements and, for the walks of the nets, numbers their inputs, lists the nodes of atoms,
    // where the walks start, and marks the elements that must have a driver.
    bool check_nodes()
    {
        const CDB_RE_NETLIST::NODE_RANGE nodes = m_netlist.nodes();
        const std::size_t end = std::min(m_slots.end, nodes.size());
        for (std::size_t slot = m_slots.first; slot < end; ++slot) {
            const CDB_RE_NODE* node = nodes[slot];
            if (m_checks_nets)
                number_inputs(node);
            if (m_checks_elements && !check_element(nodes, slot))
                return false;
        }
        return check_waiting_connections();
    }

    void number_inputs(const CDB_RE_NODE* node)
    {
        const std::size_t first_input = m_numbering.number_next(node);
        if (node->is_src_or_dest())
            m_atom_nodes.push_back(node);
        else if (m_needs_drivers && !node->get_single_iterm()->is_vcc_or_gnd())
            mark_needing_driver(first_input);
    }

    bool check_element(const CDB_RE_NETLIST::NODE_RANGE& nodes, std::size_t slot)
    {
        fetch_nodes_ahead(nodes, slot);
        const CDB_RE_NODE* node = nodes[slot];
        if (node->is_routing_resource()) {
            const std::uint32_t id = node->get_global_id();
            if (m_ids_must_be_unique && id != CDB_NO_LOCATION && !m_used_ids.insert(id))
                return check_waiting_connections() && fail("The {} is used twice", describe(node));
            if (!m_allows_antennas && !node->get_single_oterm()->has_fanout())
                return check_waiting_connections() && fail("The {} drives nothing", describe(node));
        }
        for (const CDB_RE_OBJECT* output : node->oterms())
            if (!check_fanouts(node, output))
                return false;
        return true;
    }

    // A large routing's elements lie far apart in the device's tables, and the elements that they drive far apart in
    // the netlist: each node's are asked for some nodes before it is checked, the device's fan-outs and the driven
    // nodes once the device's element and the node have come, and for the node of an atom the atom, which holds its
    // global id.
    static constexpr std::size_t k_elements_ahead = 16;
    static constexpr std::size_t k_fanouts_ahead = 8;

    void fetch_nodes_ahead(const CDB_RE_NETLIST::NODE_RANGE& nodes, std::size_t slot) const
    {
        if (slot + k_elements_ahead < nodes.size())
            if (const CDB_RE_NODE* node = nodes[slot + k_elements_ahead]; node->is_routing_resource())
                m_rules.fetch_element_ahead(node->get_global_id());
        if (slot + k_fanouts_ahead < nodes.size()) {
            const CDB_RE_NODE* node = nodes[slot + k_fanouts_ahead];
            if (node->is_routing_resource()) {
                m_rules.fetch_fanouts_ahead(node->get_global_id());
                for (const CDB_RE_OBJECT* input : node->get_single_oterm()->fanouts())
                    fetch_ahead(input);
            } else {
                node->fetch_atom_ahead();
            }
        }
    }

    // A limit is at least one input, so only an output that drives more than one can pass it, and the limit of
    // the many outputs that drive one input, or none, is not asked.
    bool check_fanouts(const CDB_RE_NODE* node, const CDB_RE_OBJECT* output)
    {
        constexpr int k_fanout_within_any_limit = 1;
        const int fanout = output->get_number_of_fanout();
        if (fanout > k_fanout_within_any_limit)
            if (const int limit = m_rules.get_max_fanout(node); limit > 0 && fanout > limit)
                return check_waiting_connections() &&
                       fail("The {} drives {} inputs, but can drive only {}", describe(node), fanout, limit);
        for (const CDB_RE_OBJECT* input : output->fanouts()) {
            if (input->is_of_atom_node()) {
                if (!await_connection({node, input}))
                    return false;
            } else if (!m_rules.is_connection_legal(node, input->get_my_node())) {
                return check_waiting_connections() && fail_connection(node, input);
            }
        }
        return true;
    }

    // Whether a node may drive another depends on the global ids of both, and that of the node of an atom lies in
    // the atom, far from the routing and from other atoms: such a connection is checked a few like it later, its
    // node asked of the memory when its source is checked and the atom halfway.
    struct CONNECTION {
        const CDB_RE_NODE* source;
        const CDB_RE_OBJECT* input;
    };

    bool await_connection(const CONNECTION& connection)
    {
        connection.input->get_my_node()->fetch_global_id_ahead();
        return m_connections.push(
            connection, [this](const CONNECTION& c) { return check_connection(c); },
            [](const CONNECTION& c) { c.input->get_my_node()->fetch_atom_ahead(); });
    }

    bool check_connection(const CONNECTION& connection)
    {
        return m_rules.is_connection_legal(connection.source, connection.input->get_my_node()) ||
               fail_connection(connection.source, connection.input);
    }

    bool fail_connection(const CDB_RE_NODE* source, const CDB_RE_OBJECT* input)
    {
        return fail("The {} cannot drive the {}", describe(source), describe(input->get_my_node()));
    }

    bool check_waiting_connections()
    {
        return m_connections.run_all([this](const CONNECTION& c) { return check_connection(c); });
    }

    // The atoms' inputs that the nets reach, and their routing nodes, lie far from the routing that reaches them and
    // from one another: each is asked of the memory when the walk reaches it and checked a few inputs later.
    struct SINK {
        const CDB_RE_OBJECT* input;
        const CDB_ATOM_ITERM* atom_input;
        const CDB_RE_OBJECT* root;
    };

    // So many that their memory has come by the time the first is checked.
    static constexpr std::size_t k_checks_in_flight = 16;

    // The walks of the nets from some of the atoms, with what they reached. Walks from different atoms read only what
    // the pass over the nodes made, so a check that answers only whether the routing is legal walks from the two
    // halves of a large routing's atoms side by side, each half with walks of its own, which are then joined: an
    // input is reached where either reached it, and as many of a node's inputs as both reached. The reason that a
    // walk fails, where it is kept, is kept by the check that walks from every atom in turn.
    struct WALKS {
        INPUT_BITS is_reached;                      // by input: some atom drives it
        std::vector<std::uint32_t> reached_at_node; // by an atom's node's first input: how many some atom drives
        std::vector<const CDB_RE_OBJECT*> pending_outputs;
        CHECKS_IN_FLIGHT<SINK, k_checks_in_flight> sinks;
    };

    void start_walks(WALKS& walks) const
    {
        walks.is_reached.assign(m_numbering.size());
        if (!m_sinks_marked)
            walks.reached_at_node.assign(m_numbering.size(), 0);
    }

    bool check_nets()
    {
        const std::span<const CDB_RE_NODE* const> atoms(m_atom_nodes);
        start_walks(m_walks);
        if (m_sinks_marked || m_reason || m_netlist.nodes().size() < k_least_nodes_in_halves)
            return walk_nets(atoms, m_walks);
        WALKS second;
        const std::size_t half = atoms.size() / 2;
        bool first_passes = false;
        bool second_passes = false;
        gen_run_beside(
            [&] {
                start_walks(second);
                second_passes = walk_nets(atoms.subspan(half), second);
            },
            [&] { first_passes = walk_nets(atoms.first(half), m_walks); });
        if (!first_passes || !second_passes)
            return false;
        m_walks.is_reached.join(second.is_reached);
        for (std::size_t input = 0; input < second.reached_at_node.size(); ++input)
            m_walks.reached_at_node[input] += second.reached_at_node[input];
        return true;
    }

    bool walk_nets(std::span<const CDB_RE_NODE* const> atoms, WALKS& walks) const
    {
        for (const CDB_RE_NODE* node : atoms)
            for (const CDB_RE_OBJECT* root : node->oterms())
                if (!check_net(root, walks))
                    return false;
        return check_waiting_sinks(walks);
    }

    // An element has one driver, so a walk that starts at an atom cannot enter a loop. Every net's walk keeps its
    // outputs to visit in the same list.
    bool check_net(const CDB_RE_OBJECT* root, WALKS& walks) const
    {
        std::vector<const CDB_RE_OBJECT*>& pending = walks.pending_outputs;
        for (pending.assign(1, root); !pending.empty();) {
            const CDB_RE_OBJECT* output = pending.back();
            pending.pop_back();
            for (const CDB_RE_OBJECT* input : output->fanouts()) {
                // Only a terminal of an atom's node stands for an atom's input.
                if (const CDB_ATOM_ITERM* sink = input->get_equivalent_atom_iterm()) {
                    if (!await_sink({input, sink, root}, walks))
                        return false;
                    continue;
                }
                mark_reached(input, walks);
                if (input->get_my_node()->is_routing_resource())
                    pending.push_back(input->get_my_node()->get_single_oterm());
                else
                    return check_waiting_sinks(walks) &&
                           fail("A route from the {} ends at an atom that no longer exists",
                                describe(root->get_my_node()));
            }
        }
        return true;
    }

    bool await_sink(const SINK& sink, WALKS& walks) const
    {
        fetch_whole_ahead(sink.atom_input);
        m_numbering.fetch_node_ahead(sink.input);
        if (!m_sinks_marked)
            return walks.sinks.push(
                sink, [&](const SINK& s) { return check_sink(s, walks); },
                [this](const SINK& s) { m_numbering.fetch_first_ahead(s.input->get_my_node()); });
        return walks.sinks.push(
            sink, [&](const SINK& s) { return check_sink(s, walks); },
            [this](const SINK& s) { m_numbering.fetch_ahead(s.input); });
    }

    bool check_sink(const SINK& sink, WALKS& walks) const
    {
        if (m_sinks_marked)
            mark_reached(sink.input, walks);
        else if (const int first = m_numbering.first_number_of(sink.input->get_my_node()); first >= 0)
            ++walks.reached_at_node[first];
        const CDB_ATOM_OTERM* source = sink.atom_input->get_source();
        if (!source || source != sink.root->get_equivalent_atom_oterm())
            return fail("The {} is routed from the {}, which is not its source", describe(sink.atom_input),
                        describe(sink.root->get_my_node()));
        return true;
    }

    bool check_waiting_sinks(WALKS& walks) const
    {
        return walks.sinks.run_all([&](const SINK& s) { return check_sink(s, walks); });
    }

    // A routing element has one input, so its number stands for it.
    void mark_needing_driver(std::size_t input)
    {
        if (input / k_word_bits >= m_needs_driver.size())
            m_needs_driver.resize(input / k_word_bits + 1);
        m_needs_driver[input / k_word_bits] |= std::uint64_t{1} << input % k_word_bits;
    }

    // The inputs are numbered in the order of their nodes, so the first not reached is that of the first node told.
    bool check_all_elements_driven()
    {
        for (std::size_t word = 0; word < m_needs_driver.size(); ++word)
            for (std::uint64_t bits = m_needs_driver[word]; bits != 0; bits &= bits - 1) {
                const std::size_t input = word * k_word_bits + static_cast<std::size_t>(std::countr_zero(bits));
                if (!m_walks.is_reached.test(input))
                    return fail("No atom drives the {}", describe(node_of_input(input)));
            }
        return true;
    }

    // Found again by counting, as only a fault asks.
    const CDB_RE_NODE* node_of_input(std::size_t input) const
    {
        std::size_t first = 0;
        for (const CDB_RE_NODE* node : m_netlist.nodes()) {
            const std::size_t inputs = node->iterms().size();
            if (input < first + inputs)
                return node;
            first += inputs;
        }
        INTERNAL_ERROR("An input number lies past the routing's inputs");
    }

    // An atom's routing terminals are read once for all its inputs, where each input would search its node's
    // terminals for its own and then for its number; the source's atom is read only for an input not reached.
    bool check_all_inputs_routed()
    {
        const CDB_ATOM_NETLIST* atoms = m_netlist.get_associated_atom_netlist();
        // An empty routing netlist says that the design is not routed, not that it is routed badly.
        if (!atoms || !m_netlist.has_nodes() || !m_rules.requires_complete_routing())
            return true;
        for (const CDB_ATOM_NODE* atom : *atoms) {
            if (!atom->is_placed())
                continue;
            if (!m_sinks_marked) {
                const std::optional<bool> all_reached = are_all_reached_by_count(atom);
                if (all_reached == true)
                    continue;
                // Some input with a source was not reached: the check that marks each tells which, and whether it
                // needs a route.
                if (all_reached == false)
                    return false;
            }
            read_routing_terms(atom);
            for (const CDB_ATOM_ITERM* input : atom->iterms())
                if (input->get_source() && !is_term_reached(input) && input->get_source_node()->is_placed())
                    return fail("The {} is not routed", describe(input));
        }
        return true;
    }

    // Whether the walks reached every input of the atom that has a source, as the count at its routing node tells;
    // nothing for an atom whose node the netlist does not list, or that has none, whose inputs none reached.
    std::optional<bool> are_all_reached_by_count(const CDB_ATOM_NODE* atom) const
    {
        const CDB_RE_NODE* node = atom->get_routing_element();
        const int first = node ? m_numbering.first_number_of(node) : -1;
        if (first < 0)
            return std::nullopt;
        std::uint32_t with_source = 0;
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            with_source += input->get_source() ? 1 : 0;
        // A node without inputs shares its first number with the next node.
        const std::uint32_t reached = node->iterms().empty() ? 0 : m_walks.reached_at_node[first];
        return reached == with_source;
    }

    // The terminals of the atom's routing node, each with the atom's terminal that it stands for and whether it is
    // reached, in the node's order.
    void read_routing_terms(const CDB_ATOM_NODE* atom)
    {
        m_atom_terms.clear();
        const CDB_RE_NODE* node = atom->get_routing_element();
        if (!node)
            return;
        const CDB_RE_NODE::TERM_RANGE inputs = node->iterms();
        // The inputs of a node that the netlist lists are numbered one after another from its first.
        const int first = inputs.empty() ? -1 : m_numbering.number_of(inputs[0]);
        for (std::size_t place = 0; place < inputs.size(); ++place) {
            const CDB_RE_OBJECT* term = inputs[place];
            const CDB_ATOM_TERM* stands_for = term->is_input()
                                                  ? static_cast<const CDB_ATOM_TERM*>(term->get_equivalent_atom_iterm())
                                                  : term->get_equivalent_atom_oterm();
            const bool reached =
                first >= 0 ? term->is_input() && m_walks.is_reached.test(first + place) : is_reached(term);
            m_atom_terms.push_back({stands_for, reached});
        }
    }

    // As the first of the node's terminals that stands for the input tells.
    bool is_term_reached(const CDB_ATOM_ITERM* input) const
    {
        const auto found = std::ranges::find(m_atom_terms, static_cast<const CDB_ATOM_TERM*>(input), &ATOM_TERM::term);
        return found != m_atom_terms.end() && found->is_reached;
    }

    void mark_reached(const CDB_RE_OBJECT* input, WALKS& walks) const
    {
        if (const int number = m_numbering.number_of(input); number >= 0)
            walks.is_reached.set(number);
    }

    bool is_reached(const CDB_RE_OBJECT* input) const
    {
        const int number = m_numbering.number_of(input);
        return number >= 0 && m_walks.is_reached.test(number);
    }

    const CDB_RE_NETLIST& m_netlist;
    const CDB_RE_NETLIST_VALIDATOR_INTERFACE& m_rules;
    const bool m_sinks_marked;
    std::string* m_reason;
    const bool m_checks_elements;
    const bool m_checks_nets;
    const SLOTS m_slots;
    const bool m_ids_must_be_unique = m_rules.requires_unique_global_ids();
    const bool m_allows_antennas = m_rules.allows_antennas();
    const bool m_needs_drivers = m_rules.requires_driven_elements();
    CDB_ID_SET m_used_ids;
    static constexpr std::size_t k_word_bits = 64;
    CDB_RE_INPUT_NUMBERING m_numbering;           // made as the nodes are checked
    std::vector<const CDB_RE_NODE*> m_atom_nodes; // in the netlist's order
    std::vector<std::uint64_t> m_needs_driver;    // by input: an element's that no tie drives
    WALKS m_walks;                                // from every atom, once any second half is joined
    CHECKS_IN_FLIGHT<CONNECTION, k_checks_in_flight> m_connections;
    struct ATOM_TERM {
        const CDB_ATOM_TERM* term;
        bool is_reached;
    };
    std::vector<ATOM_TERM> m_atom_terms; // of the atom whose inputs are checked
};

// Checked in halves side by side where the routing is large and the validator has others for threads, each half by one
// of them, and otherwise on this thread alone. Where the halves do not pass, as where one could not tell a connection,
// the whole check of the elements asks the validator itself.
bool check_elements(const CDB_RE_NETLIST& netlist, const CDB_RE_NETLIST_VALIDATOR_INTERFACE& validator)
{
    const auto check_whole = [&] {
        return ROUTING_CHECK(netlist, validator, SINKS::COUNTED, nullptr, PARTS::ELEMENTS).run();
    };
    if (netlist.nodes().size() < k_least_nodes_in_halves)
        return check_whole();
    const std::unique_ptr<const CDB_RE_NETLIST_VALIDATOR_INTERFACE> first_rules = validator.make_validator_for_thread();
    const std::unique_ptr<const CDB_RE_NETLIST_VALIDATOR_INTERFACE> second_rules =
        first_rules ? validator.make_validator_for_thread() : nullptr;
    if (!second_rules)
        return check_whole();
    const std::size_t half = netlist.nodes().size() / 2;
    ROUTING_CHECK first(netlist, *first_rules, SINKS::COUNTED, nullptr, PARTS::ELEMENTS, {0, half});
    ROUTING_CHECK second(netlist, *second_rules, SINKS::COUNTED, nullptr, PARTS::ELEMENTS, {half});
    bool first_passes = false;
    bool second_passes = false;
    gen_run_beside([&] { second_passes = second.run(); }, [&] { first_passes = first.run(); });
    return (first_passes && second_passes && !first.used_ids().shares_any_with(second.used_ids())) || check_whole();
}

} // namespace

// The check that names the first fault makes every part in its order, and is made only once the parts have found one.
// The validator is asked about the elements on a thread of the check's own, and only there, apart from the validators
// that it makes for threads.
bool cdb_re_validate_re_netlist(const CDB_RE_NETLIST* netlist, const CDB_RE_NETLIST_VALIDATOR_INTERFACE* validator,
                                std::string* reason)
{
    bool elements_pass = false;
    bool nets_pass = false;
    gen_run_beside(
        [&] { elements_pass = check_elements(*netlist, *validator); },
        [&] { nets_pass = ROUTING_CHECK(*netlist, *validator, SINKS::COUNTED, nullptr, PARTS::NETS).run(); });
    return (elements_pass && nets_pass) || ROUTING_CHECK(*netlist, *validator, SINKS::MARKED, reason).run();
}
