// The destinations of kept routes found beside the keeping are those that it would find itself, net by net and step by
// step, across the runs of nets that the finding hands over, where the keeping passes over some of a net's steps, and
// where a step names no atom or no input of its atom; and so are the nets' sources and the answers of a question asked
// of each net, and what the keeping reads of a net ahead of the one at hand.
#include "host/place_route/pnr_kept_destinations.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_short_paths.h"
#include "support/netlist/test_netlist.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using pnr_kept_names::DESTINATIONS_AHEAD;
using pnr_kept_names::NAME_TABLE;
using pnr_kept_names::NAMED_INPUT;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;

// Enough nets for several runs of them.
constexpr int k_nets = 300;
// How far ahead of the net at hand the keeping looks.
constexpr std::size_t k_nets_ahead = 6;

// Nets of several destinations each, some of which name no atom, or no input of their atom, or an input of another
// net, and the table of the design's names.
class KeptDestinations : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<CDB_ATOM_OTERM*> sources;
        for (int net = 0; net < k_nets; ++net)
            sources.push_back(m_design.out(m_design.lut(fmt::format("source{}", net))));
        std::string text;
        for (int net = 0; net < k_nets; ++net) {
            CDB_ATOM_OTERM* next = sources[(net + 1) % k_nets];
            m_design.lut(fmt::format("sink{}", net), {sources[net], next, sources[net]});
            text += fmt::format("net \"source{}\"\n  dest \"sink{}\" DATAA 0\n", net, net);
            // A port that the atom lacks, a name that is no atom's, and a port of another net's.
            if (net % 3 == 0)
                text += fmt::format("  branch source\n  dest \"sink{}\" DATA_BB 0\n", net);
            if (net % 5 == 0)
                text += fmt::format("  branch source\n  dest \"ghost{}\" DATAA 0\n", net);
            text += fmt::format("  branch source\n  dest \"sink{}\" DATAC 0\n", (net + k_nets - 1) % k_nets);
            text += "  branch source\n  dest *\nend\n";
        }
        ASSERT_TRUE(m_set.read_text(text, "kept.rcf", false, false)) << m_set.get_error();
        m_signals = std::as_const(m_set).get_signal_constraints();
        ASSERT_EQ(m_signals.size(), static_cast<std::size_t>(k_nets));

        HDB_SHORT_PATHS paths;
        for (const CDB_ATOM_NODE* atom : m_design.netlist()->nodes()) {
            paths.write(atom->get_instance_name(), m_texts.emplace_back());
            m_names.at(m_names.entry_of(m_texts.back(), NAME_TABLE::hash_of(m_texts.back()))).atom = atom;
        }
    }

    TEST_NETLIST m_design;
    RCF_INTERFACE_WRAPPER m_set;
    std::vector<const RCF_INTERFACE_SIGNAL_CONSTRAINT*> m_signals;
    NAME_TABLE m_names{std::size_t{2} * k_nets}; // the sources and the sinks
    std::deque<std::string> m_texts;             // which the table looks into
};

TEST_F(KeptDestinations, FoundBesideTheKeepingAreThoseThatItWouldFindItself)
{
    NAME_TABLE& names = m_names;
    const std::vector<const RCF_INTERFACE_SIGNAL_CONSTRAINT*>& signals = m_signals;
    // Of about half the nets.
    const auto is_even = [](const RCF_INTERFACE_SIGNAL_CONSTRAINT& signal) {
        return (signal.get_name().back() - '0') % 2 == 0;
    };
    for (const bool is_every_step_asked : {true, false}) {
        DESTINATIONS_AHEAD destinations(names, signals, 0, is_even);
        std::size_t asked = 0, found = 0, even = 0;
        destinations.keep_beside([&] {
            for (std::size_t net = 0; net < signals.size(); ++net) {
                destinations.start_net(net);
                const RCF_INTERFACE_SIGNAL_CONSTRAINT& signal = *signals[net];
                ASSERT_EQ(destinations.answer(signal), is_even(signal)) << net;
                even += is_even(signal);
                ASSERT_EQ(destinations.take_source(signal), names.find(signal.get_name())) << net;
                ASSERT_NE(names.find(signal.get_name()), nullptr) << net;
                int destination = 0;
                for (const STEP& step : signals[net]->steps()) {
                    if (!step.is_destination() || step.get_bool_data(STEP::ALL_DESTINATIONS) ||
                        (!is_every_step_asked && destination++ % 2 == 0))
                        continue;
                    const NAMED_INPUT taken = destinations.take(step);
                    const NAMED_INPUT expected = pnr_kept_names::find_named_input(names, *step.get_first_choice());
                    ASSERT_EQ(taken.sink, expected.sink) << net << " " << step.get_id();
                    ASSERT_EQ(taken.input, expected.input) << net << " " << step.get_id();
                    ++asked;
                    found += taken.input != nullptr;
                }
            }
        });
        EXPECT_GT(asked, found) << is_every_step_asked;
        EXPECT_GT(even, 0U);
        EXPECT_LT(even, signals.size());
        EXPECT_GT(found, static_cast<std::size_t>(k_nets) / 2) << is_every_step_asked;
    }
}

// The keeping may look ahead of the net at hand: a net that the finding has made known holds its source and its
// destination steps, in their order, as the keeping will take them; a net of a run that the keeping has passed holds
// nothing.
TEST_F(KeptDestinations, ANetFoundAheadHoldsWhatTheKeepingWillTake)
{
    DESTINATIONS_AHEAD destinations(m_names, m_signals, 0);
    const auto expect_found_as_taken = [&](std::size_t net) {
        const std::optional<DESTINATIONS_AHEAD::FOUND_NET> found = destinations.found_ahead(net);
        ASSERT_TRUE(found) << net;
        EXPECT_EQ(found->source, m_names.find(m_signals[net]->get_name())) << net;
        std::size_t at = 0;
        for (const STEP& step : m_signals[net]->steps()) {
            if (!step.is_destination() || step.get_bool_data(STEP::ALL_DESTINATIONS))
                continue;
            ASSERT_LT(at, found->destinations.size()) << net;
            const DESTINATIONS_AHEAD::FOUND& destination = found->destinations[at++];
            const NAMED_INPUT expected = pnr_kept_names::find_named_input(m_names, *step.get_first_choice());
            EXPECT_EQ(destination.step, &step) << net;
            EXPECT_EQ(destination.named.sink, expected.sink) << net;
            EXPECT_EQ(destination.named.input, expected.input) << net;
        }
        EXPECT_EQ(at, found->destinations.size()) << net;
    };
    destinations.keep_beside([&] {
        const std::size_t last = m_signals.size() - 1;
        while (!destinations.found_ahead(last))
            std::this_thread::yield();
        for (std::size_t net = 0; net < m_signals.size(); ++net) {
            destinations.start_net(net);
            expect_found_as_taken(net);
            expect_found_as_taken(std::min(net + k_nets_ahead, last));
            expect_found_as_taken(last);
        }
        EXPECT_FALSE(destinations.found_ahead(0));
    });
}

} // namespace
