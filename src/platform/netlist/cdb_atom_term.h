// The terminals of atoms. Every edit keeps both ends of a connection right.
#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/netlist/cdb_object_pool.h"
#include "platform/netlist/cdb_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

/// What inputs and outputs have in common. A terminal is one bit of one port, and belongs to its atom.
class CDB_ATOM_TERM : public CDB_POOLED {
public:
    CDB_ATOM_TERM(const CDB_ATOM_TERM&) = delete;
    CDB_ATOM_TERM& operator=(const CDB_ATOM_TERM&) = delete;

    CDB_ATOM_NODE* get_my_node() const { return m_node; }
    /// The bit of the port; 0 when the port is no bus.
    std::uint16_t get_literal_index() const { return m_index; }
    std::uint16_t get_port_index() const { return m_index; }

    /// Null and 0 for a terminal without a name, as most inputs are.
    HDB_INSTANCE_NAME* get_instance_name() const;
    HDB_NAME_ID get_instance_name_id() const;
    void set_instance_name(const HDB_INSTANCE_NAME* name);
    void set_instance_name_id(HDB_NAME_ID id);
    /// The short path of the name; empty without one.
    std::string get_string_hpath() const;

    bool is_inverted() const { return m_inverted; }
    void set_invert(bool inverted = true) { m_inverted = inverted; }
    void clear_invert() { m_inverted = false; }
    void invert() { m_inverted = !m_inverted; }

    std::uint8_t get_flags() const { return m_flags; }
    bool test_flags(std::uint8_t mask) const { return (m_flags & mask) != 0; }
    void set_flags(std::uint8_t mask) { m_flags |= mask; }
    void clear_flags(std::uint8_t mask) { m_flags &= static_cast<std::uint8_t>(~mask); }

    /// How many names the ports of generic atoms may have in all, each kept once for the process.
    static constexpr std::size_t MAX_GENERIC_NAMES = 65535;
    /// Whether a port of that name can be made: the name is known, or there is room for it.
    static bool can_name_generic_port(std::string_view name);
    /// How many of them the process has made so far.
    static std::size_t count_generic_names();

protected:
    friend class CDB_ARCHIVER;
    friend struct CDB_ARCHIVE_NUMBERING;
    friend class CDB_ATOM_NODE;
    friend class CDB_RE_NODE;
    friend class CDB_RE_ATOM_TERM;

    // Made inline, as a netlist's read makes each of its millions of terminals: only a generic atom's port names one,
    // which goes to the table of the process.
    CDB_ATOM_TERM(CDB_ATOM_NODE* node, bool is_input, int port, std::uint16_t index, std::string_view generic_name)
        : m_node(node), m_port(static_cast<std::uint16_t>(port)), m_index(index),
          m_generic_name(generic_name.empty() ? 0 : intern_generic_name(generic_name)), m_is_input(is_input)
    {}
    ~CDB_ATOM_TERM();

    /// The number of the port name in the table of the process, which takes it if new.
    static std::uint16_t intern_generic_name(std::string_view name);

    /// The port's name on a generic atom, and empty on any other.
    const std::string& get_generic_name() const;
    /// The terminal of the atom's routing node that stands for this one; null when there is none. The routing node
    /// knows the atom's terminal of each of its own, so that an atom's terminal, of which a netlist has millions and
    /// most of which are never routed, keeps no pointer back: an atom has a few terminals to look through.
    CDB_RE_OBJECT* find_routing_term(bool is_input) const;

    // The name of an output is its own field, and that of an input, which hardly any input has, lies in a table of
    // the process, so that the inputs, of which a design has millions, keep no room for it. The few bits share the
    // last byte with what a virtual pin's output stands for, which leaves the outputs a word smaller.
    CDB_ATOM_NODE* m_node;
    std::uint16_t m_port;
    std::uint16_t m_index;
    std::uint16_t m_generic_name; // a number in the table of port names
    std::uint8_t m_flags = 0;
    bool m_inverted : 1 = false;
    bool m_is_input : 1;
    bool m_has_name_aside : 1 = false;                   // an input's name is in the table
    std::uint8_t m_virtual_io : 4 = CDB_VIRTUAL_IO_NONE; // of an output
};

class CDB_ATOM_ITERM : public CDB_ATOM_TERM {
public:
    /// What an input without a source is tied to.
    enum CONNECT_STATE : std::uint8_t { GND = 0, VCC = 1, OPEN = 2 };
    /// The assembler tied the input to a constant because it was open.
    static constexpr std::uint8_t FLAG_TIED_BY_DEFAULT = 4;
    /// The highest setting of a delay chain.
    static constexpr int k_max_delay_chain_index = 127;

    ~CDB_ATOM_ITERM();

    HDB_NAME_ID get_instance_name_id() const { return m_has_name_aside ? get_name_aside() : 0; }
    void set_instance_name_id(HDB_NAME_ID id);

    DB_INPUT_PORT_TYPE get_port_type() const { return static_cast<DB_INPUT_PORT_TYPE>(m_port); }
    DB_INPUT_PORT_TYPE get_any_usage_as() const { return get_port_type(); }
    bool is_used_as(DB_INPUT_PORT_TYPE port) const { return get_port_type() == port; }
    /// As the netlist file writes it, without an index: "dataa".
    std::string get_wysiwyg_port_name() const;
    /// The same name without a copy, for look-ups; the text lives as long as the process.
    std::string_view get_wysiwyg_port_name_view() const;

    /// Null when the input is open or tied to a constant.
    CDB_ATOM_OTERM* get_source() const { return m_source; }
    /// The atom of the source; null without one.
    CDB_ATOM_NODE* get_source_node() const;
    /// The next input with the same source.
    CDB_ATOM_ITERM* get_next_fanout() const { return m_next_fanout; }

    /// True for a constant as well.
    bool is_connected() const { return m_source || m_tie != OPEN; }
    bool is_vcc() const { return m_tie == VCC; }
    bool is_gnd() const { return m_tie == GND; }
    bool is_vcc_or_gnd() const { return m_tie != OPEN; }
    /// The constant as the atom sees it, after the inversion.
    bool is_logical_vcc() const { return m_inverted ? is_gnd() : is_vcc(); }
    bool is_logical_gnd() const { return m_inverted ? is_vcc() : is_gnd(); }

    /// Becomes the last fan-out of the source, leaving its old source or constant.
    void insert_fanin(CDB_ATOM_OTERM* source);
    /// The same, but as the first fan-out.
    void insert_first_fanin(CDB_ATOM_OTERM* source);
    void disconnect_from_source(CONNECT_STATE state = OPEN);
    /// As insert_fanin(), or insert_first_fanin() where not `as_last`, but with no edit counted for the link or for
    /// the source that the input leaves: for a reader whose netlist counts the links that it makes at once
    /// (CDB_ATOM_NETLIST::note_links_read).
    void link_in_read(CDB_ATOM_OTERM* source, bool as_last);
    void remove_fanin() { disconnect_from_source(); }
    void set_vcc() { disconnect_from_source(VCC); }
    void set_gnd() { disconnect_from_source(GND); }
    /// Takes the other input's source or constant, inversion, global type and delay chain.
    void connect_like(const CDB_ATOM_ITERM& other);

    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM get_global() const { return m_global; }
    void set_global(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type) { m_global = type; }
    bool is_global() const { return m_global != CDB_GLOBAL_TYPE_NONE && m_global != CDB_GLOBAL_TYPE_OFF; }

    /// The delay of the routed connection, in picoseconds.
    int get_delay() const { return m_delay; }
    void set_delay(int delay) { m_delay = delay; }
    /// An input is reached through at most one delay chain; the index says which of the pin's chains of that type.
    bool use_delay_chain(DB_DELAY_CHAIN_TYPE type) const { return type != DB_NO_DELAY_CHAIN && m_chain_type == type; }
    bool has_user_delay_chain(DB_DELAY_CHAIN_TYPE type) const { return use_delay_chain(type) && m_chain_is_users; }
    /// -1 when the input uses no chain of the type.
    int get_delay_chain_index(DB_DELAY_CHAIN_TYPE type) const { return use_delay_chain(type) ? m_chain_index : -1; }
    void set_delay_chain(DB_DELAY_CHAIN_TYPE type, int index, bool chosen_by_user);

    /// The input of the atom's own routing node, whose source is the last element of the route; null when unrouted.
    CDB_RE_OBJECT* get_equivalent_re_iterm() const { return find_routing_term(true); }

private:
    friend class CDB_ARCHIVER;
    friend struct CDB_ARCHIVE_NUMBERING;
    friend class CDB_ATOM_NODE;
    CDB_ATOM_ITERM(CDB_ATOM_NODE* node, int port, std::uint16_t index, std::string_view generic_name)
        : CDB_ATOM_TERM(node, true, port, index, generic_name)
    {}

    HDB_NAME_ID get_name_aside() const;
    /// Becomes the last or the first fan-out of the source.
    void link_to(CDB_ATOM_OTERM* source, bool as_last);
    /// The same, and leaving the source, with no edit counted.
    void join_source(CDB_ATOM_OTERM* source, bool as_last);
    void leave_source();

    // The small fields first, so that the pointers start at a word and the input has no padding.
    int m_delay = 0;
    CONNECT_STATE m_tie = OPEN;
    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM m_global = CDB_GLOBAL_TYPE_NONE;
    DB_DELAY_CHAIN_TYPE m_chain_type = DB_NO_DELAY_CHAIN;
    std::uint8_t m_chain_index : 7 = 0;
    bool m_chain_is_users : 1 = false;
    CDB_ATOM_OTERM* m_source = nullptr;
    CDB_ATOM_ITERM* m_previous_fanout = nullptr;
    CDB_ATOM_ITERM* m_next_fanout = nullptr;
};

/// The inputs that an output drives, in the order in which they were connected. The input at hand may be
/// disconnected or moved to another source during the walk.
class CDB_FANOUT_RANGE {
public:
    class iterator {
    public:
        using value_type = CDB_ATOM_ITERM*;
        using difference_type = long;

        iterator() = default;
        explicit iterator(CDB_ATOM_ITERM* at) : m_at(at), m_next(at ? at->get_next_fanout() : nullptr) {}
        CDB_ATOM_ITERM* operator*() const { return m_at; }
        iterator& operator++() { return *this = iterator(m_next); }
        iterator operator++(int) { return std::exchange(*this, iterator(m_next)); }
        bool operator==(const iterator& other) const { return m_at == other.m_at; }

    private:
        CDB_ATOM_ITERM* m_at = nullptr;
        CDB_ATOM_ITERM* m_next = nullptr;
    };

    explicit CDB_FANOUT_RANGE(CDB_ATOM_ITERM* first) : m_first(first) {}
    iterator begin() const { return iterator(m_first); }
    iterator end() const { return {}; }

private:
    CDB_ATOM_ITERM* m_first;
};

class CDB_ATOM_OTERM : public CDB_ATOM_TERM {
public:
    /// The output's name was made up by the compiler; the design does not have it.
    static constexpr std::uint8_t FLAG_NAMED_BY_COMPILER = 0x40;

    ~CDB_ATOM_OTERM();

    HDB_NAME_ID get_instance_name_id() const { return m_name_id; }
    void set_instance_name_id(HDB_NAME_ID id);

    DB_OUTPUT_PORT_TYPE get_port_type() const { return static_cast<DB_OUTPUT_PORT_TYPE>(m_port); }
    DB_OUTPUT_PORT_TYPE get_any_usage_as() const { return get_port_type(); }
    bool is_used_as(DB_OUTPUT_PORT_TYPE port) const { return get_port_type() == port; }
    std::string get_wysiwyg_port_name() const;
    std::string_view get_wysiwyg_port_name_view() const;
    /// The output comes straight from a register of the atom.
    bool is_registered() const;

    CDB_FANOUT_RANGE fanouts() const { return CDB_FANOUT_RANGE(m_first_fanout); }
    CDB_ATOM_ITERM* get_first_fanout() const { return m_first_fanout; }
    int get_number_of_fanout() const { return m_fanout_count; }
    /// Counts an atom once, however many of its inputs are driven.
    int get_number_of_fanout_nodes() const;
    bool has_fanout() const { return m_fanout_count > 0; }
    bool has_fanout_exactly(int count) const { return m_fanout_count == count; }
    bool has_fanout_greater_than(int count) const { return m_fanout_count > count; }

    /// Takes the input from its old source.
    void insert_fanout(CDB_ATOM_ITERM* input) { input->insert_fanin(this); }
    /// The input must be one of the fan-outs.
    void delete_fanout(CDB_ATOM_ITERM* input, CDB_ATOM_ITERM::CONNECT_STATE state = CDB_ATOM_ITERM::OPEN);
    void delete_all_fanouts(CDB_ATOM_ITERM::CONNECT_STATE state = CDB_ATOM_ITERM::OPEN);
    /// Appends all the fan-outs of the other output, in their order; `invert` also toggles their inversions.
    void adopt_fanouts(CDB_ATOM_OTERM* other, bool invert = false);

    /// The output of the atom's own routing node, which is the root of the net's tree; null when unrouted.
    CDB_RE_OBJECT* get_equivalent_re_oterm() const { return find_routing_term(false); }

    /// What the output stands for when its atom is a virtual pin; stored with the netlist.
    CDB_VIRTUAL_IO_ENUM get_virtual_io() const { return static_cast<CDB_VIRTUAL_IO_ENUM>(m_virtual_io); }
    void set_virtual_io(CDB_VIRTUAL_IO_ENUM value) { m_virtual_io = value; }

private:
    friend class CDB_ARCHIVER;
    friend struct CDB_ARCHIVE_NUMBERING;
    friend class CDB_ATOM_ITERM;
    friend class CDB_ATOM_NODE;
    CDB_ATOM_OTERM(CDB_ATOM_NODE* node, int port, std::uint16_t index, std::string_view generic_name)
        : CDB_ATOM_TERM(node, false, port, index, generic_name)
    {}

    HDB_NAME_ID m_name_id = 0;
    int m_fanout_count = 0;
    CDB_ATOM_ITERM* m_first_fanout = nullptr;
    CDB_ATOM_ITERM* m_last_fanout = nullptr;
};

inline HDB_NAME_ID CDB_ATOM_TERM::get_instance_name_id() const
{
    return m_is_input ? static_cast<const CDB_ATOM_ITERM*>(this)->get_instance_name_id()
                      : static_cast<const CDB_ATOM_OTERM*>(this)->get_instance_name_id();
}

inline void CDB_ATOM_TERM::set_instance_name_id(HDB_NAME_ID id)
{
    if (m_is_input)
        static_cast<CDB_ATOM_ITERM*>(this)->set_instance_name_id(id);
    else
        static_cast<CDB_ATOM_OTERM*>(this)->set_instance_name_id(id);
}

using CDB_NET_ITERM = CDB_ATOM_ITERM;
using CDB_NET_OTERM = CDB_ATOM_OTERM;

/// The input exists and has a source or a constant.
inline bool cdb_is_connected(const CDB_ATOM_ITERM* input)
{
    return input && input->is_connected();
}
/// The output exists and drives something.
inline bool cdb_is_connected(const CDB_ATOM_OTERM* output)
{
    return output && output->has_fanout();
}
/// The input exists and carries a signal.
inline bool cdb_is_driven(const CDB_ATOM_ITERM* input)
{
    return input && input->get_source();
}
