/*
 * Tests how RAM atoms are gathered into logical memories, in the RAM summary and in the memory
 * contents. The helpers build atoms whose slices say which bits of which named memory their
 * outputs carry, so atoms that name the same memory end up in one row and one content. Content is
 * stored bit by bit, all addresses of bit 0 first, and much of the arithmetic in the expected
 * words follows from that. The tests build an atom, override its modes, ports or content, file a
 * panel and read it back as cells or as words in hexadecimal.
 */
#include "comp/rpt/memory/rpt_memory.h"
#include "reportgen/report_fixture.h"

using testing::ElementsAre;

namespace {

// Replaces the whole mode, since it starts from an empty one: flags from an earlier call are gone
// unless they are passed again. The tests rely on this to turn the ROM of add_rom_byte into
// another kind of memory.
void set_modes(CDB_ATOM_NODE* atom, std::initializer_list<CDB_RAM_FLAG_ENUM> flags)
{
    CDB_RAM_MODE mode;
    for (const CDB_RAM_FLAG_ENUM flag : flags)
        mode.set(flag);
    atom->set(CGA_FLAG_PORT_A_MODE, mode);
}

// Makes the outputs of one port the bits from `first_bit` of a logical memory of four words.
void make_slices(const TEST_NETLIST& d, CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const char* memory, unsigned width,
                 unsigned first_bit, unsigned bits)
{
    std::vector<CDB_RAM_SLICE_INFO> slices;
    for (unsigned bit = 0; bit < bits; ++bit) {
        // Called for its effect: the atom gets the output that the slice of the same position
        // describes. The returned terminal is not needed.
        d.out(atom, port == CDB_RAM_PORT_A ? DB_PORT_A_DATA_OUT : DB_PORT_B_DATA_OUT, bit);
        // The 4 is the depth, and 0 and 3 are the first and last address. With first_bit 8, output
        // 0 carries bit 8 of the memory and output 7 carries bit 15.
        slices.push_back({d.name(memory)->get_id(), 4, width, 0, 3, first_bit + bit, "table.mif"});
    }
    atom->set(port, slices);
}

// One byte of each word of the 16-bit ROM "rom".
CDB_ATOM_NODE* add_rom_byte(const TEST_NETLIST& d, const char* name, unsigned first_bit,
                            const std::array<int, 4>& bytes)
{
    CDB_ATOM_NODE* atom = d.ram(name, 2, 8);
    set_modes(atom, {CDB_RAM_ROM, CDB_RAM_INIT_FILE, CDB_RAM_REG_READ_ADDRESS});
    make_slices(d, atom, CDB_RAM_PORT_A, "rom", 16, first_bit, 8);
    ZTL_BOOL_VECTOR content;
    // The bit is the outer loop, so stored bit 4 * bit + address holds that bit of the byte at
    // that address. 0x34 at address 0 has bits 2, 4 and 5 set and so sets the stored bits 8, 16
    // and 20.
    for (int bit = 0; bit < 8; ++bit)
        for (const int byte : bytes)
            content.push_back(byte >> bit & 1);
    atom->set(CGA_BITVEC_RAM_CONTENT, content);
    return atom;
}

// Gives the words of a memory's content by ascending address, in hexadecimal without leading
// zeros, so the binary text 00000001 reads "1". A panel that is missing or of another type gives
// an empty list, because the cast yields null for both.
std::vector<std::string> words_of(const REPORT_FIXTURE& f, const std::string& name)
{
    std::vector<std::string> words;
    if (const auto* memory = dynamic_cast<const RDB_MEMORY_OBJECT*>(find_panel(f.results(), name)))
        for (unsigned address = 0; address < memory->get_depth(); ++address)
            words.push_back(fmt::format("{:X}", std::stoi(memory->get_word_text(address), nullptr, 2)));
    return words;
}

TEST(Memories, ARomInTwoAtomsIsOneRowAndOneContent)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_fabric();
    f.device.element(DEV_ELEMENT_MEDIUM_EAB, -1, "Block");
    CDB_ATOM_NODE* low = f.place(add_rom_byte(f.design, "low", 0, {0x34, 0x01, 0xEF, 0x00}), 3, 1, 0);
    // Supplies bits 8 to 15 of the same "rom", so word 0 is 0x12 above 0x34, which reads 1234
    // below.
    f.place(add_rom_byte(f.design, "high", 8, {0x12, 0x80, 0xBE, 0xFF}), 3, 3, 0);
    f.design.connect(f.design.input_pin("clk").signal, low, DB_CLOCK0);

    const RDB_OBJECT* summary = f.panel(RPT_PANEL_RAM_SUMMARY);
    // One row for both atoms: 4 words of 16 bits are 64 bits, in 2 blocks, with both locations in
    // one cell.
    EXPECT_EQ(
        data_rows_of(summary),
        (TEXT_ROWS{
            {"rom",        "Auto",       "ROM",       "Single Clock", "4",  "16",        "--",
             "--",         "yes",        "no",        "--",           "--", "64",        "4",
             "16",         "--",         "--",        "64",           "2",  "table.mif", "RAM_X3_Y1_N0, RAM_X3_Y3_N0",
             "Don't care", "Don't care", "Don't care"}}));
    // The header is the element's name "Block", given above, in the plural.
    EXPECT_EQ(record_of(summary, "rom")["Blocks"], "2");

    // The request itself returns null even though content was filed: each memory becomes an object
    // of its own, named by its path, in the folder "Memory Contents".
    EXPECT_EQ(f.panel(RPT_PANEL_MEMORY_CONTENTS), nullptr);
    EXPECT_THAT(words_of(f, "|top|rom"), ElementsAre("1234", "8001", "BEEF", "FF00"));
    EXPECT_EQ(find_panel(f.results(), "|top|rom")->get_parent()->get_name(), "Memory Contents");
}

TEST(Memories, ContentThatFollowsANarrowerPortIsNotReadBeyondItsEnd)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    CDB_ATOM_NODE* atom = add_rom_byte(f.design, "low", 0, {});
    atom->set(CGA_ENUM_RAM_CONTENT_VIEW, CDB_RAM_PORT_B);
    atom->set(CGA_UINT_PORT_B_DATA_WIDTH, 4);
    atom->set(CGA_UINT_PORT_B_LAST_ADDRESS, 3);
    // Port B has 4 words of 4 bits, just these 16. Words 0 and 1 of the 8-bit port A use them up,
    // and words 2 and 3 have to read as 0 instead of running past the end.
    atom->set(CGA_BITVEC_RAM_CONTENT, ZTL_BOOL_VECTOR(16, true));
    f.panel(RPT_PANEL_MEMORY_CONTENTS);
    EXPECT_THAT(words_of(f, "|top|rom"), ElementsAre("FF", "FF", "0", "0"));
}

// Port B shows 6 words of 3 bits. Word 0 of port A reads its bits 0 to 7 from bits 0 to 7 of those laid end to end,
// which the atom stores bit after bit: bit 0 of the words of port B, then bit 1, then bit 2.
TEST(Memories, ContentFollowsAPortWhoseWordsSplitThoseOfTheSlices)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    CDB_ATOM_NODE* atom = add_rom_byte(f.design, "low", 0, {});
    atom->set(CGA_ENUM_RAM_CONTENT_VIEW, CDB_RAM_PORT_B);
    atom->set(CGA_UINT_PORT_B_DATA_WIDTH, 3);
    atom->set(CGA_UINT_PORT_B_LAST_ADDRESS, 5);
    // Stored bit 6 * b + a is bit b of word a of port B, which lies at 3 * a + b once the words
    // are laid end to end. The eight bits set here land at 0, 1, 2, 4, 9, 10, 11 and 16. Cut into
    // bytes, that is 0x17 from 0 to 7, 0x0E from 8 to 15 and 0x01 from 16 on.
    ZTL_BOOL_VECTOR content(18);
    for (const int stored : {0, 3, 6, 7, 9, 11, 12, 15})
        content.set(stored);
    atom->set(CGA_BITVEC_RAM_CONTENT, content);
    f.panel(RPT_PANEL_MEMORY_CONTENTS);
    EXPECT_THAT(words_of(f, "|top|rom"), ElementsAre("17", "E", "1", "0"));
}

// The slices of a simple dual-port memory are on the outputs of port B, through which alone it is read. Its summary
// describes port B, and names its file; the content panel takes the slices of port A only.
TEST(Memories, ASimpleDualPortMemoryIsSummedUpByItsReadPortAndShowsNoContent)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    CDB_ATOM_NODE* atom = add_rom_byte(f.design, "low", 0, {0x34, 0x01, 0xEF, 0x00});
    set_modes(atom, {CDB_RAM_DUAL_PORT, CDB_RAM_INIT_FILE});
    // With its port A outputs gone, the atom can be read through port B alone.
    atom->destroy_term(atom->get_output_term_by_type(DB_PORT_A_DATA_OUT, 0));
    for (std::uint16_t bit = 1; bit < 8; ++bit)
        atom->destroy_term(atom->get_output_term_by_type(DB_PORT_A_DATA_OUT, bit));
    atom->set(CGA_UINT_PORT_B_DATA_WIDTH, 8);
    atom->set(CGA_UINT_PORT_B_LAST_ADDRESS, 3);
    make_slices(f.design, atom, CDB_RAM_PORT_B, "rom", 8, 0, 8);
    // Not const, because the cells are picked with operator[].
    auto row = record_of(f.panel(RPT_PANEL_RAM_SUMMARY), "rom");
    EXPECT_THAT((TEXT_ROW{row["Mode"], row["Port A Depth"], row["Port A Width"], row["Port B Depth"],
                          row["Port B Width"], row["Initialization File"]}),
                ElementsAre("Simple Dual Port", "--", "--", "4", "8", "table.mif"));
    f.panel(RPT_PANEL_MEMORY_CONTENTS);
    EXPECT_EQ(find_panel(f.results(), "|top|rom"), nullptr);
}

TEST(Memories, DummySlicesAndUninitialisedMemoriesHaveNoContent)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    make_slices(f.design, add_rom_byte(f.design, "dummy", 0, {}), CDB_RAM_PORT_A, "x~FITTER_CREATED_DUMMY_SLICE", 8, 0,
                8);
    // Has proper slices, but its new mode lacks the flag for an initialisation file, and that
    // alone keeps its content out.
    set_modes(add_rom_byte(f.design, "plain", 0, {}), {CDB_RAM_SINGLE_PORT});
    f.panel(RPT_PANEL_MEMORY_CONTENTS);
    EXPECT_TRUE(names_in(f.results()).empty());

    RPT_LOGICAL_MEMORY memory(nullptr);
    memory.allocate_memory_content(8, 16);
    // Asks for the same width with a depth of 32 against the 16 already allocated, and is refused.
    // Address 16 is then the first one past the end, as valid addresses run from 0 to 15.
    EXPECT_INTERNAL_ERROR(memory.allocate_memory_content(8, 32), "RPT", "Logical memory map is messed up!");
    EXPECT_INTERNAL_ERROR(memory.get_value_at(16, 0), "RPT", "address < m_depth");
}

// Content from an initialisation file is shown for a memory that is written as well, not only for a ROM.
TEST(Memories, ASinglePortMemoryWithAnInitialisationFileShowsItsContent)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    set_modes(add_rom_byte(f.design, "ram", 0, {0x34, 0x01, 0xEF, 0x00}), {CDB_RAM_SINGLE_PORT, CDB_RAM_INIT_FILE});
    f.panel(RPT_PANEL_MEMORY_CONTENTS);
    EXPECT_THAT(words_of(f, "|top|rom"), ElementsAre("34", "1", "EF", "0"));
}

// Each data bit of a memory of 40 words is a run of stored bits that starts and ends inside the content's words, and
// a content cut short leaves the words past its end at 0.
TEST(Memories, ContentIsReadAcrossTheStoredWordsAndStopsAtItsEnd)
{
    constexpr unsigned depth = 40;
    // Runs through 3, 0, 1, 2 and repeats, so both data bits vary along the addresses. Within this
    // test it hides the helper of the same name.
    const auto value_of = [](unsigned address) { return (address * 37 + 11) % 4; };
    // 80 bits are the full content. With 65, bit 0 is complete, but bit 1 is there only for
    // addresses 0 to 24.
    for (const std::size_t stored_bits : {2 * depth, depth + 25}) {
        SCOPED_TRACE(stored_bits);
        REPORT_FIXTURE f(DEV_FAMILY_SORREL);
        CDB_ATOM_NODE* atom = f.design.ram("wide", 6, 2);
        set_modes(atom, {CDB_RAM_ROM, CDB_RAM_INIT_FILE});
        atom->set(CGA_ENUM_RAM_CONTENT_VIEW, CDB_RAM_PORT_B);
        atom->set(CGA_UINT_PORT_B_DATA_WIDTH, 2);
        atom->set(CGA_UINT_PORT_B_LAST_ADDRESS, depth - 1);
        std::vector<CDB_RAM_SLICE_INFO> slices;
        for (std::uint16_t bit = 0; bit < 2; ++bit) {
            f.design.out(atom, DB_PORT_A_DATA_OUT, bit);
            slices.push_back({f.design.name("rom")->get_id(), depth, 2, 0, depth - 1, bit, "table.mif"});
        }
        atom->set(CDB_RAM_PORT_A, slices);
        ZTL_BOOL_VECTOR content(stored_bits);
        // Division binds tighter than the shift, and the shift tighter than the mask: stored /
        // depth is the data bit and stored % depth the address. Stored bit 41 is therefore bit 1
        // of word 1.
        for (std::size_t stored = 0; stored < stored_bits; ++stored)
            content.set(stored, (value_of(stored % depth) >> stored / depth & 1) != 0);
        atom->set(CGA_BITVEC_RAM_CONTENT, content);
        f.panel(RPT_PANEL_MEMORY_CONTENTS);

        std::vector<std::string> expected;
        for (unsigned address = 0; address < depth; ++address) {
            // Bit 1 of an address is stored at address + 40. Address 28 has the value 3, but 68
            // lies past a content of 65 bits, so only its low bit is left and it reads 1.
            const unsigned high = address + depth < stored_bits ? value_of(address) & 2 : 0;
            expected.push_back(fmt::format("{:X}", high | (value_of(address) & 1)));
        }
        EXPECT_EQ(words_of(f, "|top|rom"), expected);
    }
}

TEST(Memories, AnUnplacedDualPortMemoryIsEstimatedAndCountsItsBitsOnce)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_ram(3, 1);
    // Without a placement the blocks are estimated from the bits: 8 bits at 3 to a block round up
    // to 3 blocks. Rounding each 4-bit atom up by itself would give 4.
    f.device.element(DEV_ELEMENT_MEDIUM_EAB).set_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS, 3);
    f.device.basic().set_bool_data(DEV_BASIC_INFO_BOOL_HAS_RAM_DUTY_CYCLE_DEPENDENCE);
    f.device.basic().set_bool_data(DEV_BASIC_INFO_BOOL_REPORTS_RAM_DUTY_CYCLE_DEPENDENCE);
    for (const unsigned bit : {0, 1}) {
        CDB_ATOM_NODE* atom = f.design.ram("part" + std::to_string(bit), 2, 1);
        set_modes(atom, {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_SAME_PORT_NEW_DATA});
        // One atom gets 0 and the other 1, and atoms that differ are shown as "Mixed".
        atom->set(CGA_ENUM_CLOCK_DUTY_CYCLE_DEPENDENCE, bit);
        // Both ports list the same bit of the memory. The two atoms hold 4 bits each, and the
        // expected 8 shows that the second port does not double them.
        for (const auto port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B})
            make_slices(f.design, atom, port, "fifo", 2, bit, 1);
    }
    auto row = record_of(f.panel(RPT_PANEL_RAM_SUMMARY), "fifo");
    EXPECT_THAT((TEXT_ROW{row["Mode"], row["Port B Width"], row["Implementation Bits"], row["MEDIUM_EABs"],
                          row["Location"], row["Duty Cycle Dependence"], row["Port A Read During Write"]}),
                ElementsAre("True Dual Port", "2", "8", "3", "Unassigned", "Mixed", "New data"));
}

TEST(Memories, CellsStayUnderTheirHeadersOnAFamilyWithoutSlices)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.compile.set_families(DEV_FAMILY_OLD_GEN_D, DEV_FAMILY_SORREL, DEV_FAMILY_SORREL);
    f.design.ram("old", 2, 1);
    const RDB_OBJECT* summary = f.panel(RPT_PANEL_RAM_SUMMARY);
    // A cell too few or too many would push those after it under the wrong headers, so the data
    // row must be as long as the header row.
    EXPECT_EQ(rows_of(summary)[0].size(), rows_of(summary)[1].size());
    EXPECT_EQ(record_of(summary, "old")["Implementation Bits"], "4");
    EXPECT_EQ(record_of(summary, "old")["Location"], "Unassigned");
}

TEST(Memories, LutRamCellsAreGatheredByLabUnlessTheirOutputDangles)
{
    REPORT_FIXTURE f(DEV_FAMILY_BORELL);
    f.device.element(DEV_ELEMENT_LUTRAM, 10, "LUT RAM cell");
    const DEV_GLOBAL_ID lab = f.device.add_block({DEV_ELEMENT_LAB, 2, 2});
    const TEST_NETLIST& d = f.design;
    for (const unsigned bit : {0, 1, 2}) {
        const std::string suffix = std::to_string(bit);
        CDB_ATOM_NODE* cell = d.add(CDB_ATOM_BORELL_LUTRAM_ENUM, "cell" + suffix);
        cell->set(CGA_HDBID_LOGICAL_RAM_NAME, d.name("queue")->get_id());
        cell->set(CGA_UINT_LOGICAL_DEPTH, 16);
        cell->set(CGA_UINT_LOGICAL_WIDTH, 3);
        cell->set(CGA_UINT_BIT_NUMBER, bit);
        cell->set(CGA_UINT_LAST_ADDRESS, 15);
        // All three cells name the same LAB as their parent, which is why the summary gives one
        // location for them.
        TEST_NETLIST::place(cell, DEV_ELEMENT_MEMLAB_COMB,
                            f.device.add_block({DEV_ELEMENT_MEMLAB_COMB, 2, 2, int(bit), lab}));
        CDB_ATOM_NODE* wire = d.lut("wire" + suffix, {d.out(cell, DB_DATA_OUT)}, 0xAAAA);
        // The LUT behind cell 2 drives nothing, so that cell counts as dangling although its own
        // output is connected.
        if (bit != 2)
            d.output_pin("q" + suffix, d.out(wire));
    }
    // Has to exist before the panel is filed, to catch the message about the cell that is passed
    // over.
    const CAPTURED_DEBUG debug;
    auto row = record_of(f.panel(RPT_PANEL_RAM_SUMMARY), "queue");
    // The size is the logical one, 16 words of 3 bits, while the implementation counts the two
    // cells that are read: 2 times 16 is 32 bits.
    EXPECT_THAT((TEXT_ROW{row["Type"], row["Size"], row["Implementation Port B Width"], row["Implementation Bits"],
                          row["LUT RAM cells"], row["Location"]}),
                ElementsAre("LUT RAM", "48", "2", "32", "2", "LAB_X2_Y2"));
    EXPECT_TRUE(debug.has("Lutram |top|cell2 not counted due to dangling output."));
}

TEST(Memories, LutRamWithSlicesCountsEachOutputThatIsRead)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    f.device.element(DEV_ELEMENT_LUTRAM, 10, "LUT RAM cell");
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_NODE* atom = d.add(CDB_ATOM_HALVERNV_LUTRAM_ENUM, "cells");
    make_slices(d, atom, CDB_RAM_PORT_B, "queue", 2, 0, 2);
    // This register drives nothing, so it does not make output 0 count as read. Output 1 has such
    // a register too, but also a pin.
    d.ff("unread0", d.out(atom, DB_PORT_B_DATA_OUT, 0));
    d.ff("unread1", d.out(atom, DB_PORT_B_DATA_OUT, 1));
    d.output_pin("q", d.out(atom, DB_PORT_B_DATA_OUT, 1));
    const auto cells = [&] {
        auto row = record_of(f.panel(RPT_PANEL_RAM_SUMMARY), "queue");
        return TEXT_ROW{row["LUT RAM cells"], row["Implementation Bits"], row["Port B Output Registers"],
                        row["Initialization File"]};
    };
    // Each counted cell stands for the 4 words of the slices: one gives 4 bits here, and two give
    // 8 below.
    EXPECT_THAT(cells(), ElementsAre("1", "4", "no", "table.mif"));
    // With registered outputs, both outputs count, even the one whose reader leads nowhere.
    set_modes(atom, {CDB_RAM_REG_DATA_OUT});
    EXPECT_THAT(cells(), ElementsAre("2", "8", "yes", "table.mif"));
}

} // namespace
