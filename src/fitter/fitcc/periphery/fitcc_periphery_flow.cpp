/*
 * Runs the periphery placer inside the fitter, from constraint propagation through placement to a
 * repeat of a placement that succeeded. The constructor connects the fitter's callbacks to the
 * flow environment, and the destructor takes them back. Propagation and placement each refresh the
 * FPP design, load the cells' constraints from the netlist and write the result back as
 * annotations. Propagation releases the design before it returns, while a placement normally
 * leaves it in place until cleanup_design_after_placement(). A placement goes through setup,
 * placer and finish, and the finish may start one more placement when duplications were made.
 */
#include "fitter/fitcc/periphery/fitcc_periphery_flow.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/periphery/fitcc_pflow_callbacks.h"
#include "fitter/fitcc/regions/fitcc_pr_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/text.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/periphery/cio.h"
#include "platform/periphery/edge_tcl.h"
#include "platform/periphery/fpp_placer.h"
#include "platform/periphery/pcc_env.h"
#include "platform/project/hdb_action_point.h"
#include "platform/tcl/tcl_glue.h"

#include <cinttypes>

// Owns the objects whose addresses the constructor gives to the flow environment. They have to
// live until the destructor has withdrawn them.
struct FITCC_PERIPHERY_FLOW::CALLBACKS {
    explicit CALLBACKS(FITCC_ENV* env) : netlist_utils(env->get_design()), location_constraints(env), timing(env) {}

    FITCC_PFLOW_NETLIST_UTILS_IMPL netlist_utils;
    FITCC_PFLOW_LOCATION_CONSTRAINTS_IMPL location_constraints;
    FITCC_PFLOW_TIMING_IMPL timing;
    FITCC_PFLOW_SIDECLK_NETLIST_FIXER_IMPL sideclk_netlist_fixer;
};

namespace {

constexpr unsigned k_default_seed = 1;
constexpr const char* k_banner = "*******************************************************************";

// A moment at which the netlists can be dumped: a switch and a file for the cells, and the same for the atoms.
struct DUMP_POINT {
    const char* cells_switch;
    const char* cells_file;
    const char* atoms_switch;
    const char* atoms_file;

    // The index is the number of propagations or placements finished so far, so the dumps before
    // and after one operation carry the same number.
    void dump(unsigned index) const
    {
        PCC::dump_atom_netlist(cells_switch, cells_file, index);
        PCC::dump_atm_netlist(atoms_switch, atoms_file, index);
    }
};

constexpr DUMP_POINT k_before_propagation{
    "fpp_dump_netlist_before_constraint_propagation", "netlist_before_fpp_constraint_propagation",
    "fpp_dump_atm_netlist_before_constraint_propagation", "netlist_before_fpp_constraint_propagation.atm"};
constexpr DUMP_POINT k_after_propagation{
    "fpp_dump_netlist_after_constraint_propagation", "netlist_after_fpp_constraint_propagation",
    "fpp_dump_atm_netlist_after_constraint_propagation", "netlist_after_fpp_constraint_propagation.atm"};
constexpr DUMP_POINT k_before_placement{"fpp_dump_netlist_before_placement", "netlist_before_fpp_placement",
                                        "fpp_dump_atm_netlist_before_placement", "netlist_before_fpp_placement.atm"};
constexpr DUMP_POINT k_after_placement{"fpp_dump_netlist_after_placement", "netlist_after_fpp_placement",
                                       "fpp_dump_atm_netlist_after_placement", "netlist_after_fpp_placement.atm"};

// A moment at which a developer's Tcl runs.
class TCL_HOOK {
public:
    // Takes the names of two switches, one that opens a shell and one that holds a command. The
    // hooks are function statics, so they outlast a single placement.
    TCL_HOOK(const char* shell_switch, const char* command_switch, const char* label)
        : m_opens_shell(shell_switch), m_command_switch(command_switch), m_label(label)
    {}

    // True when anything ran.
    bool run() const { return fmain_tcl_shell(m_opens_shell, command(), m_label); }

private:
    // Read once in a run, as the shell's switch is.
    const std::string& command() const
    {
        // The command is read again only when the read-once generation has moved on. Within one
        // generation, repeated runs of the hook use the stored text.
        if (m_run != cfg_read_once_generation()) {
            m_command = cfg_get_value(m_command_switch);
            m_run = cfg_read_once_generation();
        }
        return m_command;
    }

    CFG_READ_ONCE<bool> m_opens_shell;
    const char* m_command_switch;
    const char* m_label;
    // Mutable because run() is const and still has to fill this cache.
    mutable std::string m_command;
    mutable std::uint64_t m_run = 0;
};

// A script that fails is reported and the loop goes on to the next one, so a broken script does
// not stop the flow. A missing interpreter does.
void source_tcl_support_scripts()
{
    Tcl_Interp* interp = ktcl_get_interpreter();
    INTERNAL_ASSERT_TEXT(interp, "A Tcl interpreter must exist before the periphery flow");
    ktcl_require_tcl_package(interp, "edge_tcl");
    for (const char* script : {"edge_tcl_utilities", "edge_tcl_fpp_gui"}) {
        const std::string path =
            FIO_PATH(gen_get_tcl_internal_fullpath()).base(script).extension(FIO_TYPE_TCL).fullpath();
        if (Tcl_EvalFile(interp, path.c_str()) != TCL_ERROR)
            continue;
        // Each line goes to post_message as one word, not as the text of a script "post_message {...}": a brace in
        // the path or in the error would end the word early, and the rest would be run as commands.
        const std::string lines[] = {k_banner, fmt::format("Error found while sourcing \"{}\":", path),
                                     Tcl_GetStringResult(interp), k_banner};
        // The interpreter's result was copied into the strings beforehand, because running a
        // command replaces it.
        for (const std::string& line : lines)
            ktcl_tcl_eval_words(interp, {"post_message", line});
    }
}

// One switch covers both operations: a failed propagation and a failed placement each ask here
// whether to end in an internal error.
bool stops_on_failure()
{
    static const CFG_READ_ONCE<bool> s_stops("fhv_ie_on_failed_fpp_op");
    return s_stops;
}

} // namespace

// Collects the environments, seeds the placer and registers the callbacks. The asserts make later
// methods free to use these pointers without testing them.
FITCC_PERIPHERY_FLOW::FITCC_PERIPHERY_FLOW() : m_fitcc(FITCC_ENV::get_env()), m_modifications(m_fitcc)
{
    INTERNAL_ASSERT(m_fitcc != NULL);
    source_tcl_support_scripts();
    INTERNAL_ASSERT(DEV_FAMILY_MANAGER().test_trait_of(m_fitcc->get_base_family_code(),
                                                       DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT));
    m_flow_env = PFLOW_ENV::get();
    m_fpp = m_fitcc->get_fpp_env();
    INTERNAL_ASSERT(m_fpp != NULL);
    // Needs m_fitcc, from which it reads the seed options.
    seed_placer();
    m_fitcc_design = m_fitcc->get_design();
    INTERNAL_ASSERT(m_fitcc_design != NULL);

    // The utility is given the address of m_modifications, which is why the destructor frees the
    // utility first and flushes the modifications after it.
    m_atom_mod_utility = m_fitcc->create_atom_mod_utility_for_algorithm(AMM_ALGORITHM_PERIPHERY, &m_modifications);
    m_callbacks = std::make_unique<CALLBACKS>(m_fitcc);
    m_flow_env->set_amu(m_atom_mod_utility);
    m_flow_env->set_netlist_utils(&m_callbacks->netlist_utils);
    m_flow_env->set_location_constraints(&m_callbacks->location_constraints);
    m_flow_env->set_timing(&m_callbacks->timing);
    m_flow_env->set_pr_utility(FITCC_PR_UTILITY::get_instance());
    m_flow_env->set_sideclk_netlist_fixer(&m_callbacks->sideclk_netlist_fixer);
    // Comes last, when the flow environment already has its utility and callbacks.
    PFAM::create_modules(m_fitcc->get_internal_family_code());
}

FITCC_PERIPHERY_FLOW::~FITCC_PERIPHERY_FLOW()
{
    // The order matters: the placer's environment is finished while the callbacks are still
    // registered, and they are withdrawn while m_callbacks still owns them, since members are
    // destroyed only after this body.
    m_fpp->finish();
    m_flow_env->withdraw_callbacks();
    m_fitcc->free_atom_mod_utility_for_algorithm(m_atom_mod_utility);
    m_modifications.flush();
}

void FITCC_PERIPHERY_FLOW::seed_placer() const
{
    // With the switch off, no seed is set here at all, not even the default one.
    if (!cfg_is_on("fpp_randomize", true))
        return;
    // The periphery's own seed wins over the general one. With 7 and 3 set the placer gets 7, with
    // only the general 3 it gets 3, and with neither it gets 1.
    const HDB_OPTION* seed = HDB_OPTION::get_option(m_fitcc->get_cap(), ACF_PERIPHERY_SEED);
    if (!seed)
        seed = HDB_OPTION::get_option(m_fitcc->get_cap(), ACF_SEED);
    fpp_set_seed(seed ? gen_atoi(seed->get_value_str()) : k_default_seed);
}

FPP_DEVICE* FITCC_PERIPHERY_FLOW::get_fpp_device() const
{
    FPP_DEVICE* fpp_device = m_fpp->get_fpp_device();
    INTERNAL_ASSERT(fpp_device);
    return fpp_device;
}

// Gives up the current FPP design and flushes the modifications gathered so far. The operations
// call refresh_fpp_design() before they use a design again, so do not hold on to a design pointer
// across this call.
void FITCC_PERIPHERY_FLOW::release_design()
{
    m_fpp->release_fpp_design();
    m_modifications.flush();
}

void FITCC_PERIPHERY_FLOW::cleanup_design_after_placement()
{
    DEBUG_PRINTF("Deallocating FPP Design after placement");
    release_design();
}

// Works once for the object unless forced. Propagation does not force it, so a second propagation
// skips the work; the first placement does, and so cleans again even after a propagation.
bool FITCC_PERIPHERY_FLOW::cleanup_tessel_membership_for_periphery_atoms(bool force)
{
    // The exchange comes first in the condition, so a forced call sets the flag too and later
    // unforced calls are skipped.
    if (std::exchange(m_membership_is_cleaned, true) && !force)
        return true;
    INTERNAL_ASSERT(m_fpp->refresh_fpp_design());
    bool changed = false;
    const bool cleaned = PCC::cleanup_tessel_membership_for_periphery_atoms(&changed);
    // The FPP environment is updated only if the clean-up succeeded and really changed something.
    if (cleaned && changed)
        m_fpp->update();
    return cleaned;
}

// Propagates constraints without placing. The design is released on every normal way out, whatever
// the result, so the caller has none to clean up.
bool FITCC_PERIPHERY_FLOW::do_constraint_propagation(bool always_annotate)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC Periphery Constraint Propagation");
    k_before_propagation.dump(m_num_propagations);
    DEBUG_PRINTF("FITCC_PERIPHERY_FLOW::do_constraint_propagation()");

    bool succeeded = false;
    // If the refresh fails, the pointer is null and neither closing step runs. Otherwise exactly
    // one of them does: COMPLETE after a successful propagation, CLEAN_UP after a failed one.
    if (FPP_DESIGN* fpp_design = m_fpp->refresh_fpp_design() ? m_fpp->get_fpp_design() : nullptr) {
        if (propagate_constraints(fpp_design))
            succeeded = m_fpp->run_step(PCC_STEP_COMPLETE);
        else
            m_fpp->run_step(PCC_STEP_CLEAN_UP);
    }
    if (succeeded) {
        k_after_propagation.dump(m_num_propagations);
        PCC::dump_fpp_netlists("after_constraint_propagation");
    }
    // Asked for by the caller, this annotation is made even after a failure. It has to precede the
    // release, because it works on the current design.
    if (always_annotate)
        PCC::annotate_fpp_placement_to_netlist(m_flow_env, m_fpp->get_fpp_design(), true);
    release_design();
    // Raised after both dumps, so that they share an index.
    ++m_num_propagations;

    // This switch turns a success into a failure so that the caller stops. The assert below sees
    // the changed value, so with both switches on a good propagation also ends in an internal
    // error.
    succeeded &= !cfg_is_on("fhv_exit_after_fpp_cp");
    INTERNAL_ASSERT_TEXT(
        succeeded || !stops_on_failure(),
        "FPP constraint propagation failed.  Internal Error triggered because fhv_ie_on_failed_fpp_op=ON");
    return succeeded;
}

// The steps depend on each other: memberships are cleaned and the design prepared before
// constraints are loaded, and the netlist is annotated only after they have been propagated. The
// first failure skips the rest and leaves the clean-up to the caller.
bool FITCC_PERIPHERY_FLOW::propagate_constraints(FPP_DESIGN* fpp_design)
{
    const FPP_DEVICE* fpp_device = get_fpp_device();
    if (!cleanup_tessel_membership_for_periphery_atoms(false) || !m_fpp->run_step(PCC_STEP_PREPARE))
        return false;
    PCC::load_cell_constraints_from_netlist(fpp_design, m_flow_env);
    PCC::dump_fpp_netlists("before_constraint_propagation");
    if (!fpp_propagate_constraints(fpp_design, fpp_device, true))
        return false;
    PCC::annotate_fpp_placement_to_netlist(m_flow_env, fpp_design, false);
    return true;
}

// Wraps one placement in messages, timing and dumps. placer_finish() may call it again, in which
// case the second placement runs inside the first call and its time is part of the first call's
// elapsed time.
bool FITCC_PERIPHERY_FLOW::do_placement()
{
    // Kept in a variable because placements are counted while this one runs; the start and end
    // messages thus come as a pair.
    const bool is_first = is_first_placement();
    if (is_first)
        IFITCC_FITCC_FITTER_PERIPHERY_PLACEMENT_START_INFO.post();
    const double start = gen_get_sec_wallclock();
    k_before_placement.dump(m_num_placements);

    const bool succeeded = place_with_hooks();
    if (is_first)
        IFITCC_FITCC_FITTER_PERIPHERY_PLACEMENT_END_INFO.post(gen_format_elapsed_sec(gen_get_sec_wallclock() - start));
    if (!succeeded && stops_on_failure()) {
        // The design is released before the error is raised, as nothing after that call would do
        // it.
        release_design();
        INTERNAL_ERROR("FPP placement failed.  Internal Error triggered because fhv_ie_on_failed_fpp_op=ON");
    }
    return succeeded;
}

// Runs the three phases of a placement with the developer's hooks between them.
bool FITCC_PERIPHERY_FLOW::place_with_hooks()
{
    static const TCL_HOOK s_before("tcl_shell_before_fpp_placer", "tcl_command_before_fpp_placer", "before FPP placer");
    static const TCL_HOOK s_after("tcl_shell_after_fpp_placer", "tcl_command_after_fpp_placer", "after FPP placer");
    static const TCL_HOOK s_on_failure("tcl_shell_on_fpp_placer_fail", "tcl_command_on_fpp_placer_fail",
                                       "after failed FPP placer");
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC Periphery Placement");
    DEBUG_PRINTF("FITCC Periphery Placement netlist cookie: %" PRIu64, m_fitcc_design->get_cookie());

    // The result is kept rather than returned, so the hooks and the finish still run after a
    // failed setup. Only the placer itself is skipped.
    const bool is_set_up = placer_setup();
    // The first checkpoint is closed here only if the hook really ran something.
    if (s_before.run())
        FPP_MEMENTO_MANAGER::get_instance().close_checkpoint(FPP_MEMENTO_MANAGER::FIRST_CHECKPOINT);
    const bool placed = is_set_up && run_placer();
    if (placed)
        PCC::dump_fpp_netlists("after_placement");
    // The hook after the placer gets its turn in both cases. The failure hook runs only if the
    // placement failed and the first hook had nothing to run.
    if (!s_after.run() && !placed)
        s_on_failure.run();
    // Called after a failure as well, because it also runs the clean-up step and counts the
    // placement.
    return placer_finish(placed);
}

bool FITCC_PERIPHERY_FLOW::placer_setup()
{
    static const CFG_READ_ONCE<bool> s_skips_tdc_on_reentry("fitcc_skip_tdc_creation_on_placement_reentry", true);
    // With the first switch on, the first placement makes sure of a timing utility. A later one
    // does so only if the re-entry switch, on by default, has been turned off.
    if (cfg_is_on("fhv_enable_tdc_call_in_do_placement") && (is_first_placement() || !s_skips_tdc_on_reentry))
        m_fitcc->get_tdc_utility_or_create_if_necessary(MUST_REFLECT_NETLIST, TAPI_INVOKE_POST_SYNTHESIS,
                                                        DAT_DEFAULT_MODEL);
    else
        DEBUG_PRINTF("Running FPP without TDC_UTILITY");

    // A failure here can leave no design at all, which is why placer_finish() tests the pointer
    // before cleaning up.
    if (!m_fpp->refresh_fpp_design())
        return false;
    const FPP_DEVICE* fpp_device = get_fpp_device();
    // Forced, so an earlier propagation's clean-up does not stand in for this one. Later
    // placements do not repeat it.
    if (is_first_placement() && !cleanup_tessel_membership_for_periphery_atoms(true))
        return false;
    FPP_DESIGN* fpp_design = m_fpp->get_fpp_design();
    PCC::load_cell_constraints_from_netlist(fpp_design, m_flow_env);
    // The netlist's constraints are loaded first and those of the previous compile on top, before
    // both are propagated together.
    if (fitcc_reloads_periphery_placement())
        PCC::load_cell_constraints_from_previous_compile(fpp_design);
    return fpp_propagate_constraints(fpp_design, fpp_device, true);
}

bool FITCC_PERIPHERY_FLOW::run_placer()
{
    const FPP_DEVICE* fpp_device = get_fpp_device();
    FPP_DESIGN* fpp_design = m_fpp->get_fpp_design();
    INTERNAL_ASSERT(fpp_design);

    // The evaluation order carries the logic: only a first placement looks for the previous
    // compile's constraints, and only if they load is the quick attempt made. If any part fails,
    // the fresh placement below follows.
    bool placed = is_first_placement() && PCC::load_cell_constraints_from_previous_compile(fpp_design) &&
                  try_rapid_recompile(fpp_design);
    if (!placed) {
        FPP_MEMENTO_MANAGER& mementos = FPP_MEMENTO_MANAGER::get_instance();
        const int checkpoint = mementos.open_checkpoint(fpp_design);
        m_fpp->run_step(PCC_STEP_PREPARE);
        DEBUG_PRINTF("Netlist cookie before FPP placement: %" PRIu64, m_fitcc_design->get_cookie());
        PCC::dump_fpp_netlists("before_placement");
        placed = FPP_PLACER(fpp_design, fpp_device).place(FPP_PLACER::FRESH_PLACEMENT);
        // Closed whether or not the placer succeeded, so the checkpoint opened above does not stay
        // open.
        mementos.close_checkpoint(checkpoint);
    }
    DEBUG_PRINTF(placed ? "FPP Placement succeed!!!\n" : "FPP Placement failed!!!\n");
    return placed;
}

// Tries to keep every cell where the previous compile had it. A failure leaves no trace.
bool FITCC_PERIPHERY_FLOW::try_rapid_recompile(FPP_DESIGN* fpp_design)
{
    FPP_MEMENTO_MANAGER& mementos = FPP_MEMENTO_MANAGER::get_instance();
    const int checkpoint = mementos.open_checkpoint(fpp_design);
    // A failure at this stage is not final, since run_placer() still tries a fresh placement, so
    // its errors would mislead the user.
    FPP_PLACER::suppress_error_msgs(true);
    const bool is_prepared = m_fpp->run_step(PCC_STEP_PREPARE);
    DEBUG_PRINTF("Netlist cookie before FPP rapid recompile placement: %" PRIu64, m_fitcc_design->get_cookie());
    PCC::dump_fpp_netlists("before_rr_placement");
    const bool placed = is_prepared && fpp_propagate_constraints(fpp_design, get_fpp_device(), false) &&
                        FPP_PLACER(fpp_design, get_fpp_device()).place(FPP_PLACER::KEEP_PREVIOUS_PLACEMENT);
    // Switched back before the result is examined, so that both outcomes pass here and the errors
    // of a fresh placement are shown.
    FPP_PLACER::suppress_error_msgs(false);

    if (placed) {
        DEBUG_PRINTF("Rapid recompile succeeded!");
        mementos.close_checkpoint(checkpoint);
    } else {
        DEBUG_PRINTF("Rapid recompile failed - will rerun without prior placements");
        // Undoes what was done since the checkpoint opened at the top of this method, so that the
        // fresh attempt does not build on a failed one. A success closes the checkpoint instead
        // and keeps the changes.
        mementos.roll_back_to(checkpoint);
    }
    return placed;
}

bool FITCC_PERIPHERY_FLOW::modify_placement(FPP_DESIGN* fpp_design)
{
    // Committed before the checkpoint opens, so the comparison below sees only what the
    // modification step changed and not the placement itself.
    fpp_design->commit_placement();
    FPP_MEMENTO_MANAGER& mementos = FPP_MEMENTO_MANAGER::get_instance();
    const int checkpoint = mementos.open_checkpoint(fpp_design);
    const bool modified = m_fpp->run_step(PCC_STEP_MODIFY_PLACEMENT);
    // The dump depends on a change, not on success: a step that failed halfway is dumped too.
    if (mementos.has_changed_since(checkpoint))
        PCC::dump_fpp_netlists("after_placement_mod");
    mementos.close_checkpoint(checkpoint);
    return modified;
}

// Completes or cleans up a placement, counts it and decides whether another is needed. Its answer
// is that of the whole placement, including a second attempt.
bool FITCC_PERIPHERY_FLOW::placer_finish(bool placed)
{
    INTERNAL_ASSERT_TEXT(m_fpp->get_fpp_device(), "fpp_device");
    FPP_DESIGN* fpp_design = m_fpp->get_fpp_design();
    bool succeeded = placed && modify_placement(fpp_design);
    // Runs for failed placements as well, and before the closing step.
    PCC::annotate_fpp_placement_to_netlist(m_flow_env, fpp_design, false);
    if (succeeded)
        succeeded = m_fpp->run_step(PCC_STEP_COMPLETE);
    else if (fpp_design)
        m_fpp->run_step(PCC_STEP_CLEAN_UP);
    DEBUG_PRINTF("Netlist cookie after FPP placement: %" PRIu64, m_fitcc_design->get_cookie());
    k_after_placement.dump(m_num_placements);

    static const CFG_READ_ONCE<bool> s_dies_after_fpp("fhv_die_after_fpp");
    if (s_dies_after_fpp) {
        release_design();
        INTERNAL_ERROR("As you wish.");
    }
    // Counted before the early return, so failed placements count too. The dump above still uses
    // the old number, to match the one made before the placement.
    ++m_num_placements;
    if (!succeeded || cfg_is_on("fhv_exit_after_fpp"))
        return false;
    // If the first placement made duplications, the exchange answers false and the code goes on to
    // a second attempt. If that one finds duplications too, the exchange answers true and its
    // result stands, so the recursion is one level deep. The flag is not reset here, so later
    // placements by this object get no further attempt.
    if (!m_fpp->has_duplications() || std::exchange(m_made_second_attempt, true))
        return true;

    // The current design is given up first, so the second attempt begins with a refresh in
    // placer_setup().
    release_design();
    DEBUG_PRINTF("~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
    DEBUG_PRINTF("FPP duplications detected; performing second FPP placement attempt");
    return do_placement();
}

// Places again from the constraints now in the netlist, in a mode of its own and without hooks,
// checkpoints or a second attempt. A missing design or device is an internal error here, not a
// failed placement.
bool FITCC_PERIPHERY_FLOW::repeat_placement()
{
    DEBUG_PRINTF("Repeating successful FPP Placement for ZIC");
    m_fpp->set_mode(PCC_MODE_REPEAT_PLACEMENT);
    INTERNAL_ASSERT_TEXT(m_fpp->refresh_fpp_design(), "Couldn't refresh periphery information");
    const FPP_DEVICE* fpp_device = m_fpp->get_fpp_device();
    FPP_DESIGN* fpp_design = m_fpp->get_fpp_design();
    INTERNAL_ASSERT(fpp_device && fpp_design);

    PCC::load_cell_constraints_from_netlist(fpp_design, m_flow_env);
    const bool placed = fpp_propagate_constraints(fpp_design, fpp_device, true) &&
                        FPP_PLACER(fpp_design, fpp_device).place(FPP_PLACER::REPEAT_PLACEMENT);
    // Done whatever the outcome of the placement.
    m_fpp->update();
    DEBUG_PRINTF("Repeating successful FPP Placement for ZIC %s", placed ? "succeeded" : "failed");
    return placed;
}

bool FITCC_PERIPHERY_FLOW::krl_set_chip_voltages()
{
    return CIO::set_chip_voltages(m_fitcc->get_chip_db_entry(), m_fpp->get_fpp_design(), m_fpp->get_fpp_device());
}

// Checks that no two placed atoms share a location index, and names both atoms if they do.
void FITCC_PERIPHERY_FLOW::assert_no_atom_colocation() const
{
    std::unordered_map<std::uint32_t, const CDB_ATOM_NODE*> atom_at;
    for (const CDB_ATOM_NODE* atom : m_flow_env->get_atom_netlist()->nodes()) {
        // Unplaced atoms have no location to compare, so they are passed over.
        if (!atom->is_placed())
            continue;
        // The answer is the atom that holds the location's entry. If atom 5 and then atom 9 have
        // index 40, atom 5 is entered and finds itself, while atom 9 is not entered, finds atom 5
        // and fails the assert.
        const CDB_ATOM_NODE* first = atom_at.try_emplace(atom->get_location_index(), atom).first->second;
        INTERNAL_ASSERT_TEXT(
            first == atom,
            stl_sprintf("Atom %s (%d) was colocated with atom %s (%d) by the periphery placer in block %u.",
                        atom->get_string_hpath().c_str(), atom->get_id(), first->get_string_hpath().c_str(),
                        first->get_id(), atom->get_location_index()));
    }
}
