// What an earlier placement leaves on the atoms that must not survive into this fit, and the facts about each
// partition's floorplan that the recommendations are made of.
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_pad_buffers.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_lcell_util.h"

namespace {

// Synthesis made the netlist of these; every other netlist type comes from a fit.
bool is_post_synthesis_netlist_type(BPM_PARTITION_SOURCE type)
{
    return type == BPM_PARTITION_SOURCE_DESIGN_FILES || type == BPM_PARTITION_SOURCE_POST_SYNTHESIS ||
           type == BPM_PARTITION_SOURCE_EMPTY;
}

// The structured-ASIC cells whose router-made names the routing constraints must keep.
constexpr int k_cell_record_type_with_kept_names = 9;

bool is_core_logic(const CDB_ATOM_NODE* atom)
{
    // Pads and other atoms that are none of these have no influence on whether a partition counts
    // as floorplanned.
    return atom->is_lcell() || atom->is_lcell_ff() || atom->is_lcell_comb() || atom->is_ff();
}

// Chooses how check_recommendations_for_atom() treats atoms in floating or auto-size regions, and
// which wording issue_messages_for_recommendations() uses, so both must read the same setting.
const CFG_READ_ONCE<bool> s_strict_post_fit_locations("zid_strict_post_fit_locations", true);

} // namespace

// The partition pass goes first, so that the pad pass judges pads and buffers by the placement
// that is left after it.
void FITCC_ZIC_UTILITY::filter_placement()
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::filter_placement");
    filter_placement_for_partitions();
    filter_placement_for_split_io();
}

// Decides for each atom whether its placement and its routing survive, clears the locations that
// do not, and removes wires that the router had added. The partition flags that the
// recommendations need are gathered in the same walk.
void FITCC_ZIC_UTILITY::filter_placement_for_partitions()
{
    const bool structured = m_env->get_device()->is_structured_asic_family();
    // Starts the set afresh, so names kept by a previous run do not linger.
    m_kept_rcf_names.clear();
    int num_post_synthesis = 0;
    int num_post_fit = 0;
    // Deletion waits until the walk is over, because the loop is iterating over the very netlist
    // that the atoms would be deleted from.
    std::vector<CDB_ATOM_NODE*> atoms_to_delete;

    for (CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        // A fresh record keeps placement and no routing, which is what a compile without partitions does.
        bool keep_placement = true;
        bool keep_routing = false;
        if (m_bp_manager) {
            const int partition = partition_of_atom(atom);
            const FITCC_ZIC_PARTITION_INFO& info = m_partition_info.at(partition);
            bool examine = true;
            if (is_post_synthesis_netlist_type(m_bp_manager->get_partition(partition).source)) {
                ++num_post_synthesis;
            } else {
                ++num_post_fit;
                // Atoms of an imported partition are left out of the recommendations only; their
                // placement and routing are filtered like the others.
                examine = !info.imported;
            }
            // An invalid placement overrides both wishes: with preserve_placement and
            // preserve_routing set and invalid_placement set too, both results are false, so the
            // location is cleared and router-made wires become candidates for removal.
            keep_placement = info.preserve_placement && !info.invalid_placement;
            keep_routing = info.preserve_routing && !info.invalid_placement;
            if (examine)
                check_recommendations_for_atom(atom, partition, keep_placement);
        }
        if (!keep_placement)
            m_env->get_device()->clear_atom_location(atom->get_id());
        // Kept routing still needs its router-made wires, so they stay. A structured ASIC goes on
        // regardless, and its cells can be removed even when the routing is kept.
        if (keep_routing && !structured)
            continue;
        // The order matters: remove_router_created_atom() is asked only about wires that the
        // router made, and an atom it answers false for stays in the netlist.
        if (!CUT_LCELL_UTIL::atom_is_router_created_wire(atom) || !remove_router_created_atom(atom))
            continue;
        atoms_to_delete.push_back(atom);
        // The names must be collected now, as the atom is gone after the deletion loop below.
        if (structured && keep_routing)
            keep_names_of_router_created_cell(atom);
    }

    FITCC_DESIGN* design = m_env->get_design();
    INTERNAL_ASSERT(design);
    // Goes from the last collected atom to the first, the reverse of the order in which the
    // netlist was walked.
    for (auto node = atoms_to_delete.rbegin(); node != atoms_to_delete.rend(); ++node) {
        INTERNAL_ASSERT_TEXT(*node, "node");
        design->delete_atom(*node, true);
    }

    if (m_bp_manager) {
        DEBUG_PRINTF("POST_SYNTH: %d", num_post_synthesis);
        DEBUG_PRINTF("POST_FIT: %d", num_post_fit);
        DEBUG_PRINTF("IMPORT: %d", 0);
        // The counts are of atoms, not partitions: 1 post-synthesis atom and 3 others print
        // 0.25000. The test avoids dividing by zero on an empty netlist.
        if (num_post_synthesis + num_post_fit >= 1)
            DEBUG_PRINTF("DESIGN_CHANGE: %.5f",
                         static_cast<double>(static_cast<float>(num_post_synthesis) /
                                             static_cast<float>(num_post_synthesis + num_post_fit)));
    }
}

// Saves the short paths of the cell's outputs as well as its own, so a routing constraint that
// uses either name can be matched after the cell is deleted.
void FITCC_ZIC_UTILITY::keep_names_of_router_created_cell(const CDB_ATOM_NODE* atom)
{
    // The fallback of -1 turns a missing cell id into a failed assertion instead of a lookup with
    // a meaningless id.
    const int cl_id = atom->get_or(CGA_INT_CELL_ID, -1);
    INTERNAL_ASSERT_TEXT(cl_id != -1, "cl_id != DEV_ILLEGAL_CL_ID");
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device != NULL);
    const DEV_CL_INFO* cl_info = device->get_cl_info();
    INTERNAL_ASSERT(cl_info != NULL);
    if (cl_info->get_cell_record_type(cl_id) != k_cell_record_type_with_kept_names)
        return;
    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        const HDB_INSTANCE_NAME* iname = output->get_instance_name();
        INTERNAL_ASSERT(iname);
        m_kept_rcf_names.insert(iname->get_short_hpath());
    }
    const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
    INTERNAL_ASSERT(iname);
    m_kept_rcf_names.insert(iname->get_short_hpath());
}

// A pad that stays where it was, or that the user locked to one site, leaves no room for a buffer of another
// partition that an earlier fit put beside it.
void FITCC_ZIC_UTILITY::filter_placement_for_split_io() const
{
    if (!cfg_is_on("zic_filter_placement_for_split_io", true))
        return;
    const FITCC_DESIGN* design = m_env->get_design();
    int num_cleared = 0;
    for (const CDB_ATOM_NODE* pad : m_netlist->nodes()) {
        if (!pad->is_io_pad())
            continue;
        // Both tests are needed for a pad to count as placed: a valid location element and the
        // placed flag.
        const bool is_placed = pad->get_location_element() != DEV_ELEMENT_INVALID && pad->is_placed();
        const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(pad->get_id());
        // A user's location assignment lies in the hard set of the constraint.
        const bool is_locked =
            constraint.get_source().is_source(CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT) &&
            constraint.get_locked_for_set(FMAIN_LOCATION_CONSTRAINT::HARD_SET).is_specified_exactly();
        // A pad that is neither placed nor locked can still go elsewhere, so its buffers keep
        // their locations.
        if (!is_placed && !is_locked)
            continue;
        // A return inside the callback only moves on to the next buffer of the same pad.
        fitcc_for_each_pad_buffer(pad, [&](const CDB_ATOM_NODE* buffer) {
            if (!buffer->is_placed())
                return;
            // A buffer in the pad's own partition stays. With a locked pad in partition 2, a
            // placed buffer in partition 3 is cleared and one in partition 2 is not. Without a
            // partition manager there is nothing to compare, and each placed buffer of such a pad
            // is cleared.
            if (m_bp_manager &&
                m_bp_manager->get_node_partition(buffer->get_id()) == m_bp_manager->get_node_partition(pad->get_id()))
                return;
            m_env->get_device()->clear_atom_location(buffer->get_id());
            ++num_cleared;
        });
    }
    if (num_cleared >= 1)
        DEBUG_PRINTF("Cleared locations for %d atoms with potential conflicts...", num_cleared);
}

// Flags change in one direction here: the two region flags only become true and fully_floorplanned
// only becomes false. One atom is therefore enough to mark its partition, and the order of the
// atoms does not matter.
void FITCC_ZIC_UTILITY::check_recommendations_for_atom(const CDB_ATOM_NODE* atom, int partition, bool keep_placement)
{
    INTERNAL_ASSERT(atom);
    INTERNAL_ASSERT_TEXT(get_partition_info(), "m_partition_info");
    INTERNAL_ASSERT(m_bp_manager);
    // The top partition is never marked.
    if (partition <= BPM_TOP_PARTITION || !is_core_logic(atom))
        return;
    FITCC_ZIC_PARTITION_INFO& info = m_partition_info.at(partition);
    const FMAIN_LOCATION_CONSTRAINT& constraint = m_env->get_design()->get_atom_location_constraint(atom->get_id());
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    if (regions && constraint.has_floating_constraint()) {
        const int region = constraint.get_floating_constraint().get_tessel_id();
        INTERNAL_ASSERT_TEXT(region != -1, "tsid != -1");
        // In this mode an atom in an auto-size or floating region marks that and returns, so it
        // does not count against the floorplan. Auto-size is tested first and wins if both hold.
        if (!s_strict_post_fit_locations) {
            if (regions->is_auto_size(region)) {
                info.uses_autosize_region = true;
                return;
            }
            if (regions->is_floating(region)) {
                info.uses_floating_region = true;
                return;
            }
        } else if (regions->is_floating(region) && keep_placement) {
            // In strict mode a floating region matters only if the placement is kept, and there is
            // no return: the atom still has to pass the test for a locked constraint below.
            // Auto-size regions are not recorded in this mode.
            info.uses_floating_region = true;
        }
    }
    // Reached also by atoms without a region and when there is no region list; a single unlocked
    // atom makes the whole partition count as not fully floorplanned.
    if (!constraint.has_locked_constraint())
        info.fully_floorplanned = false;
}

// Sorts the user partitions into three lists from the flags set earlier, then posts one parent
// message per list that is not empty. A partition can be in more than one list.
void FITCC_ZIC_UTILITY::issue_messages_for_recommendations() const
{
    INTERNAL_ASSERT_TEXT(get_partition_info(), "m_partition_info");
    INTERNAL_ASSERT(m_bp_manager);
    std::vector<MSG_PTR> no_floorplan;
    std::vector<MSG_PTR> floating;
    std::vector<MSG_PTR> auto_size;
    for (int partition = 0; partition < m_bp_manager->get_num_partitions(); ++partition) {
        const BPM_PARTITION& record = m_bp_manager->get_partition(partition);
        if (record.kind != BPM_PARTITION_KIND_USER)
            continue;
        const FITCC_ZIC_PARTITION_INFO& info = m_partition_info.at(partition);
        if (info.uses_autosize_region)
            auto_size.push_back(IFITCC_FITCC_ZID_PARTITION_AUTO_TS_SUB(record.name));
        if (info.uses_floating_region)
            floating.push_back(s_strict_post_fit_locations ? IFITCC_FITCC_ZID_PARTITION_AUTO_TS_POSTFIT_SUB(record.name)
                                                           : IFITCC_FITCC_ZID_PARTITION_FLOATING_TS_SUB(record.name));
        // An empty partition has no contents to floorplan, so it is not reported here whatever its
        // flag says.
        if (record.source != BPM_PARTITION_SOURCE_EMPTY && !info.fully_floorplanned)
            no_floorplan.push_back(IFITCC_FITCC_ZID_PARTITION_NO_FP_SUB(record.name));
    }

    // Attaches the sub-messages before posting the parent, so that they go out with it. The
    // messages are moved out, which leaves null pointers in the list, so a list can be posted only
    // once.
    const auto post_under = [](MSG_PTR top, std::vector<MSG_PTR>* subs) {
        for (MSG_PTR& sub : *subs) {
            INTERNAL_ASSERT_TEXT(sub, "sub_msg");
            top->add_msg(std::move(sub));
        }
        top->post();
    };
    // Shared by both wordings of the parent message: two floating partitions give one parent with
    // the count 2 and two sub-messages.
    const int num_floating = static_cast<int>(floating.size());
    if (!no_floorplan.empty()) {
        DEBUG_PRINTF("Found a node in a partition that isn't floorplanned!");
        post_under(IFITCC_FITCC_ZID_PARTITION_NO_FP(static_cast<int>(no_floorplan.size())), &no_floorplan);
    }
    if (!floating.empty()) {
        DEBUG_PRINTF("Found a node in a partition in a TS region!");
        post_under(s_strict_post_fit_locations ? IFITCC_FITCC_ZID_PARTITION_AUTO_TS_POSTFIT(num_floating)
                                               : IFITCC_FITCC_ZID_PARTITION_FLOATING_TS(num_floating),
                   &floating);
    }
    if (!auto_size.empty()) {
        DEBUG_PRINTF("Found a node in a partition in an autosize region!");
        post_under(IFITCC_FITCC_ZID_PARTITION_AUTO_TS(static_cast<int>(auto_size.size())), &auto_size);
    }
}
