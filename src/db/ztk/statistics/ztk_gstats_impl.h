// The state of a statistics collection, behind ZTK_GSTATS.
#pragma once

#include "db/ztk/statistics/ztk_gstats.h"

#include <future>
#include <memory>
#include <span>

class ZTK_GSTATS_PORT_SURVEY;

class ZTK_GSTATS_IMPL {
public:
    explicit ZTK_GSTATS_IMPL(const CDB_ATOM_NETLIST* netlist);

    bool collect_stats(const ZTK_GSTATS_GROUP_INTERFACE* atom_grouper, bool intergroup, bool alm_utilization);
    void survey_ports_beside(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    ZTK_GSTATS_LIST collect_partition_stats(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    void free_stats();

    const ZTK_GSTATS_GROUP_INTERFACE* get_grouper() const { return m_grouper; }
    int get_int_data(e_ZTK_GSTATS_INT_DATA_ENUM statistic, int group_id) const;
    int get_intergroup_matrix_data(int src_id, int dst_id) const;
    int get_availability(e_ZTK_GSTATS_INT_DATA_ENUM statistic, int group_id) const;
    std::optional<std::string> get_int_enum_mapping_string(e_ZTK_GSTATS_INT_DATA_ENUM statistic) const;

private:
    using ATOMS = std::vector<CDB_ATOM_NODE*>;

    /// Below this many atoms, the connections and the ports are counted on the caller's thread, as threads would take
    /// longer to start than the work.
    static constexpr int k_atoms_worth_threads = 8192;

    /// What the walk of the connections counts over a run of atoms: the statistics of the connections in each group,
    /// the connections between groups, and the first assertion that the run broke, told once the walk has ended.
    struct CONNECTION_COUNTS {
        std::vector<ZTK_GSTATS_VALUES> stats;
        std::vector<std::vector<int>> matrix;
        const char* fault = nullptr;
    };

    struct COLLECTION {
        bool is_placed;
        bool alm_utilization;
        const CUT_RPT_ATOM_LOCATIONS* locations;
    };

    bool netlist_is_placed() const;
    /// With `keep_groups`, also keeps each atom's group for the walk of the connections, which asks it of every
    /// input's source.
    std::vector<ATOMS> collect_atoms_by_group(const ZTK_GSTATS_GROUP_INTERFACE& grouper, bool keep_groups);
    inline int group_of(const CDB_ATOM_NODE& atom) const;
    void collect_all_group_stats(const std::vector<ATOMS>& atoms, const COLLECTION& collection);
    void collect_group_stats(int group, const ATOMS& atoms, const COLLECTION& collection);
    // `unplaced` lists the group's atoms when it is unplaced, and is null when it is placed.
    void collect_memory_stats(std::span<const CDB_ATOM_NODE* const> atoms, const CDB_ATOM_NETLIST* unplaced,
                              ZTK_GSTATS_VALUES& stats) const;
    void collect_basic_intergroup_stats();
    /// The groups' statistics and, beside them on threads of their own, the walk of the connections in parts, for a
    /// placed netlist whose grouper may be asked on several threads.
    void collect_group_and_intergroup_stats_beside(const std::vector<ATOMS>& atoms, const COLLECTION& collection);
    void count_connections(std::span<const CDB_ATOM_NODE* const> atoms, CONNECTION_COUNTS& counts) const;
    /// False, with the fault kept, for an input whose source lies in no group.
    inline bool count_connection(const CDB_ATOM_ITERM& input, int dst_gid, bool ends_at_register, bool is_inter_group,
                                 CONNECTION_COUNTS& counts) const;
    void report_fault(const CONNECTION_COUNTS& counts) const;

    const CDB_ATOM_NETLIST* m_netlist;
    const ZTK_GSTATS_GROUP_INTERFACE* m_grouper = nullptr;
    const DEV_DEVICE* m_device;
    int m_num_groups = 0;
    std::vector<ZTK_GSTATS_VALUES> m_stats;
    std::vector<std::vector<int>> m_matrix;
    std::vector<int> m_group_of_atom;                   // by id, below the netlist's bound
    std::vector<const CDB_ATOM_NODE*> m_atoms_in_order; // the netlist's, for the walk of the connections
    std::future<std::shared_ptr<const ZTK_GSTATS_PORT_SURVEY>> m_port_survey; // started by survey_ports_beside()
    bool m_debug;
};
