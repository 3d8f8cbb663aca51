// The routing graph of a die. Every global id is a node of it: a block drives its output buffers and is driven by its
// input lines.
#pragma once

#include "platform/base/fetch_ahead.h"
#include "platform/base/internal_error.h"
#include "platform/base/zeroed_allocator.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_direction.h"
#include "platform/ids/dev_element.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class DDKN_DIE_INFO;
class DDKN_ROUTE_INFO;
class MEM_FAULT_IN_BESIDE;

// What DDKN_DIE_INFO::add_route_element needs to know. A negative z or index means that the element has none.
struct DDKN_ROUTE_SPEC {
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    int x = 0;
    int y = 0;
    int z = -1;
    int index = -1;
    DEV_DIRECTION_ENUM direction = DEV_DIRECTION_NONE;
    int length = 1;
};

// The graph keeps the element's fan-outs (DDKN_ROUTE_INFO::get_fanouts): a die has millions of elements, and a pointer
// back to their graph in each would make them a third larger.
class DDKN_ROUTE_ELEMENT {
public:
    explicit DDKN_ROUTE_ELEMENT(const DDKN_ROUTE_SPEC& spec);
    // Undefined until one is assigned to it: room for the elements that a die plans before it adds them, which is
    // left untouched until then.
    DDKN_ROUTE_ELEMENT() = default;

    DEV_ELEMENT_ENUM get_element_enum() const { return static_cast<DEV_ELEMENT_ENUM>(m_element); }
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    int get_z() const { return m_z; }
    int get_index() const { return m_index; }
    DEV_DIRECTION_ENUM get_direction() const { return static_cast<DEV_DIRECTION_ENUM>(m_direction); }
    // In cells.
    int get_length() const { return m_length; }

private:
    friend class DDKN_ROUTE_INFO;
    std::int16_t m_element, m_x, m_y, m_z, m_index, m_direction, m_length;
    std::int16_t m_redundant_edges;
    std::uint32_t m_first_edge; // in the graph's edge store
    std::uint32_t m_edge_count;
};

// Room for a vector of plain values that comes zeroed from the C library, in which a value made without one is the zero
// that the room holds: room that is sized but not yet written costs no page until it is. It is for vectors that never
// shrink, such as the die's elements by global id, where room is left for the copies of repeated blocks. Room on small
// pages is for a vector of which only a few values far apart are written, as a search that reaches a few elements of a
// large die: on the heap's huge pages the first value written in each 2 MB costs the kernel clearing all of them.
enum class DDKN_ROOM_PAGES { HEAP, SMALL };

template <class T>
class DDKN_ZEROED_ROOM {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    using value_type = T;

    explicit DDKN_ZEROED_ROOM(DDKN_ROOM_PAGES pages = DDKN_ROOM_PAGES::HEAP) noexcept : m_pages(pages) {}
    template <class U>
    explicit(false) DDKN_ZEROED_ROOM(const DDKN_ZEROED_ROOM<U>& other) noexcept : m_pages(other.pages())
    {}

    T* allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        if (m_pages == DDKN_ROOM_PAGES::SMALL)
            return static_cast<T*>(gen_map_zeroed_small_pages(count * sizeof(T)));
        if (void* room = std::calloc(count, sizeof(T)))
            return static_cast<T*>(room);
        throw std::bad_alloc();
    }
    void deallocate(T* room, std::size_t count) noexcept
    {
        if (m_pages == DDKN_ROOM_PAGES::SMALL)
            gen_unmap_zeroed_pages(room, count * sizeof(T));
        else
            std::free(room);
    }

    template <class U>
    void construct(U*) noexcept
    {}
    template <class U, class... ARGS>
    void construct(U* place, ARGS&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<ARGS>(args)...);
    }

    DDKN_ROOM_PAGES pages() const { return m_pages; }
    friend bool operator==(const DDKN_ZEROED_ROOM& one, const DDKN_ZEROED_ROOM& other)
    {
        return one.m_pages == other.m_pages;
    }

private:
    DDKN_ROOM_PAGES m_pages;
};

// So many rounds of one element like each of `round`, whose indexes count on from their own round by round, numbered
// from `first` on (DDKN_DIE_INFO::add_route_elements).
struct DDKN_ROUTE_RUN {
    DEV_GLOBAL_ID first = DEV_ILLEGAL_GLOBAL_ID;
    int rounds = 0;
    std::array<DDKN_ROUTE_SPEC, 2> round;
    std::size_t kinds = 0; // in a round
};

// How many elements of a kind are to come, and the highest index of one, listed in the order in which the plan comes
// to the first of each kind.
struct DDKN_KIND_TO_COME {
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    std::size_t count = 0;
    int widest_index = -1;
};

// The port of a block that a routing element stands for, such as "OUTCLK[3]".
struct DDKN_BLC_IDENTIFIER {
    DEV_ELEMENT_ENUM block_element = DEV_ELEMENT_INVALID;
    std::string block_name;
    std::string port;
    bool is_input = true;
    DEV_GLOBAL_ID block = DEV_ILLEGAL_GLOBAL_ID; // the block itself, when the die knows it
};

// The direction of a block's port as the routing sees it, numbered as the port types of hard blocks (IHC_PORT_TYPE).
// A bidirectional port meets the routing through its output element.
enum BLC_PORT_TYPE : int {
    BLC_PORT_TYPE_INVALID = 0,
    BLC_PORT_TYPE_INPUT = 1,
    BLC_PORT_TYPE_OUTPUT = 2,
    BLC_PORT_TYPE_BIDIR = 3,
    BLC_PORT_TYPE_RE = 4,
};

// The graphs that an edge may belong to besides that of all edges: block connections, configurable routing fabric and
// fixed connections of dedicated paths.
enum class DDKN_GRAPH_TYPE : std::uint8_t { ALL = 0, BLC = 1, CRF = 2, FCD = 3 };
inline constexpr int DDKN_NUM_GRAPH_TYPES = 4;

// Takes the fan-outs of elements a batch at a time: the first source's are the first of its count of `fanouts`, the
// next source's follow them, and so on.
class DDKN_EDGE_VISITOR {
public:
    virtual void visit(std::span<const DEV_GLOBAL_ID> sources, std::span<const std::uint32_t> counts,
                       std::span<const DEV_GLOBAL_ID> fanouts) = 0;
    // Whether it needs the edges into any of the `count` elements from `first` on, for a walk that hands only those
    // (DDKN_DEFERRED_ROUTING::visit_edges_into).
    virtual bool needs_edges_into(DEV_GLOBAL_ID first, std::size_t count) const
    {
        (void)first;
        (void)count;
        return true;
    }
    // Of the `count` elements from `first` on, at most k_elements_asked_at_once, those whose edges it needs, as the
    // bits of a word from the lowest: a walk asks once for a run of elements rather than once for each. As
    // needs_edges_into for each element, unless the visitor knows them at once.
    static constexpr std::size_t k_elements_asked_at_once = 64;
    virtual std::uint64_t which_need_edges_into(DEV_GLOBAL_ID first, std::size_t count) const;
    // The edges into `to`, one from each of `sources`, which such a walk hands together; as many calls of visit, one
    // for each edge, unless the visitor takes them at once.
    virtual void visit_fanins(DEV_GLOBAL_ID to, std::span<const DEV_GLOBAL_ID> sources);
    // Of the edges into an element, those from sources below one source, and whether one is from it.
    struct FANIN_COUNT {
        DEV_GLOBAL_ID source;
        std::uint32_t below = 0;
        bool found = false;

        void add(DEV_GLOBAL_ID from)
        {
            below += static_cast<std::uint32_t>(from < source);
            found |= from == source;
        }
    };
    // Where all that the visitor asks of the edges into `to` is how they lie beside one source, that source: such a
    // walk then counts the edges as it finds them and hands the count over (take_fanin_count) rather than the
    // sources. None where it takes the sources.
    virtual std::optional<DEV_GLOBAL_ID> only_source_asked(DEV_GLOBAL_ID to) const
    {
        (void)to;
        return std::nullopt;
    }
    // The edges into `to` counted against the source that only_source_asked gave.
    virtual void take_fanin_count(DEV_GLOBAL_ID to, const FANIN_COUNT& count);

protected:
    ~DDKN_EDGE_VISITOR() = default;

    // Calls take(source, fan-outs) for each source of a batch that visit is handed.
    template <class TAKE>
    static void for_each_source(std::span<const DEV_GLOBAL_ID> sources, std::span<const std::uint32_t> counts,
                                std::span<const DEV_GLOBAL_ID> fanouts, TAKE&& take)
    {
        std::size_t first = 0;
        for (std::size_t source = 0; source < sources.size(); ++source) {
            take(sources[source], fanouts.subspan(first, counts[source]));
            first += counts[source];
        }
    }
};

// The routing of a derived die, which is added when it is first needed, since several tools read only the blocks and
// others walk only a part of the graph. The routing elements are planned when a question first concerns one of them,
// and each run of them is added when a question concerns one of its elements; all are added when a question concerns
// their kinds or the graph. The edges that leave an element are added when its fan-outs are first asked for.
class DDKN_DEFERRED_ROUTING {
public:
    virtual ~DDKN_DEFERRED_ROUTING() = default;
    // Whether some of the elements to come may be of that kind; a question about such a kind adds them first.
    virtual bool may_add(DEV_ELEMENT_ENUM element) const = 0;
    // How many elements are to come, known from the description before any is planned: a caller that asks only for
    // the number of global ids, or whether one is legal, needs no plan.
    virtual std::size_t count_elements_to_come() const = 0;
    // The run of elements to come that holds the element, found from the description of its cell alone, or of the
    // clock network, before any is planned: the plan numbers every cell before it.
    virtual DDKN_ROUTE_RUN describe_run(DEV_GLOBAL_ID gid) const = 0;
    // The kinds of the elements to come, counted from the description before any is planned, so that the die can
    // describe them as the plan would.
    virtual std::vector<DDKN_KIND_TO_COME> count_kinds_to_come() const = 0;
    // Plans every element to come, in their order (DDKN_DIE_INFO::plan_route_elements), with all that the die keeps of
    // them but their nodes, indexes and lists by kind, which the graph adds from the plan. A die whose first question
    // asks for all its elements at once, before any has been planned, calls it with nothing deferred any more: the die
    // then adds each element as it is given to plan, with no plan to add afterwards, which costs less.
    // Each adds to the die's own graph, whose owner the die is: the graph asks for them from its const questions.
    virtual void plan_elements(DDKN_DIE_INFO& die) = 0;
    // Every edge that is still to add.
    virtual void add_edges(DDKN_DIE_INFO& die) = 0;
    // Every edge that belongs to one of the other graphs as well, and perhaps others with them.
    virtual void add_graph_edges(DDKN_DIE_INFO& die) = 0;
    // Every edge that leaves the element, and perhaps others with them, in the order that add_edges gives them; it
    // marks the elements whose fan-outs are then whole (DDKN_ROUTE_INFO::mark_fanouts_added). True when it has added
    // every edge.
    virtual bool add_fanouts(DDKN_DIE_INFO& die, DEV_GLOBAL_ID gid) = 0;
    // Hands the visitor every edge still to add but those of the other graphs, which the die has added before, in the
    // order that add_edges gives them, without adding any: a caller that reads the whole graph once needs no room for
    // it. It leaves what is still to add as it was.
    virtual void visit_edges(DDKN_EDGE_VISITOR& visitor) = 0;
    // As visit_edges, but only the edges into the elements that the visitor needs
    // (DDKN_EDGE_VISITOR::needs_edges_into), in no set order: a caller that asks about some elements of a large die
    // passes over the edges into the rest. The visitor may be called from several threads at once, each handing the
    // edges into elements of its own, so that one that keeps what it finds by element needs no lock.
    virtual void visit_edges_into(DDKN_EDGE_VISITOR& visitor) = 0;
    // Whether add_edges would lead an edge from `from` to `to`, told without adding any edge; nothing where only the
    // fan-outs of `from` tell.
    virtual std::optional<bool> has_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const = 0;
    // The sources of the edges that add_edges would lead to the element, one for each edge and by ascending global
    // id, found without adding the edges; nothing where only adding them all tells. The view lasts as long as this.
    virtual std::optional<std::span<const DEV_GLOBAL_ID>> find_fanins(DEV_GLOBAL_ID gid) = 0;
    // Whether find_fanins answers for each of the elements, so that a caller can choose beforehand between their
    // fan-ins and the whole graph. When it does, it may find only theirs at first.
    virtual bool finds_fanins(std::span<const DEV_GLOBAL_ID> gids) const = 0;
};

// A question that needs the deferred routing adds it first, and while edges are still to add, any question of an
// element's fan-outs may add some: no two questions of one die may run at once.
class DDKN_ROUTE_INFO {
public:
    explicit DDKN_ROUTE_INFO(DDKN_DIE_INFO& die);
    ~DDKN_ROUTE_INFO();
    DDKN_ROUTE_INFO(const DDKN_ROUTE_INFO&) = delete;
    DDKN_ROUTE_INFO& operator=(const DDKN_ROUTE_INFO&) = delete;

    bool is_data_loaded() const;
    bool load_data();
    void destroy_data();

    // Null for an illegal global id. An element that the die has planned but not added yet is added with its run,
    // apart from the graph's nodes; the pointer lasts as long as the die. A copy of a repeated block is made with its
    // run when first asked for.
    const DDKN_ROUTE_ELEMENT* get_route_element(DEV_GLOBAL_ID gid) const
    {
        if (gid >= m_nodes.size()) [[unlikely]]
            return gid == DEV_ILLEGAL_GLOBAL_ID ? nullptr : find_planned_element(gid);
        // The node is not read once every copy is made, so that a caller may ask for it only to fetch it ahead.
        const DDKN_ROUTE_ELEMENT& node = m_nodes[gid];
        if (m_node_repeats_to_make > 0 && node.m_element == DEV_ELEMENT_INVALID) [[unlikely]]
            make_repeated_node(gid);
        return &node;
    }
    // Asks the memory for the element's node without reading it, as get_route_element would, and for the driver that
    // has_edge last found of it: nothing for an element that is no node of the graph yet. A caller that asks about many
    // elements far apart asks a few elements ahead.
    void fetch_route_element(DEV_GLOBAL_ID gid) const
    {
        if (gid < m_nodes.size())
            fetch_ahead(&m_nodes[gid]);
        if (gid < m_found_drivers.size())
            fetch_ahead(&m_found_drivers[gid]);
    }
    // Indexed by global id. The view lasts until the next element is added.
    std::span<const DDKN_ROUTE_ELEMENT> get_route_graph() const
    {
        add_deferred_elements();
        make_repeated_nodes();
        return m_nodes;
    }

    int get_num_element(DEV_ELEMENT_ENUM element) const;
    DEV_GLOBAL_ID get_global_id(DEV_ELEMENT_ENUM element, int index) const;
    // Finds an element by the name that DEV_DIE_INFO::get_element_name gives it.
    DEV_GLOBAL_ID get_global_id(std::string_view name) const;
    // Empty for an element that is no block port.
    const std::vector<DDKN_BLC_IDENTIFIER>& get_blc_identifiers(DEV_GLOBAL_ID gid) const;
    // The first identifier of the element of that kind and index; false when it is no block port.
    bool get_blc_identifiers(DEV_ELEMENT_ENUM element, int index, DEV_ELEMENT_ENUM& block_element,
                             BLC_PORT_TYPE& port_type, std::string& port) const;
    // The block of a port element; DEV_ILLEGAL_GLOBAL_ID when the element is no port of a known block.
    DEV_GLOBAL_ID get_blc_port_block_gid(DEV_GLOBAL_ID gid) const;
    // Whether the element is a port of a block that lies in no other; false for DEV_ILLEGAL_GLOBAL_ID.
    bool is_top_level_blc_port(DEV_GLOBAL_ID gid) const;
    // The routing element of the block's port of that name and direction; DEV_ILLEGAL_GLOBAL_ID when the port meets
    // no routing.
    DEV_GLOBAL_ID get_block_icd_port_gid(DEV_GLOBAL_ID block, BLC_PORT_TYPE type, std::string_view port) const;
    // The elements through one of which alone the routing reaches the clock input of a site, such as the inputs of
    // the select in front of a clock buffer of a cluster; empty for a site whose clock input its lines reach.
    std::span<const DEV_GLOBAL_ID> get_clock_input_selects(DEV_GLOBAL_ID site) const;

    // All fan-outs, none for an illegal global id; the purely redundant ones, which only serve to repair a die, come
    // last. The view lasts until the next edge is added, and on a derived die whose edges are still to add, asking
    // another element's fan-outs may add them.
    std::span<const DEV_GLOBAL_ID> get_fanouts(DEV_GLOBAL_ID gid) const
    {
        if (m_deferred_routing && !has_fanouts_added(gid)) [[unlikely]]
            add_deferred_fanouts_now(gid);
        if (gid >= m_nodes.size()) [[unlikely]]
            return {};
        const DDKN_ROUTE_ELEMENT& node = m_nodes[gid];
        return std::span(m_edges).subspan(node.m_first_edge, node.m_edge_count);
    }
    // Asks the memory for the element's fan-outs once its node has come (get_route_element), without adding any: a
    // caller that asks about many elements far apart in the graph asks a few elements ahead.
    void fetch_fanouts(DEV_GLOBAL_ID gid) const
    {
        if (gid >= m_nodes.size())
            return;
        const DDKN_ROUTE_ELEMENT& node = m_nodes[gid];
        const auto first = reinterpret_cast<std::uintptr_t>(m_edges.data() + node.m_first_edge);
        const auto end = reinterpret_cast<std::uintptr_t>(m_edges.data() + node.m_first_edge + node.m_edge_count);
        for (std::uintptr_t line = first & ~(k_cache_line_bytes - 1); line < end; line += k_cache_line_bytes)
            fetch_ahead(reinterpret_cast<const void*>(line));
    }
    int get_first_purely_redundant_edge(DEV_GLOBAL_ID gid) const;
    // DEV_ILLEGAL_GLOBAL_ID past the end.
    DEV_GLOBAL_ID get_fanout_incl_purely_redundant_edges(DEV_GLOBAL_ID gid, int edge) const;
    // The number of the edge from `gid` to `destination`; -1 when there is none.
    int find_fanout_edge(DEV_GLOBAL_ID gid, DEV_GLOBAL_ID destination) const;
    // Whether there is an edge from `from` to `to`. On a derived die whose edges are still to add, the derivation tells
    // it where it can without adding the fan-outs of `from`: a caller that checks a route step by step, through cells
    // whose other elements it never asks about, then adds none of their edges.
    bool has_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const;
    // As has_edge, from what the die holds now: the fan-outs of `from` once they are whole, or the driver that has_edge
    // last found of `to`. It adds and derives nothing, so that threads may ask it side by side while no question that
    // may add to the die runs; nothing where only has_edge can tell.
    std::optional<bool> find_held_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const;

    void add_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) { add_edges(from, {&to, 1}); }
    // An edge of one of the other graphs, which is an edge of the graph of all edges as well.
    void add_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, DDKN_GRAPH_TYPE graph);
    // ALL for an edge that was given no other graph, and for a pair without an edge. It needs only the fan-outs of
    // `from`.
    DDKN_GRAPH_TYPE get_edge_graph_type(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const;
    // A graph's nodes are numbered from 0 by ascending global id; in that of all edges a node's id is its global id.
    // -1 and DEV_ILLEGAL_GLOBAL_ID for what the graph lacks.
    int get_node_id(DDKN_GRAPH_TYPE graph, DEV_GLOBAL_ID gid) const;
    DEV_GLOBAL_ID get_global_id_of_node(DDKN_GRAPH_TYPE graph, int node_id) const;
    // The elements that drive an element, one for each edge, by ascending global id. The index is built when it is
    // first needed, and again after an edge has been added; while the edges of a derived die are still to add, the
    // derivation finds those into a routing element without adding them. The view lasts until the next edge is added,
    // as by a question of fan-outs on such a die, which may also free the derivation that the view lies in.
    std::span<const DEV_GLOBAL_ID> get_fanins(DEV_GLOBAL_ID gid) const;
    // Whether get_fanins answers for each of the elements without adding the edges that are still to add; false once
    // there are none, when it would build an index of every element's fan-ins. The elements that it answers for are
    // taken to be those that get_fanins will be asked about: it then finds their fan-ins alone, and any other
    // element's as well when it is asked.
    bool finds_fanins(std::span<const DEV_GLOBAL_ID> gids) const;
    struct EDGE {
        DEV_GLOBAL_ID from;
        DEV_GLOBAL_ID to;
    };
    // Where the source of an edge lies among the fan-ins of its destination, as get_fanins gives them: how many edges
    // lead into the destination from elements of lower global ids, and whether one leads from the source.
    struct FANIN_PLACE {
        std::uint32_t edges_below = 0;
        bool is_edge = false;
    };
    // The places of the sources of the edges, found in one walk over the edges into their destinations
    // (visit_edges_into), which adds none of those still to add: for the elements in use of a large design, which
    // reach most of the die, that costs less than finding the fan-ins of their cells. The answers are kept until an
    // edge is added, so that a later question about the same edges, or about some of them, is answered without another
    // walk; they take a number for each element.
    std::vector<FANIN_PLACE> find_fanin_places(std::span<const EDGE> edges) const;
    // Adds every element that is still to add, makes every copy of a repeated one, and adds the edges that the graph
    // holds rather than deals, as find_fanin_places adds those edges before its walk. The walk then only reads the
    // graph, and other threads may ask about the elements while it runs.
    void prepare_fanin_places() const;
    // Adds the edges that the graph holds rather than deals, once the die has every element and block made
    // (DEV_DIE_INFO::has_every_element_made): it then writes only edges, so another thread may meanwhile ask about the
    // elements' kinds, places and blocks, though about no edge, as the placer does while its fabric's sites are linked.
    void add_held_edges() const
    {
        INTERNAL_ASSERT(has_every_element());
        add_deferred_graph_edges();
    }
    // In this order, after the edges that `from` has and before its purely redundant ones.
    void add_edges(DEV_GLOBAL_ID from, std::span<const DEV_GLOBAL_ID> to);
    // As add_edges for each element of `from` in turn, whose fan-outs follow one another in `to`, `counts` of each: a
    // derivation adds those of many elements at once.
    void add_edges(std::span<const DEV_GLOBAL_ID> from, std::span<const std::uint32_t> counts,
                   std::span<const DEV_GLOBAL_ID> to);
    void add_purely_redundant_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to);
    // Makes room for that many more edges.
    void reserve_edges(std::size_t count) { m_edges.reserve(m_edges.size() + count); }
    void add_blc_identifier(DEV_GLOBAL_ID gid, DDKN_BLC_IDENTIFIER identifier);
    void add_clock_input_select(DEV_GLOBAL_ID site, DEV_GLOBAL_ID select)
    {
        plan_deferred_elements();
        m_clock_input_selects[site].push_back(select);
    }
    // `routing` adds its elements after those that the die has, and its edges after those that the graph has, but
    // before any that are added later. The die must not have more deferred.
    void defer_routing(std::unique_ptr<DDKN_DEFERRED_ROUTING> routing);
    // Whether some routing elements are still to add, planned or not.
    bool has_deferred_elements() const { return m_elements_deferred; }
    // Whether some are still to plan as well.
    bool has_unplanned_elements() const { return m_elements_deferred && !m_elements_planned; }
    // Whether every element is added and every copy made, so that a question of an element's node only reads.
    bool has_every_element() const { return !m_elements_deferred && m_node_repeats_to_make == 0; }
    // Whether some edges are still to add; those that leave an element are added when its fan-outs are asked for.
    bool has_deferred_edges() const { return m_deferred_routing != nullptr; }
    // Adds every edge that is still to add, for a caller that will ask for the fan-outs of most elements: at once, that
    // costs less than element by element.
    void add_every_edge() const { add_deferred_edges(); }
    // Calls visit(source, fan-outs) for the fan-outs of every element, those still to add as well, which it leaves to
    // add: each edge once, an element's fan-outs perhaps in more than one call, the elements in no set order. A caller
    // that reads each edge once, such as one that counts them, so needs no room for the edges of a derived die. The
    // visitor asks the graph nothing, and no edge is added meanwhile.
    template <class VISIT>
    void visit_every_edge(VISIT visit) const
    {
        const auto needs_all = [](DEV_GLOBAL_ID, std::size_t) { return true; };
        EACH_SOURCE<VISIT, decltype(needs_all)> visitor(visit, needs_all);
        visit_edges(visitor);
    }
    // For the deferred routing: the fan-outs of so many elements from `first` on are whole.
    void mark_fanouts_added(DEV_GLOBAL_ID first, std::size_t count);
    // Of each of these.
    void mark_fanouts_added(std::span<const DEV_GLOBAL_ID> gids);
    // And those of the elements from `first` up to the last of `others`, but these, which ascend: where the elements
    // whose fan-outs are still to come lie a step or two apart, a call for each run between them would cost many
    // times what marking it does.
    void mark_fanouts_added_between(DEV_GLOBAL_ID first, std::span<const DEV_GLOBAL_ID> others);
    // Whether the die may have elements of that kind still to add.
    bool is_deferred_kind(DEV_ELEMENT_ENUM element) const
    {
        return m_elements_deferred && m_deferred_routing->may_add(element);
    }
    void add_deferred_elements() const
    {
        if (m_elements_deferred) [[unlikely]]
            add_deferred_elements_now();
    }
    // Describes the kinds of the deferred elements as their plan would, before they are planned.
    void describe_deferred_kinds() const
    {
        if (has_unplanned_elements())
            describe_kinds_to_come();
        else
            plan_deferred_elements();
    }
    // For a caller that will soon ask about the graph whole: the room of the routing elements still to add is faulted
    // in from now on beside the caller's thread, so that adding them finds it ready, as it would whenever they are
    // added. Adding them ends it.
    void fault_in_deferred_elements() const;
    // Gives the deferred elements their global ids, indexes, names and ports, and describes their kinds, without adding
    // them to the graph's nodes or to the die's lists by kind.
    void plan_deferred_elements() const
    {
        if (m_elements_deferred && !m_elements_planned) [[unlikely]]
            plan_deferred_elements_now();
    }

private:
    friend class DEV_DIE_INFO;
    friend class DDKN_DIE_INFO;
    friend class DDKN_ROUTE_ELEMENT;

    static constexpr std::uintptr_t k_cache_line_bytes = 64;

    // So many nodes like `first`, whose indexes count on from its own.
    void add_nodes(const DDKN_ROUTE_SPEC& first, int count);
    // So many rounds of a node like each of `round`, in its order, whose indexes count on round by round.
    void add_node_rounds(std::span<const DDKN_ROUTE_SPEC> round, int rounds);
    // Copies of the `count` nodes from `first` on, moved by (dx, dy) and without edges, which are given their room
    // now and made when a question first concerns one of them: a die repeats most of its blocks, and a tool asks about
    // few.
    // So many times over, each copy `step` cells above the one before.
    void repeat_nodes(DEV_GLOBAL_ID first, std::size_t count, int dx, int dy, int times, int step);
    // A node that its repeat has not made yet lies in zeroed room, as no element is DEV_ELEMENT_INVALID: its edges may
    // have been added, but not its element. Once a question has come for one repeat in k_repeats_made_at_once, as a
    // large design asks about most blocks, every copy is made at once.
    struct NODE_REPEAT {
        DEV_GLOBAL_ID to;    // the global id of the first copy
        DEV_GLOBAL_ID first; // that of its original
        std::uint32_t count;
        std::int16_t dx;
        std::int16_t dy;
        bool made = false;
    };
    static constexpr std::size_t k_repeats_made_at_once = 64;
    void make_repeated_node(DEV_GLOBAL_ID gid) const;
    void make_repeated_nodes() const
    {
        if (m_node_repeats_to_make > 0) [[unlikely]]
            make_repeated_nodes_now();
    }
    void make_repeated_nodes_now() const;
    void make(NODE_REPEAT& repeat) const;
    // Moves the fan-outs of `source` to the end of the edge store, unless they already end there, so that `added` more
    // can follow them.
    void make_room_after(DDKN_ROUTE_ELEMENT& source, std::size_t added);
    void add_deferred_edges() const
    {
        if (m_deferred_routing) [[unlikely]]
            add_deferred_edges_now();
    }
    bool has_fanouts_added(DEV_GLOBAL_ID gid) const { return gid < m_fanouts_added.size() && m_fanouts_added[gid]; }
    // A round holds at most two, as the output buffers of a cell alternate with their local lines.
    static constexpr std::size_t k_most_planned_kinds = 2;
    // A planned element in the widths that its node keeps: the largest die plans about a million runs, which took 76
    // bytes each with the specs whole and take 48.
    struct PLANNED_SPEC {
        std::int16_t element, x, y, z, index, direction, length;
    };
    // A node keeps each field of its spec in 16 bits, so a spec that does not fit would not be the element planned.
    // Inline, as the largest die plans a million runs.
    static PLANNED_SPEC pack(const DDKN_ROUTE_SPEC& spec)
    {
        const auto narrow = [](int value) {
            INTERNAL_ASSERT_TEXT(value >= INT16_MIN && value <= INT16_MAX, "a planned element's field fits in 16 bits");
            return static_cast<std::int16_t>(value);
        };
        return {.element = narrow(spec.element),
                .x = narrow(spec.x),
                .y = narrow(spec.y),
                .z = narrow(spec.z),
                .index = narrow(spec.index),
                .direction = narrow(spec.direction),
                .length = narrow(spec.length)};
    }
    static DDKN_ROUTE_SPEC unpack(const PLANNED_SPEC& spec);
    // So many rounds of elements like each of `round`, which the die numbers from `first` on.
    struct PLANNED_RUN {
        DEV_GLOBAL_ID first;
        int rounds;
        std::array<int, k_most_planned_kinds> first_indexes; // the internal index of the first of each of the round
        std::array<PLANNED_SPEC, k_most_planned_kinds> round;
        std::uint8_t kinds; // in a round
    };

    // Adding what was deferred changes no answer, so a question may do it; the die adds to this graph.
    void add_deferred_elements_now() const;
    void plan_deferred_elements_now() const;
    void describe_kinds_to_come() const;
    // The element of a planned run, which is added apart from the nodes when it is first asked for; null for a global
    // id beyond those planned. Before the plan, the derivation describes the element's run alone.
    const DDKN_ROUTE_ELEMENT* find_planned_element(DEV_GLOBAL_ID gid) const;
    const DDKN_ROUTE_ELEMENT* find_unplanned_element(DEV_GLOBAL_ID gid) const;
    // The number of the run that holds a planned element.
    std::size_t planned_run_of(DEV_GLOBAL_ID gid) const;
    const PLANNED_RUN& planned_run(std::size_t number) const
    {
        return m_planned_runs[number / k_runs_per_block][number % k_runs_per_block];
    }
    void add_planned_run(const PLANNED_RUN& run) const
    {
        if (m_planned_run_count == m_planned_runs.size() * k_runs_per_block) [[unlikely]]
            m_planned_runs.emplace_back().reserve(k_runs_per_block);
        m_planned_runs.back().push_back(run);
        ++m_planned_run_count;
    }
    int planned_internal_index(DEV_GLOBAL_ID gid) const;
    // The elements that the die has, and those that it has planned or is still to plan.
    std::size_t count_elements() const
    {
        if (m_elements_deferred && !m_elements_planned) [[unlikely]]
            return m_nodes.size() + m_deferred_routing->count_elements_to_come();
        return m_nodes.size() + m_planned_elements;
    }
    void add_deferred_edges_now() const;
    void add_deferred_fanouts_now(DEV_GLOBAL_ID gid) const;
    void add_deferred_graph_edges() const;
    void visit_edges(DDKN_EDGE_VISITOR& visitor) const;
    // The graph's own edges, and then those still to add into the elements that the visitor needs, which the
    // derivation may hand from several threads at once (DDKN_DEFERRED_ROUTING::visit_edges_into).
    void visit_edges_into(DDKN_EDGE_VISITOR& visitor) const;
    // Calls visit(source, fan-outs) for each source of a batch, and asks needs(first, count) what the visitor needs.
    template <class VISIT, class NEEDS>
    class EACH_SOURCE final : public DDKN_EDGE_VISITOR {
    public:
        EACH_SOURCE(VISIT& visit, const NEEDS& needs) : m_visit(visit), m_needs(needs) {}
        void visit(std::span<const DEV_GLOBAL_ID> sources, std::span<const std::uint32_t> counts,
                   std::span<const DEV_GLOBAL_ID> fanouts) override
        {
            for_each_source(sources, counts, fanouts, m_visit);
        }
        bool needs_edges_into(DEV_GLOBAL_ID first, std::size_t count) const override { return m_needs(first, count); }

    private:
        VISIT& m_visit;
        const NEEDS& m_needs;
    };
    void visit_own_edges(DDKN_EDGE_VISITOR& visitor) const;
    // The places that find_fanin_places found last, which an edge added makes out of date.
    class CENSUS;
    void forget_census() const;
    void build_fanins() const;

    DDKN_DIE_INFO& m_die;
    // By global id; the copies of repeated blocks lie in their room until they are made.
    mutable std::vector<DDKN_ROUTE_ELEMENT, DDKN_ZEROED_ROOM<DDKN_ROUTE_ELEMENT>> m_nodes;
    // The room of the deferred elements in the nodes' room, while it is faulted in; gone before the nodes are.
    mutable std::unique_ptr<MEM_FAULT_IN_BESIDE> m_faulting_in;
    mutable std::vector<NODE_REPEAT> m_node_repeats; // by ascending global id
    mutable std::size_t m_node_repeats_to_make = 0;
    // The fan-outs of each node lie side by side. A derived die adds them node by node; an edge added to a node whose
    // fan-outs are not the last moves them to the end.
    std::vector<DEV_GLOBAL_ID> m_edges;
    // The routing still to add, until its edges are added; the questions that add it clear these.
    mutable std::unique_ptr<DDKN_DEFERRED_ROUTING> m_deferred_routing;
    // Whether the routing still to add has added the edges that the graph holds, which it adds once: later walks leave
    // it where it is, for other threads to ask while they run.
    mutable bool m_graph_edges_added = false;
    mutable bool m_elements_deferred = false;
    // While the planned elements are still to add: the runs by ascending global id, how many of each kind they hold,
    // and the elements of the runs asked about, by global id from the first planned. The elements lie in pages that
    // are made when a run in them is first added, and stay until the die goes, as callers may hold its elements.
    mutable bool m_elements_planned = false;
    // The runs lie in blocks that never move: the largest die plans about a million, and one array that grew by
    // doubling copied them as it went and touched twice their room.
    static constexpr std::size_t k_runs_per_block = 4096;
    mutable std::vector<std::vector<PLANNED_RUN>> m_planned_runs; // each block's room taken at once
    mutable std::size_t m_planned_run_count = 0;
    mutable std::vector<int> m_planned_of_kind;
    mutable std::size_t m_planned_elements = 0;
    // One room for all the planned elements of the largest die, 393 MB, was left untouched but where a run was added,
    // yet the heap takes such room in huge pages, so that each run asked about cleared 2 MB around it. A page of 1,024
    // elements takes 24 kB. Its elements are left unwritten until their run is: before the plan, a bit for each tells
    // whether it has been described, as a small design asks about a few runs in each of some hundreds of pages.
    static constexpr std::size_t k_planned_page_elements = 1024;
    static constexpr std::size_t k_bits_per_word = 64;
    struct PLANNED_PAGE {
        std::array<std::uint64_t, k_planned_page_elements / k_bits_per_word> described{};
        std::array<DDKN_ROUTE_ELEMENT, k_planned_page_elements> elements;

        bool is_described(std::size_t slot) const
        {
            return (described[slot / k_bits_per_word] >> slot % k_bits_per_word) & 1U;
        }
        void describe(std::size_t slot, const DDKN_ROUTE_ELEMENT& element)
        {
            elements[slot] = element;
            described[slot / k_bits_per_word] |= std::uint64_t{1} << slot % k_bits_per_word;
        }
    };
    mutable std::vector<std::unique_ptr<PLANNED_PAGE>> m_planned_pages; // by global id from the first planned
    PLANNED_PAGE& planned_page(std::size_t offset) const;
    DDKN_ROUTE_ELEMENT& planned_slot(std::size_t offset) const
    {
        return planned_page(offset).elements[offset % k_planned_page_elements];
    }
    mutable std::vector<bool> m_run_added; // by run
    // By global id, while edges are deferred: whether the element's fan-outs are whole.
    mutable std::vector<bool> m_fanouts_added;
    // By global id, while edges are deferred: one more than the element that the derivation last told has_edge to drive
    // it, or 0. A routing gives each element one driver, so that a check of a routing whose steps were asked about
    // before, as the router's kept routes are checked again once routed, finds each answer here rather than in the
    // derivation, which reads the cells of both elements. Made when the derivation first tells of an edge.
    mutable std::vector<std::uint32_t, DDKN_ZEROED_ROOM<std::uint32_t>> m_found_drivers;
    bool is_found_driver(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const
    {
        return to < m_found_drivers.size() && m_found_drivers[to] == from + 1;
    }
    void note_found_driver(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const;
    std::map<DEV_GLOBAL_ID, std::vector<DDKN_BLC_IDENTIFIER>> m_identifiers;
    std::map<std::tuple<DEV_GLOBAL_ID, bool, std::string>, DEV_GLOBAL_ID, std::less<>> m_port_elements;
    std::map<DEV_GLOBAL_ID, std::vector<DEV_GLOBAL_ID>> m_clock_input_selects;        // by the site
    std::map<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>, DDKN_GRAPH_TYPE> m_edge_graphs; // of the edges not only in ALL
    std::array<std::vector<DEV_GLOBAL_ID>, DDKN_NUM_GRAPH_TYPES> m_graph_nodes;       // ascending, but for ALL
    // The fan-ins of node n are m_fanins[m_first_fanin[n]] up to those of node n + 1; empty until built.
    mutable std::vector<std::uint32_t> m_first_fanin;
    mutable std::vector<DEV_GLOBAL_ID> m_fanins;
    mutable std::unique_ptr<CENSUS> m_census;
};
