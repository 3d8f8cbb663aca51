// The filter pass over the earlier routing of a recompile, on a thread of its own while the engine places, which reads
// neither the set nor the filter. The pass keeps what the filter accepts and finds the steps that claim what an earlier
// net claims, telling no one and asking nothing of the die, whose questions may make what it has not made yet: what it
// found is told on the caller's thread once the pass is taken.
#pragma once

#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <functional>
#include <future>
#include <memory>
#include <vector>

class FITCC_ZIC_RCF_FILTER;

class FITCC_ZIC_FILTER_PASS {
public:
    using CONFLICTS = std::vector<RCF_CONFLICT>;

    /// What the thread does first: the connections of the filter, from a netlist that nothing changes meanwhile.
    using CHOOSE_CONNECTIONS = std::function<void(FITCC_ZIC_RCF_FILTER&)>;

    /// Starts the pass over the set, which nothing else reads or changes until the pass is taken, with the filter,
    /// whose names are complete, once `choose_connections` has given it its connections. Where no thread can be
    /// started, the pass runs before this returns.
    FITCC_ZIC_FILTER_PASS(RCF_INTERFACE_WRAPPER& set, std::unique_ptr<FITCC_ZIC_RCF_FILTER> filter,
                          CHOOSE_CONNECTIONS choose_connections);
    /// Waits for a pass that nobody took.
    ~FITCC_ZIC_FILTER_PASS();
    FITCC_ZIC_FILTER_PASS(const FITCC_ZIC_FILTER_PASS&) = delete;
    FITCC_ZIC_FILTER_PASS& operator=(const FITCC_ZIC_FILTER_PASS&) = delete;

    /// Runs the pass where the caller is: what the constructor starts on a thread.
    static CONFLICTS run(RCF_INTERFACE_WRAPPER& set, FITCC_ZIC_RCF_FILTER& filter, std::size_t id_bound);

    /// Waits for the pass, and answers the conflicts of the set as the pass left it; throws what the pass threw. Once.
    CONFLICTS take();

private:
    RCF_INTERFACE_WRAPPER& m_set;
    std::unique_ptr<FITCC_ZIC_RCF_FILTER> m_filter;
    CHOOSE_CONNECTIONS m_choose_connections;
    std::future<CONFLICTS> m_conflicts;
};
