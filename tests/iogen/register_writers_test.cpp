/*
 * These tests check how a placed design turns into configuration settings for I/O pins. They cover
 * which writer class the factory gives for an arch-group type, which device families that writer
 * accepts, when it may run, and what value it then writes. A register test builds a small chip
 * from atoms, names the arch groups it wants, runs the model and reads back the settings by type,
 * I/O number and, for some types, an index. The atoms and groups have to be in place before the
 * run, because the expected values follow from the connections, modes and delays set on them.
 * Refusals are checked as internal errors, matched by module name and message text.
 */
#include "iogen/test_io_chip.h"

#include "comp/asmio/asmio.h"
#include "comp/asmio/asmio_factory.h"
#include "comp/h/asmcc_netlist_faq_export.h"

#include <span>

namespace {

using SETTINGS = std::map<uint32_t, uint32_t>;
// Compares equal to a setting that nothing has written, which differs from a setting written as 0.
// Several tests below rely on that difference.
constexpr std::nullopt_t k_unwritten = std::nullopt;

// A register between the core and the pin's output buffer.
CDB_ATOM_NODE* add_register_before(TEST_IO_CHIP& chip, int number, const TEST_PIN& pin, ASMIO_IO_USAGE_ENUM usage)
{
    // The atom joins the given I/O, but only its output is wired here. The caller feeds data,
    // clock and resets through the returned pointer, so an input it leaves alone stays
    // unconnected, and some tests depend on that.
    CDB_ATOM_NODE* atom = chip.add(number, usage);
    // The usage alone picks the buffer's port. ASMIO_OE_FF and ASMIO_DDIO_OE go to the enable and
    // any other usage goes to the data input, so a new kind of enable register has to be added to
    // this condition.
    const bool is_enable = usage == ASMIO_OE_FF || usage == ASMIO_DDIO_OE;
    chip.design.connect(chip.design.out(atom), pin.output_buffer, is_enable ? DB_OUTPUT_ENABLE : DB_OBUF_IN);
    return atom;
}

// Drives the two clock ports and the select port from one core signal over one routing line, with
// the same inversion on all three. The ports therefore cannot disagree about the clock's polarity
// or its source.
void feed_ddio_clock(TEST_IO_CHIP& chip, CDB_ATOM_NODE* ddio, TEST_HOP line, bool inverted = false)
{
    CDB_ATOM_OTERM* clock = chip.core_signal();
    for (const auto port : {DB_CLOCK_HIGH, DB_CLOCK_LOW, DB_MUX_SELECT}) {
        CDB_ATOM_ITERM* input = chip.design.connect(clock, ddio, port);
        input->set_invert(inverted);
        chip.design.route(input, {line});
    }
}

// The entry point has three outcomes: an error for a family it rejects, null for a type that it
// leaves alone, and an object otherwise. The checks vary base family, user family and type to
// reach each of them.
TEST(IoEntry, RefusesFamiliesThatItOrAWriterDoesNotServe)
{
    TEST_IO_CHIP chip(DEV_FAMILY_HALVERNV);
    // The I/O factory keeps the first as an arch group without a setting, and the DQS factory writes the second.
    const auto kept = ASMDB_ARCH_GROUP_TYPE{2592};
    const auto tracked = ASMDB_ARCH_GROUP_TYPE{2593};
    for (const auto type : {ASMDB_AT_LUT_MASK, ASMDB_AT_IO_LABLINE_TO_CLR, kept, tracked})
        chip.add_group(type, BLOCK_GPIO);
    chip.model();
    // Each call overwrites both families, so one chip serves all the checks and none depends on
    // the call before it. Base and user family are separate arguments because the entry judges
    // them separately, and the unique_ptr frees whatever comes back.
    const auto offer = [&](ASMDB_ARCH_GROUP_TYPE type, int base, int user) {
        chip.compile.chip()->set_base_family_enum(DEV_FAMILY_ENUM{base});
        chip.compile.chip()->set_user_family_enum(DEV_FAMILY_ENUM{user});
        return std::unique_ptr<ASM_ARCH_GROUP>(
            asmio_search_for_arch_groups(&chip.group(type), chip.compile.chip(), nullptr));
    };
    // A LUT mask is no I/O type, so null here shows that the family was accepted and the type
    // simply not claimed.
    for (const int family : {1, 8, 48, 56})
        EXPECT_EQ(offer(ASMDB_AT_LUT_MASK, family, family), nullptr);
    // With the same type, these families raise an error instead of giving null, so the family is
    // judged even for a type that no I/O writer serves.
    for (const int family : {0, 9, 17, 57})
        EXPECT_INTERNAL_ERROR(offer(ASMDB_AT_LUT_MASK, family, family), "ASMIO", "Unknown Family");
    // Base family 8 passed above, so this error comes from user family 9 and has its own message.
    EXPECT_INTERNAL_ERROR(offer(ASMDB_AT_LUT_MASK, 8, 9), "ASMIO", "Unsupported user family");
    // Family 17 is refused as a base above but accepted here as the user family over base 8. That
    // pairing gives null for a clear multiplexer, whereas base 48 in the next check gets as far as
    // an unsupported-family error for the same type.
    EXPECT_EQ(offer(ASMDB_AT_IO_LABLINE_TO_CLR, 8, 17), nullptr);
    EXPECT_INTERNAL_ERROR(offer(ASMDB_AT_IO_LABLINE_TO_CLR, 48, 48), "ASMIO", "Unsupported Family");
    const std::unique_ptr<ASM_ARCH_GROUP> placeholder = offer(kept, 48, 48);
    // The typeid check below dereferences the pointer, so a null has to end the test here.
    ASSERT_NE(placeholder, nullptr);
    // Comparing typeid tests the exact dynamic type. A derived writer would also convert to
    // ASM_ARCH_GROUP, so a cast could not tell the placeholder from a real writer.
    EXPECT_EQ(typeid(*placeholder), typeid(ASM_ARCH_GROUP));
    // Type 2593 falls in the gap between 2590 to 2592 and 2594 in the placeholder row of the table
    // below. It must therefore yield a derived class and not the plain base.
    const std::unique_ptr<ASM_ARCH_GROUP> writer = offer(tracked, 48, 48);
    ASSERT_NE(writer, nullptr);
    EXPECT_NE(typeid(*writer), typeid(ASM_ARCH_GROUP));
}

// The classes of the register, buffer and termination factory, each with its arch-group types as ranges.
struct FACTORY_ROW {
    // Compared as text with the name in the factory's own row, so renaming a class means changing
    // it here too.
    const char* name;
    // Both ends of a range are included, and a single type is written twice, as in {197, 197}.
    std::vector<std::pair<int, int>> types;
};

// A type may appear once in the whole table, since the test below reports a second entry. A type
// that neither this table nor the memory table lists is expected to have no row in the factory, so
// a new type has to be entered here as well. The last row, ASM_ARCH_GROUP, holds the types that
// get the plain base class.
const FACTORY_ROW k_io_factory_rows[] = {
    {"ASMIO_MIO_ENABLE_INPUT_CYCLE_DELAY", {{197, 197}}},
    {"ASMIO_MIO_SET_DYNAMIC_OUTPUT_CYCLE_DELAY", {{198, 198}}},
    {"ASMIO_MIO_STATIC_DELAY_SETTING",
     {{199, 199},
      {202, 202},
      {209, 210},
      {213, 214},
      {217, 218},
      {224, 224},
      {2577, 2577},
      {2606, 2606},
      {2624, 2625}}},
    {"ASMIO_MIO_DELAY_CHAIN_DYNAMIC_CONTROL", {{200, 201}, {208, 208}, {211, 212}, {215, 216}, {222, 222}}},
    {"ASMIO_MIO_SET_T2_DELAY_CHAIN", {{203, 203}}},
    {"ASMIO_MIO_SET_T3_DELAY0_CHAIN", {{204, 204}}},
    {"ASMIO_MIO_SET_T3_DELAY1_CHAIN", {{205, 205}}},
    {"ASMIO_MIO_SET_T4_DELAY_CHAIN", {{206, 206}}},
    {"ASMIO_MIO_T10_OUTPUT_SETTINGS_SHARED_WITH_OE_SETTINGS", {{207, 207}}},
    {"ASMIO_MIO_USE_T4_DELAY_OE", {{219, 219}}},
    {"ASMIO_MIO_SET_T8_DELAY_FOR_POS_CLK", {{220, 220}}},
    {"ASMIO_MIO_SET_T8_DELAY_FOR_NEG_CLK", {{221, 221}}},
    {"ASMIO_MIO_SET_OUTPUT_DUTY_CYCLE_EDGE_SELECTION", {{223, 223}}},
    {"ASMIO_MIO_SET_DYNAMIC_PHASE_TRANSFER_REG", {{225, 225}}},
    {"ASMIO_MIO_ENABLE_PHASE_TRANSFER_REG", {{226, 226}}},
    {"ASMIO_MIO_SELECT_INPUT_REGISTER_MODE", {{234, 235}}},
    {"ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER_MODE", {{236, 241}}},
    {"ASMIO_MIO_LABLINE_TO_DATA", {{248, 248}}},
    {"ASMIO_MIO_LABLINE_TO_CLR", {{251, 251}}},
    {"ASMIO_MIO_LABLINE_TO_SCLR", {{252, 252}}},
    {"ASMIO_MIO_LABLINE_TO_INPUT", {{253, 254}}},
    {"ASMIO_MIO_LABLINE_TO_OE", {{255, 256}}},
    {"ASMIO_MIO_LABLINE_TO_OUTPUT", {{257, 258}}},
    {"ASMIO_MIO_INREG_CLK_FAST_MUX", {{259, 259}}},
    {"ASMIO_MIO_OUTREG_CLK_FAST_MUX", {{260, 260}}},
    {"ASMIO_MIO_CLR_SELECT_DDIO_OE", {{261, 261}}},
    {"ASMIO_MIO_DDIO_SELECT_REG", {{262, 262}}},
    {"ASMIO_MIO_OE_DELAY_SELECT", {{263, 263}}},
    {"ASMIO_MIO_TCO_DELAY_SELECT", {{264, 264}}},
    {"ASMIO_MIO_OE_INVERT", {{265, 265}}},
    {"ASMIO_MIO_CE_INVERT", {{266, 266}, {277, 277}, {280, 280}}},
    {"ASMIO_MIO_CLR_INVERT", {{267, 267}}},
    {"ASMIO_MIO_SCLR_INVERT", {{268, 268}}},
    {"ASMIO_MIO_USE_CLR", {{269, 269}, {306, 307}}},
    {"ASMIO_MIO_POWERS_UP_HIGH", {{270, 270}, {314, 315}}},
    {"ASMIO_MIO_USE_SCLR", {{271, 271}, {316, 316}, {501, 501}}},
    {"ASMIO_MIO_SET_CE_TO_TIE_OFF", {{272, 272}, {505, 505}}},
    {"ASMIO_MIO_CLK_INVERT", {{273, 273}, {276, 276}, {278, 279}}},
    {"ASMIO_MIO_OEREG_CLK_INVERT_ENA", {{274, 274}}},
    {"ASMIO_MIO_OE_2X_CLK", {{275, 275}}},
    {"ASMIO_MIO_SELECT_DQS_INPUT", {{281, 281}}},
    {"ASMIO_MIO_SELECT_NDQS_CLK_INPUT", {{282, 282}}},
    {"ASMIO_MIO_OPA_OE_CLK_SELECTION", {{283, 283}}},
    {"ASMIO_MIO_DYNAMIC_OE_CYCLE_DELAY_SELECTION", {{284, 284}}},
    {"ASMIO_MIO_DYNAMIC_OUTPUT_CYCLE_DELAY_SELECTION", {{285, 285}}},
    {"ASMIO_MIO_DYNAMIC_INPUT_CYCLE_DELAY_SELECTION", {{286, 286}}},
    {"ASMIO_MIO_DYNAMIC_PHASE_TRANSFER_SELECTION", {{287, 288}}},
    {"ASMIO_MIO_CFF_SCAN_CHAIN_SELECTION", {{289, 289}}},
    {"ASMIO_MIO_USE_HALF_RATE_MUX", {{291, 292}}},
    {"ASMIO_MIO_INPUT_OPA_SELECTION", {{293, 293}}},
    {"ASMIO_MIO_HALF_RATE_SELECTION_MUX", {{294, 295}}},
    {"ASMIO_MIO_DQS_OPA_CLK_SELECTION_MUX", {{296, 296}}},
    {"ASMIO_MIO_DQS_CLK_SELECTION_MUX", {{297, 297}}},
    {"ASMIO_MIO_DQS_CLK_SELECTION_MUX_ENA", {{298, 298}}},
    {"ASMIO_MIO_DQS_LOCAL_CLOCK_DELAY_CHAIN", {{299, 299}}},
    {"ASMIO_MIO_NDQS_LOCAL_CLOCK_DELAY_CHAIN", {{300, 300}}},
    {"ASMIO_MIO_SELECT_NEG_EDGE_OUT_REG", {{304, 304}}},
    {"ASMIO_MIO_DATA_INVERT", {{305, 305}}},
    {"ASMIO_MIO_REG_FEEDS_PIN_OUT", {{308, 308}}},
    {"ASMIO_MIO_REG_FEEDS_PIN_OUT_BORELL", {{309, 309}}},
    {"ASMIO_MIO_REG_OUTREG_SELECT_OUTPUT", {{310, 310}}},
    {"ASMIO_MIO_REG_OEREG_SELECT_OUTPUT", {{311, 311}}},
    {"ASMIO_MIO_SET_PAD_TO_CORE_DUAL_FUNC_DELAY", {{312, 312}}},
    {"ASMIO_MIO_SET_IO_DATAIN_DELAY", {{313, 313}}},
    {"ASMIO_MIO_PIN_MODE", {{502, 504}}},
    {"ASMIO_MIO_SET_PAD_TO_INPUT_REG_DELAY", {{506, 506}}},
    {"ASMIO_MIO_CL_SCAN_CHAIN_BYPASS", {{2474, 2474}}},
    {"ASMIO_MIO_H5_INPUT_REGISTER_CLKIN0_ENABLE", {{2548, 2548}}},
    {"ASMIO_MIO_H5_CLK_INVERT", {{2549, 2551}, {2556, 2556}}},
    {"ASMIO_MIO_H5_INPUT_REGISTER_CLOCK_SELECT", {{2552, 2553}}},
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_DATAIN_SELECT", {{2554, 2554}}},
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_RCLK_EN", {{2555, 2555}}},
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_HALF_RATE_MODE", {{2557, 2557}}},
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_WRITE_CLK_SELECT_RSC_0PHASE_CLK", {{2558, 2558}}},
    {"ASM_MIO_OE_0PHASE_CLK", {{2560, 2560}}},
    {"ASMIO_MIO_HALF_RATE_CORE_OR_PHY_CLK_SELECT", {{2576, 2576}, {2605, 2605}}},
    {"ASMIO_MIO_H5_DELAY_CHAIN_POWER_SAVING", {{2578, 2582}, {2595, 2600}, {2607, 2611}}},
    {"ASMIO_MIO_H5_PVT_DELAY_SETTING", {{2587, 2587}, {2616, 2616}}},
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_SELECT", {{2589, 2589}}},
    {"ASMIO_MIO_H5_DUTY_CYCLE_ADJUSTMENT_ENA", {{2613, 2613}}},
    {"ASMIO_MIO_STATIC_TRF_DELAY_SETTING", {{2618, 2619}}},
    {"ASMIO_MIO_STATIC_DESKEW_DELAY_SETTING", {{2620, 2623}, {2628, 2631}}},
    {"ASMIO_MIO_H5_DUTY_CYCLE_DELAY_MODE", {{2626, 2626}}},
    {"ASMIO_MIO_H5_DELAY_CHAIN_DYNAMIC_CONTROL", {{2632, 2632}, {2635, 2636}}},
    {"ASMIO_MIO_H5_DUTY_CYCLE_ADJUSTMENT", {{2637, 2637}}},
    {"ASMIO_MIO_SSTL_LVDS_BUFFER_USED", {{147, 147}}},
    {"ASMIO_MIO_INPUT_BUFFER_IOCSR_STD", {{148, 148}}},
    {"ASMIO_MIO_CORE_PLL_SELECT", {{149, 149}}},
    {"ASMIO_MIO_BORELL_CORE_PLL_SELECT", {{150, 150}}},
    {"ASMIO_MIO_GALTOR_CORE_PLL_SELECT", {{151, 151}}},
    {"ASMIO_MIO_SET_SLEW_RATE", {{227, 229}}},
    {"ASMIO_MIO_SET_VOD", {{230, 230}}},
    {"ASMIO_MIO_SET_PRE_EMPHASIS_AMPLITUDE", {{231, 231}}},
    {"ASMIO_MIO_USE_DIFFERENTIAL_OUTPUT", {{232, 232}}},
    {"ASMIO_MIO_USE_PCI_DIODE_CLAMP", {{242, 242}}},
    {"ASMIO_MIO_SET_PULLDOWN_STRENGTH", {{243, 243}}},
    {"ASMIO_MIO_SET_PULLUP_STRENGTH", {{244, 244}}},
    {"ASMIO_MIO_SET_DRIVE_STRENGTH", {{245, 245}}},
    {"ASMIO_MIO_USE_PSEUDO_DIFFERENTIAL_OUTPUT", {{249, 249}}},
    {"ASMIO_MIO_SELECT_IOST_DIRT", {{250, 250}}},
    {"ASMIO_MIO_USE_BUS_HOLD", {{301, 301}}},
    {"ASMIO_MIO_USE_PULL_UP", {{302, 302}}},
    {"ASMIO_MIO_OUTPUT_DUTY_CYCLE", {{303, 303}}},
    {"ASMIO_MIO_CLX_CORE_PLL_SELECT", {{2458, 2458}}},
    {"ASMIO_MIO_OUTPUT_ENABLE", {{2545, 2545}}},
    {"ASMIO_MIO_TERMINATION_CONTROL_SELECT", {{152, 152}}},
    {"ASMIO_MIO_TERMINATION_CONTROL_ENABLE", {{153, 153}}},
    {"ASMIO_MIO_TERMINATION_CONTROL_RUPDN", {{154, 154}}},
    {"ASMIO_MIO_TERMINATION_CONTROL_SHIFT", {{155, 155}}},
    {"ASMIO_MIO_PARALLEL_TERMINATION_CONTROL", {{156, 156}}},
    {"ASMIO_MIO_DYNAMIC_TERMINATION_CONTROL", {{157, 157}}},
    {"ASMIO_MIO_TERMINATION_MODE", {{158, 158}}},
    {"ASMIO_MIO_LVDS_TERMINATION_ENABLE", {{233, 233}}},
    {"ASMIO_MIO_LVDS_IN_EQUALIZER", {{246, 246}}},
    {"ASMIO_MIO_LVDS_OUTPUT_TERMINATION_RESISTANCE", {{247, 247}}},
    {"ASM_ARCH_GROUP",
     {{2546, 2547},
      {2559, 2559},
      {2561, 2575},
      {2583, 2586},
      {2588, 2588},
      {2590, 2592},
      {2594, 2594},
      {2601, 2604},
      {2612, 2612},
      {2615, 2615},
      {2617, 2617},
      {2627, 2627},
      {2633, 2634},
      {2774, 2776},
      {2779, 2779}}},
};

// The memory-interface writers that the same factory makes.
const FACTORY_ROW k_io_factory_memory_rows[] = {
    {"ASM_FIFO_WRCLK_SELECTION", {{456, 456}}},
    {"ASM_FIFO_CTRL_PROGRAMMABLE_INVERT", {{486, 486}, {948, 948}, {2641, 2642}, {2644, 2646}}},
    {"ASMIO_MIO_DQS_STATIC_DESKEW_DELAY_SETTING", {{971, 974}, {989, 990}, {992, 993}}},
    {"ASMIO_MIO_H5_RBOE_LVL_CLK_NOBLK", {{2614, 2614}}},
    {"ASM_FIFO_CTRL_DDIO_OUT_DLY_CNTRL", {{2638, 2638}}},
    {"ASM_FIFO_CTRL_WRITE_ENABLE", {{2639, 2639}}},
    {"ASM_FIFO_CTRL_WRITE_EN_HALF_RATE", {{2640, 2640}}},
    {"ASM_FIFO_CTRL_READ_EN_REG_BYPASS", {{2643, 2643}}},
    {"ASMIO_LEVELING_DELAY_CHAIN_CLK_SEL", {{2770, 2770}}},
    {"ASMIO_LEVELING_DELAY_CHAIN_PLL_SEL", {{2771, 2771}}},
    {"ASMIO_LEVELING_DELAY_CHAIN_INPUT_DELAY", {{2772, 2772}}},
    {"ASMIO_LEVELING_DELAY_CHAIN_POWER_SVG", {{2773, 2773}}},
    {"ASMIO_LEVELING_DELAY_CHAIN_DQS_DCC", {{2777, 2777}}},
    {"ASMIO_LEVELING_DELAY_CHAIN_DQ_DCC", {{2778, 2778}}},
    {"ASMIO_PHYCLK_2X1_MUX", {{3194, 3194}}},
};

// Expands the ranges into single types and then asks for the row of every number from 0 to 9999,
// which finds missing and wrong rows as well as surplus ones. The ranges {269, 269} and {306, 307}
// of ASMIO_MIO_USE_CLR, for example, become the three types 269, 306 and 307.
TEST(IoFactories, TheIoFactoryGivesEachTypeItsClassAndNullToAnyOther)
{
    const auto list_classes = [](std::span<const FACTORY_ROW> rows) {
        // Keyed by type, so emplace reports false when two ranges claim the same number, and the
        // first claim stands. The check is an EXPECT because a fatal ASSERT can't be used in a
        // function that returns a value.
        std::map<int, std::string> classes;
        for (const FACTORY_ROW& row : rows)
            for (const auto& [first, last] : row.types)
                for (int type = first; type <= last; ++type)
                    EXPECT_TRUE(classes.emplace(type, row.name).second) << type;
        return classes;
    };
    const std::map<int, std::string> expected = list_classes(k_io_factory_rows);
    const std::map<int, std::string> memory_side = list_classes(k_io_factory_memory_rows);
    // The highest type listed is 3194, so the loop also covers a long stretch in which no row may
    // exist.
    for (int type = 0; type < 10000; ++type) {
        const ASMIO_WRITER_ROW* row = asmio_find_writer_row(ASMIO_MIO, ASMDB_ARCH_GROUP_TYPE{type});
        if (const auto known = expected.find(type); known != expected.end()) {
            // Fatal, because the next line reads through the pointer.
            ASSERT_NE(row, nullptr) << type;
            EXPECT_EQ(row->name, known->second) << type;
        } else if (const auto later = memory_side.find(type); later != memory_side.end()) {
            // A memory-interface type may go without a row and still pass, but if it has one, the
            // row must name the listed class.
            if (row) {
                EXPECT_EQ(row->name, later->second) << type;
            }
        } else {
            // The message reads row->name although the passing case has a null row. That works
            // because GoogleTest evaluates the streamed text only when the check fails, and then
            // the row is not null.
            EXPECT_EQ(row, nullptr) << type << " gives " << row->name;
        }
    }
}

// Offers each arch-group type to eight families. A family in the type's list must get a writer and
// the other families must get the stated error, so each row tests refusals as well as support. The
// error is raised while the writer is being made, before any pin is visited.
TEST(IoWriters, EachWriterServesTheFamiliesOfItsHardware)
{
    // An unscoped enum based on int lets these names fill the vectors and be compared with the
    // loop variable without casts.
    enum : int { OBREL = 8, SORREL = 14, CLX = 31, GALTOR = 42, QUILLON = 44, HALVERN = 48, WJW = 50, BORELL = 51 };
    // Also the set that the loop below walks. A family added here is expected to fail for each
    // case whose own list leaves it out.
    const std::vector<int> every = {OBREL, SORREL, CLX, GALTOR, QUILLON, HALVERN, WJW, BORELL};
    const std::vector<int> with_lab_lines = {SORREL, CLX, GALTOR, QUILLON, WJW, BORELL};
    const std::vector<int> with_programmable_lab_lines = {SORREL, GALTOR, QUILLON, WJW, BORELL};
    const struct {
        // The defaults let a row give just its type and families. A row that needs the last member
        // must also spell out the error before it, because the members are filled in order.
        ASMDB_ARCH_GROUP_TYPE type;
        std::vector<int> families;
        const char* error = "Unsupported Family";
        // The structured ASIC's own block for writers that also walk its pins.
        ASMDB_ARCH_GROUP_BLOCK_TYPE castline_block = BLOCK_GPIO;
    } cases[] = {
        {ASMDB_AT_IO_LABLINE_TO_DATA, with_lab_lines},
        {ASMDB_AT_IO_LABLINE_TO_OEREG_CE, with_lab_lines},
        {ASMDB_AT_IO_LABLINE_TO_SCLR, with_programmable_lab_lines},
        {ASMDB_AT_IO_OUTREG_CLK_FAST_MUX, with_programmable_lab_lines},
        {ASMDB_AT_IO_INREG_CLK_FAST_MUX, every},
        {ASMDB_AT_IO_OE_INVERT, every, "Unsupported Family", BLOCK_MIIO_VARIANT_7},
        {ASMDB_AT_IO_SCLR_INVERT, every},
        {ASMDB_AT_IO_OEREG_CE_TIE_OFF, every},
        {ASMDB_AT_IO_UPPER_INPUT_REGISTER_MODE, {CLX, GALTOR, WJW, BORELL}},
        {ASMDB_AT_IO_REG_FEEDS_PIN, {SORREL, GALTOR, QUILLON}},
        {ASMDB_AT_IO_BORELL_REG_FEEDS_PIN, {CLX, WJW, BORELL}},
        {ASMDB_AT_IO_PAD_TO_INREG_DELAY, {SORREL, QUILLON}},
        {ASMDB_AT_IO_OE_DELAY, {SORREL, GALTOR, QUILLON}},
        {ASMDB_AT_IO_STANDARD, with_lab_lines, "Unsupported Family", BLOCK_MIIO_VARIANT_3},
        {ASMDB_AT_IO_SSTL_LVDS_BUFFER_USED, {OBREL, CLX, GALTOR, HALVERN, WJW}},
        {ASMDB_AT_IO_PULLDOWN_STRENGTH, with_lab_lines, "Unsupported Family", BLOCK_HSIO_VARIANT_6},
        {ASMDB_AT_IO_DRIVE_STRENGTH, {OBREL, HALVERN}},
        {ASMDB_AT_IO_OUTPUT_DUTY_CYCLE, {OBREL, SORREL, CLX, QUILLON, HALVERN, WJW, BORELL}},
        {ASMDB_AT_IO_TERMINATION_CONTROL_RUPDN, every},
        // These go by the user family, which is the base family here.
        {ASMDB_AT_IO_CORE_PLL_SELECT, {SORREL, QUILLON}, "Unexpected Family for IO archgroup"},
        {ASMDB_AT_IO_GALTOR_CORE_PLL_SELECT, {GALTOR}, "Unexpected Family for IO archgroup"},
        {ASMDB_AT_IO_BORELL_CORE_PLL_SELECT, {OBREL, HALVERN, WJW, BORELL}, "Unexpected Family for IO archgroup"},
    };
    for (const int family : every) {
        TEST_IO_CHIP chip(DEV_FAMILY_ENUM{family});
        // The data multiplexer is addressed by input number, so its group takes index 0 and the
        // others take -1. The same function serves for adding and for looking up, so both use the
        // same index.
        const auto index_of = [](ASMDB_ARCH_GROUP_TYPE type) { return type == ASMDB_AT_IO_LABLINE_TO_DATA ? 0 : -1; };
        for (const auto& c : cases)
            chip.add_group(c.type, family == CLX ? c.castline_block : chip.io_block(), index_of(c.type));
        // The groups of all the cases are on the chip by now, so one model per family serves the
        // whole inner loop.
        chip.model();
        for (const auto& c : cases) {
            // Wrapped in a lambda so that the construction happens inside the expectation, where
            // an internal error can be caught. The unique_ptr frees the writer as soon as the
            // check is done.
            const auto make = [&] {
                return std::unique_ptr<ASM_ARCH_GROUP>(asmio_search_for_mio_arch_groups(
                    &chip.group(c.type, index_of(c.type)), chip.compile.chip(), nullptr));
            };
            // The count serves as a membership test. ASMDB_AT_IO_DRIVE_STRENGTH, for example,
            // lists OBREL and HALVERN, so the other six families must raise its error.
            if (std::ranges::count(c.families, family))
                EXPECT_NE(make(), nullptr) << id_text(c.type) << " in " << family;
            else
                EXPECT_INTERNAL_ERROR(make(), "ASMIO", c.error) << id_text(c.type) << " in " << family;
        }
    }
}

// Some writers may finish at the end of the phase only once the periphery is prewired, while
// others are ready regardless. Each writer is asked under the run's own netlist FAQ first and then
// under both states of the prewired flag.
TEST(IoWriters, SomePinWalksWaitForAPrewiredPeriphery)
{
    const struct {
        DEV_FAMILY_ENUM family;
        ASMDB_ARCH_GROUP_TYPE type;
        bool waits;
    } cases[] = {
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_OE_INVERT, true},
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_DATA_INVERT, true},
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_PIN_MODE, true},
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_BUS_HOLD, true},
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_WEAK_PULL_UP, true},
        {DEV_FAMILY_HALVERNV, ASMDB_AT_IO_DRIVE_STRENGTH, true},
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_STANDARD, false},
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_PULLUP_STRENGTH, false},
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_PULLDOWN_STRENGTH, false},
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_VOD, false},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(c.family);
        chip.add_group(c.type, chip.io_block());
        chip.model();
        const std::unique_ptr<ASM_ARCH_GROUP> writer(
            asmio_search_for_mio_arch_groups(&chip.group(c.type), chip.compile.chip(), nullptr));
        // Ends the test on a null writer, which the calls below would dereference.
        ASSERT_NE(writer, nullptr) << id_text(c.type);
        // Under the FAQ that the run registered, waiting and non-waiting writers give the same
        // answer. The difference shows only once the flag is set explicitly below.
        EXPECT_EQ(writer->query_end_of_phase(), 1) << id_text(c.type);
        // Registering replaces without freeing, and the model owns what is registered: give back the run's own first.
        ASM_MODEL::unregister_netlist_faq();
        // The writer is not rebuilt between the passes, so its answer has to come from the FAQ
        // registered at the time of the call and not from one read at construction.
        for (const bool is_prewired : {false, true}) {
            ASM_MODEL::register_netlist_faq(
                new ASMCC_NETLIST_FAQ(ASMCC_SOURCE_NETLIST_ROUTED, is_prewired, false, false, false));
            // A waiting writer answers 0 and then 1. One that does not wait, such as the writer
            // for ASMDB_AT_IO_STANDARD, answers 1 both times.
            EXPECT_EQ(writer->query_end_of_phase(), is_prewired || !c.waits) << id_text(c.type) << is_prewired;
            // Done in each pass, so the next registration replaces nothing and no FAQ is left over
            // when the loop ends.
            ASM_MODEL::unregister_netlist_faq();
        }
    }
}

// Gives each I/O a different arrangement and reads one mode per I/O. In order they are an input, a
// plain output, a bidirectional pin with a driven enable, an open-drain output, an output with an
// enable register, a pad that is not bonded, and an I/O left unused.
TEST(IoRegisters, PinModeFollowsTheBuffersAndTheEnable)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    // Decides the unused I/O 6, which gets mode 0 like an input. The unbonded I/O 5 does not
    // follow it and gets mode 1.
    chip.compile.chip()->set_unused_pins_reserved_mode(CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED);
    chip.input(0);
    chip.output(1);
    chip.feed(chip.bidir(2).output_buffer, DB_OUTPUT_ENABLE);
    chip.output(3).output_buffer->set(CGA_BOOL_OPEN_DRAIN, true);
    // Mode 5 comes from the enable register. I/O 1 has the same kind of output without one and
    // gets mode 1.
    chip.feed(add_register_before(chip, 4, chip.output(4), ASMIO_OE_FF), DB_DATA_IN);
    chip.pad(5).set_bool_data(DEV_PAD_BOOL_IS_BONDED, false);
    chip.run({ASMDB_AT_IO_PIN_MODE});

    const uint32_t expected[] = {0, 1, 2, 3, 5, 1, 0};
    for (uint32_t io = 0; io < std::size(expected); ++io)
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_PIN_MODE, io), expected[io]) << io;
}

// No atoms are placed, so everything written comes from the reserved mode and the pad data. I/O 0
// shows the plain reserved mode, and the other three each change one property of their pad.
TEST(IoRegisters, UnusedPinsDriveUnlessTheirPadSaysOtherwise)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    chip.compile.chip()->set_unused_pins_reserved_mode(CDB_CHIP_DB_ENTRY::RESERVED_AS_OUTPUT_DRIVING_GROUND);
    // The choice for one pad overrides the chip-wide mode in part. I/O 1 keeps pin mode 1, but its
    // enable inversion drops to 0 and its pull-up turns on.
    chip.compile.chip()->set_config_at_unused_pad(chip.io(1).pad_id, CDB_CHIP_DB_ENTRY::UNUSED_PAD_WEAK_PULL_UP);
    // A forced reference pad must not drive. I/O 2 gets pin mode 0, no data inversion at all, and
    // is the one pad here that gets an I/O standard setting.
    chip.pad(2).set_int_data(DEV_PAD_INT_FORCED_VREF, 1);
    chip.pad(3).set_bool_data(DEV_PAD_BOOL_IS_BONDED, false);
    // Each list is indexed by I/O number, so one column describes one pin. Column 1 reads mode 1,
    // enable inversion 0, data inversion 1, pull-up 1, pulldown strength 511 and no standard.
    const std::map<ASMDB_ARCH_GROUP_TYPE, std::vector<std::optional<uint32_t>>> expected = {
        {ASMDB_AT_IO_PIN_MODE, {1, 1, 0, 1}},
        {ASMDB_AT_IO_OE_INVERT, {1, 0, 0, 1}},
        {ASMDB_AT_IO_DATA_INVERT, {1, 1, k_unwritten, 1}},
        {ASMDB_AT_IO_WEAK_PULL_UP, {0, 1, 0, 0}},
        {ASMDB_AT_IO_PULLDOWN_STRENGTH, {511, 511, 511, 511}},
        {ASMDB_AT_IO_STANDARD, {k_unwritten, k_unwritten, 1, k_unwritten}}};
    for (const auto& [type, settings] : expected)
        chip.add_group(type, BLOCK_HIO);
    chip.run();
    for (const auto& [type, settings] : expected)
        for (uint32_t io = 0; io < settings.size(); ++io)
            EXPECT_EQ(chip.setting(type, io), settings[io]) << id_text(type) << " of I/O " << io;
}

// The first map of each pair holds the settings with the switch off, the second those with it on.
// Forcing takes both pins from mode 1 to mode 0, but they part ways after that: the unbonded I/O 3
// gets the pull-up and loses its enable inversion, while the unused I/O 1 changes in neither.
TEST(IoRegisters, AForcedWeakPullUpKeepsIdlePinsFromDriving)
{
    // Of I/O 1, which is unused, and I/O 3, which is not bonded.
    const std::map<ASMDB_ARCH_GROUP_TYPE, std::pair<SETTINGS, SETTINGS>> expected = {
        {ASMDB_AT_IO_PIN_MODE, {{{1, 1}, {3, 1}}, {{1, 0}, {3, 0}}}},
        {ASMDB_AT_IO_OE_INVERT, {{{1, 1}, {3, 1}}, {{1, 1}, {3, 0}}}},
        {ASMDB_AT_IO_WEAK_PULL_UP, {{{1, 0}, {3, 0}}, {{1, 0}, {3, 1}}}}};
    for (const bool is_forced : {false, true}) {
        // Declared before the chip in the loop body, so it is in place while the chip is built and
        // lives until the chip is gone.
        const SCOPED_SWITCH forced("asm_pe_force_weak_pull_up", is_forced ? "on" : "off");
        TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
        chip.compile.chip()->set_unused_pins_reserved_mode(CDB_CHIP_DB_ENTRY::RESERVED_AS_OUTPUT_DRIVING_GROUND);
        chip.pad(3).set_bool_data(DEV_PAD_BOOL_IS_BONDED, false);
        for (const auto& [type, settings] : expected)
            chip.add_group(type, BLOCK_HIO);
        chip.run();
        for (const auto& [type, settings] : expected)
            for (const auto& [io, setting] : is_forced ? settings.second : settings.first)
                EXPECT_EQ(chip.setting(type, io), setting) << id_text(type) << " of I/O " << io << is_forced;
    }
}

// Each connected input gets a line number of its own, so a multiplexer that looked at the wrong
// port would show another port's number. The output, enable and input registers share I/O 0, which
// also tests that each writer picks the right register.
TEST(IoRegisters, EachMultiplexerTakesTheLineOfItsOwnInput)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    const TEST_PIN pin = chip.bidir(0);
    CDB_ATOM_NODE* out = add_register_before(chip, 0, pin, ASMIO_OUT_FF);
    CDB_ATOM_NODE* enable = add_register_before(chip, 0, pin, ASMIO_OE_FF);
    CDB_ATOM_NODE* in = chip.add(0, ASMIO_IN_FF);
    chip.feed(out, DB_DATA_IN, 1);
    chip.feed(out, DB_CLOCK, 5, CDB_RE_LAB_CLOCK_ENUM);
    chip.feed(out, DB_CLOCK_ENABLE, 2);
    chip.feed(out, DB_SLOAD, 3);
    chip.feed(enable, DB_DATA_IN, 4);
    chip.feed(in, DB_CLOCK, 7);
    chip.feed(in, DB_CLEAR, 8);
    // A constant needs no routing line, so the input register's clock-enable multiplexer stays
    // unwritten, just like that of the enable register, whose port is left open.
    chip.design.tie(true, in, DB_CLOCK_ENABLE);
    const std::map<ASMDB_ARCH_GROUP_TYPE, SETTINGS> expected = {
        {ASMDB_AT_IO_LABLINE_TO_OUTREG_CLK, {}},      {ASMDB_AT_IO_OUTREG_CLK_FAST_MUX, {{0, 6}}},
        {ASMDB_AT_IO_LABLINE_TO_OUTREG_CE, {{0, 2}}}, {ASMDB_AT_IO_LABLINE_TO_SCLR, {{0, 3}}},
        {ASMDB_AT_IO_LABLINE_TO_OE, {{0, 4}}},        {ASMDB_AT_IO_LABLINE_TO_OEREG_CE, {}},
        {ASMDB_AT_IO_LABLINE_TO_INREG_CLK, {{0, 7}}}, {ASMDB_AT_IO_INREG_CLK_FAST_MUX, {{0, 0}}},
        {ASMDB_AT_IO_LABLINE_TO_CLR, {{0, 8}}},       {ASMDB_AT_IO_LABLINE_TO_INREG_CE, {}},
        {ASMDB_AT_IO_OUTREG_USE_SCLR, {{0, 2}}},      {ASMDB_AT_IO_INREG_USE_CLR, {{0, 1}}},
        {ASMDB_AT_IO_OUTREG_USE_CLR, {{0, 0}}},       {ASMDB_AT_IO_OUTREG_CE_TIE_OFF, {{0, 0}}},
        {ASMDB_AT_IO_OEREG_CE_TIE_OFF, {{0, 1}}},     {ASMDB_AT_IO_REG_FEEDS_PIN, {{0, 2}}}};
    for (const auto& [type, settings] : expected)
        chip.add_group(type, BLOCK_HIO);
    // Added apart from the others because this group needs an input index, here input 0.
    chip.add_group(ASMDB_AT_IO_LABLINE_TO_DATA, BLOCK_HIO, 0);
    chip.run();
    for (const auto& [type, settings] : expected)
        EXPECT_EQ(chip.settings(type), settings) << id_text(type);
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LABLINE_TO_DATA, 0), (SETTINGS{{0, 1}}));
}

// Both outputs of the pair have a routed data line, 3 for I/O 0 and 4 for I/O 1. The multiplexer
// is written for I/O 0 alone, so the negative flag on the pad outweighs the connection.
TEST(IoRegisters, TheNegativePinOfAPairTakesNoDataOfItsOwn)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    for (const int io : {0, 1}) {
        const TEST_PIN pin = chip.output(io);
        pin.pad->set(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, io == 1);
        chip.feed(pin.output_buffer, DB_OBUF_IN, 3 + io);
    }
    chip.add_group(ASMDB_AT_IO_LABLINE_TO_DATA, BLOCK_HIO, 0);
    chip.run();
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LABLINE_TO_DATA, 0), (SETTINGS{{0, 3}}));
}

// Clear and preset are both connected, but just the clear is inverted. The multiplexer must give
// 5, the preset's line, while the inversion must give 1, which can come only from the clear. The
// two writers therefore rank the same two ports in opposite order.
TEST(IoRegisters, TheMultiplexerPrefersThePresetAndTheInversionTheClear)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    CDB_ATOM_NODE* ff = add_register_before(chip, 0, chip.output(0), ASMIO_OUT_FF);
    chip.feed(ff, DB_CLEAR, 2)->set_invert();
    chip.feed(ff, DB_ALOAD, 5);
    chip.run({ASMDB_AT_IO_LABLINE_TO_CLR, ASMDB_AT_IO_CLR_INVERT});
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LABLINE_TO_CLR), (SETTINGS{{0, 5}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_CLR_INVERT), (SETTINGS{{0, 1}}));
}

// Routes the same register input over a global line, once as the clear and once as the data. The
// clear multiplexer writes the line's number 4, and the data multiplexer stops the run.
TEST(IoRegisters, OnlyTheDataMultiplexersRefuseAGlobalLine)
{
    for (const auto port : {DB_CLEAR, DB_DATA_IN}) {
        TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
        chip.feed(add_register_before(chip, 0, chip.output(0), ASMIO_OUT_FF), port, 4, CDB_RE_PIA_ENUM);
        if (port == DB_CLEAR) {
            chip.run({ASMDB_AT_IO_LABLINE_TO_CLR});
            EXPECT_EQ(chip.settings(ASMDB_AT_IO_LABLINE_TO_CLR), (SETTINGS{{0, 4}}));
        } else {
            chip.add_group(ASMDB_AT_IO_LABLINE_TO_DATA, BLOCK_HIO, 0);
            EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", "Illegal RE type");
        }
    }
}

TEST(IoRegisters, HalfRateRegistersShareTheFourDataInputs)
{
    // Only the low register's high input is inverted; the fifth generation counts from the other end.
    for (const auto& [family, inverted_input] : {std::pair(DEV_FAMILY_BORELL, 2), std::pair(DEV_FAMILY_OBRELV, 1)}) {
        TEST_IO_CHIP chip(family);
        add_register_before(chip, 0, chip.output(0), ASMIO_DDIO_OUT);
        CDB_ATOM_NODE* low = chip.add(0, ASMIO_DDIO_OUT_HR_LO);
        CDB_ATOM_NODE* high = chip.add(0, ASMIO_DDIO_OUT_HR_HI);
        chip.feed(low, DB_DATA_IN_LOW, 10);
        chip.feed(high, DB_DATA_IN_LOW, 11);
        // The single inversion marks one position. Counting from the front it is input 2, and
        // counting from the other end it is 3 - 2 = 1, which gives the two expected values.
        chip.feed(low, DB_DATA_IN_HIGH, 12)->set_invert();
        chip.feed(high, DB_DATA_IN_HIGH, 13);
        // The clock reaches the low register inverted on all its clock ports, and the run must
        // write that at index 1 while index 0 stays unwritten.
        feed_ddio_clock(chip, low, chip.wire(CDB_RE_LAB_CLOCK_ENUM), true);
        for (int input = 0; input < 4; ++input)
            for (const auto type :
                 {ASMDB_AT_IO_DATA_INVERT, ASMDB_AT_IO_LABLINE_TO_DATA, ASMDB_AT_IO_OUTREG_CLK_INVERT})
                chip.add_group(type, chip.io_block(), input);
        chip.run();
        for (int input = 0; input < 4; ++input) {
            // The comparison yields 1 for the marked input and 0 for the others. An unwritten
            // setting equals neither, so this also requires that all four inputs are written.
            EXPECT_EQ(chip.setting(ASMDB_AT_IO_DATA_INVERT, 0, input), input == inverted_input);
            if (family == DEV_FAMILY_BORELL) {
                EXPECT_EQ(chip.setting(ASMDB_AT_IO_LABLINE_TO_DATA, 0, input), 10 + input);
            }
        }
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_OUTREG_CLK_INVERT, 0, 0), k_unwritten);
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_OUTREG_CLK_INVERT, 0, 1), 1);
    }
}

// Four output registers differ only in how their clock enable is driven: tied high, tied low, fed
// through an inversion, or left open. The inversion bit shows how a constant is produced, and the
// tie-off bit shows whether the port is left at its idle level.
TEST(IoRegisters, AConstantIsInvertedWhenThePortDoesNotFloatToIt)
{
    TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
    std::vector<CDB_ATOM_NODE*> ffs;
    for (int io = 0; io < 4; ++io)
        ffs.push_back(add_register_before(chip, io, chip.output(io), ASMIO_OUT_FF));
    chip.design.tie(true, ffs[0], DB_CLOCK_ENABLE);
    // The port idles high, so a constant 0 is made by inverting it: inversion 1 with tie-off 0.
    // The constant 1 on I/O 0 needs no inversion and has tie-off 1, the same tie-off as the open
    // port on I/O 3.
    chip.design.tie(false, ffs[1], DB_CLOCK_ENABLE);
    chip.feed(ffs[2], DB_CLOCK_ENABLE)->set_invert();
    // The output buffer of I/O 2 already exists, so it is looked up by name and wrapped in a pin
    // that has no other member set. The enable register's own clock enable is not inverted, so its
    // bit must be 0 while the output register's bit on the same I/O is 1.
    chip.feed(add_register_before(chip, 2, {.output_buffer = chip.design.find("pin2~output")}, ASMIO_OE_FF),
              DB_CLOCK_ENABLE);
    chip.run({ASMDB_AT_IO_OUTREG_CE_INVERT, ASMDB_AT_IO_OEREG_CE_INVERT, ASMDB_AT_IO_OUTREG_CE_TIE_OFF});

    EXPECT_EQ(chip.settings(ASMDB_AT_IO_OUTREG_CE_INVERT), (SETTINGS{{0, 0}, {1, 1}, {2, 1}}));
    // The enable register's bit follows the output register only where there is no enable register.
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_OEREG_CE_INVERT), (SETTINGS{{0, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_OUTREG_CE_TIE_OFF), (SETTINGS{{0, 1}, {1, 0}, {2, 0}, {3, 1}}));
}

// Connecting a reset is not enough to enable it, because the register's mode decides. Both DDIO
// registers have the same inverted synchronous reset and differ only in their mode, and a
// phase-alignment register on I/O 2 covers the asynchronous side.
TEST(IoRegisters, DdioRegistersTakeTheirResetsFromTheirModes)
{
    TEST_IO_CHIP chip(DEV_FAMILY_BORELL);
    for (const int io : {0, 1}) {
        CDB_ATOM_NODE* ddio = add_register_before(chip, io, chip.output(io), ASMIO_DDIO_OUT);
        chip.feed(ddio, DB_SRESET)->set_invert();
        // Gives mode 0 on I/O 0 and mode 2 on I/O 1. With mode 0 the reset's inversion stays
        // unwritten and its use is written as 0. With mode 2 they become 1 and 2.
        ddio->set(CGA_ENUM_DDIO_SYNC_MODE, 2 * io);
    }
    CDB_ATOM_NODE* alignment = add_register_before(chip, 2, chip.output(2), ASMIO_OUTPUT_PHASE_ALIGN_OUT);
    chip.feed(alignment, DB_ARESET);
    // With this mode and a connected reset, I/O 2 is the one with a clear in use. The power-up
    // flag set next shows up as its power-up bit, while both DDIO registers give 0 for the two
    // types.
    alignment->set(CGA_ENUM_ASYNC_MODE, 2);
    alignment->set(CGA_BOOL_POWER_UP_HIGH, true);
    alignment->set(CGA_ENUM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE, 0);
    chip.run({ASMDB_AT_IO_SCLR_INVERT, ASMDB_AT_IO_OUTREG_USE_SCLR, ASMDB_AT_IO_OUTREG_USE_CLR,
              ASMDB_AT_IO_OUTREG_POWERS_UP_HIGH, ASMDB_AT_IO_DDIO_SELECT_REG, ASMDB_AT_IO_BORELL_REG_FEEDS_PIN});

    EXPECT_EQ(chip.settings(ASMDB_AT_IO_SCLR_INVERT), (SETTINGS{{1, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_OUTREG_USE_SCLR), (SETTINGS{{0, 0}, {1, 2}}));
    for (const auto type : {ASMDB_AT_IO_OUTREG_USE_CLR, ASMDB_AT_IO_OUTREG_POWERS_UP_HIGH})
        EXPECT_EQ(chip.settings(type), (SETTINGS{{0, 0}, {1, 0}, {2, 1}}));
    // These two types depend on the kind of register and not on its reset. Both DDIO registers
    // give the same pair, 1 and 3, although their modes differ, and the alignment register gives 0
    // and 2.
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_DDIO_SELECT_REG), (SETTINGS{{0, 1}, {1, 1}, {2, 0}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_BORELL_REG_FEEDS_PIN), (SETTINGS{{0, 3}, {1, 3}, {2, 2}}));
}

// The same connected FIFO is built in both cases, so the mode alone makes the difference. In mode
// 3 the input registers use their clear and power up low. In mode 1 neither type is written.
TEST(IoRegisters, AFifoInUseClearsItsRegistersToLow)
{
    // The modes below 2 leave the FIFO's registers out.
    const struct {
        int mode;
        SETTINGS use_clr;
        SETTINGS powers_up_high;
    } cases[] = {{1, {}, {}}, {3, {{0, 1}}, {{0, 0}}}};
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
        chip.input(0);
        CDB_ATOM_NODE* fifo = chip.add(0, ASMIO_IR_FIFO_USERDES);
        chip.feed(fifo, DB_DYNAMIC_MODE_IN);
        fifo->set(CGA_ENUM_A_RB_FIFO_MODE, c.mode);
        chip.run({ASMDB_AT_IO_INREG_USE_CLR, ASMDB_AT_IO_INREG_POWERS_UP_HIGH});
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_INREG_USE_CLR), c.use_clr) << c.mode;
        EXPECT_EQ(chip.settings(ASMDB_AT_IO_INREG_POWERS_UP_HIGH), c.powers_up_high) << c.mode;
    }
}

TEST(IoRegisters, ALineToTheCoreIsSetByTheAtomThatDrivesIt)
{
    TEST_IO_CHIP chip(DEV_FAMILY_GALTOR);
    const TEST_PIN pin = chip.input(0);
    pin.pad->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, 4);
    pin.pad->set(CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN1, 5);
    CDB_ATOM_NODE* ff = chip.add(0, ASMIO_IN_FF);
    chip.design.connect(pin.signal, ff, DB_DATA_IN);
    chip.tap(pin.input_buffer, DB_BUFFER_OUT, 1);
    chip.tap(ff, DB_REG_OUT, 0);
    chip.input(1);
    chip.tap(chip.add(1, ASMIO_DDIO_IN), DB_REG_OUT_HIGH, 3);
    for (const int line : {0, 1})
        for (const auto type : {ASMDB_AT_IO_PAD_TO_CORE_DUAL_FUNC_DELAY, ASMDB_AT_IO_DATAIN_DELAY,
                                ASMDB_AT_IO_LOWER_INPUT_REGISTER_MODE, ASMDB_AT_IO_UPPER_INPUT_REGISTER_MODE})
            chip.add_group(type, BLOCK_HIO, line);
    chip.run();

    EXPECT_EQ(chip.settings(ASMDB_AT_IO_PAD_TO_CORE_DUAL_FUNC_DELAY, 0), (SETTINGS{{0, 7}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_PAD_TO_CORE_DUAL_FUNC_DELAY, 1), (SETTINGS{{0, 4}}));
    EXPECT_EQ(chip.setting(ASMDB_AT_IO_DATAIN_DELAY, 0, 1), 5);
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_LOWER_INPUT_REGISTER_MODE, 0), (SETTINGS{{0, 3}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_UPPER_INPUT_REGISTER_MODE, 0), SETTINGS{});
    EXPECT_EQ(chip.settings(ASMDB_AT_IO_UPPER_INPUT_REGISTER_MODE, 1), (SETTINGS{{1, 3}}));
}

// Runs the same small design on different families where the expected setting depends on the
// family. Each builder fills a fresh chip, so one case cannot influence another.
TEST(IoRegisters, FamiliesSetTheSameRegisterTheirOwnWay)
{
    const auto delayed_output = [](TEST_IO_CHIP& chip) {
        const TEST_PIN pin = chip.output(0);
        add_register_before(chip, 0, pin, ASMIO_OUT_FF);
        // One step of delay is enough to change the result. Sorrel gives 2 for a register without
        // a delay in the multiplexer test above and 3 here, while Galtor keeps 2.
        pin.pad->set(CGA_UINT_OUTPUT_PIN_DELAY_CHAIN, 1);
    };
    const auto ddio_enable = [](TEST_IO_CHIP& chip) { add_register_before(chip, 0, chip.output(0), ASMIO_DDIO_OE); };
    const auto delayed_enable = [](TEST_IO_CHIP& chip) {
        const TEST_PIN pin = chip.output(0);
        // The delay needs an enable register to act on. Without one, the last test in this group
        // expects a Sorrel chip to stop with reg_exists.
        chip.feed(add_register_before(chip, 0, pin, ASMIO_OE_FF), DB_DATA_IN);
        pin.pad->set(CGA_UINT_OUTPUT_ENABLE_PIN_DELAY_CHAIN, 6);
    };
    const struct {
        DEV_FAMILY_ENUM family;
        ASMDB_ARCH_GROUP_TYPE type;
        std::function<void(TEST_IO_CHIP&)> build;
        std::optional<uint32_t> setting; // of I/O 0
    } cases[] = {
        // Only one family lets a delay of one step pass by the register.
        {DEV_FAMILY_GALTOR, ASMDB_AT_IO_REG_FEEDS_PIN, delayed_output, 2},
        {DEV_FAMILY_SORREL, ASMDB_AT_IO_REG_FEEDS_PIN, delayed_output, 3},
        // Halvern V selects the clear of a DDIO enable register by the other level.
        {DEV_FAMILY_BORELL, ASMDB_AT_IO_CLR_SELECT_DDIO_OE, ddio_enable, 1},
        {DEV_FAMILY_HALVERNV, ASMDB_AT_IO_CLR_SELECT_DDIO_OE, ddio_enable, 0},
        {DEV_FAMILY_GALTOR, ASMDB_AT_IO_OE_DELAY, delayed_enable, 6},
    };
    for (const auto& c : cases) {
        TEST_IO_CHIP chip(c.family);
        c.build(chip);
        chip.run({c.type});
        EXPECT_EQ(chip.setting(c.type, 0), c.setting) << id_text(c.family) << " " << id_text(c.type);
    }
}

// The inversion is read where the enable signal enters the pin's path. That is the buffer's enable
// port if there is no enable register, and the register's data input if there is one, as on I/O 2
// and I/O 3, which both give 1.
TEST(IoRegisters, OutputEnableInversionFollowsTheFirstStageOfThePath)
{
    TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
    chip.input(0);
    chip.output(1);
    chip.feed(chip.output(2).output_buffer, DB_OUTPUT_ENABLE)->set_invert();
    chip.feed(add_register_before(chip, 3, chip.output(3), ASMIO_OE_FF), DB_DATA_IN)->set_invert();
    // A differential pair takes two I/Os, so this one covers 4 and 5 and the next covers 6 and 7.
    // Both halves of the output pair get 1, and both halves of the input pair get 0.
    chip.complement(4, chip.output(4, DEV_IO_STANDARD_LVDS));
    chip.complement(6, chip.input(6, DEV_IO_STANDARD_LVDS));
    // A single-ended pad without buffers has no complement to ask.
    CDB_ATOM_NODE* bare = chip.add(8, CDB_ATOM_IO_PAD_ENUM, {DEV_ELEMENT_IO_PAD});
    bare->set_io_standard(DEV_IO_STANDARD_2_5);
    // A differential input without its other pad has no waiver to ask there.
    chip.input(10, DEV_IO_STANDARD_LVDS);
    chip.run({ASMDB_AT_IO_OE_INVERT});

    // Indexed by I/O number. I/O 8, the bare pad, is the only one left unwritten. I/O 9 has
    // nothing placed on it and still gets 0.
    const std::optional<uint32_t> expected[] = {0, 0, 1, 1, 1, 1, 0, 0, k_unwritten, 0, 0};
    for (uint32_t io = 0; io < std::size(expected); ++io)
        EXPECT_EQ(chip.setting(ASMDB_AT_IO_OE_INVERT, io), expected[io]) << io;
}

// Each I/O has two enable paths, told apart by the group's index. The first follows the switch for
// each I/O checked, used or not. The second is inverted only on I/O 1, where a FIFO has its
// receive input connected.
TEST(IoRegisters, ObrelInvertsTheFirstEnablePathAndLendsTheSecondToItsFifo)
{
    for (const bool is_original : {false, true}) {
        const SCOPED_SWITCH original("asmio_original_oe0_setting", is_original ? "on" : "off");
        TEST_IO_CHIP chip(DEV_FAMILY_OBRELV);
        chip.input(0);
        chip.output(1);
        chip.feed(chip.add(1, ASMIO_IR_FIFO_USERDES), DB_IR_FIFO_RX_IN);
        for (const int path : {0, 1})
            chip.add_group(ASMDB_AT_IO_OE_INVERT, BLOCK_GPIO, path);
        chip.run();
        // I/O 2 is set at the end of the phase.
        for (const int io : {0, 1, 2}) {
            // The comparison expects 1 with the switch off and 0 with it on. The next line does
            // not involve the switch, so the second path must read the same in both passes.
            EXPECT_EQ(chip.setting(ASMDB_AT_IO_OE_INVERT, io, 0), !is_original);
            EXPECT_EQ(chip.setting(ASMDB_AT_IO_OE_INVERT, io, 1), io == 1);
        }
    }
}

// Each case builds a design that one writer must refuse and runs that writer alone, so the error
// can come from no other arch group. Many of them sit next to a design that an earlier test
// accepts, which marks where the limit lies.
TEST(IoRegisters, StopAtWhatTheHardwareCannotDo)
{
    // The builders below capture this helper by reference, so it has to be declared before the
    // table and outlive it.
    const auto out_ff = [](TEST_IO_CHIP& chip) { return add_register_before(chip, 0, chip.output(0), ASMIO_OUT_FF); };
    const struct {
        ASMDB_ARCH_GROUP_TYPE type;
        // The text expected in the error. For many cases it is the failed condition spelled out as
        // source, so rewording such a condition in a writer also means changing it here.
        const char* error;
        std::function<void(TEST_IO_CHIP&)> build;
        DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL;
    } cases[] = {
        {ASMDB_AT_IO_OUTREG_USE_CLR, "!(mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DDIO_OUT))",
         [&](auto& chip) { out_ff(chip), chip.add(0, ASMIO_DDIO_OUT); }},
        {ASMDB_AT_IO_OUTREG_USE_CLR, "atom->powers_up()", [&](auto& chip) { chip.feed(out_ff(chip), DB_ALOAD); }},
        {ASMDB_AT_IO_INREG_USE_CLR, "Unhandled fifo mode",
         [](auto& chip) {
             CDB_ATOM_NODE* fifo = chip.add(0, ASMIO_IR_FIFO_USERDES);
             chip.feed(fifo, DB_DYNAMIC_MODE_IN);
             // The FIFO test above accepts modes 1 and 3 with the same connection, so it is the
             // mode that is refused here.
             fifo->set(CGA_ENUM_A_RB_FIFO_MODE, 5);
         },
         DEV_FAMILY_OBRELV},
        {ASMDB_AT_IO_LABLINE_TO_CLR, "Illegal RE type",
         [&](auto& chip) { chip.feed(out_ff(chip), DB_CLEAR, 0, CDB_RE_ROW_WIRE_ENUM); }},
        {ASMDB_AT_IO_INREG_CLK_INVERT, "neg_invert == use_invert",
         [](auto& chip) {
             CDB_ATOM_NODE* ddio = chip.add(0, ASMIO_DDIO_IN);
             // With this flag set the register uses both clock ports, and the two must agree on
             // their inversion. Here the first is inverted and the second is not.
             ddio->set(CGA_BOOL_USE_CLKN, true);
             chip.feed(ddio, DB_CLOCK)->set_invert();
             chip.feed(ddio, DB_CLOCK_N);
         }},
        {ASMDB_AT_IO_LOWER_INPUT_REGISTER_MODE, "(mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DDIO_IN))",
         [](auto& chip) { chip.input(0), chip.add(0, ASMIO_HALF_RATE_INPUT); }, DEV_FAMILY_BORELL},
        // The enable register must reach the buffer that it enables.
        {ASMDB_AT_IO_PIN_MODE, "!is_reg",
         [](auto& chip) { chip.bidir(0), chip.feed(chip.add(0, ASMIO_OE_FF), DB_DATA_IN); }},
        {ASMDB_AT_IO_DATA_INVERT, "!(obuf_iterm->is_inverted())",
         [&](auto& chip) { out_ff(chip)->oterms()[0]->get_first_fanout()->set_invert(); }},
        {ASMDB_AT_IO_OE_DELAY, "reg_exists",
         [](auto& chip) { chip.output(0).pad->set(CGA_UINT_OUTPUT_ENABLE_PIN_DELAY_CHAIN, 1); }},
        {ASMDB_AT_IO_OE_DELAY, "tcoe_delay < m_max_tcoe_delay",
         [](auto& chip) {
             const TEST_PIN pin = chip.output(0);
             // The register has to be there for the run to get past the reg_exists check of the
             // case before and reach the limit on the delay.
             chip.feed(add_register_before(chip, 0, pin, ASMIO_OE_FF), DB_DATA_IN);
             // Sorrel refuses a delay of 2 because the limit itself is excluded, while Galtor
             // accepts 6 for the same type in the family test above.
             pin.pad->set(CGA_UINT_OUTPUT_ENABLE_PIN_DELAY_CHAIN, 2);
         }},
        {ASMDB_AT_IO_PAD_TO_INREG_DELAY, "delay_value < m_max_delay_value",
         [](auto& chip) {
             // The input register gives the delay something to act on. The comparison is strict,
             // so a value of 8 failing means that the limit is 8 or less.
             chip.input(0).pad->set(CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN, 8), chip.add(0, ASMIO_IN_FF);
         }},
        {ASMDB_AT_IO_OE_INVERT, "CANNOT HAVE OE SIGNAL CONNECTED FOR I/O STANDARD",
         [](auto& chip) { chip.feed(chip.output(0, DEV_IO_STANDARD_LVDS).output_buffer, DB_OUTPUT_ENABLE); }},
        // These two lack the other pad of their pair.
        {ASMDB_AT_IO_OE_INVERT, "::cdb_is_connected(comp_obuf_iterm)",
         [](auto& chip) { chip.feed(chip.output(0, DEV_IO_STANDARD_BUS_LVDS).output_buffer, DB_OUTPUT_ENABLE); }},
        {ASMDB_AT_IO_OE_INVERT, "has_positive_complement",
         [](auto& chip) {
             // The enable inversion test leaves a bare pad unwritten when it is single-ended. The
             // same pad with a differential standard is an error, because its complement is then
             // looked for.
             chip.add(0, CDB_ATOM_IO_PAD_ENUM, {DEV_ELEMENT_IO_PAD})->set_io_standard(DEV_IO_STANDARD_LVDS);
         }},
    };
    for (const auto& c : cases) {
        // A run that stops halfway leaves its chip unfinished, so each case starts with a new one
        // of its own family.
        TEST_IO_CHIP chip(c.family);
        c.build(chip);
        EXPECT_INTERNAL_ERROR(chip.run({c.type}), "ASMIO", c.error);
    }
}

} // namespace
