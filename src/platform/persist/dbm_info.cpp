/*
 * Names the database files of a revision and keeps small records beside them: a marker of a failed
 * run, the highest stored atom id and the release that wrote the databases. The marker counts by
 * its mere existence, while the other two are read and written as PDB segments and hold a decimal
 * number. Errors travel in two ways: the atom id functions let PDB_DATABASE_EXCEPTION through,
 * while DBM_INFO turns it into false or NO_VERSION.
 */
#include "platform/persist/dbm_info.h"

#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/base/version_info.h"
#include "platform/persist/pdb_file.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

// A const array at namespace scope would be private to this file; the extern declarations in the
// header give these the one address that comparisons rely on.
const char DBM_TYPE_MAP[] = "map";
const char DBM_TYPE_MAP_BB[] = "map_bb";
const char DBM_TYPE_CMP[] = "cmp";
const char DBM_TYPE_CMP_BB[] = "cmp_bb";
const char DBM_TYPE_IMP[] = "imp";
const char DBM_TYPE_ASM[] = "asm";
const char DBM_TYPE_FPP[] = "fpp";
const char DBM_TYPE_FITTER_POST_OPERATIONS[] = "post_ops";
const char DBM_TYPE_FITTER_POST_FIT_COMPARISON[] = "post_fit";
const char DBM_TYPE_FITTER_RR_CURRENT[] = "rr_current";
const char DBM_TYPE_FITTER_RR_PREVIOUS[] = "rr_previous";

namespace {

constexpr PDB_SEGMENT_INFO k_db_info_segment = {"version record", DBM_INFO::EXTENSION, 1};
constexpr PDB_SEGMENT_INFO k_atom_ids_segment = {"atom id record", ".atom_ids", 1};

std::string atom_id_record_of(std::string_view revision)
{
    // The file name function puts the dot before the type itself, so the extension loses its own:
    // ".atom_ids" is passed as "atom_ids".
    return gen_generate_pdb_filename(revision, std::string_view(k_atom_ids_segment.extension).substr(1));
}

std::string record_file(const std::string& path)
{
    // Only this exact ending is recognised, so a dotted name such as "top.v1" becomes
    // "top.v1.db_info" and loses nothing.
    return path.ends_with(DBM_INFO::EXTENSION) ? path : path + DBM_INFO::EXTENSION;
}

std::string failed_run_file(std::string_view revision, std::string_view type)
{
    return gen_generate_pdb_filename(revision, type) + ".failed";
}

} // namespace

const char* dbm_get_segment_extension(DBM_SEGMENT segment)
{
    // Indexed by the enum's value, so the order must match DBM_SEGMENT: HIERARCHY is 0 and gives
    // ".hdb", DEVICE is 3 and gives ".ddb". A new segment needs an entry in both.
    constexpr const char* extensions[] = {".hdb", ".cdb", ".bpm", ".ddb"};
    return extensions[static_cast<int>(segment)];
}

std::string dbm_get_segment_file(std::string_view revision, std::string_view type, DBM_SEGMENT segment)
{
    return gen_generate_pdb_filename(revision, type) + dbm_get_segment_extension(segment);
}

// Without a database folder there is nothing that a later stage could take up.
bool dbm_record_failed_run(std::string_view revision, std::string_view type)
{
    const std::string file = failed_run_file(revision, type);
    if (!FIO_FILE_SYSTEM::exists(FIO_PATH(file).full_directory()))
        return true;
    // The text is for people who open the file; dbm_last_run_failed() doesn't read it.
    return fio_write_file(file, "The last run of this stage failed; its databases are those of an earlier run.\n");
}

bool dbm_clear_failed_run(std::string_view revision, std::string_view type)
{
    return FIO_FILE_SYSTEM::remove_if_exists(failed_run_file(revision, type));
}

bool dbm_last_run_failed(std::string_view revision, std::string_view type)
{
    return FIO_FILE_SYSTEM::exists(failed_run_file(revision, type));
}

int dbm_read_atom_id_bound(std::string_view revision)
{
    const std::string path = atom_id_record_of(revision);
    if (!FIO_FILE_SYSTEM::exists(path))
        return 0;
    const std::string text = pdb_read_file(path, k_atom_ids_segment);
    int bound = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), bound);
    // std::from_chars stops quietly at the first character that doesn't fit, so the end is checked
    // as well: "120x" parses as 120 but is refused. Empty text and a number too large for an int
    // come back as a fault, and "-5" fails the last test.
    if (fault != std::errc() || end != text.data() + text.size() || bound < 0)
        throw PDB_DATABASE_EXCEPTION("Database file " + path + " is damaged: it holds no atom id");
    return bound;
}

void dbm_record_atom_id_bound(std::string_view revision, int bound)
{
    // With 500 recorded, a bound of 300 writes nothing. A damaged record throws from the read,
    // before it could be overwritten.
    if (bound > dbm_read_atom_id_bound(revision))
        pdb_write_file(atom_id_record_of(revision), k_atom_ids_segment, std::to_string(bound));
}

bool DBM_INFO::write_db_info(const std::string& path)
{
    try {
        pdb_write_file(record_file(path), k_db_info_segment, std::to_string(ver_get_current_version_index_number()));
        return true;
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return false;
    }
}

bool DBM_INFO::exists(const std::string& path)
{
    return FIO_FILE_SYSTEM::exists(record_file(path));
}

int DBM_INFO::get_version_index(const std::string& path)
{
    try {
        // A record that can be read but holds no number also counts as NO_VERSION.
        return gen_parse_int(pdb_read_file(record_file(path), k_db_info_segment)).value_or(NO_VERSION);
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return NO_VERSION;
    }
}

bool DBM_INFO::is_version_consistent(const std::string& path)
{
    // A missing record gives -1, which differs from the current index as long as that is not
    // negative.
    return get_version_index(path) == ver_get_current_version_index_number();
}

bool DBM_INFO::delete_revision(const std::string& revision, const std::string& directory,
                               std::span<const std::string> kept_endings)
{
    bool all_deleted = true;
    for (const std::string& file : FIO_FILE_SYSTEM::find_files(FIO_PATH(directory, "*").fullpath())) {
        const auto ends_file = [&](const std::string& ending) { return file.ends_with(ending); };
        // The dot keeps revision "top" from taking "top2.map.hdb" along. The kept endings are
        // compared with the end of the whole path, which is also the end of the file name.
        if (FIO_PATH(file).filename().starts_with(revision + ".") && std::ranges::none_of(kept_endings, ends_file))
            all_deleted &= FIO_FILE_SYSTEM::remove(file);
    }
    return all_deleted;
}

bool DBM_INFO::is_path_writeable(const std::string& directory)
{
    // Creating or deleting an entry in a folder takes both write and search permission on it, so
    // write permission alone isn't enough.
    return FIO_FILE_SYSTEM::is_directory(directory) && access(directory.c_str(), W_OK | X_OK) == 0;
}
