// What a rapid recompile kept of the previous fit's placement and routing.
#include "db/ztk/zic_report/ztk_zic_rpt_impl.h"

#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_rcf_util.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/ztl_md5.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

/// Without the debug switch, this many lines tell of connections that kept nothing.
constexpr int k_max_connection_debug_lines = 20;

/// Counts of each ordered pair of partitions, [source][destination].
using PAIR_MATRIX = std::vector<std::vector<int>>;

/// A connection that crosses a boundary comes from the partition of the port at which its net starts, whatever
/// partition its driver lies in. The input sits on the last port of the net's way, so the way is followed back.
int source_partition(const BPM_BOUNDARY_PORT_MANAGER* bp_manager, const CDB_ATOM_ITERM* input,
                     const CDB_ATOM_NODE* src_node)
{
    int port = bp_manager->get_iterm_boundary_port(input);
    if (port == BPM_OPEN)
        return bp_manager->get_node_partition(src_node);
    while (bp_manager->get_parent_boundary_port(port) != BPM_OPEN)
        port = bp_manager->get_parent_boundary_port(port);
    return bp_manager->get_boundary_port_partition(port);
}

/// The key under which a destination step names an input: the atom's name, the port's and the bit, joined by "_".
void make_destination_key(std::string_view node, std::string_view port, int index, std::string* key)
{
    key->assign(node).append("_").append(port).append("_").append(fmt::format_int(index).c_str());
}

/// The name of a net in routing constraints: that of its output, or else of its atom.
std::string signal_name(const CDB_ATOM_OTERM* output)
{
    std::string name = output->get_string_hpath();
    return name.empty() ? output->get_my_node()->get_string_hpath() : name;
}

/// The names under which destination steps give an atom: its own, and that of its preferred output. Each atom is made
/// known once, not once for each input that a net drives, since building a name walks the whole hierarchy.
class DESTINATION_NAMES {
public:
    struct NAMES {
        std::string atom;
        std::optional<std::string> preferred_output;
    };

    explicit DESTINATION_NAMES(const CDB_ATOM_NETLIST* netlist)
    {
        m_names.reserve(static_cast<std::size_t>(netlist->size()));
    }

    const NAMES& of(const CDB_ATOM_NODE* atom)
    {
        std::optional<NAMES>& names = m_names[atom->get_id()];
        if (!names) {
            const CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
            names = NAMES{atom->get_string_hpath(),
                          preferred ? std::optional(preferred->get_string_hpath()) : std::nullopt};
        }
        return *names;
    }

private:
    CDB_ATOM_MAP<std::optional<NAMES>> m_names; // by atom id
};

/// The inputs that the output drives, by every name under which a destination step may give them; the first input
/// entered under a name keeps it.
std::unordered_map<std::string, const CDB_ATOM_ITERM*> destinations_of(const CDB_ATOM_OTERM* output,
                                                                       DESTINATION_NAMES* names)
{
    std::unordered_map<std::string, const CDB_ATOM_ITERM*> destinations;
    destinations.reserve(2 * static_cast<std::size_t>(output->get_number_of_fanout()));
    std::string key;
    for (const CDB_ATOM_ITERM* fanout : output->fanouts()) {
        const CDB_ATOM_NODE* dest_node = fanout->get_my_node();
        INTERNAL_ASSERT(dest_node);
        const DESTINATION_NAMES::NAMES& dest_names = names->of(dest_node);
        const std::string port = rcf_port_name(fanout);
        make_destination_key(dest_names.atom, port, fanout->get_literal_index(), &key);
        destinations.try_emplace(key, fanout);
        if (dest_names.preferred_output) {
            make_destination_key(*dest_names.preferred_output, port, fanout->get_literal_index(), &key);
            destinations.try_emplace(key, fanout);
        }
    }
    return destinations;
}

/// The digest of a net's route as it stands after each of its steps, for the branches that take the route up there.
/// A digest is marked with the net that saved it, so that nothing is cleared between nets: clearing would make every
/// net pay for the room that the longest one needed.
class STEP_DIGESTS {
public:
    void start_net(std::size_t num_steps)
    {
        ++m_net;
        if (m_digests.size() < num_steps) {
            m_digests.resize(num_steps);
            m_saved_by.resize(num_steps, k_no_net);
        }
    }
    void save(int step, const ZTL_MD5& digest)
    {
        m_digests.at(static_cast<std::size_t>(step)) = digest;
        m_saved_by.at(static_cast<std::size_t>(step)) = m_net;
    }
    /// Null for a step of this net after which nothing was saved.
    const ZTL_MD5* find(int step) const
    {
        const auto position = static_cast<std::size_t>(step);
        return position < m_saved_by.size() && m_saved_by[position] == m_net ? &m_digests[position] : nullptr;
    }

private:
    static constexpr std::uint64_t k_no_net = 0;

    std::uint64_t m_net = k_no_net;
    std::vector<ZTL_MD5> m_digests;
    std::vector<std::uint64_t> m_saved_by; // the net whose digest each place holds
};

/// Tells why connections kept no routing: the first few always, and with the debug switch every connection that was
/// not constrained, and every constrained one that was not preserved.
class CONNECTION_DEBUG {
public:
    CONNECTION_DEBUG() : m_unlimited(cfg_is_on("rr_routing_preservation_debug")) {}

    void not_constrained(const CDB_ATOM_ITERM* input, const CDB_ATOM_NODE* source)
    {
        print("not constrained", input, source, m_unlimited);
        print("not preserved", input, source, false);
    }
    void not_preserved(const CDB_ATOM_ITERM* input, const CDB_ATOM_NODE* source)
    {
        print("not preserved", input, source, m_unlimited);
    }

private:
    void print(const char* what, const CDB_ATOM_ITERM* input, const CDB_ATOM_NODE* source, bool unlimited)
    {
        if (!unlimited && m_lines >= k_max_connection_debug_lines)
            return;
        ++m_lines;
        ztk_debug_print("RR_ROUTING_PRESERVATION: connection to %s (%s) from %s was %s\n",
                        input->get_my_node()->get_string_hpath().c_str(), rcf_port_name(input).c_str(),
                        source->get_string_hpath().c_str(), what);
    }

    bool m_unlimited;
    int m_lines = 0;
};

} // namespace

void ZTK_ZIC_RPT_IMPL::update_rapid_recompile_placement_preservation(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    if (m_previous_locations.empty() || !bp_manager)
        return;
    const CDB_ATOM_NETLIST* netlist = get_atom_netlist();
    const int num_partitions = bp_manager->get_num_partitions();
    const ZTK_RR_DEVICE_SCOPE device_scope(m_facade->get_part());
    const auto lab_of = [&device_scope](std::uint32_t location) {
        int x = 0, y = 0;
        device_scope.get_xy(location, &x, &y);
        return std::pair(x, y);
    };

    int all_atoms = 0, requested = 0, preserved = 0;
    std::size_t next_previous = 0;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        ++all_atoms;
        const int pid = ztk_zic_partition_of(bp_manager, atom, num_partitions);
        if (!bp_manager->get_partition(pid).is_reused)
            continue;
        ZTK_ZIC_RPT_PLACEMENT_DATUM* datum = m_placement_data ? &(*m_placement_data)[pid] : nullptr;
        if (datum)
            ++datum->total;
        const std::uint32_t* previous = find_previous_location(atom->get_instance_name_id(), next_previous);
        if (atom->get_location_index() == CDB_NO_LOCATION || !previous)
            continue;
        if (datum)
            ++datum->requested;
        ++requested;
        INTERNAL_ASSERT_TEXT(*previous != CDB_NO_LOCATION, "loc_iter->second != DEV_ILLEGAL_GLOBAL_ID");
        if (*previous != atom->get_location_index()) {
            const std::string path = atom->get_string_hpath();
            // Another place in the same LAB still counts as kept.
            if (lab_of(*previous) != lab_of(atom->get_location_index())) {
                ztk_debug_print("RR_PLACEMENT_PRESERVATION_SUMMARY: placement for node = %s  of type = %d was not "
                                "preserved\n",
                                path.c_str(), atom->get_atom_type());
                continue;
            }
            ztk_debug_print("RR_PLACEMENT_PRESERVATION_SUMMARY: sub location for node = %s  of type = %d was not "
                            "preserved. The LAB location is preserved\n",
                            path.c_str(), atom->get_atom_type());
        }
        ++preserved;
        if (datum)
            ++datum->preserved;
    }
    m_summary_data.placement_requested += requested;
    m_summary_data.placement_achieved += preserved;
    m_summary_data.placement_total += all_atoms;
}

void ZTK_ZIC_RPT_IMPL::update_rapid_recompile_routing_preservation(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "update_rapid_recompile_routing_preservation");
    if (!bp_manager)
        return;
    const std::string saved_location = gen_generate_pdb_filename(m_facade->get_output_base_name(), DBM_TYPE_MAP);
    if (!RCF_DB_MANAGER::exists_pdb(saved_location)) {
        ztk_debug_print("Bad: no RCF to use for RR RCF preservation metric!\n");
        return;
    }
    m_routing_data.clear();
    CDB_CHIP_DB_ENTRY* chip_entry = get_chip_entry();
    CDB_ATOM_NETLIST* netlist = get_atom_netlist();
    if (!chip_entry->netlist_is_good() || !chip_entry->get_re_netlist()->has_nodes() || rcf_drl_get_rcf_wrapper_ptr())
        return;
    const int num_partitions = bp_manager->get_num_partitions();
    INTERNAL_ASSERT(num_partitions > 0);
    PAIR_MATRIX connections(num_partitions, std::vector<int>(num_partitions));
    PAIR_MATRIX requested = connections;
    PAIR_MATRIX preserved = connections;

    // The routing of this fit as constraints, beside the constraints that it was given.
    const std::unique_ptr<RCF_INTERFACE_WRAPPER, void (*)(RCF_INTERFACE_WRAPPER*)> actual_rcf(
        rcf_drl_rcf_wrapper_factory(), rcf_drl_rcf_wrapper_delete);
    INTERNAL_ASSERT(actual_rcf);
    const bool actual_rcf_ok = actual_rcf->collect(netlist, RCF_COLLECT_ROUTING_AND_PLACEMENT);
    INTERNAL_ASSERT(actual_rcf_ok);
    DIGEST_MAP actual_digests, requested_digests;
    collect_route_digests(netlist, actual_rcf.get(), &actual_digests);
    const std::unique_ptr<RCF_INTERFACE_WRAPPER, void (*)(RCF_INTERFACE_WRAPPER*)> rcf(
        RCF_DB_MANAGER::load_pdb(saved_location), rcf_drl_rcf_wrapper_delete);
    INTERNAL_ASSERT(rcf);
    collect_route_digests(netlist, rcf.get(), &requested_digests);
    if (cfg_is_on("rr_routing_preservation_debug")) {
        rcf->write_text("rcf-input.rcf", false, nullptr, nullptr, false);
        actual_rcf->write_text("rcf-output.rcf", false, nullptr, nullptr, false);
    }

    m_routing_by_connection = true;
    m_summary_data.routing_achieved = m_summary_data.routing_requested = m_summary_data.routing_total = 0;
    const ZTK_RCF_UTIL rcf_util(netlist, rcf.get(), false);
    CONNECTION_DEBUG debug;
    for (const CDB_ATOM_NODE* node : netlist->nodes()) {
        const int dst_pid = bp_manager->get_node_partition(node);
        for (const CDB_ATOM_ITERM* input : node->iterms()) {
            const CDB_ATOM_OTERM* driver = input->get_source();
            if (!driver)
                continue;
            const CDB_ATOM_NODE* src_node = driver->get_my_node();
            INTERNAL_ASSERT(src_node);
            const int src_pid = source_partition(bp_manager, input, src_node);
            INTERNAL_ASSERT(src_pid != BPM_OPEN);
            INTERNAL_ASSERT(dst_pid != BPM_OPEN);
            ++connections[src_pid][dst_pid];
            ++m_summary_data.routing_total;
            if (!rcf_util.is_iterm_routing_constrained(input)) {
                debug.not_constrained(input, src_node);
                continue;
            }
            ++requested[src_pid][dst_pid];
            ++m_summary_data.routing_requested;
            const auto actual = actual_digests.find(input);
            const auto wanted = requested_digests.find(input);
            if (!m_routing_not_preserved && actual != actual_digests.end() && wanted != requested_digests.end() &&
                actual->second == wanted->second) {
                ++preserved[src_pid][dst_pid];
                ++m_summary_data.routing_achieved;
                continue;
            }
            debug.not_preserved(input, src_node);
        }
    }
    for (int s = 0; s < num_partitions; ++s) {
        for (int d = 0; d < num_partitions; ++d) {
            if (connections[s][d] > 0)
                m_routing_data.push_back({s, d, connections[s][d], requested[s][d], preserved[s][d]});
        }
    }
}

void ZTK_ZIC_RPT_IMPL::collect_route_digests(const CDB_ATOM_NETLIST* netlist, const RCF_INTERFACE_WRAPPER* rcf,
                                             DIGEST_MAP* db)
{
    INTERNAL_ASSERT(netlist);
    INTERNAL_ASSERT(rcf);
    INTERNAL_ASSERT(db);
    DESTINATION_NAMES names(netlist);
    STEP_DIGESTS step_hash;
    std::string key;
    for (const CDB_ATOM_NODE* node : netlist->nodes()) {
        for (const CDB_ATOM_OTERM* output : node->oterms()) {
            const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal = rcf->get_signal_constraint(signal_name(output));
            if (!signal)
                continue;
            step_hash.start_net(signal->steps().size());
            const auto destinations = destinations_of(output, &names);
            ZTL_MD5 path;
            for (int number = 0; number < static_cast<int>(signal->steps().size()); ++number) {
                const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& step = signal->steps()[number];
                if (step.is_destination() && !step.has_routing_choice()) {
                    // A destination of every input that no other destination names gives none by name; such inputs
                    // do not count as constrained either, so the route only ends here.
                    path = ZTL_MD5();
                } else if (step.is_destination()) {
                    const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* choice = step.get_first_choice();
                    INTERNAL_ASSERT(choice);
                    make_destination_key(choice->get_dest_instance_name(), choice->get_dest_port_name(),
                                         std::max(choice->get_dest_port_index(), 0), &key);
                    if (const auto found = destinations.find(key); found != destinations.end()) {
                        const CDB_ATOM_ITERM* iterm = found->second;
                        INTERNAL_ASSERT(iterm);
                        // Only equality is asked of digests, so their bytes serve as well as their digits.
                        db->try_emplace(iterm, path.digest());
                    }
                    path = ZTL_MD5();
                } else if (step.get_bool_data(RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::IS_BRANCH)) {
                    // A branch takes up the route where the step that it names left it. One that names no step (-1)
                    // starts again at the net's source, so its digest starts afresh.
                    const int source = step.get_int_data(RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::SOURCE_STEP_ID);
                    if (source < 0) {
                        path = ZTL_MD5();
                        continue;
                    }
                    const ZTL_MD5* saved = step_hash.find(source);
                    INTERNAL_ASSERT_TEXT(saved, "step_iter != step_hash.end()");
                    path = *saved;
                } else {
                    const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* choice = step.get_first_choice();
                    INTERNAL_ASSERT(choice);
                    path.update(rcf_resource_name(*choice, nullptr));
                    step_hash.save(number, path);
                }
            }
        }
    }
}
