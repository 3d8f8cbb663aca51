#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"

#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "db/ztk/ztk_empty_filter.h"
#include "db/ztk/ztk_rcf_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_empty_utility.h"
#include "fitter/fitcc/incremental/fitcc_rcf_retry_copy.h"
#include "fitter/fitcc/incremental/fitcc_rr_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_pwr_tile_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

FITCC_INCREMENTAL_UTILITY::FITCC_INCREMENTAL_UTILITY(FITCC_ENV* env) : m_env(env)
{
    DEBUG_PRINTF("Initialising fitcc incremental utility");
    m_chip_db_entry = env->get_chip_db_entry();
    INTERNAL_ASSERT_TEXT(m_chip_db_entry != nullptr, "m_chip_db_entry != NULL");
    m_atom_netlist = m_chip_db_entry->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(m_atom_netlist != nullptr, "m_atom_netlist != NULL");
    m_cmp = env->get_cmp();
    INTERNAL_ASSERT_TEXT(m_cmp != nullptr, "m_cmp != NULL");
    m_design = env->get_design();
    INTERNAL_ASSERT_TEXT(m_design != nullptr, "m_design != 0");
    set_flow_attributes();
}

FITCC_INCREMENTAL_UTILITY::~FITCC_INCREMENTAL_UTILITY()
{
    DEBUG_PRINTF("~FITCC_INCREMENTAL_UTILITY()");
    // A fit that ends before its post operations (a periphery that cannot be placed, a script that stops after the
    // preparation) never flushes the report that it created, which holds its facade: the next fit of the process,
    // on a facade of its own, would write into the freed one. The report ends with its fit, unwritten.
    if (m_zic_report && ZTK_ZIC_RPT::get_zic_report() == m_zic_report)
        ZTK_ZIC_RPT::discard_zic_report();
    // A copy for a retry that is still being written reads the set that goes here.
    m_retry_copy.reset();
    delete_rcf_wrapper_object();
    delete std::exchange(m_empty_util, nullptr);
    delete std::exchange(m_zic_util, nullptr);
    delete std::exchange(m_rr_util, nullptr);
    if (m_previous_compilation_util && m_amm_lib) {
        const auto free_utility = reinterpret_cast<decltype(&amm_free)>(thr_drl_find_function(m_amm_lib, "amm_free"));
        INTERNAL_ASSERT_TEXT(free_utility != nullptr, thr_drl_get_error().c_str());
        free_utility(std::exchange(m_previous_compilation_util, nullptr));
    }
}

// A Brackwen compile works on the post-fit netlist unless the switch asks for the post-synthesis one; an
// engineering-change compile always does.
void FITCC_INCREMENTAL_UTILITY::set_flow_attributes()
{
    const bool is_brackwen = m_cmp->is_incremental_tapwell() || m_cmp->is_brackwen();
    if (is_brackwen && !cfg_is_on("brackwen_use_post_syn_netlist"))
        m_using_post_fit_netlists = true;
    else
        m_using_post_fit_netlists = m_cmp->is_fitter_eco();
}

// The routing constraints that a fit made never outlive its environment.
void FITCC_INCREMENTAL_UTILITY::delete_rcf_wrapper_object()
{
    if (RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr())
        rcf_drl_rcf_wrapper_delete(rcf);
}

void FITCC_INCREMENTAL_UTILITY::set_constrained_route_stats(int num_nets, int num_constrained_nets)
{
    m_num_nets = num_nets;
    m_num_constrained_nets = num_constrained_nets;
    if (ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report())
        report->set_constrained_route_stats(num_constrained_nets, num_nets);
}

void FITCC_INCREMENTAL_UTILITY::set_partition_constrained_route_stats(
    int requested, int total, const std::vector<std::vector<int>>& requested_matrix,
    const std::vector<std::vector<int>>& total_matrix)
{
    if (ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report())
        report->set_partition_constrained_route_stats(requested, total, requested_matrix, total_matrix);
}

bool FITCC_INCREMENTAL_UTILITY::should_run_incremental_dat() const
{
    constexpr int k_default_threshold_percent = 90;
    constexpr int k_percent = 100;
    const int threshold = cfg_get_int_value("fitcc_zic_idat", k_default_threshold_percent);
    INTERNAL_ASSERT_TEXT(m_num_nets >= 0, "m_num_nets >= 0");
    INTERNAL_ASSERT_TEXT(m_num_constrained_nets >= 0, "m_num_constrained_nets >= 0");
    const bool should_run = m_num_constrained_nets * k_percent / (m_num_nets + 1) > threshold;
    DEBUG_PRINTF("should_run_incremental_dat(%d): %d / %d: %d", threshold, m_num_constrained_nets, m_num_nets,
                 should_run);
    return should_run;
}

void FITCC_INCREMENTAL_UTILITY::compute_per_partition_used_tiles()
{
    FITCC_ZIC_PWR_TILE_UTILITY(m_env).work();
}

// ---- Atom queries of the spare-pin flow

bool FITCC_INCREMENTAL_UTILITY::is_atom_fed_by_pll(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "atom_node != 0");
    for (const CDB_ATOM_ITERM* input : atom->iterms()) {
        const CDB_ATOM_OTERM* source = input->get_source();
        if (source && source->get_my_node()->is_pll() && source->get_any_usage_as() == DB_EXT_CLOCK_OUT)
            return true;
    }
    return false;
}

bool FITCC_INCREMENTAL_UTILITY::does_oterm_feed_pll(const CDB_ATOM_OTERM* oterm) const
{
    INTERNAL_ASSERT_TEXT(oterm != nullptr, "source_oterm != 0");
    return oterm->has_fanout_exactly(1) && oterm->get_first_fanout()->get_any_usage_as() == DB_PLL_FEED_IN;
}

// The families here have no I/O utility of their own that knows differential pairs or transceiver pins, so no pin is
// taken for either.
bool FITCC_INCREMENTAL_UTILITY::is_differential_neg_pin(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "atom_node != NULL");
    INTERNAL_ASSERT_TEXT(atom->is_pin(), "atom_node->is_pin()");
    return false;
}

bool FITCC_INCREMENTAL_UTILITY::is_hssi_pin(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "atom_node != NULL");
    INTERNAL_ASSERT_TEXT(atom->is_pin(), "atom_node->is_pin()");
    return false;
}

// ---- Forwarded to the partition utility

void FITCC_INCREMENTAL_UTILITY::finish_loading_earlier_routing() const
{
    if (m_zic_util)
        m_zic_util->take_map_rcf();
}

RCF_INTERFACE_WRAPPER* FITCC_INCREMENTAL_UTILITY::get_raw_rcf() const
{
    return m_zic_util ? m_zic_util->get_map_rcf() : nullptr;
}

ZTK_RCF_UTIL* FITCC_INCREMENTAL_UTILITY::get_rcf_util(bool recreate)
{
    return m_zic_util ? m_zic_util->get_rcf_util(recreate) : nullptr;
}

bool FITCC_INCREMENTAL_UTILITY::partition_preserves_routing(int partition) const
{
    if (!m_zic_util || partition == -1 || !m_zic_util->get_partition_info())
        return false;
    return m_zic_util->get_partition_info()[partition].preserve_routing;
}

bool FITCC_INCREMENTAL_UTILITY::does_clock_routing_match_previous_compile(const CDB_ATOM_OTERM* oterm, unsigned gid)
{
    return m_zic_util ? m_zic_util->node_can_preserve_routing(oterm->get_my_node(), gid) : true;
}

bool FITCC_INCREMENTAL_UTILITY::does_clock_routing_match_previous_compile(const std::string& name, unsigned gid)
{
    return m_zic_util ? m_zic_util->node_can_preserve_routing(name, gid) : true;
}

bool FITCC_INCREMENTAL_UTILITY::has_postfit_fanout(const CDB_ATOM_OTERM* oterm) const
{
    return m_zic_util ? m_zic_util->should_preserve_routing(oterm) : false;
}

bool FITCC_INCREMENTAL_UTILITY::has_routing_constraints(const CDB_ATOM_ITERM* iterm)
{
    const ZTK_RCF_UTIL* rcf_util = m_zic_util ? m_zic_util->get_rcf_util(false) : nullptr;
    if (!rcf_util)
        return false;
    INTERNAL_ASSERT_TEXT(iterm != nullptr, "iterm");
    return rcf_util->is_iterm_routing_constrained(iterm, nullptr, nullptr);
}

void FITCC_INCREMENTAL_UTILITY::update_iterm_routing_preservation_info(const CDB_ATOM_ITERM* old_iterm,
                                                                       const CDB_ATOM_ITERM* new_iterm)
{
    if (ZTK_RCF_UTIL* rcf_util = m_zic_util ? m_zic_util->get_rcf_util(false) : nullptr)
        rcf_util->update_iterm_routing_preservation_info(old_iterm, new_iterm);
}

int FITCC_INCREMENTAL_UTILITY::get_rcf_row_clock_capacity_reduction(int x, int y) const
{
    return m_zic_util ? m_zic_util->get_rcf_row_clock_capacity_reduction(x, y) : 0;
}

// ---- Forwarded to the fitter's empty-partition utility, which the refit preparation makes when the toolkit's switch
// of the flow is on. Without one these give the answers of a compile without the flow.

bool FITCC_INCREMENTAL_UTILITY::is_empty_flow_enabled() const
{
    return m_empty_util && m_empty_util->is_empty_flow_enabled();
}
bool FITCC_INCREMENTAL_UTILITY::is_empty_node(const CDB_ATOM_NODE* atom) const
{
    return m_empty_util && m_empty_util->is_empty_node(atom);
}
bool FITCC_INCREMENTAL_UTILITY::has_cached_postfit_gid(const CDB_ATOM_NODE* atom, unsigned* gid) const
{
    return m_empty_util && m_empty_util->has_cached_postfit_gid(atom, gid);
}
void FITCC_INCREMENTAL_UTILITY::register_rcf(RCF_INTERFACE_WRAPPER* map_rcf, RCF_INTERFACE_WRAPPER* re_rcf)
{
    if (m_empty_util)
        m_empty_util->register_rcf(map_rcf, re_rcf);
}
void FITCC_INCREMENTAL_UTILITY::register_bcm_netlist(std::shared_ptr<U2B_BCM_NETLIST> netlist)
{
    // Without the flow nobody takes the netlist over: it goes with the last holder.
    if (m_empty_util)
        m_empty_util->register_bcm_netlist(std::move(netlist));
}
bool FITCC_INCREMENTAL_UTILITY::determine_hide_set(ZTK_EMPTY_FILTER* filter)
{
    if (m_empty_util)
        return m_empty_util->determine_hide_set(filter);
    delete filter;
    return true;
}
bool FITCC_INCREMENTAL_UTILITY::hide_locked_nodes(ZTK_EMPTY_FILTER* filter)
{
    // The hide set was decided beforehand; a filter has no say any more.
    delete filter;
    return !m_empty_util || m_empty_util->hide_locked_nodes();
}
bool FITCC_INCREMENTAL_UTILITY::show_locked_nodes(bool fit_succeeded, bool will_retry)
{
    return !m_empty_util || m_empty_util->show_locked_nodes(fit_succeeded, will_retry);
}
bool FITCC_INCREMENTAL_UTILITY::has_locked_nodes() const
{
    return !m_empty_util || m_empty_util->has_locked_nodes();
}
bool FITCC_INCREMENTAL_UTILITY::filter_re_rcf(RCF_FILTER* filter)
{
    return !m_empty_util || m_empty_util->filter_re_rcf(filter);
}
bool FITCC_INCREMENTAL_UTILITY::cache_postfit_gids()
{
    return !m_empty_util || m_empty_util->cache_postfit_gids();
}

// ---- Forwarded to the rapid-recompile utility

void FITCC_INCREMENTAL_UTILITY::save_connection_delay_budgets(const CDB_ATOM_ITERM* iterm, float min_budget,
                                                              float max_budget)
{
    if (m_rr_util)
        m_rr_util->save_connection_delay_budgets(iterm, min_budget, max_budget);
}

void FITCC_INCREMENTAL_UTILITY::clear_saved_connection_delay_budgets()
{
    if (m_rr_util)
        m_rr_util->clear_saved_connection_delay_budgets();
}

bool FITCC_INCREMENTAL_UTILITY::start_extra_fitter_info_beside()
{
    return m_rr_util && m_rr_util->start_final_slacks_beside();
}

void FITCC_INCREMENTAL_UTILITY::save_extra_fitter_info()
{
    if (m_rr_util)
        m_rr_util->save_extra_fitter_timing_info();
}
