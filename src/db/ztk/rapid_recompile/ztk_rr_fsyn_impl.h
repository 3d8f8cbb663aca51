// The state of the register-duplication callback, and its timing-driven duplicator.
#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

class AMM_ATOM_MOD_MANAGER;
class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;
class IDU_PARTITION;
class RCF_INTERFACE_WRAPPER;

/// A register's output with the worst slack ratio of its loads; the most critical comes first.
struct ZTK_RR_SR_OTERM_PAIR {
    CDB_ATOM_OTERM* oterm;
    double slack_ratio;

    bool operator<(const ZTK_RR_SR_OTERM_PAIR& other) const;
};

struct ZTK_RR_FANOUT_BOX {
    int x_min = -1;
    int x_max = -1;
    int y_min = -1;
    int y_max = -1;

    bool contains(int x, int y) const { return x >= x_min && x <= x_max && y >= y_min && y <= y_max; }
};

struct ZTK_RR_FANOUT_TIMING {
    int min_slack = std::numeric_limits<int>::max();
    double worst_ratio = 1.0;
};

/// A copy of the atom, not yet in the netlist, when the utility would make one; null when it refuses or fails.
CDB_ATOM_NODE* ztk_rr_duplicate_atom(AMM_ATOM_MOD_UTILITY* utility, CDB_ATOM_NODE* node);

class ZTK_RR_FSYN_IMPL {
public:
    explicit ZTK_RR_FSYN_IMPL(CMP_FACADE* cmp);

    bool perform_final_transformations(const IDU_PARTITION* partition, CDB_CHIP_DB_ENTRY* chip,
                                       HDB_CMP_ACTION_PT_INSTANCE* cap);

    void run_fsyn_expert(const IDU_PARTITION* partition, CDB_CHIP_DB_ENTRY* chip, HDB_CMP_ACTION_PT_INSTANCE* cap,
                         std::vector<CDB_ATOM_NODE*>* added_nodes);
    void custom_ff_duper(CDB_CHIP_DB_ENTRY* chip, HDB_CMP_ACTION_PT_INSTANCE* cap,
                         std::vector<CDB_ATOM_NODE*>* added_nodes);
    bool can_duplicate_ff(const CDB_ATOM_NODE* node) const;
    CDB_ATOM_OTERM* collect_fanout_iterms(const CDB_ATOM_NODE* node, std::vector<CDB_ATOM_ITERM*>* fanouts) const;
    ZTK_RR_FANOUT_TIMING get_fanout_timing(const std::vector<CDB_ATOM_ITERM*>& fanouts) const;
    int get_min_input_slack(const CDB_ATOM_NODE* node, int limit) const;
    ZTK_RR_FANOUT_BOX get_fanout_bbox(const std::vector<CDB_ATOM_ITERM*>& fanouts) const;
    int group_fanouts(int threshold, const ZTK_RR_FANOUT_BOX& box, const std::vector<CDB_ATOM_ITERM*>& fanouts,
                      std::vector<int>* groups, int span) const;
    CDB_ATOM_OTERM* duplicate_ff(AMM_ATOM_MOD_UTILITY* utility, CDB_ATOM_OTERM* ff) const;
    CDB_ATOM_NODE* find_router_dup(const CDB_ATOM_NODE* node) const;
    void undo_router_dups(const std::vector<CDB_ATOM_NODE*>* added_nodes, const IDU_PARTITION* partition,
                          CDB_CHIP_DB_ENTRY* chip) const;

    CMP_FACADE* m_cmp;
    AMM_ATOM_MOD_MANAGER* m_amm = nullptr;
    RCF_INTERFACE_WRAPPER* m_rcf = nullptr;
    bool m_debug;

private:
    /// The slack of the connection, or the largest int when the fit measured none.
    int slack_of(const CDB_ATOM_ITERM* iterm) const;
};
