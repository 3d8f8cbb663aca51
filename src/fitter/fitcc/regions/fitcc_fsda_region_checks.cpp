// The separation flow's checks of the regions themselves, and the one error under which the checks are posted.
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility_impl.h"
#include "fitter/fitcc/regions/fitcc_region_overlaps.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_chip.h"

namespace {

// The word that the overlap error gives as the reason.
constexpr const char* k_overlap_setting_word = "security";
// A secured region that does not reach the device's edge must be at least this wide and tall; at an edge, a width or
// height of one passes too.
constexpr int k_min_secured_extent = 8;

// Extents 2 to 7 count as too narrow, while 1 and 8 both pass.
bool is_too_narrow_at_edge(int extent)
{
    return extent >= 2 && extent < k_min_secured_extent;
}

} // namespace

// Errors.

void FITCC_FSDA_UTILITY_IMPL::add_error_message(MSG_PTR message)
{
    // A false flag promises post_error_messages a list with something in it, so an error has to
    // enter the list through here and not by a direct push.
    m_all_assignments_ok = false;
    m_all_error_messages.push_back(std::move(message));
}

// Messages collected by add_error_message are moved under one summary. The list is emptied
// afterwards but the flag stays false, so another call needs a new error first, or the assertion
// that the list is not empty fails.
void FITCC_FSDA_UTILITY_IMPL::post_error_messages()
{
    if (m_all_assignments_ok) {
        INTERNAL_ASSERT_TEXT(m_all_error_messages.empty(), "m_all_error_messages.size() == 0");
        return;
    }
    INTERNAL_ASSERT_TEXT(!m_all_error_messages.empty(), "m_all_error_messages.size() > 0");
    // The summary's text carries the count, so the checks must have finished adding errors before
    // this point.
    MSG_PTR summary = EFITCC_FITCC_FSDA_NUM_ERRORS(static_cast<int>(m_all_error_messages.size()));
    for (MSG_PTR& message : m_all_error_messages)
        summary->add_msg(std::move(message));
    summary->post();
    // The entries have been moved from and must not be posted again. Swapping with an empty vector
    // also gives back the storage, which clear() need not do.
    std::vector<MSG_PTR>().swap(m_all_error_messages);
}

// The classified signals in m_oterm_properties_hash and the sets in m_interface_abutting_regions
// are left alone, because the security report reads them. warn_unused_assignments has to run
// before this, since with the used names gone every assignment would look unused.
void FITCC_FSDA_UTILITY_IMPL::clear_check_scratch()
{
    m_used_level_assignment_names.clear();
    m_used_interface_assignment_names.clear();
    m_invalid_region_ids.clear();
    m_pin_names.clear();
}

// The regions that cross a fence are found here from their polygons, as the region manager keeps no list of overlaps
// by polygon. A region that an earlier check found invalid has had its error, and its placement means nothing, so it
// neither has its own fence checked nor counts as crossing another's; nor does a disabled region, which places
// nothing.
void FITCC_FSDA_UTILITY_IMPL::check_fence_violations()
{
    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        if (m_invalid_region_ids.contains(id))
            continue;
        const TSU_POLYGON* fence = region->get_polygon(TSU_POLYGON_FENCE);
        // Each intruder's own area is tested against this fence, not the intruder's fence, so two
        // fences may overlap without an error. The test is one-sided: A may cross B's fence while
        // B stays clear of A's, which is why the loops try each pair in both orders.
        std::vector<const TSU_REGION*> intruders;
        for (const auto& [other_id, other] : m_region_manager->get_region_map()) {
            // Routing interfaces are the fence's declared crossings; an invalid one has been reported.
            if (other_id != id && other->get_enabled() && !other->get_is_fsda_routing_interface() &&
                !m_invalid_region_ids.contains(other_id) && fence->overlaps(*other->get_polygon(TSU_POLYGON_REGION)))
                intruders.push_back(other.get());
        }
        if (intruders.empty())
            continue;
        // Intruders are gathered first because the head message states their number. Three
        // intruders give one error with the count 3 and three info lines beneath it.
        MSG_PTR error = EFITCC_FITCC_FSDA_FENCE_IS_VIOLATED(region->get_name(), static_cast<int>(intruders.size()));
        for (const TSU_REGION* intruder : intruders)
            error->add_msg(IFITCC_FITCC_FSDA_REGION_INFO(intruder->get_name()));
        add_error_message(std::move(error));
    }
}

// Relies on the names that resolve_signal_level_assignments and collect_interface_assignments
// marked as used, so classify_signals must have run first. The marks are canonical names and are
// compared by plain equality with the names that the region holds.
void FITCC_FSDA_UTILITY_IMPL::warn_unused_assignments() const
{
    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        // An interface is judged by its routing members alone; the continue below keeps it out of
        // the level test.
        if (region->get_is_fsda_routing_interface()) {
            for (const std::string& name : region->get_fsda_routing_members())
                if (!m_used_interface_assignment_names.contains(name))
                    WFITCC_FITCC_FSDA_UNUSED_INTERFACE_ASSIGNMENT.post(name, region->get_name());
            continue;
        }
        // Level assignments on a region that is not secured are passed over without a warning.
        if (!is_secured_fsda_level(region->get_fsda_level()))
            continue;
        for (const auto& [name, level] : region->get_output_signal_fsda_levels())
            if (!m_used_level_assignment_names.contains(name))
                WFITCC_FITCC_FSDA_UNUSED_SIGNAL_LEVEL_ASSIGNMENT.post(name, region->get_name());
    }
}

// Turns the map filled by record_delay_chain_index into one error for each region. A region enters
// that map only when two different indices have met, so the count is at least 2; the indices 3, 3
// and 5 give a count of 2.
void FITCC_FSDA_UTILITY_IMPL::report_delay_chain_conflicts(const CDB_ATOM_OTERM* oterm,
                                                           const std::map<int, std::set<int>>& conflicts)
{
    for (const auto& [region_id, indices] : conflicts) {
        const int count = static_cast<int>(indices.size());
        // Unsecured logic has a message of its own without a region name, and region_by_id is not
        // asked for its id.
        if (region_id == FITCC_FSDA_UNSECURED_REGION_ID)
            add_error_message(
                EFITCC_FITCC_FSDA_TOO_MANY_DELAY_CHAIN_SETTINGS_UNSECURED(oterm->get_string_hpath(), count));
        else
            add_error_message(EFITCC_FITCC_FSDA_TOO_MANY_DELAY_CHAIN_SETTINGS_SECURED(
                oterm->get_string_hpath(), count, region_by_id(region_id).get_name()));
    }
}

// The regions.

void FITCC_FSDA_UTILITY_IMPL::check_region_overlaps()
{
    // The walk calls back for each forbidden pair it finds, and the lambda turns that pair into an
    // error.
    fitcc_walk_forbidden_overlaps(
        *m_region_manager, &is_secured_or_interface, [this](const TSU_REGION& region, const TSU_REGION& other) {
            add_error_message(
                EFITCC_FITCC_FSDA_BAD_OVERLAP(region.get_name(), other.get_name(), k_overlap_setting_word));
            // Just the interfaces of a bad pair are marked invalid, after which
            // check_fence_violations and collect_interface_assignments pass them over. A secured
            // region in the pair stays in the later checks. As the ids form a set, an interface
            // with several bad overlaps is marked once.
            for (const TSU_REGION* side : {&region, &other})
                if (side->get_is_fsda_routing_interface())
                    m_invalid_region_ids.insert(side->get_id());
        });
}

// An interface may join two secured regions, or one secured region and unsecured logic. For each
// one that passes, the ids of its secured neighbours are stored for choose_routing_interfaces and
// for the report, both of which assert that the set has one or two members.
void FITCC_FSDA_UTILITY_IMPL::check_interface_abutment()
{
    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        if (!region->get_is_fsda_routing_interface())
            continue;
        int secured_count = 0;
        int unsecured_count = 0;
        std::set<int> secured_ids;
        for (const int neighbour_id : region->get_abutting_region_id_list()) {
            switch (kind_of(region_by_id(neighbour_id))) {
            // A neighbouring interface counts for neither side.
            case REGION_KIND::ROUTING_INTERFACE: break;
            case REGION_KIND::UNSECURED: ++unsecured_count; break;
            case REGION_KIND::SECURED:
                ++secured_count;
                secured_ids.insert(neighbour_id);
                break;
            }
        }
        // The pointer stays null when the neighbours are acceptable. One secured neighbour passes
        // with any number of unsecured ones; two pass only with no unsecured neighbour, since the
        // interface would otherwise have three sides to serve.
        MSG_PTR error;
        if (secured_count == 0)
            error = EFITCC_FITCC_FSDA_INTERFACE_NOT_ABUT_REGIONS(region->get_name());
        else if (secured_count > 2)
            error = EFITCC_FITCC_FSDA_INTERFACE_ABUTS_TOO_MANY_REGIONS(region->get_name());
        else if (secured_count == 2 && unsecured_count > 0)
            error = EFITCC_FITCC_FSDA_INTERFACE_ABUTS_TOO_MANY_REGIONS_WITH_UNSECURE(region->get_name());
        if (!error) {
            m_interface_abutting_regions[id] = std::move(secured_ids);
            continue;
        }
        add_error_message(std::move(error));
        // A refused interface gets no entry in m_interface_abutting_regions, so its id must be
        // marked here to keep signals from being matched against it.
        m_invalid_region_ids.insert(id);
    }
}

void FITCC_FSDA_UTILITY_IMPL::check_region_properties()
{
    TSU_CHIP* chip = TSU_CHIP::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(chip, "chip");
    const TSU_CHIP_MAP* chip_map = chip->get_chip_map();
    INTERNAL_ASSERT_TEXT(chip_map, "chip_map");
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(partitions, "partition_man");
    // Columns and rows count from zero: a chip 100 columns wide has 99 as its last column.
    const int last_column = chip_map->get_width() - 1;
    const int last_row = chip_map->get_height() - 1;

    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        if (id == TSU_ROOT_ID)
            continue;
        const bool is_secured = kind_of(*region) == REGION_KIND::SECURED;
        // Assumed true and cleared only in the last branch. A region that is both auto-sized and
        // floating gets the auto-size error alone.
        bool has_state_error = true;
        if (region->is_auto_size())
            add_error_message(EFITCC_FITCC_FSDA_AUTO_SIZE_REGION(region->get_name()));
        else if (region->is_floating())
            add_error_message(EFITCC_FITCC_FSDA_FLOATING_REGION(region->get_name()));
        else
            has_state_error = false;
        // Size and position state are demanded of unsecured regions too, but the minimum extent
        // and the member rules below concern secured regions.
        if (!is_secured)
            continue;

        // Without a fixed size and place the coordinates say nothing about edges, and for a shape
        // that is not a rectangle the two extents do not describe it.
        if (!has_state_error && region->is_rectangular()) {
            const int x = region->get_x(TSU_ORIGIN_ABSOLUTE);
            const int y = region->get_y(TSU_ORIGIN_ABSOLUTE);
            const int width = region->get_x_extent();
            const int height = region->get_y_extent();
            // With 99 as the last column, a region at x 95 with width 5 ends at 95 + 5 - 1 = 99
            // and so touches the edge.
            const bool at_column_edge = x == 0 || x + width - 1 == last_column;
            const bool at_row_edge = y == 0 || y + height - 1 == last_row;
            // At the column edge a width of 5 fails and a width of 1 passes. Away from both edges
            // a region of 8 by 7 fails on its height.
            const bool too_small =
                (at_column_edge && is_too_narrow_at_edge(width)) || (at_row_edge && is_too_narrow_at_edge(height)) ||
                (!at_column_edge && !at_row_edge && (width < k_min_secured_extent || height < k_min_secured_extent));
            if (too_small)
                add_error_message(EFITCC_FITCC_FSDA_REGION_TOO_SMALL(region->get_name()));
        }

        int partition_members = 0;
        bool has_bad_member = false;
        for (const auto& [name, member] : region->get_node_member_map()) {
            // The partition lookup comes first, so a name is tried as a pin only when no partition
            // has it. A partition that spans several hierarchies gets its error at once and still
            // counts as a member.
            if (const IDU_PARTITION* partition = partitions->get_partition_by_short_hpath(name)) {
                ++partition_members;
                if (partition->is_multi_hierarchy())
                    add_error_message(EFITCC_FITCC_FSDA_MULTI_HIERARCHY_PARTITION_NOT_ALLOWED(region->get_name(),
                                                                                              partition->get_name()));
            } else if (!is_pin_name(name)) {
                has_bad_member = true;
            }
        }
        // A bad member hides the error for too many partitions. Refusing two or more partitions
        // matters beyond this check, as create_region_summary_table asserts that it finds at most
        // one.
        if (has_bad_member)
            add_error_message(EFITCC_FITCC_FSDA_BAD_MEMEBERS(region->get_name()));
        else if (partition_members >= 2)
            add_error_message(EFITCC_FITCC_FSDA_TOO_MANY_MEMEBERS(region->get_name(), partition_members));
    }
}

// The netlist is walked at the first question and the names are kept, so later members cost one
// lookup each.
bool FITCC_FSDA_UTILITY_IMPL::is_pin_name(const std::string& name)
{
    if (!m_pin_names_loaded) {
        for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
            INTERNAL_ASSERT_TEXT(atom, "atom_node");
            // Input buffers, output buffers and pads all count as pins, each known by its full
            // hierarchical path.
            if (atom->is_io_ibuf() || atom->is_io_obuf() || atom->is_io_pad())
                m_pin_names.insert(atom->get_string_hpath());
        }
        m_pin_names_loaded = true;
    }
    return m_pin_names.contains(name);
}
