/*
 * Opens, switches and closes the one current project of the process and tells listeners about each
 * opening and closing. A project holds one active revision, whose settings come from a ".zsf" file
 * in the project's directory. Opening reads those settings first and then hands over to create(),
 * which closes the previous project before the new one becomes current. The current project is a
 * shared pointer, so a caller holding one keeps the object alive after it is closed.
 */
#include "platform/project/pjc_project.h"

#include "platform/base/environment.h"
#include "platform/base/notify.h"
#include "platform/project/hdb_action_point.h"

#include <filesystem>

namespace {

std::shared_ptr<PJC_PROJECT> s_current_project;

std::string settings_path_of(const std::string& directory, const std::string& revision)
{
    // The path is normalised as text alone, without looking at the disk: directory "work/./p" and
    // revision "r1" give "work/p/r1.zsf".
    return (std::filesystem::path(directory) / (revision + ".zsf")).lexically_normal().string();
}

/// The name becomes part of file names, so it must not lead out of the project's directory.
std::optional<ACF_SETTINGS> read_settings(const std::string& directory, const std::string& revision, std::string* error)
{
    // An empty name would otherwise select a file called just ".zsf".
    if (revision.empty() || revision.find('/') != std::string::npos) {
        *error = '"' + revision + "\" is not a revision name";
        return std::nullopt;
    }
    return ACF_SETTINGS::read(settings_path_of(directory, revision), error);
}

} // namespace

PJC_REVISION::PJC_REVISION(std::string name, std::string settings_path, ACF_SETTINGS settings)
    : m_name(std::move(name)), m_settings_path(std::move(settings_path)), m_settings(std::move(settings))
{}

bool PJC_REVISION::write_settings(std::string* error)
{
    // Unmodified settings count as success without touching the file, and the error text is then
    // left as it was.
    return !m_settings.is_modified() || m_settings.write(m_settings_path, error);
}

std::string PJC_REVISION::get_top_entity() const
{
    const std::string entity = m_settings.get_value(ACF_TOP_ENTITY);
    // A revision whose settings name no top entity uses its own name instead.
    return entity.empty() ? m_name : entity;
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> PJC_REVISION::create_cap_inst() const
{
    auto cap_inst = std::make_unique<HDB_CMP_ACTION_PT_INSTANCE>(m_name, get_top_entity());
    cap_inst->set_settings(m_settings);
    return cap_inst;
}

PJC_PROJECT::PJC_PROJECT(std::string directory, std::string name, PJC_REVISION revision)
    : m_directory(std::move(directory)), m_name(std::move(name)), m_revision(std::move(revision))
{}

std::shared_ptr<PJC_PROJECT> PJC_PROJECT::open(const std::string& directory, const std::string& name,
                                               const std::string& revision, std::string* error)
{
    // An empty revision means the one named like the project.
    const std::string& revision_name = revision.empty() ? name : revision;
    std::optional<ACF_SETTINGS> settings = read_settings(directory, revision_name, error);
    // When the settings can't be read, create() is not reached and the project that was open stays
    // current.
    return settings ? create(directory, name, revision_name, std::move(*settings)) : nullptr;
}

std::shared_ptr<PJC_PROJECT> PJC_PROJECT::create(const std::string& directory, const std::string& name,
                                                 const std::string& revision, ACF_SETTINGS settings)
{
    // Made first: the arguments may belong to the project that is about to close.
    auto project = std::make_shared<PJC_PROJECT>(
        directory, name, PJC_REVISION(revision, settings_path_of(directory, revision), std::move(settings)));
    // Closing comes before the assignment, because close() acts on whatever project is current and
    // would otherwise announce and drop the new one.
    close();
    s_current_project = project;
    // The project is already current and the database name set before the broadcasts, so a
    // listener that asks for either finds the new project.
    gen_set_db_name(project->m_revision.get_name());
    ntf_broadcast_notify(ntf_get_registered_message("PJC_NOTIFY_PROJECT_OPEN"));
    ntfq_broadcast_notify(ntf_get_registered_message("NTFQ_MSG_POST_NOTIFY_PROJECT_OPEN"));
    // The listeners hear what is queued before the new project is used.
    ntfq_drain_queue();
    return project;
}

void PJC_PROJECT::close()
{
    if (!s_current_project)
        return;
    ntf_broadcast_notify(ntf_get_registered_message("PJC_NOTIFY_PROJECT_CLOSE"));
    ntfq_broadcast_notify(ntf_get_registered_message("NTFQ_MSG_NOTIFY_PROJECT_CLOSE"));
    // The first two messages go out while the project is still current. The last one follows the
    // reset, when get_current_project() answers null.
    s_current_project.reset();
    ntfq_broadcast_notify(ntf_get_registered_message("NTFQ_MSG_POST_NOTIFY_PROJECT_CLOSE"));
    ntfq_drain_queue();
}

std::shared_ptr<PJC_PROJECT> PJC_PROJECT::get_current_project()
{
    return s_current_project;
}

bool PJC_PROJECT::set_active_revision(const std::string& revision, std::string* error)
{
    std::optional<ACF_SETTINGS> settings = read_settings(m_directory, revision, error);
    if (!settings)
        return false;
    // Replaced only after the new settings were read, so a failure keeps the old revision. Changes
    // to its settings that were not written are dropped here.
    m_revision = PJC_REVISION(revision, settings_path_of(m_directory, revision), std::move(*settings));
    // The database name belongs to the whole process, so a project that is not the current one
    // must not change it.
    if (s_current_project.get() == this)
        gen_set_db_name(m_revision.get_name());
    return true;
}
