/*
 * Checks settings that are put together from a mode and user values, field by field. A case sets
 * the parameters on the PCS atom of a fresh bench; compose() then adds one arch group, runs the
 * assembly through the plug-in's factory and returns the written bits as text. The expected texts
 * thus read like binary numbers, with the top field first. Further tests cover the choice by
 * device, modes and values that end in an error, the scrambler seeds and a family that is not
 * served.
 */
#include "hardmap/hardmap_bench.h"
#include "platform/base/ztl_bool_vector.h"

namespace {

constexpr auto k_pcs_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(393);
// Wide enough for the longest text expected below, rate match: 2 + 20 + 20 + 26 = 68 bits.
constexpr uint32_t k_widest_setting = 68;

ZTL_BOOL_VECTOR bits_of(std::string_view text)
{
    return *ZTL_BOOL_VECTOR::from_string(text);
}

// A PCS atom with the mode and user values of one composed setting.
struct COMPOSED_BENCH : BLOCK_BENCH {
    CDB_ATOM_NODE* pcs;

    // The base is built first, so the assembly and its device exist when the atom is added and
    // placed.
    explicit COMPOSED_BENCH(const TEST_DEVICE_OPTIONS& options = {}) : BLOCK_BENCH(DEV_FAMILY_HALVERNV, options)
    {
        pcs = add_atom(CDB_ATOM_HSSI_8G_RX_PCS_ENUM, k_pcs_block);
    }
    // The three setters take plain parameter numbers and return the bench, so that a case can
    // chain them in one expression.
    COMPOSED_BENCH& mode(int32_t parameter, int value)
    {
        cga.set_enum_data(pcs, static_cast<CGA_ENUM_DATA_ENUM>(parameter), value);
        return *this;
    }
    COMPOSED_BENCH& vector(int32_t parameter, std::string_view text)
    {
        cga.set_bitvec_data(pcs, static_cast<CGA_BITVEC_DATA_ENUM>(parameter), bits_of(text));
        return *this;
    }
    COMPOSED_BENCH& number(int32_t parameter, uint32_t value)
    {
        cga.set_uint_data(pcs, static_cast<CGA_UINT_DATA_ENUM>(parameter), value);
        return *this;
    }
    // The bits written, the most significant first, without those that were not.
    std::string compose(int32_t type)
    {
        // The group is added to this bench's assembly and the assembly is run, so a bench serves
        // for one call.
        assembly.add_group(arch_group_type(type), k_pcs_block, -1, k_widest_setting);
        assembly.run(hardmap_factory);
        std::string written = bits(type);
        // bits() puts bit 0 first and marks unwritten positions with '-'. A five-bit 10110 in the
        // 68-bit group comes back as 01101 among 63 dashes; dropping these and reversing the rest
        // gives 10110 again.
        std::erase(written, '-');
        return {written.rbegin(), written.rend()};
    }
};

std::string ones_at(size_t width, std::initializer_list<size_t> positions)
{
    std::string text(width, '0');
    // Position 0 is the last character. The positions 14, 11, 10, 6, 3 and 1 used below stand for
    // 16384 + 2048 + 1024 + 64 + 8 + 2 = 19530.
    for (const size_t position : positions)
        text[width - 1 - position] = '1';
    return text;
}

TEST(ComposedSettings, RecipesComposeTheModeAndTheUserValues)
{
    struct CASE {
        std::string name;
        std::function<void(COMPOSED_BENCH&)> set;
        int32_t type;
        std::string expected;
    };
    // Each is the complement of the other, so exchanged fields would show. The rate match cases
    // capture both by reference; they have to live until the loop below has run.
    const std::string twenty_p = "10110011100011110000";
    const std::string twenty_n = "01001100011100001111";
    // Adjacent literals in an expected text are its fields from the top down: speed negotiation 1
    // has 18 + 5 + 7 + 6 + 1 = 37 bits. A number is cut to its field: 0x2007 has bit 13 set, which
    // a 13-bit metaframe length drops, leaving 7.
    const CASE cases[] = {
        {"BER window 0 is the value 19530", [](auto& b) { b.mode(11529, 0).vector(3590, "1"); }, 3766,
         ones_at(21, {14, 11, 10, 6, 3, 1})},
        {"BER window 1 is the user's", [](auto& b) { b.mode(11529, 1).vector(3590, "10110"); }, 3766, "10110"},
        {"metaframe length 1 is 5", [](auto& b) { b.mode(11528, 1).number(519, 77); }, 3757, "0000000000101"},
        {"metaframe length 3 is the number", [](auto& b) { b.mode(11541, 3).number(528, 0x2007); }, 3839,
         "0000000000111"},
        {"speed negotiation 1 has 37 bits", [](auto& b) { b.mode(4839, 1).vector(2113, "111111111111111111"); }, 3615,
         "111111111111111111"
         "10100"
         "0110100"
         "100100"
         "0"},
        {"speed negotiation 2 sets the top of 40", [](auto& b) { b.mode(4839, 2).vector(2113, "1"); }, 3615,
         "1" + std::string(39, '0')},
        {"alignment pattern 2 takes seven user bits",
         [](auto& b) { b.mode(4765, 2).vector(2100, std::string(40, '1')); }, 3580,
         "000" + std::string(33, '0') + "1111111"},
        {"alignment pattern 15 is fixed", [](auto& b) { b.mode(4765, 15).vector(2100, "1"); }, 3580,
         "101"
         "0000000000010100000101000110111101101111"},
        {"rate match in the basic mode",
         [&](auto& b) { b.mode(4775, 5).vector(2115, twenty_p).vector(2116, twenty_n); }, 3594,
         "10" + twenty_p + twenty_n + "01111101011011011010010100"},
        {"rate match in the other basic mode",
         [&](auto& b) { b.mode(4775, 8).vector(2115, twenty_p).vector(2116, twenty_n); }, 3594,
         "10" + twenty_p + twenty_n + "01111101011011011010010100"},
        {"byte order 0 ignores the pattern",
         [](auto& b) { b.mode(4784, 0).vector(2107, "1111111111").vector(2108, "1111111111"); }, 3603,
         std::string(23, '0')},
        {"byte order 5 has nine-bit fields",
         [](auto& b) { b.mode(4784, 5).vector(2107, "111111111").vector(2108, "100000001"); }, 3603,
         "101"
         "0"
         "111111111"
         "0"
         "100000001"},
        {"double-width byte order 3", [](auto& b) { b.mode(4799, 3).vector(2107, "00000000010000000011111111111"); },
         3604,
         "01"
         "000000001"
         "1"},
        {"state machine 6 takes the user fields",
         [](auto& b) {
             // The user fields are 8, 6, 8, 2 and 13 bits wide, with a fixed 0 before the last.
             // Ones at both ends of the wider fields reveal a shift by one place.
             b.mode(4768, 6).vector(2101, "10000001").vector(2102, "100001").vector(2103, "11000011");
             b.vector(2104, "10").vector(2112, "1000000000001");
         },
         3581,
         "10000001"
         "100001"
         "11000011"
         "10"
         "0"
         "1000000000001"},
        {"state machine 4 is fixed",
         [](auto& b) {
             b.mode(4768, 4);
             // The user values are present here as well, yet the result is the mode's own, in the
             // same 38-bit layout.
             for (const int32_t parameter : {2101, 2102, 2103, 2104, 2112})
                 b.vector(parameter, "1");
         },
         3581,
         "01111111"
         "000011"
         "11111111"
         "00"
         "0"
         "0111111111111"},
        {"six-bit fields",
         [](auto& b) {
             // Values are fitted to six bits each: a single 1 is filled up to 000001, and seven
             // ones lose the topmost. This setting needs no mode.
             b.vector(2132, "100001").vector(2122, "000011").vector(2124, "1").vector(2127, "1111111").vector(2130, "");
         },
         3536,
         "100001"
         "000011"
         "000001"
         "111111"
         "000000"},
        {"run length 1", [](auto& b) { b.mode(4812, 1).vector(2114, "111111"); }, 3591,
         "10"
         "11111"},
        {"CDR control 2", [](auto& b) { b.mode(4790, 2).vector(2110, "10000001").vector(2111, "1000000001"); }, 3613,
         "11"
         "10000001"
         "1000000001" +
             std::string(10, '0')},
        {"clock slip spacing 0", [](auto& b) { b.mode(4771, 0).vector(2105, "1"); }, 3587, "0000010000"},
        {"CID pattern of the transmitter", [](auto& b) { b.mode(4856, 1).vector(2118, "1010101011"); }, 3549,
         "1"
         "10101011"},
    };
    for (const CASE& test : cases) {
        // A new bench for each case, so that no parameter or group of an earlier case is left on
        // the atom.
        COMPOSED_BENCH bench;
        test.set(bench);
        EXPECT_EQ(bench.compose(test.type), test.expected) << test.name;
    }
}

// Devices 401, 413 and 415 give the bit-slip wait count as a number; the others as a bit vector of its own width.
TEST(ComposedSettings, TheWaitCountDependsOnTheDevice)
{
    for (const auto& [device, expected] : {std::pair{413, "101"}, std::pair{414, "11110"}}) {
        COMPOSED_BENCH bench({.device = static_cast<DEV_DEVICE_ENUM>(device)});
        // Both forms are set for both devices, so the result shows which one was read. Device 413
        // takes the low three bits of the number, 1101 becoming 101; device 414 takes the vector
        // whole.
        bench.mode(11525, 3).number(518, 0xD).vector(3591, "11110");
        EXPECT_EQ(bench.compose(3747), expected) << device;
    }
}

TEST(ComposedSettings, AModeWithoutARecipeOrAFaultyValueStopsTheRun)
{
    struct CASE {
        std::function<void(COMPOSED_BENCH&)> set;
        int32_t type;
        std::string error;
    };
    // In order: two modes without a recipe, a vector of 19 bits where 20 are needed, a mode whose
    // vector is absent, and an atom without the mode itself.
    const CASE cases[] = {
        {[](auto& b) { b.mode(4765, 31).vector(2100, "1"); }, 3580, "unknown ENUM on CDB_HD_PCS8G_DIGI_RX_WA_PD"},
        {[](auto& b) { b.mode(11541, 4).number(528, 1); }, 3839,
         "unknown ENUM on CDB_HD_PCS10G_TX_CHNL_FRMGEN_MFRM_LENGTH"},
        {[](auto& b) { b.mode(4775, 5).vector(2115, std::string(19, '1')).vector(2116, std::string(20, '1')); }, 3594,
         "Incorrect PCS8G_DIGI_RX_RATE_MATCH size in SW_BASIC mode"},
        {[](auto& b) { b.mode(4784, 1); }, 3603, "Failed to get pcs_digi_rx BO_PATTERN bitvec data from atom."},
        {[](auto&) {}, 3857, "Failed to get pcs10g_tx: SCRM_SEED enum data from atom"},
    };
    for (const CASE& test : cases) {
        COMPOSED_BENCH bench;
        // Setting the values stands outside the expectation, so the error has to come from
        // composing them.
        test.set(bench);
        EXPECT_HARDMAP_ERROR(bench.compose(test.type), test.error);
    }
}

TEST(ComposedSettings, TheTwoScramblerSeedsDiffer)
{
    std::set<std::string> seeds;
    for (const int mode : {1, 2}) {
        COMPOSED_BENCH bench;
        // The user vector is the same for both modes, so a difference can come from the mode
        // alone. Equal seeds would fall together in the set and leave its size at 1.
        bench.mode(11546, mode).vector(3595, "1");
        seeds.insert(bench.compose(3857));
    }
    ASSERT_EQ(seeds.size(), 2u);
    for (const std::string& seed : seeds)
        EXPECT_EQ(seed.size(), 58u);
}

TEST(ComposedSettings, TheClassKnowsOnlyFamiliesWithThesePcsBlocks)
{
    COMPOSED_BENCH bench;
    bench.assembly.add_group(arch_group_type(3536), k_pcs_block);
    bench.assembly.start();
    // The family changes after the start and before the run: the device was built as HALVERNV, but
    // the mapper meets SORREL.
    ASM_MODEL::register_base_family(DEV_FAMILY_SORREL);
    EXPECT_HARDMAP_ERROR(bench.assembly.run(hardmap_factory), "unknown family for HSSI MANU_TO_BITVEC");
}

} // namespace
