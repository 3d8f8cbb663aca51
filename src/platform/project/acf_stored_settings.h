// The two places that the partition and region managers take their settings from.
#pragma once

#include "platform/project/acf_settings.h"

#include <cstdint>

class HDB_CMP_ACTION_PT_INSTANCE;
class PJC_REVISION;

/// A view for the moment: it must not outlive the project or the action point.
class ACF_STORED_SETTINGS {
public:
    /// Those of the open project; nothing when there is none.
    static std::optional<ACF_STORED_SETTINGS> of_project();
    /// Those of the compile's action point, or of the project while there is no action point.
    static std::optional<ACF_STORED_SETTINGS> of_compile();

    std::string get_revision_name() const;
    /// Empty when the project-wide assignment is not made.
    std::string get_value(ACF_VARIABLE_TYPE_ENUM variable) const;
    std::string get_device_name() const;
    DEV_FAMILY_ENUM get_family() const;
    /// In the order in which they were made.
    std::vector<ACF_ASSIGNMENT> get_assignments(ACF_FILE_CATEGORY_ENUM category) const;

private:
    const PJC_REVISION* m_revision = nullptr;
    const HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst = nullptr;

    friend class ACF_SETTINGS_WATCH;
};

/// Follows the assignments of one category.
class ACF_SETTINGS_WATCH {
public:
    explicit ACF_SETTINGS_WATCH(ACF_FILE_CATEGORY_ENUM category) : m_category(category) {}

    /// True the first time, and when the assignments differ from those of the last call.
    bool update(const ACF_STORED_SETTINGS& settings);
    const std::vector<ACF_ASSIGNMENT>& get_assignments() const { return *m_assignments; }

private:
    ACF_FILE_CATEGORY_ENUM m_category;
    std::optional<std::uint64_t> m_stamp; // of the action point that was looked at last
    std::optional<std::vector<ACF_ASSIGNMENT>> m_assignments;
};
