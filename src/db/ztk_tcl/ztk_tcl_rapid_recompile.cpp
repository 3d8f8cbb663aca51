// The comparison databases of rapid recompile, the commands that the suite's scripts carry out, and the
// installation's path.

#include "db/ace/ace_lfp_auto_partitioner.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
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

/// An option of the partitioner's limits: its value, or open when it is not given.
std::uint32_t limit_of(const KTCL_ARGS& args, ZTK_AUTO_ARGUMENT_ENUM option)
{
    bool given = false;
    const std::uint32_t value = args.get_uint_arg_option(option, &given);
    return given ? value : ACE_LFP_NOT_GIVEN;
}

ACE_LFP_OPTIONS partitioner_options(const KTCL_ARGS& args)
{
    ACE_LFP_OPTIONS options;
    options.timing_mode = args.get_no_arg_option(ZTK_ARG_USE_TIMING)                  ? ACE_LFP_USE_TIMING
                          : args.get_no_arg_option(ZTK_ARG_USE_TIMING_WITHOUT_EXPORT) ? ACE_LFP_USE_STORED_TIMING
                                                                                      : ACE_LFP_NO_TIMING;
    options.random_mode = args.get_no_arg_option(ZTK_ARG_RANDOM_MODE) ? 1 : 0;
    options.max_partitions = limit_of(args, ZTK_ARG_MAX_PARTITIONS);
    options.percent_to_partition = limit_of(args, ZTK_ARG_PERCENT_TO_PARTITION);
    options.logic_min = limit_of(args, ZTK_ARG_LOGIC_MIN);
    options.logic_max = limit_of(args, ZTK_ARG_LOGIC_MAX);
    options.dsp_min = limit_of(args, ZTK_ARG_DSP_MIN);
    options.dsp_max = limit_of(args, ZTK_ARG_DSP_MAX);
    options.mem_bit_min = limit_of(args, ZTK_ARG_MEM_BIT_MIN);
    options.mem_bit_max = limit_of(args, ZTK_ARG_MEM_BIT_MAX);
    return options;
}

// What the command makes of each code of the partitioner: its status and the text that it prints.
struct PARTITIONER_OUTCOME {
    int code;
    int status;
    const char* text; ///< with the top-level module for "%s"; null for none
};

constexpr PARTITIONER_OUTCOME k_partitioner_outcomes[] = {
    {ACE_LFP_PARTITIONED, TCL_OK, nullptr},
    {ACE_LFP_NOTHING_TO_PARTITION, TCL_OK, nullptr},
    {ACE_LFP_FAILED, TCL_ERROR, nullptr},
    {ACE_LFP_SETTINGS_READ_ONLY, TCL_ERROR, nullptr},
    {ACE_LFP_NOT_SYNTHESIZED, TCL_ERROR,
     "ERROR: Running Palvor II Auto-Partitioner requires that Analysis & Synthesis and Partition Merge be performed "
     "first."},
    {ACE_LFP_NO_SUCH_MODULE, TCL_ERROR,
     "ERROR: Palvor II Auto-partitioner could not locate module \"%s\".  Please specify another module with the "
     "-top_level=<MODULE> option."},
    {ACE_LFP_NO_TIMING_DATA, TCL_ERROR, "ERROR: Palvor II Auto-Partitioner was unable to import timing data."},
    {ACE_LFP_FAMILY_NOT_SUPPORTED, TCL_ERROR,
     "ERROR: Palvor II Auto-partitioner cannot run.  The last compiled device does not support Incremental "
     "Compilation."},
};

/// The partitioner's entry, from its library.
decltype(&ace_lfp_auto_partition_design) bind_partitioner()
{
    THR_DRL_LIBRARY* library = thr_drl_load("auto_partitioner");
    void* function = library ? thr_drl_find_function(library, "ace_lfp_auto_partition_design") : nullptr;
    INTERNAL_ASSERT_TEXT(function != nullptr, "Unable to load the auto-partitioner");
    return reinterpret_cast<decltype(&ace_lfp_auto_partition_design)>(function);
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

int ztk_on_tcl_auto_partition_design(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    // The messages of this process are written as they come, so nothing is held back while the partitioner runs.
    const ACE_LFP_OPTIONS options = partitioner_options(args);
    const std::string top_level = args.get_one_arg_option(ZTK_ARG_TOP_LEVEL);
    const int code = bind_partitioner()(interp, top_level.c_str(), &options);
    const auto outcome = std::ranges::find(k_partitioner_outcomes, code, &PARTITIONER_OUTCOME::code);
    INTERNAL_ASSERT_TEXT(outcome != std::end(k_partitioner_outcomes), "Unknown partitioner return code");
    if (outcome->text)
        ktcl_print_msg(outcome->text, top_level.c_str());
    return outcome->status;
}

int ztk_on_tcl_ztk_get_palvor_path(Tcl_Interp* interp, const KTCL_ARGS&)
{
    ktcl_tcl_output(interp, gen_get_palvor_path(), true);
    return TCL_OK;
}
