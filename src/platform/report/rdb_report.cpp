/*
 * Keeps the open reports of the process in one map and moves them to and from their files. A
 * lookup goes to the map first and reads the file only on a miss, after which the map owns the
 * report and callers hold plain pointers. Such a pointer ends when its report is replaced, deleted
 * or freed. Changes stay in memory until one of the write methods runs, and a report must be in
 * the map before it can be written.
 */
#include "platform/report/rdb_report.h"

#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/persist/pdb_file.h"

#include <map>

namespace {

using REVISION_AND_TYPE = std::pair<std::string, std::string>;

std::map<REVISION_AND_TYPE, std::unique_ptr<RDB_REPORT>>& open_reports()
{
    static std::map<REVISION_AND_TYPE, std::unique_ptr<RDB_REPORT>> s_reports;
    return s_reports;
}

std::string file_of(const std::string& revision, const std::string& type)
{
    return gen_generate_pdb_filename(revision, type + ".rdb");
}

// Searches depth first. Names are put in front as the recursion unwinds, so the path runs from the
// top down and leaves out the name of the starting folder; it stays empty when the target is that
// folder itself.
bool find_path(const RDB_FOLDER_OBJECT& from, const RDB_FOLDER_OBJECT* target, std::vector<std::string>& path)
{
    if (&from == target)
        return true;
    for (const auto& object : from.get_object_list()) {
        const RDB_FOLDER_OBJECT* child = object->dynamic_cast_to_RDB_FOLDER_OBJECT();
        if (child && find_path(*child, target, path)) {
            path.insert(path.begin(), child->get_name());
            return true;
        }
    }
    return false;
}

} // namespace

const char* rdb_report_type_to_string(RDB_REPORT_TYPE_ENUM type)
{
    switch (type) {
    case RDB_REPORT_TYPE_MAP: return "map";
    case RDB_REPORT_TYPE_CMP: return "cmp";
    case RDB_REPORT_TYPE_STA: return "sta";
    case RDB_REPORT_TYPE_FIT: return "fit";
    case RDB_REPORT_TYPE_FITW: return "fitw";
    case RDB_REPORT_TYPE_ROUTING: return "routing";
    }
    INTERNAL_ERROR("Unknown report type");
}

RDB_REPORT::RDB_REPORT(std::string main_folder_name)
    : m_main_folder(std::make_unique<RDB_FOLDER_OBJECT>(std::move(main_folder_name)))
{}

RDB_FOLDER_OBJECT* RDB_REPORT::get_current_folder() const
{
    RDB_FOLDER_OBJECT* folder = get_main_folder();
    for (const std::string& name : m_current_path) {
        // The stored path is kept even when a name on it is missing, so a folder added again under
        // the same names becomes current again.
        folder = rdb_get_folder_by_name(folder, name, false);
        if (!folder)
            return get_main_folder();
    }
    return folder;
}

void RDB_REPORT::set_current_folder(RDB_FOLDER_OBJECT* folder)
{
    // find_path() only adds to the path, so the old names must go first. For null the search is
    // skipped and the empty path stands for the main folder.
    m_current_path.clear();
    const bool is_in_report = !folder || find_path(*m_main_folder, folder, m_current_path);
    INTERNAL_ASSERT(is_in_report);
}

RDB_REPORT* RDB_REPORT::get_report(const std::string& revision, const std::string& type)
{
    if (const auto found = open_reports().find({revision, type}); found != open_reports().end())
        return found->second.get();
    // A report that was never written is an ordinary case and gives null without a message; only a
    // failing load() posts an error. Nothing enters the map then, so the next call tries the file
    // again.
    if (!report_file_exists(revision, type))
        return nullptr;
    try {
        return add_report(load(file_of(revision, type)), revision, type);
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        msg_post_error(failure.what());
        return nullptr;
    }
}

RDB_REPORT* RDB_REPORT::add_report(std::unique_ptr<RDB_REPORT> report, const std::string& revision,
                                   const std::string& type)
{
    INTERNAL_ASSERT(report != nullptr);
    return open_reports().insert_or_assign({revision, type}, std::move(report)).first->second.get();
}

void RDB_REPORT::delete_report(const std::string& revision, const std::string& type)
{
    const std::string file = file_of(revision, type);
    open_reports().erase({revision, type});
    if (!FIO_FILE_SYSTEM::remove_if_exists(file))
        msg_post_error("Can't delete the report database " + file);
}

bool RDB_REPORT::report_file_exists(const std::string& revision, const std::string& type)
{
    return FIO_FILE_SYSTEM::exists(file_of(revision, type));
}

bool RDB_REPORT::write_report(const std::string& revision, const std::string& type)
{
    const auto found = open_reports().find({revision, type});
    INTERNAL_ASSERT_TEXT(found != open_reports().end(), "The report to write is not open");
    try {
        found->second->save(file_of(revision, type));
        return true;
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        msg_post_error(failure.what());
        return false;
    }
}

bool RDB_REPORT::write_all_reports(const std::string& revision)
{
    bool all_written = true;
    // Uses &= rather than &&, so a failed write does not keep the remaining reports from being
    // written.
    for (const auto& [key, report] : open_reports())
        if (revision.empty() || key.first == revision)
            all_written &= write_report(key.first, key.second);
    return all_written;
}

void RDB_REPORT::free_all_reports()
{
    open_reports().clear();
}
