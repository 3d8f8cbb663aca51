// The filter pass over the earlier routing: what the filter rejects goes, the routing of moved or floating regions
// becomes a preference, and what two remaining nets both claim is reported.
#include "fitter/fitcc/incremental/fitcc_zic_rcf_conflicts.h"

#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_zic_filter_pass.h"
#include "fitter/fitcc/incremental/fitcc_zic_rcf_filter.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_location.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_location_constraint.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_table.h"

#include <algorithm>
#include <unordered_set>

// Returns true whatever the filter rejects or the report finds; conflicts show up only in messages
// and the report.
bool FITCC_ZIC_UTILITY::filter_routing(RCF_INTERFACE_WRAPPER* rcf, FITCC_ZIC_RCF_FILTER* filter) const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::filter_routing");
    INTERNAL_ASSERT_TEXT(filter != nullptr, "rcf_filter");
    DEBUG_PRINTF("Loaded previous routing constraints for %d nets", static_cast<int>(rcf->get_num_constraints()));
    // The pass is an argument, so it has finished before report_filtered_routing() starts:
    // demotion sees only what the filter left, and the conflicts are already collected.
    report_filtered_routing(rcf, FITCC_ZIC_FILTER_PASS::run(*rcf, *filter, RCF_INTERFACE_WRAPPER::get_id_bound()));
    return true;
}

// The demotion changes how strongly a step binds, not what it claims: the conflicts that the pass found before it stand
// after it. The manager indexes the nets by name at the first query of the report and drops the index when its ports or
// atoms change, so the report needs no opening and closing calls around it.
void FITCC_ZIC_UTILITY::report_filtered_routing(RCF_INTERFACE_WRAPPER* rcf,
                                                const std::vector<RCF_CONFLICT>& conflicts) const
{
    demote_routing(rcf);
    FITCC_ZIC_RCF_CONFLICT_MESSENGER messenger(m_bp_manager);
    // Rows are off by default; without this the messenger would only count conflicts and post the
    // warning.
    messenger.set_use_report(true);
    rcf->report_conflicts(conflicts, &messenger);
    // Posted last, because the warning's headline carries the total number of conflicts.
    messenger.post_messages();
}

// The routing of atoms in a floating region, or in a locked one that moved since the earlier fit, is kept only as a
// preference.
void FITCC_ZIC_UTILITY::demote_routing(RCF_INTERFACE_WRAPPER* rcf) const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::demote_routing");
    INTERNAL_ASSERT_TEXT(rcf != nullptr, "top_rcf");
    const bool for_floating = cfg_is_on("zid_enable_rrcf_for_floating");
    const bool for_moved = cfg_is_on("zid_enable_rrcf_for_moved");
    // With both settings off no region can qualify, so the regions and atoms are not looked at.
    if (!for_floating && !for_moved)
        return;
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    INTERNAL_ASSERT_TEXT(regions != nullptr, "xr_list");
    if (regions->get_num_xacto_regions() == 0)
        return;
    const DLOC_TRANSLATOR* translator = m_env->get_device()->get_loc_device();
    INTERNAL_ASSERT_TEXT(translator != nullptr, "dloc_translator");

    // Indexed by region id. A region without a usable earlier result stays false and so counts as
    // not moved.
    std::vector<bool> moved(regions->get_num_xacto_regions(), false);
    const CDB_DFP_RESULT* dfp = m_env->get_chip_db_entry()->get_dfp_result();
    INTERNAL_ASSERT_TEXT(dfp != nullptr, "dfp");
    int num_moved = 0;
    for (const CDB_DFP_RESULT_XR& previous : dfp->get_results()) {
        const int id = regions->get_xacto_region_id(previous.name);
        DEV_LOCATION origin;
        // The id is tested first, so a region that is no longer in the list is skipped without
        // resolving its origin. An origin that does not resolve is skipped as well, and is never
        // compared.
        if (id < 0 || translator->resolve(previous.origin, &origin) != DLOC_SUCCESS)
            continue;
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        INTERNAL_ASSERT_TEXT(device != nullptr, "dev_device");
        INTERNAL_ASSERT_TEXT(device->get_die_info() != nullptr, "die_info");
        INTERNAL_ASSERT_TEXT(device->get_basic_info() != nullptr, "basic_info");
        // A change in either coordinate is enough: a region that was at (10, 4) and is now at (10,
        // 6) has moved.
        if (origin[DEV_LOCATION_X] != regions->get_origin_x(id) ||
            origin[DEV_LOCATION_Y] != regions->get_origin_y(id)) {
            moved[id] = true;
            ++num_moved;
        }
    }
    DEBUG_PRINTF("ZIC: Detected that %d Tessel regions moved...", num_moved);

    std::unordered_set<std::string> names;
    const FITCC_DESIGN* design = m_env->get_design();
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(atom->get_id());
        // Only atoms that a Tessel region holds through a floating constraint have a region id to
        // look up below.
        if (!constraint.get_source().is_source(CONSTRAINT_SOURCE_TESSEL_REGION) ||
            !constraint.get_floating_constraint().has_constraint())
            continue;
        const int region = constraint.get_floating_constraint().get_tessel_id();
        const bool locked = regions->is_xr_absolutely_locked(region);
        // Each setting covers its own kind of region. A floating region qualifies whether or not
        // it moved, and a locked one only if it moved; with just the setting for moved regions on,
        // floating regions keep their routing as it is.
        if ((for_floating && !locked) || (for_moved && locked && moved.at(region))) {
            names.insert(atom->get_string_hpath());
            // Outputs are added besides the atom because a net may go by the name of the output
            // that drives it. Where both names are the same, the set keeps one.
            for (const CDB_ATOM_OTERM* output : atom->oterms())
                names.insert(output->get_string_hpath());
        }
    }
    if (names.empty())
        return;
    DEBUG_PRINTF("Demoting RCF for %d names...\n", static_cast<int>(names.size()));
    // Built from names alone, the filter gives each of them the id that stands for any
    // destination, so it accepts all the destinations of a net whose source is named here.
    FITCC_ZIC_RCF_FILTER filter(&names);
    rcf->demote(&filter);
}

// ---- The conflict messenger

FITCC_ZIC_RCF_CONFLICT_MESSENGER::FITCC_ZIC_RCF_CONFLICT_MESSENGER(BPM_BOUNDARY_PORT_MANAGER* bp_manager)
    : m_bp_manager(bp_manager)
{
    INTERNAL_ASSERT_TEXT(m_bp_manager != nullptr, "m_bp_manager");
    m_num_partitions = m_bp_manager->get_num_partitions();
    // The partition count is the base of the pair keys and the divisor that takes them apart in
    // post_messages(), so it must not be zero.
    INTERNAL_ASSERT_TEXT(m_num_partitions > 0, "m_num_partitions > 0");
}

// A conflict within an ordinary partition is counted as one between the top partition and that partition; one within
// a hard-block partition stays that partition's own.
void FITCC_ZIC_RCF_CONFLICT_MESSENGER::report_conflict(const std::string& net1, const std::string& net2,
                                                       const std::string& resource)
{
    int first = m_bp_manager->get_net_partition(net1);
    INTERNAL_ASSERT_TEXT(first != BPM_OPEN, "pid1 != BPM_OPEN");
    int second = m_bp_manager->get_net_partition(net2);
    INTERNAL_ASSERT_TEXT(second != BPM_OPEN, "pid2 != BPM_OPEN");
    // Only a pair of equal partitions is rewritten; nets of two different partitions are counted
    // as they are.
    if (first == second && m_bp_manager->get_partition(first).kind != BPM_PARTITION_KIND_HARD_BLOCK) {
        DEBUG_PRINTF("Warning: routing conflict for resource %s within partition %d (%s and %s)", resource.c_str(),
                     first, net1.c_str(), net2.c_str());
        first = BPM_TOP_PARTITION;
        // After the rewrite the pair must consist of two different partitions, so a conflict
        // inside the top partition itself stops here unless that is a hard block.
        INTERNAL_ASSERT_TEXT(second != BPM_TOP_PARTITION, "!got_conflict");
    }
    // The two names refer to first and second themselves, so neither may change before the key is
    // made.
    const auto [lower, higher] = std::minmax(first, second);
    // Ordering the pair gives one key whichever net comes first. With 5 partitions, a conflict
    // between 3 and 1 has key 5 * 1 + 3 = 8, and so has one between 1 and 3. The first conflict of
    // a pair starts its count from zero.
    ++m_partition_pair_counts[m_num_partitions * lower + higher];
    ++m_num_conflicts;
    if (m_use_report)
        add_report_row(net1, net2, resource);
}

// One row of the incremental-compilation report for each conflict, the lower partition first.
void FITCC_ZIC_RCF_CONFLICT_MESSENGER::add_report_row(const std::string& net1, const std::string& net2,
                                                      const std::string& resource) const
{
    INTERNAL_ASSERT_TEXT(m_bp_manager != nullptr, "m_bp_manager");
    INTERNAL_ASSERT_TEXT(m_use_report, "m_use_report");
    ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report();
    // Without a report the row is dropped, but the conflict has already been counted and still
    // appears in the warning.
    if (!report)
        return;
    // Looked up again from the nets, so a conflict within one partition shows that partition in
    // both columns, although it is counted against the top one.
    int first = m_bp_manager->get_net_partition(net1);
    int second = m_bp_manager->get_net_partition(net2);
    const std::string* first_net = &net1;
    const std::string* second_net = &net2;
    // The nets are swapped along with their partitions, so each source stays beside its own
    // partition. For equal partitions the order given by the caller stands.
    if (second < first) {
        std::swap(first, second);
        std::swap(first_net, second_net);
    }
    RDB_OBJECT* section = report->get_section_folder(true);
    RDB_FOLDER_OBJECT* folder = section ? section->dynamic_cast_to_RDB_FOLDER_OBJECT() : nullptr;
    INTERNAL_ASSERT_TEXT(folder != nullptr, "zic_folder");
    RDB_TABLE_OBJECT* table = rdb_get_table_by_name(folder, "Incremental Compilation Routing Conflicts", true);
    INTERNAL_ASSERT_TEXT(table != nullptr, "tbl");
    // The header goes in only while the table is empty, so all later conflicts line up under one
    // header.
    if (table->get_number_of_rows() == 0)
        table->add_string_row({"Resource", "Partition 1", "Partition 2", "Source 1", "Source 2"});
    table->add_string_row({resource, m_bp_manager->get_partition_name(first), m_bp_manager->get_partition_name(second),
                           *first_net, *second_net});
}

void FITCC_ZIC_RCF_CONFLICT_MESSENGER::post_messages() const
{
    // With no conflicts there is no warning at all, not one that reports zero.
    if (m_num_conflicts == 0)
        return;
    MSG_PTR warning = WFITCC_ZIC_RCF_CONFLICT_TOP(m_num_conflicts);
    INTERNAL_ASSERT_TEXT(warning != nullptr, "top_msg");
    // The map is sorted by key, so the pairs are listed by lower partition and then by higher one,
    // in whatever order the conflicts came.
    for (const auto& [key, count] : m_partition_pair_counts) {
        // Undoes the key: with 5 partitions, key 8 gives 8 / 5 = 1 and 8 % 5 = 3. This works
        // because the higher number is always below the partition count.
        const int lower = key / m_num_partitions;
        const int higher = key % m_num_partitions;
        INTERNAL_ASSERT_TEXT(lower <= higher, "pid1 <= pid2");
        warning->add_msg(
            WFITCC_ZIC_RCF_CONFLICT(m_bp_manager->get_partition_name(lower), m_bp_manager->get_partition_name(higher)));
    }
    // The pairs hang below the headline as submessages, so it is posted once all of them are
    // attached.
    warning->post();
}
