#pragma once

#include "platform/device/dev_types.h"
#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/placement/fmain_constraint_source.h"
#include "platform/placement/fmain_locked_constraint.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class CDB_ATOM_NODE;
class FITCC_ENV;

// A two-way table between atoms and exact sites. It starts with the atoms that are locked to a site, which are the
// constrained ones. Placing an atom does not evict another: the site then names the later, and both name the site.
class FITCC_WORKING_PLACEMENT {
public:
    static constexpr int NO_ATOM = -1;

    FITCC_WORKING_PLACEMENT(FITCC_ENV* env, FMAIN_CONSTRAINT_SOURCE source);
    // As a placement made for the source and then loaded with the fitter's placement holds it.
    static FITCC_WORKING_PLACEMENT of_post_fitter_placement(FITCC_ENV* env, FMAIN_CONSTRAINT_SOURCE source);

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
    // The atom of each site that has held one, with the sites of a cell together, found from the cell's place on the
    // grid. A fit fills a site for every atom, mostly cell by cell in the order of the netlist, so the sites asked for
    // one after another lie close together, where a table searched from a hash of every site reached a far place of
    // a table as large as the design for each.
    class SITE_TABLE {
    public:
        // A table of nothing. Only the cells of the grid hold sites.
        SITE_TABLE(int nx, int ny);
        // Null for a site that has never held an atom.
        int* find(const LOCATION& location);
        const int* find(const LOCATION& location) const;
        int& operator[](const LOCATION& location);

    private:
        // What a site that has never held an atom holds.
        static constexpr int k_never_held = NO_ATOM - 1;

        // Null for a place off the grid.
        const std::vector<int>* cell_of(const LOCATION& location) const;

        std::vector<std::vector<int>> m_cells; // by x, then y; in each the atom of each site by its sub-location
        std::vector<std::pair<LOCATION, int>> m_without_sub_location; // and their atoms
        int m_nx;
        int m_ny;
    };

    // The atoms of the fitter's placement, in the order of the netlist, by whether they lie in a composite block.
    struct FITTED_ATOMS {
        std::vector<const CDB_ATOM_NODE*> on_own_sites;
        std::vector<const CDB_ATOM_NODE*> in_composite_blocks;
    };
    enum NO_ATOMS_TAG { NO_ATOMS };

    FITCC_WORKING_PLACEMENT(FITCC_ENV* env, FMAIN_CONSTRAINT_SOURCE source, NO_ATOMS_TAG);
    static bool locked_logic_may_be_swapped();
    // The exact site that the atom is locked to, where the placement starts from it.
    std::optional<FMAIN_LOCKED_CONSTRAINT> lock_of(const CDB_ATOM_NODE& atom, bool logic_may_be_swapped) const;
    // Where the device accepts the atom there.
    void place_at_lock(const CDB_ATOM_NODE& atom, const FMAIN_LOCKED_CONSTRAINT& site);
    FITTED_ATOMS sort_fitted_atoms() const;
    void place_fitted_atoms(const FITTED_ATOMS& fitted);
    void check_atom_id(int atom_id) const;
    void check_coordinates(int x, int y) const;
    bool accepts(const CDB_ATOM_NODE* atom, int x, int y, int sub_location) const;
    // The fitter's placement names each atom's site, so its type is checked against the kind of that site's block, none
    // where the site is no block, without finding it again from its coordinates or asking the die: the table of atom
    // locations read it with the site's location.
    void place_atom_at_site(const CDB_ATOM_NODE& atom, std::optional<DEV_ELEMENT_ENUM> site, int x, int y,
                            int sub_location);
    void take_site(int x, int y, int sub_location, int atom_id);
    // Frees the site that the atom held, unless another atom has taken it since.
    void leave_site(const LOCATION& at, int atom_id);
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
