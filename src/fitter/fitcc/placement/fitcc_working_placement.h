#pragma once

#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/placement/fmain_constraint_source.h"

#include <compare>
#include <cstdint>
#include <vector>

class CDB_ATOM_NODE;
class FITCC_ENV;

// A two-way table between atoms and exact sites. It starts with the atoms that are locked to a site, which are the
// constrained ones. Placing an atom does not evict another: the site then names the later, and both name the site.
class FITCC_WORKING_PLACEMENT {
public:
    static constexpr int NO_ATOM = -1;

    FITCC_WORKING_PLACEMENT(FITCC_ENV* env, FMAIN_CONSTRAINT_SOURCE source);

    void place_atom_at_loc(int x, int y, int sub_location, int atom_id);
    void remove_atom_from_loc(int x, int y, int sub_location);
    void remove_atom_from_loc(int atom_id);

    // -1 in each coordinate for an atom without a site.
    void get_loc_of_atom(int atom_id, int* x, int* y, int* sub_location) const;
    int get_atom_at_loc(int x, int y, int sub_location) const;
    bool is_atom_constrained(int atom_id) const;
    bool is_location_constrained(int x, int y, int sub_location) const;

    // An atom that the fitter put on a composite block gets the block's first free site.
    void load_post_fitter_placement();
    // Locks every atom that is placed, and not yet constrained, to its site.
    void apply_constraints_to_placed_atoms(FMAIN_CONSTRAINT_SOURCE source) const;

private:
    struct LOCATION {
        auto operator<=>(const LOCATION&) const = default;

        std::int16_t x = -1;
        std::int16_t y = -1;
        std::int16_t sub_location = -1;
    };
    struct ATOM_LOCATION {
        LOCATION location;
        bool is_constrained = false;
    };
    // The atom of each site that has held one, in one array that is searched from the site's hash onwards: a fit
    // fills a site for every atom, and a table of nodes would make and reach one node for each.
    class SITE_TABLE {
    public:
        void reserve(std::size_t sites);
        // Null for a site that has never held an atom.
        int* find(const LOCATION& location);
        const int* find(const LOCATION& location) const;
        int& operator[](const LOCATION& location);

    private:
        struct ENTRY {
            LOCATION location;
            bool is_used = false;
            int atom_id = NO_ATOM;
        };

        static std::size_t hash(const LOCATION& location);
        std::size_t slot_of(const LOCATION& location) const;
        void grow_to(std::size_t slots);

        std::vector<ENTRY> m_entries; // their count is a power of two
        std::size_t m_used = 0;
    };

    void check_atom_id(int atom_id) const;
    void check_coordinates(int x, int y) const;
    bool accepts(const CDB_ATOM_NODE* atom, int x, int y, int sub_location) const;
    // The fitter's placement names each atom's site, so its type is checked against that site without finding it again
    // from its coordinates.
    void place_atom_at_site(const CDB_ATOM_NODE& atom, DEV_GLOBAL_ID site, int x, int y, int sub_location);
    void take_site(int x, int y, int sub_location, int atom_id);
    void place_atom_in_composite_block(int x, int y, int atom_id);
    static LOCATION make_location(int x, int y, int sub_location);

    // A site keeps its entry once it has held an atom, with NO_ATOM when that atom has gone.
    SITE_TABLE m_atom_at_location;
    CDB_ATOM_MAP<ATOM_LOCATION> m_atom_locations; // by atom id
    int m_nx;
    int m_ny;
    FMAIN_CONSTRAINT_SOURCE m_source;
    FITCC_ENV* m_env;
};
