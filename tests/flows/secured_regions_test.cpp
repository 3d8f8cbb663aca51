// The sample in partitions on a family that keeps secured regions: the counter and the shifter each in a fenced region
// of its own security level, joined to each other and to the unsecured logic by security routing interfaces.
#include "flows/demo_fixture.h"
#include "platform/base/file_system.h"
#include "platform/netlist/cdb_atom_term.h"

#include <set>

using testing::HasSubstr;

namespace {

constexpr const char* k_sample_part = "FAMILY = Sorrel\nDEVICE = SR1K5Q100C8";
// Large enough for two secured regions of eight by eight with an interface between them.
constexpr const char* k_secured_part = "FAMILY = Halvern V\nDEVICE = HV8KQ144C2";
constexpr const char* k_sample_pin = "LOCATION clk = PIN_11";
constexpr const char* k_sample_regions = "[region counter_area]";

// The inputs of the counter and the shifter that come from the pins.
constexpr const char* k_counter_inputs[] = {"reset_n~input", "enable~input"};
constexpr const char* k_shifter_inputs[] = {"reset_n~input",    "enable~input",     "data_in[0]~input",
                                            "data_in[1]~input", "data_in[2]~input", "data_in[3]~input"};

struct REGION {
    const char* name;
    const char* origin;
    int width;
    int height;
    std::string lines; // members, levels and the signals of an interface
};

std::string section_of(const REGION& region)
{
    return fmt::format("\n[region {}]\nXR_ORIGIN = {}\nXR_WIDTH = {}\nXR_HEIGHT = {}\n{}", region.name, region.origin,
                       region.width, region.height, region.lines);
}

std::string routing_members(const auto& signals)
{
    std::string lines = "XR_ROUTING_INTERFACE\n";
    for (const auto& signal : signals)
        lines += fmt::format("XR_ROUTING_MEMBER \"{}\"\n", signal);
    return lines;
}

// How the floorplan differs from the one that keeps every crossing in an interface.
enum FLOORPLAN { SOUND, NO_INTERFACE_BETWEEN, SHIFTER_OVER_COUNTER };

struct SECURED_SAMPLE : TEST_SAMPLE {
    SECURED_SAMPLE() : TEST_SAMPLE("partitions")
    {
        edit("partitions.zsf", k_sample_part, k_secured_part);
        edit("partitions.zsf", k_sample_pin, "");
        // The regions of the sample go; the new ones follow the partitions.
        std::string settings = read_text_file("partitions.zsf");
        write_text_file("partitions.zsf", settings.substr(0, settings.find(k_sample_regions)));
    }

    // The sources of the checker's inputs that the shifter drives, by name: they leave its region for unsecured logic.
    std::set<std::string> shifter_outputs_to_checker() const
    {
        synthesize();
        std::set<std::string> names;
        const std::unique_ptr<CMP_FACADE> facade = load(CMP_STAGE_SYNTHESIZED);
        for (const CDB_ATOM_NODE* atom : facade->get_chip_entry()->get_atom_netlist()->nodes()) {
            if (!atom->get_string_hpath().starts_with("parity:checker|"))
                continue;
            for (const CDB_ATOM_ITERM* input : atom->iterms())
                if (const CDB_ATOM_NODE* source = input->get_source_node();
                    source && source->get_string_hpath().starts_with("shift_reg:shifter|"))
                    names.insert(source->get_string_hpath());
        }
        return names;
    }

    void add_regions(FLOORPLAN floorplan) const
    {
        const std::set<std::string> leaving = shifter_outputs_to_checker();
        ASSERT_FALSE(leaving.empty());
        std::string shifter_lines = "XR_RESERVED\nXR_SECURITY_LEVEL = SECURITY_LEVEL_2\nXR_MEMBER shift_reg:shifter\n";
        for (const std::string& signal : leaving)
            shifter_lines += fmt::format("TS_SIGNAL_SECURITY_LEVEL \"{}\" = UNSECURED\n", signal);
        std::vector<std::string> counter_outputs;
        for (int bit = 0; bit < 16; ++bit)
            counter_outputs.push_back(fmt::format("counter:count|q[{}]", bit));
        std::vector<std::string> shifter_crossings(std::begin(k_shifter_inputs), std::end(k_shifter_inputs));
        shifter_crossings.insert(shifter_crossings.end(), leaving.begin(), leaving.end());

        std::vector<REGION> regions = {
            {"counter_area", "X1_Y1", 8, 8,
             "XR_RESERVED\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\nXR_MEMBER counter:count\n"},
            {"shifter_area", floorplan == SHIFTER_OVER_COUNTER ? "X5_Y1" : "X13_Y1", 8, 8, shifter_lines},
            {"counter_door", "X1_Y9", 8, 2, routing_members(k_counter_inputs)},
            {"shifter_door", "X13_Y9", 8, 2, routing_members(shifter_crossings)},
        };
        if (floorplan != NO_INTERFACE_BETWEEN)
            regions.push_back({"between", "X9_Y1", 4, 8, routing_members(counter_outputs)});
        std::string sections;
        for (const REGION& region : regions)
            sections += section_of(region);
        write_text_file("partitions.zsf", read_text_file("partitions.zsf") + sections);
        synthesize();
    }
};

// A line of the text that holds each of the cells.
bool has_row(const std::string& text, const std::vector<std::string>& cells)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (std::ranges::all_of(cells, [&](const std::string& cell) { return line.find(cell) != std::string::npos; }))
            return true;
    return false;
}

struct SecuredRegions : testing::Test, SECURED_SAMPLE {};

TEST_F(SecuredRegions, GiveTheSecurityReportAndTheVerificationTemplate)
{
    add_regions(SOUND);
    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;
    EXPECT_THAT(fit.output, HasSubstr("Fitter was successful. 0 errors, 0 warnings"));

    const std::string report = read_text_file("partitions.fit.rpt");
    EXPECT_THAT(report, HasSubstr("Security Report"));
    EXPECT_TRUE(has_row(report, {"| counter_area ", "| Level 1 ", "| counter:count "}));
    EXPECT_TRUE(has_row(report, {"| shifter_area ", "| Level 2 ", "| shift_reg:shifter "}));
    EXPECT_TRUE(has_row(report, {"| between ", "| counter_area ", "| shifter_area ", "| 16 (64) "}));
    EXPECT_TRUE(has_row(report, {"| counter_door ", "| counter_area ", "| Unsecured Logic "}));

    const std::string verification = read_text_file("partitions.palvor_ksv");
    for (const char* entry : {"region \"counter_area\"", "region \"shifter_area\"", "interface \"between\"",
                              "interface \"counter_door\"", "interface \"shifter_door\""})
        EXPECT_THAT(verification, HasSubstr(entry));
    EXPECT_THAT(verification, HasSubstr("device \"HV8KQ144C2\""));
}

struct LEAKY_FLOORPLAN {
    FLOORPLAN floorplan;
    const char* error;
};

constexpr LEAKY_FLOORPLAN k_leaky_floorplans[] = {
    {NO_INTERFACE_BETWEEN, "Error (171132): Signal \"counter:count|q[0]\" is an output of secured region "
                           "\"counter_area\", and is missing a security routing interface assignment"},
    {SHIFTER_OVER_COUNTER, "Error (171139): Region \"counter_area\" and region \"shifter_area\" overlap"},
};

struct LeakyFloorplan : testing::TestWithParam<LEAKY_FLOORPLAN>, SECURED_SAMPLE {};

INSTANTIATE_TEST_SUITE_P(Each, LeakyFloorplan, testing::ValuesIn(k_leaky_floorplans));

TEST_P(LeakyFloorplan, FailsTheChecksBeforeAnythingIsPlaced)
{
    add_regions(GetParam().floorplan);
    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    EXPECT_EQ(fit.status, EXIT_FAILURE) << fit.output;
    EXPECT_THAT(fit.output, HasSubstr("Error (171125): Separation design flow failed due to the following"));
    EXPECT_THAT(fit.output, HasSubstr(GetParam().error));
    EXPECT_FALSE(std::filesystem::exists("partitions.palvor_ksv"));
}

} // namespace
