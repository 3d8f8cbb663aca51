#include "host/asmdrv/asmdrv_fit_check.h"

#include "host/asmh/asmh_routing_in_use.h"
#include "platform/base/run_beside.h"
#include "platform/base/text.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_id_set.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_ram_util.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// An element holds the atoms of its primitive, or a multi-purpose one those of the kinds that it serves as. An element
// whose kind names no primitive holds whatever the fitter gives it.
bool is_primitive_of(const DDKN_PLACE_INFO& places, DEV_ELEMENT_ENUM element, const CDB_ATOM_TYPE_INFO& type)
{
    const DDKN_BLK_TYPE_INFO* block_type = places.get_block_type(element);
    const std::string_view primitive =
        block_type ? std::string_view(block_type->get_associated_block_type_name()) : std::string_view();
    return primitive.empty() || gen_stricmp(primitive, type.name) == 0;
}

bool may_hold(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid, const CDB_ATOM_TYPE_INFO& type)
{
    const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
    const DDKN_PLACE_INFO* places = graphs ? graphs->get_place_info() : nullptr;
    const DDKN_BLK_TYPE_INFO* block_type = places ? places->get_block_type(die.get_element_enum(gid)) : nullptr;
    if (!block_type || !block_type->is_multi_purpose())
        return !places || is_primitive_of(*places, die.get_element_enum(gid), type);
    const DEV_ELEMENT_DESC* kind = die.get_element_desc(gid);
    return !kind || std::ranges::any_of(
                        kind->get_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PURPOSES), [&](const std::vector<int>& purpose) {
                            return is_primitive_of(*places, static_cast<DEV_ELEMENT_ENUM>(purpose[0]), type);
                        });
}

// Whether elements of a kind hold atoms of a type depends on the two alone, and a design has few pairs of them, which
// are kept in a short list rather than compared by name for every atom.
class HOLDING {
public:
    explicit HOLDING(const DEV_DIE_INFO& die) : m_die(die) {}

    bool holds(DEV_GLOBAL_ID gid, const CDB_ATOM_TYPE_INFO& type)
    {
        const DEV_ELEMENT_ENUM element = m_die.get_element_enum(gid);
        for (const PAIR& pair : m_pairs)
            if (pair.element == element && pair.type == &type)
                return pair.holds;
        return m_pairs.emplace_back(element, &type, may_hold(m_die, gid, type)).holds;
    }

private:
    struct PAIR {
        DEV_ELEMENT_ENUM element;
        const CDB_ATOM_TYPE_INFO* type;
        bool holds;
    };

    const DEV_DIE_INFO& m_die;
    std::vector<PAIR> m_pairs;
};

std::optional<std::string> find_placement_fault(const DEV_DIE_INFO& die, const CDB_ATOM_NETLIST& netlist)
{
    HOLDING holding(die);
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (!atom->is_placed())
            continue;
        const DEV_GLOBAL_ID gid = atom->get_location_index();
        if (!die.is_valid_global_id(gid) || die.get_element_enum(gid) != atom->get_location_element())
            return fmt::format("atom \"{}\" stands on element {}, which the part does not have",
                               atom->get_string_hpath(), gid);
        if (!holding.holds(gid, atom->get_type_info()))
            return fmt::format("atom \"{}\" is of type {}, which element {} does not hold", atom->get_string_hpath(),
                               atom->get_type_info().name, die.get_location_name(gid));
    }
    return std::nullopt;
}

// The block lays a port's data lines out by the width of its words, so a port that reads or writes data has words of a
// bit at least. A port that the memory does not use may have a width mode without a data width.
std::optional<std::string> find_data_width_fault(const CDB_ATOM_NODE& ram)
{
    struct DATA_PORT {
        CDB_RAM_PORT_ENUM port;
        const char* name;
        DB_INPUT_PORT_TYPE data_in;
        DB_OUTPUT_PORT_TYPE data_out;
    };
    constexpr DATA_PORT k_data_ports[] = {{CDB_RAM_PORT_A, "A", DB_PORT_A_DATA_IN, DB_PORT_A_DATA_OUT},
                                          {CDB_RAM_PORT_B, "B", DB_PORT_B_DATA_IN, DB_PORT_B_DATA_OUT}};
    for (const DATA_PORT& port : k_data_ports) {
        const bool carries_data =
            std::ranges::any_of(ram.iterms(),
                                [&](const CDB_ATOM_ITERM* input) { return input->is_used_as(port.data_in); }) ||
            std::ranges::any_of(ram.oterms(),
                                [&](const CDB_ATOM_OTERM* output) { return output->is_used_as(port.data_out); });
        if (carries_data && CUT_RAM_UTIL::get_data_width(&ram, port.port) == 0)
            return fmt::format("memory \"{}\" has data lines on port {}, but no data width", ram.get_string_hpath(),
                               port.name);
    }
    return std::nullopt;
}

// The contents of a memory's slice are read at its bit's place among the contents of the port that they are seen
// through, which has a word for each of the slice's: a slice may lie in a deeper logical memory, but not outside its
// atom.
std::optional<std::string> find_memory_fault(const CDB_ATOM_NETLIST& netlist)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (!atom->is_ram())
            continue;
        if (std::optional<std::string> fault = find_data_width_fault(*atom))
            return fault;
        const CDB_RAM_PORT_ENUM view = CUT_RAM_UTIL::get_content_view(atom);
        const std::uint32_t first = CUT_RAM_UTIL::get_first_address(atom, view);
        const std::uint32_t last = CUT_RAM_UTIL::get_last_address(atom, view);
        const auto lies_in_port = [first, last](const CDB_RAM_SLICE_INFO& slice) {
            return first <= last && slice.get_last_address() - slice.get_first_address() <= last - first;
        };
        if (const std::vector<CDB_RAM_SLICE_INFO>* slices = atom->parameters().find(view))
            if (!std::ranges::all_of(*slices, lies_in_port))
                return fmt::format("memory \"{}\" has a slice of more words than its port", atom->get_string_hpath());
    }
    return std::nullopt;
}

// The fitter gives a pin only a standard that its pad supports; the I/O plug-ins look the standard up there. Most atoms
// stand on no pad, so the pad is found before the atom's parameters, which lie apart from it, are read.
std::optional<std::string> find_io_standard_fault(const DEV_PAD_INFO& pads, const CDB_ATOM_NETLIST& netlist)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        const DEV_PAD* pad = atom->is_placed() ? pads.get_pad_by_global_id(atom->get_location_index()) : nullptr;
        const std::optional standard = pad ? atom->get(CGA_ENUM_IO_STANDARD) : std::nullopt;
        if (standard && !pad->get_io_standard_desc_by_enum(static_cast<DEV_IO_STANDARD_ENUM>(*standard)))
            return fmt::format("atom \"{}\" has I/O standard {}, which its pad does not support",
                               atom->get_string_hpath(), *standard);
    }
    return std::nullopt;
}

std::optional<std::string> find_atom_fault(const DEV_DIE_INFO& die, const CDB_ATOM_NETLIST& netlist,
                                           const DEV_PAD_INFO* pads)
{
    if (std::optional<std::string> fault = find_placement_fault(die, netlist))
        return fault;
    if (std::optional<std::string> fault = find_memory_fault(netlist))
        return fault;
    if (pads)
        return find_io_standard_fault(*pads, netlist);
    return std::nullopt;
}

// What the check of the routing asks of the kind of an element. A routing has far more elements than kinds, so each
// kind's description is read once.
class KIND_FACTS {
public:
    explicit KIND_FACTS(const DEV_DIE_INFO& die) : m_die(die) {}

    // The type of routing node that elements of the kind stand for, -1 for none; nothing for an element whose kind
    // the part does not describe. The element must be one of the part's.
    std::optional<int> get_re_type(DEV_GLOBAL_ID gid)
    {
        const FACTS& kind = find(gid);
        return kind.is_described ? std::optional(kind.re_type) : std::nullopt;
    }
    // Whether the kind reaches everything in its block without edges.
    bool has_unlisted_fanouts(DEV_GLOBAL_ID gid) { return find(gid).has_unlisted_fanouts; }

private:
    struct FACTS {
        bool is_known = false;
        bool is_described = false;
        bool has_unlisted_fanouts = false;
        int re_type = -1;
    };

    // Asked twice for every element in use, so the kinds already read are found inline, and the rest apart.
    const FACTS& find(DEV_GLOBAL_ID gid)
    {
        const auto element = static_cast<std::size_t>(m_die.get_element_enum(gid));
        if (element < m_kinds.size() && m_kinds[element].is_known) [[likely]]
            return m_kinds[element];
        return describe(element, gid);
    }

    [[gnu::noinline]] const FACTS& describe(std::size_t element, DEV_GLOBAL_ID gid)
    {
        if (element >= m_kinds.size())
            m_kinds.resize(element + 1);
        const DEV_ELEMENT_DESC* desc = m_die.get_element_desc(gid);
        return m_kinds[element] = {.is_known = true,
                                   .is_described = desc != nullptr,
                                   .has_unlisted_fanouts =
                                       desc && desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS),
                                   .re_type = desc ? desc->get_int_data_or(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, -1) : -1};
    }

    const DEV_DIE_INFO& m_die;
    std::vector<FACTS> m_kinds; // by kind of element
};

// A signal that the routing passes on comes from somewhere: an input of a routing element that drives others, or one
// that stands for an atom's input that the netlist connects to a signal, has a driver or a constant.
std::optional<std::string> find_undriven_input(const DEV_DIE_INFO& die, const CDB_RE_NODE& node)
{
    for (const CDB_RE_OBJECT* input : node.iterms()) {
        if (input->is_connected())
            continue;
        if (node.is_routing_resource()) {
            const bool drives = std::ranges::any_of(node.oterms(), &CDB_RE_OBJECT::has_fanout);
            if (drives && die.is_valid_global_id(node.get_global_id()))
                return fmt::format("routing element {} drives others, but nothing drives it",
                                   die.get_location_name(node.get_global_id()));
        } else if (const CDB_ATOM_ITERM* atom_input = input->get_equivalent_atom_iterm();
                   atom_input && atom_input->get_source()) {
            return fmt::format("input {}[{}] of atom \"{}\" is connected, but its routing has no driver",
                               atom_input->get_wysiwyg_port_name(), atom_input->get_literal_index(),
                               atom_input->get_my_node()->get_string_hpath());
        }
    }
    return std::nullopt;
}

// A routing element that the routing uses: its node, and the element that drives it, DEV_ILLEGAL_GLOBAL_ID for none.
// The driver is a routing element or the site of an atom; an atom that is not placed drives nothing yet.
struct ELEMENT_IN_USE {
    const CDB_RE_NODE* node;
    DEV_GLOBAL_ID gid;
    DEV_GLOBAL_ID driver;

    bool has_driver() const { return driver != DEV_ILLEGAL_GLOBAL_ID; }
};

// Appends those of the nodes from `first` to `end`, in their order.
void list_elements_in_use(const CDB_RE_NETLIST& routing, std::size_t first, std::size_t end,
                          std::vector<ELEMENT_IN_USE>& elements)
{
    const CDB_RE_NETLIST::NODE_RANGE nodes = routing.nodes();
    for (std::size_t index = first; index < end; ++index) {
        const CDB_RE_NODE* node = nodes[index];
        if (!node->is_routing_resource())
            continue;
        const DEV_GLOBAL_ID gid = node->get_global_id();
        if (gid == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        const CDB_RE_NODE* source = node->get_source_node();
        elements.push_back({node, gid, source ? source->get_global_id() : DEV_ILLEGAL_GLOBAL_ID});
    }
}

// Below this, a thread would cost about what it saves.
constexpr std::size_t k_least_nodes_in_halves = 8'192;

// In the order of the nodes, each found once for the steps of the check. The walk over the die's edges waits for the
// list, and a large routing's nodes lie all over the memory, so the second half of it is listed on a thread of its own
// while the first is listed here: each half waits for its own nodes. The list only reads the routing.
std::vector<ELEMENT_IN_USE> list_elements_in_use(const CDB_RE_NETLIST& routing)
{
    const std::size_t count = routing.nodes().size();
    std::vector<ELEMENT_IN_USE> elements;
    elements.reserve(count);
    if (count < k_least_nodes_in_halves) {
        list_elements_in_use(routing, 0, count, elements);
        return elements;
    }
    const std::size_t half = count / 2;
    std::vector<ELEMENT_IN_USE> second_half;
    second_half.reserve(count - half);
    gen_run_beside([&] { list_elements_in_use(routing, half, count, second_half); },
                   [&] { list_elements_in_use(routing, 0, half, elements); });
    elements.insert(elements.end(), second_half.begin(), second_half.end());
    return elements;
}

// Where each driver lies among the fan-ins of the element that it drives, for the elements that have one, in their
// order. A die that still defers its edges finds the fan-ins of the routing of a few cells without adding them. Where
// the routing reaches more cells than that, the places are found in one walk over the die's edges, without adding
// them, rather than the fan-ins of some cells first and then an index of every element's fan-ins as well; the walk
// runs on a thread of its own while the rest of the check runs, which needs none of its answers. The routing selects
// then ask the same: the die keeps the answers.
class DRIVER_PLACES {
public:
    DRIVER_PLACES(const DEV_DIE_INFO& die, std::span<const ELEMENT_IN_USE> elements) : m_die(die)
    {
        const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
        if (!graphs)
            return;
        std::vector<DEV_GLOBAL_ID> driven;
        driven.reserve(elements.size());
        m_edges.reserve(elements.size());
        for (const ELEMENT_IN_USE& element : elements) {
            if (element.has_driver()) {
                driven.push_back(element.gid);
                m_edges.push_back({.from = element.driver, .to = element.gid});
            }
        }
        m_graph = graphs->get_route_info();
        if (m_graph->finds_fanins(driven))
            m_edges = {};
    }

    // Runs `check`, and beside it the walk that the places need, if any: once the die has every element and the edges
    // of its graph, the walk only reads the die, and the check only asks about its elements.
    void find_beside(const std::function<void()>& check)
    {
        if (m_edges.empty()) {
            check();
            return;
        }
        m_graph->prepare_fanin_places();
        gen_run_beside([this] { m_places = m_graph->find_fanin_places(m_edges); }, check);
    }

    // Whether the element's driver, the `driven`th element with a driver, is one of its fan-ins.
    bool is_edge(const ELEMENT_IN_USE& element, std::size_t driven) const
    {
        if (!m_edges.empty())
            return m_places[driven].is_edge;
        return std::ranges::binary_search(m_die.get_fanins(element.gid), element.driver);
    }

    // Whether the walk found the places, and then the place of the `driven`th element with a driver.
    bool has_walked() const { return !m_edges.empty(); }
    const DDKN_ROUTE_INFO::FANIN_PLACE& place(std::size_t driven) const { return m_places[driven]; }

private:
    const DEV_DIE_INFO& m_die;
    const DDKN_ROUTE_INFO* m_graph = nullptr;
    std::vector<DDKN_ROUTE_INFO::EDGE> m_edges; // empty where the die finds the fan-ins
    std::vector<DDKN_ROUTE_INFO::FANIN_PLACE> m_places;
};

// Whether an element comes again in the routing with another driver. A sound routing has each element once, and the
// ids are dense, so a table of bits finds a repeat; only then are the drivers of the elements so far kept by element,
// which costs a hash table entry for each.
class DRIVER_CHECK {
public:
    // The earlier elements are those that passed the check.
    bool has_other_driver(const ELEMENT_IN_USE& element, std::span<const ELEMENT_IN_USE> earlier)
    {
        if (m_driver_of.empty() && m_seen.insert(element.gid))
            return false;
        if (m_driver_of.empty())
            for (const ELEMENT_IN_USE& seen : earlier)
                if (seen.has_driver())
                    m_driver_of.try_emplace(seen.gid, seen.driver);
        return m_driver_of.try_emplace(element.gid, element.driver).first->second != element.driver;
    }

private:
    CDB_ID_SET m_seen;
    std::unordered_map<DEV_GLOBAL_ID, DEV_GLOBAL_ID> m_driver_of;
};

// The routing reaches the die's elements in the order of its nets, which on a large part lie all over the die's table
// of elements: each, and its driver, is asked of the memory a few elements before the check reads their kinds, so that
// the waits overlap.
// A die that still defers its elements has been asked about a routing of a few cells, whose elements it finds on
// demand, and is left to do so once.
class ELEMENT_PREFETCH {
public:
    explicit ELEMENT_PREFETCH(const DEV_DIE_INFO& die) : m_graph(added_graph(die)) {}

    void ask(DEV_GLOBAL_ID gid) const
    {
        if (m_graph && gid != DEV_ILLEGAL_GLOBAL_ID)
            if (const DDKN_ROUTE_ELEMENT* element = m_graph->get_route_element(gid))
                __builtin_prefetch(element);
    }

    // As many as the memory fetches at once.
    static constexpr std::size_t k_ahead = 16;

private:
    static const DDKN_ROUTE_INFO* added_graph(const DEV_DIE_INFO& die)
    {
        const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
        const DDKN_ROUTE_INFO* graph = graphs ? graphs->get_route_info() : nullptr;
        return graph && !graph->has_deferred_elements() ? graph : nullptr;
    }

    const DDKN_ROUTE_INFO* m_graph; // null where nothing is asked ahead
};

// An element driven by an element that reaches it only by an edge: whether the edge is there is told by the driver's
// place among its fan-ins, the `driven`th place.
struct EDGE_TO_FIND {
    std::uint32_t position;
    std::uint32_t driven;
};

// What the check of the routing finds without the drivers' places: the first fault among the elements in use, else the
// first undriven input, and the edges to find of the elements before the fault, or at it, where the element's driver
// is checked before the step that found the fault. A missing edge comes first.
struct ROUTING_FINDINGS {
    std::optional<std::string> element_fault;
    std::optional<std::string> undriven;
    std::vector<EDGE_TO_FIND> edges_to_find;
};

std::string driver_fault(const DEV_DIE_INFO& die, const ELEMENT_IN_USE& element)
{
    return fmt::format("routing element {} is driven by element {}, which cannot drive it",
                       die.get_location_name(element.gid), element.driver);
}

// Each element's kind, its driver's, and whether another driver drives it as well, element by element; an element
// whose driver's kind reaches everything in its block has no edges to what it drives there.
ROUTING_FINDINGS check_all_but_edges(const DEV_DIE_INFO& die, const CDB_RE_NETLIST& routing,
                                     std::span<const ELEMENT_IN_USE> elements)
{
    ROUTING_FINDINGS findings;
    DRIVER_CHECK drivers;
    KIND_FACTS kinds(die);
    const ELEMENT_PREFETCH prefetch(die);
    std::uint32_t driven = 0; // the elements so far that have a driver
    const auto fault = [&findings](std::string text) {
        findings.element_fault = std::move(text);
        return std::move(findings);
    };
    // Most elements in use are driven by another element, whose edge is to find; a list grown by doubling would copy
    // them as it went.
    findings.edges_to_find.reserve(elements.size());
    for (std::size_t position = 0; position < elements.size(); ++position) {
        if (position + ELEMENT_PREFETCH::k_ahead < elements.size()) {
            const ELEMENT_IN_USE& ahead = elements[position + ELEMENT_PREFETCH::k_ahead];
            prefetch.ask(ahead.gid);
            prefetch.ask(ahead.driver);
        }
        const ELEMENT_IN_USE& element = elements[position];
        const std::optional<int> re_type =
            die.is_valid_global_id(element.gid) ? kinds.get_re_type(element.gid) : std::nullopt;
        if (!re_type || *re_type != element.node->get_re_type())
            return fault(fmt::format("the routing uses element {} as a {}, which the part does not have", element.gid,
                                     element.node->get_string_type_name()));
        if (!element.has_driver())
            continue;
        const std::uint32_t place = driven++;
        if (!die.is_valid_global_id(element.driver))
            return fault(driver_fault(die, element));
        if (!kinds.has_unlisted_fanouts(element.driver))
            findings.edges_to_find.push_back({static_cast<std::uint32_t>(position), place});
        if (drivers.has_other_driver(element, elements.first(position)))
            return fault(fmt::format("routing element {} has two drivers", die.get_location_name(element.gid)));
    }
    for (const CDB_RE_NODE* node : routing.nodes())
        if ((findings.undriven = find_undriven_input(die, *node)))
            break;
    return findings;
}

// The first fault of the routing, once the drivers' places are found.
std::optional<std::string> first_routing_fault(const DEV_DIE_INFO& die, std::span<const ELEMENT_IN_USE> elements,
                                               const DRIVER_PLACES& places, const ROUTING_FINDINGS& findings)
{
    for (const EDGE_TO_FIND& edge : findings.edges_to_find)
        if (!places.is_edge(elements[edge.position], edge.driven))
            return driver_fault(die, elements[edge.position]);
    if (findings.element_fault)
        return findings.element_fault;
    return findings.undriven;
}

std::size_t count_cells(const DDKN_DIE_INFO& graphs)
{
    const DDKN_PLACE_INFO& places = *graphs.get_place_info();
    return static_cast<std::size_t>(places.get_nx()) * static_cast<std::size_t>(places.get_ny());
}

// The elements with a source, in their order, as the routing selects list them: an element whose source stands on no
// element has none of the die's elements for a driver. The drivers whose edges were to find are those that do not
// reach everything in their blocks.
void hand_over_elements_in_use(std::span<const ELEMENT_IN_USE> elements, const DRIVER_PLACES& places,
                               std::span<const EDGE_TO_FIND> edges_to_find, ASMH_ROUTING_IN_USE& in_use)
{
    in_use.elements.reserve(elements.size());
    std::size_t driven = 0;
    const EDGE_TO_FIND* next_to_find = edges_to_find.data();
    const EDGE_TO_FIND* const end_to_find = next_to_find + edges_to_find.size();
    for (std::size_t position = 0; position < elements.size(); ++position) {
        const ELEMENT_IN_USE& element = elements[position];
        if (element.has_driver()) {
            const DDKN_ROUTE_INFO::FANIN_PLACE& place = places.place(driven++);
            const bool is_to_find = next_to_find != end_to_find && next_to_find->position == position;
            next_to_find += is_to_find ? 1 : 0;
            in_use.elements.push_back({.gid = element.gid,
                                       .driver = element.driver,
                                       .edges_below = place.edges_below,
                                       .is_edge = place.is_edge,
                                       .driver_reaches_block = !is_to_find});
        } else if (element.node->get_source_node()) {
            in_use.elements.push_back({.gid = element.gid, .driver = DEV_ILLEGAL_GLOBAL_ID});
        }
    }
}

} // namespace

void asmdrv_prepare_die_for_routing(const DEV_DIE_INFO& die, const CDB_CHIP_DB_ENTRY& chip)
{
    const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
    const CDB_RE_NETLIST* routing = chip.get_re_netlist();
    if (!graphs || !routing || !graphs->get_route_info()->has_deferred_elements())
        return;
    if (routing->nodes().size() > count_cells(*graphs))
        graphs->get_route_info()->add_deferred_elements();
}

// A routing of more nodes than the die has cells takes a few bytes for each node, and the atoms that it connects take
// many more, so a file of a kilobyte for each cell is one of a routing that large. The read of such a file also takes
// longer than the preparation: the 43 MB of a fit of 100,000 atoms on a die of 5,472 cells are read in about 50 ms,
// and the die is prepared in about 12.
void asmdrv_prepare_die_for_netlist_file(const DEV_DIE_INFO& die, std::uint64_t file_bytes)
{
    constexpr std::uint64_t k_file_bytes_per_cell = 1024;
    const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
    if (!graphs || !graphs->get_route_info()->has_deferred_elements())
        return;
    if (file_bytes / k_file_bytes_per_cell > count_cells(*graphs))
        graphs->get_route_info()->prepare_fanin_places();
}

std::optional<std::string> asmdrv_find_fit_fault(const DEV_DIE_INFO& die, const CDB_CHIP_DB_ENTRY& chip,
                                                 const DEV_PAD_INFO* pads)
{
    ASMH_ROUTING_IN_USE in_use;
    return asmdrv_find_fit_fault(die, chip, pads, in_use);
}

std::optional<std::string> asmdrv_find_fit_fault(const DEV_DIE_INFO& die, const CDB_CHIP_DB_ENTRY& chip,
                                                 const DEV_PAD_INFO* pads, ASMH_ROUTING_IN_USE& in_use)
{
    in_use.elements.clear();
    const CDB_ATOM_NETLIST* netlist = chip.get_atom_netlist();
    const CDB_RE_NETLIST* routing = chip.get_re_netlist();
    const std::vector<ELEMENT_IN_USE> elements =
        routing ? list_elements_in_use(*routing) : std::vector<ELEMENT_IN_USE>();
    DRIVER_PLACES places(die, elements);
    std::optional<std::string> atom_fault;
    ROUTING_FINDINGS findings;
    places.find_beside([&] {
        if (netlist)
            atom_fault = find_atom_fault(die, *netlist, pads);
        if (!atom_fault && routing)
            findings = check_all_but_edges(die, *routing, elements);
    });
    if (atom_fault || !routing)
        return atom_fault;
    std::optional<std::string> fault = first_routing_fault(die, elements, places, findings);
    if (!fault && places.has_walked())
        hand_over_elements_in_use(elements, places, findings.edges_to_find, in_use);
    return fault;
}
