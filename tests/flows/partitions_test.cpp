// The sample of a design in partitions.
#include "platform/base/file_system.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_section.h"
#include "platform/project/idu_partition.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/flows/test_flow.h"

#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

TEST(PartitionsSample, HasThreePartitionsALockedRegionAndUniquelyNamedAtoms)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    const std::unique_ptr<CMP_FACADE> facade = sample.load(CMP_STAGE_SYNTHESIZED);
    const CDB_ATOM_NETLIST* netlist = facade->get_chip_entry()->get_atom_netlist();
    std::set<std::string> names;
    int registers_and_luts = 0;
    bool has_carry_chain = false;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        // insert() reports false in second for a path already seen. Unique paths matter to the
        // tests below, which match the atoms of two fits by name.
        EXPECT_TRUE(names.insert(atom->get_string_hpath()).second) << atom->get_string_hpath();
        // The condition adds 0 or 1, so an atom counts once at most, and atoms of other kinds,
        // such as pins, add nothing.
        registers_and_luts += atom->is_ff() || atom->is_lcell_comb();
        has_carry_chain |= atom->get_input_term_by_type(DB_CARRY_IN) != nullptr;
    }
    EXPECT_EQ(registers_and_luts, 200);
    EXPECT_TRUE(has_carry_chain);

    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    ASSERT_TRUE(partitions);
    for (const char* name : {"Top", "counter", "shifter", "checker"})
        EXPECT_TRUE(partitions->get_partition_by_name(name)) << name;
    // Both parts are needed: the section ties the assignment to the one region, and the type picks
    // its origin from among the region's other settings.
    const auto is_region_origin = [](const HDB_ASSIGNMENT* assignment) {
        return assignment->get_setting().section == "counter_area" && assignment->get_acf_type() == ACF_XR_ORIGIN;
    };
    EXPECT_TRUE(std::ranges::any_of(facade->get_cap_instance()->get_all_assignments(), is_region_origin));
}

TEST(PartitionsSample, EachPartitionOfItsSynthesisGetsDatabasesOfItsOwn)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    const std::unique_ptr<CMP_FACADE> facade = sample.load(CMP_STAGE_SYNTHESIZED);
    // The manager works on the facade, so it is deleted at the end of the test while the facade is
    // still alive.
    BPM_BOUNDARY_PORT_MANAGER* manager = bpm_drl_boundary_port_manager_factory(facade.get());
    manager->initialize();
    ASSERT_TRUE(asplit_start(facade.get()));

    int atoms = 0;
    for (const char* name : {"Top", "counter", "shifter", "checker"}) {
        const IDU_PARTITION* partition = manager->get_idu_partition(manager->get_partition_id(name));
        const CMP_PARTITION_DATABASE database = CMP_PARTITION_DATABASE::of(*partition, DBM_TYPE_MAP);
        // For "counter" the name must contain "db/compiled_partitions/partitions.counter.map". A
        // substring is compared, so a folder in front of it does no harm.
        EXPECT_THAT(database.get_base_name(),
                    testing::HasSubstr(fmt::format("db/compiled_partitions/partitions.{}.map", name)));
        ASSERT_TRUE(database.exists()) << name;
        // The chip that read_chip() returns is a temporary that lives until the end of this
        // statement, so only the count is taken from it and no pointer into it is kept.
        atoms += database.read_chip()->get_atom_netlist()->size();
    }
    EXPECT_EQ(atoms, facade->get_chip_entry()->get_atom_netlist()->size());
    bpm_drl_boundary_port_manager_delete(manager);
}

namespace {

// What a fit of the sample left of one partition: where its atoms stand, and for each connection between two of them
// the wires from the source to the input.
struct KEPT_FIT {
    // Keyed by instance name and not by atom id, because a new synthesis hands out other ids and
    // the two fits could not be compared by them.
    std::map<std::string, DEV_GLOBAL_ID> places;
    // A key reads "source > destination.port", so a net with several inputs gives one entry for
    // each input that lies inside the partition.
    std::map<std::string, std::vector<RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE>> connections;
};

// Reads the one routing database of the whole design, which the next fit replaces. A test must
// therefore take the first fit's result before it runs the second fit.
KEPT_FIT kept_fit_of(const std::string& instance)
{
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> routing(RCF_DB_MANAGER::load_pdb("db/partitions.cmp"));
    // ASSERT_TRUE cannot be used in a function that returns a value. The failure is recorded here
    // and an empty result goes back to the caller.
    EXPECT_TRUE(routing);
    KEPT_FIT kept;
    if (!routing)
        return kept;
    // The added bar limits the match to what lies below the instance: for "counter:count", the
    // name "counter:count|q[0]" is inside, while "counter:count2|q[0]" is not.
    const auto inside = [&](std::string_view name) { return name.starts_with(instance + "|"); };
    for (const RCF_PLACEMENT_RECORD& record : routing->get_placement_records())
        if (inside(record.instance_name))
            kept.places[record.instance_name] = record.gid;
    for (const RCF_INTERFACE_SIGNAL_CONSTRAINT* net : std::as_const(*routing).get_signal_constraints()) {
        // A connection counts only if both its ends are inside. Those that cross the partition's
        // boundary are left out here or at the check of the destination below, so the comparison
        // says nothing about them.
        if (!inside(net->get_name()))
            continue;
        for (const int destination : net->get_destination_step_ids()) {
            // The step at the destination tells which atom and port the wire enters, and both
            // become part of the key.
            const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& input = net->get_step(destination)->choices().front();
            if (!inside(input.get_dest_instance_name()))
                continue;
            // operator[] creates the entry even if the path turns out to have no steps, so the
            // connection still takes part in the comparison.
            std::vector<RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE>& wires =
                kept.connections[std::string(net->get_name()) + " > " + std::string(input.get_dest_instance_name()) +
                                 "." + std::string(input.get_dest_port_name())];
            // The steps are appended in path order, so two fits compare equal only if they use the
            // same wires in the same sequence.
            for (const int step : net->get_path_to(destination))
                wires.push_back(net->get_step(step)->choices().front());
        }
    }
    return kept;
}

} // namespace

TEST(PartitionsSample, AChangeInOnePartitionLeavesThePreservedOnesWhereTheLastFitPutThem)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    const PROGRAM_RESULT first = sample.run_tool("palvor_fit");
    ASSERT_EQ(first.status, 0) << first.output;
    const KEPT_FIT counter = kept_fit_of("counter:count");
    const KEPT_FIT shifter = kept_fit_of("shift_reg:shifter");
    // These sizes, and the check for connections, keep the comparisons after the second fit from
    // succeeding on two empty maps.
    ASSERT_EQ(counter.places.size(), 32);
    ASSERT_FALSE(counter.connections.empty());
    ASSERT_EQ(shifter.places.size(), 128);

    // The checker is synthesised anew, with other atoms ids; the other partitions are kept as fitted.
    TEST_SAMPLE::change_partitions_sample_lut();
    sample.synthesize();
    const PROGRAM_RESULT second = sample.run_tool("palvor_fit");
    ASSERT_EQ(second.status, 0) << second.output;
    // The 2 partitions in the message match the two whose places are compared below, the counter
    // and the shifter.
    EXPECT_THAT(second.output, testing::HasSubstr("Info (171122): Fitter is preserving placement for 69.26 percent "
                                                  "of the design from 2 Post-Fit partitions"));

    const KEPT_FIT counter_again = kept_fit_of("counter:count");
    EXPECT_EQ(counter_again.places, counter.places);
    // Wires are compared for the counter alone. For the shifter the test asks only that the places
    // stay the same.
    EXPECT_EQ(counter_again.connections, counter.connections);
    EXPECT_EQ(kept_fit_of("shift_reg:shifter").places, shifter.places);
}

TEST(PartitionsSample, APreservedPartitionWhoseSynthesisListsItsAtomsInAnotherOrderIsKept)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    ASSERT_EQ(sample.run_tool("palvor_fit").status, 0);
    const KEPT_FIT shifter = kept_fit_of("shift_reg:shifter");

    // The same logic of the shifter, each atom on a line of its own, listed last to first.
    std::vector<std::string> lines;
    std::istringstream netlist(read_text_file("partitions.atoms.json"));
    for (std::string line; std::getline(netlist, line);)
        lines.push_back(line);
    // The pointers refer to elements of lines, which must not grow or shrink from here until the
    // swaps are done.
    std::vector<std::string*> shifter_lines;
    // The match depends on the exact indentation and on the name being the first key of the line.
    // If the netlist were laid out otherwise, the count below would stop the test.
    for (std::string& line : lines)
        if (line.starts_with(R"(    {"name": "shift_reg:shifter|)"))
            shifter_lines.push_back(&line);
    ASSERT_EQ(shifter_lines.size(), 128);
    // Half the length is enough, since each step moves two lines: 0 changes with 127, and the last
    // step, 63, with 64. Going through all 128 would restore the first order. Lines of other
    // partitions keep their positions.
    for (std::size_t line = 0; line < shifter_lines.size() / 2; ++line)
        std::swap(*shifter_lines[line], *shifter_lines[shifter_lines.size() - 1 - line]);
    std::string reordered;
    // getline removed the line ends, so they are put back here.
    for (const std::string& line : lines)
        reordered += line + "\n";
    write_text_file("partitions.atoms.json", reordered);
    TEST_SAMPLE::change_partitions_sample_lut();
    sample.synthesize();

    const PROGRAM_RESULT second = sample.run_tool("palvor_fit");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_THAT(second.output, testing::HasSubstr("Info (171122): Fitter is preserving placement for 69.26 percent "
                                                  "of the design from 2 Post-Fit partitions"));
    // The places are keyed by name, so the new order of the lines cannot by itself make the two
    // maps differ.
    EXPECT_EQ(kept_fit_of("shift_reg:shifter").places, shifter.places);
}

// The statistics self-test in a fresh shell, which holds no compile: without a project it fails; a project that was
// only synthesized has no statistics of regions to exercise; after the fit it exercises the stored one.
TEST(PartitionsSample, AShellExercisesTheStatisticsOfTheStoredFit)
{
    const TEST_SAMPLE sample("partitions");
    write_text_file("palvor.ini", "debug_messages=ZTK_TCL\n");
    // The script opens a project only when it is given an argument, so one script serves both the
    // case without a project and the cases with one.
    write_text_file("statistics.tcl", "package require ::palvor::zic_toolkit\n"
                                      "if {[llength $argv]} { project_open [lindex $argv 0] }\n"
                                      "internal_test_statistics\n");
    // The vector is taken by value because the command is inserted in front of it: {"partitions"}
    // becomes the shell, "-t", "statistics.tcl", "partitions", and an empty list leaves the script
    // without arguments.
    const auto exercise = [](std::vector<std::string> project) {
        project.insert(project.begin(), {program_path("palvor_sh"), "-t", "statistics.tcl"});
        return run_program(project);
    };
    constexpr const char* k_exercised = "ZTK_STATS has been exercised";

    const PROGRAM_RESULT no_project = exercise({});
    EXPECT_NE(no_project.status, 0);
    EXPECT_THAT(no_project.output, testing::HasSubstr("ERROR: No project is currently open."));

    sample.synthesize();
    const PROGRAM_RESULT synthesized = exercise({"partitions"});
    EXPECT_EQ(synthesized.status, 0) << synthesized.output;
    // The shell ends with status 0 here as it does after the fit, so only the text in the output
    // tells the two cases apart.
    EXPECT_THAT(synthesized.output, testing::Not(testing::HasSubstr(k_exercised)));

    // The command before and after this fit is the same, so the message that now appears is owed
    // to what the fit stored.
    ASSERT_EQ(sample.run_tool("palvor_fit").status, 0);
    const PROGRAM_RESULT fitted = exercise({"partitions"});
    EXPECT_EQ(fitted.status, 0) << fitted.output;
    EXPECT_THAT(fitted.output, testing::HasSubstr(k_exercised));
}
