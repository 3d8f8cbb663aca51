/*
 * Checks how ASM_BITFIELD stores configuration bits: the address picks an area and a bit in it,
 * and marks of the bits written let a later, different value be reported as a clash. Bits arrive
 * as a list, as fields or as runs of fields; tests of the last two fill one image from the list as
 * the reference and compare. Silent writes skip the clash check and leave no mark.
 */
#include "asmcore/asmcore_test.h"

namespace {

// By value, since set_bits must consume the list and leave it empty.
void set(ASM_BITFIELD& image, std::vector<DB_BIT_SETTING> bits, bool silent = false)
{
    image.set_bits(bits, silent);
    EXPECT_TRUE(bits.empty());
}

TEST(Bitfield, AddressesEachArea)
{
    // The 13 CRAM bits are rounded up to two bytes, so address 15 is valid, and its value 2 counts
    // as a one.
    ASM_BITFIELD image(13, 16, 16, 13, false, "image");
    set(image, {{15, 2}, {0xA0000001, 1}, {0x84000009, 1}, {0x90000002, 1}, {0x8800000C, 1}, {0x88000000, 0}});

    EXPECT_EQ(image.get_base_address()[1], 0x80);
    EXPECT_TRUE(image.get_bit(15));
    EXPECT_EQ(image.get_cff_base_address()[0], 0x02);
    // 0x84000009 shares the storage of 0xA0000001: bit 9 is bit 1 of byte 1.
    EXPECT_EQ(image.get_cff_base_address()[1], 0x02);
    EXPECT_EQ(image.get_unvm_base_address()[0], 0x04);
    EXPECT_EQ(image.get_option_reg(), 0x1000u);
    // Shows which bits were written, not their values: bit 0, written as zero, gives 0x01, and bit
    // 12 gives 0x10 in byte 1.
    EXPECT_THAT(image.get_pgmio_bitfield()->get_option_reg_shadow(), testing::ElementsAre(0x01, 0x10));
}

TEST(Bitfield, ReportsConflictsAndBadAddresses)
{
    ASM_BITFIELD image(13, 16, 0, 13, false, "image");
    set(image, {{3, 1},
                {3, 1},
                {0xA0000001, 1},
                {DB_IGNORED_ADDRESS, 1},
                {DB_ILLEGAL_HIGH_ADDRESS, 0},
                {DB_ILLEGAL_LOW_ADDRESS, 1}});

    // An address inside an area is reported relative to it, 0x8800000D as 13; others come whole
    // and signed, 0xFFFFFFFD as -3. The option register ends exactly at its 13 bits, unlike the
    // CRAM.
    const std::pair<DB_BIT_SETTING, const char*> cases[] = {
        {{3, 0}, "Assembler bitfield error: Found conflicting assignments for CRAM address; address = 3"},
        {{0x84000001, 0}, "Found conflicting assignments for DPRIO address; address = 1"},
        {{16, 1}, "Specified CRAM address is out of bounds; address = 16"},
        {{0x8800000D, 1}, "Specified Option Register address is out of bounds; address = 13"},
        {{0x90000000, 1}, "UNVM bits don't exist for this device family"},
        {{0x83FFFFFF, 1}, "Illegal address; address = -2080374785"},
        {{0xFFFFFFFD, 1}, "Writing high to DB_ILLEGAL_HIGH_ADDRESS; address = -3"},
        {{0xFFFFFFFC, 0}, "Writing low to DB_ILLEGAL_LOW_ADDRESS; address = -4"},
        {{0xFFFFFFFE, 0}, "Writing to DB_ILLEGAL_ALWAYS_ADDRESS; address = -2"},
        {{0xFFFFFFFA, 0}, "Writing to DB_MCF_ILLEGAL_ALWAYS_ADDRESS; address = -6"},
        {{0xC0000000, 0}, "Writing to unknown virtual address"},
    };
    for (const auto& fault : cases)
        EXPECT_ASMCC_ERROR(set(image, {fault.first}), fault.second);
    // Silence waives clashes, not bounds.
    EXPECT_ASMCC_ERROR(set(image, {{0x8800000D, 1}}, true), "Specified Option register address");
    EXPECT_ASMCC_ERROR(image.get_bit(-1), "Illegal address");

    // Lets through 0xFFFFFFFA, which failed in the table above.
    SCOPED_SWITCH bypass("asm_bypass_mcf_bit_error_check");
    ASM_BITFIELD lenient(1, 0, 0, 0, false, "lenient");
    set(lenient, {{0xFFFFFFFA, 0}});
}

// A field lands the bits, and marks, that the list of its bits would, wherever it lies, the end of the image too; one
// that clashes with bits set before reports the clash of the list.
TEST(Bitfield, AFieldLandsAsTheListOfItsBits)
{
    struct FIELD {
        uint32_t first_address, width, pattern;
    };
    // Bits 21 to 33 and 40 to 71 cross 32-bit boundaries, width 0 writes nothing, width 40 outruns
    // the pattern, and 0x84000003 lies outside the CRAM.
    const FIELD fields[] = {
        {0, 8, 0xA5}, {11, 3, 0b101},       {21, 13, 0x1ABC},         {40, 32, 0x89ABCDEF}, {75, 1, 0},
        {77, 0, 1},   {80, 40, 0xFFFFFFFF}, {0x84000003, 5, 0b10011}, {250, 5, 0b10110},
    };
    const auto bits_of = [](const FIELD& field) {
        std::vector<DB_BIT_SETTING> bits;
        // Shifting a 32-bit pattern by 32 or more is undefined, so bits 32 to 39 of the widest
        // field are listed as zeros.
        for (uint32_t bit = 0; bit < field.width; ++bit)
            bits.push_back({field.first_address + bit, static_cast<uint8_t>(bit < 32 && (field.pattern >> bit & 1))});
        return bits;
    };
    ASM_BITFIELD listed(256, 16, 0, 0, true, "listed");
    ASM_BITFIELD fielded(256, 16, 0, 0, true, "fielded");
    set(listed, {{9, 1}, {35, 0}});
    set(fielded, {{9, 1}, {35, 0}});
    // Bits 9 and 35, set beforehand, lie between the fields and must survive them.
    for (const FIELD& field : fields) {
        set(listed, bits_of(field));
        fielded.set_field(field.first_address, field.width, field.pattern);
    }
    const std::span<uint8_t> listed_cram = listed.get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CRAM);
    const std::span<uint8_t> fielded_cram = fielded.get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CRAM);
    EXPECT_TRUE(std::ranges::equal(listed_cram, fielded_cram));
    EXPECT_EQ(listed.get_cff_base_address()[0], fielded.get_cff_base_address()[0]);
    // Zeros must be marked too, or later clashes with them go unnoticed.
    EXPECT_EQ(*listed.extract_cram_set_array(), *fielded.extract_cram_set_array());

    ASM_BITFIELD image(64, 0, 0, 0, false, "image");
    set(image, {{3, 1}, {5, 1}});
    image.set_field(2, 4, 0b1010); // agrees with both
    // Bits 3 and 5 both clash; 5 is named because the highest bit is met first.
    EXPECT_ASMCC_ERROR(image.set_field(0, 8, 0), "conflicting assignments for CRAM address; address = 5");
}

// Fields landed silently leave the image that the list of all their bits would, landed silently: the first of two that
// overlap holds, one at the end of the image or in another area lands as its bits, and no bit is marked.
TEST(Bitfield, SilentFieldsLandAsTheListOfAllTheirBits)
{
    const ASMDB_ARCH_GROUP_BASE::FIELD fields[] = {
        {0, 8, 0xA5}, {4, 8, 0x0F}, {40, 32, 0x89ABCDEF}, {60, 6, 0}, {0x84000003, 5, 0b10011}, {250, 5, 0b10110},
    };
    std::vector<DB_BIT_SETTING> bits;
    for (const auto& [first_address, width, pattern] : fields)
        for (uint32_t bit = 0; bit < width; ++bit)
            bits.push_back({first_address + bit, static_cast<uint8_t>(pattern >> bit & 1)});
    ASM_BITFIELD listed(256, 16, 0, 0, false, "listed");
    ASM_BITFIELD fielded(256, 16, 0, 0, false, "fielded");
    set(listed, bits, true);
    fielded.silent_set_fields(fields);
    EXPECT_TRUE(std::ranges::equal(listed.get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CRAM),
                                   fielded.get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CRAM)));
    EXPECT_EQ(listed.get_cff_base_address()[0], fielded.get_cff_base_address()[0]);
    // The second field would have made bits 4 to 7 ones, and the byte 0xF5.
    EXPECT_EQ(fielded.get_base_address()[0], 0xA5);
    EXPECT_TRUE(std::ranges::none_of(*fielded.extract_cram_set_array(), std::identity()));

    ASM_BITFIELD image(64, 0, 0, 0, false, "image");
    const ASMDB_ARCH_GROUP_BASE::FIELD beyond[] = {{0, 4, 0}, {62, 4, 0b1111}};
    // Bits 64 and 65 are both outside; the last is met first.
    EXPECT_ASMCC_ERROR(image.silent_set_fields(beyond), "Specified CRAM address is out of bounds; address = 65");
}

// Runs of fields land as the list of their fields: runs that end in a word of the CRAM, of one instance a block and of
// several, one whose fields go beyond the last word or into another area, and runs that overlap, of which the first
// holds.
TEST(Bitfield, SilentRunsOfFieldsLandAsTheListOfTheirFields)
{
    using RUN = ASMDB_ARCH_GROUP_BASE::FIELD_RUN;
    // The first run covers bits 3 to 17, 43 to 57, 83 to 97 and 123 to 137, so the second overlaps
    // it at 10 to 17 and at 123. The last has no blocks and must leave bits 100 to 103 alone.
    const RUN runs[] = {
        {.first = {3, 5, 0b10110}, .instances_per_block = 3, .blocks = 4, .block_stride = 40},
        {.first = {10, 7, 0b1011001}, .instances_per_block = 2, .blocks = 3, .block_stride = 50},
        {.first = {150, 4, 0b1001}, .instances_per_block = 1, .blocks = 5, .block_stride = 9},
        {.first = {230, 6, 0b111111}, .instances_per_block = 2, .blocks = 2, .block_stride = 12},
        {.first = {0x84000001, 3, 0b101}, .instances_per_block = 2, .blocks = 2, .block_stride = 8},
        {.first = {100, 4, 0b1001}, .instances_per_block = 1, .blocks = 0, .block_stride = 4},
    };
    std::vector<ASMDB_ARCH_GROUP_BASE::FIELD> fields;
    // Instances lie side by side in a block and blocks start a stride apart: in the first run,
    // instance 2 of block 1 begins at 3 + 1 * 40 + 2 * 5 = 53.
    for (const auto& [first, instances_per_block, blocks, block_stride] : runs)
        for (uint32_t block = 0; block < blocks; ++block)
            for (uint32_t in_block = 0; in_block < instances_per_block; ++in_block)
                fields.push_back(
                    {first.first_address + block * block_stride + in_block * first.width, first.width, first.pattern});
    ASM_BITFIELD listed(256, 16, 0, 0, false, "listed");
    ASM_BITFIELD run(256, 16, 0, 0, false, "run");
    listed.silent_set_fields(fields);
    run.silent_set_fields(runs);
    EXPECT_TRUE(std::ranges::equal(listed.get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CRAM),
                                   run.get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CRAM)));
    EXPECT_TRUE(std::ranges::equal(listed.get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CFF),
                                   run.get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CFF)));
    // Keeps the comparison above from passing on two empty areas.
    EXPECT_NE(run.get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CFF)[0], 0);
}

TEST(Bitfield, MarksCanBeBypassedClearedAndSetAside)
{
    // Of two silent entries for one bit the first holds; unmarked, the bit then takes a zero
    // without a clash.
    ASM_BITFIELD image(8, 0, 0, 0, false, "image");
    set(image, {{0, 1}, {0, 0}}, true);
    EXPECT_TRUE(image.get_bit(0));
    set(image, {{0, 0}});
    // Bit 0 is marked as zero here; with the mark kept, the next write would clash.
    image.clear_set_arrays();
    set(image, {{0, 1}});

    // Caching also empties the marks in place, so bit 0 accepts a zero.
    auto cached = image.cache_cram_set_array();
    set(image, {{0, 0}, {1, 1}});
    // False drops the marks made meanwhile, so bit 1 may go from one to zero.
    image.restore_cram_set_array(std::move(cached), false);
    set(image, {{1, 0}});

    cached = image.cache_cram_set_array();
    set(image, {{2, 1}});
    // True adds them instead: bits 0 and 1 from the cache and the new bit 2 give 0b111.
    image.restore_cram_set_array(std::move(cached), true);
    EXPECT_EQ(*image.extract_cram_set_array(), ASM_BITFIELD::SET_ARRAY{0b111});
    EXPECT_ASMCC_ERROR(image.restore_cram_set_array(nullptr, false), "invalid cached data");
}

} // namespace
