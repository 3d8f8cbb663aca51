#pragma once

#include "platform/placement/fmain_location_constraint.h"

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDB_ATOM_NODE;
struct CDB_DFP_RESULT_XR;
class FMAIN_INTERFACE;
class TSU_MEMBER_RESOLUTION;
class TSU_REGION;
class TSU_REGION_MANAGER;

// One placement region as the fitter sees it. Coordinates and sizes are -1 while unknown.
struct FMAIN_XACTO_REGION {
    std::string name;
    int parent_id = FMAIN_XACTO_OPEN;
    int origin_x = -1;
    int origin_y = -1;
    int width = -1;
    int height = -1;
    bool is_floating = false;  // the placer chooses the origin
    bool is_auto_size = false; // the placer chooses the size
    bool is_soft = false;      // members may leave the region
    bool is_reserved = false;  // only members may lie in the region
    // The nets between its members stay inside it: a reconfigurable or a secured region.
    bool confines_routing = false;
    bool is_user = true; // false for the root region

    int postplace_origin_x = -1;
    int postplace_origin_y = -1;
    int postplace_width = -1;
    int postplace_height = -1;
};

// The project's placement regions for one fit, under the ids that the region manager gives them, so some ids may not
// exist. Id 0 is the root region, which covers the device, has no members and is nobody's parent. A project without
// regions of its own has an empty list.
class FMAIN_XACTO_REGION_LIST {
public:
    explicit FMAIN_XACTO_REGION_LIST(FMAIN_INTERFACE* fitter);
    ~FMAIN_XACTO_REGION_LIST();

    // True when a region does not lie on the device or inside its parent; an error has then been posted.
    bool error_in_regions() const { return m_error_in_regions; }

    int get_num_xacto_regions() const { return static_cast<int>(m_regions.size()); }
    // False for a project without regions of its own, whose atoms are members of none.
    bool may_have_members() const { return m_membership != nullptr; }
    bool does_xr_exist(int id) const { return get_xr(id) != nullptr; }
    const FMAIN_XACTO_REGION* get_xr(int id) const;         // null when there is none
    int get_xacto_region_id(const std::string& name) const; // FMAIN_XACTO_OPEN when there is none

    // These answer "no" and FMAIN_XACTO_OPEN for an id that does not exist.
    int get_parent_id(int id) const { return does_xr_exist(id) ? region(id).parent_id : FMAIN_XACTO_OPEN; }
    bool is_user_region(int id) const { return does_xr_exist(id) && region(id).is_user; }
    bool is_soft(int id) const { return does_xr_exist(id) && region(id).is_soft; }
    bool is_reserved(int id) const { return does_xr_exist(id) && region(id).is_reserved; }
    bool is_floating(int id) const { return does_xr_exist(id) && region(id).is_floating; }
    bool is_auto_size(int id) const { return does_xr_exist(id) && region(id).is_auto_size; }
    // Origin and size are fixed, and so is the origin of every enclosing region.
    bool is_xr_absolutely_locked(int id) const;

    // These need a region that exists.
    const std::string& get_name(int id) const { return region(id).name; }
    int get_origin_x(int id) const { return region(id).origin_x; }
    int get_origin_y(int id) const { return region(id).origin_y; }
    int get_width(int id) const { return region(id).width; }
    int get_height(int id) const { return region(id).height; }
    int get_origin_second_corner_x(int id) const { return get_origin_x(id) + get_width(id) - 1; }
    int get_origin_second_corner_y(int id) const { return get_origin_y(id) + get_height(id) - 1; }
    FMAIN_LOCKED_CONSTRAINT get_bounds(int id) const;
    int get_postplace_origin_x(int id) const { return region(id).postplace_origin_x; }
    int get_postplace_origin_y(int id) const { return region(id).postplace_origin_y; }
    int get_postplace_width(int id) const { return region(id).postplace_width; }
    int get_postplace_height(int id) const { return region(id).postplace_height; }

    // Where the placer put the region. Absolutely locked regions start out with their own rectangle.
    void set_postplace_results(int id, int x, int y, int height, int width);
    // Fixes the region where an earlier fit left it.
    void writeback_dfp_region(int id, int x, int y, int width, int height);
    // Keeps the region at the origin and with the size that it had in an earlier fit, whatever the user changed since,
    // because the logic in it keeps its placement.
    void preserve_dfp_region(int id, int x, int y, const CDB_DFP_RESULT_XR& previous);

    bool is_within(int id, int ancestor_id) const; // a region lies within itself
    // The inner one of two nested regions, or the other when one is FMAIN_XACTO_OPEN. False when they are not nested.
    bool get_common_child_region(int a, int b, int* common) const;

    // The atom's membership with CONSTRAINT_SOURCE_TESSEL_REGION, how specific the assignment is (the hierarchy depth
    // of its target) and the atom's location in the region, which is empty as long as no setting can give one. A
    // non-member gets an empty constraint and -1.
    bool get_location_constraint(const CDB_ATOM_NODE* atom, FMAIN_LOCATION_CONSTRAINT* constraint, int* metric,
                                 std::string* location) const;
    // Core logic can follow a region anywhere; other atoms can only join a locked region that has a site for them.
    static bool atom_type_supported_in_floating_regions(const CDB_ATOM_NODE* atom);
    bool atom_allowed_in_tlr(const CDB_ATOM_NODE* atom, int id) const;
    // Memory and DSP atoms keep an offset to a block in their region, not to a site.
    static bool get_if_offsets_are_demoted(const CDB_ATOM_NODE* atom);
    // A reserved region that covers the whole area and shuts out this atom, a member of `member_of`; else
    // FMAIN_XACTO_OPEN.
    int find_reserving_region(const CDB_ATOM_NODE* atom, int member_of, const FMAIN_LOCKED_CONSTRAINT& area) const;
    // False when no region is reserved, so that no area shuts out any atom.
    bool has_reserved_regions() const { return !m_reserved_ids.empty(); }

    void dump_xacto_region(std::ostream& out, int id) const;

private:
    const FMAIN_XACTO_REGION& region(int id) const;
    FMAIN_XACTO_REGION& region(int id);
    void load_regions(const TSU_REGION_MANAGER& manager);
    void check_region(int id, const TSU_REGION& source);

    FMAIN_INTERFACE* m_fitter;
    std::vector<std::optional<FMAIN_XACTO_REGION>> m_regions;
    std::map<std::string, int> m_id_by_name;
    std::vector<int> m_reserved_ids;
    std::unique_ptr<TSU_MEMBER_RESOLUTION> m_membership; // null without regions
    bool m_error_in_regions = false;
};
