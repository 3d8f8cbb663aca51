/*
 * Records the operands, signs and registers of a block whose only mode is the plain product. Width
 * and mode are kept for each row and set by cache_fundamentals, which has to run before the
 * getters can tell anything about that row. Multiplier atoms come with a row, output atoms with an
 * index, and two indices belong to a row.
 */
#include "comp/asmmac/families/asmmac_rwk.h"

ASM_SINGLE_MAC_MODEL_RWK::ASM_SINGLE_MAC_MODEL_RWK(const SECONDARY_INPUTS& secondary_inputs,
                                                   bool skip_scan_chain_clock_check)
    : ASM_SINGLE_MAC_MODEL(secondary_inputs, skip_scan_chain_clock_check), m_base_widths(m_num_block_rows),
      m_modes(m_num_block_rows, ASM_MAC_MODE_UNKNOWN)
{}

ASM_MAC_MODE_ENUM ASM_SINGLE_MAC_MODEL_RWK::get_mode(uint32_t row) const
{
    INTERNAL_ASSERT(row < m_modes.size());
    return m_modes[row];
}

uint32_t ASM_SINGLE_MAC_MODEL_RWK::get_base_width(uint32_t row) const
{
    INTERNAL_ASSERT(row < m_base_widths.size());
    return m_base_widths[row];
}

// The block has no accumulator whose pipeline would need it.
bool ASM_SINGLE_MAC_MODEL_RWK::get_reset_pipeline(uint32_t half) const
{
    INTERNAL_ASSERT(half < 2);
    return false;
}

void ASM_SINGLE_MAC_MODEL_RWK::cache_fundamentals(ATOM mult, ATOM mac_out)
{
    const DEV_LOCATION location = asmmac_get_location(mult);
    const uint32_t local_row = ASM_MAC_MODEL::get_row_from_top(
        location, ASM_MAC_MODEL::convert_mac_out_loc_to_mac_loc(location), m_num_block_rows);
    // at() throws for a row outside the block. m_modes has just as many elements, so the plain
    // index below is reached only with a row in range.
    set_base_width(m_base_widths.at(local_row), CUT_MAC_UTIL::get_base_width(mult),
                   "m_base_widths[local_row] == base_width");
    INTERNAL_ASSERT_TEXT(CUT_MAC_UTIL::get_mode(mac_out) == CUT_MAC_MODE_OUTPUT_ONLY, "Unexpected MAC Mode");
    set_mode(m_modes[local_row], ASM_MAC_MODE_OUTPUT_ONLY, "m_modes[local_row] == mode");
}

void ASM_SINGLE_MAC_MODEL_RWK::process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place)
{
    cache_fundamentals(mult, asmmac_get_mac_out(mult));
    cache_register_controls(mult, place.block_y);
    cache_sign_inputs(mult);
    const uint32_t width = get_base_width(place.row);
    // Each block row covers two data rows, so a multiplier in row 3 starts at data row 6.
    cache_operands(mult, 2 * place.row, place.position, width);
    cache_mult_registers(mult, 2 * place.row, place.position, width);
}

void ASM_SINGLE_MAC_MODEL_RWK::process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index)
{
    cache_fundamentals(asmmac_get_first_mult(mac_out), mac_out);
    cache_register_controls(mac_out, block_y);
    // Index 5 belongs to row 2. A row that no multiplier has filled in still holds
    // ASM_MAC_MODE_UNKNOWN and fails here.
    INTERNAL_ASSERT_TEXT(get_mode(out_index / 2) == ASM_MAC_MODE_OUTPUT_ONLY, "Unsupported mode");
    cache_product_registers(mac_out, out_index, get_base_width(out_index / 2));
}

void ASM_SINGLE_MAC_MODEL_RWK::process_end_of_phase(const DEV_LOCATION& block_loc)
{
    check_pia_connections(block_loc, {{MAC_INPUT_PORT_TYPE::SIGN, {0, 0}}});
}
