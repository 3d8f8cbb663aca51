// The fitter proper, and the work that follows it.

#include "comp/fit_common/fit_databases.h"
#include "comp/fit_common/fit_regtest_dumps.h"
#include "comp/rpt/rpt_manager.h"
#include "comp/zfit/zfit_stages.h"
#include "comp/zfit/zfit_states.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/placement/fmain_env.h"
#include "platform/timing/tapi_db_manager.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_accessories.h"

#include <fmt/format.h>

namespace {

// Returns false when the chip has no atom netlist or the emulation yields no figure. The figure
// itself goes only to the debug output.
bool emulate_tdc_slack_computation(CMP_FACADE& facade)
{
    DEBUG_PRINTF("Begin Emulation of TDC slack computation");
    tapi_get_db_manager()->discard(DAT_DEFAULT_MODEL);
    tdb_get_manager()->set_netlist_reuse(true);
    const CDB_CHIP_DB_ENTRY* chip = facade.get_chip_entry();
    INTERNAL_ASSERT(chip != 0);
    // An empty optional stands for both failures, so they share the message below.
    const std::optional<int> figure_of_merit =
        chip->get_atom_netlist() ? tdc_get_accessories()->emulate_slack_computation(&facade) : std::nullopt;
    // Switched off before the result is tested, so that netlist reuse does not stay on after a
    // failure.
    tdb_get_manager()->set_netlist_reuse(false);
    if (!figure_of_merit) {
        DEBUG_PRINTF("Initialize Netlist failed");
        return false;
    }
    const std::string rule(35, '=');
    for (const std::string& line : {rule, rule, fmt::format("FIGURE_OF_MERIT = {}", *figure_of_merit), rule, rule})
        DEBUG_PRINTF("%s", line.c_str());
    return true;
}

// Also called for runs that failed. An I/O smart recompile skips the naming and the equations but
// goes through the remaining steps.
void finish_fit(ZCU_FRAMEWORK& zcu, CMP_FACADE& facade, bool fitted, bool create_reports)
{
    if (!facade.is_io_smart_recompile()) {
        fit_annotate_chip_with_short_names(facade, FIT_NAMING_FLOW::LEGACY);
        // A fit that failed leaves the equations of the last good compile, whose databases it puts back.
        if (!facade.is_check_ios() && fitted)
            fit_add_equations(zcu);
    }
    fit_dump_final_atoms_on_request(facade);
    convert_auto_plls_to_fast(facade);
    fit_record_compile_status(facade, fitted);
    if (create_reports) {
        const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Create Fitter Reports");
        RPT_MANAGER(&facade).do_fitter_reports(fitted);
    }
}

} // namespace

bool run_fitter_stage(ZCU_FRAMEWORK& zcu, ZFIT_FRAMEWORK& framework)
{
    CMP_FACADE& facade = zfit_get_facade();
    if (!zcu_require_ddb(&facade))
        return false;
    const bool is_io_recompile = facade.is_io_smart_recompile();
    // Loaded before the fitter starts, and only if the family has the trait for this flow.
    if (is_io_recompile &&
        DEV_FAMILY_MANAGER().test_trait_of(facade.get_family(), DEV_FAMILY_TRAIT_HAS_IO_SMART_RECOMPILE))
        DMGR_UTILITY::load_timing_info();

    DEBUG_PRINTF("Begin annotating the atoms with reference to their chip");
    INTERNAL_ASSERT(facade.get_cap_instance() != 0);
    CDB_CHIP_DB_ENTRY* chip_entry = facade.get_chip_entry();
    INTERNAL_ASSERT(chip_entry != 0);
    // An I/O smart recompile skips the annotation, though both debug lines still appear.
    if (!is_io_recompile)
        fit_annotate_atoms_with_chip(*chip_entry);
    DEBUG_PRINTF("End annotating the atoms with reference to their chip");

    // The slack computation takes the place of the fit; the two never run together.
    const bool succeeded = framework.m_compute_slack ? emulate_tdc_slack_computation(facade) : fmain_start(&facade);
    const ZFIT_ECO_STATE& eco = get_eco_state(framework);
    const bool create_reports = !eco.skips_reports();
    // Skipped only when the run failed, is no fitter ECO and reuses a post-fit netlist. A slack
    // run is passed on as not fitted: succeeded true and m_compute_slack true give false, so no
    // equations are added.
    if (succeeded || eco.m_fitter_eco || !facade.reuses_post_fit_netlist())
        finish_fit(zcu, facade, succeeded && !framework.m_compute_slack, create_reports);

    // The regression dumps are made whatever the result.
    dump_regtest_option_listing(&facade);
    dump_regtest_atom_reports(&facade);
    // An error posted during finishing or dumping fails the stage too, even after a good fit.
    return succeeded && !zexe_found_errors();
}
