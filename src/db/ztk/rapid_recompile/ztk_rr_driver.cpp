// The staged driver of a rapid-recompile run.
#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_debug.h"
#include "db/ztk/rapid_recompile/ztk_rr_ff_duplicator.h"
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "db/ztk/rapid_recompile/ztk_rr_hssi_cloud_expander.h"
#include "db/ztk/rapid_recompile/ztk_rr_legalizer.h"
#include "db/ztk/rapid_recompile/ztk_rr_macro_lab_unplacer.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"

#include <fmt/format.h>

namespace {

// A strict partition that ignores its sources keeps its netlist from an earlier compile.
constexpr e_IDU_NETLIST_TYPE k_netlist_type_ignoring_sources = e_IDU_NETLIST_TYPE{8};

// One load of the three, and where its netlist comes from.
struct NETLIST_SOURCE {
    const char* stage;
    ZTK_RR_FIB_MANAGER::NETLIST_KIND kind;
    const char* dump_tag;
};

} // namespace

// The steps of the driver, each on the state of one run. The databases live from the loads to the write.
class ZTK_RR_UTILITY_IMPL::STAGES {
public:
    explicit STAGES(ZTK_RR_UTILITY_IMPL& run) : m_run(run), m_settings(ZTK_RR_SETTINGS::get_instance()) {}

    bool run();

private:
    bool passes_pre_check() const;
    bool load_databases();
    void dump(ZTK_RR_DATABASE* db, const char* tag) const;
    void check_unique_names_of_all() const;
    void begin_stage(const char* stage) { m_current_stage = stage; }
    // Asked afresh before each step, because a failed preservation check or a forced disengage
    // leaves its verdict in the settings, not in a value handed from stage to stage.
    bool is_engaged() const { return m_settings.is_engaged(m_run.m_partition); }
    void apply_forced_disengage(int step);
    float preservation_of(unsigned unchanged, unsigned total) const;
    bool check_preservation(const char* what, float preservation, int preserved, int total, int threshold,
                            ZTK_RR_DISENGAGE_REASON reason);
    unsigned count_unchanged(const ZTK_RR_DATABASE* db) const;

    void run_stage_1_diff();
    void run_stages_of_the_change();
    void run_stage_2_fib_collection();
    void run_stage_4_cmap_expansion(ZTK_RR_ITERM_SET* changed_fib_inputs);
    void run_stage_5_pfit_expansion(ZTK_RR_ITERM_SET* changed_fib_inputs);
    void run_stage_6_stitch(const ZTK_RR_ITERM_SET& changed_fib_inputs);
    bool check_expansion_preservation();
    void run_stage_7_cleanup();
    void run_callbacks();
    ZTK_RR_DATABASE* choose_result();

    ZTK_RR_UTILITY_IMPL& m_run;
    ZTK_RR_SETTINGS& m_settings;
    // The previous fit, which the stages turn into the merged result; m_pmap and m_cmap hold the
    // previous and the current synthesis whose difference is merged.
    std::unique_ptr<ZTK_RR_DATABASE> m_pfit;
    std::unique_ptr<ZTK_RR_DATABASE> m_pmap;
    std::unique_ptr<ZTK_RR_DATABASE> m_cmap;
    // Filled by choose_result() when the merge was given up. run() keeps a plain pointer to it
    // until the write is over.
    std::unique_ptr<ZTK_RR_DATABASE> m_fallback;
    // The last stage begun, for the error text of a forced stop in choose_result().
    std::string m_current_stage;
    unsigned m_num_changes = 0;
    // Node count of the current synthesis taken in stage 1, and the denominator of both the diff
    // and the expansion percentages.
    unsigned m_cmap_total = 0;
    // Stays false when the diff preserves too little or finds nothing changed; run() then goes
    // straight on to stage 7.
    bool m_has_change_to_merge = false;
};

bool ZTK_RR_UTILITY_IMPL::diff_and_write_hybrid_netlist()
{
    GEN_PROFILER profile("ZTK", "diff_and_write_hybrid_netlist");
    return STAGES(*this).run();
}

// Returns false when the old result cannot be removed, the pre-check or a load fails, or the write
// fails. A disengaged merge is no failure: the current synthesis is written in place of the merged
// fit, and the return value still tells only of the write.
bool ZTK_RR_UTILITY_IMPL::STAGES::run()
{
    // No result of an earlier run may survive this one, whatever happens next.
    if (!ZTK_DB_UTIL::remove_partition_db(m_run.m_partition, DBM_TYPE_FITTER_RR_CURRENT) || !passes_pre_check())
        return false;
    // The settings object outlives this run, so what an earlier run left for the partition has to
    // go before the first is_engaged().
    m_settings.clear(m_run.m_partition);
    ztk_rr_debug_and_file_print(m_run.m_cloud_file, "Beginning RR diff and merge on partition = %s",
                                m_run.m_partition->get_name().c_str());
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
    m_run.m_parent_cap_inst = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT_TEXT(m_run.m_parent_cap_inst != nullptr, "m_parent_cap_inst");
    if (!load_databases())
        return false;
    if (m_run.has_flag(ZTK_RR_FLAG_DEBUG)) {
        dump(m_pfit.get(), "pfit-initial");
        dump(m_pmap.get(), "pmap-initial");
        dump(m_cmap.get(), "cmap-initial");
    }
    check_unique_names_of_all();

    // PFIT's names stay current until the result is chosen.
    m_pfit->open_cap_inst();
    // Brings the names of both syntheses under the ids of the previous fit. The boundary maps of
    // the three netlists are keyed by name id, so the same boundary must have the same id before
    // stage 2 collects them.
    INTERNAL_ASSERT_TEXT(m_run.update_name_ids(m_pfit.get(), m_cmap.get()), "result");
    INTERNAL_ASSERT_TEXT(m_run.update_name_ids(m_pfit.get(), m_pmap.get()), "result");
    m_run.populate_name_to_gid_map(m_pfit.get());

    run_stage_1_diff();
    if (m_has_change_to_merge)
        run_stages_of_the_change();
    run_stage_7_cleanup();

    ZTK_RR_DATABASE* result = choose_result();
    if (m_run.has_flag(ZTK_RR_FLAG_DEBUG))
        dump(result, "pfit-final");
    // Closes whichever database choose_result() left open: the previous fit opened above, or the
    // fallback it opened itself.
    result->close_cap_inst();
    const bool is_written = result->write(DBM_TYPE_FITTER_RR_CURRENT);
    if (is_written) {
        // Names and places are taken out only after a successful write, and before the databases
        // holding them are destroyed below.
        m_run.m_hybrid_names = result->release_names();
        m_run.m_hybrid_places = cdb_stored_places_of(result->release_chip());
    }
    // The boundary manager and the cloud expander, which refer to these netlists, were already
    // released at the end of run_stages_of_the_change(). Keep that order: the manager's destructor
    // still walks the netlists.
    m_fallback.reset();
    m_pmap.reset();
    m_cmap.reset();
    m_pfit.reset();
    return is_written;
}

bool ZTK_RR_UTILITY_IMPL::STAGES::passes_pre_check() const
{
    const IDU_PARTITION* partition = m_run.m_partition;
    INTERNAL_ASSERT_TEXT(partition != nullptr, "m_partition");
    const char* name = partition->get_name().c_str();
    // Only the two databases of earlier compiles are looked for here. When the current synthesis
    // is missing, load_databases() fails instead.
    if (!ZTK_DB_UTIL::exists_partition_db(partition, DBM_TYPE_CMP)) {
        ztk_debug_print("RR disabled for partition %s because post-fit DB does not exist", name);
        return false;
    }
    if (!ZTK_DB_UTIL::exists_partition_db(partition, DBM_TYPE_FITTER_RR_PREVIOUS)) {
        ztk_debug_print("RR disabled for partition %s because previous post-synthesis DB does not exist", name);
        return false;
    }
    // Both conditions must hold; outside strict mode the same netlist type does not stop the run.
    if (partition->get_strict_mode() && partition->get_effective_netlist_type() == k_netlist_type_ignoring_sources) {
        ztk_debug_print("RR disabled for partition %s because ignore HDL files is set to ON", name);
        return false;
    }
    return true;
}

bool ZTK_RR_UTILITY_IMPL::STAGES::load_databases()
{
    m_pfit = std::make_unique<ZTK_RR_DATABASE>(m_run.m_partition);
    m_pmap = std::make_unique<ZTK_RR_DATABASE>(m_run.m_partition);
    m_cmap = std::make_unique<ZTK_RR_DATABASE>(m_run.m_partition);
    // Every load is tried, so that the debug lines tell of each missing database. The last fit's name tree, where it
    // is read from its file, is read beside the three netlists; what could not be read is told in the loads' order.
    // The names of both syntheses are only walked and merged into the last fit's, which alone changes.
    constexpr ZTK_RR_DATABASE::NAME_TREE_USE k_read_only = ZTK_RR_DATABASE::NAME_TREE_USE::READ_ONLY;
    // All three loads are started before the first one is finished, so that what can be read in
    // the background overlaps.
    m_pfit->start_load(DBM_TYPE_CMP, ZTK_RR_FIB_MANAGER::PFIT_NETLIST);
    m_pmap->start_load(DBM_TYPE_FITTER_RR_PREVIOUS, ZTK_RR_FIB_MANAGER::PMAP_NETLIST, k_read_only);
    m_cmap->start_load(DBM_TYPE_MAP, ZTK_RR_FIB_MANAGER::CMAP_NETLIST, k_read_only);
    bool is_loaded = m_pfit->finish_load();
    // The call stands left of the && on purpose: with is_loaded first, one failed load would skip
    // finishing the next.
    is_loaded = m_pmap->finish_load() && is_loaded;
    is_loaded = m_cmap->finish_load() && is_loaded;
    // Recorded even when a load failed, because run() leaves right after this and the databases'
    // own state is not consulted again.
    m_run.m_has_unreadable_database = m_pfit->is_unreadable() || m_pmap->is_unreadable() || m_cmap->is_unreadable();
    return is_loaded;
}

void ZTK_RR_UTILITY_IMPL::STAGES::dump(ZTK_RR_DATABASE* db, const char* tag) const
{
    // Partition 3 with the tag "pfit-initial" is dumped under the name "rrdump_3.pfit-initial".
    db->dump(fmt::format("rrdump_{}.{}", m_run.m_partition->get_id(), tag));
}

void ZTK_RR_UTILITY_IMPL::STAGES::check_unique_names_of_all() const
{
    const std::pair<ZTK_RR_DATABASE*, const char*> checks[] = {
        {m_cmap.get(), "CURRENT_MAP"}, {m_pmap.get(), "PREVIOUS_MAP"}, {m_pfit.get(), "PREVIOUS_FIT"}};
    for (const auto& [db, label] : checks) {
        db->open_cap_inst();
        m_run.check_unique_names(db->get_netlist(), label);
        db->close_cap_inst();
    }
}

// Step 4, for example, reads the setting "rr_force_disengage_s4", which is off by default. The
// step's own work is already done by then; the disengage makes the steps after it drop out.
void ZTK_RR_UTILITY_IMPL::STAGES::apply_forced_disengage(int step)
{
    if (!cfg_is_on(fmt::format("rr_force_disengage_s{}", step), false))
        return;
    ztk_debug_print("Disengaging RR after step %d", step);
    m_settings.disengage(m_run.m_partition, RR_FORCED_BY_INI);
}

// Percentage of nodes left unchanged: 950 of 1000 gives 95.0. The multiplication is done in
// integers before the conversion, so the quotient is not cut to a whole number.
float ZTK_RR_UTILITY_IMPL::STAGES::preservation_of(unsigned unchanged, unsigned total) const
{
    return static_cast<float>(unchanged * 100) / static_cast<float>(total);
}

// Counts the nodes without the changed mark, so the answer depends on how far the marks have
// spread when it is called: after stage 1 it measures the diff, after stages 4 and 5 the
// expansion. A database without a netlist counts as zero.
unsigned ZTK_RR_UTILITY_IMPL::STAGES::count_unchanged(const ZTK_RR_DATABASE* db) const
{
    INTERNAL_ASSERT_TEXT(db != nullptr, "db");
    const CDB_ATOM_NETLIST* netlist = db->get_netlist();
    unsigned count = 0;
    if (netlist)
        for (const CDB_ATOM_NODE* node : netlist->nodes())
            if (!node->test_flags(ZTK_RR_CHANGED_MARK))
                ++count;
    return count;
}

// True when the preservation reaches the threshold; an equal one does.
bool ZTK_RR_UTILITY_IMPL::STAGES::check_preservation(const char* what, float preservation, int preserved, int total,
                                                     int threshold, ZTK_RR_DISENGAGE_REASON reason)
{
    // With a threshold of 90, 89.9 fails and 90.0 passes. The negated comparison also settles the
    // empty netlist: 0 divided by 0 is not a number, compares false, and so passes.
    if (!(static_cast<float>(threshold) > preservation))
        return true;
    ztk_debug_print("WARNING: %s resulted in %3.2f%% ( %d / %d ) preservation; threshold to engage is %d%%", what,
                    preservation, preserved, total, threshold);
    // The recorded percentage is truncated, so 89.97 is stored as 89 while the debug line above
    // shows two decimals.
    m_settings.disengage(m_run.m_partition, reason, static_cast<int>(preservation));
    return false;
}

// Marks the changed nodes and decides which way the run goes. Too little preserved disengages it;
// no change at all keeps the previous fit as the result; otherwise m_has_change_to_merge opens
// stages 2 to 6.
void ZTK_RR_UTILITY_IMPL::STAGES::run_stage_1_diff()
{
    begin_stage("Stage 1: PMAP v. CMAP Diff");
    m_num_changes = m_run.flag_changed_nodes(m_pmap.get(), m_cmap.get());
    const CDB_ATOM_NETLIST* cmap_netlist = m_cmap->get_netlist();
    INTERNAL_ASSERT_TEXT(cmap_netlist != nullptr, "netlist");
    m_cmap_total = m_run.count_netlist_nodes(cmap_netlist, ZTK_RR_FIB_MANAGER::CMAP_NETLIST);
    ztk_debug_print("FIBS: Found %d changed nodes (out of %d nodes in the cmap netlist)", m_num_changes, m_cmap_total);
    // A forced disengage does not leave this method. The change may still be flagged for merging,
    // and the stages that follow each check is_engaged() for themselves.
    apply_forced_disengage(1);

    const unsigned unchanged = count_unchanged(m_cmap.get());
    const float preservation = preservation_of(unchanged, m_cmap_total);
    if (!check_preservation("Post-Map diff", preservation, unchanged, m_cmap_total, m_settings.m_synth_diff_threshold,
                            RR_SYNTH_PRESERVATION_LOW))
        return;
    if (m_num_changes == 0) {
        const CDB_ATOM_NETLIST* pfit_netlist = m_pfit->get_netlist();
        INTERNAL_ASSERT_TEXT(pfit_netlist != nullptr, "netlist");
        // With nothing changed the whole previous fit is kept, and the stages that would count
        // boundaries do not run. A fit of 5000 nodes therefore reports 5000 nodes, 5000 preserved,
        // 5000 boundaries and 5000 valid ones.
        const int count = static_cast<int>(m_run.count_netlist_nodes(pfit_netlist, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
        for (const ZTK_RR_UTILITY::ZTK_RR_INT_DATA data :
             {ZTK_RR_UTILITY::RR_NUM_NODES, ZTK_RR_UTILITY::RR_NUM_PRESERVED_NODES, ZTK_RR_UTILITY::RR_NUM_FIBS,
              ZTK_RR_UTILITY::RR_NUM_VALID_FIBS})
            m_run.m_int_data[data] = count;
        return;
    }
    m_has_change_to_merge = true;
}

// Stages 2 to 6 cut the change out along the boundary nodes and stitch it into the previous fit.
void ZTK_RR_UTILITY_IMPL::STAGES::run_stages_of_the_change()
{
    // Carries the change from stage to stage: stage 4 fills it, stage 5 may enlarge it and stage 6
    // stitches along it.
    ZTK_RR_ITERM_SET changed_fib_inputs;
    run_stage_2_fib_collection();
    apply_forced_disengage(2);
    if (is_engaged()) {
        begin_stage("Stage 3: Fib Validation");
        m_run.populate_name_id_to_node_map(m_pfit.get());
        m_run.populate_node_to_timing_info_map(m_pfit.get());
        m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_VALID_FIBS] = static_cast<int>(m_run.m_fib_manager->validate_fibs());
    }
    apply_forced_disengage(3);
    if (is_engaged())
        run_stage_4_cmap_expansion(&changed_fib_inputs);
    apply_forced_disengage(4);
    // Without the propagation flag the set from stage 4 goes to the stitch as it is.
    if (m_run.has_flag(ZTK_RR_FLAG_PROPAGATE_CHANGES) && is_engaged())
        run_stage_5_pfit_expansion(&changed_fib_inputs);
    apply_forced_disengage(5);
    if (is_engaged())
        run_stage_6_stitch(changed_fib_inputs);
    // The boundaries and the groups serve only the stages of the change, however far they came.
    m_run.m_fib_manager.reset();
    m_run.m_hssi_cloud_expander.reset();
}

// Leaves m_fib_manager empty when already disengaged. The later stages may use it without a check
// because they run only while engaged, and no step of the driver engages a run again.
void ZTK_RR_UTILITY_IMPL::STAGES::run_stage_2_fib_collection()
{
    if (!is_engaged())
        return;
    begin_stage("Stage 2: Fib Collection");
    m_run.m_fib_manager = std::make_unique<ZTK_RR_FIB_MANAGER>(m_run.m_cloud_file);
    // The kind of each database picks its format string; the texts expect an unsigned number,
    // hence the cast of the size below.
    const std::pair<ZTK_RR_DATABASE*, const char*> collections[] = {
        {m_cmap.get(), "FIBS: Found %u fibs in current post-map netlist"},
        {m_pmap.get(), "FIBS: Found %u fibs in previous post-map netlist"},
        {m_pfit.get(), "FIBS: Found %u fibs in previous post-fit netlist"},
    };
    for (const auto& [db, format] : collections) {
        m_run.m_fib_manager->collect_fibs_in_netlist(db);
        ztk_debug_print(format, static_cast<unsigned>(m_run.m_fib_manager->get_fibs(db->get_db_type()).size()));
    }
    // The reported number of boundaries is that of the current synthesis alone, not the sum of the
    // three netlists.
    m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_FIBS] =
        static_cast<int>(m_run.m_fib_manager->get_fibs(ZTK_RR_FIB_MANAGER::CMAP_NETLIST).size());
}

bool ZTK_RR_UTILITY_IMPL::STAGES::check_expansion_preservation()
{
    const unsigned unchanged = count_unchanged(m_cmap.get());
    return check_preservation("Expansion", preservation_of(unchanged, m_cmap_total), static_cast<int>(unchanged),
                              static_cast<int>(m_cmap_total), m_settings.m_expansion_threshold,
                              RR_EXPANSION_PRESERVATION_LOW);
}

// Widens the changed marks in the current synthesis to the boundary nodes around them, then
// derives from those marks the boundary inputs that are affected. The second step reads the marks
// of the first, so their order matters.
void ZTK_RR_UTILITY_IMPL::STAGES::run_stage_4_cmap_expansion(ZTK_RR_ITERM_SET* changed_fib_inputs)
{
    begin_stage("Stage 4: CMAP Cloud Expansion");
    m_run.m_hssi_cloud_expander = std::make_unique<ZTK_RR_HSSI_CLOUD_EXPANDER>(m_cmap.get(), m_pfit.get());
    m_run.expand_changed_nodes_to_fib_boundaries(m_cmap.get());
    m_run.determine_changed_fibs_based_on_changed_nodes(m_cmap.get(), changed_fib_inputs);
    ztk_rr_debug_and_file_print(m_run.m_cloud_file, "FIBS: %d changed nodes affect %u FIB inputs before propagation",
                                m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_CHANGED_NODES],
                                static_cast<unsigned>(changed_fib_inputs->size()));
    // The sanity check is skipped once the expansion has disengaged the run, as its outcome would
    // no longer be used.
    if (check_expansion_preservation() && cfg_is_on("rr_perform_sanity_check_expansion", true))
        m_run.sanity_check_changed_fibs(m_cmap.get(), changed_fib_inputs);
}

// Repeats the propagation through the previous fit until a pass adds no input. Starting with 10
// inputs, a first pass may reach 14; the second grows from the 4 new ones, and if it still ends at
// 14 the loop stops. The assertion that the set does not shrink is what makes equal sizes mean a
// finished propagation.
void ZTK_RR_UTILITY_IMPL::STAGES::run_stage_5_pfit_expansion(ZTK_RR_ITERM_SET* changed_fib_inputs)
{
    begin_stage("Stage 5: PFIT Cloud Expansion");
    const std::size_t initial_size = changed_fib_inputs->size();
    if (initial_size != 0) {
        int pass = 0;
        std::size_t size_before = 0;
        std::size_t num_seeded = 0;
        do {
            size_before = changed_fib_inputs->size();
            // The first pass grows from every input; later ones keep its clouds and grow from the new inputs only.
            if (pass == 0)
                m_run.propagate_changed_fibs(m_pfit.get(), changed_fib_inputs, false);
            else
                m_run.propagate_new_changed_fibs(m_pfit.get(), changed_fib_inputs, &num_seeded);
            // After the first pass the inputs present before it count as grown from, so the second
            // pass has to deal only with what the first one added.
            if (pass == 0)
                num_seeded = size_before;
            ++pass;
            ztk_rr_debug_and_file_print(m_run.m_cloud_file,
                                        "FIBS: %d changed nodes affect %u FIB inputs after propagation %d",
                                        m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_CHANGED_NODES],
                                        static_cast<unsigned>(changed_fib_inputs->size()), pass);
            INTERNAL_ASSERT_TEXT(changed_fib_inputs->size() >= size_before, "post_changed_fibs >= pre_changed_fibs");
        } while (is_engaged() && changed_fib_inputs->size() != size_before);
        // Wiped once after the loop and not between passes, because the later passes build on the
        // clouds of the earlier ones.
        m_pfit->get_netlist()->clear_all_flags(ZTK_RR_CHANGED_MARK);
        // The current synthesis has to be expanded again only if propagation added inputs;
        // otherwise the marks of stage 4 already cover the set.
        if (changed_fib_inputs->size() > initial_size && is_engaged())
            m_run.expand_from_changed_fib_inputs(m_cmap.get(), changed_fib_inputs);
    }
    // Checked even when there was nothing to propagate; the marks, and so the percentage, are then
    // those of stage 4.
    check_expansion_preservation();
}

void ZTK_RR_UTILITY_IMPL::STAGES::run_stage_6_stitch(const ZTK_RR_ITERM_SET& changed_fib_inputs)
{
    begin_stage("Stage 6: Stitch and Sweep");
    // Built on the previous fit before the replacement and applied after it, so it must not be
    // moved below replace_changed_nodes().
    const ZTK_RR_MACRO_LAB_UNPLACER unplacer(m_pfit.get());
    m_run.replace_changed_nodes(m_pfit.get(), m_cmap.get(), &changed_fib_inputs);
    m_run.add_location_hints(m_pfit.get());
    // A node that loses its placement no longer counts as preserved: 9500 preserved and 20
    // unplaced leave 9480, and that figure goes into the percentage below.
    m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_PRESERVED_NODES] -= unplacer.unplace(m_pfit.get());
    const int preserved = m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_PRESERVED_NODES];
    const int nodes = m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_NODES];
    const float preservation = static_cast<float>(preserved * 100) / static_cast<float>(nodes);
    check_preservation("Stitching", preservation, preserved, nodes, m_settings.m_expansion_threshold,
                       RR_STITCH_PRESERVATION_LOW);
    // Asked only while still engaged, so that a stitch that preserved too little is not followed
    // by a second, forced disengage.
    if (is_engaged())
        apply_forced_disengage(6);
}

// Lets the registered callbacks transform the merged fit in the order of m_callbacks. They work on
// the same chip and netlist, so a later one sees the changes of those before it. The result of a
// callback is only printed; a false one neither stops the loop nor disengages the run.
void ZTK_RR_UTILITY_IMPL::STAGES::run_callbacks()
{
    bool has_loaded_rcf = false;
    for (std::size_t index = 0; index < m_run.m_callbacks.size(); ++index) {
        ZTK_RR_CALLBACK* callback = m_run.m_callbacks[index];
        INTERNAL_ASSERT_TEXT(callback != nullptr, "c");
        if (callback->need_rcf()) {
            // The RCF is loaded at the first callback that asks for it and then shared, so a run
            // whose callbacks do not need it is spared the load.
            if (!has_loaded_rcf)
                m_pfit->load_rcf();
            has_loaded_rcf = true;
            callback->cache_rcf(m_pfit->get_rcf());
        }
        const bool result =
            callback->perform_final_transformations(m_run.m_partition, m_pfit->get_chip(), m_pfit->get_cap());
        ztk_debug_print("RR: callback %d %s: %d", static_cast<int>(index), callback->get_name(), result ? 1 : 0);
        if (m_run.has_flag(ZTK_RR_FLAG_DEBUG))
            dump(m_pfit.get(), callback->get_name());
    }
}

// Runs after an unchanged diff as well as after a stitch, since both end with the previous fit as
// the result. The legalizer comes last so that it sees what the callbacks and the duplicated
// register changed.
void ZTK_RR_UTILITY_IMPL::STAGES::run_stage_7_cleanup()
{
    if (is_engaged()) {
        begin_stage("Stage 7: Post-Op Cleanup");
        if (m_run.has_flag(ZTK_RR_FLAG_DEBUG))
            dump(m_pfit.get(), "pfit-pre_transform");
        if (cfg_is_on("ztk_rr_pfit_force_recompile", false))
            m_run.apply_force_recompile_assignment(m_pfit.get(), true);
        if (cfg_is_on("rr_duplicate_random_ff", false) && m_run.m_partition->get_id() == 0) {
            m_pfit->open_cap_inst();
            ZTK_RR_FF_DUPLICATOR(m_pfit->get_netlist()).duplicate_random_ff();
            m_pfit->close_cap_inst();
        }
        if (m_run.has_flag(ZTK_RR_FLAG_DEBUG))
            dump(m_pfit.get(), "pfit-merged");
        run_callbacks();
        GEN_PROFILER profile("fixup_postfit_nodes");
        if (cfg_is_on("enable_rr_legalizer", true))
            ZTK_RR_LEGALIZER(m_run.m_partition, m_pfit.get()).run();
    }
    // The last chance to give up: a disengage here makes choose_result() drop a merge that is
    // already complete.
    apply_forced_disengage(7);
}

// Returns the database to write with its cap instance open. On the way back to synthesis the
// previous fit is closed first and the fallback opened, so run() has exactly one to close in
// either case.
ZTK_RR_DATABASE* ZTK_RR_UTILITY_IMPL::STAGES::choose_result()
{
    if (is_engaged())
        return m_pfit.get();
    m_pfit->close_cap_inst();
    ztk_debug_print("RR diff and merge was unsuccessful for partition = %s, reverting to post-synthesis version",
                    m_run.m_partition->get_name().c_str());
    ztk_debug_print("Reason for disengage: %s", m_settings.get_reason_text(m_run.m_partition).c_str());
    if (cfg_is_on("rr_error_on_disengage", false))
        INTERNAL_ERROR("Forcing error on disengage after " + m_current_stage);

    // Loaded anew instead of reusing m_cmap, whose netlist has been marked and may have been
    // expanded and stitched from by the stages.
    m_fallback = std::make_unique<ZTK_RR_DATABASE>(m_run.m_partition);
    m_fallback->load(DBM_TYPE_MAP, ZTK_RR_FIB_MANAGER::CMAP_NETLIST);
    m_fallback->open_cap_inst();
    const CDB_ATOM_NETLIST* netlist = m_fallback->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    const int count = netlist->size();
    m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_NODES] = count;
    // Nothing of the previous fit is in this result. The boundary counts keep what the stages
    // recorded, except for an empty netlist, where they are set to zero.
    m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_PRESERVED_NODES] = 0;
    if (count == 0) {
        m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_FIBS] = 0;
        m_run.m_int_data[ZTK_RR_UTILITY::RR_NUM_VALID_FIBS] = 0;
    }
    return m_fallback.get();
}
