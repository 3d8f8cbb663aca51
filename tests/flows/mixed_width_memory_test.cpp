// A simple dual-port memory that writes bytes and reads bits, through the tools to the programming file.

#include "flows/demo_fixture.h"
#include "flows/mixed_memory.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"

#include <bit>
#include <regex>

using testing::HasSubstr;

namespace {

struct MixedWidthMemory : testing::Test, DEMO {
    MixedWidthMemory() { add_mixed_memory(); }
};

std::vector<unsigned> read_sine()
{
    const std::string table = read_text_file("sine.mif");
    std::istringstream values(std::regex_replace(table.substr(table.find("000:")), std::regex(R"(\w+:)"), ""));
    std::vector<unsigned> words;
    for (unsigned word = 0; values >> std::hex >> word;)
        words.push_back(word);
    return words;
}

// The cell of data line `line` at an address of a port in a mode of `width` bits. The first eight address pins choose
// one of 256 rows; the next pins choose a word of the row, those that the mode leaves out being the lowest. A row holds
// 32 data columns, with a parity column after each byte, and the content is stored column after column.
uint32_t cell_of(const std::vector<int>& pins, uint32_t address, uint32_t width, uint32_t line)
{
    constexpr int row_pins = 8;
    constexpr uint32_t rows = 256;
    constexpr uint32_t columns_per_byte = 9;
    const int left_out = std::bit_width(width) - 1;
    uint32_t row = 0;
    uint32_t word = 0;
    for (std::size_t bit = 0; bit < pins.size(); ++bit)
        if (address >> bit & 1)
            (pins[bit] < row_pins ? row : word) |=
                1u << (pins[bit] < row_pins ? pins[bit] : pins[bit] - row_pins - left_out);
    const uint32_t data_column = line + width * word;
    return (data_column / 8 * columns_per_byte + data_column % 8) * rows + row;
}

// The sine as 8192 words of one bit, low bit first.
void write_sine_bits(const std::vector<unsigned>& sine)
{
    std::string table = "depth 8192\nwidth 1\n\n";
    for (uint32_t address = 0; address < 8 * sine.size(); ++address)
        table += fmt::format("{:04X}: {}\n", address, sine[address / 8] >> address % 8 & 1);
    write_text_file("bits.mif", table);
}

// Bit a of the narrow port is bit a mod 8 of byte a / 8 of the wide port, whichever port writes: each reads back from
// the programming file through the address pins of either port.
TEST_F(MixedWidthMemory, ReadsBackInBytesAndInBitsFromTheProgrammingFile)
{
    const std::vector<unsigned> sine = read_sine();
    ASSERT_EQ(sine.size(), 1024U);
    write_sine_bits(sine);
    const std::string writes_bytes = read_text_file("demo.atoms.json");
    const struct {
        const char* case_name;
        std::vector<std::pair<std::string, std::string>> edits;
        CGA_INT_VEC_DATA_ENUM byte_pins, bit_pins;
    } cases[] = {
        {"bytes written, bits read", {}, CGA_INT_VEC_PORT_A_ADDRESS_PINS, CGA_INT_VEC_PORT_B_ADDRESS_PINS},
        {"bits written, bytes read",
         {{R"("address_width": 10, "data_width": 8, "port_b_address_width": 13, "port_b_data_width": 1)",
           R"("address_width": 13, "data_width": 1, "port_b_address_width": 10, "port_b_data_width": 8)"},
          {R"("mixed|table", "init_file": "sine.mif")", R"("mixed|table", "init_file": "bits.mif")"},
          {R"("portaaddr": "phase|q[0..9]", "portadatain": "volume[0..7]")",
           R"("portaaddr": ["volume[0..2]", "phase|q[0..9]"], "portadatain": "volume[0]")"},
          {R"("portbaddr": ["phase|q[0..9]", "volume[0..2]"])", R"("portbaddr": "phase|q[0..9]")"},
          {R"("portbdataout": "mixed|bit")", R"("portbdataout": ["mixed|bit", "mixed|unread[1..7]"])"}},
         CGA_INT_VEC_PORT_B_ADDRESS_PINS,
         CGA_INT_VEC_PORT_A_ADDRESS_PINS},
    };
    for (const auto& [case_name, edits, byte_pins, bit_pins] : cases) {
        SCOPED_TRACE(case_name);
        write_text_file("demo.atoms.json", writes_bytes);
        for (const auto& [old_text, new_text] : edits)
            edit("demo.atoms.json", old_text, new_text);
        ASSERT_SUCCEEDS(compile());
        const std::string report = read_text_file("demo.fit.rpt");
        EXPECT_TRUE(std::regex_search(report, std::regex(R"(\| mixed\|table +\| Auto +\| Simple Dual Port )")));

        const std::unique_ptr<CMP_FACADE> facade = load();
        const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
        DMGR_UTILITY::create_device(chip.get_part_enum());
        const DEV_DEVICE& device = *DMGR_UTILITY::get_current_device();
        const std::unique_ptr<ASMDB_DIE> database = asmdb_load_die(device);
        const std::unique_ptr<PGMIO_BITFIELD> image = pgmio_read_sof("demo.sof");
        const CDB_ATOM_NODE* memory = chip.get_atom_netlist()->build_atom_name_map().at("mixed|block");
        uint32_t block = 0;
        while (device.get_die_info()->get_global_id(DEV_ELEMENT_MEDIUM_EAB, block) != memory->get_location_index())
            ++block;
        const ASMDB_ARCH_GROUP_BASE& content = *database->find_arch_group(ASMDB_AT_RAM_CONTENT_DKN_MEAB, BLOCK_MEAB);
        const auto read_bit = [&](CGA_INT_VEC_DATA_ENUM pins, uint32_t address, uint32_t width, uint32_t line) {
            return content.read_bit(*image, block, cell_of(memory->get_or(pins, {}), address, width, line));
        };
        ASSERT_EQ(memory->get_or(bit_pins, {}).size(), 13U);
        for (uint32_t address = 0; address < 8 * sine.size(); ++address)
            ASSERT_EQ(read_bit(bit_pins, address, 1, 0), sine[address / 8] >> address % 8 & 1) << address;
        for (uint32_t address = 0; address < sine.size(); ++address)
            for (uint32_t line = 0; line < 8; ++line)
                ASSERT_EQ(read_bit(byte_pins, address, 8, line), sine[address] >> line & 1) << address;
    }
}

// Widths with parity bits are not mixed, and a true dual-port block gives each port half of the data lines.
TEST_F(MixedWidthMemory, ThatTheBlocksCannotTakeIsRefusedByTheMap)
{
    const std::string sound = read_text_file("demo.atoms.json");
    const struct {
        std::vector<std::pair<std::string, std::string>> edits;
        std::string widths;
    } cases[] = {
        {{{R"("data_width": 8, "port_b_address_width": 13, "port_b_data_width": 1)",
           R"("data_width": 9, "port_b_address_width": 9, "port_b_data_width": 18)"},
          {R"(["dual_port", "init_file",)", R"(["dual_port",)"},
          {R"("memory": {"name": "mixed|table", "init_file": "sine.mif"},)", ""},
          {R"("portadatain": "volume[0..7]")", R"("portadatain": ["volume[0..7]", 0])"},
          {R"("portbaddr": ["phase|q[0..9]", "volume[0..2]"])", R"("portbaddr": "phase|q[0..8]")"}},
         "port A is 9 bits wide and port B 18"},
        {{{R"(["dual_port", "init_file")", R"(["bidir_dual_port", "init_file")"}},
         "port A is 8 bits wide and port B 1"},
    };
    for (const auto& [edits, widths] : cases) {
        SCOPED_TRACE(widths);
        for (const auto& [old_text, new_text] : edits)
            edit("demo.atoms.json", old_text, new_text);
        const PROGRAM_RESULT result = run_tool("palvor_map");
        EXPECT_EQ(result.status, EXIT_FAILURE);
        EXPECT_THAT(result.output, HasSubstr("Error: demo.atoms.json: atom \"mixed|block\": " + widths +
                                             ", but a memory block has ports of two widths only in simple dual-port "
                                             "mode"));
        write_text_file("demo.atoms.json", sound);
    }
}

} // namespace
