// A fitter run whose family only takes notes, and whose engine the test can script and sabotage.
#pragma once

#include "fitter/fitcc/env/fitcc_family_expert.h"
#include "fitter/fitcc/expert/fitcc_expert.h"
#include "support/fitter/test_fitter.h"
#include "support/report/report_support.h"

#include <deque>
#include <functional>

class TEST_FAMILY : public FITCC_FAMILY_EXPERT {
public:
    bool fitter_preparation() const override { return note("prepare"), on_preparation(); }
    bool fitter_retry_preparation() const override { return note("retry"), true; }
    bool io_smart_recompile() const override { return note("io"), on_preparation(); }
    void fitter_post_operations() const override { note("post"); }
    void fitter_post_check() const override { note("check"); }
    void fitter_post_cleanup() const override { note("cleanup"); }
    void check_and_fix_netlist() const override { note("fix"); }
    void report_io_rules() const override { note("rules"); }

    void note(const std::string& step) const { steps += (steps.empty() ? "" : " ") + step; }

    mutable std::string steps;
    std::function<bool()> on_preparation = [] { return true; };
};

class TEST_RUN : public TEST_FITTER {
public:
    using TEST_FITTER::TEST_FITTER;

    // The environment lives until the next run or the end of the test.
    bool run();
    void end_run() { m_expert.reset(); }
    // Builds the environment of a run and only loads the user's assignments.
    bool load();

    FITCC_ENV* live_env() const { return FITCC_ENV::get_env(); }
    FMAIN_LOCATION_CONSTRAINT loaded(const CDB_ATOM_NODE* atom) const;
    // "LUT_X2_Y1_N0"; empty for an atom that is not placed.
    std::string site_of(const CDB_ATOM_NODE* atom) const;
    void move_to(CDB_ATOM_NODE* atom, const std::string& site) const;
    // No rows when there is no such panel.
    TEXT_ROWS panel(const std::string& name) const;
    std::vector<unsigned> errors() const;

    TEST_FAMILY family;
    // What the engine answers, attempt by attempt. When they run out, it gives each atom the first free site that its
    // constraint allows, adds an edge to the device for each connection, and routes along these.
    std::deque<int> answers;
    std::function<void()> after_placement = [] {};
    std::function<void()> after_routing = [] {};

private:
    class EXPERT;

    void create_expert();
    VPR_RESULT run_engine();
    void place_all() const;
    void route_all() const;

    std::unique_ptr<FITCC_EXPERT> m_expert;
};
