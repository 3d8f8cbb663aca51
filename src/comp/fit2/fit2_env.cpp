#include "comp/fit2/fit2_env.h"

#include "comp/fit2/fit2_database_expert_impl.h"
#include "platform/base/internal_error.h"
#include "platform/timing/tdc_accessories.h"

namespace {

std::unique_ptr<FIT2_ENV> s_fit2_env;

TDC_ACCESSORIES& get_accessories()
{
    TDC_ACCESSORIES* tdc_accessories = tdc_get_accessories();
    INTERNAL_ASSERT(tdc_accessories != NULL);
    return *tdc_accessories;
}

} // namespace

void FIT2_TIMING_EXPERT::set_facade(CMP_FACADE* facade)
{
    INTERNAL_ASSERT(facade != NULL);
    m_facade = facade;
}

bool FIT2_TIMING_EXPERT::timing_request_before_change() const
{
    return get_accessories().prepare_for_netlist_change(m_facade);
}

bool FIT2_TIMING_EXPERT::timing_request_after_change() const
{
    return get_accessories().finish_netlist_change(m_facade);
}

bool FIT2_ENV::exists()
{
    return s_fit2_env != nullptr;
}

FIT2_ENV* FIT2_ENV::create(std::string project_name, std::string rev_name)
{
    INTERNAL_ASSERT(FIT2_ENV::exists() == false);
    s_fit2_env = std::make_unique<FIT2_ENV>(std::move(project_name), std::move(rev_name));
    return s_fit2_env.get();
}

FIT2_ENV* FIT2_ENV::get()
{
    INTERNAL_ASSERT_TEXT(s_fit2_env, "FIT2_ENV has not been created with FIT2_ENV::create yet");
    return s_fit2_env.get();
}

void FIT2_ENV::destroy()
{
    s_fit2_env.reset();
}

FIT2_ENV::FIT2_ENV(std::string project_name, std::string rev_name)
    : m_project_name(std::move(project_name)), m_rev_name(std::move(rev_name))
{
    INTERNAL_ASSERT_TEXT(!m_rev_name.empty(), "::gen_strlen(rev_name.c_str()) != 0");
}

CMP_FACADE* fit2_env_get_facade()
{
    const FIT2_DATABASE_EXPERT* expert = s_fit2_env ? s_fit2_env->get_database_expert() : nullptr;
    return expert ? expert->get_facade() : nullptr;
}

CDB_CHIP_DB_ENTRY* fit2_env_get_chip_entry()
{
    const FIT2_DATABASE_EXPERT* expert = s_fit2_env ? s_fit2_env->get_database_expert() : nullptr;
    return expert ? expert->get_chip_entry() : nullptr;
}

FIT2_DATABASE_EXPERT& fit2_env_get_database_expert()
{
    INTERNAL_ASSERT(FIT2_ENV::exists());
    FIT2_DATABASE_EXPERT* db_expert = FIT2_ENV::get()->get_database_expert();
    INTERNAL_ASSERT(db_expert != NULL);
    return *db_expert;
}

void fit2_env_create_database_expert()
{
    INTERNAL_ASSERT(FIT2_ENV::exists());
    INTERNAL_ASSERT(FIT2_ENV::get()->get_database_expert() == NULL);
    FIT2_ENV::get()->set_database_expert(std::make_unique<FIT2_DATABASE_EXPERT_IMPL>());
}

void fit2_env_destroy_database_expert()
{
    INTERNAL_ASSERT(FIT2_ENV::exists());
    FIT2_ENV::get()->set_database_expert(nullptr);
}

FIT2_TIMING_EXPERT& fit2_env_get_timing_expert()
{
    INTERNAL_ASSERT(FIT2_ENV::exists());
    return s_fit2_env->get_timing_expert();
}
