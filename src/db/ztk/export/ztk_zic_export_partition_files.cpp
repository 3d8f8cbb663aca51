// The files that other tools made for the exported partitions: keypoints, the partition information of synthesis, and
// the partition's own files of the stage.
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/idu_partition.h"
#include "platform/project/kpt_keypoints_db.h"

namespace {

/// The separator of both forms of the exported keypoints' hierarchy.
constexpr const char* k_hierarchy_separator = "|";
/// The lines of a further partition's information file that repeat the first file's heading.
constexpr int k_heading_lines = 2;

/// Lines as a stream gives them: a final line break is followed by an empty last line.
class LINE_READER {
public:
    explicit LINE_READER(const std::string& text) : m_lines(gen_split(text, "\n", GEN_EMPTY_TOKENS::KEEP)) {}

    bool eof() const { return m_next >= m_lines.size(); }
    std::string next() { return eof() ? std::string() : m_lines[m_next++]; }

private:
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
};

/// Copies the lines that follow `kept`, the first kept line, without the blank ones; all but the last file lose
/// their closing line.
void copy_lines(LINE_READER& in, std::string kept, bool is_last, std::string& out)
{
    // A file that ends at its first kept line gives that line.
    if (in.eof()) {
        out += kept + "\n";
        return;
    }
    std::string line;
    do {
        line = in.next();
        while (line.empty() && !in.eof())
            line = in.next();
        if (!in.eof() || is_last)
            out += kept + "\n";
        kept = line;
    } while (!in.eof());
    out += line + "\n";
}

FIO_PATH partition_info_file(const IDU_PARTITION* partition)
{
    return FIO_PATH(partition->get_file_path(true) + std::string(fio_get_extension_string(FIO_TYPE_MAP)) +
                    fio_get_extension_string(FIO_TYPE_PARTITION_INFO));
}

/// Copies the revision's keypoints of the stage into the output, cut down to the partition unless it is the root.
/// False when keypoints that exist could not be written; a revision without them has nothing to write.
bool write_stage_keypoints(const std::string& input, const std::string& output, const IDU_PARTITION& partition,
                           const HDB_INSTANCE_NAME* export_root, bool with_reference_hierarchy)
{
    if (!FIO_FILE_SYSTEM::exists(input))
        return true;
    if (!export_root)
        return FIO_FILE_SYSTEM::copy(input, output);
    KPT_KEYPOINTS_MANAGER* manager = KPT_KEYPOINTS_MANAGER::get_instance();
    INTERNAL_ASSERT_TEXT(manager, "kpt_mgr");
    const std::string loaded_name = input;
    const KPT_KEYPOINTS_DB* loaded = manager->load_keypoints_db(input, loaded_name);
    bool written = true;
    if (loaded) {
        KPT_KEYPOINTS_DB* part = manager->create_keypoints_db(partition.get_name());
        INTERNAL_ASSERT_TEXT(part, "child_kpt");
        part->set_hierarchy_separators(k_hierarchy_separator, k_hierarchy_separator);
        const std::string with_entities = export_root->get_short_hpath(HDB_HPATH_WITH_ENTITIES);
        const std::string without_entities = export_root->get_short_hpath(HDB_HPATH_NO_ENTITIES);
        const bool torn = with_reference_hierarchy ? loaded->tear(part, with_entities, without_entities)
                                                   : loaded->tear(part, without_entities);
        if (torn)
            written = manager->save_keypoints_db(partition.get_name(), output);
        manager->destroy_keypoints_db(loaded_name);
    }
    manager->destroy_keypoints_db(partition.get_name());
    return written;
}

} // namespace

bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::write_keypoints(const FIO_PATH& base)
{
    const IDU_PARTITION_MANAGER* idu_mgr = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(idu_mgr, "idu_mgr");
    const std::string& name = m_settings->partition_name;
    const IDU_PARTITION* partition =
        name.empty() ? idu_mgr->get_partition_by_id(IDU_ROOT_ID) : idu_mgr->get_partition_by_name(name);
    INTERNAL_ASSERT_TEXT(partition, "part");
    const auto input_of = [&](const char* stage) {
        return FIO_PATH(gen_get_db_dir_path(), "")
            .base(m_settings->revision)
            .extension(stage, FIO_TYPE_KEYPOINTS)
            .fullpath();
    };
    const auto output_of = [&](FIO_EXTENSION_TYPE type) { return base.fullpath() + fio_get_extension_string(type); };
    bool written = write_stage_keypoints(input_of(DBM_TYPE_MAP), output_of(FIO_TYPE_SYNTHESIS_KEYPOINTS), *partition,
                                         m_export_root, true);
    if (m_settings->post_fit)
        written &= write_stage_keypoints(input_of(DBM_TYPE_CMP), output_of(FIO_TYPE_FIT_KEYPOINTS), *partition,
                                         m_export_root, false);
    return written;
}

bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::write_partition_info(const std::string& path)
{
    INTERNAL_ASSERT_TEXT(!path.empty(), "file");
    std::erase_if(m_export_partitions, [](const IDU_PARTITION* partition) {
        const std::string file = partition_info_file(partition).fullpath();
        const bool missing = !FIO_FILE_SYSTEM::exists(file);
        if (missing)
            ztk_debug_print("%s does not exist", file.c_str());
        return missing;
    });
    // Synthesis wrote no partition information: there is none to carry.
    if (m_export_partitions.empty())
        return true;
    const std::string first = partition_info_file(*m_export_partitions.begin()).fullpath();
    ztk_debug_print("Copying palvor_map DPI file from %s to %s", first.c_str(), path.c_str());
    std::string out;
    for (auto it = m_export_partitions.begin(); it != m_export_partitions.end(); ++it) {
        INTERNAL_ASSERT_TEXT(*it, "p");
        const bool is_first = it == m_export_partitions.begin();
        const bool is_last = std::next(it) == m_export_partitions.end();
        const std::string file = partition_info_file(*it).fullpath();
        if (!is_first)
            ztk_debug_print("Concatenating SGN_PARTITION_INFO from %s", file.c_str());
        const std::optional<std::string> text = fio_read_file(file);
        if (!text)
            continue;
        LINE_READER in(*text);
        if (is_first) {
            INTERNAL_ASSERT_TEXT(!text->empty(), "!first_ifstream.eof()");
        } else {
            for (int line = 0; line < k_heading_lines; ++line)
                in.next();
            INTERNAL_ASSERT_TEXT(!in.eof(), "!ifstream.eof()");
        }
        copy_lines(in, in.next(), is_last, out);
    }
    // The file's copy must reach the archive, or the export fails.
    return fio_write_file(path, out);
}

bool ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::copy_partition_files(const IDU_PARTITION* partition, const FIO_PATH& destination)
{
    static constexpr FIO_EXTENSION_TYPE k_copied_types[] = {FIO_TYPE_FLOORPLAN_RESULTS, FIO_TYPE_CONNECTION_INFO,
                                                            FIO_TYPE_LOG_DATABASE, FIO_TYPE_KEYPOINTS,
                                                            FIO_TYPE_BOUNDARY_PORTS};
    bool copied = true;
    for (const FIO_EXTENSION_TYPE type : k_copied_types) {
        const std::string source = partition->get_file_path(true) + "." + get_stage() + fio_get_extension_string(type);
        if (!FIO_FILE_SYSTEM::exists(source))
            continue;
        FIO_PATH target = destination;
        copied &= FIO_FILE_SYSTEM::copy(source, target.extension(get_stage(), type).fullpath());
    }
    return copied;
}
