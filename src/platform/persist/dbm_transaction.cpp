#include "platform/persist/dbm_transaction.h"

#include "platform/base/deferred_flushes.h"
#include "platform/base/environment.h"
#include "platform/base/file_replacement.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/persist/pdb_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder that holds the files of the start, under the name it has while it is filled, once it is complete, and
// while it is removed. Only the complete one is ever restored.
constexpr const char* k_kept_folder = ".kept_by_run";
constexpr const char* k_filling_suffix = ".filling";
constexpr const char* k_discarded_suffix = ".discarded";
// A restored file comes into place under this name first, so that a file is always old or new.
constexpr const char* k_restoring_suffix = ".restoring";
// The folder that lists the files outside that go with the databases, one entry each: a mark of what happens to the
// file, then its path. The new contents wait beside the file under a hidden name.
constexpr const char* k_outputs_suffix = ".outputs";
constexpr char k_written_mark = 'w';
constexpr char k_removed_mark = 'r';
constexpr const char* k_waiting_suffix = ".with_databases";
// The folder inside the discarded one where the files that the outputs replaced lie until it is removed, each under
// the name of its output's entry. No kept entry takes the name, as none is of the transaction.
constexpr const char* k_replaced_outputs = ".kept_by_run.replaced_outputs";
// The listing of the outputs, once they are in place, lies in the discarded folder under this name until it is removed.
constexpr const char* k_placed_outputs = ".kept_by_run.placed_outputs";

struct KEPT_FOLDERS {
    explicit KEPT_FOLDERS(const fs::path& directory)
        : kept(directory / k_kept_folder), filling(kept.string() + k_filling_suffix),
          discarded(kept.string() + k_discarded_suffix), outputs(kept.string() + k_outputs_suffix)
    {}

    fs::path kept;
    fs::path filling;
    fs::path discarded;
    fs::path outputs;
};

bool is_transaction_entry(const fs::path& entry)
{
    return entry.filename().string().starts_with(k_kept_folder);
}

// The files and folders below the directory, relative to it, without those of the transaction. The walk names each
// entry by the directory's path and the names below it, so the entry's place is its path without the directory's,
// and a link in the folder is an entry of its own, as it is kept and restored, rather than the file that it names.
std::set<fs::path> list_entries(const fs::path& directory)
{
    std::set<fs::path> entries;
    for (auto entry = fs::recursive_directory_iterator(directory); entry != fs::recursive_directory_iterator();
         ++entry) {
        if (is_transaction_entry(entry->path())) {
            entry.disable_recursion_pending();
            continue;
        }
        entries.insert(entry->path().lexically_relative(directory));
    }
    return entries;
}

bool is_folder(const fs::path& entry)
{
    return fs::is_directory(fs::symlink_status(entry));
}

void link_or_copy(const fs::path& from, const fs::path& to)
{
    std::error_code cannot_link;
    fs::create_hard_link(from, to, cannot_link);
    if (cannot_link)
        fs::copy(from, to, fs::copy_options::copy_symlinks);
}

void remove_newer_entries(const fs::path& directory, const fs::path& kept)
{
    const std::set<fs::path> old_entries = list_entries(kept);
    for (const fs::path& entry : list_entries(directory))
        if (!old_entries.contains(entry))
            fs::remove_all(directory / entry);
}

// Whether two paths are one entry, a link being the entry itself rather than the file that it names: a kept link is
// a second name of the link in the folder, while the file that a relative link names is another for each of them.
bool same_entry(const fs::path& first, const fs::path& second)
{
    struct stat first_status = {};
    struct stat second_status = {};
    return lstat(first.c_str(), &first_status) == 0 && lstat(second.c_str(), &second_status) == 0 &&
           first_status.st_dev == second_status.st_dev && first_status.st_ino == second_status.st_ino;
}

void put_back_old_entries(const fs::path& directory, const fs::path& kept)
{
    for (const fs::path& entry : list_entries(kept)) {
        const fs::path old_entry = kept / entry;
        const fs::path target = directory / entry;
        if (is_folder(old_entry)) {
            fs::create_directories(target);
            continue;
        }
        // An entry still in place is left as it is: renaming a second name of it over it would change nothing and
        // leave the second name behind.
        if (same_entry(old_entry, target))
            continue;
        const fs::path restoring = target.string() + k_restoring_suffix;
        fs::remove(restoring);
        link_or_copy(old_entry, restoring);
        fs::rename(restoring, target);
    }
}

// The last name of each old file that the run replaced lies in the kept folder, and removing it has the kernel free the
// file's pages in the cache and its blocks on the disk, outside the lock of the folder: for the databases of a large
// design, tens of milliseconds on one thread, which threads side by side share. A file system that tells the disk of
// every freed extent waits for the disk at each, a few milliseconds however small the file and more for a large one;
// the disk takes several such requests at once, and beyond about eight they only queue there. A second name of a file
// that is still in place frees nothing, and such removals side by side would only wait for one another at that lock.
constexpr std::size_t k_most_removing_threads = 8;
// A few last names are removed by the calling thread alone, sooner than a thread would start, unless they are large:
// the kernel frees a file's pages at a few megabytes a millisecond, so a synthesis that replaced the last fit's netlist
// of tens of megabytes beside a few small files waited for them one after the other. A thread is started for each
// share of the last names' bytes too, and the largest go first, so that the longest removal begins at once.
constexpr std::size_t k_last_names_per_removing_thread = 2;
constexpr std::uintmax_t k_last_name_bytes_per_removing_thread = std::uintmax_t{4} << 20;

struct FOLDER_FILES {
    std::vector<fs::path> other_names; // of files whose every name lies in the folder, but one
    std::vector<fs::path> last_names;  // the largest first
    std::vector<fs::path> second_names;
    std::vector<fs::path> folders; // the folder and those below it, each after the one that holds it
    std::uintmax_t last_name_bytes = 0;
};

// The names in the folder of one file: those that the kernel gives it, or fewer where some lie outside.
struct FILE_NAMES {
    std::vector<fs::path> names;
    std::uintmax_t link_count = 0;
    std::uintmax_t bytes = 0;
};

// A link is an entry of its own, and so is a file that cannot be looked at, which goes with its folder. A file whose
// every name lies in the folder, such as the partitions' shares of one database, is let go of with its last name there:
// its other names are removed first, so that the one that frees its pages is a last name of its own.
FOLDER_FILES list_files(const fs::path& folder)
{
    FOLDER_FILES files = {.folders = {folder}};
    std::map<std::pair<dev_t, ino_t>, FILE_NAMES> by_file;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status = {};
        if (lstat(entry.path().c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode)) {
            files.folders.push_back(entry.path());
            continue;
        }
        FILE_NAMES& file = by_file[{status.st_dev, status.st_ino}];
        file.names.push_back(entry.path());
        file.link_count = status.st_nlink;
        file.bytes = static_cast<std::uintmax_t>(std::max<off_t>(status.st_size, 0));
    }
    std::vector<std::pair<std::uintmax_t, fs::path>> last_names;
    for (auto& [identity, file] : by_file) {
        if (file.names.size() < file.link_count) {
            std::ranges::move(file.names, std::back_inserter(files.second_names));
            continue;
        }
        std::move(file.names.begin() + 1, file.names.end(), std::back_inserter(files.other_names));
        last_names.emplace_back(file.bytes, std::move(file.names.front()));
        files.last_name_bytes += file.bytes;
    }
    std::ranges::stable_sort(last_names, std::ranges::greater(), &std::pair<std::uintmax_t, fs::path>::first);
    for (auto& [bytes, path] : last_names)
        files.last_names.push_back(std::move(path));
    return files;
}

void remove_files(const std::vector<fs::path>& files, std::atomic<std::size_t>& next)
{
    for (std::size_t file = next++; file < files.size(); file = next++) {
        std::error_code left; // a file that is left goes with its folder
        fs::remove(files[file], left);
    }
}

std::size_t count_removing_threads(const FOLDER_FILES& files)
{
    const std::size_t by_count = files.last_names.size() / k_last_names_per_removing_thread;
    const auto by_bytes = static_cast<std::size_t>(std::min<std::uintmax_t>(
        files.last_name_bytes / k_last_name_bytes_per_removing_thread, files.last_names.size()));
    return std::clamp<std::size_t>(std::max(by_count, by_bytes), 1, k_most_removing_threads);
}

// A folder frees its own block on the disk as its last reference goes, which for a folder removed by name happens
// under the lock of the folder that holds it, so that the folders of the kept one would wait for the disk one after
// the other. Each is held open while it is removed, and the threads side by side let go of them.
class HELD_FOLDERS {
public:
    explicit HELD_FOLDERS(const std::vector<fs::path>& folders)
    {
        for (const fs::path& folder : folders)
            if (const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); held >= 0)
                m_held.push_back(held);
    }
    HELD_FOLDERS(const HELD_FOLDERS&) = delete;
    HELD_FOLDERS& operator=(const HELD_FOLDERS&) = delete;
    ~HELD_FOLDERS() { let_go(); }

    void let_go()
    {
        std::atomic<std::size_t> next = 0;
        const auto close_held = [&] {
            for (std::size_t folder = next++; folder < m_held.size(); folder = next++)
                close(m_held[folder]);
        };
        std::vector<std::future<void>> others;
        for (std::size_t thread = 1; thread < std::min(m_held.size(), k_most_removing_threads); ++thread) {
            try {
                others.push_back(std::async(std::launch::async, close_held));
            } catch (const std::system_error&) { // the threads so far close every folder
                break;
            }
        }
        close_held();
        for (std::future<void>& other : others)
            other.get();
        m_held.clear();
    }

private:
    std::vector<int> m_held;
};

// The files first, the last names side by side, then the folders.
void remove_folder(const fs::path& folder)
{
    if (!fs::exists(fs::symlink_status(folder)))
        return;
    const FOLDER_FILES files = list_files(folder);
    HELD_FOLDERS held(files.folders);
    std::atomic<std::size_t> next_other_name = 0;
    remove_files(files.other_names, next_other_name);
    std::atomic<std::size_t> next_last_name = 0;
    const std::size_t threads = count_removing_threads(files);
    std::vector<std::future<void>> others;
    for (std::size_t thread = 1; thread < threads; ++thread) {
        try {
            others.push_back(std::async(std::launch::async, [&] { remove_files(files.last_names, next_last_name); }));
        } catch (const std::system_error&) { // the threads so far remove every file
            break;
        }
    }
    std::atomic<std::size_t> next_second_name = 0;
    remove_files(files.second_names, next_second_name);
    remove_files(files.last_names, next_last_name);
    for (std::future<void>& other : others)
        other.get();
    fs::remove_all(folder);
    held.let_go();
}

// A complete folder is renamed away first, so that a killed removal never leaves one that is half of the old files.
// The rename is the commit: a transaction without a kept folder is concluded.
void set_aside(const KEPT_FOLDERS& folders)
{
    if (fs::exists(folders.kept))
        fs::rename(folders.kept, folders.discarded);
}

void discard(const KEPT_FOLDERS& folders)
{
    set_aside(folders);
    remove_folder(folders.discarded);
    fs::remove_all(folders.filling);
}

// A file outside the folder that goes with its databases.
struct OUTPUT {
    fs::path target;
    bool is_removed = false;
    std::string entry; // the name of its entry in the listing
};

fs::path waiting_path(const fs::path& target)
{
    return target.parent_path() / ("." + target.filename().string() + k_waiting_suffix);
}

// The file that a path names, with its links followed. A path whose links cannot be followed, such as a loop of links,
// stays as it is given, so that writing there fails with the writer's own message rather than with an exception.
fs::path output_target(const std::string& path)
{
    std::error_code unresolved;
    const fs::path target = fs::weakly_canonical(fs::absolute(path), unresolved);
    return unresolved ? fs::absolute(path).lexically_normal() : target;
}

// Writes as fio_write_file() does, a file that is replaced taking each part as it comes; a pipe or a device, which
// takes its contents at once, and a path that cannot be written take them whole.
bool write_in_parts(const std::string& path, const DBM_OUTPUT_PARTS& parts, std::string* error)
{
    std::string part;
    const auto next = [&] {
        part.clear();
        return parts(part);
    };
    if (!FIO_FILE_REPLACEMENT::can_replace(path)) {
        std::string whole;
        for (bool more = true; more;) {
            more = next();
            whole += part;
        }
        return fio_write_file(path, whole, error);
    }
    // Each part is written from where it lies, and the next is made in fresh room of its size.
    FIO_FILE_REPLACEMENT replacement(path);
    for (bool more = true; more;) {
        more = next();
        const auto handed = std::make_shared<const std::string>(std::exchange(part, {}));
        if (more)
            part.reserve(handed->capacity());
        replacement.append(*handed, more ? FIO_NEXT_PART::FOLLOWS : FIO_NEXT_PART::UNKNOWN, handed);
    }
    return replacement.commit(error);
}

std::vector<OUTPUT> read_outputs(const fs::path& listing)
{
    std::vector<OUTPUT> outputs;
    if (!fs::exists(listing))
        return outputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(listing)) {
        // An entry that a killed process left unwritten names nothing.
        const std::optional<std::string> text = fio_read_file(entry.path().string());
        if (text && text->size() > 1)
            outputs.push_back({text->substr(1), text->front() == k_removed_mark, entry.path().filename().string()});
    }
    return outputs;
}

// The file that an output replaces or removes is given a name in the discarded folder first, so that its last name goes
// with that folder, whose removal frees it beside the old databases: the equations of a large design are tens of
// megabytes, which the kernel would otherwise free on the tool's thread as the new file takes their place. A name left
// by a run that was killed here is of a file that is let go of either way. Where the file cannot be given the name, as
// on another file system, it is freed as it is replaced.
void set_aside_replaced(const KEPT_FOLDERS& folders, const OUTPUT& output)
{
    std::error_code ignored;
    if (!fs::exists(folders.discarded, ignored))
        return;
    const fs::path aside = folders.discarded / k_replaced_outputs;
    fs::create_directory(aside, ignored);
    fs::remove(aside / output.entry, ignored);
    fs::create_hard_link(output.target, aside / output.entry, ignored);
}

// The commit has happened: each file takes its new contents. A file that cannot is named in `failure`, and the others
// still go into place.
void place_outputs(const KEPT_FOLDERS& folders, std::string* failure)
{
    for (const OUTPUT& output : read_outputs(folders.outputs)) {
        std::error_code error;
        const fs::path waiting = waiting_path(output.target);
        const bool is_placed = output.is_removed || fs::exists(waiting);
        if (is_placed)
            set_aside_replaced(folders, output);
        if (output.is_removed)
            fs::remove(output.target, error);
        else if (is_placed)
            fs::rename(waiting, output.target, error);
        if (error && failure && failure->empty())
            *failure = fmt::format("Can't write file \"{}\": {}", output.target.string(), error.message());
    }
    // Each entry of the listing, however small, waits for the disk to free its block: they go with the discarded
    // folder, beside the old databases, where there is one.
    std::error_code not_moved;
    if (fs::exists(folders.discarded, not_moved))
        fs::rename(folders.outputs, folders.discarded / k_placed_outputs, not_moved);
    fs::remove_all(folders.outputs);
}

// The run's changes are undone: each file keeps its old contents. A run killed as it wrote new contents left them under
// a temporary name of the waiting one, which goes too: nothing else would remove it before the next run that writes
// the file, and the equations of a large design are tens of megabytes.
void drop_outputs(const KEPT_FOLDERS& folders)
{
    std::vector<std::string> waiting;
    for (const OUTPUT& output : read_outputs(folders.outputs)) {
        if (output.is_removed)
            continue;
        waiting.push_back(waiting_path(output.target).string());
        fs::remove(waiting.back());
    }
    FIO_FILE_SYSTEM::remove_abandoned_temporaries(waiting);
    fs::remove_all(folders.outputs);
}

// A kept folder means that the transaction did not commit; without one, any outputs listed are of a commit that was
// ended before it had put them in place.
void restore(const fs::path& directory)
{
    const KEPT_FOLDERS folders(directory);
    if (fs::exists(folders.kept)) {
        drop_outputs(folders);
        remove_newer_entries(directory, folders.kept);
        put_back_old_entries(directory, folders.kept);
    } else {
        place_outputs(folders, nullptr);
    }
    discard(folders);
}

// Runs the operation on the folder, and names the folder in the exception of a failure.
template <class OPERATION>
void on_folder(const std::string& directory, const char* action, OPERATION&& operation)
{
    try {
        operation();
    } catch (const fs::filesystem_error& failure) {
        throw PDB_DATABASE_EXCEPTION(
            fmt::format("Can't {} the databases in \"{}\": {}", action, directory, failure.code().message()));
    }
}

// The transactions that are open. The end of the process rolls them back, for a script may exit in the middle of a
// run. Never destroyed, so that it outlives whatever exits.
std::vector<DBM_TRANSACTION*>& open_transactions()
{
    static auto* transactions = new std::vector<DBM_TRANSACTION*>;
    return *transactions;
}

void roll_back_open_transactions()
{
    for (DBM_TRANSACTION* transaction : std::vector(open_transactions())) {
        try {
            transaction->roll_back();
        } catch (const PDB_DATABASE_EXCEPTION&) {
            // The next transaction on the folder rolls back.
        }
    }
}

} // namespace

DBM_TRANSACTION::DBM_TRANSACTION(std::string directory) : m_directory(std::move(directory))
{
    recover(m_directory);
    keep();
}

DBM_TRANSACTION::~DBM_TRANSACTION()
{
    if (!m_open)
        return;
    try {
        roll_back();
    } catch (const PDB_DATABASE_EXCEPTION&) {
        // The folder stays kept, and the next transaction on it rolls back.
    }
    set_open(false);
}

void DBM_TRANSACTION::commit()
{
    const std::string unwritten_output = conclude();
    keep();
    if (!unwritten_output.empty())
        throw PDB_DATABASE_EXCEPTION(unwritten_output);
}

void DBM_TRANSACTION::commit_and_end()
{
    const std::string unwritten_output = conclude();
    if (!unwritten_output.empty())
        throw PDB_DATABASE_EXCEPTION(unwritten_output);
}

std::string DBM_TRANSACTION::conclude()
{
    // The run's files are on the disk before the old ones go: where one is not, the run stays to be rolled back.
    const std::unique_ptr<FIO_DEFERRED_FLUSHES> flushes = std::move(m_flushes);
    if (std::string unflushed; flushes && !flushes->finish(&unflushed))
        throw PDB_DATABASE_EXCEPTION(unflushed);
    std::string unwritten_output;
    on_folder(m_directory, "keep", [&] {
        const KEPT_FOLDERS folders(m_directory);
        set_aside(folders);
        place_outputs(folders, &unwritten_output);
        discard(folders);
    });
    m_outputs.clear();
    set_open(false);
    return unwritten_output;
}

void DBM_TRANSACTION::roll_back()
{
    // The files to be flushed are closed before they are replaced again.
    m_flushes.reset();
    m_outputs.clear();
    recover(m_directory);
    set_open(false);
}

bool DBM_TRANSACTION::write_output(const std::string& path, std::string_view contents, std::string* error)
{
    INTERNAL_ASSERT(m_open);
    if (!FIO_FILE_REPLACEMENT::can_replace(path))
        return fio_write_file(path, contents, error);
    const std::string waiting = begin_output(path, error);
    return !waiting.empty() && fio_write_file(waiting, contents, error);
}

bool DBM_TRANSACTION::write_output(const std::string& path, const DBM_OUTPUT_PARTS& parts, std::string* error)
{
    INTERNAL_ASSERT(m_open);
    if (!FIO_FILE_REPLACEMENT::can_replace(path))
        return write_in_parts(path, parts, error);
    const std::string waiting = begin_output(path, error);
    return !waiting.empty() && write_in_parts(waiting, parts, error);
}

std::string DBM_TRANSACTION::begin_output(const std::string& path, std::string* error)
{
    const fs::path target = output_target(path);
    // The rename into place would fail only after the databases are kept.
    std::error_code unknown_kind;
    if (fs::is_directory(target, unknown_kind)) {
        if (error)
            *error = fmt::format("Can't write file \"{}\": {}", path, std::strerror(EISDIR));
        return {};
    }
    if (!list_output(target.string(), false, error))
        return {};
    const std::string waiting = waiting_path(target).string();
    m_flushes->cover(waiting);
    return waiting;
}

bool DBM_TRANSACTION::remove_output(const std::string& path, std::string* error)
{
    INTERNAL_ASSERT(m_open);
    const fs::path target = output_target(path);
    if (!list_output(target.string(), true, error))
        return false;
    std::error_code ignored;
    fs::remove(waiting_path(target), ignored);
    return true;
}

// The entry is written before the contents that wait, so that a killed run leaves none that no entry names.
bool DBM_TRANSACTION::list_output(const std::string& target, bool is_removed, std::string* error)
{
    const KEPT_FOLDERS folders(m_directory);
    const auto entry = m_outputs.try_emplace(target, static_cast<int>(m_outputs.size())).first;
    std::error_code cannot_create;
    fs::create_directories(folders.outputs, cannot_create);
    const std::string listing = (folders.outputs / std::to_string(entry->second)).string();
    // Left to the system, as the kept folder's links are: the entry serves the next run after a process that was
    // killed, whose files the system still holds, and a flush of it would only wait for the disk.
    FIO_FILE_REPLACEMENT listed(listing, FIO_DURABILITY::LEFT_TO_SYSTEM);
    listed.append((is_removed ? k_removed_mark : k_written_mark) + target);
    return listed.commit(error);
}

DBM_TRANSACTION* DBM_TRANSACTION::find_open(const std::string& directory)
{
    for (DBM_TRANSACTION* transaction : open_transactions())
        if (transaction->m_directory == directory)
            return transaction;
    return nullptr;
}

void DBM_TRANSACTION::recover(const std::string& directory)
{
    on_folder(directory, "restore", [&] {
        if (fs::exists(directory))
            restore(directory);
    });
}

void DBM_TRANSACTION::keep()
{
    on_folder(m_directory, "keep", [&] {
        const KEPT_FOLDERS folders(m_directory);
        fs::create_directories(folders.filling);
        for (const fs::path& entry : list_entries(m_directory)) {
            if (is_folder(m_directory / entry))
                fs::create_directories(folders.filling / entry);
            else
                link_or_copy(m_directory / entry, folders.filling / entry);
        }
        fs::rename(folders.filling, folders.kept);
    });
    m_flushes = std::make_unique<FIO_DEFERRED_FLUSHES>(m_directory);
    set_open(true);
}

void DBM_TRANSACTION::set_open(bool open)
{
    static const bool s_rolls_back_at_exit = std::atexit(roll_back_open_transactions) == 0;
    std::vector<DBM_TRANSACTION*>& transactions = open_transactions();
    std::erase(transactions, this);
    if (open) {
        INTERNAL_ASSERT(s_rolls_back_at_exit);
        transactions.push_back(this);
    }
    m_open = open;
}

bool dbm_write_output(const std::string& path, std::string_view contents, std::string* error)
{
    DBM_TRANSACTION* transaction = DBM_TRANSACTION::find_open(gen_get_db_dir_path());
    return transaction ? transaction->write_output(path, contents, error) : fio_write_file(path, contents, error);
}

bool dbm_write_output(const std::string& path, const DBM_OUTPUT_PARTS& parts, std::string* error)
{
    DBM_TRANSACTION* transaction = DBM_TRANSACTION::find_open(gen_get_db_dir_path());
    return transaction ? transaction->write_output(path, parts, error) : write_in_parts(path, parts, error);
}

bool dbm_remove_output(const std::string& path, std::string* error)
{
    if (DBM_TRANSACTION* transaction = DBM_TRANSACTION::find_open(gen_get_db_dir_path()))
        return transaction->remove_output(path, error);
    if (!FIO_FILE_SYSTEM::exists(path) || FIO_FILE_SYSTEM::remove(path))
        return true;
    if (error)
        *error = fmt::format("Can't remove file \"{}\": {}", path, std::strerror(errno));
    return false;
}
