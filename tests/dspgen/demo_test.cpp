/*
 * Runs the demo project through synthesis, the fitter and the assembler, then compares the
 * settings stored in demo.sof with the placement and routing of the fitted netlist. The netlist
 * supplies the block, the half of the row and the line behind each input, so the expectations
 * follow wherever the fitter puts the multiplier. The tools must finish before the netlist and the
 * image are loaded, since both are their results.
 */
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "support/flows/test_flow.h"

// The demo has one unsigned 9-bit multiplier with 8-bit operands and a registered result.
TEST(Demo, TheMultiplierReadsBackFromTheProgrammingFile)
{
    const TEST_SAMPLE demo("demo");
    demo.synthesize();
    // The assembler works on the fitter's result, so the order matters, and a failed tool ends the
    // test with its output.
    for (const char* tool : {"palvor_fit", "palvor_asm"}) {
        const PROGRAM_RESULT result = demo.run_tool(tool);
        ASSERT_EQ(result.status, 0) << result.output;
    }
    const auto facade = demo.load();
    // The loop keeps the last match of each kind, which is unambiguous because the demo has one
    // multiplier.
    const CDB_ATOM_NODE *mult = nullptr, *out = nullptr;
    for (const CDB_ATOM_NODE* atom : facade->get_chip_entry()->get_atom_netlist()->nodes()) {
        mult = atom->is_mac_mult() ? atom : mult;
        out = atom->is_mac_out() ? atom : out;
    }
    ASSERT_TRUE(mult && out);

    ASSERT_TRUE(DMGR_UTILITY::create_device(facade->get_chip_entry()->get_part_enum()));
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_DIE_INFO& die = *device->get_die_info();
    const int block = die.get_internal_index(die.get_enclosing_block(mult->get_location_index()));
    // A 9-bit multiplier fills half of an 18-bit row, and its Z coordinate, 0 or 1, tells which
    // half.
    const int half = die.get_location(mult->get_location_index())[DEV_LOCATION_Z];
    const auto image = pgmio_read_sof("demo.sof");
    const auto database = asmdb_load_die(*device);
    // Index -1 addresses a group that has no index, and other_block -1 stands for the block of the
    // multiplier.
    const auto read = [&](ASMDB_ARCH_GROUP_TYPE type, int index = -1, int other_block = -1) {
        return database->find_arch_group(type, BLOCK_MAC, index)
            ->read_setting(*image, other_block < 0 ? block : other_block);
    };
    // The index of the routing node that drives the input, which is the number an input
    // multiplexer setting is compared with.
    const auto line_of = [](const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int bit) {
        return atom->get_input_term_by_type(port, bit)->get_equivalent_re_iterm()->get_source_node()->get_index();
    };

    EXPECT_EQ(read(ASMDB_AT_MAC_USAGE_MODE), 0);
    // Any block other than the multiplier's is unused, so block 1 is read if the multiplier is in
    // block 0, and block 0 otherwise.
    EXPECT_EQ(read(ASMDB_AT_MAC_USAGE_MODE, -1, block == 0 ? 1 : 0), 6);
    EXPECT_EQ(read(ASMDB_AT_MAC_USE_NINE_BIT_DATA_WIDTH), 1);
    for (const int side : {0, 1}) {
        // Operand B follows the 18 inputs of operand A. For B in the upper half this gives 18 + 9
        // = 27, so bits 27 to 34 carry data and 35 is the unused ninth bit.
        const int first = 18 * side + 9 * half;
        for (int bit = 0; bit < 8; ++bit) {
            EXPECT_EQ(read(ASMDB_AT_MAC_ROW_DATA_INPUT, first + bit), line_of(mult, side ? DB_DATA_B : DB_DATA_A, bit));
            EXPECT_EQ(read(ASMDB_AT_MAC_ROW_DATA_INVERT, first + bit), 0);
        }
        // An input that floats high is made low by its inverter.
        EXPECT_EQ(read(ASMDB_AT_MAC_ROW_DATA_INPUT, first + 8), 63);
        EXPECT_EQ(read(ASMDB_AT_MAC_ROW_DATA_INVERT, first + 8), 1);
        EXPECT_EQ(read(ASMDB_AT_MAC_SIGN_INVERT, side), 1);
        EXPECT_EQ(read(half ? ASMDB_AT_MAC_ROW_IREG_UPPER_DATA : ASMDB_AT_MAC_ROW_IREG_LOWER_DATA, side), 0);
        // For the output registers the index is a half and not an operand: the loop variable
        // reaches both halves, and just the one holding the multiplier is registered.
        EXPECT_EQ(read(ASMDB_AT_MAC_ROW_OREG_LOWER_DATA, side), side == half);
        EXPECT_EQ(read(ASMDB_AT_MAC_ROW_OREG_UPPER_DATA, side), side == half);
    }
    EXPECT_EQ(read(ASMDB_AT_MAC_CLK_FAST_MUX, 0), line_of(out, DB_CLOCK, 0) + 1);
}
