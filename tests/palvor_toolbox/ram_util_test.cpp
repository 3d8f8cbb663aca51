/*
 * Checks which RAM slices can become LUT-RAMs, and which reason is reported when one cannot. A
 * table of cases each builds a fresh netlist with one small memory, applies a single change to it
 * and asks about the result with and without a place for the reason. A second test covers the
 * switch that ignores an assigned block type, and an atom that is a LUT-RAM already.
 */
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/toolbox/cut_ram_util.h"
#include "support/netlist/test_netlist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Makes a mode with this one flag set, for handing to set_ram_mode on port A or port B.
CDB_RAM_MODE only(CDB_RAM_FLAG_ENUM flag)
{
    CDB_RAM_MODE mode;
    mode.set(flag);
    return mode;
}

// A single-port memory of 16 words of 4 bits, which a logic block can hold, changed by one case at a time.
TEST(RamUtil, AMemoryFitsALogicBlockUnlessOneOfItsFeaturesNeedsARamBlock)
{
    // The rows stand on both sides of the depth limit: 6 address bits give 64 words, which fit,
    // and 7 give 128, which do not. The read port is held to the same limit through its own
    // address width.
    const struct {
        const char* name;
        std::function<void(const TEST_NETLIST&, CDB_ATOM_NODE*)> change;
        const char* reason; // null: it fits
    } cases[] = {
        {"as built", [](const TEST_NETLIST&, CDB_ATOM_NODE*) {}, nullptr},
        {"a ROM",
         [](const TEST_NETLIST&, CDB_ATOM_NODE* ram) {
             CUT_RAM_UTIL::set_ram_mode(ram, CDB_RAM_PORT_A, only(CDB_RAM_ROM));
         },
         nullptr},
        {"64 words", [](const TEST_NETLIST&, CDB_ATOM_NODE* ram) { ram->set(CGA_UINT_ADDRESS_WIDTH, 6); }, nullptr},
        {"128 words", [](const TEST_NETLIST&, CDB_ATOM_NODE* ram) { ram->set(CGA_UINT_ADDRESS_WIDTH, 7); },
         "too deep for a LUT-RAM"},
        {"a deeper read port",
         [](const TEST_NETLIST&, CDB_ATOM_NODE* ram) { ram->set(CGA_UINT_PORT_B_ADDRESS_WIDTH, 7); },
         "too deep for a LUT-RAM"},
        {"21 bits", [](const TEST_NETLIST&, CDB_ATOM_NODE* ram) { ram->set(CGA_UINT_DATA_WIDTH, 21); },
         "too wide for a LUT-RAM"},
        {"three byte enables",
         [](const TEST_NETLIST& design, CDB_ATOM_NODE* ram) { design.tie(true, ram, DB_PORT_A_BYTE_ENABLE, 2); },
         "more byte enables than a LUT-RAM has"},
        {"a written port B",
         [](const TEST_NETLIST& design, CDB_ATOM_NODE* ram) {
             design.connect(design.input_pin("d").signal, ram, DB_PORT_B_DATA_IN);
         },
         "a LUT-RAM has one write port"},
        {"a bidirectional dual port",
         [](const TEST_NETLIST&, CDB_ATOM_NODE* ram) {
             CUT_RAM_UTIL::set_ram_mode(ram, CDB_RAM_PORT_A, only(CDB_RAM_BIDIR_DUAL_PORT));
         },
         "a LUT-RAM has one write port"},
        {"error correction",
         [](const TEST_NETLIST&, CDB_ATOM_NODE* ram) {
             CUT_RAM_UTIL::set_ram_mode(ram, CDB_RAM_PORT_B, only(CDB_RAM_ENABLE_ECC));
         },
         "error correction needs a RAM block"},
        {"an assigned block type",
         [](const TEST_NETLIST&, CDB_ATOM_NODE* ram) { ram->set(CGA_ENUM_RAM_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_SMALL); },
         "the design assigns a RAM block type"},
    };
    for (const auto& test : cases) {
        const TEST_NETLIST design;
        CDB_ATOM_NODE* ram = design.ram("mem", 4, 4);
        test.change(design, ram);
        // A reason is written just when the answer is no, so this text must still be there after a
        // memory that fits.
        std::string reason = "unchanged";
        EXPECT_EQ(CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(ram, &reason, false), test.reason == nullptr)
            << test.name;
        EXPECT_EQ(reason, test.reason ? test.reason : "unchanged") << test.name;
        // The caller may pass null for the reason, and the answer must be the same.
        EXPECT_EQ(CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(ram, nullptr, false), test.reason == nullptr)
            << test.name;
    }
}

TEST(RamUtil, AnAssignedBlockTypeMayBeIgnoredButALutRamIsNoCandidate)
{
    const TEST_NETLIST design;
    CDB_ATOM_NODE* ram = design.ram("mem", 4, 4);
    // With false as the last argument an assigned type is a refusal, as the table above shows;
    // true passes over it.
    ram->set(CGA_ENUM_RAM_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_MEDIUM);
    EXPECT_TRUE(CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(ram, nullptr, true));

    // Ignoring the assigned type does not help here, as the kind of atom itself rules it out.
    const CDB_ATOM_NODE* lut_ram = design.add(CDB_ATOM_LUTRAM_ENUM, "lut_ram");
    std::string reason;
    EXPECT_FALSE(CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(lut_ram, &reason, true));
    EXPECT_EQ(reason, "not a RAM block");
}

} // namespace
