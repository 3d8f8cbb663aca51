// The databases of a revision: their types, their files, and the record of the release that wrote them.
#pragma once

#include <span>
#include <string>
#include <string_view>

// A database's type is part of its file names. Each of these is one object in the whole process, so types can be
// compared by address.
extern const char DBM_TYPE_MAP[];
extern const char DBM_TYPE_MAP_BB[]; // synthesised with its partitions as black boxes, waiting for the merge
extern const char DBM_TYPE_CMP[];
extern const char DBM_TYPE_CMP_BB[];
extern const char DBM_TYPE_IMP[];
extern const char DBM_TYPE_ASM[];
extern const char DBM_TYPE_FPP[];
extern const char DBM_TYPE_FITTER_POST_OPERATIONS[];
extern const char DBM_TYPE_FITTER_POST_FIT_COMPARISON[];
extern const char DBM_TYPE_FITTER_RR_CURRENT[];
extern const char DBM_TYPE_FITTER_RR_PREVIOUS[];

enum class DBM_SEGMENT { HIERARCHY, NETLIST, BOUNDARY_PORTS, DEVICE };

// ".hdb", ".cdb" ...: what follows the stem of the segment's file.
const char* dbm_get_segment_extension(DBM_SEGMENT segment);
// "<project>/db/<revision>.<type>.<segment's extension>"
std::string dbm_get_segment_file(std::string_view revision, std::string_view type, DBM_SEGMENT segment);

// A stage whose run fails leaves "<project>/db/<revision>.<type>.failed" until a run of it succeeds. The stages after
// it refuse to go on from what an earlier run stored, which was made from other input than the user's current one.
bool dbm_record_failed_run(std::string_view revision, std::string_view type);
bool dbm_clear_failed_run(std::string_view revision, std::string_view type);
bool dbm_last_run_failed(std::string_view revision, std::string_view type);

// Atom ids are never reused within a revision: a synthesis numbers its atoms above the highest id that a fit of the
// revision has stored, which the revision keeps in "<project>/db/<revision>.atom_ids". So the atoms of an earlier
// compile's partition can join a later compile's netlist without a clash.
/// 0 when no compile has stored a netlist. Throws PDB_DATABASE_EXCEPTION for a damaged record.
int dbm_read_atom_id_bound(std::string_view revision);
/// Raises the record to the bound, if it is higher. Throws PDB_DATABASE_EXCEPTION.
void dbm_record_atom_id_bound(std::string_view revision, int bound);

// The version record, "<directory>/<revision>.db_info". A `path` is its name, with or without the extension.
class DBM_INFO {
public:
    static constexpr const char* EXTENSION = ".db_info";
    static constexpr int NO_VERSION = -1;

    static bool write_db_info(const std::string& path);
    static bool exists(const std::string& path);
    // NO_VERSION when the record is missing or damaged.
    static int get_version_index(const std::string& path);
    static bool is_version_consistent(const std::string& path);

    // Deletes the files "<revision>.*" of the directory, except those whose names end in one of `kept_endings`.
    static bool delete_revision(const std::string& revision, const std::string& directory,
                                std::span<const std::string> kept_endings = {});
    static bool is_path_writeable(const std::string& directory);
};
