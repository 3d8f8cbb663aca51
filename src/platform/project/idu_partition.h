// Design partitions, as the settings describe them.
#pragma once

#include "platform/base/file_path.h"
#include "platform/project/acf_stored_settings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_INSTANCE_NAME;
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

/// What an import does with what the project has already.
enum e_IDU_IMPORT_CONFLICT_RESOLUTION : int {
    IDU_IMPORT_CONFLICT_INVALID = 0,
    IDU_IMPORT_CONFLICT_UPDATE = 1,  ///< of regions only: the project's keep what the import does not give
    IDU_IMPORT_CONFLICT_REPLACE = 2, ///< the import's win
    IDU_IMPORT_CONFLICT_SKIP = 3,    ///< the project's win
};

/// What the last edit changed, for whoever keeps data that follow the partitions.
enum e_IDU_CHANGE_KIND : int {
    IDU_CHANGE_SETTINGS = 0, ///< a setting of the partition
    IDU_CHANGE_CREATED = 1,
    IDU_CHANGE_DELETED = 2,
    IDU_CHANGE_RENAMED = 3,
    IDU_CHANGE_IMPORT_SETTINGS = 4,
};

struct IDU_CHANGE {
    int partition_id = IDU_INVALID_ID; ///< in the partitions as they were before the edit, when deleted
    e_IDU_CHANGE_KIND kind = IDU_CHANGE_SETTINGS;
};

/// The edits of the partitions and the regions are announced by these notifications, once for each edit, when its
/// modification ends; the queued ones are queued at the same time. An undo asks for a full refresh.
inline constexpr const char* IDU_NOTIFY_CHANGE_LIST_UPDATED = "IDU_NOTIFY_CHANGE_LIST_UPDATED";
inline constexpr const char* IDU_NOTIFY_REQUIRE_FULL_REFRESH = "IDU_NOTIFY_REQUIRE_FULL_REFRESH";
inline constexpr const char* NTFQ_MSG_IDU_CHANGE_LIST_UPDATED = "NTFQ_MSG_IDU_CHANGE_LIST_UPDATED";
inline constexpr const char* NTFQ_MSG_IDU_REQUIRE_FULL_REFRESH = "NTFQ_MSG_IDU_REQUIRE_FULL_REFRESH";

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

    // What a partition export takes when its caller does not say.
    /// The archive to write; with `full`, relative to the project's directory. Empty when the settings name none.
    std::string get_export_location(bool full) const;
    /// Empty for the root partition.
    const std::string& get_export_partition_name() const { return m_export_partition_name; }
    /// Both netlists are exported, with routing, unless the settings turn them off.
    bool get_export_post_synthesis() const { return m_export_post_synthesis; }
    bool get_export_post_fit() const { return m_export_post_fit; }
    bool get_export_routing() const { return m_export_routing; }

private:
    friend class IDU_PARTITION_MANAGER;

    void load(const ACF_STORED_SETTINGS& settings, bool has_partitions);

    std::string m_revision_name;
    DEV_FAMILY_ENUM m_family = {};
    e_IDU_COMPILATION_MODE m_compilation_mode = IDU_COMPILATION_MODE_OFF;
    bool m_reuse_requested = false;
    bool m_rapid_recompile_requested = false;
    std::string m_export_location;
    std::string m_export_partition_name;
    bool m_export_post_synthesis = true;
    bool m_export_post_fit = true;
    bool m_export_routing = true;
};

class IDU_PARTITION {
public:
    IDU_PARTITION(IDU_PARTITION_MANAGER* manager, int id, std::string name);

    const IDU_PARTITION_MANAGER* get_manager() const { return m_manager; }
    IDU_PARTITION_MANAGER* get_manager() { return m_manager; }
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

    e_IDU_PARTITION_TYPE get_partition_type() const;
    e_IDU_NETLIST_TYPE get_netlist_type() const;
    /// The requested type, with source in place of an unspecified one.
    e_IDU_NETLIST_TYPE get_effective_netlist_type() const;
    e_IDU_PRESERVATION_LEVEL get_preservation_level() const;
    bool get_preserve_tiles() const { return is_on(ACF_PARTITION_PRESERVE_TILES); }
    bool get_strict_mode() const { return is_on(ACF_PARTITION_IGNORE_SOURCE_CHANGES); }
    bool get_is_imported() const { return !get_setting(ACF_PARTITION_IMPORT_FILE).empty(); }
    bool get_pr_allow_multiple_personas() const { return is_on(ACF_PARTITION_ALLOW_MULTIPLE_PERSONAS); }
    /// 0 for a partition in which errors are not critical, which is the default.
    int get_asd_region_id() const;
    std::uint32_t get_color() const;
    /// The archive to import the partition from; with `full`, relative to the project's directory.
    std::string get_import_file(bool full = false) const;
    /// The archive of the last import that succeeded.
    std::string get_last_imported_file(bool full = false) const;
    std::string get_pr_input_persona(bool full = false) const;
    /// The persona files that may be given as its input persona, in the order of its settings.
    void get_legal_pr_input_personas(std::vector<std::string>* personas) const;
    bool get_import_new_assignments() const;
    e_IDU_IMPORT_CONFLICT_RESOLUTION get_import_existing_assignments() const;
    e_IDU_IMPORT_CONFLICT_RESOLUTION get_import_existing_tessel_regions() const;
    bool get_import_pin_assignments() const;
    bool get_import_promote_assignments() const;
    // The optimisations across its boundary. Each is on unless the settings turn it off.
    bool get_cross_boundary_opts() const;
    bool get_cross_boundary_propagate_constants_on_inputs() const;
    bool get_cross_boundary_propagate_inversions_on_inputs() const;
    bool get_cross_boundary_remove_logic_on_unconnected_outputs() const;
    bool get_cross_boundary_merge_equivalent_inputs() const;
    bool get_cross_boundary_merge_equivalent_bidirs() const;
    bool get_cross_boundary_absorb_paths_from_outputs_to_inputs() const;
    /// The value of any assignment of the partition's section; empty when there is none.
    std::string get_setting(ACF_VARIABLE_TYPE_ENUM variable) const;

    // Setters work between begin_modify() and end_modify() of the manager, and answer whether they took the value:
    // false outside a modification, for the compile's partitions, and for a value that the setting does not take.
    bool set_partition_type(e_IDU_PARTITION_TYPE type);
    bool set_netlist_type(e_IDU_NETLIST_TYPE type);
    /// Only a post-fit netlist is preserved at a level.
    bool set_preservation_level(e_IDU_PRESERVATION_LEVEL level);
    bool set_strict_mode(bool is_strict);
    bool set_preserve_tiles(bool preserve);
    bool set_pr_allow_multiple_personas(bool allow);
    bool set_color(std::uint32_t color);
    /// An empty file takes the setting away.
    bool set_import_file(const std::string& file);
    bool set_last_imported_file(const std::string& file);
    bool set_pr_input_persona(const std::string& persona);
    bool set_import_new_assignments(bool create);
    /// Replace or skip.
    bool set_import_existing_assignments(e_IDU_IMPORT_CONFLICT_RESOLUTION resolution);
    /// Update, replace or skip.
    bool set_import_existing_tessel_regions(e_IDU_IMPORT_CONFLICT_RESOLUTION resolution);
    bool set_import_pin_assignments(bool include);
    bool set_import_promote_assignments(bool promote);
    bool set_cross_boundary_opts(bool enable);
    bool set_cross_boundary_propagate_constants_on_inputs(bool enable);
    bool set_cross_boundary_propagate_inversions_on_inputs(bool enable);
    bool set_cross_boundary_remove_logic_on_unconnected_outputs(bool enable);
    bool set_cross_boundary_merge_equivalent_inputs(bool enable);
    bool set_cross_boundary_merge_equivalent_bidirs(bool enable);
    bool set_cross_boundary_absorb_paths_from_outputs_to_inputs(bool enable);

    // The partition's database files, "<get_file_path(true)>.<database type><extension>".
    /// The extension of the netlist file of a database of the type: ".cdb".
    static std::string get_netlist_extension(e_IDU_NETLIST_TYPE type);
    /// The database type that holds netlists of the kind: post-fit, the merged-later synthesis of type 32, or the
    /// synthesis of the others.
    static const char* get_netlist_db_type(e_IDU_NETLIST_TYPE type);
    /// Deletes the files of the post-synthesis (4) or post-fit (8) databases, or of all (1); with the flag, also the
    /// archives that were imported into the partition. False when there was nothing to delete.
    bool delete_netlists(bool also_delete_imported_zxps, e_IDU_NETLIST_TYPE type) const;

    static bool get_supports_preservation_level(e_IDU_NETLIST_TYPE type) { return type == IDU_NETLIST_TYPE_POST_FIT; }
    static std::string get_netlist_type_ui_str(e_IDU_NETLIST_TYPE type);
    static std::string get_preservation_level_ui_str(e_IDU_PRESERVATION_LEVEL level);
    /// From the word in the settings file; the invalid value for any other text.
    static e_IDU_NETLIST_TYPE get_netlist_type_enum(std::string_view text);
    static e_IDU_PRESERVATION_LEVEL get_preservation_level_enum(std::string_view text);

private:
    friend class IDU_PARTITION_MANAGER;

    bool is_on(ACF_VARIABLE_TYPE_ENUM variable) const;
    bool is_on_unless_off(ACF_VARIABLE_TYPE_ENUM variable) const;
    bool set_setting(ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
                     e_IDU_CHANGE_KIND kind = IDU_CHANGE_SETTINGS);
    bool set_on_off(ACF_VARIABLE_TYPE_ENUM variable, bool value, e_IDU_CHANGE_KIND kind = IDU_CHANGE_SETTINGS);
    /// Gives the compile's action point the assignment, as the compiler's own.
    bool override_for_compile(const ACF_ASSIGNMENT& assignment) const;

    /// The partition's edits go through its manager.
    IDU_PARTITION_MANAGER* m_manager;
    int m_id;
    std::string m_name;
    int m_parent_id = IDU_INVALID_ID;
    std::set<int> m_child_ids;
    std::vector<std::string> m_short_hpaths;
    std::map<ACF_VARIABLE_TYPE_ENUM, std::string> m_settings;
    std::vector<std::string> m_personas;
};

/// Partition 0, "Top", always exists; the others follow in the order of the settings.
///
/// The partitions of the project can be edited: every edit changes the project's settings, which stay the one truth,
/// and end_modify() writes the settings file. Ids follow the settings, so after an edit that creates or deletes a
/// partition, look partitions up again.
class IDU_PARTITION_MANAGER {
public:
    using PARTITION_MAP = std::map<int, std::unique_ptr<IDU_PARTITION>>;
    using CHANGE_ITERATOR = std::vector<IDU_CHANGE>::const_iterator;

    /// Null when the storage has no settings. The manager lives as long as the process and follows the settings;
    /// its partitions stay where they are until an assignment of a partition changes.
    static IDU_PARTITION_MANAGER* get_instance(e_IDU_STORAGE_TYPE storage);

    const IDU_PROJECT_INFO* get_project_info() const { return &m_project_info; }
    const PARTITION_MAP& get_partition_map() const { return m_partitions; }
    PARTITION_MAP::const_iterator get_partition_map_begin_iter() const { return m_partitions.begin(); }
    PARTITION_MAP::const_iterator get_partition_map_end_iter() const { return m_partitions.end(); }
    int get_num_partitions() const { return static_cast<int>(m_partitions.size()); }
    IDU_PARTITION* get_partition_by_id(int id) const;
    IDU_PARTITION* get_partition_by_name(std::string_view name) const;
    /// The partition that has this very instance as one of its hierarchies, or null.
    IDU_PARTITION* get_partition_by_short_hpath(std::string_view path) const;

    // Edits, between begin_modify() and end_modify(), which may nest. Each answers null or false, changing nothing,
    // outside a modification and for what the partitions cannot take.
    /// False when the settings file cannot be written. For the compile's partitions, only the partitions' setters
    /// work, for this compile alone: they change the assignments of the compile's action point.
    bool begin_modify();
    /// Ends the outermost modification by writing the settings file, if anything changed, and announcing the changes.
    /// False when the file could not be written, which the user is told; the settings keep the changes. With
    /// `discard`, goes back to the settings of the outermost begin_modify() instead and writes nothing.
    bool end_modify(bool discard = false);
    bool is_modifying() const { return m_modify_depth > 0; }
    /// A partition of a new name, with the instances of `contents`, separated by blanks or commas. Null when the name
    /// is taken or empty, an instance belongs to another partition, or there is none.
    IDU_PARTITION* create_partition(const std::string& name, const std::string& contents);
    /// The root cannot be deleted. Its children stay, in its parent.
    bool delete_partition(int id);
    bool rename_partition(int id, const std::string& new_name);
    /// One partition of the new name with all the instances and the settings of the first. Null for the root, a
    /// partition that does not exist or appears twice, a name that another partition has, or fewer than two.
    IDU_PARTITION* merge_partitions(const std::vector<int>& ids, const std::string& new_name);
    /// A partition of several instances becomes one for each of them: the first keeps the name, the others get
    /// "<name>_<n>" (n from 1) and its settings. False for a partition of one instance.
    bool split_partition(int id);
    /// The changes of the last modification, in the order in which they were made.
    CHANGE_ITERATOR get_change_list_begin_iter() const { return m_changes.begin(); }
    CHANGE_ITERATOR get_change_list_end_iter() const { return m_changes.end(); }

private:
    friend class IDU_PARTITION;

    void load(const std::vector<ACF_ASSIGNMENT>& assignments);
    /// Reads the project's settings again after an edit.
    void reload();
    void note_change(int id, e_IDU_CHANGE_KIND kind);
    bool is_editing_project() const { return m_storage == IDU_STORAGE_TYPE_PROJECT && is_modifying(); }
    void add_instance(const std::string& partition_name, const std::string& path);
    std::unique_ptr<IDU_PARTITION> take_partition(int id, const std::string& name);
    void link_parents();

    IDU_PROJECT_INFO m_project_info;
    ACF_SETTINGS_WATCH m_watch{ACF_CATEGORY_PARTITIONS};
    PARTITION_MAP m_partitions;
    std::map<std::string, int, std::less<>> m_id_by_canonical_path;
    std::map<std::string, std::unique_ptr<IDU_PARTITION>> m_recycled; // while loading
    e_IDU_STORAGE_TYPE m_storage = IDU_STORAGE_TYPE_INVALID;
    int m_modify_depth = 0;
    std::string m_text_before_modify; // of the settings file, for a discarded modification
    std::vector<IDU_CHANGE> m_changes;
};

/// Imports partitions from the archives that their settings name, into the compile's action point: the archive is
/// unpacked into the partition's databases, and the partition remembers it as its last imported file.
class IDU_PARTITION_IMPORT {
public:
    explicit IDU_PARTITION_IMPORT(HDB_CMP_ACTION_PT_INSTANCE* cap_inst) : m_cap_inst(cap_inst) {}

    /// False when a partition does not exist, has no archive to import, or its archive cannot be unpacked; the
    /// user is told which. The partitions before it stay imported.
    bool work(const std::vector<std::string>& partition_names);
    /// The types of the files that an exported partition's archive holds for each database type, in the order in
    /// which the archive lists them: every file that the export writes, and so every file that an import brings.
    static std::span<const FIO_EXTENSION_TYPE> get_zxp_content_file_extension_list();

private:
    bool import_partition(IDU_PARTITION& partition);

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst;
};

/// Whether the instance is a hierarchy of a partition that the compile takes from an exported partition's archive.
bool hdb_is_zxp_instance(const HDB_INSTANCE_NAME* instance);
