/*
 * Answers whether atoms and connections may be changed by passing the question to one shared
 * atom-modification manager, and decides when that manager's information is built.
 * FITCC_ATOM_MOD_DRC forwards to FITCC_ATOM_MOD_DRC_IMPL, whose queries go through get_atom_mod(),
 * which builds a light version of the information when the manager holds none that is valid. After
 * a netlist change the caller reports it and then calls refresh_if_necessary(), which rebuilds
 * with timing, rebuilds incrementally, or just frees the information for the next query to build.
 * The implementation also registers a custom rule that marks the outputs of location-locked atoms,
 * and withdraws it when destroyed.
 */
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
    // The environment is borrowed and must outlive the rule. The design is fetched from it at each
    // call, not kept.
    explicit FITCC_ATOM_MOD_LAB_RULE(const FITCC_ENV* env) : m_env(env) {}

    // The marks go on outputs, not on atoms, so num_marked grows by 2 for a locked atom with two
    // outputs, and an atom without outputs gets no mark.
    bool process_atoms_with_lab_constraints(AMM_ATOM_MOD_MANAGER* amm) override
    {
        INTERNAL_ASSERT(amm);
        const FITCC_DESIGN* design = m_env->get_design();
        INTERNAL_ASSERT(design);
        int num_marked = 0;
        // The atoms are read only where their constraint locks them, which few are.
        for (const int atom_id : design->get_atom_ids()) {
            if (!is_locked_to_one_lab(design->get_atom_location_constraint(atom_id)))
                continue;
            for (const CDB_ATOM_OTERM* oterm : design->get_cdb_atom_node(atom_id)->oterms()) {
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

// The switch that forbids incremental rebuilds is tested first, so it wins when both switches are
// on. With neither on, the trait of the device family decides. The constructor asks once and keeps
// the answer for the life of the object.
bool wants_incremental_rebuilds(const FITCC_ENV* env)
{
    if (cfg_is_on("fitcc_atom_mod_dont_use_incremental_amm"))
        return false;
    return cfg_is_on("fitcc_atom_mod_use_incremental_amm") ||
           DEV_FAMILY_MANAGER().test_trait_of(env->get_base_family_code(), DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT);
}

// The verdicts of a refresh, each with the timing-rules argument.
constexpr const char* k_rebuild_for_timing_rules =
    "FITCC_ATOM_MOD::refresh_if_necessary(%d): rebuild required because netlist TDB-based rules requested!";
constexpr const char* k_rebuild_not_required = "FITCC_ATOM_MOD::refresh_if_necessary(%d): rebuild NOT required!";
constexpr const char* k_rebuild_for_changed_netlist =
    "FITCC_ATOM_MOD::refresh_if_necessary(%d): rebuild required because netlist was changed!";

// Prints why a refresh did or did not rebuild, and who asked for it. The stack trace is taken
// after the early return, so that a run without the switch does not pay for it.
void trace_refresh(bool use_timing_rules, const char* verdict_format)
{
    // A static local is constructed at the first call and then kept, so later calls need not set
    // it up again.
    static const CFG_READ_ONCE<bool> s_debug("fitcc_atom_mod_debug_refresh");
    if (!s_debug)
        return;
    // The format must hold exactly one %d, which receives the bool promoted to int. A verdict with
    // other conversions would read arguments that were not passed.
    DEBUG_PRINTF(verdict_format, use_timing_rules);
    DEBUG_PRINTF("Stack trace: %s", err_get_stack_trace().c_str());
}

// Keeps the order and the duplicates of the ids: {5, 5} gives the same pointer twice, and an empty
// list gives an empty one. An id without an atom fails the assertion, so the result holds no null
// pointer.
std::vector<CDB_ATOM_NODE*> get_atoms_of_design(const FITCC_DESIGN* design, const std::vector<int>& atom_ids)
{
    std::vector<CDB_ATOM_NODE*> atoms;
    atoms.reserve(atom_ids.size());
    for (const int atom_id : atom_ids) {
        CDB_ATOM_NODE* curr_atom = design->get_cdb_atom_node(atom_id);
        INTERNAL_ASSERT(curr_atom);
        atoms.push_back(curr_atom);
    }
    return atoms;
}

} // namespace

// The state of FITCC_ATOM_MOD_DRC and the work behind its operations, which it carries under the same names.
class FITCC_ATOM_MOD_DRC_IMPL {
public:
    explicit FITCC_ATOM_MOD_DRC_IMPL(FITCC_ENV* env);
    ~FITCC_ATOM_MOD_DRC_IMPL();
    // The manager knows the rule by its address and the destructor withdraws it, so one
    // registration must belong to exactly one object.
    FITCC_ATOM_MOD_DRC_IMPL(const FITCC_ATOM_MOD_DRC_IMPL&) = delete;
    FITCC_ATOM_MOD_DRC_IMPL& operator=(const FITCC_ATOM_MOD_DRC_IMPL&) = delete;

    // Only sets the flag. The manager's information stays in place, and the work waits for the
    // next refresh, so many changes in a row cost one rebuild.
    void indicate_that_atom_netlist_is_modified() { m_is_built = false; }
    void refresh_if_necessary(bool use_timing_rules);
    bool needs_fresh_tdb_for_rebuild() const;
    void update_partition_boundary_info();
    void update_atom_mod_info_for_duplicated_atom(CDB_ATOM_NODE* new_atom, CDB_ATOM_NODE* source_atom);

    bool atom_mod_allowed_for_operation(int atom_id, e_AMM_ATOM_MOD_OPS op, const char* request,
                                        AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose);
    bool atom_mod_allowed_for_operation(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* request,
                                        AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose);
    bool atom_mod_allowed_for_operation(const CDB_ATOM_ITERM* iterm, e_AMM_ATOM_MOD_OPS op, const char* request,
                                        AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose);
    bool atom_mod_allowed_for_operation(const std::vector<int>& atom_ids, e_AMM_ATOM_MOD_OPS op, const char* request,
                                        AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose);

    bool atoms_are_compatible_for_merge(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request);
    bool atoms_are_compatible_for_insertion(const std::vector<int>& atom_ids, bool ignore_protection,
                                            const char* request);
    bool iterms_are_compatible_for_merge(const std::vector<CDB_ATOM_ITERM*>& iterms, const char* request);

    e_AMM_ATOM_MOD_PRESERVE_LEVEL get_atom_mod_preserve_info(int atom_id);
    void set_atom_mod_preserve_info(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level);
    void profile_atom_mod_info(CDB_ATOM_NODE* atom, int* num_protected);
    void build_dont_touch_verification_sets();
    void verify_dont_touch();
    void write_cached_atom_mod_info(const char* file_name);

    AMM_ATOM_MOD_UTILITY* create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm);
    void destroy_atom_mod_utility(AMM_ATOM_MOD_UTILITY* utility);

    void free_atom_mod_data();

private:
    // Counts printed by the destructor. Nothing in the control flow reads them.
    struct STATISTICS {
        int timing_rebuilds = 0;
        // Refreshes that freed the information without building any. The build that follows comes
        // from a later query and is counted in lite_builds or full_builds.
        int frees = 0;
        int needless_refreshes = 0;
        int full_builds = 0;
        int lite_builds = 0;
        int incremental_rebuilds = 0;
    };

    // The manager, with its information built.
    AMM_ATOM_MOD_MANAGER* get_atom_mod();
    // The argument is a request: without a timing netlist a light build is made instead, and a
    // configuration switch can turn a light request into a full one.
    void build_atom_mod_info(bool full_build_requested);
    void rebuild(bool use_timing_rules);
    void count_number_of_dont_touch_les(int* num_dont_touch_les, int* num_le, int* num_reg_dont_touch, int* num_reg);
    void verify_incremental_amm_info();
    std::vector<CDB_ATOM_NODE*> get_atoms(const std::vector<int>& atom_ids) const;

    // The environment, the design and the netlist are borrowed, and the destructor deletes none of
    // them.
    FITCC_ENV* m_fitcc_env;
    FITCC_DESIGN* m_fitcc_design = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    AMM_ATOM_MOD_MANAGER* m_atom_mod = nullptr; // shared by the whole process
    // Owned here, while the manager is given the bare pointer. It must therefore stay alive until
    // the destructor has withdrawn it.
    std::unique_ptr<AMM_CUSTOM_RULE> m_locked_lab_rule;
    STATISTICS m_statistics;
    // Set once in the constructor. It also decides whether duplicated atoms are reported to the
    // manager.
    bool m_use_incremental_rebuilds = false;
    // Differs from the manager's is_valid(): after a reported change this is false while the
    // manager may still be valid. A refresh looks at both, a query at is_valid() alone.
    bool m_is_built = false; // and no change of the netlist was reported since
};

// Connects to the manager but builds nothing. As m_is_built starts false, a refresh that comes
// before any build here goes to rebuild(), even if the shared manager already holds valid
// information.
FITCC_ATOM_MOD_DRC_IMPL::FITCC_ATOM_MOD_DRC_IMPL(FITCC_ENV* env) : m_fitcc_env(env)
{
    INTERNAL_ASSERT(m_fitcc_env);
    m_fitcc_design = env->get_design();
    INTERNAL_ASSERT(m_fitcc_design);
    m_atom_netlist = env->get_atom_netlist();
    INTERNAL_ASSERT(m_atom_netlist);
    // The binding yields a function that is called at once for the manager. The instance is not
    // owned, so the destructor leaves it alive.
    m_atom_mod = DRL_BIND("atom_mod_mgr", amm_get_instance)();
    INTERNAL_ASSERT(m_atom_mod);

    m_atom_mod->attach(m_atom_netlist, env->get_boundary_port_manager());
    if (!env->tdc_is_on())
        m_atom_mod->set_timing_off();
    m_use_incremental_rebuilds = wants_incremental_rebuilds(env);
    DEBUG_PRINTF("AMM %s use incremental rebuilds!", m_use_incremental_rebuilds ? "will" : "will NOT");
    m_locked_lab_rule = std::make_unique<FITCC_ATOM_MOD_LAB_RULE>(env);
    // The bare pointer is handed over while m_locked_lab_rule keeps the ownership.
    m_atom_mod->register_custom_rule(m_locked_lab_rule.get());
}

FITCC_ATOM_MOD_DRC_IMPL::~FITCC_ATOM_MOD_DRC_IMPL()
{
    // Must come before the members are destroyed: the manager is shared by the process and
    // outlives this object, and would otherwise keep a pointer to a deleted rule.
    m_atom_mod->withdraw_custom_rule(m_locked_lab_rule.get());

    const STATISTICS& s = m_statistics;
    DEBUG_PRINTF("FITCC_ATOM_MOD_DRC_IMPL Statistics");
    DEBUG_PRINTF("~~~~~~~~~~~~~~~~~~~~~~");
    DEBUG_PRINTF("    %d (%d:%d) calls to refresh_if_necessary()", s.timing_rebuilds + s.frees + s.needless_refreshes,
                 s.timing_rebuilds, s.frees);
    // The total leaves out incremental rebuilds, which update the existing information. One full
    // build, two light ones and four incremental rebuilds print as 3 (1:2:4).
    DEBUG_PRINTF("    %d (%d:%d:%d) AMM_ATOM_MOD_MANAGERs created", s.full_builds + s.lite_builds, s.full_builds,
                 s.lite_builds, s.incremental_rebuilds);
}

// The way in for the queries. It makes sure there is information to answer from, so a query can be
// slow when it is the first one after the information was freed.
AMM_ATOM_MOD_MANAGER* FITCC_ATOM_MOD_DRC_IMPL::get_atom_mod()
{
    INTERNAL_ASSERT(m_atom_mod);
    // Only validity is tested, not m_is_built. Testing the flag as well would make a query rebuild
    // in the middle of a series of netlist changes, where the caller has not asked for a refresh
    // yet.
    if (!m_atom_mod->is_valid())
        build_atom_mod_info(/*full_build_requested=*/false);
    return m_atom_mod;
}

// Builds from scratch and records that the result matches the netlist. Both the lazy path of the
// queries and the timing path of rebuild() end here.
void FITCC_ATOM_MOD_DRC_IMPL::build_atom_mod_info(bool full_build_requested)
{
    if (cfg_is_on("fitcc_atom_mod_drc_always_use_tdb_netlist")) {
        // The timing utility is created before the timing netlist is looked for below, since a
        // full build depends on that netlist being there.
        m_fitcc_env->get_tdc_utility_or_create_if_necessary();
        full_build_requested = true;
    }
    // The timing netlist is looked up only for a full request. A light build needs none, and a
    // full request without one falls back to a light build with a warning.
    const bool is_full = full_build_requested && tdc_get_accessories()->get_timing_netlist();
    // Timing rules read the timing netlist, so it must match the atom netlist exactly. A light
    // build does not use it and is spared the condition.
    if (is_full)
        INTERNAL_ASSERT(m_fitcc_env->tdc_utility_reflects_atom_netlist_exactly());
    else if (full_build_requested)
        DEBUG_PRINTF("FITCC_ATOM_MOD:: !!! WARNING !!! Caller requested full AMM build but tdb_netlist does not exist "
                     "-- building AMM_LITE!");
    ++(is_full ? m_statistics.full_builds : m_statistics.lite_builds);
    m_atom_mod->build(is_full);

    // Counting asks the manager about each logic cell of the netlist, so it is done only when its
    // debug line may be shown.
    if (msg_is_debug_enabled(PALVOR_MODULE_TAG)) {
        int num_dont_touch_les = 0;
        int num_le = 0;
        int num_reg_dont_touch = 0;
        int num_reg = 0;
        count_number_of_dont_touch_les(&num_dont_touch_les, &num_le, &num_reg_dont_touch, &num_reg);
        DEBUG_PRINTF("get_atom_mod() constructed atom mod map: %d/%d  %d/%d", num_dont_touch_les, num_le,
                     num_reg_dont_touch, num_reg);
    }
    if (cfg_is_on("fitcc_atom_mod_drc_stats"))
        m_atom_mod->dump("fitcc_atom_mod_dump.echo");
    // Set last, when the manager has its new information. It clears the effect of an earlier
    // report that the netlist was modified.
    m_is_built = true;
}

// Counts logic cells and, among them, registers, each with the number that are protected. A
// protected register, a free register and a protected combinational cell give 2 of 3 cells and 1
// of 2 registers.
void FITCC_ATOM_MOD_DRC_IMPL::count_number_of_dont_touch_les(int* num_dont_touch_les, int* num_le,
                                                             int* num_reg_dont_touch, int* num_reg)
{
    INTERNAL_ASSERT(num_dont_touch_les);
    INTERNAL_ASSERT(num_le);
    INTERNAL_ASSERT(num_reg_dont_touch);
    INTERNAL_ASSERT(num_reg);
    *num_dont_touch_les = *num_le = *num_reg_dont_touch = *num_reg = 0;
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes()) {
        // The node list may hold empty entries. Atoms other than logic cells, such as pins, are
        // left out of both totals.
        if (!atom || (!atom->is_lcell() && !atom->is_lcell_comb() && !atom->is_lcell_ff()))
            continue;
        const bool is_register = atom->has_registered_oterm();
        const int atom_id = atom->get_id();
        INTERNAL_ASSERT(atom_id >= 0);
        // An atom counts as protected when the manager refuses AMM_OP_ANY for it. The manager is
        // used directly: this runs from within build_atom_mod_info(), and get_atom_mod() could
        // start another build.
        const bool is_dont_touch = !m_atom_mod->atom_mod_allowed(atom, AMM_OP_ANY);
        *num_le += 1;
        *num_reg += is_register;
        *num_dont_touch_les += is_dont_touch;
        *num_reg_dont_touch += is_dont_touch && is_register;
    }
}

// Frees the manager's information but keeps the manager, its attachment and the registered rule.
// m_is_built is left alone, and the loss shows through is_valid().
void FITCC_ATOM_MOD_DRC_IMPL::free_atom_mod_data()
{
    DEBUG_PRINTF("FITCC_ATOM_MOD::free_atom_mod_data()");
    m_atom_mod->free_information();
}

// Rebuilds when the information is out of date or lacks the timing that is asked for. After a
// light build, a call with true rebuilds; after a build with timing, a call with false changes
// nothing and the timing information stays.
void FITCC_ATOM_MOD_DRC_IMPL::refresh_if_necessary(bool use_timing_rules)
{
    // Tested first because stale information must be replaced whether or not it has timing.
    if (!m_is_built || !m_atom_mod->is_valid()) {
        trace_refresh(use_timing_rules, k_rebuild_for_changed_netlist);
        rebuild(use_timing_rules);
    } else if (use_timing_rules && !m_atom_mod->has_timing_information()) {
        trace_refresh(use_timing_rules, k_rebuild_for_timing_rules);
        rebuild(use_timing_rules);
    } else {
        trace_refresh(use_timing_rules, k_rebuild_not_required);
        ++m_statistics.needless_refreshes;
    }
}

// Timing takes precedence: a request for timing rules leads to a clean full build even where
// incremental rebuilds are in use. Without timing, the information is either updated in place or
// dropped.
void FITCC_ATOM_MOD_DRC_IMPL::rebuild(bool use_timing_rules)
{
    static const CFG_READ_ONCE<bool> s_verify("fitcc_atom_mod_verify_incremental_amm");
    if (use_timing_rules) {
        free_atom_mod_data();
        build_atom_mod_info(/*full_build_requested=*/true);
        ++m_statistics.timing_rebuilds;
    } else if (m_use_incremental_rebuilds) {
        m_atom_mod->rebuild_incrementally();
        // The incremental path does not pass through build_atom_mod_info(), so the flag is set
        // here. Without this each later refresh would rebuild again.
        m_is_built = true;
        ++m_statistics.incremental_rebuilds;
        if (s_verify)
            verify_incremental_amm_info();
    } else {
        // The next query builds what it needs.
        free_atom_mod_data();
        // After a reported change m_is_built is still false here. It becomes true when a query
        // builds, so a second refresh before any query frees again.
        ++m_statistics.frees;
    }
}

// An incremental rebuild may protect more than a clean one, but never less.
void FITCC_ATOM_MOD_DRC_IMPL::verify_incremental_amm_info()
{
    m_atom_mod->dump("amm_verify_incremental.dump");
    // Keyed by the address of the output, so the netlist must not change between the two passes.
    std::unordered_map<const CDB_ATOM_OTERM*, AMM_REASON_SET> incremental_sets;
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes())
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            incremental_sets.emplace(oterm, m_atom_mod->get_protection(oterm));

    // Read before the information is freed, because the clean build has to be of the same kind as
    // the one it is compared with.
    const bool had_timing_rules = m_atom_mod->has_timing_information();
    free_atom_mod_data();
    if (had_timing_rules) {
        m_fitcc_env->get_tdc_utility_or_create_if_necessary();
        // This takes the timing branch of rebuild(), which never reaches the verification, so the
        // check cannot call itself. The timing utility is made ready first because the full build
        // needs its netlist.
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
            // Leaves the reasons that the clean build has and the incremental one lacks. Clean
            // 0110 against incremental 0111 leaves 0000 and passes; clean 0110 against incremental
            // 0010 leaves 0100 and is a problem.
            if ((m_atom_mod->get_protection(oterm) & ~incremental->second) != 0) {
                DEBUG_PRINTF("IAMM_ERROR: oterm on atom %d failed!", atom->get_id());
                ++iproblems;
            }
        }
    }
    // Asserted after the loops, so that the debug output names all the failing atoms and not just
    // the first.
    INTERNAL_ASSERT(iproblems == 0);
}

bool FITCC_ATOM_MOD_DRC_IMPL::needs_fresh_tdb_for_rebuild() const
{
    return !(m_use_incremental_rebuilds && m_atom_mod->has_timing_information());
}

// Goes to the manager directly, so unlike the queries it does not start a build.
void FITCC_ATOM_MOD_DRC_IMPL::update_partition_boundary_info()
{
    m_atom_mod->update_partition_boundary_info();
}

// An incremental rebuild starts from existing information, so the manager is told which atom the
// new one was copied from. Otherwise the information is built anew from the netlist and the call
// does nothing.
void FITCC_ATOM_MOD_DRC_IMPL::update_atom_mod_info_for_duplicated_atom(CDB_ATOM_NODE* new_atom,
                                                                       CDB_ATOM_NODE* source_atom)
{
    if (m_use_incremental_rebuilds)
        m_atom_mod->note_duplicate(new_atom, source_atom);
}

std::vector<CDB_ATOM_NODE*> FITCC_ATOM_MOD_DRC_IMPL::get_atoms(const std::vector<int>& atom_ids) const
{
    return get_atoms_of_design(m_fitcc_design, atom_ids);
}

// The id must name an atom of the design, or the assertion fails before the manager is asked.
bool FITCC_ATOM_MOD_DRC_IMPL::atom_mod_allowed_for_operation(int atom_id, e_AMM_ATOM_MOD_OPS op, const char* request,
                                                             AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages,
                                                             bool verbose)
{
    const CDB_ATOM_NODE* curr_atom = m_fitcc_design->get_cdb_atom_node(atom_id);
    INTERNAL_ASSERT(curr_atom);
    return get_atom_mod()->atom_mod_allowed(curr_atom, op, request, reasons, messages, verbose);
}

bool FITCC_ATOM_MOD_DRC_IMPL::atom_mod_allowed_for_operation(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op,
                                                             const char* request, AMM_REASON_SET* reasons,
                                                             std::vector<MSG_PTR>* messages, bool verbose)
{
    return get_atom_mod()->atom_mod_allowed(oterm, op, request, reasons, messages, verbose);
}

// A connection has no question of its own at the manager: it is answered through the atom it
// enters and, for two operations, first through the output that drives it.
bool FITCC_ATOM_MOD_DRC_IMPL::atom_mod_allowed_for_operation(const CDB_ATOM_ITERM* iterm, e_AMM_ATOM_MOD_OPS op,
                                                             const char* request, AMM_REASON_SET* reasons,
                                                             std::vector<MSG_PTR>* messages, bool verbose)
{
    INTERNAL_ASSERT(iterm);
    const CDB_ATOM_NODE* curr_atom = iterm->get_my_node();
    INTERNAL_ASSERT(curr_atom);
    // These changes to a connection can be made at either of its ends.
    const bool may_change_source = op == AMM_OP_INVERT_INPUT || op == AMM_OP_BUFFER_INPUT;
    // The source is asked without the caller's request, reasons and messages, since its refusal is
    // not final. If it refuses, the atom below is asked with them, and the explanation the caller
    // gets is about that atom. An input without a source goes straight to the atom.
    if (may_change_source && iterm->get_source() &&
        atom_mod_allowed_for_operation(iterm->get_source(), op, nullptr, nullptr, nullptr, false))
        return true;
    return get_atom_mod()->atom_mod_allowed(curr_atom, op, request, reasons, messages, verbose);
}

// Combines the answers for the single atoms with the check that they fit together. With an empty
// list the first part holds and the merge check decides alone.
bool FITCC_ATOM_MOD_DRC_IMPL::atom_mod_allowed_for_operation(const std::vector<int>& atom_ids, e_AMM_ATOM_MOD_OPS op,
                                                             const char* request, AMM_REASON_SET* reasons,
                                                             std::vector<MSG_PTR>* messages, bool verbose)
{
    // Every atom is asked, so that the caller learns all the reasons.
    bool allowed = true;
    std::vector<CDB_ATOM_NODE*> atoms;
    atoms.reserve(atom_ids.size());
    for (const int atom_id : atom_ids) {
        CDB_ATOM_NODE* curr_atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        INTERNAL_ASSERT(curr_atom);
        // The &= evaluates its right side even when allowed is already false. Written with && and
        // allowed on the left, the loop would stop asking after the first refusal.
        allowed &= get_atom_mod()->atom_mod_allowed(curr_atom, op, request, reasons, messages, verbose);
        atoms.push_back(curr_atom);
    }
    // Here the short circuit is wanted: atoms that may not be modified need no merge check.
    return allowed && atoms_are_compatible_for_merge(atoms, request);
}

// The atoms must agree in partition and in protection. Protection is compared only when the
// partitions agree, so a partition mismatch is the one failure that is looked into.
bool FITCC_ATOM_MOD_DRC_IMPL::atoms_are_compatible_for_merge(const std::vector<CDB_ATOM_NODE*>& atoms,
                                                             const char* request)
{
    return get_atom_mod()->atoms_share_partition(atoms, request) &&
           get_atom_mod()->atoms_share_protection(atoms, request);
}

// A missing atom is refused here rather than handed to the manager.
bool FITCC_ATOM_MOD_DRC_IMPL::atoms_are_compatible_for_insertion(const std::vector<int>& atom_ids,
                                                                 bool ignore_protection, const char* request)
{
    const std::vector<CDB_ATOM_NODE*> atoms = get_atoms(atom_ids);
    AMM_ATOM_MOD_MANAGER* atom_mod = get_atom_mod();
    const bool share_partition = atom_mod->atoms_share_partition(atoms, request);
    // The condition groups as (share_partition && !ignore_protection). Different partitions give
    // false; the same partition gives true when protection is ignored, and otherwise the answer of
    // the protection check.
    return share_partition && !ignore_protection ? atom_mod->atoms_share_protection(atoms, request) : share_partition;
}

// Inputs can merge when they have a common source and their atoms share a partition. The atoms are
// listed in the order of the inputs, and an atom with two of the inputs appears twice.
bool FITCC_ATOM_MOD_DRC_IMPL::iterms_are_compatible_for_merge(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                                              const char* request)
{
    std::vector<CDB_ATOM_NODE*> atoms;
    atoms.reserve(iterms.size());
    for (const CDB_ATOM_ITERM* iterm : iterms)
        atoms.push_back(iterm->get_my_node());
    // The right side may use m_atom_mod directly, because get_atom_mod() on the left has run by
    // then and has made the information valid.
    return get_atom_mod()->iterms_share_source(iterms, request) && m_atom_mod->atoms_share_partition(atoms, request);
}

e_AMM_ATOM_MOD_PRESERVE_LEVEL FITCC_ATOM_MOD_DRC_IMPL::get_atom_mod_preserve_info(int atom_id)
{
    return get_atom_mod()->get_preserve_level(atom_id);
}

// Goes through get_atom_mod(), so the information exists before a level is written into it.
void FITCC_ATOM_MOD_DRC_IMPL::set_atom_mod_preserve_info(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level)
{
    get_atom_mod()->set_preserve_level(atom_id, level);
}

void FITCC_ATOM_MOD_DRC_IMPL::profile_atom_mod_info(CDB_ATOM_NODE* atom, int* num_protected)
{
    get_atom_mod()->profile_atom(atom, num_protected);
}

// The first half of a pair with verify_dont_touch(): the manager records the atoms here, before
// the changes that are to be verified.
void FITCC_ATOM_MOD_DRC_IMPL::build_dont_touch_verification_sets()
{
    get_atom_mod()->record_dont_touch_atoms();
}

void FITCC_ATOM_MOD_DRC_IMPL::verify_dont_touch()
{
    get_atom_mod()->verify_dont_touch_atoms();
}

void FITCC_ATOM_MOD_DRC_IMPL::write_cached_atom_mod_info(const char* file_name)
{
    get_atom_mod()->write_cached_information(file_name);
}

// The utility is returned as a bare pointer and is to be given back through
// destroy_atom_mod_utility(), not deleted by the caller.
AMM_ATOM_MOD_UTILITY* FITCC_ATOM_MOD_DRC_IMPL::create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm)
{
    return get_atom_mod()->create_utility(algorithm);
}

void FITCC_ATOM_MOD_DRC_IMPL::destroy_atom_mod_utility(AMM_ATOM_MOD_UTILITY* utility)
{
    get_atom_mod()->destroy_utility(utility);
}

// The implementation's constructor does all the setting up and asserts that the environment,
// design, netlist and manager are there.
FITCC_ATOM_MOD_DRC::FITCC_ATOM_MOD_DRC(FITCC_ENV* env) : m_impl(std::make_unique<FITCC_ATOM_MOD_DRC_IMPL>(env)) {}

// Defaulted here and not in the header, where the implementation is only declared: the unique_ptr
// needs the complete type to delete it.
FITCC_ATOM_MOD_DRC::~FITCC_ATOM_MOD_DRC() = default;

// This and the methods below forward to the implementation under the same name; a new operation
// needs an entry in both classes.
void FITCC_ATOM_MOD_DRC::indicate_that_atom_netlist_is_modified()
{
    INTERNAL_ASSERT(m_impl);
    m_impl->indicate_that_atom_netlist_is_modified();
}

void FITCC_ATOM_MOD_DRC::refresh_if_necessary(bool use_timing_rules)
{
    INTERNAL_ASSERT(m_impl);
    m_impl->refresh_if_necessary(use_timing_rules);
}

bool FITCC_ATOM_MOD_DRC::needs_fresh_tdb_for_rebuild() const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->needs_fresh_tdb_for_rebuild();
}

void FITCC_ATOM_MOD_DRC::update_partition_boundary_info()
{
    INTERNAL_ASSERT(m_impl);
    m_impl->update_partition_boundary_info();
}

void FITCC_ATOM_MOD_DRC::update_atom_mod_info_for_duplicated_atom(CDB_ATOM_NODE* new_atom, CDB_ATOM_NODE* source_atom)
{
    INTERNAL_ASSERT(m_impl);
    m_impl->update_atom_mod_info_for_duplicated_atom(new_atom, source_atom);
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(int atom_id, e_AMM_ATOM_MOD_OPS op, const char* request,
                                                        AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages,
                                                        bool verbose)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->atom_mod_allowed_for_operation(atom_id, op, request, reasons, messages, verbose);
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op,
                                                        const char* request, AMM_REASON_SET* reasons,
                                                        std::vector<MSG_PTR>* messages, bool verbose)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->atom_mod_allowed_for_operation(oterm, op, request, reasons, messages, verbose);
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(const CDB_ATOM_ITERM* iterm, e_AMM_ATOM_MOD_OPS op,
                                                        const char* request, AMM_REASON_SET* reasons,
                                                        std::vector<MSG_PTR>* messages, bool verbose)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->atom_mod_allowed_for_operation(iterm, op, request, reasons, messages, verbose);
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(const std::vector<int>& atom_ids, e_AMM_ATOM_MOD_OPS op,
                                                        const char* request, AMM_REASON_SET* reasons,
                                                        std::vector<MSG_PTR>* messages, bool verbose)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->atom_mod_allowed_for_operation(atom_ids, op, request, reasons, messages, verbose);
}

bool FITCC_ATOM_MOD_DRC::atoms_are_compatible_for_merge(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->atoms_are_compatible_for_merge(atoms, request);
}

// The exception among the forwarding methods: it turns ids into atoms itself, then uses the
// implementation's overload for atoms.
bool FITCC_ATOM_MOD_DRC::atoms_are_compatible_for_merge(const std::vector<int>& atom_ids, const char* request)
{
    INTERNAL_ASSERT(m_impl);
    // The design comes from the current global environment, not from the one given to the
    // constructor, so the ids must belong to that design.
    const FITCC_DESIGN* fitcc_design = FITCC_ENV::get_env()->get_design();
    INTERNAL_ASSERT(fitcc_design);
    return m_impl->atoms_are_compatible_for_merge(get_atoms_of_design(fitcc_design, atom_ids), request);
}

bool FITCC_ATOM_MOD_DRC::atoms_are_compatible_for_insertion(const std::vector<int>& atom_ids, bool ignore_protection,
                                                            const char* request)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->atoms_are_compatible_for_insertion(atom_ids, ignore_protection, request);
}

bool FITCC_ATOM_MOD_DRC::iterms_are_compatible_for_merge(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                                         const char* request)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->iterms_are_compatible_for_merge(iterms, request);
}

e_AMM_ATOM_MOD_PRESERVE_LEVEL FITCC_ATOM_MOD_DRC::get_atom_mod_preserve_info(int atom_id)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->get_atom_mod_preserve_info(atom_id);
}

void FITCC_ATOM_MOD_DRC::set_atom_mod_preserve_info(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level)
{
    INTERNAL_ASSERT(m_impl);
    m_impl->set_atom_mod_preserve_info(atom_id, level);
}

void FITCC_ATOM_MOD_DRC::profile_atom_mod_info(CDB_ATOM_NODE* atom, int* num_protected)
{
    INTERNAL_ASSERT(m_impl);
    m_impl->profile_atom_mod_info(atom, num_protected);
}

void FITCC_ATOM_MOD_DRC::build_dont_touch_verification_sets()
{
    INTERNAL_ASSERT(m_impl);
    m_impl->build_dont_touch_verification_sets();
}

void FITCC_ATOM_MOD_DRC::verify_dont_touch()
{
    INTERNAL_ASSERT(m_impl);
    m_impl->verify_dont_touch();
}

void FITCC_ATOM_MOD_DRC::write_cached_atom_mod_info(const char* file_name)
{
    INTERNAL_ASSERT(m_impl);
    m_impl->write_cached_atom_mod_info(file_name);
}

AMM_ATOM_MOD_UTILITY* FITCC_ATOM_MOD_DRC::create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->create_atom_mod_utility(algorithm);
}

// The implementation reaches the manager through get_atom_mod(), so giving a utility back after
// the information was freed builds it again first.
void FITCC_ATOM_MOD_DRC::destroy_atom_mod_utility(AMM_ATOM_MOD_UTILITY* utility)
{
    INTERNAL_ASSERT(m_impl);
    m_impl->destroy_atom_mod_utility(utility);
}
