/*
 * Deletes the databases that netlist comparisons leave behind and tells whether one is there.
 * Post-synthesis results are a set of mapping files for each compiled partition, while the
 * post-fit result belongs to the revision as a whole. Deletion and lookup build the mapping file
 * names from the same stem, so they agree on what to look for. Files that resist deletion do not
 * change the result, which is true in either case.
 */
#include "db/ztk/ztk_db_util.h"

#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/route_constraints/rcf_db_manager.h"

#include <filesystem>

namespace {

// An archive is deleted through remove_segment_file, which logs the outcome; the other files are
// removed without a message.
struct MAPPING_FILE {
    const char* ending;
    bool is_archive;
};

/// The last that a comparison writes, so it stands for them all.
constexpr const char* k_witness_ending = ".map_orn.cdb";

constexpr MAPPING_FILE k_mapping_files[] = {
    {".map_ol.cdb", true},   {".map_olf.cdb", false},   {".map_oln.cdb", false}, {".map_or.cdb", true},
    {".map_orf.cdb", false}, {k_witness_ending, false}, {".map_sf.cdb", false},  {".map_sn.cdb", false},
};

void remove_segment_file(const std::string& path)
{
    FIO_FILE_SYSTEM::remove_if_exists(path);
    // Looks again after the removal, since the log line is the one place where a failure shows.
    if (FIO_FILE_SYSTEM::exists(path))
        DEBUG_PRINTF("Failed to delete %s", path.c_str());
    else
        DEBUG_PRINTF("Deleted %s", path.c_str());
}

std::string get_mapping_file_stem(const IDU_PARTITION& partition)
{
    // Just the last component of the partition's path is used: "a/b/core" contributes "core".
    return gen_generate_pdb_filename(std::filesystem::path(partition.get_file_path(true)).filename().string(), "");
}

void delete_mapping_files(const IDU_PARTITION& partition)
{
    const std::string stem = get_mapping_file_stem(partition);
    for (const MAPPING_FILE& file : k_mapping_files) {
        if (file.is_archive)
            remove_segment_file(stem + file.ending);
        else
            FIO_FILE_SYSTEM::remove(stem + file.ending);
    }
}

void delete_post_fit_comparison_db(const char* revision)
{
    CDB_CMP_ENTRY::delete_named_db_entries(revision, CDB_CMP_ENTRY::POST_FIT_COMPARISON);
    remove_segment_file(dbm_get_segment_file(revision, DBM_TYPE_FITTER_POST_FIT_COMPARISON, DBM_SEGMENT::HIERARCHY));

    const std::string stem = gen_generate_pdb_filename(revision, DBM_TYPE_FITTER_POST_FIT_COMPARISON);
    // With a stem "x" this clears "x" and "x.re", each one first as a stored database and then as
    // a constraints file.
    for (const std::string& constraints : {stem, stem + ".re"}) {
        RCF_DB_MANAGER::remove_pdb(constraints);
        FIO_FILE_SYSTEM::remove(constraints + fio_get_extension_string(FIO_TYPE_ROUTING_CONSTRAINTS));
    }
    FIO_FILE_SYSTEM::remove(stem + ".cmpi");
}

} // namespace

bool ztk_db_util_delete_comparison_db_for_partition(const char* revision, const char* partition_name,
                                                    e_IDU_NETLIST_TYPE type)
{
    INTERNAL_ASSERT(revision != NULL);
    INTERNAL_ASSERT(partition_name != NULL);
    const bool both = type == IDU_NETLIST_TYPE_UNSPECIFIED;
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    if (manager && (both || type == IDU_NETLIST_TYPE_POST_SYNTHESIS)) {
        for (const auto& [id, partition] : manager->get_partition_map()) {
            // An empty name selects each partition in the map. The name has no effect on the
            // post-fit database, which is not kept by partition.
            if (*partition_name == '\0' || partition->get_name() == partition_name)
                delete_mapping_files(*partition);
        }
    }
    if (both || type == IDU_NETLIST_TYPE_POST_FIT)
        delete_post_fit_comparison_db(revision);
    return true;
}

bool ztk_db_util_delete_comparison_db(const char* revision)
{
    return ztk_db_util_delete_comparison_db_for_partition(revision, "", IDU_NETLIST_TYPE_UNSPECIFIED);
}

bool ztk_db_util_comparison_db_for_partition_exists(const char* revision, const char* partition_name,
                                                    e_IDU_NETLIST_TYPE type)
{
    INTERNAL_ASSERT(revision != NULL);
    INTERNAL_ASSERT(partition_name != NULL);
    // Stays empty for an unspecified type, a missing manager or an unknown partition, and an empty
    // name is answered with false.
    std::string name;
    if (type == IDU_NETLIST_TYPE_POST_FIT) {
        name = dbm_get_segment_file(revision, DBM_TYPE_FITTER_POST_FIT_COMPARISON, DBM_SEGMENT::NETLIST);
    } else if (type == IDU_NETLIST_TYPE_POST_SYNTHESIS) {
        const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
        if (const IDU_PARTITION* partition = manager ? manager->get_partition_by_name(partition_name) : nullptr)
            name = get_mapping_file_stem(*partition) + k_witness_ending;
    }
    DEBUG_PRINTF("Checking for %s...", name.c_str());
    return !name.empty() && FIO_FILE_SYSTEM::exists(name);
}
