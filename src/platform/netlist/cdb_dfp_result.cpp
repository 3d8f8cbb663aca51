/*
 * Holds the regions of a floorplan in a vector and the region of each atom in a map, linked only
 * by region id. Look-ups by id or name scan the vector, and an atom's region name is found by
 * going from the map to the vector. The two sides are filled independently, so an atom may name a
 * region that has not been added.
 */
#include "platform/netlist/cdb_dfp_result.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <ostream>

void CDB_DFP_RESULT::add_dfp_result_xr(CDB_DFP_RESULT_XR region)
{
    // Ids index the vector of names, and a negative one stands for no region.
    INTERNAL_ASSERT(region.id >= 0);
    const auto same_id = std::ranges::find(m_results, region.id, &CDB_DFP_RESULT_XR::id);
    // A replaced region keeps its place in the order.
    if (same_id != m_results.end())
        *same_id = std::move(region);
    else
        m_results.push_back(std::move(region));
}

const CDB_DFP_RESULT_XR* CDB_DFP_RESULT::get_dfp_result_xr(int id) const
{
    const auto found = std::ranges::find(m_results, id, &CDB_DFP_RESULT_XR::id);
    return found == m_results.end() ? nullptr : &*found;
}

const CDB_DFP_RESULT_XR* CDB_DFP_RESULT::get_dfp_result_xr(std::string_view name) const
{
    // Names are not checked for duplicates; the first region added with the name is found.
    const auto found = std::ranges::find(m_results, name, &CDB_DFP_RESULT_XR::name);
    return found == m_results.end() ? nullptr : &*found;
}

std::vector<std::string> CDB_DFP_RESULT::create_vec_of_xr_names() const
{
    std::vector<std::string> names;
    for (const CDB_DFP_RESULT_XR& region : m_results) {
        // Grows to fit the id and never shrinks, as ids may come in any order: ids 3 and then 1
        // give a size of 4 both times, with slots 0 and 2 left empty.
        names.resize(std::max<std::size_t>(names.size(), region.id + 1));
        names[region.id] = region.name;
    }
    return names;
}

bool CDB_DFP_RESULT::are_all_regions_placed() const
{
    // True when there are no regions. While the root id is k_no_region, no region added is exempt.
    return std::ranges::all_of(m_results, [this](const CDB_DFP_RESULT_XR& region) {
        return region.id == m_root_id || region.is_region_placed();
    });
}

void CDB_DFP_RESULT::add_atom_tlr_id(int atom_id, int region_id)
{
    // A negative region takes the atom out of the map, so none is stored here.
    if (region_id < 0)
        m_region_of_atom.erase(atom_id);
    else
        m_region_of_atom[atom_id] = region_id;
}

int CDB_DFP_RESULT::get_atom_tlr_id(int atom_id) const
{
    const auto found = m_region_of_atom.find(atom_id);
    return found == m_region_of_atom.end() ? k_no_region : found->second;
}

const std::string* CDB_DFP_RESULT::get_atom_tlr_name(int atom_id) const
{
    // Null too when the atom's region id matches no region, as k_no_region does.
    const CDB_DFP_RESULT_XR* region = get_dfp_result_xr(get_atom_tlr_id(atom_id));
    return region ? &region->name : nullptr;
}

void CDB_DFP_RESULT::write_to_file(std::ostream& out, const std::set<int>* atom_ids) const
{
    for (const CDB_DFP_RESULT_XR& region : m_results) {
        out << fmt::format("region {} \"{}\" parent \"{}\" origin \"{}\" at {} {} size {} {} {} {}\n", region.id,
                           region.name, region.parent, region.origin, region.origin_x, region.origin_y, region.width,
                           region.height, region.is_floating ? "floating" : "locked",
                           region.is_fixed_size ? "fixed" : "auto");
        for (const CDB_DFP_RESULT_XR_BOX& box : region.boxes)
            out << fmt::format("box {} {} {} {}\n", box.xmin, box.ymin, box.xmax, box.ymax);
    }
    // Atoms come in ascending id. A null filter writes them all, an empty set none; the regions
    // above are written regardless.
    for (const auto& [atom_id, region_id] : m_region_of_atom)
        if (!atom_ids || atom_ids->contains(atom_id))
            out << fmt::format("atom {} {}\n", atom_id, region_id);
}
