/*
 * Tests secured regions from the floorplan rules, through the signals that cross between regions,
 * to the security report, the separation template and the partitions bound to a region. The
 * fixtures build on one another: SECURED_FIT turns settings text into regions and starts the
 * utility, SIGNAL_FIT adds atoms with a region for each, and PARTITIONED_FIT ties a partition to
 * "vault". A test makes its netlist first and then starts the fit, which is when the atoms are put
 * into their regions. The signal tests run check_all_assignments before they read signal
 * properties or create a report, and compare message numbers with what the check posted.
 */
#include "db/ztk/ztk_fsda.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/placement/fitcc_placement_director.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility_impl.h"
#include "platform/base/environment.h"
#include "platform/facade/cmp_facade.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"
#include "support/base/test_support.h"
#include "support/fitter/test_fitter.h"
#include "support/netlist/test_netlist.h"
#include "support/project/test_project.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

// Keeps the order of the sub-messages. The callers compare with ElementsAre, so a change in the
// order of the checks fails a test even if the same errors are found.
std::vector<unsigned> sub_numbers(const MSG_POST* message)
{
    std::vector<unsigned> numbers;
    for (const MSG_PTR& sub : message->get_sub_messages())
        numbers.push_back(sub->get_id());
    return numbers;
}

// A fit on GT3K, 30 cells wide and 20 high, whose family keeps secured regions, with the regions of the settings
// text.
struct SECURED_FIT {
    // Assigns the settings but does not start the fit, which leaves a test room to add atoms or
    // change the compile before start().
    explicit SECURED_FIT(const std::string& settings) : fit("GT3KQ144C6")
    {
        for (const ACF_ASSIGNMENT& assignment : parse_test_settings(settings).get_assignments())
            fit.compile.assign(assignment);
    }
    // The utility works on the running fit, so it is destroyed before the fit is stopped.
    ~SECURED_FIT()
    {
        FITCC_FSDA_UTILITY::destroy();
        fit.stop();
    }

    // Creates the utility once the fit is running. The messages are cleared last, so a test sees
    // what its own calls post and nothing from the start; a test that is after a message of the
    // start has to do these steps itself.
    FITCC_FSDA_UTILITY_IMPL* start()
    {
        fit.start();
        auto* utility = static_cast<FITCC_FSDA_UTILITY_IMPL*>(FITCC_FSDA_UTILITY::get_instance(true));
        fit.messages.clear();
        return utility;
    }
    // The numbers of the errors under the one summary error.
    std::vector<unsigned> collected_errors() const
    {
        // The number 171125 is the summary under which the check hangs its errors. The expectation
        // does not end the function, so the empty case is handled apart; front() on an empty
        // vector would be undefined behaviour.
        const std::vector<const MSG_POST*> summaries = fit.messages.find_all(171125);
        EXPECT_EQ(summaries.size(), 1u);
        return summaries.empty() ? std::vector<unsigned>{} : sub_numbers(summaries.front());
    }

    TEST_PART_FITTER fit;
};

// A secured region of level 1 that is large enough, far from the device's edges.
constexpr const char* k_vault = "[region vault]\nXR_RECTANGLE = X10_Y5_X17_Y12\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\n";

} // namespace

TEST(SecuredRegions, WithoutASecuredLevelTheFlowIsOff)
{
    // The region has a rectangle but no security level. That leaves the flow off: both checks
    // pass, no message is posted and the report call adds no folder.
    SECURED_FIT plain("[region open]\nXR_RECTANGLE = X2_Y2_X3_Y3\n");
    FITCC_FSDA_UTILITY_IMPL* utility = plain.start();
    EXPECT_FALSE(utility->is_fsda_compile());
    EXPECT_TRUE(utility->check_all_assignments(true));
    EXPECT_TRUE(utility->check_and_fixup_tlr_assignments(true));
    utility->create_security_report();
    EXPECT_EQ(plain.fit.compile.facade()->get_report(true)->get_current_folder()->find_object("Security Report"),
              nullptr);
    EXPECT_TRUE(plain.fit.messages.all().empty());

    // A family that cannot keep secured regions ignores them.
    TEST_FITTER unsupported;
    for (const ACF_ASSIGNMENT& assignment : parse_test_settings(k_vault).get_assignments())
        unsupported.compile.assign(assignment);
    unsupported.start();
    EXPECT_FALSE(FITCC_FSDA_UTILITY::get_instance(true)->is_fsda_compile());
    FITCC_FSDA_UTILITY::destroy();
}

TEST(SecuredRegions, AnEngineeringChangeCompileIgnoresSecuredRegionsOnce)
{
    SECURED_FIT eco(k_vault);
    // The flag is set before the fit starts. This test calls fit.start() and not the fixture's
    // start(), which would clear the very message that is counted below.
    eco.fit.compile.facade()->set_fitter_eco(true);
    eco.fit.start();
    FITCC_FSDA_UTILITY* utility = FITCC_FSDA_UTILITY::get_instance(true);
    EXPECT_FALSE(utility->is_fsda_compile());
    // A second request returns the same object, and the count below stays at 1, so asking again
    // does not repeat the message.
    EXPECT_EQ(FITCC_FSDA_UTILITY::get_instance(false), utility);
    EXPECT_EQ(eco.fit.messages.count(171166), 1);
}

TEST(SecuredRegions, EveryBadFloorplanIsOneErrorUnderTheSummary)
{
    struct CASE {
        const char* what;
        std::string settings;
        std::vector<unsigned> errors;
    };
    // In these cases "vault" covers columns 10 to 17 and rows 5 to 12. A region from X16_Y11
    // shares columns 16 and 17 with it and also reaches into column 18, hence an overlap and a
    // fence error; one that starts at column 18 is in the fence alone. In the case of three
    // secured regions the pairs a-b, a-c and b-c give the three fence errors. Columns 10 to 16 are
    // seven, one fewer than the eight of "vault", which passes.
    const std::vector<CASE> cases = {
        {"overlaps an unsecured region",
         std::string(k_vault) + "[region open]\nXR_RECTANGLE = X16_Y11_X20_Y14\n",
         {171139, 171138}},
        {"a region in the fence", std::string(k_vault) + "[region open]\nXR_RECTANGLE = X18_Y5_X20_Y6\n", {171138}},
        {"an interface that abuts nothing",
         std::string(k_vault) + "[region gate]\nXR_RECTANGLE = X2_Y2_X3_Y3\n"
                                "XR_ROUTING_INTERFACE = ON\n",
         {171135}},
        {"an interface between three secured regions",
         "[region a]\nXR_RECTANGLE = X2_Y5_X9_Y12\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\n"
         "[region b]\nXR_RECTANGLE = X11_Y5_X18_Y12\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\n"
         "[region c]\nXR_RECTANGLE = X10_Y13_X10_Y18\nXR_SECURITY_LEVEL = SECURITY_LEVEL_2\n"
         "[region gate]\nXR_RECTANGLE = X10_Y5_X10_Y12\nXR_ROUTING_INTERFACE = ON\n",
         // The three also lie in each other's fences, and "c" is too short.
         {171136, 171138, 171138, 171138, 171142}},
        {"auto-size",
         std::string(k_vault) + "[region grow]\nXR_ORIGIN = X1_Y15\nXR_AUTOSIZE = ON\n"
                                "XR_WIDTH = 1\nXR_HEIGHT = 1\n",
         {171140}},
        {"floating",
         "[region drift]\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\nXR_ORIGIN = X10_Y5\nXR_WIDTH = 8\n"
         "XR_HEIGHT = 8\nXR_STATE = FLOATING\n",
         {171141}},
        {"seven columns wide",
         "[region thin]\nXR_RECTANGLE = X10_Y5_X16_Y12\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\n",
         {171142}},
        {"a member that is neither pin nor partition", std::string(k_vault) + "XR_MEMBER core|reg\n", {171143}},
    };
    for (const CASE& c : cases) {
        SECURED_FIT secured(c.settings);
        // The register is there in every case so that the last one, whose member is "core|reg",
        // names an atom that exists but is neither a pin nor a partition.
        secured.fit.add_register("core|reg");
        FITCC_FSDA_UTILITY_IMPL* utility = secured.start();
        ASSERT_TRUE(utility->is_fsda_compile()) << c.what;
        EXPECT_FALSE(utility->check_all_assignments(true)) << c.what;
        EXPECT_THAT(secured.collected_errors(), ElementsAreArray(c.errors)) << c.what;
        // However many errors a floorplan has, they are sub-messages, and the summary is the one
        // message at the top.
        EXPECT_EQ(secured.fit.messages.all().size(), 1u) << c.what;
    }
}

TEST(SecuredRegions, AGoodFloorplanPassesTwiceAlike)
{
    // Column 0 alone, rows 0 to 19, is a single column over the full height of the device. Inland
    // a width of seven is refused, so this region passes because of its place at the edge.
    SECURED_FIT secured(std::string(k_vault) +
                        "[region edge]\nXR_RECTANGLE = X0_Y0_X0_Y19\nXR_SECURITY_LEVEL = SECURITY_LEVEL_2\n");
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start();
    EXPECT_TRUE(utility->check_all_assignments(true)) << "one column wide at the edge";
    // The second run must find the same as the first; anything the first left behind, such as a
    // collected error, would show here.
    EXPECT_TRUE(utility->check_all_assignments(true));
    EXPECT_TRUE(secured.fit.messages.all().empty());
}

namespace {

// "vault" (level 1) and "high" (level 2) with the interface "bridge" between them, and the interface "door" that
// abuts "vault" alone.
constexpr const char* k_two_vaults =
    "[region vault]\nXR_RECTANGLE = X10_Y5_X17_Y12\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\n"
    "[region high]\nXR_RECTANGLE = X20_Y5_X27_Y12\nXR_SECURITY_LEVEL = SECURITY_LEVEL_2\n"
    "[region bridge]\nXR_RECTANGLE = X18_Y5_X19_Y12\nXR_ROUTING_INTERFACE = ON\n"
    "[region door]\nXR_RECTANGLE = X10_Y13_X17_Y14\nXR_ROUTING_INTERFACE = ON\n";
// The numbers follow the order of the sections in k_two_vaults, counted from 1, with 0 left for no
// region. Moving a section there means changing these as well.
constexpr int k_vault_id = 1, k_high_id = 2, k_bridge_id = 3, k_door_id = 4;

// Holds a netlist whose atoms each have a region in mind. The extra text is put straight after the
// regions, so lines in it that have no section header of their own belong to the last section,
// which is "door" for the default regions.
struct SIGNAL_FIT : SECURED_FIT {
    explicit SIGNAL_FIT(const std::string& extra = "", const std::string& regions = k_two_vaults)
        : SECURED_FIT(regions + extra)
    {}

    // An atom in a region, or in none for 0.
    CDB_ATOM_NODE* lut(const std::string& name, int region, CDB_ATOM_NODE* source = nullptr)
    {
        CDB_ATOM_NODE* atom = fit.add_lut(name);
        if (source)
            TEST_FITTER::connect(source, atom, DB_DATA_A);
        // The region is only noted here, since the atom is made before the fit starts;
        // start_placed() applies it.
        placements.emplace_back(atom, region);
        return atom;
    }
    // Starts the fit and then puts the noted atoms into their regions, leaving out those with 0.
    // The messages are cleared again so that nothing the placing may have posted is counted by a
    // test.
    FITCC_FSDA_UTILITY_IMPL* start_placed()
    {
        FITCC_FSDA_UTILITY_IMPL* utility = start();
        for (const auto& [atom, region] : placements)
            if (region != 0)
                fit.put_in_region(atom, region);
        fit.messages.clear();
        return utility;
    }

    // Also holds the atoms without a region, so its size is the number of atoms made with lut().
    std::vector<std::pair<CDB_ATOM_NODE*, int>> placements;
};

} // namespace

TEST(SecuredSignals, ALevelTwoSignalMayNotFeedLevelOne)
{
    SIGNAL_FIT secured("XR_ROUTING_MEMBER high|a = ON\n");
    // The interface member is given in the section of "door", which is the last one.
    CDB_ATOM_NODE* source = secured.lut("high|a", k_high_id);
    CDB_ATOM_NODE* sink = secured.lut("vault|b", k_vault_id, source);
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_placed();
    // With no level assigned to it, the signal takes the level of the region its source lies in.
    EXPECT_EQ(utility->get_fsda_level_for_node(source), TSU_FSDA_LEVEL_2);
    EXPECT_FALSE(utility->check_all_assignments(true));
    // Two faults at once: the signal falls from level 2 to level 1, and the interface that lists
    // it, "door", abuts "vault" but not "high", so the crossing has no interface that joins both
    // ends.
    EXPECT_THAT(secured.collected_errors(), ElementsAre(171128, 171132)) << "door does not join the two";
    EXPECT_EQ(secured.fit.messages.find_all(171125).front()->get_sub_messages().front()->get_text(),
              "Signal \"high|a\" defaults to security level \"Level 2\", but feeds node \"vault|b\" which is in a "
              "region with a lower security level of \"Level 1\"");

    // Down to its own level, the signal may go.
    SIGNAL_FIT assigned("[region high]\nTS_SIGNAL_SECURITY_LEVEL high|a = SECURITY_LEVEL_1\n"
                        "[region bridge]\nXR_ROUTING_MEMBER high|a = ON\n");
    // Here the signal is assigned level 1 and is a member of "bridge", which lies between the two
    // regions, so both faults of the first fit are gone.
    CDB_ATOM_NODE* lowered = assigned.lut("high|a", k_high_id);
    CDB_ATOM_NODE* reader = assigned.lut("vault|b", k_vault_id, lowered);
    FITCC_FSDA_UTILITY_IMPL* checked = assigned.start_placed();
    EXPECT_TRUE(checked->check_all_assignments(true));
    // Both results start at 0, which is neither the bridge's number nor the level expected, so a
    // call that left them alone would fail the test. The level returned is the one assigned to the
    // signal, not that of its region.
    std::uint32_t interface_id = 0, level = 0;
    checked->get_classified_interface_and_level(lowered->get_preferred_oterm(),
                                                reader->get_input_term_by_type(DB_DATA_A), &interface_id, &level);
    EXPECT_EQ(interface_id, static_cast<std::uint32_t>(k_bridge_id));
    EXPECT_EQ(level, static_cast<std::uint32_t>(TSU_FSDA_LEVEL_1));
    (void)sink;
}

TEST(SecuredSignals, ACrossingWithoutAnInterfaceIsAnError)
{
    // The regions include "bridge" between "vault" and "high", but no signal is assigned to it.
    // Lying between two regions is not enough; without a routing member the crossing is an error.
    struct CASE {
        int from, to;
        std::vector<unsigned> errors;
    };
    // A secured signal that leaves for unsecured logic also falls in level.
    for (const CASE& c : {CASE{k_vault_id, k_high_id, {171132}}, CASE{k_vault_id, 0, {171128, 171133}},
                          CASE{0, k_vault_id, {171134}}}) {
        SIGNAL_FIT secured;
        // The inner call makes the source first, and its atom is then passed on as the source of
        // the outer one.
        secured.lut("x|to", c.to, secured.lut("x|from", c.from));
        EXPECT_FALSE(secured.start_placed()->check_all_assignments(true));
        EXPECT_THAT(secured.collected_errors(), ElementsAreArray(c.errors)) << c.from << " to " << c.to;
    }
}

TEST(SecuredSignals, InsideOneRegionNothingIsClassified)
{
    SIGNAL_FIT secured;
    CDB_ATOM_NODE* source = secured.lut("vault|a", k_vault_id);
    CDB_ATOM_NODE* sink = secured.lut("vault|b", k_vault_id, source);
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_placed();
    EXPECT_TRUE(utility->check_all_assignments(true));
    // A connection that stays in its region gets no properties, and with none at all the question
    // for interface and level ends the program. A caller has to know that the connection crosses
    // before it asks.
    EXPECT_TRUE(utility->get_oterm_properties().empty());
    std::uint32_t interface_id = 0, level = 0;
    EXPECT_DEATH(utility->get_classified_interface_and_level(
                     source->get_preferred_oterm(), sink->get_input_term_by_type(DB_DATA_A), &interface_id, &level),
                 "m_oterm_properties_hash.size\\(\\) != 0");
}

namespace {

// The parts of the path are separated by "||". An object that is no table gives null through the
// cast, so the tests assert the pointer before they read a row.
const RDB_TABLE_OBJECT* table_in(const RDB_FOLDER_OBJECT* folder, const std::string& path)
{
    return dynamic_cast<const RDB_TABLE_OBJECT*>(folder->find_object_by_path(path));
}

// Row 0 is the heading: a summary of two regions has three rows, and the tests read from index 1.
std::vector<std::string> row_texts(const RDB_TABLE_OBJECT* table, int index)
{
    std::vector<std::string> texts;
    for (const RDB_TABLE_ELEMENT& cell : table->get_row(index))
        texts.push_back(cell.get_string());
    return texts;
}

} // namespace

TEST(SecurityReport, CountsSignalsOnceAndTheirFanoutEach)
{
    // Unsecured logic feeds two nodes of "vault" through "door"; "vault" feeds "high" through "bridge".
    SIGNAL_FIT secured("XR_ROUTING_MEMBER open|s = ON\n[region bridge]\nXR_ROUTING_MEMBER vault|a = ON\n");
    CDB_ATOM_NODE* source = secured.lut("open|s", 0);
    CDB_ATOM_NODE* first = secured.lut("vault|a", k_vault_id, source);
    // A second reader of the same signal. It adds to the fanout of "open|s" but must not count as
    // another signal, which is the difference between the two numbers in "1 (2)".
    TEST_FITTER::connect(source, secured.lut("vault|b", k_vault_id), DB_DATA_A);
    secured.lut("high|c", k_high_id, first);
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_placed();
    ASSERT_TRUE(utility->check_all_assignments(true));

    // Called twice on purpose: the second report has to take the place of the first, or the folder
    // would be found twice below.
    utility->create_security_report();
    utility->create_security_report();
    const RDB_FOLDER_OBJECT* current = secured.fit.compile.facade()->get_report()->get_current_folder();
    int folders = 0;
    for (const auto& object : current->get_object_list())
        folders += object->get_name() == "Security Report";
    EXPECT_EQ(folders, 1) << "a second report replaces the first";

    const RDB_TABLE_OBJECT* summary = table_in(current, "Security Report||Secured Tessel Region Summary");
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->get_number_of_rows(), 3);
    // The last two cells are the inputs and the outputs, each as signals with connections in
    // brackets. "vault" receives "open|s" at two nodes, hence "1 (2)", and sends "vault|a" to one,
    // hence "1 (1)"; "high" receives that one and sends nothing.
    EXPECT_THAT(row_texts(summary, 1), ElementsAre("high", "Level 2", "", "1 (1)", "0 (0)"));
    EXPECT_THAT(row_texts(summary, 2), ElementsAre("vault", "Level 1", "", "1 (2)", "1 (1)"));

    const RDB_TABLE_OBJECT* interfaces = table_in(current, "Security Report||Security Routing Interfaces");
    ASSERT_NE(interfaces, nullptr);
    // The counts go by direction: first from the region named first to the second, then the other
    // way. "vault|a" passes "bridge" forwards, so it is "1 (1)" in the first count; "open|s"
    // enters "vault" through "door" and appears in the second as "1 (2)".
    EXPECT_THAT(row_texts(interfaces, 1), ElementsAre("bridge", "vault", "high", "1 (1)", "0 (0)"));
    EXPECT_THAT(row_texts(interfaces, 2), ElementsAre("door", "vault", "Unsecured Logic", "0 (0)", "1 (2)"));

    const RDB_TABLE_OBJECT* vault =
        table_in(current, "Security Report||Secured Tessel Region Inputs and Outputs||Secured Tessel Region vault");
    ASSERT_NE(vault, nullptr);
    // Four rows are the heading, one for each of the two readers of "open|s", and one for
    // "vault|a" on its way to "high".
    ASSERT_EQ(vault->get_number_of_rows(), 4) << "a crossing into another secured region is listed in both";
    EXPECT_THAT(row_texts(vault, 1),
                ElementsAre("open|s", "Unsecured Logic", "vault", "open|s", "vault|a", "door", "Unsecured"));
    EXPECT_THAT(row_texts(vault, 3), ElementsAre("vault|a", "vault", "high", "vault|a", "high|c", "bridge", "Level 1"));
}

TEST(SecurityReportDeathTest, AConnectionWithoutAnInterfaceIsAFault)
{
    SIGNAL_FIT secured;
    secured.lut("vault|b", k_vault_id, secured.lut("open|s", 0));
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_placed();
    EXPECT_FALSE(utility->check_all_assignments(true));
    // There is one entry for each region of the compiled storage. The vector is made outside the
    // death test, so what dies is the counting itself: it relies on a check that has passed and
    // cannot deal with a crossing that has no interface.
    std::vector<FITCC_FSDA_REGION_COUNTS> counts(
        TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED)->get_number_of_regions());
    EXPECT_DEATH(utility->count_region_signals(&counts), "region_id >= 0");
}

namespace {

// The partition "core" is the member of "vault"; "open" is logic beside it.
struct PARTITIONED_FIT : SIGNAL_FIT {
    // The text comes after the regions and opens the section of "vault" a second time, which adds
    // the member to the region already described. Unlike in SIGNAL_FIT, extra lines without a
    // header therefore belong to "vault". The instance can be a nested one such as "outer|core",
    // while the partition section keeps its name.
    explicit PARTITIONED_FIT(const std::string& extra = "", const std::string& core_instance = "core",
                             const std::string& regions = k_two_vaults)
        : SIGNAL_FIT("[partition core]\nPARTITION_INSTANCE " + core_instance + "\n[region vault]\nXR_MEMBER " +
                         core_instance + "\n" + extra,
                     regions)
    {}
    // The port manager goes last, after the utility and the fit that run alongside it. The base
    // destructor then destroys the utility and stops the fit once more, so both calls have to bear
    // being repeated.
    ~PARTITIONED_FIT()
    {
        FITCC_FSDA_UTILITY::destroy();
        fit.stop();
        bpm_drl_boundary_port_manager_delete(partitions);
    }
    // The partitions are set up after the test has made its atoms and before the fit starts. A
    // test that needs virtual ports does these steps itself, because the ports go in between
    // initialize() and start_placed().
    FITCC_FSDA_UTILITY_IMPL* start_partitioned()
    {
        partitions = bpm_drl_boundary_port_manager_factory(fit.compile.facade());
        partitions->initialize();
        return start_placed();
    }

    // Set here or by the test itself; either way the destructor deletes it, so a test must not.
    BPM_BOUNDARY_PORT_MANAGER* partitions = nullptr;
};

} // namespace

TEST(SeparationTemplate, NamesTheRegionsTheirBlocksAndTheInterfaceOfEachCrossing)
{
    PARTITIONED_FIT secured("[region door]\nXR_ROUTING_MEMBER open|s = ON\n");
    secured.lut("core|a", k_vault_id, secured.lut("open|s", 0));
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_partitioned();
    ASSERT_TRUE(utility->check_all_assignments(true));
    // The template is read next without a call to write_ksv_template(), so creating the report has
    // to write the file as well.
    utility->create_security_report();
    const std::string output_directory = gen_get_project_output_directory();
    const std::string text = read_text_file(output_directory + "top.palvor_ksv");
    // The one crossing shows up three times: as an output of the unsecured part, as an input of
    // "vault", and as a signal of "door" between the two.
    EXPECT_THAT(text, HasSubstr("\n\tregion \"<unsecured>\"\n#\t\tunused global input \\<your-unused-global-input-name-"
                                "here>\n\t\toutput \\open|s\n"));
    EXPECT_THAT(text, HasSubstr("\n\tregion \"vault\"\n\t\tblocks X10Y5..X17Y12\n#\t\tunused global input "
                                "\\<your-unused-global-input-name-here>\n\t\tinput \\open|s\n"));
    EXPECT_THAT(text, HasSubstr("\n\tinterface \"door\"\n\t\tregions \"<unsecured>\", \"vault\"\n\t\tblocks "
                                "X10Y13..X17Y14\n\t\tsignal \\open|s\n\nend\n"));
    EXPECT_THAT(text, HasSubstr("\nproject \"top\"\n\toption ignore-unused-global-signals\n"));

    // A file that cannot be written is a failure, and an error that fails the run.
    gen_set_project_output_directory(output_directory + "missing/folder");
    // The folder named above does not exist, so opening the file fails. The capture has to be in
    // place before the call, whose error is looked for in its text.
    const CAPTURED_MESSAGES messages;
    EXPECT_FALSE(utility->write_ksv_template());
    EXPECT_THAT(messages.text(), HasSubstr("Can't write file"));
    // The output directory outlives this test, so it is set back; otherwise later tests would try
    // to write into the missing folder.
    gen_set_project_output_directory("");
}

// A quote or a backslash in a name would end the quoted text early or start an escape; each is written escaped, so
// the interface's line names it whole and the lines after it keep their shape.
TEST(SeparationTemplate, AQuoteOrBackslashInARegionNameIsEscaped)
{
    std::string regions = k_two_vaults;
    regions.replace(regions.find("[region door]"), 13, "[region \"do \"\"or\\\"]");
    PARTITIONED_FIT secured("[region \"do \"\"or\\\"]\nXR_ROUTING_MEMBER open|s = ON\n", "core", regions);
    secured.lut("core|a", k_vault_id, secured.lut("open|s", 0));
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_partitioned();
    ASSERT_TRUE(utility->check_all_assignments(true));
    ASSERT_TRUE(utility->write_ksv_template());
    const std::string text = read_text_file(gen_get_project_output_directory() + "top.palvor_ksv");
    EXPECT_THAT(text, HasSubstr("\n\tinterface \"do \\\"or\\\\\"\n\t\tregions \"<unsecured>\", \"vault\"\n\t\tblocks "
                                "X10Y13..X17Y14\n\t\tsignal \\open|s\n\nend\n"));
}

TEST(SeparationTemplate, AGlobalSignalIsListedWhereItIsDrivenAndWhereItArrives)
{
    PARTITIONED_FIT secured;
    CDB_ATOM_NODE* clock = secured.lut("core|clk", k_vault_id);
    // Both readers take the signal through an input marked as global. One lies in the region of
    // the driver and one in "high", and no routing interface is assigned to the signal.
    for (const auto& [name, region] : {std::pair{"core|r1", k_vault_id}, std::pair{"high|r2", k_high_id}})
        secured.lut(name, region, clock)->get_input_term_by_type(DB_DATA_A)->set_global(CDB_GLOBAL_TYPE_AUTO);
    // This atom is connected to nothing. It makes sure that unsecured logic exists, so that the
    // missing "<unsecured>" entry is due to the lack of a connection and not to the lack of atoms.
    secured.lut("open|quiet", 0);
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_partitioned();
    ASSERT_TRUE(utility->write_ksv_template());
    const std::string text = read_text_file(gen_get_project_output_directory() + "top.palvor_ksv");
    EXPECT_THAT(text, HasSubstr("\n\tregion \"vault\"\n\t\tblocks X10Y5..X17Y12\n\t\tunused global output "
                                "\\core|clk\n\t\tglobal output \\core|clk\n#\t\tunused global input"));
    EXPECT_THAT(text, HasSubstr("\n\tregion \"high\"\n\t\tblocks X20Y5..X27Y12\n\t\tglobal input \\core|clk\n"));
    EXPECT_THAT(text, testing::Not(HasSubstr("<unsecured>"))) << "unsecured logic takes part in no connection";
}

TEST(SeparationTemplate, BusBitsInARowMakeOneEntry)
{
    PARTITIONED_FIT secured("[region door]\nXR_ROUTING_MEMBER open|bus[0] = ON\n");
    for (const char* bit : {"open|bus[0]", "open|bus[1]", "open|bus[2]"})
        secured.lut(std::string("core|") + bit, k_vault_id, secured.lut(bit, 0));
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_partitioned();
    // Called for the properties it fills in, which the loop below reads; whether the check passes
    // is of no interest here, so the result is dropped.
    utility->check_all_assignments(false);
    std::ostringstream out;
    FITCC_FSDA_TERM_SET oterms;
    for (const auto& [oterm, props] : utility->get_oterm_properties())
        oterms.insert(oterm);
    // The three terms are bits 0, 1 and 2 of one bus, so they are written as the single entry
    // "bus[0..2]" and not as three names.
    utility->write_ksv_signal_line(out, "input", oterms);
    EXPECT_EQ(out.str(), "\t\tinput \\open|bus[0..2]\n");
}

TEST(SecuredPartitions, OnlyALeafOtherThanTheTopMayBeSecured)
{
    struct CASE {
        const char* member;
        bool ok;
        std::vector<unsigned> errors;
    };
    // "outer" contains the partition "outer|inner" and is therefore no leaf, which gives the
    // error. "outer|inner" has nothing below it and passes.
    for (const CASE& c : {CASE{"outer", false, {171152}}, CASE{"outer|inner", true, {}}}) {
        SECURED_FIT secured(std::string(k_vault) + "XR_MEMBER " + c.member +
                            "\n[partition outer]\nPARTITION_INSTANCE outer\n"
                            "[partition inner]\nPARTITION_INSTANCE outer|inner\n");
        secured.fit.add_lut("outer|x");
        secured.fit.add_lut("outer|inner|y");
        BPM_BOUNDARY_PORT_MANAGER* partitions = bpm_drl_boundary_port_manager_factory(secured.fit.compile.facade());
        partitions->initialize();
        FITCC_FSDA_UTILITY_IMPL* utility = secured.start();
        EXPECT_EQ(utility->check_secure_partitions_are_leaves(), c.ok) << c.member;
        // Here the error is compared as a message of its own. This check posts directly and not
        // under the summary that check_all_assignments uses.
        EXPECT_EQ(secured.fit.messages.numbers(), c.errors) << c.member;
        // The utility is destroyed by hand so that it is gone before the port manager is deleted;
        // the fixture's destructor would come too late for that.
        FITCC_FSDA_UTILITY::destroy();
        bpm_drl_boundary_port_manager_delete(partitions);
    }
}

TEST(SecuredPartitions, EveryAtomOfASecuredPartitionFloatsInItsRegion)
{
    PARTITIONED_FIT secured;
    // Each atom has its part. "in_place" and "last" float in "vault" and pass, with "last" made
    // after the failing ones so that a good atom at the end cannot turn the result back to true.
    // "loose" has no region and "elsewhere" has the wrong one, which makes the two errors. "kept"
    // has no region either but comes from the last fit, and "free" is outside the partition.
    secured.lut("core|in_place", k_vault_id);
    CDB_ATOM_NODE* loose = secured.lut("core|loose", 0);
    CDB_ATOM_NODE* elsewhere = secured.lut("core|elsewhere", k_high_id);
    secured.lut("core|last", k_vault_id);
    secured.lut("core|kept", 0)->set_bit(CDB_ATOM_BITS_POST_FIT);
    secured.lut("open|free", 0);
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_partitioned();

    EXPECT_FALSE(utility->check_secure_partition_atoms_in_region()) << "atoms in place after the failing ones";
    const std::vector<const MSG_POST*> errors = secured.fit.messages.find_all(171156);
    ASSERT_EQ(errors.size(), 2u) << "the atom kept from the last fit and the unsecured one are not checked";
    EXPECT_EQ(errors[0]->get_text(), "Found conflicting placement constraints for node \"" + loose->get_string_hpath() +
                                         "\" assigned to secured region \"vault\"");
    EXPECT_THAT(errors[1]->get_text(), HasSubstr(elsewhere->get_string_hpath()));
}

// A pin of the secured partition "core" is tied to the top when its signal crosses core's boundary into the top
// partition; when core lies in "outer", a signal that stays in outer does not reach the top.
TEST(SecuredPartitions, APinOfASecuredPartitionMustReachTheTop)
{
    struct CASE {
        const char* buffers; // the partition prefix of the pins' buffers and of the logic beside them
        bool nested;
        std::vector<std::string> failing;
    };
    const std::vector<std::string> every_pin = {"core|i", "core|o", "core|b"};
    // In the first case the buffers lie in the top partition, so the signals of the pins cross
    // from "core" straight into it. In the second they lie in "outer" around "core", the signals
    // end there, and all three pins fail.
    for (const CASE& c : {CASE{"", false, {}}, CASE{"outer|", true, every_pin}}) {
        PARTITIONED_FIT secured(c.nested ? "[partition outer]\nPARTITION_INSTANCE outer\n" : "",
                                c.nested ? "outer|core" : "core");
        // Adds to the netlist of the same compile as the fixture, for the pads and buffers that
        // lut() cannot make.
        TEST_NETLIST design(secured.fit.compile.cap());
        const std::string core = c.nested ? "outer|core|" : "core|";
        const std::string beside = c.buffers;
        secured.lut(core + "logic", k_vault_id);
        CDB_ATOM_OTERM* data = design.out(design.lut(beside + "data"));
        CDB_ATOM_OTERM* enable = design.out(design.lut(beside + "enable"));
        // The pad carries the prefix of the secured partition, while the buffers made below carry
        // that of the logic beside it. This split is what makes the pin's signal cross the
        // boundary of "core".
        const auto pad = [&](const std::string& name, CDB_ATOM_BITS_ENUM direction) {
            CDB_ATOM_NODE* atom = design.add(CDB_ATOM_IO_PAD_ENUM, core + name);
            atom->set_bit(direction);
            return atom;
        };
        const auto input_buffer = [&](CDB_ATOM_NODE* atom, const std::string& name) {
            CDB_ATOM_NODE* buffer = design.add(CDB_ATOM_IO_IBUF_ENUM, beside + name + "~input");
            design.connect(design.out(atom), buffer, DB_BUFFER_IN);
        };
        // The buffer takes data and enable from outside "core" and drives the pad, so the signal
        // enters the partition; for an input the pad is the driver and the signal leaves.
        const auto output_buffer = [&](CDB_ATOM_NODE* atom, const std::string& name) {
            CDB_ATOM_NODE* buffer = design.add(CDB_ATOM_IO_OBUF_ENUM, beside + name + "~output");
            design.connect(data, buffer, DB_OBUF_IN);
            design.connect(enable, buffer, DB_OUTPUT_ENABLE);
            design.connect(design.out(buffer), atom, DB_PAD_IN);
        };
        input_buffer(pad("i", CDB_ATOM_BITS_INPUT), "i");
        output_buffer(pad("o", CDB_ATOM_BITS_OUTPUT), "o");
        // A bidirectional pad has both buffers, one connection in each direction, and must still
        // be reported once.
        CDB_ATOM_NODE* both = pad("b", CDB_ATOM_BITS_BIDIR);
        input_buffer(both, "b");
        output_buffer(both, "b");
        FITCC_FSDA_UTILITY_IMPL* utility = secured.start_partitioned();

        utility->check_secure_pins_reach_top();
        // The errors are looked up among the posted messages, so this has to come after the check
        // and before the search.
        utility->post_error_messages();
        std::vector<std::string> failing;
        for (const MSG_POST* error : secured.fit.messages.find_all(171150)) {
            EXPECT_THAT(error->get_text(), HasSubstr("in secured region \"vault\", but that pin is not connected to "
                                                     "a port in \"Top\""));
            const std::string text = error->get_text();
            // The name is the text between the first two quotes. Its last six characters are
            // compared, which turns "outer|core|i" into "core|i"; the names in every_pin are six
            // characters long for this reason, and a shorter path would make substr throw.
            const std::size_t start = text.find('"') + 1;
            const std::string path = text.substr(start, text.find('"', start) - start);
            failing.push_back(path.substr(path.size() - 6));
        }
        EXPECT_THAT(failing, ElementsAreArray(c.failing)) << c.buffers;
    }
}

TEST(SecuredPartitions, APassThroughGetsABufferAndOneWarning)
{
    PARTITIONED_FIT secured;
    CDB_ATOM_NODE* source = secured.lut("open|s", 0);
    CDB_ATOM_NODE* sink = secured.lut("open|t", 0, source);
    secured.partitions = bpm_drl_boundary_port_manager_factory(secured.fit.compile.facade());
    secured.partitions->initialize();
    // The signal enters "core" and leaves it again with nothing in between.
    const int core = secured.partitions->get_partition_id("core");
    const int entry = secured.partitions->create_virtual_port(core, BPM_BOUNDARY_PORT_TYPE_INPUT,
                                                              secured.fit.compile.name("core|in")->get_id());
    secured.partitions->attach_virtual_port_source(entry, source->get_preferred_oterm());
    // Giving the entry port as the last argument ties the output port to it, so the path through
    // "core" is a bare wire with no atom on it.
    const int exit = secured.partitions->create_virtual_port(core, BPM_BOUNDARY_PORT_TYPE_OUTPUT,
                                                             secured.fit.compile.name("core|out")->get_id(), entry);
    secured.partitions->attach_virtual_port(exit, sink->get_input_term_by_type(DB_DATA_A));
    // The fixture's start_partitioned() would make a second port manager and lose the ports just
    // created, so the test uses start_placed().
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_placed();

    EXPECT_TRUE(utility->check_and_fixup_tlr_assignments(true));
    // The wire itself is named in a sub-message; the warning above it appears once.
    ASSERT_EQ(secured.fit.messages.count(171161), 1);
    const MSG_POST* warning = secured.fit.messages.find_all(171161).front();
    EXPECT_THAT(sub_numbers(warning), ElementsAre(171160));
    EXPECT_EQ(
        warning->get_sub_messages().front()->get_text(),
        "Found wire connection between input port \"core|in\" and output port \"core|out\" in partition \"core\"");
    // The reader is now fed by a new atom and no longer by "open|s" directly. The atom belongs to
    // "core", which gives the secured partition something of its own on the path.
    const CDB_ATOM_NODE* buffer = sink->get_input_term_by_type(DB_DATA_A)->get_source_node();
    ASSERT_NE(buffer, source);
    EXPECT_THAT(buffer->get_string_hpath(), HasSubstr("ZIC_WIRE"));
    EXPECT_EQ(secured.partitions->get_node_partition(buffer), core);

    secured.fit.messages.clear();
    EXPECT_TRUE(utility->check_and_fixup_tlr_assignments(false)) << "the repaired path passes the checking run";
    EXPECT_TRUE(secured.fit.messages.all().empty());
}

TEST(SecuredPartitions, ThePadsAndBuffersOfASecuredPinMoveIntoItsRegion)
{
    PARTITIONED_FIT secured;
    TEST_NETLIST design(secured.fit.compile.cap());
    const TEST_PIN pin = design.input_pin("core|pin");
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_partitioned();
    // Neither the pad nor its buffer was given a region, though both belong to "core", the member
    // of "vault". The first call moves them and posts one message for each, hence two.
    EXPECT_TRUE(utility->check_io_groups(true));
    EXPECT_EQ(secured.fit.messages.count(171155), 2);
    EXPECT_THAT(secured.fit.messages.text_of(171155), HasSubstr("to secured region \"vault\""));
    EXPECT_EQ(secured.fit.region_of(pin.pad), k_vault_id);
    EXPECT_EQ(secured.fit.region_of(pin.input_buffer), k_vault_id);

    secured.fit.messages.clear();
    // Both are in place by now, so a repeated call must pass without moving or reporting anything.
    EXPECT_TRUE(utility->check_io_groups(true));
    EXPECT_TRUE(secured.fit.messages.all().empty()) << "nothing moves a second time";
}

// "core|a" leaves "core" through the port "core|out", which names the signal first; "core|a" is its second name.
TEST(SecuredSignals, TheLevelAssignmentsOfOneSignalMustAgree)
{
    struct CASE {
        const char* assignments;
        std::vector<unsigned> errors;
        int warnings;
        e_TSU_FSDA_LEVEL level_of_out;
    };
    // The source lies in "vault". Two names with different levels are an error and two with the
    // same level a warning. A level given in the section of "high" is refused, since that is not
    // the region of the source, and it makes no difference which of the two names carries it. In
    // the cases that fail, no secured level remains under "core|out".
    const CASE cases[] = {
        {"[region vault]\nTS_SIGNAL_SECURITY_LEVEL core|a = SECURITY_LEVEL_1\n"
         "TS_SIGNAL_SECURITY_LEVEL core|out = SECURITY_LEVEL_2\n",
         {171131},
         0,
         TSU_FSDA_UNSECURED},
        {"[region vault]\nTS_SIGNAL_SECURITY_LEVEL core|a = SECURITY_LEVEL_1\n"
         "TS_SIGNAL_SECURITY_LEVEL core|out = SECURITY_LEVEL_1\n",
         {},
         1,
         TSU_FSDA_LEVEL_1},
        {"[region high]\nTS_SIGNAL_SECURITY_LEVEL core|a = SECURITY_LEVEL_1\n", {171129}, 0, TSU_FSDA_UNSECURED},
        {"[region high]\nTS_SIGNAL_SECURITY_LEVEL core|out = SECURITY_LEVEL_1\n", {171129}, 0, TSU_FSDA_UNSECURED},
    };
    for (const CASE& c : cases) {
        // The membership of "bridge" is common to all cases. Without it the crossing from "vault"
        // to "high" would add an error of its own to each list.
        PARTITIONED_FIT secured(std::string("[region bridge]\nXR_ROUTING_MEMBER core|out = ON\n") + c.assignments);
        CDB_ATOM_NODE* source = secured.lut("core|a", k_vault_id);
        CDB_ATOM_NODE* sink = secured.lut("high|b", k_high_id, source);
        secured.partitions = bpm_drl_boundary_port_manager_factory(secured.fit.compile.facade());
        secured.partitions->initialize();
        const int exit = secured.partitions->create_virtual_port(secured.partitions->get_partition_id("core"),
                                                                 BPM_BOUNDARY_PORT_TYPE_OUTPUT,
                                                                 secured.fit.compile.name("core|out")->get_id());
        secured.partitions->attach_virtual_port_source(exit, source->get_preferred_oterm());
        secured.partitions->attach_virtual_port(exit, sink->get_input_term_by_type(DB_DATA_A));
        FITCC_FSDA_UTILITY_IMPL* utility = secured.start_placed();

        EXPECT_EQ(utility->check_all_assignments(true), c.errors.empty()) << c.assignments;
        // collected_errors() expects exactly one summary, and there is none when the check passes,
        // so it is called for the failing cases alone.
        if (!c.errors.empty()) {
            EXPECT_THAT(secured.collected_errors(), ElementsAreArray(c.errors)) << c.assignments;
        }
        EXPECT_EQ(secured.fit.messages.count(171130), c.warnings) << c.assignments;
        // Whether the two names clash or merely repeat each other, the message lists both. The
        // cases with a level from the wrong region post neither number, and the loop finds nothing
        // to check.
        for (const unsigned number : {171130u, 171131u})
            for (const MSG_POST* message : secured.fit.messages.find_all(number))
                EXPECT_THAT(sub_numbers(message), ElementsAre(171127, 171127)) << "each name with its level";
        const auto& properties = utility->get_oterm_properties();
        const auto found = properties.find(source->get_preferred_oterm());
        ASSERT_NE(found, properties.end()) << c.assignments;
        const auto& levels = found->second.m_level_asgmt_by_name_hash;
        const auto out = levels.find("core|out");
        // No entry under the name and an entry without a secured level are treated alike.
        EXPECT_EQ(out == levels.end() ? TSU_FSDA_UNSECURED : out->second, c.level_of_out) << c.assignments;
    }
}

namespace {

// Accepts every constraint but that of one atom, and keeps what it was asked to place.
struct REFUSING_MANAGER : FITCC_PLACEMENT_MANAGER {
    // Refusal happens here, before place_atom() is called, so a refused atom never gets into
    // "placed".
    bool may_add_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT*, FITCC_FAIL_REASON_ENUM*,
                                     FITCC_MSGR*) override
    {
        return atom_id != refused;
    }
    bool place_atom(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint, FITCC_FAIL_REASON_ENUM*,
                    FITCC_MSGR*) override
    {
        placed[atom_id] = constraint->get_floating_constraint().get_tessel_id();
        return true;
    }
    void remove_atom_placement(int atom_id, int) override { placed.erase(atom_id); }
    bool is_netlist_legal(FITCC_FAIL_REASON_ENUM*, FITCC_MSGR*) override { return true; }
    void indicate_atom_was_deleted_from_netlist(int atom_id) override { placed.erase(atom_id); }
    bool indicate_atom_was_added_to_netlist(int, FITCC_FAIL_REASON_ENUM*, FITCC_MSGR*) override { return true; }

    // Stays at -1 in the run where nothing is to be refused; the test sets it to the id of one
    // atom otherwise.
    int refused = -1;
    std::map<int, int> placed; // the region that each atom was given to float in
};

} // namespace

// During a fit the moved I/O atoms go through the placement director, which may refuse one; what moved before stays.
TEST(SecuredPartitions, AMovedPinGoesThroughThePlacementDirector)
{
    for (const bool refuse : {false, true}) {
        PARTITIONED_FIT secured;
        TEST_NETLIST design(secured.fit.compile.cap());
        const TEST_PIN pin =
            design.bidir_pin("core|pin", design.out(design.lut("core|data")), design.out(design.lut("core|enable")));
        FITCC_FSDA_UTILITY_IMPL* utility = secured.start_partitioned();
        FITCC_PLACEMENT_DIRECTOR::create_director(secured.fit.env());
        REFUSING_MANAGER manager;
        if (refuse)
            manager.refused = pin.input_buffer->get_id();
        FITCC_PLACEMENT_DIRECTOR::get_director()->add_placement_manager(&manager);

        // The order of the group matters. The input buffer is second, so when it is refused the
        // pad has already been handed over and the output buffer has not.
        const std::vector<CDB_ATOM_NODE*> group = {pin.pad, pin.input_buffer, pin.output_buffer};
        EXPECT_EQ(utility->move_io_group_to_secure_region(group, true, FITCC_PLACEMENT_DIRECTOR::get_director()),
                  !refuse);
        std::map<int, int> expected = {{pin.pad->get_id(), k_vault_id}};
        if (!refuse) {
            expected[pin.input_buffer->get_id()] = k_vault_id;
            expected[pin.output_buffer->get_id()] = k_vault_id;
        }
        EXPECT_EQ(manager.placed, expected) << "a refusal hands over nothing after it";
        // All three members have their new region in the netlist even after a refusal, and all
        // three moves are reported. The refusal shows in the result and in what the manager was
        // asked to place.
        for (const CDB_ATOM_NODE* member : group)
            EXPECT_EQ(secured.fit.region_of(member), k_vault_id) << member->get_string_hpath();
        EXPECT_EQ(secured.fit.messages.count(171155), 3);
        // The director holds a pointer to the manager, which is local to this round of the loop,
        // so it has to go before the manager does.
        FITCC_PLACEMENT_DIRECTOR::destroy_director();
    }
}

TEST(SecuredSignals, AssignmentsThatNoSignalUsedAreWarnedAbout)
{
    SIGNAL_FIT secured("[region high]\nTS_SIGNAL_SECURITY_LEVEL high|a = SECURITY_LEVEL_1\n"
                       "TS_SIGNAL_SECURITY_LEVEL high|unused = SECURITY_LEVEL_1\n"
                       "[region bridge]\nXR_ROUTING_MEMBER high|a = ON\nXR_ROUTING_MEMBER nobody = ON\n");
    // This one connection uses up the level assignment and the membership of "high|a". The
    // assignments for "high|unused" and "nobody" are left over, and each gives a warning.
    secured.lut("vault|b", k_vault_id, secured.lut("high|a", k_high_id));
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_placed();
    EXPECT_TRUE(utility->check_all_assignments(true));
    EXPECT_THAT(secured.fit.messages.numbers(), ElementsAre(171149, 171148)) << "the assignments that no signal used";
    secured.fit.messages.clear();
    // With false the result is the same but the warnings are left out.
    EXPECT_TRUE(utility->check_all_assignments(false));
    EXPECT_TRUE(secured.fit.messages.all().empty()) << "without warnings";
}

TEST(SecuredSignals, TheDestinationsOfAPinInOneRegionShareTheirDelayChain)
{
    SIGNAL_FIT secured("[region door]\nXR_ROUTING_MEMBER pin = ON\n");
    TEST_NETLIST design(secured.fit.compile.cap());
    const TEST_PIN pin = design.input_pin("pin");
    // Three readers of one pin, all in "vault". The first two have the same delay setting, 3, and
    // the third breaks the rule with 5. The message speaks of 2, which is the number of different
    // settings and not of readers.
    for (const int index : {3, 3, 5}) {
        // The pin is not made with lut(), so the list of placements is empty at first and the
        // names run from "vault|r0" to "vault|r2".
        CDB_ATOM_NODE* sink = secured.lut("vault|r" + std::to_string(secured.placements.size()), k_vault_id);
        // The input is made by hand and not with connect(), because the delay chain is set on the
        // input term itself.
        CDB_ATOM_ITERM* input = sink->create_input_term(DB_DATA_A);
        input->insert_fanin(pin.signal);
        input->set_delay_chain(DB_PAD_TO_CORE_DELAY, index, true);
    }
    FITCC_FSDA_UTILITY_IMPL* utility = secured.start_placed();
    EXPECT_FALSE(utility->check_all_assignments(true));
    EXPECT_THAT(secured.collected_errors(), ElementsAre(171162));
    EXPECT_THAT(secured.fit.messages.find_all(171125).front()->get_sub_messages().front()->get_text(),
                HasSubstr("has 2 destinations in secured region \"vault\""));
}
