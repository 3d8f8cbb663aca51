/*
 * Names, reads, writes, checks, copies and deletes the per-stage database files of design
 * partitions. A partition and a stage give a file stem, a template over the database type adds the
 * segment's extension, and the public methods forward to its two instances, one for the netlist
 * and one for the hierarchy. Read and write failures of these databases arrive as exceptions and
 * leave as a null pointer or false. Whether a project uses such files at all is a cached answer,
 * held until the project closes and shared by the query and a close handler.
 */
#include "db/ztk/ztk_db_util.h"

#include "db/ztk/ztk_debug.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/notify.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/route_constraints/rcf_db_manager.h"

namespace {

/// A hard-block partition keeps its databases beside the root partition's, told apart by this.
constexpr const char* k_hard_block_infix = ".hbdb";
/// The files of a stage that only a copy takes along: floorplan results, the log and the keypoints.
constexpr const char* k_companion_extensions[] = {".dfp", ".logdb", ".kpt"};

// The persistent-form switch. It is resolved only once a project can answer, and forgotten when the project closes,
// so that a question asked before a project is open does not decide for the projects opened later.
struct PDB_SWITCH {
    bool is_resolved = false;
    bool value = false;
};

// The state sits in a function-local static, so the query and the close handler work on one object
// that is built on first use.
PDB_SWITCH& pdb_switch()
{
    static PDB_SWITCH s_switch;
    return s_switch;
}

class ZTK_PDB_SWITCH_RESET : public NTF_NOTIFY_TARGET {
public:
    ZTK_PDB_SWITCH_RESET()
    {
        // The handler captures nothing and resets both fields, so the next query asks the project
        // that is open by then.
        on(ntf_get_registered_message("PJC_NOTIFY_PROJECT_CLOSE"), [](std::uint64_t, std::int64_t) {
            pdb_switch() = {};
            return true;
        });
    }
};

IDU_PARTITION_MANAGER* compiled_partitions()
{
    return IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
}

/// The database types that a partition keeps for each stage, as rows over one implementation.
template <class DB>
struct ZTK_ZIC_PDB_ROW;

// A row ties a database type to its segment, loader and saver. The primary template has no
// definition, so using ZTK_ZIC_PDB with a type that has no row fails to compile.
template <>
struct ZTK_ZIC_PDB_ROW<CDB_CHIP_DB_ENTRY> {
    static constexpr DBM_SEGMENT segment = DBM_SEGMENT::NETLIST;
    static std::unique_ptr<CDB_CHIP_DB_ENTRY> load(const std::string& path) { return CDB_CHIP_DB_ENTRY::load(path); }
    static void save(const CDB_CHIP_DB_ENTRY& chip, const std::string& path) { chip.save(path); }
};

template <>
struct ZTK_ZIC_PDB_ROW<HDB_CMP_ACTION_PT_INSTANCE> {
    static constexpr DBM_SEGMENT segment = DBM_SEGMENT::HIERARCHY;
    static std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> load(const std::string& path)
    {
        return HDB_CMP_ACTION_PT_INSTANCE::read_pdb(path);
    }
    static void save(const HDB_CMP_ACTION_PT_INSTANCE& cap, const std::string& path) { cap.write_pdb(path); }
};

template <class DB>
class ZTK_ZIC_PDB {
public:
    static std::string get_full_filename(const IDU_PARTITION* partition, const char* stage)
    {
        return ZTK_DB_UTIL::get_filename(partition, stage) + dbm_get_segment_extension(ROW::segment);
    }

    static bool exists(const IDU_PARTITION* partition, const char* stage)
    {
        const std::string name = get_full_filename(partition, stage);
        const bool result = FIO_FILE_SYSTEM::exists(name);
        ztk_debug_print("ZTK_ZIC_PDB::exists(%s): %d", name.c_str(), result);
        return result;
    }

    // Only PDB_DATABASE_EXCEPTION becomes a null result; any other exception passes through to the
    // caller.
    static std::unique_ptr<DB> read(const IDU_PARTITION* partition, const char* stage, std::string* failure)
    {
        const std::string name = get_full_filename(partition, stage);
        try {
            return ROW::load(name);
        } catch (const PDB_DATABASE_EXCEPTION& unreadable) {
            // The file is looked for only after the load has failed. A missing file leaves the
            // caller's text as it was, so null with an untouched text means absent, and null with
            // a new text means present but unreadable.
            if (failure && FIO_FILE_SYSTEM::exists(name))
                *failure = unreadable.what();
            return nullptr;
        }
    }

    static bool write(const IDU_PARTITION* partition, const char* stage, const DB* db)
    {
        // A null database is an internal error, unlike a failed save, which is reported and
        // returned as false.
        INTERNAL_ASSERT(db);
        try {
            ROW::save(*db, get_full_filename(partition, stage));
            return true;
        } catch (const PDB_DATABASE_EXCEPTION& failure) {
            // The user is told which file could not be written, and why; the run fails with the error.
            ztk_debug_print("An error occurred while writing the database.");
            msg_post_error(failure.what());
            return false;
        }
    }

    static bool copy(const IDU_PARTITION* partition, const char* from_stage, const char* to_stage)
    {
        const std::string from = get_full_filename(partition, from_stage);
        const std::string to = get_full_filename(partition, to_stage);
        // Database files are replaced whole, never written in place, so the copy may be the same file.
        const bool result = FIO_FILE_SYSTEM::share(from, to);
        ztk_debug_print(result ? "Copied %s to %s" : "Failed to copy %s to %s", from.c_str(), to.c_str());
        return result;
    }

private:
    using ROW = ZTK_ZIC_PDB_ROW<DB>;
};

using ZTK_CDB_PDB = ZTK_ZIC_PDB<CDB_CHIP_DB_ENTRY>;
using ZTK_HDB_PDB = ZTK_ZIC_PDB<HDB_CMP_ACTION_PT_INSTANCE>;

bool is_hard_block(const IDU_PARTITION* partition)
{
    return partition->get_partition_type() == IDU_PARTITION_TYPE_HARD_BLOCK;
}

// Decides whose path a partition's files are built on. The root is looked up through the
// partition's own manager, so a hard block without a manager, or whose manager has no root, is an
// internal error.
const IDU_PARTITION* get_file_owner(const IDU_PARTITION* partition)
{
    if (!is_hard_block(partition))
        return partition;
    const IDU_PARTITION_MANAGER* pm = partition->get_manager();
    INTERNAL_ASSERT(pm);
    const IDU_PARTITION* root = pm->get_partition_by_id(IDU_ROOT_ID);
    INTERNAL_ASSERT(root);
    return root;
}

} // namespace

bool ZTK_DB_UTIL::use_pdb_databases()
{
    PDB_SWITCH& cached = pdb_switch();
    if (cached.is_resolved)
        return cached.value;
    const IDU_PARTITION_MANAGER* manager = compiled_partitions();
    const IDU_PROJECT_INFO* project_info = manager ? manager->get_project_info() : nullptr;
    // This false is not cached: a call made before a project is open leaves the switch unresolved,
    // and a later call asks again.
    if (!project_info)
        return false;
    // Built once, when a project first answers, and kept for the rest of the run, so reopening
    // projects adds no further handlers. It exists before the value is cached, so no cached answer
    // can miss a close.
    static const ZTK_PDB_SWITCH_RESET s_reset_at_close;
    cached = {.is_resolved = true, .value = project_info->get_use_pdb()};
    return cached.value;
}

std::string ZTK_DB_UTIL::get_filename(const IDU_PARTITION* partition, const char* stage, const char* extension)
{
    INTERNAL_ASSERT_TEXT(partition, "p");
    INTERNAL_ASSERT(stage);
    // With the path "db/top" and the stage "s", a standard partition gets "db/top.s". A hard block
    // whose root has that path gets "db/top.s.hbdb", and with the extension "x" or ".x" it gets
    // "db/top.s.hbdb.x".
    std::string name = get_file_owner(partition)->get_file_path(true) + "." + stage;
    if (is_hard_block(partition))
        name += k_hard_block_infix;
    // Null adds nothing, but an empty extension still adds the dot, because its first character is
    // the terminator and not a dot.
    if (extension) {
        if (*extension != '.')
            name += '.';
        name += extension;
    }
    return name;
}

bool ZTK_DB_UTIL::exists_partition_db(const IDU_PARTITION* partition, const char* stage)
{
    // Both are asked, for their debug lines.
    const bool chip_exists = ZTK_CDB_PDB::exists(partition, stage);
    const bool hierarchy_exists = ZTK_HDB_PDB::exists(partition, stage);
    bool result = chip_exists && hierarchy_exists;
    // The stage is compared by address, so callers must pass DBM_TYPE_CMP itself; an equal text
    // held elsewhere would skip the constraints check.
    if (stage == DBM_TYPE_CMP && !is_hard_block(partition))
        result = RCF_DB_MANAGER::exists_pdb(get_filename(partition, stage)) && result;
    return result;
}

std::unique_ptr<CDB_CHIP_DB_ENTRY> ZTK_DB_UTIL::read_cdb(const IDU_PARTITION* partition, const char* stage,
                                                         std::string* failure)
{
    return ZTK_CDB_PDB::read(partition, stage, failure);
}

std::string ZTK_DB_UTIL::get_hdb_filename(const IDU_PARTITION* partition, const char* stage)
{
    return ZTK_HDB_PDB::get_full_filename(partition, stage);
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> ZTK_DB_UTIL::read_hdb(const IDU_PARTITION* partition, const char* stage,
                                                                  std::string* failure)
{
    return ZTK_HDB_PDB::read(partition, stage, failure);
}

bool ZTK_DB_UTIL::write_cdb(const IDU_PARTITION* partition, const char* stage, const CDB_CHIP_DB_ENTRY* chip)
{
    return ZTK_CDB_PDB::write(partition, stage, chip);
}

bool ZTK_DB_UTIL::write_hdb(const IDU_PARTITION* partition, const char* stage, const HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    return ZTK_HDB_PDB::write(partition, stage, cap);
}

bool ZTK_DB_UTIL::remove_partition_db(const IDU_PARTITION* partition, const char* stage)
{
    const std::string stem = get_filename(partition, stage);
    // The dot before the wildcard keeps the match to this stage: "db/top.s.*" leaves the files of
    // a stage "s2" alone.
    if (FIO_FILE_SYSTEM::remove_files(stem + ".*"))
        return true;
    msg_post_error(fmt::format("Can't delete the database files \"{}.*\"", stem));
    return false;
}

bool ZTK_DB_UTIL::copy_partition_db(const IDU_PARTITION* partition, const char* from_stage, const char* to_stage)
{
    INTERNAL_ASSERT(from_stage);
    INTERNAL_ASSERT(to_stage);
    // Both copies are tried before either result is tested, so a failed netlist copy does not keep
    // the hierarchy from being copied. If one fails, the constraints and companion files are not
    // touched.
    const bool chip_copied = ZTK_CDB_PDB::copy(partition, from_stage, to_stage);
    const bool hierarchy_copied = ZTK_HDB_PDB::copy(partition, from_stage, to_stage);
    if (!chip_copied || !hierarchy_copied)
        return false;

    const std::string from = get_filename(partition, from_stage);
    const std::string to = get_filename(partition, to_stage);
    // Tried for every stage, but the result counts only at the end and only for the post-fit
    // stage. From another stage, a failed constraints copy still gives true.
    const bool constraints_copied = RCF_DB_MANAGER::copy_pdb(from, to);
    // A companion file that the stage has must reach the copy: a failed write is no success.
    for (const char* extension : k_companion_extensions)
        if (FIO_FILE_SYSTEM::exists(from + extension) && !FIO_FILE_SYSTEM::share(from + extension, to + extension))
            return false;
    return from_stage == DBM_TYPE_CMP ? constraints_copied : true;
}

bool ZTK_DB_UTIL::copy_all_partition_dbs(const char* from_stage, const char* to_stage)
{
    const IDU_PARTITION_MANAGER* idu_mgr = compiled_partitions();
    INTERNAL_ASSERT(idu_mgr);
    bool result = true;
    for (const auto& [id, partition] : idu_mgr->get_partition_map()) {
        // Null entries of the map are skipped. A failure does not end the loop, so the partitions
        // after it are still copied.
        if (!partition || copy_partition_db(partition.get(), from_stage, to_stage))
            continue;
        ztk_debug_print("Failed to copy DB for partition %s (%s -> %s)", partition->get_name().c_str(), from_stage,
                        to_stage);
        // A failed copy of any other partition type leaves only the debug line. If a hard block
        // fails and all standard partitions succeed, the answer is still true.
        if (partition->get_partition_type() == IDU_PARTITION_TYPE_STANDARD)
            result = false;
    }
    return result;
}
