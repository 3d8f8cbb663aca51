// Transceiver atoms that the fitter tied into groups are replaced whole or not at all.
#pragma once

#include "db/ztk/rapid_recompile/ztk_rr_ordered_set.h"

#include <cstdint>
#include <map>
#include <vector>

class CDB_ATOM_NODE;
class ZTK_RR_DATABASE;

class ZTK_RR_HSSI_CLOUD_EXPANDER {
public:
    ZTK_RR_HSSI_CLOUD_EXPANDER(const ZTK_RR_DATABASE* cmap_db, const ZTK_RR_DATABASE* pfit_db);

    /// Gives the changed mark to every group of the netlist that has one member only; starts an expansion run.
    void mark_lonely_groups(int netlist_kind);
    /// Pushes the other members of the node's groups that are neither changed nor added yet; answers how many.
    int expand(int netlist_kind, const CDB_ATOM_NODE* node, std::vector<CDB_ATOM_NODE*>* working_set);

private:
    using GROUPS = std::map<int, std::vector<CDB_ATOM_NODE*>>;

    void populate(const ZTK_RR_DATABASE* db);
    GROUPS* get_groups(int netlist_kind);

    GROUPS m_cmap_groups;
    GROUPS m_pfit_groups;
    std::map<std::uint32_t, int> m_name_to_group_map;
    ZTK_RR_ORDERED_SET<const CDB_ATOM_NODE*> m_expanded_nodes;
};
