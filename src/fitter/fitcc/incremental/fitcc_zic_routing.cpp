// The routing side of the partition utility: the routing of the earlier fit, filtered to what keeps its place, merged
// with the user's routing constraints and handed to the router as the process's constraints.
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_pr_utility.h"
#include "db/ztk/ztk_rcf_util.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_filter_pass.h"
#include "fitter/fitcc/incremental/fitcc_zic_rcf_filter.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_family_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_option.h"
#include "platform/project/idu_partition.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The routing-element type of the row clocks, whose use by preserved routing the tile's clock capacity loses.
constexpr DEV_ELEMENT_ENUM k_row_clock_element = DEV_ELEMENT_ROW_CLOCK;

// Netlist types of partitions whose netlist comes from an earlier fit.
constexpr BPM_PARTITION_SOURCE k_post_fit_sources[] = {
    BPM_PARTITION_SOURCE_POST_FIT,
    BPM_PARTITION_SOURCE_POST_FIT_STRICT,
    BPM_PARTITION_SOURCE_HYBRID,
    BPM_PARTITION_SOURCE_IMPORTED_POST_FIT,
};

void write_debug_rcf(const RCF_INTERFACE_WRAPPER* rcf, const char* file_name)
{
    rcf->write_text(file_name, false, nullptr, nullptr, false);
}

// The row-clock choices of one net's steps, as "X%dY%dS%dI%d". The type is asked first: every step of a whole
// design's kept routing is looked at, and few are row clocks.
std::vector<std::string> row_clock_choices(const RCF_INTERFACE_SIGNAL_CONSTRAINT* net)
{
    using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
    using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
    std::vector<std::string> choices;
    for (const STEP& step : net->steps()) {
        if (step.get_bool_data(STEP::IS_DESTINATION) || step.get_bool_data(STEP::IS_BRANCH) ||
            !step.has_routing_choice())
            continue;
        for (const CHOICE& choice : step.choices())
            if (choice.get_element_type() == k_row_clock_element && !choice.is_destination() &&
                choice.is_single_element())
                choices.push_back(fmt::format("X{}Y{}S{}I{}", choice.get_value(CHOICE::X), choice.get_value(CHOICE::Y),
                                              choice.get_value(CHOICE::SUB_LOCATION), choice.get_value(CHOICE::INDEX)));
    }
    return choices;
}

} // namespace

bool FITCC_ZIC_UTILITY::create_postfit_rcf(bool allows_filter_beside_placement)
{
    if (std::exchange(m_postfit_rcf_created, true))
        return true;
    if (m_facade->forbids_post_fit_rcf() || m_env->get_eco()->eco_skip_vpr()) {
        DEBUG_PRINTF("create_postfit_rcf: Post-fit RCF not supported for current flow");
        return true;
    }
    if (m_env->is_castline_compile_using_post_fit_netlist() || m_facade->is_incremental_tapwell() ||
        m_facade->is_brackwen()) {
        DEBUG_PRINTF("create_postfit_rcf: Flow doesn't support post-fit RCF");
        return true;
    }
    sweep_unused_postfit_clkbufs();
    const DEV_FAMILY_MANAGER families;
    const DEV_FAMILY_ENUM family = m_facade->get_chip_entry()->get_internal_family_enum();
    if (!families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS) &&
        !families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_BASIC_ROUTING_CONSTRAINTS)) {
        DEBUG_PRINTF("create_postfit_rcf: Family doesn't support RCF");
        return true;
    }
    if (rcf_drl_get_rcf_wrapper_ptr()) {
        DEBUG_PRINTF("create_postfit_rcf: RCF already loaded");
        return true;
    }
    // The user's routing constraints file is merged onto the routing that post-fit partitions keep: a fit without
    // such partitions, outside rapid recompile, leaves it unread, with no message.
    if (no_postfit_partition()) {
        DEBUG_PRINTF("create_postfit_rcf: No partition is POST_FIT");
        return true;
    }
    if (cfg_is_on("fitcc_disable_postfit_rcf")) {
        DEBUG_PRINTF("create_postfit_rcf: INI off");
        return true;
    }

    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::create_postfit_rcf");
    const bool debug = cfg_is_on("zic_rcf_debug");
    const bool use_wildcards = cfg_is_on("zic_rcf_use_wildcards");
    RCF_INTERFACE_WRAPPER* map_rcf = nullptr;
    RCF_INTERFACE_WRAPPER* re_rcf = nullptr;
    load_map_rcf(&map_rcf, &re_rcf);
    FITCC_INCREMENTAL_UTILITY* incremental = m_env->get_netlist_reuse_utility();
    const bool is_empty_flow = incremental && incremental->is_empty_flow_enabled();
    if (is_empty_flow)
        incremental->register_rcf(map_rcf, re_rcf);
    // From here the pass owns both sets.
    m_map_rcf = nullptr;
    m_re_rcf = nullptr;

    if (map_rcf && map_rcf->get_num_constraints() > 0) {
        const bool beside_placement =
            allows_filter_beside_placement && may_filter_beside_placement(debug, is_empty_flow);
        run_map_rcf_filter_pass(map_rcf, use_wildcards, debug, beside_placement);
        if (beside_placement) {
            m_rcf_in_filtering = map_rcf;
            return true;
        }
    }
    return hand_on_postfit_rcf(map_rcf, re_rcf, is_empty_flow);
}

void FITCC_ZIC_UTILITY::complete_postfit_rcf()
{
    if (!m_filter_pass)
        return;
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::complete_postfit_rcf");
    const std::unique_ptr<FITCC_ZIC_FILTER_PASS> pass = std::move(m_filter_pass);
    RCF_INTERFACE_WRAPPER* map_rcf = std::exchange(m_rcf_in_filtering, nullptr);
    report_filtered_routing(map_rcf, pass->take());
    // The pass went beside the placement only where no user's file can fail the hand-on.
    const bool is_handed_on = hand_on_postfit_rcf(map_rcf, nullptr, false);
    INTERNAL_ASSERT_TEXT(is_handed_on, "hand_on_postfit_rcf");
}

// The pass goes beside the placement where what it and the steps after it tell comes where it would come before the
// engine: the steps of the engine before the placement tell nothing but debug lines, the placement tells nothing, and
// the user's file, which may fail the fit, is merged only once the pass is done. The empty-partition flow's utility is
// handed the sets before the pass, and keeps them.
bool FITCC_ZIC_UTILITY::may_filter_beside_placement(bool debug, bool is_empty_flow) const
{
    return !debug && !is_empty_flow && !msg_is_any_debug_enabled() && !names_user_rcf();
}

bool FITCC_ZIC_UTILITY::hand_on_postfit_rcf(RCF_INTERFACE_WRAPPER* map_rcf, RCF_INTERFACE_WRAPPER* re_rcf,
                                            bool is_empty_flow)
{
    FITCC_INCREMENTAL_UTILITY* incremental = m_env->get_netlist_reuse_utility();
    // Without the earlier routing there is nothing to merge the user's file onto, and it stays unread as well.
    if (map_rcf) {
        if (is_empty_flow && re_rcf && re_rcf->get_num_constraints() > 0)
            run_re_rcf_filter_pass(map_rcf, re_rcf);
        m_kept_rcf_names.clear();
        DEBUG_PRINTF("ZIC RCF has constraints for %d nets", static_cast<int>(map_rcf->get_num_constraints()));
        rcf_drl_set_rcf_wrapper_ptr(map_rcf);

        incremental->adjust_rcf_port_names();
        RCF_INTERFACE_WRAPPER* rcf = load_user_rcf(map_rcf);
        if (!rcf)
            return false;
        DEBUG_PRINTF("User+ZIC RCF has constraints for %d nets", static_cast<int>(rcf->get_num_constraints()));
        rcf_drl_set_rcf_wrapper_ptr(rcf);
        if (rcf->get_num_constraints() > 0)
            load_rcf_cr_info(rcf);
    }

    make_steps_hard_for_partial_reconfiguration();
    if (rcf_drl_get_rcf_wrapper_ptr()) {
        incremental->re_to_rcf();
        constrain_tiles();
    }
    // The empty-partition utility keeps the sets that it was handed, and the one of the process may have been
    // replaced or deleted since: it is told the current one.
    if (is_empty_flow)
        incremental->register_rcf(rcf_drl_get_rcf_wrapper_ptr(), re_rcf);
    return true;
}

// The first pass keeps the routing of the atoms that keep their place, and only between such atoms. The atoms and
// their connections are chosen where the pass is asked for, from the constraints as they stand before the engine.
void FITCC_ZIC_UTILITY::run_map_rcf_filter_pass(RCF_INTERFACE_WRAPPER* map_rcf, bool use_wildcards, bool debug,
                                                bool beside_placement)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::create_postfit_rcf::vpr_rcf");
    if (debug)
        write_debug_rcf(map_rcf, "zic_initial.rcf");
    auto filter = std::make_unique<FITCC_ZIC_RCF_FILTER>(&m_kept_rcf_names);
    add_all_locked_nodes_for_routing(map_rcf, filter.get(), true);
    const FITCC_ZIC_CONNECTION_DROPS drops = FITCC_ZIC_CONNECTION_DROPS::read(use_wildcards);
    // The atoms are marked here, as the thread that the pass may run on only reads the netlist.
    filter->mark_own_nodes(m_netlist);
    if (beside_placement) {
        m_filter_pass = std::make_unique<FITCC_ZIC_FILTER_PASS>(
            *map_rcf, std::move(filter), [netlist = m_netlist, drops](FITCC_ZIC_RCF_FILTER& kept) {
                choose_kept_connections(*netlist, kept, drops);
            });
        return;
    }
    choose_kept_connections(*m_netlist, *filter, drops);
    filter_routing(map_rcf, filter.get());
    if (debug)
        write_debug_rcf(map_rcf, "zic_filtered.rcf");
}

// The second pass, of the empty-partition flow, filters the routing-element constraints; imported partitions keep
// none.
void FITCC_ZIC_UTILITY::run_re_rcf_filter_pass(RCF_INTERFACE_WRAPPER* map_rcf, RCF_INTERFACE_WRAPPER* re_rcf)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::create_postfit_rcf::re_rcf");
    if (map_rcf->get_num_constraints() == 0)
        m_kept_rcf_names.clear();
    FITCC_ZIC_RCF_FILTER filter(&m_kept_rcf_names);
    add_all_locked_nodes_for_routing(re_rcf, &filter, false);
    remove_imported_partition_names(&filter);
    filter.build_connections(m_netlist);
    clear_dependent_routing(&filter, false);
    m_env->get_netlist_reuse_utility()->filter_re_rcf(&filter);
}

// In a compile of reconfigurable partitions the router takes every preserved step exactly.
void FITCC_ZIC_UTILITY::make_steps_hard_for_partial_reconfiguration() const
{
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    if (!rcf || !cfg_is_on("pr_hard_rcf", true))
        return;
    const ZTK_PR_UTILITY* pr = ZTK_PR_UTILITY::get_instance(false);
    if (!pr || !pr->has_pr_partitions())
        return;
    int num_steps = 0;
    for (RCF_INTERFACE_SIGNAL_CONSTRAINT* net : rcf->get_signal_constraints())
        for (RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& step : net->steps()) {
            step.set_bool_data(RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::IS_HARD, true);
            ++num_steps;
        }
    DEBUG_PRINTF("set IS_HARD for %d RCF steps", num_steps);
    // Every partition of an aggregate revision comes from a persona: no destination is left to route freely.
    if (pr->is_aggregate_revision()) {
        DEBUG_PRINTF("Remove all_dest constraints for aggregate revision");
        rcf->remove_all_destination_constraints();
    }
}

bool FITCC_ZIC_UTILITY::no_postfit_partition() const
{
    if (ZTK_RR_UTILITY::is_fitter_rapid_recompile_enabled())
        return false;
    if (!m_bp_manager)
        return true;
    for (int partition = 0; partition < m_bp_manager->get_num_partitions(); ++partition)
        if (std::ranges::find(k_post_fit_sources, m_bp_manager->get_partition(partition).source) !=
            std::end(k_post_fit_sources))
            return false;
    return true;
}

bool FITCC_ZIC_UTILITY::reads_earlier_routing_database()
{
    return ZTK_DB_UTIL::use_pdb_databases() || cfg_is_on("zic_use_pdb_rcf");
}

std::string FITCC_ZIC_UTILITY::get_earlier_routing_base_name(const CMP_FACADE& facade)
{
    return gen_get_db_dir_path() + facade.get_output_base_name() + "." + DBM_TYPE_MAP;
}

bool FITCC_ZIC_UTILITY::may_load_map_rcf() const
{
    return m_bp_manager && !m_facade->get_chip_entry()->get_re_netlist()->has_nodes();
}

// The earlier routing of a whole design is tens of megabytes, which the preparation has no need of until it has placed
// the partitions' atoms: the database is read meanwhile. Where the preparation changes what load_map_rcf decides, it
// loads the routing as it would have without the read.
void FITCC_ZIC_UTILITY::start_reading_map_rcf()
{
    if (m_map_rcf_loaded || m_map_rcf_read_ahead || !may_load_map_rcf() || !reads_earlier_routing_database())
        return;
    m_map_rcf_read_ahead = RCF_DB_READ_AHEAD::start(get_earlier_routing_base_name(*m_facade));
}

// A read of the file as it stands is kept to be taken when the set is first asked for, or when the preparation ends:
// nothing of the preparation between needs it, and the read of a large design's routing goes on past its placement.
void FITCC_ZIC_UTILITY::choose_map_rcf_database(const std::string& base_name)
{
    std::unique_ptr<RCF_DB_READ_AHEAD> read_ahead = std::move(m_map_rcf_read_ahead);
    if (read_ahead && read_ahead->is_of_the_file(base_name))
        m_map_rcf_in_reading = std::move(read_ahead);
    else
        m_map_rcf = RCF_DB_MANAGER::load_pdb(base_name);
}

RCF_INTERFACE_WRAPPER* FITCC_ZIC_UTILITY::take_map_rcf() const
{
    if (m_map_rcf_in_reading) {
        GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::load_map_rcf::read_ahead");
        const std::unique_ptr<RCF_DB_READ_AHEAD> read = std::move(m_map_rcf_in_reading);
        m_map_rcf = read->take();
    }
    return m_map_rcf;
}

bool FITCC_ZIC_UTILITY::load_map_rcf(RCF_INTERFACE_WRAPPER** map_rcf, RCF_INTERFACE_WRAPPER** re_rcf)
{
    if (!m_map_rcf_loaded) {
        if (may_load_map_rcf()) {
            const bool use_database = reads_earlier_routing_database();
            std::string name = get_earlier_routing_base_name(*m_facade);
            // A first fit, or one after a fit that kept no routing, has no earlier routing to load.
            if (use_database) {
                if (RCF_DB_MANAGER::exists_pdb(name))
                    choose_map_rcf_database(name);
            } else {
                name += fio_get_extension_string(FIO_TYPE_ROUTING_CONSTRAINTS);
                DEBUG_PRINTF("filter_routing(%s)", name.c_str());
                if (FIO_FILE_SYSTEM::exists(name)) {
                    m_map_rcf = rcf_drl_rcf_wrapper_factory();
                    INTERNAL_ASSERT_TEXT(m_map_rcf != nullptr, "vpr_rcf");
                    if (!m_map_rcf->load_text(name, true, true)) {
                        DEBUG_PRINTF("ZIC_BAD: failed to load ZIC RCF: %s", name.c_str());
                        rcf_drl_rcf_wrapper_delete(std::exchange(m_map_rcf, nullptr));
                    }
                }
            }
            const FITCC_INCREMENTAL_UTILITY* incremental = m_env->get_netlist_reuse_utility();
            INTERNAL_ASSERT_TEXT(incremental != nullptr, "iu");
            // The second set is loaded after the first, as what their loads tell the user comes in that order.
            if (incremental->is_empty_flow_enabled() && RCF_DB_MANAGER::exists_pdb(name)) {
                take_map_rcf();
                m_re_rcf = RCF_DB_MANAGER::load_pdb(name);
            }
        }
        m_map_rcf_loaded = true;
        m_map_rcf_read_ahead.reset(); // a read that the fit did not take
    }
    if (map_rcf)
        *map_rcf = take_map_rcf();
    if (re_rcf)
        *re_rcf = m_re_rcf;
    return true;
}

bool FITCC_ZIC_UTILITY::names_user_rcf() const
{
    const HDB_CMP_ACTION_PT_INSTANCE* cap = m_env->get_cap();
    const HDB_ENUM_OPTION* use_file = HDB_ENUM_OPTION::get_enum_option(cap, ACF_ROUTING_CONSTRAINTS);
    return use_file && use_file->get_value() != ACF_VALUE_OFF &&
           HDB_FILENAME_OPTION::get_filename_option(cap, ACF_ROUTING_CONSTRAINTS_FILE);
}

RCF_INTERFACE_WRAPPER* FITCC_ZIC_UTILITY::load_user_rcf(RCF_INTERFACE_WRAPPER* rcf)
{
    if (!names_user_rcf())
        return rcf;
    const HDB_FILENAME_OPTION* file =
        HDB_FILENAME_OPTION::get_filename_option(m_env->get_cap(), ACF_ROUTING_CONSTRAINTS_FILE);
    const std::string& file_name = file->get_value();
    if (cfg_is_on("zic_skip_user_rcf")) {
        DEBUG_PRINTF("Ignoring user RCF file because partitions are preserving routing...");
        WFITCC_ZIC_IGNORE_USER_RCF.post();
        return rcf;
    }
    if (m_env->get_device()->is_structured_asic_family()) {
        DEBUG_PRINTF("Skipping merge of text-based RCF because this is a structured asic family.");
        WFITCC_ZIC_IGNORE_USER_RCF_FOR_CASTLINE.post();
        return rcf;
    }
    // A file that the settings name and that is missing or cannot be read fails the fit: ignoring it would report a
    // fit without the user's routing as a success.
    if (!FIO_FILE_SYSTEM::exists(file_name)) {
        msg_post_error(fmt::format("Can't read the routing constraints file {}: it does not exist", file_name));
        return nullptr;
    }
    RCF_INTERFACE_WRAPPER* user_rcf = rcf_drl_rcf_wrapper_factory();
    INTERNAL_ASSERT_TEXT(user_rcf != nullptr, "user_rcf");
    if (!user_rcf->load_text(file_name, false, false)) {
        DEBUG_PRINTF("ERROR reading user rcf %s!", file_name.c_str());
        msg_post_error(fmt::format("Can't read the routing constraints file {}: {}", file_name, user_rcf->get_error()));
        rcf_drl_rcf_wrapper_delete(user_rcf);
        return nullptr;
    }
    DEBUG_PRINTF("ZIC: successfully read user rcf %s (%d nets)", file_name.c_str(),
                 static_cast<int>(user_rcf->get_num_constraints()));
    user_rcf->merge(rcf, nullptr);
    // The process's set was `rcf`; it is replaced before anyone reads it again.
    rcf_drl_rcf_wrapper_delete(rcf);
    return user_rcf;
}

// A tile whose row clocks a preserved net uses n times, n > 1, has n - 1 of its row clocks taken; the first net to
// take a tile decides its value.
void FITCC_ZIC_UTILITY::load_rcf_cr_info(RCF_INTERFACE_WRAPPER* rcf)
{
    INTERNAL_ASSERT_TEXT(rcf != nullptr, "rcf");
    const bool debug = cfg_is_on("zid_debug_ini");
    const std::vector<const RCF_INTERFACE_SIGNAL_CONSTRAINT*> nets = std::as_const(*rcf).get_signal_constraints();
    for (std::size_t place = 0; place < nets.size(); ++place) {
        const RCF_INTERFACE_SIGNAL_CONSTRAINT* net = nets[place];
        INTERNAL_ASSERT_TEXT(net != nullptr, "net");
        rcf_fetch_nets_ahead(nets, place);
        std::vector<std::string> choices = row_clock_choices(net);
        std::ranges::sort(choices);
        const auto tile_of = [](const std::string& choice) {
            int x = 0;
            int y = 0;
            std::sscanf(choice.c_str(), "X%dY%d", &x, &y);
            return std::pair{x, y};
        };
        const auto record = [&](std::pair<int, int> tile, int count, const char* format) {
            if (count <= 1)
                return;
            const std::uint32_t reduction = count - 1;
            m_rcf_cr_info.emplace(fmt::format("X{}Y{}", tile.first, tile.second), reduction);
            if (debug)
                DEBUG_PRINTF(format, static_cast<int>(reduction), tile.first, tile.second,
                             std::string(net->get_name()).c_str());
        };
        std::pair<int, int> tile{};
        int count = 0;
        for (const std::string& choice : choices) {
            const std::pair<int, int> choice_tile = tile_of(choice);
            if (count > 0 && choice_tile != tile) {
                record(tile, count, "RCF_CR_INFO1: %d (%d,%d): %s");
                count = 0;
            }
            tile = choice_tile;
            ++count;
        }
        record(tile, count, "RCF_CR_INFO2: %d (%d,%d) %s");
    }
    if (debug)
        DEBUG_PRINTF("Found %d RCF CR constraints", static_cast<int>(m_rcf_cr_info.size()));
}

ZTK_RCF_UTIL* FITCC_ZIC_UTILITY::get_rcf_util(bool recreate)
{
    if (m_rcf_util && recreate) {
        delete m_rcf_util;
        m_rcf_util = nullptr;
    }
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_get_rcf_wrapper_ptr();
    if (!m_rcf_util && rcf && ZTK_RCF_UTIL::family_supports_rcf_util(m_facade->get_internal_family())) {
        m_rcf_util = new ZTK_RCF_UTIL(m_netlist, rcf, false);
        INTERNAL_ASSERT_TEXT(m_rcf_util != nullptr, "m_rcf_util");
        DEBUG_PRINTF("Created ZTK_RCF_UTIL based on VPR RCF");
    }
    return m_rcf_util;
}

bool FITCC_ZIC_UTILITY::node_can_preserve_routing(const CDB_ATOM_NODE* atom, unsigned gid) const
{
    const RCF_INTERFACE_WRAPPER* rcf = take_map_rcf();
    return !rcf || rcf->node_routing_matches_gid(atom, gid);
}

bool FITCC_ZIC_UTILITY::node_can_preserve_routing(const std::string& net_name, unsigned gid) const
{
    const RCF_INTERFACE_WRAPPER* rcf = take_map_rcf();
    return !rcf || rcf->net_routing_matches_gid(net_name, gid);
}

// The outputs are found when first asked about, from the netlist as it stands then: nothing of a recompile asks, and
// the walk fills a table of nearly every output of the design.
bool FITCC_ZIC_UTILITY::should_preserve_routing(const CDB_ATOM_OTERM* oterm)
{
    if (m_map_rcf_loaded && !std::exchange(m_oterms_that_should_preserve_routing_found, true))
        cache_oterms_that_should_preserve_routing();
    return m_oterms_that_should_preserve_routing.find(oterm) != nullptr;
}

// The outputs that feed the atoms of the earlier fit, through any chain of clock buffers, try to keep their routing.
void FITCC_ZIC_UTILITY::cache_oterms_that_should_preserve_routing()
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "cache_oterms_that_should_preserve_routing");
    if (!m_bp_manager)
        return;
    const FITCC_ZIC_PARTITION_INFO* records = get_partition_info();
    bool any_preserved = false;
    for (int partition = 0; partition < m_bp_manager->get_num_partitions(); ++partition)
        // Compiles that never make the partition records (engineering changes, spare-pin routing, structured-ASIC
        // compiles of a post-fit netlist) preserve no partition's routing by its records.
        any_preserved = any_preserved ||
                        m_bp_manager->get_partition(partition).source == BPM_PARTITION_SOURCE_POST_FIT ||
                        (records && records[partition].preserve_routing);
    if (!any_preserved)
        return;

    m_oterms_that_should_preserve_routing.reserve(static_cast<std::size_t>(m_netlist->size()));
    std::vector<const CDB_ATOM_NODE*> stack; // of each walk in turn, in the room of the walks before
    for (const CDB_ATOM_NODE* start : m_netlist->nodes()) {
        const int partition = m_bp_manager->get_node_partition(start);
        const bool is_automatic =
            partition != BPM_OPEN && m_bp_manager->get_partition(partition).kind != BPM_PARTITION_KIND_USER;
        if (!ZTK_RR_UTILITY::is_post_fit_atom(start) && !is_automatic)
            continue;
        stack.assign(1, start);
        while (!stack.empty()) {
            const CDB_ATOM_NODE* atom = stack.back();
            stack.pop_back();
            INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
            for (const CDB_ATOM_ITERM* input : atom->iterms()) {
                const CDB_ATOM_OTERM* source = input->get_source();
                if (!source || !m_oterms_that_should_preserve_routing.try_emplace(source, true))
                    continue;
                const CDB_ATOM_NODE* source_atom = source->get_my_node();
                INTERNAL_ASSERT_TEXT(source_atom != nullptr, "src_node");
                if (source_atom->is_clkbuf())
                    stack.push_back(source_atom);
            }
        }
    }
    DEBUG_PRINTF("Found %u oterms that should try to preserve routing",
                 static_cast<unsigned>(m_oterms_that_should_preserve_routing.size()));
}
