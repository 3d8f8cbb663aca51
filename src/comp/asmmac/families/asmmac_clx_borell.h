#pragma once

#include "comp/asmmac/families/asmmac_arithmetic_model.h"

// The structured-ASIC cell: four rows of one multiplier, and one output atom.
class ASM_SINGLE_MAC_MODEL_CLX : public ASM_MAC_ARITHMETIC_MODEL {
public:
    ASM_SINGLE_MAC_MODEL_CLX(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check);

    void process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index) override;
    // A cell's inputs are wired as the design needs them.
    void process_end_of_phase(const DEV_LOCATION&) override {}
    bool mode_has_cast_line_style_shifting() const override { return m_cast_line_shifting; }

private:
    OPERAND_ROWS get_operand_rows(const MAC_MULT_PLACE& place, ASM_MAC_MODE_ENUM mode) const override;
    uint32_t look_up_register_control_physical_index(const CDB_RE_NODE* source, DB_INPUT_PORT_TYPE port,
                                                     int block_y) const override;

    bool m_cast_line_shifting = false;
};

// The FPGA block: four rows of two multipliers, and eight output atoms.
class ASM_SINGLE_MAC_MODEL_BORELL : public ASM_MAC_ARITHMETIC_MODEL {
public:
    ASM_SINGLE_MAC_MODEL_BORELL(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check);

    void process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index) override;
    void process_end_of_phase(const DEV_LOCATION& block_loc) override;

private:
    const bool m_check_36x36_cast_line_migration;
};
