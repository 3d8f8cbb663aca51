/*
 * Reads and edits the design's partitions, which are kept as assignments in the project's settings
 * or in the running compile. get_instance holds one manager for each storage and rebuilds its
 * partitions when the assignments have changed; the partitions' getters then turn the stored texts
 * into codes and fill in defaults. A change goes the other way: a setter, or an edit through the
 * manager, writes assignments and reloads, so that the partitions follow from them. Edits stand
 * between begin_modify and end_modify, which for the project writes the settings or puts the old
 * text back.
 */
#include "platform/project/idu_partition.h"

#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/notify.h"
#include "platform/base/text.h"
#include "platform/device/dev_family_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/acf_project_edit.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_hpath.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_section.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// Pairs a code with the word that the settings use for it, so that one table serves reading and
// writing. A code left out of its table, as IDU_NETLIST_TYPE_UNSPECIFIED is, cannot be written.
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

constexpr CODE_ROW<e_IDU_PARTITION_TYPE> k_partition_types[] = {
    {IDU_PARTITION_TYPE_STANDARD, ACF_VALUE_STANDARD},
    {IDU_PARTITION_TYPE_ANALYSER, ACF_VALUE_SIGNAL_ANALYSER},
    {IDU_PARTITION_TYPE_HARD_BLOCK, ACF_VALUE_HARD_BLOCK},
};

constexpr CODE_ROW<e_IDU_IMPORT_CONFLICT_RESOLUTION> k_conflict_resolutions[] = {
    {IDU_IMPORT_CONFLICT_UPDATE, ACF_VALUE_UPDATE},
    {IDU_IMPORT_CONFLICT_REPLACE, ACF_VALUE_REPLACE},
    {IDU_IMPORT_CONFLICT_SKIP, ACF_VALUE_SKIP},
};

/// The database files of a partition end in these.
constexpr std::string_view k_netlist_extension = ".cdb";
constexpr const char* k_database_extensions[] = {".hdb", ".cdb", ".bpm", ".rcf", ".dfp", ".amm"};

// Text that matches no row gives CODE(), the enum's value for zero, and raises no error; it is for
// the caller to test for it.
template <typename CODE, size_t SIZE>
CODE code_of(const CODE_ROW<CODE> (&rows)[SIZE], std::string_view text)
{
    const auto row = std::ranges::find(rows, acf_string_to_enum_type(text), &CODE_ROW<CODE>::value);
    return row == std::end(rows) ? CODE() : row->code;
}

// Null for a code without a row. The setters rely on this to refuse such a code before any
// assignment is made.
template <typename CODE, size_t SIZE>
const char* word_of(const CODE_ROW<CODE> (&rows)[SIZE], CODE code)
{
    const auto row = std::ranges::find(rows, code, &CODE_ROW<CODE>::code);
    return row == std::end(rows) ? nullptr : acf_enum_type_to_string(row->value);
}

// Unlike word_of, this answers a code without a row with a text, so the result can be shown
// without a test.
template <typename CODE, size_t SIZE>
std::string text_of(const CODE_ROW<CODE> (&rows)[SIZE], CODE code)
{
    const auto row = std::ranges::find(rows, code, &CODE_ROW<CODE>::code);
    return row == std::end(rows) ? "Unspecified" : acf_enum_type_to_user_string(row->value);
}

// The optional is empty when the storage has no settings to read, and get_instance then answers
// null. Any other storage value fails the assertion.
std::optional<ACF_STORED_SETTINGS> settings_of(e_IDU_STORAGE_TYPE storage)
{
    INTERNAL_ASSERT(storage == IDU_STORAGE_TYPE_PROJECT || storage == IDU_STORAGE_TYPE_COMPILED);
    return storage == IDU_STORAGE_TYPE_PROJECT ? ACF_STORED_SETTINGS::of_project() : ACF_STORED_SETTINGS::of_compile();
}

const char* on_off(bool value)
{
    return value ? "ON" : "OFF";
}

/// The instances of a partition's contents, which blanks or commas separate.
std::vector<std::string> split_contents(const std::string& contents)
{
    std::vector<std::string> paths;
    // Each blank and each comma separates, so "|a, |b" has an empty token between its comma and
    // its space. Dropping it keeps an empty path out of the partition.
    for (const std::string& path : gen_split(contents, " \t,", GEN_EMPTY_TOKENS::DROP))
        paths.push_back(path);
    return paths;
}

// One event goes out through both notification interfaces, each with its own registered message.
void broadcast(const char* message, const char* queued_message)
{
    ntf_broadcast_notify(ntf_get_registered_message(message));
    ntfq_broadcast_notify(ntf_get_registered_message(queued_message));
}

} // namespace

bool IDU_PROJECT_INFO::load_data(e_IDU_STORAGE_TYPE storage)
{
    // Asking for the manager also brings it up to date, so the copy shows the settings as they are
    // now. Without a manager this object keeps what it held.
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(storage);
    if (manager)
        *this = *manager->get_project_info();
    return manager != nullptr;
}

void IDU_PROJECT_INFO::load(const ACF_STORED_SETTINGS& settings, bool has_partitions)
{
    // The fallback stands in for a value that is neither on nor off as well as for a missing one.
    const auto is_on = [&](ACF_VARIABLE_TYPE_ENUM variable, bool absent) {
        return acf_parse_on_off_value(settings.get_value(variable)).value_or(absent);
    };
    m_revision_name = settings.get_revision_name();
    m_family = settings.get_family();
    // Without a setting, the mode is full as soon as there is a partition besides the root, and
    // off otherwise. An explicit ON or OFF wins over that count.
    m_compilation_mode =
        is_on(ACF_INCREMENTAL_COMPILATION, has_partitions) ? IDU_COMPILATION_MODE_FULL : IDU_COMPILATION_MODE_OFF;
    m_reuse_requested = is_on(ACF_INCREMENTAL_REUSE, false);
    m_rapid_recompile_requested = is_on(ACF_RAPID_RECOMPILE, false);
    m_export_location = settings.get_value(ACF_EXPORT_PARTITION_FILE);
    m_export_partition_name = settings.get_value(ACF_EXPORT_PARTITION_NAME);
    // The three export switches are on until set to OFF, while the two requests above are off
    // until set to ON.
    m_export_post_synthesis = is_on(ACF_EXPORT_POST_SYNTHESIS, true);
    m_export_post_fit = is_on(ACF_EXPORT_POST_FIT, true);
    m_export_routing = is_on(ACF_EXPORT_ROUTING, true);
}

e_IDU_REUSE_MODE IDU_PROJECT_INFO::get_effective_incremental_reuse_mode() const
{
    // A request alone is not enough: the mode must be full and the family must support reuse.
    // Either request then turns it on, so rapid recompile brings reuse with it.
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
    // Each known feature returns from its case, so the error below is reached only by a value
    // outside the list. A new feature needs a case here.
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
    // The compile's settings count here, not the project's. The effective mode alone would not do
    // as an answer, because a plain reuse request turns it on too.
    IDU_PROJECT_INFO info;
    return info.load_data(IDU_STORAGE_TYPE_COMPILED) && info.m_rapid_recompile_requested &&
           info.get_effective_incremental_reuse_mode() == IDU_REUSE_MODE_ON;
}

IDU_PARTITION::IDU_PARTITION(IDU_PARTITION_MANAGER* manager, int id, std::string name)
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
    // The percent sign is coded as well, which keeps different names apart: "a.b" becomes "a%2Eb",
    // while a partition really called "a%2Eb" becomes "a%252Eb". The character is unsigned because
    // std::isalnum is undefined for negative values, and so that a byte above 127 gives exactly
    // two digits.
    for (const unsigned char c : m_name)
        name += std::isalnum(c) || c == '_' || c == '-' ? std::string(1, c) : fmt::format("%{:02X}", c);
    if (!full)
        return name;
    // The directory is joined without a separator, so its string has to end in one. The revision's
    // name keeps the files of two revisions with equally named partitions apart.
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
    // Reads a missing choice as SOURCE, while get_netlist_type lets a caller see that none was
    // made.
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

e_IDU_PARTITION_TYPE IDU_PARTITION::get_partition_type() const
{
    const e_IDU_PARTITION_TYPE type = code_of(k_partition_types, get_setting(ACF_PARTITION_TYPE));
    // This is the value that code_of gives for text without a row, so a misspelt type reads as the
    // standard one.
    return type == e_IDU_PARTITION_TYPE() ? IDU_PARTITION_TYPE_STANDARD : type;
}

std::uint32_t IDU_PARTITION::get_color() const
{
    // strtoul gives 0 for text that does not start with a number, so a partition without a colour
    // and one of colour 0 read alike.
    return static_cast<std::uint32_t>(std::strtoul(get_setting(ACF_PARTITION_COLOR).c_str(), nullptr, 10));
}

namespace {

std::string full_path_of(const std::string& file, bool full)
{
    // An empty name must stay empty, since callers such as delete_netlists take it to mean that
    // there is no file; joined below, it would become the project directory itself.
    if (!full || file.empty() || file.starts_with('/'))
        return file;
    // Works on the text alone, without looking at the disk: "../ip/a.zxp" in the project directory
    // "/w/top" gives "/w/ip/a.zxp", whether or not that file exists.
    return (std::filesystem::path(gen_get_project_dir_path()) / file).lexically_normal().string();
}

} // namespace

std::string IDU_PROJECT_INFO::get_export_location(bool full) const
{
    return full_path_of(m_export_location, full);
}

std::string IDU_PARTITION::get_import_file(bool full) const
{
    return full_path_of(get_setting(ACF_PARTITION_IMPORT_FILE), full);
}

std::string IDU_PARTITION::get_last_imported_file(bool full) const
{
    return full_path_of(get_setting(ACF_PARTITION_LAST_IMPORTED_FILE), full);
}

std::string IDU_PARTITION::get_pr_input_persona(bool full) const
{
    return full_path_of(get_setting(ACF_PARTITION_INPUT_PERSONA), full);
}

void IDU_PARTITION::get_legal_pr_input_personas(std::vector<std::string>* personas) const
{
    *personas = m_personas;
}

bool IDU_PARTITION::get_import_new_assignments() const
{
    // New assignments are imported until this is set to OFF; the pin and promotion switches below
    // need an explicit ON.
    return is_on_unless_off(ACF_PARTITION_IMPORT_NEW_ASSIGNMENTS);
}

e_IDU_IMPORT_CONFLICT_RESOLUTION IDU_PARTITION::get_import_existing_assignments() const
{
    const auto resolution = code_of(k_conflict_resolutions, get_setting(ACF_PARTITION_IMPORT_EXISTING_ASSIGNMENTS));
    // Clashing assignments are replaced by default, whereas clashing regions, in the next method,
    // are updated by default.
    return resolution == IDU_IMPORT_CONFLICT_INVALID ? IDU_IMPORT_CONFLICT_REPLACE : resolution;
}

e_IDU_IMPORT_CONFLICT_RESOLUTION IDU_PARTITION::get_import_existing_tessel_regions() const
{
    const auto resolution = code_of(k_conflict_resolutions, get_setting(ACF_PARTITION_IMPORT_EXISTING_REGIONS));
    return resolution == IDU_IMPORT_CONFLICT_INVALID ? IDU_IMPORT_CONFLICT_UPDATE : resolution;
}

bool IDU_PARTITION::get_import_pin_assignments() const
{
    return is_on(ACF_PARTITION_IMPORT_PIN_ASSIGNMENTS);
}

bool IDU_PARTITION::get_import_promote_assignments() const
{
    return is_on(ACF_PARTITION_IMPORT_PROMOTE_ASSIGNMENTS);
}

bool IDU_PARTITION::get_cross_boundary_opts() const
{
    return is_on(ACF_CROSS_BOUNDARY_OPTIMIZATIONS);
}

bool IDU_PARTITION::get_cross_boundary_propagate_constants_on_inputs() const
{
    return is_on(ACF_PROPAGATE_CONSTANTS_ON_INPUTS);
}

bool IDU_PARTITION::get_cross_boundary_propagate_inversions_on_inputs() const
{
    return is_on(ACF_PROPAGATE_INVERSIONS_ON_INPUTS);
}

bool IDU_PARTITION::get_cross_boundary_remove_logic_on_unconnected_outputs() const
{
    return is_on(ACF_REMOVE_LOGIC_ON_UNCONNECTED_OUTPUTS);
}

bool IDU_PARTITION::get_cross_boundary_merge_equivalent_inputs() const
{
    return is_on(ACF_MERGE_EQUIVALENT_INPUTS);
}

bool IDU_PARTITION::get_cross_boundary_merge_equivalent_bidirs() const
{
    return is_on(ACF_MERGE_EQUIVALENT_BIDIRS);
}

bool IDU_PARTITION::get_cross_boundary_absorb_paths_from_outputs_to_inputs() const
{
    return is_on(ACF_ABSORB_PATHS_FROM_OUTPUTS_TO_INPUTS);
}

// The one way by which the setters reach the stored assignments. It answers false, with nothing
// changed, outside a begin_modify and end_modify pair, without open settings, or when the check of
// the assignment finds something to say. In the compile's storage the change goes to
// override_for_compile and is not noted in the list of changes.
bool IDU_PARTITION::set_setting(ACF_VARIABLE_TYPE_ENUM variable, const std::string& value, e_IDU_CHANGE_KIND kind)
{
    IDU_PARTITION_MANAGER& manager = *m_manager;
    const ACF_ASSIGNMENT assignment{.variable = variable, .value = value, .section = m_name};
    if (manager.m_storage == IDU_STORAGE_TYPE_COMPILED)
        return manager.is_modifying() && override_for_compile(assignment);
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    if (!manager.is_modifying() || !settings)
        return false;
    // An empty value means a return to the default: the assignment that this one would replace is
    // removed, and the getters use their fallback again.
    if (value.empty()) {
        settings->remove_if([&](const ACF_ASSIGNMENT& other) { return assignment.replaces(other); });
    } else {
        if (!assignment.check().empty())
            return false;
        settings->set(assignment);
    }
    manager.note_change(m_id, kind);
    // The reload rebuilds this very partition. load finds it by its unchanged name and assigns to
    // the object in place, so the caller's pointer still holds afterwards.
    manager.reload();
    return true;
}

bool IDU_PARTITION::override_for_compile(const ACF_ASSIGNMENT& assignment) const
{
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_main_cap_inst();
    // The compile's own assignments keep no removals: an override always gives a value.
    if (!cap_inst || assignment.value.empty() || !assignment.check().empty())
        return false;
    // The flag marks the assignment as made by a stage, which tells it from those that came from
    // the settings file.
    cap_inst->assign(assignment)->set_flag(HDB_ASSIGNMENT::FROM_COMPILER);
    // Called for its effect only: it lets the manager take in the new assignment, so that the
    // getters answer the override at once.
    m_manager->get_instance(IDU_STORAGE_TYPE_COMPILED);
    return true;
}

bool IDU_PARTITION::set_on_off(ACF_VARIABLE_TYPE_ENUM variable, bool value, e_IDU_CHANGE_KIND kind)
{
    return set_setting(variable, on_off(value), kind);
}

bool IDU_PARTITION::set_partition_type(e_IDU_PARTITION_TYPE type)
{
    const char* word = word_of(k_partition_types, type);
    return word && set_setting(ACF_PARTITION_TYPE, word);
}

bool IDU_PARTITION::set_netlist_type(e_IDU_NETLIST_TYPE type)
{
    const char* word = word_of(k_netlist_types, type);
    return word && set_setting(ACF_PARTITION_NETLIST, word);
}

bool IDU_PARTITION::set_preservation_level(e_IDU_PRESERVATION_LEVEL level)
{
    const char* word = word_of(k_preservation_levels, level);
    // The level is tested against the netlist type stored at this moment. A caller that changes
    // both has to set the netlist type first, or the level is judged by the old one.
    return word && get_supports_preservation_level(get_netlist_type()) && set_setting(ACF_PARTITION_PRESERVATION, word);
}

bool IDU_PARTITION::set_strict_mode(bool is_strict)
{
    return set_on_off(ACF_PARTITION_IGNORE_SOURCE_CHANGES, is_strict);
}

bool IDU_PARTITION::set_preserve_tiles(bool preserve)
{
    return set_on_off(ACF_PARTITION_PRESERVE_TILES, preserve);
}

bool IDU_PARTITION::set_pr_allow_multiple_personas(bool allow)
{
    return set_on_off(ACF_PARTITION_ALLOW_MULTIPLE_PERSONAS, allow);
}

bool IDU_PARTITION::set_color(std::uint32_t color)
{
    // Written in decimal, because get_color parses it in base 10.
    return set_setting(ACF_PARTITION_COLOR, std::to_string(color));
}

bool IDU_PARTITION::set_import_file(const std::string& file)
{
    // In the project, an empty name removes the setting. The import setters pass their own kind of
    // change, so that a reader of the list can tell them from other edits.
    return set_setting(ACF_PARTITION_IMPORT_FILE, file, IDU_CHANGE_IMPORT_SETTINGS);
}

bool IDU_PARTITION::set_last_imported_file(const std::string& file)
{
    return set_setting(ACF_PARTITION_LAST_IMPORTED_FILE, file, IDU_CHANGE_IMPORT_SETTINGS);
}

bool IDU_PARTITION::set_pr_input_persona(const std::string& persona)
{
    return set_setting(ACF_PARTITION_INPUT_PERSONA, persona);
}

bool IDU_PARTITION::set_import_new_assignments(bool create)
{
    return set_on_off(ACF_PARTITION_IMPORT_NEW_ASSIGNMENTS, create, IDU_CHANGE_IMPORT_SETTINGS);
}

bool IDU_PARTITION::set_import_existing_assignments(e_IDU_IMPORT_CONFLICT_RESOLUTION resolution)
{
    // An update is refused for assignments although the table has a word for it; the setter for
    // regions below accepts it.
    const char* word = resolution == IDU_IMPORT_CONFLICT_UPDATE ? nullptr : word_of(k_conflict_resolutions, resolution);
    return word && set_setting(ACF_PARTITION_IMPORT_EXISTING_ASSIGNMENTS, word, IDU_CHANGE_IMPORT_SETTINGS);
}

bool IDU_PARTITION::set_import_existing_tessel_regions(e_IDU_IMPORT_CONFLICT_RESOLUTION resolution)
{
    const char* word = word_of(k_conflict_resolutions, resolution);
    return word && set_setting(ACF_PARTITION_IMPORT_EXISTING_REGIONS, word, IDU_CHANGE_IMPORT_SETTINGS);
}

bool IDU_PARTITION::set_import_pin_assignments(bool include)
{
    return set_on_off(ACF_PARTITION_IMPORT_PIN_ASSIGNMENTS, include, IDU_CHANGE_IMPORT_SETTINGS);
}

bool IDU_PARTITION::set_import_promote_assignments(bool promote)
{
    return set_on_off(ACF_PARTITION_IMPORT_PROMOTE_ASSIGNMENTS, promote, IDU_CHANGE_IMPORT_SETTINGS);
}

bool IDU_PARTITION::set_cross_boundary_opts(bool enable)
{
    return set_on_off(ACF_CROSS_BOUNDARY_OPTIMIZATIONS, enable);
}

bool IDU_PARTITION::set_cross_boundary_propagate_constants_on_inputs(bool enable)
{
    return set_on_off(ACF_PROPAGATE_CONSTANTS_ON_INPUTS, enable);
}

bool IDU_PARTITION::set_cross_boundary_propagate_inversions_on_inputs(bool enable)
{
    return set_on_off(ACF_PROPAGATE_INVERSIONS_ON_INPUTS, enable);
}

bool IDU_PARTITION::set_cross_boundary_remove_logic_on_unconnected_outputs(bool enable)
{
    return set_on_off(ACF_REMOVE_LOGIC_ON_UNCONNECTED_OUTPUTS, enable);
}

bool IDU_PARTITION::set_cross_boundary_merge_equivalent_inputs(bool enable)
{
    return set_on_off(ACF_MERGE_EQUIVALENT_INPUTS, enable);
}

bool IDU_PARTITION::set_cross_boundary_merge_equivalent_bidirs(bool enable)
{
    return set_on_off(ACF_MERGE_EQUIVALENT_BIDIRS, enable);
}

bool IDU_PARTITION::set_cross_boundary_absorb_paths_from_outputs_to_inputs(bool enable)
{
    return set_on_off(ACF_ABSORB_PATHS_FROM_OUTPUTS_TO_INPUTS, enable);
}

std::string IDU_PARTITION::get_netlist_extension(e_IDU_NETLIST_TYPE)
{
    // The type makes no difference here; what tells the netlists of one partition apart is the
    // database type from get_netlist_db_type.
    return std::string(k_netlist_extension);
}

const char* IDU_PARTITION::get_netlist_db_type(e_IDU_NETLIST_TYPE type)
{
    switch (type) {
    case IDU_NETLIST_TYPE_POST_FIT: return DBM_TYPE_CMP;
    case IDU_NETLIST_TYPE_EMPTY: return DBM_TYPE_MAP_BB;
    // Takes in source and post-synthesis netlists, and the unspecified type too.
    default: return DBM_TYPE_MAP;
    }
}

bool IDU_PARTITION::delete_netlists(bool also_delete_imported_zxps, e_IDU_NETLIST_TYPE type) const
{
    // UNSPECIFIED selects both groups: four database types with six extensions each, so 24 file
    // names are tried. POST_FIT alone gives 12, and SOURCE or EMPTY gives none, which leaves at
    // most the archives to delete.
    std::vector<const char*> db_types;
    if (type == IDU_NETLIST_TYPE_UNSPECIFIED || type == IDU_NETLIST_TYPE_POST_SYNTHESIS)
        db_types.insert(db_types.end(), {DBM_TYPE_MAP, DBM_TYPE_MAP_BB});
    if (type == IDU_NETLIST_TYPE_UNSPECIFIED || type == IDU_NETLIST_TYPE_POST_FIT)
        db_types.insert(db_types.end(), {DBM_TYPE_CMP, DBM_TYPE_CMP_BB});
    std::vector<std::string> files;
    for (const char* db_type : db_types) {
        for (const char* extension : k_database_extensions)
            files.push_back(fmt::format("{}.{}{}", get_file_path(true), db_type, extension));
    }
    if (also_delete_imported_zxps) {
        // These are the archives named in the import settings, and they may lie anywhere on the
        // disk, not just in the database directory. The settings themselves stay and still name
        // them.
        for (const std::string& archive : {get_import_file(true), get_last_imported_file(true)})
            if (!archive.empty())
                files.push_back(archive);
    }
    bool deleted = false;
    // The compound assignment evaluates its right side each time, so the loop goes on after the
    // first success; a short-circuiting "or" with the flag on the left would stop deleting there.
    // True means that at least one file went, not that all did.
    for (const std::string& file : files)
        deleted |= FIO_FILE_SYSTEM::exists(file) && FIO_FILE_SYSTEM::remove(file);
    return deleted;
}

std::string IDU_PARTITION::get_setting(ACF_VARIABLE_TYPE_ENUM variable) const
{
    const auto found = m_settings.find(variable);
    // A missing setting and an empty one look the same to the getters.
    return found == m_settings.end() ? "" : found->second;
}

bool IDU_PARTITION::is_on(ACF_VARIABLE_TYPE_ENUM variable) const
{
    return acf_parse_on_off_value(get_setting(variable)).value_or(false);
}

bool IDU_PARTITION::is_on_unless_off(ACF_VARIABLE_TYPE_ENUM variable) const
{
    return acf_parse_on_off_value(get_setting(variable)).value_or(true);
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
    // One manager for each storage, which lives until the program ends; IDU_STORAGE_TYPE_INVALID
    // serves as the number of storages. Repeated calls therefore give the same pointer.
    static std::array<IDU_PARTITION_MANAGER, IDU_STORAGE_TYPE_INVALID> s_managers;
    const std::optional<ACF_STORED_SETTINGS> settings = settings_of(storage);
    if (!settings)
        return nullptr;
    IDU_PARTITION_MANAGER& manager = s_managers[storage];
    manager.m_storage = storage;
    // The partitions are rebuilt only when the watch reports a change, so frequent calls stay
    // cheap and ids stay put between edits.
    if (manager.m_watch.update(*settings))
        manager.load(manager.m_watch.get_assignments());
    // Has to follow the load, because the default compilation mode depends on the number of
    // partitions. The root is one of them, so only a count above 1 means that the design is
    // divided.
    manager.m_project_info.load(*settings, manager.get_num_partitions() > 1);
    return &manager;
}

void IDU_PARTITION_MANAGER::reload()
{
    // The result is not needed: the call refreshes the manager of this storage, which is this
    // object.
    get_instance(m_storage);
}

// A partition that keeps its name keeps its object, so that callers may hold it across an edit.
void IDU_PARTITION_MANAGER::load(const std::vector<ACF_ASSIGNMENT>& assignments)
{
    // The old objects are set aside by name, for take_partition to pick up again.
    for (auto& [id, partition] : m_partitions)
        m_recycled[partition->get_name()] = std::move(partition);
    m_partitions.clear();
    m_id_by_canonical_path.clear();
    // The root comes first, so its id does not depend on the assignments, and the path "|" belongs
    // to a partition even in a design without any others. link_parents needs that to come to an
    // end.
    add_instance(IDU_ROOT_NAME, "|");
    for (const ACF_ASSIGNMENT& assignment : assignments) {
        if (assignment.variable == ACF_PARTITION_INSTANCE && acf_parse_on_off_value(assignment.value).value_or(false))
            add_instance(assignment.section, assignment.target);
    }
    // A second pass, because a setting may stand before the instance that brings its partition
    // into being; in a single pass it would find no partition and be lost.
    for (const ACF_ASSIGNMENT& assignment : assignments) {
        IDU_PARTITION* partition = get_partition_by_name(assignment.section);
        // Settings of a section that has no instance switched on are passed over, and so are those
        // with a target, which are not options of the partition itself.
        if (!partition || !assignment.target.empty())
            continue;
        // Personas add up in the order of the assignments. Of the other variables the last value
        // holds.
        if (assignment.variable == ACF_PARTITION_PERSONA)
            partition->m_personas.push_back(assignment.value);
        else
            partition->m_settings[assignment.variable] = assignment.value;
    }
    // Destroys the partitions whose names are gone. Pointers to them end here, while those to
    // recycled ones live on.
    m_recycled.clear();
    link_parents();
}

void IDU_PARTITION_MANAGER::add_instance(const std::string& partition_name, const std::string& path)
{
    IDU_PARTITION* partition = get_partition_by_name(partition_name);
    // A new partition takes the next number, so ids run without gaps in the order of the first
    // instances: the root is 0, then come 1, 2 and so on. They can change at any load that adds or
    // drops a partition.
    const int id = partition ? partition->get_id() : get_num_partitions();
    // The first claim to an instance wins. When A holds "|x" and B then names only "|x", B's claim
    // is dropped before B is made, so B does not exist and the next partition gets the number it
    // would have had.
    if (!m_id_by_canonical_path.emplace(hdb_canonicalize_hpath(path), id).second)
        return;
    if (!partition)
        m_partitions[id] = take_partition(id, partition_name);
    // The path is kept as it was written, not in its canonical form; split_partition compares it
    // with the targets of the assignments.
    m_partitions[id]->m_short_hpaths.push_back(path);
}

std::unique_ptr<IDU_PARTITION> IDU_PARTITION_MANAGER::take_partition(int id, const std::string& name)
{
    const auto recycled = m_recycled.find(name);
    if (recycled == m_recycled.end())
        return std::make_unique<IDU_PARTITION>(this, id, name);
    // The object is taken over but its contents are not: the assignment in place of a fresh
    // partition clears the old settings, personas, paths and children, which load and link_parents
    // then fill in again. Erasing the entry keeps the emptied pointer from being found later.
    std::unique_ptr<IDU_PARTITION> partition = std::move(recycled->second);
    m_recycled.erase(recycled);
    *partition = IDU_PARTITION(this, id, name);
    return partition;
}

void IDU_PARTITION_MANAGER::note_change(int id, e_IDU_CHANGE_KIND kind)
{
    // Changes are only collected here; end_modify announces them together.
    m_changes.push_back({id, kind});
}

bool IDU_PARTITION_MANAGER::begin_modify()
{
    if (m_storage == IDU_STORAGE_TYPE_COMPILED) {
        // Without a compile there is nothing to override. No text is saved either, since these
        // changes are not taken back.
        if (!HDB_NAME_MGR::get_main_cap_inst())
            return false;
        ++m_modify_depth;
        return true;
    }
    if (m_storage != IDU_STORAGE_TYPE_PROJECT)
        return false;
    if (m_modify_depth == 0) {
        // Only the outermost call opens the settings and saves their text for a later discard;
        // calls within it just count. When opening fails the depth stays 0, and no end_modify is
        // due.
        if (!ACF_PROJECT_EDIT::begin(&m_text_before_modify))
            return false;
        m_changes.clear();
        // The settings may have changed since the manager last looked, so the edit starts from
        // partitions that match them.
        reload();
    }
    ++m_modify_depth;
    return true;
}

bool IDU_PARTITION_MANAGER::end_modify(bool discard)
{
    INTERNAL_ASSERT_TEXT(m_modify_depth > 0, "end_modify without begin_modify");
    // An inner call does no more than count down, whatever its discard says: the outermost one
    // decides for the whole edit.
    if (--m_modify_depth > 0)
        return true;
    // The compile's assignments are changed in place: there is no file to write, nor one to go back to.
    if (m_storage == IDU_STORAGE_TYPE_COMPILED)
        return !discard;
    // The change list goes first, as nothing remains to be announced. The reload then brings the
    // partitions back in line with the restored text, and those created during the edit are
    // destroyed.
    if (discard) {
        m_changes.clear();
        const bool restored = ACF_PROJECT_EDIT::restore(m_text_before_modify, false);
        reload();
        return restored;
    }
    const bool written = ACF_PROJECT_EDIT::commit();
    // One broadcast covers the whole edit, and there is none when nothing was noted. The list is
    // not cleared here, so it can still be read afterwards; the next outermost begin_modify
    // empties it.
    if (!m_changes.empty())
        broadcast(IDU_NOTIFY_CHANGE_LIST_UPDATED, NTFQ_MSG_IDU_CHANGE_LIST_UPDATED);
    return written;
}

namespace {

bool is_partition_assignment(const ACF_ASSIGNMENT& assignment, std::string_view name)
{
    return ACF_SETTINGS::is_in_section(assignment, ACF_SECTION_PARTITION, name);
}

/// The settings of a partition's own, without its instances.
std::vector<ACF_ASSIGNMENT> settings_of_partition(const ACF_SETTINGS& settings, std::string_view name)
{
    std::vector<ACF_ASSIGNMENT> own;
    for (const ACF_ASSIGNMENT& assignment : settings.get_assignments()) {
        if (is_partition_assignment(assignment, name) && assignment.variable != ACF_PARTITION_INSTANCE)
            own.push_back(assignment);
    }
    return own;
}

void add_partition(ACF_SETTINGS& settings, const std::string& name, const std::vector<std::string>& paths,
                   std::vector<ACF_ASSIGNMENT> own)
{
    // An instance is an assignment of ON whose target is the path and whose section is the
    // partition, the form in which load looks for it.
    for (const std::string& path : paths)
        settings.set({.variable = ACF_PARTITION_INSTANCE, .value = "ON", .target = path, .section = name});
    // The list is a copy of the caller's, so its sections can be rewritten here; split_partition
    // hands in the same settings for several new partitions.
    for (ACF_ASSIGNMENT& assignment : own) {
        assignment.section = name;
        settings.set(assignment);
    }
}

} // namespace

IDU_PARTITION* IDU_PARTITION_MANAGER::create_partition(const std::string& name, const std::string& contents)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const std::vector<std::string> paths = split_contents(contents);
    // A path is free when no partition holds exactly that instance and the check accepts it as a
    // target. An instance below another partition is free and becomes its child. The section "p"
    // only completes the assignment for the check and is not stored.
    const auto is_free = [this](const std::string& path) {
        const ACF_ASSIGNMENT instance{
            .variable = ACF_PARTITION_INSTANCE, .value = "ON", .target = path, .section = "p"};
        return !get_partition_by_short_hpath(path) && instance.check().empty();
    };
    // The conditions are all tested before the settings are touched, so a null answer leaves the
    // edit as it was.
    if (!is_editing_project() || !settings || name.empty() || get_partition_by_name(name) || paths.empty() ||
        !std::ranges::all_of(paths, is_free))
        return nullptr;
    add_partition(*settings, name, paths, {});
    // The partition and its id exist only after the reload, so the change is noted last. The
    // lookup finds it because its paths are not empty and were free.
    reload();
    IDU_PARTITION* partition = get_partition_by_name(name);
    note_change(partition->get_id(), IDU_CHANGE_CREATED);
    return partition;
}

bool IDU_PARTITION_MANAGER::delete_partition(int id)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const IDU_PARTITION* partition = get_partition_by_id(id);
    if (!is_editing_project() || !settings || !partition || id == IDU_ROOT_ID)
        return false;
    const std::string name = partition->get_name();
    settings->remove_if([&](const ACF_ASSIGNMENT& assignment) { return is_partition_assignment(assignment, name); });
    // Noted before the reload, which numbers the partitions anew: after deleting 1 of 1, 2 and 3,
    // the former 2 and 3 are 1 and 2. Callers that hold ids have to look them up again; pointers
    // to the remaining partitions still hold.
    note_change(id, IDU_CHANGE_DELETED);
    reload();
    return true;
}

bool IDU_PARTITION_MANAGER::rename_partition(int id, const std::string& new_name)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const IDU_PARTITION* partition = get_partition_by_id(id);
    // The renaming stands last because it changes the settings: it is tried only once the other
    // tests have passed.
    if (!is_editing_project() || !settings || !partition || id == IDU_ROOT_ID || new_name.empty() ||
        get_partition_by_name(new_name) ||
        !settings->rename_section(ACF_SECTION_PARTITION, partition->get_name(), new_name))
        return false;
    note_change(id, IDU_CHANGE_RENAMED);
    // load recycles objects by name, so the renamed partition is a new object and pointers to the
    // old one end here.
    reload();
    return true;
}

IDU_PARTITION* IDU_PARTITION_MANAGER::merge_partitions(const std::vector<int>& ids, const std::string& new_name)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    // A set smaller than the list shows that an id was given twice, which would otherwise enter
    // its paths twice.
    const std::set<int> distinct(ids.begin(), ids.end());
    const auto is_mergeable = [this](int id) { return id != IDU_ROOT_ID && get_partition_by_id(id); };
    if (!is_editing_project() || !settings || ids.size() < 2 || distinct.size() != ids.size() ||
        !std::ranges::all_of(ids, is_mergeable) || new_name.empty())
        return nullptr;
    // The new name may be that of a partition being merged, which disappears in the merge, but not
    // that of one that stays.
    const IDU_PARTITION* holder = get_partition_by_name(new_name);
    if (holder && !distinct.contains(holder->get_id()))
        return nullptr;

    std::vector<std::string> paths;
    std::vector<std::string> names;
    for (const int id : ids) {
        const IDU_PARTITION* partition = get_partition_by_id(id);
        paths.insert(paths.end(), partition->get_short_hpaths().begin(), partition->get_short_hpaths().end());
        names.push_back(partition->get_name());
    }
    // The first id decides: merging 3 and 1 in that order keeps the settings of 3 and drops those
    // of 1. They are copied now because the next step removes them.
    std::vector<ACF_ASSIGNMENT> own = settings_of_partition(*settings, names.front());
    // The old sections have to go before the merged one is added; when it reuses one of their
    // names, a later removal would take it away too.
    settings->remove_if([&](const ACF_ASSIGNMENT& assignment) {
        return std::ranges::any_of(names,
                                   [&](const std::string& name) { return is_partition_assignment(assignment, name); });
    });
    add_partition(*settings, new_name, paths, std::move(own));
    // The deletions are noted with the ids from before the reload, the creation below with the id
    // from after it.
    for (const int id : ids)
        note_change(id, IDU_CHANGE_DELETED);
    reload();
    IDU_PARTITION* merged = get_partition_by_name(new_name);
    note_change(merged->get_id(), IDU_CHANGE_CREATED);
    return merged;
}

bool IDU_PARTITION_MANAGER::split_partition(int id)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const IDU_PARTITION* partition = get_partition_by_id(id);
    if (!is_editing_project() || !settings || !partition || !partition->is_multi_hierarchy())
        return false;
    const std::string name = partition->get_name();
    const std::vector<std::string> paths = partition->get_short_hpaths();
    const std::vector<ACF_ASSIGNMENT> own = settings_of_partition(*settings, name);
    // The first instance stays with the old name, so the partition lives on with its settings; the
    // others lose their assignments here and get partitions of their own below.
    settings->remove_if([&](const ACF_ASSIGNMENT& assignment) {
        return is_partition_assignment(assignment, name) && assignment.variable == ACF_PARTITION_INSTANCE &&
               assignment.target != paths.front();
    });
    // The counter runs on over all the paths: "core" with three instances gives "core_1" and
    // "core_2", or "core_1" and "core_3" when a "core_2" already exists.
    int suffix = 0;
    std::vector<std::string> new_names;
    for (auto path = std::next(paths.begin()); path != paths.end(); ++path) {
        std::string new_name;
        do
            new_name = fmt::format("{}_{}", name, ++suffix);
        while (get_partition_by_name(new_name) || std::ranges::find(new_names, new_name) != new_names.end());
        add_partition(*settings, new_name, {*path}, own);
        new_names.push_back(new_name);
    }
    note_change(id, IDU_CHANGE_SETTINGS);
    reload();
    // The new partitions get their ids in the reload, so they can be noted only now.
    for (const std::string& new_name : new_names)
        note_change(get_partition_by_name(new_name)->get_id(), IDU_CHANGE_CREATED);
    return true;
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
        // Drops the last level until a partition holds what is left: from "a|b|c" it tries "a|b",
        // then "a", then "|". The root holds the last, so the loop ends. The first step already
        // leaves the instance itself, so a partition does not find itself there.
        while (!parent) {
            const size_t bar = path.rfind('|');
            path = bar == std::string::npos ? "|" : path.substr(0, bar);
            parent = get_partition_by_short_hpath(path);
        }
        // The link is kept on both sides by id, and ids hold only until the next load, which makes
        // the links again.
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
    // The path is brought into the same form as the keys that add_instance stored, so two
    // spellings with one canonical form find the same partition. The match is exact: an instance
    // inside a partition gives null.
    const auto found = m_id_by_canonical_path.find(hdb_canonicalize_hpath(path));
    return found == m_id_by_canonical_path.end() ? nullptr : get_partition_by_id(found->second);
}

bool hdb_is_zxp_instance(const HDB_INSTANCE_NAME* instance)
{
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    if (!instance || !manager)
        return false;
    // Only the instance at the top of an imported partition counts; one further down has no entry
    // of its own and gives false, unless it is itself an imported partition.
    const IDU_PARTITION* partition = manager->get_partition_by_short_hpath(instance->get_short_hpath());
    return partition && partition->get_is_imported();
}
