/*
 * Decides before a fit which atoms may keep their earlier placement, and strips the location from
 * the rest. work() picks one device, from the project's setting or from the partitions, and keeps
 * placement only for partitions that agree with it. Partitions fitted for another device fall back
 * to preserving their netlist, with a warning to the user. The ports are updated last, once levels
 * and locations are settled.
 */
#include "db/ztk/ztk_zic_utility.h"

#include "db/ztk/ztk_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/text.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dev_types.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"

#include <set>

// The only implementation.
class ZTK_ZIC_UTILITY_IMPL final : public ZTK_ZIC_UTILITY {
public:
    ZTK_ZIC_UTILITY_IMPL(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist, BPM_BOUNDARY_PORT_MANAGER* bp_manager);

    bool work() override;

private:
    bool check_partition_sources() const;
    void choose_post_fit_device();
    void take_device_from_partitions();
    // Not a mere query: it also lowers the level of partitions that cannot be preserved and posts
    // the warning, so it should run once per pass.
    std::set<int> find_preserved_partitions();
    void filter_placement();

    // The three pointers are borrowed. Their owners must keep them alive as long as this object.
    CMP_FACADE* m_facade;
    CDB_ATOM_NETLIST* m_netlist;
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    DEV_DEVICE_ENUM m_device_enum = DEV_DEVICE_INVALID; // the device whose placement may be kept
};

std::unique_ptr<ZTK_ZIC_UTILITY> ZTK_ZIC_UTILITY::create(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist,
                                                         BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    return std::make_unique<ZTK_ZIC_UTILITY_IMPL>(facade, netlist, bp_manager);
}

ZTK_ZIC_UTILITY_IMPL::ZTK_ZIC_UTILITY_IMPL(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist,
                                           BPM_BOUNDARY_PORT_MANAGER* bp_manager)
    : m_facade(facade), m_netlist(netlist), m_bp_manager(bp_manager)
{
    INTERNAL_ASSERT(m_facade);
    INTERNAL_ASSERT(m_netlist);
    INTERNAL_ASSERT(m_bp_manager);
}

// The device has to be chosen before filter_placement(), which keeps nothing while it is invalid.
// An unsupported source does not cut the work short; it only makes the result false at the end.
bool ZTK_ZIC_UTILITY_IMPL::work()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_ZIC_UTILITY_IMPL::work()");
    const bool sources_are_supported = check_partition_sources();
    choose_post_fit_device();
    filter_placement();
    m_bp_manager->update_ports();
    return sources_are_supported;
}

// The first inline partition settles the answer, so the user gets one message however many there
// are.
bool ZTK_ZIC_UTILITY_IMPL::check_partition_sources() const
{
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        if (m_bp_manager->get_partition(pid).source == BPM_PARTITION_SOURCE_INLINE) {
            EZTK_ZIC_ZXP_CONTAINS_INLINE_PARTITIONS.post();
            return false;
        }
    }
    return true;
}

void ZTK_ZIC_UTILITY_IMPL::choose_post_fit_device()
{
    const HDB_CMP_ACTION_PT_INSTANCE* cap = m_facade->get_cap_instance();
    INTERNAL_ASSERT(cap);
    const HDB_CHIP* hdb_chip = cap->get_chip();
    INTERNAL_ASSERT(hdb_chip);
    const std::string& name = hdb_chip->get_device()->get_name();
    // An automatic device or a bare family name does not fix a device, so the partitions must
    // supply it. A part name does fix one. Any other name leaves the device invalid, and then no
    // placement is kept.
    if (gen_stricmp(name, HDB_DEVICE::k_automatic) == 0 || dstr_exists_dev_family_enum_by_string(name))
        take_device_from_partitions();
    else if (dstr_exists_dev_part_enum_by_string(name))
        m_device_enum = DEV_PART_MANAGER().get_device_of(dstr_get_dev_part_enum_by_string(name));
}

// The first partition with a specific device sets the choice and all later ones must agree. The
// values invalid, A, generic, A give A, while A followed by B trips the assertion. If no partition
// names a device, it stays invalid.
void ZTK_ZIC_UTILITY_IMPL::take_device_from_partitions()
{
    m_device_enum = DEV_DEVICE_INVALID;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        const DEV_DEVICE_ENUM pdevice = m_bp_manager->get_partition(pid).post_fit_device;
        if (pdevice == DEV_DEVICE_INVALID || pdevice == DEV_DEVICE_GENERIC)
            continue;
        if (m_device_enum == DEV_DEVICE_INVALID)
            m_device_enum = pdevice;
        // Logged ahead of the assertion so that both device names are on record.
        if (m_device_enum != pdevice) {
            DEBUG_PRINTF("ZIC: Found conflicting post-fit devices: %s %s", dstr_get_user_string(m_device_enum).c_str(),
                         dstr_get_user_string(pdevice).c_str());
        }
        INTERNAL_ASSERT(m_device_enum == pdevice);
    }
    if (m_device_enum != DEV_DEVICE_INVALID)
        DEBUG_PRINTF("ZIC: Using post-fit device: %s", dstr_get_user_string(m_device_enum).c_str());
}

std::set<int> ZTK_ZIC_UTILITY_IMPL::find_preserved_partitions()
{
    std::set<int> preserved;
    // With no device to compare against, no partition is preserved, but none is downgraded or
    // warned about either.
    if (m_device_enum == DEV_DEVICE_INVALID)
        return preserved;

    MSG_PTR top_msg;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        // Read, and edited only where it falls back, so that the ports derived from the partitions still hold.
        const BPM_PARTITION& partition = m_bp_manager->get_partition(pid);
        // A partition without a post-fit device has nothing that conflicts, so it counts as
        // preserved.
        if (partition.post_fit_device == m_device_enum || partition.post_fit_device == DEV_DEVICE_INVALID) {
            DEBUG_PRINTF("ZIC: preserving placement for partition %d (%s)", pid, partition.name.c_str());
            preserved.insert(pid);
            continue;
        }
        DEBUG_PRINTF("ZIC: can't preserve placement from another device for partition %d (%s)", pid,
                     partition.name.c_str());
        // Created at the first conflict, so that all conflicts hang under one heading and nothing
        // is posted when there are none.
        if (!top_msg)
            top_msg = WZTK_ZIC_PARTITION_PLACEMENT_ILLEGAL_TOP();
        top_msg->add_msg(
            WZTK_ZIC_PARTITION_PLACEMENT_ILLEGAL(partition.name, dstr_get_user_string(partition.post_fit_device)));
        m_bp_manager->edit_partition(pid).level = BPM_PRESERVE_NETLIST;
    }
    if (top_msg)
        top_msg->post();
    return preserved;
}

// Each atom must belong to a partition. Atoms outside the preserved ones lose their location, even
// if it came from elsewhere than the earlier fit.
void ZTK_ZIC_UTILITY_IMPL::filter_placement()
{
    const std::set<int> preserved = find_preserved_partitions();
    int placed = 0;
    for (CDB_ATOM_NODE* atom : *m_netlist) {
        const int pid = m_bp_manager->get_node_partition(atom);
        INTERNAL_ASSERT(pid != BPM_OPEN);
        if (!preserved.contains(pid))
            atom->clear_location();
        // Counted after the clearing, and an atom in a preserved partition may have had no
        // location to begin with, so this is the number that really remain placed.
        placed += atom->is_placed();
    }
    DEBUG_PRINTF("ZIC: after filter_placement() %d of %d nodes have placement", placed, m_netlist->size());
}
