// The ways of grouping atoms for statistics. None of them owns what it is given.
#pragma once

#include "db/ztk/statistics/ztk_gstats.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

class CDB_DFP_RESULT;
class TSU_CHIP_MAP;

/// One group of all atoms.
class ZTK_GSTATS_GROUP_ALPHA : public ZTK_GSTATS_GROUP_INTERFACE {
public:
    int get_group_id(const CDB_ATOM_NODE*) const override { return 0; }
    int get_num_groups() const override { return 1; }
    std::optional<std::string> get_group_name(int) const override { return "Top"; }
};

class ZTK_GSTATS_BY_PARTITION : public ZTK_GSTATS_GROUP_INTERFACE {
public:
    explicit ZTK_GSTATS_BY_PARTITION(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);

    int get_group_id(const CDB_ATOM_NODE* atom) const override;
    int get_num_groups() const override;
    std::optional<std::string> get_group_name(int group) const override;
    /// Whether the input sits on a boundary port, wherever its source lies.
    bool is_inter_group_connection(const CDB_ATOM_ITERM* input) const override;
    /// With one question of the boundary ports for all the atom's inputs, and none for an atom without ports.
    void find_inter_group_inputs(const CDB_ATOM_NODE& atom, std::vector<bool>* answers) const override;
    /// Once the boundary ports are indexed by atom, which their first question does.
    bool ready_for_threads(const CDB_ATOM_NETLIST& netlist) const override;

private:
    const BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
};

/// Group 0 is the root region, with the atoms of no other; the regions that the fit recorded follow in their order.
class ZTK_GSTATS_BY_TLR : public ZTK_GSTATS_GROUP_INTERFACE {
public:
    /// Without a chip map, only the root region offers anything.
    ZTK_GSTATS_BY_TLR(const CDB_DFP_RESULT* dfp, const TSU_CHIP_MAP* chip_map);

    int get_group_id(const CDB_ATOM_NODE* atom) const override;
    int get_num_groups() const override;
    std::optional<std::string> get_group_name(int group) const override;
    int get_availability(int group, e_ZTK_GSTATS_INT_DATA_ENUM statistic) const override;

private:
    enum class REGION_SHAPE { BOXES, BOUNDING_RECTANGLE };

    int get_availability_no_non_rectangular(int group, e_ZTK_GSTATS_INT_DATA_ENUM statistic) const;
    int count_availability(int group, e_ZTK_GSTATS_INT_DATA_ENUM statistic, REGION_SHAPE shape) const;
    // The shape is the same for every call, so the counts of a group are made once, by its first call.
    int count_resources(int group, DEV_ELEMENT_ENUM element, REGION_SHAPE shape) const;

    const CDB_DFP_RESULT* m_dfp;
    const TSU_CHIP_MAP* m_chip_map;
    std::unordered_map<int, int> m_xid_to_id_map; // from the fit's region id to the group
    bool m_new_non_rectangular;
    mutable std::map<int, std::map<DEV_ELEMENT_ENUM, int>> m_resources; // by group, counted when first asked for
};

/// A group for each instance that holds atoms directly, in the order of their first atoms.
class ZTK_GSTATS_BY_ENTITY : public ZTK_GSTATS_GROUP_INTERFACE {
public:
    explicit ZTK_GSTATS_BY_ENTITY(const CDB_ATOM_NETLIST* netlist);

    int get_group_id(const CDB_ATOM_NODE* n) const override;
    int get_num_groups() const override { return static_cast<int>(m_id_to_name_map.size()); }
    std::optional<std::string> get_group_name(int group) const override;

private:
    std::unordered_map<std::uint32_t, int> m_name_to_id_map;
    std::vector<std::uint32_t> m_id_to_name_map;
};
