// The contents that the memory blocks' writers put in the image: of block RAMs and ROMs, of the cells of a structured
// ASIC, and from initialisation files.
#include "comp/asmram/writers/asm_ram.h"
#include "comp/h/asmram_mem_registrar_export.h"
#include "ramgen/ram_fixture.h"

#include <unistd.h>

using testing::ElementsAre;

namespace {

CDB_ATOM_NODE* add_512_by_8(TEST_RAM& ram, CDB_RAM_FLAG_ENUM kind)
{
    CDB_ATOM_NODE* atom = ram.add_atom(9, {{kind}, 8, 8});
    ram.drive_bus(atom, DB_PORT_A_ADDRESS, {0, 1, 2, 3, 4, 5, 6, 10, 11}, 0);
    if (kind != CDB_RAM_ROM)
        ram.drive_bus(atom, DB_PORT_A_DATA_IN, {0, 1, 2, 3, 4, 5, 6, 7}, 20);
    for (int bit = 0; bit < 8; ++bit)
        ram.read(atom, bit, bit);
    ram.add(ASMDB_AT_RAM_CONTENT_DKN_MEAB, -1, 4608);
    return atom;
}

TEST(Content, OfARomStepsOverTheParityColumnsAndIgnoresTheFill)
{
    TEST_RAM ram(DEV_FAMILY_PENDROWII);
    ram.compile.assign(ACF_USE_CHECKERED_PATTERN_AS_UNINITIALIZED_RAM_CONTENT, "ON");
    ram.set_ones(add_512_by_8(ram, CDB_RAM_ROM), {{5, 1}, {128, 0}, {511, 7}});
    ram.assemble();
    EXPECT_THAT(ram.ones(ASMDB_AT_RAM_CONTENT_DKN_MEAB), ElementsAre(133, 1152, 4479));
}

// The contents hold a bit for each bit of each word: one short of the last word's is an internal error, found at that
// bit, also where every bit before it is laid.
TEST(Content, OfARomThatLacksABitOfItsWordsIsAnInternalError)
{
    TEST_RAM ram(DEV_FAMILY_PENDROWII);
    CDB_ATOM_NODE* rom = add_512_by_8(ram, CDB_RAM_ROM);
    rom->set(CGA_BITVEC_RAM_CONTENT, ZTL_BOOL_VECTOR(512 * 8 - 1));
    EXPECT_RAM_ERROR(ram.assemble(), "ram_content_index < ram_content.size()");
}

// The random fill draws a number for every bit of a word, also for one that has no data line (here bit 3), and the
// generator starts from the seed of the switch, 1 by default.
TEST(Content, OfAnUninitialisedRamDrawsARandomNumberForEachBit)
{
    TEST_RAM ram(DEV_FAMILY_PENDROWII);
    ram.compile.assign(ACF_USE_CHECKERED_PATTERN_AS_UNINITIALIZED_RAM_CONTENT, "RANDOM");
    CDB_ATOM_NODE* atom = ram.add_atom(9, {{CDB_RAM_SINGLE_PORT}, 8, 8});
    ram.drive_bus(atom, DB_PORT_A_ADDRESS, {0, 1, 2, 3, 4, 5, 6, 10, 11}, 0);
    for (const int bit : {0, 1, 2, 4, 5, 6, 7}) {
        ram.drive(atom, DB_PORT_A_DATA_IN, bit, {{CDB_RE_DKN_LAB_LINE_ENUM, 20 + bit}});
        ram.read(atom, bit, bit);
    }
    atom->set(CGA_INT_VEC_PORT_A_DATA_IN_PINS, std::vector{0, 1, 2, -1, 4, 5, 6, 7});
    ram.add(ASMDB_AT_RAM_CONTENT_DKN_MEAB, -1, 4608);
    ram.assemble();

    GEN_RAND random(1);
    const std::string bits = ram.bits(ASMDB_AT_RAM_CONTENT_DKN_MEAB, 0);
    for (uint32_t word = 0; word < 2; ++word) {
        for (uint32_t bit = 0; bit < 8; ++bit) {
            const char value = random.get_rand() % 2 != 0 ? '1' : '0';
            EXPECT_EQ(bits.at(word + 128 * bit), bit == 3 ? '-' : value) << word << ' ' << bit;
        }
    }
}

// Two one-bit RAMs of 128 words share a block of 256 rows: that on port A has the upper half of the rows, that on port
// B the lower half, in the width and on the data line of port B. The top row pin is the port's, so the further address
// inputs of each lie above the pins that choose among the words of a row.
TEST(Content, OfTwoPackedAtomsLiesInTheirHalvesOfTheRows)
{
    TEST_RAM ram(DEV_FAMILY_SORREL);
    const FLAGS packed = {CDB_RAM_SINGLE_PORT, CDB_RAM_PACKED, CDB_RAM_INIT_FILE};
    CDB_ATOM_NODE* a = ram.add_atom(7, {packed, 8, 1});
    CDB_ATOM_NODE* b = ram.add_atom(7, {packed, 4, 1}, {{}, 4, 1});
    b->set(CGA_ENUM_RAM_PHYSICAL_PORT, CDB_RAM_PORT_B);
    ram.read(a, 0, 0);
    ram.read(b, 0, 18 + 2);
    ram.drive_bus(a, DB_PORT_A_DATA_IN, {0}, 40);
    ram.drive_bus(b, DB_PORT_A_DATA_IN, {2}, 50);
    const struct {
        CDB_ATOM_NODE* atom;
        std::vector<int> pins;
    } atoms[] = {{a, {0, 1, 2, 3, 4, 5, 6, 11, 12}}, {b, {0, 1, 2, 3, 4, 5, 6, 10, 11, 12}}};
    for (const auto& [atom, pins] : atoms) {
        for (int bit = 7; bit < std::ssize(pins); ++bit)
            ram.design.tie(false, atom, DB_PORT_A_ADDRESS, bit);
        atom->set(CGA_INT_VEC_PORT_A_ADDRESS_PINS, pins);
        TEST_RAM::set_ones(atom, {{5, 0}});
    }
    ram.add(ASMDB_AT_RAM_CONTENT_DKN_MEAB, -1, 9216);
    ram.assemble();
    EXPECT_THAT(ram.ones(ASMDB_AT_RAM_CONTENT_DKN_MEAB), ElementsAre(128 + 5, 2 * 256 + 5));
}

// A 256x8 ROM in the 512-word mode. Its ninth address input must be there, tied to the level at which it floats.
TEST(Content, AnAddressInputAboveTheAtomsOwnMustBeTied)
{
    const struct {
        std::optional<bool> tie;
        std::vector<int> pins;
        const char* error;
    } cases[] = {
        {false, {0, 1, 2, 3, 4, 5, 6, 10, 11}, nullptr},
        {true, {0, 1, 2, 3, 4, 5, 6, 10, 11}, "(*i).second"},
        {{}, {0, 1, 2, 3, 4, 5, 6, 10}, "atom_iterm != NULL"},
    };
    for (const auto& c : cases) {
        TEST_RAM ram(DEV_FAMILY_PENDROWII);
        CDB_ATOM_NODE* rom = ram.add_atom(8, {{CDB_RAM_ROM}, 8, 8});
        ram.drive_bus(rom, DB_PORT_A_ADDRESS, {0, 1, 2, 3, 4, 5, 6, 10}, 0);
        if (c.tie)
            ram.design.tie(*c.tie, rom, DB_PORT_A_ADDRESS, 8);
        rom->set(CGA_INT_VEC_PORT_A_ADDRESS_PINS, c.pins);
        ram.read(rom, 0, 0);
        ram.set_ones(rom, {{200, 0}});
        ram.add(ASMDB_AT_RAM_CONTENT_DKN_MEAB, -1, 4608);
        if (c.error) {
            EXPECT_RAM_ERROR(ram.assemble(), c.error);
            continue;
        }
        ram.assemble();
        // Row 72 of the second group of words, which begins after eight columns and a parity column.
        EXPECT_THAT(ram.ones(ASMDB_AT_RAM_CONTENT_DKN_MEAB), ElementsAre(9 * 128 + 72));
    }
}

// A 256x16 ROM: its eighth address bit chooses the second word of a row, whose columns follow two parity columns.
TEST(Content, OfASixteenBitRomPutsItsSecondWordsAfterTheParityColumns)
{
    TEST_RAM ram(DEV_FAMILY_PENDROWII);
    CDB_ATOM_NODE* rom = ram.add_atom(8, {{CDB_RAM_ROM}, 16, 16});
    ram.drive_bus(rom, DB_PORT_A_ADDRESS, {0, 1, 2, 3, 4, 5, 6, 11}, 0);
    for (int bit = 0; bit < 16; ++bit)
        ram.read(rom, bit, bit + bit / 8);
    ram.set_ones(rom, {{0, 8}, {128, 0}, {255, 15}});
    ram.add(ASMDB_AT_RAM_CONTENT_DKN_MEAB, -1, 4608);
    ram.assemble();
    EXPECT_THAT(ram.ones(ASMDB_AT_RAM_CONTENT_DKN_MEAB),
                ElementsAre(9 * 128, (16 + 2) * 128, (16 + 2 + 16) * 128 + 127));
}

TEST(Content, OfAnUninitialisedRamFollowsTheFillOption)
{
    const std::pair<const char*, const char*> cases[] = {
        {"OFF", "--"}, {"ON", "01"}, {"INVERTED_CHECKERBOARD", "10"}, {"ALL_ZERO", "00"}, {"ALL_ONE", "11"}};
    for (const auto& [option, first_two_columns] : cases) {
        TEST_RAM ram(DEV_FAMILY_PENDROWII);
        ram.compile.assign(ACF_USE_CHECKERED_PATTERN_AS_UNINITIALIZED_RAM_CONTENT, option);
        add_512_by_8(ram, CDB_RAM_SINGLE_PORT);
        ram.assemble();
        EXPECT_EQ(ram.bits(ASMDB_AT_RAM_CONTENT_DKN_MEAB, 0).substr(0, 256),
                  std::string(128, first_two_columns[0]) + std::string(128, first_two_columns[1]));
    }
}

TEST(Content, CheckBitsOfARowAreThoseOfTheWordsThatATiedAddressPutsThere)
{
    TEST_RAM ram(DEV_FAMILY_HALVERNV);
    // Its seven missing address inputs count as high, so the four words lie in row 127.
    CDB_ATOM_NODE* atom =
        ram.add_atom(2, {{CDB_RAM_DUAL_PORT, CDB_RAM_INIT_FILE, CDB_RAM_ENABLE_ECC}, 32, 32}, {{}, 32, 32});
    ram.set_ones(atom, {{1, 0}});
    for (const int32_t group : {0, 127, 255})
        ram.add(ASMDB_AT_RAM_CONTENT_DKN_MEAB, group, 80);
    ram.assemble();
    EXPECT_EQ(ram.bits(ASMDB_AT_RAM_CONTENT_DKN_MEAB, 0, 0), std::string(80, '-'));
    EXPECT_THAT(ram.ones(ASMDB_AT_RAM_CONTENT_DKN_MEAB, 127), ElementsAre(1, 13, 73));
    EXPECT_THAT(ram.ones(ASMDB_AT_RAM_CONTENT_DKN_MEAB, 255), ElementsAre(13, 33, 53));
}

// The row count is 256 here. The groups of eight rows interleave their bytes, unless the block corrects errors.
TEST(Content, OfALargeBlockInterleavesTheGroupsOrAddsCheckBits)
{
    const struct {
        FLAGS flags;
        unsigned width;
        std::vector<std::pair<unsigned, unsigned>> ones;
        std::vector<size_t> bits;
    } cases[] = {
        {{CDB_RAM_SINGLE_PORT, CDB_RAM_INIT_FILE, CDB_RAM_INPUT_CE_ENA2}, 8, {{1, 0}, {8192, 0}}, {1, 4 * 256}},
        // Data bit 0 enters check bits 0, 1 and 5.
        {{CDB_RAM_DUAL_PORT, CDB_RAM_INIT_FILE, CDB_RAM_ENABLE_ECC, CDB_RAM_INPUT_CE_ENA2},
         72,
         {{0, 0}},
         {0, 8 * 256, 17 * 256, 53 * 256}},
    };
    for (const auto& c : cases) {
        TEST_RAM ram(DEV_FAMILY_WJW, BLOCK_MRAM);
        const unsigned address_width = c.width == 8 ? 14 : 11;
        CDB_ATOM_NODE* atom = ram.add_atom(address_width, {c.flags, c.width, c.width}, {{}, c.width, c.width});
        atom->set(CGA_ENUM_MIXED_FEED_MODE, CDB_RAM_FEED_THROUGH_NEW_DATA);
        std::vector<int> pins(address_width);
        std::iota(pins.begin(), pins.end(), 0);
        atom->set(CGA_INT_VEC_PORT_A_ADDRESS_PINS, pins);
        ram.read(atom, 0, 0, c.flags[0] == CDB_RAM_DUAL_PORT ? DB_PORT_B_DATA_OUT : DB_PORT_A_DATA_OUT, 0, 7);
        ram.drive_bus(atom, DB_PORT_A_DATA_IN, {0}, 10);
        TEST_RAM::set_ones(atom, c.ones);
        ram.add(ASMDB_AT_RAM_CONTENT_BORELL_MRAM, -1, 8 * 72 * 256);
        ram.assemble();
        EXPECT_EQ(ram.ones(ASMDB_AT_RAM_CONTENT_BORELL_MRAM), c.bits) << c.width;
    }
}

// A LUT RAM cell of a structured ASIC, in cell `index`: its flags, and its content with ones at these indexes.
class TEST_LUTRAM {
public:
    explicit TEST_LUTRAM(TEST_RAM& ram) : m_ram(ram)
    {
        ram.device.device().describe_cell_library().add_cell(k_cell_of_16,
                                                             {"lutram16", 0, 1, {{DEV_CL_FIELD_RAM_RECORD, 4}}});
        ram.device.device().describe_cell_library().add_cell(k_cell_of_64, {"lutram64"});
        ram.before_atom = [this](CDB_ATOM_NODE* atom) {
            if (const auto cell = m_indexes.find(atom); cell != m_indexes.end())
                ASM_MODEL::s_cl_index = cell->second;
        };
    }

    CDB_ATOM_NODE* add(int index, const FLAGS& flags, unsigned address_width, unsigned data_width, unsigned words,
                       const std::vector<size_t>& ones, int cell_id = k_cell_of_16)
    {
        CDB_ATOM_NODE* atom = m_ram.design.add(CDB_ATOM_CLX_LUTRAM_ENUM, fmt::format("cell{}", index));
        CDB_RAM_MODE mode;
        for (const CDB_RAM_FLAG_ENUM flag : flags)
            mode.set(flag);
        atom->set(CGA_FLAG_PORT_A_MODE, mode);
        atom->set(CGA_UINT_ADDRESS_WIDTH, address_width);
        atom->set(CGA_UINT_DATA_WIDTH, data_width);
        atom->set(CGA_UINT_FIRST_ADDRESS, 0u);
        atom->set(CGA_UINT_LAST_ADDRESS, words - 1);
        atom->set(CGA_INT_CELL_ID, cell_id);
        ZTL_BOOL_VECTOR content(words * data_width);
        for (const size_t one : ones)
            content.set(one);
        atom->set(CGA_BITVEC_RAM_CONTENT, content);
        m_ram.design.place(atom, DEV_ELEMENT_LUTRAM,
                           m_ram.device.add_block({.element = DEV_ELEMENT_LUTRAM, .x = 5, .y = 5 + index}));
        m_indexes[atom] = index;
        return atom;
    }

    static constexpr int k_cell_of_16 = 1;
    static constexpr int k_cell_of_64 = 2;

private:
    TEST_RAM& m_ram;
    std::map<const CDB_ATOM_NODE*, int> m_indexes;
};

TEST(StructuredAsic, CellsTakeTheirSettingsFromTheirAtoms)
{
    TEST_RAM ram(DEV_FAMILY_CLX);
    TEST_LUTRAM cells(ram);
    CDB_ATOM_NODE* first =
        cells.add(0, {CDB_RAM_INIT_FILE, CDB_RAM_REG_READ_ADDRESS, CDB_RAM_ADDRESS_CLOCK}, 2, 2, 4, {3, 4});
    CDB_ATOM_NODE* second = cells.add(1, {CDB_RAM_REG_DATA_OUT}, 4, 1, 16, {0});
    ram.design.tie(true, first, DB_CLOCK0);  // it floats low
    ram.design.tie(true, first, DB_ENABLE0); // it floats high
    ram.design.connect(ram.design.out(ram.design.lut("signal")), first, DB_CLOCK1)->invert();
    ram.design.tie(false, second, DB_ENABLE0);

    const struct {
        ASMDB_ARCH_GROUP_TYPE type;
        int32_t index;
        std::map<uint32_t, uint32_t> settings;
    } cases[] = {
        {ASMDB_AT_HRAM_INVERT_CLOCK, 0, {{0, 1}}},
        {ASMDB_AT_HRAM_INVERT_CLOCK, 1, {{0, 1}}},
        {ASMDB_AT_HRAM_INVERT_CLOCK_ENABLE, 0, {{0, 0}, {1, 1}}},
        {ASMDB_AT_HRAM_REG_READ_ADDRESS, -1, {{0, 1}, {1, 0}}},
        {ASMDB_AT_HRAM_REG_READ_DATAOUT, -1, {{0, 0}, {1, 1}}},
        {ASMDB_AT_HRAM_SELECT_READ_CLOCK, -1, {{0, 1}}},
    };
    for (const auto& c : cases)
        ram.add_group(c.type, BLOCK_LUTRAM, c.index);
    ram.add_group(ASMDB_AT_RAM_CONTENT_CLX_HRAM, BLOCK_LUTRAM, -1, 64);
    ram.assemble();
    for (const auto& c : cases)
        EXPECT_EQ(ram.settings(c.type, c.index), c.settings) << asmdb_get_debug_string(c.type) << c.index;
    // Content bits 0, 4, 1, 5, 2, 6, 3, 7 go to 12, 28, 13, 29, 14, 30, 15, 31.
    EXPECT_EQ(ram.bits(ASMDB_AT_RAM_CONTENT_CLX_HRAM, 0).substr(0, 32),
              std::string(12, '-') + "0001" + std::string(12, '-') + "1000");
    EXPECT_EQ(ram.bits(ASMDB_AT_RAM_CONTENT_CLX_HRAM, 1), std::string(64, '-'));
}

TEST(StructuredAsic, AContentMustFitItsCell)
{
    const struct {
        unsigned address_width, words;
        int cell_id;
        const char* error;
    } cases[] = {
        {2, 4, TEST_LUTRAM::k_cell_of_64, "invalid cl_id has been assigned during synthesis"},
        {5, 33, TEST_LUTRAM::k_cell_of_64, "max_depth >= num_addresses"},
        {7, 4, TEST_LUTRAM::k_cell_of_64, "Unexpected address width"},
    };
    for (const auto& c : cases) {
        TEST_RAM ram(DEV_FAMILY_CLX);
        TEST_LUTRAM cells(ram);
        cells.add(0, {CDB_RAM_INIT_FILE}, c.address_width, 1, c.words, {}, c.cell_id);
        ram.add_group(ASMDB_AT_RAM_CONTENT_CLX_HRAM, BLOCK_LUTRAM, -1, 64);
        EXPECT_RAM_ERROR(ram.assemble(), c.error);
    }
}

TEST(Registrar, NamesAnInitialisationFileThatItCannotRead)
{
    TEST_RAM ram(DEV_FAMILY_PENDROWII);
    add_512_by_8(ram, CDB_RAM_ROM)->set(CDB_RAM_PORT_A, {CDB_RAM_SLICE_INFO{0, 512, 8, 0, 511, 0, "table.mif"}});
    ASMRAM_MEMORY_CONTENT_REGISTRAR registrar(ram.compile.facade());
    ASM_MODEL::register_memory_content_registrar(&registrar);
    const auto assemble = [&] {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        ram.assemble();
    };
    EXPECT_DEATH(assemble(), "table.mif");
    write_text_file("table.mif", "depth 512\nwidth 8\n0: XY\n");
    EXPECT_DEATH(assemble(), "table.mif, line 3");
    ASM_MODEL::unregister_memory_content_registrar();
}

} // namespace
