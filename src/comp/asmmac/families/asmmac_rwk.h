/*
 * Declares the model of a block that only multiplies; the atoms handed in fill the width and mode
 * of their rows, which the getters then report.
 */
#pragma once

#include "comp/asmmac/asmmac_single_model.h"

// A block of bare multipliers: one of 18 bits or two of 9 in each row.
class ASM_SINGLE_MAC_MODEL_RWK : public ASM_SINGLE_MAC_MODEL {
public:
    ASM_SINGLE_MAC_MODEL_RWK(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check);

    void process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place) override;
    void process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index) override;
    void process_end_of_phase(const DEV_LOCATION& block_loc) override;
    ASM_MAC_MODE_ENUM get_mode(uint32_t row) const override;
    uint32_t get_base_width(uint32_t row) const override;
    bool get_reset_pipeline(uint32_t half) const override;

private:
    void cache_fundamentals(ATOM mult, ATOM mac_out);

    // Both vectors have one element for each block row, and an empty row keeps 0 and
    // ASM_MAC_MODE_UNKNOWN.
    std::vector<uint32_t> m_base_widths;
    std::vector<ASM_MAC_MODE_ENUM> m_modes;
};
