// Texts that the assembler database and the plug-ins must agree on.
#pragma once

#include <array>
#include <string_view>

// The index conversion tables of the transceivers, each from the kind of element before "_to_" to the kind after it.
constexpr std::string_view ASMCC_CMU_TO_PMA_QUAD = "cmu_to_pma_quad";
// The constants are views of string literals, which live as long as the program, so a view may be
// stored freely. Each source file that includes this header gets its own constant, so compare the
// characters and not the addresses. The compiler can't notice a misspelt name.
constexpr std::string_view ASMCC_TX_PCS_TO_PMA_QUAD = "tx_pcs_to_pma_quad";
constexpr std::string_view ASMCC_RX_PCS_TO_PMA_QUAD = "rx_pcs_to_pma_quad";
constexpr std::string_view ASMCC_TX_PMA_TO_PMA_QUAD = "tx_pma_to_pma_quad";
constexpr std::string_view ASMCC_RX_PMA_TO_PMA_QUAD = "rx_pma_to_pma_quad";
constexpr std::string_view ASMCC_CNTRL_TX_PMA_TO_PMA_QUAD = "cntrl_tx_pma_to_pma_quad";
constexpr std::string_view ASMCC_CNTRL_RX_PMA_TO_PMA_QUAD = "cntrl_rx_pma_to_pma_quad";
// The six sources above recur here with another target, so a source kind alone does not select a
// table.
constexpr std::string_view ASMCC_TX_PCS_TO_IQTXRX = "tx_pcs_to_iqtxrx";
constexpr std::string_view ASMCC_RX_PCS_TO_IQTXRX = "rx_pcs_to_iqtxrx";
constexpr std::string_view ASMCC_TX_PMA_TO_IQTXRX = "tx_pma_to_iqtxrx";
constexpr std::string_view ASMCC_RX_PMA_TO_IQTXRX = "rx_pma_to_iqtxrx";
constexpr std::string_view ASMCC_CNTRL_TX_PMA_TO_IQTXRX = "cntrl_tx_pma_to_iqtxrx";
constexpr std::string_view ASMCC_CNTRL_RX_PMA_TO_IQTXRX = "cntrl_rx_pma_to_iqtxrx";
constexpr std::string_view ASMCC_CNTRL_ENHANCED_CLKDIV_TO_IQTXRX = "cntrl_enhanced_clkdiv_to_iqtxrx";
constexpr std::string_view ASMCC_CNTRL_ENHANCED_CLKDIV_TO_PMA_QUAD = "cntrl_enhanced_clkdiv_to_pma_quad";
// Differs from the next name only in cntrl against chnl.
constexpr std::string_view ASMCC_CNTRL_REGULAR_CLKDIV_TO_PMA_QUAD = "cntrl_regular_clkdiv_to_pma_quad";
constexpr std::string_view ASMCC_CHNL_REGULAR_CLKDIV_TO_PMA_QUAD = "chnl_regular_clkdiv_to_pma_quad";
constexpr std::string_view ASMCC_HSSI_CDR_PLL_TO_PMA_QUAD = "hssi_cdr_pll_to_pma_quad";
constexpr std::string_view ASMCC_HSSI_CNTRL_PLL_TO_PMA_QUAD = "hssi_cntrl_pll_to_pma_quad";
constexpr std::string_view ASMCC_REFCLK_DIV_TO_PMA_QUAD = "refclk_div_to_pma_quad";
constexpr std::string_view ASMCC_QUAD_TO_PMA_QUAD = "quad_to_pma_quad";
// Both pcie_hip tables to pma_quad join the same two kinds, so only the suffix tells them apart.
constexpr std::string_view ASMCC_PCIE_HIP_TO_PMA_QUAD_DN = "pcie_hip_to_pma_quad_dn";
constexpr std::string_view ASMCC_PCIE_HIP_TO_PMA_QUAD_UP = "pcie_hip_to_pma_quad_up";
constexpr std::string_view ASMCC_PCIE_HIP_TO_LC_TANK = "pcie_hip_to_lc_tank";
constexpr std::string_view ASMCC_LC_CMU_TO_LC_TANK = "lc_cmu_to_lc_tank";
constexpr std::string_view ASMCC_LC_PLL_TO_LC_TANK = "lc_pll_to_lc_tank";
constexpr std::string_view ASMCC_LC_CLKDIV_TO_LC_TANK = "lc_clkdiv_to_lc_tank";
constexpr std::string_view ASMCC_LC_TANK_TO_LC_TANK = "lc_tank_to_lc_tank";

// A name is tied to its number by position alone: 0 gives BLC_PORT_TYPE_INVALID, 1 INPUT and 4 RE.
// Inserting or reordering names shifts the others. With the size fixed at 5, a sixth name fails to
// compile, but a removed one leaves an empty view at the end.
constexpr std::array<std::string_view, 5> ASMCC_BLC_PORT_TYPE_NAMES = {"BLC_PORT_TYPE_INVALID", "INPUT", "OUTPUT",
                                                                       "BIDIR", "RE"};
