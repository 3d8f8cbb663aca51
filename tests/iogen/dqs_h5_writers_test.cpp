#include "iogen/test_io_chip.h"

#include "comp/asmio/asmio.h"

#include <typeinfo>

namespace {

using SETTINGS = std::map<uint32_t, uint32_t>;

// Halvern V. The atoms go into DQS group 1, whose strobe is I/O 6.
class IoHalvernDqs : public testing::Test {
protected:
    static constexpr uint32_t k_group = 1;

    CDB_ATOM_NODE* add(CDB_ATOM_TYPE type, const TEST_PLACE& place, int group = k_group)
    {
        return chip.add_to_dqs_group(group, type, place);
    }
    CDB_ATOM_NODE* add_phase_select(const std::string& name, int group = k_group)
    {
        return add(CDB_ATOM_CLK_PHASE_SELECT_ENUM, {DEV_ELEMENT_CLK_PHASE_SELECT, DEV_PHYS_IMPL_DEFAULT, {}, name},
                   group);
    }
    CDB_ATOM_NODE* add_leveling_chain(int clock_source)
    {
        CDB_ATOM_NODE* chain =
            chip.add_to_leveling_block(CDB_ATOM_LEVELING_DELAY_CHAIN_ENUM, {DEV_ELEMENT_LEVELING_DELAY_CHAIN});
        chain->set(CGA_ENUM_PHYSICAL_CLOCK_SOURCE, clock_source);
        return chain;
    }
    CDB_ATOM_NODE* add_divider(int group = k_group)
    {
        CDB_ATOM_NODE* atom = add(CDB_ATOM_IO_CLOCK_DIVIDER_ENUM, {DEV_ELEMENT_IO_CLOCK_DIVIDER}, group);
        atom->set(CGA_BOOL_USE_MASTERIN, true);
        return atom;
    }

    void wire(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE output, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE input, int bit = 0)
    {
        chip.design.connect(chip.design.out(from, output), to, input, bit);
    }
    // Drives the input from the core over elements named by their block-level ports, the last being the driver.
    CDB_ATOM_ITERM* route_through(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, std::vector<std::string> ports,
                                  CDB_RE_TYPE type = CDB_RE_DQS_LOGIC_RE_ENUM)
    {
        std::vector<TEST_HOP> hops = {chip.wire(CDB_RE_LEIM_ENUM)};
        for (const std::string& blc_port : ports)
            hops.push_back(chip.wire(type, 0, blc_port));
        CDB_ATOM_ITERM* input = chip.design.connect(chip.core_signal(), atom, port);
        chip.design.route(input, hops);
        return input;
    }

    // Types are given by their numbers in the assembler database.
    void run(std::initializer_list<int> types, ASMDB_ARCH_GROUP_BLOCK_TYPE block = BLOCK_DQS, int32_t index = -1)
    {
        for (const int type : types)
            chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, block, index);
        chip.run();
    }
    SETTINGS written(int type, int32_t index = -1) { return chip.settings(ASMDB_ARCH_GROUP_TYPE{type}, index); }
    static SETTINGS in_group(uint32_t setting) { return {{k_group, setting}}; }

    TEST_IO_CHIP chip{DEV_FAMILY_HALVERNV};
};

TEST_F(IoHalvernDqs, TheFactoryAnswersEachListedTypeAndNullForOthers)
{
    const std::vector<int> writers = {
        339, 375, 343, 376, 421, 453, 462, 466, 467, 468, 469, 483, 487, 488, 491, 512, 514,  516, 944, 387, 423,
        446, 450, 452, 454, 458, 459, 460, 463, 464, 474, 477, 479, 480, 481, 485, 489, 492,  493, 910, 930, 933,
        388, 899, 447, 448, 449, 451, 455, 457, 465, 470, 473, 476, 484, 374, 377, 382, 386,  390, 494, 906, 920,
        951, 954, 363, 364, 393, 422, 429, 430, 431, 445, 478, 498, 499, 500, 513, 904, 914,  927, 945, 970, 980,
        414, 415, 482, 508, 509, 931, 497, 345, 348, 943, 938, 490, 461, 475, 921, 925, 373,  384, 385, 495, 378,
        379, 380, 381, 471, 472, 967, 968, 934, 940, 988, 991, 929, 953, 979, 946, 959, 2593, 949, 955, 956};
    const std::vector<int> placeholders = {383, 507, 510, 511, 515, 517, 898, 902, 916, 923, 924, 928, 932,
                                           935, 936, 937, 939, 941, 942, 947, 950, 952, 957, 958, 960, 961,
                                           962, 963, 964, 965, 966, 969, 975, 976, 977, 978, 981};
    const std::vector<int> unknown = {342, 900, 901, 903, 971, 982};
    for (const auto* types : {&writers, &placeholders, &unknown})
        for (const int type : *types)
            chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, BLOCK_DQS);
    chip.model();
    const auto offer = [&](int type) {
        return std::unique_ptr<ASM_ARCH_GROUP>(asmio_search_for_h5_dqs_arch_groups(
            &chip.group(ASMDB_ARCH_GROUP_TYPE{type}), chip.compile.chip(), nullptr));
    };
    for (const int type : writers) {
        const std::unique_ptr<ASM_ARCH_GROUP> writer = offer(type);
        ASSERT_NE(writer, nullptr) << type;
        EXPECT_NE(typeid(*writer), typeid(ASM_ARCH_GROUP)) << type;
    }
    for (const int type : placeholders) {
        const std::unique_ptr<ASM_ARCH_GROUP> writer = offer(type);
        ASSERT_NE(writer, nullptr) << type;
        EXPECT_EQ(typeid(*writer), typeid(ASM_ARCH_GROUP)) << type;
    }
    for (const int type : unknown)
        EXPECT_EQ(offer(type), nullptr) << type;
    // The register factory, which is asked first, makes the deskew writers.
    EXPECT_NE(std::unique_ptr<ASM_ARCH_GROUP>(
                  asmio_search_for_arch_groups(&chip.group(ASMDB_ARCH_GROUP_TYPE{971}), chip.compile.chip(), nullptr)),
              nullptr);
}

TEST_F(IoHalvernDqs, APhaseSelectCountsThePhasesOfTheClockThatItsLevelingChainCarries)
{
    const struct {
        int clock_source;
        int phase;
    } groups[] = {{0, 2}, {1, 3}, {2, 0}};
    for (int group = 0; group < std::ssize(groups); ++group) {
        CDB_ATOM_NODE* select = add_phase_select("rsc_select", group);
        select->set(CGA_INT_CLOCK_PHASE, groups[group].phase);
        wire(add_leveling_chain(groups[group].clock_source), DB_DATA_OUT, select, DB_LEVELING_CLOCK_IN, 2);
    }
    run({449});
    EXPECT_EQ(written(449), (SETTINGS{{0, 2}, {1, 11}, {2, 4}}));
}

TEST_F(IoHalvernDqs, APhaseSelectWithoutLevelingChainOrWithAnUnknownClockStops)
{
    CDB_ATOM_NODE* select = add_phase_select("dq_select");
    select->set(CGA_INT_CLOCK_PHASE, 1);
    EXPECT_INTERNAL_ERROR(run({447}), "ASMIO",
                          "s_cga_interface->get_enum_data(leveling_delay_chain_atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, "
                          "&clk_source)");
    wire(add_leveling_chain(3), DB_DATA_OUT, select, DB_LEVELING_CLOCK_IN);
    EXPECT_INTERNAL_ERROR(run({447}), "ASMIO", "Unknown clock phase select input clock type");
}

TEST_F(IoHalvernDqs, ADividerTakesTheOneClockWhosePortLiesBeforeItsDriver)
{
    // The driver's own port is not compared, and a port must match as a whole.
    route_through(add_divider(1), DB_CLOCK, {"RSC_CLK[0]", "DQS_BUS[0]"});
    route_through(add_divider(3), DB_CLOCK, {"RSC_0PHASE_CLK[0]", "RSC_CLK_X[0]", "WIRE[0]"});
    run({461});
    EXPECT_EQ(written(461), (SETTINGS{{1, 1}, {3, 2}}));
}

TEST_F(IoHalvernDqs, ADividerWithoutAKnownClockStops)
{
    chip.design.tie(true, add_divider(), DB_CLOCK);
    EXPECT_INTERNAL_ERROR(run({461}), "ASMIO", "found_dqs_bus ^ found_resync ^ found_resync_0phase");
}

} // namespace
