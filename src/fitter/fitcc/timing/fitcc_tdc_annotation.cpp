/*
 * Puts delays on the netlist's atoms by driving the timing annotator, for one timing model or for
 * several in turn. The main path, initialize_dat, turns the requested model into a list, then
 * either refreshes just the tainted atoms after synthesis or passes the list to annotate_models.
 * It also remembers the mode and model, which a later call uses to skip work. The static methods
 * and the free functions at the end go straight to the annotator and leave that memory untouched.
 */
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/timing/tapi_root.h"
#include "platform/timing/tdc_atom_netlist_taint_manager.h"

#include <algorithm>

namespace {

bool should_run_incremental_dat(const FITCC_ENV* env)
{
    // Without a reuse utility the answer is no, so callers need not test for one.
    return env->get_netlist_reuse_utility() && env->get_netlist_reuse_utility()->should_run_incremental_dat();
}

bool family_reuses_timing_models(DEV_FAMILY_ENUM base_family)
{
    return base_family == DEV_FAMILY_HALVERNV || base_family == DEV_FAMILY_OBRELV || base_family == DEV_FAMILY_PENDROWV;
}

void check_model_is_one_corner(dat_timing_models model)
{
    // Turns away DAT_ALL_MODELS too: a caller that wants both corners has to make one call for
    // each.
    INTERNAL_ASSERT_TEXT(model == DAT_DEFAULT_MODEL || model == DAT_FAST_MODEL, "This model is not supported yet");
}

// The physical pass leaves out the atoms that are flagged as seen.
void run_physical_pass(TAPI_TIMING_MANAGER& manager, CDB_CHIP_DB_ENTRY* db_entry,
                       const std::vector<CDB_ATOM_NODE*>& changed_atoms)
{
    // While this setting is off, no flags are touched here and the list of changed atoms has no
    // effect on the pass.
    static const CFG_READ_ONCE<bool> s_changed_atoms_only("fitcc_prefit_incremental_phys_dat");
    INTERNAL_ASSERT(db_entry);
    CDB_ATOM_NETLIST* netlist = db_entry->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    if (s_changed_atoms_only) {
        // Flagging everything first leaves just the changed atoms open. With five atoms of which
        // two changed, five flags are set and two cleared, so the pass handles two.
        netlist->set_all_flags(CDB_NODE_FLAG_SEEN);
        for (CDB_ATOM_NODE* atom : changed_atoms)
            atom->clear_flags(CDB_NODE_FLAG_SEEN);
    }
    manager.run_physical_pass(db_entry);
    // Flags left set would hide these atoms from the next physical pass. Seen flags that the
    // caller had set before do not survive either.
    if (s_changed_atoms_only)
        netlist->clear_all_flags(CDB_NODE_FLAG_SEEN);
}

} // namespace

// The default model comes last, so that it is the one that the atoms answer with afterwards.
std::vector<dat_timing_models> FITCC_TDC_UTILITY::expand_timing_model(dat_timing_models model) const
{
    return expand_timing_model(model, m_multicorner_optimization_on);
}

// The list is never empty, which annotate_models relies on when it looks at the last entry. The
// multicorner setting matters for DAT_ALL_MODELS alone: DAT_FAST_MODEL gives a list of just itself
// whether the setting is on or off.
std::vector<dat_timing_models> FITCC_TDC_UTILITY::expand_timing_model(dat_timing_models model,
                                                                      bool multicorner_optimization_on)
{
    if (model != DAT_ALL_MODELS)
        return {model};
    if (multicorner_optimization_on)
        return {DAT_FAST_MODEL, DAT_DEFAULT_MODEL};
    return {DAT_DEFAULT_MODEL};
}

void FITCC_TDC_UTILITY::initialize_dat(TAPI_INVOKE_MODE mode, dat_timing_models model, bool force_post_map_routing,
                                       bool allow_incremental, bool reuse_existing_model,
                                       TAPI_INPUT_DELAYS input_delays, TAPI_ANNOTATION_AHEAD* annotation_ahead)
{
    const GEN_PROFILER profile("DAT - Other", "Initialize DAT");
    const std::vector<dat_timing_models> models = expand_timing_model(model);
    // The old value is needed further down to decide what can be skipped, so it is saved in the
    // same step that overwrites it.
    const dat_timing_models previous_model = std::exchange(m_timing_model, model);
    m_tapi_mode = mode;
    // Must be stored before annotate_models runs, which reads the member and is not given the
    // argument.
    m_used_post_map_routing = force_post_map_routing;

    static const CFG_READ_ONCE<bool> s_post_synth_idat("fitcc_enable_post_synth_idat", true);
    const DEV_FAMILY_ENUM base_family = m_env->get_base_family_code();
    // The short path needs the setting, the caller's consent, the post-synthesis mode and a family
    // with the trait. It uses neither reuse_existing_model nor annotation_ahead, and it expects at
    // least one tainted atom.
    if (s_post_synth_idat && allow_incremental && mode == TAPI_INVOKE_POST_SYNTHESIS &&
        DEV_FAMILY_MANAGER().test_trait_of(base_family, DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT)) {
        // The changed atoms' inputs take the delays.
        INTERNAL_ASSERT(input_delays == TAPI_INPUT_DELAYS::GIVEN);
        incremental_initialize_dat(mode, models);
        return;
    }

    // A physical run needs a placed or routed design, a request for all models and no forced
    // post-map routing. TAPI_INVOKE_POST_ROUTING with DAT_FAST_MODEL alone is therefore not
    // physical.
    const bool physical = (mode == TAPI_INVOKE_POST_PLACEMENT || mode == TAPI_INVOKE_POST_ROUTING) &&
                          model == DAT_ALL_MODELS && !force_post_map_routing;
    const bool reuses = reuse_existing_model && family_reuses_timing_models(base_family);
    // At most one model can be skipped, the one asked for last time. If that was DAT_ALL_MODELS,
    // nothing is skipped, because the expanded list never holds that value. DAT_INVALID_MODEL
    // likewise switches skipping off.
    annotate_models(mode, models, physical, reuses ? previous_model : DAT_INVALID_MODEL, input_delays,
                    annotation_ahead);
}

void FITCC_TDC_UTILITY::annotate_models(TAPI_INVOKE_MODE mode, const std::vector<dat_timing_models>& models,
                                        bool physical, dat_timing_models reusable_model, TAPI_INPUT_DELAYS input_delays,
                                        TAPI_ANNOTATION_AHEAD* annotation_ahead) const
{
    // Incremental annotation is considered for physical runs only, and one annotator then serves
    // the whole list.
    const bool incremental = physical && should_run_incremental_dat(m_env);
    TAPI_ROOT annotator(m_env->get_cmp(), incremental);
    for (const dat_timing_models model : models) {
        if (model == reusable_model) {
            DEBUG_PRINTF("Skipping DAT (idat=%d, mode=%d, model=%d)... because timing model already exists",
                         incremental, mode, model);
            continue;
        }
        DEBUG_PRINTF("Initializing DAT (idat=%d, mode=%d, model=%d)...", incremental, mode, model);
        annotator.start(mode, physical, model, m_used_post_map_routing, input_delays, annotation_ahead);
        DEBUG_PRINTF("Finished initializing DAT (idat=%d, mode=%d, model=%d).", incremental, mode, model);
    }

    // Makes the default model current even when the loop skipped it. If DAT_DEFAULT_MODEL came
    // last time and the list is now fast, then default, only the fast one is annotated, and
    // without this step the default would not be selected again. A list of DAT_FAST_MODEL alone
    // does not come in here.
    if (models.back() == DAT_DEFAULT_MODEL) {
        TAPI_DB_MANAGER* tapi_db_manager = tapi_get_db_manager();
        INTERNAL_ASSERT(tapi_db_manager->get_timing_manager(DAT_DEFAULT_MODEL) != 0);
        tapi_db_manager->set_current_timing_manager(tapi_db_manager->get_timing_manager(DAT_DEFAULT_MODEL));
    }
    if (physical)
        m_env->get_cmp()->set_fitter_ran_dat(true);
}

void FITCC_TDC_UTILITY::incremental_initialize_dat(TAPI_INVOKE_MODE mode,
                                                   const std::vector<dat_timing_models>& models) const
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "incremental_initialize_dat");
    const std::vector<unsigned>& atom_id_vec = tdc_get_atom_netlist_taint_manager()->get_tainted_atom_ids();
    // Callers must have tainted something first: an empty list is an internal error here, not a
    // request to do nothing. The list is only read, so each model works on the same atoms.
    INTERNAL_ASSERT(!atom_id_vec.empty());
    for (const dat_timing_models model : models) {
        DEBUG_PRINTF("Initializing DAT (idat=1, mode=%d, model=%d)...", mode, model);
        incremental_dat_for_atoms(model, atom_id_vec);
        DEBUG_PRINTF("Finished initializing DAT (idat=1, mode=%d, model=%d).", mode, model);
    }
}

void FITCC_TDC_UTILITY::incremental_dat_for_atoms(dat_timing_models model, const std::vector<unsigned>& atom_ids) const
{
    static const CFG_READ_ONCE<bool> s_physical_only_when_needed("fitcc_prefit_skip_phys_dat_sometimes");
    const FITCC_DESIGN* design = m_env->get_design();
    INTERNAL_ASSERT(design);
    std::vector<CDB_ATOM_NODE*> atoms;
    // Ids above the design's highest, and ids that have no atom, are passed over. With a highest
    // id of 100, the ids 40, 100 and 105 give at most two atoms.
    for (const int max_atom_id = design->get_max_atom_id(); const int atom_id : atom_ids)
        if (CDB_ATOM_NODE* atom = atom_id <= max_atom_id ? design->get_cdb_atom_node(atom_id) : nullptr)
            atoms.push_back(atom);

    TAPI_ROOT annotator(m_env->get_cmp(), false);
    // Opens a bracket that the cleanup call at the end closes. The manager lookup and the
    // annotation of the atoms belong between the two, so an early return added here would have to
    // do the cleanup as well.
    annotator.incremental_atom_annotation_setup_and_set_cdb_timing_manager(model, TAPI_INVOKE_POST_SYNTHESIS);
    TAPI_TIMING_MANAGER* tapi_manager = tapi_get_db_manager()->get_timing_manager(model);
    INTERNAL_ASSERT(tapi_manager);
    annotator.run_parallel_aiot();
    for (CDB_ATOM_NODE* atom : atoms)
        annotator.incremental_annotate_single_atom(atom);
    // By default the physical pass runs every time. With the setting on, it runs when at least one
    // of the atoms asks for it, and is thus left out when no atom was found.
    if (!s_physical_only_when_needed || std::ranges::any_of(atoms, TAPI_TIMING_MANAGER::needs_physical_pass))
        run_physical_pass(*tapi_manager, m_env->get_chip_db_entry(), atoms);
    annotator.incremental_atom_annotation_cleanup_and_restore_cdb_timing_manager();
}

void FITCC_TDC_UTILITY::annotate_timing(TAPI_INVOKE_MODE mode, dat_timing_models model, bool force_post_map_routing,
                                        bool allow_incremental)
{
    // Reuse is allowed, so asking twice in a row for the same single model can skip the annotator
    // on the families that support it.
    initialize_dat(mode, model, force_post_map_routing, allow_incremental, true);
}

void FITCC_TDC_UTILITY::annotate_timing_model(const FITCC_ENV* env, TAPI_INVOKE_MODE mode, bool physical,
                                              dat_timing_models model)
{
    // The utility's own state plays no part: a fresh annotator runs without incremental mode and
    // without forced post-map routing, and a failure ends in an internal error.
    const bool annotated = TAPI_ROOT(env->get_cmp(), false).start(mode, physical, model, false);
    INTERNAL_ASSERT_TEXT(annotated, "DAT operation was unsuccessful");
}

void FITCC_TDC_UTILITY::switch_annotated_timing_model(const FITCC_ENV* env, dat_timing_models model)
{
    INTERNAL_ASSERT(model != DAT_INVALID_MODEL);
    const TAPI_DB_MANAGER* db_manager = tapi_get_db_manager();
    TAPI_ROOT annotator(env->get_cmp(), false);
    // A model that already has a manager only needs the atoms' inputs updated from it, while one
    // without is annotated now. Either way it must end up as the current model, which the
    // assertion below checks.
    if (db_manager->get_timing_manager(model))
        annotator.update_cdb_iterms_with_timing_model_database(model);
    else
        annotator.start(TAPI_INVOKE_SWITCH_MODEL, false, model, false);
    INTERNAL_ASSERT_TEXT(db_manager->get_current_timing_manager() == db_manager->get_timing_manager(model),
                         "CDB_ATOM_NODE::get_timing_manager() == ::tapi_get_db_manager()->get_timing_manager(model)");
    // Follows the model in both directions: switching to DAT_FAST_MODEL sets the mark, and
    // switching back to DAT_DEFAULT_MODEL clears it.
    env->get_chip_db_entry()->set_min_delays_annotated(model == DAT_FAST_MODEL);
}

void FITCC_TDC_UTILITY::re_annotate_io_atom_delays(const FITCC_ENV* env, dat_timing_models model)
{
    // The model is checked after this return, so an unsupported one goes unnoticed while TDC is
    // off.
    if (!env->tdc_is_on())
        return;
    check_model_is_one_corner(model);
    TAPI_ROOT(env->get_cmp(), false).update_io_atoms_delay_chain_timing(model);
}

void FITCC_TDC_UTILITY::re_annotate_pll_atom_delays(const FITCC_ENV* env, dat_timing_models model)
{
    if (!env->tdc_is_on())
        DEBUG_PRINTF("DAT is called even though TDC is off");
    check_model_is_one_corner(model);
    // Differs from the IO version, which does nothing while TDC is off. Here the default model is
    // updated regardless, and the fast one only with TDC on.
    if (model == DAT_DEFAULT_MODEL || env->tdc_is_on())
        TAPI_ROOT(env->get_cmp(), false).update_pll_atoms_delay_chain_timing(model);
}

void FITCC_TDC_UTILITY::update_io_atoms_delay_using_dat() const
{
    // Takes no model, so the one-corner check of re_annotate_io_atom_delays has no counterpart
    // here.
    if (m_env->tdc_is_on())
        TAPI_ROOT(m_env->get_cmp(), false).update_io_atoms_delay_pre_route();
}

void FITCC_TDC_UTILITY::update_pll_atoms_delay_using_dat() const
{
    if (m_env->tdc_is_on())
        TAPI_ROOT(m_env->get_cmp(), false).update_pll_atoms_delay_pre_route();
}

bool FITCC_TDC_UTILITY::load_device_if_not_loaded(const CMP_FACADE* facade)
{
    INTERNAL_ASSERT(facade != 0);
    // False means that this call created nothing. That covers a device that was there already as
    // well as a family without the support, so it does not tell the caller that a device is
    // present.
    if (DMGR_UTILITY::get_current_device() || !DEV_FAMILY_MANAGER().has_new_ddb_support(facade->get_family()))
        return false;
    const DEV_PART_ENUM dev_part_enum = facade->get_part();
    // A device can be created for a concrete part only, so the part must have been chosen before
    // this call.
    INTERNAL_ASSERT((dev_part_enum != DEV_PART_INVALID) && (dev_part_enum != DEV_PART_GENERIC));
    const bool created_device = DMGR_UTILITY::create_device(dev_part_enum);
    INTERNAL_ASSERT(created_device);
    return true;
}

bool fitcc_re_annotate_delay_with_full_routing_information_for_given_model(const FITCC_ENV* env,
                                                                           dat_timing_models model, bool physical)
{
    CMP_FACADE* facade = env->get_cmp();
    INTERNAL_ASSERT(facade != 0);
    // The setting overrides the routed delays that the function's name promises: annotation then
    // uses the post-synthesis mode and is never incremental, though model and physical still
    // apply.
    if (cfg_is_on("tan_post_synthesis_timing")) {
        DEBUG_PRINTF("Forcing DAT to use POST_SYNTHESIS timing");
        return TAPI_ROOT(facade, false).start(TAPI_INVOKE_POST_SYNTHESIS, physical, model, false);
    }
    if (env->get_netlist_reuse_utility())
        DEBUG_PRINTF("Starting DAT(%d,%d)", TAPI_INVOKE_POST_ROUTING, model);
    // The annotator's result goes back to the caller, who has to check it, whereas
    // annotate_timing_model raises an internal error itself.
    return TAPI_ROOT(facade, should_run_incremental_dat(env)).start(TAPI_INVOKE_POST_ROUTING, physical, model, false);
}

bool fitcc_re_annotate_delay_with_full_routing_information(const FITCC_ENV* env, bool physical)
{
    // Covers the default corner alone; the fast corner takes a separate call to the function
    // below.
    return fitcc_re_annotate_delay_with_full_routing_information_for_given_model(env, DAT_DEFAULT_MODEL, physical);
}

bool fitcc_re_annotate_fast_corner_delay_with_full_routing_information(const FITCC_ENV* env, bool physical)
{
    return fitcc_re_annotate_delay_with_full_routing_information_for_given_model(env, DAT_FAST_MODEL, physical);
}
