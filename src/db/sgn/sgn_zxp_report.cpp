/*
 * Reports on an exported partition by unpacking its archive into a temporary folder and reading
 * what comes out. The folder belongs to a scoped object, so it goes away on each return path,
 * after the report text has been built. The text is completed in memory first and then sent to the
 * standard output, a file, or both.
 */
#include "db/sgn/sgn_zxp_report.h"

#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/project/idu_zxp_info.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>

namespace {

constexpr const char* k_archiver = "project_archiver";

/// A folder of its own for the unpacked archive, removed with everything in it when the report is done.
class UNPACKED_ARCHIVE {
public:
    explicit UNPACKED_ARCHIVE(const std::string& archive)
    {
        // mkdtemp replaces the six X characters in place with a unique suffix and creates the
        // folder, so it needs a writable buffer. If it fails, the directory stays empty and the
        // object counts as not unpacked.
        std::string pattern = (std::filesystem::temp_directory_path() / "palvor_zxp_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        // Set before the restore, so that the destructor also removes what a failed restore left
        // behind.
        m_directory = pattern;
        const ARC_RESTORE_REQUEST request{.m_archive_path = archive, .m_destination_directory = m_directory};
        m_unpacked = DRL_BIND(k_archiver, arc_drl_restore)(&request);
    }
    ~UNPACKED_ARCHIVE()
    {
        // With an error code, remove_all reports file system errors there instead of throwing them
        // out of the destructor.
        std::error_code ignored;
        if (!m_directory.empty())
            std::filesystem::remove_all(m_directory, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    UNPACKED_ARCHIVE(const UNPACKED_ARCHIVE&) = delete;
    UNPACKED_ARCHIVE& operator=(const UNPACKED_ARCHIVE&) = delete;

    bool is_unpacked() const { return m_unpacked; }
    const std::string& get_directory() const { return m_directory; }

private:
    std::string m_directory;
    bool m_unpacked = false;
};

/// The files of the archive in name order, each with its size, then the information file's entries.
std::string make_report(const std::string& archive, const UNPACKED_ARCHIVE& unpacked)
{
    std::string report = fmt::format("Exported partition: {}\n\nFiles:\n", archive);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(unpacked.get_directory()))
        files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the report the same for the same
    // archive.
    std::ranges::sort(files);
    for (const std::filesystem::path& file : files)
        report += fmt::format("    {} ({} bytes)\n", file.filename().string(), std::filesystem::file_size(file));
    for (const std::filesystem::path& file : files) {
        if (file.extension() != fio_get_extension_string(FIO_TYPE_PARTITION_EXPORT_INFO))
            continue;
        IDU_ZXP_INFO info;
        // An information file that can't be loaded still appears in the file list above, but adds
        // no section of its own.
        if (!info.load_from_file(FIO_PATH(file.string())))
            continue;
        report += fmt::format("\nPreservation level: {}\n",
                              IDU_PARTITION::get_preservation_level_ui_str(info.get_preservation_level()));
        for (const auto& [key, value] : info.get_entries())
            report += fmt::format("    {} = {}\n", key, value);
    }
    return report;
}

} // namespace

bool sgn_write_zxp_report(const char* zxp_file, const char* report_file, bool to_stdout)
{
    // A std::string must not be built from a null pointer, hence the substitute.
    const std::string archive = zxp_file ? zxp_file : "";
    const UNPACKED_ARCHIVE unpacked(archive);
    if (!unpacked.is_unpacked()) {
        msg_post_error(fmt::format("Can't read the exported partition \"{}\"", archive));
        return false;
    }
    const std::string report = make_report(archive, unpacked);
    // Printed before the file is written, so the user still sees the report when writing it fails.
    if (to_stdout) {
        std::fputs(report.c_str(), stdout);
        std::fflush(stdout);
    }
    if (report_file && *report_file && !fio_write_file(report_file, report)) {
        msg_post_error(fmt::format("Can't write the report \"{}\"", report_file));
        return false;
    }
    return true;
}
