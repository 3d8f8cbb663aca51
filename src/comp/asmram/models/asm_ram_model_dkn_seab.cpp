// The small block: port A writes, port B reads, and there is one data bus of two bytes.
#include "comp/asmram/models/asm_ram_model_dkn.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

constexpr uint32_t k_parity_lines[] = {8, 17};
// This list is applied to m_ram_mode_b only, because the block reads at port B whatever port the
// atom reads at.
constexpr RAM_REGISTER_LIST k_read_registers = {k_read_enable_register, k_address_register, k_data_out_register};
// Port B runs from the clocks of port A when the atom has only that port.
constexpr RAM_FLAG_LIST k_clocking_flags = {CDB_RAM_INPUT_REG_BYPASS_CE, CDB_RAM_OUTPUT_REG_BYPASS_CE,
                                            CDB_RAM_CLOCK0_PHYSICAL_PORT, CDB_RAM_CLOCK1_PHYSICAL_PORT};

// Width times two to the power of the address bits gives the size of the block: 1 x 2^9, 8 x 2^6
// and 16 x 2^5 are all 512, while the parity widths 9 x 2^6 and 18 x 2^5 are 576. A width without
// an entry here makes check_address_count raise an error.
const std::map<uint32_t, uint32_t> k_address_bits_by_width = {{1, 9}, {2, 8}, {4, 7}, {8, 6}, {9, 6}, {16, 5}, {18, 5}};

CDB_ATOM_ITERM* probe_bus(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t line)
{
    // The atom keeps its inputs by logical bit, so the physical line is translated first. A result
    // of -1 means that no bit sits on the line, and the caller gets null.
    const int bit = CUT_RAM_UTIL::get_logical_index(atom, port, line);
    return bit == -1 ? nullptr : asm_ram_get_iterm(atom, port, bit);
}

} // namespace

ASM_SINGLE_RAM_MODEL_DKN_SEAB::ASM_SINGLE_RAM_MODEL_DKN_SEAB(const PORT_MAPS& port_maps)
    : ASM_SINGLE_RAM_MODEL_DKN(port_maps, BLOCK_SEAB, PIA7)
{}

void ASM_SINGLE_RAM_MODEL_DKN_SEAB::load_ram_modes(CDB_ATOM_NODE* atom)
{
    // Both modes are first taken as the atom has them. The flipped flags are tested before
    // normalising starts to copy flags from port A to port B, so a message names the port of the
    // atom that set the flag.
    m_ram_mode_a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
    m_ram_mode_b = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
    decide_on_appending_data_inputs();
    INTERNAL_ASSERT_TEXT(!m_ram_mode_a.test(CDB_RAM_FLIPPED_CLOCK), "Flipped clock encountered in SEAB - Port A");
    INTERNAL_ASSERT_TEXT(!m_ram_mode_a.test(CDB_RAM_FLIPPED_CLEAR), "Flipped clear encountered in SEAB - Port A");
    INTERNAL_ASSERT_TEXT(!m_ram_mode_b.test(CDB_RAM_FLIPPED_CLOCK), "Flipped clock encountered in SEAB - Port B");
    INTERNAL_ASSERT_TEXT(!m_ram_mode_b.test(CDB_RAM_FLIPPED_CLEAR), "Flipped clear encountered in SEAB - Port B");

    if (m_ram_mode_a.test(CDB_RAM_SINGLE_PORT)) {
        normalise_single_port();
    } else if (m_ram_mode_a.test(CDB_RAM_DUAL_PORT)) {
        // Single-port and ROM atoms must arrive with this flag already set, as their normalising
        // methods assert. Only the simple dual-port atom gets it here.
        m_ram_mode_a.set(k_built_as_dual_port);
        m_ram_mode_b.set(k_built_as_dual_port);
        INTERNAL_ASSERT_TEXT(!m_ram_mode_b.test(k_read_enable_register.has_clear),
                             "Clear on the RE port is not supported for SEAB simple dual designs");
    } else {
        INTERNAL_ASSERT_TEXT(m_ram_mode_a.test(CDB_RAM_ROM), "Illegal ram type assigned to an SEAB");
        normalise_rom();
    }
    // This has to follow the normalising, which brings the registers and the physical clock flags
    // of a one-port atom over to port B. Earlier, port B would be remapped from flags that are
    // about to be replaced.
    remap_clocks();
    // process_end_of_phase does its checks only when it finds this value.
    m_ram_usage = RAM_OR_ROM;
}

void ASM_SINGLE_RAM_MODEL_DKN_SEAB::normalise_single_port()
{
    INTERNAL_ASSERT_TEXT(m_ram_mode_a.test(k_built_as_dual_port), "Error in ram flag. Illegal hardware mode");
    INTERNAL_ASSERT_TEXT(!m_ram_mode_a.test(k_write_enable_register.has_clear),
                         "Clear on WE port not supported by SEAB single port ram designs");
    INTERNAL_ASSERT_TEXT(!m_ram_mode_b.test(k_read_enable_register.has_clear),
                         "SEAB spram - The port register clear flag is being set for non existant RE");
    // The atom has one port but the block reads at port B, so the address, output and clock
    // settings of port A have to be present in the mode of port B as well.
    share_register(k_address_register);
    k_data_out_register.copy(m_ram_mode_b, m_ram_mode_a);
    // The counterpart is in probe_iterm, where the read enable of port B is answered with the
    // write enable of port A for a single-port atom. The two must change together.
    use_write_enable_register_for_reading();
    copy_flags(m_ram_mode_b, m_ram_mode_a, k_clocking_flags);
}

void ASM_SINGLE_RAM_MODEL_DKN_SEAB::normalise_rom()
{
    INTERNAL_ASSERT_TEXT(m_ram_mode_a.test(k_built_as_dual_port), "Error in flags. Encountered SEAB rom as true dual");
    INTERNAL_ASSERT_TEXT(!m_ram_mode_a.test(k_write_enable_register.has_clear),
                         "SEAB rom - WE Register clear flag is being set for non existant port - WE");
    INTERNAL_ASSERT_TEXT(!m_ram_mode_b.test(k_read_enable_register.has_clear),
                         "SEAB rom - RE Register clear flag is being set for non existant port - RE ");
    move_address_register_to_port_b();
    k_data_out_register.copy(m_ram_mode_b, m_ram_mode_a);
    // A ROM writes nothing, so no width may remain on port A. The address check relies on this:
    // for a write width of 0 it demands that no write address line is used.
    clear_flags(m_ram_mode_a,
                {CDB_RAM_BY1, CDB_RAM_BY2, CDB_RAM_BY4, CDB_RAM_BY8, CDB_RAM_BY9, CDB_RAM_BY16, CDB_RAM_BY18});
    copy_flags(m_ram_mode_b, m_ram_mode_a, k_clocking_flags);
}

// From here on the clock selects name the lines of the block, not the clocks of the atom.
void ASM_SINGLE_RAM_MODEL_DKN_SEAB::remap_clocks()
{
    // All input registers of port A move together on one flag, whereas the reading registers of
    // port B are judged one by one below. The toggles change the modes in place, so a second call
    // would start from flags that are already remapped.
    if (m_ram_mode_a.test(CDB_RAM_CLOCK0_PHYSICAL_PORT))
        for (const RAM_REGISTER& reg : k_port_a_input_registers)
            reg.toggle_clock(m_ram_mode_a);
    for (const RAM_REGISTER& reg : k_read_registers)
        if (reg.clock_is_crossed(m_ram_mode_b))
            reg.toggle_clock(m_ram_mode_b);
}

void ASM_SINGLE_RAM_MODEL_DKN_SEAB::build_data_maps(CDB_ATOM_NODE* atom)
{
    // With a single data bus, what port B reads is kept in the map of output A.
    DATA_MAP& data_out = m_data_outa_physical_to_logical_map;
    // In these maps the index is a physical line, the value is a logical bit, and -1 marks a line
    // without a bit.
    DATA_MAP logical_a(m_data_lines.size(), -1);
    for (uint32_t i = 0; i < m_data_lines.size(); ++i) {
        if (const CDB_RE_NODE* driver = find_ram_driver(atom, get_read_port_of_port_a(), i)) {
            const CDB_RE_TYPE ram_driver_type = driver->get_re_type();
            INTERNAL_ASSERT(ram_driver_type == CDB_RE_SMALL_EAB_BUFFER_ENUM);
            const uint32_t driver_index = asm_ram_get_line(driver);
            require_data_line(driver_index);
            data_out[driver_index] = static_cast<int32_t>(i);
        }
        logical_a[i] = CUT_RAM_UTIL::get_logical_index(atom, DB_PORT_A_DATA_IN, i);
    }

    // The pattern is derived from the outputs that have a driver, so it must be taken before
    // complete_data_out changes the map.
    const DATA_MAP pattern = derive_pattern(atom);
    complete_data_out(data_out, pattern);
    const uint32_t line_count = get_spanned_lines(asm_ram_write_width(m_ram_mode_a));
    // When data inputs are appended, the atom's own placement replaces the pattern, and the
    // outputs on the written lines are made to follow it too. Input and output then agree on which
    // bit a line holds.
    copy_lines(m_data_ina_physical_to_logical_map, s_ram_append_data_inputs ? logical_a : pattern, line_count);
    if (s_ram_append_data_inputs)
        copy_lines(data_out, logical_a, line_count);

    check_atom_map(atom, DB_PORT_A_DATA_IN, ASMDB_DIRT_CONST_NUM_RAM_DATA_LINES);
    check_atom_map(atom, DB_PORT_A_ADDRESS, ASMDB_DIRT_CONST_NUM_RAM_WRITE_ADDRESS_LINES);
    check_atom_map(atom, DB_PORT_B_ADDRESS, ASMDB_DIRT_CONST_NUM_RAM_READ_ADDRESS_LINES);
    if (!m_ram_mode_a.test(CDB_RAM_ROM))
        check_data_in(m_data_ina_physical_to_logical_map, logical_a, data_out, line_count);
}

// The bit of each line, when the narrowest word is repeated over the bus as the outputs' drivers show it.
auto ASM_SINGLE_RAM_MODEL_DKN_SEAB::derive_pattern(const CDB_ATOM_NODE* atom) const -> DATA_MAP
{
    const bool is_rom = m_ram_mode_a.test(CDB_RAM_ROM);
    // Each side pairs the width of the block's port with the data width of the atom. For a ROM the
    // atom's ports are crossed, since its port A is served by port B of the block.
    const SIDE sides[] = {{asm_ram_write_width(m_ram_mode_a),
                           CUT_RAM_UTIL::get_data_width(atom, is_rom ? CDB_RAM_PORT_B : CDB_RAM_PORT_A)},
                          {asm_ram_write_width(m_ram_mode_b),
                           CUT_RAM_UTIL::get_data_width(atom, is_rom ? CDB_RAM_PORT_A : CDB_RAM_PORT_B)}};
    const uint32_t data_outa_width = sides[1].physical_width;
    INTERNAL_ASSERT(data_outa_width > 0);
    const SIDE word = find_word(sides);
    const bool with_parity = std::ranges::any_of(sides, [](const SIDE& side) {
        return is_one_of(side.physical_width, {9, 18});
    });

    const DATA_MAP& data_out = m_data_outa_physical_to_logical_map;
    // Without a side of width 9 or 18, no output may have been found on a parity line. The size
    // test allows for a map that is too short to have the line.
    for (const uint32_t line : k_parity_lines)
        INTERNAL_ASSERT_TEXT(with_parity || line >= data_out.size() || data_out[line] == -1,
                             "Illegal use of parity bit");

    const size_t length = m_data_lines.size() - (with_parity ? 0 : std::size(k_parity_lines));
    const auto line_of = [&](uint32_t bit) { return with_parity || bit < k_byte_bits ? bit : bit + 1; };
    DATA_MAP pattern(m_data_lines.size(), -1);
    // All repeats of the word are folded onto its first copy, so a bit whose driver shows up in
    // just one repeat is still known.
    for (uint32_t bit = 0; bit < length; ++bit)
        record_word_bit(pattern[line_of(bit % word.physical_width)], data_out[line_of(bit)], word);
    for (uint32_t bit = word.physical_width; bit < length; ++bit)
        if (const int32_t first = pattern[line_of(bit % word.physical_width)]; first != -1)
            pattern[line_of(bit)] = first + static_cast<int32_t>(word.data_width * (bit / word.physical_width));
    return pattern;
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_SEAB::probe_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                           uint32_t index) const
{
    INTERNAL_ASSERT_TEXT(atom->is_ram(), "Unsupported atom type");
    const auto probe_clock = [&](const CONTROL_PORTS& ports) {
        const CONTROL_USER users[] = {
            {&m_ram_mode_a, {is_clock_used(m_ram_mode_a, false), false}},
            {&m_ram_mode_b, {is_clock_used(m_ram_mode_b, false), is_clock_used(m_ram_mode_b, true)}}};
        return probe_control(atom, port == ports[1], ports, get_physical_clock, users);
    };
    const bool is_rom = m_ram_mode_a.test(CDB_RAM_ROM);
    switch (port) {
    case DB_CLOCK0:
    case DB_CLOCK1: return probe_clock({DB_CLOCK0, DB_CLOCK1});
    case DB_ENABLE0:
    case DB_ENABLE1: return probe_clock({DB_ENABLE0, DB_ENABLE1});
    case DB_PORT_A_DATA_IN: return probe_data(atom, port, m_data_ina_physical_to_logical_map, index);
    case DB_PORT_B_READ_ENABLE:
        return asm_ram_get_iterm(atom, m_ram_mode_a.test(CDB_RAM_SINGLE_PORT) ? DB_PORT_A_WRITE_ENABLE : port, index);
    // The address of a ROM enters at port B, so port A has none to show and the next case reads
    // the atom's port A instead.
    case DB_PORT_A_ADDRESS: return is_rom ? nullptr : probe_bus(atom, port, index);
    case DB_PORT_B_ADDRESS: return probe_bus(atom, is_rom ? DB_PORT_A_ADDRESS : port, index);
    case DB_PORT_A_BYTE_ENABLE: return probe_bus(atom, port, index);
    default: return asm_ram_get_iterm(atom, port, index);
    }
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN_SEAB::get_pia_bit(const CDB_RE_OBJECT* source_oterm) const
{
    constexpr uint32_t line_count = 8;
    const uint32_t index = asm_ram_get_line(source_oterm->get_my_node());
    if (index == ASM_RAM_NONE)
        return PIA0;
    INTERNAL_ASSERT_TEXT(index < line_count, "pia_bit <= PIA7");
    return PIA0 << index;
}

void ASM_SINGLE_RAM_MODEL_DKN_SEAB::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    if (m_ram_usage != RAM_OR_ROM)
        return;
    INTERNAL_ASSERT_TEXT(has_any(m_ram_mode_a, {CDB_RAM_ROM, CDB_RAM_SINGLE_PORT, CDB_RAM_DUAL_PORT}),
                         "Illegal RAM usage");
    const uint32_t write_width = get_spanned_lines(asm_ram_write_width(m_ram_mode_a));
    // Data lines beyond the written width must stay unused.
    require_unused_from(DATA, write_width);
    check_clocks_and_clears();
    if (s_base_family == DEV_FAMILY_LOWBECK)
        settle_enable_bypass();
    check_address_count(WRITE_ADDRESS, write_width);
    check_address_count(READ_ADDRESS, asm_ram_write_width(m_ram_mode_b));
}

void ASM_SINGLE_RAM_MODEL_DKN_SEAB::check_clocks_and_clears() const
{
    const CDB_RAM_MODE& a = m_ram_mode_a;
    const CDB_RAM_MODE& b = m_ram_mode_b;
    // Lowbeck can clear only the output register.
    const auto needs_clear = [&](bool line) {
        if (s_base_family == DEV_FAMILY_LOWBECK)
            return output_register_uses_clear(b, line);
        return any_names_clear(k_read_registers, b, line) ||
               (!line && has_any(a, {k_data_in_register.has_clear, k_address_register.has_clear,
                                     k_write_enable_register.has_clear}));
    };
    check_line_use(CLEAR, 0, needs_clear(false));
    check_line_use(CLEAR, 1, needs_clear(true));
    // For port A the presence of an input register is enough, without asking for its clock, since
    // these registers always take clock 0. Port B has to be asked per line.
    check_line_use(CLOCK, 0,
                   any_is_present({k_data_in_register, k_address_register, k_write_enable_register}, a) ||
                       any_uses_clock(k_read_registers, b, false));
    check_line_use(CLOCK, 1, any_uses_clock(k_read_registers, b, true));
}

// The bypass settings of port A are those of clock 0.
void ASM_SINGLE_RAM_MODEL_DKN_SEAB::settle_enable_bypass()
{
    // When the output register of port B runs from clock 0, its bypass setting moves to port A,
    // which speaks for that clock.
    if (output_register_uses_clock(m_ram_mode_b, false))
        copy_flags(m_ram_mode_a, m_ram_mode_b, {CDB_RAM_OUTPUT_REG_BYPASS_CE});
    // If both ports have input registers on clock 0, one bypass setting has to suit both, so a
    // difference is an error.
    if (any_is_present(k_port_a_input_registers, m_ram_mode_a) &&
        any_uses_clock({k_read_enable_register, k_address_register}, m_ram_mode_b, false))
        require_equal_on_both_ports({CDB_RAM_INPUT_REG_BYPASS_CE});
}

void ASM_SINGLE_RAM_MODEL_DKN_SEAB::check_address_count(RAM_INPUT_PORT_TYPE type, uint32_t width) const
{
    INTERNAL_ASSERT_TEXT(!m_ram_input_lists[type].empty(), "i != m_ram_input_lists.end()");
    const uint32_t port_count = count_used_lines(type);
    // A write width of 0 belongs to a ROM and has no entry in the table. Read widths get no such
    // exception.
    if (width == 0 && type == WRITE_ADDRESS) {
        INTERNAL_ASSERT(port_count == 0);
        return;
    }
    INTERNAL_ASSERT_TEXT(k_address_bits_by_width.contains(width), "Unknown ram mode");
    const uint32_t limit = k_address_bits_by_width.at(width);
    // Daskin must use every address line of the width, the other families may leave some out. At
    // width 8 the limit is 6, so 5 used lines fail on Daskin and pass elsewhere.
    const bool is_exact = s_base_family == DEV_FAMILY_DASKIN;
    if (is_exact ? port_count != limit : port_count > limit)
        INTERNAL_ERROR_FMT("port_count {} {}", is_exact ? "==" : "<=", limit);
}
