/*
 * Holds the single environment of the process in s_fit2_env, and through it the database and
 * timing experts that the commands share. The environment is created first, then its revision is
 * named, then the experts are made; deletion goes the other way. The functions that return a
 * reference assert that the expert is there, while the facade and chip entry getters answer null,
 * so they can be used before anything has been created.
 */
#include "comp/fit2/fit2_env.h"

#include "comp/fit2/fit2_database_expert_impl.h"
#include "comp/fit2/fit2_timing_expert_impl.h"
#include "platform/base/internal_error.h"

namespace {

class FIT2_ENV_IMPL final : public FIT2_ENV {
public:
    std::string get_project_name() const override { return m_project_name; }
    void set_project_name(std::string project_name) override { m_project_name = std::move(project_name); }
    std::string get_rev_name() const override { return m_rev_name; }
    void set_rev_name(std::string rev_name) override { m_rev_name = std::move(rev_name); }

    FIT2_DATABASE_EXPERT* get_database_expert() const override { return m_database_expert.get(); }
    void set_database_expert(std::unique_ptr<FIT2_DATABASE_EXPERT> expert) override
    {
        // Only a new expert needs an empty slot. Null is accepted at any time and deletes the one
        // held, which is how the destroy functions below work.
        if (expert)
            INTERNAL_ASSERT(m_database_expert == NULL);
        m_database_expert = std::move(expert);
    }
    FIT2_TIMING_EXPERT* get_timing_expert() const override { return m_timing_expert.get(); }
    void set_timing_expert(std::unique_ptr<FIT2_TIMING_EXPERT> expert) override
    {
        if (expert)
            INTERNAL_ASSERT(m_timing_expert == NULL);
        m_timing_expert = std::move(expert);
    }

private:
    std::string m_project_name;
    std::string m_rev_name;
    // Owned, so that an expert left behind by a failed deletion is not lost with the environment.
    std::unique_ptr<FIT2_DATABASE_EXPERT> m_database_expert;
    std::unique_ptr<FIT2_TIMING_EXPERT> m_timing_expert;
};

// Null means that no netlist session is open; the commands test this through exists.
std::unique_ptr<FIT2_ENV> s_fit2_env;

} // namespace

bool FIT2_ENV::exists()
{
    return s_fit2_env != nullptr;
}

FIT2_ENV* FIT2_ENV::create()
{
    // An earlier environment would be replaced and destroyed with its experts, so the caller must
    // first make sure that none exists.
    s_fit2_env = std::make_unique<FIT2_ENV_IMPL>();
    return s_fit2_env.get();
}

FIT2_ENV* FIT2_ENV::get()
{
    INTERNAL_ASSERT_TEXT(s_fit2_env, "FIT2_ENV has not been created with FIT2_ENV::create yet");
    return s_fit2_env.get();
}

void FIT2_ENV::destroy()
{
    // Dereferences the environment, so one must exist. A timing expert still held would be deleted
    // along with it.
    INTERNAL_ASSERT(s_fit2_env->get_database_expert() == NULL);
    s_fit2_env.reset();
}

CMP_FACADE* fit2_env_get_facade()
{
    // Both steps can be missing: the environment before creation, the expert between the
    // environment's creation and its own.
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
    FIT2_TIMING_EXPERT* timing_expert = FIT2_ENV::get()->get_timing_expert();
    INTERNAL_ASSERT(timing_expert != NULL);
    return *timing_expert;
}

void fit2_env_create_timing_expert()
{
    INTERNAL_ASSERT(FIT2_ENV::exists());
    INTERNAL_ASSERT(FIT2_ENV::get()->get_timing_expert() == NULL);
    // The revision name is read at this moment, so naming the revision later would not reach the
    // expert.
    FIT2_ENV::get()->set_timing_expert(fit2_create_timing_expert(FIT2_ENV::get()->get_rev_name()));
}

void fit2_env_destroy_timing_expert()
{
    INTERNAL_ASSERT(FIT2_ENV::exists());
    FIT2_ENV::get()->set_timing_expert(nullptr);
}
