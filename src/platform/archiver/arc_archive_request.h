// The interface of the library "project_archiver", which packs a list of files into one archive and unpacks it into a
// folder. Its users bind it by name and do not link it.
#pragma once

#include <string>

// An archive holds each listed file under its own name, without its folder, so the names must differ.
struct ARC_ARCHIVE_REQUEST {
    std::string m_archive_path;
    // An archive at the path is replaced; without this, finding one is a failure.
    bool m_replace_existing = false;
    // A text file that names one file on each line.
    std::string m_file_list_path;
    // "<archive path without its last extension>.zarlog" lists what was archived.
    bool m_write_log = false;
    bool m_compress = true;
};

struct ARC_RESTORE_REQUEST {
    std::string m_archive_path;
    std::string m_destination_directory;
    // Files of the same name in the destination are replaced; without this, finding one is a failure.
    bool m_replace_existing = false;
    bool m_write_log = false;
};

extern "C" {
// Both answer whether all went well, and post an error that names the archive when it did not. A restore writes
// nothing unless the whole archive is sound, and nothing outside the destination: a member named with "..", with an
// absolute path or through a symbolic link is refused, as is a member that is no plain file.
bool arc_drl_archive(const ARC_ARCHIVE_REQUEST* request);
bool arc_drl_restore(const ARC_RESTORE_REQUEST* request);
}

// The log that a request with `m_write_log` writes beside the archive.
inline std::string arc_get_log_path(const std::string& archive_path)
{
    const std::size_t name_start = archive_path.rfind('/') + 1;
    const std::size_t dot = archive_path.rfind('.');
    const bool has_extension = dot != std::string::npos && dot > name_start;
    return archive_path.substr(0, has_extension ? dot : archive_path.size()) + ".zarlog";
}
