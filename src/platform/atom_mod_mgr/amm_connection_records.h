// The manager's records of connections, found by the name of their atom, their port and their bit.
#pragma once

#include "platform/atom_mod_mgr/amm_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// A fit keeps a record of nearly every connection of the design. The name of an atom is held once, for all of its
/// connections, in one text of all the names, and an open table finds the atom by it. The records of one atom are a
/// chain in blocks of records, which leave each record where it is as more are added: an address that find_or_add()
/// answers holds until the records are cleared or replaced.
class AMM_CONNECTION_RECORDS {
public:
    struct KEY {
        std::string_view atom_name;
        int port;
        int index;
    };
    struct ADDED {
        AMM_ITERM_INFO& record;
        bool is_new;
    };

    bool empty() const { return m_records.empty(); }
    std::size_t size() const { return m_records.size(); }
    void clear();

    /// Null when there is no record of the connection.
    AMM_ITERM_INFO* find(const KEY& key);
    /// A new record is the default one.
    ADDED find_or_add(const KEY& key);
    /// The same in two steps, for a caller that asks about several connections of each atom in turn: the atom is found
    /// by its name once, and then each connection in the atom's records by its port and bit. An atom holds until the
    /// records are cleared or replaced; one found for no connection has none, and for_each() passes over it.
    AMM_RECORDED_ATOM find_or_add_atom(std::string_view atom_name);
    ADDED find_or_add(AMM_RECORDED_ATOM atom, int port, int index);

    /// In the order of the atoms' names, and of the ports and bits of each atom.
    using VISIT = std::function<void(std::string_view atom_name, int port, int index, const AMM_ITERM_INFO&)>;
    void for_each(const VISIT& visit) const;
    /// Puts the records in the order of for_each() ahead of it, for a caller that has other work to do meanwhile: the
    /// contents of the records may change while it runs, but no record may be added. The order serves for_each() until
    /// a record is added or the records are cleared.
    void order_for_each();
    /// Starts the order of the atoms' names ahead of order_for_each(), for a caller that goes on adding records on this
    /// thread meanwhile: the atoms held now are taken with a copy of their names, and the work answered, which may run
    /// on any thread, sorts them apart from the records. Once it has ended, order_for_each() sorts only the atoms added
    /// since and merges the two. A clear or a replacement of the records forgets it, and so does an order made, none of
    /// which may come before the work has ended.
    std::function<void()> start_name_order();

private:
    static constexpr std::uint32_t k_end_of_chain = UINT32_MAX;
    static constexpr std::uint32_t k_empty_slot = UINT32_MAX;
    static constexpr std::uint32_t k_no_atom = UINT32_MAX;

    struct RECORD {
        AMM_ITERM_INFO info;
        int port;
        int index;
        std::uint32_t next; // the atom's record made before this one
    };

    struct ATOM {
        std::size_t name_start; // in the text of the names
        std::uint32_t name_size;
        std::uint32_t last; // the atom's last record
        std::size_t hash;   // of the name, which a search compares first and the table's growth takes again
    };

    std::string_view name_of(const ATOM& atom) const { return {m_name_text.data() + atom.name_start, atom.name_size}; }
    // The slot that holds the atom of this name and hash, or the empty one where the search ends.
    std::size_t find_slot(std::string_view atom_name, std::size_t hash) const;
    // Also after a move, which leaves no atoms.
    bool is_atom_at(std::uint32_t place, std::string_view atom_name) const;
    // The atom asked for last, or the one made after it: a pass over the netlist mostly asks for the atoms in the
    // order in which an earlier pass made them, which needs no search of the table.
    std::uint32_t find_near_last_atom(std::string_view atom_name) const;
    // Places in m_atoms; k_no_atom when there is none of the name.
    std::uint32_t find_atom(std::string_view atom_name);
    void grow_slots();
    // Places in m_atoms, from `first` on.
    std::vector<std::uint32_t> sort_atoms_by_name(std::uint32_t first = 0) const;
    // Every place in m_atoms, from what start_name_order() sorted where it has, else sorted here.
    std::vector<std::uint32_t> places_by_name() const;
    std::vector<std::uint32_t> merge_by_name(std::span<const std::uint32_t> held,
                                             std::span<const std::uint32_t> added) const;
    // A record by its atom's place in m_atoms and its own in m_records.
    struct PLACES {
        std::uint32_t atom;
        std::uint32_t record;
    };
    std::vector<PLACES> find_write_order() const;
    AMM_ITERM_INFO* find_in_chain(std::uint32_t last, int port, int index);

    std::string m_name_text;
    std::vector<ATOM> m_atoms; // in the order in which they came
    // A slot holds a place in m_atoms and the high half of the hash of the atom's name, so that a search passes the
    // slots of other names without reading their atoms, which lie far apart.
    struct SLOT {
        std::uint32_t place = k_empty_slot;
        std::uint32_t tag = 0;
    };
    static std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(hash >> k_bits_below_tag); }
    static constexpr int k_bits_below_tag = 32;
    std::vector<SLOT> m_slots; // a power of two of them once there is an atom
    // Blocks of a power of two of records, so that a place finds its record by a shift and a mask, where a deque of
    // these records divides by the dozen that fit its block.
    class RECORD_BLOCKS {
    public:
        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        RECORD& operator[](std::size_t place) { return m_blocks[place >> k_block_bits][place & k_place_in_block]; }
        const RECORD& operator[](std::size_t place) const
        {
            return m_blocks[place >> k_block_bits][place & k_place_in_block];
        }
        RECORD& push_back(const RECORD& record)
        {
            if ((m_size & k_place_in_block) == 0)
                m_blocks.push_back(std::make_unique<RECORD[]>(k_block_size));
            RECORD& placed = (*this)[m_size++];
            placed = record;
            return placed;
        }

    private:
        static constexpr int k_block_bits = 12;
        static constexpr std::size_t k_block_size = std::size_t{1} << k_block_bits;
        static constexpr std::size_t k_place_in_block = k_block_size - 1;
        std::vector<std::unique_ptr<RECORD[]>> m_blocks;
        std::size_t m_size = 0;
    };
    RECORD_BLOCKS m_records;
    // The connections of one atom are most often asked for one after the other.
    std::uint32_t m_last_atom = k_no_atom;
    // Made by order_for_each(): it holds every record while it holds as many as m_records, as records are only
    // added.
    std::vector<PLACES> m_write_order;
    // The atoms that start_name_order() took, with their names as they were, and their places in the order of those
    // names once its work has ended.
    struct NAMES_AHEAD {
        std::string name_text;
        std::vector<ATOM> atoms;
        std::vector<std::uint32_t> by_name;
        bool is_sorted = false;
    };
    std::unique_ptr<NAMES_AHEAD> m_names_ahead;
};
