// The expert that the synthesis environment hands out: after a fit it gives the most critical register a copy
// and splits the register's loads between the two.
#pragma once

#include "platform/placement/csyn_expert_interface.h"

#include <map>
#include <tuple>

class CSYN_ENV;

class CSYN_REGISTER_DUPLICATOR : public CSYN_EXPERT_INTERFACE {
public:
    explicit CSYN_REGISTER_DUPLICATOR(CSYN_ENV* env) : m_env(env) {}

    // Only the step after a fit edits anything; true when it made a copy.
    bool run_step(CSYN_STEP step) override;
    void forget_early_changes() override {}
    void reload_netlist() override {}
    void set_atom_location(int atom_id, int x, int y, int sub_location, int z) override;

private:
    using LOCATION = std::tuple<int, int, int>;

    LOCATION location_of(int atom_id) const;

    CSYN_ENV* m_env;
    std::map<int, LOCATION> m_locations;
};
