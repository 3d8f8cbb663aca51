/*
 * Exercises the reuse of placement from one compile to the next. The fixture tests act out two
 * compiles: the first FITCC_PREFIT_DIFF leaves its pair of files, finish_previous_compile()
 * renames the pair and saves a placed fit, and a second diff is then built on the unplaced design.
 * Its reuse map is keyed by atom id, while the tests compare the compiles by atom name. Other
 * tests hand small netlists or names straight to the structural diff, the cluster growth and the
 * name helpers. The last group puts LUT-RAM cells into the previous fit and records what the
 * conversion asks of the plug-in.
 */
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"

#include "fitter/fitcc/lut_ram/fitcc_lut_ram_utility.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_ram_enable_conversion_util.h"
#include "platform/toolbox/cut_ram_util.h"
#include "support/base/test_support.h"
#include "support/fitter/test_fitter.h"
#include "support/netlist/test_netlist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

// A design of four cones, each a register without fan-out fed by a LUT of two source registers: q<i> = lut(a, b).
// The registers q<i> are the design's only FIBs. The variant rewires cone `rewired` to take c in place of b.
class PREFIT_DIFF_TEST : public ::testing::Test {
protected:
    static constexpr int k_num_cones = 4;

    // The default of -1 equals no cone index and so builds the plain design. The LUT of a rewired
    // cone has the inputs a, b, a instead of a, b, so its fan-in differs while the atom names stay
    // the same.
    void build(int rewired = -1)
    {
        TEST_NETLIST design(fit.compile.cap());
        CDB_ATOM_OTERM* a = design.out(design.ff("a"));
        CDB_ATOM_OTERM* b = design.out(design.ff("b"));
        for (int i = 0; i < k_num_cones; ++i) {
            const std::string cone = "cone" + std::to_string(i);
            CDB_ATOM_NODE* lut = design.lut(cone + "|sum", i == rewired ? std::vector{a, b, a} : std::vector{a, b});
            design.ff(cone + "|q", design.out(lut));
        }
    }

    // Gives every atom a site of its kind, as a fit would.
    void place_all()
    {
        // Scans the grid column by column for a block of the atom's default element and stops at
        // the first free one. An atom that already has a location is passed over, and one that
        // finds no free block stays unplaced.
        for (CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes()) {
            const DEV_ELEMENT_ENUM element = atom->get_default_dev_element();
            for (int x = 0; x < fit.device.place().get_nx() && !atom->is_placed(); ++x) {
                for (int y = 0; y < fit.device.place().get_ny() && !atom->is_placed(); ++y) {
                    const auto blocks = fit.device.place().get_blocks_at_coordinate(element, x, y);
                    // A reference into the map, so the increment below is remembered: the next
                    // atom of this kind at the same coordinate gets the next block, and no two
                    // atoms share one.
                    int& used = m_used[{element, x, y}];
                    if (used < static_cast<int>(blocks.size()))
                        atom->set_location(element, blocks[used++]);
                }
            }
        }
    }

    // What the database handling does between two compiles: the pre-fit pair becomes the previous one, and the fit
    // is kept for comparison.
    void finish_previous_compile()
    {
        // Needs the pair that an earlier FITCC_PREFIT_DIFF wrote, as the rename throws when a file
        // is absent. The atoms are placed before the save because the saved fit is where the next
        // compile gets its locations from.
        for (const auto& [from, to] : {std::pair{"tprefit", "oprefit"}, std::pair{"tpnames", "opnames"}})
            std::filesystem::rename(file(from), file(to));
        place_all();
        ASSERT_TRUE(fit.compile.facade()->save_cap_instance(CMP_STAGE_PREVIOUS_FIT));
    }

    // The same design again, without placement.
    void start_next_compile()
    {
        // Tests that need the old locations read them before this call, since the atoms are the
        // same objects and lose them here.
        for (CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
            atom->clear_location();
        // Goes together with clearing the locations: the old counts would make the freed sites
        // look taken.
        m_used.clear();
        fit.start();
    }

    static std::string file(const char* extension)
    {
        return gen_generate_pdb_filename(TEST_COMPILE::REVISION, extension);
    }

    // Keyed by name rather than id, so that the result can be compared with a netlist that was
    // built again.
    std::map<std::string, std::uint32_t> placed_locations() const
    {
        std::map<std::string, std::uint32_t> gids;
        for (const CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
            gids[atom->get_string_hpath()] = atom->get_location_index();
        return gids;
    }

    // An atom can have an entry in the reuse map and still no location. Such entries hold
    // k_no_location and are left out here, just like atoms without an entry.
    std::map<std::string, std::uint32_t> reused_locations(const FITCC_PREFIT_DIFF& diff) const
    {
        std::map<std::string, std::uint32_t> gids;
        for (const CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes()) {
            const auto found = diff.get_reused_constraints().find(static_cast<std::uint32_t>(atom->get_id()));
            if (found != diff.get_reused_constraints().end() && found->second != FITCC_PREFIT_DIFF::k_no_location)
                gids[atom->get_string_hpath()] = found->second;
        }
        return gids;
    }

    TEST_FITTER fit;

private:
    // Number of blocks handed out so far, by element type and coordinate.
    std::map<std::tuple<DEV_ELEMENT_ENUM, int, int>, int> m_used;
};

TEST_F(PREFIT_DIFF_TEST, FirstCompileWritesItsPrefitPairAndReusesNothing)
{
    build();
    fit.start();
    // The constructor does the whole job: it looks for a previous pair, finds none, and still
    // writes this compile's own pair.
    const FITCC_PREFIT_DIFF diff(fit.env());
    EXPECT_FALSE(diff.is_valid());
    EXPECT_TRUE(diff.get_reused_constraints().empty());
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(file("tprefit")));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(file("tpnames")));
}

// As on a full disk: an error, not a programming fault, and no pair is left for the next compile.
TEST_F(PREFIT_DIFF_TEST, APairThatCannotBeWrittenIsAnError)
{
    build();
    fit.start();
    for (const char* extension : {"tprefit", "tpnames"}) {
        // A directory under the file's name makes opening it for writing fail. The file itself has
        // to go first, because an earlier diff may have written it.
        std::filesystem::remove(file(extension));
        std::filesystem::create_directories(file(extension));
        CAPTURED_MESSAGES messages;
        const FITCC_PREFIT_DIFF diff(fit.env());
        EXPECT_THAT(messages.text(), testing::HasSubstr(file(extension))) << extension;
        // Frees the name again, so that the next pass sees only its own file blocked.
        std::filesystem::remove(file(extension));
    }
}

TEST_F(PREFIT_DIFF_TEST, UnchangedSecondCompileReusesEveryLocation)
{
    build();
    fit.start();
    {
        // Built only for the files it writes, which finish_previous_compile() renames.
        const FITCC_PREFIT_DIFF first(fit.env());
    }
    finish_previous_compile();
    // Taken now, because start_next_compile() clears the locations that the reuse is compared
    // with.
    const auto previous = placed_locations();

    start_next_compile();
    const FITCC_PREFIT_DIFF diff(fit.env());
    ASSERT_TRUE(diff.is_valid());
    EXPECT_EQ(reused_locations(diff), previous);
    // This compile leaves its own pair for the next.
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(file("tprefit")));
}

TEST_F(PREFIT_DIFF_TEST, RewiredConeLosesOnlyItsOwnLocations)
{
    // One cone in four changed is over the default threshold of a fifth; a third of them is allowed here.
    const SCOPED_SWITCH threshold("iwap_prefit_diff_threshold", "0.3");
    build();
    fit.start();
    {
        const FITCC_PREFIT_DIFF first(fit.env());
    }
    finish_previous_compile();
    auto expected = placed_locations();

    // The next synthesis rewires cone 1.
    fit.stop();
    // The atoms are built anew, so only their names tie them to the previous fit.
    fit.compile.netlist()->clear();
    build(1);
    start_next_compile();
    const FITCC_PREFIT_DIFF diff(fit.env());
    ASSERT_TRUE(diff.is_valid());
    // Both the LUT and the register it feeds lose their place, although the register's own input
    // connection is as before.
    expected.erase("cone1|sum");
    expected.erase("cone1|q");
    const auto reused = reused_locations(diff);
    // Asks only that each other atom still has a location, not that it is the old one.
    for (const auto& [name, gid] : expected)
        EXPECT_EQ(reused.count(name), 1u) << name;
    EXPECT_EQ(reused.count("cone1|sum"), 0u);
    EXPECT_EQ(reused.count("cone1|q"), 0u);
}

TEST_F(PREFIT_DIFF_TEST, OneFibInFourChangedRefusesAll)
{
    build();
    fit.start();
    {
        const FITCC_PREFIT_DIFF first(fit.env());
    }
    finish_previous_compile();

    fit.stop();
    fit.compile.netlist()->clear();
    build(2);
    start_next_compile();
    // One changed FIB in four is 0.25, over the default limit of a fifth. The whole diff is then
    // invalid, not just cone 2.
    const FITCC_PREFIT_DIFF diff(fit.env());
    EXPECT_FALSE(diff.is_valid());
}

TEST_F(PREFIT_DIFF_TEST, AnotherPartIsRefusedWithAMessage)
{
    build();
    fit.start();
    {
        const FITCC_PREFIT_DIFF first(fit.env());
    }
    const DEV_PART_ENUM part = fit.compile.chip()->get_part_enum();
    // The other part has to be set while finish_previous_compile() saves the fit, and the real one
    // restored before the next compile. Only the saved fit then carries the foreign part.
    fit.compile.chip()->set_part_enum(DEV_PART_GENERIC);
    finish_previous_compile();
    fit.compile.chip()->set_part_enum(part);

    start_next_compile();
    const FITCC_PREFIT_DIFF diff(fit.env());
    EXPECT_FALSE(diff.is_valid());
    EXPECT_TRUE(fit.messages.has(171170));
}

TEST_F(PREFIT_DIFF_TEST, NamesOfAnyLengthAreReadBack)
{
    // Longer than any line buffer: the names after it must not shift.
    const std::string long_name = "deep|" + std::string(20000, 'x');
    // The ids are kept to show that each name read back belongs to the right atom: a name list
    // that had slipped by one would still contain both names.
    int lut_id = 0;
    int pad_id = 0;
    {
        TEST_NETLIST design(fit.compile.cap());
        CDB_ATOM_NODE* lut = design.lut(long_name, {design.input_pin("a").signal});
        lut_id = lut->get_id();
        pad_id = design.output_pin("after", design.out(lut)).pad->get_id();
    }
    fit.start();
    {
        const FITCC_PREFIT_DIFF first(fit.env());
    }
    // Renamed by hand, as this test only loads the netlist and its names and needs no placed fit.
    std::filesystem::rename(file("tprefit"), file("oprefit"));
    std::filesystem::rename(file("tpnames"), file("opnames"));

    const FITCC_PREFIT_DIFF diff(fit.env());
    FITCC_PREFIT_DIFF::NAME_TO_NODE names;
    const auto netlist = diff.load_netlist_from_disk(file("oprefit"), &names, nullptr, nullptr);
    ASSERT_TRUE(netlist);
    ASSERT_TRUE(names.contains(long_name));
    ASSERT_TRUE(names.contains("after"));
    EXPECT_EQ(names.at(long_name)->get_id(), lut_id);
    EXPECT_EQ(names.at("after")->get_id(), pad_id);
}

TEST_F(PREFIT_DIFF_TEST, AClusterOfFiveCellsFreesTheLabOfLargestSlackInItsBox)
{
    build();
    fit.start();
    {
        const FITCC_PREFIT_DIFF first(fit.env());
    }
    finish_previous_compile();

    // The next synthesis adds a chain of five LUTs that reads the register a.
    {
        const TEST_NETLIST design(fit.compile.cap());
        // The chain starts at a register that has a previous location, so the new cells have a
        // placed neighbour from which a box can be derived.
        CDB_ATOM_OTERM* signal = design.out(design.find("a"));
        for (int i = 0; i < 5; ++i)
            signal = design.out(design.lut("added|l" + std::to_string(i), {signal}));
    }
    start_next_compile();
    FITCC_PREFIT_DIFF diff(fit.env());
    ASSERT_TRUE(diff.is_valid());
    ASSERT_EQ(diff.get_design_change_clusters().size(), 1u);
    const FITCC_DESIGN_CHANGE_CLUSTER& cluster = diff.get_design_change_clusters()[0];
    EXPECT_EQ(cluster.m_nodes.size(), 5u);
    // The five LUTs together need a single LAB. The next check rules out an empty box, whose lower
    // bound would lie above its upper one.
    EXPECT_EQ(cluster.m_num_labs_needed, 1);
    ASSERT_LE(cluster.m_x_from, cluster.m_x_to);

    const CDB_ATOM_NODE* a = TEST_NETLIST(fit.compile.cap()).find("a");
    // The old location of a, whose LAB is the one to be given up. The lookup throws if a has no
    // entry.
    const std::uint32_t a_gid = diff.get_reused_constraints().at(static_cast<std::uint32_t>(a->get_id()));
    int x = 0;
    int y = 0;
    diff.get_gid_location(a_gid, &x, &y, nullptr);
    // The only location listed is that of a, with the value 1.5, so it is the one to be freed. The
    // stream is a temporary and closes at the end of the statement, which puts the text on disk
    // before the next call reads it.
    std::ofstream(file("optim")) << "60 60\n" << x << " " << y << " 1.5\n";
    diff.increase_invalidation_for_design_change();
    // Invalidation keeps the entry and replaces its location by k_no_location, so the lookup with
    // at() still succeeds.
    EXPECT_EQ(diff.get_reused_constraints().at(static_cast<std::uint32_t>(a->get_id())),
              FITCC_PREFIT_DIFF::k_no_location);
}

TEST_F(PREFIT_DIFF_TEST, SwappedLutInputsAreRotatedBack)
{
    build();
    fit.start();
    {
        const FITCC_PREFIT_DIFF first(fit.env());
    }
    finish_previous_compile();
    // Both sites are noted before the next compile clears them.
    const std::uint32_t old_a = TEST_NETLIST(fit.compile.cap()).find("a")->get_location_index();
    const std::uint32_t old_b = TEST_NETLIST(fit.compile.cap()).find("b")->get_location_index();

    start_next_compile();
    FITCC_PREFIT_DIFF diff(fit.env());
    ASSERT_TRUE(diff.is_valid());
    // The placer put the two sources in each other's sites, so every LUT sees them on the other port.
    const TEST_NETLIST design(fit.compile.cap());
    CDB_ATOM_NODE* a = design.find("a");
    CDB_ATOM_NODE* b = design.find("b");
    // Register a now stands where b was and b where a was. A LUT placed as before would thus
    // receive each signal from the other one's old site.
    TEST_NETLIST::place(a, old_b);
    TEST_NETLIST::place(b, old_a);

    FITCC_PREFIT_DIFF::NODE_SET rotated;
    diff.fix_up_connectivity(&rotated);
    EXPECT_EQ(rotated.size(), static_cast<std::size_t>(k_num_cones));
    // DATAA used to read a from a's old site. That site now holds b, so after the rotation DATAA
    // reads b and DATAB reads a, and each port is again fed from the same site.
    const CDB_ATOM_NODE* lut = design.find("cone0|sum");
    EXPECT_EQ(lut->get_source_node(DB_DATA_A), b);
    EXPECT_EQ(lut->get_source_node(DB_DATA_B), a);

    // Switched off, nothing turns.
    rotated.clear();
    const SCOPED_SWITCH disabled("iwap_disable_lut_rotation");
    diff.fix_up_connectivity(&rotated);
    EXPECT_TRUE(rotated.empty());
}

TEST_F(PREFIT_DIFF_TEST, DelayChainsLeftAtZeroTakeThePreviousSetting)
{
    build();
    CDB_ATOM_NODE* pad = TEST_NETLIST(fit.compile.cap()).input_pin("pin").pad;
    CGA_INTERFACE* parameters = cga_current_interface();
    // Set before the previous fit is saved, so that the saved fit holds 5 and 7.
    parameters->set_uint_data(pad, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, 5);
    parameters->set_uint_data(pad, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, 7);
    fit.start();
    {
        const FITCC_PREFIT_DIFF first(fit.env());
    }
    finish_previous_compile();

    // This compile chose the second chain itself and left the first at 0.
    parameters->set_uint_data(pad, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, 0);
    parameters->set_uint_data(pad, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, 3);
    start_next_compile();
    const FITCC_PREFIT_DIFF diff(fit.env());
    ASSERT_TRUE(diff.is_valid());
    // Settings are carried over for atoms that reuse their location, so the pad must be among them
    // for the test to mean anything.
    ASSERT_TRUE(diff.get_reused_constraints().contains(static_cast<std::uint32_t>(pad->get_id())));
    diff.apply_delay_chain_assignments();
    EXPECT_EQ(pad->get(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0), 5u);
    EXPECT_EQ(pad->get(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1), 3u);
}

} // namespace

namespace {

// Two netlists of one cone each, a register q fed by a LUT that reads the register a: the old one in a netlist of its
// own, the new one in the design's.
struct TWO_CONES {
    struct CONE {
        CDB_ATOM_NODE* a;
        CDB_ATOM_NODE* sum;
        CDB_ATOM_NODE* q;
    };

    // The old LUT reads a on DATAA; the new one on `new_port`.
    explicit TWO_CONES(DB_INPUT_PORT_TYPE new_port = DB_DATA_A)
    {
        // The old cone is built in the design's netlist like the new one and then moved out.
        // take_node() hands over ownership and the atoms themselves stay put, so the pointers in
        // old_cone remain usable.
        old_cone = build("old", DB_DATA_A);
        for (CDB_ATOM_NODE* atom : {old_cone.a, old_cone.sum, old_cone.q})
            old_netlist.add_node(design.netlist()->take_node(atom));
        new_cone = build("new", new_port);
        // The atoms are called "old|q" and "new|q", but the comparison goes by these maps, in
        // which both are plain "q" and therefore correspond.
        for (const auto& [cone, names] : {std::pair{&old_cone, &old_names}, std::pair{&new_cone, &new_names}}) {
            (*names)[cone->a] = "a";
            (*names)[cone->sum] = "sum";
            (*names)[cone->q] = "q";
        }
        for (const CDB_ATOM_NODE* atom : {new_cone.a, new_cone.sum, new_cone.q})
            name_to_new_node[new_names.at(atom)] = const_cast<CDB_ATOM_NODE*>(atom);
    }

    // The LUT is added without inputs and connected by hand, because the port that it reads a on
    // is what the tests vary.
    CONE build(const std::string& prefix, DB_INPUT_PORT_TYPE port) const
    {
        CONE cone{};
        cone.a = design.ff(prefix + "|a");
        cone.sum = design.add(CDB_ATOM_LCELL_COMB_ENUM, prefix + "|sum");
        design.connect(design.out(cone.a), cone.sum, port);
        cone.q = design.ff(prefix + "|q", design.out(cone.sum));
        return cone;
    }

    // The FIBs are collected at the time of the call, so a test may first change the netlists or
    // the name maps and have the change take part in the comparison.
    bool diff(FITCC_PREFIT_DIFF* prefit)
    {
        prefit->collect_fib_nodes(&old_netlist, &old_names, &old_fibs);
        prefit->collect_fib_nodes(design.netlist(), nullptr, &new_fibs);
        return prefit->fitcc_prefit_structural_diff(&old_netlist, design.netlist(), old_fibs, old_names, new_names,
                                                    name_to_new_node, new_fibs);
    }

    TEST_NETLIST design;
    CDB_ATOM_NETLIST old_netlist;
    CONE old_cone{};
    CONE new_cone{};
    FITCC_PREFIT_DIFF::NODE_TO_NAME old_names;
    FITCC_PREFIT_DIFF::NODE_TO_NAME new_names;
    FITCC_PREFIT_DIFF::NAME_TO_NODE name_to_new_node;
    FITCC_PREFIT_DIFF::NODE_SET old_fibs;
    FITCC_PREFIT_DIFF::NODE_SET new_fibs;
};

TEST(PrefitStructuralDiff, TheSameConeIsIdentical)
{
    TWO_CONES cones;
    // Built without an environment, since the structural diff gets its netlists, names and FIBs as
    // arguments.
    FITCC_PREFIT_DIFF prefit(nullptr);
    EXPECT_TRUE(cones.diff(&prefit));
}

TEST(PrefitStructuralDiff, AnInputMovedToAnotherPortIsADifferenceThoughItsSourceMatches)
{
    // The old LUT reads a on DATAA and the new one on DATAB. Names and sources agree, so only the
    // port can reveal the difference.
    TWO_CONES cones(DB_DATA_B);
    FITCC_PREFIT_DIFF prefit(nullptr);
    EXPECT_FALSE(cones.diff(&prefit));
}

TEST(PrefitStructuralDiff, ANameThatTwoCurrentAtomsShareMatchesNothing)
{
    TWO_CONES cones;
    // A null node marks a name that is not unique. The entry stays in the map, which tells this
    // case from a name that does not occur at all.
    cones.name_to_new_node["q"] = nullptr;
    FITCC_PREFIT_DIFF prefit(nullptr);
    CAPTURED_DEBUG debug;
    // One old FIB, and it is neither identical nor different: all FIBs count as changed.
    EXPECT_FALSE(cones.diff(&prefit));
    EXPECT_TRUE(debug.has("old_name: q had a hash conflict in the new netlist"));
}

TEST(PrefitStructuralDiff, AnEmptyCurrentNetlistReusesNothing)
{
    TWO_CONES cones;
    // Taking a node returns its owner, and reset() destroys the atom. The maps below must be
    // emptied too, as they still point to the destroyed atoms.
    for (CDB_ATOM_NODE* atom : {cones.new_cone.a, cones.new_cone.sum, cones.new_cone.q})
        cones.design.netlist()->take_node(atom).reset();
    cones.name_to_new_node.clear();
    cones.new_names.clear();
    FITCC_PREFIT_DIFF prefit(nullptr);
    EXPECT_FALSE(cones.diff(&prefit));
}

TEST(PrefitDiffClusters, AChainOfAnyLengthGrowsOneClusterWithoutRecursion)
{
    // Deep enough that a walk with one call per cell would overflow the stack.
    constexpr int k_chain_length = 100000;
    TEST_NETLIST design;
    CDB_ATOM_OTERM* signal = design.out(design.ff("start"));
    for (int i = 0; i < k_chain_length; ++i) {
        CDB_ATOM_NODE* lut = design.add(CDB_ATOM_LCELL_COMB_ENUM, "l" + std::to_string(i));
        design.connect(signal, lut, DB_DATA_A);
        signal = design.out(lut);
    }
    const FITCC_PREFIT_DIFF prefit(nullptr);
    FITCC_DESIGN_CHANGE_CLUSTER cluster;
    FITCC_PREFIT_DIFF::NODE_SET visited;
    const CDB_ATOM_NODE* first = design.find("l0");
    // The start of the walk is put into both sets by hand, as it belongs to the cluster and must
    // not be visited a second time.
    visited.insert(first);
    cluster.m_nodes.insert(first);
    // From l0 the fan-outs lead along the chain to its last LUT, and the fan-ins lead back to the
    // start register. Together that is 100000 LUTs and one register, 100001 nodes.
    prefit.grow_cluster_through_fanouts(first, &cluster, &visited);
    prefit.grow_cluster_through_fanins(first, &cluster, &visited);
    // Every LUT, and the start register, which has no reusable location either.
    EXPECT_EQ(cluster.m_nodes.size(), static_cast<std::size_t>(k_chain_length + 1));
    EXPECT_TRUE(cluster.m_boundary_nodes.empty());
}

TEST(PrefitDiffNames, TheSuffixAfterTheLastTildeDecides)
{
    // Only the text after the last tilde is searched: "a~feeder~b" ends in "b" and fails. The
    // pattern may stand anywhere in that text, as in "feederx" and "xfeeder". The base is what
    // precedes the pattern, less the tilde if it comes directly before: "a~feeder" gives "a", but
    // "a~xfeeder" gives "a~x".
    const struct {
        const char* name;
        const char* pattern;
        bool found;
        const char* base;
    } cases[] = {
        {"abc", "feeder", false, ""},         {"a~feeder", "feeder", true, "a"},
        {"a~xfeeder", "feeder", true, "a~x"}, {"a~b~feederx", "feeder", true, "a~b"},
        {"a~feeder~b", "feeder", false, ""},
    };
    for (const auto& test : cases) {
        std::string base;
        EXPECT_EQ(FITCC_PREFIT_DIFF::split_name_at_suffix(test.name, test.pattern, &base), test.found) << test.name;
        // Without a match the base is not looked at.
        if (test.found) {
            EXPECT_EQ(base, test.base) << test.name;
        }
    }
    EXPECT_EQ(FITCC_PREFIT_DIFF::get_base_name("u0|x~DUPLICATE"), "u0|x");
    EXPECT_EQ(FITCC_PREFIT_DIFF::get_base_name("u0|x"), "u0|x");
}

} // namespace

namespace {

// Two sibling instances u0 and u1, each a LUT "x~I" between the register a and a register q of its own.
class PREFIT_VOTES_TEST : public PREFIT_DIFF_TEST {
protected:
    // Both LUTs read the same register and differ only in the instance name, which makes u1's LUT
    // a tempting but wrong partner for a node of u0.
    void build_siblings()
    {
        TEST_NETLIST design(fit.compile.cap());
        CDB_ATOM_OTERM* a = design.out(design.ff("a"));
        for (const char* instance : {"u0", "u1"})
            design.ff(std::string(instance) + "|q", design.out(design.lut(std::string(instance) + "|x~I", {a})));
    }
};

TEST_F(PREFIT_VOTES_TEST, ALateNodeIsNotMatchedWithANodeOfASiblingInstance)
{
    build_siblings();
    fit.start();
    {
        const FITCC_PREFIT_DIFF first(fit.env());
    }
    finish_previous_compile();
    start_next_compile();
    FITCC_PREFIT_DIFF diff(fit.env());
    ASSERT_TRUE(diff.is_valid());

    // A late LUT of u0 takes the place of u0's own, whose site stays taken; u1's LUT is free.
    const TEST_NETLIST design(fit.compile.cap());
    CDB_ATOM_NODE* own = design.find("u0|x~I");
    // Its name is not in the previous fit, so it cannot be found by name and has to be matched
    // through its surroundings.
    CDB_ATOM_NODE* late = design.lut("u0|w~I", {design.out(design.find("a"))});
    design.find("u0|q")->get_input_term_by_type(DB_DATA_IN)->insert_fanin(design.out(late));
    // Destroys the atom, but the reuse map still has the entry for its id, so the loop below
    // counts its site as used.
    fit.compile.netlist()->take_node(own).reset();
    std::set<std::uint32_t> used;
    // Leaves out the site of u1's LUT alone. It is then the one reusable site still free, and a
    // match that disregarded the instance would return it.
    for (const auto& [id, gid] : diff.get_reused_constraints()) {
        if (gid != FITCC_PREFIT_DIFF::k_no_location && static_cast<int>(id) != design.find("u1|x~I")->get_id())
            used.insert(gid);
    }
    EXPECT_EQ(diff.match_hard_to_match_node(late, fit.compile.netlist(), used), FITCC_PREFIT_DIFF::k_no_location);
}

} // namespace

namespace {

// Records what the LUT-RAM utility asks of the family's plug-in for each RAM, and builds nothing.
class RECORDING_CONVERTER : public FITCC_LUT_RAM_CONVERSION_UTIL {
public:
    struct REQUEST {
        int value;
        int param;
        int group_key;
        bool operator==(const REQUEST&) const = default;
    };

    bool build_lut_ram_for_ram_atom(CDB_ATOM_NODE* ram_atom, int* value, int param, int group_key) override
    {
        // Stores the number behind the pointer as it is at the time of the call. A second request
        // for the same RAM would replace the first.
        requests[ram_atom->get_string_hpath()] = {*value, param, group_key};
        // Reports success, so the caller goes on as if the LUT-RAM had been built.
        return true;
    }
    bool build_lut_ram_for_ram_group(FMAIN_LUT_RAM_UTILITY::RAM_GROUP&) override { return false; }
    CDB_ATOM_NODE* duplicate_register_for_lut_ram(CDB_ATOM_NODE*, CDB_ATOM_NODE*) override { return nullptr; }
    bool lut_ram_port_is_unregistered(DB_INPUT_PORT_TYPE) const override { return false; }

    std::map<std::string, REQUEST> requests;
};

struct COUNTING_ENABLE_CONVERSION : FMAIN_RAM_ENABLE_CONVERSION_UTIL {
    void run() override { ++num_runs; }
    int num_runs = 0;
};

// Four RAMs m0 to m3 beside the cones, m3 a ROM. The previous fit had made each a LUT-RAM, in the LABs L1, L2, L1 and
// L2 in this order; this compile has the RAMs again.
class PREFIT_LUTRAM_TEST : public PREFIT_DIFF_TEST {
protected:
    static constexpr int k_num_rams = 4;

    ~PREFIT_LUTRAM_TEST() override
    {
        // The environment holds a pointer to a member of this fixture. This body runs before the
        // members are destroyed, so the pointer is withdrawn in time.
        FMAIN_ENV::set_ram_enable_conversion_util(nullptr);
        FITCC_LUT_RAM_UTILITY::destroy_utility();
    }

    // Leaves a diff whose candidates are known but not yet converted. The first compile writes its
    // pair with the RAMs in the netlist, the saved fit has LUT-RAM cells in their place, and the
    // next compile has the RAMs back. That contrast is what makes each RAM a candidate.
    std::unique_ptr<FITCC_PREFIT_DIFF> reuse_lutram_locations()
    {
        build();
        {
            const TEST_NETLIST design(fit.compile.cap());
            for (int i = 0; i < k_num_rams; ++i)
                design.ram("m" + std::to_string(i), 4, 1);
            CUT_RAM_UTIL::set_ram_mode(design.find("m3"), CDB_RAM_PORT_A, rom_mode());
        }
        fit.start();
        {
            const FITCC_PREFIT_DIFF first(fit.env());
        }
        fit.stop();
        fit_rams_as_lutrams();

        start_next_compile();
        auto diff = std::make_unique<FITCC_PREFIT_DIFF>(fit.env());
        EXPECT_TRUE(diff->is_valid());
        EXPECT_EQ(diff->get_lutram_conversion_candidates().size(), static_cast<std::size_t>(k_num_rams));
        // The converter and the enable conversion are in place before the test calls
        // convert_lutram_candidates(), and they record what it does.
        FITCC_ENV::set_lut_ram_conversion_util(&converter);
        FITCC_LUT_RAM_UTILITY::create_utility(0);
        FMAIN_ENV::set_ram_enable_conversion_util(&enable_conversion);
        return diff;
    }

    RECORDING_CONVERTER converter;
    COUNTING_ENABLE_CONVERSION enable_conversion;

private:
    static CDB_RAM_MODE rom_mode()
    {
        CDB_RAM_MODE mode;
        mode.set(CDB_RAM_ROM);
        return mode;
    }

    // The previous fit: each RAM gives way to its first LUT-RAM cell, in a site of its LAB.
    void fit_rams_as_lutrams()
    {
        const TEST_NETLIST design(fit.compile.cap());
        const DEV_GLOBAL_ID labs[] = {lab_at(1, 1), lab_at(2, 1)};
        std::vector<std::unique_ptr<CDB_ATOM_NODE>> rams;
        std::vector<CDB_ATOM_NODE*> cells;
        for (int i = 0; i < k_num_rams; ++i) {
            const std::string name = "m" + std::to_string(i);
            // The RAMs are held here rather than destroyed, so the same atoms can return to the
            // netlist once the fit is saved.
            rams.push_back(fit.compile.netlist()->take_node(design.find(name)));
            CDB_ATOM_NODE* cell = design.add(CDB_ATOM_LUTRAM_ENUM, name + "~FITTER_CREATED_MEMLAB_CELL0");
            const DEV_GLOBAL_ID lab = labs[i % 2];
            const DDKN_PLACE_BLOCK* block = fit.device.place().get_place_block(lab);
            // The index modulo 2 picks the LAB and the index divided by 2 the site: m0 and m2 get
            // sites 8 and 9 of the first LAB, m1 and m3 sites 8 and 9 of the second. Since the
            // cells are placed by hand, place_all() leaves them where they are.
            TEST_NETLIST::place(cell, DEV_ELEMENT_LUTRAM,
                                fit.device.add_block({.element = DEV_ELEMENT_LUTRAM,
                                                      .x = block->get_x(),
                                                      .y = block->get_y(),
                                                      .sub_location = k_first_lutram_site + i / 2,
                                                      .parent = lab}));
            cells.push_back(cell);
        }
        // Has to run while the cells are in the netlist. Only after the save are they destroyed
        // and the RAMs put back.
        finish_previous_compile();
        for (CDB_ATOM_NODE* cell : cells)
            fit.compile.netlist()->take_node(cell).reset();
        for (std::unique_ptr<CDB_ATOM_NODE>& ram : rams)
            fit.compile.netlist()->add_node(std::move(ram));
    }

    DEV_GLOBAL_ID lab_at(int x, int y) const
    {
        const auto labs = fit.device.place().get_blocks_at_coordinate(DEV_ELEMENT_LAB, x, y);
        EXPECT_EQ(labs.size(), 1u);
        return labs.front();
    }

    // After the sites of the LAB's logic elements.
    static constexpr int k_first_lutram_site = 8;
};

TEST_F(PREFIT_LUTRAM_TEST, TheRamsOfOneLabShareAGroupAndARomKeepsNoCriticalityOrGroup)
{
    const auto diff = reuse_lutram_locations();
    const CAPTURED_DEBUG debug;
    diff->convert_lutram_candidates();
    EXPECT_TRUE(debug.has("Found 4 LUTRAM conversion candidates"));
    EXPECT_TRUE(debug.has("4 LUTRAM conversion candidates passed initial checks"));
    using REQUEST = RECORDING_CONVERTER::REQUEST;
    // Each request reads value, param, group key. m0 and m2 shared the first LAB and get group 0,
    // and m1 from the second LAB gets group 1. The ROM m3 lay beside m1 but is passed with 0 for
    // both param and group.
    EXPECT_EQ(converter.requests, (std::map<std::string, REQUEST>{
                                      {"m0", {0, 1, 0}}, {"m1", {0, 1, 1}}, {"m2", {0, 1, 0}}, {"m3", {0, 0, 0}}}));
    // Runs once for the whole pass, not once for each RAM.
    EXPECT_EQ(enable_conversion.num_runs, 1);
    // The RAM leaves the netlist after its conversion, even though this converter builds nothing
    // in its place.
    EXPECT_EQ(TEST_NETLIST(fit.compile.cap()).find("m0"), nullptr);
}

TEST_F(PREFIT_LUTRAM_TEST, WithoutSharedLogicDuplicationNoRamIsGrouped)
{
    const auto diff = reuse_lutram_locations();
    const SCOPED_SWITCH disabled("fit_disable_lutram_shared_logic_duplication");
    diff->convert_lutram_candidates();
    ASSERT_EQ(converter.requests.size(), static_cast<std::size_t>(k_num_rams));
    // With the switch on, param drops to 0 along with the group key, so all four requests look
    // like that of the ROM.
    for (const auto& [name, request] : converter.requests)
        EXPECT_EQ(request, (RECORDING_CONVERTER::REQUEST{0, 0, 0})) << name;
}

TEST_F(PREFIT_LUTRAM_TEST, RamsThatCanNoLongerBeConvertedAreLeftAlone)
{
    const auto diff = reuse_lutram_locations();
    const TEST_NETLIST design(fit.compile.cap());
    // The block type changes after the diff has listed its four candidates, so the conversion has
    // to check each of them again. None passes, and neither the converter nor the enable
    // conversion is called.
    for (int i = 0; i < k_num_rams; ++i)
        design.find("m" + std::to_string(i))->set(CGA_ENUM_RAM_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_MEDIUM);
    const CAPTURED_DEBUG debug;
    diff->convert_lutram_candidates();
    EXPECT_TRUE(debug.has("0 LUTRAM conversion candidates passed initial checks"));
    EXPECT_TRUE(converter.requests.empty());
    EXPECT_EQ(enable_conversion.num_runs, 0);
    EXPECT_NE(design.find("m0"), nullptr);
}

} // namespace
