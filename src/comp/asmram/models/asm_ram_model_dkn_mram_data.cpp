// Which bit each data line of a large block carries. The block spans many cells, so the line of an output follows from
// where its driver lies.
#include "comp/asmram/models/asm_ram_model_dkn.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

constexpr uint32_t k_port_lines = 72; // of each port of the older designs, and of both together of Borell's
// The lines that carry no data when a word has no parity, one in nine of 144, so that 144 - 16 =
// 128 data lines remain.
constexpr uint32_t k_parity_line_count = 16;
constexpr uint32_t k_drivers_per_cell = 12;
// Serves both as the last odd column of Daskin's block and as the right edge of Lowbeck's, so a
// change here reaches both designs.
constexpr int k_last_column = 11;
constexpr int k_left_to_right = 24;
constexpr int k_right_to_left = 25;
constexpr const char* k_unknown_width = "unknown data width for MRAM";

// Where the driver of an output lies, from the origin of its block.
struct DRIVER_PLACE {
    int x;
    int y;
    uint32_t index;
};

// Subtracts the block's location from the driver's, so that callers can compare x and y with fixed
// rows and columns wherever the block lies on the die. The die's place data must be loaded by
// then.
DRIVER_PLACE locate(const CDB_ATOM_NODE* atom, const CDB_RE_NODE* driver)
{
    const CDB_RE_TYPE ram_driver_type = driver->get_re_type();
    INTERNAL_ASSERT(ram_driver_type == CDB_RE_LARGE_RAM_BUFFER_ENUM);
    const DEV_DIE_INFO* dev_die = ASM_MODEL::s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT_TEXT(dev_die->is_data_loaded(DEV_DIE_INFO_TYPE_PLACE),
                         "dev_die->is_data_loaded( DEV_DIE_INFO_TYPE_PLACE )");
    const DEV_LOCATION block = dev_die->get_location(atom->get_location_index());
    const DEV_LOCATION place = dev_die->get_location(driver->get_global_id());
    return {place[DEV_LOCATION_X] - block[DEV_LOCATION_X], place[DEV_LOCATION_Y] - block[DEV_LOCATION_Y],
            asm_ram_get_line(driver)};
}

// With CL routing the buffer itself records its port and its offset there, so no line has to be
// worked out from the geometry of the block.
const CDB_RE_LOCATION_DATA& get_cl_location(const CDB_RE_NODE* driver)
{
    const CDB_RE_TYPE ram_driver_type = driver->get_re_type();
    INTERNAL_ASSERT(ram_driver_type == CDB_RE_CL_OUTPUT_BUFFER_ENUM);
    return driver->get_location_data();
}

// Daskin: in every other cell of the bottom and the top edge.
uint32_t column_data_out_position(const CDB_ATOM_NODE* atom, const DRIVER_PLACE& place)
{
    constexpr int top_row = 12;
    constexpr uint32_t cells_per_edge = 6;
    INTERNAL_ASSERT_TEXT(place.y == 0 || place.y == top_row, "Unknown location");
    const int orientation = ASM_MODEL::s_ddb_proxy->get_die_info()->get_int_data(atom->get_location_index(),
                                                                                 DEV_DIE_INFO_INT_RAM_ORIENTATION);
    INTERNAL_ASSERT_TEXT(orientation == k_left_to_right || orientation == k_right_to_left, "unknown Ram Orientation");
    // A negative odd x fails as well, because its remainder is -1 in C++.
    INTERNAL_ASSERT_TEXT(place.x % 2 == 1 && place.x <= k_last_column, "unknown Index");
    // Counts columns from the end that the orientation names as the start: x = 3 is column 1 from
    // left to right, but column 4 from right to left.
    const uint32_t column = (orientation == k_left_to_right ? place.x - 1 : k_last_column - place.x) / 2;
    return place.index + k_drivers_per_cell * (place.y == top_row ? cells_per_edge + column : column);
}

// Lowbeck: down the left and the right edge. A narrower port uses every second, fourth or eighth driver.
uint32_t row_data_out_position(const DRIVER_PLACE& place, uint32_t width)
{
    constexpr int top_row = 6;
    // Rows count downwards from y = 6. The offset is unsigned, so a y above 6 wraps to a huge
    // number and fails the assertion, as does a y of 0.
    const uint32_t offset = top_row - place.y;
    INTERNAL_ASSERT(offset < 6);
    const int row_offset = place.x;
    INTERNAL_ASSERT((row_offset == 0) || (row_offset == 11));

    const uint32_t driver = place.index + k_drivers_per_cell * offset;
    const uint32_t first_line = row_offset == k_last_column ? k_port_lines : 0;
    switch (width) {
    case 8:
    case 9: return first_line + (driver - 3) / 8;
    case 16:
    case 18: return first_line + (driver - 1) / 4;
    case 32:
    case 36: return first_line + driver / 2;
    // A word of 144 bits takes 72 lines on each edge, so every driver counts, just as at width 72.
    case 72:
    case 144: return first_line + driver;
    default: INTERNAL_ERROR(k_unknown_width);
    }
}

// Borell: down the left edge, with a gap in the middle, and with the bytes of a word interleaved.
uint32_t lane_data_out_position(const DRIVER_PLACE& place, uint32_t width, bool is_dual, bool is_in_order)
{
    struct EDGE {
        uint32_t drivers_per_row, first_after_gap, gap;
    };
    // Numbers past the gap move down to close it. On a dual edge 44 becomes 36 and the last
    // number, 79, becomes 71; on a single edge 21 becomes 18.
    constexpr EDGE dual_edge{10, 36, 8};
    constexpr EDGE single_edge{5, 18, 3};
    constexpr int top_row = 7;
    const uint32_t offset = top_row - place.y;
    INTERNAL_ASSERT(offset <= 7);
    const int row_offset = place.x;
    INTERNAL_ASSERT(row_offset == 0);
    INTERNAL_ASSERT_TEXT(is_one_of(width, {8, 9, 16, 18, 32, 36, 72}), k_unknown_width);

    const EDGE& edge = is_dual ? dual_edge : single_edge;
    // The remainder folds an index of 10 or more back into the first ten, on a single edge too,
    // although a row there advances the number by five.
    uint32_t driver = place.index % dual_edge.drivers_per_row + offset * edge.drivers_per_row;
    if (driver >= edge.first_after_gap)
        driver -= edge.gap;

    // Rounds up to whole bytes, so that a width counts the same with and without parity: 8 and 9
    // make one byte, 32 and 36 make four.
    const uint32_t bytes = (width + k_byte_bits) / k_byte_lines;
    // A 72-bit word has eight bytes even on a single edge. Counting four there would turn the
    // quotient in the next step into a zero divisor.
    const uint32_t bytes_of_edge = is_dual || width == k_port_lines ? 8 : 4;
    // Neighbouring drivers share a position when the word is narrow. At width 18 on a dual edge
    // there are 8 / 2 = 4 to each, so driver 42 has position 10.
    const uint32_t position = driver / (bytes_of_edge / bytes);
    // In the interleaved case the quotient is the bit within a byte and the remainder selects the
    // byte. Position 10 of a two-byte word is bit 5 of the byte that reverse_lane answers for 0.
    return is_in_order ? position : position / bytes + k_byte_lines * reverse_lane(position % bytes, bytes);
}

} // namespace

// Sets how far spread_data_in repeats a word: over 72 lines on port A and 36 on port B.
uint32_t ASM_SINGLE_RAM_MODEL_DKN_MRAM::get_demux_lines(PORT_NAME port)
{
    return port == PORT_A ? k_port_lines : k_port_lines / 2;
}

// The order matters: place_data_outputs records the routed outputs first, because derive_pattern
// reads them to work out the word. A port that is not mapped hands on an empty input map.
void ASM_SINGLE_RAM_MODEL_DKN_MRAM::build_data_maps(CDB_ATOM_NODE* atom)
{
    const SIDES sides = get_sides(atom);
    const DATA_MAP in_a = maps_port_a() ? place_data_outputs(atom, PORT_A, sides[READ_A].physical_width) : DATA_MAP();
    const DATA_MAP in_b = maps_port_b() ? place_data_outputs(atom, PORT_B, sides[READ_B].physical_width) : DATA_MAP();
    if (maps_port_a())
        map_port_a(sides, in_a, in_b);
    else
        map_packed_port_b(sides, in_b);

    // Runs before the copies are spread, so the check sees one input per line as mapped and not
    // the repeated ones.
    check_atom_maps(atom);
    if (m_check_data_demux) {
        spread_data_in(PORT_A, sides[WRITE_A].physical_width);
        spread_data_in(PORT_B, sides[WRITE_B].physical_width);
    }
}

// A simple dual-port RAM is read at the drivers of port B.
uint32_t ASM_SINGLE_RAM_MODEL_DKN_MRAM::get_driver_index_a(const CDB_ATOM_NODE* atom, const CDB_RE_NODE* driver,
                                                           uint32_t width) const
{
    const CDB_RAM_MODE& mode = m_ram_mode_a;
    const bool is_dual = mode.test(CDB_RAM_DUAL_PORT);
    if (m_design == DESIGN::DASKIN) {
        const uint32_t line = column_data_out_position(atom, locate(atom, driver));
        return !is_dual ? line : line < k_port_lines ? line + k_port_lines : line - k_port_lines;
    }

    const bool is_lowbeck = m_design == DESIGN::LOWBECK;
    // At a width of 144 Lowbeck reads over the lines of both ports, so there the upper half must
    // keep its numbers.
    const bool reads_at_b =
        is_lowbeck ? is_dual && !mode.test(CDB_RAM_BY144) : is_dual || mode.test(k_built_as_dual_port);
    if (!is_lowbeck && !m_cl_routing)
        return lane_data_out_position(locate(atom, driver), width, reads_at_b,
                                      reads_at_b && mode.test(CDB_RAM_SAFE_WRITE));

    uint32_t line = 0;
    if (m_cl_routing) {
        const CDB_RE_LOCATION_DATA& location = get_cl_location(driver);
        const bool is_of_port_b = location.get_port_type() == DB_PORT_B_DATA_OUT;
        // Offsets are counted per port, so half the bus is added to keep port B's lines apart from
        // port A's.
        line = location.get_port_offset() + (is_of_port_b ? m_data_lines.size() / 2 : 0);
    } else {
        line = row_data_out_position(locate(atom, driver), width);
    }
    const uint32_t first_of_port_b = is_lowbeck ? k_port_lines : k_port_lines / 2;
    return reads_at_b && line >= first_of_port_b ? line - first_of_port_b : line;
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN_MRAM::get_driver_index_b(const CDB_ATOM_NODE* atom, const CDB_RE_NODE* driver,
                                                           uint32_t width) const
{
    // This offset already counts from the start of port B, so unlike the driver index below it
    // needs no subtraction.
    if (m_cl_routing)
        return get_cl_location(driver).get_port_offset();
    const DRIVER_PLACE place = locate(atom, driver);
    if (m_design == DESIGN::BORELL)
        return lane_data_out_position(place, width, true, false);

    const uint32_t driver_index =
        m_design == DESIGN::LOWBECK ? row_data_out_position(place, width) : column_data_out_position(atom, place);
    // Port B's drivers hold the upper half of the numbers. One from the lower half has to fail the
    // assertion, or the unsigned subtraction would wrap. With 144 lines, 75 becomes 3.
    const auto offset = static_cast<uint32_t>(m_data_lines.size() / 2);
    require_data_line(driver_index);
    INTERNAL_ASSERT(driver_index >= offset);
    return driver_index - offset;
}

// Answers the atom's data input on each line.
auto ASM_SINGLE_RAM_MODEL_DKN_MRAM::place_data_outputs(const CDB_ATOM_NODE* atom, PORT_NAME port, uint32_t width)
    -> DATA_MAP
{
    // Does two jobs: it enters the routed outputs in the port's own map, and it returns the inputs
    // separately, so that the caller can hold them against the derived pattern.
    const bool is_a = port == PORT_A;
    const char letter = is_a ? 'A' : 'B';
    const DB_OUTPUT_PORT_TYPE output = is_a ? get_read_port_of_port_a() : get_read_port_of_port_b();
    const DB_INPUT_PORT_TYPE input = is_a ? DB_PORT_A_DATA_IN : get_write_port_of_port_b();
    // Has the length of m_data_lines for port B too. An entry of -1 means that the line has no
    // input.
    DATA_MAP inputs(m_data_lines.size(), -1);
    for (int32_t i = 0; i < std::ssize(is_a ? m_data_lines : m_data_b_lines); ++i) {
        if (const CDB_RE_NODE* driver = find_ram_driver(atom, output, i)) {
            const uint32_t line =
                is_a ? get_driver_index_a(atom, driver, width) : get_driver_index_b(atom, driver, width);
            // The line is computed from the routing and not from the loop, so it is checked before
            // it serves as an index.
            require_data_line(line);
            get_data_out(port)[line] = i;
            if (s_dump_ram_routing)
                ramgen_debug_print("Port %c Data Out: Physical driver index = %d , Logical Index = %d", letter, line,
                                   i);
        }
        inputs[i] = CUT_RAM_UTIL::get_logical_index(atom, input, i);
        if (inputs[i] != -1 && s_dump_ram_routing)
            ramgen_debug_print("Port %c Data In: Physical index = %d , Logical Index = %d", letter, i, inputs[i]);
    }
    return inputs;
}

// The bit of each line, when the narrowest word is repeated over the bus as the outputs' drivers show it.
auto ASM_SINGLE_RAM_MODEL_DKN_MRAM::derive_pattern(PORT_NAME port, const SIDES& sides) const -> DATA_MAP
{
    // Takes the write side and the entry right after it, which ties this line to the order of the
    // entries in SIDES.
    const auto own_sides = std::span(sides).subspan(port == PORT_A ? WRITE_A : WRITE_B, 2);
    const SIDE word = m_native_bidir_dual ? find_word(sides) : find_word(own_sides);
    const uint32_t size = word.physical_width;
    const bool with_parity = std::ranges::any_of(own_sides, [](const SIDE& side) {
        return is_one_of(side.physical_width, {9, 18, 36, 72, 144});
    });

    const DATA_MAP& data_out = get_data_out_physical_to_logical_map(port);
    const size_t checked_lines = with_parity ? 0 : std::min<size_t>(k_port_lines, data_out.size());
    for (uint32_t line = k_byte_bits; line < checked_lines; line += k_byte_lines)
        INTERNAL_ASSERT_TEXT(data_out[line] == -1, "Illegal use of parity bit");

    const auto line_count = static_cast<uint32_t>((port == PORT_A ? m_data_lines : m_data_b_lines).size());
    const uint32_t length = line_count - (with_parity ? 0 : k_parity_line_count);
    const auto line_of = [&](uint32_t bit) {
        const uint32_t current_index = with_parity ? bit : skip_parity_lines(bit);
        INTERNAL_ASSERT_TEXT(current_index < line_count, port == PORT_A ? "current_index < m_data_lines.size()"
                                                                        : "current_index < m_data_b_lines.size()");
        return current_index;
    };
    DATA_MAP pattern(m_data_lines.size(), -1);
    // Rounds up to whole words, so that the last copy is covered in full. With 144 lines and a
    // word of 36 this makes four copies.
    const uint32_t bit_count = (length + size - 1) / size * size;
    for (uint32_t bit = 0; bit < bit_count; ++bit) {
        const uint32_t line = line_of(bit);
        const bool only_b_reads = m_native_bidir_dual && data_out[line] == -1;
        record_word_bit(pattern[line_of(bit % size)],
                        only_b_reads ? m_data_outb_physical_to_logical_map[line] : data_out[line], word);
    }
    for (uint32_t bit = size; bit < bit_count; ++bit)
        if (const int32_t of_first = pattern[line_of(bit % size)]; of_first != -1)
            pattern[line_of(bit)] = of_first + static_cast<int32_t>(word.data_width * (bit / size));
    return pattern;
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::map_port_a(const SIDES& sides, const DATA_MAP& in_a, const DATA_MAP& in_b)
{
    const DATA_MAP pattern = derive_pattern(PORT_A, sides);
    DATA_MAP& out_a = get_data_out(PORT_A);
    // An entry of -1 has no routed output and contradicts nothing. A real difference is printed
    // for the first such line, and the mapping goes on.
    const auto agrees = [](int32_t routed, int32_t derived) { return routed == -1 || routed == derived; };
    if (const auto [routed, derived] = std::ranges::mismatch(out_a, pattern, agrees); routed != out_a.end())
        ramgen_debug_print("Master: %d Compare: %d Index: %d", *derived, *routed,
                           static_cast<int>(routed - out_a.begin()));
    // Comes before the input check, which reads this map.
    complete_data_out(out_a, pattern);

    const uint32_t lines_a = get_spanned_lines(sides[WRITE_A].physical_width);
    copy_lines(get_data_in(PORT_A), s_ram_append_data_inputs ? in_a : pattern, lines_a);
    check_data_in(get_data_in(PORT_A), in_a, out_a, lines_a);
    if (!m_native_bidir_dual)
        return;

    // The map may be longer than port B has lines, so the pattern is applied to that many entries
    // and no more.
    complete_data_out(std::span(get_data_out(PORT_B)).first(m_data_b_lines.size()), pattern);
    const uint32_t lines_b = get_spanned_lines(sides[WRITE_B].physical_width);
    copy_lines(get_data_in(PORT_B), s_ram_append_data_inputs ? in_b : pattern, lines_b);
    // One pattern serves both ports here, so the inputs of each are compared with the outputs of
    // both. This has to wait until port B's maps are filled.
    for (const PORT_NAME read : {PORT_A, PORT_B}) {
        check_data_in(get_data_in(PORT_A), in_a, get_data_out(read), lines_a);
        check_data_in(get_data_in(PORT_B), in_b, get_data_out(read), lines_b);
    }
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::map_packed_port_b(const SIDES& sides, const DATA_MAP& in_b)
{
    const DATA_MAP pattern = derive_pattern(PORT_B, sides);
    // As on port A, the outputs are completed before the inputs are checked against them.
    complete_data_out(get_data_out(PORT_B), pattern);
    const uint32_t line_count = get_spanned_lines(sides[WRITE_B].physical_width);
    copy_lines(get_data_in(PORT_B), s_ram_append_data_inputs ? in_b : pattern, line_count);
    check_data_in(get_data_in(PORT_B), in_b, get_data_out(PORT_B), line_count);
}

// Repeats a narrow word over the lanes of the bus. The atom has an input for each copy.
void ASM_SINGLE_RAM_MODEL_DKN_MRAM::spread_data_in(PORT_NAME port, uint32_t width)
{
    const uint32_t lane = get_spanned_lines(width);
    if (!is_one_of(lane, {9, 18, 36}))
        return;
    // Of only two lanes, the lines that get no copy may be taken.
    const bool has_two_lanes = 2 * lane == get_demux_lines(port);
    for (uint32_t line = lane; line < get_demux_lines(port); ++line)
        if (!has_two_lanes || get_data_in(port).at(line % lane) != -1)
            replicate_data_in(port, line % lane, line, width * (line / lane));
}
