#pragma once

#include "fitter/fitcc/expert/fitcc_engine_api.h"
#include "host/place_route/pnr_problem.h"
#include "host/place_route/pnr_router.h"

#include "platform/atom_mod_mgr/amm_types.h"

#include <memory>
#include <span>
#include <vector>

class AMM_ATOM_MOD_MANAGER;
class FITCC_TIMING_AHEAD;
class TDB_NETLIST;

class FITAPI {
public:
    explicit FITAPI(FITCC_ENV* env) : m_env(env) {}

    // One attempt at the whole design.
    VPR_RESULT run() const;
    // Places pins and clock buffers and leaves the core alone. False after an error.
    bool place_periphery() const;

private:
    // The timing netlist and the annotation that the analysis starts with are made beside the routing, which changes
    // none of the atoms' kinds, connections and delay chains.
    VPR_RESULT place_and_route(std::unique_ptr<FITCC_TIMING_AHEAD>& timing_ahead) const;
    PNR_PROBLEM read_problem() const;
    PNR_ROUTING_RULES read_routing_rules(const PNR_PROBLEM& problem, const PNR_PLACEMENT& placement) const;
    PNR_PROGRESS report_between(int first_percent, int last_percent) const;
    void write_back(const PNR_PLACEMENT& placement) const;
    void analyse_timing(FITCC_TIMING_AHEAD* timing_ahead) const;
    static std::vector<AMM_RECORDED_ATOM> find_recorded_atoms(AMM_ATOM_MOD_MANAGER& manager, const TDB_NETLIST& graph);
    static void record_slacks(AMM_ATOM_MOD_MANAGER& manager, const TDB_NETLIST& graph,
                              std::span<const AMM_RECORDED_ATOM> recorded_atoms);

    FITCC_ENV* m_env;
};
