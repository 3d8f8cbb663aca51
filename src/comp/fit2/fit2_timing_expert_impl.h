// The timing expert of the Tcl-driven fitter.
#pragma once

#include "comp/fit2/fit2_timing_expert.h"

#include <memory>
#include <string>

// The only implementation; the environment of the fitter makes one for each fitter netlist.
class FIT2_TIMING_EXPERT_IMPL final : public FIT2_TIMING_EXPERT {
public:
    explicit FIT2_TIMING_EXPERT_IMPL(std::string rev_name) : m_rev_name(std::move(rev_name)) {}

    void set_facade(CMP_FACADE* facade) override;
    bool timing_request_before_change() const override;
    bool timing_request_after_change() const override;

private:
    std::string m_rev_name;
    CMP_FACADE* m_facade = nullptr; // set once the facade exists
};

// The expert for the revision, which must have a name; it has no facade yet.
std::unique_ptr<FIT2_TIMING_EXPERT> fit2_create_timing_expert(const std::string& rev_name);
