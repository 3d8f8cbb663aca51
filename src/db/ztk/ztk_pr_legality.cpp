// The rules of a reconfigurable design, and the routing that its constraints reserve.
#include "db/ztk/ztk_msgs.h"
#include "db/ztk/ztk_pr_utility_impl.h"
#include "db/ztk/ztk_rcf_util.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_section.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

namespace {

/// The two modes in which a modal register may be reconfigured: a register of a LAB, and one that fits any place.
constexpr DEV_PHYS_IMPL_ENUM k_reconfigurable_register_modes[] = {DEV_PHYS_IMPL_LAB_FF, DEV_PHYS_IMPL_UNPACKED_FF};

constexpr const char* k_auto_pr_constraints_suffix = ".auto_pr_constraints";
constexpr const char* k_pr_constraints_dump = "pr_constraints.rcf";

bool is_core_block(const CDB_ATOM_NODE& atom)
{
    // These are the memory and multiplier blocks that a partition may hold besides logic cells and
    // registers.
    return atom.is_ram() || atom.is_lutram() || atom.is_mac_mult() || atom.is_mac_out() || atom.is_mac();
}

void post_without_report(MSG_PTR message)
{
    ztk_post_msg(std::move(message));
}

} // namespace

// Sorts the atom by kind: combinational cells pass at once, anything that is not a register has to
// be a core block, and registers go on to the mode test. A kind that none of the tests knows is
// refused.
bool ZTK_PR_UTILITY_IMPL::is_node_allowed_in_pr_partition(const CDB_ATOM_NODE* atom) const
{
    if (atom->is_lcell() || atom->is_lcell_comb() || atom->is_lcell_hsadder())
        return true;
    if (!atom->is_lcell_ff() && !atom->is_ff())
        return is_core_block(*atom);
    // Only a modal atom for which is_ff() holds has a mode to check. An lcell_ff that is not also
    // an ff passes here, as does a register without modes.
    if (!atom->is_ff() || !atom->is_modal())
        return true;
    return std::ranges::find(k_reconfigurable_register_modes, atom->get_mode()) !=
           std::end(k_reconfigurable_register_modes);
}

// True means legal, while each report function answers true when its rule is broken, hence the
// negation at the end. The "|=" always runs its right side; a chain of "||" would stop at the
// first broken rule.
bool ZTK_PR_UTILITY_IMPL::check_pr_legality(const CDB_ATOM_NETLIST* netlist) const
{
    INTERNAL_ASSERT_TEXT(netlist, "netlist");
    if (!m_bp_manager || !has_pr_or_cvp_partitions())
        return true;
    // Every rule runs, so that one compile shows the user every violation.
    bool is_broken = report_disallowed_nodes(*netlist);
    is_broken |= report_illegal_hierarchies();
    is_broken |= report_compiler_generated_partitions();
    is_broken |= report_missing_base_revision();
    is_broken |= report_bidir_ports();
    return !is_broken;
}

bool ZTK_PR_UTILITY_IMPL::report_disallowed_nodes(const CDB_ATOM_NETLIST& netlist) const
{
    MSG_PTR top;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        const int pid = m_bp_manager->get_node_partition(atom);
        if (!is_pr_or_cvp_partition(pid) || is_node_allowed_in_pr_partition(atom))
            continue;
        // The heading message is made at the first offender, so a netlist without one posts
        // nothing, and many offenders become sub-messages of a single error.
        if (!top)
            top = EZTK_PR_NODE_DISALLOWED_TOP();
        const std::string path = atom->get_string_hpath();
        top->add_msg(EZTK_PR_NODE_DISALLOWED(m_bp_manager->get_partition_name(pid), path));
        DEBUG_PRINTF("Error: node %d (%s) of type %d is not allowed in reconfigurable partitions!", atom->get_id(),
                     path.c_str(), static_cast<int>(atom->get_wysiwyg_type()));
    }
    if (!top)
        return false;
    post_without_report(std::move(top));
    return true;
}

// Two independent rules share the loop, and one partition can break both and get two messages. The
// parent rule applies to a child of any sort, a static one included, and is reported once for each
// child.
bool ZTK_PR_UTILITY_IMPL::report_illegal_hierarchies() const
{
    bool is_broken = false;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        const BPM_PARTITION& partition = m_bp_manager->get_partition(pid);
        // Only a PR parent counts: a PR partition may lie inside a CVP partition.
        if (partition.parent != BPM_OPEN && is_pr_partition(partition.parent)) {
            DEBUG_PRINTF("Error: PR partition %d has children!", partition.parent);
            post_without_report(
                EZTK_PR_CHILDREN_DISALLOWED(m_bp_manager->get_partition_name(partition.parent), partition.name));
            is_broken = true;
        }
        if (is_pr_or_cvp_partition(pid) && partition.root_name_ids.size() > 1) {
            post_without_report(EZTK_PR_MULTI_HIERARCHY_PARTITION_NOT_ALLOWED(partition.name));
            is_broken = true;
        }
    }
    return is_broken;
}

// Looks at every partition of the design, not just the reconfigurable ones. That is no burden on
// ordinary designs, because check_pr_legality() returns before this when there is no PR or CVP
// partition.
bool ZTK_PR_UTILITY_IMPL::report_compiler_generated_partitions() const
{
    if (cfg_is_on("pr_ignore_auto_partitions"))
        return false;
    bool is_broken = false;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        const BPM_PARTITION& partition = m_bp_manager->get_partition(pid);
        if (partition.kind == BPM_PARTITION_KIND_USER || partition.kind == BPM_PARTITION_KIND_HARD_BLOCK)
            continue;
        DEBUG_PRINTF("Error: PR partition %d of type %d is not supported!", pid, static_cast<int>(partition.kind));
        post_without_report(EZTK_PR_AUTO_PARTITION_DISALLOWED(partition.name));
        is_broken = true;
    }
    return is_broken;
}

// Only a persona revision has to name its base. The test is for the presence of the assignment;
// its value is not looked at here.
bool ZTK_PR_UTILITY_IMPL::report_missing_base_revision() const
{
    if (!is_persona_revision())
        return false;
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT_TEXT(cap_inst, "name_mgr");
    const HDB_SECTION* project_info = cap_inst->find_section(ACF_SECTION_PROJECT_INFO);
    INTERNAL_ASSERT_TEXT(project_info, "prj_info");
    if (project_info->find_assignment(ACF_BASE_REVISION))
        return false;
    DEBUG_PRINTF("Error: PR revision missing BASE_REVISION assignment");
    post_without_report(EZTK_PR_MISSING_BASE_REVISION_ASSIGNMENT());
    return true;
}

bool ZTK_PR_UTILITY_IMPL::report_bidir_ports() const
{
    if (cfg_is_on("pr_allow_bidir_ports"))
        return false;
    bool is_broken = false;
    for (int id = 0; id < m_bp_manager->get_num_boundary_ports(); ++id) {
        const BPM_PORT& port = m_bp_manager->get_port(id);
        if (port.type != BPM_BOUNDARY_PORT_TYPE_BIDIR)
            continue;
        // A bidirectional port without a partition is an internal error, not a user's mistake, and
        // it has to be caught before the partition id is used for the lookups below.
        INTERNAL_ASSERT_TEXT(port.partition != BPM_OPEN, "pid != BPM_OPEN");
        if (!is_pr_or_cvp_partition(port.partition))
            continue;
        const HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(port.name_id);
        INTERNAL_ASSERT_TEXT(name, "bp_iname");
        post_without_report(EZTK_PR_BIDIR_PORT_NOT_SUPPORTED(m_bp_manager->get_partition_name(port.partition),
                                                             name->get_short_hpath()));
        is_broken = true;
    }
    return is_broken;
}

bool ZTK_PR_UTILITY_IMPL::use_global_signal_routing_constraints() const
{
    // The switch is read once for the process, whichever instance asks.
    static const bool s_allowed = !cfg_is_on("fitter_disable_pr_global_signal_routing_constraints");
    return s_allowed && is_base_revision();
}

// The suffix is appended to the path as plain text, with no separator: "/w/db" gives
// "/w/db.auto_pr_constraints", a name beside the folder and not in it.
void ZTK_PR_UTILITY_IMPL::get_auto_pr_constraints_file_name(std::string* name) const
{
    *name = std::filesystem::absolute(gen_get_db_dir_full_name()).string() + k_auto_pr_constraints_suffix;
}

// Parses the constraints, reserves their routing, saves them to disk and makes them part of the
// active constraints, in that order. Empty text changes nothing: an earlier file and an earlier
// reservation both stay.
void ZTK_PR_UTILITY_IMPL::store_pr_routing_constraints(const std::string& text)
{
    if (text.empty())
        return;
    const bool debug = cfg_is_on("pr_rcf_debug");
    if (debug)
        DEBUG_PRINTF("ZTK_PR: store PR RCF: %s", text.c_str());
    std::string file_name;
    get_auto_pr_constraints_file_name(&file_name);
    // The old file goes before the new text is parsed, so text that fails the assertion below does
    // not leave the previous constraints on disk.
    RCF_DB_MANAGER::remove_pdb(file_name);

    RCF_INTERFACE_WRAPPER* active = rcf_drl_get_rcf_wrapper_ptr();
    RCF_INTERFACE_WRAPPER* pr_rcf = rcf_drl_rcf_wrapper_factory();
    INTERNAL_ASSERT_TEXT(pr_rcf, "pr_rcf");
    INTERNAL_ASSERT_TEXT(pr_rcf->read_text(text, "", false, false), "pr_parse_ok");

    // A second set of constraints replaces the routing that the first reserved.
    free_reserved_rr_nodes();
    // The utility owns the vector, so the reservation outlasts the wrapper that it was computed
    // from.
    m_reserved_rr_node_vec = std::make_unique<ZTK_RESERVED_RR_NODE_VEC>();
    ZTK_RCF_UTIL::reserve_rcf_steps(pr_rcf, m_reserved_rr_node_vec.get(), nullptr);
    if (debug)
        pr_rcf->write_text(k_pr_constraints_dump, false, nullptr, nullptr, false);
    // Saved before the merge, so the file holds the PR constraints alone and none that were active
    // already.
    RCF_DB_MANAGER::save_pdb(file_name, pr_rcf);

    if (active) {
        active->remove_all_destination_constraints();
        active->merge(pr_rcf, nullptr);
        // After the merge the new wrapper has served its purpose and is deleted. In the other
        // branch it becomes the active one itself and must stay alive.
        rcf_drl_rcf_wrapper_delete(pr_rcf);
    } else {
        DEBUG_PRINTF("Set active RCF: PR_RCF %x", 1);
        rcf_drl_set_rcf_wrapper_ptr(pr_rcf);
    }
}
