// The large block: its modes and its checks. The inputs and the data maps have files of their own.
#include "comp/asmram/models/asm_ram_model_dkn.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"

#include <ostream>

namespace {

// CDB_RAM_BY144 is left out. That width takes the buses of both ports, so normalise_kind refuses
// it for a packed or a single-port atom.
constexpr RAM_FLAG_LIST k_packed_widths = {CDB_RAM_BY1,  CDB_RAM_BY2,  CDB_RAM_BY4,  CDB_RAM_BY8,  CDB_RAM_BY9,
                                           CDB_RAM_BY16, CDB_RAM_BY18, CDB_RAM_BY32, CDB_RAM_BY36, CDB_RAM_BY72};
constexpr RAM_FLAG_LIST k_rom_widths = {CDB_RAM_BY8,  CDB_RAM_BY9,  CDB_RAM_BY16, CDB_RAM_BY18,
                                        CDB_RAM_BY32, CDB_RAM_BY36, CDB_RAM_BY72};

// Indexed by the connection status in print, so the order has to follow that of the enumeration.
constexpr const char* k_labclk_status_texts[] = {"PORT_A", "PORT_B", "NOT CONNECTED", "CONNECTED"};

// Whether the atom's clock is in use at the port and arrives on that line.
bool clock_is_on_line(const CDB_RAM_MODE& mode, bool clock, bool line)
{
    return is_clock_used(mode, clock) && get_physical_clock(mode, clock) == line;
}

} // namespace

// The family is reduced to one of three designs, and the later steps ask for the design instead of
// the family. A family outside them is an error, so no instance goes on without a design.
ASM_SINGLE_RAM_MODEL_DKN_MRAM::ASM_SINGLE_RAM_MODEL_DKN_MRAM(const PORT_MAPS& port_maps)
    : ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT(port_maps, BLOCK_MRAM, PIA11)
{
    if (base_family_is(k_lowbeck_families))
        m_design = DESIGN::LOWBECK;
    else if (base_family_is({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_WJW, DEV_FAMILY_BORELL}))
        m_design = DESIGN::BORELL;
    else if (s_base_family == DEV_FAMILY_DASKIN)
        m_design = DESIGN::DASKIN;
    else
        INTERNAL_ERROR("unknown family");
    // Both are features of this design alone: without the first, data lines above the word must be
    // unused, and with it they must repeat the word.
    m_check_data_demux = m_promote_dual_to_bidir = m_design == DESIGN::BORELL;
}

RAM_LABCLK_CONNECTION_STATUS ASM_SINGLE_RAM_MODEL_DKN_MRAM::get_labclk_connection_status(DEV_GLOBAL_ID labclk) const
{
    const auto found = m_labclk_connection_map.find(labclk);
    // A clock that was never recorded counts as not connected. The lookup adds no entry, so asking
    // does not change what print lists.
    return found == m_labclk_connection_map.end() ? LABCLK_NOT_CONNECTED : found->second;
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::print(std::ostream& out, int indent, DEV_GLOBAL_ID location,
                                          int32_t asm_index) const
{
    if (m_ram_usage != NOT_USED) {
        print_kind(out, indent, "******* HALVERN MRAM SINGLE RAM MODEL *********");
        // A negative indent would turn into a huge length for the string, so it is raised to 0.
        const std::string tabs(std::max(indent, 0), '\t');
        out << tabs << "LABCLK PORT MAPPING:\n";
        for (const auto& [gid, status] : m_labclk_connection_map)
            out << tabs << '\t' << s_ddb_proxy->get_die_info()->get_element_name(gid) << " --> "
                << k_labclk_status_texts[status] << '\n';
    }
    ASM_SINGLE_RAM_MODEL_BASE::print(out, indent, location, asm_index);
}

// The modes are normalised while the selects still name the atom's clocks and clears, and moved to
// the lines of the block afterwards. Moving first would leave normalise_dual_port and
// normalise_rom copying selects that have already changed.
void ASM_SINGLE_RAM_MODEL_DKN_MRAM::load_ram_modes(CDB_ATOM_NODE* atom)
{
    read_atom_modes(atom, {}, k_packed_widths);
    // Feed-through and error correction exclude each other, so the flag must be clear on port A.
    if (read_feed_through_mode(atom))
        require_clear(PORT_A, {CDB_RAM_ENABLE_ECC});

    decide_on_appending_data_inputs();
    INTERNAL_ASSERT_TEXT(m_has_address_lines || !m_ram_mode_a.test(CDB_RAM_ROM), "Illegal large RAM flag - ROM");
    normalise_kind();
    move_clocks(m_ram_mode_a, k_port_a_input_registers, remaps_port_a());
    move_clocks(m_ram_mode_b, k_port_b_input_registers, remaps_port_b());
    // The other designs do not move clears. check_lowbeck_controls instead insists that the clear
    // already arrives on the line of its port.
    if (m_design == DESIGN::BORELL)
        move_clears();
    m_ram_usage = RAM_OR_ROM;
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::normalise_kind()
{
    // Packing is asked first, since a packed atom holds one port and must not touch the mode of
    // the other. On port A nothing is left to rearrange; on port B a further step is needed.
    if (m_packed_on_port_a) {
        require_clear(PORT_A, {CDB_RAM_BY144});
    } else if (m_packed_on_port_b) {
        require_clear(PORT_B, {CDB_RAM_BY144});
        normalise_packed_port_b();
    } else if (m_ram_mode_a.test(CDB_RAM_SINGLE_PORT)) {
        // A single port of this block stays on port A and is never spread over two ports, unlike
        // in the medium block.
        require_clear(PORT_A, {k_built_as_dual_port, CDB_RAM_BY144});
        clear_flags(m_ram_mode_b, k_width_flags);
    } else if (m_ram_mode_a.test(CDB_RAM_DUAL_PORT)) {
        normalise_dual_port();
    } else if (m_ram_mode_a.test(CDB_RAM_BIDIR_DUAL_PORT)) {
        // The atom already describes both ports, so no registers have to be copied.
        m_native_bidir_dual = true;
    } else {
        INTERNAL_ASSERT_TEXT(m_ram_mode_a.test(CDB_RAM_ROM), "Illegal ram type assigned to large RAM");
        normalise_rom();
    }
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::normalise_dual_port()
{
    promote_dual_port_if_needed({CDB_RAM_BY72});
    // The widest word needs the data lines of both ports for writing and for reading. It is
    // therefore all or nothing: one port at 144 with the other narrower is refused.
    const bool uses_both_buses = m_ram_mode_a.test(CDB_RAM_BY144);
    INTERNAL_ASSERT_TEXT(m_ram_mode_b.test(CDB_RAM_BY144) == uses_both_buses,
                         "Mixed width not supported in large RAM simple dual");
    // Port B reads, so its setting for the output register is the one that counts, and port A
    // takes it at any width.
    copy_flags(m_ram_mode_a, m_ram_mode_b, {CDB_RAM_OUTPUT_REG_BYPASS_CE});
    if (uses_both_buses) {
        m_ram_mode_a.set(k_built_as_dual_port);
        m_ram_mode_b.set(k_built_as_dual_port);
        // Half of the word leaves through each port, so port A needs the same output register as
        // port B. Port B keeps its own, and needs_output_clear relies on the two being alike.
        k_data_out_register.copy(m_ram_mode_a, m_ram_mode_b);
    }
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::normalise_rom()
{
    check_rom_registers("MRAM");
    // A ROM on one port stays at port A, and port B gives up its width.
    if (!m_ram_mode_a.test(k_built_as_dual_port)) {
        clear_flags(m_ram_mode_b, k_rom_widths);
        return;
    }
    clear_flags(m_ram_mode_a, k_rom_widths);
    move_rom_to_port_b();
    // Port B is tested because the width of port A is gone by now. At 72 the output registers of
    // both ports take part, so port B gets a copy of that of port A.
    if (m_ram_mode_b.test(CDB_RAM_BY72))
        k_data_out_register.copy(m_ram_mode_b, m_ram_mode_a);
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::move_clocks(CDB_RAM_MODE& mode, RAM_REGISTER_LIST input_registers,
                                                bool is_remapped) const
{
    // Lowbeck bypasses a clock enable by running the register from the port's other line, without an enable.
    const bool bypasses_input = mode.test(CDB_RAM_INPUT_REG_BYPASS_CE);
    const bool bypasses_output = mode.test(CDB_RAM_OUTPUT_REG_BYPASS_CE);
    // The two groups of registers have to part only if exactly one of them bypasses its enable
    // while both run from the same clock. If both bypass or neither does, one line can serve them,
    // and without an output register there is nothing to part.
    const bool splits_clock = m_design == DESIGN::LOWBECK && bypasses_input != bypasses_output &&
                              mode.test(CDB_RAM_REG_DATA_OUT) &&
                              input_registers_use_clock(mode, mode.test(CDB_RAM_DATA_OUT_CLOCK));
    bool moves_input = splits_clock && bypasses_input;
    bool moves_output = splits_clock && bypasses_output;

    // Two reasons to move cancel out, hence the exclusive or. If the input registers bypass their
    // enable and their clock is also crossed, true ^ true gives false and they stay where they
    // are. Nothing is moved inside the loop, because the tests read the very selects that a move
    // changes.
    for (const bool clock : {false, true}) {
        if (is_remapped && get_physical_clock(mode, clock) != clock) {
            moves_input ^= input_registers_use_clock(mode, clock);
            moves_output ^= output_register_uses_clock(mode, clock);
        }
    }
    if (moves_input)
        move_input_registers(input_registers, mode);
    if (moves_output)
        move_output_register(mode);
}

// Of the input registers only that of the address has a clear.
void ASM_SINGLE_RAM_MODEL_DKN_MRAM::move_clears()
{
    // Moves the address and the output register independently, since they may use different
    // clears.
    const auto move = [](CDB_RAM_MODE& mode, bool moves_address) {
        if (moves_address && mode.test(k_address_register.present))
            k_address_register.toggle_clear(mode);
        if (k_data_out_register.clear_is_crossed(mode))
            k_data_out_register.toggle_clear(mode);
    };
    // Port A decides by clear 0 and whether its input registers use it, port B by the address
    // register's own select. Both answers are found before the call toggles anything.
    if (remaps_port_a())
        move(m_ram_mode_a,
             m_ram_mode_a.test(CDB_RAM_CLEAR0_PHYSICAL_PORT) && input_registers_use_clear(m_ram_mode_a, false));
    if (remaps_port_b())
        move(m_ram_mode_b, k_address_register.clear_is_crossed(m_ram_mode_b));
}

// Relies on load_ram_modes having moved the selects, as the checks compare them with the lines
// that are really connected. A block that was not loaded is skipped.
void ASM_SINGLE_RAM_MODEL_DKN_MRAM::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    if (m_ram_usage != RAM_OR_ROM)
        return;
    check_usage();
    INTERNAL_ASSERT_TEXT(!m_ram_mode_a.test(CDB_RAM_READ_DURING_WRITE) && !m_ram_mode_b.test(CDB_RAM_READ_DURING_WRITE),
                         "MRAM - Read during write incorrectly set");
    check_data_lines(PORT_A);
    // In the other modes port B has no write data of its own to check.
    if (m_ram_mode_a.test(CDB_RAM_BIDIR_DUAL_PORT))
        check_data_lines(PORT_B);

    // Two of the designs end with their checks. The third goes on to settle its clock enables and
    // tie its read enables, after the lines have been checked.
    switch (m_design) {
    case DESIGN::LOWBECK: return check_lowbeck_controls();
    case DESIGN::DASKIN: return check_daskin_controls();
    case DESIGN::BORELL:
        check_borell_controls();
        settle_clock_enables();
        tie_read_enables({CDB_RAM_BY72});
    }
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::check_data_lines(PORT_NAME port) const
{
    const RAM_INPUT_PORT_TYPE type = port == PORT_A ? DATA : DATA_B;
    const uint32_t width = get_spanned_lines(asm_ram_write_width(get_ram_mode(port)));
    if (!m_check_data_demux)
        return require_unused_from(type, width);
    // These words can be repeated over the bus; other spans are not compared.
    if (!is_one_of(width, {9, 18, 36}))
        return;
    for (uint32_t line = 0; line < width; ++line)
        for (uint32_t copy = line + width; copy < get_demux_lines(port); copy += width)
            if (!have_same_source(m_ram_input_lists[type], line, copy))
                report_improper_demux(port == PORT_B);
}

// Without address lines, clear line 0 serves the output register of port A and line 1 that of port B.
bool ASM_SINGLE_RAM_MODEL_DKN_MRAM::needs_output_clear(PORT_NAME port) const
{
    const CDB_RAM_MODE& a = m_ram_mode_a;
    const bool a_has_clear = a.test(CDB_RAM_REG_DATA_OUT_CLEAR);
    const bool b_has_clear = m_ram_mode_b.test(CDB_RAM_REG_DATA_OUT_CLEAR);
    const bool is_dual = a.test(CDB_RAM_DUAL_PORT);
    const bool both_read = has_any(a, {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_PACKED});
    // Port A needs the clear only if it reads. A dual port below 144 reads at port B alone, so a
    // clear flag on port A does not count there.
    if (port == PORT_A)
        return a_has_clear && ((is_dual && a.test(CDB_RAM_BY144)) || both_read || a.test(CDB_RAM_SINGLE_PORT));
    // At 144 the register is the same on both ports, so the flag of port A answers for port B too.
    // Below that port B answers for itself.
    return (is_dual && (a.test(CDB_RAM_BY144) ? a_has_clear : b_has_clear)) || (both_read && b_has_clear);
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::check_lowbeck_controls() const
{
    std::array<bool, 4> needs_line{};
    // Four clock lines, two for each port. The atom may use two clocks at a port, but they must
    // not arrive on the same line, as one line can carry just one of them.
    for (uint32_t index = 0; index < needs_line.size(); ++index) {
        const auto [port, line] = get_lowbeck_clock_line(index);
        const bool carries_clock_0 = clock_is_on_line(get_ram_mode(port), false, line);
        const bool carries_clock_1 = clock_is_on_line(get_ram_mode(port), true, line);
        if (carries_clock_0 && carries_clock_1)
            INTERNAL_ERROR_FMT("conflicting CLOCKn_PHYSICAL_PORT flags on Port {} MRAM", port == PORT_A ? 'A' : 'B');
        needs_line[index] = carries_clock_0 || carries_clock_1;
    }

    for (const PORT_NAME port : {PORT_A, PORT_B}) {
        const bool clear = get_ram_mode(port).test(CDB_RAM_DATA_OUT_CLEAR);
        // Compares the line on which the atom's clear arrives with the one wired to the port: 0
        // for port A and 1 for port B. The test is skipped if no clear is connected or the
        // register does not need it.
        if (get_line_or_unused(CLEAR, port).source_oterm && needs_output_clear(port) &&
            get_physical_clear(get_ram_mode(port), clear) != (port == PORT_B))
            INTERNAL_ERROR_FMT("Bad CLEAR{:d}_PHYSICAL_PORT setting on MRAM Port {}", clear,
                               port == PORT_A ? 'A' : 'B');
    }

    for (uint32_t index = 1; index < needs_line.size(); ++index)
        check_line_use(CLOCK, index, needs_line[index]);
    for (const PORT_NAME port : {PORT_A, PORT_B})
        check_line_use(CLEAR, port, needs_output_clear(port));
    check_line_use(CLOCK, 0, needs_line[0]);
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::check_borell_controls() const
{
    check_line_use(CLOCK, 1, needs_clock(true));
    // Both the output and the address register can use a clear, and move_clears has already made
    // their selects name the lines of the block.
    for (const bool line : {false, true})
        check_line_use(CLEAR, line, needs_clear(line, {k_data_out_register, k_address_register}));
    check_line_use(CLOCK, 0, needs_clock(false));
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::check_daskin_controls() const
{
    // Here a line serves both ports, so the needs of the two are combined, whereas
    // check_lowbeck_controls keeps four separate lines.
    std::array<bool, 2> needs_line{};
    for (const bool line : {false, true}) {
        const auto carries = [&](bool clock) {
            return clock_is_on_line(m_ram_mode_a, clock, line) || clock_is_on_line(m_ram_mode_b, clock, line);
        };
        // In a packed block the ports belong to different atoms, each with its own numbering.
        // Clock 0 of one and clock 1 of the other may then be the same signal on one line, so this
        // is no conflict.
        if (carries(false) && carries(true) && !m_packed_mode)
            INTERNAL_ERROR_FMT("conflicting CLOCKn_PHYSICAL_PORT flags on Halvern MRAM physical port {}",
                               line ? 'B' : 'A');
        needs_line[line] = carries(false) || carries(true);
    }
    if (!m_packed_mode)
        check_line_use(CLOCK, 1, needs_line[1]);
    for (const PORT_NAME port : {PORT_A, PORT_B})
        check_line_use(CLEAR, port, needs_output_clear(port));
    check_line_use(CLOCK, 0, needs_line[0]);
}
