// The block netlists of the sample projects, which Icarus Verilog must accept with empty modules for the block types.

#include "platform/dbcm/dbcm_chip.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/persist/pdb_file.h"
#include "support/flows/test_flow.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using testing::HasSubstr;

namespace {

// The ports and parameters that the netlist gives each block type.
struct BLOCK_TYPE {
    // Sets, because many instances of one type repeat the same names, and a module may declare
    // each name once.
    std::set<std::string> ports;
    std::set<std::string> parameters;
};

// An empty module for each type that the netlist instantiates, with every port and parameter it uses.
std::string empty_modules(const std::string& verilog)
{
    // Matches an instance's opening line, with a plain name or an escaped one that starts with a
    // backslash and runs to the next blank. The optional end accepts an instance without
    // connections, closed on the same line.
    static const std::regex instance_line(R"(^  (\w+) (\\\S+|\w+) \((\);)?$)");
    static const std::regex port_line(R"(^    \.(\w+)\()");
    // The captured name keeps its backslash, as in the instance pattern, so both give the same
    // key: "defparam \lab .P_LUT__MODE = ..." yields "\lab" and "P_LUT__MODE".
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
            // Makes the entry even if no port follows, so that a type without connections still
            // gets a module.
            types[current];
        } else if (!current.empty() && std::regex_search(line, match, port_line)) {
            types[current].ports.insert(match[1]);
        } else if (std::regex_search(line, match, parameter_line)) {
            // A defparam names the instance, not its type, so the instance must come earlier in
            // the netlist; at() throws for a name not seen yet.
            types[type_of_instance.at(match[1])].parameters.insert(match[2]);
        } else if (line == "  );") {
            current.clear();
        }
    }
    std::string text;
    for (const auto& [name, type] : types) {
        text += "module " + name + "(" + fmt::format("{}", fmt::join(type.ports, ", ")) + ");\n";
        // The netlist text shows no direction or width here, so every port becomes a 64-bit input.
        // An input also accepts a constant, which an output would not.
        for (const std::string& port : type.ports)
            text += "  input [63:0] " + port + ";\n";
        // The zero is a placeholder: an untyped parameter takes the type of the value that
        // overrides it, so strings work as well as numbers.
        for (const std::string& parameter : type.parameters)
            text += "  parameter " + parameter + " = 0;\n";
        text += "endmodule\n";
    }
    return text;
}

// Compiles the netlist from the working folder together with the modules derived from it. This
// checks the syntax and that the names resolve, but not the ports against a real definition of the
// block types, as both sides come from the same text.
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
    // An assertion that ends the test, since the netlist can only be written from a fitted design.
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
    // The script takes the place of a direct call of the fitter, and must be in the working folder
    // before the shell opens it by its bare name.
    std::filesystem::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl");
    sample.synthesize();
    ASSERT_EQ(run_program({program_path("palvor_sh"), "-t", "fit.tcl"}).status, 0);
    const PROGRAM_RESULT result = run_program({program_path("palvor_bsg"), "demo48", "--verilog", "demo48.v"});
    ASSERT_EQ(result.status, 0) << result.output;
    expect_icarus_accepts("demo48");
}

// Gives the fitted sample a block-configuration model in which the logic block of its first logic cell is configured,
// and an empty map of terminals to block ports.
void write_model_of_one_block(const TEST_SAMPLE& sample)
{
    const std::unique_ptr<CMP_FACADE> facade = sample.load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    // The device for the chip's part has to be created before get_current_device() is asked for it
    // below. The ASSERT macros return from the function they stand in, which is why this helper
    // returns void.
    ASSERT_TRUE(DMGR_UTILITY::create_device(chip.get_part_enum()));
    const CDB_ATOM_NODE* cell = nullptr;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
        if (cell == nullptr && atom->is_lcell_comb())
            cell = atom;
    ASSERT_NE(cell, nullptr);
    // Goes from the cell's fitted location to the top-level block there, whose coordinates place
    // the model's block on the device. Without a fit there would be no such location to follow.
    const DDKN_PLACE_BLOCK* block = DMGR_UTILITY::get_current_device()
                                        ->get_die_info()
                                        ->get_ddkn_die_info()
                                        ->get_place_info()
                                        ->get_place_block(cell->get_location_index())
                                        ->get_top_level_block();

    auto intent = std::make_shared<DBCM_INTENT>();
    intent->add_attribute("lut__mode", {DBCM_ATTRIBUTE::CUSTOM, BCM_SYMBOL::intern("NORMAL")});
    DBCM_CHIP model;
    const BCM_HPATH path = BCM_HPATH::parse("lab");
    model.get_device().add_top_level_instance(path, {BCM_SYMBOL::intern("la_lab"), "lab"},
                                              {block->get_x(), block->get_y(), block->get_z()});
    // The type declares the mode with NORMAL and the instance sets ARITH, so finding ARITH in the
    // netlist shows that the instance's own value arrived. The path must be the one placed on the
    // device above, as it joins the two entries.
    model.add_instance(path, DBCM_INSTANCE(BCM_SYMBOL::intern("la_lab"), intent))
        .set_symbol("lut__mode", BCM_SYMBOL::intern("ARITH"));
    pdb_write_file("db/demo.bcm", {"block configurations", ".bcm", 1}, dbcm_write_text(model));
    pdb_write_file("db/demo.u2b2pm", {"block port map", ".u2b2pm", 1}, "");
}

TEST(PalvorBsg, ConfiguresTheBlocksOfTheRevisionsModel)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    ASSERT_EQ(sample.run_tool("palvor_fit").status, 0);
    // Comes after the fit, whose locations it reads, and before the netlist writer, which has to
    // find the model in the database.
    write_model_of_one_block(sample);
    const PROGRAM_RESULT result = run_program({program_path("palvor_bsg"), "demo", "--verilog", "demo.v"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("BLOCK_IMPORT: lab "));
    const std::string verilog = read_text_file("demo.v");
    EXPECT_THAT(verilog, HasSubstr("la_lab_sw_wrapper \\lab ("));
    // The attribute lut__mode appears in upper case with the prefix P_, and the blank after \lab
    // ends the escaped name.
    EXPECT_THAT(verilog, HasSubstr("defparam \\lab .P_LUT__MODE = \"ARITH\" ;"));
    expect_icarus_accepts("demo");
}

// Tells two failures apart by exit status: 1 for a project that is synthesized but not fitted, 2
// for a call that names no file to write.
TEST(PalvorBsg, RefusesAProjectWithoutAFitAndCallsWithoutAFile)
{
    const TEST_SAMPLE sample("demo");
    sample.synthesize();
    const PROGRAM_RESULT unfitted = run_program({program_path("palvor_bsg"), "demo", "--verilog", "demo.v"});
    EXPECT_EQ(unfitted.status, 1);
    EXPECT_THAT(unfitted.output, HasSubstr("has no fitted design"));
    EXPECT_EQ(run_program({program_path("palvor_bsg"), "demo"}).status, 2);
}
