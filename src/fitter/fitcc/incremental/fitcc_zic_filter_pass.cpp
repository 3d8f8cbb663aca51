/*
 * Runs a routing filter and the search for conflicts as one background task, whose result or
 * exception is handed over through a future.
 */
#include "fitter/fitcc/incremental/fitcc_zic_filter_pass.h"

#include "fitter/fitcc/incremental/fitcc_zic_rcf_filter.h"
#include "platform/base/internal_error.h"
#include "platform/base/run_beside.h"

#include <utility>

FITCC_ZIC_FILTER_PASS::FITCC_ZIC_FILTER_PASS(RCF_INTERFACE_WRAPPER& set, std::unique_ptr<FITCC_ZIC_RCF_FILTER> filter,
                                             CHOOSE_CONNECTIONS choose_connections)
    : m_set(set), m_filter(std::move(filter)), m_choose_connections(std::move(choose_connections))
{
    INTERNAL_ASSERT(m_filter != nullptr && m_choose_connections);
    // The die's count of ids is asked here, as the thread asks the die nothing.
    const std::size_t id_bound = RCF_INTERFACE_WRAPPER::get_id_bound();
    // Started in the body, when the members that the task reaches through this are already set.
    // The connections must be chosen before run() applies the filter.
    m_conflicts = gen_start_beside([this, id_bound] {
        m_choose_connections(*m_filter);
        return run(m_set, *m_filter, id_bound);
    });
}

FITCC_ZIC_FILTER_PASS::~FITCC_ZIC_FILTER_PASS()
{
    // The task uses members of this object, so they must outlive it. Waiting does not rethrow, so
    // an exception from a pass that was not taken is dropped.
    if (m_conflicts.valid())
        m_conflicts.wait();
}

FITCC_ZIC_FILTER_PASS::CONFLICTS FITCC_ZIC_FILTER_PASS::run(RCF_INTERFACE_WRAPPER& set, FITCC_ZIC_RCF_FILTER& filter,
                                                            std::size_t id_bound)
{
    set.apply_filter(nullptr, &filter);
    return set.find_conflicting_steps(id_bound);
}

FITCC_ZIC_FILTER_PASS::CONFLICTS FITCC_ZIC_FILTER_PASS::take()
{
    // Getting the result invalidates the future, so a second call fails here.
    INTERNAL_ASSERT(m_conflicts.valid());
    return m_conflicts.get();
}
