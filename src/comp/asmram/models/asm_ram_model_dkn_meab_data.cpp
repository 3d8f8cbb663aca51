// Which bit each data line of a medium block carries. The routed outputs show where the bits of one word lie; that
// pattern is repeated over the bus, and the inputs follow it.
#include "comp/asmram/models/asm_ram_model_dkn.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

// Four data lines and one extra line. Both kinds of group give half a bus 16 data bits: four
// groups of five make 20 lines, two groups of nine make 18.
constexpr uint32_t k_nibble_lines = 5;
constexpr uint32_t k_half_bus_bits = 16;
constexpr uint32_t k_half_byte_bus = 18;
constexpr uint32_t k_half_nibble_bus = 20;
// With error correction, the extra line of each group of the upper half is its second instead of its last.
constexpr uint32_t k_ecc_extra_line = 1;

uint32_t to_other_half(uint32_t line)
{
    return line < k_half_byte_bus ? line + k_half_byte_bus : line - k_half_byte_bus;
}

} // namespace

uint32_t ASM_SINGLE_RAM_MODEL_DKN_MEAB::get_group_lines() const
{
    return m_five_line_groups ? k_nibble_lines : k_byte_lines;
}

bool ASM_SINGLE_RAM_MODEL_DKN_MEAB::is_extra_line(uint32_t line) const
{
    const uint32_t group = get_group_lines();
    const bool is_moved = m_five_line_groups && line >= k_half_nibble_bus && m_ram_mode_a.test(CDB_RAM_ENABLE_ECC);
    return line % group == (is_moved ? k_ecc_extra_line : group - 1);
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN_MEAB::get_position(uint32_t bit) const
{
    uint32_t line = bit;
    for (uint32_t passed = 0; passed <= line; ++passed)
        line += is_extra_line(passed);
    return line;
}

bool ASM_SINGLE_RAM_MODEL_DKN_MEAB::counts_extra_lines(uint32_t width) const
{
    // These widths are whole groups, so their words use the extra lines as data. Other widths skip
    // them.
    return m_five_line_groups ? is_one_of(width, {5, 10, 20, 40}) : is_one_of(width, {9, 18, 36});
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN_MEAB::round_up(uint32_t width) const
{
    // Gives the number of lines a word spans. A whole number of groups is returned as it is;
    // otherwise one line is added for each full set of data bits. With groups of nine, 4 stays 4,
    // 8 becomes 9 and 32 becomes 36; with groups of five, 4 becomes 5 and 32 becomes 40.
    const uint32_t group = get_group_lines();
    return width % group == 0 ? width : width + width / (group - 1);
}

// The outputs are placed first, because routing fixes them and the pattern is read from where they
// ended up. The inputs are then filled from the pattern, or from the atom's own connections when
// data inputs are appended, and checked against the outputs. Repeating a narrow word comes last,
// so the checks see the word before its copies are added.
void ASM_SINGLE_RAM_MODEL_DKN_MEAB::build_data_maps(CDB_ATOM_NODE* atom)
{
    const bool fill = fill_rule_applies(atom);
    const DATA_MAP logical_a = maps_port_a() ? place_data_outputs(atom, PORT_A, fill) : DATA_MAP();
    const DATA_MAP logical_b = maps_port_b() ? place_data_outputs(atom, PORT_B, fill) : DATA_MAP();
    const SIDES sides = get_sides(atom);

    // For an atom packed on port B, port A holds the word of its partner and says nothing about
    // this one.
    const PORT_NAME port = m_packed_on_port_b ? PORT_B : PORT_A;
    // Must precede apply_pattern, which fills the output map that the pattern is derived from.
    const DATA_MAP pattern = derive_pattern(port, sides);
    const auto check_inputs = [&](PORT_NAME written, PORT_NAME read) {
        check_data_in(get_data_in(written), written == PORT_A ? logical_a : logical_b, get_data_out(read),
                      round_up(asm_ram_write_width(get_ram_mode(written))));
    };
    apply_pattern(port, pattern, port == PORT_A ? logical_a : logical_b);
    // A ROM is not written, so it has no inputs to compare.
    if (!get_ram_mode(port).test(CDB_RAM_ROM))
        check_inputs(port, port);
    // Both ports address the same cells here, so they share one pattern, and what is written at
    // either port must come back in the same order at both.
    if (m_native_bidir_dual) {
        apply_pattern(PORT_B, pattern, logical_b);
        for (const PORT_NAME written : {PORT_A, PORT_B})
            for (const PORT_NAME read : {PORT_A, PORT_B})
                check_inputs(written, read);
    }

    check_atom_maps(atom);
    if (m_check_data_demux) {
        widen_data_in(PORT_A, sides[WRITE_A].physical_width);
        widen_data_in(PORT_B, sides[WRITE_B].physical_width);
    }
}

// Whether bits that are written but never read keep their data lines.
bool ASM_SINGLE_RAM_MODEL_DKN_MEAB::fill_rule_applies(const CDB_ATOM_NODE* atom) const
{
    if (!acf_variable_includes_family(ACF_RAM_DATA_MAP_FILL, s_base_family))
        return false;
    const HDB_INSTANCE_NAME* atom_iname = atom->get_instance_name();
    INTERNAL_ASSERT(atom_iname != NULL);
    if (const HDB_ENUM_OPTION* own = HDB_ENUM_OPTION::get_enum_option(atom_iname, ACF_RAM_BLOCK_DATA_MAP_FILL))
        return own->get_value() == ACF_VALUE_OFF;
    if (HDB_ENUM_OPTION::get_value_or(s_cap, ACF_RAM_DATA_MAP_FILL, ACF_VALUE_OFF) == ACF_VALUE_OFF)
        return false;

    const CDB_RAM_MODE& a = m_ram_mode_a;
    const CDB_RAM_MODE& b = m_ram_mode_b;
    // The mode of port B has a meaning for this atom only in these kinds, so its width is ignored
    // in the others.
    const bool has_port_b = has_any(a, {CDB_RAM_DUAL_PORT, CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_PACKED});
    if (has_any(a, {CDB_RAM_BY32, CDB_RAM_BY36}) || (has_port_b && has_any(b, {CDB_RAM_BY32, CDB_RAM_BY36})))
        return true;
    const auto is_used = [&](bool clock) { return is_clock_used(a, clock) || is_clock_used(b, clock); };
    // At half width the rule applies only if both clocks are in use on some port. A dual port with
    // a read width of 18 on a single clock fails the test; with two clocks it passes. The wider
    // words above need no such condition.
    return has_any(has_port_b ? b : a, {CDB_RAM_BY16, CDB_RAM_BY18}) && is_used(false) && is_used(true);
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN_MEAB::get_driver_index(const CDB_RE_NODE* driver, PORT_NAME port) const
{
    const CDB_RE_TYPE ram_driver_type = driver->get_re_type();
    // Half the number of data lines: what separates a driver in the upper half from its
    // counterpart in the lower one.
    const auto offset = static_cast<uint32_t>(m_data_lines.size() / 2);
    if (m_cl_routing) {
        INTERNAL_ASSERT(ram_driver_type == CDB_RE_CL_OUTPUT_BUFFER_ENUM);
        const CDB_RE_LOCATION_DATA& location = driver->get_location_data();
        const uint32_t pin = location.get_port_offset();
        if (port == PORT_B)
            return pin;
        // A word read at port A can leave through the data pins of port B. Those stand for the
        // upper half, so the offset is added before the halves are swapped.
        return swap_port_a_halves(location.get_port_type() == DB_PORT_B_DATA_OUT ? pin + offset : pin);
    }

    INTERNAL_ASSERT(ram_driver_type == CDB_RE_MEDIUM_EAB_BUFFER_ENUM);
    const uint32_t driver_index = asm_ram_get_line(driver);
    if (port == PORT_A)
        return swap_port_a_halves(driver_index);
    if (!m_port_b_drivers_in_upper_half)
        return m_five_line_groups ? driver_index - k_half_nibble_bus : driver_index;
    INTERNAL_ASSERT(driver_index >= offset);
    return driver_index - offset;
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN_MEAB::swap_port_a_halves(uint32_t driver_index) const
{
    // A block that serves as a dual port, even for another kind of atom, follows the dual flag.
    const bool is_dual = has_any(m_ram_mode_a, {CDB_RAM_DUAL_PORT, k_built_as_dual_port});
    if (!(is_dual ? m_swap_dual_data_out_halves : m_swap_single_data_out_halves))
        return driver_index;
    if (!m_five_line_groups)
        return to_other_half(driver_index);
    const bool is_lowered =
        is_dual && driver_index >= k_half_nibble_bus && !has_any(m_ram_mode_b, {CDB_RAM_BY32, CDB_RAM_BY40});
    return is_lowered ? driver_index - k_half_nibble_bus : driver_index;
}

auto ASM_SINGLE_RAM_MODEL_DKN_MEAB::place_data_outputs(const CDB_ATOM_NODE* atom, PORT_NAME port, bool fill) -> DATA_MAP
{
    const bool is_a = port == PORT_A;
    const DB_OUTPUT_PORT_TYPE output = is_a ? get_read_port_of_port_a() : get_read_port_of_port_b();
    const DB_INPUT_PORT_TYPE input = is_a ? DB_PORT_A_DATA_IN : get_write_port_of_port_b();
    DATA_MAP& data_out = get_data_out(port);
    // Two maps with opposite directions: data_out goes from line to bit and is filled in place,
    // while this one goes from bit to the atom's logical index and is returned. In both, -1 stands
    // for nothing.
    DATA_MAP logical(m_data_lines.size(), -1);
    std::optional<uint32_t> last_line;
    for (int32_t bit = 0; bit < std::ssize(is_a ? m_data_lines : m_data_b_lines); ++bit) {
        if (const CDB_RE_NODE* driver = find_ram_driver(atom, output, bit)) {
            const uint32_t line = get_driver_index(driver, port);
            require_data_line(line);
            if (fill && !last_line)
                std::iota(data_out.begin(), data_out.begin() + bit, 0);
            data_out[line] = bit;
            last_line = line;
            if (s_dump_ram_routing)
                ramgen_debug_print("Port %c Data: Physical driver index = %d , Logical Index = %d", is_a ? 'A' : 'B',
                                   line, bit);
        }
        logical[bit] = CUT_RAM_UTIL::get_logical_index(atom, input, bit);

        // A bit without a driver takes the line after that of the bit before it.
        if (!fill || !last_line || logical[bit] == -1 || data_out[*last_line] != bit - 1)
            continue;
        const uint32_t next = *last_line + 1;
        if (next < data_out.size() && data_out[next] == -1 &&
            CUT_RAM_UTIL::get_logical_index(atom, input, next) != -1) {
            data_out[next] = bit;
            last_line = next;
        }
    }
    return logical;
}

auto ASM_SINGLE_RAM_MODEL_DKN_MEAB::derive_pattern(PORT_NAME port, const SIDES& sides) const -> DATA_MAP
{
    // The write and read sides of a port are neighbours in the array, so two entries from its
    // write side cover both. In the native bidirectional mode all sides are considered, as the one
    // pattern has to suit both ports.
    const auto own_sides = std::span(sides).subspan(port == PORT_A ? WRITE_A : WRITE_B, 2);
    const SIDE word = m_native_bidir_dual ? find_word(sides) : find_word(own_sides);
    const uint32_t size = word.physical_width;
    const bool with_parity =
        std::ranges::any_of(own_sides, [this](const SIDE& side) { return counts_extra_lines(side.physical_width); });

    const DATA_MAP& data_out = get_data_out_physical_to_logical_map(port);
    const uint32_t half_bus = m_five_line_groups ? k_half_nibble_bus : k_half_byte_bus;
    // If neither side counts extra lines, a bit found on one would have no place in the pattern.
    // At port A the check covers the lower half alone.
    for (uint32_t line = 0; !with_parity && line < data_out.size(); ++line)
        if (is_extra_line(line) && (line < half_bus || port == PORT_B))
            INTERNAL_ASSERT_TEXT(data_out[line] == -1, "Illegal use of parity bit");

    // The number of places that the words are laid over. With the extra lines it is the whole bus;
    // without them 36 - 2 * 2 or 40 - 2 * 4, which is 32 either way.
    const size_t length = m_data_lines.size() - (with_parity ? 0 : 2 * (half_bus - k_half_bus_bits));
    const auto line_of = [&](uint32_t bit) {
        const uint32_t current_index = with_parity ? bit : get_position(bit);
        INTERNAL_ASSERT(current_index < m_data_lines.size());
        return current_index;
    };
    DATA_MAP pattern(m_data_lines.size(), -1);
    // Folds all words onto the first. A bit of the word may be routed in one copy and not in
    // another, so each copy can supply what the others lack.
    for (uint32_t first = 0; first < length; first += size) {
        for (uint32_t bit = 0; bit < size; ++bit) {
            const uint32_t line = line_of(first + bit);
            // In this mode a line that port A does not read may still be read at port B.
            const bool reads_at_b = m_native_bidir_dual && data_out[line] == -1;
            record_word_bit(pattern[line_of(bit)], (reads_at_b ? m_data_outb_physical_to_logical_map : data_out)[line],
                            word);
        }
    }
    for (uint32_t number = 1; number * size < length; ++number)
        for (uint32_t bit = 0; bit < size && line_of(bit) < round_up(size); ++bit)
            if (const int32_t of_first = pattern[line_of(bit)]; of_first != -1)
                pattern[line_of(number * size + bit)] = of_first + static_cast<int32_t>(word.data_width * number);
    return pattern;
}

void ASM_SINGLE_RAM_MODEL_DKN_MEAB::apply_pattern(PORT_NAME port, const DATA_MAP& pattern, const DATA_MAP& of_atom)
{
    // The outputs are completed from the pattern first. If data inputs are appended, the atom's
    // own map then replaces the lines of the word, so the reverse order would lose it.
    complete_data_out(get_data_out(port), pattern);
    const uint32_t line_count = round_up(asm_ram_write_width(get_ram_mode(port)));
    copy_lines(get_data_in(port), s_ram_append_data_inputs ? of_atom : pattern, line_count);
    if (s_ram_append_data_inputs && !m_packed_on_port_b)
        copy_lines(get_data_out(port), of_atom, line_count);
}

// Repeats a narrow word over the lower half of the bus. The atom has an input for each copy.
void ASM_SINGLE_RAM_MODEL_DKN_MEAB::widen_data_in(PORT_NAME port, uint32_t width)
{
    const uint32_t half_bus = m_five_line_groups ? k_half_nibble_bus : k_half_byte_bus;
    const bool fills_groups = m_five_line_groups ? is_one_of(width, {5, 10}) : is_one_of(width, {8, 9});
    if (fills_groups) {
        const uint32_t lane = round_up(width);
        for (uint32_t line = lane; line < half_bus; ++line)
            replicate_data_in(port, line % lane, line, width * (line / lane));
        return;
    }

    if (!is_one_of(width, {1, 2, 4, 8}) || (width == 1 && get_data_in(port).at(0) == -1))
        return;
    for (uint32_t bit = width; bit < k_half_bus_bits; ++bit) {
        const uint32_t line = get_position(bit);
        const uint32_t first_bit = bit - bit % width;
        std::string index_text = "i";
        if (width == 2 || (width == 4 && !m_five_line_groups))
            index_text =
                line == first_bit ? fmt::format("i*{}", width) : fmt::format("i*{}+{}", width, line - first_bit);
        replicate_data_in(port, get_position(bit % width), line, first_bit, index_text);
        if (width == 1)
            get_data_in(port)[line] = static_cast<int32_t>(bit);
    }
}
