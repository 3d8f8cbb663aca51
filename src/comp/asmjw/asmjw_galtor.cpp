// The transceiver model of family 42: a part of the block types of family 50 and the HSSI PCLK clock buffers.
#include "comp/asmjw/asmjw_family.h"
#include "platform/netlist/cdb_atom_node.h"

#include <array>

namespace {

// Names a block type by its number; the number is not checked against the enumerators.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE block(int type)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type);
}

// In the order they are loaded.
constexpr std::array k_block_types = {66, 69, 219, 218, 221, 220, 228, 230, 234, 239, 241, 240, 73, 72, 79};

constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_rx_pma = {{{DEV_PHYS_IMPL_REGULAR, BLOCK_JW_RX_PMA}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_tx_pma = {{{DEV_PHYS_IMPL_REGULAR, BLOCK_JW_TX_PMA}}};
// The numbers given by these tables must also stand in k_block_types, because the constructor
// loads gid maps for the types listed there; 239 and 240 are both in it.
constexpr std::array<ASMJW_IMPL_BLOCK, 2> k_clock_divider = {
    {{DEV_PHYS_IMPL_CHANNEL_REGULAR, block(239)}, {DEV_PHYS_IMPL_CENTRAL_ENHANCED, block(240)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 2> k_pll = {
    {{DEV_PHYS_IMPL_HSSI_CDR, block(230)}, {DEV_PHYS_IMPL_HSSI_CENTRAL, block(234)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_cmu = {{{DEV_PHYS_IMPL_CENTRAL, BLOCK_JW_CMU}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_refclk_divider = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_REFCLK_DIV}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_calibration = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_CALIBRATION}}};
// The HSSI PCLK buffers are the periphery clock buffers of the left edge.
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_pclk_buffer = {{{DEV_PHYS_IMPL_PERIPHERY_CLKBUF, block(79)}}};

// The last rule differs from the others: with no text and the column condition, it leaves foreign
// clock buffers alone instead of reporting them. A periphery buffer in column 0 becomes type 79,
// while one in column 5 keeps the caller's type. A PMA in an unlisted implementation, by contrast,
// is an internal error.
const std::array<ASMJW_BLOCK_RULE, 11> k_block_rules = {{
    {&CDB_ATOM_NODE::is_hssi_rx_pcs, {}, BLOCK_JW_RX_PCS, nullptr},
    {&CDB_ATOM_NODE::is_hssi_tx_pcs, {}, BLOCK_JW_TX_PCS, nullptr},
    {&CDB_ATOM_NODE::is_hssi_rx_pma, k_rx_pma, BLOCK_NO_TYPE, "Unsupported physical implementation type for RX_PMA!"},
    {&CDB_ATOM_NODE::is_hssi_tx_pma, k_tx_pma, BLOCK_NO_TYPE, "Unsupported physical implementation type for TX_PMA!"},
    {&CDB_ATOM_NODE::is_hssi_pcie_hip, {}, BLOCK_HSSI_PCIE_HIP, nullptr},
    {&CDB_ATOM_NODE::is_hssi_clock_divider, k_clock_divider, BLOCK_NO_TYPE,
     "Unsupported physical implementation type for hssi_clock_divider!"},
    {&CDB_ATOM_NODE::is_hssi_pll, k_pll, BLOCK_NO_TYPE, "Unsupported physical implementation type for hssi_pll!"},
    {&CDB_ATOM_NODE::is_hssi_cmu, k_cmu, BLOCK_NO_TYPE, "Unsupported physical implementation type for hssi_cmu!"},
    {&CDB_ATOM_NODE::is_hssi_refclk_divider, k_refclk_divider, BLOCK_NO_TYPE,
     "Unsupported physical implementation type for refclk_divider!"},
    {&CDB_ATOM_NODE::is_hssi_calibration_block, k_calibration, BLOCK_NO_TYPE,
     "Unsupported physical implementation type for hssi_calibration!"},
    {&CDB_ATOM_NODE::is_clkbuf, k_pclk_buffer, BLOCK_NO_TYPE, nullptr, true},
}};

// The initializers are positional: block rules, receiver check, transmitter check, input tables.
// The two checks have the same type, so swapping them would still compile.
const ASMJW_FAMILY_TABLES k_tables = {k_block_rules, &k_asmjw_rx_factor_check, &k_asmjw_tx_factor_check,
                                      k_asmjw_galtor_input_tables};

} // namespace

// The tables go to the base by reference and have static storage, so they outlive the constructor
// call.
ASMJW_GALTOR_MODEL::ASMJW_GALTOR_MODEL() : ASMJW_FAMILY_TABLE_MODEL(k_tables)
{
    register_jw_model(this);
    for (const int type : k_block_types)
        load_gid_map(block(type));
    // Both builds run once, after the loop has loaded the gid map of each listed type; a type
    // added to the list needs no further step here.
    build_conversion_maps();
    build_segment_usage_cache();
}
