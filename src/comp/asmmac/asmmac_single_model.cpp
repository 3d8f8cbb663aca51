// The lists of a block, their look-ups, and where a multiplier lies.
#include "comp/asmmac/asmmac_single_model.h"

#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_lcell_util.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;

// Means that the width is not compared. It cannot clash with a real width, as set_base_width takes
// 0 for not yet set.
constexpr uint32_t k_any_width = 0;

// A block type asks for a mode and, unless the width is k_any_width, for a base width as well. The
// first entry with the type decides, so a second one for the same type would not be reached.
constexpr struct MODE_BLOCK {
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
    ASM_MAC_MODE_ENUM mode;
    uint32_t base_width;
} k_mode_blocks[] = {
    {BLOCK_MAC_OUTPUT_ONLY_18, ASM_MAC_MODE_OUTPUT_ONLY, 18},
    {BLOCK_MAC_ACCUM, ASM_MAC_MODE_ACCUM, k_any_width},
    {BLOCK_MAC_1ADDER_18, ASM_MAC_MODE_1ADDER, 18},
    {BLOCK_MAC_2ADDER_18, ASM_MAC_MODE_2ADDER, 18},
    {BLOCK_MAC_OUTPUT_ONLY_9, ASM_MAC_MODE_OUTPUT_ONLY, 9},
    {BLOCK_MAC_1ADDER_9, ASM_MAC_MODE_1ADDER, 9},
    {BLOCK_MAC_2ADDER_9, ASM_MAC_MODE_2ADDER, 9},
    {BLOCK_MAC_36X36, ASM_MAC_MODE_36X36, k_any_width},
    {BLOCK_MAC_CLX_9X9, ASM_MAC_MODE_CLX_9X9, 9},
    {BLOCK_MAC_CLX_12X12, ASM_MAC_MODE_CLX_12X12, 12},
    {BLOCK_MAC_CLX_18X18, ASM_MAC_MODE_CLX_18X18, 18},
    {BLOCK_MAC_CLX_36X36, ASM_MAC_MODE_CLX_36X36, k_any_width},
    {BLOCK_MAC_CLX_DOUBLE, ASM_MAC_MODE_CLX_DOUBLE, k_any_width},
};

constexpr const char* k_no_line_maps = "shouldnt be called here";

// The position within the row is not set here; ASM_MAC_MODEL fills it in, as it knows which
// coordinate tells the atoms apart. The row counts from the top, while the block coordinates name
// its lowest row.
MAC_MULT_PLACE place_in_block(uint32_t mac_index, const DEV_LOCATION& mult_loc, const DEV_LOCATION& block_loc,
                              uint32_t rows)
{
    return {.mac_index = mac_index,
            .row = ASM_MAC_MODEL::get_row_from_top(mult_loc, block_loc, rows),
            .block_x = block_loc[DEV_LOCATION_X],
            .block_y = block_loc[DEV_LOCATION_Y]};
}

const CDB_ATOM_OTERM* get_scan_source(const CDB_ATOM_NODE* mult, DB_INPUT_PORT_TYPE port, uint32_t bit,
                                      bool through_buffers)
{
    const CDB_ATOM_ITERM* input = mult->get_input_term_by_type(port, bit);
    if (input && through_buffers)
        input = CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(input);
    return input ? input->get_source() : nullptr;
}

} // namespace

const CDB_RE_NODE* MAC_SOURCE_SIGNAL_DATA::get_source() const
{
    return source_oterm ? source_oterm->get_my_node() : nullptr;
}

ASM_SINGLE_MAC_MODEL::ASM_SINGLE_MAC_MODEL(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check)
    : m_skip_scan_chain_clock_check(skip_scan_chain_clock_check),
      m_num_block_rows(asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_ROWS)), m_lines_per_row(asmmac_get_lines_per_row()),
      m_secondary_inputs(secondary_inputs)
{
    // A constant of 0 leaves its kind out altogether. The clock and clear lists must exist before
    // keep_line_maps runs, which takes its sizes from them.
    add_registered_lines(ADD_NSUB, ASMDB_DIRT_CONST_NUM_MAC_ADD_NSUB_LINES);
    add_lines(CE, asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_CE_LINES));
    add_lines(CLK, asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_CLK_LINES));
    add_lines(CLR, asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_CLR_LINES));
    add_registered_lines(SIGN, ASMDB_DIRT_CONST_NUM_MAC_SIGN_LINES);
    add_registered_lines(ZERO_ACC, ASMDB_DIRT_CONST_NUM_MAC_ZERO_ACC_LINES);

    // Data lines and register records have one entry per data row, but outputs have at most two
    // per block row. With 4 block rows, a family with 4 data rows per row gets 16 data rows and 8
    // output rows, and one with a single data row gets 4 of both.
    const uint32_t data_rows_per_row = asmmac_get_family("Unexpected family.").data_rows_per_row;
    m_row_data_lines.assign(m_num_block_rows * data_rows_per_row, std::vector<SIGNAL>(m_lines_per_row));
    m_row_data_reg_stats.resize(m_row_data_lines.size());
    m_row_outputs.assign(m_num_block_rows * std::min(data_rows_per_row, 2u),
                         std::vector<MAC_OUTPUT_DATA>(m_lines_per_row));
}

void ASM_SINGLE_MAC_MODEL::add_lines(MAC_INPUT_PORT_TYPE kind, uint32_t count)
{
    // No entry is made for a count of 0: control_lines then answers with an empty span, while the
    // checked look-ups fail on the missing kind.
    if (count != 0)
        m_mac_input_lists[kind].resize(count);
}

void ASM_SINGLE_MAC_MODEL::add_registered_lines(MAC_INPUT_PORT_TYPE kind, ASMDB_DIRT_TYPE count)
{
    // The input list and the register list of a kind get the same length, so one line index is
    // valid in both.
    if (const uint32_t lines = asmmac_get_constant(count)) {
        add_lines(kind, lines);
        m_mac_reg_stats_lists[kind].resize(lines);
    }
}

void ASM_SINGLE_MAC_MODEL::add_reg_controls(MAC_REG_CONTROL_TYPE kind, ASMDB_DIRT_TYPE count)
{
    if (const uint32_t lines = asmmac_get_constant(count))
        m_mac_reg_control_lists[kind].resize(lines, k_mac_none);
}

void ASM_SINGLE_MAC_MODEL::keep_line_maps(uint32_t num_mults)
{
    // One pair of maps per multiplier, and a last pair shared by the output atoms. With 8
    // multipliers there are 9 pairs, and index 8 is that of the outputs. A bit counts as
    // unconnected, -1, until its map is filled.
    m_atom_line_maps.assign(num_mults + 1,
                            {MAC_LINE_MAP(control_lines(CLK).size(), -1), MAC_LINE_MAP(control_lines(CLR).size(), -1)});
}

std::span<MAC_SOURCE_SIGNAL_DATA> ASM_SINGLE_MAC_MODEL::control_lines(MAC_INPUT_PORT_TYPE kind)
{
    const auto found = m_mac_input_lists.find(kind);
    return found == m_mac_input_lists.end() ? std::span<SIGNAL>() : found->second;
}

bool ASM_SINGLE_MAC_MODEL::is_mode(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    if (block_type == BLOCK_NO_TYPE || block_type == BLOCK_MAC)
        return true;
    const auto block = std::ranges::find(k_mode_blocks, block_type, &MODE_BLOCK::block_type);
    INTERNAL_ASSERT_TEXT(block != std::end(k_mode_blocks), "Unexpected MAC Mode");
    // Mode and width are read for index 0 only. A block in 1ADDER mode with base width 18 matches
    // BLOCK_MAC_1ADDER_18 and not BLOCK_MAC_1ADDER_9, while BLOCK_MAC_ACCUM matches an accumulator
    // of any width.
    return get_mode(0) == block->mode && (block->base_width == k_any_width || get_base_width(0) == block->base_width);
}

bool ASM_SINGLE_MAC_MODEL::get_reset_pipeline(uint32_t) const
{
    INTERNAL_ERROR("Shouldn't test for loadable accum here");
}

const ASM_MAC_ARITHMETIC_STATS& ASM_SINGLE_MAC_MODEL::get_arithmetic_stats() const
{
    INTERNAL_ERROR("Illegal family");
}

uint32_t ASM_SINGLE_MAC_MODEL::get_num_rows() const
{
    // Without maps the subtraction below would wrap to a huge count, so keep_line_maps must have
    // run. The entry taken off is that of the output atoms.
    INTERNAL_ASSERT_TEXT(!m_atom_line_maps.empty(), k_no_line_maps);
    return m_atom_line_maps.size() - 1;
}

// The look-ups serve both the const model and the writing one: SELF is either, and what they answer is as writable.

template <class SELF>
auto& ASM_SINGLE_MAC_MODEL::map_of(SELF& self, ATOM atom, DB_INPUT_PORT_TYPE port, uint32_t row)
{
    const uint32_t num_mults = self.get_num_rows();
    INTERNAL_ASSERT_TEXT(atom->is_mac_mult() || atom->is_mac_out(), "Expecting Mac Atom");
    INTERNAL_ASSERT_TEXT(port == DB_CLEAR || port == DB_CLOCK || port == DB_CLOCK_ENABLE,
                         "Expection MAC control signal");
    INTERNAL_ASSERT_TEXT(atom->is_mac_out() || row < num_mults, "Illegal location");
    // An output atom ignores `row` and takes the last pair. Clock and enable share one map, so
    // what is written for the one port is also read for the other.
    auto& maps = self.m_atom_line_maps[atom->is_mac_out() ? num_mults : row];
    return port == DB_CLEAR ? maps.clr : maps.clk;
}

namespace {

// Line `line_index` of a kind in lists by kind; the texts are those of the two checks.
template <class LISTS, class KIND>
auto& line_of_kind(LISTS& lists, KIND kind, uint32_t line_index, const char* kind_found, const char* line_in_range)
{
    // The search leaves the lists unchanged and works on const ones, where the index operator
    // would insert a missing kind or not compile.
    const auto iter = lists.find(kind);
    INTERNAL_ASSERT_TEXT(iter != lists.end(), kind_found);
    auto& lines = iter->second;
    INTERNAL_ASSERT_TEXT(line_index < lines.size(), line_in_range);
    return lines[line_index];
}

// Line `line_index` of row `row_index`.
template <class ROWS>
auto& line_of_row(ROWS& rows, uint32_t row_index, uint32_t line_index, const char* row_in_range,
                  const char* line_in_range)
{
    INTERNAL_ASSERT_TEXT(row_index < rows.size(), row_in_range);
    auto& lines = rows[row_index];
    INTERNAL_ASSERT_TEXT(line_index < lines.size(), line_in_range);
    return lines[line_index];
}

template <class ROWS>
auto& row_of(ROWS& rows, uint32_t row_index, const char* row_in_range)
{
    INTERNAL_ASSERT_TEXT(row_index < rows.size(), row_in_range);
    return rows[row_index];
}

// These texts are shared by the reading and the writing look-up of a list, so both fail with the
// same words.
constexpr const char* k_input_kind_found = "iter != m_mac_input_lists.end()";
constexpr const char* k_input_line_in_range = "line_index < source_lines.size()";
constexpr const char* k_reg_stats_kind_found = "iter != m_mac_reg_stats_lists.end()";
constexpr const char* k_reg_stats_line_in_range = "line_index < reg_stats_list.size()";
constexpr const char* k_reg_control_kind_found = "iter != m_mac_reg_control_lists.end()";
constexpr const char* k_reg_control_line_in_range = "line_index < reg_control_list.size()";
constexpr const char* k_data_row_in_range = "row_index < m_row_data_lines.size()";
constexpr const char* k_output_row_in_range = "row_index < m_row_outputs.size()";
constexpr const char* k_output_in_range = "driver_index < outputs.size()";
constexpr const char* k_reg_stats_row_in_range = "row_index < m_row_data_reg_stats.size()";

} // namespace

const MAC_LINE_MAP& ASM_SINGLE_MAC_MODEL::get_map(ATOM atom, DB_INPUT_PORT_TYPE port, uint32_t row) const
{
    return map_of(*this, atom, port, row);
}

MAC_LINE_MAP& ASM_SINGLE_MAC_MODEL::line_map(ATOM atom, DB_INPUT_PORT_TYPE port, uint32_t row)
{
    return map_of(*this, atom, port, row);
}

const MAC_SOURCE_SIGNAL_DATA& ASM_SINGLE_MAC_MODEL::look_up_port_stats(MAC_INPUT_PORT_TYPE kind,
                                                                       uint32_t line_index) const
{
    return line_of_kind(m_mac_input_lists, kind, line_index, k_input_kind_found, k_input_line_in_range);
}

MAC_SOURCE_SIGNAL_DATA& ASM_SINGLE_MAC_MODEL::control_line(MAC_INPUT_PORT_TYPE kind, uint32_t line)
{
    return line_of_kind(m_mac_input_lists, kind, line, k_input_kind_found, k_input_line_in_range);
}

const MAC_SIGNAL_REG_STATS& ASM_SINGLE_MAC_MODEL::look_up_signal_reg_stats(MAC_INPUT_PORT_TYPE kind,
                                                                           uint32_t line_index) const
{
    return line_of_kind(m_mac_reg_stats_lists, kind, line_index, k_reg_stats_kind_found, k_reg_stats_line_in_range);
}

MAC_SIGNAL_REG_STATS& ASM_SINGLE_MAC_MODEL::signal_reg_stats(MAC_INPUT_PORT_TYPE kind, uint32_t line)
{
    return line_of_kind(m_mac_reg_stats_lists, kind, line, k_reg_stats_kind_found, k_reg_stats_line_in_range);
}

const uint32_t& ASM_SINGLE_MAC_MODEL::look_up_reg_control_stats(MAC_REG_CONTROL_TYPE kind, uint32_t line_index) const
{
    return line_of_kind(m_mac_reg_control_lists, kind, line_index, k_reg_control_kind_found,
                        k_reg_control_line_in_range);
}

uint32_t& ASM_SINGLE_MAC_MODEL::reg_control(MAC_REG_CONTROL_TYPE kind, uint32_t line)
{
    return line_of_kind(m_mac_reg_control_lists, kind, line, k_reg_control_kind_found, k_reg_control_line_in_range);
}

const MAC_SOURCE_SIGNAL_DATA& ASM_SINGLE_MAC_MODEL::look_up_row_data_stats(uint32_t row_index,
                                                                           uint32_t line_index) const
{
    return line_of_row(m_row_data_lines, row_index, line_index, k_data_row_in_range, k_input_line_in_range);
}

MAC_SOURCE_SIGNAL_DATA& ASM_SINGLE_MAC_MODEL::data_line(uint32_t row, uint32_t line)
{
    // `row` counts data rows, of which a block row has up to four, so the index of a block row
    // cannot be passed as it stands.
    return line_of_row(m_row_data_lines, row, line, k_data_row_in_range, k_input_line_in_range);
}

const MAC_OUTPUT_DATA& ASM_SINGLE_MAC_MODEL::look_up_row_output_stats(uint32_t row_index, uint32_t driver_index) const
{
    return line_of_row(m_row_outputs, row_index, driver_index, k_output_row_in_range, k_output_in_range);
}

MAC_OUTPUT_DATA& ASM_SINGLE_MAC_MODEL::row_output(uint32_t row, uint32_t line)
{
    return line_of_row(m_row_outputs, row, line, k_output_row_in_range, k_output_in_range);
}

const ASM_MAC_ROW_DATA_REG_STATS& ASM_SINGLE_MAC_MODEL::look_up_row_reg_stats(uint32_t row_index) const
{
    return row_of(m_row_data_reg_stats, row_index, k_reg_stats_row_in_range);
}

ASM_MAC_ROW_DATA_REG_STATS& ASM_SINGLE_MAC_MODEL::row_stats(uint32_t row)
{
    return row_of(m_row_data_reg_stats, row, k_reg_stats_row_in_range);
}

void ASM_SINGLE_MAC_MODEL::set_base_width(uint32_t& stored, uint32_t width, const char* conflict_text)
{
    // 0 means not yet set. If the first call brings 9, a later 9 passes and a later 18 is a
    // conflict.
    INTERNAL_ASSERT_TEXT(stored == 0 || stored == width, conflict_text);
    stored = width;
}

void ASM_SINGLE_MAC_MODEL::set_mode(ASM_MAC_MODE_ENUM& stored, ASM_MAC_MODE_ENUM mode, const char* conflict_text)
{
    // Later atoms of the block must bring the same mode. Each call that passes, even one that
    // repeats the mode, marks the block as used.
    INTERNAL_ASSERT_TEXT(stored == ASM_MAC_MODE_UNKNOWN || stored == mode, conflict_text);
    stored = mode;
    m_used = true;
}

ASM_MAC_MODE_ENUM ASM_SINGLE_MAC_MODEL::translate_mode(ATOM mac_out)
{
    // Covers other modes than asmmac_get_row_span: the dynamic mode is translated here, while the
    // loopback, shift, double and chainout modes end in the error.
    switch (CUT_MAC_UTIL::get_mode(mac_out)) {
    case CUT_MAC_MODE_OUTPUT_ONLY: return ASM_MAC_MODE_OUTPUT_ONLY;
    case CUT_MAC_MODE_ACCUM: return ASM_MAC_MODE_ACCUM;
    case CUT_MAC_MODE_1ADDER: return ASM_MAC_MODE_1ADDER;
    case CUT_MAC_MODE_2ADDER: return ASM_MAC_MODE_2ADDER;
    case CUT_MAC_MODE_36X36: return ASM_MAC_MODE_36X36;
    case CUT_MAC_MODE_DYNAMIC: return ASM_MAC_MODE_DYNAMIC;
    default: INTERNAL_ERROR("Unexpected MAC Mode");
    }
}

MAC_MULT_PLACE ASM_SINGLE_MAC_MODEL::calculate_mac_stats_for_mult(ATOM mult, const DEV_LOCATION& location,
                                                                  const DEV_DIE_INFO* die_info, CUT_MAC_MODE_ENUM mode)
{
    if (asmmac_get_family("Unhandled device family").is_structured_asic()) {
        // The block is the cell of the output atom that the multiplier feeds, so no search is
        // needed. Its height depends on the mode, and the row is counted from the top of that
        // height.
        const DEV_GLOBAL_ID cell = asmmac_get_mac_out(mult)->get_location_index();
        return place_in_block(die_info->get_internal_index(cell), location, die_info->get_location(cell),
                              asmmac_get_row_span(mode));
    }

    // Only a block that starts in the multiplier's column, less than its height below it, can hold it.
    const int rows = asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_ROWS);
    const int x = location[DEV_LOCATION_X];
    std::vector<MAC_MULT_PLACE> places;
    // For a multiplier at y = 10 and a block height of 4, the rows 10, 9, 8 and 7 are tried. The
    // loop does not stop at the first hit, so that a second block in reach is noticed below.
    for (int y = location[DEV_LOCATION_Y]; y > location[DEV_LOCATION_Y] - rows; --y)
        if (const uint32_t mac_index = asmmac_find_block(x, y); mac_index != k_mac_none)
            places.push_back(place_in_block(mac_index, location, DEV_LOCATION(x, y), rows));
    // With no hit the multiplier is in no block; with two its row would be ambiguous, as it is
    // counted from the block's origin.
    INTERNAL_ASSERT_TEXT(places.size() == 1, "Illegal multiplier location");
    return places.front();
}

// Finds the multiplier whose scan output feeds the whole port of this one. A connection that
// matches only in part counts as no chain and gives null.
const CDB_ATOM_NODE* ASM_SINGLE_MAC_MODEL::get_scan_in_mult_extra(ATOM node, DB_INPUT_PORT_TYPE port)
{
    INTERNAL_ASSERT(node != 0 && node->is_mac_mult());
    const DB_OUTPUT_PORT_TYPE scan_port = CUT_MAC_UTIL::get_scan_out_port_type_for_input_port(port);
    // Bit 0 alone names the candidate, and the loop below then holds each bit against it. Whether
    // buffers may be passed is asked of the receiving multiplier here, but of the source in the
    // loop.
    const CDB_ATOM_OTERM* first = get_scan_source(node, port, 0, CUT_MAC_UTIL::are_buffers_allowed_in_scan_chain(node));
    if (!first || !first->is_used_as(scan_port) || !first->get_my_node()->is_mac_mult())
        return nullptr;

    const ATOM source = first->get_my_node();
    const uint32_t width = CUT_MAC_UTIL::get_input_port_width(node, port);
    // An 18-bit port fed by a 9-bit scan output is no chain, even if the low 9 bits line up.
    if (width != CUT_MAC_UTIL::get_output_port_width(source, scan_port))
        return nullptr;
    const bool through_buffers = CUT_MAC_UTIL::are_buffers_allowed_in_scan_chain(source);
    for (uint32_t bit = 0; bit < width; ++bit) {
        const CDB_ATOM_OTERM* driver = get_scan_source(node, port, bit, through_buffers);
        // Bit n must come from bit n, so swapped bits break the chain. The null test is needed
        // because a missing driver would otherwise equal a missing output bit.
        if (!driver || driver != source->get_output_term_by_type(scan_port, bit))
            return nullptr;
    }
    return source;
}
