// The fitter's side of rapid recompile: the delay budgets of each connection during a fit, the final slacks and
// budgets kept for the next compile, and the release of connections that failed hold timing in the last one.
#pragma once

#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <future>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class AMM_ATOM_MOD_MANAGER;
struct AMM_ITERM_INFO;
class CDB_ATOM_ITERM;
class FITCC_ENV;
class FITCC_TDC_UTILITY;
class TDB_EDGE;

class FITCC_RR_UTILITY {
public:
    explicit FITCC_RR_UTILITY(FITCC_ENV* env) : m_env(env) {}

    // The first budgets saved for a connection stay until the tables are cleared.
    void save_connection_delay_budgets(const CDB_ATOM_ITERM* iterm, float min_budget, float max_budget);
    void clear_saved_connection_delay_budgets();
    // Starts the final slacks' analyses and the search of their connections on a thread of their own, where they can
    // run beside the checks of the fit: they read nothing that the checks change, nor the checks what they change. So
    // does the annotation from the routing that the slacks are kept with, where it only reads the die. The call that
    // keeps the slacks waits for them; where they cannot start, it runs them itself. Answers whether they started.
    bool start_final_slacks_beside();
    // Keeps the final setup and hold slacks, the slack ratio and the budgets of every connection for the next
    // compile. Called once the fit has passed its checks.
    void save_extra_fitter_timing_info();
    // Once per utility: lets the router re-route the connections that failed hold in the last compile.
    bool adjust_vpr_rcf();

    const std::unordered_map<const CDB_ATOM_ITERM*, float>& get_min_delay_budgets() const
    {
        return m_min_delay_budgets;
    }
    const std::unordered_map<const CDB_ATOM_ITERM*, float>& get_max_delay_budgets() const
    {
        return m_max_delay_budgets;
    }

private:
    // A connection that has a source, and the record that its slacks and budgets are kept in.
    struct CONNECTION {
        const CDB_ATOM_ITERM* input;
        AMM_ITERM_INFO* record;
    };
    // Every connection with a source, and the timing edges that its slacks are read from, each in the same place.
    struct CONNECTIONS {
        std::vector<CONNECTION> records;
        std::vector<std::span<TDB_EDGE* const>> edges;
    };

    void hand_budgets_to_wire_partners();
    template <class GUARDED>
    CONNECTIONS find_records(AMM_ATOM_MOD_MANAGER* manager, const FITCC_TDC_UTILITY& tdc, const GUARDED& guarded);
    std::vector<CONNECTION> find_connections(AMM_ATOM_MOD_MANAGER* manager) const;
    std::vector<std::span<TDB_EDGE* const>> find_edges(const FITCC_TDC_UTILITY& tdc) const;
    void keep_final_slacks(const CONNECTIONS& connections, const FITCC_TDC_UTILITY& tdc, bool slack_is_hold) const;
    void keep_budgets(const CDB_ATOM_ITERM* input, AMM_ITERM_INFO& record) const;
    template <class GUARDED>
    void keep_final_slacks_in_write_order(AMM_ATOM_MOD_MANAGER* manager, const CONNECTIONS& connections,
                                          const FITCC_TDC_UTILITY& tdc, bool slack_is_hold,
                                          const GUARDED& guarded) const;
    bool annotation_keeps_timing_netlist() const;
    bool final_slacks_can_start_beside() const;
    void keep_final_slacks_started_beside(AMM_ATOM_MOD_MANAGER* manager);
    FITCC_TDC_UTILITY* annotate_from_routing(bool reuses_dat) const;

    FITCC_ENV* m_env;
    std::unordered_map<const CDB_ATOM_ITERM*, float> m_min_delay_budgets;
    std::unordered_map<const CDB_ATOM_ITERM*, float> m_max_delay_budgets;
    bool m_vpr_rcf_adjusted = false;
    // The final slacks started beside the checks. The promise, kept when the checks have passed, is given up before
    // the slacks are waited for: a fault of theirs is told after any fault of the checks.
    std::future<void> m_final_slacks_beside;
    std::promise<void> m_fit_checked;
    bool m_annotates_beside = false; // the annotation from the routing as well, beside the checks
};

// Drops the constraints of the connections whose hold slack in the last compile lay below the threshold.
class FITCC_RR_HOLD_FIXUP_RCF_FILTER : public RCF_FILTER {
public:
    explicit FITCC_RR_HOLD_FIXUP_RCF_FILTER(FITCC_ENV* env);
    ~FITCC_RR_HOLD_FIXUP_RCF_FILTER() override;

    bool keep_net(RCF_FILTER_NAME& name) override;
    bool accept_src(RCF_FILTER_NAME& name) override;
    bool accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* state) override;

    int get_hold_slack_threshold() const { return m_hold_slack_threshold; }
    std::size_t get_num_hold_failing_connections() const { return m_hold_failing_connections.size(); }
    std::size_t get_num_removed_connections() const { return m_removed_connections.size(); }

private:
    int find_hold_slack_threshold(FITCC_ENV* env) const;
    const std::string& connection_key(std::string_view source, std::string_view destination);

    // "source -> destination", by short paths, of each connection that failed hold.
    std::unordered_map<std::string, const CDB_ATOM_ITERM*> m_hold_failing_connections;
    std::unordered_set<const CDB_ATOM_ITERM*> m_removed_connections;
    std::string m_curr_src_name;
    std::string m_key;
    int m_hold_slack_threshold = 0;
};
