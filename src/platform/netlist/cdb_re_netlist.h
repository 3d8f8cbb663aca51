// The routing netlist: for each net a tree of routing elements, from the node of the driving atom to those of the
// driven ones.
#pragma once

#include "platform/base/fetch_ahead.h"
#include "platform/ids/cdb_re_type.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/netlist/cdb_object_pool.h"
#include "platform/netlist/cdb_types.h"

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class CDB_ATOM_TERM;
class CDB_RE_ATOM_NODE;
class CDB_RE_ELEMENT;

/// A stretch of metal of a structured ASIC.
struct CDB_RE_PHYSICAL_PATH_SEGMENT {
    enum LAYER : int { HORIZONTAL = 0, VERTICAL = 1 };
    int length = 0;
    LAYER layer = HORIZONTAL;

    int get_length() const { return length; }
    LAYER get_layer() const { return layer; }
};

/// Where a routing element lies, as far as the router has recorded it; -1 stands for what it has not. The metal that it
/// takes on a structured ASIC is kept by its netlist (CDB_RE_NETLIST::get_physical_path), as few elements have any.
struct CDB_RE_LOCATION_DATA {
    int x = -1;
    int y = -1;
    int index = -1;
    /// The port of a block that the element is, and which bit of it.
    int port_type = -1;
    int port_offset = -1;

    int get_port_type() const { return port_type; }
    int get_port_offset() const { return port_offset; }
};

/// A list of routing objects that most often holds one: the source of a routing input, the fan-out of most outputs,
/// and the terminals of the node of an atom. One object is kept in place and more go to an array of their own, so that
/// a routing element costs no trip through the general allocator for its lists; the arrays, a few pointers each for the
/// nodes of atoms and most fan-outs, come from the object pool too. The order is the order of insertion; the list owns
/// nothing. A few bits of the word of its capacity are its owner's: a routing terminal keeps its kind there.
class CDB_RE_OBJECT_LIST {
public:
    /// How many objects a list can hold: the word of the capacity leaves its owner's bits free.
    static constexpr std::uint32_t k_owner_bit_count = 4;
    static constexpr std::uint32_t k_max_capacity = (std::uint32_t{1} << (32 - k_owner_bit_count)) - 1;

    CDB_RE_OBJECT_LIST() = default;
    CDB_RE_OBJECT_LIST(const CDB_RE_OBJECT_LIST&) = delete;
    CDB_RE_OBJECT_LIST& operator=(const CDB_RE_OBJECT_LIST&) = delete;
    ~CDB_RE_OBJECT_LIST() { release_array(); }

    std::span<CDB_RE_OBJECT* const> view() const { return {data(), m_size}; }
    CDB_RE_OBJECT* const* begin() const { return data(); }
    CDB_RE_OBJECT* const* end() const { return data() + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    CDB_RE_OBJECT* operator[](std::size_t index) const { return data()[index]; }
    /// Null when the list is empty.
    CDB_RE_OBJECT* front_or_null() const { return m_size ? data()[0] : nullptr; }

    void reserve(std::size_t capacity);
    /// Inline where there is room, as a routing netlist read from its database appends a few million objects.
    void push_back(CDB_RE_OBJECT* object)
    {
        if (m_size == m_capacity) [[unlikely]]
            grow();
        data()[m_size++] = object;
    }
    /// Removes the object, keeping the order of the others; does nothing when the list lacks it.
    void erase(const CDB_RE_OBJECT* object);
    void clear() { m_size = 0; }

    std::uint32_t get_owner_bits() const { return m_owner_bits; }
    void set_owner_bits(std::uint32_t bits) { m_owner_bits = bits; }

private:
    static constexpr std::uint32_t k_in_place = 1;

    bool is_in_place() const { return m_capacity == k_in_place; }
    CDB_RE_OBJECT* const* data() const { return is_in_place() ? &m_storage.one : m_storage.many; }
    CDB_RE_OBJECT** data() { return is_in_place() ? &m_storage.one : m_storage.many; }
    static std::size_t bytes_of(std::size_t capacity) { return capacity * sizeof(CDB_RE_OBJECT*); }
    /// Room for one more: twice as much, up to the most that a list holds, beyond which it is an internal error.
    void grow();
    void release_array()
    {
        if (!is_in_place())
            CDB_OBJECT_POOL::release(m_storage.many, bytes_of(m_capacity));
    }

    union STORAGE {
        CDB_RE_OBJECT* one;
        CDB_RE_OBJECT** many;
    } m_storage{nullptr};
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity : 32 - k_owner_bit_count = k_in_place;
    std::uint32_t m_owner_bits : k_owner_bit_count = 0;
};

/// An input or an output of a routing node. One driver is one object for as long as its node lives. A routing netlist
/// has millions of terminals, so a terminal is no more than its list of links, the source of an input or the fan-outs
/// of an output, with its kind and tie in the list's spare bits: the two terminals of a routing element lie in its
/// block, which is found from their own addresses, and those of the node of an atom know their node and the atom's
/// terminal too (CDB_RE_ATOM_TERM).
class CDB_RE_OBJECT : public CDB_POOLED {
public:
    CDB_RE_OBJECT(const CDB_RE_OBJECT&) = delete;
    CDB_RE_OBJECT& operator=(const CDB_RE_OBJECT&) = delete;

    CDB_RE_NODE* get_my_node() const;
    bool is_input() const { return (m_links.get_owner_bits() & k_input_bit) != 0; }
    /// A terminal of the node of an atom, whose node lies apart from it; a routing element's lie in its block.
    bool is_of_atom_node() const { return (m_links.get_owner_bits() & k_of_atom_node_bit) != 0; }
    /// The atom's terminal that this one stands for; null on a routing element, and for the other direction.
    CDB_ATOM_ITERM* get_equivalent_atom_iterm() const;
    CDB_ATOM_OTERM* get_equivalent_atom_oterm() const;
    /// The literal index of that terminal; 0 on a routing element.
    int get_index() const;

    // Of an input; an output has no source.
    CDB_RE_OBJECT* get_source() const { return is_input() ? m_links.front_or_null() : nullptr; }
    /// The node of the source; null without one.
    CDB_RE_NODE* get_source_node() const
    {
        const CDB_RE_OBJECT* source = get_source();
        return source ? source->get_my_node() : nullptr;
    }
    /// True for a constant as well.
    bool is_connected() const { return get_source() || is_vcc_or_gnd(); }
    bool is_vcc() const { return get_tie() == TIE::VCC; }
    bool is_gnd() const { return get_tie() == TIE::GND; }
    bool is_vcc_or_gnd() const { return get_tie() != TIE::NONE; }
    /// Becomes the last fan-out of the output, leaving its old source or constant.
    void insert_fanin(CDB_RE_OBJECT* source);
    void remove_fanin() { tie_to(TIE::NONE); }
    void set_vcc() { tie_to(TIE::VCC); }
    void set_gnd() { tie_to(TIE::GND); }

    // Of an output: the inputs that it drives, in the order in which they were connected. An input drives none.
    std::span<CDB_RE_OBJECT* const> fanouts() const
    {
        return is_input() ? std::span<CDB_RE_OBJECT* const>() : m_links.view();
    }
    CDB_RE_OBJECT* get_first_fanout() const { return is_input() ? nullptr : m_links.front_or_null(); }
    int get_number_of_fanout() const { return static_cast<int>(fanouts().size()); }
    bool has_fanout() const { return !fanouts().empty(); }

private:
    friend class CDB_ARCHIVER;
    friend class CDB_ATOM_TERM;
    friend class CDB_RE_ATOM_NODE;
    friend class CDB_RE_ATOM_TERM;
    friend class CDB_RE_ELEMENT;
    friend struct CDB_RE_ELEMENT_TERMS;
    friend class CDB_RE_NETLIST;
    friend class CDB_RE_NODE;
    enum class TIE : std::uint8_t { NONE, GND, VCC };

    // The bits of the kind, in the list's spare bits: one tells an input, the two above it its tie, and the last a
    // terminal of the node of an atom, which is a block of its own, from one of a routing element's two.
    static constexpr std::uint32_t k_input_bit = 0x1;
    static constexpr int k_tie_shift = 1;
    static constexpr std::uint32_t k_tie_bits = 0x3 << k_tie_shift;
    static constexpr std::uint32_t k_of_atom_node_bit = 0x8;

    CDB_RE_OBJECT(bool is_input, bool of_atom_node);
    /// Only the node deletes its terminals, each as what it was made.
    ~CDB_RE_OBJECT();
    /// The atom's terminal that a terminal of an atom's node stands for; null on a routing element.
    CDB_ATOM_TERM* get_atom_term() const;
    TIE get_tie() const { return static_cast<TIE>((m_links.get_owner_bits() & k_tie_bits) >> k_tie_shift); }
    /// Only the tie; the source stays.
    void set_tie(TIE tie);
    void tie_to(TIE tie);
    /// Forgets the source without leaving its fan-outs, for a source that forgets this input at once.
    void drop_source() { m_links.clear(); }
    /// insert_fanin() for an input just made, which has no source to leave: a routing written afresh connects a few
    /// hundred thousand such inputs. A tie that it was made with goes, as insert_fanin() takes it away.
    void insert_first_fanin(CDB_RE_OBJECT* source);

    // The source of an input, in place, or the fan-outs of an output.
    CDB_RE_OBJECT_LIST m_links;
};

using CDB_RE_ITERM_IMPL = CDB_RE_OBJECT;

/// A terminal of the node of an atom, with its node and the atom's terminal that it stands for. Each is a block of its
/// own.
class CDB_RE_ATOM_TERM final : public CDB_RE_OBJECT {
private:
    friend class CDB_ATOM_TERM;
    friend class CDB_RE_ATOM_NODE;
    friend class CDB_RE_OBJECT;

    CDB_RE_ATOM_TERM(CDB_RE_NODE* node, bool is_input, CDB_ATOM_TERM* atom_term);
    ~CDB_RE_ATOM_TERM();

    CDB_RE_NODE* m_node;
    CDB_ATOM_TERM* m_atom_term; // null once the atom's terminal is destroyed, or when a damaged file gave none
};

/// The terminals of a node: those of the node of an atom are a list of their own, and those of a routing element the
/// one input or output in its block, so that an element keeps no list of them.
class CDB_RE_TERM_RANGE {
public:
    class iterator {
    public:
        using value_type = CDB_RE_OBJECT*;
        using difference_type = long;

        iterator() = default;
        iterator(CDB_RE_OBJECT* const* list, CDB_RE_OBJECT* one, std::uint32_t at) : m_list(list), m_one(one), m_at(at)
        {}
        CDB_RE_OBJECT* operator*() const { return m_list ? m_list[m_at] : m_one; }
        iterator& operator++() { return ++m_at, *this; }
        iterator operator++(int) { return std::exchange(*this, iterator(m_list, m_one, m_at + 1)); }
        bool operator==(const iterator& other) const { return m_at == other.m_at; }

    private:
        CDB_RE_OBJECT* const* m_list = nullptr;
        CDB_RE_OBJECT* m_one = nullptr;
        std::uint32_t m_at = 0;
    };

    explicit CDB_RE_TERM_RANGE(std::span<CDB_RE_OBJECT* const> list)
        : m_list(list.data()), m_size(static_cast<std::uint32_t>(list.size()))
    {}
    explicit CDB_RE_TERM_RANGE(CDB_RE_OBJECT* one) : m_one(one), m_size(1) {}

    iterator begin() const { return {m_list, m_one, 0}; }
    iterator end() const { return {m_list, m_one, m_size}; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    CDB_RE_OBJECT* operator[](std::size_t index) const { return m_list ? m_list[index] : m_one; }

private:
    CDB_RE_OBJECT* const* m_list = nullptr;
    CDB_RE_OBJECT* m_one = nullptr;
    std::uint32_t m_size = 0;
};

/// A routing element, with one input and one output; or the node of an atom, with a terminal for each of the atom's
/// terminals that is routed. A routing netlist has millions of elements, so each is made with its two terminals in one
/// block of the pool, and the node of an atom alone, with its terminals in blocks of their own.
class CDB_RE_NODE : public CDB_POOLED {
public:
    using TERM_RANGE = CDB_RE_TERM_RANGE;

    CDB_RE_NODE(const CDB_RE_NODE&) = delete;
    CDB_RE_NODE& operator=(const CDB_RE_NODE&) = delete;
    ~CDB_RE_NODE();
    /// Destroys and frees a node as what it was made, a routing element or the node of an atom.
    static void operator delete(CDB_RE_NODE* node, std::destroying_delete_t);
    /// Frees the block of a node whose making failed.
    using CDB_POOLED::operator delete;

    CDB_RE_TYPE get_re_type() const { return m_type; }
    std::string get_string_type_name() const;
    /// For the node of an atom, the atom's location index. CDB_NO_LOCATION when there is none.
    std::uint32_t get_global_id() const;
    /// The node stands for an atom, so walks upstream and downstream end here.
    bool is_src_or_dest() const { return m_stands_for_atom; }
    bool is_routing_resource() const { return !m_stands_for_atom; }
    /// Null for a routing element, and once the atom has been destroyed.
    CDB_ATOM_NODE* get_atom() const;
    /// Asks the memory for what get_global_id() reads, without reading it: first for the node's own fields, and once
    /// they have come, for the atom of the node of an atom, which lies far from its node. A caller that asks about
    /// many nodes far apart asks a few nodes ahead.
    void fetch_global_id_ahead() const;
    void fetch_atom_ahead() const;
    /// Asks the memory for the node's own fields; once they have come, for each of its input terminals, which the
    /// node of an atom keeps far from it; once those have come, for the terminal that drives each; and once the
    /// drivers have come, for what a walk upstream reads next, far from each: the terminal that drives a driver's
    /// routing element, or the node of a driver of an atom. A walk of many nodes asks for each of these a few nodes
    /// before the next.
    void fetch_node_ahead() const { ::fetch_ahead(this); }
    void fetch_inputs_ahead() const;
    void fetch_input_sources_ahead() const;
    void fetch_beyond_input_sources_ahead() const;

    CDB_RE_LOCATION_DATA& get_location_data() { return m_location; }
    const CDB_RE_LOCATION_DATA& get_location_data() const { return m_location; }
    int get_index() const { return m_location.index; }
    int get_row() const { return m_location.y; }
    int get_col() const { return m_location.x; }

    TERM_RANGE iterms() const;
    TERM_RANGE oterms() const;
    /// Null unless the node has exactly one.
    CDB_RE_OBJECT* get_single_iterm() const { return single(iterms()); }
    CDB_RE_OBJECT* get_single_oterm() const { return single(oterms()); }
    /// The node that drives a routing element; null for the node of an atom.
    CDB_RE_NODE* get_source_node() const;
    /// The routing terminal of the atom's terminal; null when there is none.
    CDB_RE_OBJECT* get_input_term_by_type(DB_INPUT_PORT_TYPE port, std::uint16_t index = 0) const;
    CDB_RE_OBJECT* get_output_term_by_type(DB_OUTPUT_PORT_TYPE port, std::uint16_t index = 0) const;
    /// For an input of the node's own atom. A new terminal is tied as the input is.
    CDB_RE_OBJECT* get_or_create_term(CDB_ATOM_ITERM* input);
    /// The same for an input that the node has no terminal for yet, without a search through those that it has.
    CDB_RE_OBJECT* create_term(CDB_ATOM_ITERM* input);

    /// Marks for the use of one pass.
    bool test_flags(std::uint32_t mask) const { return (m_flags & mask) != 0; }
    void set_flags(std::uint32_t mask) { m_flags |= mask; }
    void clear_flags(std::uint32_t mask) { m_flags &= ~mask; }

private:
    friend class CDB_ARCHIVER;
    friend class CDB_ATOM_NODE;
    friend class CDB_RE_ATOM_NODE;
    friend class CDB_RE_ELEMENT;
    friend class CDB_RE_INPUT_NUMBERING;
    friend class CDB_RE_NETLIST;

    CDB_RE_NODE(CDB_RE_TYPE type, std::uint32_t global_id, bool stands_for_atom)
        : m_type(type), m_global_id(global_id), m_stands_for_atom(stands_for_atom)
    {}
    static CDB_RE_OBJECT* single(TERM_RANGE terms) { return terms.size() == 1 ? terms[0] : nullptr; }
    /// The atom keeps its node, or forgets it when the node is null.
    static void link(CDB_ATOM_NODE* atom, CDB_RE_NODE* node);
    // Null for a routing element.
    CDB_RE_ATOM_NODE* as_atom_node();
    const CDB_RE_ATOM_NODE* as_atom_node() const;
    const CDB_RE_ELEMENT& as_element() const;

    // In the order that packs them closest: a routing netlist has millions of nodes. What only the node of an atom
    // or only a routing element has lies in its own class.
    CDB_RE_TYPE m_type;
    std::uint32_t m_global_id = CDB_NO_LOCATION;
    std::uint32_t m_flags = 0;
    std::uint32_t m_slot = 0; // where the routing netlist lists the node
    CDB_RE_LOCATION_DATA m_location;
    bool m_stands_for_atom;
};

/// The node of an atom, with a terminal for each of the atom's terminals that is routed, each in a block of its own.
class CDB_RE_ATOM_NODE final : public CDB_RE_NODE {
private:
    friend class CDB_ARCHIVER;
    friend class CDB_ATOM_NODE;
    friend class CDB_RE_INPUT_NUMBERING;
    friend class CDB_RE_NETLIST;
    friend class CDB_RE_NODE;

    CDB_RE_ATOM_NODE(CDB_RE_TYPE type, CDB_ATOM_NODE* atom);
    ~CDB_RE_ATOM_NODE();
    CDB_RE_OBJECT* add_term(bool is_input, CDB_ATOM_TERM* atom_term);
    /// For an atom that is being destroyed: the node and its terminals keep no link to it or its terminals.
    void forget_atom();

    CDB_ATOM_NODE* m_atom;
    CDB_RE_OBJECT_LIST m_inputs;
    CDB_RE_OBJECT_LIST m_outputs;
};

/// The two terminals of a routing element, which lie in front of its node in one block, so that a terminal finds its
/// element from its own address.
struct CDB_RE_ELEMENT_TERMS {
    // The input, then the output. In this order the output is destroyed first, as a node of an atom destroys its
    // outputs before its inputs.
    CDB_RE_OBJECT m_terms[2]{{true, false}, {false, false}};
};

/// A routing element, with its input and its output in the block of its node: one allocation where there were three,
/// and the terminals beside the node that a walk of the routing reads with them. It keeps no atom, no lists and no
/// pointers to its terminals, which find it from their own place in the block.
class CDB_RE_ELEMENT final : private CDB_RE_ELEMENT_TERMS, public CDB_RE_NODE {
private:
    friend class CDB_RE_NETLIST;
    friend class CDB_RE_NODE;
    friend class CDB_RE_OBJECT;

    CDB_RE_ELEMENT(CDB_RE_TYPE type, std::uint32_t global_id) : CDB_RE_NODE(type, global_id, false) {}

    CDB_RE_OBJECT& input() { return m_terms[0]; }
    const CDB_RE_OBJECT& input() const { return m_terms[0]; }
    const CDB_RE_OBJECT& output() const { return m_terms[1]; }
    /// The element whose terminal this is.
    static CDB_RE_ELEMENT* of_term(const CDB_RE_OBJECT* term)
    {
        static_assert(std::is_standard_layout_v<CDB_RE_ELEMENT_TERMS>, "the terminals must start their block");
        const CDB_RE_OBJECT* first = term - (term->is_input() ? 0 : 1);
        const auto* terms = reinterpret_cast<const CDB_RE_ELEMENT_TERMS*>(first);
        return const_cast<CDB_RE_ELEMENT*>(static_cast<const CDB_RE_ELEMENT*>(terms));
    }
};

inline CDB_RE_ATOM_NODE* CDB_RE_NODE::as_atom_node()
{
    return m_stands_for_atom ? static_cast<CDB_RE_ATOM_NODE*>(this) : nullptr;
}

inline const CDB_RE_ATOM_NODE* CDB_RE_NODE::as_atom_node() const
{
    return m_stands_for_atom ? static_cast<const CDB_RE_ATOM_NODE*>(this) : nullptr;
}

inline const CDB_RE_ELEMENT& CDB_RE_NODE::as_element() const
{
    return static_cast<const CDB_RE_ELEMENT&>(*this);
}

inline CDB_ATOM_NODE* CDB_RE_NODE::get_atom() const
{
    const CDB_RE_ATOM_NODE* node = as_atom_node();
    return node ? node->m_atom : nullptr;
}

inline void CDB_RE_NODE::fetch_global_id_ahead() const
{
    // The node of an atom keeps its atom right after these fields.
    ::fetch_ahead(&m_stands_for_atom);
}

inline CDB_RE_NODE::TERM_RANGE CDB_RE_NODE::iterms() const
{
    const CDB_RE_ATOM_NODE* node = as_atom_node();
    return node ? TERM_RANGE(node->m_inputs.view()) : TERM_RANGE(const_cast<CDB_RE_OBJECT*>(&as_element().input()));
}

inline void CDB_RE_NODE::fetch_inputs_ahead() const
{
    for (const CDB_RE_OBJECT* input : iterms())
        ::fetch_ahead(input);
}

inline void CDB_RE_NODE::fetch_input_sources_ahead() const
{
    for (const CDB_RE_OBJECT* input : iterms())
        if (const CDB_RE_OBJECT* source = input->get_source())
            ::fetch_ahead(source);
}

inline void CDB_RE_NODE::fetch_beyond_input_sources_ahead() const
{
    for (const CDB_RE_OBJECT* input : iterms()) {
        const CDB_RE_OBJECT* source = input->get_source();
        if (!source)
            continue;
        const CDB_RE_NODE* driver = source->get_my_node();
        if (source->is_of_atom_node())
            ::fetch_ahead(driver);
        else if (const CDB_RE_OBJECT* beyond = driver->as_element().input().get_source())
            ::fetch_ahead(beyond);
    }
}

inline CDB_RE_NODE::TERM_RANGE CDB_RE_NODE::oterms() const
{
    const CDB_RE_ATOM_NODE* node = as_atom_node();
    return node ? TERM_RANGE(node->m_outputs.view()) : TERM_RANGE(const_cast<CDB_RE_OBJECT*>(&as_element().output()));
}

inline CDB_RE_NODE* CDB_RE_NODE::get_source_node() const
{
    return m_stands_for_atom ? nullptr : as_element().input().get_source_node();
}

inline CDB_RE_NODE* CDB_RE_OBJECT::get_my_node() const
{
    if (is_of_atom_node())
        return static_cast<const CDB_RE_ATOM_TERM*>(this)->m_node;
    return CDB_RE_ELEMENT::of_term(this);
}

/// To route a net, start at get_or_create_term(output), extend with add_element(), and end with connect().
class CDB_RE_NETLIST {
public:
    using NODE_RANGE = CDB_POINTER_RANGE<std::vector<std::unique_ptr<CDB_RE_NODE>>>;

    CDB_RE_NETLIST() = default;
    ~CDB_RE_NETLIST() { clear_all_data(); }

    /// In the order in which they were made. Adding or deleting a node invalidates the range.
    NODE_RANGE nodes() const { return NODE_RANGE(m_nodes); }
    int size() const { return static_cast<int>(m_nodes.size()); }
    bool has_nodes() const { return !m_nodes.empty(); }
    CDB_ATOM_NETLIST* get_associated_atom_netlist() const { return m_atom_netlist; }
    void set_associated_atom_netlist(CDB_ATOM_NETLIST* netlist) { m_atom_netlist = netlist; }

    /// An atom has its node in one routing netlist at a time. The type counts only when the node is created.
    CDB_RE_NODE* get_or_create_atom_node(CDB_ATOM_NODE* atom, CDB_RE_TYPE type = CDB_RE_ATOM_ENUM);
    CDB_RE_OBJECT* get_or_create_term(CDB_ATOM_OTERM* output);
    CDB_RE_OBJECT* get_or_create_term(CDB_ATOM_ITERM* input);
    /// A routing element that the output drives; null leaves it undriven.
    CDB_RE_NODE* add_element(CDB_RE_TYPE type, std::uint32_t global_id, CDB_RE_OBJECT* source);
    /// Ends a route at an atom's input.
    void connect(CDB_RE_OBJECT* source, CDB_ATOM_ITERM* input) { get_or_create_term(input)->insert_fanin(source); }
    /// The same for an input that has no terminal in the routing yet, as each input has when a router writes the
    /// routing afresh after clear_all_data(): the terminals of its atom's node are not searched for it.
    void connect_new(CDB_RE_OBJECT* source, CDB_ATOM_ITERM* input);

    /// Destroys the nodes, in one pass over the netlist.
    void delete_nodes(const std::vector<CDB_RE_NODE*>& nodes);
    /// Moves nodes here from another netlist, in the given order and with their connections.
    void take_nodes(CDB_RE_NETLIST& from, const std::vector<CDB_RE_NODE*>& nodes);
    void clear_all_data();
    void clear_all_flags(std::uint32_t mask);
    /// The index of the input multiplexer that feeds the input without a node of its own; -1 when the route has
    /// such a node or the input is not routed.
    int get_implicit_leim_index(const CDB_ATOM_ITERM* input) const;

    /// The stretches of metal that a node of this netlist takes on a structured ASIC, in order; empty for most.
    std::span<const CDB_RE_PHYSICAL_PATH_SEGMENT> get_physical_path(const CDB_RE_NODE* node) const;
    void set_physical_path(const CDB_RE_NODE* node, std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT> path);

private:
    friend class CDB_ARCHIVER;
    friend class CDB_RE_INPUT_NUMBERING;

    CDB_RE_NODE* append(CDB_RE_NODE* node);
    void renumber();

    std::vector<std::unique_ptr<CDB_RE_NODE>> m_nodes;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    // Of the nodes that have one.
    std::unordered_map<const CDB_RE_NODE*, std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT>> m_physical_paths;
};

/// Numbers the inputs of a routing netlist in the order of its nodes and of their inputs, for tables that are indexed
/// by input. It holds until the netlist changes.
class CDB_RE_INPUT_NUMBERING {
public:
    explicit CDB_RE_INPUT_NUMBERING(const CDB_RE_NETLIST& netlist);
    /// Numbers nothing yet: a caller that passes over a netlist's nodes in their order numbers each as it comes to it
    /// (number_next), and the numbering holds for the nodes numbered.
    CDB_RE_INPUT_NUMBERING() = default;
    void reserve(std::size_t nodes) { m_nodes.reserve(nodes); }
    /// Numbers the inputs of the node at the netlist's next slot, and answers the number of the first.
    int number_next(const CDB_RE_NODE* node)
    {
        const int first = m_size;
        m_nodes.push_back({node, first});
        m_size += static_cast<int>(node->iterms().size());
        return first;
    }

    int size() const { return m_size; }
    /// -1 for null, and for an input of a node that the netlist does not list.
    int number_of(const CDB_RE_OBJECT* input) const;
    /// The number of the node's first input, which number_of answers without searching the node's inputs; -1 for a
    /// node that the netlist does not list.
    int first_number_of(const CDB_RE_NODE* node) const;
    /// Asks the memory for what number_of will read of the input: first for its node, once the input has come
    /// (fetch_node_ahead), and then for the rest, once the node has come (fetch_ahead). A caller that numbers inputs
    /// far apart asks a few inputs ahead.
    void fetch_node_ahead(const CDB_RE_OBJECT* input) const
    {
        const CDB_RE_NODE* node = input->get_my_node();
        ::fetch_ahead(&node->m_slot);
        // Its list of inputs may start on the line after.
        if (input->is_of_atom_node())
            ::fetch_ahead(&static_cast<const CDB_RE_ATOM_NODE*>(node)->m_inputs);
    }
    void fetch_ahead(const CDB_RE_OBJECT* input) const;
    /// The same for first_number_of, once the node has come.
    void fetch_first_ahead(const CDB_RE_NODE* node) const
    {
        if (node->m_slot < m_nodes.size())
            ::fetch_ahead(&m_nodes[node->m_slot]);
    }

private:
    // By the node's slot: the node that lay there when the numbering was made, beside the number of its first input,
    // so that an input is numbered by one read of the table where the netlist's nodes and a table of numbers took two,
    // each far from the last on a large routing.
    struct NUMBERED_NODE {
        const CDB_RE_NODE* node;
        int first_input;
    };
    std::vector<NUMBERED_NODE> m_nodes;
    int m_size = 0;
};

/// The routing elements of the net that starts at the output, each before those that it drives.
std::vector<CDB_RE_NODE*> cdb_re_get_net_elements(const CDB_ATOM_OTERM* output);

/// What cdb_re_validate_re_netlist() needs to know of the device.
class CDB_RE_NETLIST_VALIDATOR_INTERFACE {
public:
    virtual ~CDB_RE_NETLIST_VALIDATOR_INTERFACE() = default;
    /// Every driven input of a placed atom must be routed from its source.
    virtual bool requires_complete_routing() const = 0;
    /// Every routing element must have a driver.
    virtual bool requires_driven_elements() const = 0;
    virtual bool is_connection_legal(const CDB_RE_NODE* source, const CDB_RE_NODE* destination) const = 0;
    /// A routing element may drive nothing.
    virtual bool allows_antennas() const = 0;
    /// No two routing elements may have the same global id.
    virtual bool requires_unique_global_ids() const = 0;
    /// How many inputs the node's output may drive; 0 or less for any number.
    virtual int get_max_fanout(const CDB_RE_NODE* node) const = 0;
    /// Ask the memory for what the questions about a routing element will read of the device, some elements before
    /// they come: first for the device's element, and once that has come, for its fan-outs. Neither need do anything.
    virtual void fetch_element_ahead(std::uint32_t global_id) const { (void)global_id; }
    virtual void fetch_fanouts_ahead(std::uint32_t global_id) const { (void)global_id; }
    /// A validator for a part of the check on a thread of its own, beside others like it: it asks the device only what
    /// the device holds, adding nothing, and takes a connection that it cannot tell so for illegal, so that the check
    /// asks this validator once the parts have ended. Null where the device cannot be asked so from several threads at
    /// once, as by default.
    virtual std::unique_ptr<const CDB_RE_NETLIST_VALIDATOR_INTERFACE> make_validator_for_thread() const
    {
        return nullptr;
    }
};

/// False, with the first fault as the reason, when the routing is not legal.
bool cdb_re_validate_re_netlist(const CDB_RE_NETLIST* netlist, const CDB_RE_NETLIST_VALIDATOR_INTERFACE* validator,
                                std::string* reason);
