// A list of atoms. Several live at once, terminals may connect across them, and more than one may list an atom.
#pragma once

#include "platform/netlist/cdb_atom_locations.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_id_table.h"
#include "platform/netlist/cdb_netlist_changes.h"

#include <algorithm>
#include <cstdint>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

enum CDB_NETLIST_BOOL_DATA_ENUM : int {
    CDB_NETLIST_EDITED = 2, ///< changed by hand since it was stored, as for an engineering change
    CDB_NETLIST_MODIFIED_SINCE_FIT = 7,
    CDB_NETLIST_FROM_RAPID_RECOMPILE = 8,
};

class CDB_ATOM_NETLIST {
public:
    /// Walks the atoms in the order in which they were added and never yields null. Atoms may be added, unlinked and
    /// destroyed meanwhile; the walk reaches those that are added.
    class iterator {
    public:
        using value_type = CDB_ATOM_NODE*;
        using difference_type = long;

        iterator() = default;
        explicit iterator(const CDB_ATOM_NETLIST* netlist) : m_slots(&netlist->m_slots) { skip_holes(); }
        CDB_ATOM_NODE* operator*() const { return (*m_slots)[m_slot]; }
        iterator& operator++() { return ++m_slot, skip_holes(), *this; }
        iterator operator++(int) { return std::exchange(*this, ++iterator(*this)); }
        bool operator==(const iterator&) const = default;

    private:
        void skip_holes()
        {
            while (m_slot < m_slots->size() && !(*m_slots)[m_slot])
                ++m_slot;
            if (m_slot >= m_slots->size())
                *this = {};
        }

        const std::vector<CDB_ATOM_NODE*>* m_slots = nullptr;
        std::size_t m_slot = 0;
    };
    /// An output of a copy and the same output of its original.
    using OTERM_PAIR = std::pair<CDB_ATOM_OTERM*, CDB_ATOM_OTERM*>;

    CDB_ATOM_NETLIST() = default;
    CDB_ATOM_NETLIST(const CDB_ATOM_NETLIST&) = delete;
    CDB_ATOM_NETLIST& operator=(const CDB_ATOM_NETLIST&) = delete;
    /// Destroys the atoms if it owns them, and stops being the current netlist.
    ~CDB_ATOM_NETLIST();

    /// Grows with every edit that can change what this netlist holds: an atom listed or unlisted here; an edit of an
    /// atom listed here, of its terminals or of a connection into them; a new id or name of an atom that drives one of
    /// them, or of its outputs; and every edit that names no netlist (cdb_note_netlist_change). A netlist made later
    /// starts above what any netlist destroyed before it counted. While it stands where it stood, nothing derived from
    /// the netlist's atoms, their terminals and their sources' ids and names needs to be derived again, whatever
    /// other netlists went through meanwhile. The atoms' parameters, places and flags are no part of it, nor is the
    /// tree that the names lie in (HDB_CMP_ACTION_PT_INSTANCE::get_tree_change_count).
    std::uint64_t get_change_count() const
    {
        return std::max(m_last_change, cdb_changes::g_last_unattributed.load(std::memory_order_relaxed));
    }

    /// Counts the links that a reader makes between the atoms of the netlist that it builds as one edit, before the
    /// first and again after the last (CDB_ATOM_ITERM::link_in_read): the atoms are listed in no other netlist, and
    /// nothing reads the netlist before the read ends. A netlist's edits are only ever compared by whether any was
    /// counted, so nothing else changes.
    void note_links_read() { note_change(); }

    /// for (CDB_ATOM_NODE* atom : netlist->nodes())
    const CDB_ATOM_NETLIST& nodes() const { return *this; }
    iterator begin() const { return iterator(this); }
    iterator end() const { return {}; }
    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool contains(const CDB_ATOM_NODE* atom) const;
    /// Null when no listed atom has the id.
    CDB_ATOM_NODE* get_node_by_id(int id) const;
    /// Every id that the netlist has ever held is below this one.
    int get_id_bound() const { return m_id_bound; }
    /// The atoms by the short paths of their names.
    std::unordered_map<std::string, CDB_ATOM_NODE*> build_atom_name_map() const;

    /// Creates an atom with an id that the netlist has never held, and adds it.
    CDB_ATOM_NODE* create_node(CDB_ATOM_TYPE type, const HDB_INSTANCE_NAME* name);
    /// Appends the atom, of any direction, unless it is listed already. The atom joins the netlist's chip entry.
    CDB_ATOM_NODE* add_node(CDB_ATOM_NODE* atom);
    CDB_ATOM_NODE* add_node(std::unique_ptr<CDB_ATOM_NODE> atom) { return add_node(atom.release()); }
    /// Unlinks the atom in constant time, leaving it alive and connected; the caller owns it if the netlist did.
    /// False when it was not listed.
    bool delete_node(CDB_ATOM_NODE* atom);
    /// The same for an atom that the netlist owns.
    std::unique_ptr<CDB_ATOM_NODE> take_node(CDB_ATOM_NODE* atom);
    /// Unlinks every atom that has CDB_NODE_FLAG_DELETE, and answers them in order.
    std::vector<CDB_ATOM_NODE*> delete_flagged_nodes();
    /// Moves all the atoms of the other netlist to the end of this one. False, moving nothing, when another atom here
    /// has the id of one of them.
    bool assimilate(CDB_ATOM_NETLIST* other);
    /// Empties the netlist, destroying the atoms if it owns them.
    void clear();

    /// A netlist owns its atoms unless it is told that it only borrows them.
    bool owns_all_nodes() const { return m_owns_nodes; }
    void set_own_all_nodes(bool owns) { m_owns_nodes = owns; }
    void release_node_ownership() { m_owns_nodes = false; }
    /// The chip entry that owns the netlist, or null.
    CDB_CHIP_DB_ENTRY* get_chip_entry() const { return m_chip_entry; }

    /// These act on the flag word of every atom.
    void set_all_flags(std::uint32_t mask);
    void clear_all_flags(std::uint32_t mask);
    /// False, leaving the value untouched, when the datum was never set.
    bool get_bool_data(CDB_NETLIST_BOOL_DATA_ENUM id, bool* value) const;
    void set_bool_data(CDB_NETLIST_BOOL_DATA_ENUM id, bool value) { m_bool_data[id] = value; }

    // Which names the fitter created from which, by their short paths.
    void add_new_atom_to_created_from_map(const std::string& new_name, const std::string& old_name);
    bool get_created_from_name(const std::string& new_name, std::string* old_name) const;
    /// One pair for each output whose name was created from another, in the netlist's order. The second of the pair
    /// is null when no output has the original name any more.
    std::vector<OTERM_PAIR> build_list_of_duplicate_oterms() const;

private:
    friend class CDB_ARCHIVER;
    friend class CDB_ATOM_NODE;
    friend class CDB_CHIP_DB_ENTRY;
    friend const CDB_ATOM_LOCATIONS& cdb_get_atom_locations(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device);

    /// Counts an edit of this netlist, before it is made.
    void note_change()
    {
        cdb_changes::count();
        stamp_change();
    }
    /// Stamps this netlist with an edit counted already, one that touches other netlists too.
    void stamp_change() { m_last_change = cdb_changes::current(); }
    void reserve(std::size_t count);
    void index_id(CDB_ATOM_NODE* atom);
    void forget_id(const CDB_ATOM_NODE* atom);
    bool is_id_taken_by_other(const CDB_ATOM_NODE* atom) const;
    void move_to_chip_entry(CDB_CHIP_DB_ENTRY* chip);

    std::vector<CDB_ATOM_NODE*> m_slots; // null where an atom was unlinked
    // The atoms by id: the table holds nearly all of them, and an id that another listed atom has already, or that
    // lies far from the ids of the atoms listed, is hashed.
    CDB_ID_TABLE<CDB_ATOM_NODE*> m_by_id; // null where no atom has the id
    std::unordered_multimap<int, CDB_ATOM_NODE*> m_other_ids;
    // The count at the last edit that touched this netlist; from the count at its making, above that of any edit of a
    // netlist destroyed before it, which might have lain at the same address.
    std::uint64_t m_last_change = cdb_changes::current();
    int m_size = 0;
    int m_id_bound = 0;
    bool m_owns_nodes = true;
    CDB_CHIP_DB_ENTRY* m_chip_entry = nullptr;
    std::map<int, bool> m_bool_data;
    std::map<std::string, std::string> m_created_from;
    mutable std::unique_ptr<CDB_ATOM_LOCATIONS> m_locations; // made when first asked for
};

/// A checksum of the atoms' ids, types, names, places, bits and connections.
std::uint64_t cdb_get_atom_netlist_cookie(const CDB_ATOM_NETLIST* netlist);
