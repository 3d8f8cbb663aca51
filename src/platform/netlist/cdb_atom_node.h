// An atom: one instance of a device primitive. One class stores them all; see cdb_atom_type.h for what differs.
#pragma once

#include "platform/base/fetch_ahead.h"
#include "platform/ids/cdb_re_type.h"
#include "platform/ids/dev_io_standard.h"
#include "platform/ids/dev_phys_impl.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_atom_type.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// An atom's terminals of one direction. Every atom has a short list of each, so the lists come from the object pool.
template <class TERM>
using CDB_ATOM_TERM_LIST = CDB_POOL_VECTOR<std::unique_ptr<TERM>>;

class CDB_ATOM_NODE : public CDB_POOLED {
public:
    using ITERM_RANGE = CDB_POINTER_RANGE<CDB_ATOM_TERM_LIST<CDB_ATOM_ITERM>>;
    using OTERM_RANGE = CDB_POINTER_RANGE<CDB_ATOM_TERM_LIST<CDB_ATOM_OTERM>>;

    /// A new atom with the next id, no terminals and the defaults of its type. It is in no netlist yet.
    static std::unique_ptr<CDB_ATOM_NODE> create(CDB_ATOM_TYPE type, const HDB_INSTANCE_NAME* name = nullptr);
    /// A new, unplaced atom with this one's type, bits, parameters and input connections. Its outputs have neither
    /// names nor fan-outs.
    std::unique_ptr<CDB_ATOM_NODE> clone(const HDB_INSTANCE_NAME* name) const;
    CDB_ATOM_NODE(const CDB_ATOM_NODE&) = delete;
    CDB_ATOM_NODE& operator=(const CDB_ATOM_NODE&) = delete;
    /// Disconnects every terminal at both ends and leaves every netlist that lists the atom.
    virtual ~CDB_ATOM_NODE();
    /// Destroys the atom, whether or not a netlist owns it; null is harmless.
    static void delete_node(CDB_ATOM_NODE* atom) { delete atom; }

    // The process's numbering and its current netlist. Making a netlist current moves the next id past all its ids.
    static int get_next_id();
    static void reset_next_id(int id);
    static CDB_ATOM_NETLIST* get_netlist();
    static void set_netlist(CDB_ATOM_NETLIST* netlist);

    // Identity.
    int get_id() const { return m_id; }
    /// Gives the atom the next id.
    void reset_id();
    const CDB_ATOM_TYPE_INFO& get_type_info() const { return *m_type; }
    CDB_ATOM_TYPE get_atom_type() const { return m_type->type; }
    CDB_WYSIWYG_TYPE get_wysiwyg_type() const { return m_type->type; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const { return m_type->basic_type; }
    CDB_CHIP_DB_ENTRY* get_chip_entry() const { return m_chip_entry; }
    void set_chip_entry(CDB_CHIP_DB_ENTRY* chip) { m_chip_entry = chip; }
    CDB_ATOM_HIERARCHY* get_hierarchy() const { return m_hierarchy; }
    void set_hierarchy(CDB_ATOM_HIERARCHY* hierarchy) { m_hierarchy = hierarchy; }

    // The name. Ids resolve in the action point that is open in the name manager.
    HDB_INSTANCE_NAME* get_instance_name() const;
    HDB_NAME_ID get_instance_name_id() const { return m_name_id; }
    void set_instance_name(const HDB_INSTANCE_NAME* name);
    void set_instance_name_id(HDB_NAME_ID id);
    /// Counts a new id or name of the atom or of one of its outputs, before it is set, for the netlists that list the
    /// atom and those that list the atoms that its outputs drive, which read them of their source. The setters count
    /// their own edits; code that sets other name ids of the atom in place, such as those of its parameters, calls it
    /// first.
    void note_identity_edit() const;
    /// The short path of the name; empty without one.
    std::string get_string_hpath() const;
    /// The atom has a name that none of its outputs shares.
    bool is_instance_name_unique() const;

    // Kinds: is_lcell_comb(), is_ff(), is_io_pad() and the others of the list.
    bool is_kind(CDB_ATOM_BASIC_TYPE kind) const { return m_type->kinds[kind]; }
#define KIND(predicate, name, value)                                                                                   \
    bool predicate() const                                                                                             \
    {                                                                                                                  \
        return is_kind(name);                                                                                          \
    }
#include "platform/netlist/cdb_atom_kinds.def"
#undef KIND
    bool is_physical() const
    {
        return !is_logical();
    }
    /// The atom stands for a device primitive, not for a boundary or a box.
    bool is_wysiwyg() const
    {
        return !is_port() && !is_box();
    }
    /// Neither logic, memory nor DSP of the core, nor a boundary or a box.
    bool is_peripheral() const;
    /// A register in the core rather than in an I/O.
    bool is_core_ff() const;
    /// The direction of a pin, a pad or a boundary port.
    bool is_input() const
    {
        return test_bit(CDB_ATOM_BITS_INPUT);
    }
    bool is_output() const
    {
        return test_bit(CDB_ATOM_BITS_OUTPUT);
    }
    bool is_bidir() const
    {
        return test_bit(CDB_ATOM_BITS_BIDIR);
    }

    // Typed views; null for an atom of another type. A const atom gives read-only views.
    CDB_ATOM_BOUNDARY_PORT* cast_to_boundary_port();
    const CDB_ATOM_BOUNDARY_PORT* cast_to_boundary_port() const;
    CDB_ATOM_GENERIC* cast_to_generic();
    const CDB_ATOM_GENERIC* cast_to_generic() const;
    CDB_ATOM_DKN_LCELL* cast_to_dkn_lcell();
    const CDB_ATOM_DKN_LCELL* cast_to_dkn_lcell() const;

    // Bits. One that is not legal for the type reads as clear, and setting it is an internal error.
    bool bit_is_legal(CDB_ATOM_BITS_ENUM bit) const
    {
        return (m_type->legal_bits >> bit) & 1;
    }
    bool test_bit(CDB_ATOM_BITS_ENUM bit) const
    {
        return (m_bits >> bit) & 1;
    }
    void set_bit(CDB_ATOM_BITS_ENUM bit, bool value = true);
    void clear_bit(CDB_ATOM_BITS_ENUM bit)
    {
        m_bits &= ~(std::uint64_t{1} << bit);
    }
    bool is_turbo() const
    {
        return test_bit(CDB_ATOM_BITS_TURBO);
    }
    bool is_user_inserted() const
    {
        return test_bit(CDB_ATOM_BITS_USER_INSERTED);
    }

    // The flag word; see CDB_NODE_FLAG.
    std::uint32_t get_flags() const
    {
        return m_flags;
    }
    bool test_flags(std::uint32_t mask) const
    {
        return (m_flags & mask) != 0;
    }
    void set_flags(std::uint32_t mask)
    {
        m_flags |= mask;
    }
    void clear_flags(std::uint32_t mask)
    {
        m_flags &= ~mask;
    }

    // Parameters: atom->get(CGA_BOOL_OPEN_DRAIN) is a std::optional<bool>.
    CGA_PARAMETERS& parameters()
    {
        return m_parameters;
    }
    const CGA_PARAMETERS& parameters() const
    {
        return m_parameters;
    }
    template <class ID>
    std::optional<CGA_VALUE_OF<ID>> get(ID id) const
    {
        return m_parameters.get(id);
    }
    template <class ID>
    CGA_VALUE_OF<ID> get_or(ID id, CGA_VALUE_OF<ID> absent) const
    {
        return m_parameters.get_or(id, std::move(absent));
    }
    template <class ID>
    void set(ID id, CGA_VALUE_OF<ID> value)
    {
        m_parameters.set(id, std::move(value));
    }
    /// The physical implementation that the atom needs; the default one unless the atom is modal.
    DEV_PHYS_IMPL_ENUM get_mode() const;
    void set_mode(DEV_PHYS_IMPL_ENUM mode)
    {
        set(CGA_ENUM_MODE, mode);
    }
    bool powers_up() const
    {
        return get_or(CGA_BOOL_POWER_UP_HIGH, false);
    }
    bool is_slow_slew_rate() const
    {
        return get_or(CGA_BOOL_SLOW_SLEW_RATE, false);
    }
    bool is_pci_io_enabled() const
    {
        return get_or(CGA_BOOL_PCI_IO, false);
    }
    /// DEV_IO_STANDARD_NONE until the pin has one.
    DEV_IO_STANDARD_ENUM get_io_standard() const;
    void set_io_standard(DEV_IO_STANDARD_ENUM standard)
    {
        set(CGA_ENUM_IO_STANDARD, standard);
    }

    // Terminals, ordered by port type and index. The ranges hold no nulls; creating a terminal invalidates them.
    ITERM_RANGE iterms() const
    {
        return ITERM_RANGE(m_inputs);
    }
    OTERM_RANGE oterms() const
    {
        return OTERM_RANGE(m_outputs);
    }
    /// Null when the atom has no such terminal.
    CDB_ATOM_ITERM* get_input_term_by_type(DB_INPUT_PORT_TYPE port, std::uint16_t index = 0) const;
    CDB_ATOM_OTERM* get_output_term_by_type(DB_OUTPUT_PORT_TYPE port, std::uint16_t index = 0) const;
    /// The port's terminal with the lowest index, or null.
    CDB_ATOM_ITERM* get_any_input_term_at_type(DB_INPUT_PORT_TYPE port) const;
    CDB_ATOM_OTERM* get_any_output_term_at_type(DB_OUTPUT_PORT_TYPE port) const;
    /// Answers the existing terminal when there is one. A port or an index that the type lacks is an internal error.
    CDB_ATOM_ITERM* create_input_term(DB_INPUT_PORT_TYPE port, std::uint16_t index = 0);
    CDB_ATOM_OTERM* create_output_term(DB_OUTPUT_PORT_TYPE port, std::uint16_t index = 0);
    /// Makes room for that many input terminals in all, so that a reader that knows their count grows the list once.
    void reserve_input_terms(std::size_t count)
    {
        m_inputs.reserve(count);
    }
    void destroy_term(const CDB_ATOM_ITERM* input);
    void destroy_term(const CDB_ATOM_OTERM* output);
    /// The terminals of two ports trade places, with their sources and their routing. Either port may have none.
    void swap_input_ports(DB_INPUT_PORT_TYPE a, DB_INPUT_PORT_TYPE b);
    /// The output that names the atom to users: the first in the port map's order, one with fan-out before one
    /// without. Null for an atom without outputs.
    CDB_ATOM_OTERM* get_preferred_oterm() const;
    /// The type of the routing element that stands for the atom in the routing netlist: always that of an atom.
    CDB_RE_TYPE get_cdb_re_type() const;
    /// The atom that drives the input; null when the input is absent, open or constant.
    CDB_ATOM_NODE* get_source_node(DB_INPUT_PORT_TYPE port, std::uint16_t index = 0) const;
    bool has_registered_oterm() const;
    /// A change at the input can reach the output without passing a register.
    bool oterm_depends_on_iterm(const CDB_ATOM_OTERM* output, const CDB_ATOM_ITERM* input) const;
    /// The atoms that the outputs drive, each counted once for each output.
    int get_number_of_fanout_nodes() const;
    void disconnect_all_terms();

    // Facts about ports, whether or not the atom has a terminal there.
    bool implements(DB_INPUT_PORT_TYPE port) const;
    bool implements(DB_OUTPUT_PORT_TYPE port) const;
    /// The level of the input when nothing drives it.
    bool floats_high(DB_INPUT_PORT_TYPE port) const
    {
        return has_trait(port, WYS_PORT::FLOATS_HIGH);
    }
    bool is_active_high(DB_INPUT_PORT_TYPE port) const
    {
        return !has_trait(port, WYS_PORT::ACTIVE_LOW);
    }
    bool has_programmable_invert(DB_INPUT_PORT_TYPE port) const
    {
        return !has_trait(port, WYS_PORT::NOT_INVERTIBLE);
    }
    /// The floating level can be inverted, so that the input can be tied to either constant.
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE port) const
    {
        return has_programmable_invert(port);
    }
    /// The port of the device block that implements the input has the atom's polarity.
    bool keeps_polarity(DB_INPUT_PORT_TYPE port) const
    {
        return !has_trait(port, WYS_PORT::INVERTED_IN_BLOCK);
    }
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE port) const
    {
        return has_trait(port, WYS_PORT::TIE_OFF_VCC);
    }
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE port) const
    {
        return has_trait(port, WYS_PORT::TIE_OFF_GND);
    }
    std::string get_input_port_string(DB_INPUT_PORT_TYPE port) const
    {
        return m_type->get_port_name(port);
    }
    std::string get_output_port_string(DB_OUTPUT_PORT_TYPE port) const
    {
        return m_type->get_port_name(port);
    }

    // Placement and routing.
    /// The kind of device element that the atom needs, which for a memory follows its block type.
    DEV_ELEMENT_ENUM get_default_dev_element() const;
    /// The global id of the atom's block; CDB_NO_LOCATION when it is not placed.
    std::uint32_t get_location_index() const
    {
        return m_location_index;
    }
    DEV_ELEMENT_ENUM get_location_element() const
    {
        return m_location_element;
    }
    bool is_placed() const
    {
        return m_location_index != CDB_NO_LOCATION;
    }
    void set_location(DEV_ELEMENT_ENUM element, std::uint32_t global_id);
    void clear_location()
    {
        set_location(DEV_ELEMENT_ENUM{}, CDB_NO_LOCATION);
    }
    /// The atom's own node in the routing netlist; null until the design is routed.
    CDB_RE_NODE* get_routing_element() const
    {
        return m_routing_element;
    }
    /// Asks the memory for what get_routing_element reads, without reading it, and once that has come, for the lists
    /// of the terminals of the atom's node in the routing, where a routing input or output of the atom is looked for.
    void fetch_routing_element_ahead() const
    {
        fetch_ahead(&m_routing_element);
    }
    void fetch_routing_terms_ahead() const;
    /// Asks the memory for the atom's id and its list of inputs, without reading them: a walk that meets many atoms far
    /// apart, as the fan-outs of a run of outputs, asks for each as it meets it, and reads it once the walk is done.
    void fetch_id_ahead() const
    {
        fetch_ahead(&m_id);
        fetch_ahead(&m_inputs);
    }
    /// The same for the atom's place on the die and its list of inputs, which lie a cache line apart.
    void fetch_location_ahead() const
    {
        fetch_ahead(&m_location_index);
        fetch_ahead(&m_inputs);
    }

protected:
    CDB_ATOM_NODE(const CDB_ATOM_TYPE_INFO& type, int id);

    CDB_ATOM_ITERM* find_input(int port, std::uint16_t index, std::string_view generic_name) const;
    CDB_ATOM_OTERM* find_output(int port, std::uint16_t index, std::string_view generic_name) const;
    CDB_ATOM_ITERM* add_input(int port, std::uint16_t index, std::string_view generic_name);
    CDB_ATOM_OTERM* add_output(int port, std::uint16_t index, std::string_view generic_name);

private:
    friend class CDB_ARCHIVER;
    friend struct CDB_ARCHIVE_NUMBERING;
    friend class CDB_ATOM_FACTORY_SINGLETON_POOL;
    friend class CDB_ATOM_ITERM;
    friend class CDB_ATOM_NETLIST;
    friend class CDB_ATOM_OTERM;
    friend class CDB_ATOM_TERM;
    friend class CDB_RE_NODE;

    /// Counts an edit of the atom or of its terminals, before it is made, for the netlists that list it.
    void note_edit() const;
    /// Counts a new name of one of the atom's outputs, before it is set, for the netlists that list the atom and those
    /// that list the output's loads.
    void note_output_identity_edit(const CDB_ATOM_OTERM& output) const;
    /// Counts a connection made or broken between an input of `load` and an output of `source`, for both.
    static void note_connection_edit(const CDB_ATOM_NODE& load, const CDB_ATOM_NODE& source);
    void stamp_listings() const;

    /// Where a netlist lists the atom.
    struct LISTING {
        CDB_ATOM_NETLIST* netlist;
        std::uint32_t slot;
    };
    /// The netlists that list the atom, in the order in which they listed it. Nearly every atom is in one netlist,
    /// which is kept in place, so that listing an atom takes no allocation; the rare others follow in a list that the
    /// process keeps for the few atoms that have one, so that the atom keeps no room for it. The slot of the first
    /// comes last, so that the atom's next field can take the rest of its word.
    class LISTINGS {
    public:
        LISTINGS() : m_first_slot(0), m_has_more(false) {}
        LISTINGS(const LISTINGS&) = delete;
        LISTINGS& operator=(const LISTINGS&) = delete;
        ~LISTINGS();

        bool empty() const { return !m_first_netlist; }
        LISTING back() const { return m_has_more ? more().back() : first(); }
        /// Nothing when the netlist does not list the atom.
        std::optional<LISTING> find(const CDB_ATOM_NETLIST* netlist) const;
        void push_back(const LISTING& listing);
        /// Removes the netlist's listing, keeping the order of the others; false when there is none.
        bool erase(const CDB_ATOM_NETLIST* netlist);
        template <class VISIT>
        void for_each(VISIT visit) const
        {
            if (empty())
                return;
            visit(first());
            if (m_has_more)
                for (const LISTING& listing : more())
                    visit(listing);
        }

    private:
        LISTING first() const { return {m_first_netlist, m_first_slot}; }
        /// The listings after the first; never empty. Only while m_has_more.
        std::vector<LISTING>& more() const;
        void forget_more();
        struct MORE_TABLE;
        static MORE_TABLE& more_table();
        static constexpr std::uint32_t k_most_slots = std::uint32_t{1} << 31;

        CDB_ATOM_NETLIST* m_first_netlist = nullptr;
        std::uint32_t m_first_slot : 31;
        std::uint32_t m_has_more : 1; // a second netlist lists the atom
    };

    static std::unique_ptr<CDB_ATOM_NODE> create_with_id(const CDB_ATOM_TYPE_INFO& type, int id);
    bool has_trait(DB_INPUT_PORT_TYPE port, WYS_PORT::TRAIT trait) const;
    template <class TERM>
    static auto find_place(const CDB_ATOM_TERM_LIST<TERM>& terms, int port, std::uint16_t index,
                           std::string_view generic_name);

    // The fields go largest first, and the listings' last word is shared with the flags, so that the atom, of which a
    // design has millions, has no padding.
    const CDB_ATOM_TYPE_INFO* m_type;
    std::uint64_t m_bits = 0;
    CDB_RE_NODE* m_routing_element = nullptr;
    CDB_CHIP_DB_ENTRY* m_chip_entry = nullptr;
    CDB_ATOM_HIERARCHY* m_hierarchy = nullptr;
    CDB_ATOM_TERM_LIST<CDB_ATOM_ITERM> m_inputs;
    CDB_ATOM_TERM_LIST<CDB_ATOM_OTERM> m_outputs;
    CGA_PARAMETERS m_parameters;
    int m_id;
    HDB_NAME_ID m_name_id = 0;
    std::uint32_t m_location_index = CDB_NO_LOCATION;
    DEV_ELEMENT_ENUM m_location_element{};
    [[no_unique_address]] LISTINGS m_listings;
    std::uint32_t m_flags = 0;
};

using CDB_NET_NODE = CDB_ATOM_NODE;
