/*
 * Turns the fast and slow delays of an arc through a cell into factors of one common fitter delay.
 * An arc is looked up in the general timing models first; a Merrow cell whose arc is absent there
 * gets its delays from CLT_MERROW_TIMING, and both ways end in
 * calculate_scaling_factors_based_on_delays(). That step also widens an envelope of factors for
 * the cell's device element and another over all elements. Arcs with uncertain delays are answered
 * from these envelopes, which exist only once an arc with nonzero delays has been scaled. Merrow
 * clock delays use a separate query object, created on demand and kept until cleanup.
 */
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/internal_error.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_phys_impl.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/clt_merrow_timing.h"
#include "platform/timing/tapi_db_manager.h"

#include <algorithm>

namespace {

using SCALING_TEMPLATE = FITCC_TDC_UTILITY::SCALING_TEMPLATE;
using SCALES = SCALING_TEMPLATE::SCALES;

constexpr SCALING_TEMPLATE k_unit_factors = SCALING_TEMPLATE::uniform(1);

// An envelope before its first arc. Only the first two transitions are used, and they stand for all four.
constexpr float k_unbounded = 1.0e30f;
// The low bounds start at the top and the high bounds at the bottom, so the first widen() replaces
// all four. Starting from zero would keep every low bound at zero, because delay factors are
// normally positive.
constexpr SCALES k_no_scales{k_unbounded, k_unbounded, -k_unbounded, -k_unbounded};
constexpr SCALING_TEMPLATE k_empty_envelope{{k_no_scales, k_no_scales, SCALES{}, SCALES{}}, false};

// The conditions at which structured-ASIC cells are compared.
constexpr int k_merrow_output_load = 300;
// Both corners are queried with this same load and slew, so the factors reflect the difference
// between the corners and not a difference in conditions.
constexpr float k_merrow_input_slew = 0.05f;

// The outputs of a block's inner registers, whose arcs the timing model files under buried ports.
constexpr struct BURIED_PORT_ROW {
    // Needed as well as the output, because multiplier and MAC output blocks share some output
    // types. DB_MAC_SIGN_A_REG, for example, means DB_BURIED_MULT_SIGN_A on the first and
    // DB_BURIED_MAC_OUT_SIGN_A on the second.
    CDB_ATOM_BASIC_TYPE kind;
    DB_OUTPUT_PORT_TYPE output;
    // Need not be unique: the byte enable registers of RAM ports A and B are both filed under
    // DB_BURIED_RAM_BYTE_ENABLE.
    DB_BURIED_PORT_TYPE buried;
} k_buried_ports[] = {
    {CDB_KIND_RAM, DB_RAM_A_DATA_IN_REG, DB_BURIED_RAM_A_DATA_IN},
    {CDB_KIND_RAM, DB_RAM_B_DATA_IN_REG, DB_BURIED_RAM_B_DATA_IN},
    {CDB_KIND_RAM, DB_RAM_A_ADDRESS_REG, DB_BURIED_RAM_A_ADDRESS},
    {CDB_KIND_RAM, DB_RAM_B_ADDRESS_REG, DB_BURIED_RAM_B_ADDRESS},
    {CDB_KIND_RAM, DB_RAM_A_WRITE_ENABLE_REG, DB_BURIED_RAM_A_WRITE_ENABLE},
    {CDB_KIND_RAM, DB_RAM_B_WRITE_ENABLE_REG, DB_BURIED_RAM_B_WRITE_ENABLE},
    {CDB_KIND_RAM, DB_RAM_A_BYTE_ENABLE_REG, DB_BURIED_RAM_BYTE_ENABLE},
    {CDB_KIND_RAM, DB_RAM_B_BYTE_ENABLE_REG, DB_BURIED_RAM_BYTE_ENABLE},
    {CDB_KIND_RAM, DB_RAM_B_READ_ENABLE_REG, DB_BURIED_RAM_B_READ_ENABLE},
    {CDB_KIND_MAC_MULT, DB_MAC_DATA_A_REG, DB_BURIED_MULT_DATA_A},
    {CDB_KIND_MAC_MULT, DB_MAC_DATA_B_REG, DB_BURIED_MULT_DATA_B},
    {CDB_KIND_MAC_MULT, DB_MAC_SIGN_A_REG, DB_BURIED_MULT_SIGN_A},
    {CDB_KIND_MAC_MULT, DB_MAC_SIGN_B_REG, DB_BURIED_MULT_SIGN_B},
    {CDB_KIND_MAC_MULT, DB_MAC_ROUND_REG, DB_BURIED_MULT_ROUND},
    {CDB_KIND_MAC_MULT, DB_MAC_SATURATE_REG, DB_BURIED_MULT_SATURATE},
    {CDB_KIND_MAC_MULT, DB_MAC_MODE_REG, DB_BURIED_MULT_MODE},
    {CDB_KIND_MAC_MULT, DB_MAC_ZERO_ACC_REG, DB_BURIED_MULT_ZERO_ACC},
    {CDB_KIND_MAC_OUT, DB_MAC_SIGN_A_REG, DB_BURIED_MAC_OUT_SIGN_A},
    {CDB_KIND_MAC_OUT, DB_MAC_SIGN_A_PIPELINE_REG, DB_BURIED_MAC_OUT_SIGN_A_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_SIGN_B_REG, DB_BURIED_MAC_OUT_SIGN_B},
    {CDB_KIND_MAC_OUT, DB_MAC_SIGN_B_PIPELINE_REG, DB_BURIED_MAC_OUT_SIGN_B_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_ADDNSUB0_REG, DB_BURIED_MAC_OUT_ADDNSUB0},
    {CDB_KIND_MAC_OUT, DB_MAC_ADDNSUB0_PIPELINE_REG, DB_BURIED_MAC_OUT_ADDNSUB0_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_ADDNSUB1_REG, DB_BURIED_MAC_OUT_ADDNSUB1},
    {CDB_KIND_MAC_OUT, DB_MAC_ADDNSUB1_PIPELINE_REG, DB_BURIED_MAC_OUT_ADDNSUB1_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_ZERO_ACC_REG, DB_BURIED_MAC_OUT_ZERO_ACC},
    {CDB_KIND_MAC_OUT, DB_MAC_ZERO_ACC_PIPELINE_REG, DB_BURIED_MAC_OUT_ZERO_ACC_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_ZERO_ACC1_REG, DB_BURIED_MAC_OUT_ZERO_ACC1},
    {CDB_KIND_MAC_OUT, DB_MAC_ZERO_ACC1_PIPELINE_REG, DB_BURIED_MAC_OUT_ZERO_ACC1_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_MULT01_SATURATE_REG, DB_BURIED_MAC_OUT_MULT01_SATURATE},
    {CDB_KIND_MAC_OUT, DB_MAC_MULT01_SATURATE_PIPELINE_REG, DB_BURIED_MAC_OUT_MULT01_SATURATE_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_MULT23_SATURATE_REG, DB_BURIED_MAC_OUT_MULT23_SATURATE},
    {CDB_KIND_MAC_OUT, DB_MAC_MULT23_SATURATE_PIPELINE_REG, DB_BURIED_MAC_OUT_MULT23_SATURATE_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_ROUND_REG, DB_BURIED_MAC_OUT_ROUND},
    {CDB_KIND_MAC_OUT, DB_MAC_ROUND_PIPELINE_REG, DB_BURIED_MAC_OUT_ROUND_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_SATURATE1_REG, DB_BURIED_MAC_OUT_SATURATE1},
    {CDB_KIND_MAC_OUT, DB_MAC_SATURATE1_PIPELINE_REG, DB_BURIED_MAC_OUT_SATURATE1_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_ROUND0_REG, DB_BURIED_MAC_OUT_ROUND0},
    {CDB_KIND_MAC_OUT, DB_MAC_ROUND0_PIPELINE_REG, DB_BURIED_MAC_OUT_ROUND0_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_ROUND1_REG, DB_BURIED_MAC_OUT_ROUND1},
    {CDB_KIND_MAC_OUT, DB_MAC_ROUND1_PIPELINE_REG, DB_BURIED_MAC_OUT_ROUND1_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_MODE0_REG, DB_BURIED_MAC_OUT_MODE0},
    {CDB_KIND_MAC_OUT, DB_MAC_MODE0_PIPELINE_REG, DB_BURIED_MAC_OUT_MODE0_PIPELINE},
    {CDB_KIND_MAC_OUT, DB_MAC_MODE1_REG, DB_BURIED_MAC_OUT_MODE1},
    {CDB_KIND_MAC_OUT, DB_MAC_MODE1_PIPELINE_REG, DB_BURIED_MAC_OUT_MODE1_PIPELINE},
};

// The clock outputs of PLLs. Some types know their rising and falling delays; the others have one in the timing model.
constexpr struct PLL_CLOCK_ROW {
    CDB_ATOM_TYPE type;
    DB_OUTPUT_PORT_TYPE output;
    // Selects the query in get_cell_delays_if_pll_clk_oterm(): true asks for a rising and a
    // falling delay, false reads one point-to-point delay and uses it for both.
    bool has_own_delays;
} k_pll_clock_outputs[] = {
    {CDB_ATOM_DKN_PLL_ENUM, DB_OPORT_CLOCK_OUT, true},     {CDB_ATOM_DKN_PLL_ENUM, DB_EXT_CLOCK_OUT, true},
    {CDB_ATOM_DKN_PLL_ENUM, DB_ENABLE_OUT0, true},         {CDB_ATOM_DKN_PLL_ENUM, DB_ENABLE_OUT1, true},
    {CDB_ATOM_MERROW_PLL_ENUM, DB_OPORT_CLOCK_OUT, true},  {CDB_ATOM_MERROW_PLL_ENUM, DB_VCO_CLOCK_OUT, true},
    {CDB_ATOM_RWK_PLL_ENUM, DB_OPORT_CLOCK_OUT, true},     {CDB_ATOM_LOWBECK_PLL_ENUM, DB_OPORT_CLOCK_OUT, true},
    {CDB_ATOM_LOWBECK_PLL_ENUM, DB_VCO_CLOCK_OUT, true},   {CDB_ATOM_CLX_PLL_ENUM, DB_OPORT_CLOCK_OUT, false},
    {CDB_ATOM_LWB_PLL_ENUM, DB_OPORT_CLOCK_OUT, false},    {CDB_ATOM_WJW_PLL_ENUM, DB_OPORT_CLOCK_OUT, false},
    {CDB_ATOM_BORELL_PLL_ENUM, DB_OPORT_CLOCK_OUT, false}, {CDB_ATOM_SORREL_PLL_ENUM, DB_OPORT_CLOCK_OUT, false},
};

// One path through a cell, as the delay lookups below take it. It borrows the atom and is meant to
// live no longer than a single calculation.
struct ARC {
    const CDB_ATOM_NODE* atom;
    DB_INPUT_PORT_TYPE input;
    DB_OUTPUT_PORT_TYPE output;
    // Read only for PLL clock outputs, where it tells the clocks of one PLL apart. The other
    // lookups go by port type alone.
    std::uint16_t output_index;
};

// Spreads two delays over four transitions when the input edge makes no difference. With rise 120
// and fall 100 the result is rr 120, rf 100, fr 120, ff 100.
FITCC_ARC_DELAYS by_output_transition(int rise, int fall)
{
    return {rise, fall, rise, fall};
}

// An empty result means that the arc is filed under its ordinary output port, which is the case
// for every output that the table does not list for this kind of atom.
std::optional<DB_BURIED_PORT_TYPE> should_use_buried_port_type_for_dmf_queries(const ARC& arc)
{
    for (const BURIED_PORT_ROW& row : k_buried_ports)
        if (row.output == arc.output && arc.atom->is_kind(row.kind))
            return row.buried;
    return std::nullopt;
}

// An empty result means only that the arc does not end at a listed PLL clock output. A listed
// output whose delay the model lacks still returns a value, which then holds
// CDB_ILLEGAL_TSM_DELAY, and the caller has to check for it.
std::optional<FITCC_ARC_DELAYS> get_cell_delays_if_pll_clk_oterm(const DTM_ATOM_NODE& dtm_node, const ARC& arc)
{
    // Type and output must both match, since the PLL types differ in which outputs they have and
    // in how their delays are stored.
    const auto row = std::ranges::find_if(k_pll_clock_outputs, [&](const PLL_CLOCK_ROW& row) {
        return row.type == arc.atom->get_atom_type() && row.output == arc.output;
    });
    if (row == std::end(k_pll_clock_outputs))
        return std::nullopt;
    if (row->has_own_delays)
        return by_output_transition(
            dtm_node.get_pll_clock_output_delay(arc.input, arc.output, arc.output_index, DTM_RISE),
            dtm_node.get_pll_clock_output_delay(arc.input, arc.output, arc.output_index, DTM_FALL));
    // The model files these delays under fixed ports, whatever input the arc names, and the output
    // index picks the entry: index 2 reads DTM_PLL_CLOCK_0 + 2. This relies on the DTM_PLL_CLOCK
    // enumerators being consecutive.
    const int delay = dtm_node.get_p2p_delay(DB_CLOCK, DB_OPORT_CLOCK_OUT, DTM_ENUM(DTM_PLL_CLOCK_0 + arc.output_index),
                                             DTM_ANY_TRANSITION, DTM_ANY_TRANSITION);
    return by_output_transition(delay, delay);
}

// From the most exact delays that the model has; nothing when it lacks the arc.
std::optional<FITCC_ARC_DELAYS> get_arc_delays(const DTM_ATOM_NODE& dtm_node, const ARC& arc)
{
    // For a PLL clock output this answer is final. If the delay is illegal the arc counts as
    // absent, and the general queries below are not tried.
    if (const auto pll_delays = get_cell_delays_if_pll_clk_oterm(dtm_node, arc))
        return std::max(pll_delays->rr, pll_delays->ff) != CDB_ILLEGAL_TSM_DELAY ? pll_delays : std::nullopt;

    const std::optional<DB_BURIED_PORT_TYPE> buried = should_use_buried_port_type_for_dmf_queries(arc);
    // Decides between buried and ordinary ports in one place, so that every query for this arc
    // reads the same entry of the model.
    const auto get_p2p_node_delay = [&](DTM_NODE_ENUM from, DTM_NODE_ENUM to) {
        return buried ? dtm_node.get_buried_port_delay(arc.input, *buried, DTM_ANY_ARC, from, to)
                      : dtm_node.get_p2p_delay(arc.input, arc.output, DTM_ANY_ARC, from, to);
    };
    // Asked first because it tells whether the arc exists at all. It is also the last resort when
    // the model does not separate the transitions.
    const int overall = get_p2p_node_delay(DTM_ANY_TRANSITION, DTM_ANY_TRANSITION);
    if (overall == CDB_ILLEGAL_TSM_DELAY)
        return std::nullopt;
    FITCC_ARC_DELAYS delays{get_p2p_node_delay(DTM_RISE, DTM_RISE), get_p2p_node_delay(DTM_RISE, DTM_FALL),
                            get_p2p_node_delay(DTM_FALL, DTM_RISE), get_p2p_node_delay(DTM_FALL, DTM_FALL)};
    // The four delays are kept only as a complete set. One illegal entry discards them all, so
    // that exact and coarser values are not mixed within an arc.
    if (delays.has(CDB_ILLEGAL_TSM_DELAY))
        delays = by_output_transition(get_p2p_node_delay(DTM_RISE, DTM_ANY_TRANSITION),
                                      get_p2p_node_delay(DTM_FALL, DTM_ANY_TRANSITION));
    // If the coarser pair is incomplete too, the overall delay stands for all four transitions.
    // From here on the result holds no illegal delay, because the overall one was checked above.
    return delays.has(CDB_ILLEGAL_TSM_DELAY) ? by_output_transition(overall, overall) : delays;
}

// Merges one transition's factors into the envelope. The bounds are gathered in the rise-to-rise
// entry and copied to fall-to-fall, so both cover all transitions seen. After an empty envelope
// takes in max 1.0 with min 0.5 and then max 0.8 with min 0.6, the max factors span 0.8 to 1.0 and
// the min factors 0.5 to 0.6.
void widen(SCALING_TEMPLATE& envelope, const SCALES& scales)
{
    SCALES& bounds = envelope.transitions[SCALING_TEMPLATE::RISE_TO_RISE];
    bounds.max_delay_low = std::min(bounds.max_delay_low, scales.max_delay_low);
    bounds.min_delay_low = std::min(bounds.min_delay_low, scales.min_delay_low);
    bounds.max_delay_high = std::max(bounds.max_delay_high, scales.max_delay_high);
    bounds.min_delay_high = std::max(bounds.min_delay_high, scales.min_delay_high);
    envelope.transitions[SCALING_TEMPLATE::FALL_TO_FALL] = bounds;
}

// A missing delay is taken from the other one with the same output transition.
FITCC_ARC_DELAYS fill_missing_delays(const CLT_MERROW_TIMING::DELAYS& delays)
{
    // The pairs are rr with fr and rf with ff. If fr is 120 and rr is illegal, both become 120; if
    // both are illegal they stay so, and the caller must test the result.
    const auto [rr, rf, fr, ff] = delays;
    const auto either = [](int first, int second) { return first != CDB_ILLEGAL_TSM_DELAY ? first : second; };
    return {either(rr, fr), either(rf, ff), either(fr, rr), either(ff, rf)};
}

FITCC_ARC_DELAYS compute_merrow_cell_delays(const CLT_MERROW_TIMING& merrow_timing, const CDB_ATOM_NODE* atom,
                                            const CDB_ATOM_ITERM* iterm, const CDB_ATOM_OTERM* oterm)
{
    return fill_missing_delays(merrow_timing.get_cell_delays(atom, iterm, oterm, k_merrow_output_load,
                                                             k_merrow_output_load, k_merrow_input_slew));
}

// Takes the delay from the clock to the register output, found by the cell id stored on the atom.
// The atom must carry that id, or the assertion fails.
FITCC_ARC_DELAYS compute_merrow_register_delays(const CLT_MERROW_TIMING& merrow_timing, const CDB_ATOM_NODE* atom)
{
    const std::optional<int> result = atom->get(CGA_INT_CELL_ID);
    INTERNAL_ASSERT(result);
    CLT_MERROW_TIMING::DELAYS delays;
    // The values are stored by their TRANSITION number and unpacked by position in
    // fill_missing_delays(), so the enumeration must keep the order rr, rf, fr, ff.
    for (int transition = 0; transition < CLT_MERROW_TIMING::NUM_TRANSITIONS; ++transition)
        delays[transition] =
            merrow_timing.get_register_delay(*result, DB_CLOCK, DB_REG_OUT, k_merrow_output_load, k_merrow_input_slew,
                                             CLT_MERROW_TIMING::TRANSITION(transition));
    return fill_missing_delays(delays);
}

// The timing data of a model is loaded at its first use, and later calls find it loaded. The
// instance stays owned by CLT_MERROW_TIMING.
const CLT_MERROW_TIMING& loaded_merrow_timing(dat_timing_models model)
{
    CLT_MERROW_TIMING* timing = CLT_MERROW_TIMING::get_instance(model);
    if (!timing->is_data_loaded())
        timing->load_data();
    return *timing;
}

} // namespace

// Returns false when the fast model has no atom or no delays for the arc, and *scaling then holds
// unit factors. With multicorner optimization off it returns true with unit factors and leaves the
// envelopes alone.
bool FITCC_TDC_UTILITY::calculate_cell_delay_scaling_factors(const CDB_ATOM_NODE* atom_node,
                                                             DB_INPUT_PORT_TYPE input_port_type,
                                                             DB_OUTPUT_PORT_TYPE output_port_type,
                                                             std::uint16_t output_index, SCALING_TEMPLATE* scaling)
{
    INTERNAL_ASSERT(atom_node != NULL);
    *scaling = k_unit_factors;
    if (!is_multicorner_optimization_on())
        return true;

    const TAPI_TIMING_MANAGER* min_timing_manager = tapi_get_db_manager()->get_timing_manager(DAT_FAST_MODEL);
    const TAPI_TIMING_MANAGER* default_timing_manager = tapi_get_db_manager()->get_timing_manager(DAT_DEFAULT_MODEL);
    INTERNAL_ASSERT(min_timing_manager != NULL);
    INTERNAL_ASSERT(default_timing_manager != NULL);
    const ARC arc{atom_node, input_port_type, output_port_type, output_index};

    // The fast model decides whether the arc is known. Once it has delays, the default model must
    // have them too, so a gap there is an internal error and not a false result.
    const DTM_ATOM_NODE* fast_node = min_timing_manager->get_dtm_node(atom_node);
    const std::optional<FITCC_ARC_DELAYS> fast = fast_node ? get_arc_delays(*fast_node, arc) : std::nullopt;
    if (!fast)
        return false;
    const DTM_ATOM_NODE* dtm_node = default_timing_manager->get_dtm_node(atom_node);
    INTERNAL_ASSERT(dtm_node != NULL);
    const std::optional<FITCC_ARC_DELAYS> slow = get_arc_delays(*dtm_node, arc);
    INTERNAL_ASSERT_TEXT(slow, "max_del != CDB_ILLEGAL_TSM_DELAY");
    return calculate_scaling_factors_based_on_delays(*fast, *slow, atom_node, scaling);
}

// Expects four legal delays for each corner. It returns true in every case, and all arcs that
// enter the envelopes pass through here.
bool FITCC_TDC_UTILITY::calculate_scaling_factors_based_on_delays(const FITCC_ARC_DELAYS& fast,
                                                                  const FITCC_ARC_DELAYS& slow,
                                                                  const CDB_ATOM_NODE* atom_node,
                                                                  SCALING_TEMPLATE* scaling)
{
    INTERNAL_ASSERT(atom_node != NULL);
    // Zero is accepted only if all eight delays are zero. Such an arc leaves *scaling as the
    // caller set it, which is unit factors for the callers here, and it does not touch the
    // envelopes. It also keeps zero delays out of the division below.
    if (fast.has(0) || slow.has(0)) {
        INTERNAL_ASSERT_TEXT(
            fast == FITCC_ARC_DELAYS{} && slow == FITCC_ARC_DELAYS{},
            "min_rr == 0 && min_rf == 0 && min_fr == 0 && min_ff == 0 && rr == 0 && rf == 0 && fr == 0 "
            "&& ff == 0");
        return true;
    }

    // One reference serves all transitions and both corners. It comes from the slow delays alone,
    // with the larger delay for each output transition passed on.
    const auto reference = static_cast<float>(get_fitter_delay(std::max(slow.rr, slow.fr), std::max(slow.rf, slow.ff)));
    // Low and high are equal for a single arc and move apart only when widen() merges several.
    // With a reference of 200, a slow delay of 200 and a fast one of 100 give a max factor of 1.0
    // and a min factor of 0.5.
    const auto scales = [&](int max_delay, int min_delay) {
        return SCALES{max_delay / reference, min_delay / reference, max_delay / reference, min_delay / reference};
    };
    *scaling = {
        {scales(slow.rr, fast.rr), scales(slow.ff, fast.ff), scales(slow.rf, fast.rf), scales(slow.fr, fast.fr)}, true};

    // try_emplace() inserts the empty envelope only for the first arc of an element; later arcs
    // get the existing one and widen it further.
    SCALING_TEMPLATE& envelope =
        m_scaling_envelopes.try_emplace(atom_node->get_default_dev_element(), k_empty_envelope).first->second;
    // Created here and not earlier, because its presence is what tells
    // calculate_uncertain_cell_delay_scaling_factors() that there is something to answer from.
    if (!m_overall_scaling_envelope)
        m_overall_scaling_envelope = k_empty_envelope;
    for (const SCALES& transition : scaling->transitions) {
        widen(envelope, transition);
        widen(*m_overall_scaling_envelope, transition);
    }
    return true;
}

// Returns false, with *scaling untouched, until some arc has been recorded. After that it always
// succeeds, going from the envelope of the atom's own element to the one over all elements. A null
// atom gets the latter directly.
bool FITCC_TDC_UTILITY::calculate_uncertain_cell_delay_scaling_factors(const CDB_ATOM_NODE* atom_node,
                                                                       SCALING_TEMPLATE* scaling) const
{
    if (!m_overall_scaling_envelope)
        return false;
    *scaling = *m_overall_scaling_envelope;
    if (!atom_node)
        return true;

    // A register in a LAB scales like the logic beside it.
    const DEV_ELEMENT_ENUM element = atom_node->get_default_dev_element();
    const bool is_lab_register =
        element == DEV_ELEMENT_LCELL_FF || (element == DEV_ELEMENT_FF && atom_node->get_mode() == DEV_PHYS_IMPL_LAB_FF);
    // A register's own envelope comes first. The one for DEV_ELEMENT_LCELL_COMB is borrowed only
    // if no arc of the register's element was recorded, and if that is missing too, the overall
    // envelope set above remains.
    auto envelope = m_scaling_envelopes.find(element);
    if (envelope == m_scaling_envelopes.end() && is_lab_register)
        envelope = m_scaling_envelopes.find(DEV_ELEMENT_LCELL_COMB);
    if (envelope != m_scaling_envelopes.end())
        *scaling = envelope->second;
    return true;
}

// Tries the general timing models first and computes Merrow delays only if they lack the arc. A
// false result leaves the unit factors that the first attempt stored.
bool FITCC_TDC_UTILITY::calculate_merrow_cell_delay_scaling_factors(const CDB_ATOM_NODE* atom_node,
                                                                    const CDB_ATOM_ITERM* iterm,
                                                                    const CDB_ATOM_OTERM* oterm,
                                                                    SCALING_TEMPLATE* scaling)
{
    INTERNAL_ASSERT(atom_node != NULL);
    INTERNAL_ASSERT(iterm != 0);
    INTERNAL_ASSERT(oterm != 0);
    const CLT_MERROW_TIMING& slow_timing = loaded_merrow_timing(DAT_DEFAULT_MODEL);
    const CLT_MERROW_TIMING& fast_timing = loaded_merrow_timing(DAT_FAST_MODEL);
    if (calculate_cell_delay_scaling_factors(atom_node, iterm->get_any_usage_as(), oterm->get_any_usage_as(),
                                             oterm->get_literal_index(), scaling))
        return true;

    // Holds because the call above returns true at once when multicorner optimization is off.
    INTERNAL_ASSERT(is_multicorner_optimization_on());
    // An arc from data input to register output is timed from the clock, so it takes the register
    // query, which does not use the two terminals.
    const bool is_register_arc = (atom_node->is_ff() || atom_node->is_lcell_ff()) && iterm->is_used_as(DB_DATA_IN) &&
                                 oterm->is_used_as(DB_REG_OUT);
    const auto delays_at = [&](const CLT_MERROW_TIMING& timing) {
        return is_register_arc ? compute_merrow_register_delays(timing, atom_node)
                               : compute_merrow_cell_delays(timing, atom_node, iterm, oterm);
    };
    const FITCC_ARC_DELAYS slow = delays_at(slow_timing);
    // After filling, an illegal delay means that neither input transition gave a delay for some
    // output transition, so the cell arc is reported as unknown.
    if (!is_register_arc && slow.has(CDB_ILLEGAL_TSM_DELAY))
        return false;
    const FITCC_ARC_DELAYS fast = delays_at(fast_timing);
    // An arc that passed the slow corner is expected to be complete at the fast one, so a gap here
    // is an internal error.
    INTERNAL_ASSERT_TEXT(!fast.has(CDB_ILLEGAL_TSM_DELAY),
                         "min_rr != CDB_ILLEGAL_TSM_DELAY && min_rf != CDB_ILLEGAL_TSM_DELAY && min_fr != "
                         "CDB_ILLEGAL_TSM_DELAY && min_ff != CDB_ILLEGAL_TSM_DELAY");
    return calculate_scaling_factors_based_on_delays(fast, slow, atom_node, scaling);
}

// Finds the clock delays from the node that drives the terminal to the terminal's own node, using
// the default model. Both output pointers are required.
void FITCC_TDC_UTILITY::get_merrow_clock_delays(const CDB_ATOM_ITERM* iterm, int* out_rise_delay, int* out_fall_delay)
{
    INTERNAL_ASSERT(out_rise_delay != NULL && out_fall_delay != NULL);
    INTERNAL_ASSERT(iterm != NULL);
    prepare_dat_global_delay_query();
    m_merrow_clock_delay_query->get_merrow_clock_delay_during_fit(iterm->get_source_node(), iterm->get_my_node(), iterm,
                                                                  out_rise_delay, out_fall_delay);
}

// Repeated calls keep the existing query object, so its construction is paid for once between
// cleanups.
void FITCC_TDC_UTILITY::prepare_dat_global_delay_query()
{
    if (!m_merrow_clock_delay_query)
        m_merrow_clock_delay_query = std::make_unique<DAT_MERROW_CLOCK_DELAY_FITTER_INTERFACE>(DAT_DEFAULT_MODEL);
}

// Can be called when no query object exists. A later get_merrow_clock_delays() simply builds a new
// one.
void FITCC_TDC_UTILITY::cleanup_dat_global_delay_query()
{
    m_merrow_clock_delay_query.reset();
}
