// The transceiver model of family 44: channels, CMUs, hard IP and calibration blocks only, with a factor check and
// control ports of its own.
#include "comp/asmjw/asmjw_family.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

#include <array>

namespace {

constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE block(int type)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type);
}

// In the order they are loaded.
constexpr std::array k_block_types = {66, 69, 219, 218, 221, 220, 228, 72};

constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_rx_pma = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_RX_PMA}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_tx_pma = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_TX_PMA}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_cmu = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_CMU}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_refclk_divider = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_REFCLK_DIV}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_calibration = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_CALIBRATION}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_pclk_buffer = {{{DEV_PHYS_IMPL_PERIPHERY_CLKBUF, block(79)}}};

const std::array<ASMJW_BLOCK_RULE, 9> k_block_rules = {{
    {&CDB_ATOM_NODE::is_hssi_rx_pcs, {}, BLOCK_JW_RX_PCS, nullptr},
    {&CDB_ATOM_NODE::is_hssi_tx_pcs, {}, BLOCK_JW_TX_PCS, nullptr},
    {&CDB_ATOM_NODE::is_hssi_rx_pma, k_rx_pma, BLOCK_NO_TYPE, "Unsupported physical implementation type for RX_PMA!"},
    {&CDB_ATOM_NODE::is_hssi_tx_pma, k_tx_pma, BLOCK_NO_TYPE, "Unsupported physical implementation type for TX_PMA!"},
    {&CDB_ATOM_NODE::is_hssi_pcie_hip, {}, BLOCK_HSSI_PCIE_HIP, nullptr},
    {&CDB_ATOM_NODE::is_hssi_cmu, k_cmu, BLOCK_NO_TYPE, "Unsupported physical implementation type for hssi_cmu!"},
    {&CDB_ATOM_NODE::is_hssi_refclk_divider, k_refclk_divider, BLOCK_NO_TYPE,
     "Unsupported physical implementation type for refclk_divider!"},
    {&CDB_ATOM_NODE::is_hssi_calibration_block, k_calibration, BLOCK_NO_TYPE,
     "Unsupported physical implementation type for hssi_calibration!"},
    {&CDB_ATOM_NODE::is_clkbuf, k_pclk_buffer, BLOCK_NO_TYPE, nullptr, true},
}};

const ASMJW_FAMILY_TABLES k_tables = {k_block_rules, &k_asmjw_quillon_rx_factor_check, &k_asmjw_quillon_tx_factor_check,
                                      k_asmjw_quillon_input_tables};

constexpr long k_control_ports = 2;

} // namespace

ASMJW_QUILLON_MODEL::ASMJW_QUILLON_MODEL() : ASMJW_FAMILY_TABLE_MODEL(k_tables)
{
    register_jw_model(this);
    for (const int type : k_block_types)
        load_gid_map(block(type));
    build_conversion_maps();
    build_segment_usage_cache();
}

// The shared conversions without the maps to CMU PLLs, which the family does not have. With the family's block types
// the shared steps build channel maps only for 69, 73 and 218 to 221 and neighbour maps only between 218 and 219 and
// between 220 and 221.
void ASMJW_QUILLON_MODEL::build_conversion_maps()
{
    constexpr bool k_with_cmu_pll_maps = false;
    ASMJW_MODEL_BASE_SHARED::build_conversion_maps(k_with_cmu_pll_maps);
}

void ASMJW_QUILLON_MODEL::translate_TXD_control_2_logical_port_index(ASMJW_CHANNEL_MODE mode, long asmdb_index_port,
                                                                     long& logical_index) const
{
    INTERNAL_ASSERT_TEXT(asmdb_index_port < k_control_ports, "asmdb_index_port < 2");
    switch (mode) {
    case ASMJW_CHANNEL_MODE_8:
    case ASMJW_CHANNEL_MODE_16_DOUBLE: logical_index = asmdb_index_port; return;
    case ASMJW_CHANNEL_MODE_10:
    case ASMJW_CHANNEL_MODE_20_DOUBLE: logical_index = -1; return;
    default: INTERNAL_ERROR("unsupported channel mode");
    }
}
