/*
 * Takes a checkpoint of the fitter's atom netlist and brings the fitter back to it. A save writes
 * the partitions, the project database, the netlist and the action point to disk, and keeps each
 * atom's location constraint, chip entry and hierarchy in memory; a restore refills the live
 * objects and gives the atoms their data back by id. init() has to run first, since its number is
 * part of the checkpoint's names, and a restore needs an earlier save by the same object. The
 * report table is handled apart, by noting its row count and later cutting it back. Failures of
 * the save and restore end in internal errors, not in a false result.
 */
#include "fitter/fitcc/checkpoint/fitcc_save_restore.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idb_database.h"
#include "platform/report/rdb_table.h"

namespace {

// The partitions' checkpoint belongs to no stage of the compile.
constexpr std::string_view k_no_stage;

// Chooses only the word in the debug line; both kinds run the access in the same way.
enum class ACCESS { READING, WRITING };

// `what` names the step in the internal error that a failure is.
void access_database(ACCESS kind, const char* what, const std::function<void()>& access)
{
    // Only database exceptions become internal errors here; an exception of another type passes
    // through to the caller.
    try {
        access();
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        DEBUG_PRINTF("An error occurred while %s the database.", kind == ACCESS::READING ? "reading" : "writing");
        INTERNAL_ERROR_FMT("{}: {}", what, failure.what());
    }
}

// A file that was never written counts as deleted. `what` names the file in the internal error that a failure is.
void delete_file(const std::string& file_name, const char* what)
{
    const bool deleted = FIO_FILE_SYSTEM::remove_if_exists(file_name);
    // Printed before the assertion, so that the file's name is already in the debug output when
    // the assertion reports only `what`.
    DEBUG_PRINTF(deleted ? "Deleted %s" : "Failed to delete %s", file_name.c_str());
    INTERNAL_ASSERT_TEXT(deleted, what);
}

} // namespace

// The save, the restore and the destructor each build the name anew, so it must depend on nothing
// that changes between them. Netlist 3 gives physical_synthesis_netlist_3, with
// physical_synthesis_hdb_3 beside it.
std::string FITCC_SAVE_RESTORE::get_netlist_file_name() const
{
    return gen_generate_pdb_filename(stl_sprintf("physical_synthesis_netlist_%d", m_netlist_id), "cdb");
}

std::string FITCC_SAVE_RESTORE::get_hdb_file_name() const
{
    return gen_generate_pdb_filename(stl_sprintf("physical_synthesis_hdb_%d", m_netlist_id), "hdb");
}

std::string FITCC_SAVE_RESTORE::get_partitions_name() const
{
    // An output base name of top and netlist 3 give top_3.
    return stl_sprintf("%s_%d", m_fitcc_env->get_cmp()->get_output_base_name().c_str(), m_netlist_id);
}

void FITCC_SAVE_RESTORE::init()
{
    INTERNAL_ASSERT(m_fitcc_env != NULL);
    // Later methods, such as get_partitions_name(), use the facade without testing it again.
    INTERNAL_ASSERT_TEXT(m_fitcc_env->get_cmp(), "m_cmp_facade != NULL");
    INTERNAL_ASSERT_TEXT(m_fitcc_env->get_design(), "m_fitcc_design != NULL");
    // Saving and restoring assert that this number is above 0, which is how a missing init()
    // shows. Calling init() again after a save would change the names, and the files already
    // written would no longer be found.
    m_netlist_id = ++m_fitcc_save_restore_global_netlist_id;
    DEBUG_PRINTF("FITCC_SAVE_RESTORE: initialized netlist %d!", m_netlist_id);
}

FITCC_SAVE_RESTORE::~FITCC_SAVE_RESTORE()
{
    DEBUG_PRINTF("Destroying FITCC_SAVE_RESTORE");
    if (does_saved_netlist_exist()) {
        // The manager may be absent. The save and the restore leave the partitions out in that
        // case too.
        if (const BPM_BOUNDARY_PORT_MANAGER* partitions = m_fitcc_env->get_boundary_port_manager())
            partitions->delete_bp_info(get_partitions_name(), k_no_stage);
        DEBUG_PRINTF("DELETING netlist from DISK");
        delete_file(get_netlist_file_name(), R"(DBM_PDB<CDB_ATOM_NETLIST>::delete_file( cdb_filename.c_str(), "" ))");
        delete_file(get_hdb_file_name(),
                    R"(DBM_PDB<HDB_CMP_ACTION_PT_INSTANCE>::delete_file( hdb_filename.c_str(), "" ))");
    }
    DEBUG_PRINTF("SAVE_RESTORE_DESTROYED...Yes!");
}

bool FITCC_SAVE_RESTORE::save_atom_netlist_and_fitcc_state()
{
    DEBUG_PRINTF("FITCC_SAVE_RESTORE: saving atom netlist+info to DISK!");
    INTERNAL_ASSERT(m_netlist_id > 0);
    if (BPM_BOUNDARY_PORT_MANAGER* partitions = m_fitcc_env->get_boundary_port_manager()) {
        partitions->save_bp_info();
        access_database(ACCESS::WRITING, "write_bp_info",
                        [&] { partitions->write_bp_info(get_partitions_name(), k_no_stage); });
    }
    const IDB_DATABASE* idb_db = IDB_DATABASE::get_instance();
    INTERNAL_ASSERT(idb_db);
    // Written under the output base name alone, without the netlist's number, unlike the other
    // parts of the checkpoint.
    access_database(ACCESS::WRITING, "write_to_disk",
                    [&] { idb_db->write_to_disk(m_fitcc_env->get_cmp()->get_output_base_name()); });

    const FITCC_DESIGN* design = m_fitcc_env->get_design();
    // A second save starts from nothing; otherwise atoms that have gone since the first would
    // remain in the map as if they were saved.
    m_saved_atom_information.clear();
    m_saved_atom_information.reserve(static_cast<std::size_t>(design->get_num_atoms()));
    m_saved_atom_count = 0;
    for (const CDB_ATOM_NODE* atom : design->get_atoms_in_id_order()) {
        const int atom_id = atom->get_id();
        // The id is stored although it is also the key, so that get_saved_constraint_for_atom()
        // can check that the slot really belongs to the atom. The other three values are put back
        // one by one, after the atoms from the file have replaced the present ones.
        m_saved_atom_information[atom_id] = {atom_id, design->get_atom_location_constraint(atom_id),
                                             atom->get_chip_entry(), atom->get_hierarchy()};
        // Compared with the number of atoms given their data back at the end of
        // restore_atom_information().
        ++m_saved_atom_count;
    }

    DEBUG_PRINTF("Getting the reference to the atom netlist");
    const CDB_ATOM_NETLIST* cdb_atom_netlist = m_fitcc_env->get_atom_netlist();
    INTERNAL_ASSERT(cdb_atom_netlist != NULL);
    DEBUG_PRINTF("FITCC_SAVE_RESTORE: writing to {%s}", get_netlist_file_name().c_str());
    // Uncompressed, as a checkpoint is written: a database file has no compressed form, so there is no type of
    // compression to choose or to refuse.
    access_database(ACCESS::WRITING,
                    R"(DBM_PDB<CDB_ATOM_NETLIST>::write_file( cdb_atom_netlist, cdb_filename.c_str(), "" ))",
                    [&] { cdb_save_atom_netlist(get_netlist_file_name(), *cdb_atom_netlist); });
    const CMP_FACADE* facade = m_fitcc_env->get_cmp();
    INTERNAL_ASSERT(facade);
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = facade->get_cap_instance();
    INTERNAL_ASSERT(cap_inst);
    access_database(ACCESS::WRITING, "hdb_write_file_success", [&] { cap_inst->write_pdb(get_hdb_file_name()); });
    // Reached only when each write went through, as a failed one ends in an internal error before
    // this.
    return true;
}

bool FITCC_SAVE_RESTORE::restore_atom_netlist_and_fitcc_state()
{
    const CMP_FACADE* facade = m_fitcc_env->get_cmp();
    INTERNAL_ASSERT_TEXT(facade, "facade!=0");
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = facade->get_cap_instance();
    INTERNAL_ASSERT(cap_inst);
    DEBUG_PRINTF("FITCC_SAVE_RESTORE: restoring atom netlist+info from DISK!");
    INTERNAL_ASSERT(m_netlist_id > 0);
    // Refills the existing action point in place. restore_partitions() later fetches it from the
    // facade again and hands it to the partitions.
    access_database(ACCESS::READING, "hdb_read_file_success", [&] { cap_inst->restore_from_pdb(get_hdb_file_name()); });
    replace_atoms();

    DEBUG_PRINTF("Reloading FITCC atom information for saved netlist");
    // Has to stand between the two steps around it: it needs the atoms that replace_atoms()
    // brought in, and restore_atom_information() then walks the design's atoms and writes their
    // constraints into the design.
    m_fitcc_env->get_design()->load_basic_atom_information();
    DEBUG_PRINTF("Noted that atom netlist is modified so TDC is reloaded");
    m_fitcc_env->indicate_that_atom_netlist_is_modified();
    restore_atom_information();
    restore_partitions();
    // The compile's list of atom hierarchies is the tree of its hierarchy entry, which the restore leaves in place, and
    // each atom has taken its own hierarchy back, so there is no list to rebuild.
    return true;
}

void FITCC_SAVE_RESTORE::replace_atoms()
{
    // The checker's usage points at the terminals that are about to go.
    m_fitcc_env->get_design()->clear_fitcc_data_before_constraint_restore();
    // The netlist object itself stays and only its contents are exchanged, so pointers to it that
    // others hold remain good, while pointers to its old atoms do not.
    CDB_ATOM_NETLIST* netlist = m_fitcc_env->get_atom_netlist();
    netlist->set_own_all_nodes(true);
    netlist->clear();

    DEBUG_PRINTF("FITCC_SAVE_RESTORE: reading from {%s}", get_netlist_file_name().c_str());
    access_database(ACCESS::READING, "saved_atom_netlist != NULL", [&] {
        // The loaded netlist is destroyed at the end of this block, so the live one has to have
        // taken over what it needs by then. Both steps run inside the access, so a database
        // exception from either becomes the internal error.
        const std::unique_ptr<CDB_ATOM_NETLIST> saved_atom_netlist = cdb_load_atom_netlist(get_netlist_file_name());
        DEBUG_PRINTF("Assimilating saved atom netlist");
        netlist->assimilate(saved_atom_netlist.get());
    });
}

void FITCC_SAVE_RESTORE::restore_atom_information()
{
    // The walk follows the atoms rather than every id below the largest, which grows with each compile of a folder.
    // Each atom must have been saved, and as many atoms as were saved must be back, so that no id saved lacks one.
    FITCC_DESIGN* design = m_fitcc_env->get_design();
    int restored = 0;
    for (CDB_ATOM_NODE* atom : design->get_atoms_in_id_order()) {
        const int atom_id = atom->get_id();
        const bool replaced = design->replace_this_atoms_constraints_in_a_dangerous_manner(
            atom_id, get_saved_constraint_for_atom(atom_id));
        INTERNAL_ASSERT_TEXT(replaced, "Could not restore atom constraint information!");
        // The first star goes through the pointer to the slot, the second through the optional in
        // it. Neither is tested here because get_saved_constraint_for_atom() has just asserted
        // both for the same id.
        const SAVED_ATOM_INFORMATION& saved = **m_saved_atom_information.find(atom_id);
        atom->set_chip_entry(saved.chip_entry);
        atom->set_hierarchy(saved.hierarchy);
        ++restored;
    }
    // If five atoms were saved and four came back, each of the four passes its own checks; only
    // this count reveals the fifth.
    INTERNAL_ASSERT_TEXT(restored == m_saved_atom_count, "m_saved_atom_information[atom_itt]==0");
}

FMAIN_LOCATION_CONSTRAINT FITCC_SAVE_RESTORE::get_saved_constraint_for_atom(unsigned atom_id) const
{
    const std::optional<SAVED_ATOM_INFORMATION>* slot = m_saved_atom_information.find(static_cast<int>(atom_id));
    // The slot can be missing or present but empty; either way no save recorded this atom.
    INTERNAL_ASSERT_TEXT(slot && *slot, "m_saved_atom_information[atom_id]");
    const SAVED_ATOM_INFORMATION& saved = **slot;
    INTERNAL_ASSERT_TEXT(saved.atom_id == static_cast<int>(atom_id),
                         "m_saved_atom_information[atom_id]->atom_id == atom_id");
    return saved.location_constraint;
}

void FITCC_SAVE_RESTORE::restore_partitions() const
{
    BPM_BOUNDARY_PORT_MANAGER* partitions = m_fitcc_env->get_boundary_port_manager();
    if (!partitions)
        return;
    // The load reports failure by its result, so it is asserted directly and not run through
    // access_database().
    const bool loaded = partitions->load_bp_info(get_partitions_name(), k_no_stage);
    INTERNAL_ASSERT_TEXT(loaded, "load_bp_info");
    HDB_CMP_ACTION_PT_INSTANCE* restored_cap_inst = m_fitcc_env->get_cmp()->get_cap_instance();
    INTERNAL_ASSERT(restored_cap_inst);
    // Handed over before the ports are applied, so that they are applied with the restored action
    // point in place.
    partitions->set_cap_inst(restored_cap_inst);
    partitions->apply_bp_info(get_partitions_name(), k_no_stage);
}

void FITCC_SAVE_RESTORE::checkpoint_rdb_table()
{
    DEBUG_PRINTF("FITCC_SAVE_RESTORE: Checkpointing RDB table");
    const RDB_TABLE_OBJECT* table = FITCC_RDB_TABLE::get_rdb_table();
    // Only the number of rows is kept, not their contents. A rollback can therefore drop rows
    // added since, but cannot bring back rows that were removed or altered.
    m_rdb_table_checkpoint = table ? table->get_number_of_rows() : 0;
}

void FITCC_SAVE_RESTORE::add_row_to_roll_back() const
{
    const CDB_ATOM_NETLIST* netlist = m_fitcc_env->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    // Any atom will do, since the row exists only to be removed again; an empty netlist ends in
    // the assertion.
    const CDB_ATOM_NODE* node = netlist->empty() ? nullptr : *netlist->begin();
    INTERNAL_ASSERT(node);
    FITCC_RDB_TABLE table(m_fitcc_env);
    table.add_netlist_modification(FITCC_RDB_NETLIST_MOD(fitcc_get_report_name(node), node->get_wysiwyg_type(),
                                                         FITCC_RDB_CREATED, FITCC_PHYSICAL_SYNTHESIS_TABLE,
                                                         FITCC_RDB_LOCATION_ASSIGNMENT));
    table.flush();
}

void FITCC_SAVE_RESTORE::rollback_rdb_table()
{
    DEBUG_PRINTF("FITCC_SAVE_RESTORE: Rolling back RDB table");
    // With this setting on, a row is added just before the cut, so the loop below has something to
    // remove even when nothing else was reported.
    if (cfg_is_on("fitcc_save_restore_test_rollback_rdb_table"))
        add_row_to_roll_back();
    if (m_rdb_table_checkpoint == 0)
        return;

    RDB_TABLE_OBJECT* table = FITCC_RDB_TABLE::get_rdb_table();
    INTERNAL_ASSERT(table);
    DEBUG_PRINTF("FITCC_SAVE_RESTORE: Rows before rollback: %i", table->get_number_of_rows());
    // With a checkpoint of 12 and 15 rows in the table, three rows go. The count is read afresh on
    // each turn, so the loop depends on remove_row() making the table shorter.
    while (table->get_number_of_rows() > m_rdb_table_checkpoint)
        table->remove_row();
    const int total_rows = table->get_number_of_rows();
    DEBUG_PRINTF("FITCC_SAVE_RESTORE: Rows after rollback: %i", total_rows);
    // Also catches a table that was already shorter than the checkpoint, say 10 rows against 12,
    // where the loop does nothing.
    INTERNAL_ASSERT(total_rows == this->m_rdb_table_checkpoint);
}
