// The separation flow's checks of the signals that cross secured boundaries: the level that each carries, the routing
// interface of each crossing, and the delay chains of input buffers.
#include "db/ztk/ztk_fsda.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility_impl.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_hpath.h"

namespace {

// The delay chains whose settings the destinations of one input buffer in one region must share.
constexpr DB_DELAY_CHAIN_TYPE k_checked_delay_chain = DB_PAD_TO_CORE_DELAY;

// What the level error says of where the signal's level comes from.
constexpr const char* k_level_is_assigned = "is assigned";
// The wording used when the signal takes the level of its source region, with no assignment that
// counts.
constexpr const char* k_level_defaults = "defaults to";

// Both forms of signal_names go through this one accessor, so the names of outputs and of inputs
// come from the same utility.
ZTK_FSDA_UTILITY* toolkit_utility()
{
    return ZTK_FSDA_UTILITY::get_instance(ZTK_FSDA_STORAGE_HDB, false);
}

// The steps that classify_signals runs after the topology need a valid net with at least one
// recorded destination. classify_signals skips other outputs, so a failure here means that a step
// was called on its own.
void expect_classified(const FITCC_FSDA_OTERM_PROPERTIES& props)
{
    INTERNAL_ASSERT_TEXT(props.m_net_topology_is_valid, "props->m_net_topology_is_valid");
    INTERNAL_ASSERT_TEXT(!props.m_iterm_info_hash.empty(), "props->m_iterm_info_hash.size() != 0");
}

} // namespace

// Turns the assignments, which are kept by region, into lookups by signal name, and must run
// before classify_signals. Both maps are emptied first so that nothing remains from an earlier
// run.
void FITCC_FSDA_UTILITY_IMPL::index_signal_assignments()
{
    m_level_assignments.clear();
    m_routing_members.clear();
    for (const auto& [id, region] : m_region_manager->get_region_map()) {
        // Levels are taken from every region, not just secured ones; whether the region is the
        // right one for the signal is settled in resolve_signal_level_assignments.
        for (const auto& [name, level] : region->get_output_signal_fsda_levels())
            m_level_assignments.emplace(name, std::pair{id, level});
        if (region->get_is_fsda_routing_interface())
            for (const std::string& name : region->get_fsda_routing_members())
                m_routing_members[name].insert(id);
    }
}

// The list is never empty on return, which lets callers use its first entry without a test. That
// first entry is treated as the signal's primary name.
std::vector<std::string> FITCC_FSDA_UTILITY_IMPL::signal_names(const CDB_ATOM_OTERM* oterm) const
{
    std::vector<std::string> names;
    toolkit_utility()->get_signal_names(oterm, &names);
    INTERNAL_ASSERT_TEXT(!names.empty(), "names_vector.size() > 0");
    return names;
}

// Gives the names as seen at one destination input. The checks look up assignments by the first of
// these, so it must match a name of the driving output for an assignment to take effect.
std::vector<std::string> FITCC_FSDA_UTILITY_IMPL::signal_names(const CDB_ATOM_ITERM* iterm) const
{
    std::vector<std::string> names;
    toolkit_utility()->get_signal_names(iterm, &names);
    INTERNAL_ASSERT_TEXT(!names.empty(), "names_vector.size() > 0");
    return names;
}

// Runs the steps for every output in the netlist and keeps the result for the delay chain check
// and the report. Errors do not stop the walk, so one run reports the problems of all signals.
void FITCC_FSDA_UTILITY_IMPL::classify_signals(bool report_warnings)
{
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        INTERNAL_ASSERT_TEXT(atom, "src_node");
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            FITCC_FSDA_OTERM_PROPERTIES props;
            classify_oterm_net_topology(oterm, &props);
            // Outputs without a valid topology or without recorded destinations are not stored,
            // and check_delay_chain_settings later skips what it cannot find.
            if (!props.m_net_topology_is_valid || props.m_iterm_info_hash.empty())
                continue;
            // The order matters. Levels by name must exist before the level check reads them, and
            // interfaces by name must be collected before one is chosen for each input.
            resolve_signal_level_assignments(oterm, &props, report_warnings);
            check_signal_feeds_lower_level(&props);
            collect_interface_assignments(oterm, &props);
            choose_routing_interfaces(&props);
            // Stored even if a step reported an error, so an entry here does not prove that its
            // level or interface was settled.
            m_oterm_properties_hash.insert_or_assign(oterm, std::move(props));
        }
    }
}

// Works in one of two ways. With an assignment on the primary name, that level covers all names
// and any other assignment has to agree with it. Without one, each assigned name is taken alone.
// On a conflict or a wrong region the level is not stored, and the level check falls back to the
// source region's level.
void FITCC_FSDA_UTILITY_IMPL::resolve_signal_level_assignments(const CDB_ATOM_OTERM* oterm,
                                                               FITCC_FSDA_OTERM_PROPERTIES* props, bool report_warnings)
{
    expect_classified(*props);
    const std::vector<std::string> names = signal_names(oterm);
    struct ASSIGNMENT {
        int region_id = TSU_INVALID_ID;
        e_TSU_FSDA_LEVEL level = TSU_FSDA_UNSECURED;
    };
    // Runs parallel to the names, and an entry that keeps the invalid region id marks a name
    // without an assignment.
    std::vector<ASSIGNMENT> assignments(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The index is searched by canonical path, but the level is stored under the name as the
        // toolkit gave it, because the level check searches by such a name.
        const std::string canonical = hdb_canonicalize_hpath(names[i]);
        const auto found = m_level_assignments.find(canonical);
        if (found == m_level_assignments.end())
            continue;
        assignments[i] = {found->second.first, found->second.second};
        // Marked before the assignment is judged, so one that is then refused does not also draw a
        // warning that it is unused.
        m_used_level_assignment_names.insert(canonical);
    }
    const auto region_name = [this](int region_id) { return region_by_id(region_id).get_name(); };

    const ASSIGNMENT& primary = assignments.front();
    if (primary.region_id == TSU_INVALID_ID) {
        // Each name with an assignment stands for itself.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (assignments[i].region_id == TSU_INVALID_ID)
                continue;
            // A level may be assigned only in the region that drives the signal.
            if (assignments[i].region_id != props->m_classified_source_region_id)
                add_error_message(EFITCC_FITCC_FSDA_SIGNAL_LEVEL_ASSIGNMENT_TO_WRONG_REGION(
                    names[i], region_name(assignments[i].region_id)));
            else
                props->m_level_asgmt_by_name_hash[names[i]] = assignments[i].level;
        }
        return;
    }

    bool consistent = true;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (assignments[i].region_id == TSU_INVALID_ID)
            continue;
        // An equal level is merely redundant and worth a warning; a different one is an error even
        // when warnings are off.
        const bool conflicting = assignments[i].level != primary.level;
        if (!conflicting && !report_warnings)
            continue;
        MSG_PTR message = conflicting ? EFITCC_FITCC_FSDA_SIGNAL_LEVEL_ASSIGNMENT_MULTIPLE_TIMES_CONFLICTING(names[i])
                                      : WFITCC_FITCC_FSDA_SIGNAL_LEVEL_ASSIGNMENT_MULTIPLE_TIMES(names[i]);
        // Both assignments are attached, the other name first and the primary second, so the user
        // can see which two disagree.
        message->add_msg(
            IFITCC_FITCC_FSDA_SIGNAL_ASSIGNMENT(TSU_REGION::get_fsda_level_ui_str(assignments[i].level), names[i]));
        message->add_msg(
            IFITCC_FITCC_FSDA_SIGNAL_ASSIGNMENT(TSU_REGION::get_fsda_level_ui_str(primary.level), names[0]));
        if (conflicting) {
            consistent = false;
            add_error_message(std::move(message));
        } else {
            // A suppressed warning is a null twin, which posts nothing.
            message->post();
        }
    }
    // Tested only when the levels agree, so a signal already in conflict does not get a second
    // error about its region.
    if (consistent && primary.region_id != props->m_classified_source_region_id) {
        add_error_message(
            EFITCC_FITCC_FSDA_SIGNAL_LEVEL_ASSIGNMENT_TO_WRONG_REGION(names[0], region_name(primary.region_id)));
        consistent = false;
    }
    if (!consistent)
        return;
    // With the primary name assigned and a second name unassigned, both names end up with the
    // primary's level.
    for (const std::string& name : names)
        props->m_level_asgmt_by_name_hash[name] = primary.level;
}

// Judges each destination by itself, since one signal may feed regions of different levels. Levels
// compare as numbers: a signal at 2 may feed a region at 2 or 3 but not at 1, unless an assignment
// lowers the signal to 1.
void FITCC_FSDA_UTILITY_IMPL::check_signal_feeds_lower_level(FITCC_FSDA_OTERM_PROPERTIES* props)
{
    expect_classified(*props);
    for (auto& [iterm, info] : props->m_iterm_info_hash) {
        const std::vector<std::string> names = signal_names(iterm);
        // Unsecured logic and the root region both count as the unsecured level, without a lookup
        // of the region.
        const std::uint32_t dest_level = info.m_classified_dest_region_id == FITCC_FSDA_UNSECURED_REGION_ID ||
                                                 info.m_classified_dest_region_id == TSU_ROOT_ID
                                             ? TSU_FSDA_UNSECURED
                                             : region_by_id(info.m_classified_dest_region_id).get_fsda_level();
        // The source region's level holds unless an assignment replaces it.
        std::uint32_t signal_level = props->m_classified_source_level;
        const char* wording = k_level_defaults;
        const auto assigned = props->m_level_asgmt_by_name_hash.find(names.front());
        // A stored level of zero counts as no assignment, and the source's level and wording stay.
        if (assigned != props->m_level_asgmt_by_name_hash.end() && assigned->second != 0) {
            signal_level = assigned->second;
            wording = k_level_is_assigned;
        }
        if (dest_level >= signal_level) {
            // Recorded for the report. After an error the field keeps the value it had.
            info.m_classified_level = signal_level;
            continue;
        }
        add_error_message(EFITCC_FITCC_FSDA_SIGNAL_FEEDS_LOWER_SECURITY_LEVEL(
            names.front(), wording, TSU_REGION::get_fsda_level_ui_str(static_cast<e_TSU_FSDA_LEVEL>(signal_level)),
            iterm->get_my_node()->get_string_hpath(),
            TSU_REGION::get_fsda_level_ui_str(static_cast<e_TSU_FSDA_LEVEL>(dest_level))));
    }
}

// Prepares the candidates for choose_routing_interfaces, keyed by signal name. Whether an
// interface suits a given destination is not asked here.
void FITCC_FSDA_UTILITY_IMPL::collect_interface_assignments(const CDB_ATOM_OTERM* oterm,
                                                            FITCC_FSDA_OTERM_PROPERTIES* props)
{
    expect_classified(*props);
    const std::vector<std::string> names = signal_names(oterm);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string canonical = hdb_canonicalize_hpath(names[i]);
        const auto members = m_routing_members.find(canonical);
        if (members == m_routing_members.end())
            continue;
        for (const int interface_id : members->second) {
            // An interface refused by check_interface_abutment has no stored neighbours, and
            // offering it would fail the assertion in choose_routing_interfaces.
            if (m_invalid_region_ids.contains(interface_id))
                continue;
            m_used_interface_assignment_names.insert(canonical);
            // An assignment to the primary name holds under every name of the signal.
            if (i == 0 && names.size() >= 2)
                for (const std::string& name : names)
                    add_interface_assignment(name, interface_id, props);
            else
                add_interface_assignment(names[i], interface_id, props);
        }
    }
}

void FITCC_FSDA_UTILITY_IMPL::add_interface_assignment(const std::string& name, int interface_region_id,
                                                       FITCC_FSDA_OTERM_PROPERTIES* props)
{
    // A set absorbs repeats, as when a name receives an interface through the primary name and
    // through its own assignment as well.
    props->m_interface_asgmt_by_name_hash[name].insert(interface_region_id);
}

// Picks one interface for each destination input from those assigned to its name, so inputs of one
// signal may use different interfaces. An input for which none fits gets an error that names
// whichever ends are secured.
void FITCC_FSDA_UTILITY_IMPL::choose_routing_interfaces(FITCC_FSDA_OTERM_PROPERTIES* props)
{
    expect_classified(*props);
    const bool source_secured = props->m_classified_source_level != TSU_FSDA_UNSECURED;
    for (auto& [iterm, info] : props->m_iterm_info_hash) {
        const std::vector<std::string> names = signal_names(iterm);
        const bool dest_secured = info.m_classified_dest_region_id != FITCC_FSDA_UNSECURED_REGION_ID;
        // The neighbours must match the two ends exactly. From region 2 to region 5, an interface
        // with {2, 5} fits, but {2} and {2, 9} do not. From unsecured logic to region 5, {5} fits
        // and {2, 5} does not, as that interface joins two secured regions.
        const auto fits = [&](const std::set<int>& abuts) {
            if (source_secured && dest_secured)
                return abuts.size() == 2 && abuts.contains(props->m_classified_source_region_id) &&
                       abuts.contains(info.m_classified_dest_region_id);
            const int secured_side =
                source_secured ? props->m_classified_source_region_id : info.m_classified_dest_region_id;
            return abuts.size() == 1 && *abuts.begin() == secured_side;
        };
        const auto candidates = props->m_interface_asgmt_by_name_hash.find(names.front());
        if (candidates != props->m_interface_asgmt_by_name_hash.end()) {
            for (const int interface_id : candidates->second) {
                // Indexing with an unknown id would create an empty set, which the assertion below
                // then catches.
                const std::set<int>& abuts = m_interface_abutting_regions[interface_id];
                INTERNAL_ASSERT_TEXT(!abuts.empty() && abuts.size() <= 2,
                                     "abuts_set.size() > 0 && abuts_set.size() <= 2");
                if (fits(abuts)) {
                    info.m_classified_interface_region_id = interface_id;
                    // Candidates come in ascending order of id, so the lowest id wins when several
                    // fit.
                    break;
                }
            }
        }
        // Still -1 means that no candidate fitted or that the name had none.
        if (info.m_classified_interface_region_id != -1)
            continue;
        const std::string node_path = iterm->get_my_node()->get_string_hpath();
        if (source_secured && dest_secured)
            add_error_message(EFITCC_FITCC_FSDA_SIGNAL_MISSING_INTERFACE_ASSIGNMENTS_SECURE_TO_SECURE(
                names.front(), region_by_id(props->m_classified_source_region_id).get_name(), node_path,
                region_by_id(info.m_classified_dest_region_id).get_name()));
        else if (source_secured)
            add_error_message(EFITCC_FITCC_FSDA_SIGNAL_MISSING_INTERFACE_ASSIGNMENTS_SECURE_TO_UNSECURE(
                names.front(), region_by_id(props->m_classified_source_region_id).get_name(), node_path));
        else
            add_error_message(EFITCC_FITCC_FSDA_SIGNAL_MISSING_INTERFACE_ASSIGNMENTS_UNSECURE_TO_SECURE(
                names.front(), node_path, region_by_id(info.m_classified_dest_region_id).get_name()));
    }
}

// Needs the stored results of classify_signals. For each output of an input buffer, it compares
// the user's settings on the destinations within each region; different regions may use different
// settings.
void FITCC_FSDA_UTILITY_IMPL::check_delay_chain_settings()
{
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        INTERNAL_ASSERT_TEXT(atom, "atom_node");
        if (!atom->is_io_ibuf())
            continue;
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            // Starts empty for each output, so settings on separate outputs are not held against
            // each other.
            std::map<int, std::set<int>> conflicts;
            const auto found = m_oterm_properties_hash.find(oterm);
            if (found == m_oterm_properties_hash.end())
                continue;
            // Taken by reference because record_delay_chain_index writes the first index of each
            // region into it.
            FITCC_FSDA_OTERM_PROPERTIES& props = found->second;
            for (const CDB_ATOM_ITERM* iterm : oterm->fanouts()) {
                const auto info = props.m_iterm_info_hash.find(iterm);
                if (info == props.m_iterm_info_hash.end())
                    continue;
                // Recorded destinations are crossings, so the source and destination regions must
                // differ.
                INTERNAL_ASSERT_TEXT(props.m_classified_source_region_id != info->second.m_classified_dest_region_id,
                                     "props->m_classified_source_region_id != iterm_info.m_classified_dest_region_id");
                // A destination without a setting from the user takes no part and cannot cause a
                // conflict.
                if (iterm->has_user_delay_chain(k_checked_delay_chain))
                    record_delay_chain_index(&props, info->second.m_classified_dest_region_id,
                                             iterm->get_delay_chain_index(k_checked_delay_chain), &conflicts);
            }
            report_delay_chain_conflicts(oterm, conflicts);
        }
    }
}

// Remembers the first index met for a region and holds later ones against it. With 3, 3, 5 and 7
// in turn, the first 3 is stored, the second agrees, 5 makes the conflict set {3, 5} and 7 extends
// it to {3, 5, 7}.
void FITCC_FSDA_UTILITY_IMPL::record_delay_chain_index(FITCC_FSDA_OTERM_PROPERTIES* props, int region_id, int index,
                                                       std::map<int, std::set<int>>* conflicts)
{
    // emplace leaves an existing entry unchanged, so the stored value remains the first index and
    // not the latest.
    const auto [stored, is_first] = props->m_delay_chain_index_by_region_hash.emplace(region_id, index);
    if (is_first || stored->second == index)
        return;
    std::set<int>& indices = (*conflicts)[region_id];
    // The stored index goes in along with the new one, so that the reported count covers every
    // distinct setting.
    indices.insert(stored->second);
    indices.insert(index);
}
