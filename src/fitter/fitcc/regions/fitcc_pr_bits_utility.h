// The region bit masks of partial reconfiguration: which blocks and routing elements of the die belong to each
// reconfigurable region, and which stay static. Built from three maps of grid cells to region ids and from the
// routing of the fit, once the design is routed, and handed to the chip entry at the end of the fit.
#pragma once

#include "fitter/fitcc/regions/fitcc_bits_utility.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CDB_ATOM_OTERM;
class CDB_RE_OBJECT;
class FITCC_PR_UTILITY;
class TSU_POLYGON;
class TSU_REGION;
struct FPP_BBOX;

// How attribute_routing_gid() may resolve an element that another region already holds.
enum FITCC_BITS_OVERLAP_TYPE : int {
    OVERLAP_NONE = 0,   // the region's alone; only intra-block routing moves from another region
    OVERLAP_STATIC = 1, // static; taken from a PR region that holds it
    OVERLAP_GLOBAL = 2, // serves a clock net; must not be static already
};

// The logic whose nets a driver pass attributes.
enum FITCC_PR_DRIVER_CLASS : int {
    PR_DRIVER_STATIC = 0,
    PR_DRIVER_PR = 1,
    PR_DRIVER_CLOCK_BUFFER = 2,
};

// The kinds of location-to-region map and the polygons that each is made from.
enum FITCC_PR_MAP_TYPE : int {
    PR_MAP_OWNER = 0,   // the regions' own polygons, and the cells of static logic as the root region
    PR_MAP_ROUTING = 1, // the routing polygons that the partial-reconfiguration utility keeps
    PR_MAP_POLYGON = 2, // the regions' own polygons only
};

// For each grid cell, the id of the region that holds it: TSU_INVALID_ID for none, TSU_ROOT_ID for static.
class FITCC_PR_REGION_MAP {
public:
    FITCC_PR_REGION_MAP(int nx, int ny);

    int nx() const { return m_nx; }
    int ny() const { return m_ny; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_nx && y < m_ny; }
    // TSU_INVALID_ID off the grid.
    int at(int x, int y) const;
    // The cell must lie on the grid.
    int& cell(int x, int y);
    // Every cell of the polygon must lie on the grid and hold no region yet.
    void mark_polygon_in_map(const TSU_POLYGON& polygon, int region_id);

private:
    int m_nx;
    int m_ny;
    std::vector<int> m_cells; // column by column
};

class FITCC_PR_BITS_UTILITY final : public FITCC_BITS_UTILITY {
public:
    // The first call makes the instance, with a new scribe.
    static FITCC_PR_BITS_UTILITY* get_instance();
    static void destroy();
    static bool has_instance() { return s_bits_util_inst != nullptr; }

    explicit FITCC_PR_BITS_UTILITY(MSF_SCRIBE_INTERFACE* scribe);
    ~FITCC_PR_BITS_UTILITY() override;

    bool is_global_wire_element(DEV_ELEMENT_ENUM element) const override;

    void set_scrub(bool scrub);
    // Attributes the die to the regions once the design is routed.
    void work();
    // Hands each reconfigurable region the power tiles of its routing polygon.
    void set_hslp_region_ids();
    // Hands the masks to the chip entry; only destroy() may follow.
    void commit_pr_masks();

    const FITCC_PR_REGION_MAP& get_map(FITCC_PR_MAP_TYPE type) const;
    std::uint32_t get_msf_id_for_region(int region_id) const;
    bool is_scrub_clocks_static() const { return m_scrub_clocks_static; }

    // The steps of work().
    void attribute_all_block_gids_to_owned_ts_regions();
    void attribute_routing_bits_for_all_regions();
    void attribute_bits_for_all_used_dims(FITCC_PR_DRIVER_CLASS driver_class, FITCC_BITS_OVERLAP_TYPE type);
    void attribute_routing_gid(std::uint32_t gid, int region_id, FITCC_BITS_OVERLAP_TYPE type);
    // The mask regions that hold the gid, ascending; true when the static region is among them.
    bool get_regions_holding_gid(std::uint32_t gid, std::set<std::uint32_t>& holders) const;
    void attribute_net_routing(const CDB_RE_OBJECT* output, int region_id, FITCC_BITS_OVERLAP_TYPE type);
    void attribute_global_gid(std::uint32_t gid, const FITCC_PR_REGION_MAP& map);
    void create_initialized_block_ram_mask();
    void create_invariant_mask();
    bool is_mask_revision() const;
    void do_globals_checker();

private:
    /// Loads the block hierarchy on first use, for the owner map.
    FITCC_PR_REGION_MAP create_location_to_region_map(FITCC_PR_MAP_TYPE type);
    void record_clock_routing();
    void trace_clock_routing(CDB_ATOM_OTERM* clock, const CDB_RE_OBJECT* output, std::vector<std::uint32_t>& path,
                             const std::optional<FPP_BBOX>& rowclk_box);
    void attribute_clock_path(CDB_ATOM_OTERM* clock, const std::optional<FPP_BBOX>& box, bool static_fanout,
                              const std::vector<std::uint32_t>& path);
    void register_regions();
    std::string get_mask_region_name(const TSU_REGION& region) const;
    bool is_global_wire_gid_reserved(std::uint32_t gid) const;
    // The region of the atom's logic for a driver pass; nothing when the atom is not of that class.
    std::optional<int> get_driver_region(const CDB_ATOM_NODE* atom, FITCC_PR_DRIVER_CLASS driver_class) const;
    void make_gid_static(std::uint32_t gid);
    // The mask region of the routing cell at the element's attribution point; static outside every region.
    std::uint32_t get_msf_id_at_routing_end(std::uint32_t gid) const;
    void check_clock_routing_regions(const CDB_RE_OBJECT* output, std::uint32_t parent_region, int& num_atoms) const;
    // Whether routing the wire clears bits of other connections at its input; loads the route-assembly data.
    bool wire_has_exclusion_bits(std::uint32_t gid) const;
    void set_block_gid_in_mask(std::uint32_t block, std::uint32_t region, int kind);

    FITCC_PR_UTILITY* m_pr_util = nullptr;
    int m_nx = 0;
    int m_ny = 0;
    std::optional<FITCC_PR_REGION_MAP> m_owner_map;
    std::optional<FITCC_PR_REGION_MAP> m_routing_map;
    std::optional<FITCC_PR_REGION_MAP> m_polygon_map;
    std::vector<std::uint32_t> m_region_to_msf;
    bool m_run_globals_checker = true;
    bool m_run_asm_globals_bits_checker = false;
    bool m_scrub_clocks_static = false;

    static FITCC_PR_BITS_UTILITY* s_bits_util_inst;
};
