// The databases of design partitions: their files for each stage of the compile, and what rapid recompile compares a
// changed design with.
#pragma once

#include "platform/project/hdb_instance_name.h"
#include "platform/project/idu_partition.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDB_ATOM_HIERARCHY;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_NAME_ID_MAP;
class U2B_BCM_NETLIST;

/// A stage is one of the database types of dbm_info.h, such as DBM_TYPE_CMP. Where the stage decides what a partition
/// has, it is compared by address, so a copy of the text counts as another stage.
class ZTK_DB_UTIL {
public:
    /// Whether the project keeps each partition's databases in files of its own. Resolved once an open project can
    /// answer, until the project is closed.
    static bool use_pdb_databases();

    /// "<partition's file path>.<stage>", and ".<extension>" when one is given, with or without its dot. A hard-block
    /// partition takes the root partition's path, and ".hbdb" after the stage.
    static std::string get_filename(const IDU_PARTITION* partition, const char* stage, const char* extension = nullptr);
    /// The file of the partition's action point of the stage, which read_hdb() reads.
    static std::string get_hdb_filename(const IDU_PARTITION* partition, const char* stage);
    /// Both databases, and after a fit the routing constraints of a partition that is not a hard block.
    static bool exists_partition_db(const IDU_PARTITION* partition, const char* stage);
    /// Null when there is no such file or it cannot be read; the user is not told. For a file that is there but
    /// cannot be read, `failure`, when given, receives the sentence that names the file and the cause.
    static std::unique_ptr<CDB_CHIP_DB_ENTRY> read_cdb(const IDU_PARTITION* partition, const char* stage,
                                                       std::string* failure = nullptr);
    static std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read_hdb(const IDU_PARTITION* partition, const char* stage,
                                                                std::string* failure = nullptr);
    /// False, with an error posted, when the database cannot be written.
    static bool write_cdb(const IDU_PARTITION* partition, const char* stage, const CDB_CHIP_DB_ENTRY* chip);
    static bool write_hdb(const IDU_PARTITION* partition, const char* stage, const HDB_CMP_ACTION_PT_INSTANCE* cap);
    /// Every file of the partition and stage. False, with an error posted, when one stays.
    static bool remove_partition_db(const IDU_PARTITION* partition, const char* stage);
    /// Both databases, the routing constraints, and whichever floorplan, log and keypoint files the stage has. The
    /// routing constraints count only when they are copied from the post-fit stage.
    static bool copy_partition_db(const IDU_PARTITION* partition, const char* from_stage, const char* to_stage);
    /// Fails only when a standard partition fails to copy; the others are copied all the same.
    static bool copy_all_partition_dbs(const char* from_stage, const char* to_stage);

    /// Writes the stage's databases as the three exchange files of the version-compatible form, into the directory
    /// below the project's: false when the partition has no such databases, or one of the files cannot be written.
    static bool convert_partition_pdb_to_ascii(const IDU_PARTITION* partition, const char* stage, const char* dst_dir);
    /// Every stage of every partition; false without compiled partitions, or when a stage that exists fails.
    static bool convert_all_partitions_pdb_to_ascii(const char* dst_dir);
    /// Stores the exchange files in the directory, or those of an exported partition beside the source name, as the
    /// stage's databases. A partition without a hierarchy file has nothing to convert, which is no failure.
    static bool convert_partition_ascii_to_pdb(const IDU_PARTITION* partition, const char* stage, const char* source,
                                               bool is_import);
    /// Appends each hierarchy that an atom lies in, once, from the atom's own upward. The list owns none of them.
    static bool create_list_of_atom_hier_from_netlist(const CDB_ATOM_NETLIST* netlist,
                                                      std::list<CDB_ATOM_HIERARCHY*>* v);

    /// Rewrites every name id of every atom through the map of an action point's merge. Node names missing from the
    /// map are cleared; any other name id that it lacks is an internal error.
    static bool remap_netlist_name_ids(CDB_ATOM_NETLIST* netlist, const HDB_NAME_ID_MAP* local_to_global);

    /// The root name of each design partition, with the partition's id.
    using PARTITION_MAP = std::unordered_map<const HDB_INSTANCE_NAME*, int>;
    /// Cuts the action point down to the partition of the roots: their branches, the other partitions' roots
    /// without theirs, and every name that the netlist, when given, uses. The rest stays in memory for the restore.
    /// A second prune before the restore is an internal error.
    static bool prune_hdb(HDB_CMP_ACTION_PT_INSTANCE* cap, const std::vector<HDB_INSTANCE_NAME*>& roots,
                          const PARTITION_MAP& pmap, CDB_ATOM_NETLIST* netlist);
    static bool prune_hdb(HDB_CMP_ACTION_PT_INSTANCE* cap, HDB_INSTANCE_NAME* root, CDB_ATOM_NETLIST* netlist);
    /// Gives the action point back exactly as the last prune found it.
    static bool restore_hdb(HDB_CMP_ACTION_PT_INSTANCE* cap);
    /// Destroys every source file but the project's own, which were not generated; true when any went.
    static bool prune_imported_source_files(HDB_CMP_ACTION_PT_INSTANCE* cap);
    /// Records a persona file among the source files, with the time and digest of its contents when first recorded.
    static bool add_persona_file_as_source(const std::string& file_name, HDB_CMP_ACTION_PT_INSTANCE* cap);

    /// What of the design's block configurations belongs to the partition: the entries with one of its atoms, with
    /// only its atoms and its ports' mappings, but all their BCM atoms, which stay the design's.
    static std::unique_ptr<U2B_BCM_NETLIST> filter_bcm_netlist(int partition_id, const U2B_BCM_NETLIST* netlist);
    static void free_filtered_bcm_netlist(std::unique_ptr<U2B_BCM_NETLIST> netlist);
};

extern "C" {
/// Whether the revision's incremental database was written by the running version of the software.
bool ztk_db_util_is_valid_incremental_db(const char* revision);
/// Clears the revision's incremental database and stamps it with the running version, and removes the persona files
/// of another version. False when the database could not be deleted or stamped.
bool ztk_db_util_delete_incremental_db(const char* revision);
/// Deletes the post-synthesis mapping files of the partition, or of all for an empty name; the revision's post-fit
/// comparison database; or both, for the unspecified type. Missing files are no failure: the answer is always true.
bool ztk_db_util_delete_comparison_db_for_partition(const char* revision, const char* partition_name,
                                                    e_IDU_NETLIST_TYPE type);
bool ztk_db_util_delete_comparison_db(const char* revision);
/// False for any type but post-synthesis and post-fit. The post-fit database serves all partitions.
bool ztk_db_util_comparison_db_for_partition_exists(const char* revision, const char* partition_name,
                                                    e_IDU_NETLIST_TYPE type);
/// Reads an exported partition's exchange files, named after the source, into the stage's databases.
bool ztk_db_util_partition_import(const IDU_PARTITION* partition, const char* stage, const char* source);
}
