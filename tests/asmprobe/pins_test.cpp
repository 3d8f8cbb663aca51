#include "comp/asmdbg/asmdbg.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

namespace {

// The environment of a design with pins on a test device, and the flow's files in a temporary folder.
struct PIN_BENCH {
    PIN_BENCH()
    {
        ASMDBG_DEBUG_ENV& env = ASMDBG_DEBUG_ENV::get_instance();
        env.m_atom_netlist = design.netlist();
        env.m_pad_info = &device.pads();
        env.m_pkg_info = &device.package();
        env.m_part_text = "PART";
    }

    void add_input(const std::string& name)
    {
        const TEST_PIN pin = design.input_pin(name);
        const TEST_IO io = device.add_io(0, static_cast<int>(device.ios().size()) + 1);
        TEST_NETLIST::place(pin.pad, io.pad);
    }

    // What the flow writes to the ffit file of chip "top", without its head.
    std::string dump()
    {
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
        return ffit.substr(ffit.find("// BEGIN\n"));
    }

    TEST_DEVICE device{DEV_FAMILY_SORREL};
    TEST_NETLIST design;
    std::string fit;
};

TEST(Pins, TheTopEntityIsLeftOutAndTheConfigurationClockSkipped)
{
    PIN_BENCH bench;
    bench.add_input("top:inst|pin");
    bench.add_input("CORVANI_DCLK");
    bench.add_input("plain");
    const std::string ffit = bench.dump();
    EXPECT_THAT(ffit, testing::MatchesRegex("// BEGIN\n\t`define inst\\|pin [a-z0-9_]+\t// INPUT\n"
                                            "\t`define plain [a-z0-9_]+\t// INPUT\n// END;"));
    EXPECT_THAT(bench.fit,
                testing::HasSubstr("\t\"inst|pin\"\t: INPUT_PIN \t= P1\t;\n\t\"plain\"\t: INPUT_PIN \t= P3\t;\n"
                                   "\nEND;\n"));
}

} // namespace
