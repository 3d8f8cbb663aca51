// The timing utility, and keeping it and the checkers in step with the netlist.
#include "fitter/fitcc/env/fitcc_env.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "fitter/fitcc/placement/fitcc_register_packing_hints.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/stack_trace.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/periphery/pcc_env.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_pdc_utility.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/timing/tdc_atom_netlist_taint_manager.h"
#include "platform/toolbox/cut_atom_io.h"

// Carries one request through the steps of get_or_create_tdc_utility. The first seven members are
// filled by position in get_tdc_utility_or_create_if_necessary, so their order must match the list
// there; four of them are bools, and a swap would still compile.
struct FITCC_ENV::TDC_REQUEST {
    FITCC_TDC_UTILITY_REQUEST_TYPE type;
    TAPI_INVOKE_MODE invoke_mode;
    dat_timing_models timing_model;
    bool skip_dat;
    bool force_post_map_routing;
    bool force_utility_creation;
    bool force_tdb_netlist_builds_from_scratch;
    // Worked out inside get_or_create_tdc_utility, which overwrites whatever a caller puts here.
    bool rebuild_incrementally = false;
    // This and the two members below reach only the constructor of a new utility; a request that
    // is met by the standing one ignores them.
    bool index_beside = false;
    FITCC_TIMING_AHEAD* timing_ahead = nullptr;
    bool connected_inputs_keep_delays = false;
};

namespace {

bool timing_netlist_exists()
{
    return tdc_get_accessories()->get_timing_netlist() != nullptr;
}

TDC_ATOM_NETLIST_TAINT_MANAGER* begin_tainting()
{
    // Has to run before the taint is applied: afterwards the manager no longer reports an exact
    // match, and the message that marks the change from clean to tainted would be lost.
    TDC_ATOM_NETLIST_TAINT_MANAGER* taint_manager = tdc_get_atom_netlist_taint_manager();
    if (taint_manager->reflects_atom_netlist_exactly())
        DEBUG_PRINTF(" Tainting the atom netlist");
    return taint_manager;
}

dat_timing_models get_current_model(const FITCC_TDC_UTILITY* utility)
{
    // With no utility, or one whose model is invalid, the default model stands in, so
    // DAT_CURRENT_MODEL always resolves to something usable.
    return utility && utility->get_timing_model() != DAT_INVALID_MODEL ? utility->get_timing_model()
                                                                       : DAT_DEFAULT_MODEL;
}

// The delays that the connected inputs carry, kept aside while a request may replace them. The list is held as the
// fitter's largest moment nears, so it is counted first to take no more room than it needs.
class CONNECTED_INPUT_DELAYS {
public:
    // Without a netlist the list stays empty, and put_back then does nothing.
    explicit CONNECTED_INPUT_DELAYS(const CDB_ATOM_NETLIST* atoms)
    {
        if (!atoms)
            return;
        std::size_t connected_inputs = 0;
        for_each_connected_input(*atoms, [&connected_inputs](CDB_ATOM_ITERM*) { ++connected_inputs; });
        m_delays.reserve(connected_inputs);
        for_each_connected_input(*atoms,
                                 [this](CDB_ATOM_ITERM* input) { m_delays.emplace_back(input, input->get_delay()); });
    }

    // Writes through the pointers gathered at construction, so none of those inputs may be deleted
    // in between. Inputs connected since then keep their new delays.
    void put_back() const
    {
        for (const auto& [input, delay] : m_delays)
            input->set_delay(delay);
    }

private:
    // Both passes of the constructor go through this one filter, which keeps the count and the
    // list in agreement. Inputs without a source are passed over.
    template <class VISIT>
    static void for_each_connected_input(const CDB_ATOM_NETLIST& atoms, VISIT visit)
    {
        for (const CDB_ATOM_NODE* atom : atoms.nodes())
            for (CDB_ATOM_ITERM* input : atom->iterms())
                if (input->get_source())
                    visit(input);
    }

    std::vector<std::pair<CDB_ATOM_ITERM*, int>> m_delays;
};

} // namespace

FITCC_TDC_UTILITY* FITCC_ENV::get_tdc_utility_or_create_if_necessary(
    FITCC_TDC_UTILITY_REQUEST_TYPE request_type, TAPI_INVOKE_MODE invoke_mode, dat_timing_models timing_model,
    bool skip_dat, bool force_post_map_routing, bool force_utility_creation, bool force_tdb_netlist_builds_from_scratch)
{
    // The members after the seventh keep their defaults, so a utility made through this call is
    // given no timing made ahead and no order to keep the delays of connected inputs.
    return get_or_create_tdc_utility({request_type, invoke_mode, timing_model, skip_dat, force_post_map_routing,
                                      force_utility_creation, force_tdb_netlist_builds_from_scratch});
}

// A utility made anew annotates every atom, which can leave the connected inputs their delays. One that stands may
// annotate them again, and a set-up that dumps the netlist shows the delays that the annotation and the defaults
// give: there they are kept aside and put back.
FITCC_TDC_UTILITY* FITCC_ENV::get_tdc_utility_indexed_beside(FITCC_TIMING_AHEAD* timing_ahead)
{
    TDC_REQUEST request{.type = MUST_REFLECT_NETLIST,
                        .invoke_mode = TAPI_INVOKE_POST_SYNTHESIS,
                        .timing_model = DAT_ALL_MODELS,
                        .skip_dat = false,
                        .force_post_map_routing = false,
                        .force_utility_creation = false,
                        .force_tdb_netlist_builds_from_scratch = false,
                        .index_beside = true,
                        .timing_ahead = timing_ahead};
    // Tested before the request is made, since the request itself creates the utility. An existing
    // utility takes the path below even if it is out of date and gets replaced during the call.
    if (!m_tdc_utility && !FITCC_TDC_UTILITY::dumps_atom_netlist()) {
        request.connected_inputs_keep_delays = true;
        return get_or_create_tdc_utility(request);
    }
    // The delays must be read before the request runs, because it may overwrite them.
    const CONNECTED_INPUT_DELAYS kept_aside(get_atom_netlist());
    FITCC_TDC_UTILITY* utility = get_or_create_tdc_utility(request);
    kept_aside.put_back();
    return utility;
}

// The call makes a utility where there is none, and one made for the call builds a timing netlist without delays and
// annotates every atom of the netlist for each of its models from the fan-outs, leaving the connected inputs their
// delays. A small netlist is built and annotated in less time than its threads would take to start, and their room.
std::unique_ptr<FITCC_TIMING_AHEAD> FITCC_ENV::start_timing_ahead() const
{
    constexpr int k_least_atoms_made_ahead = 8'192;
    const CDB_ATOM_NETLIST* atoms = get_atom_netlist();
    // Null tells the caller that nothing is being made ahead. A netlist of 8,191 atoms is refused
    // and one of 8,192 is accepted. The null test on the netlist stands before the call to its
    // size.
    if (!tdc_is_on() || m_tdc_utility || !atoms || atoms->size() < k_least_atoms_made_ahead || timing_netlist_exists())
        return nullptr;
    // The models are expanded from DAT_ALL_MODELS, the same model that
    // get_tdc_utility_indexed_beside requests, so what is made ahead covers the models of that
    // request.
    return std::make_unique<FITCC_TIMING_AHEAD>(
        *atoms, FITCC_TDC_UTILITY::choose_build_settings(*this),
        FITCC_TDC_UTILITY::expand_timing_model(DAT_ALL_MODELS,
                                               FITCC_TDC_UTILITY::multicorner_optimization_is_on(*this)));
}

// Settles the request first, then replaces a stale utility, then creates or annotates, and last
// brings the dependents up to date. The request is taken by value because its model and its
// incremental flag are filled in on the way. The utility returned stays owned by the environment,
// and a later request may delete it.
FITCC_TDC_UTILITY* FITCC_ENV::get_or_create_tdc_utility(TDC_REQUEST request)
{
    INTERNAL_ASSERT_TEXT(request.type == MUST_REFLECT_NETLIST || request.type == CAN_IGNORE_CHANGES,
                         "Unkown request type for get TDC utility");
    // Resolved before anything is deleted, as the current model is read from the standing utility.
    // The comparisons of models further down also need a real model: with a utility at
    // DAT_ALL_MODELS the request becomes DAT_ALL_MODELS, and with none it becomes
    // DAT_DEFAULT_MODEL.
    if (request.timing_model == DAT_CURRENT_MODEL)
        request.timing_model = get_current_model(m_tdc_utility.get());
    TDC_ATOM_NETLIST_TAINT_MANAGER* taint_manager = tdc_get_atom_netlist_taint_manager();
    // Without a utility there is no earlier state that single taints could be measured against, so
    // the whole netlist counts as changed.
    if (!m_tdc_utility)
        taint_manager->taint_whole_netlist();

    // Decided while the old utility still exists, since its model is compared here and it may be
    // deleted in the next step. A change of model rules out an incremental rebuild even when few
    // atoms are tainted.
    request.rebuild_incrementally =
        m_tdc_utility && m_tdc_utility->get_timing_model() == request.timing_model &&
        taint_manager->can_rebuild_incrementally(request.force_tdb_netlist_builds_from_scratch);

    if (m_tdc_utility && tdc_utility_must_be_replaced(request))
        delete_or_reset_tdc_utility(request.rebuild_incrementally);
    // Read after the possible deletion, so it covers both a utility that was never made and one
    // that was just thrown away.
    const bool must_create = !m_tdc_utility;
    if (must_create)
        create_tdc_utility(request);
    else if (tdc_utility_must_be_annotated(request))
        m_tdc_utility->annotate_timing(request.invoke_mode, request.timing_model, request.force_post_map_routing,
                                       request.rebuild_incrementally);

    if (m_netlist_reuse_utility)
        m_netlist_reuse_utility->determine_hide_set(nullptr);
    // Needed only for a new utility, as its creation may have changed whether a timing netlist
    // exists, which is what the refresh is told.
    if (must_create && m_fitcc_atom_mod_drc)
        m_fitcc_atom_mod_drc->refresh_if_necessary(timing_netlist_exists());
    if (must_create)
        trace_tdc_rebuild(request);
    return m_tdc_utility.get();
}

bool FITCC_ENV::tdc_utility_must_be_replaced(const TDC_REQUEST& request) const
{
    // CAN_IGNORE_CHANGES keeps a utility that lags behind the netlist. Forced creation replaces a
    // utility only while there is no timing netlist; where one exists, the flag alone changes
    // nothing.
    return (request.type == MUST_REFLECT_NETLIST && !tdc_utility_reflects_atom_netlist_exactly()) ||
           (request.force_utility_creation && !timing_netlist_exists());
}

bool FITCC_ENV::tdc_utility_must_be_annotated(const TDC_REQUEST& request) const
{
    // From here on the first difference found decides, and the utility must exist.
    if (request.type != MUST_REFLECT_NETLIST || request.skip_dat)
        return false;
    // Modes are ordered, and only a request for a higher one annotates again; a lower one accepts
    // the delays already there.
    if (request.invoke_mode != m_tdc_utility->get_tapi_mode())
        return request.invoke_mode > m_tdc_utility->get_tapi_mode();
    // A utility annotated for DAT_ALL_MODELS already covers a request for any single model.
    if (request.timing_model != m_tdc_utility->get_timing_model())
        return m_tdc_utility->get_timing_model() != DAT_ALL_MODELS;
    // With mode and model equal, delays from post-map routing are annotated again unless the
    // request insists on that routing.
    return m_tdc_utility->used_post_map_routing() && !request.force_post_map_routing;
}

void FITCC_ENV::create_tdc_utility(const TDC_REQUEST& request)
{
    // The options are filled by position, so this list has to follow the member order of
    // FITCC_TDC_UTILITY::OPTIONS.
    const FITCC_TDC_UTILITY::OPTIONS options{request.skip_dat,
                                             request.force_post_map_routing,
                                             request.force_utility_creation,
                                             request.rebuild_incrementally,
                                             request.index_beside,
                                             request.timing_ahead,
                                             request.connected_inputs_keep_delays};
    m_tdc_utility = std::make_unique<FITCC_TDC_UTILITY>(this, request.invoke_mode, request.timing_model, options);
    // Cleared only once the utility stands. The next MUST_REFLECT_NETLIST request then finds an
    // exact match and keeps it until an atom is tainted.
    tdc_get_atom_netlist_taint_manager()->mark_clean();
}

void FITCC_ENV::trace_tdc_rebuild(const TDC_REQUEST& request)
{
    // Being static, the setting is constructed at the first rebuild and shared by all environments
    // in the process.
    static const CFG_READ_ONCE<bool> s_debug("fitcc_debug_tdc_rebuilds");
    if (!s_debug)
        return;
    DEBUG_PRINTF("get_tdc_utility_or_create_if_necessary()\n\ttype=%s\n\tinvoke_mode=%d\n\ttiming_model=%d\n"
                 "\tskip_dat=%d\n\tforce_post_map_routing=%d\n\tforce_utility_creation=%d\n"
                 "\tforce_tdb_netlist_builds_from_scratch=%d\n"
                 "\tcondense_tdb_id_space_during_incremental_tdb_netlist_rebuilds=%d\n"
                 "\tallow_test_incremental_a2t_rebuilds=%d\n\tdump_cell_delays_in_test_incremental_a2t_rebuild=%d\n",
                 request.type == MUST_REFLECT_NETLIST ? "MUST_REFLECT_NETLIST" : "CAN_IGNORE_CHANGES",
                 request.invoke_mode, request.timing_model, request.skip_dat, request.force_post_map_routing,
                 request.force_utility_creation, request.force_tdb_netlist_builds_from_scratch, true, true, true);
    DEBUG_PRINTF("Stack trace: %s", err_get_stack_trace().c_str());
}

void FITCC_ENV::provide_timing_info_access()
{
    FITCC_TDC_UTILITY* tdc_utility = get_tdc_utility_or_create_if_necessary();
    INTERNAL_ASSERT_TEXT(tdc_utility, "Failed to get a valid FITCC_TDC_UTILITY pointer!");
    tdc_utility->perform_timing_analysis(true);
}

void FITCC_ENV::delete_or_reset_tdc_utility(bool reset)
{
    // The flag governs what the destructor does with the timing netlist, so it has to be set
    // before the reset. The caller makes sure that a utility exists.
    m_tdc_utility->set_reset_tdb_netlist_on_deletion(reset);
    m_tdc_utility.reset();
}

void FITCC_ENV::delete_tdc_utility_completely()
{
    // Unlike delete_or_reset_tdc_utility, this leaves the utility's deletion flag as it stands,
    // and it may be called when there is no utility.
    m_tdc_utility.reset();
}

void FITCC_ENV::cleanup_tan_after_register_duplication()
{
    // The request is left with the old utility just before it is destroyed; without a utility
    // there is nothing to tell and the reset does nothing.
    if (m_tdc_utility)
        m_tdc_utility->set_deletion_of_tan_timing_assignments_during_rebuild(true);
    m_tdc_utility.reset();
}

bool FITCC_ENV::tdc_utility_reflects_atom_netlist_exactly() const
{
    return tdc_get_atom_netlist_taint_manager()->reflects_atom_netlist_exactly();
}

void FITCC_ENV::set_tdc_on()
{
    INTERNAL_ERROR("false");
}

void FITCC_ENV::set_tdc_off()
{
    INTERNAL_ERROR("false");
}

void FITCC_ENV::indicate_that_atom_netlist_is_modified()
{
    // The taint comes before the notices, so a dependent that asks for the state at once already
    // sees the change.
    begin_tainting()->taint_whole_netlist();
    notify_netlist_dependents(/*from_periphery=*/false);
}

void FITCC_ENV::indicate_that_atom_netlist_is_modified(unsigned atom_id, bool from_periphery)
{
    // A caller in the periphery code passes true for from_periphery, which keeps its own change
    // from being announced back to it.
    taint_atom(atom_id);
    notify_netlist_dependents(from_periphery);
}

void FITCC_ENV::indicate_that_atom_netlist_is_modified(const std::vector<unsigned>* atom_id_vec, bool from_periphery)
{
    INTERNAL_ASSERT(atom_id_vec != 0);
    // The dependents are notified once for the entire list, not once for each atom. An empty list
    // taints nothing but still notifies them.
    for (const unsigned atom_id : *atom_id_vec)
        taint_atom(atom_id);
    notify_netlist_dependents(from_periphery);
}

CDB_ATOM_NODE* FITCC_ENV::find_atom(unsigned atom_id) const
{
    // std::cmp_less_equal compares by value across signed and unsigned types. With a signed
    // maximum of -1, a plain comparison would convert it to 4,294,967,295 and let every id
    // through.
    return std::cmp_less_equal(atom_id, m_design->get_max_atom_id()) ? m_design->get_cdb_atom_node(atom_id) : nullptr;
}

// The delays of an I/O's buffers depend on their pad. A netlist that is tainted whole, as it is until its timing
// netlist is first built, takes no taint of an atom or of its buffers: a recompile's preparation constrains every atom
// before that, and need not look for the buffers of each.
void FITCC_ENV::taint_atom(unsigned atom_id)
{
    TDC_ATOM_NETLIST_TAINT_MANAGER* taint_manager = begin_tainting();
    if (taint_manager->get_state() == TDC_ATOM_NETLIST_TAINT_MANAGER::ALL_TAINTED)
        return;
    // The id is tainted before the atom is looked up, so an id that no longer has an atom is
    // recorded too.
    taint_manager->taint_atom(atom_id);
    const CDB_ATOM_NODE* atom = find_atom(atom_id);
    if (!atom || !atom->is_io_pad())
        return;
    // A pad may lack one of the two buffers, in which case that pointer is null and is skipped.
    for (const CDB_ATOM_NODE* buffer : {CUT_ATOM_IO::get_input_buffer(atom), CUT_ATOM_IO::get_output_buffer(atom)})
        if (buffer)
            taint_manager->taint_atom(buffer->get_id());
}

void FITCC_ENV::notify_netlist_dependents(bool from_periphery)
{
    // Dependents that may be absent are tested first and skipped, and the periphery is also
    // skipped when the change came from it.
    if (m_pcc_env && !from_periphery)
        m_pcc_env->indicate_atom_netlist_is_modified();
    get_atom_mod_drc()->indicate_that_atom_netlist_is_modified();
    if (FMAIN_PDC_UTILITY* pdc_utility = FMAIN_ENV::get_fmain_pdc_utility())
        pdc_utility->indicate_atom_netlist_is_modified();
    if (m_register_packing_hints_for_vpr)
        m_register_packing_hints_for_vpr->indicate_atom_netlist_is_modified();
}

bool FITCC_ENV::get_vec_of_modified_atoms(std::vector<CDB_ATOM_NODE*>& atoms) const
{
    atoms.clear();
    const TDC_ATOM_NETLIST_TAINT_MANAGER* taint_manager = tdc_get_atom_netlist_taint_manager();
    // False, with the vector emptied, means that no list of single atoms can be given. That
    // includes a netlist tainted whole, so a caller must not read false as "nothing changed".
    if (taint_manager->get_state() != TDC_ATOM_NETLIST_TAINT_MANAGER::SOME_ATOMS_TAINTED)
        return false;
    // Tainted ids without an atom are left out, so the result can be true with fewer atoms than
    // there are taints, or with none.
    for (const unsigned atom_id : taint_manager->get_tainted_atom_ids())
        if (CDB_ATOM_NODE* atom = find_atom(atom_id))
            atoms.push_back(atom);
    return true;
}
