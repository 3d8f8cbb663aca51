// Statistics of a netlist for each group of its atoms, and the connections between the groups.
#pragma once

#include "db/ztk/statistics/ztk_gstats_data.h"

#include <memory>
#include <optional>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CUT_RPT_ATOM_LOCATIONS;
class DEV_DEVICE;
class ZTK_GSTATS_IMPL;

/// Divides atoms into the groups 0 to get_num_groups() - 1.
class ZTK_GSTATS_GROUP_INTERFACE {
public:
    virtual ~ZTK_GSTATS_GROUP_INTERFACE() = default;

    virtual int get_group_id(const CDB_ATOM_NODE* atom) const = 0;
    virtual int get_num_groups() const = 0;
    /// Nothing for a group that the grouper does not know.
    virtual std::optional<std::string> get_group_name(int group) const = 0;
    /// The capacity behind a statistic; that of the whole device unless the grouper knows better.
    virtual int get_availability(int group, e_ZTK_GSTATS_INT_DATA_ENUM statistic) const;
    /// For an input that has a source: whether that lies in another group, unless the grouper knows better.
    virtual bool is_inter_group_connection(const CDB_ATOM_ITERM* input) const;
    /// is_inter_group_connection() of each input of the atom that has a source, in the order of its inputs, and false
    /// for the others; it may give no answers at all where every answer is false.
    virtual void find_inter_group_inputs(const CDB_ATOM_NODE& atom, std::vector<bool>* answers) const;
    /// Builds now what the questions above would build on their first call about the netlist's atoms, and answers
    /// whether they may then be asked on several threads at once. A grouper that does not say so is asked on one.
    virtual bool ready_for_threads(const CDB_ATOM_NETLIST& netlist) const;

protected:
    /// A statistic has `multiplier` places in each `element`; the invalid element means that it has no capacity.
    struct CAPACITY {
        DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
        int multiplier = 1;
    };
    static CAPACITY get_capacity(e_ZTK_GSTATS_INT_DATA_ENUM statistic);
};

class ZTK_GSTATS {
public:
    /// The netlist is for the current device.
    explicit ZTK_GSTATS(const CDB_ATOM_NETLIST* netlist);
    ~ZTK_GSTATS();

    /// Once, or again after free_stats(). A null grouper means one group of all atoms; any other must live as long as
    /// it is asked for. False, with nothing collected, for a netlist that was changed by hand after its fit.
    bool collect_stats(const ZTK_GSTATS_GROUP_INTERFACE* atom_grouper, bool intergroup, bool alm_utilization);
    /// Starts the survey of the boundary ports that collect_partition_stats() takes, on a thread of its own, for a
    /// netlist of 8,192 atoms or more. Nothing may edit the netlist or the ports until then.
    void survey_ports_beside(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    /// Adds the counts of boundary ports to statistics that were collected by partition, and answers their rows.
    ZTK_GSTATS_LIST collect_partition_stats(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    void free_stats();

    const ZTK_GSTATS_GROUP_INTERFACE* get_grouper() const;
    int get_int_data(e_ZTK_GSTATS_INT_DATA_ENUM statistic, int group_id) const;
    /// The connections between two groups, in either direction.
    int get_intergroup_matrix_data(int src_id, int dst_id) const;
    int get_availability(e_ZTK_GSTATS_INT_DATA_ENUM statistic, int group_id) const;

    /// The device element whose use the statistic counts; the invalid one for most.
    static DEV_ELEMENT_ENUM get_int_enum_mapping_dev_element(e_ZTK_GSTATS_INT_DATA_ENUM statistic);
    /// That element's name; nothing when the device does not have it.
    std::optional<std::string> get_int_enum_mapping_string(e_ZTK_GSTATS_INT_DATA_ENUM statistic) const;

    static ZTK_GSTATS_LIST get_enum_list_for_family(DEV_FAMILY_ENUM family, bool estimate, bool alm_list);
    static ZTK_GSTATS_LIST get_enum_list_for_basic_intergroup_stats();
    static ZTK_GSTATS_LIST get_enum_list_for_partition_stats();

private:
    std::unique_ptr<ZTK_GSTATS_IMPL> m_impl;
};
