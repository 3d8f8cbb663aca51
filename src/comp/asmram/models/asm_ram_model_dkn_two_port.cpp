// What the medium and the large block share.
#include "comp/asmram/models/asm_ram_model_dkn.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cga_interface.h"
#include "platform/toolbox/cut_ram_util.h"

#include <ostream>

namespace {

// The input of the atom's `port` that sits on a line of the bus called `bus_name`.
CDB_ATOM_ITERM* probe_bus(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t line, const char* bus_name)
{
    // A result of -1 means that the atom has no bit on this line. Nothing is printed then and the
    // caller gets null.
    const int bit = CUT_RAM_UTIL::get_logical_index(atom, port, line);
    if (bit == -1)
        return nullptr;
    if (ASM_RAM_MODEL_SPACE::s_dump_ram_routing)
        ramgen_debug_print("%s: Physical index = %d , Logical Index = %d", bus_name, line, bit);
    return asm_ram_get_iterm(atom, port, bit);
}

} // namespace

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::print_kind(std::ostream& out, int indent, const char* title) const
{
    // A negative indent is raised to 0, because the string constructor would take it as an
    // enormous length.
    out << fmt::format("{0}{1}\n{0}PACKED MODE:\t{2}\n{0}NATIVE BIDIR DUAL:\t{3}\n",
                       std::string(std::max(indent, 0), '\t'), title, m_packed_mode, m_native_bidir_dual);
}

// At most one of the two results is true. An atom that is not packed gets neither, which callers
// read as owning both ports of the block.
auto ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::get_packing(const CDB_ATOM_NODE* atom) -> PACKING
{
    if (!asm_ram_is_packed(atom))
        return {};
    const bool on_a = CUT_RAM_UTIL::get_physical_port(atom) == CDB_RAM_PORT_A;
    return {on_a, !on_a};
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::read_atom_modes(const CDB_ATOM_NODE* atom, RAM_FLAG_LIST dropped_widths,
                                                        RAM_FLAG_LIST taken_widths)
{
    // The packing describes the atom read last, so the members set from it change when a second
    // packed atom is loaded into the same block.
    const PACKING packing = get_packing(atom);
    m_packed_on_port_a = packing.on_a;
    m_packed_on_port_b = packing.on_b;
    m_packed_mode = packing.on_a || packing.on_b;
    m_native_bidir_dual = false;

    // A packed atom describes itself on its own port A, whichever half of the block it occupies.
    // Its mode goes to that half only and the other half is left untouched, so two packed atoms
    // can be read one after the other. An unpacked atom fills both.
    CDB_RAM_MODE own_a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
    const CDB_RAM_MODE own_b = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
    if (m_packed_mode)
        own_a.clear(CDB_RAM_BIDIR_DUAL_PORT);
    else
        m_ram_mode_b = own_b;
    if (!m_packed_on_port_b) {
        m_ram_mode_a = own_a;
        return;
    }
    m_ram_mode_b = own_a;
    // Clearing comes before copying, so a width that is in both lists ends up as the atom's port B
    // has it.
    clear_flags(m_ram_mode_b, dropped_widths);
    copy_flags(m_ram_mode_b, own_b, taken_widths);
}

bool ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::read_feed_through_mode(const CDB_ATOM_NODE* atom)
{
    CDB_RAM_FEED_THROUGH_MODE_ENUM mixed_port_feed_through_mode{};
    INTERNAL_ASSERT(s_cga_interface->get_enum_data(atom, CGA_ENUM_MIXED_FEED_MODE, &mixed_port_feed_through_mode));
    const bool is_zero = mixed_port_feed_through_mode == CDB_RAM_FEED_THROUGH_OLD_DATA;
    // The member collects over all atoms read: once one of them wants old data it stays set. The
    // return value speaks for this atom alone.
    m_feed_through_mode_zero |= is_zero;
    return is_zero;
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::promote_dual_port_if_needed(RAM_FLAG_LIST too_wide)
{
    // All three conditions must hold, and the second depends on read_feed_through_mode having been
    // called for the atoms before.
    if (!m_promote_dual_to_bidir || !m_feed_through_mode_zero || !m_ram_mode_b.test(CDB_RAM_ADDRESS_CLOCK))
        return;
    // The widths in too_wide are ruled out on both ports before the flag is set, as the promoted
    // block could not offer them.
    require_clear(PORT_A, too_wide);
    require_clear(PORT_B, too_wide);
    m_ram_mode_a.set(CDB_RAM_BIDIR_DUAL_PORT);
    m_ram_mode_b.set(CDB_RAM_BIDIR_DUAL_PORT);
}

// The write enable of an atom on port B uses the block's read-enable register.
void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::normalise_packed_port_b()
{
    // The copy has to come first, since removing the write-enable register erases the flags that
    // are copied.
    k_read_enable_register.copy(m_ram_mode_b, m_ram_mode_b, k_write_enable_register);
    k_write_enable_register.remove(m_ram_mode_b);
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::check_rom_registers(const char* block_name) const
{
    // A ROM uses neither a read enable on port B nor a write enable on port A, so a clear on
    // either register means that the flags are inconsistent.
    if (m_ram_mode_b.test(k_read_enable_register.has_clear))
        INTERNAL_ERROR_FMT("{} rom - no RE port yet the port register clear flag is being set", block_name);
    if (m_ram_mode_a.test(k_write_enable_register.has_clear))
        INTERNAL_ERROR_FMT("{} rom - no WE port yet the port register clear flag is being set", block_name);
    require_first_clock_and_clear(k_byte_enable_register);
}

// Makes port B of the block the reading port of a ROM that has only a port A. probe_port_input
// mirrors this by answering for the address and enables of port B with those of the atom's port A.
void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::move_rom_to_port_b()
{
    move_address_register_to_port_b();
    use_write_enable_register_for_reading();
    // The enables and the physical port flags have to go along with the registers, or port B would
    // be clocked by settings that the atom never gave it.
    for (const RAM_FLAG_LIST flags :
         {k_input_enable_flags, k_core_enable_flags, k_output_enable_flags, k_physical_port_flags})
        copy_flags(m_ram_mode_b, m_ram_mode_a, flags);
}

bool ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::remaps_port_b() const
{
    // The packing is asked first because m_ram_mode_a may belong to another atom when this one
    // sits on port B. Among unpacked atoms, only a single-port one that is not built as dual port
    // leaves port B alone.
    return !m_packed_on_port_a &&
           (m_packed_on_port_b || !m_ram_mode_a.test(CDB_RAM_SINGLE_PORT) || m_ram_mode_a.test(k_built_as_dual_port));
}

// What the registers use is asked of the atom, whose flags have not been remapped.
CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::probe_shared_control(const CDB_ATOM_NODE* atom, PACKING packing,
                                                                        bool line, const CONTROL_PORTS& ports,
                                                                        LINE_OF_CONTROL line_of,
                                                                        const USES_CONTROL& uses) const
{
    std::vector<CONTROL_USER> users;
    const auto add_user = [&](const CDB_RAM_MODE& routing, CDB_RAM_PORT_ENUM port_of_atom) {
        // Each user joins two views: the atom's own flags tell whether a line is used, and the
        // remapped mode of the block tells where it is routed. The mode is held by pointer, so it
        // has to be a member and not a temporary.
        const CDB_RAM_MODE own = CUT_RAM_UTIL::get_ram_mode(atom, port_of_atom);
        users.push_back({&routing, {uses(own, false), uses(own, true)}});
    };
    // An atom packed on port B is described by its own port A but routed by the block's port B.
    // Port B is added as a second user only for an unpacked atom that is not single-port.
    if (packing.on_b) {
        add_user(m_ram_mode_b, CDB_RAM_PORT_A);
    } else {
        add_user(m_ram_mode_a, CDB_RAM_PORT_A);
        if (!packing.on_a && !m_ram_mode_a.test(CDB_RAM_SINGLE_PORT))
            add_user(m_ram_mode_b, CDB_RAM_PORT_B);
    }
    return probe_control(atom, line, ports, line_of, users);
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::probe_any_input(const CDB_ATOM_NODE* atom, PACKING packing,
                                                                   DB_INPUT_PORT_TYPE port, uint32_t index,
                                                                   const USES_CONTROL& uses_clear) const
{
    const auto probe_clock = [&](const CONTROL_PORTS& ports) {
        return probe_shared_control(atom, packing, port == ports[1], ports, get_physical_clock, is_clock_used);
    };
    switch (port) {
    case DB_CLOCK0:
    case DB_CLOCK1: return probe_clock({DB_CLOCK0, DB_CLOCK1});
    case DB_ENABLE0:
    case DB_ENABLE1: return probe_clock({DB_ENABLE0, DB_ENABLE1});
    case DB_ENABLE2: return probe_clock({DB_ENABLE2, m_has_address_lines ? DB_ENABLE3 : DB_ENABLE1});
    case DB_ENABLE3: return probe_clock({m_has_address_lines ? DB_ENABLE2 : DB_ENABLE0, DB_ENABLE3});
    case DB_CLEAR0:
    case DB_CLEAR1:
        return probe_shared_control(atom, packing, port == DB_CLEAR1, {DB_CLEAR0, DB_CLEAR1}, get_physical_clear,
                                    uses_clear);
    default: return probe_port_input(atom, packing, port, index);
    }
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::probe_port_input(const CDB_ATOM_NODE* atom, PACKING packing,
                                                                    DB_INPUT_PORT_TYPE port, uint32_t index) const
{
    const bool is_of_port_a = is_one_of(port, {DB_PORT_A_DATA_IN, DB_PORT_A_BYTE_ENABLE, DB_PORT_A_ADDRESS,
                                               DB_PORT_A_ADDRESS_STALL, DB_PORT_A_READ_ENABLE, DB_PORT_A_WRITE_ENABLE});
    const bool is_of_port_b = is_one_of(port, {DB_PORT_B_DATA_IN, DB_PORT_B_BYTE_ENABLE, DB_PORT_B_ADDRESS,
                                               DB_PORT_B_ADDRESS_STALL, DB_PORT_B_READ_ENABLE, DB_PORT_B_WRITE_ENABLE});
    // A packed atom owns one half of the block, so inputs of the other half are answered with
    // null. From here on, port names a port of the block, which need not be the same port of the
    // atom.
    if ((is_of_port_a && packing.on_b) || (is_of_port_b && packing.on_a))
        return nullptr;

    // An atom that has only a port A may be served by port B of the block.
    const bool built_as_dual = m_ram_mode_a.test(k_built_as_dual_port);
    // The address moves to port B for a ROM built as dual port, and so do the enables. A
    // single-port atom built as dual port moves only its enables, which is why there are two
    // flags.
    const bool reads_at_b = packing.on_b || (built_as_dual && m_ram_mode_a.test(CDB_RAM_ROM));
    const bool enables_b = reads_at_b || (built_as_dual && m_ram_mode_a.test(CDB_RAM_SINGLE_PORT));
    switch (port) {
    case DB_PORT_A_DATA_IN: return probe_data(atom, port, m_data_ina_physical_to_logical_map, index);
    case DB_PORT_B_DATA_IN:
        return probe_data(atom, packing.on_b ? DB_PORT_A_DATA_IN : port, m_data_inb_physical_to_logical_map, index);
    case DB_PORT_A_BYTE_ENABLE: return probe_bus(atom, port, index, "Port A BE");
    case DB_PORT_B_BYTE_ENABLE: return probe_bus(atom, packing.on_b ? DB_PORT_A_BYTE_ENABLE : port, index, "Port B BE");
    // For a ROM built as dual port this gives null, and the same atom input is then found under
    // the address of port B.
    case DB_PORT_A_ADDRESS: return reads_at_b ? nullptr : probe_bus(atom, port, index, "Port A Address");
    case DB_PORT_B_ADDRESS: return probe_bus(atom, reads_at_b ? DB_PORT_A_ADDRESS : port, index, "Port B Address");
    case DB_PORT_A_WRITE_ENABLE:
    case DB_PORT_A_READ_ENABLE:
    case DB_PORT_A_ADDRESS_STALL: return reads_at_b ? nullptr : asm_ram_get_iterm(atom, port);
    case DB_PORT_B_ADDRESS_STALL: return asm_ram_get_iterm(atom, reads_at_b ? DB_PORT_A_ADDRESS_STALL : port);
    case DB_PORT_B_WRITE_ENABLE: return asm_ram_get_iterm(atom, enables_b ? DB_PORT_A_WRITE_ENABLE : port);
    case DB_PORT_B_READ_ENABLE:
        // Blocks with address lines take the atom's real read enable. The others read with the
        // write enable, as use_write_enable_register_for_reading arranged.
        if (enables_b)
            return asm_ram_get_iterm(atom, m_has_address_lines ? DB_PORT_A_READ_ENABLE : DB_PORT_A_WRITE_ENABLE);
        return atom->get_any_input_term_at_type(port);
    default: return asm_ram_get_iterm(atom, port, index);
    }
}

DB_INPUT_PORT_TYPE ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::get_write_port_of_port_b() const
{
    // A packed atom has its data on its own port A even when it occupies port B of the block. The
    // answer therefore holds for the atom that read_atom_modes saw last.
    return m_packed_mode ? DB_PORT_A_DATA_IN : DB_PORT_B_DATA_IN;
}

DB_OUTPUT_PORT_TYPE ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::get_read_port_of_port_b() const
{
    return m_packed_mode ? DB_PORT_A_DATA_OUT : DB_PORT_B_DATA_OUT;
}

auto ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::get_sides(const CDB_ATOM_NODE* atom) const -> SIDES
{
    // The result lists the sides in the order written at A, read at A, written at B, read at B.
    // Each side holds the width in the block first and the data width of the atom second.
    const uint32_t own_width = CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A);
    const SIDE none;
    const SIDE a{asm_ram_write_width(m_ram_mode_a), own_width};
    const SIDE b{asm_ram_write_width(m_ram_mode_b), CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_B)};
    // Used where port B of the block serves the atom's port A: the width comes from the block's
    // port B and the data width from the atom's port A.
    const SIDE a_at_b{b.physical_width, own_width};
    const bool is_rom = m_ram_mode_a.test(CDB_RAM_ROM);
    const bool built_as_dual = m_ram_mode_a.test(k_built_as_dual_port);

    // The packed cases must be decided first, because the mode of the other port may describe a
    // different atom. A ROM leaves its written side empty in either half.
    if (m_packed_on_port_b)
        return {none, none, m_ram_mode_b.test(CDB_RAM_ROM) ? none : a_at_b, a_at_b};
    if (m_packed_on_port_a)
        return {is_rom ? none : a, a};
    if (m_native_bidir_dual)
        return {a, a, b, b};
    if (is_rom)
        return {none, built_as_dual ? a_at_b : a};
    // A simple dual port writes at A and reads at B, yet its reading side takes the second place,
    // the one for output A. The places for port B stay empty.
    return {a, m_ram_mode_a.test(CDB_RAM_SINGLE_PORT) && !built_as_dual ? a : b};
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::check_atom_maps(const CDB_ATOM_NODE* atom) const
{
    check_atom_map(atom, DB_PORT_A_BYTE_ENABLE, ASMDB_DIRT_CONST_NUM_RAM_BYTE_ENABLE_LINES);
    check_atom_map(atom, DB_PORT_B_BYTE_ENABLE, ASMDB_DIRT_CONST_NUM_RAM_BYTE_ENABLE_B_LINES);
    check_atom_map(atom, DB_PORT_A_DATA_IN, ASMDB_DIRT_CONST_NUM_RAM_DATA_LINES);
    check_atom_map(atom, DB_PORT_B_DATA_IN, ASMDB_DIRT_CONST_NUM_RAM_DATA_B_LINES);
    check_atom_map(atom, DB_PORT_A_ADDRESS, ASMDB_DIRT_CONST_NUM_RAM_WRITE_ADDRESS_LINES);
    check_atom_map(atom, DB_PORT_B_ADDRESS, ASMDB_DIRT_CONST_NUM_RAM_READ_ADDRESS_LINES);
}

auto ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::get_data_in(PORT_NAME port) -> DATA_MAP&
{
    // A reference to the member is returned, so replicate_data_in changes the map of the model
    // itself.
    return port == PORT_A ? m_data_ina_physical_to_logical_map : m_data_inb_physical_to_logical_map;
}

auto ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::get_data_out(PORT_NAME port) -> DATA_MAP&
{
    return port == PORT_A ? m_data_outa_physical_to_logical_map : m_data_outb_physical_to_logical_map;
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::replicate_data_in(PORT_NAME port, uint32_t from, uint32_t to,
                                                          uint32_t bit_offset, const std::string& index_text)
{
    DATA_MAP& data_in = get_data_in(port);
    // The target line must exist and still be free, even when there turns out to be nothing to
    // copy. index_text serves only the message.
    if (to >= data_in.size() || data_in[to] != -1)
        INTERNAL_ERROR_FMT("m_data_in{}_physical_to_logical_map[{}] == -1", port == PORT_A ? 'a' : 'b', index_text);
    // If line from holds bit 3 and the offset is 8, line to gets bit 11. A source without a bit
    // leaves the target at -1, so the offset is never added to the marker.
    if (data_in[from] != -1)
        data_in[to] = data_in[from] + static_cast<int32_t>(bit_offset);
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::check_usage() const
{
    // Only port A is asked, as it carries the kind of use for the whole block.
    INTERNAL_ASSERT_TEXT(has_any(m_ram_mode_a, {CDB_RAM_ROM, CDB_RAM_SINGLE_PORT, CDB_RAM_DUAL_PORT,
                                                CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_PACKED}),
                         "Illegal RAM usage");
}

bool ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::have_same_source(const LINES& lines, uint32_t first, uint32_t second)
{
    // The lines must be given in rising order and both must exist. Equal indices are refused,
    // since a line compared with itself would always match.
    INTERNAL_ASSERT(first < second && second < lines.size());
    return asmcc_get_source_atom_oterm(lines[first].source_oterm) ==
           asmcc_get_source_atom_oterm(lines[second].source_oterm);
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::report_improper_demux(bool is_fatal)
{
    // The setting wins over is_fatal: when it is on, even a fatal case is only printed. When it is
    // off, a case that is not fatal passes without a word.
    if (cfg_is_on("asmram_avoid_ram_demux_ie"))
        ramgen_debug_print("Improper Demux Detected");
    else if (is_fatal)
        INTERNAL_ERROR("Improper Demux Detected");
}

bool ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::needs_clock(bool line) const
{
    // An output register of either port can use either clock, so both modes are asked for both
    // lines.
    if (output_register_uses_clock(m_ram_mode_a, line) || output_register_uses_clock(m_ram_mode_b, line))
        return true;
    if (line)
        return any_uses_clock(k_port_b_input_registers, m_ram_mode_b, line);
    return any_is_present(k_port_a_input_registers, m_ram_mode_a) ||
           any_uses_clock({k_read_enable_register, k_address_register, k_byte_enable_register}, m_ram_mode_b, line);
}

bool ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::needs_clear(bool line, RAM_REGISTER_LIST registers) const
{
    return any_names_clear(registers, m_ram_mode_a, line) || any_names_clear(registers, m_ram_mode_b, line);
}

bool ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::shares_input_clock(RAM_REGISTER_LIST registers_of_port_a) const
{
    // Sharing needs two input sides and a clock 0 with a source. Single-port and ROM blocks are
    // turned away at once, as is a port A without any of the given registers.
    if (has_any(m_ram_mode_a, {CDB_RAM_SINGLE_PORT, CDB_RAM_ROM}) || !get_line_or_unused(CLOCK, 0).source_oterm ||
        !any_is_present(registers_of_port_a, m_ram_mode_a))
        return false;
    // The data and byte-enable registers of port B count only if port B can write, which is so for
    // packed atoms and native bidirectional blocks.
    const bool port_b_writes = m_packed_mode || m_native_bidir_dual;
    return any_uses_clock({k_read_enable_register, k_address_register}, m_ram_mode_b, false) ||
           (port_b_writes && any_uses_clock({k_byte_enable_register, k_data_in_register}, m_ram_mode_b, false));
}

// Afterwards the enable flags of port A are those of clock 0, and the flags of port B those of clock 1.
void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::settle_clock_enables()
{
    // The merge must run before the check below, because it is what takes the input enables off
    // port B when both ports run from clock 0.
    merge_input_enables();
    assign_output_enables_to_clocks();
    if (shares_input_clock(k_input_registers))
        require_clear(PORT_B, k_input_enable_flags);

    if (!base_family_is({DEV_FAMILY_BORELL, DEV_FAMILY_WJW, DEV_FAMILY_GALTOR}) || cfg_is_on("k3_ram_allow_extra_ce"))
        return;
    for (const PORT_NAME port : {PORT_A, PORT_B}) {
        const CDB_RAM_MODE& mode = get_ram_mode(port);
        // Port B is checked only when its address runs from clock 1. Otherwise its input enables
        // have been folded into port A and are checked there.
        const bool has_own_clock = port == PORT_A || get_physical_clock(mode, mode.test(CDB_RAM_ADDRESS_CLOCK));
        if (asm_ram_write_width(mode) == 0 || mode.test(CDB_RAM_ROM) || !has_own_clock)
            continue;
        if (s_base_family == DEV_FAMILY_BORELL)
            check_borell_enables(port);
        else
            check_wjw_enables(port);
    }
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::merge_input_enables()
{
    // There is nothing to merge when no such register of port B is on clock 0, or when the address
    // of a simple dual port has clock 1.
    if (!any_uses_clock({k_data_in_register, k_read_enable_register, k_address_register}, m_ram_mode_b, false) ||
        (m_ram_mode_a.test(CDB_RAM_DUAL_PORT) && m_ram_mode_b.test(CDB_RAM_ADDRESS_CLOCK)))
        return;
    for (const RAM_FLAG_LIST enables : {k_input_enable_flags, k_core_enable_flags}) {
        // Both ports must agree before the flags of port B are dropped, or its setting would be
        // lost without notice.
        require_equal_on_both_ports(enables);
        clear_flags(m_ram_mode_b, enables);
    }
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::assign_output_enables_to_clocks()
{
    // The flags are gathered by clock before either mode is rewritten, since the last loop
    // overwrites what the first one reads.
    std::array<std::optional<CDB_RAM_FLAG_ENUM>, 2> enable_of_clock;
    for (const bool clock : {false, true}) {
        // When both outputs run from one clock they must have the same enables, so it does not
        // matter that port B is visited last and overwrites the entry.
        if (output_register_uses_clock(m_ram_mode_a, clock) && output_register_uses_clock(m_ram_mode_b, clock))
            require_equal_on_both_ports(k_output_enable_flags);
        for (const PORT_NAME port : {PORT_A, PORT_B})
            for (const CDB_RAM_FLAG_ENUM enable : k_output_enable_flags)
                if (output_register_uses_clock(get_ram_mode(port), clock) && get_ram_mode(port).test(enable))
                    enable_of_clock[clock] = enable;
    }
    // The flags change from per port to per clock. If output A runs from clock 1 and output B from
    // clock 0, the two ports exchange their enables. A clock without an enable has an empty entry,
    // which equals no flag, so all its flags are cleared.
    for (const CDB_RAM_FLAG_ENUM enable : k_output_enable_flags) {
        m_ram_mode_a.set(enable, enable_of_clock[0] == enable);
        m_ram_mode_b.set(enable, enable_of_clock[1] == enable);
    }
}

// The input registers take one of the last two enables, and the core no other of these.
void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::check_borell_enables(PORT_NAME port) const
{
    const CDB_RAM_MODE& mode = get_ram_mode(port);
    require_clear(port, {CDB_RAM_INPUT_CE_ENA0, CDB_RAM_INPUT_CE_ENA1});
    // With no enable on the core, the input registers alone must have at least one of the last
    // two.
    if (!has_any(mode, {CDB_RAM_CORE_CE_ENA2, CDB_RAM_CORE_CE_ENA3})) {
        if (!has_any(mode, {CDB_RAM_INPUT_CE_ENA2, CDB_RAM_INPUT_CE_ENA3}))
            INTERNAL_ERROR_FMT("{0}.test(CDB_RAM_INPUT_CE_ENA2) || {0}.test(CDB_RAM_INPUT_CE_ENA3)",
                               get_mode_name(port));
        return;
    }
    // Once the core uses an enable, input and core must match for both. Core on enable 2 with
    // input on enable 3 fails at the first pair.
    for (const auto& [input, core] : {std::pair(CDB_RAM_INPUT_CE_ENA2, CDB_RAM_CORE_CE_ENA2),
                                      std::pair(CDB_RAM_INPUT_CE_ENA3, CDB_RAM_CORE_CE_ENA3)})
        if (mode.test(input) != mode.test(core))
            INTERNAL_ERROR_FMT("{0}.test({1}) == {0}.test({2})", get_mode_name(port), id_text(input), id_text(core));
}

void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::check_wjw_enables(PORT_NAME port) const
{
    const CDB_RAM_MODE& mode = get_ram_mode(port);
    const bool input_not_using_ce = !has_any(mode, k_input_enable_flags);
    const bool core_not_using_ce = !has_any(mode, k_core_enable_flags);
    const bool input_using_first_ena = has_any(mode, {CDB_RAM_INPUT_CE_ENA0, CDB_RAM_INPUT_CE_ENA1});
    const bool core_using_first_ena = has_any(mode, {CDB_RAM_CORE_CE_ENA0, CDB_RAM_CORE_CE_ENA1});
    // Input and core cannot both go without an enable, and the core may use one of the first two
    // only if the input uses one of the last two. Input on enable 0 with core on enable 2 passes,
    // while core on enable 1 beside it fails.
    INTERNAL_ASSERT(!(input_not_using_ce && core_not_using_ce));
    INTERNAL_ASSERT(!(input_not_using_ce && core_using_first_ena));
    INTERNAL_ASSERT(!(input_using_first_ena && core_using_first_ena));
}

// A port that reads needs its read enable, which floats high when the atom does not drive it.
void ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT::tie_read_enables(RAM_FLAG_LIST widths_using_port_b)
{
    // The entries are indexed by port, A before B. A simple dual port reads only at B, and a
    // bidirectional one at both. Port B also counts as reading when its mode has one of the given
    // widths.
    const bool reads[] = {has_any(m_ram_mode_a, {CDB_RAM_ROM, CDB_RAM_SINGLE_PORT, CDB_RAM_BIDIR_DUAL_PORT}),
                          has_any(m_ram_mode_a, {CDB_RAM_DUAL_PORT, CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_PACKED}) ||
                              has_any(m_ram_mode_b, widths_using_port_b)};
    for (const PORT_NAME port : {PORT_A, PORT_B})
        if (reads[port] && !get_line(READ_ENABLE, port).is_used)
            m_ram_input_lists[READ_ENABLE][port] = {.is_used = true};
}
