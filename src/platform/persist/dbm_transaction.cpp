#include "platform/persist/dbm_transaction.h"

#include "platform/base/internal_error.h"
#include "platform/persist/pdb_file.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <set>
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

struct KEPT_FOLDERS {
    explicit KEPT_FOLDERS(const fs::path& directory)
        : kept(directory / k_kept_folder), filling(kept.string() + k_filling_suffix),
          discarded(kept.string() + k_discarded_suffix)
    {}

    fs::path kept;
    fs::path filling;
    fs::path discarded;
};

bool is_transaction_entry(const fs::path& entry)
{
    return entry.filename().string().starts_with(k_kept_folder);
}

// The files and folders below the directory, relative to it, without those of the transaction.
std::set<fs::path> list_entries(const fs::path& directory)
{
    std::set<fs::path> entries;
    for (auto entry = fs::recursive_directory_iterator(directory); entry != fs::recursive_directory_iterator();
         ++entry) {
        if (is_transaction_entry(entry->path())) {
            entry.disable_recursion_pending();
            continue;
        }
        entries.insert(fs::relative(entry->path(), directory));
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

void put_back_old_entries(const fs::path& directory, const fs::path& kept)
{
    for (const fs::path& entry : list_entries(kept)) {
        const fs::path old_entry = kept / entry;
        const fs::path target = directory / entry;
        if (is_folder(old_entry)) {
            fs::create_directories(target);
            continue;
        }
        std::error_code missing;
        if (fs::equivalent(old_entry, target, missing))
            continue;
        const fs::path restoring = target.string() + k_restoring_suffix;
        fs::remove(restoring);
        link_or_copy(old_entry, restoring);
        fs::rename(restoring, target);
    }
}

// A complete folder is renamed away first, so that a killed removal never leaves one that is half of the old files.
void discard(const KEPT_FOLDERS& folders)
{
    if (fs::exists(folders.kept))
        fs::rename(folders.kept, folders.discarded);
    fs::remove_all(folders.discarded);
    fs::remove_all(folders.filling);
}

void restore(const fs::path& directory)
{
    const KEPT_FOLDERS folders(directory);
    if (fs::exists(folders.kept)) {
        remove_newer_entries(directory, folders.kept);
        put_back_old_entries(directory, folders.kept);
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
    on_folder(m_directory, "keep", [&] { discard(KEPT_FOLDERS(m_directory)); });
    set_open(false);
    keep();
}

void DBM_TRANSACTION::roll_back()
{
    recover(m_directory);
    set_open(false);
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
