// The design's floorplan as the last fit left it: where each placement region went, and which atoms it held.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

/// Bounds are inclusive.
struct CDB_DFP_RESULT_XR_BOX {
    int xmin = 0;
    int ymin = 0;
    int xmax = 0;
    int ymax = 0;

    int get_xmin() const { return xmin; }
    int get_ymin() const { return ymin; }
    int get_xmax() const { return xmax; }
    int get_ymax() const { return ymax; }
};

/// One region.
struct CDB_DFP_RESULT_XR {
    int id = -1;
    std::string name;
    std::string parent; ///< empty for a region at the top
    std::string origin; ///< a location name; empty when the region got none
    int origin_x = -1;
    int origin_y = -1;
    int width = 0;
    int height = 0;
    bool is_floating = false;
    bool is_fixed_size = false;
    /// The rectangles of a region that is not one.
    std::vector<CDB_DFP_RESULT_XR_BOX> boxes;

    bool is_region_placed() const { return origin_x >= 0 && origin_y >= 0 && width > 0 && height > 0; }
};

class CDB_DFP_RESULT {
public:
    static constexpr int k_no_region = -1;

    /// In the order in which they were added.
    const std::vector<CDB_DFP_RESULT_XR>& get_results() const { return m_results; }
    /// Replaces the region of the same id. Pointers to regions hold until the next one is added.
    void add_dfp_result_xr(CDB_DFP_RESULT_XR region);
    /// Null when there is no such region.
    const CDB_DFP_RESULT_XR* get_dfp_result_xr(int id) const;
    const CDB_DFP_RESULT_XR* get_dfp_result_xr(std::string_view name) const;
    /// The names by region id; empty where no region has the id.
    std::vector<std::string> create_vec_of_xr_names() const;
    /// The root region, which is the whole device, need not be placed.
    bool are_all_regions_placed() const;
    int get_root_id() const { return m_root_id; }
    void set_root_id(int id) { m_root_id = id; }

    void add_atom_tlr_id(int atom_id, int region_id);
    void clear_atom_tlr_id(int atom_id) { m_region_of_atom.erase(atom_id); }
    /// k_no_region for an atom that is in none.
    int get_atom_tlr_id(int atom_id) const;
    /// Null for an atom that is in no region.
    const std::string* get_atom_tlr_name(int atom_id) const;

    void clear() { *this = {}; }
    /// As text: the regions, then the region of each atom, or only of the given ones.
    void write_to_file(std::ostream& out, const std::set<int>* atom_ids = nullptr) const;

private:
    friend class CDB_ARCHIVER;

    std::vector<CDB_DFP_RESULT_XR> m_results;
    std::map<int, int> m_region_of_atom;
    int m_root_id = k_no_region;
};
