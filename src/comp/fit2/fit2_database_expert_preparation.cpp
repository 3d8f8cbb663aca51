/*
 * Takes an initialized design to the point where fitting can start. process_partitions sets up the
 * boundary port and atom modification managers, select_part settles the device,
 * annotate_atoms_with_chip links atoms to the chip, and check_fitter_netlist dumps and checks the
 * result. The caller runs them in that order on the m_facade and m_chip_entry left by the
 * initialization, and stops if either of the first two fails.
 */
#include "comp/fit2/fit2_database_expert_impl.h"
#include "comp/fit2/fit2_msgs.h"
#include "comp/fit_common/fit_databases.h"
#include "comp/fit_common/fit_partitions.h"
#include "comp/pks/pks_interface.h"
#include "comp/rpt/rpt_manager.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/frame/zexe_framework.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/toolbox/cut_atom_dumper.h"
#include "platform/toolbox/cut_netlist_checks.h"

bool FIT2_DATABASE_EXPERT_IMPL::process_partitions()
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Process Partitions");
    INTERNAL_ASSERT(m_bp_manager == NULL);
    INTERNAL_ASSERT(m_facade);
    INTERNAL_ASSERT(m_chip_entry);

    bool succeeded = true;
    // No manager means no partitions to load, and counts as success. With a manager, a failed load
    // posts the merge error and deletes the manager, while a successful one leaves the result to
    // fit_preserve_partitions.
    m_bp_manager = fit_create_boundary_port_manager(*m_facade);
    if (m_bp_manager && fit_load_partition_boundaries(m_bp_manager, *m_facade, DBM_TYPE_MAP)) {
        succeeded = fit_preserve_partitions(*m_bp_manager, *m_facade, false, nullptr);
    } else if (m_bp_manager) {
        fit2_post_message(EFIT2_PARTITION_MERGE_NOT_RUN(get_revision()));
        fit_delete_boundary_port_manager(m_bp_manager);
        succeeded = false;
    }
    // Made on the failing path too, so this step does not depend on succeeded.
    fit_create_atom_mod_manager(AMM_MODE_NORMAL, *m_facade, m_bp_manager);
    return succeeded;
}

bool FIT2_DATABASE_EXPERT_IMPL::select_part()
{
    // The device may be selected only once for a netlist, as the selection also initializes the
    // chip database.
    INTERNAL_ASSERT(!m_chip_entry->netlist_initialized_by_pks());
    if (!PKS_INTERFACE().select_device_and_init_cdb_chip(m_facade))
        return false;
    RPT_MANAGER(m_facade).collect_report_panel(RPT_PANEL_DEVICE_OPTIONS, true);
    m_facade->write_reports();
    // An error posted while the reports were collected or written also fails the step, even though
    // the device was selected.
    return !zexe_found_errors();
}

void FIT2_DATABASE_EXPERT_IMPL::annotate_atoms_with_chip()
{
    fit2_debug_print("Begin annotating the atoms with reference to their chip");
    INTERNAL_ASSERT(m_chip_entry != NULL);
    INTERNAL_ASSERT(m_facade != NULL);
    INTERNAL_ASSERT(m_facade->get_cap_instance() != NULL);
    fit_annotate_atoms_with_chip(*m_chip_entry);
    fit2_debug_print("End annotating the atoms with reference to their chip");
}

void FIT2_DATABASE_EXPERT_IMPL::enter_fitter() const
{
    // For a revision named top the dumps go to top.fmain_fit_entry and top.fmain_fit_entry.atm.
    // Each has its own setting, so one can be written without the other.
    const std::string dump_file = get_revision() + ".fmain_fit_entry";
    if (cfg_is_on("fmain_dump_fit_entry_netlist"))
        CUT_ATOM_DUMPER(m_chip_entry).dump_current_atom_netlist(dump_file);
    if (cfg_is_on("fmain_dump_fit_entry_atm_netlist"))
        cga_write_atm_file(dump_file + ".atm", *m_chip_entry->get_atom_netlist());
}

void FIT2_DATABASE_EXPERT_IMPL::check_fitter_netlist()
{
    enter_fitter();
    CDB_ATOM_NETLIST* atom_netlist = CDB_ATOM_NODE::get_netlist();
    fit2_debug_print("First atom netlist %p", static_cast<void*>(atom_netlist));
    INTERNAL_ASSERT(atom_netlist != NULL);
    // Planted before the checks run, so that a test can see them find duplicates.
    if (cfg_is_on("test_duplicate_names"))
        cut_create_duplicate_atom_names(atom_netlist);
    cut_check_duplicate_atom_names(atom_netlist);
    cut_check_duplicate_oterm_names(atom_netlist);
    if (cut_legality_check_atom_netlist(atom_netlist))
        fit2_debug_print("All checks passed.");
}
