// The "Security Report" folder: the secured regions with their signal counts, the routing interfaces, and every signal
// that enters or leaves each secured region.
#include "db/ztk/ztk_fsda.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility_impl.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/project/idu_partition.h"
#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"

#include <fmt/format.h>

namespace {

// Both the title of the folder and the key by which an earlier report is found and removed.
constexpr const char* k_report_folder = "Security Report";
constexpr const char* k_region_folder = "Secured Tessel Region Inputs and Outputs";
// Fills the "Abutting Region B" cell of an interface that has a single secured neighbour.
constexpr const char* k_unsecured_logic = "Unsecured Logic";

constexpr const char* k_summary_footer =
    "This panel displays the secured regions, their contents, and counts of their inputs and outputs.  The input and "
    "output counts are divided into signals and fanout.  An input or output signal of a region is a single wire that "
    "crosses the boundary of the region to enter or exit it.  A fanout of a region input or output is an input of a "
    "single destination node that is attached downstream of the wire that crosses the boundary of the region.";
constexpr const char* k_interface_footer =
    "This panel displays the security routing interfaces, which regions they interface with, and the count of the "
    "signals that cross each interface in each direction.  The counts of signals are divided into signals and fanout. "
    " A signal from A to B, for example, is routed by at most one wire that enters the interface at region A and one "
    "wire that exits the interface at region B; a fanout of this signal denotes a single input of a destination node "
    "in region B that is attached downstream of the wire that enters region B.";

// Some callers ignore the result and call this just for its assertions that the environment and
// the compiled partitions exist.
const IDU_PARTITION_MANAGER& compiled_partitions()
{
    INTERNAL_ASSERT_TEXT(FITCC_ENV::get_env(), "env");
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(partitions, "partition_man");
    return *partitions;
}

// Three signals that reach ten destination inputs read as "3 (10)", which is the form that the
// column headings announce.
std::string signals_and_fanout(std::uint32_t signals, std::uint32_t fanout)
{
    return fmt::format("{} ({})", signals, fanout);
}

// The counters of a region or interface; an id beyond the region count is a fault, which the report would otherwise
// write past its counters.
FITCC_FSDA_REGION_COUNTS& counts_of(std::vector<FITCC_FSDA_REGION_COUNTS>& counts, int region_id)
{
    INTERNAL_ASSERT_TEXT(region_id >= 0 && region_id < static_cast<int>(counts.size()),
                         "region_id >= 0 && region_id < (int)counts.size()");
    return counts[region_id];
}

// An interface without an entry is treated as having an empty set, so it fails the same assertion
// as a stored empty one. The static set gives the returned reference something lasting to refer to
// in that case.
const std::set<int>& checked_abutting_set(const std::map<int, std::set<int>>& abutting, int interface_id)
{
    static const std::set<int> none;
    const auto found = abutting.find(interface_id);
    const std::set<int>& set = found == abutting.end() ? none : found->second;
    INTERNAL_ASSERT_TEXT(set.size() <= 2 && set.size() >= 1, "set.size() <= 2 && set.size() >= 1");
    return set;
}

} // namespace

// Reads the results that the checks left behind, so it needs every stored signal to have its
// routing interface: an id still at -1 would fail the range assertion in counts_of.
void FITCC_FSDA_UTILITY_IMPL::create_security_report()
{
    // Outside a separation compile nothing is touched, not even a report folder that is already
    // there.
    if (!m_is_fsda_compile)
        return;
    const FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT_TEXT(env, "env");
    const CMP_FACADE* facade = env->get_cmp();
    INTERNAL_ASSERT_TEXT(facade, "facade");
    RDB_REPORT* current_rpt = facade->get_report();
    INTERNAL_ASSERT_TEXT(current_rpt != nullptr, "current_rpt != NULL");
    RDB_FOLDER_OBJECT* current_folder = current_rpt->get_current_folder();

    // Region ids index this vector directly, so the ids must run below the number of regions.
    // Interfaces are regions as well and share the same vector.
    std::vector<FITCC_FSDA_REGION_COUNTS> counts(m_region_manager->get_number_of_regions());
    // Removing the old folder first makes a second run replace the report instead of adding
    // another under the same name.
    if (current_folder->find_object(k_report_folder))
        current_folder->remove_object_from_list(k_report_folder);
    auto report_folder = std::make_unique<RDB_FOLDER_OBJECT>(k_report_folder);
    auto region_folder = std::make_unique<RDB_FOLDER_OBJECT>(k_region_folder);
    // Grouped once for all regions, so that building each table does not need its own walk over
    // all signals.
    const std::map<int, std::vector<CONNECTION>> connections = get_connections_by_region();
    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        if (kind_of(*region) != REGION_KIND::SECURED)
            continue;
        const auto found = connections.find(id);
        // A secured region that no signal crosses still gets its table, with the heading row
        // alone.
        region_folder->add_object_to_list(create_region_signal_table(
            region.get(), found == connections.end() ? std::vector<CONNECTION>{} : found->second));
    }

    // The counters must be filled before either table is built, since both just format them.
    count_region_signals(&counts);
    std::unique_ptr<RDB_TABLE_OBJECT> interface_table = create_interface_table(counts);
    std::unique_ptr<RDB_TABLE_OBJECT> summary_table = create_region_summary_table(counts);
    // The order of these calls sets the order in the folder: the region summary, then the
    // interfaces, then the folder of signal tables.
    report_folder->add_object_to_list(std::move(summary_table));
    report_folder->add_object_to_list(std::move(interface_table));
    report_folder->add_object_to_list(std::move(region_folder));
    current_folder->add_object_to_list(std::move(report_folder));

    write_ksv_template();
}

// Adds to three sets of counters for each connection: the source region, the interface and the
// destination region, leaving out an unsecured end. Take a signal from region 2 that reaches three
// inputs in region 5 through interface 7: region 2 gets one output signal with fanout 3, region 5
// one input signal with fanout 3, and interface 7 one signal with fanout 3 from A to B.
void FITCC_FSDA_UTILITY_IMPL::count_region_signals(std::vector<FITCC_FSDA_REGION_COUNTS>* counts) const
{
    compiled_partitions();
    for (const auto& [oterm, props] : m_oterm_properties_hash) {
        // A signal counts once for each interface that it uses.
        std::set<int> interfaces_seen;
        // The source belongs to the signal as a whole, while the interface and the destination
        // region may differ from input to input.
        const int source = props.m_classified_source_region_id;
        for (const auto& [iterm, info] : props.m_iterm_info_hash) {
            const int interface_id = info.m_classified_interface_region_id;
            // The vector is not resized during the count, so this reference stays valid while the
            // counters of the two end regions are fetched.
            FITCC_FSDA_REGION_COUNTS& through = counts_of(*counts, interface_id);
            // Side A of an interface is the secured neighbour with the lowest id, because a
            // std::set iterates in ascending order. create_interface_table names its columns from
            // the same order, and the two must stay in step or the directions would be swapped.
            const int first_secure_abut_for_interface =
                *checked_abutting_set(m_interface_abutting_regions, interface_id).begin();
            // True for the first input reached through this interface and false for the rest.
            // Added to a signal counter it gives 1 or 0, while the fanout counters rise each time.
            // A signal that leaves a region through two interfaces therefore counts as two output
            // signals.
            const bool first = interfaces_seen.insert(interface_id).second;
            const int possibly_invalid_dest_region_id = info.m_classified_dest_region_id;

            // A secured source is either side A or side B of the interface. An unsecured source is
            // always on side B, as the single secured neighbour takes side A.
            if (source != FITCC_FSDA_UNSECURED_REGION_ID) {
                FITCC_FSDA_REGION_COUNTS& from = counts_of(*counts, source);
                ++from.output_fanout;
                from.output_signals += first;
                if (source == first_secure_abut_for_interface) {
                    ++through.a_to_b_fanout;
                    through.a_to_b_signals += first;
                } else {
                    // The source is side B here, so the signal can only be heading for side A.
                    INTERNAL_ASSERT_TEXT(possibly_invalid_dest_region_id == first_secure_abut_for_interface,
                                         "possibly_invalid_dest_region_id == first_secure_abut_for_interface");
                    ++through.b_to_a_fanout;
                    through.b_to_a_signals += first;
                }
            } else {
                ++through.b_to_a_fanout;
                through.b_to_a_signals += first;
            }
            // Using the same flag for the destination works because an interface has at most two
            // sides: for one source, all inputs behind one interface lie in the same region.
            if (possibly_invalid_dest_region_id != FITCC_FSDA_UNSECURED_REGION_ID) {
                FITCC_FSDA_REGION_COUNTS& to = counts_of(*counts, possibly_invalid_dest_region_id);
                ++to.input_fanout;
                to.input_signals += first;
            }
        }
    }
}

std::unique_ptr<RDB_TABLE_OBJECT>
FITCC_FSDA_UTILITY_IMPL::create_region_summary_table(const std::vector<FITCC_FSDA_REGION_COUNTS>& counts) const
{
    const IDU_PARTITION_MANAGER& partitions = compiled_partitions();
    std::unique_ptr<RDB_TABLE_OBJECT> table = rdb_create_table("Secured Tessel Region Summary");
    table->add_row(
        rdb_create_row({"Secured Tessel Region", "Security Attribute", "Partition Assigned",
                        "Number of Input Signals (Total Fanout)", "Number of Output Signals (Total Fanout)"}));
    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        if (kind_of(*region) != REGION_KIND::SECURED)
            continue;
        // Checked access: an id outside the counters throws instead of reading past them.
        const FITCC_FSDA_REGION_COUNTS& c = counts.at(region->get_id());
        // Stays empty when no member is a partition, which leaves the cell blank.
        std::string partition_name;
        bool found_partition = false;
        for (const auto& [name, member] : region->get_node_member_map()) {
            // Members that are not partitions, such as pins, are left out of the table.
            if (!partitions.get_partition_by_short_hpath(name))
                continue;
            // check_region_properties reports an error for a secured region with two or more
            // partitions, so a second one here means that the report was reached in spite of it.
            INTERNAL_ASSERT_TEXT(!found_partition, "!found_partition");
            found_partition = true;
            partition_name = name;
        }
        table->add_row(rdb_create_row({region->get_name(), TSU_REGION::get_fsda_level_ui_str(region->get_fsda_level()),
                                       partition_name, signals_and_fanout(c.input_signals, c.input_fanout),
                                       signals_and_fanout(c.output_signals, c.output_fanout)}));
    }
    // Orders the rows by region name instead of by the order of the region map.
    table->sort_rows(0);
    table->set_footer(k_summary_footer);
    return table;
}

std::unique_ptr<RDB_TABLE_OBJECT>
FITCC_FSDA_UTILITY_IMPL::create_interface_table(const std::vector<FITCC_FSDA_REGION_COUNTS>& counts) const
{
    std::unique_ptr<RDB_TABLE_OBJECT> table = rdb_create_table("Security Routing Interfaces");
    table->add_row(rdb_create_row({"Interface Name", "Abutting Region A", "Abutting Region B",
                                   "Number of Signals A to B (Total Fanout in B)",
                                   "Number of Signals B to A (Total Fanout in A)"}));
    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        if (kind_of(*region) != REGION_KIND::ROUTING_INTERFACE)
            continue;
        const FITCC_FSDA_REGION_COUNTS& c = counts.at(id);
        std::vector<std::string> row = {region->get_name()};
        // Every interface must have its one or two secured neighbours on record, even if no signal
        // uses it; check_interface_abutment stores them.
        const std::set<int>& abuts = checked_abutting_set(m_interface_abutting_regions, id);
        // Ascending ids put the lowest in column A, as count_region_signals assumes.
        for (const int abutting_id : abuts)
            row.push_back(region_by_id(abutting_id).get_name());
        // Keeps the row at five cells. Without it the counts would move one column to the left.
        if (abuts.size() == 1)
            row.push_back(k_unsecured_logic);
        row.push_back(signals_and_fanout(c.a_to_b_signals, c.a_to_b_fanout));
        row.push_back(signals_and_fanout(c.b_to_a_signals, c.b_to_a_fanout));
        table->add_row(rdb_create_row(row));
    }
    table->sort_rows(0);
    table->set_footer(k_interface_footer);
    return table;
}

// Each connection is filed under its secured ends: from region 2 to region 5 it appears under both
// ids, and from unsecured logic to region 5 under 5 alone. Building a set from the two ids also
// keeps a connection from being filed twice under one id.
std::map<int, std::vector<FITCC_FSDA_UTILITY_IMPL::CONNECTION>>
FITCC_FSDA_UTILITY_IMPL::get_connections_by_region() const
{
    std::map<int, std::vector<CONNECTION>> connections;
    for (const auto& [oterm, props] : m_oterm_properties_hash) {
        for (const auto& [iterm, info] : props.m_iterm_info_hash) {
            // A connection between two secured regions is listed in both.
            for (const int region_id : std::set{props.m_classified_source_region_id, info.m_classified_dest_region_id})
                if (region_id != FITCC_FSDA_UNSECURED_REGION_ID)
                    connections[region_id].emplace_back(oterm, iterm);
        }
    }
    return connections;
}

std::unique_ptr<RDB_TABLE_OBJECT>
FITCC_FSDA_UTILITY_IMPL::create_region_signal_table(const TSU_REGION* region,
                                                    const std::vector<CONNECTION>& connections) const
{
    compiled_partitions();
    std::unique_ptr<RDB_TABLE_OBJECT> table = rdb_create_table("Secured Tessel Region " + region->get_name());
    table->add_row(rdb_create_row({"Signal Name", "From Region", "To Region", "From Node", "To Node",
                                   "Security Routing Interface", "Security Level"}));
    for (const auto& [oterm, iterm] : connections) {
        // The connections were taken from this same hash, so both lookups find their entry as long
        // as the hash has not changed in between.
        const FITCC_FSDA_OTERM_PROPERTIES& props = m_oterm_properties_hash.at(oterm);
        const FITCC_FSDA_ITERM_INFO& info = props.m_iterm_info_hash.at(iterm);
        // The names are asked for at the destination input, as in the signal checks, so the row
        // shows the name under which the assignments were matched.
        const std::vector<std::string> names = signal_names(iterm);
        std::string from_region, to_region, interface_name;
        get_region_display_name(props.m_classified_source_region_id, &from_region);
        get_region_display_name(info.m_classified_dest_region_id, &to_region);
        get_region_display_name(info.m_classified_interface_region_id, &interface_name);
        // The level shown is the one that check_signal_feeds_lower_level stored for this input,
        // which may come from an assignment and differ from the source region's level.
        table->add_row(rdb_create_row(
            {names.front(), from_region, to_region, oterm->get_my_node()->get_string_hpath(),
             iterm->get_my_node()->get_string_hpath(), interface_name,
             TSU_REGION::get_fsda_level_ui_str(static_cast<e_TSU_FSDA_LEVEL>(info.m_classified_level))}));
    }
    table->sort_rows(0);
    return table;
}
