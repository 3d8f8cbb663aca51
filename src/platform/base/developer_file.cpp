/*
 * Writes or extends a dump file and, when that fails, posts the error and returns false. Whole
 * files are left to fio_write_file, while appending goes through stdio here.
 */
#include "platform/base/developer_file.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

bool post_failure(const std::string& error)
{
    msg_post_error(error);
    return false;
}

} // namespace

bool gen_write_developer_file(const std::string& path, std::string_view contents)
{
    std::string error;
    return fio_write_file(path, contents, &error) || post_failure(error);
}

bool gen_append_developer_file(const std::string& path, std::string_view contents)
{
    // As for a whole file, a disk or a socket is no output.
    std::error_code has_no_status;
    // Given an error code, status() does not throw for a missing file: its type matches neither
    // case below, and fopen() then creates it.
    const std::filesystem::file_type type = std::filesystem::status(path, has_no_status).type();
    if (type == std::filesystem::file_type::block || type == std::filesystem::file_type::socket)
        return post_failure(
            fmt::format("Can't write file \"{}\": it is a disk or a socket, which no output may be", path));
    const auto close = [](std::FILE* file) { return std::fclose(file); };
    std::unique_ptr<std::FILE, decltype(close)> file(std::fopen(path.c_str(), "ab"), close);
    // Buffered bytes may fail only at the flush or the close, so both results count. release()
    // keeps the deleter from closing the file a second time.
    const bool written = file && std::fwrite(contents.data(), 1, contents.size(), file.get()) == contents.size() &&
                         std::fflush(file.get()) == 0 && std::fclose(file.release()) == 0;
    return written || post_failure(fmt::format("Can't write file \"{}\": {}", path, std::strerror(errno)));
}
