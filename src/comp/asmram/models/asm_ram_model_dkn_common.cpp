// What the blocks of all three sizes share.
#include "comp/asmram/models/asm_ram_model_dkn.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

// Shared by the three data map checks, so a conflict in any of them is reported with the same
// text.
constexpr const char* k_illegal_mapping = "Illegal ram mapping";

} // namespace

ASM_SINGLE_RAM_MODEL_DKN::ASM_SINGLE_RAM_MODEL_DKN(const PORT_MAPS& port_maps, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                   uint32_t last_pia_line)
    : ASM_SINGLE_RAM_MODEL_BASE(port_maps, block_type)
{
    // The lines are single bits, hence the doubling, and `last_pia_line` is such a bit and not a
    // number. With PIA7, the lines PIA0 to PIA7 start as unused and PIA8 to PIA11 as blocked. A
    // blocked line never equals UNUSED_PORT, so cache_pia_usage cannot claim it.
    for (uint32_t line = PIA0; line <= PIA11; line <<= 1)
        m_pia_to_db_port_data_pair_map[line] = line <= last_pia_line ? UNUSED_PORT : BLOCKED_PORT;
}

// Gives the port the PIA line on which its signal was routed. It does not answer false: a conflict
// is reported through the assertions.
bool ASM_SINGLE_RAM_MODEL_DKN::cache_pia_usage(DB_INPUT_PORT_TYPE port, const RAM_SOURCE_SIGNAL_DATA* signal_data)
{
    if (holds_pia_line(port))
        return true;
    const uint32_t pia_bit = get_pia_bit(signal_data->source_oterm);
    PIA_USER& user = m_pia_to_db_port_data_pair_map[pia_bit];
    // A port claims a line when its mask allows the line and nobody has it yet. The stored pointer
    // to the signal data is read again when a second port arrives, so that data must outlive the
    // entry.
    if ((get_pia_mask(port) & pia_bit) && user == UNUSED_PORT) {
        user = {port, signal_data};
        return true;
    }

    // Two ports may share a line.
    const RAM_SOURCE_SIGNAL_DATA* previous_source = user.second;
    // Control also gets here when the port's mask excludes the line, so there may be no earlier
    // user to compare with. The first user stays recorded; a second one is checked but not stored.
    INTERNAL_ASSERT(previous_source != NULL);
    const uint32_t index = asm_ram_get_line(signal_data->source_oterm->get_my_node());
    const uint32_t previous_index = asm_ram_get_line(previous_source->source_oterm->get_my_node());
    INTERNAL_ASSERT(index == previous_index);
    return true;
}

// Turns the line number of the routing node into its bit, so number 5 gives PIA0 << 5. The range
// check keeps the result within the twelve lines that the constructor entered.
uint32_t ASM_SINGLE_RAM_MODEL_DKN::get_twelve_line_pia_bit(const CDB_RE_NODE* pia_re_node)
{
    INTERNAL_ASSERT(pia_re_node->get_re_type() != CDB_RE_MEAB_SEC_RIGHT_INPUT_ENUM);
    const uint32_t index = asm_ram_get_line(pia_re_node);
    INTERNAL_ASSERT(index < 12);
    return PIA0 << index;
}

void ASM_SINGLE_RAM_MODEL_DKN::require_clear(PORT_NAME port, RAM_FLAG_LIST flags) const
{
    for (const CDB_RAM_FLAG_ENUM flag : flags)
        if (get_ram_mode(port).test(flag))
            INTERNAL_ERROR_FMT("!{}.test({})", get_mode_name(port), id_text(flag));
}

void ASM_SINGLE_RAM_MODEL_DKN::require_equal_on_both_ports(RAM_FLAG_LIST flags) const
{
    for (const CDB_RAM_FLAG_ENUM flag : flags)
        if (m_ram_mode_a.test(flag) != m_ram_mode_b.test(flag))
            INTERNAL_ERROR_FMT("m_ram_mode_a.test({0}) == m_ram_mode_b.test({0})", id_text(flag));
}

void ASM_SINGLE_RAM_MODEL_DKN::require_first_clock_and_clear(const RAM_REGISTER& reg) const
{
    // A select flag that is set means clock 1 or clear 1. Both ports are checked, whichever of
    // them has the register.
    for (const PORT_NAME port : {PORT_A, PORT_B})
        require_clear(port, {reg.clear_select, reg.clock_select});
}

void ASM_SINGLE_RAM_MODEL_DKN::decide_on_appending_data_inputs() const
{
    // Starts from the default at each call, so a ROM that turned the setting off does not keep it
    // off for a later RAM.
    s_ram_append_data_inputs =
        s_default_on_ram_append_data_inputs && !m_ram_mode_a.test(CDB_RAM_ROM) && !m_ram_mode_b.test(CDB_RAM_ROM);
}

void ASM_SINGLE_RAM_MODEL_DKN::share_register(const RAM_REGISTER& reg)
{
    // Checking before the copy means that port B's own selects are examined too, and not what it
    // takes over from port A.
    require_first_clock_and_clear(reg);
    reg.copy(m_ram_mode_b, m_ram_mode_a);
}

void ASM_SINGLE_RAM_MODEL_DKN::move_address_register_to_port_b()
{
    // Port B's old register goes first so that nothing of it is left, and port A's goes last
    // because the copy still reads it. The clock and clear selects are not carried over.
    k_address_register.remove(m_ram_mode_b);
    copy_flags(m_ram_mode_b, m_ram_mode_a, {k_address_register.present, k_address_register.has_clear});
    k_address_register.remove(m_ram_mode_a);
}

void ASM_SINGLE_RAM_MODEL_DKN::use_write_enable_register_for_reading()
{
    // Port B's read enable register takes its settings from port A's write enable register, which
    // is left in place.
    k_read_enable_register.copy(m_ram_mode_b, m_ram_mode_a, k_write_enable_register);
}

// The atom's clock 0 has the first claim on a line. Once it has claimed line 1, the port of clock 1 is not asked.
CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN::probe_control(const CDB_ATOM_NODE* atom, bool line,
                                                        const CONTROL_PORTS& ports, LINE_OF_CONTROL line_of,
                                                        std::span<const CONTROL_USER> users)
{
    for (const bool control : {false, true}) {
        // A control has a claim when some port of the block uses it and that port's routing puts
        // it on this line.
        const bool is_claimed = std::ranges::any_of(users, [&](const CONTROL_USER& user) {
            return user.uses[control] && line_of(*user.routing, control) == line;
        });
        if (!is_claimed)
            continue;
        CDB_ATOM_ITERM* iterm = asm_ram_get_iterm(atom, ports[control]);
        if (iterm || line)
            return iterm;
    }
    return nullptr;
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN::probe_data(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                     const DATA_MAP& data_in, uint32_t line)
{
    // The size test must come first, since the line may lie beyond the map. An entry of -1 means
    // that no data bit is on the line; any other entry is the bit's index at the atom's port.
    return line < data_in.size() && data_in[line] != -1 ? asm_ram_get_iterm(atom, port, data_in[line]) : nullptr;
}

// A missing terminal, a terminal without a routing counterpart and one without fanout all give
// null. More than one fanout is an error, as an output bit can then not be tied to one element.
const CDB_RE_NODE* ASM_SINGLE_RAM_MODEL_DKN::find_ram_driver(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                             uint32_t index)
{
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, index);
    const CDB_RE_OBJECT* re_oterm = oterm ? oterm->get_equivalent_re_oterm() : nullptr;
    const int fanout = re_oterm ? re_oterm->get_number_of_fanout() : 0;
    INTERNAL_ASSERT(fanout <= 1);
    return fanout == 1 ? re_oterm->get_first_fanout()->get_my_node() : nullptr;
}

DB_OUTPUT_PORT_TYPE ASM_SINGLE_RAM_MODEL_DKN::get_read_port_of_port_a() const
{
    // A simple dual-port atom reads through its port B, so that is the output to look at for the
    // block's port A.
    return m_ram_mode_a.test(CDB_RAM_DUAL_PORT) ? DB_PORT_B_DATA_OUT : DB_PORT_A_DATA_OUT;
}

void ASM_SINGLE_RAM_MODEL_DKN::require_data_line(uint32_t driver_index) const
{
    INTERNAL_ASSERT(driver_index < m_data_lines.size());
}

auto ASM_SINGLE_RAM_MODEL_DKN::find_word(std::span<const SIDE> sides) -> SIDE
{
    // Starts from ASM_RAM_NONE, the largest value, so that any real width beats it. Widths 0, 18,
    // 9, 9 give the third side: 0 is skipped, and the strict comparison keeps the earlier of two
    // equals. If all sides are 0, the assertion below fires.
    SIDE word{ASM_RAM_NONE};
    for (const SIDE& side : sides)
        if (side.physical_width != 0 && side.physical_width < word.physical_width)
            word = side;
    INTERNAL_ASSERT_TEXT(word.physical_width != ASM_RAM_NONE, "word_size != static_cast<DWORD>(-1)");
    return word;
}

void ASM_SINGLE_RAM_MODEL_DKN::record_word_bit(int32_t& pattern_entry, int32_t logical_bit, const SIDE& word)
{
    if (logical_bit == -1)
        return;
    INTERNAL_ASSERT(word.data_width != 0);
    // Bits that are whole words apart fall on the same place. With a data width of 9, logical bits
    // 4, 13 and 22 all record 4, while 14 gives 5 and would clash with them. The width is checked
    // first because it is the divisor.
    const auto bit = static_cast<int32_t>(logical_bit % word.data_width);
    INTERNAL_ASSERT_TEXT(pattern_entry == -1 || pattern_entry == bit, k_illegal_mapping);
    pattern_entry = bit;
}

// The pattern must have at least as many lines as the span. Where it holds -1, a line without a
// driver stays at -1, and a line that has one is an error.
void ASM_SINGLE_RAM_MODEL_DKN::complete_data_out(std::span<int32_t> data_out, const DATA_MAP& pattern)
{
    for (size_t line = 0; line < data_out.size(); ++line) {
        INTERNAL_ASSERT_TEXT(data_out[line] == -1 || data_out[line] == pattern[line], k_illegal_mapping);
        data_out[line] = pattern[line];
    }
}

void ASM_SINGLE_RAM_MODEL_DKN::copy_lines(DATA_MAP& to, const DATA_MAP& from, uint32_t line_count)
{
    // This bounds just the target; the source must have `line_count` entries too. Target lines
    // after that keep their values.
    INTERNAL_ASSERT(line_count <= to.size());
    std::copy_n(from.begin(), line_count, to.begin());
}

void ASM_SINGLE_RAM_MODEL_DKN::check_data_in(const DATA_MAP& data_in, const DATA_MAP& of_atom, const DATA_MAP& data_out,
                                             uint32_t line_count)
{
    // A line with -1 in the output map is not read, so its input may differ from the atom's.
    for (uint32_t line = 0; line < line_count; ++line)
        INTERNAL_ASSERT_TEXT(data_out[line] == -1 || of_atom[line] == data_in[line], k_illegal_mapping);
}

void ASM_SINGLE_RAM_MODEL_DKN::check_atom_map(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                              ASMDB_DIRT_TYPE line_count) const
{
    uint32_t connected = 0;
    uint32_t mapped = 0;
    for (uint32_t index = 0, count = get_constant(line_count); index < count; ++index) {
        connected += cdb_is_connected(atom->get_input_term_by_type(port, index));
        mapped += CUT_RAM_UTIL::get_logical_index(atom, port, index) != -1;
    }
    // Compares totals, so it tells that some connected input has no logical index, or the reverse,
    // but not which one.
    INTERNAL_ASSERT_TEXT(connected == mapped, "Problem in atom physical to logical mappings");
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN::get_spanned_lines(uint32_t width)
{
    // A multiple of nine, such as 18, already counts its parity lines. A width such as 16 leaves
    // them out, and skip_parity_lines turns it into a position on the full bus.
    return width % k_byte_lines == 0 ? width : skip_parity_lines(width);
}

void ASM_SINGLE_RAM_MODEL_DKN::require_unused_from(RAM_INPUT_PORT_TYPE data_type, uint32_t first_line) const
{
    const LINES& lines = m_ram_input_lists[data_type];
    // A first line at or after the end of the bus leaves nothing to check, so a full-width mode
    // passes.
    for (size_t i = first_line; i < lines.size(); ++i)
        INTERNAL_ASSERT_TEXT(!lines[i].is_used,
                             data_type == DATA ? "!m_data_lines[i].is_used" : "!m_data_b_lines[i].is_used");
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN::count_used_lines(RAM_INPUT_PORT_TYPE type) const
{
    return std::ranges::count_if(m_ram_input_lists[type], &RAM_SOURCE_SIGNAL_DATA::is_used);
}

void ASM_SINGLE_RAM_MODEL_DKN::check_line_use(RAM_INPUT_PORT_TYPE clock_or_clear, uint32_t line, bool is_needed) const
{
    if (get_line_or_unused(clock_or_clear, line).is_used != is_needed)
        INTERNAL_ERROR_FMT("{0}_{1}_is_used == {0}_{1}_found", clock_or_clear == CLOCK ? "clock" : "clear",
                           static_cast<char>('a' + line));
}
