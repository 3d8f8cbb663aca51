// The temporary folders in which the toolkit gathers the files of an archive, and the archive made from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ZTK_TEMP_FOLDER {
public:
    /// "<database folder>/<stem>", or the first of "<stem>_0", "<stem>_1" ... that does not exist yet.
    static std::string find_free_name(std::string_view stem);
    /// The list of an archive's files, one full path a line, in place of any earlier file.
    static bool write_file_list(const std::vector<std::string>& files, const std::string& list_file);
    /// Packs the listed files into the archive, which replaces one of that name. With `write_log`, the archiver's log
    /// is written and removed again. False when the archiver fails, which has told the user.
    static bool archive_files(const std::string& list_file, const std::string& archive, bool write_log);
};
