// Stands in for synthesis: reads the project's atom netlist, checks it, and stores the synthesis database.

#include "host/palvor_map/map_buffer_check.h"
#include "host/palvor_map/map_dsp_check.h"
#include "host/palvor_map/map_io_element_check.h"
#include "host/palvor_map/map_ram_check.h"
#include "host/project_command.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/file_system.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_reports.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/project/pjc_project.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_summary.h"

namespace {

// Nothing is written before all the input has been found sound.
class MAP_FRAMEWORK final : public ZCU_FRAMEWORK {
public:
    MAP_FRAMEWORK() : ZCU_FRAMEWORK(FSTR_EXE_SYNTHESIS) {}

    bool initialize_databases() override
    {
        CMP_FACADE& facade = *get_facade();
        HDB_CMP_ACTION_PT_INSTANCE* cap_inst = facade.adopt_cap_instance(get_revision().create_cap_inst());
        facade.set_cap_instance(cap_inst);
        HDB_NAME_MGR::init(cap_inst);
        zcu_process_ini_vars(cap_inst);
        CDB_CMP_ENTRY::create_db_entries(cap_inst);
        return zcu_check_assigned_family(cap_inst) && set_up_device(*cap_inst);
    }

    bool execute() override
    {
        HDB_CMP_ACTION_PT_INSTANCE* cap_inst = get_facade()->get_cap_instance();
        const std::string path = get_cap() + ".atoms.json";
        if (!continue_atom_numbering())
            return false;
        std::string error;
        std::unique_ptr<CDB_ATOM_NETLIST> netlist = cdb_read_json_netlist(path, cap_inst, &error);
        if (!netlist) {
            msg_post_error(error);
            return false;
        }
        if (const std::optional<std::string> fault = find_block_fault(*netlist)) {
            msg_post_error(fmt::format("{}: {}", path, *fault));
            return false;
        }
        msg_post_info(fmt::format("Read {} atoms from {}", netlist->size(), path));

        CDB_CHIP_DB_ENTRY* chip_entry = get_facade()->get_chip_entry();
        CDB_ATOM_NODE::set_netlist(chip_entry->set_atom_netlist(std::move(netlist)));
        chip_entry->set_netlist_good();
        cap_inst->set_compile_status(HDB_STATUS_SYNTHESIZED);
        cap_inst->set_smart_action(HDB_SMART_ACTION_FIT);
        return true;
    }

    bool write_databases() override
    {
        // The stale results go first, so that no fit outlives the netlist that it was made from.
        if (!get_facade()->settle_interrupted_saves())
            return false;
        delete_later_stages();
        return get_facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED) && write_partition_databases() &&
               dbm_clear_failed_run(get_cap(), DBM_TYPE_MAP);
    }

    bool write_reports() override { return write_report(CUT_STATUS_SUCCESSFUL); }

    // A failed run leaves its report, and the record that keeps the later stages from taking the synthesis of an
    // earlier run for this one's. The record is written once the run's changes to the databases are undone.
    bool release_databases() override
    {
        const bool failed = zexe_found_errors();
        // A report that could not be written has posted its error once already.
        if (failed && get_facade()->get_cap_instance() && !m_report_write_failed)
            write_report(CUT_STATUS_FAILED);
        const bool released = ZCU_FRAMEWORK::release_databases();
        return (!failed || dbm_record_failed_run(get_cap(), DBM_TYPE_MAP)) && released;
    }

private:
    bool write_report(CUT_PROCESSING_STATUS status)
    {
        auto report = std::make_unique<RDB_REPORT>(RDB_MAIN_COMPILER_STR);
        report->get_main_folder()->add_object_to_list(std::make_unique<RDB_LEGAL_OBJECT>(RDB_LEGAL_STR));
        RDB_REPORT::add_report(std::move(report), get_cap(), rdb_report_type_to_string(RDB_REPORT_TYPE_CMP));

        zcu_prep_report_folder(*this, true);
        constexpr ACF_FILE_CATEGORY_ENUM categories[] = {ACF_CATEGORY_PROJECT, ACF_CATEGORY_SYNTHESIS,
                                                         ACF_CATEGORY_PARTITIONS};
        zcu_add_common_panels(*this, categories);
        cut_rpt_update_summary(get_facade(), CUT_SUMMARY_SYNTHESIS, status);
        const ZCU_REPORTED_RUN run =
            status == CUT_STATUS_SUCCESSFUL ? ZCU_REPORTED_RUN::SUCCEEDING : ZCU_REPORTED_RUN::FAILED;
        m_report_write_failed = !zcu_output_report_to_file(*this, zexe_get_command_line(), run);
        return !m_report_write_failed;
    }

    // What the blocks of the part cannot implement although the format allows it.
    std::optional<std::string> find_block_fault(const CDB_ATOM_NETLIST& netlist) const
    {
        const DEV_FAMILY_ENUM base_family = get_facade()->get_base_family();
        if (std::optional<std::string> fault = map_find_dsp_fault(netlist, base_family))
            return fault;
        if (std::optional<std::string> fault = map_find_ram_fault(netlist, base_family))
            return fault;
        if (std::optional<std::string> fault = map_find_io_element_fault(netlist))
            return fault;
        return map_find_buffer_fault(netlist);
    }

    // New atoms are numbered above every atom that the revision's fits have stored, so that an earlier compile's
    // partition can join this netlist.
    bool continue_atom_numbering() const
    {
        return pdb_try([&] {
            CDB_ATOM_NODE::reset_next_id(std::max(CDB_ATOM_NODE::get_next_id(), dbm_read_atom_id_bound(get_cap())));
        });
    }

    static const PJC_REVISION& get_revision() { return *PJC_PROJECT::get_current_project()->get_active_revision(); }

    bool set_up_device(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst) const
    {
        CMP_FACADE& facade = *get_facade();
        const std::string family_name = zcu_get_assigned_family(&cap_inst);
        // The import reads no die: its report's summary gives what the part offers from the catalogue.
        if (facade.set_up_device(cap_inst, *facade.get_chip_entry()) &&
            facade.get_family() == dstr_get_dev_family_enum_by_string(family_name))
            return zcu_choose_ddb(&facade);
        msg_post_error(fmt::format("{}: \"{}\" is no part of device family {}", get_revision().get_settings_path(),
                                   cap_inst.get_chip()->get_device()->get_name(), family_name));
        return false;
    }

    void delete_later_stages() const
    {
        for (const char* type : {DBM_TYPE_CMP, DBM_TYPE_FITTER_POST_OPERATIONS, DBM_TYPE_MAP_BB})
            for (DBM_SEGMENT segment : {DBM_SEGMENT::HIERARCHY, DBM_SEGMENT::NETLIST, DBM_SEGMENT::BOUNDARY_PORTS})
                FIO_FILE_SYSTEM::remove_if_exists(dbm_get_segment_file(get_cap(), type, segment));
    }

    // The netlist comes with its partitions merged, so it serves as the database of before the merge too: the file
    // that the save of the synthesized stage has just written, byte for byte, which becomes a second name of it where
    // the file system allows and so is neither written nor flushed again.
    bool write_partition_databases() const
    {
        IDU_PROJECT_INFO project_info;
        FIO_FILE_SYSTEM::remove_if_exists(dbm_get_segment_file(get_cap(), DBM_TYPE_MAP, DBM_SEGMENT::BOUNDARY_PORTS));
        if (!project_info.load_data(IDU_STORAGE_TYPE_COMPILED) ||
            project_info.get_effective_incremental_compilation_mode() != IDU_COMPILATION_MODE_FULL)
            return true;

        const std::shared_ptr<BPM_BOUNDARY_PORT_MANAGER> partitions(
            DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_factory)(get_facade()),
            DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_delete));
        partitions->initialize();
        const bool written = pdb_try([&] {
            const std::string netlist = dbm_get_segment_file(get_cap(), DBM_TYPE_MAP, DBM_SEGMENT::NETLIST);
            const std::string before_merge = dbm_get_segment_file(get_cap(), DBM_TYPE_MAP_BB, DBM_SEGMENT::NETLIST);
            if (!FIO_FILE_SYSTEM::share(netlist, before_merge))
                throw PDB_DATABASE_EXCEPTION(fmt::format("Can't copy database file {} to {}", netlist, before_merge));
            partitions->write_bp_info(get_cap(), DBM_TYPE_MAP);
        });
        // The ports of every connection that crosses a boundary, which the run no longer reads.
        discard(partitions);
        return written;
    }

    bool m_report_write_failed = false;
};

} // namespace

int palvor_tool_main(int argc, char** argv)
{
    return run_project_command<MAP_FRAMEWORK>(
        argc, argv, "palvor_map",
        "Reads a project's atom netlist, <revision>.atoms.json, and stores it for the fitter.");
}
