#pragma once

#include "fitter/fitcc/device/fitcc_device.h"
#include "platform/device/dev_location.h"
#include "platform/device/dev_types.h"

#include <optional>
#include <string>
#include <vector>

class CDB_ATOM_LOCATIONS;
class FITCC_DESIGN;
class FITCC_WORKING_PLACEMENT;
class FMAIN_LOCATION_CONSTRAINT;

// The last defence against a placement that an engine should never have made. Every failure is an internal error,
// after debug lines that name the atom.
class FITCC_POST_FIT_CHECKER {
public:
    explicit FITCC_POST_FIT_CHECKER(FITCC_ENV* env);

    void run_legality_checks() const;
    // The checks of the atoms' sites, then that of the latches, which posts an error for each latch that it finds
    // unsound.
    void check_placement() const;
    void check_latches() const;
    // The same with the errors that cut_find_insane_latches() found for the netlist, posted here.
    void check_latches(const std::vector<std::string>& faults) const;

private:
    using RECT = FITCC_DEVICE::GRID_RECT;

    // How many atoms the design lists, and whether each has a location.
    struct PLACED_COUNT {
        int num_atoms_found;
        bool all_are_placed;
    };
    PLACED_COUNT count_placed_atoms() const;
    void check_all_atoms_placed(const PLACED_COUNT& placed) const;
    // The sites in two halves side by side, or in one pass.
    void check_placement_physically_possible(bool in_halves) const;
    // `gid` is the site's block, as the device finds it at the site's level.
    void check_site(const CDB_ATOM_NODE* atom, DEV_GLOBAL_ID gid, int x, int y, int z) const;
    // Whether the checks of the placement run on threads beside one another; where they do, the device is made ready
    // for the sites' first.
    bool can_check_beside(std::size_t atoms) const;
    void prepare_checks_beside() const;
    void check_user_constraints_satisfied() const;
    void check_atom_is_within_region_bounds(const FMAIN_LOCATION_CONSTRAINT& constraint,
                                            const CDB_ATOM_NODE* atom) const;
    void check_atom_has_correct_offset(const FMAIN_LOCATION_CONSTRAINT& constraint, int x, int y, int z, int atom_id,
                                       bool allow_swap) const;
    void check_child_region_placements_are_acceptable() const;

    const CDB_ATOM_LOCATIONS& get_atom_locations() const;
    const DDKN_PLACE_BLOCK& get_top_level_block(const CDB_ATOM_NODE* atom) const;
    // Of a region that is placed.
    std::optional<RECT> get_region_corners_for_region(int xr_id) const;
    // Of an atom that is a member of a region.
    std::optional<RECT> get_region_corners_for_tlr_constraint(const CDB_ATOM_NODE* atom,
                                                              const FMAIN_LOCATION_CONSTRAINT& constraint) const;
    std::optional<RECT> get_region_corners_for_location_constraint(const CDB_ATOM_NODE* atom,
                                                                   const FMAIN_LOCATION_CONSTRAINT& constraint) const;
    // The region itself unless it is soft; FMAIN_XACTO_OPEN when its whole ancestry is.
    int get_nearest_hard_region(int region_id) const;

    FITCC_ENV* m_env;
    const FITCC_DESIGN* m_design;
};

// The check of the routing (fitcc_validate_re_netlist) and then these of the placement, the first fault found ending
// the process. The routing's runs beside those of the sites, which read neither the routing nor the device's graph,
// and its fault is still the one told where both find one. Where some debug line may be shown, whose order that would
// change, they run one after the other. A large netlist's latches are looked through beside them too, and their errors
// posted once the others have passed.
void fitcc_check_final_fit(FITCC_ENV* env);
