// Before an incremental fit: strips the previous placement from the partitions that cannot keep it on this device.
#pragma once

#include "platform/device/dev_types.h"

#include <memory>
#include <set>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CMP_FACADE;

class ZTK_ZIC_UTILITY {
public:
    static std::unique_ptr<ZTK_ZIC_UTILITY> create(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist,
                                                   BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    /// False when an imported partition has a format that cannot be used, which the user is told.
    bool work();

private:
    ZTK_ZIC_UTILITY(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist, BPM_BOUNDARY_PORT_MANAGER* bp_manager);

    bool check_partition_sources() const;
    void choose_post_fit_device();
    void take_device_from_partitions();
    std::set<int> find_preserved_partitions();
    void filter_placement();

    CMP_FACADE* m_facade;
    CDB_ATOM_NETLIST* m_netlist;
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    DEV_DEVICE_ENUM m_device_enum = DEV_DEVICE_INVALID; // the device whose placement may be kept
};
