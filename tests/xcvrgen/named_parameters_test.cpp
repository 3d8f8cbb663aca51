/*
 * Sets parameters by name on atoms, as an atom file would, runs the assembly once and compares
 * each written setting with a table. A row of the table ties a setting to an atom, a parameter
 * name, a value and the expected result. Rows with the same block share one atom, so all
 * parameters must be in place before the assembly starts.
 */
#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/json/cdb_json_reader.h"

#include <functional>
#include <nlohmann/json.hpp>

namespace {

using NamedParameters = JwWriters;

// An atom file names a parameter, and the writers read it under its id: the id that the name gives must be the one
// that the writer reads. The settings that the database gives no parameter name read ids of the platform's own lists.
TEST_F(NamedParameters, AParameterNamedInAnAtomFileIsWritten)
{
    struct CASE {
        int type;
        CDB_ATOM_TYPE atom_type;
        BLOCK block;
        const char* parameter;
        // Held as JSON because the reader takes it in that form, either a flag or a number.
        CDB_JSON value;
        // Kept apart from the value because a writer may encode it: the core clock divider is
        // given as 8 and written as 5.
        uint32_t written;
        // Empty for rows that need no further wiring, and tested before the call.
        std::function<void(CDB_ATOM_NODE*)> prepare = {};
    };
    const TEST_QUAD& quad = column.quads[0];
    const DEV_GLOBAL_ID hard_ip = assembly.device.add_pcie_hard_ip(6, 2);
    // All three kinds of divider use the same atom type, so the block is what tells them apart
    // here.
    const auto channel_divider = block_type(239), central_divider = block_type(240), lc_divider = block_type(243);
    // Both reference inputs of a central divider driven: the local reference clock is selected by the parameter, and
    // is written as 1.
    const auto fed_twice = [&](CDB_ATOM_NODE* divider) {
        // The list starts with the divider under test, so the loop at the end sets the two
        // parameters on it as well as on its two sources.
        std::vector<CDB_ATOM_NODE*> dividers = {divider};
        for (const long input : {0, 1}) {
            // Input 0 is fed from channel 2 with index 10 and input 1 from channel 3 with index
            // 11. Channels 0 and 1 already hold dividers of the table, and index 0 is the one
            // checked at the end.
            dividers.push_back(
                atom(CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, quad.channels[2 + input].divider, 10 + input, central_divider));
            assembly.design.connect(assembly.design.out(dividers.back(), out(5)), divider, in(764), input);
        }
        for (CDB_ATOM_NODE* each : dividers) {
            each->set(i(293), 0);
            each->set(b(70), false);
        }
    };
    const CASE cases[] = {
        {1080, CDB_ATOM_HSSI_RX_PCS_ENUM, BLOCK_JW_RX_PCS, "pcs_rx_setting_1080", true, 1},
        {1218, CDB_ATOM_HSSI_RX_PCS_ENUM, BLOCK_JW_RX_PCS, "pcs_parameter_56", true, 1},
        {1199, CDB_ATOM_HSSI_TX_PCS_ENUM, BLOCK_JW_TX_PCS, "pcs_tx_setting_1199", true, 1},
        {1468, CDB_ATOM_HSSI_PCIE_HIP_ENUM, BLOCK_HSSI_PCIE_HIP, "hip_setting_1468", true, 1},
        {1488, CDB_ATOM_HSSI_PCIE_HIP_ENUM, BLOCK_HSSI_PCIE_HIP, "hip_setting_1488", 9, 9},
        {1480, CDB_ATOM_HSSI_PCIE_HIP_ENUM, BLOCK_HSSI_PCIE_HIP, "hip_core_clock_divider", 8, 5},
        // Parameters that the database numbers.
        {1863, CDB_ATOM_HSSI_RX_PMA_ENUM, BLOCK_JW_RX_PMA, "use_deserializer_double_data_mode", true, 1},
        {1919, CDB_ATOM_HSSI_RX_PMA_ENUM, BLOCK_JW_RX_PMA, "deserialization_factor", 20, 20},
        {1934, CDB_ATOM_HSSI_RX_PMA_ENUM, BLOCK_JW_RX_PMA, "analog_power", 1, 1},
        {1914, CDB_ATOM_HSSI_TX_PMA_ENUM, BLOCK_JW_TX_PMA, "serialization_factor", 10, 10},
        {1645, CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, lc_divider, "use_refclk_post_divider", true, 1},
        {1641, CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, channel_divider, "enable_dynamic_divider", true, 1},
        {1116, CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, channel_divider, "pre_divide_by", 2, 2},
        {1114, CDB_ATOM_HSSI_CLOCK_DIVIDER_ENUM, central_divider, "select_local_refclk", true, 1, fed_twice},
    };
    // Every block used in the table needs an entry, since the lookup with at() throws for a
    // missing one.
    const std::map<BLOCK, DEV_GLOBAL_ID> places = {
        {BLOCK_JW_RX_PCS, quad.channels[0].rx_pcs},
        {BLOCK_JW_TX_PCS, quad.channels[0].tx_pcs},
        {BLOCK_HSSI_PCIE_HIP, hard_ip},
        {BLOCK_JW_RX_PMA, quad.channels[0].rx_pma},
        {BLOCK_JW_TX_PMA, quad.channels[0].tx_pma},
        {lc_divider, quad.channels[0].divider},
        {channel_divider, quad.channels[1].divider},
        {central_divider, column.quads[1].channels[0].divider},
    };
    std::map<BLOCK, CDB_ATOM_NODE*> atoms;
    for (const CASE& c : cases) {
        assembly.add_group(group_type(c.type), c.block);
        // The reference points into the map, where a new entry starts as null. The first row of a
        // block therefore creates the atom and stores it, and later rows, such as 1218 after 1080,
        // add their parameter to the same atom.
        CDB_ATOM_NODE*& node = atoms[c.block];
        if (!node)
            node = atom(c.atom_type, places.at(c.block), 0, c.block);
        cdb_json_read_parameter(node, c.parameter, c.value);
        // Runs after the named parameter is read, so the wiring is added to an atom that already
        // carries it.
        if (c.prepare)
            c.prepare(node);
    }
    assemble(DEV_FAMILY_CLXIV);
    // The parameter name is added to a failure message, since the comparison alone would not tell
    // which row failed.
    for (const CASE& c : cases)
        EXPECT_EQ(setting(c.type, 0), c.written) << c.parameter;
}

} // namespace
