#include "host/family_fitter/ffit_run.h"

#include "db/ztk/ztk_pr_hslp_utility.h"
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/expert/fitcc_expert.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/placement/fitcc_placement_director.h"
#include "fitter/fitcc/regions/fitcc_pr_utility.h"
#include "fitter/fitcc/reports/fitcc_advanced_data_collector.h"
#include "host/family_fitter/ffit_partitions.h"
#include "host/family_fitter/ffit_personas.h"
#include "host/place_route/pnr_connections.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/placement/fmain_env.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

namespace {

class CLOCK_USERS : public FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL {
public:
    bool counts_for_clock_region(const CDB_ATOM_NODE*, DB_INPUT_PORT_TYPE port_type) const override
    {
        return pnr_takes_global_signal(port_type);
    }
};

} // namespace

FFIT_RUN::FFIT_RUN(CMP_FACADE* facade)
{
    // An analysis of the pins ends with the preparation, which then places them.
    if (facade->is_periphery_only())
        facade->set_no_place_and_route(true);
    // The fitter finds the atoms of preserved partitions, and of those that input personas cover, where their last fit
    // put them.
    ffit_write_personas_after_each_split();
    m_partitions_merged = ffit_take_input_personas() && ffit_merge_fitted_partitions(*facade);
    FITCC_ENV::set_family_expert(&m_family);
    FITCC_ENV::set_fitcc_device_factory_fn([](FITCC_ENV* env) { return new FITCC_DEVICE(env); });
    m_driver = std::make_unique<FITCC_EXPERT>(facade, 0);
    FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::set_atom_util(new CLOCK_USERS);
}

// The fitter's own structures for every atom, connection and block go here, and they are timed as a step of their
// own: the netlists stay with the compile.
FFIT_RUN::~FFIT_RUN()
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Free the fitter");
    FITCC_ADVANCED_DATA_COLLECTOR::shutdown();
    FITCC_PLACEMENT_DIRECTOR::destroy_director();
    m_driver.reset();
    FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::destroy_atom_util();
    FITCC_PR_UTILITY::destroy();
    // The tiles that the reconfigurable regions asked for are of this fit's chip and partitions. The record of the
    // chip's used tiles ends them when the chip has tiles to record; without that, the next fit of the process would
    // take them, with pointers into this fit's compile.
    ZTK_PR_HSLP_UTILITY::destroy();
    // A fit that ended before its routing was released leaves what the merge kept or read for it.
    RCF_DB_MANAGER::forget_kept();
}

FITCC_ENV* FFIT_RUN::get_env() const
{
    return m_driver->get_env();
}

bool FFIT_RUN::place_periphery()
{
    FITCC_DESIGN* design = get_env()->get_design();
    // As for an analysis of the pins: the constraints of the core can be loaded only once, and the fit does that.
    CMP_FACADE* facade = get_env()->get_cmp();
    const bool was_checking = facade->is_check_ios();
    facade->set_check_ios(true);
    design->enter_fitter_preparation_mode();
    const bool is_placed = m_driver->get_information_needed_by_fitter() &&
                           MSG_REPORT::get_default_report().get_error_count() == 0 && m_family.place_periphery();
    design->exit_fitter_preparation_mode();
    facade->set_check_ios(was_checking);
    if (!is_placed) {
        m_family.report_io_rules();
        m_driver->report_success_or_failure(false);
    }
    // The fit expects atoms without constraints.
    design->load_basic_atom_information();
    return is_placed;
}

bool FFIT_RUN::fit()
{
    if (!m_partitions_merged || !m_driver->invoke_fitter())
        return false;
    release_given_routing();
    return ffit_store_fitted_routing(*get_env()->get_cmp());
}

// The routing constraints that the fit was given end with its environment, just after the fit's routing is stored,
// and nothing reads them once the fit is over: they go before the store, which collects the route of every net at
// the fit's largest moment. The utility of empty partitions keeps the sets that it was handed, and keeps them.
void FFIT_RUN::release_given_routing() const
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Release given routing");
    RCF_DB_MANAGER::forget_kept();
    const FITCC_INCREMENTAL_UTILITY* incremental = get_env()->get_netlist_reuse_utility();
    if (incremental && incremental->is_empty_flow_enabled())
        return;
    if (RCF_INTERFACE_WRAPPER* given = rcf_drl_get_rcf_wrapper_ptr()) {
        rcf_drl_set_rcf_wrapper_ptr(nullptr);
        rcf_drl_rcf_wrapper_delete(given);
    }
}

bool family_fitter_run(CMP_FACADE* facade)
{
    return FFIT_RUN(facade).fit();
}
