#include "comp/fit_common/fit_database_files.h"

#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/base/text.h"
#include "platform/project/logdb_database.h"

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
    FIO_FILE_SYSTEM::remove_if_exists(m_path);
    const bool gone = !FIO_FILE_SYSTEM::exists(m_path);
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
    LOGDB_DATABASE::delete_database_file(revision, LOGDB_TYPE_FITTER);
    const bool log_copied = copy_if_present(LOGDB_DATABASE::get_file_name(revision, LOGDB_TYPE_SYNTHESIS),
                                            LOGDB_DATABASE::get_file_name(revision, LOGDB_TYPE_FITTER));

    const std::string fitter_settings = gen_generate_pdb_filename(gen_tolower(revision), "cmp.psl");
    FIO_FILE_SYSTEM::remove(fitter_settings);
    const bool settings_copied =
        copy_if_present(gen_generate_pdb_filename(gen_tolower(revision), "map.psl"), fitter_settings);
    return log_copied && settings_copied;
}

void fit_delete_fitted_files(const std::string& revision)
{
    for (DBM_SEGMENT segment : {DBM_SEGMENT::NETLIST, DBM_SEGMENT::HIERARCHY, DBM_SEGMENT::BOUNDARY_PORTS})
        FIT_SEGMENT_FILE(revision, DBM_TYPE_CMP, segment).remove();
}

void fit_delete_stale_assembler_files(const std::string& revision)
{
    const FIT_SEGMENT_FILE files[] = {{revision, DBM_TYPE_ASM, DBM_SEGMENT::HIERARCHY},
                                      {revision, DBM_TYPE_ASM, DBM_SEGMENT::NETLIST},
                                      {revision, "asm_labs", DBM_SEGMENT::DEVICE}};
    for (const FIT_SEGMENT_FILE& file : files)
        if (file.exists())
            file.remove();
}
