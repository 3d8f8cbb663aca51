#include "platform/persist/pdb_file.h"

#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/persist/pdb_checksum.h"
#include "platform/persist/pdb_streamed_file.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

static_assert(std::endian::native == std::endian::little, "databases are little-endian");

constexpr std::string_view k_magic = "PALVORDB";

// Follows the magic number.
struct HEADER {
    std::uint32_t kind; // checksum of the kind's name
    std::uint32_t version;
    std::uint64_t size;
    std::uint64_t checksum;
};

constexpr std::size_t k_contents_offset = k_magic.size() + sizeof(HEADER);
static_assert(k_contents_offset == k_pdb_envelope_bytes);

std::uint32_t checksum_of(std::string_view bytes)
{
    return pdb_checksum(bytes);
}

// The magic number and the header, for contents of this size and checksum.
std::array<char, k_contents_offset> envelope_of(const PDB_SEGMENT_INFO& segment, std::uint64_t size,
                                                std::uint32_t checksum)
{
    const HEADER header{checksum_of(segment.kind), segment.version, size, checksum};
    std::array<char, k_contents_offset> envelope{};
    std::memcpy(envelope.data(), k_magic.data(), k_magic.size());
    std::memcpy(envelope.data() + k_magic.size(), &header, sizeof header);
    return envelope;
}

// If the directory cannot be made, the write fails and says why.
const std::string& with_its_directory(const std::string& path)
{
    FIO_FILE_SYSTEM::mkdir(FIO_PATH(path).full_directory());
    return path;
}

} // namespace

bool PDB_ARCHIVE::exists(const PDB_SEGMENT_INFO& segment) const
{
    return FIO_FILE_SYSTEM::exists(filename(segment));
}

bool PDB_ARCHIVE::remove(const PDB_SEGMENT_INFO& segment) const
{
    return FIO_FILE_SYSTEM::remove_if_exists(filename(segment));
}

void pdb_throw_damaged(const std::string& path, std::string_view reason)
{
    throw PDB_DATABASE_EXCEPTION(fmt::format("Database file \"{}\" is damaged: {}", path, reason));
}

void pdb_write_file(const std::string& path, const PDB_SEGMENT_INFO& segment, std::string_view contents)
{
    std::string bytes(k_contents_offset, '\0');
    bytes.append(contents);
    pdb_write_enveloped(path, segment, bytes);
}

void pdb_write_enveloped(const std::string& path, const PDB_SEGMENT_INFO& segment, std::span<char> file)
{
    INTERNAL_ASSERT(file.size() >= k_contents_offset);
    const std::string_view contents(file.data() + k_contents_offset, file.size() - k_contents_offset);
    const auto envelope = envelope_of(segment, contents.size(), checksum_of(contents));
    std::memcpy(file.data(), envelope.data(), envelope.size());
    if (std::string error;
        !fio_write_file(with_its_directory(path), std::string_view(file.data(), file.size()), &error))
        throw PDB_DATABASE_EXCEPTION(error);
}

PDB_STREAMED_FILE::PDB_STREAMED_FILE(const std::string& path, const PDB_SEGMENT_INFO& segment,
                                     FIO_DURABILITY durability)
    : m_segment(segment), m_file(with_its_directory(path), durability)
{}

void PDB_STREAMED_FILE::take(std::string_view part)
{
    m_file.append(part);
    std::string_view contents = part;
    if (!m_has_first_part) {
        INTERNAL_ASSERT(part.size() >= k_contents_offset);
        contents.remove_prefix(k_contents_offset);
        m_has_first_part = true;
    }
    m_checksum = pdb_checksum_of_both(m_checksum, checksum_of(contents), contents.size());
    m_contents_size += contents.size();
}

PDB_STAMP PDB_STREAMED_FILE::seal(std::string_view rest)
{
    if (!rest.empty() || !m_has_first_part)
        take(rest);
    const auto envelope = envelope_of(m_segment, m_contents_size, m_checksum);
    m_file.write_at(0, std::string_view(envelope.data(), envelope.size()));
    return {m_contents_size, m_checksum};
}

void PDB_STREAMED_FILE::commit()
{
    if (std::string error; !m_file.commit(&error))
        throw PDB_DATABASE_EXCEPTION(error);
}

void PDB_WRITTEN_SEGMENT::commit()
{
    if (const std::unique_ptr<PDB_STREAMED_FILE> file = std::move(m_file))
        file->commit();
}

namespace {

using FILE_PTR = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Of the contents that grew since their size was taken.
constexpr std::size_t k_block_size = 1 << 16;

[[noreturn]] void throw_unreadable(const std::string& path)
{
    throw PDB_DATABASE_EXCEPTION(fmt::format("Can't read file \"{}\": {}", path, std::strerror(errno)));
}

FILE_PTR open_to_read(const std::string& path)
{
    FILE_PTR file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw_unreadable(path);
    return file;
}

// The header that follows the magic number at the start of the file.
HEADER header_of(std::string_view envelope, const std::string& path)
{
    if (!envelope.starts_with(k_magic))
        pdb_throw_damaged(path, "it is not a Palvor database");
    HEADER header;
    std::memcpy(&header, envelope.data() + k_magic.size(), sizeof header);
    return header;
}

// Reads the magic number and the header, which it answers, and leaves the file at its contents.
HEADER read_header(std::FILE* file, const std::string& path)
{
    char bytes[k_contents_offset];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
        if (std::ferror(file))
            throw_unreadable(path);
        pdb_throw_damaged(path, "it is truncated");
    }
    return header_of(std::string_view(bytes, sizeof bytes), path);
}

// The rest of the file, read straight into the memory that holds it: as many bytes as the file has, and then any that
// it gained meanwhile. The contents of a large database are copied once, from the system.
PDB_CONTENTS read_contents(std::FILE* file, const std::string& path)
{
    std::error_code has_no_size;
    const std::uintmax_t file_size = std::filesystem::file_size(path, has_no_size);
    const std::size_t expected = has_no_size || file_size < k_contents_offset ? 0 : file_size - k_contents_offset;
    auto bytes = std::make_unique_for_overwrite<char[]>(expected);
    const std::size_t size = std::fread(bytes.get(), 1, expected, file);
    std::string gained;
    char block[k_block_size];
    while (const std::size_t block_size = std::fread(block, 1, sizeof block, file))
        gained.append(block, block_size);
    if (std::ferror(file))
        throw_unreadable(path);
    if (gained.empty())
        return {std::move(bytes), size};
    auto all = std::make_unique_for_overwrite<char[]>(size + gained.size());
    std::memcpy(all.get(), bytes.get(), size);
    std::memcpy(all.get() + size, gained.data(), gained.size());
    return {std::move(all), size + gained.size()};
}

// The contents of an open regular file that holds at least an envelope, mapped to be read, and its header; nothing
// when the system maps no such file, which is then read. The system's writers replace a database by renaming a new
// file over it, so the pages of a mapped file stay as they were while it is read.
std::optional<PDB_CONTENTS> map_contents(std::FILE* file, const std::string& path, HEADER* header)
{
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) < k_contents_offset)
        return std::nullopt;
    const auto length = static_cast<std::size_t>(status.st_size);
    // The contents are read through from start to end, so every page is wanted at once.
    void* start = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(file), 0);
    if (start == MAP_FAILED)
        return std::nullopt;
    std::unique_ptr<char[], PDB_CONTENTS::RELEASE> block(static_cast<char*>(start), PDB_CONTENTS::RELEASE{length});
    const std::string_view whole(block.get(), length);
    *header = header_of(whole, path);
    return PDB_CONTENTS(std::move(block), whole.substr(k_contents_offset));
}

// The file's contents after its header, which is answered too.
PDB_CONTENTS read_enveloped(const std::string& path, HEADER* header)
{
    const FILE_PTR file = open_to_read(path);
    if (std::optional<PDB_CONTENTS> contents = map_contents(file.get(), path, header))
        return std::move(*contents);
    *header = read_header(file.get(), path);
    return read_contents(file.get(), path);
}

void check_contents(const std::string& path, const HEADER& header, std::string_view contents)
{
    if (header.size != contents.size())
        pdb_throw_damaged(path, header.size > contents.size() ? "it is truncated" : "it is too long");
    if (header.checksum != checksum_of(contents))
        pdb_throw_damaged(path, "its checksum is wrong");
}

} // namespace

void PDB_CONTENTS::RELEASE::operator()(char* block) const
{
    if (mapped_length != 0)
        munmap(block, mapped_length);
    else
        delete[] block;
}

PDB_STAMP pdb_read_stamp(const std::string& path)
{
    const HEADER header = read_header(open_to_read(path).get(), path);
    return {header.size, header.checksum};
}

void pdb_check_file(const std::string& path)
{
    HEADER header;
    const PDB_CONTENTS contents = read_enveloped(path, &header);
    check_contents(path, header, contents.view());
}

std::string pdb_read_file(const std::string& path, const PDB_SEGMENT_INFO& segment)
{
    return std::string(pdb_read_contents(path, segment).view());
}

PDB_CONTENTS pdb_read_contents(const std::string& path, const PDB_SEGMENT_INFO& segment)
{
    HEADER header;
    PDB_CONTENTS contents = read_enveloped(path, &header);
    if (header.kind != checksum_of(segment.kind))
        pdb_throw_damaged(path, fmt::format("it holds no {}", segment.kind));
    if (header.version != segment.version)
        throw PDB_DATABASE_EXCEPTION(
            fmt::format("Database file \"{}\" was written by {} version of the software (format {}, expected {})", path,
                        header.version > segment.version ? "a newer" : "an older", header.version, segment.version));
    check_contents(path, header, contents.view());
    return contents;
}

void pdb_finish_writes(FIO_FLUSH_GROUP& writes)
{
    if (std::string error; !writes.finish(&error))
        throw PDB_DATABASE_EXCEPTION(error);
}

bool pdb_try(const std::function<void()>& access)
{
    try {
        access();
        return true;
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        msg_post_error(failure.what());
        return false;
    }
}
