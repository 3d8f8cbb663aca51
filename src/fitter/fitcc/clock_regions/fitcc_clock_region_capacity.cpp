/*
 * Decides whether a location constraint, for one atom or a group, would overfill clock regions,
 * and reports regions that are too full already. Inputs are sorted into bins by region, and the
 * bins are put to their regions for a verdict; these queries leave the recorded usage alone. A
 * temporary constraint passes the same test before the atom's claims are loaded anew under it. The
 * check of all regions reads the usage loaded so far and turns an overfill into an error or,
 * depending on family and settings, a warning.
 */
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker_body.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_node.h"

// A region gets a bin even if no global signal enters it, because the lock exemption in
// can_accept_iterms looks at all the atoms. Comparing with the last id is enough to avoid repeats,
// as one atom's inputs are visited together.
void FITCC_CLOCK_REGION_CHECKER_BODY::bin_atom_iterms(const CDB_ATOM_NODE* atom, CANDIDATE candidate, BINS& bins) const
{
    visit_located_inputs(atom, candidate, [&](const LOCATED_INPUT& input) {
        FITCC_CLOCK_REGION_BIN& bin = bins[input.region_id];
        if (bin.atom_ids.empty() || bin.atom_ids.back() != atom->get_id())
            bin.atom_ids.push_back(atom->get_id());
        if (input.iterm->is_connected() && is_monitored_global_type(input.iterm->get_global()))
            bin.global_inputs.push_back({input.iterm, get_global_net_id(input.iterm)});
    });
}

// The region is asked before the result is merged, so with a collector a refusal does not silence
// later regions. No bins at all means acceptance.
bool FITCC_CLOCK_REGION_CHECKER_BODY::check_bins(const BINS& bins, FITCC_MSGR* msgr) const
{
    bool accepted = true;
    for (const auto& [region_id, bin] : bins) {
        accepted &= get_region(region_id).can_accept_iterms(bin, msgr);
        if (!accepted && !msgr) // with a collector, every region that refuses says why
            break;
    }
    return accepted;
}

// The atom's present claims stay counted during the test, so a net that it already brings to a
// region is not new there.
bool FITCC_CLOCK_REGION_CHECKER_BODY::may_add_atom_location_constraint(const CDB_ATOM_NODE* atom, CANDIDATE candidate,
                                                                       FITCC_MSGR* msgr) const
{
    BINS bins;
    bin_atom_iterms(atom, candidate, bins);
    return check_bins(bins, msgr);
}

bool FITCC_CLOCK_REGION_CHECKER_BODY::can_merge_atoms_without_overflowing_region(const std::vector<int>& atom_ids,
                                                                                 CANDIDATE candidate,
                                                                                 FITCC_MSGR* msgr) const
{
    // The atoms share one set of bins, so a net common to several counts once, and their demands
    // add up: with room for one signal, two atoms on different new nets may each fit alone but not
    // together.
    BINS bins;
    for (const int atom_id : atom_ids)
        bin_atom_iterms(m_env->get_design()->get_cdb_atom_node(atom_id), candidate, bins);
    return check_bins(bins, msgr);
}

FITCC_FAILED_LOCATION_CONSTRAINT_REASON
FITCC_CLOCK_REGION_CHECKER_BODY::add_temporary_atom_location_constraint(const CDB_ATOM_NODE* atom, CANDIDATE candidate)
{
    // Both pointers of the candidate are dereferenced here and must not be null.
    const STORED_CONSTRAINT added{*candidate.additional_constraint, *candidate.additional_source};
    if (!get_effective_location_constraint(atom, false).check_constraint(added.constraint, added.source, nullptr, atom))
        return FITCC_LOCATION_CONSTRAINT_CONFLICT;
    if (!may_add_atom_location_constraint(atom, candidate, nullptr))
        return FITCC_LOCATION_CONSTRAINT_CLOCK_REGION_OVERFLOW;

    // Reached only after both tests have passed, so a refusal leaves the usage untouched. The old
    // claims go first; otherwise the atom would count in its former regions as well.
    clear_usage_for_all_iterms_on_atom(atom);
    load_usage_for_all_iterms_on_atom(atom, candidate);
    m_temporary_constraints.emplace(atom->get_id(), added);
    return FITCC_LOCATION_CONSTRAINT_OK;
}

void FITCC_CLOCK_REGION_CHECKER_BODY::add_fpp_atom_location_constraint(const CDB_ATOM_NODE* atom, CANDIDATE candidate)
{
    const auto [additional_constraint, additional_source] = candidate;
    INTERNAL_ASSERT(atom);
    INTERNAL_ASSERT(additional_constraint);
    INTERNAL_ASSERT(additional_source);
    // The first constraint given for an atom stays; try_emplace ignores later ones. Region usage
    // is not changed here.
    m_fpp_constraints.try_emplace(atom->get_id(), STORED_CONSTRAINT{*additional_constraint, *additional_source});

    static const CFG_READ_ONCE<bool> s_fpp_debug("fitcc_crc_fpp_debug");
    if (s_fpp_debug)
        DEBUG_PRINTF("CRC: add_fpp_constraint %d = %s", atom->get_id(),
                     additional_constraint->get_descriptive_location_string().c_str());
}

// A full region is within bounds: with capacity 6, usage 6 passes and 7 is overfilled, unless the
// region is locked. The lock test walks the atoms, so it is left for regions that exceed the
// count.
bool FITCC_CLOCK_REGION_CHECKER_BODY::is_overfilled(const FITCC_CLOCK_REGION& region) const
{
    if (region.get_usage() <= region.get_capacity())
        return false;
    DEBUG_PRINTF(" Clock region id %d is overfilled ( %d > %d )", region.get_id(), region.get_usage(),
                 region.get_capacity());
    if (!region.is_locked_by_zic())
        return true;
    DEBUG_PRINTF(" Clock region id %d is exempt: all its nodes are locked by incremental compilation", region.get_id());
    return false;
}

void FITCC_CLOCK_REGION_CHECKER_BODY::report_overfilled_region(const FITCC_CLOCK_REGION& region, FITCC_MSGR& msgr) const
{
    dump_netlist_before_error();
    const FMAIN_LOCKED_CONSTRAINT& bounds = region.get_bounds();
    // A collector of its own keeps this region's nets apart from the reports of other regions that
    // msgr may already hold.
    FITCC_MSGR description(m_env);
    region.describe_usage(&description);
    description.combine_msgs(IFITCC_FITCC_OVERFILLED_ONE_CLOCK_REGION(bounds.get_xmin(), bounds.get_ymin(),
                                                                      bounds.get_xmax(), bounds.get_ymax(),
                                                                      region.get_usage(), region.get_capacity()));
    msgr.splice(&description);
}

// The newer families can often route what this count rules out, so there the router has the last word.
bool FITCC_CLOCK_REGION_CHECKER_BODY::demotes_overfill_to_warning() const
{
    static const CFG_READ_ONCE<bool> s_always("fitcc_clock_region_checker_demote_overfilled_to_warning_always");
    // Read at the first call and kept, so later changes of the setting have no effect.
    static const bool s_halvernv_and_later =
        cfg_is_on("fitcc_clock_region_checker_demote_overfilled_to_warning_halvernv_and_later", true);
    const DEV_FAMILY_MANAGER families;
    // Families are compared by encryption id, not by enum value, and HALVERNV itself is included.
    // The first setting demotes for any family.
    return s_always || (s_halvernv_and_later && families.get_encryption_id_of(m_base_family_enum) >=
                                                    families.get_encryption_id_of(DEV_FAMILY_HALVERNV));
}

// Without a collector the answer is the plain result of the count, false for an overfill even
// where one would be demoted. With a collector, a demoted overfill answers true.
bool FITCC_CLOCK_REGION_CHECKER_BODY::are_all_regions_within_capacity(FITCC_MSGR* msgr) const
{
    bool within_capacity = true;
    FITCC_MSGR reports(m_env);
    // The loop goes on after the first overfilled region, so that one message can cover them all.
    for (const FITCC_CLOCK_REGION& region : m_regions) {
        if (!is_overfilled(region))
            continue;
        within_capacity = false;
        dump_atom_constraints_on_error();
        if (msgr)
            report_overfilled_region(region, reports);
    }
    if (within_capacity || !msgr)
        return within_capacity;

    if (demotes_overfill_to_warning()) {
        reports.combine_msgs(WFITCC_FITCC_OVERFILLED_CLOCK_REGIONS_WARNING());
        // The warning is posted at once and does not enter msgr, whereas the error below is handed
        // to msgr and not posted here.
        reports.post();
        return true;
    }
    reports.combine_msgs(EFITCC_FITCC_OVERFILLED_CLOCK_REGIONS());
    msgr->splice(&reports);
    return false;
}
