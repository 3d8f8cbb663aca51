// From the demo project to its report and programming file.

#include "flows/demo_fixture.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dmgr_utility.h"

#include <random>
#include <regex>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

std::string replace_all(std::string text, const std::string& old_text, const std::string& new_text)
{
    for (std::size_t at = 0; (at = text.find(old_text, at)) != std::string::npos; at += new_text.size())
        text.replace(at, old_text.size(), new_text);
    return text;
}

// A report of the current directory, without what differs from run to run.
std::string read_report(const std::string& file)
{
    const std::string text = replace_all(read_text_file(file), fs::current_path().string() + "/", "");
    return std::regex_replace(text, std::regex(R"(\d\d:\d\d:\d\d)"), "00:00:00");
}

// The programming file, with what it takes to find an atom's settings in it.
class IMAGE {
public:
    explicit IMAGE(const DEMO& demo) : m_facade(demo.load()), m_image(pgmio_read_sof("demo.sof"))
    {
        const CDB_CHIP_DB_ENTRY& chip = *m_facade->get_chip_entry();
        DMGR_UTILITY::create_device(chip.get_part_enum());
        m_database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
        m_atoms = chip.get_atom_netlist()->build_atom_name_map();
    }

    // `table` is 0 for the sum and 1 for the carry.
    std::optional<uint32_t> lut_mask(const std::string& atom, int32_t table) const
    {
        return m_database->find_arch_group(ASMDB_AT_LUT_MASK, BLOCK_LOGIC_CELL, table)
            ->read_setting(*m_image, block_of(atom, DEV_ELEMENT_LCELL_COMB));
    }

    // The content is stored column after column, and each row holds four bytes with a parity column after each.
    unsigned memory_byte(const std::string& atom, uint32_t address) const
    {
        constexpr uint32_t rows = 256;
        constexpr uint32_t columns_per_byte = 9;
        const ASMDB_ARCH_GROUP_BASE& content = *m_database->find_arch_group(ASMDB_AT_RAM_CONTENT_DKN_MEAB, BLOCK_MEAB);
        const uint32_t block = block_of(atom, DEV_ELEMENT_MEDIUM_EAB);
        unsigned byte = 0;
        for (uint32_t bit = 0; bit < 8; ++bit)
            byte |= content.read_bit(*m_image, block, (address / rows * columns_per_byte + bit) * rows + address % rows)
                    << bit;
        return byte;
    }

    // The lines that the multiplexers of the memory's low address bits select.
    std::set<uint32_t> address_lines(const std::string& atom, ASMDB_ARCH_GROUP_TYPE bank, int32_t bits) const
    {
        std::set<uint32_t> lines;
        for (int32_t bit = 0; bit < bits; ++bit)
            lines.insert(m_database->find_arch_group(bank, BLOCK_MEAB, bit)
                             ->read_setting(*m_image, block_of(atom, DEV_ELEMENT_MEDIUM_EAB))
                             .value());
        return lines;
    }

private:
    uint32_t block_of(const std::string& atom, DEV_ELEMENT_ENUM element) const
    {
        const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
        uint32_t block = 0;
        while (die.get_global_id(element, block) != m_atoms.at(atom)->get_location_index())
            ++block;
        return block;
    }

    std::unique_ptr<CMP_FACADE> m_facade;
    std::unique_ptr<PGMIO_BITFIELD> m_image;
    std::unique_ptr<ASMDB_DIE> m_database;
    std::unordered_map<std::string, CDB_ATOM_NODE*> m_atoms;
};

struct Demo : testing::Test, DEMO {};

// To renew a copy, take the file that scripts/sample leaves, cut its folder out of the paths, and review the
// difference.
TEST_F(Demo, TheReportAndThePinOutFileEqualTheReviewedCopies)
{
    ASSERT_SUCCEEDS(compile());
    for (const std::string file : {"demo.fit.rpt", "demo.pin"})
        EXPECT_EQ(read_report(file), read_text_file(source_path("tests/flows/expected/" + file)));
}

// The columns of the pin-out file are as wide as their texts are in characters, not in bytes.
TEST_F(Demo, APinOutRowPadsANameOfOtherThanPlainCharactersByItsCharacters)
{
    edit("demo.atoms.json", R"({"name": "run", "type": "io_pad")", R"({"name": "r\u00fcn", "type": "io_pad")");
    ASSERT_SUCCEEDS(compile());
    EXPECT_THAT(read_text_file("demo.pin"), HasSubstr("\nr\xc3\xbcn" + std::string(25, ' ') + " : 13        : input "));
}

// A fit stored before its post-fit operations may be finished as often as wanted: each finishing reports the rules of
// the pins once, from a log that ends as a whole fit leaves it, however many finishings came before.
TEST_F(Demo, AStoredFitFinishedAgainReportsItsIoRulesOnceAsAWholeFitDoes)
{
    ASSERT_SUCCEEDS(run_tool("palvor_map"));
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    const std::string whole_fit_log = read_text_file("db/demo.cmp.logdb");
    ASSERT_SUCCEEDS(run_tool("palvor_fit", {"--write_fitter_post_operations_database"}));

    std::vector<std::string> reports;
    for (int finishing = 1; finishing <= 2; ++finishing) {
        SCOPED_TRACE(finishing);
        ASSERT_SUCCEEDS(run_tool("palvor_fit", {"--fitter_post_operations_only"}));
        const std::string log = read_text_file("db/demo.cmp.logdb");
        EXPECT_EQ(log.size(), whole_fit_log.size());
        EXPECT_TRUE(log == whole_fit_log);
        reports.push_back(read_report("demo.fit.rpt"));
        const std::string& report = reports.back();
        int totals = 0;
        for (std::size_t at = 0; (at = report.find("| Total I/O Rules ", at)) != std::string::npos; ++at)
            ++totals;
        EXPECT_EQ(totals, 1);
    }
    EXPECT_EQ(reports[1], reports[0]);
}

// A logic element holds a lookup table, a register or both, so the table of entities counts what the summary counts.
TEST_F(Demo, TheEntitiesCountTheLogicElementsOfTheSummary)
{
    ASSERT_SUCCEEDS(compile());
    const std::string report = read_report("demo.fit.rpt");
    std::smatch total, of_top;
    ASSERT_TRUE(std::regex_search(report, total, std::regex(R"(\| Total logic elements +\| (\d+) /)")));
    ASSERT_TRUE(std::regex_search(report, of_top, std::regex(R"(\| \|demo +\| (\d+) \()")));
    EXPECT_EQ(of_top[1], total[1]);
    EXPECT_EQ(total[1], "18"); // 10 with a lookup table and 8 with a register alone
}

TEST_F(Demo, TheLookUpTablesReadBackFromTheProgrammingFile)
{
    ASSERT_SUCCEEDS(compile());
    const IMAGE image(*this);
    const auto masks_of = [&](const std::string& atom) {
        return std::array{image.lut_mask(atom, 0), image.lut_mask(atom, 1)};
    };
    EXPECT_THAT(masks_of("counter:phase|next[0]"), testing::ElementsAre(0x5555, 0xAAAA));
    EXPECT_THAT(masks_of("counter:phase|next[4]"), testing::ElementsAre(0x5A5A, 0xA0A0));
    EXPECT_THAT(masks_of("counter:phase|next[9]"), testing::ElementsAre(0x5A5A, 0));
}

// Every word of the table, which may be cut short, must read back from the programming file.
void expect_sine_reads_back(const DEMO& demo, uint32_t words)
{
    const IMAGE image(demo);
    const std::string table = read_text_file("sine.mif");
    std::istringstream values(std::regex_replace(table.substr(table.find("000:")), std::regex(R"(\w+:)"), ""));
    uint32_t address = 0;
    for (unsigned word = 0; address < words && values >> std::hex >> word; ++address)
        ASSERT_EQ(image.memory_byte("rom:wave|block", address), word) << address;
    EXPECT_EQ(address, words);
}

TEST_F(Demo, TheSineReadsBackFromTheProgrammingFile)
{
    ASSERT_SUCCEEDS(compile());
    expect_sine_reads_back(*this, 1024);
}

// The fitter chooses the pins of the addresses. A memory of 256 words or fewer takes the widest mode, in which the
// block writes through one port and reads through the other, and the address bits that it lacks are tied off.
TEST_F(Demo, AMemoryWithoutAddressPinsReadsBackInEveryDepth)
{
    edit("demo.atoms.json", R"(,
       "port_a_address_pins": [0, 1, 2, 3, 4, 5, 6, 7, 11, 12])",
         "");
    constexpr const char* k_rom = R"("rom", "reg_read_address")";
    constexpr const char* k_writes = R"(, "portadatain": "volume[0..7]", "portawe": "monitor~input")";
    const struct {
        int address_width;
        const char* mode;
        std::string inputs; // beside port A's addresses
        const char* output;
        const char* port_b = ""; // its parameters
    } cases[] = {
        {10, k_rom, "", "portadataout"},
        {8, k_rom, "", "portadataout"},
        {7, k_rom, "", "portadataout"},
        {8, R"("single_port", "init_file", "reg_read_address", "reg_data_in", "reg_write_enable")", k_writes,
         "portadataout"},
        {8, R"("dual_port", "init_file", "reg_read_address", "reg_data_in", "reg_write_enable")",
         k_writes + std::string(R"(, "portbaddr": "phase|q[0..7]")"), "portbdataout",
         R"(, "port_b_address_width": 8, "port_b_data_width": 8, "port_b_last_address": 255)"},
        // Each port of a true dual-port block has half the data lines, which is still the whole word at this depth.
        {10, R"("bidir_dual_port", "init_file", "reg_read_address", "reg_data_in", "reg_write_enable")",
         k_writes + std::string(R"(, "portbaddr": "phase|q[0..9]", "portbdatain": "volume[0..7]", )"
                                R"("portbwe": "monitor~input")"),
         "portadataout",
         R"(, "port_b_mode": ["bidir_dual_port", "reg_read_address", "reg_data_in", "reg_write_enable"], )"
         R"("port_b_address_width": 10, "port_b_data_width": 8, "port_b_last_address": 1023)"},
    };
    const std::string whole_table = read_text_file("sine.mif");
    const std::string whole_netlist = read_text_file("demo.atoms.json");
    for (const auto& [address_width, mode, inputs, output, port_b] : cases) {
        SCOPED_TRACE(fmt::format("{} address bits, {}", address_width, mode));
        const uint32_t words = 1u << address_width;
        const std::size_t end = whole_table.find(fmt::format("\n{:03X}:", words));
        const std::string table = end == std::string::npos ? whole_table : whole_table.substr(0, end + 1);
        write_text_file("sine.mif",
                        std::regex_replace(table, std::regex("depth 1024"), fmt::format("depth {}", words)));
        write_text_file("demo.atoms.json", whole_netlist);
        edit("demo.atoms.json", "\"address_width\": 10", fmt::format("\"address_width\": {}{}", address_width, port_b));
        edit("demo.atoms.json", "\"portaaddr\": \"phase|q[0..9]\"",
             fmt::format("\"portaaddr\": \"phase|q[0..{}]\"{}", address_width - 1, inputs));
        edit("demo.atoms.json", k_rom, mode);
        edit("demo.atoms.json", "\"portadataout\": \"wave|sample", fmt::format("\"{}\": \"wave|sample", output));

        ASSERT_SUCCEEDS(compile());
        expect_sine_reads_back(*this, words);
        const int32_t row_bits = std::min(address_width, 8);
        const ASMDB_ARCH_GROUP_TYPE bank =
            address_width > 8 ? ASMDB_AT_RAM_MS_WRITE_ADDRESS_INPUT : ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT;
        EXPECT_EQ(IMAGE(*this).address_lines("rom:wave|block", bank, row_bits).size(), row_bits);
    }
}

TEST_F(Demo, OneChangedBitOfTheSineChangesOneConfigurationBit)
{
    ASSERT_SUCCEEDS(compile());
    const auto before = pgmio_read_sof("demo.sof");
    edit("sine.mif", "020: 98", "020: 9C");
    ASSERT_SUCCEEDS(compile());
    const auto after = pgmio_read_sof("demo.sof");

    int changed_bits = 0;
    for (const PGMIO_AREA area : PGMIO_AREAS)
        for (uint32_t bit = 0; bit < before->get_bit_size(area); ++bit)
            changed_bits += before->get_bit(area, bit) != after->get_bit(area, bit);
    EXPECT_EQ(changed_bits, 1);
}

TEST_F(Demo, WithoutAPartTheSmallestThatFitsIsChosen)
{
    edit("demo.zsf", "DEVICE = SR1K5Q64C6", "DEVICE = AUTO");
    edit("demo.zsf", "LOCATION clk = PIN_11", "");
    ASSERT_SUCCEEDS(compile());
    EXPECT_EQ(pgmio_read_sof("demo.sof")->get_name(), "SR1K5Q64C6");
}

// A true differential receiver needs both pads of the pair, which the netlist names; a part is chosen for them.
TEST_F(Demo, AnLvdsInputUnderAutoFitsWithThePadOfItsPairAndIsRefusedWithout)
{
    edit("demo.zsf", "DEVICE = SR1K5Q64C6", "DEVICE = AUTO");
    add_settings("IO_STANDARD run = LVDS\n");
    const PROGRAM_RESULT single = compile();
    EXPECT_EQ(single.status, EXIT_FAILURE);
    EXPECT_THAT(single.output, HasSubstr("Error: Can't place pin \"run\": its I/O standard, LVDS, receives "
                                         "differentially, so its input buffer \"run~input\" needs the pad of the "
                                         "pair at ibar"));

    edit("demo.atoms.json", R"({"name": "run~input", "type": "io_ibuf", "inputs": {"i": "run"})",
         R"pair({"name": "run(n)", "type": "io_pad", "bits": ["input"], "outputs": {"padout": "run(n)"}},
            {"name": "run~input", "type": "io_ibuf", "inputs": {"i": "run", "ibar": "run(n)"})pair");
    ASSERT_SUCCEEDS(compile());
    EXPECT_EQ(pgmio_read_sof("demo.sof")->get_name(), "SR1K5Q64C6");
    const std::string pins = read_text_file("demo.pin");
    for (const char* pin : {"run", R"(run\(n\))"})
        EXPECT_TRUE(std::regex_search(pins, std::regex(fmt::format(R"(\n{} +: \d+ +: input +: LVDS)", pin)))) << pin;
}

// The fit and the programming file of the design before the edit stay, but no fit goes on from its synthesis.
TEST_F(Demo, AFailedMapStopsTheFitAndItsReportSaysSo)
{
    ASSERT_SUCCEEDS(compile());
    const auto before = snapshot();
    const std::string sound = read_text_file("demo.atoms.json");
    edit("demo.atoms.json", "\"0x5555\"", "\"0x5556\"");
    edit("demo.atoms.json", R"("dataa": "phase|q[1]")", R"("dataa": "phase|q[99]")");

    EXPECT_EQ(run_tool("palvor_map").status, EXIT_FAILURE);
    EXPECT_THAT(read_text_file("demo.map.rpt"),
                AllOf(HasSubstr("| Synthesis status              | Failed"), HasSubstr("net \"phase|q[99]\"")));
    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    EXPECT_EQ(fit.status, EXIT_FAILURE);
    EXPECT_THAT(fit.output, HasSubstr("Error (11720): Run Analysis and Synthesis (palvor_map)"));
    for (const char* file : {"./demo.sof", "./demo.pin", "./demo.fit.rpt"})
        EXPECT_TRUE(read_text_file(file) == before.at(file)) << file;

    write_text_file("demo.atoms.json", sound);
    edit("demo.atoms.json", "\"0x5555\"", "\"0x5556\"");
    ASSERT_SUCCEEDS(compile());
    EXPECT_THAT(read_text_file("demo.map.rpt"), HasSubstr("| Successful"));
    EXPECT_FALSE(read_text_file("demo.sof") == before.at("./demo.sof"));
}

// The atoms of a counter of `bits` on one carry chain, whose top bit is left for an output.
std::string counter_on_one_chain(int bits)
{
    std::string atoms;
    for (int bit = 0; bit < bits; ++bit) {
        const bool is_first = bit == 0;
        atoms += fmt::format(
            R"({{"name": "wide|next[{0}]", "type": "lcell_comb", "bits": ["arithmetic_mode"],
                 "parameters": {{"sum_lutmask": "{1}", "carry_lutmask": "{2}"{3}}},
                 "inputs": {{"dataa": "wide|q[{0}]"{4}}}, "outputs": {{"combout": "wide|next[{0}]", "cout": "wide|c[{0}]"}}}},
                {{"name": "wide|q[{0}]", "type": "ff", "inputs": {{"d": "wide|next[{0}]", "clk": "clock"}},
                 "outputs": {{"q": "wide|q[{0}]"}}}},)",
            bit, is_first ? "0x5555" : "0x5A5A", is_first ? "0xAAAA" : "0xA0A0",
            is_first ? "" : R"(, "sum_uses_carry_in": true, "carry_uses_carry_in": true)",
            is_first ? "" : fmt::format(R"(, "cin": "wide|c[{}]")", bit - 1));
    }
    return atoms;
}

// The smallest part has the logic cells for a chain of 200, but its columns hold 128 of them, and no packing changes
// that.
TEST_F(Demo, ACarryChainTallerThanTheColumnsOfAPartTakesALargerOne)
{
    edit("demo.atoms.json", "\"atoms\": [", "\"atoms\": [" + counter_on_one_chain(200));
    edit("demo.atoms.json", R"("inputs": {"i": "gain|product[15]"})", R"("inputs": {"i": "wide|q[199]"})");
    const PROGRAM_RESULT small = compile();
    EXPECT_EQ(small.status, EXIT_FAILURE);
    EXPECT_THAT(small.output,
                HasSubstr("Error: Can't place the design: the carry chain of node \"wide|next[0]\" needs a "
                          "column of 13 locations of type LAB, but there is none on the device"));
    EXPECT_THAT(small.output, testing::Not(HasSubstr("Packing the design tighter")));

    edit("demo.zsf", "DEVICE = SR1K5Q64C6", "DEVICE = AUTO");
    ASSERT_SUCCEEDS(compile());
    EXPECT_EQ(pgmio_read_sof("demo.sof")->get_name(), "SR6KQ100C6");
}

// The wildcard matches the names of the pins' buffers as well, which follow their pads.
TEST_F(Demo, TheErrorsOfAWildcardLocationNameThePins)
{
    add_settings("LOCATION dac* = PIN_3");
    const PROGRAM_RESULT result = compile();
    EXPECT_EQ(result.status, EXIT_FAILURE);
    EXPECT_THAT(result.output, AllOf(HasSubstr("Error: Can't place pin \"dac[7]\": PIN_3 is taken by pin \"dac[0]\""),
                                     testing::Not(HasSubstr("~output"))));
}

// The wildcard of the documented settings example: a drive strength that the fitter applies to the outputs that it
// names, and only to those, without reporting it as ignored.
TEST_F(Demo, AWildcardDriveStrengthIsAppliedToEveryPinThatItNames)
{
    add_settings("PIN_DRIVE_STRENGTH dac* = 8mA");
    ASSERT_SUCCEEDS(compile());
    const std::string report = read_report("demo.fit.rpt");
    EXPECT_THAT(report, testing::Not(HasSubstr("Ignored Assignments")));
    const auto count_rows = [&](const std::string& pattern) {
        const std::regex row(pattern);
        return std::distance(std::sregex_iterator(report.begin(), report.end(), row), std::sregex_iterator());
    };
    EXPECT_EQ(count_rows(R"(\| dac\[\d\] [^\n]*\| 8mA +\|)"), 8);
    EXPECT_EQ(count_rows(R"(\| bus\[\d+\] [^\n]*\| 8mA +\|)"), 0);
}

// The pads of the clock are the dedicated ones, and the clock pin takes one unless it is assigned elsewhere, also when
// data pins would have taken them first.
TEST_F(Demo, AClockPinWithoutALocationGoesToAClockPad)
{
    edit("demo.zsf", "LOCATION clk = PIN_11", "");
    std::string pins;
    for (int pin = 0; pin < 16; ++pin)
        pins += fmt::format(
            R"({{"name": "p{0}", "type": "io_pad", "bits": ["input"], "outputs": {{"padout": "p{0}"}}}},)", pin);
    edit("demo.atoms.json", "\"atoms\": [", "\"atoms\": [" + pins);
    ASSERT_SUCCEEDS(run_tool("palvor_map"));
    for (const int seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        ASSERT_SUCCEEDS(run_tool("palvor_fit", {fmt::format("--seed={}", seed)}));
        const auto facade = load();
        const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
        DMGR_UTILITY::create_device(chip.get_part_enum());
        const DEV_PAD* pad = DMGR_UTILITY::get_current_device()->get_pad_info()->get_pad_by_global_id(
            chip.get_atom_netlist()->build_atom_name_map().at("clk")->get_location_index());
        ASSERT_NE(pad, nullptr);
        EXPECT_TRUE(pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD))
            << "seed " << seed << ": " << pad->get_string_data(DEV_PAD_STRING_USER_NAME);
    }
}

// Copies of a module whose registers each feed four lookup tables of the module, chosen at random, as the logic of a
// processor does.
std::string copies_of_a_module(int copies, int cells)
{
    std::mt19937 random(1);
    std::string atoms = R"({"atoms": [
        {"name": "clk", "type": "io_pad", "bits": ["input"], "outputs": {"padout": "clk"}},
        {"name": "clk~input", "type": "io_ibuf", "inputs": {"i": "clk"}, "outputs": {"o": "clk~input"}},
        {"name": "clock", "type": "clkctrl", "inputs": {"inclk": "clk~input"}, "outputs": {"outclk": "clock"}},
        {"name": "out", "type": "io_pad", "bits": ["output"], "inputs": {"padin": "out~output"},
         "outputs": {"padout": "out"}},
        {"name": "out~output", "type": "io_obuf", "inputs": {"i": "m0|q[0]"}, "outputs": {"o": "out~output"}})";
    for (int copy = 0; copy < copies; ++copy)
        for (int cell = 0; cell < cells; ++cell) {
            const auto source = [&] { return fmt::format("m{}|q[{}]", copy, random() % cells); };
            atoms += fmt::format(
                R"(, {{"name": "m{0}|n[{1}]", "type": "lcell_comb", "parameters": {{"sum_lutmask": "0x6996"}},
                      "inputs": {{"dataa": "{2}", "datab": "{3}", "datac": "{4}", "datad": "{5}"}},
                      "outputs": {{"combout": "m{0}|n[{1}]"}}}},
                    {{"name": "m{0}|q[{1}]", "type": "ff", "inputs": {{"d": "m{0}|n[{1}]", "clk": "clock"}},
                      "outputs": {{"q": "m{0}|q[{1}]"}}}})",
                copy, cell, source(), source(), source(), source());
        }
    return atoms + "]}";
}

// Logic that shares no net with a LAB's logic fills the rest of it from the first packing on: three quarters of the
// part's logic elements, in 48 copies of 20, take barely more LABs than they fill.
TEST_F(Demo, CopiesOfAModuleFillTheLabsAtTheFirstAttempt)
{
    write_text_file("demo.atoms.json", copies_of_a_module(48, 20));
    write_text_file("demo.zsf", "FAMILY = Sorrel\nDEVICE = SR1K5Q64C6\n");
    ASSERT_SUCCEEDS(run_tool("palvor_map"));
    const PROGRAM_RESULT fit = run_tool("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;
    EXPECT_THAT(fit.output, testing::Not(HasSubstr("Packing the design tighter")));
    std::smatch labs;
    const std::string report = read_text_file("demo.fit.rpt");
    ASSERT_TRUE(std::regex_search(report, labs, std::regex(R"(\| Total LABs: partly or fully used +\| (\d+) /)")));
    EXPECT_LE(std::stoi(labs[1]), 62); // 60 hold the 960 logic elements
}

TEST_F(Demo, ADesignThatDoesNotFitIsReportedAndNotAssembled)
{
    std::string pins;
    for (int pin = 0; pin < 40; ++pin)
        pins += fmt::format(
            R"({{"name": "p{0}", "type": "io_pad", "bits": ["input"], "outputs": {{"padout": "p{0}"}}}},)", pin);
    edit("demo.atoms.json", "\"atoms\": [", "\"atoms\": [" + pins);
    const PROGRAM_RESULT result = compile();
    EXPECT_EQ(result.status, EXIT_FAILURE);
    EXPECT_THAT(result.output, HasSubstr("Error (171000)"));
    EXPECT_THAT(read_report("demo.fit.rpt"), AllOf(HasSubstr("| Failed"), HasSubstr("60 / 46")));
    EXPECT_EQ(run_tool("palvor_asm").status, EXIT_FAILURE);
    EXPECT_FALSE(fs::exists("demo.sof"));
}

// The assembler takes these for granted, so the map must refuse them with a message that names the atom.
TEST_F(Demo, ADspAtomWithoutItsControlsIsRefusedByTheMap)
{
    const std::string multiplier_inputs = R"("signa": 0, "signb": 0)";
    const std::string register_inputs = R"("clk": "clock", "ena": 1, "aclr": 0)";
    const struct {
        std::string old_text, new_text, atom, fault;
    } cases[] = {
        {multiplier_inputs, R"("signb": 0)", "gain|multiply", "signa"},
        {multiplier_inputs, R"("signa": 1)", "gain|multiply", "signb"},
        {register_inputs, R"("clk": "clock", "aclr": 0)", "gain|result", "ena[0]"},
        {register_inputs, R"("ena": 1, "aclr": 0)", "gain|result", "clk[0]"},
        {register_inputs, R"("clk": "clock", "ena": 1)", "gain|result", "aclr[0]"},
        {register_inputs, R"("clk": ["clock", "clock"], "ena": 1, "aclr": 0)", "gain|result", "clk[1] and ena[1]"},
        {R"("mac_output_clock": 0)", R"("mac_output_clock": 2)", "gain|result", "clk[2]"},
        {R"("mac_mode": "Output Only")", R"("mac_mode": "Accumulator")", "gain|result", "no mode \"Accumulator\""},
        {R"("mac_base_width": 9})", R"("mac_base_width": 12})", "gain|multiply", "no multipliers of 12 bits"},
        {R"({"dataa": "gain|raw[0..17]")", R"({"datab": "gain|raw[0..17]")", "gain|result", "dataa must come"},
        {R"("dac[0]~output", "type": "io_obuf", "inputs": {"i": "gain|product[8]"})",
         R"("dac[0]~output", "type": "io_obuf", "inputs": {"i": "gain|raw[0]"})", "gain|multiply", "dataout[0]"},
    };
    const std::string sound = read_text_file("demo.atoms.json");
    for (const auto& c : cases) {
        edit("demo.atoms.json", c.old_text, c.new_text);
        const PROGRAM_RESULT result = run_tool("palvor_map");
        EXPECT_EQ(result.status, EXIT_FAILURE) << c.new_text;
        EXPECT_THAT(result.output,
                    AllOf(HasSubstr("Error: demo.atoms.json: atom \"multiplier:" + c.atom + "\""), HasSubstr(c.fault)))
            << c.new_text;
        write_text_file("demo.atoms.json", sound);
    }
}

// Without a fault the compile succeeds.
void expect_refused_by_the_map_or_compiled(const PROGRAM_RESULT& result, const std::string& atom,
                                           const std::string& fault)
{
    if (fault.empty()) {
        EXPECT_EQ(result.status, 0) << result.output;
        return;
    }
    EXPECT_EQ(result.status, EXIT_FAILURE);
    EXPECT_THAT(result.output, AllOf(HasSubstr("Error: demo.atoms.json: atom \"" + atom + "\""), HasSubstr(fault)));
}

// The memory blocks of the device pass data, addresses and byte enables through no inverter, and the assembler takes
// that for granted, so the map refuses what they cannot take; the rest compiles.
TEST_F(Demo, AMemoryInputThatTheBlocksCannotTakeIsRefusedByTheMap)
{
    const std::string rom_inputs = R"("portaaddr": "phase|q[0..9]", "clk0": "clock")";
    const std::string single_port = R"("single_port", "reg_read_address", "reg_data_in", "reg_write_enable")";
    const std::string writes = R"(, "portadatain": "volume[0..7]", "portawe": "monitor~input")";
    const struct {
        std::string mode, inputs, fault; // no fault: it compiles
    } cases[] = {
        {"", R"("portaaddr": ["phase|q[0..8]", 1], "clk0": "clock")", "input portaaddr[9] is tied to 1"},
        {"", R"("portaaddr": ["phase|q[0..8]", "!phase|q[9]"], "clk0": "clock")",
         "input portaaddr[9] reads a net inverted"},
        {"", R"("portaaddr": "phase|q[0..9]")", "input clk0 must be driven"},
        {single_port, rom_inputs + R"(, "portadatain": ["volume[0..6]", 1], "portawe": "monitor~input")",
         "input portadatain[7] is tied to 1, but the memory blocks of Sorrel can tie it to 0 only"},
        {single_port, rom_inputs + R"(, "portadatain": ["!volume[0]", "volume[1..7]"], "portawe": "monitor~input")",
         "input portadatain[0] reads a net inverted"},
        {single_port, rom_inputs + writes + R"(, "portabyteenamasks": 0)", "input portabyteenamasks[0] is tied to 0"},
        {single_port,
         rom_inputs + R"(, "portadatain": ["volume[0..6]", 0], "portawe": "!monitor~input", )"
                      R"("portabyteenamasks": 1)",
         ""},
    };
    const std::string sound = read_text_file("demo.atoms.json");
    for (const auto& [mode, inputs, fault] : cases) {
        SCOPED_TRACE(inputs);
        if (!mode.empty())
            edit("demo.atoms.json", R"("rom", "reg_read_address", "input_reg_bypass_ce")", mode);
        edit("demo.atoms.json", rom_inputs, inputs);
        expect_refused_by_the_map_or_compiled(compile(), "rom:wave|block", fault);
        write_text_file("demo.atoms.json", sound);
    }
}

// A pad and a register of an I/O mode lie in the I/O element, whose buffers are all that they can reach.
TEST_F(Demo, APadOrAnIoRegisterAwayFromItsBufferIsRefusedByTheMap)
{
    const std::string run_input =
        R"({"name": "run~input", "type": "io_ibuf", "inputs": {"i": "run"}, "outputs": {"o": "run~input"}},)";
    const std::string registered_run =
        R"({"name": "run~input", "type": "io_ibuf", "inputs": {"i": "run"}, "outputs": {"o": "run~raw"}},
           {"name": "run~reg", "type": "ff", "parameters": {"mode": "io_in_ff"},
            "inputs": {"d": "run~raw", "clk": "clock"}, "outputs": {"q": "run~input"}},)";
    const std::string counter_bit = R"({"name": "counter:phase|q[1]", "type": "ff",)";
    const struct {
        std::string old_text, new_text, atom, fault; // no fault: it compiles
    } cases[] = {
        {run_input, registered_run, "", ""},
        {counter_bit, counter_bit + R"( "parameters": {"mode": "io_in_ff"},)", "counter:phase|q[1]",
         "a register of mode io_in_ff lies in an I/O element, so its d must come from the o of an io_ibuf"},
        {counter_bit, counter_bit + R"( "parameters": {"mode": "io_out_ff"},)", "counter:phase|q[1]",
         "a register of mode io_out_ff lies in an I/O element, so its q must drive the i of an io_obuf and nothing"},
        {run_input, replace_all(registered_run, "io_in_ff", "io_oe_ff"), "run~reg", "must drive the oe of an io_obuf"},
        {R"("padin": "dac[0]~output")", R"("padin": "run")", "dac[0]",
         "padin must come from the o of an io_obuf, not from the padout of io_pad \"run\""},
    };
    const std::string sound = read_text_file("demo.atoms.json");
    for (const auto& [old_text, new_text, atom, fault] : cases) {
        SCOPED_TRACE(new_text);
        edit("demo.atoms.json", old_text, new_text);
        expect_refused_by_the_map_or_compiled(compile(), atom, fault);
        write_text_file("demo.atoms.json", sound);
    }
}

// The device's DSP blocks have one clock line, which only the assembler data tell.
TEST_F(Demo, ADspRegisterOnALineThatTheBlocksLackIsRefusedByTheAssembler)
{
    edit("demo.atoms.json", R"("mac_output_clock": 0)", R"("mac_output_clock": 1)");
    edit("demo.atoms.json", R"("clk": "clock", "ena": 1, "aclr": 0)",
         R"("clk": ["clock", "clock"], "ena": [1, 1], "aclr": 0)");
    const PROGRAM_RESULT result = compile();
    EXPECT_EQ(result.status, EXIT_FAILURE);
    EXPECT_THAT(result.output, HasSubstr("Error: Can't assemble the design: the output register of DSP atom "
                                         "\"multiplier:gain|result\" uses clk[1] and aclr[0], but a DSP block has "
                                         "only 1 clock and clear line"));
    EXPECT_FALSE(fs::exists("demo.sof"));
}

TEST_F(Demo, OddNamesAndPathsPassThroughTclMessagesAndReports)
{
    const std::string name = "a b[exit]{c$d %s%1!s! \"e\"";
    write_text_file("demo.atoms.json", replace_all(read_text_file("demo.atoms.json"), "\"run\"",
                                                   '"' + replace_all(name, "\"", "\\\"") + '"'));
    const std::string folder = "my {project} $1";
    fs::create_directory(folder);
    for (const char* file : {"demo.atoms.json", "demo.zsf", "sine.mif"})
        fs::rename(file, folder + "/" + file);
    write_text_file("fit.tcl", "package require ::palvor::legacy_fitter; project_open [lindex $argv 0]\n"
                               "run_legacy_fitter_flow");
    const auto fit = [&] { return run_program({program_path("palvor_sh"), "-t", "fit.tcl", folder + "/demo"}); };

    ASSERT_SUCCEEDS(run_program({program_path("palvor_map"), folder + "/demo"}));
    ASSERT_SUCCEEDS(fit());
    ASSERT_SUCCEEDS(run_program({program_path("palvor_asm"), folder + "/demo"}));
    EXPECT_THAT(read_text_file(folder + "/demo.fit.rpt"), HasSubstr("| " + name));

    write_text_file(folder + "/demo.zsf", "FAMILY = Sorrel\nDEVICE = SR1K5Q64C6\nLOCATION clk = PIN_11\nLOCATION \"" +
                                              replace_all(name, "\"", "\"\"") + "\" = PIN_11\n");
    const PROGRAM_RESULT clash = fit();
    EXPECT_EQ(clash.status, EXIT_FAILURE);
    EXPECT_THAT(clash.output, HasSubstr(name));
}

TEST(TwoFolders, GiveTheSameFiles)
{
    std::map<std::string, std::string> runs[2];
    for (auto& files : runs) {
        const DEMO demo;
        ASSERT_SUCCEEDS(demo.compile());
        files = DEMO::snapshot();
        for (auto& [file, bytes] : files)
            if (file.ends_with(".rpt"))
                bytes = read_report(file);
        files.erase("./db/demo.cmp.rdb"); // the report again, with its times and paths
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (const auto& [file, bytes] : runs[0])
        EXPECT_TRUE(bytes == runs[1][file]) << file;
}

} // namespace

// The fitter and the assembler take a pad that drives out, an output buffer, an input buffer and a clock buffer to be
// wired to what they are for.
TEST_F(Demo, ABufferWithoutItsSignalIsRefusedByTheMap)
{
    const std::string dac_buffer =
        R"({"name": "dac[0]~output", "type": "io_obuf", "inputs": {"i": "gain|product[8]"}, "outputs": {"o": "dac[0]~output"}},)";
    const struct {
        std::string old_text, new_text, atom, fault;
    } cases[] = {
        {R"("inputs": {"padin": "dac[0]~output"},)", R"("inputs": {},)", "dac[0]",
         "a pad that drives out needs its padin"},
        {dac_buffer, dac_buffer + replace_all(dac_buffer, "dac[0]~output", "spare~output"), "spare~output",
         "its o must drive the padin of an io_pad"},
        {R"("inputs": {"i": "run"})", R"("inputs": {"i": 1})", "run~input",
         "its i must come from the padout of an io_pad, not from a constant"},
        {R"("inputs": {"i": "run"})", R"("inputs": {})", "run~input", "its i must come from the padout of an io_pad"},
        {R"("inputs": {"i": "run"})", R"("inputs": {"i": "phase|next[0]"})", "run~input",
         "its i must come from the padout of an io_pad, not from the combout of lcell_comb \"counter:phase|next[0]\""},
        {R"("inputs": {"i": "run"})", R"("inputs": {"i": "run", "ibar": "monitor~input"})", "run~input",
         "its ibar must come from the padout of an io_pad, not from the o of io_ibuf \"monitor~input\""},
        {R"("inputs": {"inclk": "clk~input"})", R"("inputs": {})", "clock", "it needs a signal at inclk"},
    };
    const std::string sound = read_text_file("demo.atoms.json");
    for (const auto& [old_text, new_text, atom, fault] : cases) {
        SCOPED_TRACE(new_text);
        edit("demo.atoms.json", old_text, new_text);
        expect_refused_by_the_map_or_compiled(compile(), atom, fault);
        write_text_file("demo.atoms.json", sound);
    }
}
