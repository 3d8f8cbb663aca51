// The partition export's driver: it checks that the export is possible, has a writer fill a temporary folder, and
// packs what the writer wrote into the archive.
#include "db/ztk/export/ztk_zic_export.h"

#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_msgs.h"
#include "db/ztk/ztk_temp_folder.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/project/pjc_project.h"

#include <deque>
#include <filesystem>

namespace {

// This is only a stem: create_tmp_dir() passes it to find_free_name(), so the folder's real path
// has to be taken from m_tmp_dir.
constexpr const char* k_tmp_dir_stem = "tmp_zic_export_dir";
constexpr const char* k_file_list_name = "zic_export_file_list";

/// The partition of the compiled design by name; the root for an empty name.
IDU_PARTITION* find_compiled_partition(const std::string& name)
{
    IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    // Null stands for a missing manager as well as for an unknown name. check_partition() turns it
    // into a message, and the steps after it assert on it.
    if (!manager)
        return nullptr;
    return name.empty() ? manager->get_partition_by_id(IDU_ROOT_ID) : manager->get_partition_by_name(name);
}

/// What the database files of one pass may be called, in the order of the contents list.
std::vector<FIO_PATH> get_content_files(const std::string& tmp_dir, const std::string& revision)
{
    // Names are built here whether or not the files exist: with three extension types the list has
    // six entries, the three of DBM_TYPE_MAP first. list_written_files() keeps the existing ones
    // and remove_tmp_files() deletes by the same list, so a new kind of database file must appear
    // here to be both archived and cleaned up.
    std::vector<FIO_PATH> files;
    for (const char* stage : {DBM_TYPE_MAP, DBM_TYPE_CMP}) {
        for (const FIO_EXTENSION_TYPE type : IDU_PARTITION_IMPORT::get_zxp_content_file_extension_list())
            files.push_back(FIO_PATH(tmp_dir, "").base(revision).extension(stage, type));
    }
    return files;
}

} // namespace

// Runs one export as a chain of steps that share their state through the members. The caller's
// switches are copied in first, prepare_project() replaces those that were not given, and the
// later checks only ever turn switches off. A step must therefore read the members and not the
// arguments of work(), which may be out of date by then.
class ZTK_ZIC_EXPORT_IMPL {
public:
    ZTK_ZIC_EXPORT_IMPL(const std::string& project_dir, const std::string& project_name, const std::string& revision)
        : m_project_dir(project_dir), m_project_name(project_name), m_revision(revision),
          m_compress(!cfg_is_on("zatm_disable_compression"))
    {}

    bool work(const std::string& export_file, const std::string& partition_name, bool post_synth_given, bool post_synth,
              bool post_fit_given, bool post_fit, bool routing_given, bool routing, bool flatten);

private:
    bool prepare_project(bool export_file_given, bool partition_given, bool post_synth_given, bool post_fit_given,
                         bool routing_given);
    bool check_databases();
    static bool database_exists(const std::string& revision, const char* stage);
    bool open_hierarchy_db();
    void close_hierarchy_db();
    bool check_preconditions();
    bool check_netlist_requested();
    bool check_export_file_name();
    bool check_partition();
    bool check_compilation_mode();
    void check_empty_sub_partitions();
    bool create_tmp_dir();
    bool run_writers();
    bool decide_writers_result(bool synthesis_ok, int synthesis_errors, bool fit_ok);
    bool write_file_list_and_archive();
    std::vector<std::string> list_written_files() const;
    void remove_tmp_files() const;

    std::string m_project_dir;
    std::string m_project_name;
    std::string m_revision;
    bool m_post_synth = true;
    bool m_post_fit = true;
    bool m_routing = true;
    // Read once, at construction, from a setting with the opposite sense: with
    // zatm_disable_compression on, this is false.
    bool m_compress;
    bool m_flatten = true;
    std::string m_export_file;
    std::string m_partition_name;
    // Empty as long as there is no folder to remove. work() decides by this whether a failed
    // export has anything to clean up.
    std::string m_tmp_dir;
    // Owns the hierarchy that HDB_NAME_MGR is initialised with. When it is not null, the name
    // manager has to be uninitialised before it is released.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> m_cap_inst;
};

bool ZTK_ZIC_EXPORT_IMPL::work(const std::string& export_file, const std::string& partition_name, bool post_synth_given,
                               bool post_synth, bool post_fit_given, bool post_fit, bool routing_given, bool routing,
                               bool flatten)
{
    ztk_debug_print("ZTK_ZIC_EXPORT(%s,%s): ps=(%d,%d), pf=(%d,%d), r=(%d,%d) flatten=(%d)", export_file.c_str(),
                    partition_name.c_str(), post_synth_given, post_synth, post_fit_given, post_fit, routing_given,
                    routing, flatten);
    m_export_file = export_file;
    m_partition_name = partition_name;
    m_post_synth = post_synth;
    m_post_fit = post_fit;
    m_routing = routing;
    m_flatten = flatten;

    // The first step that answers false stops the chain. The project settings must come first,
    // since the other steps read the completed names and switches, and the folder is made only
    // after the last check, so a refused export creates none.
    const bool result = prepare_project(!export_file.empty(), !partition_name.empty(), post_synth_given, post_fit_given,
                                        routing_given) &&
                        check_databases() && open_hierarchy_db() && check_preconditions() && create_tmp_dir() &&
                        run_writers() && write_file_list_and_archive();
    // A failed export leaves no temporary files behind either: the next one would only find them in its way.
    if (!result && !m_tmp_dir.empty())
        remove_tmp_files();
    // Reached on success and failure alike, and harmless when the hierarchy was never opened,
    // because close_hierarchy_db() tests m_cap_inst itself.
    close_hierarchy_db();
    return result;
}

// Completes the request from the project's export settings. An argument that was given wins even
// when it is false, which is why the "given" flags travel separately from the values. Flattening
// has no such flag and stays as the caller chose.
bool ZTK_ZIC_EXPORT_IMPL::prepare_project(bool export_file_given, bool partition_given, bool post_synth_given,
                                          bool post_fit_given, bool routing_given)
{
    // A project that is already open is used as it is, and the names passed to the constructor
    // matter only when there is none.
    if (!PJC_PROJECT::get_current_project()) {
        std::string error;
        PJC_PROJECT::open(m_project_dir, m_project_name, m_revision, &error);
    }
    IDU_PROJECT_INFO info;
    if (!info.load_data(IDU_STORAGE_TYPE_PROJECT)) {
        ztk_post_msg(EZTK_ZIC_EXPORT_ILLEGAL_ASGN());
        return false;
    }
    // Any answer other than full support ends the export, whereas check_compilation_mode() gives
    // up routing only for IDU_UNSUPPORTED.
    if (info.get_support_level_for_feature(IDU_FEATURE_PARTITION_EXPORT) != IDU_SUPPORTED) {
        ztk_post_msg(EZTK_ZIC_EXPORT_FAMILY_NOT_SUPPORTED());
        return false;
    }
    if (!export_file_given)
        m_export_file = info.get_export_location(true);
    if (!partition_given)
        m_partition_name = info.get_export_partition_name();
    if (!post_synth_given)
        m_post_synth = info.get_export_post_synthesis();
    if (!post_fit_given)
        m_post_fit = info.get_export_post_fit();
    if (!routing_given)
        m_routing = info.get_export_routing();
    return true;
}

bool ZTK_ZIC_EXPORT_IMPL::database_exists(const std::string& revision, const char* stage)
{
    return ZTK_ZIC_EXPORT_BASE_WRITER::database_exists(revision, stage);
}

// Compares the requested netlists with the databases on disk. A missing post-synthesis database
// ends an export that asked for it, even if the post-fit one exists; a missing post-fit database
// only drops that netlist. Asked for both with just DBM_TYPE_MAP present, it warns, clears
// m_post_fit and lets the post-synthesis export go on.
bool ZTK_ZIC_EXPORT_IMPL::check_databases()
{
    // With nothing requested there is no database to look for, and check_netlist_requested()
    // refuses the export later with a message of its own.
    if (!m_post_synth && !m_post_fit)
        return true;
    const bool synthesis_exists = database_exists(m_revision, DBM_TYPE_MAP);
    const bool fit_exists = database_exists(m_revision, DBM_TYPE_CMP);
    if (!m_post_synth) {
        if (!fit_exists) {
            ztk_post_msg(EZTK_ZIC_EXPORT_NO_DATABASE(m_revision));
            // Both switches are now off, so the true below does not let the export through:
            // check_netlist_requested() stops it.
            m_post_fit = false;
        }
        return true;
    }
    if (!synthesis_exists) {
        ztk_post_msg(m_post_fit ? EZTK_ZIC_EXPORT_NO_DATABASE(m_revision) : EZTK_ZIC_EXPORT_MERGE_NOT_RUN(m_revision));
        return false;
    }
    if (m_post_fit && !fit_exists) {
        ztk_post_msg(WZTK_ZIC_EXPORT_POST_FIT_MISSING());
        m_post_fit = false;
    }
    return true;
}

bool ZTK_ZIC_EXPORT_IMPL::open_hierarchy_db()
{
    // The name manager may still be bound to another hierarchy, and it is released before this
    // export's own is installed.
    if (HDB_NAME_MGR::is_initialized())
        HDB_NAME_MGR::uninit();
    INTERNAL_ASSERT_TEXT(m_cap_inst == nullptr, "m_cap_inst == NULL");
    // Every export reads the post-synthesis hierarchy, whichever netlists it exports.
    const std::string path = dbm_get_segment_file(m_revision, DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY);
    // A missing file and an unreadable one end the same way, with m_cap_inst null and the answer
    // false. The name manager is then left uninitialised.
    try {
        if (FIO_FILE_SYSTEM::exists(path))
            m_cap_inst = HDB_CMP_ACTION_PT_INSTANCE::read_pdb(path);
    } catch (const PDB_DATABASE_EXCEPTION&) {
        m_cap_inst.reset();
    }
    if (m_cap_inst)
        HDB_NAME_MGR::init(m_cap_inst.get());
    return m_cap_inst != nullptr;
}

void ZTK_ZIC_EXPORT_IMPL::close_hierarchy_db()
{
    if (!m_cap_inst)
        return;
    // The manager was given a bare pointer to the hierarchy, so it has to let go before the
    // hierarchy is destroyed.
    HDB_NAME_MGR::uninit();
    m_cap_inst.reset();
}

bool ZTK_ZIC_EXPORT_IMPL::check_preconditions()
{
    if (!check_netlist_requested() || !check_export_file_name() || !check_partition() || !check_compilation_mode())
        return false;
    // Comes after check_partition(), because the walk asserts that the exported partition exists.
    // It cannot fail the export; it can only clear m_flatten.
    if (m_flatten)
        check_empty_sub_partitions();
    return true;
}

bool ZTK_ZIC_EXPORT_IMPL::check_netlist_requested()
{
    // Both switches can be off by the caller's choice, by the project's settings, or because
    // check_databases() cleared the post-fit one.
    if (m_post_synth || m_post_fit)
        return true;
    ztk_post_msg(EZTK_ZIC_EXPORT_NO_NETLIST_SPECIFIED(m_partition_name));
    return false;
}

bool ZTK_ZIC_EXPORT_IMPL::check_export_file_name()
{
    // Still empty here means that neither the caller nor the project settings named an archive.
    if (m_export_file.empty()) {
        ztk_post_msg(EZTK_ZIC_EXPORT_FILE_UNSPECIFIED());
        return false;
    }
    const std::string extension = FIO_PATH(m_export_file).extension();
    if (extension.empty() || fio_get_extension_type(extension) != FIO_TYPE_EXPORTED_PARTITION) {
        ztk_post_msg(EZTK_ZIC_EXPORT_FILE_ILLEGAL_EXTENSION());
        return false;
    }
    return true;
}

bool ZTK_ZIC_EXPORT_IMPL::check_partition()
{
    const IDU_PARTITION* partition = find_compiled_partition(m_partition_name);
    if (!partition) {
        ztk_debug_print("Failed to find partition: %s", m_partition_name.c_str());
        ztk_post_msg(EZTK_ZIC_EXPORT_PARTITION_NOT_FOUND(m_partition_name));
        return false;
    }
    // An empty partition has no netlist to export, so it is refused here. Empty partitions further
    // down are tolerated and only prevent flattening.
    if (partition->get_netlist_type() == IDU_NETLIST_TYPE_EMPTY) {
        ztk_post_msg(EZTK_ZIC_EXPORT_EMPTY_SUB_PARTITION(m_partition_name));
        return false;
    }
    return true;
}

bool ZTK_ZIC_EXPORT_IMPL::check_compilation_mode()
{
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(manager, "idu_mgr");
    const IDU_PROJECT_INFO* info = manager->get_project_info();
    INTERNAL_ASSERT_TEXT(info, "idu_info");
    if (info->get_effective_incremental_compilation_mode() == IDU_COMPILATION_MODE_OFF) {
        ztk_post_msg(EZTK_ZIC_EXPORT_ZIC_OFF());
        return false;
    }
    // Unsupported routing is no reason to refuse: the switch goes off with a warning, and the
    // post-fit netlist is exported without it.
    if (m_routing && info->get_support_level_for_feature(IDU_FEATURE_ROUTING_PRESERVATION) == IDU_UNSUPPORTED) {
        m_routing = false;
        ztk_post_msg(WZTK_ZIC_EXPORT_ROUTING_UNSUPPORTED());
    }
    return true;
}

void ZTK_ZIC_EXPORT_IMPL::check_empty_sub_partitions()
{
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(manager, "mgr");
    const IDU_PARTITION* exported = find_compiled_partition(m_partition_name);
    INTERNAL_ASSERT_TEXT(exported, "p");
    // Breadth first, so that the message names the empty partition nearest to the exported one.
    std::deque<const IDU_PARTITION*> queue{exported};
    // Take an exported partition A with children B and C, where C is empty and B has an empty
    // child D. The queue runs A, B, C, D, so the message names C and D is never looked at.
    while (!queue.empty()) {
        const IDU_PARTITION* partition = queue.front();
        queue.pop_front();
        if (partition->get_netlist_type() == IDU_NETLIST_TYPE_EMPTY) {
            m_flatten = false;
            ztk_post_msg(WZTK_ZIC_UNFLATTEN_EMPTY_PARTITIONS(partition->get_name()));
            return;
        }
        for (const int child_id : partition->get_child_id_set()) {
            const IDU_PARTITION* child = manager->get_partition_by_id(child_id);
            INTERNAL_ASSERT_TEXT(child, "p != NULL");
            queue.push_back(child);
        }
    }
}

// Makes the folder that the writers fill. On failure m_tmp_dir tells work() what is left to do: it
// is cleared if the folder was not made, and kept if the folder exists but cannot be written to,
// so that it gets removed.
bool ZTK_ZIC_EXPORT_IMPL::create_tmp_dir()
{
    const std::string path = ZTK_TEMP_FOLDER::find_free_name(k_tmp_dir_stem);
    m_tmp_dir = path;
    if (!FIO_FILE_SYSTEM::mkdir(path)) {
        ztk_post_msg(EZTK_FAILED_TO_CREATE_DIRECTORY(path));
        // Not ours to remove: it was never made.
        m_tmp_dir.clear();
        return false;
    }
    if (!DBM_INFO::is_path_writeable(path)) {
        ztk_post_msg(EZTK_ASCII_WRITE_FAILURE(path));
        return false;
    }
    return true;
}

bool ZTK_ZIC_EXPORT_IMPL::run_writers()
{
    ztk_debug_print("ZTK_ZIC_EXPORT(post_synth=%d,post_fit=%d,routing=%d,flatten=%d)", m_post_synth, m_post_fit,
                    m_routing, m_flatten);
    const IDU_PARTITION* partition = find_compiled_partition(m_partition_name);
    INTERNAL_ASSERT_TEXT(partition, "p");
    // The writer gets a pointer to this object, and the switches in it are rewritten before each
    // pass. It must therefore outlive the writer, which being declared later is destroyed first.
    ZTK_ZIC_EXPORT_SETTINGS settings{.export_file = m_export_file,
                                     .partition_name = m_partition_name,
                                     .partition_hpath = partition->get_short_hpath(),
                                     .tmp_dir = m_tmp_dir,
                                     .revision = m_revision,
                                     .post_synth = m_post_synth,
                                     .post_fit = m_post_fit,
                                     .routing = m_routing,
                                     .compress = m_compress,
                                     .flatten = m_flatten};
    std::unique_ptr<ZTK_ZIC_EXPORT_BASE_WRITER> writer;
    if (m_flatten)
        writer = std::make_unique<ZTK_ZIC_EXPORT_FLATTEN_WRITER>(&settings);
    else
        writer = std::make_unique<ZTK_ZIC_EXPORT_UNFLATTEN_WRITER>(&settings);

    bool synthesis_ok = false;
    int synthesis_errors = 0;
    // One pass handles one netlist, so each turns the other's switch off. Routing belongs to the
    // post-fit pass and is off in this one.
    if (m_post_synth) {
        settings.post_synth = true;
        settings.post_fit = false;
        settings.routing = false;
        synthesis_ok = writer->write();
        // Taken before the post-fit pass runs on the same writer, so that the number describes the
        // synthesis pass alone.
        synthesis_errors = writer->get_error_count();
    }
    bool fit_ok = false;
    // Runs even if the synthesis pass failed, because decide_writers_result() may still accept a
    // post-fit netlist on its own.
    if (m_post_fit) {
        settings.post_synth = false;
        settings.post_fit = true;
        settings.routing = m_routing;
        fit_ok = writer->write();
    }
    return decide_writers_result(synthesis_ok, synthesis_errors, fit_ok);
}

// Reduces the passes to one answer; a netlist that was not requested has no say. With both
// requested, a failed synthesis pass with 0 errors and a good fit pass gives true with a warning,
// while the same with 1 error gives false and the failure message.
bool ZTK_ZIC_EXPORT_IMPL::decide_writers_result(bool synthesis_ok, int synthesis_errors, bool fit_ok)
{
    bool ok = false;
    if (m_post_synth && m_post_fit) {
        ok = synthesis_ok && fit_ok;
        // A synthesis pass that found only post-fit logic leaves an archive of the post-fit netlist.
        if (!synthesis_ok && synthesis_errors == 0 && fit_ok) {
            ztk_post_msg(WZTK_ZIC_EXPORT_POST_FIT_ONLY_OK());
            return true;
        }
    } else {
        ok = m_post_synth ? synthesis_ok : fit_ok;
    }
    if (!ok)
        ztk_post_msg(EZTK_ZIC_EXPORT_FAILED());
    return ok;
}

// Goes by what exists on disk and not by the switches, so a database that a pass did not write is
// simply left out of the list.
std::vector<std::string> ZTK_ZIC_EXPORT_IMPL::list_written_files() const
{
    std::vector<std::string> files;
    for (const FIO_PATH& file : get_content_files(m_tmp_dir, m_revision)) {
        if (FIO_FILE_SYSTEM::exists(file.fullpath()))
            files.push_back(file.fullpath());
    }
    return files;
}

bool ZTK_ZIC_EXPORT_IMPL::write_file_list_and_archive()
{
    // The list lies beside the files it names but is not among its own entries, so
    // remove_tmp_files() has to delete it by name.
    const std::string list_file = m_tmp_dir + "/" + k_file_list_name;
    if (!ZTK_TEMP_FOLDER::write_file_list(list_written_files(), list_file)) {
        ztk_debug_print("Error: failed to write zxp contents file list: %s - %s", m_tmp_dir.c_str(), list_file.c_str());
        return false;
    }
    // A bare file name has no directory part, and then nothing needs to be created. The directory
    // is made only now, when the writers have succeeded.
    const std::string directory = FIO_PATH(m_export_file).full_directory();
    if (!directory.empty() && !FIO_FILE_SYSTEM::exists(directory) && !FIO_FILE_SYSTEM::mkdir(directory)) {
        ztk_post_msg(EZTK_FAILED_TO_CREATE_DIRECTORY(directory));
        return false;
    }
    // The archiver writes the archive under another name and renames it, so an interrupted export leaves the
    // earlier archive, or none.
    if (!ZTK_TEMP_FOLDER::archive_files(list_file, m_export_file, false))
        return false;
    // Success cleans up here; the earlier returns with false leave the cleaning to work().
    remove_tmp_files();
    return true;
}

void ZTK_ZIC_EXPORT_IMPL::remove_tmp_files() const
{
    // Works from the possible names and not from the list file, so it also cleans up after a
    // failure before that file was written. The folder goes last, once its known contents are
    // gone.
    for (const FIO_PATH& file : get_content_files(m_tmp_dir, m_revision))
        FIO_FILE_SYSTEM::remove_if_exists(file.fullpath());
    FIO_FILE_SYSTEM::remove_if_exists(m_tmp_dir + "/" + k_file_list_name);
    FIO_FILE_SYSTEM::rmdir(m_tmp_dir);
}

ZTK_ZIC_EXPORT::ZTK_ZIC_EXPORT(const std::string& project_dir, const std::string& project_name,
                               const std::string& revision)
    : m_impl(new ZTK_ZIC_EXPORT_IMPL(project_dir, project_name, revision))
{
    INTERNAL_ASSERT_TEXT(m_impl, "m_impl");
}

ZTK_ZIC_EXPORT::~ZTK_ZIC_EXPORT()
{
    INTERNAL_ASSERT_TEXT(m_impl, "m_impl");
    // The implementation is a complete type only in this source file, so the delete has to stand
    // here and not in the header.
    delete m_impl;
}

bool ZTK_ZIC_EXPORT::work(const std::string& export_file, const std::string& partition_name, bool post_synth_given,
                          bool post_synth, bool post_fit_given, bool post_fit, bool routing_given, bool routing,
                          bool flatten)
{
    INTERNAL_ASSERT_TEXT(m_impl, "m_impl");
    return m_impl->work(export_file, partition_name, post_synth_given, post_synth, post_fit_given, post_fit,
                        routing_given, routing, flatten);
}
