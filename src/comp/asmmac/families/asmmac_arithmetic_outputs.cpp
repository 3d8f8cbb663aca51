// The output atoms of CLX and BORELL blocks.
#include "comp/asmmac/families/asmmac_arithmetic_model.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cga_interface.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;
using PORTS = std::vector<DB_INPUT_PORT_TYPE>;

// The chain-out variants of rounding and saturation map to the same kinds as the plain ones, so
// the line index alone keeps them apart: in a chain-out mode, DB_ROUND_CHAIN_OUT takes line
// out.row() and DB_ROUND the line after it. Look-ups use at(), so a port without an entry throws.
const std::map<DB_INPUT_PORT_TYPE, MAC_INPUT_PORT_TYPE> k_line_kinds = {
    {DB_ROUND, ROUNDAC},     {DB_ROUND_CHAIN_OUT, ROUNDAC}, {DB_SATURATE, SATAC},    {DB_SATURATE_CHAIN_OUT, SATAC},
    {DB_ZERO_ACC, ZERO_ACC}, {DB_ZERO_LOOPBACK, LOOPZERO},  {DB_SHIFT_RIGHT, SHFTR}, {DB_ZERO_CHAIN_OUT, ZERO_CHAINOUT},
    {DB_ROTATE, ROTATE},
};

// DB_ROUND_CHAIN_OUT and DB_SATURATE_CHAIN_OUT are not listed, so the check for unused ports does
// not cover them; cache_chainout_inputs asserts on the rounding one itself.
const PORTS k_checked_ports = {DB_ROUND,          DB_SATURATE,    DB_ZERO_ACC, DB_ZERO_LOOPBACK,
                               DB_ZERO_CHAIN_OUT, DB_SHIFT_RIGHT, DB_ROTATE};

// Those of the checked ports that may carry a signal in each mode.
const std::map<ASM_MAC_MODE_ENUM, PORTS> k_allowed_ports = {
    {ASM_MAC_MODE_CLX_9X9, {}},
    {ASM_MAC_MODE_CLX_12X12, {}},
    {ASM_MAC_MODE_CLX_18X18, {DB_ROUND, DB_SATURATE}},
    {ASM_MAC_MODE_CLX_1ADDER, {DB_ROUND, DB_SATURATE}},
    {ASM_MAC_MODE_CLX_LOOPBACK, {DB_ROUND, DB_SATURATE, DB_ZERO_LOOPBACK}},
    {ASM_MAC_MODE_CLX_ACCUM, {DB_SATURATE, DB_ZERO_ACC}},
    {ASM_MAC_MODE_CLX_ACCUM_CHAINOUT, {DB_SATURATE, DB_ZERO_ACC, DB_ZERO_LOOPBACK, DB_ZERO_CHAIN_OUT}},
    {ASM_MAC_MODE_CLX_2ADDER, {DB_ROUND, DB_SATURATE}},
    {ASM_MAC_MODE_CLX_2ADDER_CHAINOUT, {DB_SATURATE, DB_ZERO_CHAIN_OUT}},
    {ASM_MAC_MODE_CLX_36X36, {}},
    {ASM_MAC_MODE_CLX_SHIFT, {DB_SHIFT_RIGHT, DB_ROTATE}},
    {ASM_MAC_MODE_CLX_DOUBLE, {}},
};

// Among the four outputs of a half, the place of the second adder level's rounding and saturation.
constexpr uint32_t k_second_level_output = 2;

// Takes the allowed ports away from the checked ones. ASM_MAC_MODE_CLX_ACCUM allows DB_SATURATE
// and DB_ZERO_ACC, so five of the seven ports remain. The mode must be a key of k_allowed_ports,
// which process_atom_mac_out asserts beforehand.
PORTS list_unused_ports(ASM_MAC_MODE_ENUM mode)
{
    PORTS ports = k_checked_ports;
    for (const DB_INPUT_PORT_TYPE port : k_allowed_ports.at(mode))
        std::erase(ports, port);
    return ports;
}

// True for a constant at the port's inactive level: ground on an active-high port, or VCC on an
// active-low one. An absent input gives false, so callers that care about open ports must test for
// them separately.
bool is_tied_off(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port);
    return input && input->is_vcc_or_gnd() && input->is_gnd() == atom->is_active_high(port);
}

// An atom without the parameter is an internal error. Atoms that write to the same statistic must
// agree on the adder mode, because set_once rejects a different second value.
void cache_adder_mode(MAC_STATISTIC& subtract, const CDB_ATOM_NODE* mac_out, CGA_ENUM_DATA_ENUM parameter)
{
    uint32_t adder_mode = 0;
    const bool has_mode = ASM_MODEL::s_cga_interface->get_enum_data(mac_out, parameter, &adder_mode);
    INTERNAL_ASSERT_TEXT(has_mode, "illegal access");
    subtract.set_once(adder_mode, "static_cast<DWORD>(autil_adder_mode) == add_sub_stats.subtract");
}

// An output for which no driven multiplier is found has no target location, and passes without a
// check.
void verify_chainout_location(const CDB_ATOM_NODE* mac_out)
{
    if (const std::optional<DEV_LOCATION> target = asmmac_find_driven_mult(mac_out, DB_DATA_OUT))
        asmmac_check_chain_target(*target, 0);
}

} // namespace

// The order matters: the fundamentals and register controls come first, then the index and mode
// are asserted before they select any records, and the register check comes last because it reads
// the row registers and signal statistics that the two caching calls before it fill in.
void ASM_MAC_ARITHMETIC_MODEL::process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index)
{
    cache_fundamentals(asmmac_get_first_mult(mac_out), mac_out);
    cache_register_controls(mac_out, block_y);
    if (m_geometry.is_cell)
        store_line_maps(mac_out);

    INTERNAL_ASSERT_TEXT(out_index < m_geometry.num_outputs, "Illegal MAC_OUT Index");
    // Two consecutive outputs share a row and so a mode: outputs 4 and 5 both ask for the mode of
    // row 2.
    const OUTPUT out{mac_out, get_mode(out_index / 2), out_index};
    INTERNAL_ASSERT_TEXT(k_allowed_ports.contains(out.mode), "Unsupported mode");
    // With four outputs per half, an atom that takes a whole half can sit at index 0 or, in a
    // block of eight outputs, at index 4.
    INTERNAL_ASSERT_TEXT(!out.takes_whole_half() || out_index % OUTPUTS_PER_HALF == 0,
                         "Illegal MAC_OUT index for this mode");
    cache_mac_out_input_signals(out);
    cache_mac_out_output_data(out);
    check_output_register_controls(out);
}

// Caches the pipeline registers and control lines of one output atom. Each control that the mode
// can use is probed, the idle ones are tied off, and the ports that the mode must leave open are
// asserted last.
void ASM_MAC_ARITHMETIC_MODEL::cache_mac_out_input_signals(const OUTPUT& out)
{
    cache_row_register(out.record(), ROW_STATS::PREG, CUT_MAC_UTIL::get_pipeline_register(out.atom, DB_DATA_A));
    if (out.takes_whole_half())
        cache_row_register(out.record() + m_geometry.second_record_offset, ROW_STATS::PREG,
                           CUT_MAC_UTIL::get_pipeline_register(out.atom, DB_DATA_C));
    // This test and the range test for the adder modes below compare enumerators, so they depend
    // on the order in which ASM_MAC_MODE_ENUM declares its modes.
    if (out.mode >= ASM_MAC_MODE_CLX_18X18) {
        cache_mac_signal_preg_stats(signal_reg_stats(SIGN, 2 * out.half()), out.atom, DB_SIGN_A);
        cache_mac_signal_preg_stats(signal_reg_stats(SIGN, 2 * out.half() + 1), out.atom, DB_SIGN_B);
    }
    // Test mode has to leave before the final assertion, since a 36x36 product allows none of the
    // checked ports and the test signals would trip it.
    if (out.mode == ASM_MAC_MODE_CLX_36X36 && cfg_is_on("dsp_enable_internal_test_mode"))
        return cache_test_mode_inputs(out);

    cache_mode_inputs(out);
    if (out.mode >= ASM_MAC_MODE_CLX_1ADDER && out.mode <= ASM_MAC_MODE_CLX_2ADDER_CHAINOUT)
        cache_first_level_add_sub_stats(out);
    // Every other mode keeps the accumulator at zero.
    if (out.mode == ASM_MAC_MODE_CLX_ACCUM || out.mode == ASM_MAC_MODE_CLX_ACCUM_CHAINOUT) {
        cache_control(out, DB_ZERO_ACC, out.half(), ALL_STAGES);
        cache_second_level_add_sub_stats(out);
    } else {
        tie_control(out, DB_ZERO_ACC, out.half(), true);
    }
    assert_no_input(out.atom, list_unused_ports(out.mode));
}

// Loopback adds its own control and flag and then continues as a plain 18x18 result; shift
// likewise adds two controls and then continues into the default, where rounding and saturation
// are tied off.
void ASM_MAC_ARITHMETIC_MODEL::cache_mode_inputs(const OUTPUT& out)
{
    switch (out.mode) {
    case ASM_MAC_MODE_CLX_LOOPBACK:
        cache_control(out, DB_ZERO_LOOPBACK, out.half(), ALL_STAGES);
        m_stats.m_loopback_stats.at(out.half()).set_once(1, "loopback_stats.loopback == 1");
        [[fallthrough]];
    case ASM_MAC_MODE_CLX_18X18:
    case ASM_MAC_MODE_CLX_1ADDER: return cache_round_and_saturate(out, out.row(), out.index);
    case ASM_MAC_MODE_CLX_2ADDER:
        // The statistics count output atoms, not rows, so the second adder level is recorded two
        // places on. In a block, output 4 becomes record 6, which lands in entry 6 / 2 = 3, while
        // its position is kept in entry 6 / 4 * 2 = 2.
        return cache_round_and_saturate(out, out.row() + 1, m_geometry.is_cell ? 1 : out.index + k_second_level_output);
    case ASM_MAC_MODE_CLX_ACCUM: tie_control(out, DB_ROUND, out.row()); return cache_accumulator_saturation(out);
    case ASM_MAC_MODE_CLX_ACCUM_CHAINOUT:
    case ASM_MAC_MODE_CLX_2ADDER_CHAINOUT: return cache_chainout_inputs(out);
    case ASM_MAC_MODE_CLX_SHIFT:
        cache_control(out, DB_SHIFT_RIGHT, out.half(), ALL_STAGES);
        cache_control(out, DB_ROTATE, out.half(), ALL_STAGES);
        [[fallthrough]];
    default: tie_control(out, DB_SATURATE, out.row()); tie_control(out, DB_ROUND, out.row());
    }
}

// A control that is open or tied to its inactive level has no registers.
ASM_MAC_ARITHMETIC_MODEL::CONTROL ASM_MAC_ARITHMETIC_MODEL::cache_control(const OUTPUT& out, DB_INPUT_PORT_TYPE port,
                                                                          uint32_t line, uint32_t stages)
{
    // The stages argument is a bit mask of the register stages that the control can pass through.
    // The result tells the caller whether the function is in use at all, and if so whether a
    // signal or a constant operates it.
    const MAC_INPUT_PORT_TYPE kind = k_line_kinds.at(port);
    if (!probe_db_input(control_line(kind, line), out.atom, port)) {
        tie_control(out, port, line);
        return CONTROL::OFF;
    }
    // The probe has succeeded here, so the line is left as it was probed; just the register
    // statistics are skipped.
    if (is_tied_off(out.atom, port))
        return CONTROL::OFF;

    MAC_SIGNAL_REG_STATS& stats = signal_reg_stats(kind, line);
    if (stages & IREG)
        cache_mac_signal_ireg_stats(stats, out.atom, port);
    if (stages & PREG)
        cache_mac_signal_preg_stats(stats, out.atom, port);
    if (stages & OREG)
        cache_mac_signal_oreg_stats(stats, out.atom, port);
    // A line that is in use but has no source terminal is held at its active level.
    return control_line(kind, line).source_oterm ? CONTROL::DRIVEN : CONTROL::ALWAYS_ON;
}

void ASM_MAC_ARITHMETIC_MODEL::tie_control(const OUTPUT& out, DB_INPUT_PORT_TYPE port, uint32_t line, bool level)
{
    set_input_via_invert(control_line(k_line_kinds.at(port), line), out.atom, port, level);
}

void ASM_MAC_ARITHMETIC_MODEL::cache_saturation(const OUTPUT& out, uint32_t row, DB_INPUT_PORT_TYPE port,
                                                bool needs_lsb_at_bit_0)
{
    // The matching round port goes along because the round position decides where the lowest bit
    // of a symmetric limit lies. For the cell, rounding is never reported as tied off.
    m_stats.cache_sat_stats(row, out.mode, out.atom,
                            {.sat_port = port,
                             .round_port = port == DB_SATURATE ? DB_ROUND : DB_ROUND_CHAIN_OUT,
                             .needs_lsb_at_bit_0 = needs_lsb_at_bit_0,
                             .is_rounding_tied_off = !m_geometry.is_cell && is_tied_off(out.atom, DB_ROUND)});
}

// The two numbers count different things: line selects the control line, while row selects the
// record in the statistics and counts output atoms.
void ASM_MAC_ARITHMETIC_MODEL::cache_round_and_saturate(const OUTPUT& out, uint32_t line, uint32_t row)
{
    // Saturation goes first: a symmetric limit may then fix the round position of a half that has
    // none yet. Rounding afterwards derives its position from the same mode and port, so the two
    // agree.
    if (cache_control(out, DB_SATURATE, line, IREG | PREG) != CONTROL::OFF)
        cache_saturation(out, row, DB_SATURATE, false);
    if (cache_control(out, DB_ROUND, line, IREG | PREG) != CONTROL::OFF)
        m_stats.cache_round_stats(row, out.mode, out.atom, DB_ROUND);
}

// A sum that is added to again can be saturated, but not rounded.
void ASM_MAC_ARITHMETIC_MODEL::cache_accumulator_saturation(const OUTPUT& out)
{
    const CONTROL saturate = cache_control(out, DB_SATURATE, out.row() + 1, IREG | PREG);
    // In the cell, a saturation driven by a signal goes to record 1 and so to entry 0, whereas a
    // constant one at output 0 goes to record 2 and entry 1. Both keep their position in entry 0.
    const bool uses_first_record = m_geometry.is_cell && !out.has_chainout() && saturate == CONTROL::DRIVEN;
    if (saturate != CONTROL::OFF)
        cache_saturation(out, uses_first_record ? 1 : out.index + k_second_level_output, DB_SATURATE, true);
    tie_control(out, DB_ROUND, out.row() + 1);
}

// Only the last block of an adder chain rounds.
void ASM_MAC_ARITHMETIC_MODEL::cache_chainout_inputs(const OUTPUT& out)
{
    // No further output atom on the chain means that this one delivers the final sum.
    const bool is_last = CUT_MAC_UTIL::get_chain_out_mac_out(out.atom) == nullptr;
    // A chain-out half can saturate twice: the chain adder's result here, on line out.row(), and
    // the second level's sum in the next call, on the line after it.
    if (cache_control(out, DB_SATURATE_CHAIN_OUT, out.row(), ALL_STAGES) != CONTROL::OFF)
        cache_saturation(out, out.index, DB_SATURATE_CHAIN_OUT, !is_last);
    cache_accumulator_saturation(out);
    if (!is_last) {
        tie_control(out, DB_ROUND_CHAIN_OUT, out.row());
        assert_no_input(out.atom, {DB_ROUND_CHAIN_OUT});
    } else if (cache_control(out, DB_ROUND_CHAIN_OUT, out.row(), ALL_STAGES) != CONTROL::OFF) {
        m_stats.cache_round_stats(out.index, out.mode, out.atom, DB_ROUND_CHAIN_OUT);
    }
    // This control is looked at in the output stage alone, unlike the chain-out rounding and
    // saturation, which are followed through all stages.
    cache_control(out, DB_ZERO_CHAIN_OUT, out.half(), OREG);

    m_stats.m_chainout_stats.at(out.half()).set_once(1, "chainout_stats.chainout == 1");
    verify_chainout_location(out.atom);
    // Records 1 for the block that starts a chain, as no output atom feeds its chain input, and 0
    // for the blocks after it.
    m_stats.m_chainin_zero_stats.at(out.half())
        .set_once(CUT_MAC_UTIL::get_chain_in_mac_out(out.atom) == nullptr, "Invalid chainin_zero signal");
}

// For testing the silicon, every control line and register is reachable.
void ASM_MAC_ARITHMETIC_MODEL::cache_test_mode_inputs(const OUTPUT& out)
{
    // The plain ports take the line after out.row() and the chain-out ports take out.row() itself.
    // Both pairs are of the same kinds, so with equal indexes they would overwrite each other's
    // lines.
    for (const DB_INPUT_PORT_TYPE port : {DB_ROUND, DB_SATURATE})
        cache_control(out, port, out.row() + 1, ALL_STAGES);
    for (const DB_INPUT_PORT_TYPE port : {DB_ROUND_CHAIN_OUT, DB_SATURATE_CHAIN_OUT})
        cache_control(out, port, out.row(), ALL_STAGES);
    for (const DB_INPUT_PORT_TYPE port : {DB_ZERO_LOOPBACK, DB_SHIFT_RIGHT, DB_ROTATE})
        cache_control(out, port, out.half(), ALL_STAGES);
    cache_control(out, DB_ZERO_ACC, out.half(), IREG | PREG);
    cache_control(out, DB_ZERO_CHAIN_OUT, out.half(), OREG);
}

// Each row has one first-level adder, so an atom that spans a half also supplies the mode of the
// second row's adder.
void ASM_MAC_ARITHMETIC_MODEL::cache_first_level_add_sub_stats(const OUTPUT& out)
{
    cache_adder_mode(m_stats.m_first_level_add_sub_stats.at(out.row()), out.atom, CGA_ENUM_MAC_FIRST_ADDER0_MODE);
    if (out.takes_whole_half())
        cache_adder_mode(m_stats.m_first_level_add_sub_stats.at(out.row() + 1), out.atom,
                         CGA_ENUM_MAC_FIRST_ADDER1_MODE);
}

void ASM_MAC_ARITHMETIC_MODEL::cache_second_level_add_sub_stats(const OUTPUT& out)
{
    cache_adder_mode(m_stats.m_second_level_add_sub_stats.at(out.half()), out.atom, CGA_ENUM_MAC_SECOND_ADDER_MODE);
}

void ASM_MAC_ARITHMETIC_MODEL::cache_mac_out_output_data(const OUTPUT& out)
{
    const CUT_MAC_REGISTER result = CUT_MAC_UTIL::get_output_port_register(out.atom, DB_DATA_OUT);
    cache_row_register(out.record(), ROW_STATS::OREG_LOWER, result);

    // The second record holds the sum ahead of the chain adder, or else more of the result. Of the three 12-bit
    // products of a half, the middle one lies across both rows.
    if (out.takes_whole_half())
        cache_row_register(out.record() + m_geometry.second_record_offset, ROW_STATS::OREG_LOWER,
                           out.has_chainout() ? CUT_MAC_UTIL::get_output_register(out.atom, DB_DATA_A) : result);
    else if (out.mode == ASM_MAC_MODE_CLX_12X12 && out.index % OUTPUTS_PER_HALF == 1)
        cache_row_register(out.record() + m_geometry.second_record_offset, ROW_STATS::OREG_LOWER, result);
}

// For each row that the atom covers, folds the registers of the control signals and of the data
// into one set per stage: input, pipeline and output.
void ASM_MAC_ARITHMETIC_MODEL::check_output_register_controls(const OUTPUT& out)
{
    using KINDS = std::vector<MAC_INPUT_PORT_TYPE>;
    using STATS = MAC_SIGNAL_REG_STATS;
    // The flag counts as 0 or 1, so the loop runs once for a single row and twice for an atom that
    // takes the whole half.
    for (uint32_t row = out.row(); row <= out.row() + out.takes_whole_half(); ++row) {
        const bool is_even = row % 2 == 0;
        // Some controls exist once per half and are folded with one of its rows: accumulator and
        // loopback zeroing with the even row, shift and rotate with the odd one.
        const KINDS inputs = is_even ? KINDS{ROUNDAC, SATAC, ZERO_ACC, LOOPZERO} : KINDS{ROUNDAC, SATAC, SHFTR, ROTATE};
        fold_signals(&STATS::ireg, row, inputs);

        fold_signals(&STATS::preg, row, {SIGN});
        fold_signals(&STATS::preg, row, inputs);
        fold_register(&STATS::preg, row, row_stats(out.record()).get_register(ROW_STATS::PREG), "data");

        fold_signals(&STATS::oreg, row,
                     is_even ? KINDS{LOOPZERO, ROUNDAC, SATAC, ZERO_CHAINOUT} : KINDS{SHFTR, ROTATE});
        // In a chain-out mode the odd row's output register is the one ahead of the chain adder,
        // which cache_mac_out_output_data stored in the second record. Other modes use the first
        // record for both rows.
        const uint32_t record = out.record() + (out.has_chainout() && !is_even ? m_geometry.second_record_offset : 0);
        fold_register(&STATS::oreg, row, row_stats(record).get_register(ROW_STATS::OREG_LOWER), "data");
    }
}
