#include "platform/persist/pdb_file.h"

#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/persist/pdb_checksum.h"
#include "platform/persist/pdb_streamed_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include <sys/mman.h>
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
    pdb_seal_envelope(segment, file);
    pdb_write_sealed(path, std::string_view(file.data(), file.size()));
}

void pdb_seal_envelope(const PDB_SEGMENT_INFO& segment, std::span<char> file)
{
    INTERNAL_ASSERT(file.size() >= k_contents_offset);
    const std::string_view contents(file.data() + k_contents_offset, file.size() - k_contents_offset);
    const auto envelope = envelope_of(segment, contents.size(), checksum_of(contents));
    std::memcpy(file.data(), envelope.data(), envelope.size());
}

void pdb_write_sealed(const std::string& path, std::string_view file, FIO_BYTES_OWNER owner)
{
    INTERNAL_ASSERT(file.size() >= k_contents_offset);
    if (std::string error; !fio_write_file(with_its_directory(path), file, &error, std::move(owner)))
        throw PDB_DATABASE_EXCEPTION(error);
}

PDB_STREAMED_FILE::PDB_STREAMED_FILE(const std::string& path, const PDB_SEGMENT_INFO& segment,
                                     FIO_DURABILITY durability, FIO_AT_STOP at_stop)
    : m_segment(segment), m_file(with_its_directory(path), durability, at_stop)
{}

// The writer hands a part over as soon as the next record does not fit beside it, so another always follows.
void PDB_STREAMED_FILE::take(std::string_view part, FIO_BYTES_OWNER owner)
{
    append(part, FIO_NEXT_PART::FOLLOWS, std::move(owner));
}

// A part handed over with its owner stays alive for its checksum while the file writes it.
void PDB_STREAMED_FILE::append(std::string_view part, FIO_NEXT_PART next, FIO_BYTES_OWNER owner)
{
    m_file.append(part, next, owner);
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
        append(rest, FIO_NEXT_PART::UNKNOWN);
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
std::optional<PDB_CONTENTS> map_contents(std::FILE* file, const std::optional<FIO_FILE_IDENTITY>& identity,
                                         const std::string& path, HEADER* header)
{
    if (!identity || identity->size < k_contents_offset)
        return std::nullopt;
    const auto length = static_cast<std::size_t>(identity->size);
    // The contents are read through from start to end, so every page is wanted at once.
    void* start = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(file), 0);
    if (start == MAP_FAILED)
        return std::nullopt;
    std::unique_ptr<char[], PDB_CONTENTS::RELEASE> block(static_cast<char*>(start), PDB_CONTENTS::RELEASE{length});
    const std::string_view whole(block.get(), length);
    *header = header_of(whole, path);
    return PDB_CONTENTS(std::move(block), whole.substr(k_contents_offset));
}

// A file as it was read: its contents after its header, the header, and the identity of the file that was opened,
// where it is a regular file.
struct ENVELOPED {
    PDB_CONTENTS contents;
    HEADER header;
    std::optional<FIO_FILE_IDENTITY> identity;
};

ENVELOPED read_enveloped(const std::string& path)
{
    const FILE_PTR file = open_to_read(path);
    const std::optional<FIO_FILE_IDENTITY> identity = FIO_FILE_SYSTEM::get_identity(fileno(file.get()));
    HEADER header;
    if (std::optional<PDB_CONTENTS> contents = map_contents(file.get(), identity, path, &header))
        return {std::move(*contents), header, identity};
    header = read_header(file.get(), path);
    return {read_contents(file.get(), path), header, identity};
}

// The files whose contents the process has found to be of their checksum, by identity. A step that reads a file which
// another step checked, as the fitter reads the routing that the merge of the partitions checked and then named as
// the earlier routing, sums it no more: tens of megabytes of routing are summed once. Every writer here puts a new
// file in the place of the old, which is another identity, and a file written in place is written at another time,
// so a file that changed since it was checked is checked again. A file system's clock moves in ticks, though, and a
// file written again in place within the tick of the write before keeps its time: only a file last written before
// the longest tick of a file system's clock is remembered.
class SOUND_FILES {
public:
    static SOUND_FILES& get()
    {
        static SOUND_FILES s_files;
        return s_files;
    }

    bool contains(const FIO_FILE_IDENTITY& identity) const
    {
        const std::lock_guard lock(m_mutex);
        return m_files.contains(identity);
    }
    void add(const FIO_FILE_IDENTITY& identity)
    {
        if (!FIO_FILE_SYSTEM::is_settled(identity))
            return;
        const std::lock_guard lock(m_mutex);
        m_files.insert(identity);
    }

private:
    mutable std::mutex m_mutex;
    std::set<FIO_FILE_IDENTITY> m_files;
};

void check_contents(const std::string& path, const ENVELOPED& file)
{
    const std::string_view contents = file.contents.view();
    if (file.header.size != contents.size())
        pdb_throw_damaged(path, file.header.size > contents.size() ? "it is truncated" : "it is too long");
    if (file.identity && SOUND_FILES::get().contains(*file.identity))
        return;
    if (file.header.checksum != checksum_of(contents))
        pdb_throw_damaged(path, "its checksum is wrong");
    if (file.identity)
        SOUND_FILES::get().add(*file.identity);
}

// A file of another kind or version is no file of the segment, whatever its contents.
void require_segment(const std::string& path, const HEADER& header, const PDB_SEGMENT_INFO& segment)
{
    if (header.kind != checksum_of(segment.kind))
        pdb_throw_damaged(path, fmt::format("it holds no {}", segment.kind));
    if (header.version != segment.version)
        throw PDB_DATABASE_EXCEPTION(
            fmt::format("Database file \"{}\" was written by {} version of the software (format {}, expected {})", path,
                        header.version > segment.version ? "a newer" : "an older", header.version, segment.version));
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
    check_contents(path, read_enveloped(path));
}

struct PDB_CHECK_AHEAD::STATE {
    std::string path;
    FIO_FILE_IDENTITY identity; // of the file before the check opened it
    std::future<void> check;    // the failure of the check, where it failed
};

std::unique_ptr<PDB_CHECK_AHEAD> PDB_CHECK_AHEAD::start(const std::string& path)
{
    const std::optional<FIO_FILE_IDENTITY> identity = FIO_FILE_SYSTEM::get_identity(path);
    if (!identity)
        return nullptr;
    auto state = std::make_unique<STATE>(STATE{path, *identity, {}});
    try {
        state->check = std::async(std::launch::async, [&path = state->path] { pdb_check_file(path); });
    } catch (const std::system_error&) { // without a thread of its own the file is checked when it is asked for
        return nullptr;
    }
    return std::make_unique<PDB_CHECK_AHEAD>(std::move(state));
}

PDB_CHECK_AHEAD::PDB_CHECK_AHEAD(std::unique_ptr<STATE> state) : m_state(std::move(state)) {}

PDB_CHECK_AHEAD::~PDB_CHECK_AHEAD()
{
    if (m_state->check.valid())
        m_state->check.wait();
}

void PDB_CHECK_AHEAD::check(const std::string& path)
{
    INTERNAL_ASSERT(m_state->check.valid());
    m_state->check.wait();
    // The check of another path, or of a file that has been replaced since, is no answer for the file as it stands.
    if (path != m_state->path || FIO_FILE_SYSTEM::get_identity(path) != m_state->identity) {
        pdb_check_file(path);
        return;
    }
    m_state->check.get();
}

std::string pdb_read_file(const std::string& path, const PDB_SEGMENT_INFO& segment)
{
    return std::string(pdb_read_contents(path, segment).view());
}

PDB_CONTENTS pdb_read_contents(const std::string& path, const PDB_SEGMENT_INFO& segment)
{
    ENVELOPED file = read_enveloped(path);
    require_segment(path, file.header, segment);
    check_contents(path, file);
    return std::move(file.contents);
}

std::string pdb_read_head(const std::string& path, const PDB_SEGMENT_INFO& segment, std::size_t count)
{
    const FILE_PTR file = open_to_read(path);
    const HEADER header = read_header(file.get(), path);
    require_segment(path, header, segment);
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(count, header.size)), '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    if (std::ferror(file.get()))
        throw_unreadable(path);
    return head;
}

void pdb_finish_writes(FIO_FLUSH_GROUP& writes)
{
    if (std::string error; !writes.finish(&error))
        throw PDB_DATABASE_EXCEPTION(error);
}

bool pdb_have_same_bytes(const std::string& file, const std::string& other, std::size_t from)
{
    constexpr std::size_t k_block_bytes = std::size_t{64} << 10;
    std::ifstream streams[] = {std::ifstream(file, std::ios::binary), std::ifstream(other, std::ios::binary)};
    for (std::ifstream& stream : streams)
        stream.seekg(static_cast<std::streamoff>(from));
    std::vector<char> blocks[] = {std::vector<char>(k_block_bytes), std::vector<char>(k_block_bytes)};
    while (streams[0] && streams[1]) {
        std::streamsize read[2] = {};
        for (int side = 0; side < 2; ++side) {
            streams[side].read(blocks[side].data(), static_cast<std::streamsize>(k_block_bytes));
            read[side] = streams[side].gcount();
        }
        if (streams[0].bad() || streams[1].bad() || read[0] != read[1] ||
            !std::equal(blocks[0].begin(), blocks[0].begin() + read[0], blocks[1].begin()))
            return false;
        if (streams[0].eof() || streams[1].eof())
            return streams[0].eof() && streams[1].eof();
    }
    return false;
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
