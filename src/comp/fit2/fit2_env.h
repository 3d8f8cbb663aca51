// What the commands share between the creation and the deletion of a fitter netlist.
#pragma once

#include "comp/fit2/fit2_database_expert.h"
#include "comp/fit2/fit2_timing_expert.h"

#include <memory>
#include <string>

// The one environment of the process, from create_fitter_netlist to delete_fitter_netlist. The experts are made and
// deleted only by the functions below, and must be gone before the environment is destroyed.
class FIT2_ENV {
public:
    static bool exists();
    static FIT2_ENV* create();
    static FIT2_ENV* get();
    // The database expert must have been destroyed.
    static void destroy();

    virtual ~FIT2_ENV() = default;

    virtual std::string get_project_name() const = 0;
    virtual void set_project_name(std::string project_name) = 0;
    virtual std::string get_rev_name() const = 0;
    virtual void set_rev_name(std::string rev_name) = 0;
    // Null until the netlist's creation makes one, and after its deletion. Either may be given only while there is
    // none; giving null deletes the one held.
    virtual FIT2_DATABASE_EXPERT* get_database_expert() const = 0;
    virtual void set_database_expert(std::unique_ptr<FIT2_DATABASE_EXPERT> expert) = 0;
    virtual FIT2_TIMING_EXPERT* get_timing_expert() const = 0;
    virtual void set_timing_expert(std::unique_ptr<FIT2_TIMING_EXPERT> expert) = 0;
};

// Null without an environment or its database expert.
CMP_FACADE* fit2_env_get_facade();
CDB_CHIP_DB_ENTRY* fit2_env_get_chip_entry();
// These need an environment.
FIT2_DATABASE_EXPERT& fit2_env_get_database_expert();
void fit2_env_create_database_expert();
void fit2_env_destroy_database_expert();
FIT2_TIMING_EXPERT& fit2_env_get_timing_expert();
// For the environment's revision, which must have been named.
void fit2_env_create_timing_expert();
void fit2_env_destroy_timing_expert();
