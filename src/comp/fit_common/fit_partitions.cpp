#include "comp/fit_common/fit_partitions.h"

#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_zic_utility.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/file_replacement.h"
#include "platform/base/ini_settings.h"
#include "platform/base/message.h"
#include "platform/facade/cmp_facade.h"
#include "platform/frame/zcu_framework.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/idu_partition.h"
#include "platform/toolbox/cut_atom_dumper.h"

#include <memory>

BPM_BOUNDARY_PORT_MANAGER* fit_create_boundary_port_manager(CMP_FACADE& facade)
{
    IDU_PROJECT_INFO project_info;
    if (!facade.get_chip_entry()->get_atom_netlist() || !project_info.load_data(IDU_STORAGE_TYPE_COMPILED) ||
        project_info.get_effective_incremental_compilation_mode() != IDU_COMPILATION_MODE_FULL)
        return nullptr;
    return DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_factory)(&facade);
}

void fit_delete_boundary_port_manager(BPM_BOUNDARY_PORT_MANAGER*& bp_manager)
{
    if (bp_manager)
        DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_delete)(std::exchange(bp_manager, nullptr));
}

void fit_release_boundary_port_manager(BPM_BOUNDARY_PORT_MANAGER*& bp_manager)
{
    if (!bp_manager)
        return;
    // Kept or not, it is no longer the active one, as a deleted one is not.
    DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_deactivate)(bp_manager);
    const auto delete_manager = DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_delete);
    ZCU_FRAMEWORK::get_zcu_instance()->discard(
        std::shared_ptr<const void>(std::exchange(bp_manager, nullptr),
                                    [delete_manager](BPM_BOUNDARY_PORT_MANAGER* manager) { delete_manager(manager); }));
}

bool fit_load_partition_boundaries(BPM_BOUNDARY_PORT_MANAGER* m_bp_manager, const CMP_FACADE& facade, const char* type)
{
    if (!m_bp_manager->load_bp_info(facade.get_output_base_name(), type))
        return false;
    m_bp_manager->apply_bp_info(facade.get_output_base_name(), type);
    INTERNAL_ASSERT(m_bp_manager->save_bp_info());
    if (cfg_is_on("zfit_bp_manager_debug"))
        CUT_ATOM_DUMPER(facade.get_chip_entry()).dump_current_atom_netlist("boundary_ports_input.echo");
    return true;
}

bool fit_preserve_partitions(BPM_BOUNDARY_PORT_MANAGER& bp_manager, CMP_FACADE& facade, bool settings_were_read,
                             const FIT_PARTITION_SOURCES* sources)
{
    const bool unchanged = bp_manager.partition_assignments_unchanged(settings_were_read);
    if (!unchanged)
        DEBUG_PRINTF("Partition assignments changed!");

    for (const auto& [name, source] : sources ? *sources : FIT_PARTITION_SOURCES()) {
        const int id = bp_manager.get_partition_id(name);
        if (id == BPM_OPEN)
            DEBUG_PRINTF("WARNING: ignored partition source specified to undefined partition %s", name.c_str());
        else if (!bp_manager.set_partition_source(id, source))
            msg_post_warning(
                fmt::format("Ignored the unknown back-annotation level \"{}\" of partition {}", source, name));
    }
    return unchanged &&
           ZTK_ZIC_UTILITY::create(&facade, facade.get_chip_entry()->get_atom_netlist(), &bp_manager)->work();
}

bool fit_save_partition_boundaries(BPM_BOUNDARY_PORT_MANAGER* m_bp_manager, const CMP_FACADE& facade, const char* type)
{
    INTERNAL_ASSERT(m_bp_manager->is_zid_flow());
    return pdb_try([&] { m_bp_manager->write_bp_info(facade.get_output_base_name(), type); });
}

namespace {

// The next rapid recompile compares its synthesis with the one that this fit was made from.
void keep_synthesis_for_rapid_recompile()
{
    const BPM_BOUNDARY_PORT_MANAGER* partitions =
        DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager)();
    if (!partitions || !ZTK_RR_UTILITY::is_fitter_rapid_recompile_enabled())
        return;
    for (int id = 0; id < partitions->get_num_partitions(); ++id) {
        const IDU_PARTITION* partition = partitions->get_idu_partition(id);
        if (!partition)
            continue;
        // The copies are second names of the synthesis's files. Made in a group, they have the folder of the
        // partitions, which holds hundreds of files, read once for what killed writers left beside them, where each
        // copy read it again; the group places what it holds whether or not the copy went through.
        FIO_FLUSH_GROUP copies;
        const bool copied = ZTK_DB_UTIL::copy_partition_db(partition, DBM_TYPE_MAP, DBM_TYPE_FITTER_RR_PREVIOUS);
        if (!copies.finish() || !copied)
            msg_post_warning(fmt::format("Can't keep the synthesis of partition {} for the next rapid recompile",
                                         partition->get_name()));
    }
}

} // namespace

bool fit_split_netlist(CMP_FACADE& facade)
{
    DEBUG_PRINTF("Invoking splitter at end of successful fit...");
    // A split that fails could not write a partition's databases, as with a full disk or a folder in the place of a
    // file: the splitter has named the file, and the fit fails as a user's error, not as a programming fault.
    if (!DRL_BIND("netlist_splitter", asplit_start)(&facade))
        return false;
    keep_synthesis_for_rapid_recompile();
    return true;
}

void fit_create_atom_mod_manager(e_AMM_MODE mode, const CMP_FACADE& facade, BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    const AMM_ATOM_MOD_MANAGER* atom_mod =
        DRL_BIND("atom_mod_mgr", amm_create)(mode, facade.get_chip_entry()->get_atom_netlist(), bp_manager);
    INTERNAL_ASSERT(atom_mod);
}

void fit_destroy_atom_mod_manager()
{
    DRL_BIND("atom_mod_mgr", amm_destroy)();
}
