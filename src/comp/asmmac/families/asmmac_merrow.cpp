/*
 * Records what a cell made for one mode uses, guided by the entry of k_variants that is chosen
 * when the model is built. The entry sets the number of multipliers, the control inputs read from
 * the output atom, the ports that must be free and the rows that register the result. Multiplier
 * and output atoms both pass through cache_fundamentals first, because the later steps depend on
 * the width and mode it sets.
 */
#include "comp/asmmac/families/asmmac_merrow.h"

#include "platform/netlist/cdb_re_netlist.h"

// The class only declares this type, so code that includes the header can refer to it but not use
// its fields.
struct ASM_SINGLE_MAC_MODEL_MERROW::VARIANT {
    CUT_MAC_MODE_ENUM mode;
    // Tells keep_line_maps how many multipliers the cell has.
    uint32_t num_mults;
    std::vector<MAC_CONTROL_INPUT> inputs;
    // Ports that must have no input; an empty list checks nothing.
    std::vector<DB_INPUT_PORT_TYPE> unused_ports;
    // The data rows whose output registers hold the result, of 18-bit operands and of narrower ones.
    std::vector<MAC_RESULT_ROW> full_rows, narrow_rows;
};

namespace {

using enum MAC_INPUT_PORT_TYPE;
using enum MAC_CONTROL_INPUT::USE;
using enum MAC_RESULT_ROW::HALVES;
using VARIANT = ASM_SINGLE_MAC_MODEL_MERROW::VARIANT;

// These inputs name fixed lines and not OWN_LINE, as the output index plays no part in a cell and
// there is no half to choose.
constexpr MAC_CONTROL_INPUT k_sign_a = {REQUIRED, SIGN, 0, DB_SIGN_A};
constexpr MAC_CONTROL_INPUT k_sign_b = {REQUIRED, SIGN, 1, DB_SIGN_B};
constexpr MAC_CONTROL_INPUT k_add_nsub = {REQUIRED, ADD_NSUB, 0, DB_ADDNSUB0};
constexpr MAC_CONTROL_INPUT k_mult_saturate = {PIPELINE_ONLY, SATAC, 0, DB_MULT_SATURATE0};
constexpr MAC_CONTROL_INPUT k_round = {OPTIONAL, ROUNDRS, 0, DB_ROUND0};

// Products and adders register fewer rows for narrow operands, but the accumulator takes the same
// three for either width.
const VARIANT k_variants[] = {
    // ASM_SINGLE_MAC_MODEL_MERROW_OUTPUT_ONLY
    {CUT_MAC_MODE_OUTPUT_ONLY,
     1,
     {k_mult_saturate},
     {DB_ROUND0, DB_ROUND1, DB_ADDNSUB0, DB_ADDNSUB1, DB_SATURATE, DB_MULT_SATURATE1, DB_ZERO_ACC},
     {{0}, {1}},
     {{0}}},
    // ASM_SINGLE_MAC_MODEL_MERROW_ACCUM
    {CUT_MAC_MODE_ACCUM,
     2,
     {k_sign_a,
      k_sign_b,
      {REQUIRED, ZERO_ACC, 0, DB_ZERO_ACC},
      k_add_nsub,
      k_mult_saturate,
      {OPTIONAL, SATRS, 0, DB_SATURATE},
      k_round},
     {DB_ROUND1, DB_ADDNSUB1, DB_MULT_SATURATE1},
     {{0}, {1}, {2}},
     {{0}, {1}, {2}}},
    // ASM_SINGLE_MAC_MODEL_MERROW_1ADDER
    {CUT_MAC_MODE_1ADDER,
     2,
     {k_sign_a, k_sign_b, k_add_nsub, k_mult_saturate, k_round},
     {DB_ROUND1, DB_ADDNSUB1, DB_SATURATE, DB_MULT_SATURATE1, DB_ZERO_ACC},
     {{0}, {1}, {2, LOWER}},
     {{0}, {2, UPPER}}},
    // ASM_SINGLE_MAC_MODEL_MERROW_2ADDER
    {CUT_MAC_MODE_2ADDER,
     4,
     {k_sign_a,
      k_sign_b,
      k_add_nsub,
      {REQUIRED, ADD_NSUB, 1, DB_ADDNSUB1},
      k_mult_saturate,
      {PIPELINE_ONLY, SATAC, 1, DB_MULT_SATURATE1},
      k_round,
      {OPTIONAL, ROUNDRS, 1, DB_ROUND1}},
     {},
     {{1}, {2}, {5}},
     {{2}, {4}}},
    // ASM_SINGLE_MAC_MODEL_MERROW_36X36
    {CUT_MAC_MODE_36X36, 4, {}, {}, {{0}, {1}, {2}, {3}}, {{0}, {1}, {2}, {3}}},
};

// The cell's routing ports for register controls: three kinds, each with lines 0 to 3.
constexpr int k_first_control_port = 394;
// The last port is included: 3 kinds of 4 lines, starting at 394, end at 394 + 12 - 1 = 405.
constexpr int k_last_control_port = 405;
constexpr int k_control_lines = 4;

// The constructor calls this, so a mode without an entry stops the model from being built. The
// returned reference points into the static table and needs no owner.
const VARIANT& get_variant(CUT_MAC_MODE_ENUM mode)
{
    const auto variant = std::ranges::find(k_variants, mode, &VARIANT::mode);
    INTERNAL_ASSERT_TEXT(variant != std::end(k_variants), "Unexpect MAC Mode");
    return *variant;
}

} // namespace

// The variant is bound in the initializer list, since the body already needs its number of
// multipliers.
ASM_SINGLE_MAC_MODEL_MERROW::ASM_SINGLE_MAC_MODEL_MERROW(const SECONDARY_INPUTS& secondary_inputs,
                                                         bool skip_scan_chain_clock_check, CUT_MAC_MODE_ENUM mode)
    : ASM_MAC_SCAN_CHAIN_MODEL(
          secondary_inputs, skip_scan_chain_clock_check,
          {.mult_node_type = CDB_RE_MERROW_MAC_MULT_ENUM, .mult_height = 1, .has_scan_selects = true, .is_cell = true}),
      m_variant(get_variant(mode))
{
    add_round_and_saturate_lines();
    keep_line_maps(m_variant.num_mults);
}

uint32_t ASM_SINGLE_MAC_MODEL_MERROW::look_up_register_control_physical_index(const CDB_RE_NODE* source,
                                                                              DB_INPUT_PORT_TYPE, int) const
{
    const int offset = source->get_location_data().get_port_offset();
    INTERNAL_ASSERT(offset == 0);
    const int port = source->get_location_data().get_port_type();
    INTERNAL_ASSERT_TEXT(port >= k_first_control_port && port <= k_last_control_port, "Unexpected input");
    return (port - k_first_control_port) % k_control_lines;
}

void ASM_SINGLE_MAC_MODEL_MERROW::cache_fundamentals(ATOM mult, ATOM mac_out)
{
    // One width serves the whole cell, so its multipliers cannot differ in width.
    set_base_width(m_base_widths, CUT_MAC_UTIL::get_base_width(mult), "m_base_widths == base_width");
    const ASM_MAC_MODE_ENUM mode = translate_mode(mac_out);
    // k_variants has no entry for a dynamic mode, as a cell's mode is fixed.
    INTERNAL_ASSERT_TEXT(mode != ASM_MAC_MODE_DYNAMIC, "Unexpected MAC Mode");
    set_mode(m_modes, mode, "m_modes == mode");
}

void ASM_SINGLE_MAC_MODEL_MERROW::process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place)
{
    cache_fundamentals(mult, asmmac_get_mac_out(mult));
    cache_register_controls(mult, place.block_y);
    store_line_maps(mult, place.row);
    cache_sign_inputs(mult);

    const uint32_t row_a = 2 * place.row;
    const bool is_bypassed = CUT_MAC_UTIL::is_bypass_multiplier(mult);
    // Here the operands are cached without scan selection, the position is taken as 0, and the
    // round and saturate inputs are not read.
    if (m_modes == ASM_MAC_MODE_36X36) {
        cache_operands(mult, row_a, 0, m_base_widths);
        cache_mult_registers(mult, row_a, 0, k_mac_full_width, is_bypassed);
        cache_product_as_round_register(mult, place.row);
        return;
    }

    const bool is_accumulator = m_modes == ASM_MAC_MODE_ACCUM;
    const bool loads_accumulator = is_accumulator && is_bypassed;
    // A row has one multiplier, at position 0, even when it is narrow. Only a bypassed one that
    // loads the accumulator may have another position.
    INTERNAL_ASSERT_TEXT(place.position == 0 || loads_accumulator, "Illegal location");
    cache_selected_operands(mult, place, loads_accumulator);
    // An accumulator uses full-width registers even for narrow operands, which agrees with its
    // equal full_rows and narrow_rows.
    cache_mult_registers(mult, row_a, 0, is_accumulator ? k_mac_full_width : m_base_widths, is_bypassed);
    cache_round_and_saturate_inputs(mult, place.row);
}

void ASM_SINGLE_MAC_MODEL_MERROW::process_atom_mac_out(ATOM mac_out, int block_y, uint32_t)
{
    cache_fundamentals(asmmac_get_first_mult(mac_out), mac_out);
    cache_register_controls(mac_out, block_y);
    store_line_maps(mac_out);
    // The signs are part of this list for the accumulator and the adders, and are not read for the
    // other two variants.
    cache_control_inputs(mac_out, m_variant.inputs);
    assert_no_input(mac_out, m_variant.unused_ports);
    cache_result_registers(mac_out, m_base_widths == k_mac_full_width ? m_variant.full_rows : m_variant.narrow_rows);
}
