/*
 * Records what the atoms placed in one multiplier block need from its control lines, operand
 * inputs, pipeline registers and output registers. Width and mode are kept for each block row, and
 * cache_fundamentals fills them in before the other steps read them. A multiplier atom contributes
 * its operands, scan outputs and registers. An output atom looks its mode up in k_mode_inputs for
 * the control ports and, if it holds a sum, in k_sum_rows for the output registers. A block row
 * covers two data rows, so row numbers are doubled or halved between the two scales.
 */
#include "comp/asmmac/families/asmmac_lwb.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;
using enum MAC_CONTROL_INPUT::USE;
using enum MAC_RESULT_ROW::HALVES;

constexpr uint32_t k_own = MAC_CONTROL_INPUT::OWN_LINE;
constexpr uint32_t k_any = k_mac_none;
// Output indices count like data rows, so this is also the first output index of the second half.
constexpr uint32_t k_data_rows_per_half = 4;

// What each mode does with the control ports of the output atom, besides the signs.
struct MODE_INPUTS {
    // A LOW or HIGH entry gives the line the level that the mode needs, whatever the atom has. The
    // port named in such an entry is therefore also found in unused_ports.
    std::vector<MAC_CONTROL_INPUT> inputs;
    // Ports of the atom that must have no input. The list is empty for the dynamic mode, which may
    // use them all.
    std::vector<DB_INPUT_PORT_TYPE> unused_ports;
};

// ZERO_ACC and SMODE show how the modes differ. The accumulator has SMODE high, 36X36 has ZERO_ACC
// high, plain products and adders have both low, and the dynamic mode takes both from the atom.
const std::map<ASM_MAC_MODE_ENUM, MODE_INPUTS> k_mode_inputs = {
    {ASM_MAC_MODE_OUTPUT_ONLY,
     {{{LOW, ZERO_ACC, k_own, DB_ZERO_ACC},
       {LOW, SMODE, k_own, DB_SMODE0},
       {PIPELINE_ONLY, SATAC, k_own, DB_MULT_SATURATE0}},
      {DB_ROUND0, DB_ROUND1, DB_ADDNSUB0, DB_ADDNSUB1, DB_SATURATE, DB_SATURATE1, DB_MULT_SATURATE1, DB_SMODE0,
       DB_SMODE1, DB_ZERO_ACC, DB_ZERO_ACC1}}},
    {ASM_MAC_MODE_ACCUM,
     {{{HIGH, SMODE, k_own, DB_SMODE0},
       {REQUIRED, ZERO_ACC, k_own, DB_ZERO_ACC},
       {REQUIRED, ADD_NSUB, k_own, DB_ADDNSUB0},
       {PIPELINE_ONLY, SATAC, k_own, DB_MULT_SATURATE0},
       {OPTIONAL, SATRS, k_own, DB_SATURATE},
       {OPTIONAL, ROUNDRS, k_own, DB_ROUND0}},
      {DB_ROUND1, DB_ADDNSUB1, DB_SATURATE1, DB_MULT_SATURATE1, DB_SMODE0, DB_SMODE1, DB_ZERO_ACC1}}},
    {ASM_MAC_MODE_1ADDER,
     {{{LOW, ZERO_ACC, k_own, DB_ZERO_ACC},
       {LOW, SMODE, k_own, DB_SMODE0},
       {LOW, SATRS, k_own, DB_SATURATE},
       {REQUIRED, ADD_NSUB, k_own, DB_ADDNSUB0},
       {PIPELINE_ONLY, SATAC, k_own, DB_MULT_SATURATE0},
       {OPTIONAL, ROUNDRS, k_own, DB_ROUND0}},
      {DB_ROUND1, DB_ADDNSUB1, DB_SATURATE, DB_SATURATE1, DB_MULT_SATURATE1, DB_SMODE0, DB_SMODE1, DB_ZERO_ACC,
       DB_ZERO_ACC1}}},
    {ASM_MAC_MODE_2ADDER,
     {{{LOW, ZERO_ACC, 0, DB_ZERO_ACC},
       {LOW, ZERO_ACC, 1, DB_ZERO_ACC1},
       {LOW, SMODE, 0, DB_SMODE0},
       {LOW, SMODE, 1, DB_SMODE1},
       {LOW, SATRS, 0, DB_SATURATE},
       {LOW, SATRS, 1, DB_SATURATE1},
       {REQUIRED, ADD_NSUB, 0, DB_ADDNSUB0},
       {REQUIRED, ADD_NSUB, 1, DB_ADDNSUB1},
       {PIPELINE_ONLY, SATAC, 0, DB_MULT_SATURATE0},
       {OPTIONAL, SATAC, 1, DB_MULT_SATURATE1},
       {OPTIONAL, ROUNDRS, 0, DB_ROUND0},
       {OPTIONAL, ROUNDRS, 1, DB_ROUND1}},
      {DB_SATURATE, DB_SATURATE1, DB_SMODE0, DB_SMODE1, DB_ZERO_ACC, DB_ZERO_ACC1}}},
    {ASM_MAC_MODE_36X36,
     {{{HIGH, ZERO_ACC, 0, DB_ZERO_ACC},
       {HIGH, ZERO_ACC, 1, DB_ZERO_ACC1},
       {LOW, SMODE, 0, DB_SMODE0},
       {LOW, SMODE, 1, DB_SMODE1},
       {LOW, SATRS, 0, DB_SATURATE},
       {LOW, SATRS, 1, DB_SATURATE1},
       {LOW, ROUNDRS, 0, DB_ROUND0},
       {LOW, ROUNDRS, 1, DB_ROUND1}},
      {DB_ROUND0, DB_ROUND1, DB_ADDNSUB0, DB_ADDNSUB1, DB_SATURATE, DB_SATURATE1, DB_MULT_SATURATE0, DB_MULT_SATURATE1,
       DB_SMODE0, DB_SMODE1, DB_ZERO_ACC, DB_ZERO_ACC1}}},
    {ASM_MAC_MODE_DYNAMIC,
     {{{REQUIRED, ZERO_ACC, 0, DB_ZERO_ACC},
       {REQUIRED, SMODE, 0, DB_SMODE0},
       {REQUIRED, ZERO_ACC, 1, DB_ZERO_ACC1},
       {REQUIRED, SMODE, 1, DB_SMODE1},
       {REQUIRED, ADD_NSUB, 0, DB_ADDNSUB0},
       {REQUIRED, ADD_NSUB, 1, DB_ADDNSUB1},
       {PIPELINE_ONLY, SATAC, 0, DB_MULT_SATURATE0},
       {PIPELINE_ONLY, SATAC, 1, DB_MULT_SATURATE1},
       {OPTIONAL, SATRS, 0, DB_SATURATE},
       {OPTIONAL, SATRS, 1, DB_SATURATE1},
       {OPTIONAL, ROUNDRS, 0, DB_ROUND0},
       {OPTIONAL, ROUNDRS, 1, DB_ROUND1}},
      {}}},
};

// The data rows whose output registers hold a sum.
const struct {
    ASM_MAC_MODE_ENUM mode;
    uint32_t base_width;
    // With k_any the sum occupies the same rows whatever index its output atom has.
    uint32_t out_index;
    // These are data rows, not block rows. The 9-bit one-level sums at indices 0 and 1 have a row
    // each and share row 2, of which one takes the UPPER and the other the LOWER half.
    std::vector<MAC_RESULT_ROW> rows;
} k_sum_rows[] = {
    {ASM_MAC_MODE_ACCUM, k_any, 0, {{0}, {1}, {2}}},
    {ASM_MAC_MODE_ACCUM, k_any, 4, {{4}, {5}, {6}}},
    {ASM_MAC_MODE_1ADDER, 18, 0, {{0}, {1}, {2}}},
    {ASM_MAC_MODE_1ADDER, 18, 4, {{4}, {5}, {6}}},
    {ASM_MAC_MODE_1ADDER, 9, 0, {{0}, {2, UPPER}}},
    {ASM_MAC_MODE_1ADDER, 9, 1, {{1}, {2, LOWER}}},
    {ASM_MAC_MODE_1ADDER, 9, 4, {{4}, {6, UPPER}}},
    {ASM_MAC_MODE_1ADDER, 9, 5, {{5}, {6, LOWER}}},
    {ASM_MAC_MODE_2ADDER, 18, k_any, {{1}, {2}, {5}}},
    {ASM_MAC_MODE_2ADDER, 9, 0, {{2}, {4}}},
    {ASM_MAC_MODE_2ADDER, 9, 1, {{1}, {5}}},
    {ASM_MAC_MODE_36X36, k_any, k_any, {{0}, {1}, {2}, {3}}},
    {ASM_MAC_MODE_DYNAMIC, k_any, k_any, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}},
};

} // namespace

// Rows start with width 0 and an unknown mode, and keep them until cache_fundamentals reaches
// them.
ASM_SINGLE_MAC_MODEL_LWB::ASM_SINGLE_MAC_MODEL_LWB(const SECONDARY_INPUTS& secondary_inputs,
                                                   bool skip_scan_chain_clock_check)
    : ASM_MAC_SCAN_CHAIN_MODEL(
          secondary_inputs, skip_scan_chain_clock_check,
          {.mult_node_type = CDB_RE_LWB_MAC_MULT_ENUM, .mult_height = 1, .has_scan_selects = true, .is_cell = false}),
      m_base_widths(m_num_block_rows), m_modes(m_num_block_rows, ASM_MAC_MODE_UNKNOWN)
{
    add_registered_lines(SMODE, ASMDB_DIRT_CONST_NUM_MAC_SMODE_LINES);
    add_round_and_saturate_lines();
}

// Expects a block row; a caller that has an output index must halve it first.
ASM_MAC_MODE_ENUM ASM_SINGLE_MAC_MODEL_LWB::get_mode(uint32_t row) const
{
    INTERNAL_ASSERT(row < m_modes.size());
    return m_modes[row];
}

uint32_t ASM_SINGLE_MAC_MODEL_LWB::get_base_width(uint32_t row) const
{
    INTERNAL_ASSERT(row < m_base_widths.size());
    return m_base_widths[row];
}

// The flags are set while output atoms are processed, so the answer is final only after the last
// of them.
bool ASM_SINGLE_MAC_MODEL_LWB::get_reset_pipeline(uint32_t half) const
{
    INTERNAL_ASSERT(half < m_reset_pipelines.size());
    return m_reset_pipelines[half];
}

// The multipliers of an adder lie in other rows than its output atom, and need the width and mode there too.
void ASM_SINGLE_MAC_MODEL_LWB::cache_fundamentals(ATOM mult, ATOM mac_out)
{
    // Both atoms are measured from this one block location, so that their rows are on the same
    // scale.
    const DEV_LOCATION mac_loc = ASM_MAC_MODEL::convert_mac_out_loc_to_mac_loc(asmmac_get_location(mac_out));
    // If both atoms lie in one row, the second pass meets the values that the first has just set,
    // and they agree.
    for (const ATOM atom : {mac_out, mult}) {
        const uint32_t local_row =
            ASM_MAC_MODEL::get_row_from_top(asmmac_get_location(atom), mac_loc, m_num_block_rows);
        // Has to stand before the two lookups below, whose plain indexing does not check the
        // range.
        INTERNAL_ASSERT_TEXT(local_row < m_num_block_rows, "Illegal location");
        // For both rows the width comes from the multiplier and the mode from the output atom.
        set_base_width(m_base_widths[local_row], CUT_MAC_UTIL::get_base_width(mult),
                       "m_base_widths[local_row] == base_width");
        set_mode(m_modes[local_row], translate_mode(mac_out), "m_modes[local_row] == mode");
    }
}

void ASM_SINGLE_MAC_MODEL_LWB::process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place)
{
    // Has to come first, because get_mode and get_base_width below read the row that it fills in.
    cache_fundamentals(mult, asmmac_get_mac_out(mult));
    cache_register_controls(mult, place.block_y);
    cache_sign_inputs(mult);
    cache_round_and_saturate_inputs(mult, place.row);

    // In the dynamic mode a bypassed multiplier must be able to multiply as well.
    const bool is_bypassed = CUT_MAC_UTIL::is_bypass_multiplier(mult);
    cache_selected_operands(mult, place, is_bypassed && get_mode(place.row) != ASM_MAC_MODE_DYNAMIC);
    for (const DB_OUTPUT_PORT_TYPE port : {DB_SCAN_OUT_A, DB_SCAN_OUT_B})
        cache_output_scan_chain_data(mult, port, place);

    const uint32_t width = get_base_width(place.row);
    // Doubling gives the first of the two data rows of the multiplier: block row 3 covers data
    // rows 6 and 7.
    cache_mult_registers(mult, 2 * place.row, place.position, width, is_bypassed);
    if (width == k_mac_full_width)
        cache_product_as_round_register(mult, place.row);
}

void ASM_SINGLE_MAC_MODEL_LWB::process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index)
{
    cache_fundamentals(asmmac_get_first_mult(mac_out), mac_out);
    cache_register_controls(mac_out, block_y);
    // Two output indices belong to one block row: index 5 reads the mode of row 2 and lies in half
    // 1.
    const ASM_MAC_MODE_ENUM mode = get_mode(out_index / 2);
    // Guards the at() calls further down, which would throw for a mode that has no entry.
    INTERNAL_ASSERT_TEXT(k_mode_inputs.contains(mode), "Unsupported mode");
    cache_mac_out_input_signals(mac_out, mode, out_index >= k_data_rows_per_half);
    cache_mac_out_output_data(mac_out, mode, out_index);
}

void ASM_SINGLE_MAC_MODEL_LWB::cache_mac_out_input_signals(ATOM mac_out, ASM_MAC_MODE_ENUM mode, uint32_t half)
{
    // An accumulator resets the pipeline of its own half. In the dynamic mode the port decides
    // instead, DB_DATA_A for half 0 and DB_DATA_C for half 1, so one output atom can reset both.
    if (mode == ASM_MAC_MODE_ACCUM && !CUT_MAC_UTIL::is_using_loadable_accum(mac_out))
        reset_pipeline(half);
    if (mode == ASM_MAC_MODE_DYNAMIC && CUT_MAC_UTIL::is_input_port_forced_to_zero(mac_out, DB_DATA_A))
        reset_pipeline(0);
    if (mode == ASM_MAC_MODE_DYNAMIC && CUT_MAC_UTIL::is_input_port_forced_to_zero(mac_out, DB_DATA_C))
        reset_pipeline(1);

    // For plain products the signs come from the multiplier atoms alone, through
    // cache_sign_inputs.
    if (mode != ASM_MAC_MODE_OUTPUT_ONLY)
        cache_control_inputs(mac_out, {{REQUIRED, SIGN, 0, DB_SIGN_A}, {REQUIRED, SIGN, 1, DB_SIGN_B}});
    // The half matters only for the entries with k_own.
    cache_control_inputs(mac_out, k_mode_inputs.at(mode).inputs, half);
    assert_no_input(mac_out, k_mode_inputs.at(mode).unused_ports);
}

// The first multiplier of the half is absent, so its pipeline registers are held at zero in its place.
void ASM_SINGLE_MAC_MODEL_LWB::reset_pipeline(uint32_t half)
{
    // Nothing clears the flag again, so one output atom is enough to mark the half.
    m_reset_pipelines[half] = true;
    // Half 1 gives data rows 4 and 5, which are those of block row 2.
    for (const uint32_t side : {0, 1})
        row_stats(half * k_data_rows_per_half + side).overwrite_preg();
}

void ASM_SINGLE_MAC_MODEL_LWB::cache_mac_out_output_data(ATOM mac_out, ASM_MAC_MODE_ENUM mode, uint32_t out_index)
{
    const uint32_t base_width = get_base_width(out_index / 2);
    // Must be served before the search, since k_sum_rows has no entry for this mode and the search
    // would end in the placement error.
    if (mode == ASM_MAC_MODE_OUTPUT_ONLY)
        return cache_product_registers(mac_out, out_index, base_width);
    if (mode == ASM_MAC_MODE_ACCUM)
        check_accumulator_registers(mac_out);

    // k_sum_rows lists the widths 18 and 9, so a width other than the full one is looked up as
    // narrow.
    const uint32_t width = base_width == k_mac_full_width ? k_mac_full_width : k_mac_narrow_width;
    // Placement is checked by the search itself: an accumulator is found at index 0 or 4, and at
    // index 1 it falls through to the error.
    for (const auto& sum : k_sum_rows)
        if (sum.mode == mode && (sum.base_width == k_any || sum.base_width == width) &&
            (sum.out_index == k_any || sum.out_index == out_index))
            return cache_result_registers(mac_out, sum.rows);
    INTERNAL_ERROR("Illegal placement");
}

void ASM_SINGLE_MAC_MODEL_LWB::process_end_of_phase(const DEV_LOCATION& block_loc)
{
    // Every kind of line that k_mode_inputs uses has its pair here, so a kind that is newly used
    // there belongs in this list too.
    check_pia_connections(block_loc, {{SIGN, {3, 1}},
                                      {ADD_NSUB, {3, 1}},
                                      {ZERO_ACC, {2, 0}},
                                      {SMODE, {2, 0}},
                                      {SATAC, {3, 1}},
                                      {ROUNDRS, {3, 1}},
                                      {ROUNDAC, {2, 0}},
                                      {SATRS, {2, 0}}});
}
