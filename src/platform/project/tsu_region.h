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
};

class TSU_REGION {
public:
    using MEMBER_MAP = std::map<std::string, TSU_NODE_MEMBER, std::less<>>;

    TSU_REGION(const TSU_REGION_MANAGER* manager, int id, std::string name);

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
    /// Only a secured region has a fence.
    const TSU_POLYGON* get_polygon(e_TSU_POLYGON_TYPE type) const;
    std::vector<int> get_overlapping_region_id_list() const;
    std::vector<int> get_abutting_region_id_list() const;

    /// By target, as the user wrote it.
    const MEMBER_MAP& get_node_member_map() const { return m_members; }
    const TSU_NODE_MEMBER* get_node_member(std::string_view target) const;

    bool get_is_pr_region() const { return m_reconfigurable; }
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

    const TSU_REGION_MANAGER* m_manager;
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
    TSU_POLYGON m_polygon;
    TSU_POLYGON m_fence;
    MEMBER_MAP m_members;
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
class TSU_REGION_MANAGER {
public:
    using REGION_MAP = std::map<int, std::unique_ptr<TSU_REGION>>;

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

private:
    friend class TSU_REGION_LOADER;

    TSU_PROJECT_INFO m_project_info;
    ACF_SETTINGS_WATCH m_watch{ACF_CATEGORY_REGIONS};
    REGION_MAP m_regions;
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

    explicit TSU_MEMBER_RESOLUTION(const TSU_REGION_MANAGER& manager);

    std::optional<MATCH> resolve_to_member_of(const HDB_INSTANCE_NAME* name,
                                              e_TSU_RESOURCE_TYPE resource = TSU_RESOURCE_OTHER) const;

private:
    const TSU_NODE_MEMBER* find_member(const HDB_INSTANCE_NAME* name, e_TSU_RESOURCE_TYPE resource) const;

    std::map<std::string, const TSU_NODE_MEMBER*, std::less<>> m_by_canonical_path;
    std::vector<std::pair<HDB_HPATH_PATTERN, const TSU_NODE_MEMBER*>> m_wildcards; // highest priority first
};
