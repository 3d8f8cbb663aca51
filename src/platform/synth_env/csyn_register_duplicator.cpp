/*
 * After a fit, this picks the flip-flop whose tightest load connection has the lowest slack ratio
 * below 1.0, duplicates it and hands about half of its loads to the copy. The locations given to
 * set_atom_location decide which loads stay together, so they must arrive before run_step for the
 * split to follow the placement. One call makes at most one copy, and its timing analysis is
 * dropped when the call ends.
 */
#include "platform/synth_env/csyn_register_duplicator.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/synth_env/csyn_env.h"
#include "platform/timing/tdc_utility.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr const char* k_request = "CSYN_REGISTER_DUPLICATOR";
// A register is critical when one of its loads uses more than its whole budget.
constexpr double k_critical_ratio = 1.0;

struct CANDIDATE {
    CDB_ATOM_NODE* atom = nullptr;
    CDB_ATOM_OTERM* oterm = nullptr;
    double worst_ratio = k_critical_ratio;
};

double worst_load_ratio(const TDC_UTILITY& timing, const CDB_ATOM_OTERM* oterm)
{
    double worst = std::numeric_limits<double>::max();
    for (const CDB_ATOM_ITERM* load : oterm->fanouts())
        worst = std::min(worst, timing.get_slack_ratio_of_connection(load->get_my_node(), load->get_any_usage_as(),
                                                                     load->get_literal_index()));
    return worst;
}

} // namespace

void CSYN_REGISTER_DUPLICATOR::set_atom_location(int atom_id, int x, int y, int sub_location, int /*z*/)
{
    m_locations[atom_id] = {x, y, sub_location};
}

CSYN_REGISTER_DUPLICATOR::LOCATION CSYN_REGISTER_DUPLICATOR::location_of(int atom_id) const
{
    // An atom that was never reported gets -1 in each field, which sorts ahead of any location
    // with a non-negative x.
    const auto location = m_locations.find(atom_id);
    return location == m_locations.end() ? LOCATION{-1, -1, -1} : location->second;
}

bool CSYN_REGISTER_DUPLICATOR::run_step(CSYN_STEP step)
{
    if (step != CSYN_STEP_AFTER_FIT)
        return false;
    std::unique_ptr<TDC_UTILITY> timing;
    if (!m_env->create_tdc_utility(&timing, 0) || !timing)
        return false;

    // The register whose worst load fails most; the first by id among equals.
    CANDIDATE worst;
    for (int id = 0; id < m_env->get_num_atom_ids(); ++id) {
        CDB_ATOM_NODE* atom = m_env->get_atom(id);
        if (!atom || !atom->is_ff())
            continue;
        CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
        if (!oterm || !oterm->get_first_fanout() ||
            !m_env->atom_mod_allowed_for_oterm(oterm, AMM_OP_DUPLICATE_REGISTER, k_request, nullptr, nullptr, false))
            continue;
        const double ratio = worst_load_ratio(*timing, oterm);
        // The comparison is strict and starts from 1.0, so a ratio of exactly 1.0 is not critical.
        // With ratios 0.8, 0.6 and 0.6 in id order, the first 0.6 is kept.
        if (ratio < worst.worst_ratio)
            worst = {atom, oterm, ratio};
    }
    if (!worst.atom)
        return false;
    std::vector<CDB_ATOM_ITERM*> loads;
    // The loads are gathered before any is moved, because the loop at the end changes the fanouts
    // that this one walks.
    for (CDB_ATOM_ITERM* load : worst.oterm->fanouts())
        loads.push_back(load);
    if (loads.size() < 2)
        return false;

    CDB_ATOM_NODE* copy = m_env->duplicate_oterm(worst.atom, worst.oterm->get_any_usage_as());
    if (!copy)
        return false;
    m_env->insert_atom(copy, false);
    m_env->set_options_for_duplicated_name(m_env->get_atom_name(copy->get_id()),
                                           m_env->get_atom_name(worst.atom->get_id()));
    CDB_ATOM_OTERM* copy_oterm = copy->get_output_term_by_type(worst.oterm->get_any_usage_as());
    if (!copy_oterm)
        return true;
    // The loads in order of place: the original keeps the first half and the copy takes the rest.
    std::stable_sort(loads.begin(), loads.end(), [this](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
        // Tuples compare x first, then y, then sub_location, so (3, 9, 0) comes before (4, 1, 0).
        // Loads at equal locations keep their fanout order.
        return location_of(a->get_my_node()->get_id()) < location_of(b->get_my_node()->get_id());
    });
    // With 5 loads the index starts at 2: the original keeps two and the copy takes three. At
    // least two loads are present here, so neither register ends up without one.
    for (std::size_t i = loads.size() / 2; i < loads.size(); ++i) {
        loads[i]->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
        copy_oterm->insert_fanout(loads[i]);
    }
    return true;
}
