// The filter of the earlier compile's routing that a partitioned fit keeps, and the conflicts between partitions that
// keeping it finds.
#include "fitcore/zic_fixture.h"
#include "fitter/fitcc/incremental/fitcc_zic_filter_pass.h"
#include "fitter/fitcc/incremental/fitcc_zic_rcf_conflicts.h"
#include "fitter/fitcc/incremental/fitcc_zic_rcf_filter.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <fmt/format.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using testing::ElementsAre;

namespace {

TEST(ZicRoutingFilter, KeepsTheNetsOfItsNamesAndOnlyTheirKeptConnections)
{
    const std::unordered_set<std::string> seeded{"seed"};
    FITCC_ZIC_RCF_FILTER filter(&seeded);
    RCF_FILTER_NAME name("seed");
    EXPECT_TRUE(filter.keep_net(name));
    EXPECT_TRUE(filter.accept_src(name));
    // A seeded name keeps every destination of its net.
    RCF_FILTER_NAME destination("anything");
    EXPECT_TRUE(filter.accept_dst(destination, nullptr));
    RCF_FILTER_NAME unknown("other");
    EXPECT_FALSE(filter.keep_net(unknown));
    EXPECT_FALSE(filter.accept_src(unknown));
    // accept_src takes up what keep_net found only for the same name.
    ASSERT_TRUE(filter.keep_net(name));
    EXPECT_FALSE(filter.accept_src(unknown));

    // A translated name is rewritten for the caller; one translated to nothing is no longer kept.
    EXPECT_FALSE(filter.add_translation("old", "seed"));
    RCF_FILTER_NAME old_name("old");
    EXPECT_TRUE(filter.keep_net(old_name));
    EXPECT_EQ(old_name.get(), "seed");
    RCF_FILTER_NAME already_new("seed");
    EXPECT_FALSE(filter.keep_net(already_new));
    EXPECT_EQ(already_new.get(), "");
    EXPECT_FALSE(filter.add_translation("stray", "unknown"));
}

// The library asks keep_net and then accept_src of one name, which keep_net rewrites: a net written under its old name
// keeps its routing under the new one, and one written under the new name already gives way to it.
TEST(ZicRoutingFilter, ANetRenamedSinceTheEarlierCompileKeepsItsRoutingUnderItsNewName)
{
    using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
    const std::unordered_set<std::string> seeded{"new"};
    FITCC_ZIC_RCF_FILTER filter(&seeded);
    filter.add_translation("old", "new");
    RCF_INTERFACE_WRAPPER rcf;
    for (const char* name : {"new", "old", "other"}) {
        RCF_INTERFACE_SIGNAL_CONSTRAINT net(name);
        net.add_destination(CHOICE::destination("sink", "DATAA", 0),
                            net.add_step({CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 1, 0, 0)}, -1));
        rcf.add_signal_constraint(std::move(net));
    }
    ASSERT_TRUE(rcf.apply_filter(nullptr, &filter));
    EXPECT_EQ(rcf.get_num_constraints(), 1U);
    EXPECT_NE(rcf.get_signal_constraint("new"), nullptr);
    EXPECT_EQ(rcf.get_signal_constraint("old"), nullptr);
}

// A pass on a thread of its own, as a recompile runs it beside the engine's placement, leaves the set as the pass on
// the caller's thread does, and finds the same conflicts without telling anyone of them.
TEST(ZicRoutingFilter, APassBesideTheCallerKeepsWhatThePassInPlaceKeepsAndFindsItsConflicts)
{
    using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
    const std::unordered_set<std::string> seeded{"a", "b"};
    const auto make_set = [] {
        RCF_INTERFACE_WRAPPER rcf;
        // "b" claims the wire that "a" claims first; "c" is not kept.
        for (const char* name : {"a", "b", "c"}) {
            RCF_INTERFACE_SIGNAL_CONSTRAINT net(name);
            net.add_destination(CHOICE::destination("sink", "DATAA", 0),
                                net.add_step({CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 1, 0, 0)}, -1));
            rcf.add_signal_constraint(std::move(net));
        }
        return rcf;
    };
    RCF_INTERFACE_WRAPPER in_place = make_set();
    FITCC_ZIC_RCF_FILTER filter(&seeded);
    const FITCC_ZIC_FILTER_PASS::CONFLICTS found_in_place =
        FITCC_ZIC_FILTER_PASS::run(in_place, filter, RCF_INTERFACE_WRAPPER::get_id_bound());

    RCF_INTERFACE_WRAPPER beside = make_set();
    bool is_chosen = false;
    FITCC_ZIC_FILTER_PASS pass(beside, std::make_unique<FITCC_ZIC_RCF_FILTER>(&seeded),
                               [&is_chosen](FITCC_ZIC_RCF_FILTER&) { is_chosen = true; });
    const FITCC_ZIC_FILTER_PASS::CONFLICTS found_beside = pass.take();
    EXPECT_TRUE(is_chosen);
    EXPECT_TRUE(beside == in_place);
    EXPECT_EQ(beside.get_num_constraints(), 2U);
    ASSERT_EQ(found_beside.size(), 1U);
    ASSERT_EQ(found_in_place.size(), 1U);
    EXPECT_EQ(std::tuple(found_beside[0].net, found_beside[0].step, found_beside[0].owner),
              std::tuple(found_in_place[0].net, found_in_place[0].step, found_in_place[0].owner));
    std::vector<std::string> told;
    struct MESSENGER : RCF_CONFLICT_MESSENGER {
        std::vector<std::string>* told;
        void report_conflict(const std::string& net1, const std::string& net2, const std::string& resource) override
        {
            told->push_back(fmt::format("{} {} {}", net1, net2, resource));
        }
    } messenger;
    messenger.told = &told;
    EXPECT_EQ(beside.report_conflicts(found_beside, &messenger), 1);
    EXPECT_THAT(told, ElementsAre("a b ROW_WIRE_X1_Y1_S0_I0"));
}

TEST(ZicRoutingFilter, KeepsAnAtomUnderItsOwnNameAndEachNameOfItsOutputs)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* plain = fit.add_lut("core|plain");
    CDB_ATOM_NODE* renamed = fit.add_lut("core|renamed");
    CDB_ATOM_OTERM* output = renamed->get_preferred_oterm();
    output->set_instance_name(fit.compile.name("core|renamed~out"));
    fit.start();

    FITCC_ZIC_RCF_FILTER filter;
    filter.add_node_names(plain, false);
    filter.add_node_names(renamed, false);
    EXPECT_EQ(filter.get_name_id("core|plain"), plain->get_instance_name_id());
    EXPECT_EQ(filter.get_name_id("core|renamed"), renamed->get_instance_name_id());
    EXPECT_EQ(filter.get_name_id("core|renamed~out"), output->get_instance_name_id());
    EXPECT_NE(output->get_instance_name_id(), renamed->get_instance_name_id());

    // A name that keep_net found and that goes before accept_src asks is no longer found.
    RCF_FILTER_NAME found("core|renamed");
    ASSERT_TRUE(filter.keep_net(found));
    filter.add_node_names(renamed, true);
    EXPECT_FALSE(filter.accept_src(found));
    for (const char* removed : {"core|renamed", "core|renamed~out"}) {
        RCF_FILTER_NAME name(removed);
        EXPECT_FALSE(filter.keep_net(name)) << removed;
    }
    RCF_FILTER_NAME plain_name("core|plain");
    EXPECT_TRUE(filter.keep_net(plain_name));
}

// Names added ahead enter the table in the order given: each under its own id, and one taken out after it was added
// is gone.
TEST(ZicRoutingFilter, NamesAddedAheadEnterTheTableInTheOrderGiven)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* first = fit.add_lut("core|first");
    CDB_ATOM_NODE* second = fit.add_lut("core|second");
    CDB_ATOM_OTERM* output = second->get_preferred_oterm();
    output->set_instance_name(fit.compile.name("core|second~out"));
    CDB_ATOM_NODE* gone = fit.add_lut("core|gone");
    fit.start();

    FITCC_ZIC_RCF_FILTER filter;
    filter.begin_adding_names_ahead();
    for (CDB_ATOM_NODE* atom : {first, second, gone})
        filter.add_node_names(atom, false);
    filter.add_node_names(gone, true);
    filter.end_adding_names_ahead();
    EXPECT_EQ(filter.get_name_id("core|first"), first->get_instance_name_id());
    EXPECT_EQ(filter.get_name_id("core|second"), second->get_instance_name_id());
    EXPECT_EQ(filter.get_name_id("core|second~out"), output->get_instance_name_id());
    RCF_FILTER_NAME removed("core|gone");
    EXPECT_FALSE(filter.keep_net(removed));
}

TEST(ZicRoutingFilter, AnEmptyFilterBuildsNoConnectionsAndLetsEveryDestinationPass)
{
    TEST_FITTER fit;
    fit.start();
    FITCC_ZIC_RCF_FILTER filter;
    EXPECT_TRUE(filter.build_connections(fit.compile.netlist()));
    EXPECT_EQ(filter.get_connections(), nullptr);
    RCF_FILTER_NAME destination("d");
    EXPECT_TRUE(filter.accept_dst(destination, nullptr));
}

TEST(ZicRoutingFilter, ConnectionsBetweenKeptAtomsStayAndARemovedOneStaysAsAWildcard)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* source = fit.add_lut("src");
    CDB_ATOM_NODE* kept = fit.add_lut("kept");
    CDB_ATOM_NODE* moved = fit.add_lut("moved");
    CDB_ATOM_ITERM* into_kept = TEST_FITTER::connect(source, kept, DB_DATA_A);
    TEST_FITTER::connect(source, moved, DB_DATA_A);
    TEST_FITTER::connect(kept, moved, DB_DATA_B);
    fit.start();

    FITCC_ZIC_RCF_FILTER filter;
    filter.add_node_names(source, false);
    filter.add_node_names(kept, false);
    filter.build_connections(fit.compile.netlist());
    RCF_FILTER_NAME net("src");
    ASSERT_TRUE(filter.accept_src(net));
    RCF_FILTER_NAME to_kept("kept");
    RCF_FILTER_NAME to_moved("moved");
    RCF_FILTER_CONNECTION_STATE state = RCF_CONNECTION_WILDCARD;
    EXPECT_TRUE(filter.accept_dst(to_kept, &state));
    EXPECT_EQ(state, RCF_CONNECTION_ORDINARY);
    EXPECT_FALSE(filter.accept_dst(to_moved, nullptr));

    filter.remove_connection(into_kept, true);
    EXPECT_TRUE(filter.accept_dst(to_kept, &state));
    EXPECT_EQ(state, RCF_CONNECTION_WILDCARD);
    filter.remove_connection(into_kept, false);
    EXPECT_FALSE(filter.accept_dst(to_kept, nullptr));
}

// The connections are added to the filter's table an atom late: those of the netlist's last kept atom stay as well as
// those of its first, each reached from its own source only.
TEST(ZicRoutingFilter, TheConnectionsOfTheFirstAndTheLastKeptAtomStay)
{
    TEST_FITTER fit;
    std::vector<CDB_ATOM_NODE*> atoms; // in the netlist's order
    for (const char* name : {"first", "middle", "last"})
        atoms.push_back(fit.add_lut(name));
    TEST_FITTER::connect(atoms[0], atoms[1], DB_DATA_A);
    TEST_FITTER::connect(atoms[2], atoms[0], DB_DATA_A);
    fit.start();
    FITCC_ZIC_RCF_FILTER filter;
    for (CDB_ATOM_NODE* atom : atoms)
        filter.add_node_names(atom, false);
    filter.build_connections(fit.compile.netlist());
    const auto keeps = [&](std::string_view source_name, std::string_view destination_name) {
        RCF_FILTER_NAME source(source_name);
        RCF_FILTER_NAME destination(destination_name);
        return filter.accept_src(source) && filter.accept_dst(destination, nullptr);
    };
    EXPECT_TRUE(keeps("first", "middle"));
    EXPECT_TRUE(keeps("last", "first"));
    EXPECT_FALSE(keeps("middle", "first"));
    EXPECT_FALSE(keeps("last", "middle"));
}

// The outputs' fan-outs are walked a batch of outputs at a time: a chain of atoms far longer than a batch keeps each
// connection between two kept atoms, and only those.
TEST(ZicRoutingFilter, EveryConnectionBetweenKeptAtomsStaysAlongAChainLongerThanABatch)
{
    constexpr int k_atoms = 300;
    constexpr int k_moved_every = 7;
    TEST_FITTER fit;
    std::vector<CDB_ATOM_NODE*> atoms;
    for (int atom = 0; atom < k_atoms; ++atom)
        atoms.push_back(fit.add_lut(fmt::format("c{}", atom)));
    for (int atom = 0; atom + 1 < k_atoms; ++atom)
        TEST_FITTER::connect(atoms[atom], atoms[atom + 1], DB_DATA_A);
    fit.start();
    FITCC_ZIC_RCF_FILTER filter;
    const auto is_kept = [](int atom) { return atom % k_moved_every != 0; };
    for (int atom = 0; atom < k_atoms; ++atom)
        if (is_kept(atom))
            filter.add_node_names(atoms[atom], false);
    filter.build_connections(fit.compile.netlist());
    for (int atom = 1; atom + 1 < k_atoms; ++atom) {
        if (!is_kept(atom))
            continue;
        const std::string source_name = fmt::format("c{}", atom);
        const std::string destination_name = fmt::format("c{}", atom + 1);
        RCF_FILTER_NAME source(source_name);
        RCF_FILTER_NAME destination(destination_name);
        ASSERT_TRUE(filter.accept_src(source)) << atom;
        EXPECT_EQ(filter.accept_dst(destination, nullptr), is_kept(atom + 1)) << atom;
    }
}

// A pass tells the filter of each net a few nets before it asks about it, and the filter answers from what it found
// then: the pass keeps what asking about each net on its own keeps, for nets of kept and of moved atoms, a net that
// the filter does not know, one-hop destinations that the pass drops without asking, and a net renamed since.
TEST(ZicRoutingFilter, APassThatTellsTheNetsAheadKeepsWhatAskingAboutEachNetKeeps)
{
    using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
    using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
    using SHAPE = std::map<std::string, std::vector<std::string>>; // each net's destinations
    constexpr int k_atoms = 24;
    constexpr int k_moved_every = 5; // of the atoms
    constexpr int k_far = 3;         // the second load of each atom, so many atoms on
    constexpr int k_renamed = 7;     // the atom whose output had another name in the earlier compile
    TEST_FITTER fit;
    std::vector<CDB_ATOM_NODE*> atoms;
    for (int atom = 0; atom < k_atoms; ++atom)
        atoms.push_back(fit.add_lut(fmt::format("a{}", atom)));
    for (int atom = 0; atom + 1 < k_atoms; ++atom) {
        TEST_FITTER::connect(atoms[atom], atoms[atom + 1], DB_DATA_A);
        if (atom + k_far < k_atoms)
            TEST_FITTER::connect(atoms[atom], atoms[atom + k_far], DB_DATA_B);
    }
    fit.start();
    const auto fill = [&](FITCC_ZIC_RCF_FILTER& filter) {
        for (int atom = 0; atom < k_atoms; ++atom)
            if (atom % k_moved_every != 0)
                filter.add_node_names(atoms[atom], false);
        filter.build_connections(fit.compile.netlist());
        filter.add_translation("old", fmt::format("a{}", k_renamed));
        filter.set_keep_one_hops(false);
    };
    // Each net reaches the atom after its source in one hop, and its loads past a wire each.
    RCF_INTERFACE_WRAPPER rcf;
    const auto add_net = [&](const std::string& name, int source) {
        RCF_INTERFACE_SIGNAL_CONSTRAINT net(name);
        const int trunk = net.add_step({CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, source, 0, 0)}, -1);
        net.add_destination(CHOICE::destination(fmt::format("a{}", source + 1), "DATAC", 0), trunk);
        for (const int load : {source + 1, source + k_far}) {
            const int hop = net.add_step({CHOICE::element(DEV_ELEMENT_BLOCK_INPUT_LINE, 2, source, 0, load)}, trunk);
            net.add_destination(CHOICE::destination(fmt::format("a{}", load), "DATAA", 0), hop);
        }
        rcf.add_signal_constraint(std::move(net));
    };
    for (int source = 0; source + k_far < k_atoms; ++source) {
        add_net(fmt::format("a{}", source), source);
        if (source == k_atoms / 2)
            add_net("unknown", source);
        if (source == k_renamed)
            add_net("old", source);
    }

    FITCC_ZIC_RCF_FILTER asked;
    fill(asked);
    SHAPE expected;
    for (const RCF_INTERFACE_SIGNAL_CONSTRAINT* net : std::as_const(rcf).get_signal_constraints()) {
        RCF_FILTER_NAME name(net->get_name());
        if (!asked.keep_net(name) || !asked.accept_src(name))
            continue;
        std::vector<std::string> destinations;
        for (const STEP& step : net->steps()) {
            RCF_FILTER_NAME destination(step.is_destination() ? step.choices().front().get_dest_instance_name() : "");
            if (step.is_destination() && net->get_path_to(step.get_id()).size() > 2 &&
                asked.accept_dst(destination, nullptr))
                destinations.emplace_back(destination.get());
        }
        if (!destinations.empty())
            expected.emplace(name.get(), destinations);
    }
    ASSERT_TRUE(expected.contains(fmt::format("a{}", k_renamed))); // under the name that it was renamed to
    ASSERT_FALSE(expected.contains("unknown"));
    ASSERT_FALSE(expected.contains("a5")); // of a moved atom

    FITCC_ZIC_RCF_FILTER told;
    fill(told);
    ASSERT_TRUE(rcf.apply_filter(nullptr, &told));
    SHAPE passed;
    for (const RCF_INTERFACE_SIGNAL_CONSTRAINT* net : std::as_const(rcf).get_signal_constraints())
        for (const STEP& step : net->steps())
            if (step.is_destination())
                passed[std::string(net->get_name())].emplace_back(step.choices().front().get_dest_instance_name());
    EXPECT_EQ(passed, expected);
}

TEST(ZicRoutingConflicts, AreCountedByPairOfPartitionsAndPostedOnce)
{
    ZIC_FIXTURE zic("[partition left]\nPARTITION_INSTANCE left\n[partition right]\nPARTITION_INSTANCE right\n");
    for (const char* name : {"core|a", "core|b", "left|a", "left|b", "right|a"})
        zic.fit.add_lut(name);
    zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING);
    const int core = zic.core();
    const int left = zic.partitions->get_partition_id("left");
    const int right = zic.partitions->get_partition_id("right");
    ASSERT_LT(core, left);
    ASSERT_LT(left, right);

    FITCC_ZIC_RCF_CONFLICT_MESSENGER messenger(zic.partitions);
    for (int i = 0; i < 3; ++i)
        messenger.report_conflict("left|a", "core|a", "wire");
    messenger.report_conflict("core|b", "right|a", "wire");
    // Within one ordinary partition: a conflict of the top partition with that one.
    messenger.report_conflict("left|a", "left|b", "wire");
    const int n = zic.partitions->get_num_partitions();
    EXPECT_EQ(messenger.get_num_conflicts(), 5);
    EXPECT_THAT(messenger.get_partition_pair_counts(),
                ElementsAre(std::pair{left, 1}, std::pair{n * core + left, 3}, std::pair{n * core + right, 1}));

    messenger.post_messages();
    ASSERT_EQ(zic.fit.messages.count(171100), 1);
    const MSG_POST* warning = zic.fit.messages.find_all(171100).front();
    EXPECT_EQ(warning->get_text(), "Found 5 conflicting nets in partitions preserving placement and routing");
    ASSERT_EQ(warning->get_sub_messages().size(), 3U);
    EXPECT_EQ(warning->get_sub_messages()[1]->get_text(),
              "Routing in partition \"core\" conflicts with routing in partition \"left\"");
}

TEST(ZicRoutingConflicts, WithoutConflictsNothingIsPosted)
{
    ZIC_FIXTURE zic;
    zic.fit.add_lut("core|a");
    zic.start(BPM_PARTITION_SOURCE_POST_FIT, BPM_PRESERVE_ROUTING);
    FITCC_ZIC_RCF_CONFLICT_MESSENGER messenger(zic.partitions);
    messenger.post_messages();
    EXPECT_TRUE(zic.fit.messages.numbers().empty());
}

} // namespace
