// What the models of the families on the shared base do alike: the block type of an atom from its kind and the
// physical implementation of its place, and the check that a PCS and its PMA agree on the (de)serialization factor.
#pragma once

#include "comp/asmjw/asmjw_port_table.h"
#include "comp/h/asmjw_export.h"
#include "platform/ids/cga_bool_data.h"
#include "platform/ids/cga_enum_data.h"
#include "platform/ids/cga_uint_data.h"
#include "platform/ids/dev_phys_impl.h"
#include "platform/netlist/cdb_atom_node.h"

#include <array>
#include <span>

// A physical implementation and the block type of an atom of the kind there.
struct ASMJW_IMPL_BLOCK {
    DEV_PHYS_IMPL_ENUM phys_impl;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
};

// An atom kind and its block types. No implementations: every one gives `any_block`. An implementation that no row
// lists is the internal error `unsupported_text`, or, without a text, leaves the caller's block type.
struct ASMJW_BLOCK_RULE {
    bool (CDB_ATOM_NODE::*is_kind)() const;
    std::span<const ASMJW_IMPL_BLOCK> impls;
    ASMDB_ARCH_GROUP_BLOCK_TYPE any_block;
    const char* unsupported_text;
    bool only_in_column_zero = false; // the clock buffers of the left edge
};

// The implementations of the atom kinds that have several, in a family whose rules follow those of family 50.
struct ASMJW_KIND_IMPLS {
    std::span<const ASMJW_IMPL_BLOCK> rx_pma;
    std::span<const ASMJW_IMPL_BLOCK> tx_pma;
    std::span<const ASMJW_IMPL_BLOCK> clock_divider;
    std::span<const ASMJW_IMPL_BLOCK> pll;
    std::span<const ASMJW_IMPL_BLOCK> cmu;
    std::span<const ASMJW_IMPL_BLOCK> refclk_divider;
    std::span<const ASMJW_IMPL_BLOCK> calibration;
};

// The block rules of the families 50 and 32, which differ only in the implementations that each kind has there.
constexpr std::array<ASMJW_BLOCK_RULE, 10> asmjw_wjw_block_rules(const ASMJW_KIND_IMPLS& impls)
{
    constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_rx_pcs = BLOCK_JW_RX_PCS;
    constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_tx_pcs = BLOCK_JW_TX_PCS;
    constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pcie_hip = BLOCK_HSSI_PCIE_HIP;
    return {{
        {&CDB_ATOM_NODE::is_hssi_rx_pcs, {}, k_rx_pcs, nullptr},
        {&CDB_ATOM_NODE::is_hssi_tx_pcs, {}, k_tx_pcs, nullptr},
        {&CDB_ATOM_NODE::is_hssi_rx_pma, impls.rx_pma, BLOCK_NO_TYPE,
         "Unsupported physical implementaion type for RX_PMA!"},
        {&CDB_ATOM_NODE::is_hssi_tx_pma, impls.tx_pma, BLOCK_NO_TYPE,
         "Unsupported physical implementaion type for TX_PMA!"},
        {&CDB_ATOM_NODE::is_hssi_pcie_hip, {}, k_pcie_hip, nullptr},
        {&CDB_ATOM_NODE::is_hssi_clock_divider, impls.clock_divider, BLOCK_NO_TYPE,
         "Unsupported physical implementaion type for hssi_clock_divider!"},
        {&CDB_ATOM_NODE::is_hssi_pll, impls.pll, BLOCK_NO_TYPE,
         "Unsupported physical implementaion type for hssi_pll!"},
        {&CDB_ATOM_NODE::is_hssi_cmu, impls.cmu, BLOCK_NO_TYPE,
         "Unsupported physical implementaion type for hssi_cmu!"},
        {&CDB_ATOM_NODE::is_hssi_refclk_divider, impls.refclk_divider, BLOCK_NO_TYPE,
         "Unsupported physical implementaion type for refclk_divider!"},
        {&CDB_ATOM_NODE::is_hssi_calibration_block, impls.calibration, BLOCK_NO_TYPE,
         "Unsupported physical implementaion type for hssi_calibration!"},
    }};
}

// The block type of the first rule whose kind the atom is; `caller_block_type` when none is.
ASMDB_ARCH_GROUP_BLOCK_TYPE asmjw_block_type_by_rules(std::span<const ASMJW_BLOCK_RULE> rules,
                                                      const CDB_ATOM_NODE* atom,
                                                      ASMDB_ARCH_GROUP_BLOCK_TYPE caller_block_type);

// The factor that a combination of PCS parameters requires of the PMA.
struct ASMJW_FACTOR_ROW {
    bool coder_used;
    uint32_t width;
    bool serializer_double_width;
    bool double_width;
    uint32_t factor;
};

// The parameters and texts of one direction of the check. The families without the (de)serializer's double-width
// flag name no parameter for it and leave it out of the report.
struct ASMJW_FACTOR_CHECK {
    CGA_BOOL_DATA_ENUM serializer_double_width; // CGA_BOOL_DATA_ENUM{} when the family has none
    CGA_ENUM_DATA_ENUM coder_mode;
    CGA_UINT_DATA_ENUM pma_factor;
    const char* values_format;
    const char* mismatch_text;
    std::span<const ASMJW_FACTOR_ROW> rows;
};

// The receiver and transmitter checks with the rows of the families 32, 42 and 50, and those of family 44.
extern const ASMJW_FACTOR_CHECK k_asmjw_rx_factor_check;
extern const ASMJW_FACTOR_CHECK k_asmjw_tx_factor_check;
extern const ASMJW_FACTOR_CHECK k_asmjw_quillon_rx_factor_check;
extern const ASMJW_FACTOR_CHECK k_asmjw_quillon_tx_factor_check;

// The PMA that a receiver PCS is fed from, or a transmitter PCS feeds, must have the factor that the PCS's parameters
// require.
void asmjw_check_rx_factor(CDB_ATOM_NODE* rx_pcs, const ASMJW_FACTOR_CHECK& check);
void asmjw_check_tx_factor(CDB_ATOM_NODE* tx_pcs, const ASMJW_FACTOR_CHECK& check);

// The tables from which ASMJW_FAMILY_TABLE_MODEL answers for one family.
struct ASMJW_FAMILY_TABLES {
    std::span<const ASMJW_BLOCK_RULE> block_rules;
    const ASMJW_FACTOR_CHECK* rx_check;
    const ASMJW_FACTOR_CHECK* tx_check;
    std::span<const ASMJW_BLOCK_TABLE> input_tables;
};
