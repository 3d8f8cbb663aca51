#include "comp/fit_common/fit_database_files.h"

#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/base/text.h"
#include "platform/project/logdb_database.h"

#include <cerrno>
#include <cstring>

namespace {

// A file of an earlier run that stays would pass for one of this run, so one that cannot be deleted fails the run.
bool remove_or_post_error(const std::string& path)
{
    if (FIO_FILE_SYSTEM::remove_if_exists(path))
        return true;
    msg_post_error(fmt::format("Can't delete file \"{}\": {}", path, std::strerror(errno)));
    return false;
}

} // namespace

bool FIT_SEGMENT_FILE::exists() const
{
    const bool found = FIO_FILE_SYSTEM::exists(m_path);
    DEBUG_PRINTF(found ? "%s exists" : "%s does not exist", m_path.c_str());
    return found;
}

std::int64_t FIT_SEGMENT_FILE::get_time() const
{
    return FIO_FILE_SYSTEM::get_modification_time(m_path).value_or(0);
}

bool FIT_SEGMENT_FILE::remove() const
{
    const bool gone = remove_or_post_error(m_path);
    DEBUG_PRINTF(gone ? "Deleted %s" : "Failed to delete %s", m_path.c_str());
    return gone;
}

bool fit_black_box_data_exist(const std::string& revision)
{
    return FIT_SEGMENT_FILE(revision, DBM_TYPE_MAP_BB, DBM_SEGMENT::HIERARCHY).exists() &&
           FIT_SEGMENT_FILE(revision, DBM_TYPE_MAP_BB, DBM_SEGMENT::NETLIST).exists();
}

// A file that the synthesis did not write leaves nothing to copy; one that cannot be written fails the run.
static bool copy_if_present(const std::string& from, const std::string& to)
{
    if (!FIO_FILE_SYSTEM::exists(from) || FIO_FILE_SYSTEM::copy(from, to))
        return true;
    msg_post_error(fmt::format("Can't write file \"{}\"", to));
    return false;
}

bool fit_start_from_synthesis_files(const std::string& revision)
{
    const std::string fitter_log = LOGDB_DATABASE::get_file_name(revision, LOGDB_TYPE_FITTER);
    const bool log_copied = remove_or_post_error(fitter_log) &&
                            copy_if_present(LOGDB_DATABASE::get_file_name(revision, LOGDB_TYPE_SYNTHESIS), fitter_log);

    const std::string fitter_settings = gen_generate_pdb_filename(gen_tolower(revision), "cmp.psl");
    const bool settings_copied =
        remove_or_post_error(fitter_settings) &&
        copy_if_present(gen_generate_pdb_filename(gen_tolower(revision), "map.psl"), fitter_settings);
    return log_copied && settings_copied;
}

bool fit_delete_fitted_files(const std::string& revision)
{
    bool deleted = true;
    for (DBM_SEGMENT segment : {DBM_SEGMENT::NETLIST, DBM_SEGMENT::HIERARCHY, DBM_SEGMENT::BOUNDARY_PORTS})
        deleted &= FIT_SEGMENT_FILE(revision, DBM_TYPE_CMP, segment).remove();
    return deleted;
}

bool fit_delete_stale_assembler_files(const std::string& revision)
{
    const FIT_SEGMENT_FILE files[] = {{revision, DBM_TYPE_ASM, DBM_SEGMENT::HIERARCHY},
                                      {revision, DBM_TYPE_ASM, DBM_SEGMENT::NETLIST},
                                      {revision, "asm_labs", DBM_SEGMENT::DEVICE}};
    bool deleted = true;
    for (const FIT_SEGMENT_FILE& file : files)
        deleted &= file.remove();
    return deleted;
}
