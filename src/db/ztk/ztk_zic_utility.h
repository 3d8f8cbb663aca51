// Before an incremental fit: strips the previous placement from the partitions that cannot keep it on this device.
#pragma once

#include <memory>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CMP_FACADE;

class ZTK_ZIC_UTILITY {
public:
    static std::unique_ptr<ZTK_ZIC_UTILITY> create(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist,
                                                   BPM_BOUNDARY_PORT_MANAGER* bp_manager);

    virtual ~ZTK_ZIC_UTILITY() = default;
    /// False when an imported partition has a format that cannot be used, which the user is told.
    virtual bool work() = 0;

protected:
    ZTK_ZIC_UTILITY() = default;
};
