// The boundary ports: those that the netlist and the partitions of its atoms give, and those made by hand.
#pragma once

#include "platform/base/ztl_pool_allocator.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

/// The ports of terminals by their keys. A derivation makes an entry for each connection that crosses a boundary, and
/// the next derivation drops them all, so the entries come from the pool of small objects.
using BPM_TERMINAL_PORTS =
    std::map<BPM_TERMINAL, int, std::less<BPM_TERMINAL>, ZTL_POOL_ALLOCATOR<std::pair<const BPM_TERMINAL, int>>>;

class BPM_PORT_GRAPH {
public:
    /// Derives the ports of the netlist again. Derived ports keep their ids; those that the netlist no longer gives
    /// are excluded. Virtual ports, and terminals put on ports by hand, stay as they are while their atoms live.
    /// Deriving them twice from the same netlist and partitions gives what the first time gave, so while the netlist
    /// has not changed since (by its count of changes, which edits of other netlists leave alone), the same partitions
    /// are asked, the tree of `names`, through which the partitions find those of the atoms by their names, has not
    /// changed either and the ports have not been edited in between, the ports stand as they are. Answers whether it
    /// derived them.
    bool update(const CDB_ATOM_NETLIST& netlist, const BPM_BOUNDARY_PORT_MANAGER& partitions,
                const HDB_CMP_ACTION_PT_INSTANCE& names);
    /// The partitions' answers have changed, so the next update derives the ports again.
    void forget_derivation() { m_derived_from.reset(); }

    const std::vector<BPM_PORT>& get_ports() const { return m_ports; }
    BPM_PORT& edit_port(int port)
    {
        m_derived_from.reset();
        return m_ports[port];
    }
    int get_port(const CDB_ATOM_ITERM& input) const;
    int get_port(const CDB_ATOM_OTERM& output) const;
    /// get_port() of each input of the atom, in the order of its inputs, found by the atom's id.
    void get_ports(const CDB_ATOM_NODE& atom, std::vector<int>* ports) const;
    /// Whether any input of the atom sits on a port, from the table's index and without a search; inline where the
    /// index stands, as the reports ask it of every atom, twice.
    bool has_ports(const CDB_ATOM_NODE& atom) const
    {
        const int atom_id = atom.get_id();
        if (!m_terminals_by_atom || atom_id < 0)
            return !inputs_of(atom_id).empty();
        const std::vector<std::uint32_t>& starts = m_terminals_by_atom->starts;
        const std::size_t place = m_terminals_by_atom->input_place_of(atom_id);
        return place + 1 < starts.size() && starts[place + 1] != starts[place];
    }
    int get_pin_port(std::uint32_t name_id) const;
    /// The terminals on the port, by their keys in ascending order.
    std::vector<BPM_TERMINAL> get_inputs(int port) const;
    std::vector<BPM_TERMINAL> get_sources(int port) const;

    // Edits by hand, which update() keeps.
    void set_port(const CDB_ATOM_ITERM& input, int port);
    void set_source(const CDB_ATOM_OTERM& output, int port);
    int add_port(BPM_PORT port);
    /// Sets the parent and keeps the fan-out lists right.
    void set_parent(int port, int parent);
    /// Takes the port off the hand edits, so that the netlist decides it again.
    void release(int port);
    void exclude(int port);
    void replace_driver(const CDB_ATOM_OTERM& old_output, const CDB_ATOM_OTERM& new_output);
    void forget_terminals(const CDB_ATOM_NODE& atom);
    /// The last fit saw the ports as they are.
    void mark_fitted();

    static BPM_TERMINAL key_of(const CDB_ATOM_ITERM& input);
    static BPM_TERMINAL key_of(const CDB_ATOM_OTERM& output);

    template <class ARCHIVE>
    void serialize(ARCHIVE& archive)
    {
        archive(m_ports, m_port_by_key, m_port_of_input, m_port_of_output, m_hand_inputs, m_hand_sources,
                m_hand_parents, m_fitted_signatures);
        m_terminals_by_atom.reset();
    }

private:
    using PORT_KEY = std::tuple<BPM_TERMINAL, int, BPM_BOUNDARY_PORT_TYPE>; // the net's driver, partition and type
    /// What a fit saw of a port: its parent and its terminals.
    using SIGNATURE = std::pair<int, std::vector<BPM_TERMINAL>>;
    /// What the ports were last derived from.
    struct DERIVATION {
        const CDB_ATOM_NETLIST* netlist;
        const BPM_BOUNDARY_PORT_MANAGER* partitions;
        std::uint64_t netlist_changes; // CDB_ATOM_NETLIST::get_change_count()
        std::uint64_t name_changes;    // HDB_CMP_ACTION_PT_INSTANCE::get_tree_change_count()
        std::vector<int> parents;      // of the partitions, which an edit of their records may change
        bool operator==(const DERIVATION&) const = default;
    };

    class SOURCE_PARTITIONS;

    bool is_set_by_hand(const CDB_ATOM_ITERM& input) const;
    void add_pin(const CDB_ATOM_NODE& pin);
    /// A connection from partition `from`, its source's, into `to`, its load's: two partitions, which differ.
    void add_connection(const CDB_ATOM_ITERM& input, int from, int to, const BPM_BOUNDARY_PORT_MANAGER& partitions);
    /// The ports from the source's partition to the load's, reached for a connection between them; answers the last.
    int reach_ports(const CDB_ATOM_OTERM& source, int from, int to, const BPM_BOUNDARY_PORT_MANAGER& partitions);
    int reach_port(const PORT_KEY& key, std::uint32_t name_id, int parent, int outer_partition);
    void apply_hand_edits(const CDB_ATOM_NETLIST& netlist);
    void keep_sources(const CDB_ATOM_NETLIST& netlist, const BPM_TERMINAL_PORTS& previous);
    using INPUT_PORT = std::pair<BPM_TERMINAL, int>;
    /// The entries of m_port_of_input side by side in the table's order, and where those of each numbered atom from
    /// the first that has one begin: the entries of atom `first_input_atom + k` are those from starts[k] to
    /// starts[k + 1]; and which atoms from the first that has one have an output in m_port_of_output. The ids of a
    /// revision's netlist start wherever its earlier compiles left off, millions above zero, so each table starts at
    /// its first atom.
    struct TERMINAL_INDEX {
        std::vector<INPUT_PORT> entries;
        int first_input_atom = 0;
        std::vector<std::uint32_t> starts;
        int first_source_atom = 0;
        std::vector<bool> drives_port;

        /// The numbered atom's place in a table of `size` atoms from atom `first`; `size` for one outside it. Both ids
        /// lie from 0 to the largest int, so an atom below the first wraps to a place beyond every table.
        static std::size_t place_of(int atom_id, int first, std::size_t size)
        {
            const std::size_t place = static_cast<std::uint32_t>(atom_id) - static_cast<std::uint32_t>(first);
            return place < size ? place : size;
        }
        /// Where the atom's entries begin in `starts`, whose next one is where they end; starts.size() - 1 where the
        /// atom has none.
        std::size_t input_place_of(int atom_id) const { return place_of(atom_id, first_input_atom, starts.size() - 1); }
    };
    /// The atom's entries in m_port_of_input, in its order; none where the atom has none.
    std::span<const INPUT_PORT> inputs_of(int atom_id) const;
    std::span<const INPUT_PORT> unnumbered_inputs_of(int atom_id) const;
    void index_terminals_by_atom() const;
    void link_fanouts();
    void set_statuses();
    SIGNATURE signature_of(int port) const;

    std::vector<BPM_PORT> m_ports;
    std::map<PORT_KEY, int> m_port_by_key;
    BPM_TERMINAL_PORTS m_port_of_input;
    BPM_TERMINAL_PORTS m_port_of_output;
    // BPM_OPEN as a hand-made port takes the terminal off every port.
    BPM_TERMINAL_PORTS m_hand_inputs;
    BPM_TERMINAL_PORTS m_hand_sources;
    std::map<int, int> m_hand_parents; // by port
    std::map<int, SIGNATURE> m_fitted_signatures;
    // The partitions that a connection leaves and enters, in room kept from one connection to the next; not saved.
    std::vector<int> m_left;
    std::vector<int> m_entered;
    // The last port that a derivation reached for a signal entering a partition, which a connection of the same signal
    // into the same partition reaches again; not saved.
    struct WAY {
        BPM_TERMINAL driver;
        int to;
        int port;
    };
    std::optional<WAY> m_last_way;
    // Not saved: a graph read from a file is derived again.
    std::optional<DERIVATION> m_derived_from;
    // The index of m_port_of_input and m_port_of_output by atom id, made when the inputs are first asked for since
    // either table last changed: the reports ask for the ports of every atom's inputs, twice, and of every output once,
    // and most atoms have none. The table's entries lie far apart in the pool, and those of the index side by side.
    // Not saved.
    mutable std::optional<TERMINAL_INDEX> m_terminals_by_atom;
};
