/*
 * Keeps one process-wide table from flow names to flow types, which is filled before the flows run
 * and read back by name or as a whole list.
 */
#include "comp/h/bsgi_flow_tracker_export.h"

#include "platform/base/internal_error.h"

namespace {

constexpr const char* k_bcm_flow = "bcm";
constexpr const char* k_bits_flow = "bits";

} // namespace

BSGI_FLOW_TRACKER& BSGI_FLOW_TRACKER::get_instance()
{
    static BSGI_FLOW_TRACKER s_tracker;
    return s_tracker;
}

void BSGI_FLOW_TRACKER::add_flow(std::string name)
{
    // The default type is fixed when the flow is added; changing the force flag afterwards leaves
    // flows already in the table as they were.
    add_flow(std::move(name), m_force_bits ? k_bits_flow : k_bcm_flow);
}

void BSGI_FLOW_TRACKER::add_flow(std::string name, std::string type)
{
    if (m_flows.contains(name))
        INTERNAL_ERROR_FMT("Flow {} is already being tracked. Cannot add it again.", name);
    m_flows.emplace(std::move(name), std::move(type));
}

void BSGI_FLOW_TRACKER::forget()
{
    // The flag is reset with the table, so flows added later start from the default type again.
    m_flows.clear();
    m_force_bits = false;
}

std::string BSGI_FLOW_TRACKER::get_flow_type(std::string name) const
{
    const auto found = m_flows.find(name);
    if (found == m_flows.end())
        INTERNAL_ERROR_FMT("Flow {} is not being tracked. Cannot get its type.", name);
    return found->second;
}

std::vector<std::string> BSGI_FLOW_TRACKER::get_all_flows() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_flows)
        names.push_back(entry.first);
    return names;
}
