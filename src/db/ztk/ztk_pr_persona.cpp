// Persona files: one compiled implementation of a partition, archived so that a later revision can take it instead of
// compiling the partition again.
#include "db/ztk/ztk_msgs.h"
#include "db/ztk/ztk_pr_utility_impl.h"
#include "db/ztk/ztk_temp_folder.h"
#include "platform/archiver/arc_archive_request.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/idu_partition.h"

namespace {

constexpr const char* k_archiver_library = "project_archiver";
constexpr const char* k_persona_directory = "persona";
/// The extension of the persona file type.
constexpr const char* k_persona_extension = ".persona";
constexpr const char* k_temp_directory = "tmp_persona_dir";
constexpr const char* k_file_list = "persona_files";
constexpr const char* k_compiled_partitions = "compiled_partitions";

const IDU_PARTITION_MANAGER* get_partition_manager()
{
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(partitions, "idu_mgr");
    return partitions;
}

std::string get_revision_name(const IDU_PARTITION_MANAGER& partitions)
{
    const IDU_PROJECT_INFO* project = partitions.get_project_info();
    INTERNAL_ASSERT_TEXT(project, "idu_project");
    return project->get_revision_name();
}

/// The file's name without its folder, up to its first dot: the revision that created a persona.
std::string get_persona_stem(const std::string& file)
{
    // Both kinds of slash end a folder. "persona/base.left.persona" gives "base", and a name
    // without a dot is returned whole.
    const std::size_t name_start = file.find_last_of("/\\");
    const std::string name = name_start == std::string::npos ? file : file.substr(name_start + 1);
    return name.substr(0, name.find('.'));
}

std::string get_file_name(const std::string& path)
{
    return FIO_PATH(path).filename();
}

/// Copies the files that match into the folder, under their own names; false when any could not be copied.
bool copy_files(const std::string& pattern, const std::string& directory)
{
    // A pattern that matches no file copies nothing and is no failure in itself; the answer is
    // then that of mkdir(). One failed copy does not stop the others.
    bool copied = FIO_FILE_SYSTEM::mkdir(directory);
    for (const std::string& file : FIO_FILE_SYSTEM::find_files(pattern))
        copied &= FIO_FILE_SYSTEM::copy(file, directory + "/" + get_file_name(file));
    return copied;
}

void post_persona_error(MSG_PTR error, const std::string& file)
{
    error->add_msg(EZTK_PR_PERSONA_FILE_BAD(file));
    ztk_post_msg(std::move(error));
}

bool restore_archive(const std::string& file, const std::string& directory)
{
    const ARC_RESTORE_REQUEST request{
        .m_archive_path = file, .m_destination_directory = directory, .m_replace_existing = true, .m_write_log = true};
    const bool restored = DRL_BIND(k_archiver_library, arc_drl_restore)(&request);
    // The archiver's log is removed only after a success, so a failed restore leaves it to be
    // read.
    if (restored)
        FIO_FILE_SYSTEM::remove_if_exists(arc_get_log_path(file));
    return restored;
}

} // namespace

// Without a boundary port manager the flows never run, even when forced, so code behind this test
// may use m_bp_manager. The force switch is asked before the partitions and so also holds for a
// design that has no reconfigurable ones.
bool ZTK_PR_UTILITY_IMPL::persona_flows_run() const
{
    if (!m_bp_manager)
        return false;
    if (cfg_is_on("ztk_force_pr_persona_flow"))
        return true;
    return has_pr_or_cvp_partitions() && cfg_is_on("ztk_enable_pr_persona_flow", true);
}

// Static partitions of the user kind only; the other kinds, such as hard blocks, are not archived
// with the static persona.
bool ZTK_PR_UTILITY_IMPL::is_in_static_persona(int pid) const
{
    return !is_pr_or_cvp_partition(pid) && m_bp_manager->get_partition(pid).kind == BPM_PARTITION_KIND_USER;
}

// True also when there was nothing to do. A persona that fails does not keep the remaining ones
// from being extracted, so one run reports every bad file.
bool ZTK_PR_UTILITY_IMPL::flow_process_input_persona_assignments()
{
    if (!persona_flows_run())
        return true;
    DEBUG_PRINTF("PR: flow_process_input_persona_assignments");
    const std::string revision = get_revision_name(*get_partition_manager());
    bool all_extracted = true;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        std::string persona;
        // The persona of the top partition stands for the static logic as a whole, so other static
        // partitions are not asked for a file of their own.
        if ((pid == BPM_TOP_PARTITION || is_pr_or_cvp_partition(pid)) && get_input_persona_file(pid, &persona))
            all_extracted &= extract_persona_file(pid, persona, revision);
    }
    return all_extracted;
}

// Revision "top" and partition path "left" give "persona/top.left.persona". The revision has to
// come first, because get_persona_stem() takes it back from the front of the name at extraction.
// The answer is false only without a boundary port manager.
bool ZTK_PR_UTILITY_IMPL::get_output_persona_file_name(int pid, std::string* name) const
{
    if (!m_bp_manager)
        return false;
    const std::string revision = get_revision_name(*get_partition_manager());
    *name = std::string(k_persona_directory) + "/" + revision + "." + find_idu_partition(pid)->get_file_path(false) +
            k_persona_extension;
    return true;
}

bool ZTK_PR_UTILITY_IMPL::create_temp_persona_dir(std::string* directory)
{
    *directory = ZTK_TEMP_FOLDER::find_free_name(k_temp_directory);
    // The name is already set when this fails, so a caller can tell from a non-empty string that
    // there may be a folder to clean up.
    return FIO_FILE_SYSTEM::mkdir(*directory) && DBM_INFO::is_path_writeable(*directory);
}

void ZTK_PR_UTILITY_IMPL::remove_temp_persona_dir(const std::string& directory, const std::string& revision)
{
    // The files go before the folder. Only names that begin with the given revision are matched,
    // so the caller has to pass the revision that the files bear at that moment.
    FIO_FILE_SYSTEM::remove_files(directory + "/" + revision + ".*");
    FIO_FILE_SYSTEM::remove_if_exists(directory + "/" + k_file_list);
    FIO_FILE_SYSTEM::rmdir(directory);
}

bool ZTK_PR_UTILITY_IMPL::restore_persona_archive(const std::string& file, std::string* directory)
{
    // The order matters: a missing file stops the chain before a folder is made, and the directory
    // string is then left as it was.
    return FIO_FILE_SYSTEM::exists(file) && create_temp_persona_dir(directory) && restore_archive(file, *directory);
}

// The version record is looked up under the revision's name, so the files of a persona from
// another revision have to be renamed before this is asked.
bool ZTK_PR_UTILITY_IMPL::is_persona_version_consistent(const std::string& directory, const std::string& revision)
{
    return DBM_INFO::is_version_consistent(directory + "/" + revision + DBM_INFO::EXTENSION);
}

bool ZTK_PR_UTILITY_IMPL::copy_partition_databases(int pid, const std::string& directory) const
{
    const IDU_PARTITION_MANAGER* partitions = get_partition_manager();
    const IDU_PARTITION* partition = find_idu_partition(pid);
    // Any partition but the root brings only its own files. The root goes on to the loop below and
    // gathers those of all the static user partitions.
    if (partition->get_id() != IDU_ROOT_ID) {
        const std::string pattern = partition->get_file_path(true) + ".*";
        DEBUG_PRINTF("PR: copy_files(%s,%s)", pattern.c_str(), directory.c_str());
        return copy_files(pattern, directory);
    }
    // The static persona holds every static partition.
    bool copied = true;
    for (int id = 0; id < m_bp_manager->get_num_partitions(); ++id) {
        if (!is_in_static_persona(id))
            continue;
        const IDU_PARTITION* member = partitions->get_partition_by_name(m_bp_manager->get_partition_name(id));
        INTERNAL_ASSERT_TEXT(member, "p");
        const std::string pattern = member->get_file_path(true) + ".*";
        DEBUG_PRINTF("PR: %d: copy_files(%s,%s) %s", id, pattern.c_str(), directory.c_str(),
                     member->get_name().c_str());
        copied &= copy_files(pattern, directory);
    }
    return copied;
}

// Collects the databases in a temporary folder, adds a version record, lists the files and
// archives the list. Each step runs only if those before it succeeded.
bool ZTK_PR_UTILITY_IMPL::create_persona_file(int pid, const std::string& file)
{
    DEBUG_PRINTF("create_persona_file(%d,%s)", pid, file.c_str());
    INTERNAL_ASSERT_TEXT(m_bp_manager, "m_bp_manager");
    const IDU_PARTITION_MANAGER* partitions = get_partition_manager();
    INTERNAL_ASSERT_TEXT(partitions->get_partition_by_name(m_bp_manager->get_partition_name(pid)), "ip");
    const std::string revision = get_revision_name(*partitions);

    FIO_FILE_SYSTEM::mkdir(k_persona_directory);
    std::string directory;
    bool ok = DBM_INFO::is_path_writeable(k_persona_directory) && create_temp_persona_dir(&directory);
    if (ok) {
        // The record is written under the revision's name, so the pattern below picks it up with
        // the databases and it travels in the archive. Extraction needs it for the version check.
        ok = copy_partition_databases(pid, directory) && DBM_INFO::write_db_info(directory + "/" + revision);
    }
    const std::string file_list = directory + "/" + k_file_list;
    if (ok) {
        std::vector<std::string> members;
        // Only files that begin with the revision's name enter the list; the list file itself is
        // therefore not archived.
        for (const std::string& member : FIO_FILE_SYSTEM::find_files(directory + "/" + revision + ".*"))
            members.push_back(directory + "/" + get_file_name(member));
        ok = ZTK_TEMP_FOLDER::write_file_list(members, file_list) &&
             ZTK_TEMP_FOLDER::archive_files(file_list, file, true);
    }
    // After a failure the temporary folder stays, with whatever had been gathered.
    if (ok)
        remove_temp_persona_dir(directory, revision);
    return ok;
}

void ZTK_PR_UTILITY_IMPL::remove_partition_databases(int pid) const
{
    for (int id = 0; id < m_bp_manager->get_num_partitions(); ++id) {
        // A static persona replaces the databases of all partitions that are not reconfigurable,
        // whatever their kind; any other persona replaces those of its own partition alone.
        const bool is_replaced = pid == BPM_TOP_PARTITION ? !is_pr_or_cvp_partition(id) : id == pid;
        const std::string& db_path = m_bp_manager->get_partition(id).db_path;
        // A partition without databases has no path, and its pattern would name every hidden file here.
        if (is_replaced && !db_path.empty())
            FIO_FILE_SYSTEM::remove_files(db_path + ".*");
    }
}

// Unpacks the persona into a temporary folder, renames its files, checks the version and only then
// exchanges the databases. The present databases are thus untouched when the archive is missing,
// cannot be restored or, unless the check is switched off, comes from an inconsistent version.
bool ZTK_PR_UTILITY_IMPL::extract_persona_file(int pid, const std::string& file, const std::string& revision)
{
    DEBUG_PRINTF("extract_persona_file(%d,%s,%s)", pid, file.c_str(), revision.c_str());
    // Messages need a name even without a boundary port manager. The root partition's name is used
    // then, or the constant when the root is absent or unnamed.
    const auto partition_name = [&]() -> std::string {
        if (m_bp_manager)
            return m_bp_manager->get_partition_name(pid);
        const IDU_PARTITION* top = get_partition_manager()->get_partition_by_id(IDU_ROOT_ID);
        return top && !top->get_name().empty() ? top->get_name() : IDU_ROOT_NAME;
    };
    if (!FIO_FILE_SYSTEM::exists(file)) {
        DEBUG_PRINTF("ERROR: file %s doesn't exist!", file.c_str());
        post_persona_error(EZTK_PR_PERSONA_FILE_MISSING(partition_name()), file);
        return false;
    }

    std::string directory;
    const bool restored = restore_persona_archive(file, &directory);
    if (restored) {
        // The persona's files bear the name of the revision that made it; this revision reads them under its own.
        const std::string stem = get_persona_stem(file);
        const std::string pattern = directory + "/" + stem + ".*";
        DEBUG_PRINTF("rename spec: %s", pattern.c_str());
        for (const std::string& found : FIO_FILE_SYSTEM::find_files(pattern)) {
            const std::string from = directory + "/" + get_file_name(found);
            // Only the stem is exchanged and the rest of the name is kept: with stem "base" and
            // revision "alt", "base.left.x" becomes "alt.left.x".
            const std::string to = directory + "/" + revision + get_file_name(found).substr(stem.size());
            DEBUG_PRINTF("rename(%s,%s)", from.c_str(), to.c_str());
            // A persona made by this same revision already has the right names, and there is
            // nothing to rename.
            if (from != to)
                std::filesystem::rename(from, to);
        }
    }

    bool ok = restored;
    // With the switch set, a successful restore is enough. Without it, a failed restore and a
    // wrong version end in the same message.
    if (!cfg_is_on("pr_ignore_persona_version")) {
        ok = restored && is_persona_version_consistent(directory, revision);
        if (!ok) {
            DEBUG_PRINTF("ERROR: persona version mismatch %s!", file.c_str());
            post_persona_error(EZTK_PR_PERSONA_FILE_VERSION_MISMATCH(
                                   m_bp_manager ? m_bp_manager->get_partition_name(pid) : std::string(IDU_ROOT_NAME)),
                               file);
        }
    }
    if (ok) {
        // The old files are removed before the copy, because files that the persona does not
        // contain would otherwise remain beside the new ones.
        if (m_bp_manager)
            remove_partition_databases(pid);
        ok = copy_files(directory + "/" + revision + ".*", gen_get_incr_db_dir_path_string() + k_compiled_partitions);
    }
    // Cleans up after success and failure alike, unless the switch keeps the folder for
    // inspection.
    if (!directory.empty() && !cfg_is_on("ztk_pr_keep_temp_folder"))
        remove_temp_persona_dir(directory, revision);
    return ok;
}

// Clears out the old persona files, announces the new one with the partitions it covers, and
// writes it. In a design with both PR and CVP partitions the old files are kept.
bool ZTK_PR_UTILITY_IMPL::create_static_persona_file()
{
    const bool is_mixed = has_pr_partitions() && has_cvp_partitions();
    if (!is_mixed && !cfg_is_on("pr_keep_stale_persona")) {
        const std::string stale = std::string(k_persona_directory) + "/*" + k_persona_extension;
        // The warning is posted only when there is a file to delete, so a first compile stays
        // quiet.
        if (!FIO_FILE_SYSTEM::find_files(stale).empty())
            ztk_post_msg(WZTK_PR_EXISTING_PERSONA_DELETED());
        FIO_FILE_SYSTEM::remove_files(stale);
    }
    std::string name;
    INTERNAL_ASSERT_TEXT(get_output_persona_file_name(BPM_TOP_PARTITION, &name), "fname_ok");
    MSG_PTR top = IZTK_PR_PERSONA_CREATED_FOR_STATIC(name);
    INTERNAL_ASSERT_TEXT(top, "top_msg");
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        if (is_in_static_persona(pid))
            top->add_msg(IZTK_PR_PERSONA_CREATED_FOR_STATIC_SUB(m_bp_manager->get_partition_name(pid)));
    }
    ztk_post_msg(std::move(top));
    return create_persona_file(BPM_TOP_PARTITION, name);
}

bool ZTK_PR_UTILITY_IMPL::create_compiled_persona_files()
{
    bool all_created = true;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        // A partition that came from a persona file already has one, and an empty partition has no
        // implementation to archive.
        if (!is_pr_or_cvp_partition(pid) || get_input_persona_file(pid, nullptr) || is_empty_partition(pid))
            continue;
        std::string name;
        INTERNAL_ASSERT_TEXT(get_output_persona_file_name(pid, &name), "fname_ok");
        ztk_post_msg(IZTK_PR_PERSONA_CREATED_FOR_PR_PARTITION(name, m_bp_manager->get_partition_name(pid)));
        all_created &= create_persona_file(pid, name);
    }
    return all_created;
}

bool ZTK_PR_UTILITY_IMPL::flow_create_all_active_persona_files()
{
    if (!persona_flows_run())
        return true;
    DEBUG_PRINTF("PR: flow_create_all_active_persona_files");
    // The static persona is due when the static logic was not itself imported; the loop below can
    // still make it due for a mixed design.
    bool regenerate_static = !get_input_persona_file(BPM_TOP_PARTITION, nullptr);
    const bool is_mixed = has_pr_partitions() && has_cvp_partitions();
    int num_static_partitions = 0, num_empty_static_partitions = 0;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        if (is_in_static_persona(pid)) {
            ++num_static_partitions;
            // The bool adds 0 or 1. A single empty static partition is enough to suppress the
            // static persona further down.
            num_empty_static_partitions += is_empty_partition(pid);
        }
        // A reconfigurable partition inside a compiled one changes the static logic around it.
        const int parent = m_bp_manager->get_partition_parent(pid);
        // Example: PR partition 3 lies in CVP partition 2. If 2 has no input persona it was
        // compiled in this run, and the static persona is written again although it was imported.
        if (!regenerate_static && is_mixed && pid != BPM_TOP_PARTITION && is_pr_or_cvp_partition(pid) &&
            parent != BPM_OPEN && is_pr_or_cvp_partition(parent) && !get_input_persona_file(parent, nullptr))
            regenerate_static = true;
    }
    INTERNAL_ASSERT_TEXT(num_static_partitions > 0, "num_static_partitions > 0");

    // Every persona that should exist is attempted, and a failure of any is the answer, so that the caller never
    // takes a compile whose personas were removed and not written again for a success.
    bool all_created = true;
    // The static persona has to come first: it may delete every persona file in the folder, and
    // after create_compiled_persona_files() it would take the new ones with it.
    if (regenerate_static && num_empty_static_partitions == 0)
        all_created &= create_static_persona_file();
    all_created &= create_compiled_persona_files();
    return all_created;
}

// Three answers: no value when the temporary folder cannot be set up, false when the archive does
// not restore, holds other than exactly one version record or has an inconsistent one, and true
// otherwise.
std::optional<bool> ZTK_PR_UTILITY_IMPL::is_persona_file_compatible(const std::string& file)
{
    std::string directory;
    if (!create_temp_persona_dir(&directory))
        return std::nullopt;
    // The record of the release is the one that the archive holds, whatever the persona file is called now.
    const bool restored = restore_archive(file, directory);
    const std::vector<std::string> records = FIO_FILE_SYSTEM::find_files(directory + "/*" + DBM_INFO::EXTENSION);
    const bool is_compatible = restored && records.size() == 1 && DBM_INFO::is_version_consistent(records.front());
    // The names in the archive may begin with any revision, so everything is removed here, where
    // remove_temp_persona_dir() would need to know the revision.
    for (const std::string& member : FIO_FILE_SYSTEM::find_files(directory + "/*"))
        FIO_FILE_SYSTEM::remove(member);
    FIO_FILE_SYSTEM::rmdir(directory);
    return is_compatible;
}

// An optional without a value does not equal false, so a file that could not be examined survives
// the test below. One that was tried and did not restore gives false and is deleted. The answer is
// true on every path.
bool ZTK_PR_UTILITY_IMPL::remove_incompatible_persona_files()
{
    if (!FIO_FILE_SYSTEM::is_directory(k_persona_directory))
        return true;
    const std::string pattern = std::string(k_persona_directory) + "/*" + k_persona_extension;
    for (const std::string& file : FIO_FILE_SYSTEM::find_files(pattern)) {
        // A persona that could not be looked into is kept: only one known to be unreadable goes.
        if (is_persona_file_compatible(file) == false)
            FIO_FILE_SYSTEM::remove(file);
    }
    return true;
}

// Marks each partition that an input persona covers as a finished fit, both in the boundary port
// manager and in the compiled partitions. Both records have to agree, so a new setting belongs in
// both.
bool ZTK_PR_UTILITY_IMPL::flow_override_partition_settings()
{
    if (!persona_flows_run())
        return true;
    DEBUG_PRINTF("PR: flow_override_partition_settings");
    IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(partitions, "idu_mgr");
    partitions->begin_modify();
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        // The file is looked up for the partition's persona owner and not for the partition
        // itself, so one persona can cover several partitions.
        if (!get_input_persona_file(get_persona_owner(pid), nullptr))
            continue;
        // An imported persona is a finished fit, whose routing and tiles are kept as they are.
        BPM_PARTITION& imported = m_bp_manager->edit_partition(pid);
        imported.source = BPM_PARTITION_SOURCE_POST_FIT;
        // Without boundary ports the level in this manager is left alone, while the compiled
        // partition below is set to keep its routing in either case.
        if (m_bp_manager->get_num_boundary_ports() > 0)
            imported.level = BPM_PRESERVE_ROUTING;
        // A partition with no compiled counterpart of the same name is changed in the boundary
        // port manager only.
        if (IDU_PARTITION* partition = partitions->get_partition_by_name(imported.name)) {
            partition->set_netlist_type(IDU_NETLIST_TYPE_POST_FIT);
            partition->set_preservation_level(IDU_PRESERVE_ROUTING);
            partition->set_preserve_tiles(true);
        }
    }
    partitions->end_modify();
    return true;
}
