#include "platform/base/file_system.h"

#include "platform/base/deferred_flushes.h"
#include "platform/base/file_path.h"
#include "platform/base/file_replacement.h"
#include "platform/base/file_write_behind.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <ranges>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

struct FILE_CLOSER {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FILE_PTR = std::unique_ptr<std::FILE, FILE_CLOSER>;

void describe_failure(std::string* error, const char* action, const std::string& path)
{
    if (error)
        *error = fmt::format("Can't {} file \"{}\": {}", action, path, std::strerror(errno));
}

// A name pattern in which `*` stands for any run of characters, split at its stars once for all the names that it is
// matched against: a folder of a large project holds hundreds of files.
class STAR_PATTERN {
public:
    explicit STAR_PATTERN(std::string_view pattern)
        : m_pattern(pattern), m_pieces(gen_split(pattern, "*", GEN_EMPTY_TOKENS::KEEP))
    {}

    bool matches(std::string_view name) const
    {
        if (m_pieces.size() == 1)
            return name == m_pattern;
        if (!name.starts_with(m_pieces.front()))
            return false;
        name.remove_prefix(m_pieces.front().size());
        for (std::size_t i = 1; i + 1 < m_pieces.size(); ++i) {
            const std::size_t found = name.find(m_pieces[i]);
            if (found == name.npos)
                return false;
            name.remove_prefix(found + m_pieces[i].size());
        }
        return name.ends_with(m_pieces.back());
    }

private:
    std::string m_pattern;
    std::vector<std::string> m_pieces;
};

struct DIRECTORY_CLOSER {
    void operator()(DIR* directory) const { closedir(directory); }
};

// The names of a folder's entries but "." and "..", in the order in which the folder gives them; none when it cannot be
// read. Read straight from the folder, where a directory iterator builds a path of every entry.
template <class VISIT>
void for_each_entry_name(const std::string& folder, VISIT visit)
{
    const std::unique_ptr<DIR, DIRECTORY_CLOSER> directory(opendir(folder.c_str()));
    if (!directory)
        return;
    while (const dirent* entry = readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            visit(name);
    }
}

// A file is replaced through a temporary name of its writer's own: `<file>.<pid>.tmp`, and `<file>.<pid>-<n>.tmp` for
// the n-th further writer of the same file in this process at once. Writers in several processes or threads never
// share one, and the process id tells whether the writer still runs, so that what a killed one left can be removed.
constexpr std::string_view k_temporary_suffix = ".tmp";

class TEMPORARY_NAMES {
public:
    // Never destroyed: a file may be written while the process ends.
    static TEMPORARY_NAMES& get()
    {
        static TEMPORARY_NAMES& s_names = *new TEMPORARY_NAMES;
        return s_names;
    }

    std::string take(const std::string& file)
    {
        const std::lock_guard lock(m_mutex);
        const std::string own = fmt::format("{}.{}", file, getpid());
        std::string name = fmt::format("{}{}", own, k_temporary_suffix);
        for (int further = 1; m_taken.contains(name); ++further)
            name = fmt::format("{}-{}{}", own, further, k_temporary_suffix);
        m_taken.insert(name);
        return name;
    }

    void give_back(const std::string& name)
    {
        const std::lock_guard lock(m_mutex);
        m_taken.erase(name);
    }

private:
    std::mutex m_mutex;
    std::set<std::string> m_taken;
};

// What an entry of a folder names when it has the exact shape of a temporary: the file that it replaces, and the id of
// the process that writes it. A process id holds no dot, so the file's name is all that comes before the last dot.
struct TEMPORARY_ENTRY {
    std::string_view file;
    pid_t writer = 0;
};

std::optional<TEMPORARY_ENTRY> read_temporary_entry(std::string_view entry)
{
    if (!entry.ends_with(k_temporary_suffix))
        return std::nullopt;
    entry.remove_suffix(k_temporary_suffix.size());
    const std::size_t dot = entry.rfind('.');
    if (dot == entry.npos)
        return std::nullopt;
    const std::string_view writer = entry.substr(dot + 1);
    const auto is_number = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == text.npos;
    };
    const std::size_t further = writer.find('-');
    if (further != writer.npos && !is_number(writer.substr(further + 1)))
        return std::nullopt;
    const std::string_view pid_text = writer.substr(0, further);
    pid_t pid = 0;
    const bool is_pid = is_number(pid_text) &&
                        std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid).ec == std::errc() &&
                        pid > 0;
    return is_pid ? std::optional(TEMPORARY_ENTRY{.file = entry.substr(0, dot), .writer = pid}) : std::nullopt;
}

bool has_ended(pid_t process)
{
    return kill(process, 0) != 0 && errno == ESRCH;
}

// Removes what writers of the files that were killed left beside them. Only names of the exact shape of a temporary of
// one of the files count, and only those of processes that have ended: the file of a process that runs, this one's
// included, is never touched. Each folder is read once for all of its files, as a folder of a large project holds
// hundreds of entries.
void remove_abandoned_temporaries(const std::vector<std::string>& files)
{
    std::map<fs::path, std::set<std::string, std::less<>>> names_by_folder;
    for (const std::string& file : files)
        names_by_folder[fs::path(file).parent_path()].insert(fs::path(file).filename().string());
    const pid_t self = getpid();
    for (const auto& [folder, names] : names_by_folder) {
        std::vector<std::string> abandoned;
        for_each_entry_name(folder.empty() ? std::string(".") : folder.string(), [&](std::string_view entry) {
            const std::optional<TEMPORARY_ENTRY> temporary = read_temporary_entry(entry);
            if (temporary && names.contains(temporary->file) && temporary->writer != self &&
                has_ended(temporary->writer))
                abandoned.emplace_back(entry);
        });
        for (const std::string& entry : abandoned)
            unlink((folder / entry).c_str());
    }
}

// Puts the file of a temporary name in place of the target, as a rename does. A rename over a file has ext4 write out
// whatever of the renamed file is not on the disk yet before it returns: all of a second name of a file just written,
// such as a copy of a stage's routing, tens of megabytes on the caller's thread. An exchange of the two names, after
// which the temporary names the old file and goes, leaves those writes to the system, as for any file; where the
// target is not there, or the file system exchanges no names, the rename replaces nothing or is the one way.
bool put_in_place(const std::string& temporary, const std::string& target)
{
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
        return std::rename(temporary.c_str(), target.c_str()) == 0;
    if (unlink(temporary.c_str()) == 0 || errno != EISDIR)
        return true;
    // A folder at the target's name stays, as a rename would leave it.
    renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    errno = EISDIR;
    return false;
}

} // namespace

bool FIO_FILE_SYSTEM::exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool FIO_FILE_SYSTEM::is_directory(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

std::optional<std::int64_t> FIO_FILE_SYSTEM::get_modification_time(const std::string& path)
{
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return std::chrono::nanoseconds(std::chrono::file_clock::to_sys(time).time_since_epoch()).count();
}

namespace {

std::optional<FIO_FILE_IDENTITY> identity_of_regular(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    const std::chrono::nanoseconds written =
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    return FIO_FILE_IDENTITY{.device = status.st_dev,
                             .node = status.st_ino,
                             .size = static_cast<std::uint64_t>(status.st_size),
                             .written = written.count()};
}

} // namespace

std::optional<FIO_FILE_IDENTITY> FIO_FILE_SYSTEM::get_identity(const std::string& path)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return identity_of_regular(status);
}

std::optional<FIO_FILE_IDENTITY> FIO_FILE_SYSTEM::get_identity(int descriptor)
{
    struct stat status = {};
    if (fstat(descriptor, &status) != 0)
        return std::nullopt;
    return identity_of_regular(status);
}

bool FIO_FILE_SYSTEM::is_settled(const FIO_FILE_IDENTITY& identity)
{
    // Whole seconds, as the coarsest clocks of the file systems that hold projects keep the time of a write.
    constexpr std::chrono::seconds k_longest_tick{1};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::nanoseconds(identity.written) + k_longest_tick < now;
}

std::string FIO_FILE_SYSTEM::get_current_directory()
{
    std::error_code error;
    return fs::current_path(error).string();
}

bool FIO_FILE_SYSTEM::copy(const std::string& from, const std::string& to)
{
    const std::optional<std::string> contents = fio_read_file(from);
    return contents && fio_write_file(to, *contents);
}

bool FIO_FILE_SYSTEM::share_in_turn(const std::string& from, const std::string& to)
{
    FIO_FLUSH_GROUP* group = FIO_FLUSH_GROUP::open_on_this_thread();
    if (!group)
        return share(from, to);
    if (const std::optional<bool> shared = group->share_waiting(from, to))
        return *shared;
    // A copy within the group is written there, in its turn.
    return is_same_file(from, to) || group->share_in_turn(from, to) || copy(from, to);
}

bool FIO_FILE_SYSTEM::share(const std::string& from, const std::string& to)
{
    // A file that waits in a flush group is not in its place yet, where its old contents may still be: the second name
    // waits with it, and is made where a link names it.
    FIO_FLUSH_GROUP* group = FIO_FLUSH_GROUP::open_on_this_thread();
    if (group)
        if (const std::optional<bool> shared = group->share_waiting(from, to))
            return *shared;
    if (is_same_file(from, to))
        return true;
    // A target that is a link names the file to be replaced, which a copy replaces.
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(to, error)))
        return copy(from, to);
    // The new name is made under a temporary one first, so that the target is always the old file or the new one.
    const std::string temporary = TEMPORARY_NAMES::get().take(to);
    unlink(temporary.c_str());
    bool is_shared = false;
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        is_shared = put_in_place(temporary, to);
        if (!is_shared)
            unlink(temporary.c_str());
    }
    TEMPORARY_NAMES::get().give_back(temporary);
    if (!is_shared)
        return copy(from, to);
    // The group reads the folder once for all of its files as it finishes.
    if (group)
        group->m_names_made_in_place.push_back(to);
    else
        remove_abandoned_temporaries({to});
    return true;
}

bool FIO_FILE_SYSTEM::is_same_file(const std::string& path, const std::string& other)
{
    std::error_code error;
    return fs::equivalent(path, other, error) && !error;
}

bool FIO_FILE_SYSTEM::remove(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

void FIO_FILE_SYSTEM::remove_abandoned_temporaries(const std::vector<std::string>& files)
{
    ::remove_abandoned_temporaries(files);
}

bool FIO_FILE_SYSTEM::remove_if_exists(const std::string& path)
{
    return remove(path) || errno == ENOENT;
}

bool FIO_FILE_SYSTEM::mkdir(const std::string& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    return is_directory(path);
}

bool FIO_FILE_SYSTEM::rmdir(const std::string& path)
{
    return ::rmdir(path.c_str()) == 0;
}

std::vector<std::string> FIO_FILE_SYSTEM::find_files(const std::string& pattern)
{
    const fs::path directory = fs::path(pattern).parent_path();
    const STAR_PATTERN name_pattern(fs::path(pattern).filename().string());
    std::vector<std::string> found;
    for_each_entry_name(directory.empty() ? std::string(".") : directory.string(), [&](std::string_view name) {
        if (name_pattern.matches(name))
            found.push_back((directory / name).string());
    });
    std::ranges::sort(found);
    return found;
}

bool FIO_FILE_SYSTEM::remove_files(const std::string& pattern)
{
    bool removed_all = true;
    for (const std::string& path : find_files(pattern))
        removed_all &= is_directory(path) || remove(path);
    return removed_all;
}

FIO_FIND::FIO_FIND(std::vector<FIO_PATH> directories) : m_directories(std::move(directories)) {}

FIO_FIND::~FIO_FIND() = default;

bool FIO_FIND::find_all(const std::string& pattern, const std::vector<std::string>& extensions,
                        std::vector<FIO_PATH>& found, bool with_directories, bool recursive) const
{
    const size_t found_before = found.size();
    const STAR_PATTERN name_pattern(pattern);
    for (const FIO_PATH& directory : m_directories) {
        std::vector<fs::path> entries;
        std::error_code error;
        const fs::path root = directory.fullpath().empty() ? fs::path(".") : fs::path(directory.fullpath());
        if (recursive) {
            for (fs::recursive_directory_iterator entry(root, error), end; !error && entry != end;
                 entry.increment(error))
                entries.push_back(entry->path());
        } else {
            for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error))
                entries.push_back(entry->path());
        }
        std::ranges::sort(entries);
        for (const fs::path& entry : entries) {
            std::error_code no_status;
            if (!with_directories && fs::is_directory(entry, no_status))
                continue;
            const FIO_PATH path(entry.string());
            const bool extension_matches = std::ranges::any_of(extensions, [&](const std::string& extension) {
                return extension.empty() || extension == path.extension();
            });
            if (extension_matches && name_pattern.matches(path.base()))
                found.push_back(path);
        }
    }
    return found.size() > found_before;
}

std::optional<std::string> fio_read_file(const std::string& path, std::string* error)
{
    const FILE_PTR file(std::fopen(path.c_str(), "rb"));
    std::string contents;
    if (file) {
        std::error_code has_no_size;
        if (const std::uintmax_t expected_size = fs::file_size(path, has_no_size); !has_no_size)
            contents.reserve(expected_size);
        char block[1 << 16];
        while (const std::size_t size = std::fread(block, 1, sizeof block, file.get()))
            contents.append(block, size);
    }
    if (!file || std::ferror(file.get())) {
        describe_failure(error, "read", path);
        return std::nullopt;
    }
    return contents;
}

namespace {

// Links are followed to the file that they name, which need not exist yet. Fails with ELOOP on a cycle.
std::optional<fs::path> follow_links(const fs::path& path)
{
    // As many as the system itself follows.
    constexpr int k_most_links = 40;
    fs::path file = path;
    std::error_code error;
    for (int links = 0; fs::is_symlink(fs::symlink_status(file, error)); ++links) {
        const fs::path target = fs::read_symlink(file, error);
        if (error || links == k_most_links) {
            errno = error ? error.value() : ELOOP;
            return std::nullopt;
        }
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

// A device or a pipe takes the contents as they are, and is never replaced. A pipe that nobody reads is a failure, not
// a wait.
bool write_all(int file, std::string_view contents)
{
    for (std::size_t done = 0; done < contents.size();) {
        const ssize_t size = write(file, contents.data() + done, contents.size() - done);
        if (size <= 0)
            return false;
        done += static_cast<std::size_t>(size);
    }
    return true;
}

bool write_through(const fs::path& path, std::string_view contents)
{
    const int file = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool written = fcntl(file, F_SETFL, 0) == 0 && write_all(file, contents);
    return close(file) == 0 && written;
}

constexpr mode_t k_anyone_may_read_and_write = 0666; // less the process's mask, as for any new file

// Makes a file, flushed, at a name that nothing reads before it is renamed, as the temporary of a group's member: a
// replacement would join a group still open on the thread, and would take the name only when that group finishes.
bool write_new_flushed_file(const std::string& path, std::string_view contents)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, k_anyone_may_read_and_write);
    if (file < 0)
        return false;
    const bool written = write_all(file, contents) && fsync(file) == 0;
    const int failure = errno;
    const bool closed = close(file) == 0;
    if (!written)
        errno = failure;
    return written && closed;
}

// What fio_write_file does with a file of this type; an unknown one is replaced, which fails for a directory.
enum class WRITE_KIND { THROUGH, REFUSED, REPLACED };

WRITE_KIND kind_of_write(const fs::path& file)
{
    std::error_code has_no_status;
    switch (fs::status(file, has_no_status).type()) {
    case fs::file_type::character:
    case fs::file_type::fifo: return WRITE_KIND::THROUGH;
    case fs::file_type::block:
    case fs::file_type::socket: return WRITE_KIND::REFUSED;
    default: return WRITE_KIND::REPLACED;
    }
}

} // namespace

bool fio_write_file(const std::string& path, std::string_view contents, std::string* error, FIO_BYTES_OWNER owner)
{
    const std::optional<fs::path> file = follow_links(path);
    const WRITE_KIND kind = file ? kind_of_write(*file) : WRITE_KIND::REPLACED;
    if (kind == WRITE_KIND::REFUSED) {
        if (error)
            *error = fmt::format("Can't write file \"{}\": it is a disk or a socket, which no output may be", path);
        return false;
    }
    if (kind == WRITE_KIND::REPLACED) {
        FIO_FILE_REPLACEMENT replacement(path);
        replacement.append(contents, FIO_NEXT_PART::UNKNOWN, std::move(owner));
        return replacement.commit(error);
    }
    const bool written = write_through(*file, contents);
    if (!written)
        describe_failure(error, "write", path);
    return written;
}

bool FIO_FILE_REPLACEMENT::can_replace(const std::string& path)
{
    const std::optional<fs::path> file = follow_links(path);
    return file && kind_of_write(*file) == WRITE_KIND::REPLACED;
}

FIO_FILE_REPLACEMENT::FIO_FILE_REPLACEMENT(const std::string& path, FIO_DURABILITY durability)
    : m_path(path), m_durability(durability)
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
    // the flushes of the group's files before it hold. A failure to make it is then the commit's, or the group's.
    if (FIO_FLUSH_GROUP::open_on_this_thread())
        m_behind = FIO_WRITE_BEHIND::start_making(m_temporary);
    if (m_behind)
        return;
    m_file = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, k_anyone_may_read_and_write);
    if (m_file < 0)
        fail();
}

FIO_FILE_REPLACEMENT::~FIO_FILE_REPLACEMENT()
{
    finish_writes();
    if (m_file >= 0)
        close(m_file);
    if (m_temporary.empty())
        return;
    if (!m_is_committed)
        unlink(m_temporary.c_str());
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
    if (m_failure == 0 && !put_in_place(m_temporary, m_target))
        fail();
    m_is_committed = m_failure == 0;
    if (m_is_committed) {
        remove_abandoned_temporaries({m_target});
        return true;
    }
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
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
