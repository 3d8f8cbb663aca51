// Archives are tar files, compressed with gzip unless the request says otherwise. Members carry no time, owner or
// mode of their own, so the same files give the same bytes.
#include "platform/archiver/arc_archive_request.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace {

// The source file's own permissions are not read, so an executable script is packed as 0644 like
// the rest; unpack does not look at the mode either.
constexpr int k_member_mode = 0644;
constexpr std::size_t k_read_block_size = 64 * 1024;

// archive_free takes handles made for reading and for writing alike, so pack and unpack share this
// deleter, and an early return in either still releases the library's state.
struct ARCHIVE_DELETER {
    void operator()(archive* handle) const { archive_free(handle); }
};
using ARCHIVE_PTR = std::unique_ptr<archive, ARCHIVE_DELETER>;

struct ENTRY_DELETER {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using ENTRY_PTR = std::unique_ptr<archive_entry, ENTRY_DELETER>;

// The contents lie whole in memory, so both directions need room for the sum of the files. The
// name is a bare file name when collect_members made it; from unpack it may hold folders, such as
// "cells/a.v".
struct MEMBER {
    std::string name;
    std::string contents;
};

// Each failure is told once, naming the archive, and makes the answer false.
class ARC_FAILURE {
public:
    explicit ARC_FAILURE(std::string archive_path) : m_archive_path(std::move(archive_path)) {}

    // The constant answer lets a caller post the error and leave in a single return statement.
    bool archive_failed(std::string_view reason) const
    {
        msg_post_error(fmt::format("Can't write archive {}: {}", m_archive_path, reason));
        return false;
    }
    bool restore_failed(std::string_view reason) const
    {
        msg_post_error(fmt::format("Can't restore archive {}: {}", m_archive_path, reason));
        return false;
    }

private:
    std::string m_archive_path;
};

std::string library_error(archive* handle)
{
    // Null when the library has set no message on the handle, and a std::string can't be built
    // from null.
    const char* text = archive_error_string(handle);
    return text ? text : "the archive library gave no reason";
}

// The listed files, one on each non-empty line, in the order of the list.
std::optional<std::vector<std::string>> read_file_list(const std::string& list_path, std::string* error)
{
    const std::optional<std::string> text = fio_read_file(list_path, error);
    if (!text)
        return std::nullopt;
    std::vector<std::string> files;
    std::istringstream lines(*text);
    // A line is taken whole, so "my cells.v" is one file, and spaces at either end count as part
    // of the name.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            files.push_back(line);
    return files;
}

// Reads the files in list order, and stops at the first that has no usable name, repeats a name or
// can't be read. Nothing has been written at that point.
std::optional<std::vector<MEMBER>> collect_members(const std::vector<std::string>& files, std::string* error)
{
    std::vector<MEMBER> members;
    std::set<std::string> names;
    for (const std::string& file : files) {
        // Only the last part of the path is kept: "lib/a.v" and "src/a.v" both become "a.v", and
        // the second one fails the insertion below. A path that ends in a slash, such as "lib/",
        // gives an empty name.
        std::string name = std::filesystem::path(file).filename().string();
        if (name.empty() || !names.insert(name).second) {
            *error = fmt::format("the list names two files {}", name.empty() ? "without a name" : name);
            return std::nullopt;
        }
        std::optional<std::string> contents = fio_read_file(file, error);
        if (!contents)
            return std::nullopt;
        members.push_back({std::move(name), std::move(*contents)});
    }
    return members;
}

// The library hands over finished output here, and `data` is the string that pack gave to
// archive_write_open. The answer is the number of bytes taken, so the full length tells the
// library that nothing is left over.
la_ssize_t write_callback(archive*, void* data, const void* buffer, std::size_t length)
{
    static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

// The archive's bytes, or nothing and the library's reason.
std::optional<std::string> pack(const std::vector<MEMBER>& members, bool compress, std::string* error)
{
    const ARCHIVE_PTR writer(archive_write_new());
    std::string bytes;
    // The format and filter have to be chosen before the archive is opened. A null "timestamp"
    // keeps the current time out of the gzip header, which would otherwise differ between runs,
    // and 1 byte in the last block means that the output is not padded to a full block.
    const bool opened =
        archive_write_set_format_pax_restricted(writer.get()) == ARCHIVE_OK &&
        (!compress || (archive_write_add_filter_gzip(writer.get()) == ARCHIVE_OK &&
                       archive_write_set_filter_option(writer.get(), "gzip", "timestamp", nullptr) == ARCHIVE_OK)) &&
        archive_write_set_bytes_in_last_block(writer.get(), 1) == ARCHIVE_OK &&
        archive_write_open(writer.get(), &bytes, nullptr, write_callback, nullptr) == ARCHIVE_OK;
    if (!opened) {
        *error = library_error(writer.get());
        return std::nullopt;
    }
    for (const MEMBER& member : members) {
        const ENTRY_PTR entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), member.name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), k_member_mode);
        // A tar header precedes its data and states their length, so the size must be known before
        // the header is written.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.contents.size()));
        // A count below the member's size is a failure too: the header has already promised the
        // full length.
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(writer.get(), member.contents.data(), member.contents.size()) !=
                static_cast<la_ssize_t>(member.contents.size())) {
            *error = library_error(writer.get());
            return std::nullopt;
        }
    }
    // Closing writes the blocks that end the tar data and the trailer of the compression, so
    // `bytes` is complete only after this. It is done here and not left to the deleter, because
    // its failure has to be reported.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        *error = library_error(writer.get());
        return std::nullopt;
    }
    return bytes;
}

// The first line gives the action and the archive, then comes one line for each member, such as
// "a.v (120 bytes)". Archiving and restoring the same archive use the same log path.
bool write_log(const std::string& archive_path, std::string_view action, const std::vector<MEMBER>& members)
{
    std::string text = fmt::format("{} {}\n", action, archive_path);
    for (const MEMBER& member : members)
        text += fmt::format("{} ({} bytes)\n", member.name, member.contents.size());
    return fio_write_file(arc_get_log_path(archive_path), text);
}

// Why a member may not be restored, or nothing. A name must stay below the destination however it is read.
std::optional<std::string> refuse_member_name(std::string_view name)
{
    if (name.empty())
        return "a member has no name";
    if (name.starts_with('/'))
        return fmt::format("the member {} has an absolute path", name);
    // The comparison is by whole parts of the path: "a/../b" is refused although it would end up
    // inside the destination, while "a..b" is an ordinary name.
    for (const auto& part : std::filesystem::path(name))
        if (part == "..")
            return fmt::format("the member {} leads out of the destination folder", name);
    if (name.find('\\') != std::string_view::npos)
        return fmt::format("the member {} has a backslash in its name", name);
    return std::nullopt;
}

// The tar reader stops at the blocks that end the archive, and the compression's reader does not compare the data
// with the checksum of the trailer, so a changed byte of the compressed data could pass: a compressed archive is
// decompressed once through to that trailer. None, or the reason why it is damaged.
std::optional<std::string> check_compressed_stream(const std::string& bytes)
{
    constexpr unsigned char k_gzip_magic[] = {0x1F, 0x8B};
    // Data without the gzip mark, or too short to hold it, are left to the tar reader. The casts
    // matter where char is signed, as 0x8B would then compare as a negative number.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != k_gzip_magic[0] ||
        static_cast<unsigned char>(bytes[1]) != k_gzip_magic[1])
        return std::nullopt;
    // Adding 16 makes zlib expect a gzip header and trailer, and so compare the checksum;
    // MAX_WBITS accepts the largest window.
    constexpr int k_gzip_window_bits = 16 + MAX_WBITS;
    z_stream stream{};
    if (inflateInit2(&stream, k_gzip_window_bits) != Z_OK)
        return "its compressed data can't be read";
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::vector<Bytef> scratch(k_read_block_size);
    int status = Z_OK;
    // The output is thrown away, as only the final status counts. Data that are cut short end the
    // loop as well: with no input left, inflate can't advance and returns Z_BUF_ERROR, which is
    // not Z_STREAM_END and so counts as damage.
    while (status == Z_OK) {
        stream.next_out = scratch.data();
        stream.avail_out = static_cast<uInt>(scratch.size());
        status = inflate(&stream, Z_NO_FLUSH);
    }
    inflateEnd(&stream);
    if (status == Z_STREAM_END)
        return std::nullopt;
    return stream.msg ? fmt::format("its compressed data are damaged: {}", stream.msg)
                      : std::string("its compressed data are damaged");
}

// The members, all read and checked, or nothing and the reason.
std::optional<std::vector<MEMBER>> unpack(const std::string& archive_path, std::string* error)
{
    // A file that can't be read is passed over here, since opening it below fails again and
    // supplies the reason.
    if (const std::optional<std::string> bytes = fio_read_file(archive_path))
        if (std::optional<std::string> damage = check_compressed_stream(*bytes)) {
            *error = std::move(*damage);
            return std::nullopt;
        }
    const ARCHIVE_PTR reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), archive_path.c_str(), k_read_block_size) != ARCHIVE_OK) {
        *error = library_error(reader.get());
        return std::nullopt;
    }
    std::vector<MEMBER> members;
    std::set<std::string> names;
    // The reader owns this entry and reuses it for the next header, so it has no ENTRY_PTR and its
    // name is copied into the member.
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const char* pathname = archive_entry_pathname(entry);
        MEMBER member{pathname ? pathname : "", {}};
        if (const std::optional<std::string> refusal = refuse_member_name(member.name)) {
            *error = *refusal;
            return std::nullopt;
        }
        // Folders and symbolic links are refused here. The folders that a restore needs come from
        // the members' names instead.
        if (archive_entry_filetype(entry) != AE_IFREG) {
            *error = fmt::format("the member {} is not a plain file", member.name);
            return std::nullopt;
        }
        if (!names.insert(member.name).second) {
            *error = fmt::format("the member {} is there twice", member.name);
            return std::nullopt;
        }
        char block[k_read_block_size];
        la_ssize_t read = 0;
        while ((read = archive_read_data(reader.get(), block, sizeof block)) > 0)
            member.contents.append(block, static_cast<std::size_t>(read));
        if (read < 0) {
            *error = library_error(reader.get());
            return std::nullopt;
        }
        members.push_back(std::move(member));
    }
    // The loop also ends on a warning or an error, and only the regular end of the archive is
    // accepted. Members read up to then are dropped.
    if (status != ARCHIVE_EOF) {
        *error = library_error(reader.get());
        return std::nullopt;
    }
    return members;
}

// A folder on the way that is a link could lead anywhere.
bool passes_through_link(const std::filesystem::path& destination, const std::string& name)
{
    // For "a/b/c.v" this looks at a, a/b and finally a/b/c.v below the destination. The
    // destination itself may be a link, since the user chose it. A part that doesn't exist yet is
    // no link.
    std::filesystem::path path = destination;
    for (const auto& part : std::filesystem::path(name).parent_path()) {
        path /= part;
        if (std::filesystem::is_symlink(path))
            return true;
    }
    return std::filesystem::is_symlink(destination / name);
}

} // namespace

// The steps run from reading to writing: the archive's path is not touched until all files are
// read and packed in memory, so a missing source file leaves an earlier archive as it was.
bool arc_drl_archive(const ARC_ARCHIVE_REQUEST* request)
{
    const ARC_FAILURE failure(request->m_archive_path);
    if (!request->m_replace_existing && FIO_FILE_SYSTEM::exists(request->m_archive_path))
        return failure.archive_failed("the file exists already");
    std::string error;
    const std::optional<std::vector<std::string>> files = read_file_list(request->m_file_list_path, &error);
    if (!files)
        return failure.archive_failed(error);
    const std::optional<std::vector<MEMBER>> members = collect_members(*files, &error);
    if (!members)
        return failure.archive_failed(error);
    const std::optional<std::string> bytes = pack(*members, request->m_compress, &error);
    if (!bytes)
        return failure.archive_failed(error);
    if (!fio_write_file(request->m_archive_path, *bytes, &error))
        return failure.archive_failed(error);
    // The archive is already in place here, so a failed log makes the answer false but does not
    // remove the archive.
    if (request->m_write_log && !write_log(request->m_archive_path, "Archived into", *members))
        return failure.archive_failed("its log can't be written");
    return true;
}

bool arc_drl_restore(const ARC_RESTORE_REQUEST* request)
{
    const ARC_FAILURE failure(request->m_archive_path);
    if (!FIO_FILE_SYSTEM::exists(request->m_archive_path))
        return failure.restore_failed("there is no such file");
    std::string error;
    const std::optional<std::vector<MEMBER>> members = unpack(request->m_archive_path, &error);
    if (!members)
        return failure.restore_failed(error);

    const std::filesystem::path destination = request->m_destination_directory;
    // This pass over the members only checks, and the next one writes. Merged into one loop, a
    // refusal of the third member would come after the first two had been written.
    for (const MEMBER& member : *members) {
        if (passes_through_link(destination, member.name))
            return failure.restore_failed(
                fmt::format("the member {} would be written through a symbolic link", member.name));
        if (!request->m_replace_existing && std::filesystem::exists(destination / member.name))
            return failure.restore_failed(fmt::format("the file {} exists already", member.name));
    }
    for (const MEMBER& member : *members) {
        const std::filesystem::path target = destination / member.name;
        // Creating the folder yields no reason of its own, so `error` is still empty when that
        // step fails and the general text is used.
        if (!FIO_FILE_SYSTEM::mkdir(target.parent_path().string()) ||
            !fio_write_file(target.string(), member.contents, &error))
            return failure.restore_failed(error.empty() ? "the destination folder can't be written" : error);
    }
    if (request->m_write_log && !write_log(request->m_archive_path, "Restored from", *members))
        return failure.restore_failed("its log can't be written");
    return true;
}
