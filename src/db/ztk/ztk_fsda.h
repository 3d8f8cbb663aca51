// Secured regions: which design partitions lie in one, and the names under which a signal crosses the partitions.
#pragma once

#include <string>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;
class TSU_REGION;

enum e_ZTK_FSDA_STORAGE_TYPE : int {
    /// The partitions and regions of the compile's action point.
    ZTK_FSDA_STORAGE_HDB = 1,
};

/// A secured region is a region whose security level is not "unsecured". The first member of such a region, in name
/// order, that is a design partition makes that partition secure; the region of lowest id wins a partition that two
/// regions hold. Partition ids are those of the active boundary-port manager, which must outlive the utility's use;
/// without one, no partition is secure and signals are known by their names in the netlist alone.
class ZTK_FSDA_UTILITY {
public:
    /// The partitions and regions are read when the instance is made: `recreate` has them read again.
    static ZTK_FSDA_UTILITY* get_instance(e_ZTK_FSDA_STORAGE_TYPE type, bool recreate);
    static void destroy();

    /// Whether one of the signal's names is a routing member of the region.
    virtual bool is_fsda_routing_member(const CDB_ATOM_OTERM* output, const TSU_REGION* region) const = 0;
    /// The signal's own name, then the names of the ports through which it leaves its source's partition. A secured
    /// signal assignment may name any of them.
    virtual void get_signal_names(const CDB_ATOM_OTERM* output, std::vector<std::string>* names) const = 0;
    /// The name under which the signal enters the input's partition, or the names of its source.
    virtual void get_signal_names(const CDB_ATOM_ITERM* input, std::vector<std::string>* names) const = 0;
    /// The name of the signal that the output drives. An input buffer's signal is named after its pin, or after the
    /// port through which the pin's signal reaches the buffer's partition.
    virtual HDB_INSTANCE_NAME* get_signal_iname(const CDB_ATOM_OTERM* output) const = 0;
    /// The name under which the signal enters the input's partition; null for an input without a source.
    virtual HDB_INSTANCE_NAME* get_signal_iname(const CDB_ATOM_ITERM* input) const = 0;
    /// The named crossing nearest the source on the input's way from `start`, or from the input itself for BPM_OPEN;
    /// BPM_OPEN when there is none. Given the port that it answered, it answers the next one toward the source.
    virtual int get_named_boundary_port(const CDB_ATOM_ITERM* input, int start) const = 0;

    virtual bool has_secure_partitions() const = 0;
    virtual bool is_secure_partition(int pid) const = 0;
    /// Null for a partition that is not secure.
    virtual TSU_REGION* get_secure_region(int pid) const = 0;

protected:
    ZTK_FSDA_UTILITY() = default;
    ZTK_FSDA_UTILITY(const ZTK_FSDA_UTILITY&) = default;
    ZTK_FSDA_UTILITY& operator=(const ZTK_FSDA_UTILITY&) = default;
    /// Only the utility's own instance is deleted, as what it is.
    ~ZTK_FSDA_UTILITY() = default;

private:
    friend class ZTK_FSDA_SIGNAL_MANAGER;

    /// The utility over a manager that is not the active one, which a load of the last compilation made.
    static ZTK_FSDA_UTILITY* get_instance_for(const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    /// The port's name, or that of the port that stands for it; null without one.
    static HDB_INSTANCE_NAME* get_boundary_port_name(const ZTK_FSDA_UTILITY& utility, int port);
};
