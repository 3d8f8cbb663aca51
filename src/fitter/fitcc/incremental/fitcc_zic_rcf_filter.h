// Decides, net by net and destination by destination, which routing constraints of an earlier compile survive into
// this one: the nets of atoms that keep their place, and among those only the connections between such atoms.
#pragma once

#include "platform/base/flat_map.h"
#include "platform/base/text.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_FANOUT_BATCH;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

class FITCC_ZIC_RCF_FILTER : public RCF_FILTER {
public:
    // A recompile keeps a few connections for every kept input of the design: they lie in one array, not a node each.
    using CONNECTIONS = GEN_FLAT_MAP<std::uint64_t, RCF_FILTER_CONNECTION_STATE>;

    // The names of the set keep every destination of their nets.
    explicit FITCC_ZIC_RCF_FILTER(const std::unordered_set<std::string>* names = nullptr);

    // Adds the names of the atom and its outputs, or takes them out. The atom's name is made unless it is given.
    void add_node_names(CDB_ATOM_NODE* atom, bool remove, std::optional<std::string_view> atom_name = std::nullopt);
    // Between these two, the names that add_node_names adds enter the table with those of the next atom that it is
    // given, in the same order, so that the memory is asked for their slots an atom ahead: for a pass that adds the
    // names of a whole design, which reads nothing of the filter until it has ended the adding.
    void begin_adding_names_ahead() { m_adds_ahead = true; }
    void end_adding_names_ahead();
    // Sets the flag on the atoms whose names were added or removed, and clears it on all others.
    bool mark_nodes(CDB_ATOM_NETLIST* netlist, std::uint32_t flag);
    // The connections between the marked atoms.
    bool build_connections(CDB_ATOM_NETLIST* netlist);
    // Sets the flag that build_connections() sets and reads, as mark_nodes() sets a flag.
    void mark_own_nodes(CDB_ATOM_NETLIST* netlist);
    // The same connections, where mark_own_nodes() has set the flag already: it only reads the netlist.
    void build_connections_of_marked(const CDB_ATOM_NETLIST* netlist);
    // The connection from the output being walked into the input's atom.
    bool add_connection(const CDB_ATOM_ITERM* input);
    // A removed connection stays as a wildcard when asked: its route is kept up to the destination's cell.
    bool remove_connection(const CDB_ATOM_ITERM* input, bool wildcard);
    bool remove_connection(const CDB_ATOM_ITERM* input);
    // Whether remove_connection() without a wildcard argument leaves wildcards, as the settings have it.
    static bool removes_as_wildcards();
    // The constraint that the earlier compile wrote under the old name is the new name's. True when the old name
    // already had a translation.
    bool add_translation(const std::string& old_name, const std::string& new_name);

    bool keep_net(RCF_FILTER_NAME& name) override;
    bool accept_src(RCF_FILTER_NAME& name) override;
    bool accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* state) override;
    void fetch_net_ahead(const RCF_INTERFACE_SIGNAL_CONSTRAINT& net) override;
    bool keep_one_hops() const override { return m_keep_one_hops; }
    void set_keep_one_hops(bool keep) { m_keep_one_hops = keep; }

    bool has_names() const { return !m_rcf_names.empty(); }
    // Room for so many names in all, for a pass that adds the names of a whole design.
    void reserve_names(std::size_t count)
    {
        forget_found_names();
        m_rcf_names.reserve(count);
    }
    // 0 when the name is not kept, or keeps every destination.
    std::uint32_t get_name_id(const std::string& name) const;
    // The connections that stay, by the name ids of their source and destination (connection_key). Null until
    // build_connections has found connections to build.
    const CONNECTIONS* get_connections() const { return m_rcf_connections.get(); }

private:
    // A name id of 0: every destination of the net may stay.
    static constexpr std::uint32_t k_any_destination = 0;

    // True when the name had a translation, which it now is.
    bool translate(RCF_FILTER_NAME& name) const;
    // The id of a net's source, from the search of keep_net when accept_src is asked about the text that it found.
    const std::uint32_t* find_source_name(std::string_view name);
    // The name under its id, unless it is there already; `hash` is the table's hash of it.
    void add_name(std::string_view name, std::uint32_t id, std::size_t hash);
    void add_name(std::string_view name, std::uint32_t id) { add_name(name, id, NAMES::hash_of(name)); }
    // A name that waits for the next atom's to enter the table, its text in the room of the waiting names.
    struct WAITING_NAME {
        std::size_t text_start;
        std::size_t text_size;
        std::uint32_t id;
        std::size_t hash;
    };
    struct WAITING_NAMES {
        std::string texts;
        std::vector<WAITING_NAME> names;
    };
    // Asks for the name's slot and lets it wait among the next names.
    void let_name_wait(std::string_view name, std::uint32_t id);
    // The waiting names enter the table, in their order.
    void add_waiting_names(WAITING_NAMES& waiting);
    // The term's name, written over the room of the name before.
    std::string_view name_of(const CDB_ATOM_NODE* atom);
    std::string_view name_of(const CDB_ATOM_OTERM* output);
    static std::uint64_t connection_key(std::uint32_t source_id, std::uint32_t destination_id);
    // The ids by which a connection into the atom is known: its own, and those of the outputs that name it; in room
    // kept from the atom before.
    const std::vector<std::uint32_t>& destination_ids(const CDB_ATOM_NODE* atom);
    void add_connections_from(const CDB_ATOM_OTERM* source, const CDB_ATOM_OTERM* loads);
    // The connections from the outputs of a batch into the marked atoms, queued.
    void queue_batch_connections(CDB_FANOUT_BATCH& batch, std::span<const CDB_ATOM_OTERM* const> outputs);
    // The connection as build_connections adds it: its key waits in the queue for its slot, which the memory is asked
    // for.
    void queue_connection(const CDB_ATOM_ITERM* input);
    void add_queued_connections();
    void add_clock_buffer_pair_connections(const CDB_ATOM_NODE* atom);

    // Asking ahead. The pass tells the filter of each net a few nets before it asks about it, and a net told takes
    // three steps, one at each of the next nets told: the slots where the searches of its names begin are asked for,
    // then the texts of the entries there, most keys lying in the slot where their search begins, and then its names
    // are found from those slots, and the connections that accept_dst will look up asked for. The pass then asks about
    // the net's names by the texts told, and the filter answers them from what it found.
    struct NAME_AHEAD {
        std::string_view name;
        std::size_t home = 0;
        const std::uint32_t* id = nullptr; // once found; null for a name that the table lacks
    };
    struct NET_AHEAD {
        // Its own, then its destinations' in the order of its steps: the first `count`, in room that grows to the
        // longest net's.
        std::vector<NAME_AHEAD> names;
        std::size_t count = 0;
        bool is_found = false;
    };
    // More than the pass tells ahead, a power of two.
    static constexpr std::size_t k_nets_ahead = 8;
    // How many nets later a net told is found.
    static constexpr std::size_t k_nets_to_find = 2;
    NET_AHEAD& net_told(std::size_t number) { return m_nets_ahead[number % k_nets_ahead]; }
    void fetch_texts_ahead(const NET_AHEAD& net) const;
    void find_ahead(NET_AHEAD& net) const;
    // The net told under the text that the pass asks about, found now if it is not yet; null for a net not told. The
    // nets told before it are asked about no more.
    NET_AHEAD* take_told_net(std::string_view name);
    // The next destination of the net asked about under the text; null for one not told.
    const NAME_AHEAD* take_told_destination(std::string_view name)
    {
        if (m_asked_net && m_next_destination < m_asked_net->count &&
            is_same_text(m_asked_net->names[m_next_destination].name, name))
            return &m_asked_net->names[m_next_destination++];
        return take_later_told_destination(name);
    }
    // One that the pass asks about past destinations that it dropped without asking.
    const NAME_AHEAD* take_later_told_destination(std::string_view name);
    // The view told, and not merely an equal text.
    static bool is_same_text(std::string_view told, std::string_view asked)
    {
        return told.data() == asked.data() && told.size() == asked.size();
    }
    // What was found ahead, and what keep_net found, stand no longer once the table changes.
    void forget_found_names()
    {
        m_found_net = {};
        m_nets_told = m_next_asked = 0;
        m_asked_net = nullptr;
    }

    GEN_STRING_MAP<std::string> m_name_translations;
    // The names and their ids, and the texts of the names, which the table sees and which go with the filter.
    using NAMES = GEN_FLAT_MAP<std::string_view, std::uint32_t>;
    NAMES m_rcf_names;
    std::pmr::monotonic_buffer_resource m_name_texts;
    std::unique_ptr<CONNECTIONS> m_rcf_connections;
    std::vector<CDB_ATOM_NODE*> m_nodes;
    std::vector<std::uint32_t> m_destination_ids;
    std::uint32_t m_curr_src_name_id = k_any_destination;
    std::optional<std::string> m_net_translation;    // the name that keep_net last translated a net's name to
    std::string m_term_name;                         // the room of each name that add_node_names makes in turn
    std::vector<std::uint64_t> m_queued_connections; // that build_connections has found since it last added some
    // What keep_net last found, until accept_src asks: the library asks both about each net, one right after the
    // other, so that the second need not search the table again.
    struct FOUND_NET {
        std::string_view name;
        const std::uint32_t* id = nullptr; // null while nothing is found
    };
    FOUND_NET m_found_net;
    std::array<NET_AHEAD, k_nets_ahead> m_nets_ahead;
    std::size_t m_nets_told = 0;        // since the table last changed
    std::size_t m_next_asked = 0;       // the first net told that the pass has not asked about
    NET_AHEAD* m_asked_net = nullptr;   // told, and asked about now; null for one not told
    std::size_t m_next_destination = 0; // among its names
    bool m_keep_one_hops = true;
    // While names are added ahead: those of the atom before, and those of the atom now, which trade places from atom
    // to atom by the number of the room that takes the next names.
    bool m_adds_ahead = false;
    std::array<WAITING_NAMES, 2> m_waiting_rooms;
    std::size_t m_next_room = 1;
    WAITING_NAMES& waiting_names() { return m_waiting_rooms[1 - m_next_room]; }
    WAITING_NAMES& next_names() { return m_waiting_rooms[m_next_room]; }
};
