/*
 * Records, atom by atom, what one multiplier block uses: operands, control lines, registers, scan
 * chains and the routing that carries its outputs. Multiplier and output atoms both go first
 * through cache_fundamentals, which settles the one width and mode that the later steps read.
 * Output atoms then split: plain products fill two successive rows, while sums are looked up in
 * k_sum_layouts, which tells where their bits leave and which rows register them.
 */
#include "comp/asmmac/families/asmmac_dkn.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;
using enum MAC_CONTROL_INPUT::USE;
using enum MAC_RESULT_ROW::HALVES;

constexpr uint32_t k_own = MAC_CONTROL_INPUT::OWN_LINE;
constexpr uint32_t k_any = k_mac_none;
constexpr uint32_t k_outputs_per_half = 4;
constexpr const char* k_illegal_placement = "Illegal placement";

// The first that is set counts.
constexpr std::pair<CDB_ATOM_BITS_ENUM, ASM_MAC_MODE_ENUM> k_mode_bits[] = {
    {CDB_ATOM_BITS_MAC_OUTPUT_ONLY, ASM_MAC_MODE_OUTPUT_ONLY}, {CDB_ATOM_BITS_MAC_ACCUMULATOR, ASM_MAC_MODE_ACCUM},
    {CDB_ATOM_BITS_MAC_ONE_LEVEL_ADDER, ASM_MAC_MODE_1ADDER},  {CDB_ATOM_BITS_MAC_TWO_LEVEL_ADDER, ASM_MAC_MODE_2ADDER},
    {CDB_ATOM_BITS_MAC_36_BIT_MULTIPLY, ASM_MAC_MODE_36X36},
};

// Where the bits of a sum leave the block. Position p is line p % 18 of row p / 18.
struct SUM_LAYOUT {
    // Bits of the sum at successive positions. The next run carries on with the next bit, after a
    // gap in the positions.
    struct RUN {
        uint32_t first_position, bits;
    };

    ASM_MAC_MODE_ENUM mode;
    uint32_t base_width;
    uint32_t out_index;
    std::vector<RUN> runs;
    std::vector<MAC_RESULT_ROW> rows;
    // Read in the accumulator mode only; the other layouts leave it at k_mac_none.
    uint32_t overflow_position = k_mac_none;
    // A half row that is registered only when the lowest bit, which lies there, is used.
    std::vector<MAC_RESULT_ROW> rows_of_lowest_bit = {};
};

const SUM_LAYOUT k_sum_layouts[] = {
    {ASM_MAC_MODE_ACCUM, k_any, 2, {{0, 18}, {27, 34}}, {{0}, {1}, {2}, {3, LOWER}}, 61},
    {ASM_MAC_MODE_ACCUM, k_any, 6, {{70, 18}, {89, 34}}, {{3, UPPER}, {4}, {5}, {6}}, 123},
    {ASM_MAC_MODE_1ADDER, 18, 0, {{0, 18}, {27, 19}}, {{0}, {1}, {2}}},
    {ASM_MAC_MODE_1ADDER, 18, 4, {{70, 18}, {89, 19}}, {{3}, {4}, {5}}},
    {ASM_MAC_MODE_1ADDER, 9, 0, {{0, 19}}, {{0}, {1, LOWER}}},
    {ASM_MAC_MODE_1ADDER, 9, 1, {{27, 19}}, {{1, UPPER}, {2}}},
    {ASM_MAC_MODE_1ADDER, 9, 4, {{70, 19}}, {{3}, {4, LOWER}}},
    {ASM_MAC_MODE_1ADDER, 9, 5, {{89, 19}}, {{5}}, k_mac_none, {{4, UPPER}}},
    {ASM_MAC_MODE_2ADDER, 18, k_any, {{18, 18}, {45, 20}}, {{1}, {2}, {3}}},
    {ASM_MAC_MODE_2ADDER, 9, 0, {{18, 20}}, {{1}, {2, LOWER}}},
    {ASM_MAC_MODE_2ADDER, 9, 1, {{45, 20}}, {{2, UPPER}, {3}}},
    {ASM_MAC_MODE_36X36, k_any, k_any, {{0, 36}, {45, 18}, {65, 18}}, {{0}, {1}, {2}, {3}, {4}}},
};

// The first layout whose mode, width and index all match is taken. The plain product mode has none
// and ends in the placement error, as does an accumulator at an index other than 2 or 6.
const SUM_LAYOUT& get_sum_layout(ASM_MAC_MODE_ENUM mode, uint32_t base_width, uint32_t out_index)
{
    // The table knows two widths, so a width other than the full one is looked up as the narrow
    // one.
    const uint32_t width = base_width == k_mac_full_width ? k_mac_full_width : k_mac_narrow_width;
    for (const SUM_LAYOUT& layout : k_sum_layouts)
        if (layout.mode == mode && (layout.base_width == k_any || layout.base_width == width) &&
            (layout.out_index == k_any || layout.out_index == out_index))
            return layout;
    INTERNAL_ERROR(k_illegal_placement);
}

ASM_MAC_MODE_ENUM read_mode_bits(const CDB_ATOM_NODE* mac_out)
{
    for (const auto& [bit, mode] : k_mode_bits)
        if (mac_out->test_bit(bit))
            return mode;
    // An atom with none of the bits set is an error and does not count as a plain product.
    INTERNAL_ERROR("Illegal mac mode");
}

std::vector<MAC_CONTROL_INPUT> list_adder_inputs(ASM_MAC_MODE_ENUM mode)
{
    switch (mode) {
    case ASM_MAC_MODE_ACCUM:
        return {{REQUIRED, ZERO_ACC, k_own, DB_ZERO_ACC}, {REQUIRED, ADD_NSUB, k_own, DB_ADDNSUB0}};
    case ASM_MAC_MODE_1ADDER: return {{REQUIRED, ADD_NSUB, k_own, DB_ADDNSUB0}};
    case ASM_MAC_MODE_2ADDER: return {{REQUIRED, ADD_NSUB, 0, DB_ADDNSUB0}, {REQUIRED, ADD_NSUB, 1, DB_ADDNSUB1}};
    case ASM_MAC_MODE_36X36: return {};
    default: INTERNAL_ERROR("Unsupported mode");
    }
}

} // namespace

// With a multiplier height of 2, place.row already counts data rows and is handed on without
// doubling.
ASM_SINGLE_MAC_MODEL_DKN::ASM_SINGLE_MAC_MODEL_DKN(const SECONDARY_INPUTS& secondary_inputs,
                                                   bool skip_scan_chain_clock_check)
    : ASM_MAC_SCAN_CHAIN_MODEL(
          secondary_inputs, skip_scan_chain_clock_check,
          {.mult_node_type = CDB_RE_DKN_MAC_MULT_ENUM, .mult_height = 2, .has_scan_selects = false, .is_cell = false})
{}

// The width is read from the multiplier and the mode from the output atom, so a caller has to find
// the partner of its own atom first.
void ASM_SINGLE_MAC_MODEL_DKN::cache_fundamentals(ATOM mult, ATOM mac_out)
{
    set_base_width(m_base_width, CUT_MAC_UTIL::get_base_width(mult), "Bus width conflict");
    set_mode(m_mode, read_mode_bits(mac_out), "Bus width conflict");
}

void ASM_SINGLE_MAC_MODEL_DKN::process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place)
{
    // Has to come first: the operands and registers below take m_base_width, and the last check
    // reads m_mode.
    cache_fundamentals(mult, asmmac_get_mac_out(mult));
    // The multiplier takes the next row as well, so in a block of eight rows the last one it can
    // start in is 6.
    INTERNAL_ASSERT_TEXT(place.row < m_num_block_rows - 1, "Illegal location");
    cache_register_controls(mult, place.block_y);
    cache_sign_inputs(mult);
    cache_operands(mult, place.row, place.position, m_base_width);
    for (const DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_B})
        cache_input_scan_chain_data(mult, port, place);
    for (const DB_OUTPUT_PORT_TYPE port : {DB_SCAN_OUT_A, DB_SCAN_OUT_B})
        cache_output_scan_chain_data(mult, port, place);
    cache_mult_registers(mult, place.row, place.position, m_base_width);

    // An accumulator has the second multiplier of its half of the block.
    INTERNAL_ASSERT_TEXT(m_mode != ASM_MAC_MODE_ACCUM || place.row == 2 || place.row == 6, k_illegal_placement);
}

void ASM_SINGLE_MAC_MODEL_DKN::process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index)
{
    cache_fundamentals(asmmac_get_first_mult(mac_out), mac_out);
    cache_register_controls(mac_out, block_y);
    // Returns before the sign and adder inputs, which are read from the output atom for sums only.
    // list_adder_inputs would reject this mode.
    if (m_mode == ASM_MAC_MODE_OUTPUT_ONLY) {
        cache_product_outputs(mac_out, block_y, out_index);
        return;
    }
    cache_mac_out_input_signals(mac_out, out_index);
    cache_sum_outputs(mac_out, block_y, out_index);
}

void ASM_SINGLE_MAC_MODEL_DKN::cache_mac_out_input_signals(ATOM mac_out, uint32_t out_index)
{
    cache_control_inputs(mac_out, {{REQUIRED, SIGN, 0, DB_SIGN_A}, {REQUIRED, SIGN, 1, DB_SIGN_B}});
    // The comparison gives the half as 0 or 1: output index 2 lies in half 0 and index 6 in half
    // 1.
    cache_control_inputs(mac_out, list_adder_inputs(m_mode), out_index >= k_outputs_per_half);
}

void ASM_SINGLE_MAC_MODEL_DKN::cache_product_outputs(ATOM mac_out, int block_y, uint32_t out_index)
{
    for (uint32_t bit = 0; bit < 2 * m_lines_per_row; ++bit)
        cache_output_bit(mac_out, DB_DATA_OUT, bit, block_y, out_index + bit / m_lines_per_row, bit % m_lines_per_row);
    cache_product_registers(mac_out, out_index, m_base_width);
}

void ASM_SINGLE_MAC_MODEL_DKN::cache_sum_outputs(ATOM mac_out, int block_y, uint32_t out_index)
{
    const auto cache_position = [&](DB_OUTPUT_PORT_TYPE port, uint32_t bit, uint32_t position) {
        cache_output_bit(mac_out, port, bit, block_y, position / k_mac_full_width, position % k_mac_full_width);
    };
    const SUM_LAYOUT& layout = get_sum_layout(m_mode, m_base_width, out_index);
    uint32_t bit = 0;
    for (const auto& [first_position, bits] : layout.runs)
        for (uint32_t position = first_position; position < first_position + bits; ++position)
            cache_position(DB_DATA_OUT, bit++, position);
    if (m_mode == ASM_MAC_MODE_ACCUM) {
        check_accumulator_registers(mac_out);
        cache_position(DB_ACC_OVERFLOW, 0, layout.overflow_position);
    }

    cache_result_registers(mac_out, layout.rows);
    if (cdb_is_connected(mac_out->get_output_term_by_type(DB_DATA_OUT)))
        cache_result_registers(mac_out, layout.rows_of_lowest_bit);
}

void ASM_SINGLE_MAC_MODEL_DKN::cache_output_bit(ATOM mac_out, DB_OUTPUT_PORT_TYPE port, uint32_t bit, int block_y,
                                                uint32_t row, uint32_t line)
{
    // A bit may have several routed fanouts, and they are all recorded with the same row, line and
    // inversion. With none, nothing is recorded.
    for (const CDB_RE_OBJECT* fanout : asmmac_get_routed_fanouts(mac_out, port, bit))
        cache_mac_driver_data(fanout->get_my_node(), block_y, row, line,
                              CUT_MAC_UTIL::is_output_prog_invert(mac_out, port, bit));
}

void ASM_SINGLE_MAC_MODEL_DKN::process_end_of_phase(const DEV_LOCATION& block_loc)
{
    check_pia_connections(block_loc, {{SIGN, {7, 2}}, {ZERO_ACC, {6, 1}}, {ADD_NSUB, {5, 0}}});
    // The accumulator layouts match any width, so get_sum_layout does not enforce the 18 bits that
    // are required here.
    if (m_mode == ASM_MAC_MODE_ACCUM)
        INTERNAL_ASSERT(m_base_width == 18);
}
