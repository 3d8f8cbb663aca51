// What a refit must not keep of the properties that the earlier fit gave its atoms, and of its region results.
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_pad_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/toolbox/cut_pll_computation_util.h"

#include <unordered_map>

namespace {

// The counts of clear_invalid_atom_properties.
struct CLEARED {
    int delay_chains = 0;
    int globals = 0;
    int local_line_delay_chains = 0;
};

// A pad-to-core delay chain stays only behind an unregistered input whose pad keeps such a chain.
bool keeps_pad_to_core_delay_chain(const CDB_ATOM_ITERM* input, const FITCC_DESIGN* design)
{
    const CDB_ATOM_OTERM* source = input->get_source();
    if (!source || source->is_registered())
        return false;
    const CDB_ATOM_NODE* source_atom = source->get_my_node();
    INTERNAL_ASSERT_TEXT(source_atom != nullptr, "src_atom");
    if (!source_atom->is_input() && !source_atom->is_io_ibuf())
        return false;
    const DEV_PAD* pad = design->get_pad_from_atom(source_atom);
    if (!pad)
        return true;
    return !(pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD) && !pad->get_bool_data(DEV_PAD_BOOL_IS_USER_IO));
}

void clear_global(CDB_ATOM_ITERM* input, const CDB_ATOM_NODE* atom, CLEARED* cleared)
{
    DEBUG_PRINTF("Clearing global for iterm on atom %d", atom->get_id());
    input->set_global(CDB_GLOBAL_TYPE_NONE);
    ++cleared->globals;
}

} // namespace

void FITCC_ZIC_UTILITY::clear_invalid_atom_properties()
{
    INTERNAL_ASSERT_TEXT(m_netlist != nullptr, "netlist");
    const bool skip = m_facade->is_brackwen() || m_facade->is_incremental_tapwell() || m_facade->is_fitter_eco();
    const bool recomputes_plls = CUT_PLL_COMPUTATION_UTIL::is_family_supported(m_family);
    const FITCC_DESIGN* design = m_env->get_design();
    CLEARED cleared;

    for (CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        if (!ZTK_RR_UTILITY::is_post_fit_atom(atom))
            continue;
        for (CDB_ATOM_ITERM* input : atom->iterms()) {
            if (input->use_delay_chain(DB_PAD_TO_CORE_DELAY) && !keeps_pad_to_core_delay_chain(input, design)) {
                input->set_delay_chain(DB_PAD_TO_CORE_DELAY, -1, false);
                input->set_delay_chain(DB_NO_DELAY_CHAIN, -1, false);
                ++cleared.delay_chains;
            }
            if (!input->get_source() && input->get_global() != CDB_GLOBAL_TYPE_NONE)
                clear_global(input, atom, &cleared);
        }
        if (atom->is_pll() && recomputes_plls)
            CUT_PLL_COMPUTATION_UTIL::calculate_real_parameters(atom);
        if (!skip && m_bp_manager && !cfg_is_on("zic_disable_netlist_only_fixup"))
            not_yet_supported("the netlist-only fix-ups of a partition's post-fit atoms");
    }
    DEBUG_PRINTF("clear_invalid_atom_properties(): %d %d %d", cleared.delay_chains, cleared.globals,
                 cleared.local_line_delay_chains);
}

bool FITCC_ZIC_UTILITY::cleanup_postfit_properties()
{
    const bool keeps_earlier_fit = m_env->is_castline_compile_using_post_fit_netlist() ||
                                   m_facade->is_incremental_tapwell() || m_facade->is_brackwen();
    const FITCC_ECO* eco = m_env->get_eco();
    if (!keeps_earlier_fit && (!m_facade->is_fitter_eco() || !eco->eco_skip_vpr())) {
        clear_invalid_atom_properties();
        m_env->get_netlist_reuse_utility()->clear_re_network(false);
    }

    CDB_CHIP_DB_ENTRY* chip = m_env->get_chip_db_entry();
    if (chip->get_bcm_netlist()) {
        DEBUG_PRINTF("Caching BCM netlist from previous compile...");
        m_env->get_netlist_reuse_utility()->register_bcm_netlist(chip->release_bcm_netlist());
    }

    const bool reuses_netlist =
        m_facade->is_incremental_tapwell() || m_facade->is_brackwen() || m_facade->is_fitter_eco();
    if (cfg_is_on("tessel_ignore_for_eco") && reuses_netlist)
        return true;

    CDB_DFP_RESULT* dfp = chip->get_dfp_result();
    if (m_facade->is_fitter_eco() && eco->eco_skip_vpr()) {
        // The regions keep where the earlier fit put them.
        FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
        if (!regions)
            return true;
        INTERNAL_ASSERT_TEXT(dfp != nullptr, "dfp_result");
        for (const CDB_DFP_RESULT_XR& region : dfp->get_results()) {
            if (!region.is_region_placed())
                continue;
            const int id = regions->get_xacto_region_id(region.name);
            if (id < 0)
                DEBUG_PRINTF("Region %s no longer exists!", region.name.c_str());
            else
                regions->set_postplace_results(id, region.origin_x, region.origin_y, region.height, region.width);
        }
        return true;
    }
    DEBUG_PRINTF("Clearing previous DFP results...");
    INTERNAL_ASSERT_TEXT(dfp != nullptr, "dfp_result");
    dfp->clear();
    return true;
}
