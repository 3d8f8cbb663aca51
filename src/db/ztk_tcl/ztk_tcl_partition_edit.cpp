// The commands that create, delete, merge, split and configure design partitions, test and delete their netlists,
// and switch the optimisations across their boundaries.

#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/acf_catalog.h"
#include "platform/project/idu_partition.h"
#include "platform/tcl/tcl_glue.h"

#include <algorithm>

namespace {

/// The project check and the partition manager, which every editing command but one starts with.
IDU_PARTITION_MANAGER* open_partitions(Tcl_Interp* interp)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return nullptr;
    return ztk_tcl_get_partition_manager(interp);
}

/// The project check, the partition manager and the partition that the call names; null after the error text.
IDU_PARTITION* open_named_partition(Tcl_Interp* interp, const KTCL_ARGS& args, IDU_PARTITION_MANAGER** manager)
{
    *manager = open_partitions(interp);
    return *manager ? ztk_tcl_find_partition(interp, **manager, args.get_one_arg_option(ZTK_ARG_PARTITION)) : nullptr;
}

// The settings of set_partition, applied in the order of the table. Each setter answers whether it took the value.
struct PARTITION_SETTING {
    ZTK_AUTO_ARGUMENT_ENUM option;
    bool (*apply)(IDU_PARTITION& partition, const std::string& value);
    bool may_be_empty = false; ///< given when named on the command line, even with an empty value
};

const PARTITION_SETTING k_partition_settings[] = {
    {ZTK_ARG_NETLIST_TYPE,
     [](IDU_PARTITION& partition, const std::string& value) {
         const e_IDU_NETLIST_TYPE type = IDU_PARTITION::get_netlist_type_enum(value);
         return type != IDU_NETLIST_TYPE_INVALID && partition.set_netlist_type(type);
     }},
    {ZTK_ARG_PRESERVATION_LEVEL,
     [](IDU_PARTITION& partition, const std::string& value) {
         const e_IDU_PRESERVATION_LEVEL level = IDU_PARTITION::get_preservation_level_enum(value);
         return level != IDU_PRESERVE_INVALID && partition.set_preservation_level(level);
     }},
    {ZTK_ARG_IGNORE_SOURCE_FILE_CHANGES,
     [](IDU_PARTITION& partition, const std::string& value) {
         return partition.set_strict_mode(ztk_tcl_is_true(value));
     }},
    {ZTK_ARG_PRESERVE_HIGH_SPEED_TILES,
     [](IDU_PARTITION& partition, const std::string& value) {
         return partition.set_preserve_tiles(ztk_tcl_is_true(value));
     }},
    {ZTK_ARG_ALLOW_MULTIPLE_PERSONAS,
     [](IDU_PARTITION& partition, const std::string& value) {
         return partition.set_pr_allow_multiple_personas(ztk_tcl_is_true(value));
     }},
    {ZTK_ARG_COLOR,
     [](IDU_PARTITION& partition, const std::string& value) {
         return partition.set_color(static_cast<std::uint32_t>(gen_atoi(value)));
     }},
    {ZTK_ARG_ZXP, [](IDU_PARTITION& partition, const std::string& value) { return partition.set_import_file(value); }},
    {ZTK_ARG_INPUT_PERSONA,
     [](IDU_PARTITION& partition, const std::string& value) { return partition.set_pr_input_persona(value); }, true},
};

// The optimisations across a partition's boundary, by their assignment variables.
struct BOUNDARY_OPTIMIZATION {
    ACF_VARIABLE_TYPE_ENUM variable;
    bool (IDU_PARTITION::*get)() const;
    bool (IDU_PARTITION::*set)(bool);
};

constexpr BOUNDARY_OPTIMIZATION k_master_switch = {
    ACF_CROSS_BOUNDARY_OPTIMIZATIONS, &IDU_PARTITION::get_cross_boundary_opts, &IDU_PARTITION::set_cross_boundary_opts};

// The legal list, in its order: the master switch, then the others.
constexpr BOUNDARY_OPTIMIZATION k_boundary_optimizations[] = {
    k_master_switch,
    {ACF_PROPAGATE_CONSTANTS_ON_INPUTS, &IDU_PARTITION::get_cross_boundary_propagate_constants_on_inputs,
     &IDU_PARTITION::set_cross_boundary_propagate_constants_on_inputs},
    {ACF_PROPAGATE_INVERSIONS_ON_INPUTS, &IDU_PARTITION::get_cross_boundary_propagate_inversions_on_inputs,
     &IDU_PARTITION::set_cross_boundary_propagate_inversions_on_inputs},
    {ACF_MERGE_EQUIVALENT_INPUTS, &IDU_PARTITION::get_cross_boundary_merge_equivalent_inputs,
     &IDU_PARTITION::set_cross_boundary_merge_equivalent_inputs},
    {ACF_MERGE_EQUIVALENT_BIDIRS, &IDU_PARTITION::get_cross_boundary_merge_equivalent_bidirs,
     &IDU_PARTITION::set_cross_boundary_merge_equivalent_bidirs},
    {ACF_ABSORB_PATHS_FROM_OUTPUTS_TO_INPUTS, &IDU_PARTITION::get_cross_boundary_absorb_paths_from_outputs_to_inputs,
     &IDU_PARTITION::set_cross_boundary_absorb_paths_from_outputs_to_inputs},
    {ACF_REMOVE_LOGIC_ON_UNCONNECTED_OUTPUTS, &IDU_PARTITION::get_cross_boundary_remove_logic_on_unconnected_outputs,
     &IDU_PARTITION::set_cross_boundary_remove_logic_on_unconnected_outputs},
};

/// The optimisation of a user name; null for a name that is none.
const BOUNDARY_OPTIMIZATION* find_boundary_optimization(const char* name)
{
    const ACF_VARIABLE_TYPE_ENUM variable = acf_string_to_variable_type(name);
    const auto found = std::ranges::find(k_boundary_optimizations, variable, &BOUNDARY_OPTIMIZATION::variable);
    return found == std::end(k_boundary_optimizations) ? nullptr : &*found;
}

/// One edit of the partitions in its change; an edit that the partitions refuse posts the failure, which names
/// the partition.
template <typename EDIT>
int edit_partitions(Tcl_Interp* interp, IDU_PARTITION_MANAGER* manager, EDIT edit, const char* failure,
                    const std::string& name)
{
    ZTK_TCL_PARTITION_CHANGE change(interp, manager);
    if (!change.is_open())
        return TCL_ERROR;
    if (edit())
        return change.finish(TCL_OK);
    ktcl_error_msg(interp, failure, name.c_str());
    return change.finish(TCL_ERROR);
}

/// Turns the named optimisations, or the master switch, on or off. False when a name is none, or when the master
/// switch refused; a refusal of any other setter is a failure as well.
bool switch_boundary_optimizations(IDU_PARTITION& partition, const std::vector<Tcl_Obj*>& names, bool value)
{
    if (names.empty())
        return (partition.*k_master_switch.set)(value);
    bool ok = true;
    for (Tcl_Obj* name : names) {
        const BOUNDARY_OPTIMIZATION* optimization = find_boundary_optimization(Tcl_GetString(name));
        if (!optimization || !(partition.*optimization->set)(value))
            ok = false;
    }
    return ok;
}

bool supports_boundary_optimizations(const IDU_PARTITION& partition, const std::vector<Tcl_Obj*>& names)
{
    if (!(partition.*k_master_switch.get)())
        return false;
    return std::ranges::all_of(names, [&](Tcl_Obj* name) {
        const BOUNDARY_OPTIMIZATION* optimization = find_boundary_optimization(Tcl_GetString(name));
        return optimization && (partition.*optimization->get)();
    });
}

Tcl_Obj* list_boundary_optimizations(const IDU_PARTITION* partition)
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    if (partition && !(partition->*k_master_switch.get)())
        return list;
    for (const BOUNDARY_OPTIMIZATION& optimization : k_boundary_optimizations) {
        const bool listed =
            partition ? optimization.variable != k_master_switch.variable && (partition->*optimization.get)() : true;
        if (listed)
            Tcl_ListObjAppendElement(nullptr, list,
                                     ztk_tcl_new_text(acf_get_variable_user_name(optimization.variable)));
    }
    return list;
}

} // namespace

int ztk_on_tcl_create_partition(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    IDU_PARTITION_MANAGER* manager = open_partitions(interp);
    if (!manager)
        return TCL_ERROR;
    const std::string name = args.get_one_arg_option(ZTK_ARG_PARTITION);
    if (manager->get_partition_by_name(name))
        return ztk_tcl_fail(interp, ZTK_TCL_PARTITION_EXISTS_TEXT);

    return edit_partitions(
        interp, manager,
        [&] { return manager->create_partition(name, args.get_one_arg_option(ZTK_ARG_CONTENTS)) != nullptr; },
        "ERROR: Failed to create partition \"%s\"", name);
}

int ztk_on_tcl_delete_partition(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    IDU_PARTITION_MANAGER* manager = nullptr;
    const IDU_PARTITION* partition = open_named_partition(interp, args, &manager);
    if (!partition)
        return TCL_ERROR;
    // The partition goes away with the edit.
    const std::string name = partition->get_name();
    const int id = partition->get_id();

    return edit_partitions(
        interp, manager, [&] { return manager->delete_partition(id); }, "ERROR: Failed to delete partition \"%s\"",
        name);
}

int ztk_on_tcl_merge_partitions(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    IDU_PARTITION_MANAGER* manager = open_partitions(interp);
    if (!manager)
        return TCL_ERROR;
    const std::string name = args.get_one_arg_option(ZTK_ARG_PARTITION);
    if (manager->get_partition_by_name(name))
        return ztk_tcl_fail(interp, ZTK_TCL_PARTITION_EXISTS_TEXT);
    std::vector<int> ids;
    for (const std::string& member : args.get_mult_arg_option(ZTK_ARG_PARTITIONS)) {
        const IDU_PARTITION* partition = ztk_tcl_find_partition(interp, *manager, member);
        if (!partition)
            return TCL_ERROR;
        ids.push_back(partition->get_id());
    }

    return edit_partitions(
        interp, manager, [&] { return manager->merge_partitions(ids, name) != nullptr; },
        "ERROR: Failed to create merged partition \"%s\"", name);
}

int ztk_on_tcl_split_partition(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    IDU_PARTITION_MANAGER* manager = open_partitions(interp);
    if (!manager)
        return TCL_ERROR;
    const std::string name = args.get_one_arg_option(ZTK_ARG_PARTITION);
    const IDU_PARTITION* partition = ztk_tcl_find_partition(interp, *manager, name);
    if (!partition)
        return TCL_ERROR;
    if (!partition->is_multi_hierarchy())
        return TCL_OK;

    const int id = partition->get_id();
    return edit_partitions(
        interp, manager, [&] { return manager->split_partition(id); }, "ERROR: Failed to split partition \"%s\"", name);
}

int ztk_on_tcl_set_partition(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    IDU_PARTITION_MANAGER* manager = nullptr;
    IDU_PARTITION* partition = open_named_partition(interp, args, &manager);
    if (!partition)
        return TCL_ERROR;

    ZTK_TCL_PARTITION_CHANGE change(interp, manager);
    if (!change.is_open())
        return TCL_ERROR;
    for (const PARTITION_SETTING& setting : k_partition_settings) {
        const std::string value = args.get_one_arg_option(setting.option);
        const bool given = setting.may_be_empty ? args.is_option_specified_by_user(setting.option) : !value.empty();
        if (given && !setting.apply(*partition, value))
            return change.finish(
                ztk_tcl_fail_invalid_value(interp, value, ztk_auto_argument_enum_to_name(setting.option)));
    }
    return change.finish(TCL_OK);
}

int ztk_on_tcl_partition_netlist_exists(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    IDU_PARTITION_MANAGER* manager = nullptr;
    const IDU_PARTITION* partition = open_named_partition(interp, args, &manager);
    if (!partition)
        return TCL_ERROR;
    const std::string type_text = args.get_one_arg_option(ZTK_ARG_NETLIST_TYPE);
    const e_IDU_NETLIST_TYPE type = IDU_PARTITION::get_netlist_type_enum(type_text);
    if (type == IDU_NETLIST_TYPE_INVALID)
        return ztk_tcl_fail_invalid_value(interp, type_text, "netlist_type");

    const char* type_word = type == IDU_NETLIST_TYPE_POST_FIT ? DBM_TYPE_CMP
                            : type == IDU_NETLIST_TYPE_EMPTY  ? DBM_TYPE_MAP_BB
                                                              : DBM_TYPE_MAP;
    const std::string file =
        partition->get_file_path(true) + "." + type_word + IDU_PARTITION::get_netlist_extension(type);
    Tcl_SetObjResult(interp, Tcl_NewIntObj(FIO_FILE_SYSTEM::exists(file) ? 1 : 0));
    return TCL_OK;
}

int ztk_on_tcl_partition_delete_netlists(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    // The type is checked before the partitions are consulted.
    e_IDU_NETLIST_TYPE type = IDU_NETLIST_TYPE_UNSPECIFIED;
    const std::string type_text = args.get_one_arg_option(ZTK_ARG_NETLIST_TYPE);
    if (!type_text.empty()) {
        type = IDU_PARTITION::get_netlist_type_enum(type_text);
        if (type != IDU_NETLIST_TYPE_POST_SYNTHESIS && type != IDU_NETLIST_TYPE_POST_FIT)
            return ztk_tcl_fail_invalid_value(interp, type_text, "netlist_type");
    }
    const IDU_PARTITION_MANAGER* manager = ztk_tcl_get_partition_manager(interp);
    const IDU_PARTITION* partition =
        manager ? ztk_tcl_find_partition(interp, *manager, args.get_one_arg_option(ZTK_ARG_PARTITION)) : nullptr;
    if (!partition)
        return TCL_ERROR;
    const bool deleted = partition->delete_netlists(args.get_no_arg_option(ZTK_ARG_ALSO_DELETE_IMPORTED_ZXPS), type);
    Tcl_SetObjResult(interp, Tcl_NewIntObj(deleted ? 1 : 0));
    return TCL_OK;
}

int ztk_on_tcl_boundary_optimizations(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    IDU_PARTITION_MANAGER* manager = ztk_tcl_get_partition_manager(interp);
    if (!manager)
        return TCL_ERROR;
    Tcl_Obj* name = args.get_tcl_obj_one_arg_option(ZTK_ARG_PARTITION);
    IDU_PARTITION* partition = ztk_tcl_find_partition(interp, *manager, name ? Tcl_GetString(name) : "");
    if (!partition)
        return TCL_ERROR;
    const std::vector<Tcl_Obj*> names = args.get_tcl_obj_mult_arg_pos_option(ZTK_ARG_OPTIMIZATIONS);

    if (args.get_no_arg_option(ZTK_ARG_ENABLE) || args.get_no_arg_option(ZTK_ARG_DISABLE)) {
        ZTK_TCL_PARTITION_CHANGE change(interp, manager);
        if (!change.is_open())
            return TCL_ERROR;
        const bool ok = switch_boundary_optimizations(*partition, names, args.get_no_arg_option(ZTK_ARG_ENABLE));
        return change.finish(ok ? TCL_OK : TCL_ERROR);
    }
    if (args.get_no_arg_option(ZTK_ARG_SUPPORTS))
        Tcl_SetObjResult(interp, Tcl_NewBooleanObj(supports_boundary_optimizations(*partition, names)));
    else if (args.get_no_arg_option(ZTK_ARG_LIST_LEGAL))
        Tcl_SetObjResult(interp, list_boundary_optimizations(nullptr));
    else if (args.get_no_arg_option(ZTK_ARG_LIST_SUPPORTED))
        Tcl_SetObjResult(interp, list_boundary_optimizations(partition));
    return TCL_OK;
}
