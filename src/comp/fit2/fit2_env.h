// What the commands share between the creation and the deletion of a fitter netlist.
#pragma once

#include "comp/fit2/fit2_database_expert.h"

#include <memory>

// Tells the timing analyser when the netlist is about to change, and when it may look again.
class FIT2_TIMING_EXPERT {
public:
    void set_facade(CMP_FACADE* facade);
    bool timing_request_before_change() const;
    bool timing_request_after_change() const;

private:
    CMP_FACADE* m_facade = nullptr;
};

class FIT2_ENV {
public:
    static bool exists();
    static FIT2_ENV* create(std::string project_name, std::string rev_name);
    static FIT2_ENV* get();
    static void destroy();

    FIT2_ENV(std::string project_name, std::string rev_name);

    const std::string& get_project_name() const { return m_project_name; }
    const std::string& get_rev_name() const { return m_rev_name; }
    // Null until the netlist's creation makes one, and after its deletion.
    FIT2_DATABASE_EXPERT* get_database_expert() const { return m_database_expert.get(); }
    void set_database_expert(std::unique_ptr<FIT2_DATABASE_EXPERT> expert) { m_database_expert = std::move(expert); }
    FIT2_TIMING_EXPERT& get_timing_expert() { return m_timing_expert; }

private:
    std::string m_project_name;
    std::string m_rev_name;
    std::unique_ptr<FIT2_DATABASE_EXPERT> m_database_expert;
    FIT2_TIMING_EXPERT m_timing_expert;
};

// Null without an environment or its database expert.
CMP_FACADE* fit2_env_get_facade();
CDB_CHIP_DB_ENTRY* fit2_env_get_chip_entry();
// These need an environment.
FIT2_DATABASE_EXPERT& fit2_env_get_database_expert();
void fit2_env_create_database_expert();
void fit2_env_destroy_database_expert();
FIT2_TIMING_EXPERT& fit2_env_get_timing_expert();
