#include "platform/base/file_system.h"

#include "platform/base/file_path.h"
#include "platform/base/file_replacement.h"
#include "platform/base/file_writing.h"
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
#include <map>
#include <memory>
#include <mutex>
#include <ranges>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

using fio_writing::describe_failure;
using fio_writing::follow_links;
using fio_writing::kind_of_write;
using fio_writing::put_in_place;
using fio_writing::TEMPORARY_NAMES;
using fio_writing::WRITE_KIND;

namespace {

struct FILE_CLOSER {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FILE_PTR = std::unique_ptr<std::FILE, FILE_CLOSER>;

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

} // namespace

namespace fio_writing {

void describe_failure(std::string* error, const char* action, const std::string& path)
{
    if (error)
        *error = fmt::format("Can't {} file \"{}\": {}", action, path, std::strerror(errno));
}

TEMPORARY_NAMES& TEMPORARY_NAMES::get()
{
    // Never destroyed: a file may be written while the process ends.
    static TEMPORARY_NAMES& s_names = *new TEMPORARY_NAMES;
    return s_names;
}

std::string TEMPORARY_NAMES::take(const std::string& file)
{
    const std::lock_guard lock(m_mutex);
    const std::string own = fmt::format("{}.{}", file, getpid());
    std::string name = fmt::format("{}{}", own, k_temporary_suffix);
    for (int further = 1; m_taken.contains(name); ++further)
        name = fmt::format("{}-{}{}", own, further, k_temporary_suffix);
    m_taken.insert(name);
    return name;
}

void TEMPORARY_NAMES::give_back(const std::string& name)
{
    const std::lock_guard lock(m_mutex);
    m_taken.erase(name);
}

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

// A rename over a file has ext4 write out whatever of the renamed file is not on the disk yet before it returns: all of
// a second name of a file just written, such as a copy of a stage's routing, tens of megabytes on the caller's thread.
// An exchange of the two names, after which the temporary names the old file and goes, leaves those writes to the
// system, as for any file; where the target is not there, or the file system exchanges no names, the rename replaces
// nothing or is the one way.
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

} // namespace fio_writing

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
        fio_writing::remove_abandoned_temporaries({to});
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
    fio_writing::remove_abandoned_temporaries(files);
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
