// Commands whose handlers are still to come.
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/internal_error.h"

int ztk_on_tcl_export_partition(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("export_partition");
}

int ztk_on_tcl_export_zic_database(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("export_zic_database");
}

int ztk_on_tcl_get_partition_file_list(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("get_partition_file_list");
}

int ztk_on_tcl_generate_zxp_report(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("generate_zxp_report");
}

int ztk_on_tcl_internal_pr_setup(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("internal_pr_setup");
}

int ztk_on_tcl_partition_supports_multiple_persona(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("partition_supports_multiple_persona");
}

int ztk_on_tcl_partition_is_top_level(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("partition_is_top_level");
}

int ztk_on_tcl_delete_rapid_recompile_database(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("delete_rapid_recompile_database");
}

int ztk_on_tcl_rapid_recompile_database_exists(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("rapid_recompile_database_exists");
}

int ztk_on_tcl_auto_partition_design(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("auto_partition_design");
}

int ztk_on_tcl_auto_partition_export_timing_data(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("auto_partition_export_timing_data");
}

int ztk_on_tcl_ztk_get_palvor_path(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("ztk_get_palvor_path");
}

int ztk_on_tcl_delete_all_partitions(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("delete_all_partitions");
}

int ztk_on_tcl_delete_all_tessel(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("delete_all_tessel");
}
