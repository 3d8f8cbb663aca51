// The commands that read a partition's properties and import an exported partition into it.

#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_partition.h"
#include "platform/tcl/tcl_glue.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* k_import_tag = "ztk_on_tcl_test_statistics";

Tcl_Obj* new_text_list(const std::vector<std::string>& texts)
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& text : texts)
        Tcl_ListObjAppendElement(nullptr, list, ztk_tcl_new_text(text));
    return list;
}

// The properties of get_partition, one flag each.
struct PARTITION_PROPERTY {
    ZTK_AUTO_ARGUMENT_ENUM flag;
    Tcl_Obj* (*read)(const IDU_PARTITION_MANAGER& manager, const IDU_PARTITION& partition);
};

const PARTITION_PROPERTY k_partition_properties[] = {
    {ZTK_ARG_NETLIST_TYPE,
     [](const IDU_PARTITION_MANAGER&, const IDU_PARTITION& partition) {
         return ztk_tcl_new_text(IDU_PARTITION::get_netlist_type_ui_str(partition.get_netlist_type()));
     }},
    {ZTK_ARG_PRESERVATION_LEVEL,
     [](const IDU_PARTITION_MANAGER&, const IDU_PARTITION& partition) {
         return ztk_tcl_new_text(IDU_PARTITION::get_preservation_level_ui_str(partition.get_preservation_level()));
     }},
    {ZTK_ARG_IGNORE_SOURCE_FILE_CHANGES,
     [](const IDU_PARTITION_MANAGER&, const IDU_PARTITION& partition) {
         return Tcl_NewBooleanObj(partition.get_strict_mode());
     }},
    {ZTK_ARG_PRESERVE_HIGH_SPEED_TILES,
     [](const IDU_PARTITION_MANAGER&, const IDU_PARTITION& partition) {
         return Tcl_NewBooleanObj(partition.get_preserve_tiles());
     }},
    {ZTK_ARG_ALLOW_MULTIPLE_PERSONAS,
     [](const IDU_PARTITION_MANAGER&, const IDU_PARTITION& partition) {
         return Tcl_NewBooleanObj(partition.get_pr_allow_multiple_personas());
     }},
    {ZTK_ARG_BASE_FILENAME,
     [](const IDU_PARTITION_MANAGER&, const IDU_PARTITION& partition) {
         return ztk_tcl_new_text(partition.get_file_path(false));
     }},
    {ZTK_ARG_FULL_FILENAME,
     [](const IDU_PARTITION_MANAGER&, const IDU_PARTITION& partition) {
         return ztk_tcl_new_text(partition.get_file_path(true));
     }},
    {ZTK_ARG_ZXP, [](const IDU_PARTITION_MANAGER&,
                     const IDU_PARTITION& partition) { return ztk_tcl_new_text(partition.get_import_file(false)); }},
    {ZTK_ARG_INPUT_PERSONA,
     [](const IDU_PARTITION_MANAGER&, const IDU_PARTITION& partition) {
         return ztk_tcl_new_text(partition.get_pr_input_persona(false));
     }},
    {ZTK_ARG_PERSONAS,
     [](const IDU_PARTITION_MANAGER&, const IDU_PARTITION& partition) {
         std::vector<std::string> personas;
         partition.get_legal_pr_input_personas(&personas);
         return new_text_list(personas);
     }},
    {ZTK_ARG_CONTENTS, [](const IDU_PARTITION_MANAGER&,
                          const IDU_PARTITION& partition) { return ztk_tcl_new_text(partition.get_short_hpath()); }},
    {ZTK_ARG_ROOTS, [](const IDU_PARTITION_MANAGER&,
                       const IDU_PARTITION& partition) { return new_text_list(partition.get_short_hpaths()); }},
    {ZTK_ARG_PARENT,
     [](const IDU_PARTITION_MANAGER& manager, const IDU_PARTITION& partition) {
         if (partition.get_parent_id() == IDU_INVALID_ID)
             return ztk_tcl_new_text("");
         const IDU_PARTITION* parent = manager.get_partition_by_id(partition.get_parent_id());
         INTERNAL_ASSERT_TEXT(parent != nullptr, "parent != NULL");
         return ztk_tcl_new_text(parent->get_name());
     }},
    {ZTK_ARG_COLOR, [](const IDU_PARTITION_MANAGER&,
                       const IDU_PARTITION& partition) { return Tcl_NewWideIntObj(partition.get_color()); }},
};

// The import settings of import_partition: the values that each takes, in any case, and its setter.
struct IMPORT_SETTING {
    ZTK_AUTO_ARGUMENT_ENUM option;
    std::vector<std::pair<const char*, int>> values;
    bool (*apply)(IDU_PARTITION& partition, int value);
    const char* refusal; ///< with the value given
};

const std::vector<std::pair<const char*, int>> k_on_off = {{"off", 0}, {"on", 1}};

const IMPORT_SETTING k_import_settings[] = {
    {ZTK_ARG_CREATE_ASSIGNMENTS, k_on_off,
     [](IDU_PARTITION& partition, int value) { return partition.set_import_new_assignments(value != 0); },
     "ERROR: invalid setting for create_assignments \"%s\" requested. Please specify either ON or OFF."},
    {ZTK_ARG_UPDATE_ASSIGNMENTS,
     {{"replace", IDU_IMPORT_CONFLICT_REPLACE}, {"skip", IDU_IMPORT_CONFLICT_SKIP}},
     [](IDU_PARTITION& partition, int value) {
         return partition.set_import_existing_assignments(static_cast<e_IDU_IMPORT_CONFLICT_RESOLUTION>(value));
     },
     "ERROR: invalid setting for update_assignments \"%s\" requested. Please specify either REPLACE or SKIP."},
    {ZTK_ARG_UPDATE_TESSEL,
     {{"update", IDU_IMPORT_CONFLICT_UPDATE},
      {"replace", IDU_IMPORT_CONFLICT_REPLACE},
      {"skip", IDU_IMPORT_CONFLICT_SKIP}},
     [](IDU_PARTITION& partition, int value) {
         return partition.set_import_existing_tessel_regions(static_cast<e_IDU_IMPORT_CONFLICT_RESOLUTION>(value));
     },
     "ERROR: invalid setting for update_tessel \"%s\" requested. Please specify either UPDATE, REPLACE or SKIP."},
    {ZTK_ARG_INCLUDE_PIN_ASSIGNMENTS, k_on_off,
     [](IDU_PARTITION& partition, int value) { return partition.set_import_pin_assignments(value != 0); },
     "ERROR: invalid setting for import_pin_assigmnets \"%s\" requested. Please specify either ON or OFF."},
    {ZTK_ARG_PROMOTE_ASSIGNMENTS, k_on_off,
     [](IDU_PARTITION& partition, int value) { return partition.set_import_promote_assignments(value != 0); },
     "ERROR: invalid setting for promote_assignments \"%s\" requested. Please specify either ON or OFF."},
};

std::optional<int> find_import_value(const IMPORT_SETTING& setting, const std::string& text)
{
    for (const auto& [word, value] : setting.values)
        if (gen_stricmp(text, word) == 0)
            return value;
    return std::nullopt;
}

/// Sets the import file and the import settings given; TCL_ERROR at the first value that is not taken.
int apply_import_settings(Tcl_Interp* interp, IDU_PARTITION& partition, const std::string& file, const KTCL_ARGS& args)
{
    partition.set_import_file(file);
    for (const IMPORT_SETTING& setting : k_import_settings) {
        const std::string text = args.get_one_arg_option(setting.option);
        if (text.empty())
            continue;
        const std::optional<int> value = find_import_value(setting, text);
        if (!value || !setting.apply(partition, *value)) {
            ktcl_error_msg(interp, setting.refusal, text.c_str());
            return TCL_ERROR;
        }
    }
    return TCL_OK;
}

/// The names of the revision's synthesis, for a process that has no action point open.
std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read_synthesized_names(const std::string& revision)
{
    const std::string path = dbm_get_segment_file(revision, DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY);
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst;
    if (FIO_FILE_SYSTEM::exists(path))
        pdb_try([&] { cap_inst = HDB_CMP_ACTION_PT_INSTANCE::read_pdb(path); });
    return cap_inst;
}

} // namespace

int ztk_on_tcl_get_partition(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    const std::string name = args.get_one_arg_option(ZTK_ARG_PARTITION);
    const auto is_given = [&](const PARTITION_PROPERTY& property) { return args.get_no_arg_option(property.flag); };
    if (!name.empty() && std::ranges::count_if(k_partition_properties, is_given) != 1)
        return ztk_tcl_fail(interp, "ERROR: Wrong number of arguments. Usage: get_partition [-partition <Partition "
                                    "name> (-netlist_type|-preservation_level|-filename)]");
    const IDU_PARTITION_MANAGER* manager = ztk_tcl_get_partition_manager(interp);
    if (!manager)
        return TCL_ERROR;
    const IDU_PROJECT_INFO* info = manager->get_project_info();
    if (!info || info->get_effective_incremental_compilation_mode() != IDU_COMPILATION_MODE_FULL) {
        if (!name.empty())
            return ztk_tcl_fail(interp, "ERROR: Incremental Compilation is not supported for the current family.");
        Tcl_SetObjResult(interp, Tcl_NewListObj(0, nullptr));
        return TCL_OK;
    }

    if (name.empty()) {
        std::vector<std::string> names;
        for (const auto& [id, partition] : manager->get_partition_map()) {
            INTERNAL_ASSERT_TEXT(partition != nullptr, "p");
            names.push_back(partition->get_name());
        }
        Tcl_SetObjResult(interp, new_text_list(names));
        return TCL_OK;
    }
    const IDU_PARTITION* partition = ztk_tcl_find_partition(interp, *manager, name);
    if (!partition)
        return TCL_ERROR;
    const PARTITION_PROPERTY& property = *std::ranges::find_if(k_partition_properties, is_given);
    Tcl_SetObjResult(interp, property.read(*manager, *partition));
    return TCL_OK;
}

int ztk_on_tcl_import_partition(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    std::string revision;
    if (ztk_tcl_check_project(interp, &revision) != TCL_OK)
        return TCL_ERROR;
    IDU_PARTITION_MANAGER* manager = ztk_tcl_get_partition_manager(interp);
    if (!manager)
        return TCL_ERROR;
    const std::string name = args.get_one_arg_option(ZTK_ARG_PARTITION);
    IDU_PARTITION* partition = ztk_tcl_find_partition(interp, *manager, name);
    if (!partition)
        return TCL_ERROR;

    // The action point stays lent to the import, which outlives the command in the user interface.
    ZTK_TCL_CAP_BORROW borrow(k_import_tag);
    borrow.keep();
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read;
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = borrow.get();
    if (!cap_inst && !gen_get_is_ui_process()) {
        read = read_synthesized_names(revision);
        cap_inst = read.get();
    }
    if (!cap_inst)
        return ztk_tcl_fail(interp, "ERROR: Perform Analysis and Elaboration before Partition Import");

    std::string file = args.get_one_arg_option(ZTK_ARG_ZXP);
    if (file.empty())
        file = partition->get_last_imported_file(false);
    if (file.empty())
        return ztk_tcl_fail(
            interp, "ERROR: No ZXP file specified for import and this Partition has never been imported before");

    ZTK_TCL_PARTITION_CHANGE change(interp, manager);
    if (!change.is_open())
        return TCL_ERROR;
    const int status = apply_import_settings(interp, *partition, file, args);
    // A settings file that cannot be saved leaves the import to the settings of before.
    if (change.finish(status) != TCL_OK)
        return TCL_ERROR;
    IDU_PARTITION_IMPORT import(cap_inst);
    if (!import.work({name}))
        return ztk_tcl_fail(interp, "ERROR: Import failed");
    return TCL_OK;
}
