#include "platform/frame/zcu_utilities.h"

#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/project/pjc_project.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

HDB_CMP_ACTION_PT_INSTANCE& get_cap_instance(const CMP_FACADE* facade)
{
    INTERNAL_ASSERT(facade && facade->get_cap_instance());
    return *facade->get_cap_instance();
}

fs::path find_project_directory(const fs::path& path, const std::string& revision)
{
    std::error_code ignored;
    const fs::path parent = path.parent_path();
    const bool settings_are_beside = fs::exists(parent / (revision + ".zsf"), ignored);
    return fs::is_directory(path, ignored) && !settings_are_beside ? path : parent;
}

// The file that the run's settings come from.
std::string get_settings_file(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    const ZCU_FRAMEWORK* framework = ZCU_FRAMEWORK::get_zcu_instance();
    if (framework->is_read_zsf())
        return framework->get_read_zsf();
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    return project ? project->get_active_revision()->get_settings_path() : cap_inst->get_name() + ".zsf";
}

} // namespace

// Only the settings file's extension goes: the other dots, as in "v1.2", are part of the name.
std::string zcu_get_design_name(const std::string& path)
{
    const FIO_PATH file(path);
    return file.extension() == ".zsf" ? file.base() : file.filename();
}

bool zcu_open_project(const std::string& path, const std::string& revision, std::string* error)
{
    const fs::path previous_directory = FIO_FILE_SYSTEM::get_current_directory();
    fs::path project_path = (previous_directory / path).lexically_normal();
    if (!project_path.has_filename())
        project_path = project_path.parent_path();
    const std::string name = zcu_get_design_name(project_path.string());
    const std::string revision_name = revision.empty() ? name : revision;
    // The revision's name is the stem of every file that a tool writes.
    if (name.empty() || revision_name.find('/') != std::string::npos) {
        *error = fmt::format("\"{}\" is not a legal project or revision name", name.empty() ? path : revision_name);
        return false;
    }

    const fs::path directory = find_project_directory(project_path, revision_name);
    std::error_code failure;
    fs::current_path(directory, failure);
    if (failure)
        *error = fmt::format("Can't open project directory {}: {}", directory.string(), failure.message());
    else if (!cfg_load_settings())
        *error = fmt::format("Can't open project {} because of the errors in its {}", name, CFG_SETTINGS_FILE);
    else if (PJC_PROJECT::open(directory, name, revision_name, error)) {
        ZCU_FRAMEWORK::get_zcu_instance()->set_project(name);
        ZCU_FRAMEWORK::get_zcu_instance()->set_cap(revision_name);
        return true;
    }
    fs::current_path(previous_directory, failure);
    return false;
}

CDB_CHIP_DB_ENTRY* zcu_get_chip_entry(const CMP_FACADE* facade)
{
    return facade ? facade->get_chip_entry() : nullptr;
}

bool zcu_set_assignment(CMP_FACADE* facade, ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
                        ZCU_ASSIGNMENT_SCOPE scope)
{
    const ACF_ASSIGNMENT assignment{variable, value};
    if (const std::string problem = assignment.check(); !problem.empty()) {
        msg_post_error(problem);
        return false;
    }
    get_cap_instance(facade).assign(assignment);
    if (scope == ZCU_ASSIGNMENT_SCOPE::PROJECT)
        ZCU_FRAMEWORK::get_zcu_instance()->remember_assignment(assignment);
    return true;
}

bool zcu_read_acf_assignment(CMP_FACADE* facade, bool read, const std::string& part_name)
{
    if (read) {
        const std::optional<ACF_SETTINGS> settings = ZCU_FRAMEWORK::get_zcu_instance()->read_settings();
        if (!settings)
            return false;
        get_cap_instance(facade).set_settings(*settings);
    }
    return part_name.empty() || zcu_set_assignment(facade, ACF_DEVICE, part_name);
}

void zcu_process_ini_vars(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, ACF_VARIABLE_TYPE_ENUM variable)
{
    const HDB_OPTION* option = HDB_OPTION::get_option(cap_inst, variable);
    if (!option)
        return;
    for (const std::string& entry : gen_split(option->get_value_str(), ";")) {
        const std::size_t equals = entry.find('=');
        const std::string_view text = entry;
        if (equals != std::string::npos)
            cfg_set_value(gen_trim(text.substr(0, equals)), gen_trim(text.substr(equals + 1)));
        else if (!gen_trim(text).empty())
            msg_post_warning(fmt::format("Ignored \"{}\" in {}: it is not of the form name=value", gen_trim(text),
                                         option->get_name()));
    }
}

void zcu_process_ini_vars(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    zcu_process_ini_vars(cap_inst, ACF_DEVELOPER_SWITCHES);
    zcu_process_ini_vars(cap_inst, ACF_FITTER_DEVELOPER_SWITCHES);
}

bool zcu_check_family_support(const std::string& family_name)
{
    const DEV_FAMILY_MANAGER families;
    const DEV_FAMILY_ENUM family = dstr_get_dev_family_enum_by_string(family_name);
    if (family == DEV_FAMILY_INVALID)
        msg_post_error(fmt::format("Device family \"{}\" is unknown", family_name));
    else if (!families.has_new_ddb_support(family) || !families.family_is_installed(family))
        // A description of the family that could not be read is why, and the error names it.
        msg_post_error(fmt::format("No devices of family {} are installed{}", dstr_get_user_string(family),
                                   DEV_CATALOG::get().explain_unreadable_descriptions(dstr_get_user_string(family))));
    else
        return true;
    return false;
}

std::string zcu_get_assigned_family(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    const HDB_OPTION* option = HDB_OPTION::get_option(cap_inst, ACF_FAMILY);
    return option ? option->get_value_str() : "";
}

bool zcu_check_assigned_family(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    const std::string family_name = zcu_get_assigned_family(cap_inst);
    if (!family_name.empty())
        return zcu_check_family_support(family_name);
    msg_post_error(fmt::format("{}: the settings of revision {} name no device family ({})",
                               get_settings_file(cap_inst), cap_inst->get_name(),
                               acf_variable_type_to_string(ACF_FAMILY)));
    return false;
}

bool zcu_check_blackbox_resolved(const CMP_FACADE* facade)
{
    const CDB_CHIP_DB_ENTRY* chip_entry = zcu_get_chip_entry(facade);
    if (!chip_entry || !chip_entry->get_atom_netlist())
        return true;
    bool resolved = true;
    for (const CDB_ATOM_NODE* atom : chip_entry->get_atom_netlist()->nodes())
        if (atom->is_box()) {
            msg_post_error(fmt::format("Instance \"{}\" is a black box without contents", atom->get_string_hpath()));
            resolved = false;
        }
    return resolved;
}

namespace {

bool is_chosen_part(DEV_PART_ENUM part)
{
    return part > DEV_PART_INVALID && part < DEV_PART_GENERIC;
}

// Names the facade's part, or its family before a part is chosen.
bool fail_to_load(const CMP_FACADE& facade)
{
    const DEV_PART_ENUM part = facade.get_part();
    msg_post_error(fmt::format("Can't load the device data of {}", is_chosen_part(part)
                                                                       ? dstr_get_user_string(part)
                                                                       : dstr_get_user_string(facade.get_family())));
    return false;
}

// The device is made by `make` from the part, or from the family before a part is chosen.
bool require_ddb(const CMP_FACADE& facade, bool (*make)(DEV_PART_ENUM), bool (*make_typical)(DEV_FAMILY_ENUM))
{
    const DEV_PART_ENUM part = facade.get_part();
    const bool is_chosen = is_chosen_part(part);
    const DEV_PART_ENUM current = DMGR_UTILITY::get_current_part();
    if (current != DEV_PART_INVALID && (!is_chosen || current == part))
        return true;
    if (is_chosen ? make(part) : make_typical(facade.get_family()))
        return true;
    return fail_to_load(facade);
}

} // namespace

bool zcu_require_ddb(const CMP_FACADE* facade)
{
    if (!require_ddb(*facade, DMGR_UTILITY::create_device, DMGR_UTILITY::create_typical_device))
        return false;
    // A device that was only chosen before is derived now, which fails as creating it would where its description
    // can no longer be read, and is told alike.
    return DMGR_UTILITY::get_current_device() != nullptr || fail_to_load(*facade);
}

bool zcu_choose_ddb(const CMP_FACADE* facade)
{
    return require_ddb(*facade, DMGR_UTILITY::choose_device, DMGR_UTILITY::choose_typical_device);
}

void zcu_print_conflict_wildcards(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    for (const auto& [variable, conflicts] : cap_inst->get_wildcard_conflicts_table()) {
        const MSG_PTR warning =
            MSG_POST::make_text(MSG_POST_WARNING, fmt::format("Wildcard assignments of {} conflict",
                                                              acf_variable_type_to_string(variable)));
        for (const auto& [name_id, assignments] : conflicts) {
            const HDB_ASSIGNMENT* in_force = assignments.front();
            warning->add_msg(
                MSG_POST::make_text(MSG_POST_INFO, fmt::format("\"{}\" takes the value {} of \"{}\"",
                                                               cap_inst->get_instance_name(name_id)->get_short_hpath(),
                                                               in_force->get_value_str(), in_force->get_target_str())));
        }
        warning->post();
    }
}

void zcu_trigger_substate_ie(const char* substate)
{
    if (cfg_get_value("zcu_trigger_substate_ie") == substate)
        INTERNAL_ERROR_FMT("Internal error requested for step {}", substate);
}
