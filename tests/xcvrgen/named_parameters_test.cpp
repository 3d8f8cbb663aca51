#include "jw_test_model.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/json/cdb_json_reader.h"

#include <nlohmann/json.hpp>

namespace {

using NamedParameters = JwWriters;

// The transceiver settings that the database gives no parameter name read ids of the platform's own lists, so an atom
// file that names the parameter reaches the writer.
TEST_F(NamedParameters, AParameterNamedInAnAtomFileIsWritten)
{
    struct CASE {
        int type;
        CDB_ATOM_TYPE atom_type;
        BLOCK block;
        const char* parameter;
        CDB_JSON value;
        uint32_t written;
    };
    const DEV_GLOBAL_ID rx_pcs = column.quads[0].channels[0].rx_pcs;
    const DEV_GLOBAL_ID tx_pcs = column.quads[0].channels[0].tx_pcs;
    const DEV_GLOBAL_ID hard_ip = assembly.device.add_pcie_hard_ip(6, 2);
    const CASE cases[] = {
        {1080, CDB_ATOM_HSSI_RX_PCS_ENUM, BLOCK_JW_RX_PCS, "pcs_rx_setting_1080", true, 1},
        {1218, CDB_ATOM_HSSI_RX_PCS_ENUM, BLOCK_JW_RX_PCS, "pcs_parameter_56", true, 1},
        {1199, CDB_ATOM_HSSI_TX_PCS_ENUM, BLOCK_JW_TX_PCS, "pcs_tx_setting_1199", true, 1},
        {1468, CDB_ATOM_HSSI_PCIE_HIP_ENUM, BLOCK_HSSI_PCIE_HIP, "hip_setting_1468", true, 1},
        {1488, CDB_ATOM_HSSI_PCIE_HIP_ENUM, BLOCK_HSSI_PCIE_HIP, "hip_setting_1488", 9, 9},
        {1480, CDB_ATOM_HSSI_PCIE_HIP_ENUM, BLOCK_HSSI_PCIE_HIP, "hip_core_clock_divider", 8, 5},
    };
    const std::map<CDB_ATOM_TYPE, DEV_GLOBAL_ID> places = {
        {CDB_ATOM_HSSI_RX_PCS_ENUM, rx_pcs},
        {CDB_ATOM_HSSI_TX_PCS_ENUM, tx_pcs},
        {CDB_ATOM_HSSI_PCIE_HIP_ENUM, hard_ip},
    };
    std::map<CDB_ATOM_TYPE, CDB_ATOM_NODE*> atoms;
    for (const CASE& c : cases) {
        assembly.add_group(group_type(c.type), c.block);
        CDB_ATOM_NODE*& node = atoms[c.atom_type];
        if (!node)
            node = atom(c.atom_type, places.at(c.atom_type), 0, c.block);
        cdb_json_read_parameter(node, c.parameter, c.value);
    }
    assemble(DEV_FAMILY_CLXIV);
    for (const CASE& c : cases)
        EXPECT_EQ(setting(c.type, 0), c.written) << c.parameter;
}

} // namespace
