/*
 * Holds what a run knows about its ECO, Brackwen and Castline modes, checks that such a run can go
 * ahead, and sets up the device of an earlier fit for it. Each state is built when its getter is
 * first called and then shared by later callers until zfit_discard_states drops it. The facade
 * must exist by then, and for the ECO and Brackwen states its action point and chip entry too. The
 * check methods mark the facade with the mode and examine family and netlist; the set-up methods
 * rely on those checks having passed. The Castline state starts blank and is filled by
 * check_castline, whose findings the preparation reads afterwards.
 */
#include "comp/zfit/zfit_states.h"

#include "comp/fit_common/fit_databases.h"
#include "comp/zfit/zfit_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/toolbox/cut_operating_conditions.h"

namespace {

// Empty means not yet built. The states hold pointers into the facade's databases, so they must
// not outlive the run that built them.
std::optional<ZFIT_ECO_STATE> s_eco_state;
std::optional<ZFIT_BRACKWEN_STATE> s_brackwen_state;
std::optional<ZFIT_CASTLINE_STATE> s_castline_state;

// The first atom without a routing element ends the walk with an error. Atoms that are merely
// unplaced are counted for the debug channel and do not fail the check, and a netlist without
// atoms passes.
bool check_placement_and_routing(const CDB_ATOM_NETLIST& netlist)
{
    DEBUG_PRINTF("Checking if the placement and routing information exists on current atom netlist");
    int unplaced = 0;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (!atom->get_routing_element()) {
            EZFIT_LEGACY_FLOW_NETLIST_REUSE_NO_PLACE_AND_ROUTE_INFO.post();
            return false;
        }
        // The bool adds one for an unplaced atom and nothing for a placed one: of three atoms with
        // one unplaced, the count is 1.
        unplaced += !atom->is_placed();
    }
    if (unplaced > 0)
        DEBUG_PRINTF("### %d atom(s) are not placed", unplaced);
    return true;
}

// Does for the part of an earlier fit what part selection would have done.
bool set_up_reused_device(const ZFIT_COMPILE_STATE& state, DEV_PART_ENUM part)
{
    INTERNAL_ASSERT_TEXT(fit_is_real_part(part), "Device is invalid or generic");
    const std::string part_name = dstr_get_user_string(part);
    // Assigned for this run only, so the project's own device setting stays as the user left it.
    if (!zcu_set_assignment(state.m_facade, ACF_DEVICE, part_name, ZCU_ASSIGNMENT_SCOPE::THIS_RUN))
        return false;
    state.m_facade->set_part(part);
    DEBUG_PRINTF("Incremental compilation will use part, %s", part_name.c_str());
    // The device has to be current before the operating conditions are verified and the timing
    // models loaded.
    DMGR_UTILITY::create_device(part);
    INTERNAL_ASSERT_TEXT(DMGR_UTILITY::get_current_device(), "Failed to create the chosen device!");

    CUT_OPERATING_CONDITIONS conditions(state.m_facade);
    if (!conditions.read_and_verify_operating_conditions_from_acf(false))
        return false;
    // Must precede the loop below, which reads the voltage and the junction temperatures back from
    // the chip entry.
    conditions.store_operating_conditions_in_chip_entry();
    const CDB_CHIP_DB_ENTRY& chip = *state.m_chip_entry;
    // The slow and the fast model are loaded one after the other, each for the timing corner that
    // fits the stored conditions.
    for (DEV_TIMING_MODEL_ENUM model : {DEV_TIMING_MODEL_SLOW, DEV_TIMING_MODEL_FAST})
        DMGR_UTILITY::load_timing_info_for_model(model, DMGR_UTILITY::get_timing_corner_for_operating_conditions(
                                                            part, model, chip.get_nominal_core_voltage(),
                                                            chip.get_min_junction_temperature(),
                                                            chip.get_max_junction_temperature()));
    return true;
}

bool was_edited(const CDB_ATOM_NETLIST& netlist)
{
    bool edited = false;
    // A netlist that lacks the flag counts as not edited.
    return netlist.get_bool_data(CDB_NETLIST_EDITED, &edited) && edited;
}

void check_castline_netlist(ZFIT_CASTLINE_STATE& state, const CDB_CHIP_DB_ENTRY& chip_entry)
{
    const CDB_ATOM_NETLIST* atom_netlist = chip_entry.get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist != NULL);
    if (!chip_entry.netlist_is_good() || was_edited(*atom_netlist)) {
        DEBUG_PRINTF("Error: Netlist is NOT good, or has been modified");
        EZFIT_LEGACY_FLOW_FITTER_CL_IMPORTED_NETLIST_IS_NOT_GOOD.post();
    } else if (chip_entry.netlist_initialized_by_pks()) {
        // check_castline_files demands the MACR file only when this is set, and
        // check_synthesis_family chooses its error by it.
        state.m_castline_atm = true;
        DEBUG_PRINTF("Castline ATM compilation ... you have chosen wisely ");
        state.m_facade->set_castline_atm(true);
        if (!chip_entry.get_fit_successful()) {
            DEBUG_PRINTF("Error: FPGA fitting was NOT successful");
            EZFIT_LEGACY_FLOW_FITTER_CL_IMPORTED_NETLIST_FOR_UNSUCCESSFUL_FIT.post();
        }
    } else {
        DEBUG_PRINTF("Castline VZM compilation ... good luck !! ");
    }
}

// Looks for both files before it answers, so a run that lacks both gets both errors at once.
bool check_castline_files(ZFIT_CASTLINE_STATE& state)
{
    DEBUG_PRINTF("Checking for Castline files ...");
    const std::string& base_name = state.m_facade->get_output_base_name();

    // The files sit beside the other outputs: a base name of "top" gives "top.gclk" and
    // "top.macr".
    state.m_found_gclk = FIO_FILE_SYSTEM::exists(base_name + ".gclk");
    DEBUG_PRINTF(state.m_found_gclk ? "... Found GCLK file" : ".. No GCLK file found");
    // The setting lets a run go on without the GCLK file; m_found_gclk still records that it is
    // absent.
    const bool lacks_gclk = !state.m_found_gclk && !cfg_is_on("halvern_castline_allow_no_globals_file");
    if (lacks_gclk) {
        DEBUG_PRINTF("Castline missing GCLK file");
        EZFIT_LEGACY_FLOW_FITTER_CL_GLOBALS_FILE_NOT_FOUND.post();
    }

    state.m_found_macr = FIO_FILE_SYSTEM::exists(base_name + ".macr");
    DEBUG_PRINTF(state.m_found_macr ? "... Found MACR file" : "... No MACR file found ");
    // Outside an ATM compilation a missing MACR file is noted but does no harm to the answer.
    const bool lacks_macr = !state.m_found_macr && state.m_castline_atm;
    if (lacks_macr) {
        DEBUG_PRINTF("Castline missing MACR file");
        EZFIT_LEGACY_FLOW_FITTER_CL_MAC_REGION_FILE_NOT_FOUND.post();
    }
    return !lacks_gclk && !lacks_macr;
}

} // namespace

void zfit_discard_states()
{
    s_eco_state.reset();
    s_brackwen_state.reset();
    s_castline_state.reset();
}

// Each pointer is asserted before the next is fetched through it. The state only borrows them; the
// framework and its facade stay the owners.
ZFIT_COMPILE_STATE::ZFIT_COMPILE_STATE() : m_facade(ZCU_FRAMEWORK::get_zcu_instance()->get_facade())
{
    INTERNAL_ASSERT(m_facade != NULL);
    m_cmp_action_pt = m_facade->get_cap_instance();
    INTERNAL_ASSERT(m_cmp_action_pt != NULL);
    m_chip_entry = m_facade->get_chip_entry();
    INTERNAL_ASSERT(m_chip_entry != NULL);
}

const ZFIT_ECO_STATE& get_eco_state(const ZFIT_FRAMEWORK& framework)
{
    // The framework counts only on the call that builds the state. Changes made to its flags later
    // are not seen until the states are discarded.
    return s_eco_state ? *s_eco_state : s_eco_state.emplace(framework);
}

const ZFIT_BRACKWEN_STATE& get_brackwen_state(const ZFIT_FRAMEWORK& framework)
{
    return s_brackwen_state ? *s_brackwen_state : s_brackwen_state.emplace(framework);
}

ZFIT_CASTLINE_STATE& get_castline_state()
{
    if (!s_castline_state) {
        // The members not named here take their defaults, so until check_castline has run the
        // state says that this is no Castline compilation.
        s_castline_state = ZFIT_CASTLINE_STATE{.m_facade = ZCU_FRAMEWORK::get_zcu_instance()->get_facade()};
        INTERNAL_ASSERT_TEXT(s_castline_state->m_facade, "m_facade != NULL");
    }
    return *s_castline_state;
}

bool zfit_reuses_fitted_netlist(const ZFIT_FRAMEWORK& framework)
{
    // The Brackwen state is built here only if the run is no ECO, as the first test then settles
    // the answer.
    return get_eco_state(framework).m_fitter_eco || get_brackwen_state(framework).reuses_fitted_netlist();
}

bool zfit_family_supports_eco(DEV_FAMILY_ENUM family)
{
    // The setting can add ECO support to a family that lacks the trait, but cannot take it away.
    return DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT) ||
           cfg_is_on("has_fitter_eco_support_override");
}

bool zfit_family_has_brackwen_reuse(DEV_FAMILY_ENUM family)
{
    // The range test relies on the order of the family enumerators: a family inserted between the
    // two ends would be included without further ado.
    return (family >= DEV_FAMILY_OLD_GEN_A && family <= DEV_FAMILY_OLD_GEN_D) || family == DEV_FAMILY_RETIRED;
}

// A run that is no ECO passes untouched. For an ECO the facade is marked before the checks, so the
// mark remains after a refusal.
bool ZFIT_ECO_STATE::check_eco_run(const ZFIT_FRAMEWORK& framework) const
{
    if (!m_fitter_eco)
        return true;
    m_facade->set_fitter_eco(true);
    DEBUG_PRINTF("Fitter ECO compilation is in progress!");
    if (!check_eco_family_support()) {
        DEBUG_PRINTF("ZFIT_ECO: Device family does NOT support incremental compilation.");
        return false;
    }
    if (!check_eco_changes(framework)) {
        DEBUG_PRINTF("ZFIT_ECO: No placement and routing information exists on the current netlists, or there are no "
                     "ECOs to process.");
        return false;
    }
    // Cleared only once the checks have passed. This is another flag than CDB_NETLIST_EDITED,
    // which tells was_edited whether there are changes to process.
    m_chip_entry->get_atom_netlist()->set_bool_data(CDB_NETLIST_MODIFIED_SINCE_FIT, false);
    return true;
}

bool ZFIT_ECO_STATE::check_eco_family_support() const
{
    const DEV_FAMILY_ENUM family = m_chip_entry->get_user_family_enum();
    if (zfit_family_supports_eco(family))
        return true;
    EZFIT_LEGACY_FLOW_FITTER_ECO_NOT_SUPPORTED_FOR_FAMILY.post(dstr_get_user_string(family));
    return false;
}

bool ZFIT_ECO_STATE::check_eco_changes(const ZFIT_FRAMEWORK& framework) const
{
    const CDB_ATOM_NETLIST& netlist = *m_chip_entry->get_atom_netlist();
    DEBUG_PRINTF("Checking if DUD has modified the current atom netlist");
    if (!was_edited(netlist)) {
        // An unedited netlist is normally refused, but the run's option or the setting lets it
        // through. It must still carry routing, which is checked below in either case.
        if (!framework.m_eco_without_changes && !cfg_is_on("fitter_eco_with_no_changes")) {
            EZFIT_LEGACY_FLOW_FITTER_ECO_NO_CHANGES_TO_PROCESS.post();
            return false;
        }
        DEBUG_PRINTF("ZFIT_ECO: No placement and routing ECOs to process - but continuing anyway.");
    }
    return check_placement_and_routing(netlist);
}

bool ZFIT_ECO_STATE::set_up_eco_device() const
{
    INTERNAL_ASSERT(m_fitter_eco);
    // The part comes from the chip entry, which the earlier fit left there, and not from the
    // device assignment.
    return set_up_reused_device(*this, m_chip_entry->get_part_enum());
}

bool ZFIT_ECO_STATE::skips_reports() const
{
    // Outside an ECO run the option is not even looked up, and the null pointer means that reports
    // are written. The same goes for an ECO run without the option; only an explicit OFF skips
    // them.
    const HDB_ENUM_OPTION* option =
        m_fitter_eco ? HDB_ENUM_OPTION::get_enum_option(m_cmp_action_pt, ACF_ECO_REPORTS) : nullptr;
    if (!option || option->get_value() != ACF_VALUE_OFF)
        return false;
    DEBUG_PRINTF("Skipping report generation for ECO compile");
    return true;
}

// The base part of the state is constructed first, so m_facade and m_chip_entry are ready for use
// in these initialisers.
ZFIT_BRACKWEN_STATE::ZFIT_BRACKWEN_STATE(const ZFIT_FRAMEWORK& framework)
    : m_brackwen(framework.m_brackwen), m_incremental_tapwell(framework.m_incremental_tapwell),
      m_family_with_brackwen_reuse(zfit_family_has_brackwen_reuse(m_facade->get_base_family())),
      m_brackwen_info(m_chip_entry->get_brackwen_info())
{}

bool ZFIT_BRACKWEN_STATE::check_brackwen_run() const
{
    if (!m_brackwen && !m_incremental_tapwell)
        return true;
    m_facade->set_brackwen(m_brackwen);
    m_facade->set_incremental_tapwell(m_incremental_tapwell);

    const DEV_FAMILY_ENUM family = m_chip_entry->get_user_family_enum();
    // The setting forces the run through for a family without the trait.
    if (!DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_BRACKWEN_SUPPORT) &&
        !cfg_is_on("zfit_force_brackwen")) {
        EZFIT_LEGACY_FLOW_BRACKWEN_NOT_SUPPORTED_FOR_FAMILY.post(dstr_get_user_string(family));
        return false;
    }
    // Placement and routing are required only if the run is to build on the fitted netlist.
    if (reuses_fitted_netlist() && !check_placement_and_routing(*m_chip_entry->get_atom_netlist()))
        return false;
    // set_up_brackwen_device uses this record and its part without testing them again, so it may
    // be called only after this check has passed.
    if (m_brackwen_info && fit_is_real_part(m_brackwen_info->part))
        return true;
    EZFIT_LEGACY_FLOW_BRACKWEN_NO_REQUIRED_INFORMATION.post();
    return false;
}

bool ZFIT_BRACKWEN_STATE::set_up_brackwen_device() const
{
    const DEV_PART_ENUM fitted_part = m_brackwen_info->part;
    const DEV_PART_ENUM assigned_part = m_facade->get_part();
    // With no real part assigned, as under automatic selection, the fitted part is used. If part A
    // was fitted, an assignment of A goes ahead as well, while an assignment of B is refused with
    // both names in the error.
    if (!fit_is_real_part(assigned_part) || assigned_part == fitted_part)
        return set_up_reused_device(*this, fitted_part);
    EZFIT_LEGACY_FLOW_NETLIST_REUSE_DEVICE_CHANGED.post(dstr_get_user_string(fitted_part),
                                                        dstr_get_user_string(assigned_part));
    return false;
}

// A run for another family, or one whose part is still to be selected, has nothing to check here
// and passes.
bool check_castline()
{
    ZFIT_CASTLINE_STATE& state = get_castline_state();
    DEBUG_PRINTF("Checking for Castline ...");
    const DEV_PART_ENUM part = state.m_facade->get_part();
    if (!fit_is_real_part(part)) {
        DEBUG_PRINTF(part <= DEV_PART_INVALID ? "No or Invalid part specified..." : "No or Auto part specified...");
        return true;
    }
    if (DEV_PART_MANAGER().get_family_of(part) != DEV_FAMILY_CASTLINE)
        return true;

    state.m_compiling_for_castline = true;
    DEBUG_PRINTF("Compiling for Castline ...");
    const CDB_CHIP_DB_ENTRY* chip_entry = state.m_facade->get_chip_entry();
    INTERNAL_ASSERT(chip_entry != NULL);
    // Has to come before the file check, which depends on the kind of compilation found here.
    check_castline_netlist(state, *chip_entry);
    return check_castline_files(state);
}
