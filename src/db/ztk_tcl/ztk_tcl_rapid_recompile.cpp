// The comparison databases of rapid recompile, the commands that the suite's scripts carry out, and the
// installation's path.

#include "db/ztk/ztk_db_util.h"
#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/project/idu_partition.h"
#include "platform/tcl/tcl_glue.h"

namespace {

constexpr const char* k_toolkit = "db_ztk";

/// The netlist type and the partition of a rapid-recompile command, checked against each other; nothing after the
/// error text.
struct COMPARISON_DB {
    std::string revision;
    std::string partition;
    e_IDU_NETLIST_TYPE type = IDU_NETLIST_TYPE_UNSPECIFIED;
};

std::optional<COMPARISON_DB> read_comparison_db(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return std::nullopt;
    COMPARISON_DB db;
    const std::string type_text = args.get_one_arg_option(ZTK_ARG_NETLIST_TYPE);
    if (!type_text.empty()) {
        db.type = IDU_PARTITION::get_netlist_type_enum(type_text);
        if (db.type != IDU_NETLIST_TYPE_POST_SYNTHESIS && db.type != IDU_NETLIST_TYPE_POST_FIT) {
            ztk_tcl_fail_invalid_value(interp, type_text, "netlist_type");
            return std::nullopt;
        }
    }
    const IDU_PARTITION_MANAGER* manager = ztk_tcl_get_partition_manager(interp);
    if (!manager)
        return std::nullopt;
    db.partition = args.get_one_arg_option(ZTK_ARG_PARTITION);
    if (!db.partition.empty()) {
        if (db.type != IDU_NETLIST_TYPE_POST_SYNTHESIS) {
            ztk_tcl_fail(interp, "ERROR: Partition option is valid only when netlist_type is \"Post-Synthesis\".");
            return std::nullopt;
        }
        if (!ztk_tcl_find_partition(interp, *manager, db.partition))
            return std::nullopt;
    }
    db.revision = manager->get_project_info()->get_revision_name();
    return db;
}

/// Hands the command to a procedure of the suite's scripts; its status and result are the command's.
int run_script(Tcl_Interp* interp, const std::string& script)
{
    return ktcl_tcl_eval(interp, script);
}

} // namespace

int ztk_on_tcl_delete_rapid_recompile_database(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    const std::optional<COMPARISON_DB> db = read_comparison_db(interp, args);
    if (!db)
        return TCL_ERROR;
    DRL_BIND(k_toolkit, ztk_db_util_delete_comparison_db_for_partition)
    (db->revision.c_str(), db->partition.c_str(), db->type);
    return TCL_OK;
}

int ztk_on_tcl_rapid_recompile_database_exists(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    const std::optional<COMPARISON_DB> db = read_comparison_db(interp, args);
    if (!db)
        return TCL_ERROR;
    if (db->partition.empty() && db->type == IDU_NETLIST_TYPE_POST_SYNTHESIS)
        return ztk_tcl_fail(interp, "ERROR: Partition option is required when netlist_type is \"Post-Synthesis\".");
    const bool exists = DRL_BIND(k_toolkit, ztk_db_util_comparison_db_for_partition_exists)(
        db->revision.c_str(), db->partition.c_str(), db->type);
    Tcl_SetObjResult(interp, Tcl_NewIntObj(exists ? 1 : 0));
    return TCL_OK;
}

int ztk_on_tcl_partition_is_top_level(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    // The name reaches the procedure as one word, whatever it holds.
    std::string partition = args.get_one_arg_pos_option(ZTK_ARG_PARTITION);
    ktcl_transform_string(partition);
    return run_script(interp, "partition_is_top_level_internal \"" + partition + "\"");
}

int ztk_on_tcl_delete_all_partitions(Tcl_Interp* interp, const KTCL_ARGS&)
{
    return run_script(interp, "partition_delete_all_internal");
}

int ztk_on_tcl_delete_all_tessel(Tcl_Interp* interp, const KTCL_ARGS&)
{
    return run_script(interp, "region_delete_all_internal");
}

int ztk_on_tcl_auto_partition_export_timing_data(Tcl_Interp* interp, const KTCL_ARGS&)
{
    return run_script(interp, "auto_partition_export_timing_data_internal");
}

int ztk_on_tcl_ztk_get_palvor_path(Tcl_Interp* interp, const KTCL_ARGS&)
{
    ktcl_tcl_output(interp, gen_get_palvor_path(), true);
    return TCL_OK;
}
