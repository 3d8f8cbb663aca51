#pragma once

#include "comp/asmmac/families/asmmac_scan_chain.h"

// A block of eight rows, A to H, with one width and one mode. A multiplier takes two rows, one for each operand.
class ASM_SINGLE_MAC_MODEL_DKN : public ASM_MAC_SCAN_CHAIN_MODEL {
public:
    ASM_SINGLE_MAC_MODEL_DKN(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check);

    void process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place) override;
    void process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index) override;
    void process_end_of_phase(const DEV_LOCATION& block_loc) override;
    ASM_MAC_MODE_ENUM get_mode(uint32_t) const override { return m_mode; }
    uint32_t get_base_width(uint32_t) const override { return m_base_width; }

private:
    void cache_fundamentals(ATOM mult, ATOM mac_out);
    void cache_mac_out_input_signals(ATOM mac_out, uint32_t out_index);
    void cache_product_outputs(ATOM mac_out, int block_y, uint32_t out_index);
    void cache_sum_outputs(ATOM mac_out, int block_y, uint32_t out_index);
    void cache_output_bit(ATOM mac_out, DB_OUTPUT_PORT_TYPE port, uint32_t bit, int block_y, uint32_t row,
                          uint32_t line);

    uint32_t m_base_width = 0;
    ASM_MAC_MODE_ENUM m_mode = ASM_MAC_MODE_UNKNOWN;
};
