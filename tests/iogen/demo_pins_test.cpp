/*
 * Takes a sample project through synthesis, fitting and assembly and checks what ends up in its
 * programming file. ASSEMBLED_PINS joins three sources: the netlist says on which pad a pin lies,
 * the assembler database says where a setting of that pad is kept, and the programming file holds
 * the bits. It can therefore be made only after the tools have run. The second test runs the
 * assembler under memcheck and goes by its exit status and printed summary.
 */
#include "comp/asmio/asmio_pin_model.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dmgr_utility.h"
#include "support/flows/test_flow.h"

#include <filesystem>

namespace {

using testing::HasSubstr;

// An absolute path: no search path is consulted, and without a file here the memcheck test is
// skipped.
constexpr const char* k_valgrind = "/usr/bin/valgrind";

// The dynamic loader compares the text of a library's search path eight bytes at a time where it expands $ORIGIN,
// reading past the end of its copy: memcheck tells each compare, though the bytes beyond never decide anything.
constexpr const char* k_loader_suppressions = R"({
   the loader's compares of search paths
   Memcheck:Addr8
   obj:*/ld-linux*.so*
}
)";

// The programming file of a sample project, read by I/O.
class ASSEMBLED_PINS {
public:
    explicit ASSEMBLED_PINS(const TEST_SAMPLE& project)
        : m_facade(project.load()), m_image(pgmio_read_sof(project.name() + ".sof"))
    {
        // The device becomes the current one, a state shared through DMGR_UTILITY. The database
        // load below and unused_pads both ask for it, so this comes first.
        DMGR_UTILITY::create_device(m_facade->get_chip_entry()->get_part_enum());
        m_database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
        // Only pads enter the map, under names such as "dac[0]". Buffers and registers have names
        // of their own, such as "out~output", and cannot be asked for.
        for (const CDB_ATOM_NODE* atom : m_facade->get_chip_entry()->get_atom_netlist()->nodes())
            if (atom->is_io_pad())
                m_pins[atom->get_string_hpath()] = atom->get_location_index();
    }

    std::optional<uint32_t> setting(const std::string& pin, ASMDB_ARCH_GROUP_TYPE type, int32_t index = -1) const
    {
        // at() throws for a name that is no pin, so a misspelt pin ends the test instead of
        // passing for a pad without a setting.
        return setting(m_pins.at(pin), type, index);
    }

    // The pad's position in the list of its side is also its instance number in the arch group of
    // that side, so the search must yield the position and not just the side.
    std::optional<uint32_t> setting(DEV_GLOBAL_ID pad, ASMDB_ARCH_GROUP_TYPE type, int32_t index = -1) const
    {
        for (const auto side : {BLOCK_HIO, BLOCK_VIO}) {
            const ASMDB_DIRT* pads =
                m_database->get_dirt()->get_element(ASMDB_DIRT_INDEX_CACHE)->get_child_by_index(side);
            for (uint32_t io = 0; io < pads->get_length(); ++io)
                if (pads->get_gid(io) == pad)
                    return m_database->find_arch_group(type, side, index)->read_setting(*m_image, io);
        }
        // An empty optional equals no number and is less than each of them, so both EXPECT_EQ and
        // EXPECT_GT against a number fail for a pad that is on neither side.
        return std::nullopt;
    }

    std::vector<DEV_GLOBAL_ID> unused_pads() const
    {
        std::vector<DEV_GLOBAL_ID> unused;
        const DEV_PAD_INFO& pads = *DMGR_UTILITY::get_current_device()->get_pad_info();
        for (int id = 0; id < pads.get_number_of_pads(); ++id) {
            const DEV_PAD& pad = *pads.get_pad(id);
            // The map is keyed by pin name, hence the search through its values for the pad.
            const auto is_here = [&](const auto& pin) { return pin.second == pad.get_global_id(); };
            if (pad.get_bool_data(DEV_PAD_BOOL_IS_BONDED) && !pad.get_bool_data(DEV_PAD_BOOL_IS_VREF) &&
                std::ranges::none_of(m_pins, is_here))
                unused.push_back(pad.get_global_id());
        }
        return unused;
    }

private:
    std::unique_ptr<CMP_FACADE> m_facade;
    std::unique_ptr<PGMIO_BITFIELD> m_image;
    std::unique_ptr<ASMDB_DIE> m_database;
    std::map<std::string, DEV_GLOBAL_ID> m_pins;
};

// A registered input, a registered and inverted output whose clear is a global signal, and the clock on a pin.
constexpr const char* k_further_atoms = R"(
    {"name": "reset", "type": "clkctrl", "inputs": {"inclk": "reset_n~input"}, "outputs": {"outclk": "reset"}},
    {"name": "in", "type": "io_pad", "bits": ["input"], "outputs": {"padout": "in"}},
    {"name": "in~input", "type": "io_ibuf", "inputs": {"i": "in"}, "outputs": {"o": "in~input"}},
    {"name": "in~reg", "type": "ff", "parameters": {"mode": "io_in_ff"},
     "inputs": {"d": "in~input", "clk": "clock"}, "outputs": {"q": "in~reg"}},
    {"name": "out~reg", "type": "ff", "parameters": {"mode": "io_out_ff"},
     "inputs": {"d": "!in~reg", "clk": "clock", "clrn": "reset"}, "outputs": {"q": "out~reg"}},
    {"name": "out~output", "type": "io_obuf", "inputs": {"i": "out~reg"}, "outputs": {"o": "out~output"}},
    {"name": "out", "type": "io_pad", "bits": ["output"], "inputs": {"padin": "out~output"}, "outputs": {"padout": "out"}},
    {"name": "tick~output", "type": "io_obuf", "inputs": {"i": "clock"}, "outputs": {"o": "tick~output"}},
    {"name": "tick", "type": "io_pad", "bits": ["output"], "inputs": {"padin": "tick~output"},
     "outputs": {"padout": "tick"}},
)";

TEST(DemoPins, ReadBackFromTheProgrammingFile)
{
    const TEST_SAMPLE demo("demo");
    // The new atoms go in front of this one. Their text ends in a comma, so the list stays valid
    // JSON only if another atom follows.
    const std::string anchor = R"({"name": "run", )";
    demo.edit("demo.atoms.json", anchor, k_further_atoms + anchor);
    // Has to be there before the tools run: it makes the assembler write the model that is read
    // below.
    write_text_file("palvor.ini", "asmio_dump_model=on\n");
    demo.synthesize();
    for (const char* tool : {"palvor_fit", "palvor_asm"}) {
        const PROGRAM_RESULT result = demo.run_tool(tool);
        ASSERT_EQ(result.status, 0) << result.output;
    }
    // Pad, buffer and register in one usage line show that the register was packed into the I/O,
    // on which the register settings below depend.
    EXPECT_THAT(read_text_file("demo_asmio_model.txt"), testing::HasSubstr("Usage={ PAD OBUF OUT_FF } -- out\n"));

    const ASSEMBLED_PINS pins(demo);
    EXPECT_EQ(pins.setting("clk", ASMDB_AT_IO_PIN_MODE), ASM_IO_PIN_MODE_INPUT);
    EXPECT_EQ(pins.setting("dac[0]", ASMDB_AT_IO_PIN_MODE), ASM_IO_PIN_MODE_OUTPUT);
    EXPECT_EQ(pins.setting("bus[0]", ASMDB_AT_IO_PIN_MODE), ASM_IO_PIN_MODE_TRISTATE_OUTPUT);
    // The family's settings for 2.5 V and for 3.3-V LVTTL.
    EXPECT_EQ(pins.setting("bus[0]", ASMDB_AT_IO_STANDARD), 2);
    EXPECT_EQ(pins.setting("dac[0]", ASMDB_AT_IO_STANDARD), 0);

    EXPECT_EQ(pins.setting("dac[0]", ASMDB_AT_IO_REG_FEEDS_PIN), 0);
    EXPECT_EQ(pins.setting("out", ASMDB_AT_IO_REG_FEEDS_PIN), 2);
    // The inversion stands at the register's data input in the netlist, "!in~reg", and must turn
    // up as a setting of the I/O.
    EXPECT_EQ(pins.setting("out", ASMDB_AT_IO_DATA_INVERT, 0), 1);
    EXPECT_EQ(pins.setting("out", ASMDB_AT_IO_OUTREG_USE_CLR), 1);
    EXPECT_GT(pins.setting("out", ASMDB_AT_IO_OUTREG_CLK_FAST_MUX), 0);
    EXPECT_EQ(pins.setting("in", ASMDB_AT_IO_PAD_TO_CORE_DUAL_FUNC_DELAY, 1), 7);

    // Without an unused pad the loop below would pass without having checked anything.
    ASSERT_FALSE(pins.unused_pads().empty());
    for (const DEV_GLOBAL_ID pad : pins.unused_pads()) {
        EXPECT_EQ(pins.setting(pad, ASMDB_AT_IO_PIN_MODE), ASM_IO_PIN_MODE_INPUT);
        EXPECT_EQ(pins.setting(pad, ASMDB_AT_IO_WEAK_PULL_UP), 1);
    }
}

// Most writers of the unused pins answer that they write nothing, and the optimiser may compare such an answer's
// value before it looks whether there is one: those bytes must be written, or memcheck tells a decision on them.
TEST(DemoPins, AreWrittenWithoutDecidingOnUnsetMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "valgrind cannot run a program built with a sanitizer";
#endif
    if (!std::filesystem::exists(k_valgrind))
        GTEST_SKIP() << k_valgrind << " is not installed";
    const TEST_SAMPLE demo("demo");
    demo.synthesize();
    // Only the assembler is under test, so the fitter runs at full speed outside valgrind.
    ASSERT_EQ(demo.run_tool("palvor_fit").status, 0);
    write_text_file("loader.supp", k_loader_suppressions);
    // Memcheck otherwise passes on the status of the program it runs, and errors would go
    // unnoticed; with 99 the status is 0 only if both are content.
    const PROGRAM_RESULT result = run_program({k_valgrind, "--tool=memcheck", "--error-exitcode=99",
                                               "--suppressions=loader.supp", program_path("palvor_asm"), "demo"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("ERROR SUMMARY: 0 errors")) << result.output;
}

} // namespace
