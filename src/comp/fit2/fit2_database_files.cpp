/*
 * Maps a revision and a database type to one segment file and asks that file for its path,
 * existence, time or removal. The small helpers in the unnamed namespace are the one place where a
 * kind of file is tied to its segment, and the public functions build a fresh FIT_SEGMENT_FILE
 * through them on each call, so no state is kept between calls.
 */
#include "comp/fit2/fit2_database_files.h"

#include "comp/fit_common/fit_database_files.h"

namespace {

FIT_SEGMENT_FILE hierarchy_file(const std::string& revision, const char* type)
{
    return {revision, type, DBM_SEGMENT::HIERARCHY};
}

FIT_SEGMENT_FILE netlist_file(const std::string& revision, const char* type)
{
    return {revision, type, DBM_SEGMENT::NETLIST};
}

FIT_SEGMENT_FILE boundary_port_file(const std::string& revision, const char* type)
{
    return {revision, type, DBM_SEGMENT::BOUNDARY_PORTS};
}

// Takes no type, because the placement has a fixed one; a caller cannot ask for the device segment
// of another type here.
FIT_SEGMENT_FILE asm_labs_file(const std::string& revision)
{
    return {revision, k_fit2_asm_labs_type, DBM_SEGMENT::DEVICE};
}

} // namespace

std::string fit2_hdb_file_name(const std::string& revision, const char* type)
{
    return hierarchy_file(revision, type).get_path();
}

std::string fit2_cdb_file_name(const std::string& revision, const char* type)
{
    return netlist_file(revision, type).get_path();
}

std::string fit2_bpm_file_name(const std::string& revision, const char* type)
{
    return boundary_port_file(revision, type).get_path();
}

std::string fit2_asm_labs_file_name(const std::string& revision)
{
    return asm_labs_file(revision).get_path();
}

bool fit2_hdb_file_exists(const std::string& revision, const char* type)
{
    return hierarchy_file(revision, type).exists();
}

bool fit2_cdb_file_exists(const std::string& revision, const char* type)
{
    return netlist_file(revision, type).exists();
}

bool fit2_bpm_file_exists(const std::string& revision, const char* type)
{
    return boundary_port_file(revision, type).exists();
}

// Asks the file anew on each call, so a time read before a write is not updated by it.
std::int64_t fit2_cdb_file_time(const std::string& revision, const char* type)
{
    return netlist_file(revision, type).get_time();
}

std::int64_t fit2_bpm_file_time(const std::string& revision, const char* type)
{
    return boundary_port_file(revision, type).get_time();
}

// Removes the hierarchy segment only; the netlist and boundary port files of the same revision and
// type stay.
bool fit2_delete_hdb_file(const std::string& revision, const char* type)
{
    return hierarchy_file(revision, type).remove();
}

bool fit2_delete_asm_labs_file(const std::string& revision)
{
    return asm_labs_file(revision).remove();
}
