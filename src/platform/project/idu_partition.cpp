#include "platform/project/idu_partition.h"

#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/device/dev_family_manager.h"
#include "platform/project/hdb_hpath.h"

#include <algorithm>
#include <array>

namespace {

template <typename CODE>
struct CODE_ROW {
    CODE code;
    ACF_ENUM_VALUE_ENUM value;
};

constexpr CODE_ROW<e_IDU_NETLIST_TYPE> k_netlist_types[] = {
    {IDU_NETLIST_TYPE_SOURCE, ACF_VALUE_SOURCE},
    {IDU_NETLIST_TYPE_POST_SYNTHESIS, ACF_VALUE_POST_SYNTHESIS},
    {IDU_NETLIST_TYPE_POST_FIT, ACF_VALUE_POST_FIT},
    {IDU_NETLIST_TYPE_EMPTY, ACF_VALUE_EMPTY},
};

constexpr CODE_ROW<e_IDU_PRESERVATION_LEVEL> k_preservation_levels[] = {
    {IDU_PRESERVE_NETLIST, ACF_VALUE_NETLIST_ONLY},
    {IDU_PRESERVE_PLACEMENT, ACF_VALUE_PLACEMENT},
    {IDU_PRESERVE_ROUTING, ACF_VALUE_PLACEMENT_AND_ROUTING},
};

template <typename CODE, size_t SIZE>
CODE code_of(const CODE_ROW<CODE> (&rows)[SIZE], std::string_view text)
{
    const auto row = std::ranges::find(rows, acf_string_to_enum_type(text), &CODE_ROW<CODE>::value);
    return row == std::end(rows) ? CODE() : row->code;
}

template <typename CODE, size_t SIZE>
std::string text_of(const CODE_ROW<CODE> (&rows)[SIZE], CODE code)
{
    const auto row = std::ranges::find(rows, code, &CODE_ROW<CODE>::code);
    return row == std::end(rows) ? "Unspecified" : acf_enum_type_to_user_string(row->value);
}

std::optional<ACF_STORED_SETTINGS> settings_of(e_IDU_STORAGE_TYPE storage)
{
    INTERNAL_ASSERT(storage == IDU_STORAGE_TYPE_PROJECT || storage == IDU_STORAGE_TYPE_COMPILED);
    return storage == IDU_STORAGE_TYPE_PROJECT ? ACF_STORED_SETTINGS::of_project() : ACF_STORED_SETTINGS::of_compile();
}

} // namespace

bool IDU_PROJECT_INFO::load_data(e_IDU_STORAGE_TYPE storage)
{
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(storage);
    if (manager)
        *this = *manager->get_project_info();
    return manager != nullptr;
}

void IDU_PROJECT_INFO::load(const ACF_STORED_SETTINGS& settings, bool has_partitions)
{
    const auto is_on = [&](ACF_VARIABLE_TYPE_ENUM variable, bool absent) {
        return acf_parse_on_off_value(settings.get_value(variable)).value_or(absent);
    };
    m_revision_name = settings.get_revision_name();
    m_family = settings.get_family();
    m_compilation_mode =
        is_on(ACF_INCREMENTAL_COMPILATION, has_partitions) ? IDU_COMPILATION_MODE_FULL : IDU_COMPILATION_MODE_OFF;
    m_reuse_requested = is_on(ACF_INCREMENTAL_REUSE, false);
    m_rapid_recompile_requested = is_on(ACF_RAPID_RECOMPILE, false);
}

e_IDU_REUSE_MODE IDU_PROJECT_INFO::get_effective_incremental_reuse_mode() const
{
    const bool is_possible = m_compilation_mode == IDU_COMPILATION_MODE_FULL &&
                             get_support_level_for_feature(IDU_FEATURE_INCREMENTAL_REUSE) == IDU_SUPPORTED;
    return is_possible && (m_reuse_requested || m_rapid_recompile_requested) ? IDU_REUSE_MODE_ON : IDU_REUSE_MODE_OFF;
}

e_IDU_SUPPORT_LEVEL IDU_PROJECT_INFO::get_support_level_for_feature(e_IDU_FEATURE feature) const
{
    return get_support_level_for_feature(feature, m_family);
}

e_IDU_SUPPORT_LEVEL IDU_PROJECT_INFO::get_support_level_for_feature(e_IDU_FEATURE feature, DEV_FAMILY_ENUM family)
{
    const DEV_FAMILY_MANAGER families;
    const auto level = [](bool is_supported) { return is_supported ? IDU_SUPPORTED : IDU_UNSUPPORTED; };
    switch (feature) {
    case IDU_FEATURE_ROUTING_PRESERVATION:
        return level(families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS));
    case IDU_FEATURE_TILE_PRESERVATION: return level(families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_POWER_TILES));
    case IDU_FEATURE_ERROR_DETECTION_REGIONS:
        return level(families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_SENSITIVITY_DETECTION));
    case IDU_FEATURE_INCREMENTAL_REUSE:
    case IDU_FEATURE_PARTITION_EXPORT: return level(families.has_new_ddb_support(family));
    }
    INTERNAL_ERROR("Unknown partition feature");
}

bool IDU_PROJECT_INFO::is_fitter_rapid_recompile_enabled()
{
    IDU_PROJECT_INFO info;
    return info.load_data(IDU_STORAGE_TYPE_COMPILED) && info.m_rapid_recompile_requested &&
           info.get_effective_incremental_reuse_mode() == IDU_REUSE_MODE_ON;
}

IDU_PARTITION::IDU_PARTITION(const IDU_PARTITION_MANAGER* manager, int id, std::string name)
    : m_manager(manager), m_id(id), m_name(std::move(name))
{}

std::string IDU_PARTITION::get_short_hpath_without_entity() const
{
    return hdb_canonicalize_hpath(get_short_hpath());
}

std::string IDU_PARTITION::get_file_path(bool full) const
{
    // Whatever could lead out of the directory, or be taken for an extension or a pattern, is spelt as its code.
    std::string name;
    for (const unsigned char c : m_name)
        name += std::isalnum(c) || c == '_' || c == '-' ? std::string(1, c) : fmt::format("%{:02X}", c);
    if (!full)
        return name;
    return fmt::format("{}compiled_partitions/{}.{}", gen_get_incr_db_dir_path_string(),
                       m_manager->get_project_info()->get_revision_name(), name);
}

e_IDU_NETLIST_TYPE IDU_PARTITION::get_netlist_type() const
{
    const e_IDU_NETLIST_TYPE type = get_netlist_type_enum(get_setting(ACF_PARTITION_NETLIST));
    return type == IDU_NETLIST_TYPE_INVALID ? IDU_NETLIST_TYPE_UNSPECIFIED : type;
}

e_IDU_NETLIST_TYPE IDU_PARTITION::get_effective_netlist_type() const
{
    return get_netlist_type() == IDU_NETLIST_TYPE_UNSPECIFIED ? IDU_NETLIST_TYPE_SOURCE : get_netlist_type();
}

e_IDU_PRESERVATION_LEVEL IDU_PARTITION::get_preservation_level() const
{
    const e_IDU_PRESERVATION_LEVEL level = get_preservation_level_enum(get_setting(ACF_PARTITION_PRESERVATION));
    return level == IDU_PRESERVE_INVALID ? IDU_PRESERVE_PLACEMENT : level;
}

int IDU_PARTITION::get_asd_region_id() const
{
    return gen_atoi(get_setting(ACF_PARTITION_ERROR_DETECTION_REGION));
}

std::string IDU_PARTITION::get_setting(ACF_VARIABLE_TYPE_ENUM variable) const
{
    const auto found = m_settings.find(variable);
    return found == m_settings.end() ? "" : found->second;
}

bool IDU_PARTITION::is_on(ACF_VARIABLE_TYPE_ENUM variable) const
{
    return acf_parse_on_off_value(get_setting(variable)).value_or(false);
}

std::string IDU_PARTITION::get_netlist_type_ui_str(e_IDU_NETLIST_TYPE type)
{
    return text_of(k_netlist_types, type);
}

std::string IDU_PARTITION::get_preservation_level_ui_str(e_IDU_PRESERVATION_LEVEL level)
{
    return text_of(k_preservation_levels, level);
}

e_IDU_NETLIST_TYPE IDU_PARTITION::get_netlist_type_enum(std::string_view text)
{
    return code_of(k_netlist_types, text);
}

e_IDU_PRESERVATION_LEVEL IDU_PARTITION::get_preservation_level_enum(std::string_view text)
{
    return code_of(k_preservation_levels, text);
}

IDU_PARTITION_MANAGER* IDU_PARTITION_MANAGER::get_instance(e_IDU_STORAGE_TYPE storage)
{
    static std::array<IDU_PARTITION_MANAGER, IDU_STORAGE_TYPE_INVALID> s_managers;
    const std::optional<ACF_STORED_SETTINGS> settings = settings_of(storage);
    if (!settings)
        return nullptr;
    IDU_PARTITION_MANAGER& manager = s_managers[storage];
    if (manager.m_watch.update(*settings))
        manager.load(manager.m_watch.get_assignments());
    manager.m_project_info.load(*settings, manager.get_num_partitions() > 1);
    return &manager;
}

void IDU_PARTITION_MANAGER::load(const std::vector<ACF_ASSIGNMENT>& assignments)
{
    m_partitions.clear();
    m_id_by_canonical_path.clear();
    add_instance(IDU_ROOT_NAME, "|");
    for (const ACF_ASSIGNMENT& assignment : assignments) {
        if (assignment.variable == ACF_PARTITION_INSTANCE && acf_parse_on_off_value(assignment.value).value_or(false))
            add_instance(assignment.section, assignment.target);
    }
    for (const ACF_ASSIGNMENT& assignment : assignments) {
        IDU_PARTITION* partition = get_partition_by_name(assignment.section);
        if (partition && assignment.target.empty())
            partition->m_settings[assignment.variable] = assignment.value;
    }
    link_parents();
}

void IDU_PARTITION_MANAGER::add_instance(const std::string& partition_name, const std::string& path)
{
    IDU_PARTITION* partition = get_partition_by_name(partition_name);
    const int id = partition ? partition->get_id() : get_num_partitions();
    if (!m_id_by_canonical_path.emplace(hdb_canonicalize_hpath(path), id).second)
        return;
    if (!partition)
        m_partitions[id] = std::make_unique<IDU_PARTITION>(this, id, partition_name);
    m_partitions[id]->m_short_hpaths.push_back(path);
}

void IDU_PARTITION_MANAGER::link_parents()
{
    for (const auto& [id, partition] : m_partitions) {
        if (id == IDU_ROOT_ID)
            continue;
        // From its outermost instance, so that no two partitions can be each other's parent.
        std::string path = hdb_canonicalize_hpath(std::ranges::min(
            partition->m_short_hpaths, {}, [](const auto& own) { return hdb_split_hpath(own).size(); }));
        IDU_PARTITION* parent = nullptr;
        while (!parent) {
            const size_t bar = path.rfind('|');
            path = bar == std::string::npos ? "|" : path.substr(0, bar);
            parent = get_partition_by_short_hpath(path);
        }
        partition->m_parent_id = parent->m_id;
        parent->m_child_ids.insert(id);
    }
}

IDU_PARTITION* IDU_PARTITION_MANAGER::get_partition_by_id(int id) const
{
    const auto found = m_partitions.find(id);
    return found == m_partitions.end() ? nullptr : found->second.get();
}

IDU_PARTITION* IDU_PARTITION_MANAGER::get_partition_by_name(std::string_view name) const
{
    for (const auto& [id, partition] : m_partitions) {
        if (partition->get_name() == name)
            return partition.get();
    }
    return nullptr;
}

IDU_PARTITION* IDU_PARTITION_MANAGER::get_partition_by_short_hpath(std::string_view path) const
{
    const auto found = m_id_by_canonical_path.find(hdb_canonicalize_hpath(path));
    return found == m_id_by_canonical_path.end() ? nullptr : get_partition_by_id(found->second);
}
