/*
 * Moves or copies pin assignments from ports of partitions below the exported one to the ports
 * where the signal leaves them. It first gathers the lower partitions, then their live ports that
 * carry such assignments, then walks the netlist from each to find its partner ports, and last
 * rewrites the options. Each step reads what the one before stored in the shared members, so their
 * order is fixed. An option moves only when each end that must change has exactly one partner;
 * otherwise it stays where it is and the user gets a warning.
 */
#include "db/ztk/export/ztk_io_option_mover.h"

#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_msgs.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"
#include "platform/project/hdb_section.h"
#include "platform/project/idu_partition.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

/// The assignments of a pin's electrical settings and memory-interface groups, which belong where the signal leaves
/// the partitions below the exported one.
constexpr ACF_VARIABLE_TYPE_ENUM k_indirect_types[] = {
    ACF_PIN_DRIVE_STRENGTH,
    ACF_PIN_TERMINATION,
    ACF_IO_STANDARD,
    ACF_DQ_GROUP,
    ACF_DQS_COMPLEMENT_PAIR,
    ACF_MEMORY_INTERFACE_PIN_GROUP,
    ACF_MEMORY_INTERFACE_DELAY_CHAINS,
};

// The terminals that the walks follow.
constexpr DB_INPUT_PORT_TYPE k_ibuf_input = DB_BUFFER_IN;
constexpr DB_INPUT_PORT_TYPE k_port_input = DB_DATA_IN;
constexpr DB_INPUT_PORT_TYPE k_pad_input = DB_PAD_IN;
// Only the downstream walk uses these two outputs; for a port it asks get_single_oterm instead.
constexpr DB_OUTPUT_PORT_TYPE k_obuf_output = DB_BUFFER_OUT;
constexpr DB_OUTPUT_PORT_TYPE k_pad_output = DB_PAD_OUT;

bool is_indirect(const HDB_OPTION* option)
{
    return std::ranges::find(k_indirect_types, option->get_acf_type()) != std::end(k_indirect_types);
}

bool has_indirect(const std::vector<HDB_OPTION*>& options)
{
    return std::ranges::any_of(options, is_indirect);
}

// Returns null when the atom lacks the terminal or nothing drives it, which walk_upstream takes as
// the end of the path.
CDB_ATOM_NODE* driver_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port);
    const CDB_ATOM_OTERM* source = input ? input->get_source() : nullptr;
    return source ? source->get_my_node() : nullptr;
}

} // namespace

// Holds the working data of one mover behind ZTK_IO_OPTION_MOVER. The netlist and the mapper are
// borrowed and must outlive it.
class ZTK_IO_OPTION_MOVER_IMPL {
public:
    ZTK_IO_OPTION_MOVER_IMPL(CDB_ATOM_NETLIST* netlist, const ZTK_ATOM_TO_PID_MAPPER& mapper, int partition_id)
        : m_partition_id(partition_id), m_netlist(netlist), m_mapper(mapper)
    {}

    bool work(ZTK_IO_OPTION_MOVER::MODE mode)
    {
        m_mode = mode;
        collect_partitions();
        collect_internal_ports();
        find_partners();
        return transfer_options();
    }

private:
    using PARTNERS = std::vector<CDB_ATOM_BOUNDARY_PORT*>;

    /// The partitions below the mover's own, found through the children of each once.
    void collect_partitions()
    {
        const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
        INTERNAL_ASSERT_TEXT(manager, "mgr");
        // For the root, each other partition lies below, so the map is taken as it is and no
        // descent is needed.
        if (m_partition_id == IDU_ROOT_ID) {
            for (const auto& [pid, partition] : manager->get_partition_map()) {
                if (pid != IDU_ROOT_ID)
                    m_partitions.insert(pid);
            }
            return;
        }
        const IDU_PARTITION* own = manager->get_partition_by_id(m_partition_id);
        INTERNAL_ASSERT_TEXT(own, "p");
        std::vector<int> stack(own->get_child_id_set().begin(), own->get_child_id_set().end());
        while (!stack.empty()) {
            const int pid = stack.back();
            stack.pop_back();
            const IDU_PARTITION* partition = manager->get_partition_by_id(pid);
            INTERNAL_ASSERT_TEXT(partition, "p");
            // The children are pushed only when the id is new, so no partition is expanded twice.
            // If partition 3 has children 5 and 6, and 6 has child 9, the set becomes 5, 6 and 9;
            // 3 itself stays out, which lets its own ports end the walks.
            if (m_partitions.insert(pid).second)
                stack.insert(stack.end(), partition->get_child_id_set().begin(), partition->get_child_id_set().end());
        }
    }

    /// A port of a partition below the exported one, which the signal passes inside the exported netlist.
    bool is_accepted_port(const CDB_ATOM_NODE* node) const
    {
        INTERNAL_ASSERT_TEXT(node, "node");
        const CDB_ATOM_BOUNDARY_PORT* port = node->is_port() ? node->cast_to_boundary_port() : nullptr;
        // Decides both where a walk starts and where it stops: accepted ports are passed through,
        // and the first port that fails this test becomes the partner. Pass-through ports and
        // ports of the exported partition itself fail it.
        return port && !port->is_pass_through() && m_partitions.contains(m_mapper.get_partition_id(node));
    }

    // A port counts only if a real signal goes through it: its input has a driver other than
    // constant ground or supply, and its output feeds something. For other ports there is no
    // signal path to follow to a partner.
    static bool carries_signal(const CDB_ATOM_BOUNDARY_PORT* port)
    {
        const CDB_ATOM_ITERM* input = port->get_input_term_by_type(k_port_input);
        const CDB_ATOM_OTERM* source = input ? input->get_source() : nullptr;
        if (!source || CUT_LCELL_UTIL::oterm_is_comb_gnd(source) || CUT_LCELL_UTIL::oterm_is_comb_vcc(source))
            return false;
        const CDB_ATOM_OTERM* output = port->get_preferred_oterm();
        return output && output->has_fanout();
    }

    void collect_internal_ports()
    {
        for (CDB_ATOM_NODE* node : *m_netlist) {
            if (!is_accepted_port(node))
                continue;
            CDB_ATOM_BOUNDARY_PORT* port = node->cast_to_boundary_port();
            if (!carries_signal(port))
                continue;
            ztk_debug_print("Looking for options on internal port %s", port->get_string_hpath().c_str());
            const HDB_INSTANCE_NAME* name = port->get_instance_name();
            // Looks at both directions, because an assignment may have this name as its target or
            // as its source. Ports without a name are dropped here, so the later steps can use the
            // name unchecked.
            if (name && (has_indirect(name->get_options()) || has_indirect(name->get_source_options())))
                m_internal_ports.push_back(port);
        }
    }

    void find_partners()
    {
        for (CDB_ATOM_BOUNDARY_PORT* port : m_internal_ports) {
            INTERNAL_ASSERT_TEXT(port, "bp");
            // Keyed by name rather than by port, since an option knows its two ends only as
            // instance names.
            PARTNERS& partners = m_partners[port->get_instance_name()];
            partners.clear();
            // A bidirectional port may meet the outer port on either side, so the loads are
            // searched only when the driver side gave nothing. An input port looks only towards
            // its driver, and any other port only towards its loads.
            if (port->is_bidir()) {
                walk_upstream(port, &partners);
                if (partners.empty())
                    walk_downstream(port, &partners);
            } else if (port->is_input()) {
                walk_upstream(port, &partners);
            } else {
                walk_downstream(port, &partners);
            }
        }
    }

    /// Towards the driver, through the ports, buffers and pads of the partitions below, to the port beyond them.
    void walk_upstream(CDB_ATOM_NODE* start, PARTNERS* partners) const
    {
        std::unordered_set<const CDB_ATOM_NODE*> visited;
        CDB_ATOM_NODE* node = start;
        // Stops at the first partner, so an upstream walk yields one at most. The visited set also
        // ends the walk if the drivers form a loop.
        while (node && partners->empty() && visited.insert(node).second) {
            CDB_ATOM_NODE* next = nullptr;
            if (node->is_port()) {
                // The start port was accepted when it was collected, so it can't become its own
                // partner.
                if (!is_accepted_port(node)) {
                    if (CDB_ATOM_BOUNDARY_PORT* partner = node->cast_to_boundary_port())
                        partners->push_back(partner);
                    break;
                }
                next = driver_of(node, k_port_input);
            } else if (node->is_io_ibuf()) {
                next = driver_of(node, k_ibuf_input);
            } else if (node->is_io_pad()) {
                next = driver_of(node, k_pad_input);
            } else {
                // Any other atom, such as logic, means that the signal is no longer the pin's own,
                // so the walk ends without a partner.
                break;
            }
            // Without a driver the walk stays on the atom, which ends it as one already visited.
            node = next ? next : node;
        }
    }

    /// Towards the loads: every port beyond the partitions below is a partner.
    void walk_downstream(CDB_ATOM_NODE* start, PARTNERS* partners) const
    {
        // Besides ending loops, this keeps a port that is reached along two branches from being
        // listed twice, which would make a single partner look like two.
        std::unordered_set<const CDB_ATOM_NODE*> visited;
        std::vector<CDB_ATOM_NODE*> stack{start};
        while (!stack.empty()) {
            CDB_ATOM_NODE* node = stack.back();
            stack.pop_back();
            if (!node || !visited.insert(node).second)
                continue;
            const CDB_ATOM_OTERM* output = nullptr;
            if (node->is_port()) {
                if (!is_accepted_port(node)) {
                    if (CDB_ATOM_BOUNDARY_PORT* partner = node->cast_to_boundary_port())
                        partners->push_back(partner);
                    continue;
                }
                output = node->cast_to_boundary_port()->get_single_oterm();
            } else if (node->is_io_pad()) {
                output = node->get_output_term_by_type(k_pad_output);
            } else if (node->is_io_obuf()) {
                output = node->get_output_term_by_type(k_obuf_output);
            }
            // Atoms that are not ports, pads or output buffers leave this null, so the branch ends
            // there while the others on the stack go on.
            if (!output)
                continue;
            // Each load is followed, so a signal that fans out to two outer ports gives two
            // partners and its options can't be moved.
            for (const CDB_ATOM_ITERM* fanout : output->fanouts())
                stack.push_back(fanout->get_my_node());
        }
    }

    /// The name of the single partner of the name, or null when it has none or several.
    HDB_INSTANCE_NAME* single_partner(const PARTNERS& partners) const
    {
        // With several partners nothing tells which one should carry the option, so the caller
        // treats that like having none.
        return partners.size() == 1 && partners.front() ? partners.front()->get_instance_name() : nullptr;
    }

    // Null means that the name is not a collected inner port, so that end of the option stays. An
    // empty list means that it is one but no partner was found, and then the transfer fails.
    const PARTNERS* partners_of(const HDB_INSTANCE_NAME* name) const
    {
        const auto found = m_partners.find(name);
        return found == m_partners.end() ? nullptr : &found->second;
    }

    // Sorts the option by which of its ends are inner ports: target only, both, or source only.
    // Those ends are replaced by their partners, and an outer end is kept. DUPLICATE leaves the
    // original in place and adds a copy at the partner, while ADOPT hands over the option itself.
    // Returns false without changing anything when a needed partner is missing or not unique.
    bool transfer(HDB_OPTION* option, const HDB_INSTANCE_NAME* met_at)
    {
        HDB_INSTANCE_NAME* source = option->cast_source_to_iname();
        HDB_INSTANCE_NAME* target = option->cast_target_to_iname();
        const PARTNERS* source_partners = source ? partners_of(source) : nullptr;
        const PARTNERS* target_partners = target ? partners_of(target) : nullptr;
        HDB_ASSIGNMENT* assignment = option->get_assignment();
        // Only the target is an inner port, so the option goes to the target's partner and its
        // source, if it has one, remains.
        if (!source_partners && target_partners) {
            HDB_INSTANCE_NAME* new_target = single_partner(*target_partners);
            if (!new_target)
                return false;
            if (m_mode == ZTK_IO_OPTION_MOVER::DUPLICATE)
                new_target->duplicate_option(option);
            else if (m_mode == ZTK_IO_OPTION_MOVER::ADOPT)
                new_target->adopt_option(option);
            else
                INTERNAL_ERROR("Unsupported mode");
        } else if (source_partners && target_partners) {
            // An option between two inner ports moves once, when its target's port is handled.
            if (met_at != target)
                return false;
            // Both partners are looked up before anything changes, so an option can't end up with
            // only one end moved.
            HDB_INSTANCE_NAME* new_target = single_partner(*target_partners);
            HDB_INSTANCE_NAME* new_source = single_partner(*source_partners);
            if (!new_target || !new_source)
                return false;
            if (m_mode == ZTK_IO_OPTION_MOVER::DUPLICATE) {
                assignment->create_option(new_target, new_source);
            } else if (m_mode == ZTK_IO_OPTION_MOVER::ADOPT) {
                // The option is listed at its target and at its source, so both new names have to
                // adopt it.
                new_target->adopt_option(option);
                new_source->adopt_source_option(option);
            } else {
                INTERNAL_ERROR("Unsupported mode");
            }
        } else if (source_partners) {
            // Here the target lies outside the inner ports and is kept; an option whose target is
            // not an instance name is refused.
            HDB_INSTANCE_NAME* new_source = single_partner(*source_partners);
            if (!new_source || !target)
                return false;
            // A copy from the new source to the same target is the option duplicated at its source end.
            if (m_mode == ZTK_IO_OPTION_MOVER::DUPLICATE)
                assignment->create_option(target, new_source);
            else if (m_mode == ZTK_IO_OPTION_MOVER::ADOPT)
                new_source->adopt_source_option(option);
            else
                INTERNAL_ERROR("Unsupported mode");
        } else {
            return false;
        }
        // Reached only after a successful transfer, so assignments whose options stayed behind are
        // not marked by this call. With DUPLICATE the mark goes on the assignment of the original
        // option.
        assignment->set_flag(HDB_ASSIGNMENT::MOVED_TO_PORT);
        return true;
    }

    void transfer_all(const std::vector<HDB_OPTION*>& options, const HDB_INSTANCE_NAME* name)
    {
        for (HDB_OPTION* option : options) {
            // A name can carry assignments of other types as well; they stay on the inner port and
            // count neither as moved nor as failed.
            if (!is_indirect(option))
                continue;
            if (transfer(option, name)) {
                ++m_transferred;
                continue;
            }
            // A failure is not fatal: it is counted, the user is warned with the option and the
            // port, and the next option is tried.
            ++m_failed;
            MSG_PTR warning = WZTK_ZIC_IO_MOVER_FAILED(option->get_name(), name->get_short_hpath());
            if (warning)
                warning->set_report(nullptr);
            ztk_post_msg(std::move(warning));
        }
    }

    bool transfer_options()
    {
        m_transferred = 0;
        m_failed = 0;
        for (const CDB_ATOM_BOUNDARY_PORT* port : m_internal_ports) {
            const HDB_INSTANCE_NAME* name = port->get_instance_name();
            // Copies: moving an option changes the name's own lists.
            transfer_all(std::vector<HDB_OPTION*>(name->get_options()), name);
            transfer_all(name->get_source_options(), name);
        }
        if (m_transferred + m_failed > 0) {
            ztk_debug_print("Transfered %d indirect port assignments", m_transferred);
            ztk_debug_print("Failed to transfer %d indirect port asssignments", m_failed);
        }
        // True even when some options could not be moved; those show only in the warnings and the
        // debug count.
        return true;
    }

    // Ports with a name, a live signal and at least one assignment of the listed types; the
    // partner search and the transfer both run over this list.
    std::vector<CDB_ATOM_BOUNDARY_PORT*> m_internal_ports;
    // Has an entry for each collected port's name, even when the walk found no partner.
    std::unordered_map<const HDB_INSTANCE_NAME*, PARTNERS> m_partners;
    std::unordered_set<int> m_partitions;
    int m_partition_id;
    CDB_ATOM_NETLIST* m_netlist;
    const ZTK_ATOM_TO_PID_MAPPER& m_mapper;
    // Set by work before the other steps run; transfer reads it to choose between copying and
    // moving.
    ZTK_IO_OPTION_MOVER::MODE m_mode = ZTK_IO_OPTION_MOVER::DUPLICATE;
    int m_transferred = 0;
    int m_failed = 0;
};

// Only stores its arguments; the netlist is not walked until work is called.
ZTK_IO_OPTION_MOVER::ZTK_IO_OPTION_MOVER(CDB_ATOM_NETLIST* netlist, const ZTK_ATOM_TO_PID_MAPPER& mapper,
                                         int partition_id)
    : m_impl(std::make_unique<ZTK_IO_OPTION_MOVER_IMPL>(netlist, mapper, partition_id))
{}

// Defined here, where the implementation class is complete, because the unique_ptr member needs
// the full type to delete it.
ZTK_IO_OPTION_MOVER::~ZTK_IO_OPTION_MOVER() = default;

// The first argument has no effect: warnings and debug output are produced whatever its value.
bool ZTK_IO_OPTION_MOVER::work(bool /*silent*/, MODE mode)
{
    return m_impl->work(mode);
}
