// The inputs to which routing constraints give a route, and the paths of those whose route is kept.
#pragma once

#include "host/place_route/pnr_problem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class CDB_ATOM_ITERM;

// Each input to which a constraint gives a route, whether the route could be kept or not, and for each kept
// connection the elements from its source's block up to the input, in order. A recompile constrains nearly every
// connection of the design, so the paths lie one after the other in one store, and each input is found through a table
// by its atom's id rather than by an entry of its own in a hashed table. A compile numbers its atoms above the ids of
// the revision's earlier fits, so the table starts at the lowest id of the inputs' atoms, and an id far beyond the
// others, as a damaged database may give, is searched for among a few sorted apart rather than growing the table.
class PNR_CONSTRAINED_INPUTS {
public:
    // An input that is given a path again takes the later one.
    void add(const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID> path);
    // An input whose route could not be kept; one that is given a path, before or after, keeps it.
    void add_unkept(const CDB_ATOM_ITERM* input);
    // Makes the table by atom id, once every input has been added and before the first is looked up.
    void index();

    // Whether no input has a kept path.
    bool empty() const { return m_kept_count == 0; }
    bool is_constrained(const CDB_ATOM_ITERM* input) const { return find_entry(input) != nullptr; }
    // Whether a constraint gives the input a route, and whether the route is kept.
    enum class STATE { UNCONSTRAINED, UNKEPT, KEPT };
    // Nothing for an input without a kept path; a path may be empty, when the source's block feeds the input.
    std::optional<std::span<const DEV_GLOBAL_ID>> find(const CDB_ATOM_ITERM* input) const;
    // Both in one search, the state and the path: the path is empty unless the route is kept.
    struct FOUND {
        STATE state;
        std::span<const DEV_GLOBAL_ID> path;
    };
    FOUND look_up(const CDB_ATOM_ITERM* input) const;
    // Each kept input with its path, by the id of the input's atom.
    template <class VISIT>
    void for_each(VISIT visit) const
    {
        for (const ENTRY& entry : m_entries)
            if (is_kept(entry))
                visit(entry.input, path_of(entry));
    }
    // Each constrained input, kept or not, by the id of its atom.
    template <class VISIT>
    void for_each_constrained(VISIT visit) const
    {
        for (const ENTRY& entry : m_entries)
            visit(entry.input);
    }

private:
    static constexpr std::uint32_t k_unkept = UINT32_MAX; // the size of an entry without a path
    struct ENTRY {
        const CDB_ATOM_ITERM* input;
        int atom_id;
        std::uint32_t first; // in m_elements
        std::uint32_t size;  // k_unkept when the input has no path
    };
    using PLACES = std::vector<std::uint32_t>;
    using ENTRIES = std::vector<ENTRY>;

    static bool is_kept(const ENTRY& entry) { return entry.size != k_unkept; }
    std::span<const DEV_GLOBAL_ID> path_of(const ENTRY& entry) const
    {
        return std::span(m_elements).subspan(entry.first, entry.size);
    }
    void add_entry(const CDB_ATOM_ITERM* input, std::uint32_t first, std::uint32_t size);
    // The atom's row in the table, or none for an id below the lowest or far beyond it.
    std::optional<std::size_t> row_of(int atom_id) const;
    // Appends to `kept` the entries of one atom that stay, of those at the places from `first` to `last`.
    void keep_one_of_each_input(PLACES::const_iterator first, PLACES::const_iterator last, ENTRIES& kept) const;
    const ENTRY* find_entry(const CDB_ATOM_ITERM* input) const;

    std::vector<DEV_GLOBAL_ID> m_elements;
    // As they were added, and once indexed by atom id, one for each input: first the table's atoms, then those of far
    // ids from m_far_first on. A recompile looks up every connection of the design, twice, so an atom's entries lie in
    // its row itself, where a row of places in the entries took one more look far into memory for each.
    ENTRIES m_entries;
    std::size_t m_kept_count = 0; // of the entries with a path
    PLACES m_first_of_atom;       // in m_entries once indexed, by row, and the end after the last
    std::int64_t m_lowest_id = 0;
    std::size_t m_far_first = 0;
};
