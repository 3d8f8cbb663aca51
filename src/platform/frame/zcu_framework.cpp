#include "platform/frame/zcu_framework.h"

#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/notify.h"
#include "platform/device/dmgr_utility.h"
#include "platform/frame/zcu_usage_data.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idb_database.h"
#include "platform/project/logdb_database.h"
#include "platform/project/pjc_project.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_texts.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

ZCU_FRAMEWORK* s_instance = nullptr;

PJC_REVISION& get_open_revision()
{
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    INTERNAL_ASSERT(project != nullptr);
    return *project->get_active_revision();
}

bool is_open(const std::string& project_name, const std::string& revision)
{
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    return project && (project_name.empty() || project_name == project->get_name()) &&
           (revision.empty() || revision == project->get_active_revision()->get_name());
}

bool fail_with(std::string error)
{
    msg_post_error(std::move(error));
    return false;
}

// What a process that ends after its run keeps rather than frees. It stays reachable from here, so that a leak checker
// does not report it, and is never destroyed, because static destructors run in no order that it could rely on.
struct KEPT_UNTIL_EXIT {
    std::vector<std::unique_ptr<CMP_FACADE>> facades;
    std::vector<std::shared_ptr<DEV_DEVICE>> devices;
    std::vector<std::shared_ptr<const void>> objects;
};

KEPT_UNTIL_EXIT& kept_until_exit()
{
    static auto* s_kept = new KEPT_UNTIL_EXIT;
    return *s_kept;
}

} // namespace

ZCU_FRAMEWORK* ZCU_FRAMEWORK::get_zcu_instance()
{
    // Never destroyed: a script may exit in the middle of a run, whose objects refer to other libraries' statics.
    return s_instance ? s_instance : new ZCU_FRAMEWORK(FSTR_EXE_FITTER);
}

ZCU_FRAMEWORK::ZCU_FRAMEWORK(FSTR_EXECUTABLE_ENUM tool)
    : ZEXE_FRAMEWORK(tool), m_previous_instance(std::exchange(s_instance, this))
{}

ZCU_FRAMEWORK::~ZCU_FRAMEWORK()
{
    stop_listening();
    s_instance = m_previous_instance;
}

bool ZCU_FRAMEWORK::process_file_argument(const std::string& argument)
{
    if (!m_project.empty())
        return fail_with(
            fmt::format("Found project \"{}\" after project \"{}\": a run takes one project", argument, m_project));
    m_project = argument;
    return true;
}

bool ZCU_FRAMEWORK::initialize_talvane()
{
    const CDB_CHIP_DB_ENTRY* chip = m_facade ? m_facade->get_chip_entry() : nullptr;
    tv2_call_init_data(chip != nullptr ? chip->get_user_family_enum() : DEV_FAMILY_INVALID);
    return true;
}

void ZCU_FRAMEWORK::cleanup_talvane()
{
    tv2_call_send_data(m_revision, get_short_app_name());
}

bool ZCU_FRAMEWORK::open_project(const std::string& path, const std::string& revision)
{
    std::string error;
    return zcu_open_project(path, revision, &error) || fail_with(error);
}

bool ZCU_FRAMEWORK::create_facade()
{
    if (m_facade)
        return fail_with("Can't start another compile while a fitter netlist or other databases are loaded");
    // The first compile of the process also counts what the run posted before it, such as warnings about the
    // settings or the device catalogue; each later one counts only its own.
    MSG_REPORT& messages = MSG_REPORT::get_default_report();
    static bool s_compiled_before = false;
    if (std::exchange(s_compiled_before, true))
        messages.reset_counts();

    if (!is_open(m_project, m_revision)) {
        if (m_project.empty())
            return fail_with("No project is open");
        if (!open_project(m_project, m_revision))
            return false;
    }
    if (!check_output_files())
        return false;
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    m_project = project->get_name();
    m_revision = project->get_active_revision()->get_name();
    try {
        if (changes_databases())
            m_database_changes.emplace(gen_get_db_dir_path());
        else
            DBM_TRANSACTION::recover(gen_get_db_dir_path());
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        return fail_with(failure.what());
    }
    m_facade = std::make_unique<CMP_FACADE>(m_project, m_revision, project->get_directory());
    m_message_listener = messages.add_listener(
        [this](const MSG_POST& message) { m_messages.push_back(std::make_unique<MSG_POST>(message)); });
    // A first parameter of 1: a new compile starts.
    ntf_broadcast_notify(ntf_get_registered_message("PJC_NOTIFY_START_COMPILE"), 1);
    ntfq_broadcast_notify(ntf_get_registered_message("NTFQ_MSG_POST_NOTIFY_FLOW_START"));
    ntfq_drain_queue();
    return true;
}

// An output that the user names must not replace what the run reads.
bool ZCU_FRAMEWORK::check_output_files() const
{
    const std::pair<const char*, std::string> outputs[] = {{"--write_zsf", m_write_zsf},
                                                           {"profile_file", cfg_get_value("profile_file")}};
    for (const auto& [option, file] : outputs)
        if (!file.empty() && gen_is_project_input_or_database(file))
            return fail_with(
                fmt::format("{} names \"{}\", which is an input or a database of the project", option, file));
    return true;
}

bool ZCU_FRAMEWORK::release_databases()
{
    stop_listening();
    m_messages.clear();
    m_made_assignments.clear();
    m_flow = ZCU_FLOW_COMPILE;

    LOGDB_DATABASE::unload_database();
    IDB_DATABASE::set_default(nullptr);
    RDB_REPORT::free_all_reports();
    discard_facade_and_device();
    HDB_NAME_MGR::uninit();
    ntfq_broadcast_notify(ntf_get_registered_message("NTFQ_MSG_POST_NOTIFY_FLOW_FINISH"));
    ntfq_drain_queue();
    return conclude_database_changes(CONCLUSION::ROLL_BACK);
}

bool ZCU_FRAMEWORK::keep_written_databases()
{
    return conclude_database_changes(CONCLUSION::KEEP);
}

bool ZCU_FRAMEWORK::keep_written_databases_at_end()
{
    return conclude_database_changes(CONCLUSION::KEEP_AND_END);
}

bool ZCU_FRAMEWORK::conclude_database_changes(CONCLUSION conclusion)
{
    if (!m_database_changes)
        return true;
    try {
        switch (conclusion) {
        case CONCLUSION::KEEP: m_database_changes->commit(); break;
        case CONCLUSION::KEEP_AND_END:
            m_database_changes->commit_and_end();
            m_database_changes.reset();
            break;
        case CONCLUSION::ROLL_BACK:
            m_database_changes->roll_back();
            m_database_changes.reset();
            break;
        }
        return true;
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        m_database_changes.reset();
        return fail_with(failure.what());
    }
}

void ZCU_FRAMEWORK::discard_facade_and_device()
{
    if (!m_process_ends_after_run) {
        m_facade.reset();
        DMGR_UTILITY::destroy_device();
        return;
    }
    // Freeing a large design's netlists and device one object at a time costs more than anything else at the end of a
    // run, only for the process to return the memory anyway.
    kept_until_exit().facades.push_back(std::move(m_facade));
    kept_until_exit().devices.push_back(DMGR_UTILITY::release_device());
}

void ZCU_FRAMEWORK::discard(std::shared_ptr<const void> object) const
{
    if (m_process_ends_after_run)
        kept_until_exit().objects.push_back(std::move(object));
}

void ZCU_FRAMEWORK::stop_listening()
{
    if (m_message_listener)
        MSG_REPORT::get_default_report().remove_listener(*m_message_listener);
    m_message_listener.reset();
}

std::string ZCU_FRAMEWORK::get_task_name() const
{
    switch (m_flow) {
    case ZCU_FLOW_CHECK_IOS: return RDB_IO_ASSIGNMENT_ANALYSIS;
    case ZCU_FLOW_IO_SMART_RECOMPILE: return RDB_IO_SMART_RECOMPILE;
    default: return get_app_name();
    }
}

void ZCU_FRAMEWORK::add_assignment(ACF_VARIABLE_TYPE_ENUM variable, std::string value)
{
    std::erase_if(m_queued_assignments, [&](const ACF_ASSIGNMENT& queued) { return queued.variable == variable; });
    m_queued_assignments.push_back({variable, std::move(value)});
}

bool ZCU_FRAMEWORK::set_assignments()
{
    return std::ranges::all_of(m_queued_assignments, [this](const ACF_ASSIGNMENT& queued) {
        return zcu_set_assignment(m_facade.get(), queued.variable, queued.value);
    });
}

bool ZCU_FRAMEWORK::write_assignments()
{
    PJC_REVISION& revision = get_open_revision();
    for (const ACF_ASSIGNMENT& assignment : m_made_assignments)
        revision.get_settings().set(assignment);
    std::string error;
    return revision.write_settings(&error) || fail_with(error);
}

std::optional<ACF_SETTINGS> ZCU_FRAMEWORK::read_settings() const
{
    if (!is_read_zsf())
        return get_open_revision().get_settings();
    std::string error;
    std::optional<ACF_SETTINGS> settings = ACF_SETTINGS::read(m_read_zsf, &error);
    if (!settings)
        msg_post_error(error);
    return settings;
}

bool ZCU_FRAMEWORK::write_zsf() const
{
    std::optional<ACF_SETTINGS> settings = read_settings();
    if (!settings)
        return false;
    for (const ACF_ASSIGNMENT& assignment : m_made_assignments)
        settings->set(assignment);
    std::string error;
    return settings->write(m_write_zsf, &error) || fail_with(error);
}

bool ZCU_FRAMEWORK::write_named_databases(CMP_STAGE_ENUM stage)
{
    INTERNAL_ASSERT(m_facade != nullptr);
    return m_facade->save_cap_instance(stage) && m_facade->write_reports();
}
