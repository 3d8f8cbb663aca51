/*
 * Turns settings text into an in-memory project whose new action point initialises the name
 * manager, which the name lookups then build on.
 */
#include "support/project/test_project.h"

#include "platform/base/internal_error.h"

ACF_SETTINGS parse_test_settings(const std::string& text)
{
    std::string error;
    std::optional<ACF_SETTINGS> settings = ACF_SETTINGS::parse(text, "top.zsf", &error);
    INTERNAL_ASSERT_TEXT(settings, error);
    return std::move(*settings);
}

TEST_PROJECT::TEST_PROJECT(const std::string& settings_text)
    : m_cap(PJC_PROJECT::create(".", "top", "top", parse_test_settings(settings_text))
                ->get_active_revision()
                ->create_cap_inst())
{
    HDB_NAME_MGR::init(cap());
}

TEST_PROJECT::~TEST_PROJECT()
{
    // The destructor body runs before the members are destroyed, so the action point still exists
    // while the project closes.
    PJC_PROJECT::close();
}

HDB_INSTANCE_NAME* TEST_PROJECT::name(const std::string& path) const
{
    return HDB_INSTANCE_NAME::create_name(cap()->get_rooted_at(), path);
}
