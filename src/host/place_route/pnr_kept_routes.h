// The routes that routing constraints keep, found on the device before the rest of the design is routed.
#pragma once

#include "host/place_route/pnr_problem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DEV_DEVICE;
class RCF_INTERFACE_WRAPPER;

// For each kept connection, the elements from its source's block up to the input, in order. A recompile keeps a path
// for nearly every connection of the design, so the paths lie one after the other in one store, and each input's is
// found through a table by its atom's id rather than by an entry of its own in a hashed table. A compile numbers its
// atoms above the ids of the revision's earlier fits, so the table starts at the lowest id of the inputs' atoms, and an
// id far beyond the others, as a damaged database may give, is searched for among a few sorted apart rather than
// growing the table.
class PNR_KEPT_PATHS {
public:
    // An input that is given a path again takes the later one.
    void add(const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID> path);
    // Makes the table by atom id, once every path has been added and before the first is looked up.
    void index();

    bool empty() const { return m_paths.empty(); }
    // Nothing for an input without a kept path; a path may be empty, when the source's block feeds the input.
    std::optional<std::span<const DEV_GLOBAL_ID>> find(const CDB_ATOM_ITERM* input) const;
    // Each kept input with its path, by the id of the input's atom.
    template <class VISIT>
    void for_each(VISIT visit) const
    {
        for (const std::uint32_t place : m_by_atom)
            visit(m_paths[place].input, path_of(m_paths[place]));
    }

private:
    struct PATH {
        const CDB_ATOM_ITERM* input;
        std::uint32_t first; // in m_elements
        std::uint32_t size;
    };
    using PLACES = std::vector<std::uint32_t>;

    std::span<const DEV_GLOBAL_ID> path_of(const PATH& path) const
    {
        return std::span(m_elements).subspan(path.first, path.size);
    }
    static int atom_id_of(const CDB_ATOM_ITERM* input);
    int atom_id_at(std::uint32_t place) const { return atom_id_of(m_paths[place].input); }
    // The atom's row in the table, or none for an id below the lowest or far beyond it.
    std::optional<std::size_t> row_of(int atom_id) const;
    void keep_latest_of_each_input(PLACES::const_iterator first, PLACES::const_iterator last);
    std::optional<std::span<const DEV_GLOBAL_ID>> find_among(const CDB_ATOM_ITERM* input, PLACES::const_iterator first,
                                                             PLACES::const_iterator last) const;

    std::vector<DEV_GLOBAL_ID> m_elements;
    std::vector<PATH> m_paths; // as they were added
    // Places in m_paths by atom id, without those that a later one replaced: first the table's atoms, then those of
    // far ids from m_far_first on.
    PLACES m_by_atom;
    PLACES m_first_of_atom; // in m_by_atom, by row, and the end after the last
    std::int64_t m_lowest_id = 0;
    std::size_t m_far_first = 0;
};

struct PNR_KEPT_ROUTES {
    PNR_KEPT_PATHS paths;
    // Every input to which a constraint gives a route, whether it could be kept or not.
    std::unordered_set<const CDB_ATOM_ITERM*> constrained;
    // By global id: the output whose kept routes use the element; null for a free one.
    std::vector<const CDB_ATOM_OTERM*> owners;
    // Sentences for the user: routes that were not hard and could not be kept, and so are routed afresh.
    std::vector<std::string> warnings;
    // A hard route that cannot be kept; empty when all could.
    std::string failure;
};

// Follows each constraint's steps through the device's graph, taking for each step the first element that its choices
// allow, that the step before it drives and that no other net's kept route has taken.
PNR_KEPT_ROUTES pnr_keep_routes(const DEV_DEVICE& device, const CDB_ATOM_NETLIST& netlist,
                                const RCF_INTERFACE_WRAPPER& constraints);
