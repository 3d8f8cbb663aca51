/*
 * Answers questions about settings from one of two sources: the compile's action point when
 * m_cap_inst is set, else the active revision. The factories fill one of the two pointers, and the
 * getters branch on m_cap_inst. ACF_SETTINGS_WATCH keeps the last filtered list and compares the
 * next one with it, using the action point's stamp to skip that work.
 */
#include "platform/project/acf_stored_settings.h"

#include "platform/device/dstr_text.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/pjc_project.h"

std::optional<ACF_STORED_SETTINGS> ACF_STORED_SETTINGS::of_project()
{
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    if (!project)
        return std::nullopt;
    ACF_STORED_SETTINGS settings;
    settings.m_revision = project->get_active_revision();
    return settings;
}

std::optional<ACF_STORED_SETTINGS> ACF_STORED_SETTINGS::of_compile()
{
    ACF_STORED_SETTINGS settings;
    settings.m_cap_inst = HDB_NAME_MGR::get_main_cap_inst();
    // Without an action point this falls back to the project, so the answer is still nothing when
    // no project is open.
    return settings.m_cap_inst ? settings : of_project();
}

std::string ACF_STORED_SETTINGS::get_revision_name() const
{
    return m_cap_inst ? m_cap_inst->get_name() : m_revision->get_name();
}

std::string ACF_STORED_SETTINGS::get_value(ACF_VARIABLE_TYPE_ENUM variable) const
{
    if (!m_cap_inst)
        return m_revision->get_settings().get_value(variable);
    const HDB_OPTION* option = HDB_OPTION::get_option(m_cap_inst, variable);
    return option ? option->get_value_str() : "";
}

std::string ACF_STORED_SETTINGS::get_device_name() const
{
    const std::string name = m_cap_inst ? m_cap_inst->get_chip()->get_device()->get_name() : get_value(ACF_DEVICE);
    return name.empty() ? HDB_DEVICE::k_automatic : name;
}

DEV_FAMILY_ENUM ACF_STORED_SETTINGS::get_family() const
{
    return dstr_get_dev_family_enum_by_string(get_value(ACF_FAMILY));
}

std::vector<ACF_ASSIGNMENT> ACF_STORED_SETTINGS::get_assignments(ACF_FILE_CATEGORY_ENUM category) const
{
    std::vector<ACF_ASSIGNMENT> assignments;
    if (m_cap_inst) {
        for (const HDB_ASSIGNMENT* assignment : m_cap_inst->get_all_assignments())
            assignments.push_back(assignment->get_setting());
    } else {
        assignments = m_revision->get_settings().get_assignments();
    }
    std::erase_if(assignments, [category](const ACF_ASSIGNMENT& assignment) {
        return acf_get_file_category(assignment.variable) != category;
    });
    return assignments;
}

bool ACF_SETTINGS_WATCH::update(const ACF_STORED_SETTINGS& settings)
{
    // Revision settings have no stamp here, so for them the lists are compared on every call.
    // Stamps are drawn from one counter for all action points, so an equal stamp also means the
    // same action point.
    const std::optional<std::uint64_t> stamp =
        settings.m_cap_inst ? std::optional(settings.m_cap_inst->get_settings_stamp()) : std::nullopt;
    if (stamp && stamp == m_stamp)
        return false;
    m_stamp = stamp;
    std::vector<ACF_ASSIGNMENT> assignments = settings.get_assignments(m_category);
    // On the first call m_assignments holds nothing, which differs even from an empty list, so
    // that call answers true.
    if (assignments == m_assignments)
        return false;
    m_assignments = std::move(assignments);
    return true;
}
