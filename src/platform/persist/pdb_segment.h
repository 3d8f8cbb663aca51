// Writing and reading a database file through cereal. Only .cpp files include this; a header that passes the archives
// on declares them itself: `class PDB_SEGMENT_WRITER; class PDB_SEGMENT_READER;`.
#pragma once

#include "platform/base/file_replacement.h"
#include "platform/persist/pdb_file.h"

#include <cereal/cereal.hpp>
#include <cereal/types/array.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/optional.hpp>
#include <cereal/types/set.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// The archives keep the bytes of cereal's binary archives, but write into and read from memory: a field is a copy,
// not a call into a stream buffer, which for a netlist of a hundred thousand atoms is millions of calls.
//
// The writer keeps room for the file's envelope in front of the contents, so that a database is written from its
// buffer as it stands. The buffer grows in place where the allocator can, as it does for large blocks, rather than
// through a copy that would hold the old and the new buffer at once; and it is not cleared beforehand, so that only
// the pages that are written are touched. With a drain, the writer holds only a part of the contents at a time: a
// database of a million atoms would otherwise hold its whole file in memory at the fit's largest moment.
class PDB_SEGMENT_WRITER : public cereal::OutputArchive<PDB_SEGMENT_WRITER, cereal::AllowEmptyClassElision> {
public:
    /// Takes each part of the contents as it is complete, the first part with the room for the envelope in front. A
    /// part of the writer's own buffer comes with its owner: the writer hands the buffer over and goes on in a fresh
    /// one. Without an owner, the part lies in memory that changes once take() returns.
    class DRAIN {
    public:
        virtual void take(std::string_view part, FIO_BYTES_OWNER owner) = 0;

    protected:
        ~DRAIN() = default;
    };

    PDB_SEGMENT_WRITER();
    explicit PDB_SEGMENT_WRITER(DRAIN* drain);
    PDB_SEGMENT_WRITER(const PDB_SEGMENT_WRITER&) = delete;
    PDB_SEGMENT_WRITER& operator=(const PDB_SEGMENT_WRITER&) = delete;
    ~PDB_SEGMENT_WRITER();

    // The fields of a netlist are millions of calls, which the optimiser would not always inline.
    [[gnu::always_inline]] void saveBinary(const void* data, std::size_t size)
    {
        // An empty container may hand over null.
        if (size == 0)
            return;
        if (size > m_capacity - m_size)
            grow(size);
        std::memcpy(m_buffer + m_size, data, size);
        m_size += size;
    }

    // Fields of a fixed size: the copy of each is a move of a register rather than a call, and the room for a
    // record's fields is looked for once.
    template <class... T>
    [[gnu::always_inline]] void save_fixed(const T&... values)
    {
        constexpr std::size_t k_size = (sizeof values + ...);
        if (k_size > m_capacity - m_size)
            grow(k_size);
        char* to = m_buffer + m_size;
        ((std::memcpy(to, &values, sizeof values), to += sizeof values), ...);
        m_size += k_size;
    }

    /// A text as cereal writes a string, its count in 64 bits and then its bytes, with the room for both looked for
    /// once: a database of a design's routing names an atom and a port at each of hundreds of thousands of steps.
    [[gnu::always_inline]] void save_text(std::string_view text)
    {
        const std::uint64_t count = text.size();
        const std::size_t size = sizeof count + text.size();
        if (size > m_capacity - m_size)
            grow(size);
        char* to = m_buffer + m_size;
        std::memcpy(to, &count, sizeof count);
        if (!text.empty()) // an empty text may hand over null
            std::memcpy(to + sizeof count, text.data(), text.size());
        m_size += size;
    }

    /// The bytes that another writer made of contents, as saveBinary() writes them. With a drain, bytes of a part or
    /// more go to it as they lie, after what the buffer holds, rather than through the buffer.
    void save_made(std::string_view bytes);
    /// The contents that a writer without a drain made, as save_made(made.bytes()) takes them; with a drain, contents
    /// of a part or more go to it in the buffer of `made` itself, which goes on empty in a fresh buffer of that room.
    void save_made(PDB_SEGMENT_WRITER& made);
    /// Without a drain: empties the contents and keeps the room, for a writer that writes other contents next.
    void clear();
    /// Without a drain: room for contents of `size` bytes in all, taken at once where the buffer has less, for contents
    /// whose size is known or can be told beforehand. A buffer that grows as it fills is copied each time that the
    /// allocator cannot grow it in place, as it mostly cannot below the size of a mapped block.
    void reserve(std::size_t size);

    // Without a drain: the contents, and the contents with the room for the envelope in front of them, for
    // pdb_write_enveloped().
    std::string_view bytes() const { return {m_buffer + k_pdb_envelope_bytes, m_size - k_pdb_envelope_bytes}; }
    std::span<char> enveloped() { return {m_buffer, m_size}; }
    // With a drain: the part that it has not taken yet.
    std::string_view rest() const { return {m_buffer, m_size}; }

private:
    // With a drain, a part is large enough that its write costs little beside the filling of it, and goes to the
    // file's thread of writing behind, which writes it from the buffer that the writer hands over; and small enough
    // to stay in the core's own cache while it is filled, checksummed and looked through for zeros. A part of
    // megabytes left the core's cache
    // between each of these, so that a database of tens of megabytes, as a large design's routing is, waited on memory
    // at each of them.
    static constexpr std::size_t k_part_size = std::size_t{512} << 10;

    void grow(std::size_t needed);
    void resize_buffer(std::size_t capacity);
    void hand_part_over();
    void take_fresh_buffer(std::size_t capacity);

    DRAIN* m_drain = nullptr;
    char* m_buffer = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_size = k_pdb_envelope_bytes;
};

class PDB_SEGMENT_READER : public cereal::InputArchive<PDB_SEGMENT_READER, cereal::AllowEmptyClassElision> {
public:
    explicit PDB_SEGMENT_READER(std::string_view bytes) : InputArchive(this), m_bytes(bytes) {}

    [[gnu::always_inline]] void loadBinary(void* data, std::size_t size)
    {
        if (size == 0)
            return;
        if (size > m_bytes.size() - m_read)
            throw_ended();
        std::memcpy(data, m_bytes.data() + m_read, size);
        m_read += size;
    }

    // Fields of a fixed size, as save_fixed() writes them: numbers, truth values, and enumerations as their underlying
    // numbers. A record's fields are checked against the end of the contents at once.
    template <class... T>
    [[gnu::always_inline]] void load_fixed(T&... values)
    {
        constexpr std::size_t k_size = (sizeof values + ...);
        if (k_size > m_bytes.size() - m_read)
            throw_ended();
        const char* from = m_bytes.data() + m_read;
        (take(from, values), ...);
        m_read += k_size;
    }

    // The count of a container's elements. Every element takes a byte at least, so a count that is larger than the
    // rest of the contents is damage, found before anything is reserved for it.
    [[gnu::always_inline]] std::uint64_t load_count()
    {
        std::uint64_t count = 0;
        load_fixed(count);
        if (count > get_bytes_left())
            throw_count_too_large();
        return count;
    }

    // A text as cereal writes a string, its count and then its bytes, seen where it lies in the contents: it lasts as
    // long as they do.
    [[gnu::always_inline]] std::string_view load_text()
    {
        const auto size = static_cast<std::size_t>(load_count());
        const std::string_view text = m_bytes.substr(m_read, size);
        m_read += size;
        return text;
    }

    std::size_t get_bytes_left() const { return m_bytes.size() - m_read; }
    // Room to reserve for `count` elements of a container read from the contents. An element in memory may take
    // several times the bytes of its record, so the room is no more than the bytes left would hold: a damaged count
    // reserves little before the read runs out of bytes and fails.
    template <class ELEMENT>
    std::size_t reservable(std::uint64_t count) const
    {
        return reservable_for_records(count, sizeof(ELEMENT));
    }
    // The same for elements whose records are smaller than the elements, as those with a text, which is its count
    // and its bytes in the contents and a whole string in memory: no more than the records that the bytes left could
    // hold, `least_record_bytes` each, so that such a container's count, read whole, reserves what it asks for.
    std::size_t reservable_for_records(std::uint64_t count, std::size_t least_record_bytes) const
    {
        return static_cast<std::size_t>(std::min<std::uint64_t>(count, get_bytes_left() / least_record_bytes));
    }
    // Out of line, so that the reads that check stay small enough to be inlined.
    [[noreturn]] static void throw_count_too_large();
    bool is_at_end() const { return m_read == m_bytes.size(); }

private:
    template <class T>
    [[gnu::always_inline]] static void take(const char*& from, T& value)
    {
        std::memcpy(&value, from, sizeof value);
        from += sizeof value;
    }

    // A truth value is a byte, and any other byte than 0 or 1 would be undefined behaviour.
    [[gnu::always_inline]] static void take(const char*& from, bool& value)
    {
        const auto byte = static_cast<std::uint8_t>(*from++);
        if (byte > 1)
            throw_not_a_truth_value();
        value = byte == 1;
    }

    [[noreturn]] static void throw_ended();
    [[noreturn]] static void throw_not_a_truth_value();

    std::string_view m_bytes;
    std::size_t m_read = 0;
};

namespace cereal {

// The functions that cereal calls for each field are always inlined, as the archives' own are.
template <class T>
[[gnu::always_inline]] inline std::enable_if_t<std::is_arithmetic_v<T>>
CEREAL_SAVE_FUNCTION_NAME(PDB_SEGMENT_WRITER& archive, const T& value)
{
    archive.save_fixed(value);
}

template <class T>
[[gnu::always_inline]] inline std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>
CEREAL_LOAD_FUNCTION_NAME(PDB_SEGMENT_READER& archive, T& value)
{
    archive.load_fixed(value);
}

[[gnu::always_inline]] inline void CEREAL_LOAD_FUNCTION_NAME(PDB_SEGMENT_READER& archive, bool& value)
{
    archive.load_fixed(value);
}

// cereal's restriction names the archive's parameter `Archive`.
template <class Archive, class T>
CEREAL_ARCHIVE_RESTRICT(PDB_SEGMENT_READER, PDB_SEGMENT_WRITER)
CEREAL_SERIALIZE_FUNCTION_NAME(Archive& archive, NameValuePair<T>& pair)
{
    archive(pair.value);
}

template <class T>
[[gnu::always_inline]] inline void CEREAL_SAVE_FUNCTION_NAME(PDB_SEGMENT_WRITER& archive, const SizeTag<T>& tag)
{
    archive(tag.size);
}

template <class T>
[[gnu::always_inline]] inline void CEREAL_LOAD_FUNCTION_NAME(PDB_SEGMENT_READER& archive, SizeTag<T>& tag)
{
    static_assert(std::is_same_v<std::remove_cvref_t<T>, std::uint64_t>, "cereal counts in 64 bits");
    tag.size = archive.load_count();
}

template <class T>
[[gnu::always_inline]] inline void CEREAL_SAVE_FUNCTION_NAME(PDB_SEGMENT_WRITER& archive, const BinaryData<T>& data)
{
    archive.saveBinary(data.data, static_cast<std::size_t>(data.size));
}

template <class T>
[[gnu::always_inline]] inline void CEREAL_LOAD_FUNCTION_NAME(PDB_SEGMENT_READER& archive, BinaryData<T>& data)
{
    archive.loadBinary(data.data, static_cast<std::size_t>(data.size));
}

} // namespace cereal

CEREAL_REGISTER_ARCHIVE(PDB_SEGMENT_WRITER)
CEREAL_REGISTER_ARCHIVE(PDB_SEGMENT_READER)
CEREAL_SETUP_ARCHIVE_TRAITS(PDB_SEGMENT_READER, PDB_SEGMENT_WRITER)

// Both throw PDB_DATABASE_EXCEPTION. So that equal data give equal bytes, write no unordered container. A database is
// flushed to the disk before it takes its name, unless it is a scratch copy that only the same run reads back.
void pdb_write_segment(const std::string& path, const PDB_SEGMENT_INFO& segment,
                       const std::function<void(PDB_SEGMENT_WRITER&)>& write,
                       FIO_DURABILITY durability = FIO_DURABILITY::FLUSHED);
void pdb_read_segment(const std::string& path, const PDB_SEGMENT_INFO& segment,
                      const std::function<void(PDB_SEGMENT_READER&)>& read);

// For use while reading: contents that fail the test make the file a damaged one.
[[noreturn]] void pdb_fail(const char* reason);

inline void pdb_require(bool is_sound, const char* reason)
{
    if (!is_sound) [[unlikely]]
        pdb_fail(reason);
}
