// The block netlists of the sample projects, which Icarus Verilog must accept with empty modules for the block types.

#include "support/flows/test_flow.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using testing::HasSubstr;

namespace {

// The ports and parameters that the netlist gives each block type.
struct BLOCK_TYPE {
    std::set<std::string> ports;
    std::set<std::string> parameters;
};

// An empty module for each type that the netlist instantiates, with every port and parameter it uses.
std::string empty_modules(const std::string& verilog)
{
    static const std::regex instance_line(R"(^  (\w+) (\\\S+|\w+) \((\);)?$)");
    static const std::regex port_line(R"(^    \.(\w+)\()");
    static const std::regex parameter_line(R"(^  defparam (\\\S+|\w+) \.(\w+) = )");
    std::map<std::string, BLOCK_TYPE> types;
    std::map<std::string, std::string> type_of_instance;
    std::istringstream lines(verilog);
    std::string current;
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, instance_line) && match[1] != "module") {
            current = match[1];
            type_of_instance[match[2]] = current;
            types[current];
        } else if (!current.empty() && std::regex_search(line, match, port_line)) {
            types[current].ports.insert(match[1]);
        } else if (std::regex_search(line, match, parameter_line)) {
            types[type_of_instance.at(match[1])].parameters.insert(match[2]);
        } else if (line == "  );") {
            current.clear();
        }
    }
    std::string text;
    for (const auto& [name, type] : types) {
        text += "module " + name + "(" + fmt::format("{}", fmt::join(type.ports, ", ")) + ");\n";
        for (const std::string& port : type.ports)
            text += "  input [63:0] " + port + ";\n";
        for (const std::string& parameter : type.parameters)
            text += "  parameter " + parameter + " = 0;\n";
        text += "endmodule\n";
    }
    return text;
}

void expect_icarus_accepts(const std::string& design)
{
    const std::string verilog = read_text_file(design + ".v");
    write_text_file("blocks.v", empty_modules(verilog));
    const PROGRAM_RESULT compiled = run_program({"iverilog", "-g2005", "-o", "design.vvp", design + ".v", "blocks.v"});
    EXPECT_EQ(compiled.status, 0) << compiled.output;
    EXPECT_THAT(compiled.output, testing::Not(HasSubstr("error")));
}

} // namespace

TEST(PalvorBsg, WritesTheSorrelSampleAsVerilogAndJson)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    ASSERT_EQ(sample.run_tool("palvor_fit").status, 0);
    const PROGRAM_RESULT result =
        run_program({program_path("palvor_bsg"), "demo", "--verilog", "demo.v", "--json", "demo.json"});
    ASSERT_EQ(result.status, 0) << result.output;
    expect_icarus_accepts("demo");
    const std::string json = read_text_file("demo.json");
    EXPECT_THAT(json, HasSubstr("\"dff_reg\""));
    EXPECT_THAT(json, HasSubstr("\"icd_name\""));
}

TEST(PalvorBsg, WritesTheHalvernSampleThatItsScriptFitted)
{
    const TEST_SAMPLE sample("demo48");
    std::filesystem::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl");
    sample.synthesize();
    ASSERT_EQ(run_program({program_path("palvor_sh"), "-t", "fit.tcl"}).status, 0);
    const PROGRAM_RESULT result = run_program({program_path("palvor_bsg"), "demo48", "--verilog", "demo48.v"});
    ASSERT_EQ(result.status, 0) << result.output;
    expect_icarus_accepts("demo48");
}

TEST(PalvorBsg, RefusesAProjectWithoutAFitAndCallsWithoutAFile)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    const PROGRAM_RESULT unfitted = run_program({program_path("palvor_bsg"), "demo", "--verilog", "demo.v"});
    EXPECT_EQ(unfitted.status, 1);
    EXPECT_THAT(unfitted.output, HasSubstr("has no fitted design"));
    EXPECT_EQ(run_program({program_path("palvor_bsg"), "demo"}).status, 2);
}
