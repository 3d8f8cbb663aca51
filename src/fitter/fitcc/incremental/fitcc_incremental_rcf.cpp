// The process's routing constraints in an incremental fit: made from the earlier routing, completed before each
// attempt, and kept for a retry.
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_rcf_retry_copy.h"
#include "fitter/fitcc/incremental/fitcc_rr_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/device/dev_family_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cdb_types.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/pdb_file.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_gnd_lcell_manager.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace {

// The copy of the constraints that the latest attempt was handed.
std::string retry_rcf_name()
{
    return FIO_PATH(gen_get_db_dir_full_name()).fullpath() + ".retry";
}

// Debug copies of the constraints, in the working directory.
void write_debug_rcf(const RCF_INTERFACE_WRAPPER* rcf, const char* file_name, bool with_placement,
                     const CDB_ATOM_NETLIST* netlist)
{
    rcf->write_text(file_name, with_placement, nullptr, netlist, false);
}

} // namespace

bool FITCC_INCREMENTAL_UTILITY::re_to_rcf()
{
    DEBUG_PRINTF("Incremental Flow: Creating RCF from RE net");
    unsigned count = 0;
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    if (rcf) {
        count = rcf->get_num_constraints();
    } else if (m_chip_db_entry->get_re_netlist()->has_nodes()) {
        const CMP_FACADE* facade = m_env->get_cmp();
        INTERNAL_ASSERT_TEXT(facade != nullptr, "facade");
        INTERNAL_ASSERT_TEXT(facade->is_brackwen() || facade->is_incremental_tapwell() || facade->is_fitter_eco(),
                             "Non-ECO flow with RE netlist in pre-fitter!");
        rcf = rcf_drl_rcf_wrapper_factory();
        rcf_drl_set_rcf_wrapper_ptr(rcf);
        if (rcf->collect(m_atom_netlist, RCF_COLLECT_ROUTING))
            count = rcf->get_num_constraints();
    }

    m_has_routing_constraints = count != 0;
    if (count != 0) {
        DEBUG_PRINTF("RCF: Preserving routing for %d nets...", static_cast<int>(count));
        if (cfg_is_on("zid_debug_ini"))
            write_debug_rcf(rcf, "zid_routing_constraints.rcf", true, m_atom_netlist);
    } else if (rcf) {
        // An empty set of constraints never stays behind.
        rcf_drl_rcf_wrapper_delete(rcf);
    }
    return m_has_routing_constraints;
}

void FITCC_INCREMENTAL_UTILITY::clear_re_network(bool keep_atom_locations)
{
    DEBUG_PRINTF("Clearing previous RE network and atom locations.");
    // Clearing the routing netlist detaches every atom from its routing element.
    m_chip_db_entry->get_re_netlist()->clear_all_data();
    if (!keep_atom_locations)
        for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes())
            m_env->get_device()->clear_atom_location(atom->get_id());
    if (m_env->get_device()->is_structured_asic_family())
        FITCC_ZIC_UTILITY::cleanup_router_inserted_atoms();
}

bool FITCC_INCREMENTAL_UTILITY::create_postfit_rcf(bool allows_filter_beside_placement)
{
    bool result = true;
    if (m_zic_util) {
        result = m_zic_util->create_postfit_rcf(allows_filter_beside_placement && may_filter_beside_placement());
        if (m_zic_util->is_filter_pass_pending())
            return result;
    }
    return result && finish_postfit_rcf();
}

// The earlier routing's filter pass may go on beside the engine's placement in the first attempt, which has no set of
// an earlier attempt to read back, where nothing after the pass reads files that may tell the user of a fault: the
// hold fix-up of a rapid recompile reads the earlier compile's records of its connections.
bool FITCC_INCREMENTAL_UTILITY::may_filter_beside_placement() const
{
    return !m_rcf_emptied_by_router &&
           !(m_rr_util && ZTK_RR_UTILITY::is_fitter_rapid_recompile_hold_fixup_flow_enabled());
}

bool FITCC_INCREMENTAL_UTILITY::finish_postfit_rcf()
{
    mark_ground_cells_for_report();
    const bool result = !m_rr_util || m_rr_util->adjust_vpr_rcf();
    // The index of the constrained inputs (`get_rcf_util`) is made when something first asks for it rather than
    // here, before the finishing call: the fit's own steps never ask, and walking every fan-out of the design by
    // name for it cost nearly as much as the filter pass. Made later it answers as it would have here, since the
    // pruning drops only steps that lead to no destination, and the index reads the destinations and the hops
    // before them alone.
    if (RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr(); result && rcf)
        rcf->finish_postfit_constraints();
    return result;
}

// The placement has ended and nothing has read the constraints: they are made, in the order in which
// create_postfit_rcf() would have made them, and copied for a retry. The ground cells are counted for the report from
// the netlist as it stands, which the placement has not changed yet.
void FITCC_INCREMENTAL_UTILITY::complete_rcf_for_engine()
{
    if (!m_zic_util || !m_zic_util->is_filter_pass_pending())
        return;
    m_zic_util->complete_postfit_rcf();
    const bool is_finished = finish_postfit_rcf();
    INTERNAL_ASSERT_TEXT(is_finished, "finish_postfit_rcf");
    save_rcf_for_retry_and_trim_for_engine();
}

// The incremental-compilation report counts the placement that each partition kept, once the ground cells of the
// partitions are marked.
void FITCC_INCREMENTAL_UTILITY::mark_ground_cells_for_report() const
{
    ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report();
    if (!report)
        return;
    CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    netlist->clear_all_flags(CDB_NODE_FLAG_MARKED);
    const BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager();
    if (const FMAIN_GND_LCELL_MANAGER* ground = FMAIN_ENV::get_fmain_gnd_lcell_manager(); partitions && ground)
        for (int partition = 0; partition < partitions->get_num_partitions(); ++partition)
            if (CDB_ATOM_NODE* cell = ground->get_gnd_lcell(partition))
                cell->set_flags(CDB_NODE_FLAG_MARKED);
    report->collect_placement_data();
}

FITCC_RCF_RETRY_COPY::FITCC_RCF_RETRY_COPY(std::string base_name, RCF_INTERFACE_WRAPPER& set,
                                           RCF_PLACEMENTS_LET_GO placements, bool is_written_already)
    : m_base_name(std::move(base_name)), m_set(set), m_placements(std::move(placements)),
      m_is_written_already(is_written_already)
{
    m_written = gen_start_beside([this] { write(); });
}

FITCC_RCF_RETRY_COPY::~FITCC_RCF_RETRY_COPY()
{
    if (m_written.valid())
        m_written.wait();
}

void FITCC_RCF_RETRY_COPY::write()
{
    if (!m_is_written_already)
        RCF_DB_MANAGER::write_scratch_pdb(m_base_name, std::as_const(m_set), m_placements);
    m_placements = {};
}

bool FITCC_RCF_RETRY_COPY::finish()
{
    INTERNAL_ASSERT(m_written.valid());
    try {
        m_written.get();
        return true;
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        msg_post_error(failure.what());
    }
    for (RCF_PLACEMENT_RECORD& record : std::move(m_placements).take_records())
        m_set.add_placement_record(std::move(record));
    m_placements = {};
    m_set.prepare_after_load();
    return false;
}

bool FITCC_INCREMENTAL_UTILITY::save_rcf_for_retry()
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "save_rcf_for_retry");
    finish_rcf_for_retry();
    const std::string name = retry_rcf_name();
    RCF_DB_MANAGER::remove_pdb(name);
    m_retry_copy_of = nullptr;
    // Only a later attempt of this fit reads the copy back: it need not wait for the disk, which a copy of the
    // whole design's kept routing would.
    if (const RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
        rcf && (RCF_DB_MANAGER::share_unchanged_source(name, *rcf) || RCF_DB_MANAGER::save_scratch_pdb(name, rcf)))
        m_retry_copy_of = rcf;
    return true;
}

// The engine's placement takes longer than the copy of the whole design's kept routing, and nothing before the
// router's reading changes the nets: the copy is written while the engine places, or while the router reads the set
// where the set was completed once the placement had ended.
void FITCC_INCREMENTAL_UTILITY::save_rcf_for_retry_and_trim_for_engine()
{
    if (m_zic_util && m_zic_util->is_filter_pass_pending())
        return; // the set is copied once it is made (complete_rcf_for_engine)
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    if (!rcf || is_empty_flow_enabled()) {
        save_rcf_for_retry();
        return;
    }
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "save_rcf_for_retry");
    finish_rcf_for_retry();
    std::string name = retry_rcf_name();
    RCF_DB_MANAGER::remove_pdb(name);
    // A recompile that keeps every net of the earlier routing as it was read, as a rapid recompile of a small change
    // does, hands the attempt just what the earlier routing's database holds: the copy is that file.
    const bool is_shared = RCF_DB_MANAGER::share_unchanged_source(name, *rcf);
    m_retry_copy = std::make_unique<FITCC_RCF_RETRY_COPY>(std::move(name), *rcf, rcf->keep_nets_only(), is_shared);
    m_retry_copy_of = rcf;
    m_rcf_emptied_by_router = rcf;
}

void FITCC_INCREMENTAL_UTILITY::finish_rcf_for_retry()
{
    const std::unique_ptr<FITCC_RCF_RETRY_COPY> copy = std::move(m_retry_copy);
    if (!copy)
        return;
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "finish_rcf_for_retry");
    if (copy->finish())
        return;
    if (m_rcf_emptied_by_router == m_retry_copy_of)
        m_rcf_emptied_by_router = nullptr;
    m_retry_copy_of = nullptr;
}

bool FITCC_INCREMENTAL_UTILITY::load_rcf_for_retry()
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "load_rcf_for_retry");
    finish_rcf_for_retry();
    if (rcf_drl_get_rcf_wrapper_ptr()) {
        DEBUG_PRINTF("load_rcf_for_retry: RCF already loaded!");
        return true;
    }
    const std::string name = retry_rcf_name();
    if (!RCF_DB_MANAGER::exists_pdb(name)) {
        DEBUG_PRINTF("load_rcf_for_retry: No RCF to load (%s)", name.c_str());
        return true;
    }
    DEBUG_PRINTF("load_rcf_for_retry: Loading %s", name.c_str());
    RCF_INTERFACE_WRAPPER* rcf = RCF_DB_MANAGER::load_pdb(name);
    if (!rcf) {
        DEBUG_PRINTF("load_rcf_for_retry: failed to restore original RETRY-RCF!");
        return true;
    }
    rcf->prepare_after_load();
    rcf_drl_set_rcf_wrapper_ptr(rcf);
    DEBUG_PRINTF("load_rcf_for_retry: Restored RCF for retry!");
    if (cfg_is_on("zic_rcf_debug"))
        write_debug_rcf(rcf, "retry-vpr_restored.rcf", true, nullptr);
    return true;
}

// The nets go only where the copy for a retry was written from the set, which a later attempt then reads back. The
// set stays the process's own, empty, as what asks later whether the fit was given constraints is told so still.
// Freeing a whole design's nets takes milliseconds that the routing waits for: nothing reads them again, so they are
// freed on a thread of their own, which the fit waits for once the routing is over.
void FITCC_INCREMENTAL_UTILITY::release_rcf_once_read_by_router()
{
    finish_rcf_for_retry();
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    if (!rcf || rcf != m_retry_copy_of || is_empty_flow_enabled())
        return;
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "release_rcf_once_read_by_router");
    finish_rcf_release();
    m_rcf_release = gen_start_beside([contents = rcf->take_contents().release()] { delete contents; });
    m_rcf_emptied_by_router = rcf;
}

void FITCC_INCREMENTAL_UTILITY::finish_rcf_release()
{
    if (m_rcf_release.valid())
        m_rcf_release.get();
}

bool FITCC_INCREMENTAL_UTILITY::restore_rcf_released_by_router()
{
    finish_rcf_for_retry();
    finish_rcf_release();
    const RCF_INTERFACE_WRAPPER* emptied = std::exchange(m_rcf_emptied_by_router, nullptr);
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    if (!emptied || rcf != emptied)
        return true;
    rcf_drl_set_rcf_wrapper_ptr(nullptr);
    rcf_drl_rcf_wrapper_delete(rcf);
    const std::string name = retry_rcf_name();
    if (!RCF_DB_MANAGER::exists_pdb(name)) {
        msg_post_error(fmt::format("Can't read back the routing constraints of the earlier attempt: {} is missing",
                                   RCF_DB_MANAGER::get_file_name(name)));
        return false;
    }
    // A copy that cannot be read is named by the reading.
    load_rcf_for_retry();
    return rcf_drl_get_rcf_wrapper_ptr() != nullptr;
}

bool FITCC_INCREMENTAL_UTILITY::adjust_rcf_for_ram_split(const std::vector<CDB_ATOM_NODE*>* split_rams)
{
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    if (!rcf)
        return true;
    const bool adjusted = rcf->adjust_for_ram_split(*split_rams);
    if (cfg_is_on("zic_rcf_debug"))
        write_debug_rcf(rcf, "split_ram.rcf", false, nullptr);
    return adjusted;
}

bool FITCC_INCREMENTAL_UTILITY::adjust_rcf_port_names()
{
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    if (!rcf || !DEV_FAMILY_MANAGER().test_trait_of(m_env->get_internal_family_code(),
                                                    DEV_FAMILY_TRAIT_HAS_RENAMED_ROUTING_PORTS))
        return true;
    const FITCC_ENV* env = FITCC_ENV::get_env();
    const CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    const bool adjusted = rcf->adjust_port_names(netlist);
    if (cfg_is_on("zic_rcf_debug"))
        write_debug_rcf(rcf, "pre_vpr.rcf", false, nullptr);
    return adjusted;
}
