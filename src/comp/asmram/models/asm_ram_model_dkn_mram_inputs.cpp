// Which input of the atom drives each line of a large block, and on which PIA line it arrives.
#include "comp/asmram/models/asm_ram_model_dkn.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// The ports of Lowbeck's four clock lines and their enables: lines 0 and 1 of port A, then 1 and 0 of port B.
using LOWBECK_PORTS = std::array<DB_INPUT_PORT_TYPE, 4>;
// These values index both tables below, so the three must keep one order. In probe_lowbeck_clock
// they also select the atom's inputs, where they need not match the line of the block that is
// being asked for.
enum LOWBECK_LINE { A_LINE_0, A_LINE_1, B_LINE_1, B_LINE_0 };
constexpr LOWBECK_PORTS k_lowbeck_clocks = {DB_CLOCK0, DB_CLOCK3, DB_CLOCK1, DB_CLOCK2};
constexpr LOWBECK_PORTS k_lowbeck_enables = {DB_ENABLE0, DB_LARGE_RAM_ENABLE3, DB_ENABLE1, DB_LARGE_RAM_ENABLE2};

// The PIA lines of Lowbeck's block enter at its left and at its right edge.
uint32_t get_lowbeck_pia_bit(const CDB_RE_OBJECT* source_oterm)
{
    const CDB_RE_NODE* pia_re_node = source_oterm->get_my_node();
    INTERNAL_ASSERT(pia_re_node != NULL);
    const uint32_t index = asm_ram_get_line(pia_re_node);
    INTERNAL_ASSERT(index < 6);
    CDB_RE_TYPE re_type = pia_re_node->get_re_type();
    INTERNAL_ASSERT(re_type == CDB_RE_MRAM_SEC_INPUT_ENUM);

    // The edge is found by comparing the line's column with that of the block, and the block is
    // reached as the first fanout of the line.
    const CDB_RE_OBJECT* mram_node_iterm = source_oterm->get_first_fanout();
    INTERNAL_ASSERT(mram_node_iterm != NULL);
    const CDB_RE_NODE* mram_node = mram_node_iterm->get_my_node();
    INTERNAL_ASSERT(mram_node != NULL);
    re_type = mram_node->get_re_type();
    INTERNAL_ASSERT(re_type == CDB_RE_LWB_EC_ENUM);
    const DEV_DIE_INFO* die = ASM_MODEL::s_ddb_proxy->get_die_info();
    const int offset_x = die->get_location(pia_re_node->get_global_id())[DEV_LOCATION_X] -
                         die->get_location(mram_node->get_global_id())[DEV_LOCATION_X];
    INTERNAL_ASSERT((offset_x == 0) || (offset_x == 11));
    return (offset_x == 0 ? ASM_RAM_MODEL_SPACE::PIA0 : ASM_RAM_MODEL_SPACE::PIA6) << index;
}

// Whether a line of Lowbeck's port goes without the enable of the atom's clock.
bool bypasses_enable(const CDB_RAM_MODE& mode, bool clock)
{
    const bool bypasses_input = mode.test(CDB_RAM_INPUT_REG_BYPASS_CE);
    const bool bypasses_output = mode.test(CDB_RAM_OUTPUT_REG_BYPASS_CE);
    const bool uses_both_clocks = is_clock_used(mode, false) && is_clock_used(mode, true);
    // When input and output registers share one clock and at least one of them still needs the
    // enable, the enable stays. With two clocks each is judged by the registers that it drives,
    // and with both bypasses set nothing needs the enable.
    if (mode.test(CDB_RAM_REG_DATA_OUT) && !(bypasses_input && bypasses_output) && !uses_both_clocks)
        return false;
    return (bypasses_input && input_registers_use_clock(mode, clock)) ||
           (bypasses_output && output_register_uses_clock(mode, clock));
}

// Answers null when the output register has no clear. Otherwise the mode says which of the two
// clears it uses, and the caller says at which input of the atom each of them is found.
CDB_ATOM_ITERM* probe_output_clear(const CDB_ATOM_NODE* atom, const CDB_RAM_MODE& mode, DB_INPUT_PORT_TYPE clear_0,
                                   DB_INPUT_PORT_TYPE clear_1)
{
    if (!mode.test(CDB_RAM_REG_DATA_OUT_CLEAR))
        return nullptr;
    return asm_ram_get_iterm(atom, mode.test(CDB_RAM_DATA_OUT_CLEAR) ? clear_1 : clear_0);
}

} // namespace

auto ASM_SINGLE_RAM_MODEL_DKN_MRAM::get_lowbeck_clock_line(uint32_t index) -> std::pair<PORT_NAME, bool>
{
    return {index < B_LINE_1 ? PORT_A : PORT_B, index == A_LINE_1 || index == B_LINE_1};
}

DB_INPUT_PORT_TYPE ASM_SINGLE_RAM_MODEL_DKN_MRAM::get_db_port(RAM_INPUT_PORT_TYPE type, uint32_t index) const
{
    // Lowbeck's clock and enable ports do not follow each other in the order of its lines, so they
    // come from the tables. The addition further down relies on consecutive port values.
    if (m_design == DESIGN::LOWBECK && (type == CLOCK || type == CLOCK_ENABLE)) {
        INTERNAL_ASSERT_TEXT(index < k_lowbeck_clocks.size(), "clock port index out of range");
        return (type == CLOCK ? k_lowbeck_clocks : k_lowbeck_enables)[index];
    }
    if (is_one_of(type, {CLEAR, CLOCK, CLOCK_ENABLE}))
        return static_cast<DB_INPUT_PORT_TYPE>(translate(type) + index);
    return ASM_SINGLE_RAM_MODEL_BASE::get_db_port(type, index);
}

RAM_LABCLK_CONNECTION_STATUS ASM_SINGLE_RAM_MODEL_DKN_MRAM::get_labclk_status(RAM_INPUT_PORT_TYPE type,
                                                                              uint32_t index) const
{
    if (!is_one_of(type, {CLEAR, CLOCK, CLOCK_ENABLE, READ_ENABLE, WRITE_ENABLE}))
        return LABCLK_NOT_CONNECTED;
    if (m_design == DESIGN::BORELL)
        return LABCLK_CONNECTED;
    if (type == CLOCK_ENABLE || (type == CLOCK && m_design == DESIGN::DASKIN))
        return LABCLK_NOT_CONNECTED;
    // What arrives here is a clear, a read or write enable, or a clock of Lowbeck. A write enable
    // counts for port A and a read enable for port B; clear 0 goes with port A and any other clear
    // with port B.
    const bool serves_port_a = type == WRITE_ENABLE || (type == CLEAR && index == 0) ||
                               (type == CLOCK && get_lowbeck_clock_line(index).first == PORT_A);
    return serves_port_a ? LABCLK_PORT_A : LABCLK_PORT_B;
}

void ASM_SINGLE_RAM_MODEL_DKN_MRAM::cache_ram_input(RAM_SOURCE_SIGNAL_DATA* source_signal, CDB_ATOM_NODE* atom,
                                                    RAM_INPUT_PORT_TYPE type, uint32_t index)
{
    // Read before the base method runs, because that call works on the same signal data. Thus the
    // status is recorded when a signal is first used and later uses leave it alone.
    const bool was_used = source_signal->is_used;
    ASM_SINGLE_RAM_MODEL_BASE::cache_ram_input(source_signal, atom, type, index);
    if (was_used || !source_signal->source_oterm)
        return;
    // The map is keyed by the routing node that feeds the signal, and sources other than clock
    // feeds get no entry.
    const CDB_RE_NODE* source_node = source_signal->source_oterm->get_my_node();
    if (!is_clock_feed(source_node->get_re_type()))
        return;
    const DEV_GLOBAL_ID gid = source_node->get_global_id();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    m_labclk_connection_map[gid] = get_labclk_status(type, index);
}

uint32_t ASM_SINGLE_RAM_MODEL_DKN_MRAM::get_pia_bit(const CDB_RE_OBJECT* source_oterm) const
{
    if (m_design == DESIGN::LOWBECK)
        return get_lowbeck_pia_bit(source_oterm);
    if (m_design == DESIGN::BORELL)
        return get_twelve_line_pia_bit(source_oterm->get_my_node());
    // Daskin has a single group of eight lines, so the index alone decides the bit.
    const uint32_t index = asm_ram_get_line(source_oterm->get_my_node());
    INTERNAL_ASSERT(index < 8);
    return PIA0 << index;
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_MRAM::probe_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                           uint32_t index) const
{
    // Answers the input of the atom that drives a given port of the block, or null if there is
    // none. The port names the block's side, and the atom may use a different input for it,
    // depending on its mode and packing.
    INTERNAL_ASSERT_TEXT(atom->is_ram(), "Unsupported atom type");
    if (m_design == DESIGN::BORELL)
        return probe_any_input(atom, get_packing(atom), port, index, is_clear_used);
    // The older designs have no lines for these.
    if (port == DB_PORT_A_READ_ENABLE || port == DB_PORT_B_WRITE_ENABLE)
        return asm_ram_get_iterm(atom, port, index);
    return m_design == DESIGN::LOWBECK ? probe_lowbeck(atom, port, index) : probe_daskin(atom, port, index);
}

bool ASM_SINGLE_RAM_MODEL_DKN_MRAM::owns_output(PACKING packing, PORT_NAME port) const
{
    const bool is_dual = m_ram_mode_a.test(CDB_RAM_DUAL_PORT);
    const bool is_single = m_ram_mode_a.test(CDB_RAM_SINGLE_PORT);
    INTERNAL_ASSERT_TEXT(packing.on_a || packing.on_b || m_native_bidir_dual || is_dual || is_single,
                         "Illegal Ram Mode");
    // A simple dual-port RAM reads at port B, so that port owns an output in any dual mode.
    if (port == PORT_B)
        return packing.on_b || m_native_bidir_dual || is_dual;
    // At a width of 144 a simple dual-port RAM needs the outputs of both ports, so port A owns one
    // too. An atom packed on port B has none here.
    return !packing.on_b &&
           (packing.on_a || m_native_bidir_dual || is_single || (is_dual && m_ram_mode_a.test(CDB_RAM_BY144)));
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_MRAM::probe_lowbeck(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                             uint32_t index) const
{
    const PACKING packing = get_packing(atom);
    // Clocks and enables are matched first, since the position in the tables tells both the port
    // and the line. A match in the second table means that the enable is wanted.
    for (uint32_t line = 0; line < k_lowbeck_clocks.size(); ++line)
        if (port == k_lowbeck_clocks[line] || port == k_lowbeck_enables[line])
            return probe_lowbeck_clock(atom, packing, line, port == k_lowbeck_enables[line]);
    // Two clear ports lead to the same answer for each side, because the choice of the atom's
    // input depends on its mode and not on which of the two was asked for.
    if (port == DB_CLEAR0 || port == DB_CLEAR3)
        return probe_lowbeck_clear(atom, packing, PORT_A);
    if (port == DB_CLEAR1 || port == DB_CLEAR2)
        return probe_lowbeck_clear(atom, packing, PORT_B);
    return probe_port_input(atom, packing, port, index);
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_MRAM::probe_lowbeck_clock(const CDB_ATOM_NODE* atom, PACKING packing,
                                                                   uint32_t index, bool is_enable) const
{
    const auto [port, line] = get_lowbeck_clock_line(index);
    // An atom packed on one port leaves the clock lines of the other to its neighbour.
    if (port == PORT_A ? packing.on_b : packing.on_a)
        return nullptr;

    // An atom with two ports has an input of its own for clock 1 of port A, and one for clock 0 of port B.
    const bool has_one_port = packing.on_a || m_ram_mode_a.test(CDB_RAM_SINGLE_PORT);
    // Takes the atom's view. A single-port atom has clock 0 at DB_CLOCK0 and clock 1 at DB_CLOCK1.
    // An atom with two ports uses DB_CLOCK0 and DB_CLOCK3 for port A, and DB_CLOCK2 and DB_CLOCK1
    // for port B.
    const LOWBECK_LINE input_of_clock_0 = port == PORT_A || packing.on_b ? A_LINE_0 : B_LINE_0;
    const LOWBECK_LINE input_of_clock_1 = port == PORT_B || has_one_port ? B_LINE_1 : A_LINE_1;

    const CDB_RAM_MODE& mode = get_ram_mode(port);
    // Looks for the clock of the atom that was placed on the requested line, which may have
    // another number than the line. Clock 0 is tried first and wins if both are on the same line
    // and its input exists.
    for (const bool clock : {false, true}) {
        if (!is_clock_used(mode, clock) || get_physical_clock(mode, clock) != line)
            continue;
        const LOWBECK_PORTS& inputs = is_enable ? k_lowbeck_enables : k_lowbeck_clocks;
        // A bypassed enable counts as not connected, while the clock itself is still answered.
        if (CDB_ATOM_ITERM* iterm = asm_ram_get_iterm(atom, inputs[clock ? input_of_clock_1 : input_of_clock_0]))
            return is_enable && bypasses_enable(mode, clock) ? nullptr : iterm;
        // Once clock 0 has claimed line 1, clock 1 gets it only on port A of an atom with one port.
        if (line && !(port == PORT_A && has_one_port))
            return nullptr;
    }
    return nullptr;
}

// When both output registers use one clear, the atom has a second input for it.
CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_MRAM::probe_lowbeck_clear(const CDB_ATOM_NODE* atom, PACKING packing,
                                                                   PORT_NAME port) const
{
    if (!owns_output(packing, port))
        return nullptr;
    if (port == PORT_B) {
        // If port A's register already takes clear 0 from DB_CLEAR0, port B has to take it from
        // DB_CLEAR2.
        const bool is_shared = m_native_bidir_dual && output_register_uses_clear(m_ram_mode_a, false);
        return probe_output_clear(atom, m_ram_mode_b, is_shared ? DB_CLEAR2 : DB_CLEAR0, DB_CLEAR1);
    }
    if (packing.on_a || m_ram_mode_a.test(CDB_RAM_SINGLE_PORT))
        return probe_output_clear(atom, m_ram_mode_a, DB_CLEAR0, DB_CLEAR1);
    // After the checks above, what remains is a simple dual-port RAM at a width of 144. Its port B
    // takes DB_CLEAR0 or DB_CLEAR1, so port A uses the second pair.
    if (!m_native_bidir_dual)
        return probe_output_clear(atom, m_ram_mode_a, DB_CLEAR2, DB_CLEAR3);
    // Mirrors the case of port B: when clear 1 is shared, port B keeps DB_CLEAR1 and port A moves
    // to DB_CLEAR3.
    const bool is_shared = output_register_uses_clear(m_ram_mode_b, true);
    return probe_output_clear(atom, m_ram_mode_a, DB_CLEAR0, is_shared ? DB_CLEAR3 : DB_CLEAR1);
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_DKN_MRAM::probe_daskin(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                            uint32_t index) const
{
    const PACKING packing{m_packed_on_port_a, m_packed_on_port_b};
    if (port == DB_CLEAR0 || port == DB_CLEAR1) {
        const PORT_NAME cleared = port == DB_CLEAR0 ? PORT_A : PORT_B;
        return owns_output(packing, cleared) ? probe_output_clear(atom, get_ram_mode(cleared), DB_CLEAR0, DB_CLEAR1)
                                             : nullptr;
    }
    // These are looked up on the atom under the same name, with no regard to packing.
    if (is_one_of(port, {DB_ENABLE2, DB_ENABLE3, DB_PORT_A_ADDRESS_STALL, DB_PORT_B_ADDRESS_STALL}))
        return asm_ram_get_iterm(atom, port, index);
    return probe_any_input(atom, packing, port, index, is_clear_used);
}
