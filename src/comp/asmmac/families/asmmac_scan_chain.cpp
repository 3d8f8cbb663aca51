/*
 * Reads the scan chains of a DSP block's multipliers from the netlist into the block's row, select
 * and output records, asserting that the routing is legal. On the input side,
 * cache_input_scan_chain_data traces an operand back to the multiplier that feeds it and marks the
 * rows the data travels through. On the output side, cache_output_scan_chain_data follows scan
 * outputs to the next multiplier or to the output buffers. Both work on the same data lines,
 * output lines and scan selects, so an operand's lines have to be cached before its data port is
 * traced.
 */
#include "comp/asmmac/families/asmmac_scan_chain.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;

constexpr const char* k_illegal_chain = "Illegal scan chain";
constexpr const char* k_illegal_mult_chain = "Illegal multiplier scan chain";
constexpr const char* k_illegal_fanout = "Illegal multiplier fan-out";
constexpr const char* k_illegal_routing = "Illegal routing";

// Side 0 is operand A and side 1 operand B.
constexpr struct {
    DB_INPUT_PORT_TYPE data, scan_in, select;
    DB_OUTPUT_PORT_TYPE scan_out;
} k_sides[] = {
    {DB_DATA_A, DB_SCAN_IN_A, DB_SCAN_SELECT_A, DB_SCAN_OUT_A},
    {DB_DATA_B, DB_SCAN_IN_B, DB_SCAN_SELECT_B, DB_SCAN_OUT_B},
};

// Data rows of operand A; B has the next.
constexpr uint32_t k_row_a = 0, k_row_e = 4, k_row_g = 6;
constexpr uint32_t k_last_mult = 3;
constexpr int k_max_chain_distance = 3;

// By side and half. Row G's outputs show the lower halves, row H's the upper ones.
constexpr struct {
    // Operand A's upper half, for instance, is entry [0][1] and appears on the first half of row
    // H's lines; operand B's lower half is [1][0] and takes the second half of row G's.
    MAC_SCAN_CONNECTION connection;
    const char* taken_text;
} k_connections[2][2] = {
    {{MAC_GROW_LOWER_IREG_TO_GROW_LOWER_OUT, "!m_connect_grow_lower_ireg_to_grow_lower_out"},
     {MAC_GROW_UPPER_IREG_TO_HROW_LOWER_OUT, "!m_connect_grow_upper_ireg_to_hrow_lower_out"}},
    {{MAC_HROW_LOWER_IREG_TO_GROW_UPPER_OUT, "!m_connect_hrow_lower_ireg_to_grow_upper_out"},
     {MAC_HROW_UPPER_IREG_TO_HROW_UPPER_OUT, "!m_connect_hrow_upper_ireg_to_hrow_upper_out"}},
};

// Both inputs of an operand lead to the same side; a select or any other port is a fatal error.
uint32_t get_side(DB_INPUT_PORT_TYPE port)
{
    for (const uint32_t side : {0, 1})
        if (port == k_sides[side].data || port == k_sides[side].scan_in)
            return side;
    INTERNAL_ERROR("Unexpected Port Type");
}

// The multiplier of a block whose scan outputs can reach the block's outputs.
uint32_t get_last_mult_of_chain(ASM_MAC_MODE_ENUM mode)
{
    // A multiplier above the last one leaves rows to cross: from 1 the data crosses rows E to H,
    // from 2 rows G and H, while 3 already sits in G and H.
    switch (mode) {
    case ASM_MAC_MODE_OUTPUT_ONLY: return 2;
    case ASM_MAC_MODE_ACCUM: return 1;
    case ASM_MAC_MODE_1ADDER:
    case ASM_MAC_MODE_2ADDER: return k_last_mult;
    default: INTERNAL_ERROR(k_illegal_chain);
    }
}

// Marks a line as taken, and fails if it already was, so a second user of the same line is caught
// here.
void claim(bool& is_used)
{
    INTERNAL_ASSERT_TEXT(!is_used, k_illegal_routing);
    is_used = true;
}

} // namespace

ASM_MAC_SCAN_CHAIN_MODEL::ASM_MAC_SCAN_CHAIN_MODEL(const SECONDARY_INPUTS& secondary_inputs,
                                                   bool skip_scan_chain_clock_check, const RULES& rules)
    : ASM_SINGLE_MAC_MODEL(secondary_inputs, skip_scan_chain_clock_check), m_rules(rules)
{
    // One select for each data row and half, which scan_select later looks up by data row.
    if (m_rules.has_scan_selects)
        for (const MAC_INPUT_PORT_TYPE kind : {SCAN_LOWER, SCAN_UPPER})
            add_lines(kind, 2 * m_num_block_rows);
}

void ASM_MAC_SCAN_CHAIN_MODEL::add_round_and_saturate_lines()
{
    add_registered_lines(ROUNDAC, ASMDB_DIRT_CONST_NUM_MAC_ROUND_LINES);
    add_registered_lines(ROUNDRS, ASMDB_DIRT_CONST_NUM_MAC_ROUNDRS_LINES);
    add_registered_lines(SATAC, ASMDB_DIRT_CONST_NUM_MAC_SATURATE_LINES);
    add_registered_lines(SATRS, ASMDB_DIRT_CONST_NUM_MAC_SATRS_LINES);
}

uint32_t ASM_MAC_SCAN_CHAIN_MODEL::get_data_row(const MAC_MULT_PLACE& place, uint32_t side) const
{
    // With a height of 1, row 3 and side 1 give 2 * 3 / 1 + 1 = 7; with a height of 2 the same
    // multiplier sits at row 6 and gives 2 * 6 / 2 + 1 = 7 again. Even data rows are thus operand
    // A and odd ones B, which is why other methods can take data_row % 2 as the side.
    return 2 * place.row / m_rules.mult_height + side;
}

std::vector<ASM_MAC_SCAN_CHAIN_MODEL::HALF> ASM_MAC_SCAN_CHAIN_MODEL::list_halves(const MAC_MULT_PLACE& place) const
{
    if (get_base_width(place.row) == k_mac_full_width)
        return {LOWER, UPPER};
    return {place.position == 0 ? LOWER : UPPER};
}

MAC_SOURCE_SIGNAL_DATA& ASM_MAC_SCAN_CHAIN_MODEL::scan_select(HALF half, uint32_t data_row)
{
    return control_line(half == LOWER ? SCAN_LOWER : SCAN_UPPER, data_row);
}

void ASM_MAC_SCAN_CHAIN_MODEL::set_scan_in_feed(uint32_t data_row, HALF half, bool value, bool overwrite)
{
    if (half == LOWER)
        row_stats(data_row).set_scan_in_feeds_lower(value, overwrite);
    else
        row_stats(data_row).set_scan_in_feeds_upper(value, overwrite);
}

// A select that the design drives stays as it is.
void ASM_MAC_SCAN_CHAIN_MODEL::force_scan_select(ATOM mult, uint32_t data_row, HALF half, bool level)
{
    if (!m_rules.has_scan_selects || scan_select(half, data_row).source_oterm)
        return;
    // The line may still hold a level forced earlier, raised by cache_input_scan_chain_data and
    // now lowered by cache_selected_operands, so it is emptied first.
    scan_select(half, data_row) = {};
    set_input_via_invert(scan_select(half, data_row), mult, k_sides[data_row % 2].select, level);
}

void ASM_MAC_SCAN_CHAIN_MODEL::cache_selected_operands(ATOM mult, const MAC_MULT_PLACE& place, bool is_bypassed)
{
    const HALF half = place.position == 0 || m_rules.is_cell ? LOWER : UPPER;
    if (is_bypassed && half == LOWER) {
        cache_bypassed_operands(mult, place);
    } else {
        // Selects are probed before any level is forced, because force_scan_select recognises a
        // line that the design drives by its source_oterm.
        for (const uint32_t side : {0, 1})
            probe_db_input(scan_select(half, get_data_row(place, side)), mult, k_sides[side].select);
        cache_operands(mult, get_data_row(place, 0), place.position, get_base_width(place.row));
    }

    // Data ports go first and scan ports last: with scan selects, each call asks to overwrite the
    // feed flag of the operand's own row, so the scan port has the final say. The data lines must
    // be cached by now, since find_upstream_mult reads those instead of the data ports.
    if (!is_bypassed)
        for (const DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_B, DB_SCAN_IN_A, DB_SCAN_IN_B})
            cache_input_scan_chain_data(mult, port, place);

    // Tracing raises a row's select even where it found no upstream multiplier. This pass
    // therefore comes last, and pulls the select of this half low again where no scan feed is
    // recorded.
    for (const uint32_t side : {0, 1}) {
        const ROW_STATS& stats = row_stats(get_data_row(place, side));
        if (!(half == LOWER ? stats.get_scan_in_feeds_lower() : stats.get_scan_in_feeds_upper()))
            force_scan_select(mult, get_data_row(place, side), half, false);
    }
}

// The 36 bits that load the accumulator lie rotated by two lines across both rows.
void ASM_MAC_SCAN_CHAIN_MODEL::cache_bypassed_operands(ATOM mult, const MAC_MULT_PLACE& place)
{
    constexpr uint32_t k_rotation = 2;
    INTERNAL_ASSERT_TEXT(get_base_width(place.row) == k_mac_full_width, "base_width == 18");
    for (const uint32_t side : {0, 1}) {
        const uint32_t data_row = get_data_row(place, side);
        probe_db_input_bypass_scan_sel(scan_select(LOWER, data_row), mult, k_sides[side].select);
        for (uint32_t line = 0; line < k_mac_full_width; ++line) {
            const uint32_t bit = line + k_rotation;
            probe_db_input(data_line(data_row, line), mult, k_sides[bit < k_mac_full_width ? side : 1 - side].data,
                           bit % k_mac_full_width);
        }
    }
}

void ASM_MAC_SCAN_CHAIN_MODEL::cache_round_and_saturate_inputs(ATOM mult, uint32_t row)
{
    for (const auto& [kind, port] : {std::pair(SATAC, DB_SATURATE), std::pair(ROUNDAC, DB_ROUND)}) {
        if (probe_db_input(control_line(kind, row / 2), mult, port))
            cache_mac_signal_ireg_stats(signal_reg_stats(kind, row / 2), mult, port);
        else
            set_input_via_invert(control_line(kind, row / 2), mult, port, false);
    }
}

// The pipeline registers of the two round lines go with the products of the last two multipliers.
void ASM_MAC_SCAN_CHAIN_MODEL::cache_product_as_round_register(ATOM mult, uint32_t row)
{
    if (row == 2 || row == 3)
        cache_signal_register(signal_reg_stats(ROUNDAC, row - 2).preg,
                              CUT_MAC_UTIL::get_output_port_register(mult, DB_DATA_OUT));
}

void ASM_MAC_SCAN_CHAIN_MODEL::cache_input_scan_chain_data(ATOM mult, DB_INPUT_PORT_TYPE port,
                                                           const MAC_MULT_PLACE& place)
{
    const uint32_t side = get_side(port);
    const ATOM upstream = find_upstream_mult(mult, port, place);
    // For a cell this stays false without a placement check, so its clocks are not compared below
    // and an accumulator's chain counts as coming from outside the block.
    const bool is_in_this_block = upstream && !m_rules.is_cell && check_upstream_place(upstream, place);
    if (upstream)
        INTERNAL_ASSERT_TEXT(CUT_MAC_UTIL::get_input_port_original_width(mult, port) ==
                                 CUT_MAC_UTIL::get_input_port_original_width(upstream, port),
                             k_illegal_chain);
    if (is_in_this_block && !m_skip_scan_chain_clock_check)
        check_same_clock(mult, upstream, port);

    for (const HALF half : list_halves(place)) {
        set_scan_in_feed(get_data_row(place, side), half, upstream != nullptr, m_rules.has_scan_selects);
        force_scan_select(mult, get_data_row(place, side), half, true);
    }

    // On its way to an accumulator's multiplier the chain passes the rows of the one above, which loads it.
    if (upstream && get_mode(place.row) == ASM_MAC_MODE_ACCUM)
        for (const HALF half : {LOWER, UPPER}) {
            // Within the block, an accumulator chain that ends at multiplier 3 comes from 1 and
            // crosses 2, whose data rows start at 2 * 2 = 4, row E. From the block above it enters
            // at multiplier 1 and crosses multiplier 0, at row A.
            const uint32_t passed_row = (is_in_this_block ? k_row_e : k_row_a) + side;
            set_scan_in_feed(passed_row, half, true, false);
            force_scan_select(mult, passed_row, half, true);
        }
}

// An operand comes whole from one multiplier's scan output, in the order of its bits, or not at all.
const CDB_ATOM_NODE* ASM_MAC_SCAN_CHAIN_MODEL::find_upstream_mult(ATOM mult, DB_INPUT_PORT_TYPE port,
                                                                  const MAC_MULT_PLACE& place) const
{
    const auto is_mult_node = [&](CDB_RE_TYPE type) {
        return type == CDB_RE_DKN_MAC_MULT_ENUM || type == CDB_RE_LWB_MAC_MULT_ENUM || type == m_rules.mult_node_type;
    };
    const uint32_t side = get_side(port);
    const uint32_t width = get_base_width(place.row);
    ATOM upstream = nullptr;
    for (uint32_t bit = 0; bit < width; ++bit) {
        SIGNAL signal_data;
        if (port == k_sides[side].data)
            signal_data = look_up_row_data_stats(get_data_row(place, side), place.position * width + bit);
        else
            probe_db_input(signal_data, mult, port, bit);
        // Unused bits are tolerated only with scan selects; if no bit of the port is used, the
        // result is null.
        if (!signal_data.is_used && m_rules.has_scan_selects)
            continue;
        INTERNAL_ASSERT(signal_data.is_used);

        ATOM driver = nullptr;
        if (signal_data.get_source() && is_mult_node(signal_data.get_source()->get_re_type())) {
            const CDB_ATOM_OTERM* output = signal_data.source_oterm->get_equivalent_atom_oterm();
            // A multiplier as the source is not enough: the signal must leave by the scan output
            // of the same operand and at the same bit, so crossed operands or shifted bits fail.
            INTERNAL_ASSERT_TEXT(output && output->is_used_as(k_sides[side].scan_out) &&
                                     output->get_literal_index() == bit,
                                 k_illegal_mult_chain);
            driver = output->get_my_node();
        }
        // Bit 0 decides and the others must agree. If bit 0 was skipped as unused, upstream stays
        // null, and a later bit driven by a multiplier fails.
        if (bit == 0)
            upstream = driver;
        INTERNAL_ASSERT_TEXT(driver == upstream, k_illegal_mult_chain);
    }
    return upstream;
}

// A chain runs down its column from one multiplier to the next; accumulators use every second one. Answers whether
// the upstream multiplier lies in this block rather than in the one above.
bool ASM_MAC_SCAN_CHAIN_MODEL::check_upstream_place(ATOM upstream, const MAC_MULT_PLACE& place) const
{
    const DEV_LOCATION location = asmmac_get_location(upstream);
    const MAC_MULT_PLACE from = calculate_mac_stats_for_mult(upstream, location, m_die_info, CUT_MAC_MODE_UNKNOWN);
    INTERNAL_ASSERT_TEXT(from.block_x == place.block_x && location[DEV_LOCATION_SUB_LOC] == int(place.position),
                         k_illegal_mult_chain);

    // With a height of 1, an ordinary chain goes from row 1 to row 2, an accumulator chain from
    // row 1 to row 3.
    const uint32_t skipped_rows = get_mode(place.row) == ASM_MAC_MODE_ACCUM ? m_rules.mult_height : 0;
    if (from.block_y == place.block_y) {
        INTERNAL_ASSERT_TEXT(place.row == from.row + m_rules.mult_height + skipped_rows, k_illegal_mult_chain);
        return true;
    }
    // The block above has the larger block_y. Its last multiplier must feed the first one here, or
    // the second for an accumulator. The division truncates, so with 4 rows a difference of 4 to 7
    // counts as one block.
    const bool is_block_above = (from.block_y - place.block_y) / int(m_num_block_rows) == 1;
    INTERNAL_ASSERT_TEXT(is_block_above && from.row == m_num_block_rows - m_rules.mult_height &&
                             place.row == skipped_rows,
                         k_illegal_mult_chain);
    INTERNAL_ASSERT_TEXT(get_base_width(place.row) == CUT_MAC_UTIL::get_base_width(upstream), "legal scan chain");
    return false;
}

void ASM_MAC_SCAN_CHAIN_MODEL::check_same_clock(ATOM mult, ATOM upstream, DB_INPUT_PORT_TYPE port) const
{
    const auto probe_clock_and_enable = [port](ATOM atom) {
        const uint32_t bit = CUT_MAC_UTIL::get_input_register(atom, port).clock;
        std::pair<SIGNAL, SIGNAL> signals;
        probe_db_input(signals.first, atom, DB_CLOCK, bit);
        probe_db_input(signals.second, atom, DB_CLOCK_ENABLE, bit);
        return signals;
    };
    const auto own = probe_clock_and_enable(mult);
    const auto other = probe_clock_and_enable(upstream);
    // If either clock is unused, nothing is compared, not even the enables; otherwise clock and
    // enable must both match.
    INTERNAL_ASSERT_TEXT(!own.first.is_used || !other.first.is_used || own == other, k_illegal_chain);
}

void ASM_MAC_SCAN_CHAIN_MODEL::cache_output_scan_chain_data(ATOM mult, DB_OUTPUT_PORT_TYPE port,
                                                            const MAC_MULT_PLACE& place)
{
    const uint32_t side = port == DB_SCAN_OUT_A ? 0 : 1;
    bool is_connected_to_outputs = false;
    for (uint32_t bit = 0; bit < get_base_width(place.row); ++bit)
        for (const CDB_RE_OBJECT* fanout : asmmac_get_routed_fanouts(mult, port, bit)) {
            const CDB_RE_NODE* element = fanout->get_my_node();
            if (element->get_re_type() == m_rules.mult_node_type) {
                check_downstream_mult(mult, fanout, side, place);
                continue;
            }
            INTERNAL_ASSERT_TEXT(element->get_re_type() == CDB_RE_DSP_OUTPUT_BUFFER_ENUM, "Unsupported fanout");
            // The first bit found at an output buffer reserves lines for the whole operand, once
            // per call. This must precede cache_scan_output_driver, which expects the connection
            // to be set and the output line claimed.
            if (!std::exchange(is_connected_to_outputs, true))
                connect_to_outputs(mult, side, place);
            // Only the DKN block can reorder its outputs.
            if (!m_rules.has_scan_selects)
                cache_scan_output_driver(element, side, bit, place);
        }
}

void ASM_MAC_SCAN_CHAIN_MODEL::check_downstream_mult(ATOM mult, const CDB_RE_OBJECT* fanout, uint32_t side,
                                                     const MAC_MULT_PLACE& place) const
{
    const CDB_ATOM_ITERM* input = fanout->get_equivalent_atom_iterm();
    INTERNAL_ASSERT_TEXT(input && (input->is_used_as(k_sides[side].data) ||
                                   (m_rules.has_scan_selects && input->is_used_as(k_sides[side].scan_in))),
                         k_illegal_chain);
    // The last multiplier feeds the block below, so the distance limit is not applied to it;
    // check_upstream_place covers that step from the receiving end.
    if (!m_rules.has_scan_selects || place.row == k_last_mult)
        return;
    const DEV_LOCATION downstream = asmmac_get_location(input->get_my_node());
    INTERNAL_ASSERT_TEXT(asmmac_get_location(mult)[DEV_LOCATION_Y] - downstream[DEV_LOCATION_Y] <= k_max_chain_distance,
                         "Illegal placement for using scanchain dedicated routing");
    INTERNAL_ASSERT_TEXT(downstream[DEV_LOCATION_SUB_LOC] == int(place.position),
                         "Illegal placement of 18x18 mode multiplier");
}

// The outputs are driven by the input registers of rows G and H. The data passes every row between the multiplier and
// them.
void ASM_MAC_SCAN_CHAIN_MODEL::connect_to_outputs(ATOM mult, uint32_t side, const MAC_MULT_PLACE& place)
{
    const ASM_MAC_MODE_ENUM mode = get_mode(place.row);
    const uint32_t last_mult = get_last_mult_of_chain(mode);
    INTERNAL_ASSERT_TEXT(place.row == last_mult * m_rules.mult_height, k_illegal_fanout);
    if (mode == ASM_MAC_MODE_ACCUM)
        for (const HALF half : {LOWER, UPPER})
            pass_scan_data_through(mult, k_row_e + side, half);

    for (const HALF half : list_halves(place)) {
        const auto& [connection, taken_text] = k_connections[side][half];
        INTERNAL_ASSERT_TEXT(!m_scan_connections[connection], taken_text);
        m_scan_connections.set(connection);
        // Multiplier 3 has its own operands in rows G and H, so there is no further row to pass
        // and claiming those lines again would fail.
        if (last_mult != k_last_mult)
            pass_scan_data_through(mult, k_row_g + side, half);
        for (uint32_t line = 0; line < k_mac_narrow_width; ++line)
            claim(row_output(k_row_g + half, side * k_mac_narrow_width + line).is_used);
    }
}

void ASM_MAC_SCAN_CHAIN_MODEL::pass_scan_data_through(ATOM mult, uint32_t data_row, HALF half)
{
    set_scan_in_feed(data_row, half, true, false);
    // Claiming the data lines keeps the crossed row for the chain alone: if an operand already
    // uses one of them, the routing is rejected.
    for (uint32_t line = 0; line < k_mac_narrow_width; ++line)
        claim(data_line(data_row, half * k_mac_narrow_width + line).is_used);
    if (m_rules.has_scan_selects)
        set_input_via_invert(scan_select(half, data_row), mult, k_sides[data_row % 2].select, true);
}

void ASM_MAC_SCAN_CHAIN_MODEL::cache_scan_output_driver(const CDB_RE_NODE* buffer, uint32_t side, uint32_t bit,
                                                        const MAC_MULT_PLACE& place)
{
    const uint32_t row = get_row_of_element(buffer, place.block_y);
    INTERNAL_ASSERT_TEXT(row == k_row_g || row == k_row_g + 1, k_illegal_fanout);
    const uint32_t position = asmmac_get_location(buffer)[DEV_LOCATION_INDEX];
    const HALF half = row == k_row_g ? LOWER : UPPER;
    // Row G takes the lower half of the bits. Row H takes the upper half of a full-width operand,
    // but any bit of a narrower one, whose bits start at 0 again.
    const bool is_bit_of_half = half == LOWER
                                    ? bit < k_mac_narrow_width
                                    : bit >= k_mac_narrow_width || get_base_width(place.row) != k_mac_full_width;
    // The connection follows from where the buffer sits, not from the operand's side, because
    // outputs can be reordered.
    const MAC_SCAN_CONNECTION connection = k_connections[position >= k_mac_narrow_width][half].connection;
    INTERNAL_ASSERT_TEXT(is_connected(connection) && is_bit_of_half, k_illegal_fanout);

    MAC_OUTPUT_DATA& output = row_output(row, position);
    // The line must have been claimed by connect_to_outputs, and no other scan bit may have been
    // assigned to it yet.
    INTERNAL_ASSERT_TEXT(output.is_used && output.logical_index == k_mac_none, k_illegal_routing);
    // With a narrow width of 9, bit 12 of operand B becomes 1 * 9 + 12 % 9 = 12. Bit 3 gives 12
    // too, but belongs to row G instead of row H.
    output.logical_index = side * k_mac_narrow_width + bit % k_mac_narrow_width;
    output.is_inverted = false;
}
