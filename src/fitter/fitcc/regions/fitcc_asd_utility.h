#pragma once

#include <cstdint>
#include <map>
#include <set>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NODE;
class FITCC_ENV;
class IDU_PARTITION_MANAGER;

// Error-detection regions: design partitions assigned to region numbers, whose configuration bits the fitter tells
// apart in region masks. Region number 0 is the non-critical rest of the design; any other number is a critical
// region. One instance per compile; the family fitters reach it through this interface.
class FITCC_ASD_UTILITY {
public:
    using REGION_ITERATOR = std::set<int>::const_iterator;

    // With `recreate`, a new instance replaces the one there is.
    static FITCC_ASD_UTILITY* get_instance(bool recreate);
    static void destroy();

    virtual ~FITCC_ASD_UTILITY() = default;

    virtual bool is_enabled() const = 0;
    // Attributes the die to the regions, once the design is routed.
    virtual void create_asd_bitmasks() = 0;
    // Adds the power tiles and hands the masks to the chip entry.
    virtual void commit_asd_bitmasks() = 0;
    virtual std::uint32_t get_num_asd_regions() const = 0;
    virtual REGION_ITERATOR asd_region_ids_begin() const = 0;
    virtual REGION_ITERATOR asd_region_ids_end() const = 0;
    virtual bool check_asd_assignments() = 0;
    virtual void reserved_operation() = 0;
    virtual int get_num_partitions() const = 0;
    // -1 for a partition without an entry.
    virtual int get_asd_region_id_for_partition(int pid) const = 0;
    virtual bool is_critical_asd_region(int region) const = 0;
    virtual int get_partition_id_for_node(const CDB_ATOM_NODE* atom) const = 0;
    virtual bool is_valid_partition_id(int pid) const = 0;
    virtual void add_partition_power_tiles(std::set<std::uint32_t>* tile_set, int pid) const = 0;
};

class FITCC_ASD_UTILITY_IMPL final : public FITCC_ASD_UTILITY {
public:
    FITCC_ASD_UTILITY_IMPL();

    bool is_enabled() const override { return m_enabled; }
    void create_asd_bitmasks() override;
    void commit_asd_bitmasks() override;
    std::uint32_t get_num_asd_regions() const override { return static_cast<std::uint32_t>(m_asd_region_ids.size()); }
    REGION_ITERATOR asd_region_ids_begin() const override { return m_asd_region_ids.begin(); }
    REGION_ITERATOR asd_region_ids_end() const override { return m_asd_region_ids.end(); }
    bool check_asd_assignments() override { return true; }
    void reserved_operation() override {}
    int get_num_partitions() const override { return static_cast<int>(m_pid_to_asd_id.size()); }
    int get_asd_region_id_for_partition(int pid) const override;
    bool is_critical_asd_region(int region) const override;
    int get_partition_id_for_node(const CDB_ATOM_NODE* atom) const override;
    bool is_valid_partition_id(int pid) const override;
    void add_partition_power_tiles(std::set<std::uint32_t>* tile_set, int pid) const override;

private:
    bool family_supports_asd() const;
    bool compute_asd_regions();
    bool is_bitmask_creation_enabled() const;

    bool m_enabled = false;
    std::map<int, int> m_pid_to_asd_id;
    std::set<int> m_asd_region_ids;
    FITCC_ENV* m_env = nullptr;
    const BPM_BOUNDARY_PORT_MANAGER* m_bp_manager = nullptr;
    const IDU_PARTITION_MANAGER* m_partition_manager = nullptr;
};
