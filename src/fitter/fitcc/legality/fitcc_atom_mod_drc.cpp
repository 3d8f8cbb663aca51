#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/base/stack_trace.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/timing/tdc_accessories.h"

#include <unordered_map>

namespace {

bool is_locked_to_one_lab(const FMAIN_LOCATION_CONSTRAINT& constraint)
{
    const FMAIN_LOCKED_CONSTRAINT locked = constraint.get_locked_constraint();
    return (locked.get_xmin() == locked.get_xmax() && locked.get_ymin() == locked.get_ymax()) ||
           constraint.get_floating_constraint().has_relloc();
}

// Protects the atoms that are locked to one location: whatever replaced them would have to go there too.
class FITCC_ATOM_MOD_LAB_RULE : public AMM_CUSTOM_RULE {
public:
    explicit FITCC_ATOM_MOD_LAB_RULE(const FITCC_ENV* env) : m_env(env) {}

    bool process_atoms_with_lab_constraints(AMM_ATOM_MOD_MANAGER* amm) override
    {
        INTERNAL_ASSERT(amm);
        const FITCC_DESIGN* design = m_env->get_design();
        INTERNAL_ASSERT(design);
        int num_marked = 0;
        for (const CDB_ATOM_NODE* atom : design->get_atoms_in_id_order()) {
            if (!is_locked_to_one_lab(design->get_atom_location_constraint(atom->get_id())))
                continue;
            for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
                amm->mark_oterm(oterm, AMM_REASON_LOCKED_TO_LAB);
                ++num_marked;
            }
        }
        DEBUG_PRINTF("process_atoms_with_lab_constraints: %d", num_marked);
        return true;
    }

private:
    const FITCC_ENV* m_env;
};

bool wants_incremental_rebuilds(const FITCC_ENV* env)
{
    if (cfg_is_on("fitcc_atom_mod_dont_use_incremental_amm"))
        return false;
    return cfg_is_on("fitcc_atom_mod_use_incremental_amm") ||
           DEV_FAMILY_MANAGER().test_trait_of(env->get_base_family_code(), DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT);
}

void trace_refresh(bool use_timing_rules, const char* verdict)
{
    static const CFG_READ_ONCE<bool> s_debug("fitcc_atom_mod_debug_refresh");
    if (!s_debug)
        return;
    DEBUG_PRINTF("FITCC_ATOM_MOD::refresh_if_necessary(%d): %s", use_timing_rules, verdict);
    DEBUG_PRINTF("Stack trace: %s", err_get_stack_trace().c_str());
}

} // namespace

FITCC_ATOM_MOD_DRC::FITCC_ATOM_MOD_DRC(FITCC_ENV* env) : m_fitcc_env(env)
{
    INTERNAL_ASSERT(m_fitcc_env);
    m_fitcc_design = env->get_design();
    INTERNAL_ASSERT(m_fitcc_design);
    m_atom_netlist = env->get_atom_netlist();
    INTERNAL_ASSERT(m_atom_netlist);
    m_atom_mod = DRL_BIND("atom_mod_mgr", amm_get_instance)();
    INTERNAL_ASSERT(m_atom_mod);

    m_atom_mod->attach(m_atom_netlist, env->get_boundary_port_manager());
    if (!env->tdc_is_on())
        m_atom_mod->set_timing_off();
    m_use_incremental_rebuilds = wants_incremental_rebuilds(env);
    DEBUG_PRINTF("AMM %s use incremental rebuilds!", m_use_incremental_rebuilds ? "will" : "will NOT");
    m_locked_lab_rule = std::make_unique<FITCC_ATOM_MOD_LAB_RULE>(env);
    m_atom_mod->register_custom_rule(m_locked_lab_rule.get());
}

FITCC_ATOM_MOD_DRC::~FITCC_ATOM_MOD_DRC()
{
    m_atom_mod->withdraw_custom_rule(m_locked_lab_rule.get());

    const STATISTICS& s = m_statistics;
    DEBUG_PRINTF("FITCC_ATOM_MOD_DRC_IMPL Statistics");
    DEBUG_PRINTF("~~~~~~~~~~~~~~~~~~~~~~");
    DEBUG_PRINTF("    %d (%d:%d) calls to refresh_if_necessary()", s.timing_rebuilds + s.frees + s.needless_refreshes,
                 s.timing_rebuilds, s.frees);
    DEBUG_PRINTF("    %d (%d:%d:%d) AMM_ATOM_MOD_MANAGERs created", s.full_builds + s.lite_builds, s.full_builds,
                 s.lite_builds, s.incremental_rebuilds);
}

AMM_ATOM_MOD_MANAGER* FITCC_ATOM_MOD_DRC::get_atom_mod()
{
    if (!m_atom_mod->is_valid())
        build_atom_mod_info(/*full_build_requested=*/false);
    return m_atom_mod;
}

void FITCC_ATOM_MOD_DRC::build_atom_mod_info(bool full_build_requested)
{
    if (cfg_is_on("fitcc_atom_mod_drc_always_use_tdb_netlist")) {
        m_fitcc_env->get_tdc_utility_or_create_if_necessary();
        full_build_requested = true;
    }
    const bool is_full = full_build_requested && tdc_get_accessories()->get_timing_netlist();
    if (is_full)
        INTERNAL_ASSERT(m_fitcc_env->tdc_utility_reflects_atom_netlist_exactly());
    else if (full_build_requested)
        DEBUG_PRINTF("FITCC_ATOM_MOD:: !!! WARNING !!! Caller requested full AMM build but tdb_netlist does not exist "
                     "-- building AMM_LITE!");
    ++(is_full ? m_statistics.full_builds : m_statistics.lite_builds);
    m_atom_mod->build(is_full);

    if (msg_is_debug_enabled(PALVOR_MODULE_TAG)) {
        const DONT_TOUCH_COUNT count = count_number_of_dont_touch_les();
        DEBUG_PRINTF("get_atom_mod() constructed atom mod map: %d/%d  %d/%d", count.dont_touch_les, count.les,
                     count.dont_touch_registers, count.registers);
    }
    if (cfg_is_on("fitcc_atom_mod_drc_stats"))
        m_atom_mod->dump("fitcc_atom_mod_dump.echo");
    m_is_built = true;
}

FITCC_ATOM_MOD_DRC::DONT_TOUCH_COUNT FITCC_ATOM_MOD_DRC::count_number_of_dont_touch_les()
{
    DONT_TOUCH_COUNT count;
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes()) {
        if (!atom->is_lcell() && !atom->is_lcell_comb() && !atom->is_lcell_ff())
            continue;
        const bool is_register = atom->has_registered_oterm();
        const bool is_dont_touch = !m_atom_mod->atom_mod_allowed(atom, AMM_OP_ANY);
        count.les += 1;
        count.registers += is_register;
        count.dont_touch_les += is_dont_touch;
        count.dont_touch_registers += is_dont_touch && is_register;
    }
    return count;
}

void FITCC_ATOM_MOD_DRC::free_atom_mod_data()
{
    DEBUG_PRINTF("FITCC_ATOM_MOD::free_atom_mod_data()");
    m_atom_mod->free_information();
}

void FITCC_ATOM_MOD_DRC::refresh_if_necessary(bool use_timing_rules)
{
    if (!m_is_built || !m_atom_mod->is_valid()) {
        trace_refresh(use_timing_rules, "rebuild required because netlist was changed!");
        rebuild(use_timing_rules);
    } else if (use_timing_rules && !m_atom_mod->has_timing_information()) {
        trace_refresh(use_timing_rules, "rebuild required because netlist TDB-based rules requested!");
        rebuild(use_timing_rules);
    } else {
        trace_refresh(use_timing_rules, "rebuild NOT required!");
        ++m_statistics.needless_refreshes;
    }
}

void FITCC_ATOM_MOD_DRC::rebuild(bool use_timing_rules)
{
    static const CFG_READ_ONCE<bool> s_verify("fitcc_atom_mod_verify_incremental_amm");
    if (use_timing_rules) {
        free_atom_mod_data();
        build_atom_mod_info(/*full_build_requested=*/true);
        ++m_statistics.timing_rebuilds;
    } else if (m_use_incremental_rebuilds) {
        m_atom_mod->rebuild_incrementally();
        m_is_built = true;
        ++m_statistics.incremental_rebuilds;
        if (s_verify)
            verify_incremental_amm_info();
    } else {
        // The next query builds what it needs.
        free_atom_mod_data();
        ++m_statistics.frees;
    }
}

// An incremental rebuild may protect more than a clean one, but never less.
void FITCC_ATOM_MOD_DRC::verify_incremental_amm_info()
{
    m_atom_mod->dump("amm_verify_incremental.dump");
    std::unordered_map<const CDB_ATOM_OTERM*, AMM_REASON_SET> incremental_sets;
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes())
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            incremental_sets.emplace(oterm, m_atom_mod->get_protection(oterm));

    const bool had_timing_rules = m_atom_mod->has_timing_information();
    free_atom_mod_data();
    if (had_timing_rules) {
        m_fitcc_env->get_tdc_utility_or_create_if_necessary();
        refresh_if_necessary(/*use_timing_rules=*/true);
    } else {
        build_atom_mod_info(/*full_build_requested=*/false);
    }
    m_atom_mod->dump("amm_verify_clean.dump");

    int iproblems = 0;
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes()) {
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            const auto incremental = incremental_sets.find(oterm);
            INTERNAL_ASSERT_TEXT(incremental != incremental_sets.end(), "iamm_iter != end_iamm_iter");
            if ((m_atom_mod->get_protection(oterm) & ~incremental->second) != 0) {
                DEBUG_PRINTF("IAMM_ERROR: oterm on atom %d failed!", atom->get_id());
                ++iproblems;
            }
        }
    }
    INTERNAL_ASSERT(iproblems == 0);
}

bool FITCC_ATOM_MOD_DRC::needs_fresh_tdb_for_rebuild() const
{
    return !(m_use_incremental_rebuilds && m_atom_mod->has_timing_information());
}

void FITCC_ATOM_MOD_DRC::update_partition_boundary_info()
{
    m_atom_mod->update_partition_boundary_info();
}

void FITCC_ATOM_MOD_DRC::update_atom_mod_info_for_duplicated_atom(CDB_ATOM_NODE* new_atom, CDB_ATOM_NODE* source_atom)
{
    if (m_use_incremental_rebuilds)
        m_atom_mod->note_duplicate(new_atom, source_atom);
}

std::vector<CDB_ATOM_NODE*> FITCC_ATOM_MOD_DRC::get_atoms(const std::vector<int>& atom_ids) const
{
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const int atom_id : atom_ids) {
        CDB_ATOM_NODE* curr_atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        INTERNAL_ASSERT(curr_atom);
        atoms.push_back(curr_atom);
    }
    return atoms;
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(int atom_id, e_AMM_ATOM_MOD_OPS op, const char* request,
                                                        AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages,
                                                        bool verbose)
{
    const CDB_ATOM_NODE* curr_atom = m_fitcc_design->get_cdb_atom_node(atom_id);
    INTERNAL_ASSERT(curr_atom);
    return get_atom_mod()->atom_mod_allowed(curr_atom, op, request, reasons, messages, verbose);
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op,
                                                        const char* request, AMM_REASON_SET* reasons,
                                                        std::vector<MSG_PTR>* messages, bool verbose)
{
    return get_atom_mod()->atom_mod_allowed(oterm, op, request, reasons, messages, verbose);
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(const CDB_ATOM_ITERM* iterm, e_AMM_ATOM_MOD_OPS op,
                                                        const char* request, AMM_REASON_SET* reasons,
                                                        std::vector<MSG_PTR>* messages, bool verbose)
{
    INTERNAL_ASSERT(iterm);
    // These changes to a connection can be made at either of its ends.
    const bool may_change_source = op == AMM_OP_INVERT_INPUT || op == AMM_OP_BUFFER_INPUT;
    if (may_change_source && iterm->get_source() && atom_mod_allowed_for_operation(iterm->get_source(), op))
        return true;
    return get_atom_mod()->atom_mod_allowed(iterm->get_my_node(), op, request, reasons, messages, verbose);
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(const std::vector<int>& atom_ids, e_AMM_ATOM_MOD_OPS op,
                                                        const char* request, AMM_REASON_SET* reasons,
                                                        std::vector<MSG_PTR>* messages, bool verbose)
{
    // Every atom is asked, so that the caller learns all the reasons.
    bool allowed = true;
    for (const int atom_id : atom_ids)
        allowed &= atom_mod_allowed_for_operation(atom_id, op, request, reasons, messages, verbose);
    return allowed && atoms_are_compatible_for_merge(atom_ids, request);
}

bool FITCC_ATOM_MOD_DRC::atoms_are_compatible_for_merge(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request)
{
    return get_atom_mod()->atoms_share_partition(atoms, request) && m_atom_mod->atoms_share_protection(atoms, request);
}

bool FITCC_ATOM_MOD_DRC::atoms_are_compatible_for_merge(const std::vector<int>& atom_ids, const char* request)
{
    return atoms_are_compatible_for_merge(get_atoms(atom_ids), request);
}

bool FITCC_ATOM_MOD_DRC::atoms_are_compatible(const std::vector<int>& atom_ids, const char* request)
{
    return atoms_are_compatible_for_merge(atom_ids, request);
}

bool FITCC_ATOM_MOD_DRC::atoms_are_compatible_for_insertion(const std::vector<int>& atom_ids, bool ignore_protection,
                                                            const char* request)
{
    return ignore_protection ? get_atom_mod()->atoms_share_partition(get_atoms(atom_ids), request)
                             : atoms_are_compatible_for_merge(atom_ids, request);
}

bool FITCC_ATOM_MOD_DRC::iterms_are_compatible_for_merge(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                                         const char* request)
{
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const CDB_ATOM_ITERM* iterm : iterms)
        atoms.push_back(iterm->get_my_node());
    return get_atom_mod()->iterms_share_source(iterms, request) && m_atom_mod->atoms_share_partition(atoms, request);
}

bool FITCC_ATOM_MOD_DRC::iterms_are_compatible(const std::vector<CDB_ATOM_ITERM*>& iterms, const char* request)
{
    return iterms_are_compatible_for_merge(iterms, request);
}

e_AMM_ATOM_MOD_PRESERVE_LEVEL FITCC_ATOM_MOD_DRC::get_atom_mod_preserve_info(int atom_id)
{
    return get_atom_mod()->get_preserve_level(atom_id);
}

void FITCC_ATOM_MOD_DRC::set_atom_mod_preserve_info(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level)
{
    get_atom_mod()->set_preserve_level(atom_id, level);
}

void FITCC_ATOM_MOD_DRC::profile_atom_mod_info(CDB_ATOM_NODE* atom, int* num_protected)
{
    get_atom_mod()->profile_atom(atom, num_protected);
}

void FITCC_ATOM_MOD_DRC::build_dont_touch_verification_sets()
{
    get_atom_mod()->record_dont_touch_atoms();
}

void FITCC_ATOM_MOD_DRC::verify_dont_touch()
{
    get_atom_mod()->verify_dont_touch_atoms();
}

void FITCC_ATOM_MOD_DRC::write_cached_atom_mod_info(const char* file_name)
{
    get_atom_mod()->write_cached_information(file_name);
}

AMM_ATOM_MOD_UTILITY* FITCC_ATOM_MOD_DRC::create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm)
{
    return get_atom_mod()->create_utility(algorithm);
}

void FITCC_ATOM_MOD_DRC::destroy_atom_mod_utility(AMM_ATOM_MOD_UTILITY* utility)
{
    m_atom_mod->destroy_utility(utility);
}
