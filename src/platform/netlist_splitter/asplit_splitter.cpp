// Each partition's share of a compile, as databases of its own. A partition's chip database is a copy of the revision's
// with the atoms of the other partitions taken out; its hierarchy is the revision's whole name tree, which the atoms'
// name ids refer to. The routing of the partition lies in its routing constraints, so the copies keep no routing.
#include "platform/netlist_splitter/asplit_netlist_splitter.h"

#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/base/notify.h"
#include "platform/facade/cmp_facade.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/idu_partition.h"
#include "platform/project/logdb_database.h"
#include "platform/route_constraints/rcf_db_manager.h"

#include <fstream>
#include <set>

namespace {

// The compile of one stage that is split.
struct ASPLIT_STAGE_DATA {
    const char* database_type;
    LOGDB_TYPE log_type;
    const CDB_CHIP_DB_ENTRY* chip;
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst;
};

std::set<int> ids_in_partition(const CDB_ATOM_NETLIST& netlist, const BPM_BOUNDARY_PORT_MANAGER& bp_manager,
                               int partition)
{
    std::set<int> ids;
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (bp_manager.get_node_partition(atom) == partition)
            ids.insert(atom->get_id());
    return ids;
}

void copy_if_present(const std::string& from, const std::string& to)
{
    if (FIO_FILE_SYSTEM::exists(from) && !FIO_FILE_SYSTEM::copy(from, to))
        throw PDB_DATABASE_EXCEPTION(fmt::format("Can't copy database file {} to {}", from, to));
}

void write_floorplan_result(const CMP_PARTITION_DATABASE& database, const CDB_CHIP_DB_ENTRY& chip,
                            const std::set<int>& ids)
{
    const std::string file = database.get_file(FIO_TYPE_FLOORPLAN_RESULTS);
    std::ostringstream text;
    chip.get_dfp_result()->write_to_file(text, &ids);
    if (!fio_write_file(file, text.str()))
        throw PDB_DATABASE_EXCEPTION("Can't write database file " + file);
}

// The chip database first, so that a partition whose hierarchy is stored is whole.
void write_partition_stage(const CMP_PARTITION_DATABASE& database, const ASPLIT_STAGE_DATA& stage,
                           const std::set<int>& ids, const std::string& revision)
{
    database.remove();
    cdb_save_chip_part(database.get_file(DBM_SEGMENT::NETLIST), *stage.chip,
                       [&](const CDB_ATOM_NODE& atom) { return ids.contains(atom.get_id()); });
    write_floorplan_result(database, *stage.chip, ids);

    copy_if_present(dbm_get_segment_file(revision, stage.database_type, DBM_SEGMENT::BOUNDARY_PORTS),
                    database.get_file(DBM_SEGMENT::BOUNDARY_PORTS));
    copy_if_present(LOGDB_DATABASE::get_file_name(revision, stage.log_type), database.get_file(FIO_TYPE_LOG_DATABASE));
    const std::string revision_routing = gen_generate_pdb_filename(revision, stage.database_type);
    if (RCF_DB_MANAGER::exists_pdb(revision_routing) &&
        !RCF_DB_MANAGER::copy_pdb(revision_routing, database.get_base_name()))
        throw PDB_DATABASE_EXCEPTION("Can't write database file " +
                                     RCF_DB_MANAGER::get_file_name(database.get_base_name()));
    database.write_hierarchy(*stage.cap_inst);
}

void split_stage(const ASPLIT_STAGE_DATA& stage, const BPM_BOUNDARY_PORT_MANAGER& bp_manager,
                 const std::string& revision)
{
    const CDB_ATOM_NETLIST* netlist = stage.chip->get_atom_netlist();
    INTERNAL_ASSERT(netlist != nullptr);
    for (int partition = 0; partition < bp_manager.get_num_partitions(); ++partition) {
        const IDU_PARTITION* stored = bp_manager.get_idu_partition(partition);
        INTERNAL_ASSERT(stored != nullptr);
        const CMP_PARTITION_DATABASE database = CMP_PARTITION_DATABASE::of(*stored, stage.database_type);
        DEBUG_PRINTF("Splitting partition %s into %s", stored->get_name().c_str(), database.get_base_name().c_str());
        write_partition_stage(database, stage, ids_in_partition(*netlist, bp_manager, partition), revision);
    }
}

BPM_BOUNDARY_PORT_MANAGER* active_manager()
{
    return DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager)();
}

} // namespace

namespace {

// The synthesis that the fit is made from, as it was stored.
void split_synthesis(const BPM_BOUNDARY_PORT_MANAGER& bp_manager, const std::string& revision)
{
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> synthesized =
        CMP_STAGE_DATABASE(revision, CMP_STAGE_SYNTHESIZED).load();
    if (const CDB_CHIP_DB_ENTRY* synthesized_chip = CDB_CMP_ENTRY::get_chip_entry(synthesized.get()))
        split_stage({DBM_TYPE_MAP, LOGDB_TYPE_SYNTHESIS, synthesized_chip, synthesized.get()}, bp_manager, revision);
}

} // namespace

bool asplit_start(CMP_FACADE* facade)
{
    INTERNAL_ASSERT(facade != nullptr);
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = active_manager();
    if (!bp_manager)
        return true;
    const std::string& revision = facade->get_revision_name();
    const CDB_CHIP_DB_ENTRY* chip = facade->get_chip_entry();
    INTERNAL_ASSERT(chip != nullptr && facade->get_cap_instance() != nullptr);
    const bool split = pdb_try([&] {
        split_stage({DBM_TYPE_CMP, LOGDB_TYPE_FITTER, chip, facade->get_cap_instance()}, *bp_manager, revision);
        split_synthesis(*bp_manager, revision);
    });
    return split && ntf_broadcast_notify(ntf_get_registered_message(ASPLIT_NOTIFY_PARTITIONS_SAVED));
}

bool asplit_store_synthesis(CMP_FACADE* facade)
{
    INTERNAL_ASSERT(facade != nullptr);
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = active_manager();
    if (!bp_manager)
        return true;
    return pdb_try([&] { split_synthesis(*bp_manager, facade->get_revision_name()); });
}

void asplit_create_zxp_logdb(ASPLIT_STAGE stage, std::string partition, std::string revision, CDB_ATOM_NETLIST*,
                             BPM_BOUNDARY_PORT_MANAGER*, std::string path)
{
    INTERNAL_ASSERT(stage == ASPLIT_STAGE_POST_SYNTHESIS || stage == ASPLIT_STAGE_POST_FIT);
    const std::string source = LOGDB_DATABASE::get_file_name(
        revision, stage == ASPLIT_STAGE_POST_FIT ? LOGDB_TYPE_FITTER : LOGDB_TYPE_SYNTHESIS);
    DEBUG_PRINTF("Log database of partition %s: %s", partition.c_str(), source.c_str());
    if (FIO_FILE_SYSTEM::exists(source) && !FIO_FILE_SYSTEM::copy(source, path))
        msg_post_warning(fmt::format("Can't write the log database {} of partition {}", path, partition));
}
