#include "support/compile/test_compile.h"

#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/pjc_project.h"

TEST_COMPILE::TEST_COMPILE() : m_facade(REVISION, REVISION)
{
    const auto project = PJC_PROJECT::create(m_folder.path(), REVISION, REVISION, {});
    m_facade.set_cap_instance(m_facade.adopt_cap_instance(project->get_active_revision()->create_cap_inst()));
    HDB_NAME_MGR::init(cap());
    CDB_CMP_ENTRY::create_db_entries(cap());

    RDB_REPORT* report = m_facade.get_report(true);
    report->set_current_folder(rdb_get_folder_by_name(report->get_main_folder(), "Fitter", true));
    if (DMGR_UTILITY::get_current_part() != DEV_PART_INVALID)
        use_current_device();
}

TEST_COMPILE::TEST_COMPILE(DEV_FAMILY_ENUM family) : TEST_COMPILE()
{
    INTERNAL_ASSERT(DMGR_UTILITY::create_typical_device(family));
    use_current_device();
}

TEST_COMPILE::~TEST_COMPILE()
{
    RDB_REPORT::free_all_reports();
    PJC_PROJECT::close();
}

void TEST_COMPILE::use_current_device()
{
    const DEV_PART_ENUM part = DMGR_UTILITY::get_current_part();
    assign(ACF_FAMILY, dstr_get_user_string(DEV_PART_MANAGER().get_family_of(part)));
    assign(ACF_DEVICE, dstr_get_user_string(part));
    INTERNAL_ASSERT(m_facade.set_up_device(*cap(), *chip()));
}

void TEST_COMPILE::set_families(DEV_FAMILY_ENUM base, DEV_FAMILY_ENUM internal, DEV_FAMILY_ENUM external)
{
    m_facade.set_families(base, internal, external);
    chip()->set_base_family_enum(base);
    chip()->set_internal_family_enum(internal);
    chip()->set_external_family_enum(external);
}

HDB_ASSIGNMENT* TEST_COMPILE::assign(const ACF_ASSIGNMENT& assignment)
{
    PJC_PROJECT::get_current_project()->get_active_revision()->get_settings().set(assignment);
    return cap()->assign(assignment);
}

HDB_ASSIGNMENT* TEST_COMPILE::assign(ACF_VARIABLE_TYPE_ENUM variable, std::string value, std::string target)
{
    return assign({variable, std::move(value), std::move(target)});
}

HDB_INSTANCE_NAME* TEST_COMPILE::name(const std::string& path) const
{
    return HDB_INSTANCE_NAME::create_name(cap()->get_rooted_at(), path);
}
