// The logic statistics of one group, counted in the way that suits the family.
#pragma once

#include "db/ztk/statistics/ztk_gstats_data.h"

#include <initializer_list>
#include <span>

class CDB_ATOM_NODE;
class CUT_RPT_ALE_COUNT;
class CUT_RPT_ATOM_LOCATIONS;
class CUT_RPT_ATOM_STATS;
struct CUT_ALE_UTILIZATION_STATISTICS;

/// What a family counts its logic in. Extended ALMs can also be memory or registers.
enum class ZTK_LOGIC_COUNTING { NONE, ALMS, EXTENDED_ALMS, LOGIC_ELEMENTS, FOUR_INPUT_CELLS, ASIC_CELLS };

ZTK_LOGIC_COUNTING ztk_get_logic_counting(DEV_FAMILY_ENUM family);

class ZTK_GSTATS_FAMILY_SPECIFIC {
public:
    /// `placement` may be null unless the family requires it.
    ZTK_GSTATS_FAMILY_SPECIFIC(DEV_FAMILY_ENUM family, std::span<const CDB_ATOM_NODE* const> atoms,
                               const CUT_RPT_ATOM_LOCATIONS* placement, ZTK_GSTATS_VALUES& stats, int num_registers,
                               bool use_alm_utilization);

    /// Whether the family packs lookup tables and registers, which are separate atoms, into LABs.
    static bool family_requires_placement(DEV_FAMILY_ENUM family);
    /// Also clears the counts of the device elements that these statistics stand for.
    void update_lab_stats();

private:
    using VALUES = std::initializer_list<std::pair<e_ZTK_GSTATS_INT_DATA_ENUM, int>>;

    void update_lab_stats_using_ale_count(bool extended);
    void update_lab_stats_using_le_count();
    void update_lab_stats_using_dkn_count();
    void update_lab_stats_using_cle_count();

    CUT_RPT_ALE_COUNT set_packing_stats(const CUT_RPT_ATOM_STATS& atoms);
    void set_unavailable_stats(const CUT_ALE_UTILIZATION_STATISTICS& losses);
    void set_extended_stats(const CUT_RPT_ATOM_STATS& atoms);
    void set_capped_lab_stats(const CUT_RPT_ALE_COUNT& ales);
    void set_alm_utilization_stats(const CUT_RPT_ATOM_STATS& atoms, const CUT_RPT_ALE_COUNT& ales,
                                   const CUT_ALE_UTILIZATION_STATISTICS& losses);
    void set(VALUES values);
    void clear(std::initializer_list<DEV_ELEMENT_ENUM> elements);
    void clear_cell_elements();

    DEV_FAMILY_ENUM m_family;
    std::span<const CDB_ATOM_NODE* const> m_atoms; // of the group
    const CUT_RPT_ATOM_LOCATIONS* m_placement;
    ZTK_GSTATS_VALUES& m_stats;
    int m_num_registers;
    bool m_use_alm_utilization;
};
