// The statistics of partitions, the signals of secured regions and the placed geometry of regions, as the last
// compile left them.

#include "db/ztk/statistics/ztk_gstats.h"
#include "db/ztk/statistics/ztk_gstats_groupers.h"
#include "db/ztk/statistics/ztk_stats.h"
#include "db/ztk/statistics/ztk_stats_all_stats.h"
#include "db/ztk/ztk_fsda_signal_manager.h"
#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/internal_error.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/tcl/tcl_glue.h"

#include <algorithm>
#include <memory>

namespace {

// Answers Tcl queries from the results of the last compile: counts for a partition, the signals at
// the border of a secured region, and the placed geometry of a region. The compile is reached
// through a reader that lives as long as the command, except for the signals, which come from
// their own manager. Switches are matched against tables, where the first entry whose switch was
// given decides what is read. Partition counts are costly enough to be kept in one static cache,
// which is tied to the netlist and boundary-port manager it was collected over and must be dropped
// before they go away.
constexpr const char* k_statistics_tag = "ztk_on_tcl_test_statistics";
// Stands for the whole design in both directions: given as a partition name it becomes the root's
// name, and an empty hierarchy path is printed as it.
constexpr const char* k_whole_design = "|";

// The statistics of get_partition_stat, by switch. The memory blocks and clock buffers are counted as atoms of
// their elements.
struct PARTITION_STATISTIC {
    ZTK_AUTO_ARGUMENT_ENUM option;
    e_ZTK_GSTATS_INT_DATA_ENUM data;
    // Tells the collection that connection counts are needed. An entry that reads a connection
    // count must have true here, or it could be answered from statistics collected without them.
    bool is_connection_count;
};

// ZTK_ARG_DSP_ELEMENTS and ZTK_ARG_MAC_OUT read the same figure, so both switches give the same
// number.
constexpr PARTITION_STATISTIC k_partition_statistics[] = {
    {ZTK_ARG_IO, ZTK_STAT_USER_PINS, false},
    {ZTK_ARG_LE_COMB, ZTK_STAT_LOGIC_CELLS, false},
    {ZTK_ARG_REG, ZTK_STAT_LAB_REGISTERS, false},
    {ZTK_ARG_DSP_ELEMENTS, ZTK_STAT_DSP_ELEMENTS, false},
    {ZTK_ARG_MAC_OUT, ZTK_STAT_DSP_ELEMENTS, false},
    {ZTK_ARG_SMALL_RAM, ztk_stat_of_element(DEV_ELEMENT_SMALL_EAB), false},
    {ZTK_ARG_MEDIUM_RAM, ztk_stat_of_element(DEV_ELEMENT_MEDIUM_EAB), false},
    {ZTK_ARG_LARGE_RAM, ztk_stat_of_element(DEV_ELEMENT_LARGE_EAB), false},
    {ZTK_ARG_CLOCK_BUF, ztk_stat_of_element(DEV_ELEMENT_CLKBUF), false},
    {ZTK_ARG_NUM_INPUT_CONNECTIONS, ZTK_STAT_INPUT_CONNECTIONS, true},
    {ZTK_ARG_NUM_REG_INPUT_CONNECTIONS, ZTK_STAT_REGISTERED_INPUT_CONNECTIONS, true},
    {ZTK_ARG_NUM_OUTPUT_CONNECTIONS, ZTK_STAT_OUTPUT_CONNECTIONS, true},
    {ZTK_ARG_NUM_REG_OUTPUT_CONNECTIONS, ZTK_STAT_REGISTERED_OUTPUT_CONNECTIONS, true},
    {ZTK_ARG_NUM_CONNECTIONS, ZTK_STAT_CONNECTIONS, true},
    {ZTK_ARG_NUM_REG_CONNECTIONS, ZTK_STAT_REGISTERED_CONNECTIONS, true},
};

/// The statistics of the partitions, kept from the first query that needs them. They hold the netlist and the
/// boundary-port manager that they were collected over, so they go when those may have.
struct PARTITION_STATS_CACHE {
    // The statistics are collected with a bare pointer to this grouper, so it must outlive them.
    // Members are destroyed in reverse order, so it is declared first.
    std::unique_ptr<ZTK_GSTATS_BY_PARTITION> grouper;
    std::unique_ptr<ZTK_GSTATS> statistics;
    // This and the two pointers below describe the kept statistics and mean something only while
    // there are some; drop leaves them as they were.
    bool with_connections = false;
    const CDB_ATOM_NETLIST* netlist = nullptr;
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = nullptr;

    void drop()
    {
        // Same order as in destruction: the statistics go before the grouper they were collected
        // with.
        statistics.reset();
        grouper.reset();
    }
};

PARTITION_STATS_CACHE& ztk_tcl_partition_stats_cache()
{
    static PARTITION_STATS_CACHE s_cache;
    // Built after the cache and therefore destroyed before it at exit, so the watch does not
    // outlast what its callback touches. The callback needs no capture because the cache is
    // static.
    static const ZTK_TCL_PROJECT_WATCH s_watch([] { s_cache.drop(); });
    return s_cache;
}

/// The statistics over the netlist, collected with connection counts when they are wanted.
const ZTK_GSTATS& partition_statistics(const CDB_CHIP_DB_ENTRY& chip, CDB_ATOM_NETLIST* netlist,
                                       const BPM_BOUNDARY_PORT_MANAGER* bp_manager, bool with_connections)
{
    PARTITION_STATS_CACHE& cache = ztk_tcl_partition_stats_cache();
    // Statistics with connection counts also serve queries that need none, but not the other way
    // round. Over one unchanged compile, an IO count collects without them, a following connection
    // count collects again with them, and another IO count then reuses the second collection.
    if (cache.statistics &&
        ((with_connections && !cache.with_connections) || cache.netlist != netlist || cache.bp_manager != bp_manager))
        cache.drop();
    if (cache.statistics)
        return *cache.statistics;

    // The collection needs a current device. One that is already loaded is kept; otherwise it is
    // made from the chip's part, or from its family when the part is generic and names no device.
    if (!DMGR_UTILITY::get_current_device()) {
        if (chip.get_part_enum() == DEV_PART_GENERIC)
            DMGR_UTILITY::create_typical_device(chip.get_base_family_enum());
        else
            DMGR_UTILITY::create_device(chip.get_part_enum());
    }
    cache.statistics = std::make_unique<ZTK_GSTATS>(netlist);
    cache.grouper = std::make_unique<ZTK_GSTATS_BY_PARTITION>(bp_manager);
    // The cache already holds the new objects at this point, and a later call would take any
    // statistics it finds for complete. A failed collection therefore has to empty it before the
    // error is raised.
    if (!cache.statistics->collect_stats(cache.grouper.get(), with_connections, false)) {
        cache.drop();
        INTERNAL_ERROR("Failed collecting statistical information");
    }
    // The key is written only after a successful collection, so it describes statistics that are
    // really there.
    cache.with_connections = with_connections;
    cache.netlist = netlist;
    cache.bp_manager = bp_manager;
    return *cache.statistics;
}

/// The chip entry and its netlist behind an action point, which must have both.
CDB_CHIP_DB_ENTRY& chip_entry_of(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, const char* owner)
{
    // Nothing here is reported as a Tcl error: callers come with an action point they have already
    // tested, and an absent entry behind it counts as an internal error. The owner only serves to
    // begin the message.
    const CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    INTERNAL_ASSERT_TEXT(entries != nullptr, fmt::format("{} couldn't get the DB entries!", owner));
    CDB_CHIP_DB_ENTRY* chip = entries->get_chip_db_entry(0);
    INTERNAL_ASSERT_TEXT(chip != nullptr, fmt::format("{} couldn't get the chip entry!", owner));
    // Checked here so that callers can use the netlist without a test of their own.
    INTERNAL_ASSERT_TEXT(chip->get_atom_netlist() != nullptr, fmt::format("{} could not get the netlist!", owner));
    return *chip;
}

/// The signals that leave or enter a secured region.
int list_region_signals(Tcl_Interp* interp, const KTCL_ARGS& args,
                        const ZTK_FSDA_SIGNAL_SET* (ZTK_FSDA_SIGNAL_MANAGER::*signals_of)(const std::string&) const)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    // The member pointer passed in chooses between output and input signals; all checks and
    // messages are shared by the two commands.
    const ZTK_FSDA_SIGNAL_MANAGER* manager = ZTK_FSDA_SIGNAL_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT, nullptr);
    if (!manager)
        return ztk_tcl_fail(interp, ZTK_TCL_NO_PROJECT_TEXT);
    // Has to come before the lookup, which reads the signals that this call loads. A false answer
    // is reported as a design that is not synthesized.
    if (!manager->loaded_signals_from_last_compilation())
        return ztk_tcl_fail(interp, ZTK_TCL_NOT_SYNTHESIZED_TEXT);
    // A name that the manager does not know is an error of the call, not of the program.
    const std::string region = args.get_one_arg_pos_option(ZTK_ARG_TESSEL_NAME);
    const ZTK_FSDA_SIGNAL_SET* signals = (manager->*signals_of)(region);
    // Null means an unknown region. A known region without signals has an empty set and gives an
    // empty list with TCL_OK.
    if (!signals) {
        ktcl_error_msg(interp, "ERROR: Could not locate secured region named \"%s\".", region.c_str());
        return TCL_ERROR;
    }
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const ZTK_FSDA_SIGNAL* signal : *signals) {
        // The local string keeps the characters alive while Tcl copies them. The length is passed
        // along, so the copy does not depend on a terminating null.
        const std::string name = signal->get_name();
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(name.data(), static_cast<int>(name.size())));
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

// The geometry of a placed region, by switch, in the order in which the switches are tested.
struct REGION_GEOMETRY {
    ZTK_AUTO_ARGUMENT_ENUM option;
    std::string (*read)(const CDB_DFP_RESULT_XR& region);
};

// The lambdas capture nothing, which lets them be stored as plain function pointers. Numbers are
// turned into text here, while the origin already is text.
const REGION_GEOMETRY k_region_geometry[] = {
    {ZTK_ARG_WIDTH, [](const CDB_DFP_RESULT_XR& region) { return std::to_string(region.width); }},
    {ZTK_ARG_HEIGHT, [](const CDB_DFP_RESULT_XR& region) { return std::to_string(region.height); }},
    {ZTK_ARG_ORIGIN, [](const CDB_DFP_RESULT_XR& region) { return region.origin; }},
    {ZTK_ARG_ORIGIN_X, [](const CDB_DFP_RESULT_XR& region) { return std::to_string(region.origin_x); }},
    {ZTK_ARG_ORIGIN_Y, [](const CDB_DFP_RESULT_XR& region) { return std::to_string(region.origin_y); }},
};

} // namespace

int ztk_on_tcl_internal_test_statistics(Tcl_Interp* interp, const KTCL_ARGS&)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    ZTK_TCL_COMPILE_READER compile(k_statistics_tag);
    // A project that was never fitted has no statistics of regions to exercise, which is no failure of them. What a
    // user interface lends is always a fit; a stored synthesis without one counts as no compile.
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = compile.get();
    if (!cap_inst || (compile.reads_stored_compile() && !cap_inst->test_compile_status(HDB_STATUS_FITTED)))
        return TCL_OK;
    ZTK_STATS_ALL_STATS statistics;
    ZTK_STATS stats_query(cap_inst);
    // The collected figures are thrown away; what counts is that the query succeeds. A failure
    // ends in an assertion and not in a Tcl error.
    INTERNAL_ASSERT_TEXT(stats_query.get_stats(ZTK_STATS_TS_AND_DP, &statistics) == ZTK_STATS_SUCCESS,
                         "stats_query.get_stats (ZTK_STATS_TS_AND_DP, &stats) == ZTK_STATS_SUCCESS");
    ztk_tcl_debug_print("ZTK_STATS has been exercised");
    return TCL_OK;
}

int ztk_on_tcl_get_partition_stat(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    std::string name = args.get_one_arg_pos_option(ZTK_ARG_PARTITION_NAME);
    // Done before the lookup, because the boundary-port manager is asked for the root by its own
    // name.
    if (name == k_whole_design)
        name = IDU_ROOT_NAME;
    ZTK_TCL_COMPILE_READER compile(k_statistics_tag);
    if (!compile.get()) {
        ztk_tcl_debug_print("Couldn't read HDB");
        ztk_tcl_fail(interp, ZTK_TCL_NOT_SYNTHESIZED_TEXT);
        ztk_tcl_debug_print("Design has no partitions");
        return TCL_ERROR;
    }
    // Once there is a compile, an absent chip entry, netlist or partition list is an internal
    // error, while an unknown partition name below is the user's.
    CDB_CHIP_DB_ENTRY& chip = chip_entry_of(compile.get(), "ZTK_STATS");
    CDB_ATOM_NETLIST* netlist = chip.get_atom_netlist();
    // Loaded over the same netlist that the statistics use; the two pointers together decide
    // whether the kept statistics still apply.
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = compile.load_bpm(netlist);
    INTERNAL_ASSERT_TEXT(bp_manager->get_num_partitions() > 0, "ZTK_STATS couldn't find partitions!");
    const int partition = bp_manager->get_partition_id(name);
    if (partition == BPM_OPEN) {
        ktcl_error_msg(interp, "ERROR: Could not locate partition named \"%s\".", name.c_str());
        return TCL_ERROR;
    }

    // Must be answered before the table search: this switch has no entry there, and the assertion
    // below would fire. It also spares the collection of statistics.
    if (args.get_no_arg_option(ZTK_ARG_CONTENTS)) {
        const HDB_INSTANCE_NAME* root = HDB_NAME_MGR::get_iname(bp_manager->get_partition_name_id(partition));
        // A null instance name and an empty path end up the same, printed as the whole design.
        const std::string path = root ? root->get_short_hpath() : "";
        ktcl_tcl_output(interp, path.empty() ? k_whole_design : path, true);
        return TCL_OK;
    }
    ztk_tcl_debug_print("Printing stats for \"%s\"", name.c_str());
    const auto statistic = std::ranges::find_if(k_partition_statistics, [&](const PARTITION_STATISTIC& candidate) {
        return args.get_no_arg_option(candidate.option);
    });
    // One of the table's switches has to be given when the contents are not asked for.
    INTERNAL_ASSERT_TEXT(statistic != std::end(k_partition_statistics), "Error: Unexpected behavior detected");
    const ZTK_GSTATS& statistics = partition_statistics(chip, netlist, bp_manager, statistic->is_connection_count);
    // Copied into a plain number first, because the reference leads into the cache, which may be
    // dropped next.
    const int count = statistics.get_int_data(statistic->data, partition);
    // They were collected over a compile that ends with the command.
    if (compile.reads_stored_compile())
        ztk_tcl_partition_stats_cache().drop();
    ktcl_tcl_output(interp, std::to_string(count), true);
    return TCL_OK;
}

int ztk_on_tcl_get_region_output_signals(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    return list_region_signals(interp, args, &ZTK_FSDA_SIGNAL_MANAGER::get_region_output_signals);
}

int ztk_on_tcl_get_region_input_signals(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    return list_region_signals(interp, args, &ZTK_FSDA_SIGNAL_MANAGER::get_region_input_signals);
}

int ztk_on_tcl_get_tessel_stat(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    ZTK_TCL_COMPILE_READER compile(k_statistics_tag);
    const CDB_CHIP_DB_ENTRY* chip = CDB_CMP_ENTRY::get_chip_entry(compile.get());
    // No chip entry and a chip without a placement result get the same message.
    const CDB_DFP_RESULT* floorplan = chip ? chip->get_dfp_result() : nullptr;
    if (!floorplan)
        return ztk_tcl_fail(interp, ZTK_TCL_NOT_SYNTHESIZED_TEXT);
    const std::string name = args.get_one_arg_pos_option(ZTK_ARG_TESSEL_NAME);
    // Looks among the regions of the compile's floorplan, not in the project's settings, so a
    // region created since that compile is not found by its name.
    const CDB_DFP_RESULT_XR* region = floorplan->get_dfp_result_xr(std::string_view(name));
    if (!region) {
        ktcl_error_msg(interp, "ERROR: Could not locate Tessel region named \"%s\".", name.c_str());
        return TCL_ERROR;
    }
    const auto geometry = std::ranges::find_if(
        k_region_geometry, [&](const REGION_GEOMETRY& candidate) { return args.get_no_arg_option(candidate.option); });
    ktcl_tcl_output(interp, geometry->read(*region), true);
    return TCL_OK;
}
