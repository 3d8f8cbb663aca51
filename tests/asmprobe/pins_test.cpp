/*
 * Runs the fit_dump flow in process on a small netlist and a test device, and compares the text of
 * both files. PIN_BENCH points the shared ASMDBG_DEBUG_ENV at its own netlist, pads and package; a
 * test adds placed pins and then calls dump(), which returns the ffit body and leaves the fit text
 * and the ffit head in members. Pin numbers follow the order in which pins are added, which lets
 * the tests state whole lines.
 */
#include "comp/asmdbg/asmdbg.h"
#include "platform/base/version_info.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

namespace {

// The environment of a design with pins on a test device, and the flow's files in a temporary folder.
struct PIN_BENCH {
    // The environment is a singleton that keeps pointers into this bench, so the flow may run only
    // while the bench lives, and a later bench must set them all again.
    PIN_BENCH()
    {
        ASMDBG_DEBUG_ENV& env = ASMDBG_DEBUG_ENV::get_instance();
        env.m_atom_netlist = design.netlist();
        env.m_pad_info = &device.pads();
        env.m_pkg_info = &device.package();
        env.m_part_text = "PART";
    }

    TEST_PIN add_input(const std::string& name) { return place(design.input_pin(name)); }

    TEST_PIN place(const TEST_PIN& pin)
    {
        // Each pin gets a new io numbered one above the count so far: the first pin lands on 1,
        // shown as P1 in the fit file, the second on 2.
        const TEST_IO io = device.add_io(0, static_cast<int>(device.ios().size()) + 1);
        TEST_NETLIST::place(pin.pad, io.pad);
        return pin;
    }

    // What the flow writes to the ffit file of chip "top", without its head.
    std::string dump()
    {
        // Declared first so that it outlives the flow and the reading of both files below.
        TEMP_FOLDER folder;
        FIO_PATH path;
        path.base("top");
        ASMDBG_DEBUG_ENV::get_instance().set_output_path(path);
        std::vector<const char*> options = {"-ffit", "-fit"};
        ASMDBG_FIT_DUMP_FLOW flow(options);
        flow.setup();
        flow.run();
        const std::string ffit = read_text_file("top.ffit");
        fit = read_text_file("top.fit");
        // Cutting at the BEGIN line keeps the version and the generation time, which vary, out of
        // the text that the tests match whole.
        ffit_head = ffit.substr(0, ffit.find("// BEGIN\n"));
        return ffit.substr(ffit.find("// BEGIN\n"));
    }

    TEST_DEVICE device{DEV_FAMILY_SORREL};
    TEST_NETLIST design;
    std::string fit;
    std::string ffit_head;
};

TEST(Pins, TheTopEntityIsLeftOutAndTheConfigurationClockSkipped)
{
    PIN_BENCH bench;
    bench.add_input("top:inst|pin");
    // This pin still takes the second io, which is why "plain" is expected at P3 though only two
    // pins are listed.
    bench.add_input("CORVANI_DCLK");
    bench.add_input("plain");
    const std::string ffit = bench.dump();
    // MatchesRegex must match the entire text, so an extra line for the skipped clock would fail
    // it. The pad's macro name is left open.
    EXPECT_THAT(ffit, testing::MatchesRegex("// BEGIN\n\t`define inst\\|pin [a-z0-9_]+\t// INPUT\n"
                                            "\t`define plain [a-z0-9_]+\t// INPUT\n// END;"));
    EXPECT_THAT(bench.fit,
                testing::HasSubstr("\t\"inst|pin\"\t: INPUT_PIN \t= P1\t;\n\t\"plain\"\t: INPUT_PIN \t= P3\t;\n"
                                   "\nEND;\n"));
}

// Both files whole, with a pin of each direction in the netlist's order; an input that is also an output is an input.
TEST(Pins, EachDirectionHasItsKeywordAndBothFilesListThePinsInTheNetlistsOrder)
{
    PIN_BENCH bench;
    const TEST_PIN in = bench.add_input("in");
    bench.place(bench.design.output_pin("out", bench.design.out(in.input_buffer)));
    bench.place(bench.design.bidir_pin("io", bench.design.out(in.input_buffer), bench.design.out(in.input_buffer)));
    // Sets the output bit on a pad that was made as an input; the pin must still be listed as
    // INPUT, not as BIDIR.
    bench.add_input("both").pad->set_bit(CDB_ATOM_BITS_OUTPUT);
    const std::string ffit = bench.dump();

    // Compared for equality, with the version taken from the same function at run time, so spacing
    // and the order of the pins count too.
    EXPECT_EQ(bench.fit, "-- Palvor OstrellanII-compatible Fit File\n-- " + ver_get_full_version() +
                             "\n\nCHIP \"top\"\nBEGIN\n\n\tDEVICE = \"PART\";\n\n"
                             "\t\"in\"\t: INPUT_PIN \t= P1\t;\n"
                             "\t\"out\"\t: OUTPUT_PIN\t= P2\t;\n"
                             "\t\"io\"\t: BIDIR_PIN\t= P3\t;\n"
                             "\t\"both\"\t: INPUT_PIN \t= P4\t;\n"
                             "\nEND;\n");
    EXPECT_THAT(ffit, testing::MatchesRegex("// BEGIN\n\t`define in [a-z0-9_]+\t// INPUT\n"
                                            "\t`define out [a-z0-9_]+\t// OUTPUT\n"
                                            "\t`define io [a-z0-9_]+\t// BIDIR\n"
                                            "\t`define both [a-z0-9_]+\t// INPUT\n// END;"));
    EXPECT_THAT(bench.ffit_head, testing::MatchesRegex("// Palvor FullChip-Level Ffit File\n// Version .*\n"
                                                       "// Generated on .+\n\n// CHIP \"top\"\n"
                                                       "// DEVICE = \"PART\";\n\n"));
}

} // namespace
