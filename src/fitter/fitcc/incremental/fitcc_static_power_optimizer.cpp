/*
 * Walks the netlist's LUT outputs and inverts those that are low most of the time, so that the
 * wire carries the complement and is high instead. An output qualifies only if its own LUT and the
 * LUTs at all its destinations can absorb the inversion. Both ends are then flipped together,
 * which leaves the logic the same. The netlist is edited in place, and the PDC utility is told
 * once at the end if anything changed.
 */
#include "fitter/fitcc/incremental/fitcc_static_power_optimizer.h"

#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_pdc_utility.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <vector>

namespace {

// A signal that is high at most this often is inverted.
constexpr float k_max_static_probability = 0.45F;

bool is_mostly_low(float static_probability)
{
    // A probability that compares unordered counts as not greater.
    return !(static_probability > k_max_static_probability);
}

} // namespace

// True means that the pass ran, even if it inverted nothing; false means that a setting or the
// effort level kept it off.
bool FITCC_STATIC_POWER_OPTIMIZER::optimize_power(CDB_ATOM_NETLIST* netlist)
{
    INTERNAL_ASSERT(netlist != 0);
    if (!cfg_is_on("fitcc_enable_static_power_optimization"))
        return false;
    FMAIN_PDC_UTILITY* m_pdc_util = FMAIN_ENV::get_fmain_pdc_utility();
    INTERNAL_ASSERT(m_pdc_util != 0);
    if (!m_pdc_util->extra_effort_pdc_is_on())
        return false;
    m_pdc_util->load_signal_activity_data();

    int num_inverted = 0;
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom_is_a_lut(atom))
            continue;
        // Inverting edits only masks and flags, never the list of outputs.
        for (CDB_ATOM_OTERM* oterm : atom->oterms()) {
            // Everything is checked before the first edit, because the inversion has no way back
            // halfway. A signal high 0.2 of the time passes the first test and ends up high 0.8 of
            // the time.
            if (oterm && is_mostly_low(m_pdc_util->get_static_probability(oterm)) &&
                CUT_LCELL_UTIL::oterm_inversion_may_be_absorbed_by_lut(oterm) &&
                all_destinations_can_absorb_inverted_iterm(oterm)) {
                invert_oterm_and_all_destinations(oterm);
                ++num_inverted;
            }
        }
    }
    if (num_inverted > 0)
        m_pdc_util->indicate_atom_netlist_is_modified();
    DEBUG_PRINTF("FITCC_STATIC_POWER_OPTIMIZER optimized %d signals", num_inverted);
    return true;
}

bool FITCC_STATIC_POWER_OPTIMIZER::atom_is_a_lut(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT(atom != 0);
    return atom->is_lcell() || atom->is_lcell_comb();
}

bool FITCC_STATIC_POWER_OPTIMIZER::all_destinations_can_absorb_inverted_iterm(CDB_ATOM_OTERM* oterm)
{
    // One destination that is not a LUT, or cannot absorb the inversion, rules out the whole
    // signal. An output without fanouts passes.
    for (const CDB_ATOM_ITERM* iterm : oterm->fanouts()) {
        if (!iterm)
            continue;
        const CDB_ATOM_NODE* destination = iterm->get_my_node();
        if (!destination || !atom_is_a_lut(destination) ||
            !CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(iterm))
            return false;
    }
    return true;
}

void FITCC_STATIC_POWER_OPTIMIZER::invert_oterm_and_all_destinations(CDB_ATOM_OTERM* oterm)
{
    INTERNAL_ASSERT(!oterm->is_inverted());
    oterm->invert();
    CUT_LCELL_UTIL::process_inverted_lut_output(oterm);
    for (CDB_ATOM_ITERM* cur_iterm : oterm->fanouts()) {
        if (!cur_iterm)
            continue;
        INTERNAL_ASSERT(!cur_iterm->is_inverted());
        cur_iterm->invert();
        if (cur_iterm->is_inverted())
            CUT_LCELL_UTIL::process_inverted_lut_inputs(cur_iterm->get_my_node());
    }
}
