/*
 * Manages one compilation log for the whole process, held in static state: the path of the chosen
 * log and the database loaded from it. The order is to initialize, load, edit through the pointer
 * from get_database() and commit, which writes back to the chosen path. The functions that take a
 * revision and a type work on files directly and leave that static state alone.
 */
#include "platform/project/logdb_database.h"

#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/persist/pdb_segment.h"

#include <algorithm>

template <class ARCHIVE>
void serialize(ARCHIVE& archive, LOGDB_DATABASE_ENTRY& entry)
{
    archive(entry.kind, entry.strings);
}

namespace {

constexpr PDB_SEGMENT_INFO k_log_segment = {"compilation log", ".logdb", 1};

std::string s_path; // empty until a log is chosen
std::unique_ptr<LOGDB_DATABASE> s_database;

std::string path_of(const std::string& revision, LOGDB_TYPE type)
{
    // Any type other than the fitter's maps to the "map" database.
    return PDB_ARCHIVE(gen_generate_pdb_filename(revision, type == LOGDB_TYPE_FITTER ? "cmp" : "map"))
        .filename(k_log_segment);
}

} // namespace

void LOGDB_DATABASE::initialize(const std::string& revision, LOGDB_TYPE type)
{
    // Unloading goes with the change of path: a database kept from the previous log would
    // otherwise be committed to the new log's file. Entries not yet committed are lost.
    unload_database();
    s_path = path_of(revision, type);
}

bool LOGDB_DATABASE::load_database()
{
    // A second load keeps the database in memory, with its uncommitted entries, and does not read
    // the file again.
    if (s_database || s_path.empty())
        return s_database != nullptr;
    return pdb_try([] {
        auto database = std::make_unique<LOGDB_DATABASE>();
        if (FIO_FILE_SYSTEM::exists(s_path))
            pdb_read_segment(s_path, k_log_segment, [&](PDB_SEGMENT_READER& in) { in(database->m_entries); });
        // Published only after the read has finished, so a failed load leaves no half-filled
        // database for get_database() to return.
        s_database = std::move(database);
    });
}

LOGDB_DATABASE* LOGDB_DATABASE::get_database()
{
    return s_database.get();
}

bool LOGDB_DATABASE::commit_database()
{
    // Without a loaded log this is false at once, and no file is written.
    return s_database && pdb_try([] {
               pdb_write_segment(s_path, k_log_segment, [](PDB_SEGMENT_WRITER& out) { out(s_database->m_entries); });
           });
}

void LOGDB_DATABASE::unload_database()
{
    s_database.reset();
}

std::string LOGDB_DATABASE::get_file_name(const std::string& revision, LOGDB_TYPE type)
{
    return path_of(revision, type);
}

bool LOGDB_DATABASE::delete_database_file(const std::string& revision, LOGDB_TYPE type)
{
    return FIO_FILE_SYSTEM::remove_if_exists(path_of(revision, type));
}

bool LOGDB_DATABASE::copy_database_file(const std::string& revision, LOGDB_TYPE from, LOGDB_TYPE to)
{
    return FIO_FILE_SYSTEM::copy(path_of(revision, from), path_of(revision, to));
}

void LOGDB_DATABASE::add_entry(LOGDB_ENTRY_KIND kind, std::vector<std::string> strings)
{
    m_entries.push_back({kind, std::move(strings)});
}

void LOGDB_DATABASE::remove_entries(std::initializer_list<LOGDB_ENTRY_KIND> kinds)
{
    std::erase_if(m_entries, [kinds](const LOGDB_DATABASE_ENTRY& entry) {
        return std::ranges::find(kinds, entry.kind) != kinds.end();
    });
}
