// The data of the incremental-compilation section, its counting rules and its tables.
#pragma once

#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "platform/base/flat_map.h"
#include "platform/base/ztl_md5.h"
#include "platform/project/idu_partition.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class RCF_INTERFACE_WRAPPER;

/// The partition of an atom, which every atom of a compile with partitions has.
int ztk_zic_partition_of(const BPM_BOUNDARY_PORT_MANAGER* bp_manager, const CDB_ATOM_NODE* atom, int num_partitions);

/// The section's counters. A requested counter counts what the compile asked to keep, an achieved one what it kept,
/// a total one everything of the kind.
struct ZTK_ZIC_RPT_SUMMARY {
    int netlist_requested = 0;
    int netlist_achieved = 0;
    int netlist_total = 0;
    int placement_requested = 0;
    int placement_achieved = 0;
    int placement_total = 0;
    int routing_requested = 0;
    int routing_achieved = 0;
    int routing_total = 0;
    int tiles_locked_to_high_speed = 0;
};

/// The nodes of one partition.
struct ZTK_ZIC_RPT_PLACEMENT_DATUM {
    int total = 0;
    int requested = 0;
    int preserved = 0;
};

/// The connections between two partitions, which may be the same one.
struct ZTK_ZIC_RPT_ROUTING_DATUM {
    int partition_1 = 0;
    int partition_2 = 0;
    int total = 0;
    int requested = 0;
    int preserved = 0;
};

/// A user region as the fit placed it.
struct ZTK_ZIC_RPT_TLR_DATUM {
    std::string name;
    std::vector<int> partitions;
    int origin_x = -1; ///< -1: floating
    int origin_y = -1;
    int width = -1; ///< -1: automatic size
    int height = -1;
};

/// The netlist type and preservation level that a partition really uses.
struct ZTK_ZIC_PARTITION_SETTINGS {
    e_IDU_NETLIST_TYPE netlist_type = IDU_NETLIST_TYPE_INVALID;
    e_IDU_PRESERVATION_LEVEL preservation_level = IDU_PRESERVE_INVALID;
};

class ZTK_ZIC_RPT_IMPL final : public ZTK_ZIC_RPT {
public:
    explicit ZTK_ZIC_RPT_IMPL(CMP_FACADE* facade);
    ~ZTK_ZIC_RPT_IMPL();
    ZTK_ZIC_RPT_IMPL(const ZTK_ZIC_RPT_IMPL&) = delete;
    ZTK_ZIC_RPT_IMPL& operator=(const ZTK_ZIC_RPT_IMPL&) = delete;

    bool collect_placement_data() override;
    bool add_tessel_region(const std::string& name, const std::vector<int>& partitions, int origin_x, int origin_y,
                           int width, int height) override;
    bool set_netlist_data(const std::vector<ZTK_ZIC_RPT_NETLIST_DATUM>& data) override;
    bool set_preserved_stats(int requested, int achieved, int total) override;
    bool set_preserved_placement_stats(int requested, int achieved, int total,
                                       const std::vector<int>& requested_by_partition,
                                       const std::vector<int>& achieved_by_partition,
                                       const std::vector<int>& total_by_partition) override;
    bool set_partition_constrained_route_stats(int requested, int total,
                                               const ZTK_ZIC_RPT_PARTITION_MATRIX& requested_matrix,
                                               const ZTK_ZIC_RPT_PARTITION_MATRIX& total_matrix) override;
    bool set_constrained_route_stats(int achieved, int total) override;
    void set_routing_not_preserved() override { m_routing_not_preserved = true; }
    bool set_preserved_tile_stats(int num_tiles) override;
    RDB_OBJECT* get_section_folder(bool create) override;

    /// Writes the tables; nothing without a boundary-port manager.
    void flush();

    // What the tables read, for those who check them.
    const ZTK_ZIC_RPT_SUMMARY& get_summary() const { return m_summary_data; }
    const std::vector<ZTK_ZIC_RPT_PLACEMENT_DATUM>* get_placement_data() const { return m_placement_data.get(); }
    const std::vector<ZTK_ZIC_RPT_ROUTING_DATUM>& get_routing_data() const { return m_routing_data; }
    bool is_rapid_recompile() const { return m_is_rapid_recompile; }

    // Shared by the tables.
    /// Merges the table into its namesake in the section folder, or files it there.
    void add_table_to_section(std::unique_ptr<RDB_TABLE_OBJECT> table, bool at_top);
    static ZTK_ZIC_PARTITION_SETTINGS get_effective_partition_settings(const BPM_BOUNDARY_PORT_MANAGER* bp_manager,
                                                                       int partition);
    /// "User-created" or "Auto-generated".
    static std::string get_partition_type_text(int partition_type);
    /// "N/A" for no level.
    static std::string get_preservation_level_text(e_IDU_PRESERVATION_LEVEL level);
    /// part × 100 / whole, below 100 while the part is below the whole; 0 for no whole.
    static double get_capped_percentage(int part, int whole);

    /// Run once, when the report is created.
    void cache_previous_locations();

private:
    using PLACEMENT_DATA = std::vector<ZTK_ZIC_RPT_PLACEMENT_DATUM>;
    using DIGEST_MAP = std::unordered_map<const CDB_ATOM_ITERM*, ZTL_MD5::DIGEST>;

    // Counting.
    std::unique_ptr<PLACEMENT_DATA> compute_placement_data(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    int count_tiles_locked_to_high_speed() const;
    void update_rapid_recompile_placement_preservation(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    void update_routing_after_routing(const ZTK_ZIC_RPT_PARTITION_MATRIX& preserved_matrix,
                                      const ZTK_ZIC_RPT_PARTITION_MATRIX& total_matrix);
    void build_routing_records(int num_partitions, const ZTK_ZIC_RPT_PARTITION_MATRIX& requested_matrix,
                               const ZTK_ZIC_RPT_PARTITION_MATRIX& total_matrix);
    CDB_CHIP_DB_ENTRY* get_chip_entry() const;
    CDB_ATOM_NETLIST* get_atom_netlist() const;

    // Routing of a rapid recompile.
    void update_rapid_recompile_routing_preservation(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    static void collect_route_digests(const CDB_ATOM_NETLIST* netlist, const RCF_INTERFACE_WRAPPER* rcf,
                                      DIGEST_MAP* db);

    // The tables, in the order of the flush.
    void collect_tessel_region_preservation_table(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    void collect_routing_preservation_table(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    void collect_placement_preservation_table(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    void collect_netlist_preservation_table();
    void collect_partition_settings_table(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    void collect_preservation_summary_table();

    CMP_FACADE* m_facade;
    ZTK_ZIC_RPT_SUMMARY m_summary_data;
    std::unique_ptr<PLACEMENT_DATA> m_placement_data;
    std::vector<ZTK_ZIC_RPT_ROUTING_DATUM> m_routing_data;
    std::unique_ptr<std::vector<ZTK_ZIC_RPT_TLR_DATUM>> m_tlr_data;
    std::unique_ptr<std::vector<ZTK_ZIC_RPT_NETLIST_DATUM>> m_netlist_data;
    /// The device location of each atom that was placed when the report was made, by its instance-name id, in the
    /// order of the netlist; the location of a name given twice is the last. The count of what stayed goes through
    /// the atoms in the same order, and mostly finds each one's entry just after the last one's, where a search of the
    /// table by name reads memory far from the last.
    struct PREVIOUS_LOCATION {
        std::uint32_t name_id;
        std::uint32_t location;
    };
    /// Null where the atom of the name was not placed; `next` is the entry after the one found last.
    const std::uint32_t* find_previous_location(std::uint32_t name_id, std::size_t& next) const;

    std::vector<PREVIOUS_LOCATION> m_previous_locations;
    GEN_FLAT_MAP<std::uint32_t, std::uint32_t> m_previous_location_entries; // by instance-name id, in one array
    bool m_is_rapid_recompile;
    bool m_routing_by_connection = false;
    bool m_routing_not_preserved = false;
};
