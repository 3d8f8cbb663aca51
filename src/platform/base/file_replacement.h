// A regular file written in parts, then put in the place of the old one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Whether a replacement is flushed to the disk before it takes the old file's place. Either way a process that ends at
/// any moment leaves the old file or the whole new one; only a flushed one also outlasts a failure of the system, which
/// may leave a file that was left to the system damaged. Left to the system, a large file costs no wait for the disk.
enum class FIO_DURABILITY { FLUSHED, LEFT_TO_SYSTEM };

/// What a replacement that is not committed leaves when the process stops at an internal error: its temporary, as a
/// process that ends at any moment may, or nothing, for a file written beside checks that may still fail, which then
/// leave what they would have left had it been written after them.
enum class FIO_AT_STOP { KEPT, REMOVED };

class FIO_WRITE_BEHIND;

/// What keeps bytes that their writer hands over alive: the writer no longer changes them, and they are written from
/// where they lie rather than copied, and freed once written, or dropped with the writes that a failure ends.
using FIO_BYTES_OWNER = std::shared_ptr<const void>;

/// What the writer of a file in parts knows, as it hands one over, of the parts after it.
enum class FIO_NEXT_PART { UNKNOWN, FOLLOWS };

/// Replaces a file as fio_write_file does, under a temporary name that is flushed and renamed, so that whenever the
/// process ends the file is the old one or the new one; but the contents come in parts, and a part already written can
/// be overwritten, as a header that is known only at the end. A file that is never committed is not replaced. Where the
/// contents come in parts, or the file joins a flush group, its large writes are made by a thread of its own
/// (FIO_WRITE_BEHIND), which the commit or the group waits for; a file begun while a group is open is made there too,
/// and all its writes go there.
class FIO_FILE_REPLACEMENT {
public:
    /// Whether the path, with its links followed, names a regular file or nothing yet: only such a file is replaced. A
    /// pipe or a device takes its contents whole, through fio_write_file.
    static bool can_replace(const std::string& path);

    explicit FIO_FILE_REPLACEMENT(const std::string& path, FIO_DURABILITY durability = FIO_DURABILITY::FLUSHED,
                                  FIO_AT_STOP at_stop = FIO_AT_STOP::KEPT);
    FIO_FILE_REPLACEMENT(const FIO_FILE_REPLACEMENT&) = delete;
    FIO_FILE_REPLACEMENT& operator=(const FIO_FILE_REPLACEMENT&) = delete;
    ~FIO_FILE_REPLACEMENT();

    // A failure is kept for commit() to answer; what follows it is not written. A part that another is known to follow
    // has its large writes made behind already, as those of the parts after the first are; bytes handed over with
    // their owner are written there as they lie.
    void append(std::string_view bytes, FIO_NEXT_PART next = FIO_NEXT_PART::UNKNOWN, FIO_BYTES_OWNER owner = {});
    void write_at(std::uint64_t offset, std::string_view bytes);

    /// Flushes the new file, unless it is left to the system, and renames it over the old one. On failure the old file
    /// stays, errno tells why, and `error`, when given, receives a sentence that names the file and the cause.
    /// While a FIO_FLUSH_GROUP is open on the thread, the file joins it instead, and takes its name when the group
    /// finishes. Outside a group, a file that a FIO_DEFERRED_FLUSHES covers is renamed without the flush, which the
    /// deferral makes and tells of.
    [[nodiscard]] bool commit(std::string* error = nullptr);

private:
    void fail();
    void remove_temporary();
    bool put_temporary_in_place();
    void write_leaving_holes(std::string_view bytes, const FIO_BYTES_OWNER& owner);
    std::size_t zeros_start(std::string_view bytes) const;
    void end_zeros(std::uint64_t offset);
    void write_bytes(std::uint64_t offset, std::string_view bytes, const FIO_BYTES_OWNER& owner = {});
    bool may_write_behind(std::string_view bytes) const;
    void start_writing_back();
    void give_whole_size();
    void finish_writes();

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
    FIO_AT_STOP m_at_stop;
    bool m_is_committed = false;
    bool m_comes_in_parts = false;              // known from an earlier part, or from the writer
    std::unique_ptr<FIO_WRITE_BEHIND> m_behind; // makes the writes once it is started
};

/// For the stop at an internal error, which ends the process next: removes the temporaries of the replacements made
/// FIO_AT_STOP::REMOVED that are not committed, and keeps any other from being made or committed until the end.
void fio_remove_uncommitted_at_stop();

/// The files that one thread replaces while the group is open on it, flushed side by side: a disk that takes each of
/// many small files in a flush of its own waits for each in turn, while flushes that are under way together are taken
/// together. Each file is still flushed before it takes the place of the old one, but the files take their places only
/// when the group finishes, in the order in which they were committed, so that nothing may read a file of the group
/// by its name before then; a file that FIO_FILE_SYSTEM::share gives a second name while it waits gets it at the same
/// time. Whenever the process ends, each file is the old one or the new one, as when it is replaced alone. A file
/// that a FIO_DEFERRED_FLUSHES covers as it is committed is flushed by the deferral instead, after it takes its place,
/// as outside a group: the group waits only for its writes.
class FIO_FLUSH_GROUP {
public:
    FIO_FLUSH_GROUP();
    FIO_FLUSH_GROUP(const FIO_FLUSH_GROUP&) = delete;
    FIO_FLUSH_GROUP& operator=(const FIO_FLUSH_GROUP&) = delete;
    /// A group that is not finished leaves every old file as it was.
    ~FIO_FLUSH_GROUP();

    /// Waits for the flushes and puts the files in place, in order, up to the first that failed: it and those after it
    /// leave their old files, errno tells why, and `error`, when given, receives the sentence that its commit would
    /// have given. The group is then closed. What killed writers left beside the files that it placed, and beside
    /// the second names made while it was open, is removed.
    [[nodiscard]] bool finish(std::string* error = nullptr);

    /// The innermost group open on this thread; null when there is none.
    static FIO_FLUSH_GROUP* open_on_this_thread();

private:
    friend class FIO_FILE_REPLACEMENT;
    friend class FIO_FILE_SYSTEM;
    struct MEMBER;

    /// The group takes the open file, which it flushes unless it is left to the system once the writer, when there is
    /// one, has finished its writes, and the temporary name.
    void add_replacement(std::string path, std::string target, std::string temporary, int file,
                         FIO_DURABILITY durability, std::unique_ptr<FIO_WRITE_BEHIND> writer);
    /// Gives a file that waits in the group a second name, which waits with it under a temporary name of its own, or
    /// a copy where the name is a link or cannot be made; answers whether it was given, or nothing when the file is
    /// not one of the group's.
    std::optional<bool> share_waiting(const std::string& from, const std::string& to);
    /// Gives a file in place a second name under a temporary name, which takes its place in turn as the group
    /// finishes; false where the name is a link or the file system makes no second names.
    bool share_in_turn(const std::string& from, const std::string& to);
    MEMBER* find_waiting(const std::string& target);
    void wait_for_flush(MEMBER& member);
    void hand_over_flushes();
    void make_second_names();
    void close();

    std::vector<MEMBER> m_members; // in the order of their commits
    // Second names of files that were in place, made at once while the group was open.
    std::vector<std::string> m_names_made_in_place;
    std::size_t m_flushes_awaited = 0;
    FIO_FLUSH_GROUP* m_outer;
    bool m_is_open = true;
};
