#pragma once

#include "comp/asmmac/families/asmmac_scan_chain.h"

// A block whose rows each hold a multiplier, or two narrow ones, and have a width and a mode of their own.
class ASM_SINGLE_MAC_MODEL_LWB : public ASM_MAC_SCAN_CHAIN_MODEL {
public:
    ASM_SINGLE_MAC_MODEL_LWB(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check);

    void process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place) override;
    void process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index) override;
    void process_end_of_phase(const DEV_LOCATION& block_loc) override;
    ASM_MAC_MODE_ENUM get_mode(uint32_t row) const override;
    uint32_t get_base_width(uint32_t row) const override;
    bool get_reset_pipeline(uint32_t half) const override;

private:
    void cache_fundamentals(ATOM mult, ATOM mac_out);
    void cache_mac_out_input_signals(ATOM mac_out, ASM_MAC_MODE_ENUM mode, uint32_t half);
    void cache_mac_out_output_data(ATOM mac_out, ASM_MAC_MODE_ENUM mode, uint32_t out_index);
    void reset_pipeline(uint32_t half);

    std::vector<uint32_t> m_base_widths;
    std::vector<ASM_MAC_MODE_ENUM> m_modes;
    std::array<bool, 2> m_reset_pipelines = {};
};
