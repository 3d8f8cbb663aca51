// Following the inputs and outputs of a block's atoms into the routing, and recording their registers.
#include "comp/asmmac/asmmac_single_model.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;
using SIGNAL = MAC_SOURCE_SIGNAL_DATA;

// Reads the ports of an atom, turns each into a driver with an inversion flag, and puts it on a
// line of the block, where a later atom may normally only repeat it. Registers are recorded
// alongside, with the atom's clock and clear numbers translated through the maps that
// cache_register_controls left, so that call has to come first. Outputs are entered from the
// routing elements that they reach. check_pia_connections belongs at the end, when the lines are
// filled, and compares where the signals come from with the rows in which the block expects them.
constexpr const char* k_illegal_signal_usage = "Illegal signal usage";
constexpr const char* k_illegal_location = "Illegal location";
constexpr const char* k_illegal_routing = "Illegal routing";
constexpr const char* k_missing_connection = "Missing connection";

// For a port that floats high, a high level gives is_inverted = false and a low level gives true.
SIGNAL make_constant(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, bool level)
{
    return {.is_inverted = level != atom->floats_high(port), .is_used = true};
}

// Goes one step back in the routing, from an input terminal to the output terminal that drives it.
// A missing end is an internal error, so constants must be sorted out before.
const CDB_RE_OBJECT* get_driver(const CDB_RE_OBJECT* re_iterm)
{
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_OBJECT* re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(re_oterm != NULL);
    return re_oterm;
}

// An unused signal for an input that is not connected.
SIGNAL read_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t bit)
{
    // A bit number above 65535 counts as not connected instead of being passed on.
    const CDB_ATOM_ITERM* input = bit <= UINT16_MAX ? atom->get_input_term_by_type(port, bit) : nullptr;
    if (!cdb_is_connected(input))
        return {};
    asm_validate_port_polarity(atom, input, port);
    // A constant returns here with a null source, before the search for a driver that only a
    // routed input needs.
    if (input->is_vcc_or_gnd())
        return make_constant(atom, port, input->is_vcc());
    return {get_driver(input->get_equivalent_re_iterm()), input->is_inverted(), true};
}

// Sharing a line needs the same driver and the same inversion. One net that enters inverted for
// one atom and plain for another is an error.
void put_on_line(SIGNAL& line, const SIGNAL& signal)
{
    INTERNAL_ASSERT_TEXT(!line.is_used || line == signal, k_illegal_signal_usage);
    line = signal;
}

void check_pia_connection(const SIGNAL& signal, const DEV_LOCATION& block_loc, int row_offset)
{
    // Constants and unused lines have no source, and so no place to check.
    const CDB_RE_NODE* source = signal.get_source();
    if (!source)
        return;
    switch (source->get_re_type()) {
    // These lines must lie in the block's own column, exactly row_offset rows above its y.
    case CDB_RE_DKN_LAB_LINE_ENUM: {
        const DEV_LOCATION location = asmmac_get_location(source);
        INTERNAL_ASSERT_TEXT(location[DEV_LOCATION_X] == block_loc[DEV_LOCATION_X] &&
                                 location[DEV_LOCATION_Y] == block_loc[DEV_LOCATION_Y] + row_offset,
                             k_illegal_routing);
        return;
    }
    // These sources are accepted by their type alone, wherever they lie.
    case CDB_RE_LAB_CLOCK_ENUM:
    case CDB_RE_BLK_CLK_BUF_ENUM:
    case CDB_RE_DKN_MAC_MULT_ENUM:
    case CDB_RE_LWB_MAC_MULT_ENUM:
    case CDB_RE_BORELL_MAC_MULT_ENUM:
    case CDB_RE_BORELL_MAC_OUT_ENUM: return;
    default: INTERNAL_ERROR("Illegal RE type");
    }
}

} // namespace

// An input that is not connected leaves the signal as it was.
bool ASM_SINGLE_MAC_MODEL::probe_db_input(SIGNAL& signal, ATOM atom, DB_INPUT_PORT_TYPE port, uint32_t bit)
{
    SIGNAL found = read_input(atom, port, bit);
    if (!found.is_used)
        return false;
    // Steps over the block's secondary input element to what drives it. The line look-up and
    // check_pia_connection both work on the location of that driver, and the latter would reject
    // the element's type.
    if (const CDB_RE_NODE* source = found.get_source(); source && source->get_re_type() == CDB_RE_DSP_SEC_INPUT_ENUM)
        found.source_oterm = get_driver(source->get_single_iterm());
    put_on_line(signal, found);
    return true;
}

bool ASM_SINGLE_MAC_MODEL::probe_db_input_bypass_scan_sel(SIGNAL& signal, ATOM atom, DB_INPUT_PORT_TYPE port)
{
    const SIGNAL found = read_input(atom, port, 0);
    if (!found.is_used)
        return false;
    // A routed select replaces a constant one.
    if (!signal.is_used || (!signal.source_oterm && found.source_oterm))
        signal = found;
    // Only the drivers are compared, not the inversion, so of two constants the first one stays.
    INTERNAL_ASSERT_TEXT(signal.source_oterm == found.source_oterm, k_illegal_signal_usage);
    return true;
}

// The atom's own input is not read; the port only tells which level counts as inverted. The line
// must be free or already hold this constant.
void ASM_SINGLE_MAC_MODEL::set_input_via_invert(SIGNAL& signal, ATOM atom, DB_INPUT_PORT_TYPE port, bool level)
{
    put_on_line(signal, make_constant(atom, port, level));
}

void ASM_SINGLE_MAC_MODEL::assert_no_input(ATOM atom, const std::vector<DB_INPUT_PORT_TYPE>& ports)
{
    // Inputs tied to a constant pass, because they need no line.
    for (const DB_INPUT_PORT_TYPE port : ports)
        if (const CDB_ATOM_ITERM* atom_iterm = atom->get_input_term_by_type(port); cdb_is_connected(atom_iterm))
            INTERNAL_ASSERT(atom_iterm->is_vcc_or_gnd());
}

// Sign A takes first_line and sign B the line after it. Both must be connected, if only to a
// constant.
void ASM_SINGLE_MAC_MODEL::cache_sign_inputs(ATOM mult, uint32_t first_line)
{
    uint32_t line = first_line;
    for (const DB_INPUT_PORT_TYPE port : {DB_SIGN_A, DB_SIGN_B}) {
        const bool is_connected = probe_db_input(control_line(SIGN, line), mult, port);
        INTERNAL_ASSERT_TEXT(is_connected, k_missing_connection);
        cache_mac_signal_ireg_stats(signal_reg_stats(SIGN, line++), mult, port);
    }
}

void ASM_SINGLE_MAC_MODEL::cache_control_inputs(ATOM mac_out, const std::vector<MAC_CONTROL_INPUT>& inputs,
                                                uint32_t own_line)
{
    using enum MAC_CONTROL_INPUT::USE;
    for (const auto& [use, kind, given_line, port] : inputs) {
        const uint32_t line = given_line == MAC_CONTROL_INPUT::OWN_LINE ? own_line : given_line;
        // The line is not probed here, since its signal is recorded with the multipliers.
        if (use == PIPELINE_ONLY) {
            cache_mac_signal_preg_stats(signal_reg_stats(kind, line), mac_out, port);
        } else if (use != LOW && use != HIGH && probe_db_input(control_line(kind, line), mac_out, port)) {
            cache_mac_signal_ireg_stats(signal_reg_stats(kind, line), mac_out, port);
            cache_mac_signal_preg_stats(signal_reg_stats(kind, line), mac_out, port);
        } else {
            // Reached by forced levels and by unconnected inputs. An unconnected OPTIONAL input
            // becomes low, because only HIGH asks for the high level.
            INTERNAL_ASSERT_TEXT(use != REQUIRED, k_missing_connection);
            set_input_via_invert(control_line(kind, line), mac_out, port, use == HIGH);
        }
    }
}

void ASM_SINGLE_MAC_MODEL::cache_operands(ATOM mult, uint32_t row_a, uint32_t position, uint32_t width)
{
    INTERNAL_ASSERT_TEXT(position == 0 || (position == 1 && width == k_mac_narrow_width), k_illegal_location);
    for (uint32_t bit = 0; bit < width; ++bit) {
        probe_db_input(data_line(row_a, position * width + bit), mult, DB_DATA_A, bit);
        probe_db_input(data_line(row_a + 1, position * width + bit), mult, DB_DATA_B, bit);
    }
}

void ASM_SINGLE_MAC_MODEL::cache_signal_register(MAC_REGISTER_STATS& stats, const CUT_MAC_REGISTER& logical) const
{
    // The larger of the two numbers is tested, which bounds both indexes into the maps. A register
    // that is not used has no numbers to test.
    INTERNAL_ASSERT_TEXT(
        !logical.is_used() ||
            std::max(logical.clock, logical.clear) < asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_CLK_LINES),
        "logical_index < s_asm_const_cache->get_constant(ASMDB_DIRT_CONST_NUM_MAC_CLK_LINES, BLOCK_MAC)");
    // The maps are those of the last atom given to cache_register_controls. Calling this for
    // another atom would record the wrong lines.
    stats.record(logical, s_clk_logical_to_physical_map, s_clr_logical_to_physical_map, "Illegal mac signal");
}

void ASM_SINGLE_MAC_MODEL::cache_mac_signal_ireg_stats(MAC_SIGNAL_REG_STATS& stats, ATOM atom,
                                                       DB_INPUT_PORT_TYPE port) const
{
    cache_signal_register(stats.ireg, CUT_MAC_UTIL::get_input_register(atom, port));
}

void ASM_SINGLE_MAC_MODEL::cache_mac_signal_preg_stats(MAC_SIGNAL_REG_STATS& stats, ATOM atom,
                                                       DB_INPUT_PORT_TYPE port) const
{
    cache_signal_register(stats.preg, CUT_MAC_UTIL::get_pipeline_register(atom, port));
}

void ASM_SINGLE_MAC_MODEL::cache_mac_signal_oreg_stats(MAC_SIGNAL_REG_STATS& stats, ATOM atom,
                                                       DB_INPUT_PORT_TYPE port) const
{
    cache_signal_register(stats.oreg, CUT_MAC_UTIL::get_output_register(atom, port));
}

void ASM_SINGLE_MAC_MODEL::cache_row_register(uint32_t row, ROW_STATS::MAC_ROW_REGISTER_TYPE type,
                                              const CUT_MAC_REGISTER& logical)
{
    // The row keeps physical numbers, which is why renumber_line has to visit the rows when a
    // constant moves.
    row_stats(row).set_row_register_data(type, logical, s_clk_logical_to_physical_map, s_clr_logical_to_physical_map);
}

void ASM_SINGLE_MAC_MODEL::cache_mult_registers(ATOM mult, uint32_t row_a, uint32_t position, uint32_t width,
                                                bool is_bypassed)
{
    INTERNAL_ASSERT_TEXT(width == k_mac_narrow_width || width == k_mac_full_width, k_illegal_location);
    const bool is_full = width == k_mac_full_width;
    const CUT_MAC_REGISTER product = CUT_MAC_UTIL::get_output_port_register(mult, DB_DATA_OUT);
    // Side 0 is operand A in row_a, and side 1 is operand B in the row after it.
    for (const uint32_t side : {0, 1}) {
        const uint32_t row = row_a + side;
        const CUT_MAC_REGISTER operand = CUT_MAC_UTIL::get_input_register(mult, side == 0 ? DB_DATA_A : DB_DATA_B);
        // A full operand fills both halves of its row, a narrow one only the half of its position.
        if (is_full || position == 0)
            cache_row_register(row, ROW_STATS::IREG_LOWER, operand);
        if (is_full || position == 1)
            cache_row_register(row, ROW_STATS::IREG_UPPER, operand);

        // A narrow product fits the pipeline register of one row.
        const bool is_kept = is_bypassed && row_stats(row).get_register(ROW_STATS::PREG).is_used;
        // A full product takes the pipeline registers of both rows. A narrow one takes row_a at
        // position 0 and the next row at position 1, so two narrow multipliers on the same rows do
        // not collide. With row_a 2 and position 1, the product goes to row 3.
        if (is_full ? !is_kept : side == position)
            cache_row_register(row, ROW_STATS::PREG, product);
    }
}

void ASM_SINGLE_MAC_MODEL::cache_result_registers(ATOM mac_out, const std::vector<MAC_RESULT_ROW>& rows)
{
    const CUT_MAC_REGISTER result = CUT_MAC_UTIL::get_output_port_register(mac_out, DB_DATA_OUT);
    for (const auto& [row, halves] : rows) {
        // Each test excludes only the opposite half, so BOTH passes the two of them.
        if (halves != MAC_RESULT_ROW::UPPER)
            cache_row_register(row, ROW_STATS::OREG_LOWER, result);
        if (halves != MAC_RESULT_ROW::LOWER)
            cache_row_register(row, ROW_STATS::OREG_UPPER, result);
    }
}

void ASM_SINGLE_MAC_MODEL::cache_product_registers(ATOM mac_out, uint32_t first_row, uint32_t width)
{
    // A smaller width would divide to zero rows and record nothing.
    INTERNAL_ASSERT_TEXT(width >= k_mac_narrow_width, k_illegal_location);
    // For a width of 36 and first_row 4, these are rows 4 to 7, each with both halves.
    for (uint32_t row = first_row; row < first_row + width / k_mac_narrow_width; ++row)
        cache_result_registers(mac_out, {{row}});
}

void ASM_SINGLE_MAC_MODEL::check_accumulator_registers(ATOM mac_out)
{
    const CUT_MAC_REGISTER sum = CUT_MAC_UTIL::get_output_port_register(mac_out, DB_DATA_OUT);
    // An accumulator adds to its own previous result, which a register has to hold.
    INTERNAL_ASSERT_TEXT(sum.is_used(), "Output must be registered in accumulator mode");
    // An unconnected overflow output needs no matching register.
    if (!asm_is_connected(mac_out->get_output_term_by_type(DB_ACC_OVERFLOW)))
        return;
    const CUT_MAC_REGISTER overflow = CUT_MAC_UTIL::get_output_port_register(mac_out, DB_ACC_OVERFLOW);
    INTERNAL_ASSERT_TEXT(overflow.clock == sum.clock && overflow.clear == sum.clear,
                         "Overflow output must match data output");
}

// Rows count down from the top while y counts up. In a block of four rows at y 10, an element at y
// 13 is in row 0 and one at y 10 in row 3.
uint32_t ASM_SINGLE_MAC_MODEL::get_row_of_element(const CDB_RE_NODE* element, int block_y) const
{
    return block_y + m_num_block_rows - 1 - asmmac_get_location(element)[DEV_LOCATION_Y];
}

void ASM_SINGLE_MAC_MODEL::cache_mac_driver_data(const CDB_RE_NODE* element, int block_y, uint32_t expected_row,
                                                 uint32_t driver_index, bool inverted)
{
    INTERNAL_ASSERT_TEXT(element->get_re_type() == CDB_RE_DSP_OUTPUT_BUFFER_ENUM, "Illegal fanout");
    uint32_t row = get_row_of_element(element, block_y);
    uint32_t position = asmmac_get_location(element)[DEV_LOCATION_INDEX];
    // Compared before the split below, so expected_row counts rows of the block, not half rows.
    INTERNAL_ASSERT_TEXT(row == expected_row, k_illegal_routing);
    if (s_base_family == DEV_FAMILY_LOWBECK) {
        // Here one row of elements stands for two rows of outputs. With 18 lines per row, position
        // 20 of row 1 becomes position 2 of row 3.
        row = 2 * row + position / m_lines_per_row;
        position %= m_lines_per_row;
    }

    // The lower outputs of a row can be driven by its lower half only.
    INTERNAL_ASSERT_TEXT(driver_index < (position < k_mac_narrow_width ? k_mac_narrow_width : k_mac_full_width),
                         k_illegal_routing);
    MAC_OUTPUT_DATA& output = row_output(row, position);
    // An output is entered once. Unlike on an input line, even a repeat of the same driver is an
    // error.
    INTERNAL_ASSERT_TEXT(!output.is_used, k_illegal_routing);
    output = {.logical_index = driver_index, .is_inverted = inverted, .is_used = true};
}

void ASM_SINGLE_MAC_MODEL::check_pia_connections(const DEV_LOCATION& block_loc, const ENTRY_ROWS& entry_rows) const
{
    if (!m_used)
        return;
    // The length of each list decides how many lines of its kind are checked, so a line left out
    // of it goes unchecked.
    for (const auto& [kind, offsets] : entry_rows)
        for (uint32_t line = 0; line < offsets.size(); ++line)
            check_pia_connection(look_up_port_stats(kind, line), block_loc, offsets[line]);

    // A block row may hold several data rows. With eight data rows in four block rows, data rows 0
    // and 1 must enter three rows above the block's y, and data rows 6 and 7 at the y itself.
    const uint32_t data_rows_per_row = m_row_data_lines.size() / m_num_block_rows;
    for (uint32_t row = 0; row < m_row_data_lines.size(); ++row)
        for (const SIGNAL& signal : m_row_data_lines[row])
            check_pia_connection(signal, block_loc, m_num_block_rows - 1 - row / data_rows_per_row);
}
