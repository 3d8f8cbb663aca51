#include "comp/fit2/fit2_back_ends.h"

#include "comp/fit2/fit2_env.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_part_manager.h"
#include "platform/fit_state/fit2_state_env.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/tcl/tcl_glue.h"

#include <algorithm>

namespace {

constexpr FIT2_STEP run(const char* command)
{
    return {FIT2_STEP::RUN_COMMAND, command};
}

constexpr FIT2_STEP require(const char* package)
{
    return {FIT2_STEP::REQUIRE_PACKAGE, package};
}

constexpr FIT2_STEP k_check_placed = {FIT2_STEP::CHECK_PERIPHERY_PLACED};
constexpr FIT2_STEP k_require_placer = require("edge_fitter");
constexpr FIT2_STEP k_krl_before = run("fkrl_do_pre_periphery_placement_that_should_be_moved_into_fpp");
constexpr FIT2_STEP k_krl_after = run("fkrl_do_post_periphery_placement_that_should_be_moved_into_fpp");
constexpr FIT2_STEP k_krl_prefit = run("fkrl_run_u2b2_prefit");

const FIT2_BACK_END k_fhv = {
    .load = {require("fitter_fhv"), k_require_placer, run("fhv_initialize_fitter")},
    .place_periphery = {run("fhv_run_fitter_preparation"), k_check_placed},
    .start_interactive = {run("fhv_run_fitter_preparation -mode interactive"), k_require_placer},
    .commit_interactive = {run("fhv_run_fitter_preparation -mode commit_placement"), k_check_placed},
    .place_core = "fhv_place_core_and_route",
    .create_timing_netlist = "fhv_create_timing_netlist ",
    .delete_timing_netlist = "fhv_delete_tdb_netlist ",
    .shut_down = "fhv_shutdown_fitter",
    .unloads_periphery_placer = true,
};

const FIT2_BACK_END k_krl = {
    .load = {require("fitter_fkrl"), k_require_placer, run("fkrl_initialize_fitter"),
             run("fkrl_process_design_without_device")},
    .place_periphery = {k_krl_before, run("place_periphery"), k_krl_after, k_check_placed, k_krl_prefit},
    .start_interactive = {k_krl_before, run("load_periph_placer")},
    .commit_interactive = {run("commit_periph_placement"), k_krl_after, k_check_placed, k_krl_prefit},
    .place_core = "fkrl_place_core_and_route",
    .create_timing_netlist = "fkrl_create_timing_netlist ",
    .delete_timing_netlist = "fkrl_delete_tdb_netlist ",
    .shut_down = "fkrl_shutdown_fitter",
    .unloads_periphery_placer = false,
};

bool run_step(Tcl_Interp* interp, const FIT2_STEP& step)
{
    if (step.kind == FIT2_STEP::CHECK_PERIPHERY_PLACED)
        return fit2_check_all_periph_cells_placed(interp, true);
    return step.kind == FIT2_STEP::RUN_COMMAND ? ktcl_run_internal_tcl_cmd(interp, step.text, true)
                                               : ktcl_require_tcl_package(interp, step.text);
}

} // namespace

const FIT2_BACK_END& fit2_get_back_end()
{
    const CDB_CHIP_DB_ENTRY* chip_entry = fit2_env_get_chip_entry();
    INTERNAL_ASSERT(chip_entry != NULL);
    switch (DEV_PART_MANAGER().get_family_of(chip_entry->get_part_enum())) {
    case DEV_FAMILY_OBRELV:
    case DEV_FAMILY_HALVERNV_LITE:
    case DEV_FAMILY_PENDROWV:
    case DEV_FAMILY_HALVERNV: return k_fhv;
    case DEV_FAMILY_BRINDLE:
    case DEV_FAMILY_BRINDLE_LITE: return k_krl;
    default: INTERNAL_ERROR("Device family not supported");
    }
}

bool fit2_run_steps(Tcl_Interp* interp, const FIT2_STEPS& steps)
{
    return std::ranges::all_of(steps, [&](const FIT2_STEP& step) { return run_step(interp, step); });
}
