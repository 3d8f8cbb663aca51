// The block as a whole, and its multipliers.
#include "comp/asmmac/families/asmmac_arithmetic_model.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;
using enum MAC_REG_CONTROL_TYPE;

// Serves as the limit for two things here: the local row that cache_fundamentals accepts (0 to 3)
// and the number of rows that a scan chain may drop from one half to the next.
constexpr uint32_t k_num_rows = 4;
constexpr const char* k_invalid_cascade = "Invalid cascade signal";
constexpr const char* k_illegal_scanout_location = "Illegal scanout location";
constexpr const char* k_illegal_chain_placement = "Illegal placement for using scanchain dedicated routing";

constexpr struct SIGNAL_KIND {
    MAC_INPUT_PORT_TYPE kind;
    const char* name;
    uint32_t rows_per_line;
} k_signal_kinds[] = {
    {SIGN, "sign", 1},         {ROUNDAC, "round", 1}, {SATAC, "saturate", 1}, {ZERO_ACC, "zero_acc", 2},
    {LOOPZERO, "loopzero", 2}, {SHFTR, "shftr", 2},   {ROTATE, "rotate", 2},  {ZERO_CHAINOUT, "zero_chainout", 2},
};

// Accepts base widths 9, 12 and 18; with another width the search falls through to the internal
// error.
ASM_MAC_MODE_ENUM get_product_mode(uint32_t base_width)
{
    constexpr std::pair<uint32_t, ASM_MAC_MODE_ENUM> k_modes[] = {
        {9, ASM_MAC_MODE_CLX_9X9}, {12, ASM_MAC_MODE_CLX_12X12}, {18, ASM_MAC_MODE_CLX_18X18}};
    for (const auto& [width, mode] : k_modes)
        if (width == base_width)
            return mode;
    INTERNAL_ERROR("Unexpected MAC base width");
}

ASM_MAC_MODE_ENUM get_model_mode(CUT_MAC_MODE_ENUM atom_mode, uint32_t base_width)
{
    constexpr std::pair<CUT_MAC_MODE_ENUM, ASM_MAC_MODE_ENUM> k_modes[] = {
        {CUT_MAC_MODE_ACCUM, ASM_MAC_MODE_CLX_ACCUM},
        {CUT_MAC_MODE_ACCUM_CHAINOUT, ASM_MAC_MODE_CLX_ACCUM_CHAINOUT},
        {CUT_MAC_MODE_1ADDER, ASM_MAC_MODE_CLX_1ADDER},
        {CUT_MAC_MODE_LOOPBACK, ASM_MAC_MODE_CLX_LOOPBACK},
        {CUT_MAC_MODE_2ADDER, ASM_MAC_MODE_CLX_2ADDER},
        {CUT_MAC_MODE_2ADDER_CHAINOUT, ASM_MAC_MODE_CLX_2ADDER_CHAINOUT},
        {CUT_MAC_MODE_36X36, ASM_MAC_MODE_CLX_36X36},
        {CUT_MAC_MODE_SHIFT, ASM_MAC_MODE_CLX_SHIFT},
        {CUT_MAC_MODE_DOUBLE, ASM_MAC_MODE_CLX_DOUBLE},
    };
    // Output-only atoms do no adding that could name a mode, so the multiplier width decides: 12
    // gives ASM_MAC_MODE_CLX_12X12. The mode is absent from the table and must be handled before
    // the search, which would otherwise end in the error.
    if (atom_mode == CUT_MAC_MODE_OUTPUT_ONLY)
        return get_product_mode(base_width);
    for (const auto& [from, mode] : k_modes)
        if (from == atom_mode)
            return mode;
    INTERNAL_ERROR("Unexpected MAC Mode");
}

bool is_mult(const CDB_ATOM_NODE* atom)
{
    return atom && atom->is_mac_mult();
}

int count_scan_fanouts(const CDB_ATOM_NODE* mult)
{
    // A multiplier without the scan output term counts as having no fanout.
    const CDB_ATOM_OTERM* output = mult->get_output_term_by_type(DB_SCAN_OUT_A);
    return output ? output->get_number_of_fanout() : 0;
}

// Null when the scan output enters the general routing first.
const CDB_ATOM_NODE* get_first_scan_target(const CDB_ATOM_NODE* mult)
{
    const auto fanouts = asmmac_get_routed_fanouts(mult, DB_SCAN_OUT_A);
    // Callers must know that the scan output drives something, since the front of the list is read
    // next.
    INTERNAL_ASSERT_TEXT(!fanouts.empty(), "re_iterm != NULL");
    return fanouts.front()->get_my_node()->get_atom();
}

bool scans_out_to_general_routing(const CDB_ATOM_NODE* mult)
{
    const int fanouts = count_scan_fanouts(mult);
    // No fanout means no routing, and several fanouts count as general routing without a look at
    // their targets. With exactly one, the scan stays on the dedicated path if a multiplier is
    // found behind the output and is also the first routed target. The order of the two tests
    // matters, because get_first_scan_target asserts that there is a fanout.
    if (fanouts != 1)
        return fanouts != 0;
    return !CUT_MAC_UTIL::get_scan_out_mult(mult, DB_DATA_A) || !is_mult(get_first_scan_target(mult));
}

// From the last multiplier of a half, to the half below.
void check_scan_out_location(const CDB_ATOM_NODE* mult)
{
    const std::optional<DEV_LOCATION> target = asmmac_find_driven_mult(mult, DB_SCAN_OUT_A);
    if (!target)
        return;
    const DEV_LOCATION own = asmmac_get_location(mult);
    // Y falls towards the bottom of the device, so a target below gives a positive drop. From Y
    // 10, targets at Y 9 down to Y 6 in the same column pass; Y 10 itself and Y 5 do not.
    const int drop = own[DEV_LOCATION_Y] - (*target)[DEV_LOCATION_Y];
    INTERNAL_ASSERT_TEXT(own[DEV_LOCATION_X] == (*target)[DEV_LOCATION_X] && drop >= 1 && drop <= int(k_num_rows),
                         k_illegal_scanout_location);
    asmmac_check_chain_target(*target, 1);
}

// Inside a half of two rows, the chain visits both positions of a row; that of bare products only the first.
void check_next_in_chain(const CDB_ATOM_NODE* mult, uint32_t position, bool is_18x18)
{
    const CDB_ATOM_NODE* next = get_first_scan_target(mult);
    if (!is_mult(next))
        return;
    const DEV_LOCATION target = asmmac_get_location(next);
    // With two multipliers in a row, position 0 hands over to Z 1 at the same Y, and position 1 to
    // Z 0 one row lower. In 18x18 mode each step goes one row down and lands on Z 0. Y is compared
    // before Z, so a wrong row is reported first.
    const bool stays_in_row = !is_18x18 && position == 0;
    INTERNAL_ASSERT_TEXT(target[DEV_LOCATION_Y] == asmmac_get_location(mult)[DEV_LOCATION_Y] - (stays_in_row ? 0 : 1),
                         k_illegal_chain_placement);
    INTERNAL_ASSERT_TEXT(target[DEV_LOCATION_Z] == (stays_in_row ? 1 : 0),
                         is_18x18 ? "Illegal placement of 18x18 mode multiplier" : k_illegal_chain_placement);
}

// Records what leaves the half at the end of its chain: the clock and use of the scan output
// register, and whether a further multiplier takes the data. The caller must have settled
// stats.cascade first, as this is meant for chained halves.
void cache_chain_end(MAC_CASCADE_STATS& stats, const CDB_ATOM_NODE* mult)
{
    const CUT_MAC_REGISTER delay = CUT_MAC_UTIL::get_output_port_register(mult, DB_SCAN_OUT_A);
    stats.scanouta_clock.set_once(delay.clock, "Illegal scanouta_clock");
    stats.scanouta_reg.set_once(delay.is_used(), "Illegal scanouta reg");
    stats.cascade_out.set_once(CUT_MAC_UTIL::get_scan_out_mult(mult, DB_DATA_A) != nullptr, k_invalid_cascade);
}

} // namespace

std::optional<DEV_LOCATION> asmmac_find_driven_mult(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port)
{
    // Fanouts that are not multipliers are skipped, so the result is the first multiplier in list
    // order and not necessarily the first fanout.
    for (const CDB_RE_OBJECT* fanout : asmmac_get_routed_fanouts(atom, port))
        if (const CDB_ATOM_NODE* target = fanout->get_my_node()->get_atom(); is_mult(target))
            return asmmac_get_location(target);
    return std::nullopt;
}

void asmmac_check_chain_target(const DEV_LOCATION& location, int depth)
{
    const int x = location[DEV_LOCATION_X];
    const int y = location[DEV_LOCATION_Y] - depth;
    // For a target at Y 10 and depth 1, a block must be found at Y 9 or at Y 7 in the same column.
    INTERNAL_ASSERT_TEXT(asmmac_find_block(x, y) != k_mac_none || asmmac_find_block(x, y - 2) != k_mac_none,
                         k_illegal_scanout_location);
}

ASM_MAC_ARITHMETIC_MODEL::ASM_MAC_ARITHMETIC_MODEL(const SECONDARY_INPUTS& secondary_inputs,
                                                   bool skip_scan_chain_clock_check, const GEOMETRY& geometry)
    : ASM_SINGLE_MAC_MODEL(secondary_inputs, skip_scan_chain_clock_check), m_geometry(geometry),
      m_base_widths(m_num_block_rows / 2), m_modes(m_num_block_rows, ASM_MAC_MODE_UNKNOWN), m_stats(m_num_block_rows)
{
    // The number of lines differs by signal kind, while the rows that share a line are given
    // separately in k_signal_kinds. The two have to agree, since fold_signals looks lines up by
    // row divided by rows_per_line.
    add_registered_lines(ROUNDAC, ASMDB_DIRT_CONST_NUM_MAC_ROUND_LINES);
    add_registered_lines(SATAC, ASMDB_DIRT_CONST_NUM_MAC_SATURATE_LINES);
    add_registered_lines(LOOPZERO, ASMDB_DIRT_CONST_NUM_MAC_LOOPZERO_LINES);
    add_registered_lines(ZERO_CHAINOUT, ASMDB_DIRT_CONST_NUM_MAC_ZERO_CHAINOUT_LINES);
    add_registered_lines(SHFTR, ASMDB_DIRT_CONST_NUM_MAC_SHIFT_RIGHT_LINES);
    add_registered_lines(ROTATE, ASMDB_DIRT_CONST_NUM_MAC_ROTATE_LINES);
    // Input, pipeline and output stages have separate clock and clear selects, which fold_register
    // later fills in.
    for (const MAC_REG_CONTROL_TYPE kind : {IREG_CLK, PREG_CLK, OREG_CLK})
        add_reg_controls(kind, ASMDB_DIRT_CONST_NUM_MAC_CLK_LINES);
    for (const MAC_REG_CONTROL_TYPE kind : {IREG_CLR, PREG_CLR, OREG_CLR})
        add_reg_controls(kind, ASMDB_DIRT_CONST_NUM_MAC_CLR_LINES);
}

ASM_MAC_MODE_ENUM ASM_MAC_ARITHMETIC_MODEL::get_mode(uint32_t row) const
{
    // The row may still hold ASM_MAC_MODE_UNKNOWN if no mode has been cached for it yet.
    INTERNAL_ASSERT(row < m_modes.size());
    return m_modes[row];
}

uint32_t ASM_MAC_ARITHMETIC_MODEL::get_base_width(uint32_t half) const
{
    // The index is a pair of rows, not a row: rows 2 and 3 both use entry 1, so callers divide the
    // row by two.
    INTERNAL_ASSERT(half < m_base_widths.size());
    return m_base_widths[half];
}

bool ASM_MAC_ARITHMETIC_MODEL::is_36x36_or_shift(ASM_MAC_MODE_ENUM mode)
{
    return mode == ASM_MAC_MODE_CLX_36X36 || mode == ASM_MAC_MODE_CLX_SHIFT;
}

// Derives the mode from the output atom and the width from the multiplier, and stores both for the
// block. Later steps read them back through get_mode and get_base_width, so this has to run before
// them.
ASM_MAC_MODE_ENUM ASM_MAC_ARITHMETIC_MODEL::cache_fundamentals(ATOM mult, ATOM mac_out)
{
    const CUT_MAC_MODE_ENUM atom_mode = CUT_MAC_UTIL::get_mode(mac_out);
    // The row is counted from the top of the area that the output atom covers. In a cell that span
    // depends on the atom's mode; otherwise it is the whole block.
    const uint32_t local_row = ASM_MAC_MODEL::get_row_from_top(
        asmmac_get_location(mult), ASM_MAC_MODEL::convert_mac_out_loc_to_mac_loc(asmmac_get_location(mac_out)),
        m_geometry.is_cell ? asmmac_get_row_span(atom_mode) : m_num_block_rows);
    const uint32_t base_width = CUT_MAC_UTIL::get_base_width(mult);
    const ASM_MAC_MODE_ENUM mode = get_model_mode(atom_mode, base_width);
    // Both vectors are indexed without a bounds check below, so this must come first. The test of
    // the half also bounds m_modes, which has at least two entries for each base width.
    INTERNAL_ASSERT_TEXT(local_row < k_num_rows && local_row / 2 < m_base_widths.size(),
                         is_36x36_or_shift(mode) ? "Unexpected mac row" : "Illegal MAC Row");

    set_base_width(m_base_widths[local_row / 2], base_width, "m_base_widths[local_row / 2] == base_width");
    set_mode(m_modes[local_row], mode, "m_modes[local_row] == mode");
    return mode;
}

// Counted along the scan chain, from the top of the block.
uint32_t ASM_MAC_ARITHMETIC_MODEL::get_mult_index(const MAC_MULT_PLACE& place) const
{
    // With two multipliers per row, row 1 position 1 has index 3; with one per row, row 3 position
    // 0 has the same index.
    return m_geometry.mults_per_row * place.row + place.position;
}

ASM_MAC_ARITHMETIC_MODEL::OPERAND_ROWS ASM_MAC_ARITHMETIC_MODEL::get_operand_rows(const MAC_MULT_PLACE& place,
                                                                                  ASM_MAC_MODE_ENUM) const
{
    // Each multiplier takes two successive data rows, A on the even one and B on the next. Index 3
    // gives rows 6 and 7, with the clock and clear selected by the multiplier's own row. The mode
    // plays no part here, but an override may use it.
    const uint32_t row_a = 2 * get_mult_index(place);
    return {row_a, row_a + 1, {{row_a, place.row}}};
}

void ASM_MAC_ARITHMETIC_MODEL::process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place)
{
    INTERNAL_ASSERT_TEXT(place.position < m_geometry.mults_per_row,
                         m_geometry.is_cell ? "mult_z_loc == 0" : "Illegal location of MAC_MULT");
    const ASM_MAC_MODE_ENUM mode = cache_fundamentals(mult, asmmac_get_mac_out(mult));
    cache_register_controls(mult, place.block_y);
    if (m_geometry.is_cell)
        store_line_maps(mult, place.row);
    // Rounds down to the first row of the half: rows 2 and 3 both give 2.
    cache_sign_inputs(mult, place.row / 2 * 2);

    const OPERAND_ROWS rows = get_operand_rows(place, mode);
    cache_mult_operands(mult, place, rows);
    // Each entry stands for a pair of data rows, A and then B. A row's register is cached before
    // it is read back and folded, so that the select sees the current clock and clear. The sign
    // registers are folded into the same select and must therefore agree with the data registers.
    for (const auto& [row_a, select] : rows.registers) {
        fold_signals(&MAC_SIGNAL_REG_STATS::ireg, select, {SIGN});
        for (const auto& [row, port] : {std::pair(row_a, DB_DATA_A), std::pair(row_a + 1, DB_DATA_B)}) {
            cache_row_register(row, ROW_STATS::IREG_LOWER, CUT_MAC_UTIL::get_input_register(mult, port));
            fold_register(&MAC_SIGNAL_REG_STATS::ireg, select, row_stats(row).get_register(ROW_STATS::IREG_LOWER),
                          "data");
        }
    }
    // A multiplier without input registers of its own still has the select of one sign.
    if (rows.registers.empty())
        fold_signals(&MAC_SIGNAL_REG_STATS::ireg, rows.a / 2, {SIGN});

    // Needs the mode from cache_fundamentals, and follows the caching of the input registers
    // because check_cascade inspects the register records of the half.
    cache_cascade_stats(mult, place);
    if (is_36x36_or_shift(mode) || mode == ASM_MAC_MODE_CLX_DOUBLE)
        cache_switch_input_stats(mult, place, mode == ASM_MAC_MODE_CLX_DOUBLE);
    else if (mode == ASM_MAC_MODE_CLX_18X18)
        check_scanout_to_general_routing(mult, place);
}

// Operands lie at the top of their rows.
void ASM_MAC_ARITHMETIC_MODEL::cache_mult_operands(ATOM mult, const MAC_MULT_PLACE& place, const OPERAND_ROWS& rows)
{
    const uint32_t width = get_base_width(place.row / 2);
    for (uint32_t bit = 0; bit < width; ++bit) {
        const uint32_t line = m_lines_per_row - width + bit;
        probe_db_input(data_line(rows.a, line), mult, DB_DATA_A, bit);
        probe_db_input(data_line(rows.b, line), mult, DB_DATA_B, bit);

        // Operand A is the one that can come from a neighbouring multiplier. Outside a cell, a
        // direct source of any other type is rejected. The inversion test reads the line that was
        // probed just above, so it has to stay after the probe.
        const ATOM source = asmmac_get_direct_source(mult, DB_DATA_A, bit);
        INTERNAL_ASSERT_TEXT(m_geometry.is_cell || !source || source->is_mac_mult(), "Illegal connection");
        INTERNAL_ASSERT_TEXT(!is_mult(source) || !data_line(rows.a, line).is_inverted,
                             "Inversion not allowed in cascade path");
    }
}

void ASM_MAC_ARITHMETIC_MODEL::cache_cascade_stats(ATOM mult, const MAC_MULT_PLACE& place)
{
    // Index 6 belongs to half 1 and is link 2 of its chain.
    MAC_CASCADE_STATS& stats = m_stats.m_cascade_stats.at(get_mult_index(place) / MULTS_PER_HALF);
    const uint32_t link = get_mult_index(place) % MULTS_PER_HALF;
    const bool has_dedicated_input = is_mult(asmmac_get_direct_source(mult, DB_DATA_A));
    // The first link has no predecessor in its half. Its scan input therefore describes the
    // connection from outside, cascade_1st, and it can report an inner chain only by driving
    // another multiplier. When it drives none, cascade is left for the later links, which judge by
    // their own scan input.
    if (link == 0) {
        if (CUT_MAC_UTIL::get_scan_out_mult(mult, DB_DATA_A))
            stats.cascade.set_once(1, k_invalid_cascade);
        stats.cascade_1st.set_once(has_dedicated_input && get_scan_in_mult_extra(mult, DB_DATA_A), k_invalid_cascade);
    } else {
        stats.cascade.set_once(has_dedicated_input && CUT_MAC_UTIL::get_scan_in_mult(mult, DB_DATA_A),
                               k_invalid_cascade);
    }

    // A chain of bare products has two multipliers in a half: the first ones of its first two rows.
    const bool is_18x18 = get_mode(place.row) == ASM_MAC_MODE_CLX_18X18;
    // For bare products the last link is 2 with two multipliers per row (links 0 and 2), and 1
    // with one per row (links 0 and 1). In the other modes it is link 3.
    const bool is_last = link == (is_18x18 ? m_geometry.mults_per_row : MULTS_PER_HALF - 1);
    if (is_last && stats.cascade.is(1))
        cache_chain_end(stats, mult);
    if (link == MULTS_PER_HALF - 1)
        stats.cascade_tapout.set_once(scans_out_to_general_routing(mult), "Invalid rtapout setting");
    check_cascade(mult, place, stats, is_last);
}

void ASM_MAC_ARITHMETIC_MODEL::check_cascade(ATOM mult, const MAC_MULT_PLACE& place, const MAC_CASCADE_STATS& stats,
                                             bool is_last) const
{
    const ASM_MAC_MODE_ENUM mode = get_mode(place.row);
    const bool is_18x18 = mode == ASM_MAC_MODE_CLX_18X18;
    // A half has eight register records. For the second half first_record is 8, so records 10, 11,
    // 14 and 15 must be unused. With two multipliers per row, these are the operands of the second
    // multiplier in each row.
    if (stats.cascade.is(1) && is_18x18) {
        // The chain passes the multipliers that it leaves out.
        const uint32_t first_record = 2 * MULTS_PER_HALF * (place.row / 2);
        for (const uint32_t record : {2, 3, 6, 7})
            INTERNAL_ASSERT_TEXT(
                !look_up_row_reg_stats(first_record + record).get_register(ROW_STATS::IREG_LOWER).is_used,
                "Illegal input register usage");
    } else if (stats.cascade.is(1)) {
        // This is a range over the order of the enumerators, so a mode added between the two ends
        // would be accepted as well.
        INTERNAL_ASSERT_TEXT(mode >= ASM_MAC_MODE_CLX_ACCUM && mode <= ASM_MAC_MODE_CLX_2ADDER_CHAINOUT,
                             "This mode does not support cascading");
    }

    // The placement rules below concern multipliers that pass scan data on to another one, in a
    // half that is chained inside or fed from outside. The last link is checked against the next
    // half; the others must have a single fanout and, outside a cell, the fixed neighbour as
    // target.
    if (!(stats.cascade.is(1) || stats.cascade_1st.is(1)) || !CUT_MAC_UTIL::get_scan_out_mult(mult, DB_DATA_A))
        return;
    if (is_last)
        return check_scan_out_location(mult);
    INTERNAL_ASSERT_TEXT(count_scan_fanouts(mult) == 1, "Illegal fanout of SCANOUTA port from MAC_MULT");
    if (!m_geometry.is_cell)
        check_next_in_chain(mult, place.position, is_18x18);
}

// The two middle multipliers of a wide product each take the upper, signed part of one operand. Which one shows in the
// sign that is grounded.
void ASM_MAC_ARITHMETIC_MODEL::cache_switch_input_stats(ATOM mult, const MAC_MULT_PLACE& place, bool double_mode)
{
    MAC_STATISTIC& switch_inputs = m_stats.m_switch_input_stats.at(place.row);
    const uint32_t link = get_mult_index(place) % MULTS_PER_HALF;
    // In double mode links 2 and 3 record 0 without a look at their signs; link 1 is still judged
    // below.
    if (double_mode && link >= 2)
        return switch_inputs.set_once(0, "Invalid internally_grounded value");
    if (link != 1 && link != 2)
        return;

    const bool is_a_grounded = CUT_MAC_UTIL::is_input_port_internally_grounded(mult, DB_SIGN_A);
    const bool is_b_grounded = CUT_MAC_UTIL::is_input_port_internally_grounded(mult, DB_SIGN_B);
    INTERNAL_ASSERT_TEXT(is_a_grounded != is_b_grounded, "Illegal assignments for sign internally grounded");
    // The two links are read in opposite senses: link 1 records 1 when sign B is grounded, link 2
    // when sign A is. The assertion above ensures that exactly one of them is, so the value is
    // never ambiguous.
    switch_inputs.set_once(link == 1 ? is_b_grounded : is_a_grounded, "Invalid internally_grounded values");
}

// The scan data reaches the outputs through the second row of the half, whose operand B must not be inverted for it.
void ASM_MAC_ARITHMETIC_MODEL::check_scanout_to_general_routing(ATOM mult, const MAC_MULT_PLACE& place)
{
    constexpr uint32_t k_passed_row_offset = 5;
    if (!scans_out_to_general_routing(mult))
        return;
    // The multiplier must lie in the first row of its half: with two per row, that is row 0 or 2.
    INTERNAL_ASSERT_TEXT(place.row * m_geometry.mults_per_row % MULTS_PER_HALF == 0,
                         "Illegal location for having scanout to general routing");
    SIGNAL& passed = data_line(2 * get_mult_index(place) + k_passed_row_offset, 0);
    passed.is_used = true;
    passed.is_inverted = false;
}

void ASM_MAC_ARITHMETIC_MODEL::fold_register(MAC_SIGNAL_REG_STATS::STAGE stage, uint32_t select,
                                             const MAC_REGISTER_STATS& stats, const char* signal_name)
{
    // An unused register places no demand on the shared selects, so it can be combined with any
    // other.
    if (!stats.is_used)
        return;
    const auto fold = [&](MAC_REG_CONTROL_TYPE kind, uint32_t line, const char* control_name) {
        // The first register to arrive claims a free select, marked by k_mac_none. Later ones must
        // bring the same line: 2 after 2 passes, 3 after 2 is an error that names the signal.
        uint32_t& selected = reg_control(kind, select);
        if (selected != k_mac_none && selected != line)
            INTERNAL_ERROR_FMT("Invalid {} signal for {}", control_name, signal_name);
        selected = line;
    };
    // The stage is a pointer to a member, compared by identity; anything other than ireg or preg
    // is taken as the output stage.
    const auto [clock_kind, clear_kind] = stage == &MAC_SIGNAL_REG_STATS::ireg   ? std::pair(IREG_CLK, IREG_CLR)
                                          : stage == &MAC_SIGNAL_REG_STATS::preg ? std::pair(PREG_CLK, PREG_CLR)
                                                                                 : std::pair(OREG_CLK, OREG_CLR);
    fold(clock_kind, stats.clk, "clock");
    fold(clear_kind, stats.clr, "clear");
}

void ASM_MAC_ARITHMETIC_MODEL::fold_signals(MAC_SIGNAL_REG_STATS::STAGE stage, uint32_t row,
                                            const std::vector<MAC_INPUT_PORT_TYPE>& kinds)
{
    for (const MAC_INPUT_PORT_TYPE kind : kinds) {
        // The search result is used without a test for the end, so each kind passed in must have
        // an entry in k_signal_kinds.
        const SIGNAL_KIND& signal = *std::ranges::find(k_signal_kinds, kind, &SIGNAL_KIND::kind);
        fold_register(stage, row, look_up_signal_reg_stats(kind, row / signal.rows_per_line).*stage, signal.name);
    }
}
