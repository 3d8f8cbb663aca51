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
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_pad_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/netlist/cdb_ram_info.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_pll_computation_util.h"
#include "platform/toolbox/cut_ram_util.h"

#include <algorithm>
#include <unordered_map>

// The counts of clear_invalid_atom_properties.
struct FITCC_ZIC_CLEARED_PROPERTIES {
    int delay_chains = 0;
    int globals = 0;
    int local_line_delay_chains = 0;
};

namespace {

using CLEARED = FITCC_ZIC_CLEARED_PROPERTIES;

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

// The memories' extra clock, enable and clear inputs, which a refit of a netlist-only partition does not keep.
constexpr DB_INPUT_PORT_TYPE k_extra_memory_inputs[] = {
    DB_CLOCK2, DB_CLOCK3, DB_LARGE_RAM_ENABLE2, DB_LARGE_RAM_ENABLE3, DB_CLEAR2, DB_CLEAR3};
// The modes that tie them to the block's physical ports.
constexpr CDB_RAM_FLAG_ENUM k_extra_memory_port_flags[] = {CDB_RAM_CLOCK0_PHYSICAL_PORT, CDB_RAM_CLOCK1_PHYSICAL_PORT,
                                                           CDB_RAM_CLEAR0_PHYSICAL_PORT, CDB_RAM_CLEAR1_PHYSICAL_PORT};

void clear_global(CDB_ATOM_ITERM* input, const CDB_ATOM_NODE* atom, CLEARED* cleared)
{
    DEBUG_PRINTF("Clearing global for iterm on atom %d", atom->get_id());
    input->set_global(CDB_GLOBAL_TYPE_NONE);
    ++cleared->globals;
}

void clear_local_line_delay_chain(CDB_ATOM_NODE* atom, CLEARED* cleared)
{
    if (!atom->get_or(CGA_BOOL_LOCAL_LINE_DELAY_CHAIN, false))
        return;
    atom->set(CGA_BOOL_LOCAL_LINE_DELAY_CHAIN, false);
    ++cleared->local_line_delay_chains;
}

// Which utility computes the parameters of a PLL of the earlier fit again, if any does.
enum class PLL_RECOMPUTATION { NONE, INTEGER, DASKIN };

PLL_RECOMPUTATION pll_recomputation_for(DEV_FAMILY_ENUM base_family, DEV_FAMILY_ENUM internal_family)
{
    if (CUT_PLL_COMPUTATION_UTIL::is_family_supported(internal_family))
        return PLL_RECOMPUTATION::INTEGER;
    if (base_family == DEV_FAMILY_DASKIN && internal_family != DEV_FAMILY_FLASH_LOGIC_II &&
        internal_family != DEV_FAMILY_FLASH_LOGIC)
        return PLL_RECOMPUTATION::DASKIN;
    return PLL_RECOMPUTATION::NONE;
}

// The Daskin family's computation takes its limits from the atom alone, as every device of the family has the same
// PLLs; the type that the refit asks for is the automatic one, which the computation settles.
void recompute_pll(CDB_ATOM_NODE* pll, PLL_RECOMPUTATION recomputation)
{
    switch (recomputation) {
    case PLL_RECOMPUTATION::INTEGER: CUT_PLL_COMPUTATION_UTIL::calculate_real_parameters(pll); break;
    case PLL_RECOMPUTATION::DASKIN: CUT_ATOM_DKN_PLL::calculate_real_parameters(pll); break;
    case PLL_RECOMPUTATION::NONE: break;
    }
}

// An input of global type OFF that a PLL or a clock buffer drives, whose type the partitions' boundaries may drop. The
// clean-up asks this of every input of the earlier fit's atoms, of which few are such: the input's own type is read
// before its source is reached.
bool is_off_global_of_clock_source(const CDB_ATOM_ITERM* input)
{
    if (input->get_global() != CDB_GLOBAL_TYPE_OFF)
        return false;
    const CDB_ATOM_NODE* source = input->get_source_node();
    return source && (source->is_pll() || source->is_clkbuf());
}

} // namespace

// The global type of an input that a PLL or a clock buffer drives is dropped where the net enters a partition whose
// netlist was synthesised anew.
void FITCC_ZIC_UTILITY::clear_globals_across_partitions(const CDB_ATOM_NODE* atom, CDB_ATOM_ITERM* input,
                                                        FITCC_ZIC_CLEARED_PROPERTIES* cleared) const
{
    if (!is_off_global_of_clock_source(input))
        return;
    int port = m_bp_manager->get_iterm_boundary_port(input);
    DEBUG_PRINTF("Checking bpid %d", port);
    while (port != BPM_OPEN && m_bp_manager->get_boundary_port_type(port) != BPM_BOUNDARY_PORT_TYPE_SOURCE) {
        const int mapping = m_bp_manager->get_boundary_port_mapping(port);
        int partition = m_bp_manager->get_boundary_port_partition(mapping != BPM_OPEN ? mapping : port);
        if (m_bp_manager->get_boundary_port_type(port) == BPM_BOUNDARY_PORT_TYPE_INPUT)
            partition = m_bp_manager->get_partition_parent(partition);
        INTERNAL_ASSERT_TEXT(partition != BPM_OPEN, "pid != BPM_OPEN");
        DEBUG_PRINTF("Node %d: Checking partition %d", atom->get_id(), partition);
        const BPM_PARTITION_SOURCE netlist_type = m_bp_manager->get_partition(partition).source;
        if (netlist_type == BPM_PARTITION_SOURCE_DESIGN_FILES || netlist_type == BPM_PARTITION_SOURCE_POST_SYNTHESIS) {
            clear_global(input, atom, cleared);
            return;
        }
        port = m_bp_manager->get_parent_boundary_port(port);
    }
}

// By partition id: whether the partition keeps only its netlist, or has an earlier placement that is not valid here.
std::vector<bool> FITCC_ZIC_UTILITY::partitions_that_keep_only_netlists() const
{
    const FITCC_ZIC_PARTITION_INFO* records = get_partition_info();
    std::vector<bool> keeps_only_netlist(m_bp_manager->get_num_partitions());
    for (int partition = 0; partition < std::ssize(keeps_only_netlist); ++partition)
        keeps_only_netlist[partition] =
            m_bp_manager->get_partition(partition).level == BPM_PRESERVE_NETLIST ||
            (records && (records[partition].invalid_placement || records[partition].num_placed_atoms == 0));
    return keeps_only_netlist;
}

// An atom of a partition that keeps only its netlist, or whose earlier placement is not valid here, loses what the
// earlier fit decided around its placement: global types, the memories' extra clock and clear inputs, and local-line
// delay chains. Its unplaced pure clock buffers are collected for removal.
void FITCC_ZIC_UTILITY::apply_netlist_only_fixups(CDB_ATOM_NODE* atom, bool demote_globals,
                                                  std::vector<CDB_ATOM_NODE*>* clock_buffers,
                                                  FITCC_ZIC_CLEARED_PROPERTIES* cleared)
{
    std::vector<CDB_ATOM_ITERM*> extra_memory_inputs;
    for (CDB_ATOM_ITERM* input : atom->iterms()) {
        CDB_ATOM_NODE* source = input->get_source_node();
        if (demote_globals && source && source->is_clkbuf() && CUT_CLKBUF_UTIL::is_pure_clkbuf(source) &&
            !source->is_placed()) {
            if (std::ranges::find(*clock_buffers, source) == clock_buffers->end())
                clock_buffers->push_back(source);
        } else if (demote_globals && input->get_global() != CDB_GLOBAL_TYPE_NONE) {
            input->set_global(CDB_GLOBAL_TYPE_NONE);
        }
        if (atom->is_ram() &&
            std::ranges::find(k_extra_memory_inputs, input->get_any_usage_as()) != std::end(k_extra_memory_inputs))
            extra_memory_inputs.push_back(input);
    }
    for (CDB_ATOM_ITERM* input : extra_memory_inputs) {
        input->remove_fanin();
        m_bp_manager->set_iterm_boundary_port(input, BPM_OPEN);
        atom->destroy_term(input);
    }
    if (atom->is_ram())
        for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B})
            for (const CDB_RAM_FLAG_ENUM flag : k_extra_memory_port_flags) {
                CDB_RAM_MODE mode;
                mode.set(flag);
                CUT_RAM_UTIL::clear_ram_mode(atom, port, mode);
            }
    clear_local_line_delay_chain(atom, cleared);
}

// The clock buffer goes: its loads are driven by its source, and the ports that it stood on pass to them and to the
// source.
void FITCC_ZIC_UTILITY::remove_postfit_clock_buffer(CDB_ATOM_NODE* buffer)
{
    INTERNAL_ASSERT_TEXT(buffer != nullptr, "atom");
    CDB_ATOM_ITERM* input = buffer->get_input_term_by_type(DB_IN_CLOCK);
    INTERNAL_ASSERT_TEXT(input != nullptr, "iterm");
    CDB_ATOM_OTERM* output = buffer->get_output_term_by_type(DB_OPORT_CLOCK_OUT);
    INTERNAL_ASSERT_TEXT(output != nullptr, "oterm");
    CDB_ATOM_OTERM* source = input->get_source();
    INTERNAL_ASSERT_TEXT(source != nullptr, "src_oterm");

    const int output_port = m_bp_manager->get_oterm_boundary_port(output);
    const int input_port = output_port != BPM_OPEN ? BPM_OPEN : m_bp_manager->get_iterm_boundary_port(input);
    std::vector<CDB_ATOM_ITERM*> loads(output->fanouts().begin(), output->fanouts().end());
    input->remove_fanin();
    for (CDB_ATOM_ITERM* load : loads) {
        INTERNAL_ASSERT_TEXT(load != nullptr, "dst_iterm");
        const int port = m_bp_manager->get_iterm_boundary_port(load);
        if (port != BPM_OPEN && m_bp_manager->get_boundary_port_mapping(port) != BPM_OPEN)
            m_bp_manager->set_iterm_boundary_port(load, m_bp_manager->get_boundary_port_mapping(port));
        if (input_port != BPM_OPEN) {
            INTERNAL_ASSERT_TEXT(port == BPM_OPEN, "bpid == BPM_OPEN");
            m_bp_manager->set_iterm_boundary_port(load, input_port);
        }
        load->remove_fanin();
        source->insert_fanout(load);
    }
    if (output_port != BPM_OPEN)
        m_bp_manager->replace_boundary_port_oterm(output, source);
    m_bp_manager->set_iterm_boundary_port(input, BPM_OPEN);
    m_env->get_design()->delete_atom(buffer, true);
    m_env->indicate_that_atom_netlist_is_modified();
}

void FITCC_ZIC_UTILITY::clear_invalid_atom_properties()
{
    INTERNAL_ASSERT_TEXT(m_netlist != nullptr, "netlist");
    const bool skip = m_facade->is_brackwen() || m_facade->is_incremental_tapwell() || m_facade->is_fitter_eco();
    const bool demote_globals =
        !DEV_FAMILY_MANAGER().test_trait_of(m_facade->get_base_family(), DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT) ||
        cfg_is_on("fitcc_zic_force_global_demotion_for_netlist_only_partitions");
    const PLL_RECOMPUTATION pll_recomputation = pll_recomputation_for(m_facade->get_base_family(), m_family);
    const bool fixes_netlist_only_partitions = !skip && m_bp_manager && !cfg_is_on("zic_disable_netlist_only_fixup");
    const FITCC_DESIGN* design = m_env->get_design();
    CLEARED cleared;
    std::vector<CDB_ATOM_NODE*> clock_buffers;
    // Asked for every atom of the earlier fit, and the same for all the atoms of a partition.
    const std::vector<bool> keeps_only_netlist =
        fixes_netlist_only_partitions ? partitions_that_keep_only_netlists() : std::vector<bool>();
    const auto keeps_only_its_netlist = [&](const CDB_ATOM_NODE* atom) {
        const int partition = m_bp_manager->get_node_partition(atom);
        return partition != BPM_OPEN && keeps_only_netlist[partition];
    };

    for (CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        if (!ZTK_RR_UTILITY::is_post_fit_atom(atom))
            continue;
        for (CDB_ATOM_ITERM* input : atom->iterms()) {
            if (input->use_delay_chain(DB_PAD_TO_CORE_DELAY) && !keeps_pad_to_core_delay_chain(input, design)) {
                input->set_delay_chain(DB_NO_DELAY_CHAIN, -1, false);
                ++cleared.delay_chains;
            }
            if (!input->get_source() && input->get_global() != CDB_GLOBAL_TYPE_NONE)
                clear_global(input, atom, &cleared);
            if (!skip && m_bp_manager && is_off_global_of_clock_source(input))
                clear_globals_across_partitions(atom, input, &cleared);
        }
        if (atom->is_pll())
            recompute_pll(atom, pll_recomputation);
        if (fixes_netlist_only_partitions && keeps_only_its_netlist(atom))
            apply_netlist_only_fixups(atom, demote_globals, &clock_buffers, &cleared);
    }

    INTERNAL_ASSERT_TEXT(m_bp_manager || clock_buffers.empty(), "clkbuf_set.empty()");
    for (CDB_ATOM_NODE* buffer : clock_buffers)
        remove_postfit_clock_buffer(buffer);
    if (!clock_buffers.empty())
        m_bp_manager->update_ports();

    if (m_facade->is_fitter_eco())
        for (CDB_ATOM_NODE* atom : m_netlist->nodes())
            if (atom->bit_is_legal(CDB_ATOM_BITS_ECO_CHANGED) && atom->test_bit(CDB_ATOM_BITS_ECO_CHANGED))
                clear_local_line_delay_chain(atom, &cleared);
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
