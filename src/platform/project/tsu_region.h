// Tessel placement regions, as the settings describe them.
#pragma once

#include "platform/base/geometry.h"
#include "platform/project/acf_stored_settings.h"
#include "platform/project/hdb_hpath.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TSU_REGION_MANAGER;
enum DEV_PART_ENUM : int;

inline constexpr int TSU_ROOT_ID = 0;
inline constexpr int TSU_INVALID_ID = -1;
inline constexpr const char* TSU_ROOT_NAME = "Root_Region";
/// No device is this many locations wide or high.
inline constexpr int TSU_MAX_EXTENT = 10000;

enum e_TSU_STORAGE_TYPE : int {
    TSU_STORAGE_TYPE_PROJECT = 1,  ///< the settings of the open project
    TSU_STORAGE_TYPE_COMPILED = 2, ///< the settings of the compile's action point
};

enum e_TSU_ORIGIN_FORMAT : int { TSU_ORIGIN_RELATIVE = 1, TSU_ORIGIN_ABSOLUTE = 2 };
enum e_TSU_POLYGON_TYPE : int { TSU_POLYGON_REGION = 0, TSU_POLYGON_FENCE = 2 };
enum e_TSU_FSDA_LEVEL : int { TSU_FSDA_UNSECURED = 1, TSU_FSDA_LEVEL_1 = 2, TSU_FSDA_LEVEL_2 = 4 };

enum e_TSU_FEATURE : int {
    TSU_FEATURE_PINS_IGNORE_REGIONS = 5,
    TSU_FEATURE_SECURED_REGIONS = 9,
    TSU_FEATURE_PARTIAL_RECONFIGURATION = 12,
};

/// Secured regions answer the set of their levels instead.
enum e_TSU_SUPPORT_LEVEL : int { TSU_UNSUPPORTED = 0, TSU_SUPPORTED = 1 };

/// What an edit changed, for whoever keeps data that follow the regions. The numbers are fixed: listeners act on them.
enum e_TSU_CHANGE_KIND : int {
    TSU_CHANGE_REGION_CREATED = 1,
    TSU_CHANGE_REGION_DELETED = 2,
    TSU_CHANGE_REGION_RENAMED = 3,
    TSU_CHANGE_ORIGIN = 4,
    TSU_CHANGE_SIZE = 5,
    TSU_CHANGE_STATE = 6, ///< floating or locked
    TSU_CHANGE_PARENT = 7,
    TSU_CHANGE_AUTO_SIZE = 8,
    TSU_CHANGE_ENABLED = 9,
    TSU_CHANGE_RESERVED = 12,
    TSU_CHANGE_SHAPE = 13,
    TSU_CHANGE_FLIPPED = 14,
    TSU_CHANGE_LAST_FIT = 17,
    TSU_CHANGE_NODE_LOCATION = 18,
    TSU_CHANGE_MEMBER_ADDED = 19,
    TSU_CHANGE_MEMBER_REMOVED = 20,
    TSU_CHANGE_MEMBER_FILTER = 22,
    TSU_CHANGE_MEMBER_PRIORITY = 23,
    TSU_CHANGE_RECONFIGURABLE = 27,
};

struct TSU_CHANGE {
    int region_id = TSU_INVALID_ID; ///< in the regions as they were before the edit, when deleted
    e_TSU_CHANGE_KIND kind = TSU_CHANGE_REGION_CREATED;
};

/// Edits of the regions are announced by these, once for each modification that changed something; the queued ones
/// are queued at the same time. An undo asks for a full refresh.
inline constexpr const char* TSU_NOTIFY_CHANGE_LIST_UPDATED = "TSU_NOTIFY_CHANGE_LIST_UPDATED";
inline constexpr const char* TSU_NOTIFY_REQUIRE_FULL_REFRESH = "TSU_NOTIFY_REQUIRE_FULL_REFRESH";
inline constexpr const char* NTFQ_MSG_TSU_CHANGE_LIST_UPDATED = "NTFQ_MSG_TSU_CHANGE_LIST_UPDATED";
inline constexpr const char* NTFQ_MSG_TSU_REQUIRE_FULL_REFRESH = "NTFQ_MSG_TSU_REQUIRE_FULL_REFRESH";

/// The kinds of atoms that a membership can leave out, one bit each.
enum e_TSU_RESOURCE_TYPE : std::uint32_t {
    TSU_RESOURCE_OTHER = 0,
    TSU_RESOURCE_COMBINATIONAL = 0x1,
    TSU_RESOURCE_REGISTER = 0x2,
    TSU_RESOURCE_PIN = 0x10,
    TSU_RESOURCE_MEMORY = 0x100,
    TSU_RESOURCE_DSP = 0x10000000,
};

struct TSU_RECT : GEN_RECT {
    using GEN_RECT::contains;
    bool contains(const GEN_RECT& other) const;
    /// Nothing when the two share no location.
    std::optional<TSU_RECT> intersect(const GEN_RECT& other) const;

    /// From "X3_Y4", which gives one location, or "X3_Y4_X6_Y9". A word such as "LAB_" may come first.
    static std::optional<TSU_RECT> parse(std::string_view text);
};

class TSU_POLYGON {
public:
    TSU_POLYGON() = default;
    explicit TSU_POLYGON(std::vector<TSU_RECT> rects) : m_rects(std::move(rects)) {}

    const std::vector<TSU_RECT>& get_rects() const { return m_rects; }
    TSU_RECT get_bounding_box() const;
    bool is_bounded(int x, int y) const;
    /// Whether every location of the box, corners included, lies in the polygon.
    bool is_bounded(int x1, int y1, int x2, int y2) const;
    bool overlaps(const TSU_POLYGON& other) const;
    /// Whether the two share an edge but no location.
    bool abuts(const TSU_POLYGON& other) const;
    /// The ring of locations round the polygon.
    TSU_POLYGON get_fence() const;

private:
    std::vector<TSU_RECT> m_rects;
};

struct TSU_NODE_MEMBER {
    int region_id = TSU_INVALID_ID;
    std::string target;
    int priority = -1;                 ///< of wildcard members only: later ones have higher priorities
    std::uint32_t resource_filter = 0; ///< the e_TSU_RESOURCE_TYPE bits that the membership leaves out

    const std::string& get_target() const { return target; }
    /// From "ALL" or a list such as "NO_MEMORY NO_DSP".
    static std::optional<std::uint32_t> parse_resource_filter_string(std::string_view text);
    /// The words of the filter, as parse_resource_filter_string() takes them; empty for no filter.
    static std::string get_resource_filter_string(std::uint32_t filter);
};

/// Where the last fit put one node of a region, as the settings keep it.
struct TSU_NODE_LOC {
    std::string node;
    std::string location; ///< "LUT_X3_Y4_N2"

    const std::string& get_loc_str() const { return location; }
};

/// Several properties of one region, changed in one step. Only those marked present are changed.
struct TSU_BULK_EDIT_COMMAND {
    bool has_auto_size = false;
    bool auto_size = false;
    bool has_floating = false;
    bool floating = false;
    bool has_width = false;
    int width = 0;
    bool has_height = false;
    int height = 0;
    bool has_origin = false;
    std::string origin; ///< "X3_Y4"
    bool has_reserved = false;
    bool reserved = false;
    bool has_enabled = false;
    bool enabled = true;
};

class TSU_UTIL {
public:
    static bool contains_wildcard_characters(std::string_view target) { return hdb_contains_wildcard(target); }
};

class TSU_REGION {
public:
    using MEMBER_MAP = std::map<std::string, TSU_NODE_MEMBER, std::less<>>;
    using NODE_LOC_MAP = std::map<std::string, TSU_NODE_LOC, std::less<>>;

    TSU_REGION(TSU_REGION_MANAGER* manager, int id, std::string name);

    int get_id() const { return m_id; }
    const std::string& get_name() const { return m_name; }
    /// TSU_INVALID_ID for the root.
    int get_parent_id() const { return m_parent_id; }
    const std::set<int>& get_child_id_set() const { return m_child_ids; }

    /// A region without an origin is floating, and one without a size is auto-size, unless its settings say so.
    bool is_floating() const { return m_floating; }
    bool is_auto_size() const { return m_auto_size; }
    bool is_reserved() const { return m_reserved; }
    bool is_soft() const { return m_soft; }
    /// A disabled region, and every region inside it, has no effect on the compile.
    bool get_enabled() const;

    // The geometry is that of the bounding box. A region without an origin starts at (-1, -1), and the root, which
    // stands for the whole device, has no rectangles.
    bool has_origin() const { return m_box.x >= 0; }
    bool is_rectangular() const { return m_polygon.get_rects().size() <= 1; }
    int get_x(e_TSU_ORIGIN_FORMAT format) const;
    int get_y(e_TSU_ORIGIN_FORMAT format) const;
    int get_x_extent() const { return m_box.width; }
    int get_y_extent() const { return m_box.height; }
    /// "X3_Y4"; empty without an origin.
    std::string get_origin_ui_str(e_TSU_ORIGIN_FORMAT format) const;
    /// Where the last fit put the region: its bounding box, at (-1, -1) and of no size when no fit has said.
    int get_last_fit_x() const { return m_last_fit.x; }
    int get_last_fit_y() const { return m_last_fit.y; }
    int get_last_fit_x_extent() const { return m_last_fit.width; }
    int get_last_fit_y_extent() const { return m_last_fit.height; }
    /// Only a secured region has a fence.
    const TSU_POLYGON* get_polygon(e_TSU_POLYGON_TYPE type) const;
    std::vector<int> get_overlapping_region_id_list() const;
    std::vector<int> get_abutting_region_id_list() const;

    /// By target, as the user wrote it.
    const MEMBER_MAP& get_node_member_map() const { return m_members; }
    MEMBER_MAP::const_iterator get_node_member_map_begin_iter() const { return m_members.begin(); }
    MEMBER_MAP::const_iterator get_node_member_map_end_iter() const { return m_members.end(); }
    const TSU_NODE_MEMBER* get_node_member(std::string_view target) const;

    /// By node name.
    const NODE_LOC_MAP& get_node_loc_map() const { return m_node_locations; }

    bool get_is_pr_region() const { return m_reconfigurable; }
    /// As the manager's edits: false outside a modification.
    bool set_is_pr_region(bool reconfigurable);
    /// The outermost reconfigurable region that is or encloses this one; TSU_INVALID_ID when there is none.
    int get_root_pr_region_id() const;
    e_TSU_FSDA_LEVEL get_fsda_level() const { return m_fsda_level; }
    bool get_is_fsda_routing_interface() const { return m_routing_interface; }
    /// By canonical path.
    const std::map<std::string, e_TSU_FSDA_LEVEL>& get_output_signal_fsda_levels() const { return m_signal_levels; }
    const std::set<std::string>& get_fsda_routing_members() const { return m_routing_members; }
    static std::string get_fsda_level_ui_str(e_TSU_FSDA_LEVEL level);

private:
    friend class TSU_REGION_LOADER;

    const TSU_REGION* get_parent() const;
    std::vector<int> find_regions(bool (TSU_POLYGON::*relation)(const TSU_POLYGON&) const) const;

    /// The region's edits go through its manager.
    TSU_REGION_MANAGER* m_manager;
    int m_id;
    std::string m_name;
    int m_parent_id = TSU_INVALID_ID;
    std::set<int> m_child_ids;
    bool m_floating = false;
    bool m_auto_size = false;
    bool m_reserved = false;
    bool m_soft = false;
    bool m_enabled = true;
    bool m_reconfigurable = false;
    bool m_routing_interface = false;
    e_TSU_FSDA_LEVEL m_fsda_level = TSU_FSDA_UNSECURED;
    TSU_RECT m_box = {{-1, -1, 0, 0}};
    TSU_RECT m_last_fit = {{-1, -1, 0, 0}};
    TSU_POLYGON m_polygon;
    TSU_POLYGON m_fence;
    MEMBER_MAP m_members;
    NODE_LOC_MAP m_node_locations;
    std::map<std::string, e_TSU_FSDA_LEVEL> m_signal_levels;
    std::set<std::string> m_routing_members;
};

class TSU_PROJECT_INFO {
public:
    DEV_FAMILY_ENUM get_family_enum() const { return m_family; }
    /// DEV_PART_GENERIC while the part is left to the compiler, DEV_PART_INVALID for an unknown one.
    DEV_PART_ENUM get_part_enum() const { return m_part; }
    int get_support_level_for_feature(e_TSU_FEATURE feature) const;

private:
    friend class TSU_REGION_MANAGER;

    DEV_FAMILY_ENUM m_family = {};
    DEV_PART_ENUM m_part = {};
};

/// Region 0, "Root_Region", always exists; the others follow in the order of the settings.
///
/// The regions of the project can be edited. Every edit changes the project's settings, which stay the one truth;
/// end_modify() writes the settings file. A modification has a name, and can be undone as long as it is the last:
/// undo() gives back the settings file of before, byte for byte. Ids follow the settings, so after an edit that
/// creates or deletes a region, look regions up again.
class TSU_REGION_MANAGER {
public:
    using REGION_MAP = std::map<int, std::unique_ptr<TSU_REGION>>;
    using CHANGE_ITERATOR = std::vector<TSU_CHANGE>::const_iterator;

    /// Null when the storage has no settings. The manager lives as long as the process and follows the settings;
    /// its regions stay where they are until an assignment of a region changes.
    static TSU_REGION_MANAGER* get_instance(e_TSU_STORAGE_TYPE storage);

    const TSU_PROJECT_INFO* get_project_info() const { return &m_project_info; }
    const REGION_MAP& get_region_map() const { return m_regions; }
    int get_number_of_regions() const { return static_cast<int>(m_regions.size()); }
    TSU_REGION* get_region_by_id(int id) const;
    TSU_REGION* get_region_by_name(std::string_view name) const;
    /// The membership with this very target, in whichever region; null when there is none.
    const TSU_NODE_MEMBER* get_node_member(std::string_view target) const;
    e_TSU_FSDA_LEVEL get_highest_fsda_level_used() const;

    // Edits, between begin_modify() and end_modify(), which may nest. Each answers null or false, changing nothing,
    // outside a modification and for what the regions cannot take.
    /// Starts the named modification, unless one is open. False for the compile's regions, and when the settings
    /// file cannot be written.
    bool begin_modify(const std::string& name);
    /// Ends the outermost modification by writing the settings file, if anything changed, and announcing the
    /// changes. False when the file could not be written, which the user is told. With `discard`, goes back to the
    /// settings of before instead.
    bool end_modify(bool discard = false);
    bool is_modifying() const { return m_modify_depth > 0; }
    /// Whether the last modification that changed something can be undone, and its name.
    bool can_undo(std::string* name) const;
    /// Writes the settings file of before the last modification. False when there is none, or it cannot be written.
    bool undo();
    /// Without origin and size, so floating and sized by the fitter. Null when the name is taken or empty.
    TSU_REGION* create_region(const std::string& name);
    /// Also its members and node locations; the regions inside it move to its parent. Not the root.
    bool delete_region(int id);
    bool rename_region(int id, const std::string& new_name);
    /// False when the region would enclose its parent, or a placed region would not lie inside a placed parent.
    bool set_region_parent(int id, int parent_id);
    /// Mirrors the region inside its parent, or inside the device for a child of the root: from left to right, or
    /// with `vertical` from bottom to top. False for a region without an origin or a size, or when the device is not
    /// known.
    bool flip_region_horizontal(int id, bool vertical);
    /// False, changing nothing, when a region does not exist or a value is not one the region can take.
    bool bulk_edit(const std::map<int, TSU_BULK_EDIT_COMMAND>& edits);
    /// Adds the member to its region, or changes it. A target belongs to one region: a membership elsewhere moves
    /// here. With `priority_given`, a wildcard member keeps its priority in the settings, otherwise it goes after the
    /// others.
    bool add_node_member(const TSU_NODE_MEMBER& member, bool priority_given);
    bool delete_node_member(int region_id, const std::string& target);
    /// An empty location takes the node's location away.
    bool set_node_location(int region_id, const std::string& node, const std::string& location);
    /// Records where a fit put the region.
    bool set_last_fit(int region_id, const TSU_RECT& box);
    /// The changes of the last modification, in the order in which they were made.
    CHANGE_ITERATOR get_change_list_begin_iter() const { return m_changes.begin(); }
    CHANGE_ITERATOR get_change_list_end_iter() const { return m_changes.end(); }

private:
    friend class TSU_REGION;
    friend class TSU_REGION_LOADER;
    struct SNAPSHOT {
        std::string name;
        std::string settings_text; // of the file before the modification
    };

    void reload();
    void note_change(int id, e_TSU_CHANGE_KIND kind);
    static void delete_member_lines(ACF_SETTINGS& settings, const std::string& region, const std::string& target);

    TSU_PROJECT_INFO m_project_info;
    ACF_SETTINGS_WATCH m_watch{ACF_CATEGORY_REGIONS};
    REGION_MAP m_regions;
    e_TSU_STORAGE_TYPE m_storage = TSU_STORAGE_TYPE_PROJECT;
    int m_modify_depth = 0;
    std::optional<SNAPSHOT> m_open_snapshot;
    std::vector<SNAPSHOT> m_undo_stack;
    std::vector<TSU_CHANGE> m_changes;
};

/// Says which enabled region a name is a member of. A membership of the name itself, or of its bus, beats one of an
/// enclosing instance, and a nearer instance beats a farther one; on one level a spelt-out target beats a wildcard,
/// and wildcards go by priority. A synthesized name without a membership of its own follows its source.
class TSU_MEMBER_RESOLUTION {
public:
    struct MATCH {
        const TSU_NODE_MEMBER* member;
        const HDB_INSTANCE_NAME* matched_name; ///< the name asked for, or the instance that brought it in
    };

    /// A query of the nodes of a compiled design. Paths run from `from` to `to`; with `from` empty, the nodes are
    /// those whose names match `to`.
    struct MEMBER_DATA {
        std::string from;
        std::string to;
        std::string through;
        std::string except; ///< a node to leave out
        bool include_from = true;
        bool include_to = true;
    };

    explicit TSU_MEMBER_RESOLUTION(const TSU_REGION_MANAGER& manager);
    /// Over the last compile of the revision: its fit, or without one its synthesis.
    explicit TSU_MEMBER_RESOLUTION(std::string revision_name);

    std::optional<MATCH> resolve_to_member_of(const HDB_INSTANCE_NAME* name,
                                              e_TSU_RESOURCE_TYPE resource = TSU_RESOURCE_OTHER) const;
    /// The names of the atoms and signals that `to` matches, in name order. False when the revision has not been
    /// compiled, or for paths between two nodes, which need a timing netlist.
    bool query_nodes(const MEMBER_DATA& data, std::vector<std::string>* nodes) const;

private:
    const TSU_NODE_MEMBER* find_member(const HDB_INSTANCE_NAME* name, e_TSU_RESOURCE_TYPE resource) const;

    std::map<std::string, const TSU_NODE_MEMBER*, std::less<>> m_by_canonical_path;
    std::vector<std::pair<HDB_HPATH_PATTERN, const TSU_NODE_MEMBER*>> m_wildcards; // highest priority first
    std::string m_revision_name;
};
