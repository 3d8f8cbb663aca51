// The placement regions of the earlier fit: a region that holds preserved logic keeps the origin and size that it had
// then, whatever the user changed since.
#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dloc_translator.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"

namespace {

// What the region of an earlier fit holds.
enum REGION_STATE : int {
    // The numeric order matters: the walk over parent regions compares states with >, so a state
    // that must override another needs the larger value.
    NOT_PRESERVED = 0,
    PRESERVED = 1,
    PRESERVED_AND_IMPORTED = 2,
};

// Compiles that take the earlier fit whole keep every region where it was.
bool is_derived_compile(const CMP_FACADE* facade)
{
    return facade->is_incremental_tapwell() || facade->is_brackwen() || facade->is_fitter_eco();
}

bool is_post_fit_atom(const CDB_ATOM_NODE* atom)
{
    return atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT) && atom->test_bit(CDB_ATOM_BITS_POST_FIT);
}

} // namespace

// Works in three steps: earlier records are matched to the current regions by name, each record
// gets a state, and the states decide which records are written into the region list. Two
// numberings run side by side: id is the number of a current region, did that of an earlier
// record. They need not agree, so result_of_region translates between them and state is indexed by
// did.
bool FITCC_ZIC_UTILITY::process_postfit_tessel_regions() const
{
    const CDB_DFP_RESULT* dfp_result = m_env->get_chip_db_entry()->get_dfp_result();
    INTERNAL_ASSERT(dfp_result);
    FMAIN_XACTO_REGION_LIST* xr_list = m_env->get_xacto_region_list();
    INTERNAL_ASSERT(xr_list);
    const bool derived = is_derived_compile(m_facade);

    // With this setting a derived compile hands over the records as post-placement results and
    // returns early, so no state is computed, no warning about moved regions is posted and the
    // constraints are not propagated here.
    if (cfg_is_on("tessel_ignore_for_eco") && derived) {
        for (const CDB_DFP_RESULT_XR& xr : dfp_result->get_results()) {
            const int id = xr_list->get_xacto_region_id(xr.name);
            if (id == FMAIN_XACTO_OPEN)
                DEBUG_PRINTF("Region %s no longer exists!", xr.name.c_str());
            else
                xr_list->set_postplace_results(id, xr.origin_x, xr.origin_y, xr.height, xr.width);
        }
        return true;
    }

    // The first record of a region's name wins.
    std::map<int, int> result_of_region;
    // One more than the highest record number, taken over all records, also those whose region is
    // gone. Records 0, 2 and 5 give 6, so state gets slots 0 to 5, and the gaps 1, 3 and 4 stay
    // NOT_PRESERVED.
    int max_did = 0;
    for (const CDB_DFP_RESULT_XR& xr : dfp_result->get_results()) {
        const int id = xr_list->get_xacto_region_id(xr.name);
        DEBUG_PRINTF("Found pre-existing DFP region %s %d -> %d", xr.name.c_str(), xr.id, id);
        if (id >= 0)
            result_of_region.emplace(id, xr.id);
        max_did = std::max(max_did, xr.id + 1);
    }
    if (result_of_region.empty())
        return true;
    const DLOC_TRANSLATOR* dloc_translator = m_env->get_device()->get_loc_device();
    INTERNAL_ASSERT(dloc_translator);

    std::vector<int> state(max_did, NOT_PRESERVED);
    if (derived) {
        DEBUG_PRINTF("Preserving all TS regions for ECO flow...");
        for (int did = 0; did < max_did; ++did) {
            // Record numbers may have gaps, so the lookup may give null, and a record whose region
            // was not placed has no origin worth keeping.
            const CDB_DFP_RESULT_XR* xr = dfp_result->get_dfp_result_xr(did);
            if (xr && xr->is_region_placed())
                state[did] = PRESERVED;
        }
    } else {
        for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
            // An atom counts if it carries the post-fit bit and has a real location; one that is
            // new or has lost its placement gives no reason to hold its region.
            if (!is_post_fit_atom(atom) || atom->get_location_element() == DEV_ELEMENT_INVALID)
                continue;
            const int value = region_state_of_atom(atom);
            const FMAIN_LOCATION_CONSTRAINT& constraint =
                m_env->get_design()->get_atom_location_constraint(atom->get_id());
            if (!constraint.has_floating_constraint())
                continue;
            // The atom marks its region and every mapped region around it, up to one that holds more.
            for (int id = constraint.get_floating_constraint().get_tessel_id(); id >= 0;
                 id = xr_list->get_parent_id(id)) {
                // A region that the earlier fit did not know is passed over, but the walk goes on,
                // since a parent further out may still have a record.
                const auto mapped = result_of_region.find(id);
                if (mapped == result_of_region.end() || mapped->second < 0)
                    continue;
                const int did = mapped->second;
                INTERNAL_ASSERT(did < max_did);
                // Stopping here loses nothing, because the walk that set the stronger state went
                // on to the parents as well. Say region 4 lies in region 2 and an imported atom
                // has set both to 2: an atom of the project's own in region 4 brings 1, meets 2
                // and ends. An equal state does not stop the walk.
                if (state[did] > value)
                    break;
                state[did] = value;
            }
        }
    }

    MSG_PTR top_warning;
    for (int id = 0; id < xr_list->get_num_xacto_regions(); ++id) {
        const auto mapped = result_of_region.find(id);
        if (!xr_list->does_xr_exist(id) || mapped == result_of_region.end() || mapped->second < 0)
            continue;
        const int did = mapped->second;
        const CDB_DFP_RESULT_XR* xr = dfp_result->get_dfp_result_xr(did);
        INTERNAL_ASSERT(xr);
        DEV_LOCATION origin;
        if (dloc_translator->resolve(xr->origin, &origin) != DLOC_SUCCESS) {
            DEBUG_PRINTF("ZIC_BAD dfp region %d (xid: %d) has invalid origin %s!", did, id, xr->origin.c_str());
            origin = DEV_LOCATION();
        }
        const int x = origin[DEV_LOCATION_X];
        const int y = origin[DEV_LOCATION_Y];
        DEBUG_PRINTF("XR-DFP map: %d %d: %d (%d,%d)", id, did, state[did], x, y);

        if (state[did] == PRESERVED_AND_IMPORTED) {
            // An imported region takes the earlier origin and size if it floats; one with a fixed
            // origin stays as it is, and no warning is raised for it.
            const bool floating = xr_list->is_floating(id);
            DEBUG_PRINTF("Found IMPORT TLR: %d %d (%d,%d) (%d,%d)", id, floating, x, y, xr->width, xr->height);
            if (floating)
                xr_list->writeback_dfp_region(id, x, y, xr->width, xr->height);
        } else if (state[did] == PRESERVED) {
            // The user's placement of a locked region stands, unless the compile takes the whole earlier fit.
            if (!derived && xr_list->is_xr_absolutely_locked(id))
                continue;
            // Compared before preserve_dfp_region is called, while the region list still gives the
            // user's values. An origin of (10,4) against an earlier (12,4) counts as moved. A
            // floating region has no origin to contradict and an auto-sized one no size, so a
            // region that is both is preserved without a warning.
            bool moved =
                !xr_list->is_floating(id) && (x != xr_list->get_origin_x(id) || y != xr_list->get_origin_y(id));
            if (!xr_list->is_auto_size(id) && !moved)
                moved = xr->width != xr_list->get_width(id) || xr->height != xr_list->get_height(id);
            xr_list->preserve_dfp_region(id, x, y, *xr);
            if (moved) {
                if (!top_warning)
                    top_warning = WFITCC_ZIC_IGNORE_TLR_TOP();
                top_warning->add_msg(WFITCC_ZIC_IGNORE_TLR(xr->name));
            }
        }
    }
    if (top_warning)
        top_warning->post();

    // The region list takes every setting of a region when it loads the regions, so there is no extra region
    // information to load before the constraints are propagated.
    if (cfg_is_on("zid_debug_ini"))
        m_env->get_design()->dump_user_location_constraints("fitcc_ts_zic_constraints.echo");
    // Comes after the loop so that the propagation works on the origins and sizes written there.
    m_env->get_design()->propagate_floating_constraints();
    return true;
}

// An atom of an imported partition marks its regions more strongly than one of this project's own partitions.
int FITCC_ZIC_UTILITY::region_state_of_atom(const CDB_ATOM_NODE* atom) const
{
    if (!m_bp_manager)
        return PRESERVED;
    const int pid = partition_of_atom(atom);
    const IDU_PARTITION* idu_partition = m_bp_manager->get_idu_partition(pid);
    INTERNAL_ASSERT(idu_partition);
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = m_facade->get_cap_instance();
    INTERNAL_ASSERT(cap_inst);
    const HDB_INSTANCE_NAME* root_inst_name = cap_inst->get_rooted_at();
    INTERNAL_ASSERT(root_inst_name);
    const HDB_INSTANCE_NAME* instance = root_inst_name->find_in_descendants(idu_partition->get_short_hpath());
    // A structured-ASIC compile of the post-fit netlist has no partition records: nothing counts as imported then.
    const bool imported = get_partition_info() && m_partition_info.at(pid).imported;
    // The condition groups as (imported or zxp instance), so either one is enough for the stronger
    // state; the instance is tested when the partition record does not already say imported.
    return imported || hdb_is_zxp_instance(instance) ? PRESERVED_AND_IMPORTED : PRESERVED;
}

// Makes one pass over the atoms to collect which partitions have atoms in each region, then writes
// one row per user region, also for a region without atoms. Without a report or a port manager it
// does nothing.
void FITCC_ZIC_UTILITY::report_tessel_regions() const
{
    ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report();
    if (!report || !m_bp_manager)
        return;
    const FMAIN_XACTO_REGION_LIST* xr_list = m_env->get_xacto_region_list();
    INTERNAL_ASSERT(xr_list);
    if (xr_list->get_num_xacto_regions() == 0)
        return;
    const FITCC_DESIGN* fitcc_design = m_env->get_design();
    INTERNAL_ASSERT(fitcc_design);
    const int num_partitions = m_bp_manager->get_num_partitions();

    // One row per region number and one flag per partition, so many atoms of one partition still
    // list it once, and the partition numbers come out in ascending order.
    std::vector<std::vector<bool>> xid_contained_partitions(xr_list->get_num_xacto_regions(),
                                                            std::vector<bool>(num_partitions, false));
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        const FMAIN_LOCATION_CONSTRAINT& constraint = fitcc_design->get_atom_location_constraint(atom->get_id());
        if (!constraint.has_floating_constraint())
            continue;
        const int id = constraint.get_floating_constraint().get_tessel_id();
        const int pid = m_bp_manager->get_node_partition(atom->get_id());
        INTERNAL_ASSERT(pid >= 0 && pid < num_partitions);
        xid_contained_partitions.at(id)[pid] = true;
    }

    for (int id = 0; id < xr_list->get_num_xacto_regions(); ++id) {
        if (!xr_list->does_xr_exist(id) || !xr_list->is_user_region(id))
            continue;
        const FMAIN_XACTO_REGION* xr = xr_list->get_xr(id);
        INTERNAL_ASSERT(xr);
        std::vector<int> partitions;
        for (int pid = 0; pid < num_partitions; ++pid)
            if (xid_contained_partitions[id][pid])
                partitions.push_back(pid);
        // In the report -1 stands for a value that is not fixed. A floating region of width 8 and
        // height 6 gives -1, -1, 8, 6; one that is auto-sized as well gives -1 four times.
        const bool floating = xr->is_floating;
        const bool auto_size = xr->is_auto_size;
        report->add_tessel_region(xr->name, partitions, floating ? -1 : xr->origin_x, floating ? -1 : xr->origin_y,
                                  auto_size ? -1 : xr->width, auto_size ? -1 : xr->height);
    }
}

// Needs the port manager and a loaded record for each partition. It warns of user partitions that
// were to keep their routing but whose routing is marked invalid. A partition whose placement did
// not fit the device is not among them, because set_flags_for_level has by then cleared its
// preserve_routing.
void FITCC_ZIC_UTILITY::issue_message_for_moved_rlocked_regions() const
{
    MSG_PTR msg_invalid_routing;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        const FITCC_ZIC_PARTITION_INFO& info = m_partition_info.at(pid);
        if (m_bp_manager->get_partition(pid).kind != BPM_PARTITION_KIND_USER || !info.preserve_routing ||
            !info.routing_invalid)
            continue;
        if (!msg_invalid_routing)
            msg_invalid_routing = WFITCC_ZIC_PARTITION_INVALID_ROUTING_TOP();
        msg_invalid_routing->add_msg(WFITCC_ZIC_PARTITION_INVALID_ROUTING(m_bp_manager->get_partition_name(pid)));
    }
    if (msg_invalid_routing)
        msg_invalid_routing->post();
}

// Goes from the atom to its floating constraint, from there to the region's name, and by that name
// to the compiled region settings. An atom without a floating constraint gives 0.
int FITCC_ZIC_UTILITY::get_tsu_region_id_for_node(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(atom, "node");
    const FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT(env);
    const FITCC_DESIGN* design = env->get_design();
    INTERNAL_ASSERT(design);
    const TSU_REGION_MANAGER* tsu_mgr = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(tsu_mgr);

    const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(atom->get_id());
    if (!constraint.has_floating_constraint())
        return 0;
    const int xid = constraint.get_floating_constraint().get_tessel_id();
    INTERNAL_ASSERT(xid != FMAIN_XACTO_OPEN);
    const FMAIN_XACTO_REGION_LIST* xr_list = env->get_xacto_region_list();
    INTERNAL_ASSERT(xr_list);
    const FMAIN_XACTO_REGION* xr = xr_list->get_xr(xid);
    INTERNAL_ASSERT(xr);
    const TSU_REGION* tsu_region = tsu_mgr->get_region_by_name(xr->name);
    // A region that the fitter made stands for the whole device.
    if (!tsu_region && !xr->is_user)
        tsu_region = tsu_mgr->get_region_by_id(TSU_ROOT_ID);
    // A user region must have an entry under its own name; without one the assertion fails, since
    // the fallback to the root serves the other regions alone.
    INTERNAL_ASSERT(tsu_region);
    return tsu_region->get_id();
}
