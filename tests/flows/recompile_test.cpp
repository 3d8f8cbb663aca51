// The sample in partitions compiled again after a change of its checker, as a designer does it: the netlist that
// synthesis gave for the change replaces the project's, and palvor_map, palvor_fit and palvor_asm run again.
#include "flows/damage.h"
#include "flows/demo_fixture.h"
#include "flows/signal_walk.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <random>
#include <regex>
#include <set>
#include <span>
#include <sstream>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

constexpr const char* k_changed_partition = "parity:checker|";
constexpr const char* k_preserved_partitions[] = {"counter:count|", "shift_reg:shifter|"};

bool is_in(const std::string& atom, const char* partition)
{
    return atom.starts_with(partition);
}

// What a fit left: where each atom stands, and the routing elements of each signal with the atoms that it connects.
struct FIT {
    struct SIGNAL {
        std::set<std::string> atoms; // its source and its destinations
        std::set<DEV_GLOBAL_ID> wires;
    };
    DEV_PART_ENUM part{};
    std::map<std::string, DEV_GLOBAL_ID> places;
    std::map<std::string, SIGNAL> signals; // by source atom and output

    // The places of the atoms whose names start so.
    std::map<std::string, DEV_GLOBAL_ID> places_in(const char* partition) const
    {
        std::map<std::string, DEV_GLOBAL_ID> inside;
        for (const auto& [atom, place] : places)
            if (is_in(atom, partition))
                inside.emplace(atom, place);
        return inside;
    }

    // The routing of the signals that stay inside the partition.
    std::map<std::string, std::set<DEV_GLOBAL_ID>> routing_in(const char* partition) const
    {
        std::map<std::string, std::set<DEV_GLOBAL_ID>> inside;
        for (const auto& [name, signal] : signals)
            if (std::ranges::all_of(signal.atoms, [&](const std::string& atom) { return is_in(atom, partition); }))
                inside.emplace(name, signal.wires);
        return inside;
    }

    // The wires of the signals that connect at least one of the atoms.
    std::set<DEV_GLOBAL_ID> wires_touching(const std::function<bool(const std::string&)>& is_changed) const
    {
        std::set<DEV_GLOBAL_ID> wires;
        for (const auto& [name, signal] : signals)
            if (std::ranges::any_of(signal.atoms, is_changed))
                wires.insert(signal.wires.begin(), signal.wires.end());
        return wires;
    }
};

FIT read_fit(const TEST_SAMPLE& sample)
{
    const std::unique_ptr<CMP_FACADE> facade = sample.load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    FIT fit;
    fit.part = chip.get_part_enum();
    fit.places = places_of(*chip.get_atom_netlist());
    for_each_signal(*chip.get_re_netlist(), [&](const std::string& source, const CDB_RE_OBJECT& output) {
        FIT::SIGNAL& signal = fit.signals[fmt::format("{}.{}", source, output.get_index())];
        signal.atoms.insert(source);
        walk_signal(
            output, [&](const std::string& atom) { signal.atoms.insert(atom); },
            [&](DEV_GLOBAL_ID wire) { signal.wires.insert(wire); });
    });
    return fit;
}

// The bits in which two programming files of the sample differ, and the bits that a set of logic cells and
// routing elements own.
class BITS {
public:
    using ADDRESS = std::pair<PGMIO_AREA, uint32_t>;

    explicit BITS(DEV_PART_ENUM part)
    {
        DMGR_UTILITY::create_device(part);
        m_database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
        const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
        const std::vector<DEV_GLOBAL_ID>& cells = die.get_global_ids(DEV_ELEMENT_LCELL_COMB);
        for (uint32_t cell = 0; cell < cells.size(); ++cell)
            m_cell_of[cells[cell]] = cell;
    }

    static std::set<ADDRESS> differences(const std::string& before_file, const std::string& after_file)
    {
        const auto before = pgmio_read_sof(before_file);
        const auto after = pgmio_read_sof(after_file);
        std::set<ADDRESS> bits;
        for (const PGMIO_AREA area : PGMIO_AREAS)
            for (uint32_t bit = 0; bit < before->get_bit_size(area); ++bit)
                if (before->get_bit(area, bit) != after->get_bit(area, bit))
                    bits.emplace(area, bit);
        return bits;
    }

    // The look-up tables of the logic cells at these places, and the multiplexers that drive the wires.
    std::set<ADDRESS> owned_by(const std::set<DEV_GLOBAL_ID>& cells, const std::set<DEV_GLOBAL_ID>& wires) const
    {
        std::set<ADDRESS> bits;
        for (const ASMDB_ARCH_GROUP_BASE& group : m_database->get_arch_groups()) {
            const auto add_instance = [&](uint32_t instance) {
                const PGMIO_AREA area = group.get_desc().area;
                for (uint32_t bit = 0; bit < group.get_desc().width; ++bit)
                    bits.emplace(area, group.get_address(instance, bit) - pgmio_get_area_address(area));
            };
            if (group.get_type() == ASMDB_AT_LUT_MASK)
                for (const DEV_GLOBAL_ID cell : cells)
                    if (const auto found = m_cell_of.find(cell); found != m_cell_of.end())
                        add_instance(found->second);
            if (group.get_type() == ASMDB_AT_ROUTING_SELECT)
                for (const DEV_GLOBAL_ID wire : wires)
                    if (wire < group.get_num_instances())
                        add_instance(wire);
        }
        return bits;
    }

private:
    std::unique_ptr<ASMDB_DIE> m_database;
    std::map<DEV_GLOBAL_ID, uint32_t> m_cell_of;
};

std::set<BITS::ADDRESS> difference(const std::set<BITS::ADDRESS>& all, const std::set<BITS::ADDRESS>& allowed)
{
    std::set<BITS::ADDRESS> rest;
    std::ranges::set_difference(all, allowed, std::inserter(rest, rest.end()));
    return rest;
}

using ATOM_FILTER = std::function<bool(const std::string&)>;

// The bits in which the programming files of two fits differ that are neither the tables of the changed atoms nor
// the routing of the signals that reach or leave them, in either fit; empty, too, when the files are equal.
std::set<BITS::ADDRESS> bits_outside_the_change(const FIT& before, const FIT& after, const ATOM_FILTER& is_changed,
                                                const std::string& before_file, const std::string& after_file)
{
    std::set<DEV_GLOBAL_ID> cells;
    std::set<DEV_GLOBAL_ID> wires;
    for (const FIT* fit : {&before, &after}) {
        for (const auto& [atom, place] : fit->places)
            if (is_changed(atom))
                cells.insert(place);
        const std::set<DEV_GLOBAL_ID> touching = fit->wires_touching(is_changed);
        wires.insert(touching.begin(), touching.end());
    }
    const std::set<BITS::ADDRESS> changed = BITS::differences(before_file, after_file);
    EXPECT_FALSE(changed.empty());
    return difference(changed, BITS(before.part).owned_by(cells, wires));
}

// The sample in partitions, with the change that the sample brings.
struct PARTITIONS : TEST_SAMPLE {
    PARTITIONS() : TEST_SAMPLE("partitions") {}

    PROGRAM_RESULT compile() const
    {
        PROGRAM_RESULT result{};
        for (auto tool = k_tools.begin(); tool != k_tools.end() && result.status == 0; ++tool)
            result = run_tool(*tool);
        return result;
    }

    // The designer's change: the netlist that synthesis gave once the first bit of the checker reports odd parity.
    static void apply_change()
    {
        write_text_file("partitions.atoms.json",
                        read_text_file(source_path("samples/partitions/change/partitions.atoms.json")));
    }

    // The whole project folder, kept beside it while the fixture lives, and put back.
    void keep_project() const
    {
        fs::remove_all(kept_folder());
        fs::copy(".", kept_folder(), fs::copy_options::recursive);
    }
    void restore_project() const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator("."))
            fs::remove_all(entry.path());
        fs::copy(kept_folder(), ".", fs::copy_options::recursive);
    }
    ~PARTITIONS() { fs::remove_all(kept_folder()); }

private:
    static fs::path kept_folder() { return fs::current_path().string() + ".kept"; }
};

struct IncrementalRecompile : testing::Test, PARTITIONS {
    void compile_and_change()
    {
        ASSERT_SUCCEEDS(compile());
        first = read_fit(*this);
        fs::copy_file("partitions.sof", "first.sof");
        apply_change();
        ASSERT_SUCCEEDS(compile());
        second = read_fit(*this);
    }
    FIT first;
    FIT second;
};

TEST_F(IncrementalRecompile, ThePreservedPartitionsKeepTheirFitAndTheReportSaysWhatWasKept)
{
    compile_and_change();
    for (const char* partition : k_preserved_partitions) {
        SCOPED_TRACE(partition);
        ASSERT_FALSE(first.places_in(partition).empty());
        EXPECT_EQ(second.places_in(partition), first.places_in(partition));
    }
    ASSERT_FALSE(first.routing_in("counter:count|").empty());
    EXPECT_EQ(second.routing_in("counter:count|"), first.routing_in("counter:count|"));

    const std::string report = read_text_file("partitions.fit.rpt");
    EXPECT_THAT(report, HasSubstr("|     -- Achieved                      | 160 / 231 ( 69.26 % ) |"));
    EXPECT_THAT(report,
                HasSubstr("| counter        | 32      | 32                | Placement and routing   | Post-fit  "));
    EXPECT_THAT(report,
                HasSubstr("| shifter        | 128     | 128               | Placement               | Post-fit  "));
    EXPECT_THAT(report,
                HasSubstr("| checker        | 32      | 0                 | N/A                     | Source    "));
    // The counter's nets and the clock's kept every route, and so did every connection inside the counter.
    EXPECT_THAT(report, HasSubstr("| Routing (by net)                     |                       |\n"
                                  "|     -- Requested                     | 48 / 238 ( 20.17 % )  |\n"
                                  "|     -- Achieved                      | 48 / 238 ( 20.17 % )  |"));
    EXPECT_THAT(report, HasSubstr("| counter     | counter     | 47            | 47          | 47          |"));
    EXPECT_THAT(report, HasSubstr("| checker     | checker     | 24            | 0           | 0           |"));
}

// With every other partition keeping its placement and routing, the programming file changes only in the checker's
// tables and the routing of the signals that reach or leave it.
TEST_F(IncrementalRecompile, OnlyTheChangedPartitionAndTheRoutingThatTouchesItReachTheProgrammingFile)
{
    edit("partitions.zsf", "PARTITION_PRESERVATION = PLACEMENT\n", "PARTITION_PRESERVATION = PLACEMENT_AND_ROUTING\n");
    write_text_file("partitions.zsf", read_text_file("partitions.zsf") +
                                          "\n[partition Top]\nPARTITION_NETLIST = POST_FIT\n"
                                          "PARTITION_PRESERVATION = PLACEMENT_AND_ROUTING\n");
    compile_and_change();
    const auto is_changed = [](const std::string& atom) { return is_in(atom, k_changed_partition); };
    EXPECT_THAT(bits_outside_the_change(first, second, is_changed, "first.sof", "partitions.sof"), testing::IsEmpty());
}

// A partition that takes its last fit but whose atoms are no longer wired as they were is fitted anew, and the merge
// does not read the fitted stage that it leaves; a damaged file of that stage still ends the fit with an error that
// names it. (A new mask alone leaves the partition's places as they were, and that stage is read.)
TEST_F(IncrementalRecompile, AChangedPartitionsDamagedFitIsAnErrorThatNamesIt)
{
    edit("partitions.zsf", "PARTITION_INSTANCE parity:checker\n",
         "PARTITION_INSTANCE parity:checker\nPARTITION_NETLIST = POST_FIT\n");
    ASSERT_SUCCEEDS(compile());
    apply_change();
    edit("partitions.atoms.json", R"("dataa": "checker|half[0][0]", "datab": "checker|half[0][1]")",
         R"("dataa": "checker|half[0][1]", "datab": "checker|half[0][0]")");
    ASSERT_SUCCEEDS(run_tool("palvor_map"));
    keep_project();
    const std::string file = "db/compiled_partitions/partitions.checker.cmp.cdb";
    std::mt19937 random(1);
    for (const DAMAGE kind : {UNREADABLE, TRUNCATED, BYTES_CHANGED}) {
        SCOPED_TRACE(static_cast<int>(kind));
        restore_project();
        damage(file, kind, random);
        const PROGRAM_RESULT result = run_tool("palvor_fit");
        EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
        EXPECT_THAT(result.output, testing::AllOf(HasSubstr("Error"), HasSubstr("partitions.checker.cmp.cdb")));
    }
}

// A partition that takes its last fit keeps it while its own atoms are wired as they were: new tables, or sources from
// outside the partition that trade places, leave it its fit, and two of its own sources that trade places do not.
TEST_F(IncrementalRecompile, APartitionKeepsItsLastFitUnlessItsOwnWiringChanged)
{
    edit("partitions.zsf", "PARTITION_INSTANCE parity:checker\n",
         "PARTITION_INSTANCE parity:checker\nPARTITION_NETLIST = POST_FIT\n");
    ASSERT_SUCCEEDS(compile());
    keep_project();
    const struct {
        const char* change;
        const char* from;
        const char* to;
        const char* checker_row;
    } cases[] = {
        {"new tables",
         R"("name": "parity:checker|sum[0]", "type": "lcell_comb", "parameters": {"sum_lutmask": "0x6666"})",
         R"("name": "parity:checker|sum[0]", "type": "lcell_comb", "parameters": {"sum_lutmask": "0x9999"})",
         "| checker        | 32      | 32                | Placement               | Post-fit          |"},
        {"sources from outside traded", R"("dataa": "shifter|q[0][15]", "datab": "shifter|q[1][3]")",
         R"("dataa": "shifter|q[1][3]", "datab": "shifter|q[0][15]")",
         "| checker        | 32      | 32                | Placement               | Post-fit          |"},
        {"own sources traded", R"("dataa": "checker|half[0][0]", "datab": "checker|half[0][1]")",
         R"("dataa": "checker|half[0][1]", "datab": "checker|half[0][0]")",
         "| checker        | 32      | 0                 | Placement               | Post-fit          |"},
    };
    for (const auto& [change, from, to, checker_row] : cases) {
        SCOPED_TRACE(change);
        restore_project();
        edit("partitions.atoms.json", from, to);
        ASSERT_SUCCEEDS(run_tool("palvor_map"));
        ASSERT_SUCCEEDS(run_tool("palvor_fit"));
        EXPECT_THAT(read_text_file("partitions.fit.rpt"), HasSubstr(checker_row));
    }
}

// The steps of each net of a routing-constraints file, by the net's name, as the file writes them without their ids:
// "route COLUMN_WIRE X3 Y3 I9 @18923", "dest ...", "branch ...".
std::map<std::string, std::vector<std::string>> read_route_steps(const std::string& file)
{
    std::map<std::string, std::vector<std::string>> steps;
    std::vector<std::string>* net = nullptr;
    const std::regex net_line(R"re(net "([^"]+)".*)re");
    const std::regex step_line(R"(\s*\d+ (.*))");
    std::istringstream lines(read_text_file(file));
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, match, net_line))
            net = &steps[match[1]];
        else if (net && std::regex_match(line, match, step_line))
            net->push_back(match[1]);
    }
    return steps;
}

// The device's element that a written route step takes.
DEV_GLOBAL_ID element_of(const std::string& step)
{
    return static_cast<DEV_GLOBAL_ID>(std::stoul(step.substr(step.rfind('@') + 1)));
}

// A route that the designer locks by hand takes a wire of a kept route: the kept route is lost, the net is routed
// afresh there, and the report counts what was asked for and what was kept.
TEST_F(IncrementalRecompile, AKeptRouteWhoseWireAHandLockedRouteTakesIsLostAndCounted)
{
    // The shifter keeps its routing as well: the counter's signals into it run on the wires between the blocks.
    edit("partitions.zsf", "shift_reg:shifter\nPARTITION_NETLIST = POST_FIT\nPARTITION_PRESERVATION = PLACEMENT\n",
         "shift_reg:shifter\nPARTITION_NETLIST = POST_FIT\nPARTITION_PRESERVATION = PLACEMENT_AND_ROUTING\n");
    ASSERT_SUCCEEDS(compile());
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> kept(RCF_DB_MANAGER::load_pdb("db/partitions.cmp"));
    ASSERT_TRUE(kept && kept->write_text("kept.rcf", false, nullptr, nullptr, false));
    const auto routes = read_route_steps("kept.rcf");

    // The first bit of the counter leaves its block on a wire that the block's output of another bit drives too;
    // the route locked by hand takes that bit there, and on to all of its destinations.
    const std::string victim = "counter:count|q[0]";
    ASSERT_TRUE(routes.contains(victim) && routes.at(victim).size() > 1);
    const std::string& taken_step = routes.at(victim)[1];
    DMGR_UTILITY::create_device(read_fit(*this).part);
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const auto drives_taken_wire = [&](const std::vector<std::string>& steps) {
        const std::span<const DEV_GLOBAL_ID> fanouts = die.get_fanouts(element_of(steps.front()));
        return steps.front().starts_with("route") &&
               std::ranges::find(fanouts, element_of(taken_step)) != fanouts.end();
    };
    std::string thief;
    for (int bit = 1; bit < 16 && thief.empty(); ++bit)
        if (const std::string net = fmt::format("counter:count|q[{}]", bit); drives_taken_wire(routes.at(net)))
            thief = net;
    ASSERT_FALSE(thief.empty()) << taken_step;
    write_text_file("locked.rcf", fmt::format("net \"{}\"\n  0 {}\n  1 {}\n  2 dest *\nend\n", thief,
                                              routes.at(thief).front(), taken_step));
    add_settings("ROUTING_CONSTRAINTS = NORMAL\nROUTING_CONSTRAINTS_FILE = locked.rcf");

    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;
    // Once, though each of the net's four destinations in the shifter lies behind the wire.
    const std::regex lost("can't be kept");
    EXPECT_EQ(std::distance(std::sregex_iterator(fit.output.begin(), fit.output.end(), lost), std::sregex_iterator()),
              1)
        << fit.output;
    EXPECT_THAT(fit.output,
                HasSubstr(fmt::format("the routing constraint of net \"{}\" can't be kept: the wire that "
                                      "it takes after {} is taken by net \"{}\"; the net is routed "
                                      "afresh there",
                                      victim, die.get_location_name(element_of(routes.at(victim)[0])), thief)));
    // Every net of the counter, of the shifter and the clock's asked for its route; all but the first bit kept it,
    // which lost its four connections into the shifter and kept the one to its own block.
    const std::string report = read_text_file("partitions.fit.rpt");
    EXPECT_THAT(report, HasSubstr("| Routing (by net)                     |                       |\n"
                                  "|     -- Requested                     | 172 / 238 ( 72.27 % ) |\n"
                                  "|     -- Achieved                      | 171 / 238 ( 71.85 % ) |"));
    EXPECT_THAT(report, HasSubstr("| counter     | shifter     | 64            | 64          | 60          |"));
    EXPECT_THAT(report, HasSubstr("| counter     | counter     | 47            | 47          | 47          |"));
    EXPECT_THAT(report, HasSubstr("| shifter     | shifter     | 124           | 124         | 124         |"));
}

// The counter's region moves: the counter's atoms leave the places that its routing was laid for, so the fit ignores
// that routing, and neither asks the router for it nor reports it as lost.
TEST_F(IncrementalRecompile, APartitionWhoseRegionMovedAsksForNoneOfItsRouting)
{
    ASSERT_SUCCEEDS(compile());
    edit("partitions.zsf", "XR_ORIGIN = X2_Y2", "XR_ORIGIN = X6_Y5");
    ASSERT_SUCCEEDS(run_tool("palvor_map"));
    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;
    EXPECT_THAT(fit.output, HasSubstr("Ignored routing constraints for partition \"counter\""));
    EXPECT_THAT(fit.output, testing::Not(HasSubstr("can't be kept")));
    // Only a net of the top partition, outside the region, still asks for its route, and keeps it.
    const std::string report = read_text_file("partitions.fit.rpt");
    EXPECT_THAT(report, HasSubstr("| Routing (by net)                     |                       |\n"
                                  "|     -- Requested                     | 1 / 238 ( 0.42 % )    |\n"
                                  "|     -- Achieved                      | 1 / 238 ( 0.42 % )    |"));
    EXPECT_THAT(report, HasSubstr("| counter     | counter     | 47            | 0           | 0           |"));
}

// The atoms of both fits that the second placed elsewhere, but for the one that the change gave a new mask.
std::vector<std::string> moved_atoms(const FIT& first, const FIT& second)
{
    std::vector<std::string> moved;
    for (const auto& [atom, place] : first.places)
        if (second.places.contains(atom) && second.places.at(atom) != place && atom != "parity:checker|sum[0]")
            moved.push_back(atom);
    return moved;
}

// The same change merged into the previous fit.
struct RapidRecompileOfTheChange : IncrementalRecompile {
    void SetUp() override { add_settings("RAPID_RECOMPILE = ON"); }
};

TEST_F(RapidRecompileOfTheChange, IsEngagedAndOnlyTheChangeCloudMoves)
{
    compile_and_change();
    const std::string report = read_text_file("partitions.fit.rpt");
    EXPECT_THAT(report, HasSubstr("| Top       | Engaged | 100.00% (39 / 39) |"));
    EXPECT_THAT(report, HasSubstr("| checker   | Engaged | 96.88% (31 / 32)  |"));

    EXPECT_THAT(moved_atoms(first, second), testing::IsEmpty());
}

// Where no partition takes its last fit whole, every one is recompiled, each from the name trees of the last fit as the
// one before it left them: each is engaged, and only the atom that changed moves.
TEST_F(RapidRecompileOfTheChange, EveryPartitionRecompiledIsEngagedAndOnlyTheChangedAtomMoves)
{
    for (const char* kept : {"PARTITION_NETLIST = POST_FIT\nPARTITION_PRESERVATION = PLACEMENT_AND_ROUTING\n",
                             "PARTITION_NETLIST = POST_FIT\nPARTITION_PRESERVATION = PLACEMENT\n"})
        edit("partitions.zsf", kept, "");
    ASSERT_SUCCEEDS(compile());
    first = read_fit(*this);
    apply_change();
    ASSERT_SUCCEEDS(compile());
    second = read_fit(*this);
    const std::string report = read_text_file("partitions.fit.rpt");
    for (const char* partition : {"Top      ", "counter  ", "shifter  ", "checker  "})
        EXPECT_THAT(report, HasSubstr(fmt::format("| {} | Engaged |", partition))) << partition;

    EXPECT_THAT(moved_atoms(first, second), testing::IsEmpty());
    EXPECT_EQ(second.places.size(), first.places.size());
}

// Every file of the project, with the report's times, which tell when it ran and how long its steps took, left out.
// The report's database holds the same messages, times and all, so it is left out whole: a step that takes a second
// longer in one of two runs changes it, and the report beside it says all that it holds.
std::map<std::string, std::string> project_files()
{
    std::map<std::string, std::string> files = TEST_SAMPLE::snapshot();
    for (auto& [path, text] : files)
        if (path.ends_with(".rpt") || path.ends_with(".summary"))
            text = std::regex_replace(text, std::regex(R"(\d\d:\d\d:\d\d)"), "00:00:00");
    std::erase_if(files, [](const auto& file) { return file.first.ends_with(".rdb"); });
    return files;
}

std::vector<std::string> files_that_differ(const std::map<std::string, std::string>& one,
                                           const std::map<std::string, std::string>& other)
{
    std::vector<std::string> names;
    for (const auto& [path, text] : one)
        if (!other.contains(path) || other.at(path) != text)
            names.push_back(path);
    for (const auto& [path, text] : other)
        if (!one.contains(path))
            names.push_back(path);
    return names;
}

// Each recompile of the change, from the same first compile, once incremental and once rapid.
struct Recompile : testing::TestWithParam<bool>, PARTITIONS {
    void SetUp() override
    {
        if (GetParam())
            add_settings("RAPID_RECOMPILE = ON");
        ASSERT_SUCCEEDS(compile());
        keep_project();
        apply_change();
        ASSERT_SUCCEEDS(run_tool("palvor_map"));
    }
};

INSTANTIATE_TEST_SUITE_P(IncrementalAndRapid, Recompile, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Rapid" : "Incremental"; });

TEST_P(Recompile, RepeatsByteForByte)
{
    ASSERT_SUCCEEDS(compile());
    const std::map<std::string, std::string> once = project_files();
    restore_project();
    apply_change();
    ASSERT_SUCCEEDS(compile());
    EXPECT_THAT(files_that_differ(once, project_files()), testing::IsEmpty());
}

// The fitter dies in the middle of a write, by a file limit, or at some moment of its run; the next fit and assembly
// give what an uninterrupted recompile gives.
TEST_P(Recompile, AKilledFitLeavesAProjectThatTheNextRunCompletes)
{
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    const std::string good_image = read_text_file("partitions.sof");
    const std::map<std::string, DEV_GLOBAL_ID> good_places = read_fit(*this).places;

    // A write beyond the limit, in blocks of 512 bytes, ends the fitter with a signal; each lets more files through,
    // and none the largest. A quick fitter may finish before the kill.
    struct DEATH {
        std::string script;
        bool is_certain;
    };
    const DEATH deaths[] = {
        {"ulimit -c 0; ulimit -f 0; exec \"$0\" partitions", true},
        {"ulimit -c 0; ulimit -f 24; exec \"$0\" partitions", true},
        {"ulimit -c 0; ulimit -f 200; exec \"$0\" partitions", true},
        {"\"$0\" partitions & sleep 0.5; kill -KILL $!; wait $!", false},
    };
    for (const DEATH& death : deaths) {
        SCOPED_TRACE(death.script);
        restore_project();
        apply_change();
        ASSERT_SUCCEEDS(run_tool("palvor_map"));
        const PROGRAM_RESULT killed = run_program({"sh", "-c", death.script, program_path("palvor_fit")});
        if (death.is_certain) {
            EXPECT_NE(killed.status, 0) << killed.output;
        }
        ASSERT_SUCCEEDS(run_tool("palvor_fit"));
        ASSERT_SUCCEEDS(run_tool("palvor_asm"));
        EXPECT_TRUE(read_text_file("partitions.sof") == good_image);
        EXPECT_EQ(read_fit(*this).places, good_places);
    }
}

} // namespace
