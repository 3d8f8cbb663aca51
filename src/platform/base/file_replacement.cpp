#include "platform/base/file_replacement.h"

#include "platform/base/deferred_flushes.h"
#include "platform/base/file_system.h"
#include "platform/base/file_write_behind.h"
#include "platform/base/file_writing.h"
#include "platform/base/internal_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <mutex>
#include <ranges>
#include <set>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

using fio_writing::describe_failure;
using fio_writing::follow_links;
using fio_writing::k_anyone_may_read_and_write;
using fio_writing::kind_of_write;
using fio_writing::put_in_place;
using fio_writing::remove_abandoned_temporaries;
using fio_writing::TEMPORARY_NAMES;
using fio_writing::WRITE_KIND;
using fio_writing::write_new_flushed_file;

namespace {

// The temporaries of the replacements made FIO_AT_STOP::REMOVED, from their making to their commit. Each is made, and
// put in place, with the lock held, which the stop takes for good: a temporary is listed, or is not made yet and never
// will be, or has its target's name.
class REMOVED_AT_STOP {
public:
    static REMOVED_AT_STOP& get()
    {
        static REMOVED_AT_STOP s_removed;
        return s_removed;
    }

    int make(const std::string& temporary)
    {
        const std::scoped_lock listed(m_mutex);
        const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, k_anyone_may_read_and_write);
        if (file >= 0)
            m_temporaries.insert(temporary);
        return file;
    }

    bool put_in_place(const std::string& temporary, const std::string& target)
    {
        const std::scoped_lock listed(m_mutex);
        const bool is_placed = fio_writing::put_in_place(temporary, target);
        if (is_placed)
            m_temporaries.erase(temporary);
        return is_placed;
    }

    // Of a temporary that is removed, or that a flush group has taken.
    void forget(const std::string& temporary)
    {
        const std::scoped_lock listed(m_mutex);
        m_temporaries.erase(temporary);
    }

    void remove_all_for_good()
    {
        m_mutex.lock(); // never given back: the process ends
        for (const std::string& temporary : m_temporaries)
            unlink(temporary.c_str());
    }

private:
    std::mutex m_mutex;
    std::set<std::string> m_temporaries;
};

} // namespace

void fio_remove_uncommitted_at_stop()
{
    REMOVED_AT_STOP::get().remove_all_for_good();
}

bool FIO_FILE_REPLACEMENT::can_replace(const std::string& path)
{
    const std::optional<fs::path> file = follow_links(path);
    return file && kind_of_write(*file) == WRITE_KIND::REPLACED;
}

FIO_FILE_REPLACEMENT::FIO_FILE_REPLACEMENT(const std::string& path, FIO_DURABILITY durability, FIO_AT_STOP at_stop)
    : m_path(path), m_durability(durability), m_at_stop(at_stop)
{
    const std::optional<fs::path> target = follow_links(path);
    if (!target) {
        fail();
        return;
    }
    m_target = target->string();
    // A name of this writer's own, so that two writers of one file at once don't write into each other's. What a
    // killed writer left is removed when the file is next replaced.
    m_temporary = TEMPORARY_NAMES::get().take(m_target);
    // A file of a flush group is made and written behind: making a file waits for the file system's journal, which
    // the flushes of the group's files before it hold. A failure to make it is then the commit's, or the group's. One
    // that a stop removes is made here, where it is listed as it is made.
    if (m_at_stop == FIO_AT_STOP::REMOVED) {
        m_file = REMOVED_AT_STOP::get().make(m_temporary);
    } else {
        if (FIO_FLUSH_GROUP::open_on_this_thread())
            m_behind = FIO_WRITE_BEHIND::start_making(m_temporary);
        if (m_behind)
            return;
        m_file = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, k_anyone_may_read_and_write);
    }
    if (m_file < 0)
        fail();
}

// The temporary's name stays taken until it is given back.
void FIO_FILE_REPLACEMENT::remove_temporary()
{
    unlink(m_temporary.c_str());
    if (m_at_stop == FIO_AT_STOP::REMOVED)
        REMOVED_AT_STOP::get().forget(m_temporary);
}

bool FIO_FILE_REPLACEMENT::put_temporary_in_place()
{
    return m_at_stop == FIO_AT_STOP::REMOVED ? REMOVED_AT_STOP::get().put_in_place(m_temporary, m_target)
                                             : put_in_place(m_temporary, m_target);
}

FIO_FILE_REPLACEMENT::~FIO_FILE_REPLACEMENT()
{
    finish_writes();
    if (m_file >= 0)
        close(m_file);
    if (m_temporary.empty())
        return;
    if (!m_is_committed)
        remove_temporary();
    TEMPORARY_NAMES::get().give_back(m_temporary);
}

void FIO_FILE_REPLACEMENT::fail()
{
    if (m_failure == 0)
        m_failure = errno != 0 ? errno : EIO;
}

namespace {

// A flushed file of hundreds of megabytes would wait for the disk to take all of it at the flush, so the disk is asked
// to take each step of it as soon as it is written, while the rest is still being made: the flush then waits only for
// the last of them.
constexpr std::size_t k_write_back_step = std::size_t{8} << 20;

// A write this large goes to a thread of its own where the thread that makes the contents need not wait for it. A
// smaller one costs the kernel less than the copy and the thread would.
constexpr std::size_t k_smallest_write_behind = std::size_t{256} << 10;

// Zeros are looked for a page at a time, aligned in the file, so that a hole leaves whole pages unwritten.
constexpr std::size_t k_page = 4096;
// Each run of data between holes is an extent of the file, which the file system frees one by one when the file is
// removed, on a disk that is told of freed blocks with a request of its own for each: a shorter run of zeros costs less
// written than the extent that a hole would make.
constexpr std::uint64_t k_shortest_hole = 64 * 1024;
constexpr char k_zeros[k_page] = {};

// Of at most a page.
bool is_zeros(std::string_view bytes)
{
    return std::memcmp(bytes.data(), k_zeros, bytes.size()) == 0;
}

} // namespace

void FIO_FILE_REPLACEMENT::append(std::string_view bytes, FIO_NEXT_PART next, FIO_BYTES_OWNER owner)
{
    if (next == FIO_NEXT_PART::FOLLOWS)
        m_comes_in_parts = true;
    for (std::size_t done = 0; done < bytes.size() && m_failure == 0;) {
        const std::string_view step = bytes.substr(done, k_write_back_step);
        write_leaving_holes(step, owner);
        done += step.size();
        start_writing_back();
    }
    m_comes_in_parts = true;
}

// A large file can be mostly zeros, as the image of a small design on a large part is. The new file reads zeros
// wherever nothing was written, so a long run of them past everything written so far is left as a hole: neither the
// page cache nor the disk takes it, and the flush and the file's removal cost only what it holds. Whether a run of
// zeros is long is known only where data follow it, and a short one is written with the data around it.
void FIO_FILE_REPLACEMENT::write_leaving_holes(std::string_view bytes, const FIO_BYTES_OWNER& owner)
{
    std::size_t data = 0; // the start of the bytes still to be written
    for (std::size_t at = 0; at < bytes.size();) {
        const std::uint64_t offset = m_size + at;
        const std::size_t end = std::min(bytes.size(), at + (k_page - offset % k_page));
        const bool holds_zeros = offset >= m_written_end && is_zeros(bytes.substr(at, end - at));
        if (holds_zeros && !m_zeros_from) {
            m_zeros_from = offset;
        } else if (!holds_zeros && m_zeros_from) {
            if (offset - *m_zeros_from >= k_shortest_hole) {
                write_bytes(m_size + data, bytes.substr(data, zeros_start(bytes) - data), owner);
                data = at;
            }
            end_zeros(offset);
        }
        at = end;
    }
    write_bytes(m_size + data, bytes.substr(data, zeros_start(bytes) - data), owner);
    m_size += bytes.size();
}

// Where the zeros held back start among the bytes of the part being written: at its end when there are none, at its
// start when they began in a part before.
std::size_t FIO_FILE_REPLACEMENT::zeros_start(std::string_view bytes) const
{
    if (!m_zeros_from)
        return bytes.size();
    return *m_zeros_from > m_size ? static_cast<std::size_t>(*m_zeros_from - m_size) : 0;
}

// The zeros held back end at the offset. Too few for a hole, those of the parts before are written; those of the part
// being written go with its data.
void FIO_FILE_REPLACEMENT::end_zeros(std::uint64_t offset)
{
    if (offset - *m_zeros_from < k_shortest_hole)
        for (std::uint64_t at = *m_zeros_from; at < m_size; at += k_page)
            write_bytes(at, std::string_view(k_zeros, std::min<std::uint64_t>(k_page, m_size - at)));
    m_zeros_from.reset();
}

// The request does not wait for the disk, and one that fails changes nothing, as the flush still writes and tells of
// whatever is left.
void FIO_FILE_REPLACEMENT::start_writing_back()
{
#if defined(SYNC_FILE_RANGE_WRITE)
    if (m_durability != FIO_DURABILITY::FLUSHED || m_failure != 0 || m_size - m_written_back < k_write_back_step)
        return;
    if (m_behind)
        m_behind->write_back(m_written_back, m_size - m_written_back);
    else
        sync_file_range(m_file, static_cast<off_t>(m_written_back), static_cast<off_t>(m_size - m_written_back),
                        SYNC_FILE_RANGE_WRITE);
    m_written_back = m_size;
#endif
}

void FIO_FILE_REPLACEMENT::write_at(std::uint64_t offset, std::string_view bytes)
{
    // Zeros held back could otherwise be written over these bytes later.
    if (m_zeros_from)
        end_zeros(m_size);
    write_bytes(offset, bytes);
}

// The writes go behind from the first that is large, once the thread that makes the contents has more to do before it
// waits for them: it makes the next part, or leaves the file to a flush group.
bool FIO_FILE_REPLACEMENT::may_write_behind(std::string_view bytes) const
{
    return bytes.size() >= k_smallest_write_behind && m_failure == 0 &&
           (m_comes_in_parts || FIO_FLUSH_GROUP::open_on_this_thread() != nullptr);
}

void FIO_FILE_REPLACEMENT::write_bytes(std::uint64_t offset, std::string_view bytes, const FIO_BYTES_OWNER& owner)
{
    // Every write after the first that goes behind goes there too, in order, as a later one may overwrite it.
    if (!m_behind && may_write_behind(bytes))
        m_behind = FIO_WRITE_BEHIND::start(m_file);
    if (m_behind && m_failure == 0)
        m_behind->write(offset, bytes, owner);
    for (std::size_t done = 0; !m_behind && m_failure == 0 && done < bytes.size();) {
        const ssize_t size =
            pwrite(m_file, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (size <= 0)
            fail();
        else
            done += static_cast<std::size_t>(size);
    }
    if (!bytes.empty())
        m_written_end = std::max(m_written_end, offset + bytes.size());
}

// A failure of a write that went behind is the replacement's own, and a file that the writer made is too.
void FIO_FILE_REPLACEMENT::finish_writes()
{
    if (!m_behind)
        return;
    if (const int failure = m_behind->finish(); failure != 0 && m_failure == 0)
        m_failure = failure;
    if (m_file < 0)
        m_file = m_behind->file();
    m_behind.reset();
}

// A file that ends in zeros held back is given its whole size. Every write still to be made lies short of it.
void FIO_FILE_REPLACEMENT::give_whole_size()
{
    if (m_failure != 0 || m_written_end >= m_size)
        return;
    if (m_behind)
        m_behind->set_size(m_size);
    else if (ftruncate(m_file, static_cast<off_t>(m_size)) != 0)
        fail();
}

bool FIO_FILE_REPLACEMENT::commit(std::string* error)
{
    give_whole_size();
    if (FIO_FLUSH_GROUP* group = FIO_FLUSH_GROUP::open_on_this_thread(); group && m_failure == 0) {
        // The group takes its name, and what becomes of it at a stop, from here on.
        if (m_at_stop == FIO_AT_STOP::REMOVED)
            REMOVED_AT_STOP::get().forget(m_temporary);
        group->add_replacement(m_path, m_target, std::exchange(m_temporary, {}), std::exchange(m_file, -1),
                               m_durability, std::move(m_behind));
        m_is_committed = true;
        return true;
    }
    finish_writes();
    // A file of a run whose old files stay to be restored need be on the disk only when the run ends.
    const bool is_flushed_later = m_failure == 0 && m_durability == FIO_DURABILITY::FLUSHED &&
                                  FIO_DEFERRED_FLUSHES::take(m_target, m_path, m_file);
    if (is_flushed_later)
        m_file = -1;
    if (m_failure == 0 && m_durability == FIO_DURABILITY::FLUSHED && !is_flushed_later && fsync(m_file) != 0)
        fail();
    if (m_file >= 0 && close(m_file) != 0)
        fail();
    m_file = -1;
    if (m_failure == 0 && !put_temporary_in_place())
        fail();
    m_is_committed = m_failure == 0;
    if (m_is_committed) {
        remove_abandoned_temporaries({m_target});
        return true;
    }
    if (!m_temporary.empty())
        remove_temporary();
    errno = m_failure;
    describe_failure(error, "write", m_path);
    return false;
}

// A file of the group: one that was written, with its flush while it is under way, or a second name of one.
struct FIO_FLUSH_GROUP::MEMBER {
    std::string path;       // as the writer named it, for the message of a failure
    std::string target;     // the file that takes the contents
    std::string temporary;  // where they wait, under a name taken from TEMPORARY_NAMES
    std::future<int> flush; // answers the errno of a failed flush or close, or 0; none once awaited
    // Of a file that a deferral flushes (FIO_DEFERRED_FLUSHES), which has no flush of the group's: the open file, which
    // is its writer's until the writes that went behind are made.
    bool is_flushed_later = false;
    int file = -1;
    std::unique_ptr<FIO_WRITE_BEHIND> writer;
    // Of a second name, the member whose file it names: the link is made as the group finishes.
    std::optional<std::size_t> source;
    int failure = 0;
};

namespace {

// Flushes that are under way at once; a group of more files starts the next as the oldest ends. Each runs on a thread
// of its own, which waits for the disk and does nothing else.
constexpr std::size_t k_most_flushes_at_once = 16;

// The innermost group open on each thread that has one; each group holds the one that it was opened within. A table
// rather than a thread-local variable: this library is loaded with its tool at run time, which makes the storage of a
// thread-local variable dynamic, and the leak checker of the sanitizer build reads the bounds of that storage wrongly
// and crashes at the process's exit.
class OPEN_GROUPS {
public:
    static OPEN_GROUPS& get()
    {
        static OPEN_GROUPS& s_groups = *new OPEN_GROUPS;
        return s_groups;
    }

    FIO_FLUSH_GROUP* innermost() const
    {
        const std::lock_guard lock(m_mutex);
        const auto group = m_innermost.find(std::this_thread::get_id());
        return group == m_innermost.end() ? nullptr : group->second;
    }

    /// Makes `group` the innermost on this thread, none when null, and answers the one that was.
    FIO_FLUSH_GROUP* exchange(FIO_FLUSH_GROUP* group)
    {
        const std::lock_guard lock(m_mutex);
        const std::thread::id thread = std::this_thread::get_id();
        const auto found = m_innermost.find(thread);
        FIO_FLUSH_GROUP* const was = found == m_innermost.end() ? nullptr : found->second;
        if (group)
            m_innermost.insert_or_assign(thread, group);
        else if (found != m_innermost.end())
            m_innermost.erase(found);
        return was;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::thread::id, FIO_FLUSH_GROUP*> m_innermost;
};

// The writes that went behind come first: their failure is the file's. A file that the writer made is the writer's
// until then.
int flush_and_close(int file, FIO_DURABILITY durability, FIO_WRITE_BEHIND* writer)
{
    int failure = writer ? writer->finish() : 0;
    if (file < 0 && writer)
        file = writer->file();
    if (file < 0)
        return failure != 0 ? failure : EBADF;
    if (failure == 0 && durability == FIO_DURABILITY::FLUSHED && fsync(file) != 0)
        failure = errno;
    if (close(file) != 0 && failure == 0)
        failure = errno;
    return failure;
}

// Without a thread to spare, the file is flushed at once, as outside a group.
std::future<int> start_flush(int file, FIO_DURABILITY durability, std::unique_ptr<FIO_WRITE_BEHIND> writer)
{
    // Shared, so that the writer outlives a thread that cannot be started.
    const std::shared_ptr<FIO_WRITE_BEHIND> writes = std::move(writer);
    try {
        return std::async(std::launch::async,
                          [file, durability, writes] { return flush_and_close(file, durability, writes.get()); });
    } catch (const std::system_error&) {
        std::promise<int> flushed;
        flushed.set_value(flush_and_close(file, durability, writes.get()));
        return flushed.get_future();
    }
}

} // namespace

FIO_FLUSH_GROUP::FIO_FLUSH_GROUP() : m_outer(OPEN_GROUPS::get().exchange(this)) {}

FIO_FLUSH_GROUP::~FIO_FLUSH_GROUP()
{
    close();
    for (MEMBER& member : m_members) {
        wait_for_flush(member);
        if (member.file >= 0)
            ::close(member.file);
        unlink(member.temporary.c_str());
        TEMPORARY_NAMES::get().give_back(member.temporary);
    }
}

FIO_FLUSH_GROUP* FIO_FLUSH_GROUP::open_on_this_thread()
{
    return OPEN_GROUPS::get().innermost();
}

// Files that were committed after this group was opened on the thread joined it, so a group closes last in first out.
void FIO_FLUSH_GROUP::close()
{
    if (!std::exchange(m_is_open, false))
        return;
    INTERNAL_ASSERT(OPEN_GROUPS::get().innermost() == this);
    OPEN_GROUPS::get().exchange(m_outer);
}

// A file that a deferral flushes is waited for only until its writer has made its writes, as its flush would wait
// first; the file that the writer made is then the member's.
void FIO_FLUSH_GROUP::wait_for_flush(MEMBER& member)
{
    if (member.flush.valid())
        member.failure = member.flush.get();
    if (!member.writer)
        return;
    member.failure = member.writer->finish();
    if (member.file < 0)
        member.file = member.writer->file();
    member.writer.reset();
    if (member.file < 0 && member.failure == 0)
        member.failure = EBADF;
}

void FIO_FLUSH_GROUP::add_replacement(std::string path, std::string target, std::string temporary, int file,
                                      FIO_DURABILITY durability, std::unique_ptr<FIO_WRITE_BEHIND> writer)
{
    // The members before this one are the flushes that may still be under way, second names among them.
    for (; m_members.size() - m_flushes_awaited >= k_most_flushes_at_once; ++m_flushes_awaited)
        wait_for_flush(m_members[m_flushes_awaited]);
    MEMBER member{.path = std::move(path), .target = std::move(target), .temporary = std::move(temporary)};
    // A file of a run whose old files stay to be restored need be on the disk only when the run ends, as outside a
    // group: the group then waits only for its writes.
    member.is_flushed_later =
        durability == FIO_DURABILITY::FLUSHED && FIO_DEFERRED_FLUSHES::covers_target(member.target);
    if (member.is_flushed_later) {
        member.file = file;
        member.writer = std::move(writer);
    } else {
        member.flush = start_flush(file, durability, std::move(writer));
    }
    m_members.push_back(std::move(member));
}

// The deferral that covered a file as it was committed may have finished since: the file is then flushed here.
void FIO_FLUSH_GROUP::hand_over_flushes()
{
    for (MEMBER& member : m_members) {
        if (!member.is_flushed_later || member.file < 0)
            continue;
        const int file = std::exchange(member.file, -1);
        if (member.failure != 0)
            ::close(file);
        else if (!FIO_DEFERRED_FLUSHES::take(member.target, member.path, file))
            member.failure = flush_and_close(file, FIO_DURABILITY::FLUSHED, nullptr);
    }
}

FIO_FLUSH_GROUP::MEMBER* FIO_FLUSH_GROUP::find_waiting(const std::string& target)
{
    // The last that the file was committed as is the one that stays.
    const auto member = std::ranges::find(std::views::reverse(m_members), target, &MEMBER::target);
    return member == std::views::reverse(m_members).end() ? nullptr : &*member;
}

std::optional<bool> FIO_FLUSH_GROUP::share_waiting(const std::string& from, const std::string& to)
{
    const std::optional<fs::path> source = follow_links(from);
    const std::optional<fs::path> target = follow_links(to);
    MEMBER* waiting = source && target ? find_waiting(source->string()) : nullptr;
    if (!waiting)
        return std::nullopt;
    // A copy reads the file whole, once its writes are made. A second name made in the group has no file until the
    // group finishes: its contents are those of the file that it names.
    const auto copy_waiting = [&] {
        MEMBER* named = waiting;
        while (named->source)
            named = &m_members[*named->source];
        wait_for_flush(*named);
        const std::optional<std::string> contents = fio_read_file(named->temporary);
        return contents && fio_write_file(to, *contents);
    };
    // A target that is a link has the file that it names replaced by a copy, as outside a group.
    std::error_code no_status;
    if (fs::is_symlink(fs::symlink_status(to, no_status)))
        return copy_waiting();
    // The waiting file may not be made yet, as its writer makes it: the link is made as the group finishes.
    std::string temporary = TEMPORARY_NAMES::get().take(target->string());
    unlink(temporary.c_str());
    const auto waiting_at = static_cast<std::size_t>(waiting - m_members.data());
    m_members.push_back(
        {.path = to, .target = target->string(), .temporary = std::move(temporary), .source = waiting_at});
    return true;
}

bool FIO_FLUSH_GROUP::share_in_turn(const std::string& from, const std::string& to)
{
    std::error_code no_status;
    if (fs::is_symlink(fs::symlink_status(to, no_status)))
        return false;
    std::string temporary = TEMPORARY_NAMES::get().take(to);
    unlink(temporary.c_str());
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        TEMPORARY_NAMES::get().give_back(temporary);
        return false;
    }
    m_members.push_back({.path = to, .target = to, .temporary = std::move(temporary)});
    return true;
}

// Once every file is made and flushed, each second name is linked to its file under its temporary name, or is a copy
// where the file system has no links. Its temporary then takes its place in order with the others'.
void FIO_FLUSH_GROUP::make_second_names()
{
    for (MEMBER& member : m_members) {
        if (!member.source)
            continue;
        const MEMBER& source = m_members[*member.source];
        if (link(source.temporary.c_str(), member.temporary.c_str()) == 0)
            continue;
        // A copy written as a replacement would join a group open around this one, and be missing at the rename.
        const std::optional<std::string> contents = fio_read_file(source.temporary);
        if (!contents || !write_new_flushed_file(member.temporary, *contents))
            member.failure = errno != 0 ? errno : EIO;
    }
}

bool FIO_FLUSH_GROUP::finish(std::string* error)
{
    close();
    for (MEMBER& member : m_members)
        wait_for_flush(member);
    hand_over_flushes();
    make_second_names();
    bool placed = true;
    int first_failure = 0;
    std::vector<std::string> placed_targets = std::move(m_names_made_in_place);
    for (MEMBER& member : m_members) {
        if (placed && member.failure == 0 && !put_in_place(member.temporary, member.target))
            member.failure = errno;
        if (placed && member.failure != 0) {
            placed = false;
            first_failure = errno = member.failure;
            describe_failure(error, "write", member.path);
        }
        if (placed) {
            placed_targets.push_back(member.target);
        } else {
            unlink(member.temporary.c_str());
        }
        TEMPORARY_NAMES::get().give_back(member.temporary);
    }
    m_members.clear();
    remove_abandoned_temporaries(placed_targets);
    errno = first_failure;
    return placed;
}
