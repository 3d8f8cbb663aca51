#include "host/place_route/pnr_kept_destinations.h"

#include "platform/base/run_beside.h"

#include <algorithm>
#include <utility>

namespace pnr_kept_names {

namespace {

// The nets of a run, which the keeping reads once the finding has made the whole run known: few enough that the
// keeping seldom comes to a run that is not whole yet, whose destinations it finds itself, and many enough that the two
// seldom meet at the count.
constexpr std::size_t k_nets_per_run = 128;

} // namespace

NAMED_INPUT find_named_input(NAME_TABLE& names, const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& destination)
{
    NAMED_INPUT named{.sink = names.find(destination.get_dest_instance_name())};
    if (named.sink && named.sink->atom)
        named.input = rcf_find_destination_input(named.sink->atom, destination);
    return named;
}

DESTINATIONS_AHEAD::DESTINATIONS_AHEAD(NAME_TABLE& names, std::span<const SIGNAL* const> signals,
                                       std::size_t least_nets, QUESTION question)
    : m_names(names), m_signals(signals), m_least_nets(least_nets), m_question(std::move(question))
{}

void DESTINATIONS_AHEAD::keep_beside(const std::function<void()>& keep)
{
    if (m_signals.size() < m_least_nets)
        return keep();
    m_runs.resize((m_signals.size() + k_nets_per_run - 1) / k_nets_per_run);
    // The finding ends once the keeping has, whether it kept every net or stopped early.
    struct KEPT {
        std::atomic<bool>& is_kept;
        ~KEPT() { is_kept.store(true, std::memory_order_relaxed); }
    };
    gen_run_beside([this] { find_runs(); },
                   [&] {
                       const KEPT kept{m_is_kept};
                       keep();
                   });
    m_runs.clear();
    m_found_at_hand = nullptr;
    m_next = m_end = nullptr;
}

void DESTINATIONS_AHEAD::find_runs()
{
    for (std::size_t run = 0; run < m_runs.size() && !m_is_kept.load(std::memory_order_relaxed); ++run) {
        find_run(run);
        m_runs_found.store(run + 1, std::memory_order_release);
    }
}

// As the keeping asks for them: each destination step, but one that names every destination, by its first choice.
void DESTINATIONS_AHEAD::find_run(std::size_t run)
{
    RUN& found = m_runs[run];
    const std::size_t first = run * k_nets_per_run, end = std::min(first + k_nets_per_run, m_signals.size());
    found.first_of_net.reserve(end - first + 1);
    found.sources.reserve(end - first);
    for (std::size_t net = first; net < end; ++net) {
        const SIGNAL& signal = *m_signals[net];
        found.first_of_net.push_back(static_cast<std::uint32_t>(found.found.size()));
        found.sources.push_back(m_names.find(signal.get_name()));
        if (m_question)
            found.answers.push_back(m_question(signal));
        for (const STEP& step : signal.steps()) {
            if (!step.is_destination() || step.get_bool_data(STEP::ALL_DESTINATIONS))
                continue;
            if (const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* destination = step.get_first_choice())
                found.found.push_back({&step, find_named_input(m_names, *destination)});
        }
    }
    found.first_of_net.push_back(static_cast<std::uint32_t>(found.found.size()));
}

// The runs that the keeping has passed are given back, once the finding has made them known and so ended with them.
void DESTINATIONS_AHEAD::start_net(std::size_t net)
{
    m_net_at_hand = net;
    m_found_at_hand = nullptr;
    m_next = m_end = nullptr;
    if (m_runs.empty())
        return;
    const std::size_t run = net / k_nets_per_run;
    const std::size_t found = m_runs_found.load(std::memory_order_acquire);
    for (; m_run_at_hand < std::min(run, found); ++m_run_at_hand)
        m_runs[m_run_at_hand] = RUN{};
    if (run >= found)
        return;
    const RUN& at_hand = m_runs[run];
    const std::size_t place = net % k_nets_per_run;
    m_found_at_hand = &at_hand;
    m_next = at_hand.found.data() + at_hand.first_of_net[place];
    m_end = at_hand.found.data() + at_hand.first_of_net[place + 1];
}

std::optional<DESTINATIONS_AHEAD::FOUND_NET> DESTINATIONS_AHEAD::found_ahead(std::size_t net) const
{
    const std::size_t run = net / k_nets_per_run;
    if (m_runs.empty() || run < m_run_at_hand || run >= m_runs_found.load(std::memory_order_acquire))
        return std::nullopt;
    const RUN& found = m_runs[run];
    const std::size_t place = net % k_nets_per_run;
    const std::span<const FOUND> all(found.found);
    const std::uint32_t first = found.first_of_net[place];
    return FOUND_NET{found.sources[place], all.subspan(first, found.first_of_net[place + 1] - first)};
}

NAME_TABLE::NAMED* DESTINATIONS_AHEAD::take_source(const SIGNAL& signal)
{
    if (m_found_at_hand && m_signals[m_net_at_hand] == &signal)
        return m_found_at_hand->sources[m_net_at_hand % k_nets_per_run];
    return m_names.find(signal.get_name());
}

bool DESTINATIONS_AHEAD::answer(const SIGNAL& signal)
{
    if (m_found_at_hand && m_signals[m_net_at_hand] == &signal && !m_found_at_hand->answers.empty())
        return m_found_at_hand->answers[m_net_at_hand % k_nets_per_run];
    return m_question(signal);
}

NAMED_INPUT DESTINATIONS_AHEAD::take(const STEP& step)
{
    for (const FOUND* at = m_next; at != m_end; ++at) {
        if (at->step == &step) {
            m_next = at + 1;
            return at->named;
        }
    }
    return find_named_input(m_names, *step.get_first_choice());
}

} // namespace pnr_kept_names
