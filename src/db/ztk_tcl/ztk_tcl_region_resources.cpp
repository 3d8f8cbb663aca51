// What a region offers of each kind of device resource, and how much of it its members are estimated to use.

#include "db/ztk/regions/ztk_tlr_resource_estimates.h"
#include "db/ztk/statistics/ztk_stats.h"
#include "db/ztk/statistics/ztk_stats_all_stats.h"
#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_types.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/tsu_region.h"
#include "platform/tcl/tcl_glue.h"

#include <fmt/format.h>

namespace {

// Answers two Tcl queries about a placement region of the open project. The availability query
// turns the region into a rectangle, asks the statistics what device resources lie in it, and
// returns one flat list of "name:count" texts. The utilization query takes the resource
// estimator's figures and returns a list with one row for each element. Both find the region by
// name in the project's region manager and both build their answer as Tcl lists, but an unknown
// name is an error in the first and a plain TCL_OK in the second.
constexpr const char* k_utilization_tag = "ztk_test_tessel_utilization";

// Indexed by the fits value of a utilization entry, so the order of the texts must follow those
// values: 0 gives TLR_DEFAULT_FIT_REGION and 2 gives TLR_DOES_NOT_FIT_REGION.
constexpr const char* k_verdicts[] = {"TLR_DEFAULT_FIT_REGION", "TLR_MAY_FIT_REGION", "TLR_DOES_NOT_FIT_REGION"};

/// The rectangle of a region for the statistics: where the settings leave the origin or the size to the fitter,
/// the last fit's.
ZTK_STATS_REGION_INFO rectangle_of(const TSU_REGION& region)
{
    // The name matters beyond display: the statistics file their results under it, and the caller
    // looks them up by the same name.
    ZTK_STATS_REGION_INFO info{.name = region.get_name()};
    // Origin and size are decided separately. A region with a fixed origin but automatic size
    // takes x and y from the settings and width and height from the last fit.
    if (region.is_floating() || !region.has_origin()) {
        info.x = region.get_last_fit_x();
        info.y = region.get_last_fit_y();
    } else {
        info.x = region.get_x(TSU_ORIGIN_ABSOLUTE);
        info.y = region.get_y(TSU_ORIGIN_ABSOLUTE);
    }
    if (region.is_auto_size()) {
        info.width = region.get_last_fit_x_extent();
        info.height = region.get_last_fit_y_extent();
    } else {
        info.width = region.get_x_extent();
        info.height = region.get_y_extent();
    }
    return info;
}

void append_count(Tcl_Obj* list, const ZTK_STATS_ALL_STATS& statistics, const ZTK_ELEMENT_COUNTS& counts,
                  DEV_ELEMENT_ENUM element)
{
    // An element without an entry is written with a count of 0 instead of being left out, so the
    // list still tells that the element was considered.
    const auto count = counts.find(element);
    const std::string text = fmt::format("{}:{}", statistics.translate_element_enum_to_ui_string(element),
                                         count == counts.end() ? 0 : count->second);
    Tcl_ListObjAppendElement(nullptr, list, ztk_tcl_new_text(text));
}

} // namespace

int ztk_on_tcl_get_tessel_resource_availability(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    const TSU_REGION_MANAGER* manager = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
    INTERNAL_ASSERT_TEXT(manager != nullptr, "mgr != NULL");
    const TSU_PROJECT_INFO* project = manager->get_project_info();
    INTERNAL_ASSERT_TEXT(project != nullptr, "prj != NULL");
    // A generic part stands for no particular device, so there is nothing whose resources could be
    // counted.
    if (project->get_part_enum() == DEV_PART_GENERIC)
        return ztk_tcl_fail(interp, "ERROR: Cannot determine resource availability when devices setting is AUTO.");
    const std::string name = args.get_one_arg_pos_option(ZTK_ARG_TESSEL_NAME);
    const TSU_REGION* region = manager->get_region_by_name(name);
    if (!region) {
        ktcl_error_msg(interp, "ERROR: Could not locate Tessel region named \"%s\".", name.c_str());
        return TCL_ERROR;
    }

    ZTK_STATS_ALL_STATS statistics;
    // From here on, a query without success, absent results or a region without an entry ends in
    // TCL_OK with no list set, so a script must be ready for an answer without counts.
    if (ZTK_STATS::get_ts_resource_stats_non_dfp(&statistics, {rectangle_of(*region)}) != ZTK_STATS_SUCCESS)
        return TCL_OK;
    const ZTK_STATS_TS_STATS* results = statistics.get_ts_stats();
    if (!results)
        return TCL_OK;
    const auto found = results->m_region_stats.find(region->get_name());
    if (found == results->m_region_stats.end())
        return TCL_OK;
    const ZTK_ELEMENT_COUNTS& counts = found->second.m_resource_avail;

    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    // Children are listed right after their parent and skipped when the loop meets them by
    // themselves, so none is listed twice. With elements A, B and C, where C is a child of A, the
    // order is A, C, B.
    for (DEV_ELEMENT_ENUM element : results->m_elements) {
        if (statistics.is_child(element))
            continue;
        append_count(list, statistics, counts, element);
        // A null set means that the element has no children. Children that the results do not
        // cover are passed over.
        if (const ZTK_ELEMENT_SET* children = statistics.get_children_for_dev_element(element))
            for (DEV_ELEMENT_ENUM child : *children)
                if (results->m_elements.contains(child))
                    append_count(list, statistics, counts, child);
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int ztk_on_tcl_test_tessel_utilization(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    ZTK_TCL_COMPILE_READER compile(k_utilization_tag);
    CDB_CHIP_DB_ENTRY* chip = nullptr;
    if (ztk_tcl_get_chip_entry(interp, compile, &chip) != TCL_OK)
        return TCL_ERROR;
    const TSU_REGION_MANAGER* manager = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
    const std::string name = args.get_one_arg_option(ZTK_ARG_REGION);
    // No manager and no such region are treated alike: the command succeeds and sets no rows.
    const TSU_REGION* region = manager ? manager->get_region_by_name(name) : nullptr;
    if (!region)
        return TCL_OK;
    // A shell that reads a stored compile has loaded no device yet, and the estimator counts no use without the
    // compile's device: make it the current one, as the region checks do.
    if (compile.reads_stored_compile() && !DMGR_UTILITY::get_current_device())
        DMGR_UTILITY::create_device(chip->get_part_enum());
    ZTK_TLR_RESOURCE_USAGE* usage = ZTK_TLR_RESOURCE_USAGE::get_instance();
    INTERNAL_ASSERT_TEXT(usage != nullptr, "tlr_usage");
    // Both caches, of use and of availability, must be emptied before the figures are asked for
    // below; afterwards it would no longer affect this answer.
    if (args.get_no_arg_option(ZTK_ARG_CLEAR_CACHES)) {
        usage->invalidate_all_usage();
        usage->invalidate_all_avail();
    }
    // The map is ordered by element value, which fixes the order of the rows.
    std::map<DEV_ELEMENT_ENUM, ZTK_TLR_UTIL_INFO> utilization;
    ZTK_TLR_RESOURCE_USAGE::get_region_utilization_data(&utilization, region->get_id());

    Tcl_Obj* rows = Tcl_NewListObj(0, nullptr);
    for (const auto& [element, info] : utilization) {
        Tcl_Obj* row = Tcl_NewListObj(0, nullptr);
        Tcl_ListObjAppendElement(nullptr, row, ztk_tcl_new_text(region->get_name()));
        Tcl_ListObjAppendElement(nullptr, row, ztk_tcl_new_text(info.name));
        Tcl_ListObjAppendElement(nullptr, row, Tcl_NewIntObj(info.used));
        Tcl_ListObjAppendElement(nullptr, row, Tcl_NewIntObj(info.available));
        // The verdict is a fifth field that is there only for values 0 to 2. With a fits value of
        // -1 or 3 the row ends after the available count, so readers of a row must check its
        // length.
        if (info.fits >= 0 && info.fits < static_cast<int>(std::size(k_verdicts)))
            Tcl_ListObjAppendElement(nullptr, row, ztk_tcl_new_text(k_verdicts[info.fits]));
        Tcl_ListObjAppendElement(nullptr, rows, row);
    }
    Tcl_SetObjResult(interp, rows);
    return TCL_OK;
}
