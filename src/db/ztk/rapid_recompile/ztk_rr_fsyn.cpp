/*
 * Runs register duplication on the netlist of a given chip entry, which stands in for the facade's
 * current one during the work. The public class forwards to its implementation object, whose
 * perform_final_transformations sets the order: swap the entries, detach boxes, load the atom
 * modification manager, duplicate, reattach, tidy up and swap back. Either the suite's expert or
 * the custom duplicator fills the list of added nodes, which the later steps take as input. m_amm
 * is set only between the manager's creation and its destruction, so the steps that use it must
 * run in that stretch.
 */
#include "db/ztk/rapid_recompile/ztk_rr_fsyn.h"

#include "db/ztk/rapid_recompile/ztk_rr_force_recompile.h"
#include "db/ztk/rapid_recompile/ztk_rr_fsyn_env.h"
#include "db/ztk/rapid_recompile/ztk_rr_fsyn_impl.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_types.h"
#include "platform/persist/dbm_info.h"
#include "platform/placement/csyn_expert_interface.h"

ZTK_RR_FSYN::ZTK_RR_FSYN(CMP_FACADE* cmp)
{
    INTERNAL_ASSERT_TEXT(cmp != nullptr, "m_cmp");
    m_impl = std::make_unique<ZTK_RR_FSYN_IMPL>(cmp);
}

// Defined here because unique_ptr needs the complete implementation type to delete it, and the
// header only declares that type.
ZTK_RR_FSYN::~ZTK_RR_FSYN() = default;

void ZTK_RR_FSYN::cache_rcf(RCF_INTERFACE_WRAPPER* rcf)
{
    m_impl->m_rcf = rcf;
}

bool ZTK_RR_FSYN::perform_final_transformations(const IDU_PARTITION* partition, CDB_CHIP_DB_ENTRY* chip,
                                                HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    return m_impl->perform_final_transformations(partition, chip, cap);
}

ZTK_RR_FSYN_IMPL::ZTK_RR_FSYN_IMPL(CMP_FACADE* cmp) : m_cmp(cmp), m_debug(cfg_is_on("rr_fsyn_debug", false)) {}

namespace {

// Boxes take no part in duplication: they leave the netlist for it and come back afterwards.
std::vector<CDB_ATOM_NODE*> detach_boxes(CDB_ATOM_NETLIST* netlist)
{
    std::vector<CDB_ATOM_NODE*> boxes;
    for (CDB_ATOM_NODE* node : netlist->nodes()) {
        // Clears marks left by earlier work; delete_flagged_nodes would otherwise take those nodes
        // out along with the boxes.
        node->clear_flags(CDB_NODE_FLAG_DELETE);
        if (node->is_box()) {
            boxes.push_back(node);
            node->set_flags(CDB_NODE_FLAG_DELETE);
        }
    }
    netlist->delete_flagged_nodes();
    return boxes;
}

void reattach_boxes(CDB_ATOM_NETLIST* netlist, const std::vector<CDB_ATOM_NODE*>& boxes)
{
    for (CDB_ATOM_NODE* box : boxes) {
        INTERNAL_ASSERT_TEXT(box != nullptr, "node");
        // The mark must go before the box returns, or a later deletion of flagged nodes would
        // remove it.
        box->clear_flags(CDB_NODE_FLAG_DELETE);
        netlist->add_node(box);
    }
}

// The expert sees where the fit put every placed atom.
void hand_locations_to_expert(const CDB_ATOM_NETLIST* netlist, CSYN_EXPERT_INTERFACE* expert)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(device != nullptr, "dd");
    INTERNAL_ASSERT_TEXT(device->get_basic_info() != nullptr, "bi");
    INTERNAL_ASSERT_TEXT(device->get_die_info() != nullptr, "di");
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    INTERNAL_ASSERT_TEXT(expert != nullptr, "fe");
    // Which coordinate is the third depends on the device, so the name of that axis is asked for
    // and not fixed.
    const DEV_LOCATION_ENUM sub = device->get_basic_info()->get_third_coordinate_enum();
    constexpr int k_any_z = -1;
    for (const CDB_ATOM_NODE* node : netlist->nodes()) {
        if (node->get_location_index() == CDB_NO_LOCATION)
            continue;
        const DEV_LOCATION location = device->get_die_info()->get_location(node->get_location_index());
        expert->set_atom_location(node->get_id(), location[DEV_LOCATION_X], location[DEV_LOCATION_Y], location[sub],
                                  k_any_z);
    }
}

} // namespace

// The suite's expert duplicates; each option string asks more of it, until one attempt changes the netlist.
void ZTK_RR_FSYN_IMPL::run_fsyn_expert(const IDU_PARTITION* partition, CDB_CHIP_DB_ENTRY* chip,
                                       HDB_CMP_ACTION_PT_INSTANCE* cap, std::vector<CDB_ATOM_NODE*>* added_nodes)
{
    ZTK_RR_FSYN_ENV env(m_cmp, chip, cap, m_amm, partition, added_nodes);
    for (int index = 0; index < ZTK_RR_FSYN_ENV::k_num_option_strings; ++index) {
        env.set_option_index(index);
        ztk_debug_print("Trying FSYN with test string: %s", env.get_option_string());
        CSYN_EXPERT_INTERFACE* expert = env.get_fsyn_expert();
        INTERNAL_ASSERT_TEXT(expert != nullptr, "fsyn_expert");
        // The expert is freed at the end of each attempt, so the next one needs the locations
        // again.
        hand_locations_to_expert(chip->get_atom_netlist(), expert);
        const bool result = expert->run_step(CSYN_STEP_AFTER_FIT);
        ztk_debug_print("ZTK_RR_FSYN: %d %d", result ? 1 : 0, env.is_netlist_modified() ? 1 : 0);
        env.free_fsyn_expert();
        // The netlist decides whether to stop, not the result of run_step, which is only logged.
        // An attempt that succeeds without a change moves on to the next option string.
        if (env.is_netlist_modified())
            break;
    }
}

bool ZTK_RR_FSYN_IMPL::perform_final_transformations(const IDU_PARTITION* partition, CDB_CHIP_DB_ENTRY* chip,
                                                     HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    INTERNAL_ASSERT_TEXT(partition != nullptr, "p");
    INTERNAL_ASSERT_TEXT(chip != nullptr, "chip");
    INTERNAL_ASSERT_TEXT(cap != nullptr, "cap");
    // The facade and the action point see the hybrid netlist while the duplication runs.
    HDB_CMP_ACTION_PT_INSTANCE* saved_cap = m_cmp->get_cap_instance();
    INTERNAL_ASSERT_TEXT(saved_cap != nullptr, "ocap");
    m_cmp->set_cap_instance(cap);
    CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries(cap);
    INTERNAL_ASSERT_TEXT(entries != nullptr, "entries");
    INTERNAL_ASSERT_TEXT(entries->get_chip_db_entry(0) != nullptr, "ochip");
    // The chip is only lent. The entries take a unique_ptr, so they hold it as owners until the
    // release below; a return added in between would skip both that release and the restoring of
    // the saved entry.
    std::unique_ptr<CDB_CHIP_DB_ENTRY> saved_chip =
        entries->set_chip_db_entry(std::unique_ptr<CDB_CHIP_DB_ENTRY>(chip));

    CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    // Comes before the manager is created, so that the manager is given a netlist without boxes.
    const std::vector<CDB_ATOM_NODE*> boxes = detach_boxes(netlist);
    m_amm = DRL_BIND("atom_mod_mgr", amm_create)(AMM_MODE_NORMAL, netlist, nullptr);
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    m_amm->load_from_disk(ZTK_DB_UTIL::get_filename(partition, DBM_TYPE_CMP));

    std::vector<CDB_ATOM_NODE*> added_nodes;
    if (cfg_is_on("rr_use_csyn_rep", false))
        run_fsyn_expert(partition, chip, cap, &added_nodes);
    else
        custom_ff_duper(chip, cap, &added_nodes);
    // The boxes must be back before the invalidator below walks the netlist.
    reattach_boxes(netlist, boxes);

    // The new nodes are the seeds here: they and the combinational logic before and after them
    // lose their placement, so that it can be chosen anew.
    if (cfg_is_on("rr_fsyn_expand", false)) {
        ZTK_RR_PLACEMENT_INVALIDATOR invalidator(partition, netlist);
        ztk_debug_print("RR_FSYN: removed placement for %d nodes on timing paths touching dups",
                        invalidator.invalidate_nodes(added_nodes));
    }
    // Has to precede the destruction of the manager, since undo_router_dups asserts that m_amm is
    // set.
    if (cfg_is_on("rr_fsyn_undo_router_dups", true))
        undo_router_dups(&added_nodes, partition, chip);

    DRL_BIND("atom_mod_mgr", amm_destroy)();
    // Cleared so that the assertions on m_amm catch a later use instead of letting a stale pointer
    // through.
    m_amm = nullptr;
    // The chip entry stays its database's, which owns it.
    entries->set_chip_db_entry(std::move(saved_chip)).release();
    m_cmp->set_cap_instance(saved_cap);
    return true;
}
