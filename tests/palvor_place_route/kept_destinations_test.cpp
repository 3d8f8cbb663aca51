// The destinations of kept routes found beside the keeping are those that it would find itself, net by net and step by
// step, across the runs of nets that the finding hands over, where the keeping passes over some of a net's steps, and
// where a step names no atom or no input of its atom; and so are the nets' sources and the answers of a question asked
// of each net.
#include "host/place_route/pnr_kept_destinations.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_short_paths.h"
#include "support/netlist/test_netlist.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

using pnr_kept_names::DESTINATIONS_AHEAD;
using pnr_kept_names::NAME_TABLE;
using pnr_kept_names::NAMED_INPUT;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;

// Enough nets for several runs of them.
constexpr int k_nets = 300;

TEST(KeptDestinations, FoundBesideTheKeepingAreThoseThatItWouldFindItself)
{
    TEST_NETLIST design;
    std::vector<CDB_ATOM_OTERM*> sources;
    for (int net = 0; net < k_nets; ++net)
        sources.push_back(design.out(design.lut(fmt::format("source{}", net))));
    std::string text;
    for (int net = 0; net < k_nets; ++net) {
        CDB_ATOM_OTERM* next = sources[(net + 1) % k_nets];
        design.lut(fmt::format("sink{}", net), {sources[net], next, sources[net]});
        text += fmt::format("net \"source{}\"\n  dest \"sink{}\" DATAA 0\n", net, net);
        // A port that the atom lacks, a name that is no atom's, and a port of another net's.
        if (net % 3 == 0)
            text += fmt::format("  branch source\n  dest \"sink{}\" DATA_BB 0\n", net);
        if (net % 5 == 0)
            text += fmt::format("  branch source\n  dest \"ghost{}\" DATAA 0\n", net);
        text += fmt::format("  branch source\n  dest \"sink{}\" DATAC 0\n", (net + k_nets - 1) % k_nets);
        text += "  branch source\n  dest *\nend\n";
    }
    RCF_INTERFACE_WRAPPER set;
    ASSERT_TRUE(set.read_text(text, "kept.rcf", false, false)) << set.get_error();
    const std::vector<const RCF_INTERFACE_SIGNAL_CONSTRAINT*> signals = std::as_const(set).get_signal_constraints();
    ASSERT_EQ(signals.size(), static_cast<std::size_t>(k_nets));

    NAME_TABLE names(design.netlist()->size());
    std::deque<std::string> texts; // which the table looks into
    HDB_SHORT_PATHS paths;
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes()) {
        paths.write(atom->get_instance_name(), texts.emplace_back());
        names.at(names.entry_of(texts.back(), NAME_TABLE::hash_of(texts.back()))).atom = atom;
    }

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

} // namespace
