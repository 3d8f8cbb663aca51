// The design partitions of a compile, and the ports through which nets cross their boundaries. The library
// "partition_ports" is bound by name, so every operation is virtual.
//
// Partitions have the ids of the partition store. An atom lies in the partition of the nearest instance above its
// name, unless it was put in another. A net that crosses a boundary has a tree of ports: a source port on its driver,
// then an output port of each partition that it leaves and an input port of each that it enters. An input terminal sits
// on the last port on its way. Each pin of the design is a port of the top partition, without terminals.
#pragma once

#include "platform/device/dev_types.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;
class IDU_PARTITION;

/// No partition, or no port.
inline constexpr int BPM_OPEN = -1;
inline constexpr int BPM_TOP_PARTITION = 0;

/// Where a partition's netlist came from. This is not the numbering of the partition store.
enum BPM_PARTITION_SOURCE : int {
    BPM_PARTITION_SOURCE_UNSPECIFIED = 0,
    BPM_PARTITION_SOURCE_DESIGN_FILES = 1,
    BPM_PARTITION_SOURCE_POST_SYNTHESIS = 2,
    BPM_PARTITION_SOURCE_POST_FIT = 3,
    BPM_PARTITION_SOURCE_EMPTY = 4,
    BPM_PARTITION_SOURCE_HYBRID = 5,
    BPM_PARTITION_SOURCE_POST_FIT_STRICT = 6,
    BPM_PARTITION_SOURCE_INLINE = 7,
    BPM_PARTITION_SOURCE_IMPORTED_POST_FIT = 8,
    BPM_PARTITION_SOURCE_IMPORTED = 9,
};

enum BPM_PRESERVATION_LEVEL : int {
    BPM_PRESERVE_NETLIST = 0,
    BPM_PRESERVE_PLACEMENT = 1,
    BPM_PRESERVE_ROUTING = 2,
    BPM_PRESERVE_COMPATIBLE_PLACEMENT = 3,
    BPM_PRESERVE_COMPATIBLE_ROUTING = 4,
    BPM_PRESERVE_ROUTING_AND_TILES = 5,
};

/// Other values are kinds of partitions that the compiler makes.
enum BPM_PARTITION_KIND : int { BPM_PARTITION_KIND_USER = 0, BPM_PARTITION_KIND_HARD_BLOCK = 6 };

enum BPM_BOUNDARY_PORT_TYPE : int {
    BPM_BOUNDARY_PORT_TYPE_INPUT = 0,
    BPM_BOUNDARY_PORT_TYPE_OUTPUT = 1,
    BPM_BOUNDARY_PORT_TYPE_BIDIR = 2,
    BPM_BOUNDARY_PORT_TYPE_SOURCE = 3,
    BPM_BOUNDARY_PORT_TYPE_SINK = 4,
};

/// The power tiles that a partition used in its last fit.
struct BPM_TILE_DATA {
    int num_tiles = 0;                        ///< of the whole device
    std::map<int, bool> locked_to_high_speed; ///< for each tile that the partition covers
};

struct BPM_PARTITION {
    std::string name;
    int parent = BPM_OPEN;
    std::vector<std::uint32_t> root_name_ids; ///< of those of its instances that the design has
    BPM_PARTITION_KIND kind = BPM_PARTITION_KIND_USER;
    BPM_PARTITION_SOURCE source = BPM_PARTITION_SOURCE_DESIGN_FILES;
    BPM_PRESERVATION_LEVEL level = BPM_PRESERVE_NETLIST;
    DEV_DEVICE_ENUM post_fit_device = DEV_DEVICE_INVALID;
    BPM_TILE_DATA tiles;
};

struct BPM_PORT {
    int partition;
    BPM_BOUNDARY_PORT_TYPE type;
    std::uint32_t name_id;         ///< of the net or the pin
    int parent = BPM_OPEN;         ///< towards the driver
    std::vector<int> fanouts = {}; ///< the ports that are fed through this one
    int alias = BPM_OPEN;          ///< the port that stands for this one, if another does
    bool is_excluded = false;      ///< nothing passes it any more
};

/// A partition id or a port id that does not exist is an internal error.
class BPM_BOUNDARY_PORT_MANAGER {
public:
    virtual ~BPM_BOUNDARY_PORT_MANAGER() = default;

    // Setting up. A manager made for a facade has the facade's action point and netlist.
    virtual void set_cap_inst(HDB_CMP_ACTION_PT_INSTANCE* cap_inst) = 0;
    virtual void set_netlist(CDB_ATOM_NETLIST* netlist) = 0;
    /// Takes the partitions from the compile's assignments, and derives the ports.
    virtual void initialize() = 0;
    /// Brings the ports up to date after the netlist has changed. A port keeps its id.
    virtual void update_ports() = 0;
    /// Whether the partitions were set up, either way.
    virtual bool is_zid_flow() const = 0;

    // The saved form, beside the databases of that name and type.
    /// False when there is none, or it is damaged, which the user is told.
    virtual bool load_bp_info(const std::string& name, std::string_view type) = 0;
    /// Sets the manager up from what was loaded.
    virtual void apply_bp_info(const std::string& name, std::string_view type) = 0;
    /// Records the partition of every atom, so that it stays there whatever becomes of its name.
    virtual bool save_bp_info() = 0;
    /// Throws PDB_DATABASE_EXCEPTION.
    virtual void write_bp_info(const std::string& name, std::string_view type) const = 0;
    virtual bool delete_bp_info(const std::string& name, std::string_view type) const = 0;
    /// Whether the compile's assignments still give these partitions; if not, the user is told. They cannot have
    /// changed unless the settings were read again.
    virtual bool partition_assignments_unchanged(bool settings_were_read) const = 0;
    /// Whether every atom has a partition.
    virtual bool safe_to_split() const = 0;

    // Partitions.
    virtual int get_num_partitions() const = 0;
    virtual const BPM_PARTITION& get_partition(int partition) const = 0;
    virtual BPM_PARTITION& edit_partition(int partition) = 0;
    const std::string& get_partition_name(int partition) const { return get_partition(partition).name; }
    /// The name id of its first instance; 0 when the design has none of them.
    std::uint32_t get_partition_name_id(int partition) const
    {
        const std::vector<std::uint32_t>& roots = get_partition(partition).root_name_ids;
        return roots.empty() ? 0 : roots.front();
    }
    /// Null when the compile's assignments have no partition of that name.
    virtual const IDU_PARTITION* get_idu_partition(int partition) const = 0;
    /// Sets the preservation level, for this compile only, from its word in the settings file. False for another text.
    virtual bool set_partition_source(int partition, std::string_view level) = 0;
    /// These three answer BPM_OPEN when there is none.
    virtual int get_partition_id(std::string_view name) const = 0;
    virtual int get_node_partition(const CDB_ATOM_NODE* atom) const = 0;
    virtual int get_node_partition(int atom_id) const = 0;
    virtual void set_node_partition(int atom_id, int partition) = 0;

    // Ports.
    virtual int get_num_boundary_ports() const = 0;
    virtual const BPM_PORT& get_port(int port) const = 0;
    std::uint32_t get_port_name_id(int port) const { return get_port(port).name_id; }
    /// BPM_OPEN for a terminal whose connection crosses no boundary.
    virtual int get_iterm_boundary_port(const CDB_ATOM_ITERM* input) const = 0;
    virtual int get_oterm_boundary_port(const CDB_ATOM_OTERM* output) const = 0;

    // Edits of the netlist, which keep the ports right until the next update.
    virtual void set_iterm_boundary_port(const CDB_ATOM_ITERM* input, int port) = 0;
    /// The new output takes over the net's ports.
    virtual void replace_oterm(const CDB_ATOM_OTERM* old_output, const CDB_ATOM_OTERM* new_output) = 0;
    virtual void remove_node(const CDB_ATOM_NODE* atom) = 0;
};

extern "C" {
/// A manager made for a facade is the active one until it is deleted; one made for null is the caller's alone.
BPM_BOUNDARY_PORT_MANAGER* bpm_drl_boundary_port_manager_factory(CMP_FACADE* facade);
/// Null is harmless.
void bpm_drl_boundary_port_manager_delete(BPM_BOUNDARY_PORT_MANAGER* manager);
/// Null in a compile without partitions.
BPM_BOUNDARY_PORT_MANAGER* bpm_drl_get_active_boundary_port_manager();
}
