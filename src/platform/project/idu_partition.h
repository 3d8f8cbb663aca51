// Design partitions, as the settings describe them.
#pragma once

#include "platform/project/acf_stored_settings.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class IDU_PARTITION_MANAGER;

inline constexpr int IDU_ROOT_ID = 0;
inline constexpr int IDU_INVALID_ID = -1;
inline constexpr const char* IDU_ROOT_NAME = "Top";

enum e_IDU_STORAGE_TYPE : int {
    IDU_STORAGE_TYPE_PROJECT = 0,  ///< the settings of the open project
    IDU_STORAGE_TYPE_COMPILED = 1, ///< the settings of the compile's action point
    IDU_STORAGE_TYPE_INVALID = 2,
};

enum e_IDU_NETLIST_TYPE : int {
    IDU_NETLIST_TYPE_INVALID = 0,
    IDU_NETLIST_TYPE_UNSPECIFIED = 1,
    IDU_NETLIST_TYPE_SOURCE = 2,
    IDU_NETLIST_TYPE_POST_SYNTHESIS = 4,
    IDU_NETLIST_TYPE_POST_FIT = 8,
    IDU_NETLIST_TYPE_EMPTY = 32,
};

enum e_IDU_PRESERVATION_LEVEL : int {
    IDU_PRESERVE_INVALID = 0,
    IDU_PRESERVE_NETLIST = 1,
    IDU_PRESERVE_PLACEMENT = 2,
    IDU_PRESERVE_ROUTING = 4,
};

enum e_IDU_PARTITION_TYPE : int {
    IDU_PARTITION_TYPE_STANDARD = 1,
    IDU_PARTITION_TYPE_ANALYSER = 4,
    IDU_PARTITION_TYPE_HARD_BLOCK = 64,
};

enum e_IDU_FEATURE : int {
    IDU_FEATURE_ROUTING_PRESERVATION = 7,
    IDU_FEATURE_TILE_PRESERVATION = 8,
    IDU_FEATURE_INCREMENTAL_REUSE = 9,
    IDU_FEATURE_PARTITION_EXPORT = 10,
    IDU_FEATURE_ERROR_DETECTION_REGIONS = 12,
};

enum e_IDU_SUPPORT_LEVEL : int { IDU_UNSUPPORTED = 0, IDU_SUPPORTED = 1 };
enum e_IDU_COMPILATION_MODE : int {
    IDU_COMPILATION_MODE_OFF = 0,
    IDU_COMPILATION_MODE_SYNTHESIS_ONLY = 1,
    IDU_COMPILATION_MODE_FULL = 2
};
enum e_IDU_REUSE_MODE : int { IDU_REUSE_MODE_OFF = 0, IDU_REUSE_MODE_ON = 1 };

/// The project-wide settings of incremental compilation.
class IDU_PROJECT_INFO {
public:
    /// False when the storage has no settings: no project or no action point is open.
    bool load_data(e_IDU_STORAGE_TYPE storage);

    const std::string& get_revision_name() const { return m_revision_name; }
    DEV_FAMILY_ENUM get_family_enum() const { return m_family; }
    /// Full when the project asks for it, or says nothing and defines a partition.
    e_IDU_COMPILATION_MODE get_effective_incremental_compilation_mode() const { return m_compilation_mode; }
    /// On when the project asks for it or for rapid recompile, compiles incrementally, and the family supports it.
    e_IDU_REUSE_MODE get_effective_incremental_reuse_mode() const;
    /// Whether each partition's databases are kept in files of its own, as an incremental compile keeps them.
    bool get_use_pdb() const { return m_compilation_mode != IDU_COMPILATION_MODE_OFF; }
    e_IDU_SUPPORT_LEVEL get_support_level_for_feature(e_IDU_FEATURE feature) const;
    static e_IDU_SUPPORT_LEVEL get_support_level_for_feature(e_IDU_FEATURE feature, DEV_FAMILY_ENUM family);
    /// Asks the compile's settings.
    static bool is_fitter_rapid_recompile_enabled();

private:
    friend class IDU_PARTITION_MANAGER;

    void load(const ACF_STORED_SETTINGS& settings, bool has_partitions);

    std::string m_revision_name;
    DEV_FAMILY_ENUM m_family = {};
    e_IDU_COMPILATION_MODE m_compilation_mode = IDU_COMPILATION_MODE_OFF;
    bool m_reuse_requested = false;
    bool m_rapid_recompile_requested = false;
};

class IDU_PARTITION {
public:
    IDU_PARTITION(const IDU_PARTITION_MANAGER* manager, int id, std::string name);

    const IDU_PARTITION_MANAGER* get_manager() const { return m_manager; }
    int get_id() const { return m_id; }
    const std::string& get_name() const { return m_name; }
    /// IDU_INVALID_ID for the root.
    int get_parent_id() const { return m_parent_id; }
    const std::set<int>& get_child_id_set() const { return m_child_ids; }

    /// The instances that make up the partition, as the user wrote them; "|" for the root.
    const std::vector<std::string>& get_short_hpaths() const { return m_short_hpaths; }
    const std::string& get_short_hpath() const { return m_short_hpaths.front(); }
    std::string get_short_hpath_without_entity() const;
    bool is_multi_hierarchy() const { return m_short_hpaths.size() > 1; }
    /// The base name of the partition's database files: with their directory and revision, or bare.
    std::string get_file_path(bool full) const;

    e_IDU_PARTITION_TYPE get_partition_type() const { return IDU_PARTITION_TYPE_STANDARD; }
    e_IDU_NETLIST_TYPE get_netlist_type() const;
    /// The requested type, with source in place of an unspecified one.
    e_IDU_NETLIST_TYPE get_effective_netlist_type() const;
    e_IDU_PRESERVATION_LEVEL get_preservation_level() const;
    bool get_preserve_tiles() const { return is_on(ACF_PARTITION_PRESERVE_TILES); }
    bool get_strict_mode() const { return is_on(ACF_PARTITION_IGNORE_SOURCE_CHANGES); }
    bool get_is_imported() const { return !get_setting(ACF_PARTITION_IMPORT_FILE).empty(); }
    bool get_pr_allow_multiple_personas() const { return is_on(ACF_PARTITION_ALLOW_MULTIPLE_PERSONAS); }
    std::string get_pr_input_persona() const { return get_setting(ACF_PARTITION_INPUT_PERSONA); }
    /// 0 for a partition in which errors are not critical, which is the default.
    int get_asd_region_id() const;
    /// The value of any assignment of the partition's section; empty when there is none.
    std::string get_setting(ACF_VARIABLE_TYPE_ENUM variable) const;

    static bool get_supports_preservation_level(e_IDU_NETLIST_TYPE type) { return type == IDU_NETLIST_TYPE_POST_FIT; }
    static std::string get_netlist_type_ui_str(e_IDU_NETLIST_TYPE type);
    static std::string get_preservation_level_ui_str(e_IDU_PRESERVATION_LEVEL level);
    /// From the word in the settings file; the invalid value for any other text.
    static e_IDU_NETLIST_TYPE get_netlist_type_enum(std::string_view text);
    static e_IDU_PRESERVATION_LEVEL get_preservation_level_enum(std::string_view text);

private:
    friend class IDU_PARTITION_MANAGER;

    bool is_on(ACF_VARIABLE_TYPE_ENUM variable) const;

    const IDU_PARTITION_MANAGER* m_manager;
    int m_id;
    std::string m_name;
    int m_parent_id = IDU_INVALID_ID;
    std::set<int> m_child_ids;
    std::vector<std::string> m_short_hpaths;
    std::map<ACF_VARIABLE_TYPE_ENUM, std::string> m_settings;
};

/// Partition 0, "Top", always exists; the others follow in the order of the settings.
class IDU_PARTITION_MANAGER {
public:
    using PARTITION_MAP = std::map<int, std::unique_ptr<IDU_PARTITION>>;

    /// Null when the storage has no settings. The manager lives as long as the process and follows the settings;
    /// its partitions stay where they are until an assignment of a partition changes.
    static IDU_PARTITION_MANAGER* get_instance(e_IDU_STORAGE_TYPE storage);

    const IDU_PROJECT_INFO* get_project_info() const { return &m_project_info; }
    const PARTITION_MAP& get_partition_map() const { return m_partitions; }
    int get_num_partitions() const { return static_cast<int>(m_partitions.size()); }
    IDU_PARTITION* get_partition_by_id(int id) const;
    IDU_PARTITION* get_partition_by_name(std::string_view name) const;
    /// The partition that has this very instance as one of its hierarchies, or null.
    IDU_PARTITION* get_partition_by_short_hpath(std::string_view path) const;

private:
    void load(const std::vector<ACF_ASSIGNMENT>& assignments);
    void add_instance(const std::string& partition_name, const std::string& path);
    void link_parents();

    IDU_PROJECT_INFO m_project_info;
    ACF_SETTINGS_WATCH m_watch{ACF_CATEGORY_PARTITIONS};
    PARTITION_MAP m_partitions;
    std::map<std::string, int, std::less<>> m_id_by_canonical_path;
};
