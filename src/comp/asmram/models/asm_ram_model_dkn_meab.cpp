// The medium block: its modes, its inputs and its checks. The data maps have a file of their own.
#include "comp/asmram/models/asm_ram_model_dkn.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

// A port of one of these widths needs the data lines and registers of both ports.
constexpr RAM_FLAG_LIST k_wide_flags = {CDB_RAM_BY32, CDB_RAM_BY36, CDB_RAM_BY40};
constexpr RAM_FLAG_LIST k_narrow_flags = {CDB_RAM_BY1, CDB_RAM_BY2,  CDB_RAM_BY4,  CDB_RAM_BY5,  CDB_RAM_BY8,
                                          CDB_RAM_BY9, CDB_RAM_BY10, CDB_RAM_BY16, CDB_RAM_BY18, CDB_RAM_BY20};

// Those whose registers may bypass their clock enable.
constexpr RAM_FAMILY_LIST k_bypass_families = {DEV_FAMILY_LOWBECK, DEV_FAMILY_PENDROWII, DEV_FAMILY_MERROW};

// For a block with the full number of address lines below.
constexpr int k_full_address_bits = 12;
// Address lines a port needs at a given write width, when the block has 12 in all. Doubling the
// data bits takes one line away: width 1 needs 12 lines for 4096 words, width 32 needs 7 for 128.
// A width with extra bits shares the entry of the width below it, so 9 reads as 8 does. The entry
// for 0 lets a port without a width pass the lookup in check_address_count instead of failing it.
const std::map<uint32_t, int> k_address_bits_by_width = {{0, 0},  {1, 12}, {2, 11}, {4, 10}, {5, 10}, {8, 9},  {9, 9},
                                                         {10, 9}, {16, 8}, {18, 8}, {20, 8}, {32, 7}, {36, 7}, {40, 7}};

bool is_wide(const CDB_RAM_MODE& mode)
{
    return has_any(mode, k_wide_flags);
}

} // namespace

// The base part is complete before these members are initialised, which is why m_has_address_lines
// can already decide where the drivers of port B lie. The two swap flags are kept apart because
// swap_port_a_halves picks one of them by whether the block works as a dual port.
ASM_SINGLE_RAM_MODEL_DKN_MEAB::ASM_SINGLE_RAM_MODEL_DKN_MEAB(const PORT_MAPS& port_maps)
    : ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT(port_maps, BLOCK_MEAB, base_family_is(k_port_address_families) ? PIA11 : PIA7),
      m_swap_dual_data_out_halves(base_family_is(
          {DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON, DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_HALVERNV})),
      m_swap_single_data_out_halves(
          base_family_is({DEV_FAMILY_GALTOR, DEV_FAMILY_WJW, DEV_FAMILY_BORELL, DEV_FAMILY_HALVERNV})),
      m_port_b_drivers_in_upper_half(!m_has_address_lines || base_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON})),
      m_five_line_groups(s_base_family == DEV_FAMILY_HALVERNV)
{
    m_promote_dual_to_bidir =
        base_family_is({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_GALTOR, DEV_FAMILY_WJW, DEV_FAMILY_BORELL});
    // Chooses between two rules for lines above the word. When set, check_data_lines expects
    // copies of the word there and build_data_maps widens the inputs to match; otherwise those
    // lines must be unused.
    m_check_data_demux = m_promote_dual_to_bidir || m_five_line_groups;
}

void ASM_SINGLE_RAM_MODEL_DKN_MEAB::print(std::ostream& out, int indent, DEV_GLOBAL_ID location,
                                          int32_t asm_index) const
{
    if (m_ram_usage != NOT_USED)
        print_kind(out, indent, "******* HALVERN MEAB SINGLE RAM MODEL *********");
    ASM_SINGLE_RAM_MODEL_BASE::print(out, indent, location, asm_index);
}

// Normalising has to come before remapping. The normalise methods copy registers and physical port
// flags from one port to the other while the selects still name the atom's clocks and clears; the
// remap methods then read those flags and toggle the selects in place. In the other order a port
// could receive selects that are already moved and have them moved again.
void ASM_SINGLE_RAM_MODEL_DKN_MEAB::load_ram_modes(CDB_ATOM_NODE* atom)
{
    read_atom_modes(atom, k_wide_flags, k_narrow_flags);
    const bool is_intrinsic_rom = base_family_is(k_lowbeck_families) && CUT_RAM_UTIL::is_intrinsic_rom(atom);
    // An atom packed on one port must leave the flag of the other port alone, since that one
    // belongs to its partner. An unpacked atom passes both tests and sets both flags.
    if (!m_packed_on_port_b)
        m_is_intrinsic_rom_a = is_intrinsic_rom;
    if (!m_packed_on_port_a)
        m_is_intrinsic_rom_b = is_intrinsic_rom;
    read_feed_through_mode(atom);

    decide_on_appending_data_inputs();
    // An atom packed on port B has its own normalising step. One packed on port A needs none, so
    // neither branch runs for it.
    if (m_packed_on_port_b)
        normalise_packed_port_b();
    else if (!m_packed_mode)
        normalise_kind();
    if (remaps_port_a())
        remap_port_a();
    if (remaps_port_b())
        remap_port_b();
    // process_end_of_phase does nothing until this is set, so it marks a block whose modes are
    // ready to be checked.
    m_ram_usage = RAM_OR_ROM;
}

// Gives each physical port the registers that it provides for the atom.
void ASM_SINGLE_RAM_MODEL_DKN_MEAB::normalise_kind()
{
    // The first matching kind wins and an atom with none of them is an error. The bidirectional
    // kind already describes both ports, so it just sets the flag that makes build_data_maps
    // handle port B along with port A.
    if (m_ram_mode_a.test(CDB_RAM_SINGLE_PORT))
        normalise_single_port();
    else if (m_ram_mode_a.test(CDB_RAM_DUAL_PORT))
        normalise_dual_port();
    else if (m_ram_mode_a.test(CDB_RAM_BIDIR_DUAL_PORT))
        m_native_bidir_dual = true;
    else if (m_ram_mode_a.test(CDB_RAM_ROM))
        normalise_rom();
    else
        INTERNAL_ERROR("Illegal ram type assigned to the MEAB");
}

void ASM_SINGLE_RAM_MODEL_DKN_MEAB::normalise_single_port()
{
    const CDB_RAM_MODE& a = m_ram_mode_a;
    CDB_RAM_MODE& b = m_ram_mode_b;
    INTERNAL_ASSERT_TEXT(!b.test(k_read_enable_register.has_clear),
                         "MEAB spram - The RE Register clear flag is being set for non existant RE port");
    // A block that is not built as a dual port works through port A alone. Port B loses its width
    // flags, and a wide word is refused because it needs the data lines of both ports.
    if (!a.test(k_built_as_dual_port)) {
        clear_flags(b, k_width_flags);
        INTERNAL_ASSERT_TEXT(!is_wide(a), "!(m_ram_mode_a.test(CDB_RAM_BY32) || m_ram_mode_a.test(CDB_RAM_BY36)|| "
                                          "m_ram_mode_a.test(CDB_RAM_BY40))");
        return;
    }

    // From here on one atom port is spread over two physical ports. Both see the same address and
    // must react to the same lines, so port B takes the physical port flags of port A even when
    // the word is narrow.
    share_register(k_address_register);
    use_write_enable_register_for_reading();
    copy_flags(b, a, k_physical_port_flags);
    copy_flags(b, a, {CDB_RAM_SAME_PORT_NEW_DATA, CDB_RAM_SAME_PORT_OLD_DATA});
    if (!is_wide(a))
        return;
    // A wide word also crosses the data lines of port B, so the data and byte enable registers
    // there, with their enables and bypasses, have to behave as those of port A do.
    share_register(k_data_in_register);
    k_data_out_register.copy(b, a);
    share_register(k_byte_enable_register);
    for (const RAM_FLAG_LIST flags : {k_bypass_flags, k_input_enable_flags, k_core_enable_flags, k_output_enable_flags})
        copy_flags(b, a, flags);
}

void ASM_SINGLE_RAM_MODEL_DKN_MEAB::normalise_dual_port()
{
    CDB_RAM_MODE& a = m_ram_mode_a;
    CDB_RAM_MODE& b = m_ram_mode_b;
    a.set(k_built_as_dual_port);
    b.set(k_built_as_dual_port);
    promote_dual_port_if_needed({CDB_RAM_BY32, CDB_RAM_BY36});

    // The data leaves through the output register of port A, and when it is wide through both.
    if (!m_has_address_lines || is_wide(b)) {
        // The read side of the atom is described by the mode of port B. Its output register goes
        // to port A together with the flags that say which clock, clear and enable drive it; a
        // register copied without them would later be remapped by the wrong flags.
        k_data_out_register.copy(a, b);
        copy_flags(a, b, {CDB_RAM_CLOCK1_PHYSICAL_PORT, CDB_RAM_CLEAR1_PHYSICAL_PORT, CDB_RAM_OUTPUT_REG_BYPASS_CE});
        copy_flags(a, b, k_output_enable_flags);
        // A narrow word leaves through port A alone, so the register must not stay on port B as
        // well, where later checks would ask for a clock and clear on its behalf. This can happen
        // only after the copy above.
        if (!is_wide(b))
            k_data_out_register.remove(b);
    }
    // Here it is the write width that counts, as port A is the writing port. Reading and writing
    // may differ in width, so this test is separate from the one on port B.
    if (is_wide(a)) {
        share_register(k_data_in_register);
        share_register(k_byte_enable_register);
    }
}

void ASM_SINGLE_RAM_MODEL_DKN_MEAB::normalise_rom()
{
    check_rom_registers("MEAB");
    if (!m_ram_mode_a.test(k_built_as_dual_port)) {
        clear_flags(m_ram_mode_b, k_width_flags);
        return;
    }
    // A ROM built as a dual port is read through port B, so port A gives up its width before the
    // move.
    clear_flags(m_ram_mode_a, k_width_flags);
    move_rom_to_port_b();
    copy_flags(m_ram_mode_b, m_ram_mode_a, k_bypass_flags);
    // The test must look at port B, because the width flags of port A were cleared above. A wide
    // ROM needs the output registers of both ports, hence the copy from A to B.
    if (is_wide(m_ram_mode_b))
        k_data_out_register.copy(m_ram_mode_b, m_ram_mode_a);
}

// After the remapping, the select flags name the lines of the block, not the clocks and clears of the atom. The input
// registers of port A move as one.
void ASM_SINGLE_RAM_MODEL_DKN_MEAB::remap_port_a()
{
    CDB_RAM_MODE& mode = m_ram_mode_a;
    if (mode.test(CDB_RAM_CLOCK0_PHYSICAL_PORT))
        move_input_registers(k_port_a_input_registers, mode);
    // Whether the input registers use clear 0 is settled once, before the loop. Testing again
    // inside it would see selects that the loop has already toggled. Registers that are not
    // present are left as they are.
    if (mode.test(CDB_RAM_CLEAR0_PHYSICAL_PORT) && input_registers_use_clear(mode, false))
        for (const RAM_REGISTER& reg : k_port_a_input_registers)
            if (mode.test(reg.present))
                reg.toggle_clear(mode);
    remap_output_register(mode);
}

void ASM_SINGLE_RAM_MODEL_DKN_MEAB::remap_port_b()
{
    CDB_RAM_MODE& mode = m_ram_mode_b;
    bool any_has_moved = false;
    // Unlike port A, the input registers here are judged one by one, since one may be on a crossed
    // clock while another is not.
    for (const RAM_REGISTER& reg : k_port_b_input_registers) {
        if (reg.clock_is_crossed(mode)) {
            reg.toggle_clock(mode);
            any_has_moved = true;
        }
        if (mode.test(reg.present) && reg.clear_is_crossed(mode))
            reg.toggle_clear(mode);
    }
    // The enables belong to the port and not to a single register, so they move once, however many
    // registers have moved.
    if (any_has_moved)
        move_input_enables(mode);
    remap_output_register(mode);
}

void ASM_SINGLE_RAM_MODEL_DKN_MEAB::remap_output_register(CDB_RAM_MODE& mode) const
{
    // Called last for both ports. The output register has its own clock and clear selects, so it
    // may move while the input registers stay, or stay while they move.
    if (k_data_out_register.clock_is_crossed(mode))
        move_output_register(mode);
    if (can_clear_output(mode) && k_data_out_register.clear_is_crossed(mode))
        k_data_out_register.toggle_clear(mode);
}

// The families with address lines can clear the output latch as well.
bool ASM_SINGLE_RAM_MODEL_DKN_MEAB::can_clear_output(const CDB_RAM_MODE& mode) const
{
    return m_has_address_lines || mode.test(CDB_RAM_REG_DATA_OUT);
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_MEAB::probe_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                           uint32_t index) const
{
    INTERNAL_ASSERT_TEXT(atom->is_ram(), "Unsupported atom type");
    // Tells the shared probe when a clear of this block counts as used: either the output or an
    // input register names it. The output is asked through can_clear_output, so in families with
    // address lines a clear can count even when no output register is present.
    const auto medium_is_clear_used = [this](const CDB_RAM_MODE& mode, bool clear) {
        const bool medium_output_uses_clear = can_clear_output(mode) && output_register_uses_clear(mode, clear);
        return medium_output_uses_clear || input_registers_use_clear(mode, clear);
    };
    return probe_any_input(atom, get_packing(atom), port, index, medium_is_clear_used);
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN_MEAB::get_pia_bit(const CDB_RE_OBJECT* source_oterm) const
{
    // Returns a mask with a single bit, found by shifting the first bit of a group by the line
    // number of the node. The range checks on the index keep the shift inside its group.
    const CDB_RE_NODE* pia_re_node = source_oterm->get_my_node();
    if (base_family_is(k_deep_meab_families))
        return get_twelve_line_pia_bit(pia_re_node);

    const uint32_t index = asm_ram_get_line(pia_re_node);
    if (s_base_family == DEV_FAMILY_DASKIN) {
        INTERNAL_ASSERT(index < 4);
        return (pia_re_node->get_re_type() == CDB_RE_MEAB_SEC_RIGHT_INPUT_ENUM ? PIA4 : PIA0) << index;
    }
    INTERNAL_ASSERT_TEXT(base_family_is({DEV_FAMILY_LOWBECK, DEV_FAMILY_PENDROWII}), "no support for this family");
    INTERNAL_ASSERT(pia_re_node->get_re_type() != CDB_RE_MEAB_SEC_RIGHT_INPUT_ENUM);
    INTERNAL_ASSERT(index < 8);
    return PIA0 << index;
}

// Blocks that were never loaded leave at once. For the others the order matters in places:
// settle_enable_bypass asks which clock the output registers use, so it relies on the remapping
// done in load_ram_modes, and it rewrites flags that were stored per port into flags stored per
// clock.
void ASM_SINGLE_RAM_MODEL_DKN_MEAB::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    if (m_ram_usage != RAM_OR_ROM)
        return;
    check_usage();
    check_data_lines(DATA, m_ram_mode_a);
    // Port B has a write width of its own in the bidirectional mode; in the other modes its data
    // lines are not held to one here.
    if (m_ram_mode_a.test(CDB_RAM_BIDIR_DUAL_PORT))
        check_data_lines(DATA_B, m_ram_mode_b);

    for (const bool line : {false, true})
        check_line_use(CLEAR, line, needs_medium_clear(line));
    for (const bool line : {false, true})
        check_line_use(CLOCK, line, needs_clock(line));
    if (base_family_is(k_bypass_families))
        settle_enable_bypass();
    if (m_has_address_lines)
        settle_clock_enables();

    check_address_count(PORT_A);
    check_address_count(PORT_B);
    if (m_has_address_lines)
        tie_read_enables({CDB_RAM_BY32, CDB_RAM_BY36});
    check_intrinsic_roms();
}

void ASM_SINGLE_RAM_MODEL_DKN_MEAB::check_data_lines(RAM_INPUT_PORT_TYPE type, const CDB_RAM_MODE& mode) const
{
    // The width is turned from bits into lines first. With nine-line groups a width of 8 covers 9
    // lines and 16 covers 18, because the extra line of a group lies inside the word's span even
    // when it carries nothing.
    const uint32_t width = round_up(asm_ram_write_width(mode));
    if (m_check_data_demux)
        check_demux(m_ram_input_lists[type], width);
    else
        require_unused_from(type, width);
}

// Every copy of a narrow word on the lower half of the bus must come from the same outputs.
void ASM_SINGLE_RAM_MODEL_DKN_MEAB::check_demux(const LINES& lines, uint32_t width) const
{
    // Half the bus is 20 lines with groups of five and 18 with groups of nine. A word that fills
    // it has no copies there, and a width of 0 has nothing to compare.
    const uint32_t group = get_group_lines();
    const uint32_t half_bus = m_five_line_groups ? 4 * group : 2 * group;
    if (width == 0 || width >= half_bus)
        return;

    const auto line_of = [&](uint32_t bit) { return width < group ? get_position(bit) : bit; };
    for (uint32_t line = 0; line < width; ++line) {
        uint32_t copies = 0;
        uint32_t mismatches = 0;
        for (uint32_t bit = line + width; line_of(bit) < half_bus; bit += width, ++copies)
            mismatches += !have_same_source(lines, line, line_of(bit));
        // Of the three copies of a five-bit word, one is enough.
        if (m_five_line_groups && width == group)
            mismatches = mismatches == copies;
        // One report for each copy that differs. For the five-bit word the count has been reduced
        // to 0 or 1 by now, so a line is reported once and only if all its copies differ.
        for (; mismatches > 0; --mismatches)
            report_improper_demux(true);
    }
}

bool ASM_SINGLE_RAM_MODEL_DKN_MEAB::needs_medium_clear(bool line) const
{
    if (m_has_address_lines)
        return needs_clear(line, {k_data_out_register, k_address_register});
    if (needs_clear(line, {k_data_out_register}))
        return true;
    if (s_base_family != DEV_FAMILY_DASKIN)
        return false;
    const auto has_clear = [&](const RAM_REGISTER& reg) { return m_ram_mode_a.test(reg.has_clear); };
    return any_names_clear(k_port_b_input_registers, m_ram_mode_b, line) ||
           (!line && std::ranges::any_of(k_port_a_input_registers, has_clear));
}

// Afterwards the output bypass of port A is that of clock 0, and the bypass of port B that of clock 1.
void ASM_SINGLE_RAM_MODEL_DKN_MEAB::settle_enable_bypass()
{
    // Both results are gathered before either flag is written, since each clock has to look at the
    // flags of both ports. If port A has its output register on clock 1 with the bypass on, and
    // port B has none, the result is {false, true}: the flag leaves port A and appears on port B.
    std::array<bool, 2> is_bypassed{};
    for (const bool clock : {false, true}) {
        const bool serves_a = output_register_uses_clock(m_ram_mode_a, clock);
        const bool serves_b = output_register_uses_clock(m_ram_mode_b, clock);
        // A clock has a single bypass setting, so two output registers on the same clock must
        // agree on it.
        if (serves_a && serves_b)
            require_equal_on_both_ports({CDB_RAM_OUTPUT_REG_BYPASS_CE});
        is_bypassed[clock] = (serves_a && m_ram_mode_a.test(CDB_RAM_OUTPUT_REG_BYPASS_CE)) ||
                             (serves_b && m_ram_mode_b.test(CDB_RAM_OUTPUT_REG_BYPASS_CE));
    }
    m_ram_mode_a.set(CDB_RAM_OUTPUT_REG_BYPASS_CE, is_bypassed[0]);
    m_ram_mode_b.set(CDB_RAM_OUTPUT_REG_BYPASS_CE, is_bypassed[1]);
    if (shares_input_clock(k_port_a_input_registers))
        require_equal_on_both_ports({CDB_RAM_INPUT_REG_BYPASS_CE});
}

void ASM_SINGLE_RAM_MODEL_DKN_MEAB::check_address_count(PORT_NAME port) const
{
    const bool is_a = port == PORT_A;
    // Ports that only write or only read have address lists of their own. If that list is empty,
    // the address comes from the list of a port that can do both.
    RAM_INPUT_PORT_TYPE type = is_a ? WRITE_ADDRESS : READ_ADDRESS;
    if (m_ram_input_lists[type].empty())
        type = is_a ? ADDRESS : ADDRESS_B;
    INTERNAL_ASSERT_TEXT(!m_ram_input_lists[type].empty(), "i != m_ram_input_lists.end()");

    const CDB_RAM_MODE& mode = get_ram_mode(port);
    const auto bits = k_address_bits_by_width.find(asm_ram_write_width(mode));
    INTERNAL_ASSERT_TEXT(bits != k_address_bits_by_width.end(),
                         is_a ? "Port A : Unknown ram mode" : "Port B : Unknown ram mode");
    // The table assumes 12 lines, so the limit shifts by however many more or fewer the device
    // has. With 13 lines a port of width 9 may use 10 instead of 9.
    int limit = bits->second;
    if (m_has_address_lines)
        limit += static_cast<int>(get_constant(ASMDB_DIRT_CONST_NUM_RAM_ADDRESS_LINES)) - k_full_address_bits;

    const auto count = static_cast<int>(count_used_lines(type));
    const char* limit_name = is_a ? "porta_count_limit" : "portb_count_limit";
    const bool stalls = count_used_lines(is_a ? ADDRESS_STALL : ADDRESS_STALL_B) != 0;
    // Normally a shallow memory may leave address lines unused and just the upper limit holds. In
    // these cases the count must match exactly, except that a packed port may be one line short.
    const bool is_exact = s_base_family == DEV_FAMILY_DASKIN || (stalls && s_base_family != DEV_FAMILY_MERROW);
    if (is_exact && count != limit && !(count == limit - 1 && mode.test(CDB_RAM_PACKED)))
        INTERNAL_ERROR_FMT("(port_count == {0}) || ((port_count == {0}-1) && {1}.test(CDB_RAM_PACKED))", limit_name,
                           get_mode_name(port));
    if (count > limit)
        INTERNAL_ERROR_FMT("port_count <= {}", limit_name);
}

// The clock enable is what keeps such a port from being written.
void ASM_SINGLE_RAM_MODEL_DKN_MEAB::check_intrinsic_roms() const
{
    for (const PORT_NAME port : {PORT_A, PORT_B}) {
        const CDB_RAM_MODE& mode = get_ram_mode(port);
        // Port A is looked up on clock 0 without a test, while port B follows its data input
        // select.
        const bool clock = port == PORT_B && mode.test(CDB_RAM_DATA_IN_CLOCK);
        if (is_intrinsic_rom(port) && mode.test(CDB_RAM_REG_WRITE_ENABLE) &&
            get_line_or_unused(CLOCK, clock).source_oterm && get_line_or_unused(WRITE_ENABLE, port).source_oterm)
            require_clear(port, {CDB_RAM_INPUT_REG_BYPASS_CE});
    }
}
