#pragma once

#include <map>
#include <optional>
#include <string>

class BPM_BOUNDARY_PORT_MANAGER;

// What the option commands have recorded. It is never reset: an option holds for every later run of the process.
struct ZFIT_FRAMEWORK {
    static ZFIT_FRAMEWORK* instance();

    std::string m_part;
    std::string m_pack_register;
    bool m_read_settings_files = true;
    bool m_write_settings_files = true;
    bool m_resource_allocation = false;
    bool m_brackwen = false;
    bool m_eco = false;
    bool m_incremental_tapwell = false;
    // An option has selected a device or a special run.
    bool m_options_given = false;
    bool m_check_ios = false;
    // The check-I/O run found no database and made its own.
    bool m_check_ios_without_database = false;
    bool m_early_timing_estimate = false;
    bool m_io_smart_recompile = false;
    bool m_compute_slack = false;
    // The run ends after part selection.
    bool m_auto = false;
    bool m_pre_placement = false;
    bool m_eco_without_changes = false;
    // The back-annotation level of each named partition, for the next run alone.
    std::optional<std::map<std::string, std::string>> m_partition_preserves;
    // Of the current run; null unless it has design partitions.
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager = nullptr;
    bool m_write_post_operations_database = false;
    bool m_post_operations_only = false;

    bool is_brackwen_or_tapwell() const { return m_brackwen || m_incremental_tapwell; }
};
