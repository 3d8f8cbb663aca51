// The empty-partition flow utility: whether the flow may run, the state that the fitter keeps around the toolkit's
// work, and the exports that the incremental utility forwards.
#include "fitter/fitcc/incremental/fitcc_empty_utility_impl.h"

#include "db/ztk/ztk_empty_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_option.h"
#include "platform/project/idu_partition.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>

namespace {

// The internal family codes that the flow does not support.
constexpr bool is_unsupported_family(int code)
{
    // The ranges are closed, so the gaps between them stay supported: 6 and 11 are refused while 7
    // to 10 pass, and 57 passes between the refused 56 and 58. Codes from 59 up and negative codes
    // pass as well, so a family added later counts as supported until its code is listed here.
    return (code >= 0 && code <= 6) || code == 11 || code == 12 || code == 15 || (code >= 18 && code <= 40) ||
           (code >= 45 && code <= 47) || (code >= 52 && code <= 56) || code == 58;
}

// Asserts the environment here so that the tests below can chain calls on the result without
// checks of their own.
FITCC_ENV* current_env()
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT(env);
    return env;
}

const CMP_FACADE& current_facade()
{
    const CMP_FACADE* facade = current_env()->get_cmp();
    INTERNAL_ASSERT(facade);
    return *facade;
}

// True needs three things at once: the option is set to something other than off, a file option
// exists, and the named file is on disk.
bool user_rcf_is_used()
{
    const HDB_CMP_ACTION_PT_INSTANCE* cap = current_env()->get_cap();
    const HDB_ENUM_OPTION* use_file = HDB_ENUM_OPTION::get_enum_option(cap, ACF_ROUTING_CONSTRAINTS);
    // An option that is absent counts the same as one switched off.
    if (!use_file || use_file->get_value() == ACF_VALUE_OFF)
        return false;
    const HDB_FILENAME_OPTION* file = HDB_FILENAME_OPTION::get_filename_option(cap, ACF_ROUTING_CONSTRAINTS_FILE);
    // A file that is named but does not exist does not count as use, so it does not stop the flow.
    return file && FIO_FILE_SYSTEM::exists(file->get_value());
}

// The preserved routing of some partition cannot be taken over.
bool preserved_routing_is_unusable(const FITCC_ZIC_UTILITY* zic_util)
{
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    // With no partitions to look at, nothing speaks against the flow; a missing port manager has
    // by then been refused by the eligibility table.
    if (!zic_util || !bp_manager)
        return false;
    const FITCC_ZIC_PARTITION_INFO* info = zic_util->get_partition_info();
    // A null array ends the loop before its first read. Otherwise it is indexed by partition
    // number and must have an entry for each partition the port manager counts.
    for (int partition = 0; info && partition < bp_manager->get_num_partitions(); ++partition) {
        // Both flags are needed: invalid routing does not matter in a partition that was not to
        // keep it.
        if (info[partition].preserve_routing && info[partition].routing_invalid)
            return true;
    }
    return false;
}

// One test of the eligibility: when `refuses` answers true, the flow is off and the line says why.
struct ELIGIBILITY_TEST {
    // A plain function pointer, so the lambdas in the table can capture nothing; each looks up the
    // environment when it is called.
    bool (*refuses)();
    // Used as a printf format whose one argument is the family code: it may hold a single %d or
    // none, and a literal percent sign must be doubled.
    const char* debug_line;
};

// Order matters, as the first refusal ends the run: the "no TDC" entry must stay ahead of the "no
// STA" entry, which dereferences the accessories without a check.
const ELIGIBILITY_TEST k_eligibility_tests[] = {
    {[] { return current_env()->is_io_smart_recompile(); }, "FITCC_EMPTY: not supported for IO smart recompile!"},
    {[] { return current_env()->is_castline_compile_using_post_fit_netlist(); },
     "FITCC_EMPTY: not supported for CL-postfit compile!"},
    {[] {
         const CMP_FACADE& facade = current_facade();
         return facade.is_castline_atm() || facade.is_brackwen() || facade.is_incremental_tapwell();
     },
     "FITCC_EMPTY: not supported for CL-ATM or Brackwen compile!"},
    {[] { return current_env()->get_eco()->is_eco_compile(); }, "FITCC_EMPTY: not supported for ECO compile!"},
    {[] { return FITCC_FSDA_UTILITY::get_instance(false)->is_fsda_compile(); },
     "FITCC_EMPTY: not supported for FSDA compile!"},
    {[] { return FITCC_PR_UTILITY::get_instance()->is_pr_compile(); }, "FITCC_EMPTY: not supported for PR compile!"},
    {[] { return tdc_get_accessories() == nullptr; }, "FITCC_EMPTY: no TDC!"},
    {[] { return !tdc_get_accessories()->get_is_sta_mode(); }, "FITCC_EMPTY: no STA!"},
    {[] { return CUT_UTIL::get_boundary_port_manager() == nullptr; }, "FITCC_EMPTY: no ZIC!"},
    {[] {
         // A compile without a reuse manager passes this test.
         const FITCC_CONSTRAINT_REUSE_MANAGER* reuse = current_env()->get_constraint_reuse_manager();
         return reuse && reuse->is_incremental_reuse_enabled();
     },
     "FITCC_EMPTY: not supported with IWAP!"},
    {[] { return IDU_PROJECT_INFO::is_fitter_rapid_recompile_enabled(); },
     "FITCC_EMPTY: not supported with fitter Rapid Recoompile!"},
    {[] { return current_facade().is_check_ios(); }, "FITCC_EMPTY: not supported with check-IOs"},
    {[] { return current_facade().is_early_timing_estimate(); },
     "FITCC_EMPTY: not supported with early-timing-estimate!"},
    {[] { return current_facade().is_io_smart_recompile(); }, "FITCC_EMPTY: not supported with IO-smart-recompile!"},
    {[] { return current_facade().is_live_io_check(); }, "FITCC_EMPTY: not supported with live-IO-check!"},
    {[] { return is_unsupported_family(current_env()->get_internal_family_code()); },
     "FITCC_EMPTY: family %d not supported!"},
    {[] { return !cfg_is_on("zic_empty_allowed_with_user_rcf") && user_rcf_is_used(); },
     "FITCC_EMPTY: Not supported with user RCF file"},
};

} // namespace

// ---- The implementation.

FITCC_EMPTY_UTIL_IMPL::FITCC_EMPTY_UTIL_IMPL(FITCC_ZIC_UTILITY* zic_util) : m_zic_util(zic_util)
{
    FITCC_ENV* env = current_env();
    // Created before the tests run, so the toolkit's instance exists even when they refuse the
    // flow; the destructor destroys it in either case.
    ZTK_EMPTY_UTIL::create_instance(env->get_atom_netlist(), env->get_internal_family_code());
    INTERNAL_ASSERT(ZTK_EMPTY_UTIL::is_empty_flow_enabled());
    // The partitions are scanned only once the table has passed, and not at all when the setting
    // tolerates bad constraints.
    m_enabled = passes_eligibility_test() &&
                (cfg_is_on("zic_empty_allowed_with_bad_rcf") || !preserved_routing_is_unusable(m_zic_util));
    if (m_enabled)
        DEBUG_PRINTF("FITCC_EMPTY_UTIL: Empty VPR flow enabled!");
}

FITCC_EMPTY_UTIL_IMPL::~FITCC_EMPTY_UTIL_IMPL()
{
    m_loc_map.reset();
    m_gid_map.reset();
    m_hide_set.reset();
    // Of the two registered sets only this one is deleted; the other belongs to whoever registered
    // it and is merely forgotten.
    rcf_drl_rcf_wrapper_delete(m_re_rcf);
    m_vpr_rcf = nullptr;
    // Gives up this utility's share; the netlist lives on while another holder keeps it.
    m_bcm_netlist.reset();
    ZTK_EMPTY_UTIL::destroy();
}

bool FITCC_EMPTY_UTIL_IMPL::passes_eligibility_test()
{
    for (const ELIGIBILITY_TEST& test : k_eligibility_tests) {
        if (test.refuses()) {
            // Every line gets the family code, though only the family entry prints it.
            DEBUG_PRINTF(test.debug_line, current_env()->get_internal_family_code());
            return false;
        }
    }
    return true;
}

void FITCC_EMPTY_UTIL_IMPL::register_rcf(RCF_INTERFACE_WRAPPER* vpr_rcf, RCF_INTERFACE_WRAPPER* re_rcf)
{
    m_vpr_rcf = vpr_rcf;
    // Registering the set already held must not delete it, or the member would be left pointing at
    // freed memory. A different set, or null, replaces the old one, which is deleted first.
    if (re_rcf != m_re_rcf)
        rcf_drl_rcf_wrapper_delete(m_re_rcf);
    m_re_rcf = re_rcf;
}

bool FITCC_EMPTY_UTIL_IMPL::filter_re_rcf(RCF_FILTER* filter)
{
    // Having no set to filter counts as success.
    if (!m_re_rcf)
        return true;
    const bool debug = cfg_is_on("zic_empty_debug");
    if (debug)
        m_re_rcf->write_text("zic_empty-original_re_netlist.rcf", false, nullptr, nullptr, false);
    // The filter changes the held set itself, so the "original" debug copy has to be written
    // before this call.
    m_re_rcf->apply_filter(nullptr, filter);
    if (debug)
        m_re_rcf->write_text("zic_empty-filtered_re_netlist.rcf", false, nullptr, nullptr, false);
    return true;
}

// ---- The exports.

FITCC_EMPTY_UTILITY::FITCC_EMPTY_UTILITY(FITCC_ZIC_UTILITY* zic_util)
    : m_impl(std::make_unique<FITCC_EMPTY_UTIL_IMPL>(zic_util))
{
    INTERNAL_ASSERT_TEXT(m_impl != nullptr, "m_impl != 0");
}

// Defined here, where the implementation's type is complete: the header only declares it, and
// unique_ptr needs the full type to delete it.
FITCC_EMPTY_UTILITY::~FITCC_EMPTY_UTILITY()
{
    INTERNAL_ASSERT(m_impl);
}

bool FITCC_EMPTY_UTILITY::is_empty_flow_enabled() const
{
    return m_impl->is_empty_flow_enabled();
}
void FITCC_EMPTY_UTILITY::register_rcf(RCF_INTERFACE_WRAPPER* vpr_rcf, RCF_INTERFACE_WRAPPER* re_rcf)
{
    m_impl->register_rcf(vpr_rcf, re_rcf);
}
void FITCC_EMPTY_UTILITY::register_bcm_netlist(std::shared_ptr<U2B_BCM_NETLIST> netlist)
{
    m_impl->register_bcm_netlist(std::move(netlist));
}
bool FITCC_EMPTY_UTILITY::has_locked_nodes() const
{
    return m_impl->has_locked_nodes();
}
bool FITCC_EMPTY_UTILITY::filter_re_rcf(RCF_FILTER* filter)
{
    return m_impl->filter_re_rcf(filter);
}
bool FITCC_EMPTY_UTILITY::is_empty_node(const CDB_ATOM_NODE* atom) const
{
    return m_impl->is_empty_node(atom);
}
// GID_MAP fills itself on construction and offers no way to update it, so locations kept in it do
// not follow later moves of the atoms.
bool FITCC_EMPTY_UTILITY::has_cached_postfit_gid(const CDB_ATOM_NODE* atom, unsigned* gid) const
{
    return m_impl->has_cached_postfit_gid(atom, gid);
}
bool FITCC_EMPTY_UTILITY::cache_postfit_gids()
{
    return m_impl->cache_postfit_gids();
}
bool FITCC_EMPTY_UTILITY::determine_hide_set(ZTK_EMPTY_FILTER* filter)
{
    return m_impl->determine_hide_set(filter);
}
bool FITCC_EMPTY_UTILITY::hide_locked_nodes()
{
    return m_impl->hide_locked_nodes();
}
bool FITCC_EMPTY_UTILITY::show_locked_nodes(bool success, bool retry)
{
    return m_impl->show_locked_nodes(success, retry);
}
