#include "platform/persist/pdb_segment.h"

#include "platform/base/internal_error.h"
#include "platform/persist/pdb_checksum.h"
#include "platform/persist/pdb_streamed_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

// The room for the envelope reaches a streamed file before the envelope does, so it holds zeros rather than whatever
// the heap held there.
PDB_SEGMENT_WRITER::PDB_SEGMENT_WRITER() : OutputArchive(this)
{
    take_fresh_buffer(0);
}

// Of the room given, or of the first size where that is less, and empty.
void PDB_SEGMENT_WRITER::take_fresh_buffer(std::size_t capacity)
{
    std::free(std::exchange(m_buffer, nullptr));
    m_capacity = 0;
    m_size = k_pdb_envelope_bytes;
    grow(capacity - std::min(capacity, m_size));
    std::memset(m_buffer, 0, k_pdb_envelope_bytes);
}

PDB_SEGMENT_WRITER::PDB_SEGMENT_WRITER(DRAIN* drain) : PDB_SEGMENT_WRITER()
{
    m_drain = drain;
}

PDB_SEGMENT_WRITER::~PDB_SEGMENT_WRITER()
{
    std::free(m_buffer);
}

void PDB_SEGMENT_WRITER::clear()
{
    INTERNAL_ASSERT(!m_drain);
    m_size = k_pdb_envelope_bytes;
    std::memset(m_buffer, 0, k_pdb_envelope_bytes);
}

void PDB_SEGMENT_WRITER::save_made(std::string_view bytes)
{
    if (!m_drain || bytes.size() < k_part_size) {
        saveBinary(bytes.data(), bytes.size());
        return;
    }
    // What the buffer holds goes first; the first part keeps the room of the envelope in front.
    hand_part_over();
    m_drain->take(bytes, {});
}

void PDB_SEGMENT_WRITER::save_made(PDB_SEGMENT_WRITER& made)
{
    INTERNAL_ASSERT(!made.m_drain);
    const std::string_view bytes = made.bytes();
    if (!m_drain || bytes.size() < k_part_size) {
        saveBinary(bytes.data(), bytes.size());
        return;
    }
    hand_part_over();
    const FIO_BYTES_OWNER owner(std::exchange(made.m_buffer, nullptr), std::free);
    made.take_fresh_buffer(made.m_capacity);
    m_drain->take(bytes, owner);
}

// The drain writes the part from the buffer itself rather than from a copy, and frees it once written; the next part
// is made in a fresh buffer.
void PDB_SEGMENT_WRITER::hand_part_over()
{
    char* const part = std::exchange(m_buffer, nullptr);
    const std::size_t size = std::exchange(m_size, 0);
    m_capacity = 0;
    m_drain->take({part, size}, FIO_BYTES_OWNER(part, std::free));
}

void PDB_SEGMENT_WRITER::grow(std::size_t needed)
{
    // The buffer has a little more room than a part, so that the record that fills a part still fits, and the part goes
    // as soon as a record does not.
    constexpr std::size_t k_room_beyond_part = std::size_t{64} << 10;
    if (m_drain && m_size >= k_part_size)
        hand_part_over();
    // Doubling keeps the moves of a large database to about its own size; the allocator moves the pages of a large
    // block without copying them. With a drain the buffer gets the room of a part at once, rather than being copied
    // as it doubles, and only the pages that are written are touched.
    constexpr std::size_t k_first_size = 4096;
    const std::size_t least = m_drain ? k_part_size + k_room_beyond_part : k_first_size;
    resize_buffer(std::max({least, 2 * m_capacity, m_size + needed}));
}

void PDB_SEGMENT_WRITER::reserve(std::size_t size)
{
    INTERNAL_ASSERT(!m_drain);
    if (const std::size_t capacity = k_pdb_envelope_bytes + size; capacity > m_capacity)
        resize_buffer(capacity);
}

void PDB_SEGMENT_WRITER::resize_buffer(std::size_t capacity)
{
    void* buffer = std::realloc(m_buffer, capacity);
    if (!buffer)
        throw std::bad_alloc();
    m_buffer = static_cast<char*>(buffer);
    m_capacity = capacity;
}

void pdb_write_segment(const std::string& path, const PDB_SEGMENT_INFO& segment,
                       const std::function<void(PDB_SEGMENT_WRITER&)>& write, FIO_DURABILITY durability)
{
    pdb_write_segment_uncommitted(path, segment, write, durability).commit();
}

PDB_WRITTEN_SEGMENT pdb_write_segment_uncommitted(const std::string& path, const PDB_SEGMENT_INFO& segment,
                                                  const std::function<void(PDB_SEGMENT_WRITER&)>& write,
                                                  FIO_DURABILITY durability, FIO_AT_STOP at_stop)
{
    if (!PDB_STREAMED_FILE::can_stream(path)) {
        PDB_SEGMENT_WRITER writer;
        write(writer);
        const PDB_STAMP stamp{writer.bytes().size(), pdb_checksum(writer.bytes())};
        pdb_write_enveloped(path, segment, writer.enveloped());
        return {nullptr, stamp};
    }
    auto file = std::make_unique<PDB_STREAMED_FILE>(path, segment, durability, at_stop);
    PDB_SEGMENT_WRITER writer(file.get());
    write(writer);
    const PDB_STAMP stamp = file->seal(writer.rest());
    return {std::move(file), stamp};
}

PDB_SEALED_SEGMENT::PDB_SEALED_SEGMENT(const PDB_SEGMENT_INFO& segment,
                                       const std::function<void(PDB_SEGMENT_WRITER&)>& write, std::size_t room)
    : m_contents(std::make_unique<PDB_SEGMENT_WRITER>())
{
    // A block larger than this is one that the allocator maps, and grows without a copy; the room told is only a
    // guess, which a damaged file as large as the disk must not turn into as much memory.
    constexpr std::size_t k_largest_room = std::size_t{32} << 20;
    m_contents->reserve(std::min(room, k_largest_room));
    write(*m_contents);
    pdb_seal_envelope(segment, m_contents->enveloped());
}

void PDB_SEALED_SEGMENT::write(const std::string& path) &&
{
    const std::string_view file = m_contents->rest();
    pdb_write_sealed(path, file, FIO_BYTES_OWNER(std::move(m_contents)));
}

void pdb_read_segment(const std::string& path, const PDB_SEGMENT_INFO& segment,
                      const std::function<void(PDB_SEGMENT_READER&)>& read)
{
    const PDB_CONTENTS contents = pdb_read_contents(path, segment);
    try {
        PDB_SEGMENT_READER reader(contents.view());
        read(reader);
        pdb_require(reader.is_at_end(), "data follow its contents");
    } catch (const cereal::Exception& error) {
        pdb_throw_damaged(path, error.what());
    } catch (const std::length_error&) {
        pdb_throw_damaged(path, "it holds an impossible size");
    }
}

void PDB_SEGMENT_READER::throw_ended()
{
    throw cereal::Exception("its contents end too early");
}

void PDB_SEGMENT_READER::throw_not_a_truth_value()
{
    throw cereal::Exception("a truth value is neither 0 nor 1");
}

void PDB_SEGMENT_READER::throw_count_too_large()
{
    throw cereal::Exception("a count is larger than what is left of the contents");
}

void pdb_fail(const char* reason)
{
    throw cereal::Exception(reason);
}
