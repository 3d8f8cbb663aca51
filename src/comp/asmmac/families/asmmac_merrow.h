#pragma once

#include "comp/asmmac/families/asmmac_scan_chain.h"

// A structured-ASIC cell that is made for one mode and has just the multipliers which that needs.
class ASM_SINGLE_MAC_MODEL_MERROW : public ASM_MAC_SCAN_CHAIN_MODEL {
public:
    struct VARIANT;

    ASM_SINGLE_MAC_MODEL_MERROW(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check,
                                CUT_MAC_MODE_ENUM mode);

    void process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place) override;
    void process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index) override;
    // A cell's inputs are wired as the design needs them.
    void process_end_of_phase(const DEV_LOCATION&) override {}
    ASM_MAC_MODE_ENUM get_mode(uint32_t) const override { return m_modes; }
    uint32_t get_base_width(uint32_t) const override { return m_base_widths; }
    bool get_reset_pipeline(uint32_t) const override { return false; }

private:
    uint32_t look_up_register_control_physical_index(const CDB_RE_NODE* source, DB_INPUT_PORT_TYPE port,
                                                     int block_y) const override;
    bool fills_constant_clears_upwards() const override { return true; }
    void cache_fundamentals(ATOM mult, ATOM mac_out);

    const VARIANT& m_variant;
    uint32_t m_base_widths = 0;
    ASM_MAC_MODE_ENUM m_modes = ASM_MAC_MODE_UNKNOWN;
};
