// A regular file written in parts, then put in the place of the old one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Whether a replacement is flushed to the disk before it takes the old file's place. Either way a process that ends at
/// any moment leaves the old file or the whole new one; only a flushed one also outlasts a failure of the system, which
/// may leave a file that was left to the system damaged. Left to the system, a large file costs no wait for the disk.
enum class FIO_DURABILITY { FLUSHED, LEFT_TO_SYSTEM };

/// Replaces a file as fio_write_file does, under a temporary name that is flushed and renamed, so that whenever the
/// process ends the file is the old one or the new one; but the contents come in parts, and a part already written can
/// be overwritten, as a header that is known only at the end. A file that is never committed is not replaced.
class FIO_FILE_REPLACEMENT {
public:
    /// Whether the path, with its links followed, names a regular file or nothing yet: only such a file is replaced. A
    /// pipe or a device takes its contents whole, through fio_write_file.
    static bool can_replace(const std::string& path);

    explicit FIO_FILE_REPLACEMENT(const std::string& path, FIO_DURABILITY durability = FIO_DURABILITY::FLUSHED);
    FIO_FILE_REPLACEMENT(const FIO_FILE_REPLACEMENT&) = delete;
    FIO_FILE_REPLACEMENT& operator=(const FIO_FILE_REPLACEMENT&) = delete;
    ~FIO_FILE_REPLACEMENT();

    // A failure is kept for commit() to answer; what follows it is not written.
    void append(std::string_view bytes);
    void write_at(std::uint64_t offset, std::string_view bytes);

    /// Flushes the new file, unless it is left to the system, and renames it over the old one. On failure the old file
    /// stays, errno tells why, and `error`, when given, receives a sentence that names the file and the cause.
    [[nodiscard]] bool commit(std::string* error = nullptr);

private:
    void fail();
    void write_leaving_holes(std::string_view bytes);
    std::size_t zeros_start(std::string_view bytes) const;
    void end_zeros(std::uint64_t offset);
    void write_bytes(std::uint64_t offset, std::string_view bytes);
    void start_writing_back();

    std::string m_path;
    std::string m_target;
    std::string m_temporary;
    int m_file = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_written_end = 0;           // past the last byte written, short of the size while zeros end it
    std::optional<std::uint64_t> m_zeros_from; // where the zeros at the end, not yet written, start
    std::uint64_t m_written_back = 0; // the bytes from the start that the disk was asked to take before the flush
    int m_failure = 0;                // the errno of the first failure
    FIO_DURABILITY m_durability;
    bool m_is_committed = false;
};
