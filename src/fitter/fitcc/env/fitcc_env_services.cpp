// The progress bar, and the helpers that the environment makes on request.
#include "fitter/fitcc/env/fitcc_env.h"

#include "fitter/fitcc/checkpoint/fitcc_save_restore.h"
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "fitter/fitcc/netlist_edits/fitcc_amm_utility_callback.h"
#include "fitter/fitcc/placement/fitcc_register_packing_hints.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/placement/csyn_expert_interface.h"

namespace {

// Where the stages end, in per cent of the fitter's work.
constexpr int k_preparation_end = 5;
constexpr int k_place_and_route_end = 80;
constexpr int k_all = 100;

// Part selection has the first tenth of the compile's progress bar.
constexpr int to_compile_percent(int fitter_percent)
{
    // The product is taken before the integer division so that little is lost to truncation: 0
    // gives 10, 80 gives 10 + 720 / 10 = 82, and 100 gives 100.
    return 10 + fitter_percent * 9 / 10;
}

} // namespace

// A stage that runs to the end takes the rest of the bar as a range of its own.
void FITCC_ENV::get_start_and_end_progress_bar_perc_for_fitter_stage(FITTER_STAGE stage, int* start_perc,
                                                                     int* end_perc) const
{
    // Asking for such a stage's range also changes the progress bar, although the method is const.
    // For post-operations the bar's range becomes 82 to 100 and the caller gets 0 to 100, because
    // its percentages now count within that narrower range.
    const auto take_rest_of_bar_from = [&](int fitter_percent) {
        m_cmp->set_progress_range(to_compile_percent(fitter_percent), k_all);
        return std::pair(0, k_all);
    };
    std::pair<int, int> range;
    switch (stage) {
    case FITTER_STAGE_PREPARATION:
        // A periphery-only run has its preparation fill the bar from 10 to 100, where other runs
        // stop preparation at 5 and leave the rest to the later stages.
        range = m_cmp->is_periphery_only() ? take_rest_of_bar_from(0) : std::pair(0, k_preparation_end);
        break;
    case FITTER_STAGE_PLACE_AND_ROUTE: range = {k_preparation_end, k_place_and_route_end}; break;
    case FITTER_STAGE_POST_OPERATIONS: range = take_rest_of_bar_from(k_place_and_route_end); break;
    default:
        INTERNAL_ERROR("Unknown fitter stage in FITCC_ENV::get_start_and_end_progress_bar_perc_for_fitter_stage(...).");
    }
    std::tie(*start_perc, *end_perc) = range;
}

void FITCC_ENV::report_fitter_status(int percent, FITTER_STAGE current_fitter_stage) const
{
    INTERNAL_ASSERT(percent >= 0 && percent <= 100);
    INTERNAL_ASSERT((current_fitter_stage >= 0) && (current_fitter_stage < MAX_FITTER_STAGE));
    int start = 0;
    int end = 0;
    get_start_and_end_progress_bar_perc_for_fitter_stage(current_fitter_stage, &start, &end);
    const int start_progress_bar_perc = start;
    const int end_progress_bar_perc = end;
    INTERNAL_ASSERT(end_progress_bar_perc >= start_progress_bar_perc);
    const auto fraction = static_cast<float>(percent / 100.0);
    // The cast drops the fraction, so the bar never runs ahead of the work: place and route at 50
    // per cent gives 5 + int(0.5 * 75) = 5 + 37 = 42. At 100 per cent the fraction is exactly 1
    // and the stage reaches its end.
    const int current_progress_bar_perc = start + static_cast<int>(fraction * static_cast<float>(end - start));
    INTERNAL_ASSERT((current_progress_bar_perc >= 0) && (current_progress_bar_perc <= 100));
    m_cmp->set_progress(current_progress_bar_perc);
}

void FITCC_ENV::alloc_and_load_clock_region_checker()
{
    // A second load needs free_clock_region_checker first; a standing checker is not silently
    // replaced.
    INTERNAL_ASSERT_TEXT(!m_clock_region_checker, " FITCC_CLOCK_REGION_CHECKER is already loaded");
    m_clock_region_checker = std::make_unique<FITCC_CLOCK_REGION_CHECKER>(this, /*load_usage=*/true);
}

void FITCC_ENV::free_clock_region_checker()
{
    m_clock_region_checker.reset();
}

void FITCC_ENV::clock_region_checker_dump(const char* name, int detail) const
{
    if (m_clock_region_checker)
        m_clock_region_checker->dump(name, detail);
}

AMM_ATOM_MOD_UTILITY* FITCC_ENV::create_atom_mod_utility_for_algorithm(e_AMM_ALGORITHM_TYPE_ENUM algorithm,
                                                                       FITCC_RDB_TABLE* table)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Fitcc atom mod create util for algorithm");
    // The utility is made by the DRC object and has to go back to it through
    // free_atom_mod_utility_for_algorithm, so callers must not delete it themselves.
    AMM_ATOM_MOD_UTILITY* atom_mod_util = get_atom_mod_drc()->create_atom_mod_utility(algorithm);
    INTERNAL_ASSERT(atom_mod_util);
    // The utility takes ownership of the callback, while the design and the table are passed as
    // plain pointers and stay with their owners.
    atom_mod_util->set_callback(std::make_unique<FITCC_AMM_UTILITY_CALLBACK>(m_design.get(), table));
    return atom_mod_util;
}

void FITCC_ENV::free_atom_mod_utility_for_algorithm(AMM_ATOM_MOD_UTILITY* utility)
{
    get_atom_mod_drc()->destroy_atom_mod_utility(utility);
}

void FITCC_ENV::free_register_packing_hints_for_vpr()
{
    // The member is already null when the delete runs, so notify_netlist_dependents cannot reach a
    // dead object, and a second call deletes null, which does nothing.
    delete std::exchange(m_register_packing_hints_for_vpr, nullptr);
}

CSYN_EXPERT_INTERFACE* FITCC_ENV::get_fsyn_expert()
{
    // The library is bound on the first request only. After free_fsyn_expert the next request
    // binds it and makes the environment again.
    if (!m_fsyn_env) {
        DEBUG_PRINTF("***** FITCC dynamically loading FSYN *****");
        m_fsyn_env.reset(DRL_BIND("fitter_physsyn", fsyn_factory)(m_cmp, m_chip_index));
        INTERNAL_ASSERT(m_fsyn_env);
    }
    return m_fsyn_env->get_fsyn_expert();
}

void FITCC_ENV::free_fsyn_expert()
{
    // Restoring an early netlist asserts that this environment exists, so a snapshot still held
    // should be restored or cleared before this call.
    m_fsyn_env.reset();
}

void FITCC_ENV::save_early_fsyn_netlist()
{
    // Only one snapshot is held: saving again discards the earlier one.
    m_early_fsyn_netlist = std::make_unique<FITCC_SAVE_RESTORE>(this);
    m_early_fsyn_netlist->init();
    m_early_fsyn_netlist->save_atom_netlist_and_fitcc_state();
    m_early_fsyn_netlist->checkpoint_rdb_table();
}

void FITCC_ENV::restore_early_fsyn_netlist()
{
    if (!m_early_fsyn_netlist)
        return;
    // The table goes back first and the netlist second, the reverse of the order in which they
    // were saved.
    m_early_fsyn_netlist->rollback_rdb_table();
    m_early_fsyn_netlist->restore_atom_netlist_and_fitcc_state();
    // A snapshot serves one restore; a second call returns at the check above and changes nothing.
    clear_early_fsyn_netlist();

    INTERNAL_ASSERT(m_fsyn_env);
    CSYN_EXPERT_INTERFACE* expert = m_fsyn_env->get_fsyn_expert();
    // The expert's record of early changes describes the netlist that was just rolled back, so it
    // is dropped before the expert reads the restored one.
    expert->forget_early_changes();
    expert->reload_netlist();
    clear_early_fsyn_did_something();
    // The checker's usage was counted before the rollback, so it is counted again over the entire
    // design.
    if (m_clock_region_checker)
        m_clock_region_checker->load_usage_for_entire_design();
}

void FITCC_ENV::clear_early_fsyn_netlist()
{
    m_early_fsyn_netlist.reset();
}

void FITCC_ENV::set_periphery_flow(FITCC_PERIPHERY_FLOW* flow)
{
    // Changing from one flow to another takes two calls, the first with null. Passing null is
    // accepted whether or not a flow is set.
    if (flow)
        INTERNAL_ASSERT(m_periph_flow == NULL);
    m_periph_flow = flow;
}
