// Resources that the kept routing of two nets both claims: counted by pair of partitions, one report row each, and
// one warning at the end.
#pragma once

#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <map>
#include <string>

class BPM_BOUNDARY_PORT_MANAGER;

class FITCC_ZIC_RCF_CONFLICT_MESSENGER : public RCF_CONFLICT_MESSENGER {
public:
    explicit FITCC_ZIC_RCF_CONFLICT_MESSENGER(BPM_BOUNDARY_PORT_MANAGER* bp_manager);

    void set_use_report(bool use_report) { m_use_report = use_report; }
    void report_conflict(const std::string& net1, const std::string& net2, const std::string& resource) override;
    void post_messages() const;

    int get_num_conflicts() const { return m_num_conflicts; }
    // By key num_partitions * lower + higher.
    const std::map<int, int>& get_partition_pair_counts() const { return m_partition_pair_counts; }

private:
    void add_report_row(const std::string& net1, const std::string& net2, const std::string& resource) const;

    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    bool m_use_report = false;
    std::map<int, int> m_partition_pair_counts;
    int m_num_conflicts = 0;
    int m_num_partitions;
};
