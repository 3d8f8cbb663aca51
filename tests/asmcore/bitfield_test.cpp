#include "asmcore/asmcore_test.h"

namespace {

void set(ASM_BITFIELD& image, std::vector<DB_BIT_SETTING> bits, bool silent = false)
{
    image.set_bits(bits, silent);
    EXPECT_TRUE(bits.empty());
}

TEST(Bitfield, AddressesEachArea)
{
    ASM_BITFIELD image(13, 16, 16, 13, false, "image");
    set(image, {{15, 2}, {0xA0000001, 1}, {0x84000009, 1}, {0x90000002, 1}, {0x8800000C, 1}, {0x88000000, 0}});

    EXPECT_EQ(image.get_base_address()[1], 0x80);
    EXPECT_TRUE(image.get_bit(15));
    EXPECT_EQ(image.get_cff_base_address()[0], 0x02);
    EXPECT_EQ(image.get_cff_base_address()[1], 0x02);
    EXPECT_EQ(image.get_unvm_base_address()[0], 0x04);
    EXPECT_EQ(image.get_option_reg(), 0x1000u);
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
    EXPECT_ASMCC_ERROR(set(image, {{0x8800000D, 1}}, true), "Specified Option register address");
    EXPECT_ASMCC_ERROR(image.get_bit(-1), "Illegal address");

    SCOPED_SWITCH bypass("asm_bypass_mcf_bit_error_check");
    ASM_BITFIELD lenient(1, 0, 0, 0, false, "lenient");
    set(lenient, {{0xFFFFFFFA, 0}});
}

TEST(Bitfield, MarksCanBeBypassedClearedAndSetAside)
{
    ASM_BITFIELD image(8, 0, 0, 0, false, "image");
    set(image, {{0, 1}, {0, 0}}, true);
    EXPECT_TRUE(image.get_bit(0));
    set(image, {{0, 0}});
    image.clear_set_arrays();
    set(image, {{0, 1}});

    auto cached = image.cache_cram_set_array();
    set(image, {{0, 0}, {1, 1}});
    image.restore_cram_set_array(std::move(cached), false);
    set(image, {{1, 0}});

    cached = image.cache_cram_set_array();
    set(image, {{2, 1}});
    image.restore_cram_set_array(std::move(cached), true);
    EXPECT_EQ(*image.extract_cram_set_array(), ASM_BITFIELD::SET_ARRAY{0b111});
    EXPECT_ASMCC_ERROR(image.restore_cram_set_array(nullptr, false), "invalid cached data");
}

} // namespace
