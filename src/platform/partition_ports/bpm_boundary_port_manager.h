// The design partitions of a compile, and the ports through which nets cross their boundaries. The library
// "partition_ports" is bound by name, so every operation is virtual.
//
// Partitions have the ids of the partition store. An atom lies in the partition of the nearest instance above its
// name, unless it was put in another. A net that crosses a boundary has a tree of ports: a source port on its driver,
// then an output port of each partition that it leaves and an input port of each that it enters. An input terminal sits
// on the last port on its way. Each pin of the design is a port of the top partition, without terminals.
//
// Ports are records, saved with the partitions. Those that the netlist gives are derived again by update_ports(), and
// keep their ids; virtual ports, made by hand, and the terminals put on ports by hand stay as they were made until
// they are edited or deleted.
#pragma once

#include "platform/device/dev_types.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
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

/// Whether a port is still as the last fit left it.
enum BPM_PORT_STATUS : int {
    BPM_PORT_STATUS_CHANGED = 0,   ///< its source or its terminals differ from those of the last fit
    BPM_PORT_STATUS_UNCHANGED = 1, ///< as the last fit left it
    BPM_PORT_STATUS_NEW = 2,       ///< no fit has seen it yet
};

/// A terminal, as a port knows it: by its atom's id, its port type and its index. Atom ids last across files, so a
/// saved port finds its terminals again in a netlist that was read back.
struct BPM_TERMINAL {
    int atom_id = -1;
    int port_type = -1;
    int index = 0;

    auto operator<=>(const BPM_TERMINAL&) const = default;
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
    std::string db_path = {}; ///< the base name of its own databases; empty while it has none
    bool is_reused = false;   ///< the compile takes it from an earlier one
};

/// What the last fit knew of the ports, for comparing the next fit with it.
struct BPM_COMPARISON_INFO {
    std::map<int, double> placer_slack;                 ///< of each port's worst connection, by port id
    std::map<int, std::vector<int>> tiles_by_partition; ///< the power tiles that each partition used
    std::vector<int> pwr_tile_settings = {};            ///< the power setting of each tile of the device
    std::vector<std::uint32_t> pwr_tile_used = {};      ///< bit i of word i / 32: tile i was used
};

struct BPM_PORT {
    int partition;
    BPM_BOUNDARY_PORT_TYPE type;
    std::uint32_t name_id;         ///< of the net or the pin
    int parent = BPM_OPEN;         ///< towards the driver
    std::vector<int> fanouts = {}; ///< the ports that are fed through this one
    int alias = BPM_OPEN;          ///< the port that stands for this one, if another does
    bool is_excluded = false;      ///< nothing passes it any more
    /// The partition on the other side of the boundary; BPM_TOP_PARTITION for the pins.
    int outer_partition = BPM_OPEN;
    bool is_virtual = false;    ///< made by hand; the netlist neither gives nor removes it
    int counterpart = BPM_OPEN; ///< the virtual port on the other side that this one stands for
    BPM_PORT_STATUS status = BPM_PORT_STATUS_NEW;
    int mapping = BPM_OPEN; ///< the same port in the compile that this one was taken from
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
    /// Whether the records hold together: each port lies in a partition, its parent and the ports that it feeds exist
    /// and name it back, its way to the driver ends, and every atom has a partition.
    virtual bool check_bp_info() const = 0;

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
    /// These four answer BPM_OPEN when there is none.
    virtual int get_partition_id(std::string_view name) const = 0;
    virtual int get_node_partition(const CDB_ATOM_NODE* atom) const = 0;
    virtual int get_node_partition(int atom_id) const = 0;
    /// The partition of an atom that need not be in the netlist, such as one of a stored netlist, as its own node would
    /// give it: by the record of its id, or else by the instance of its name (the name of its preferred output where it
    /// has none).
    virtual int get_stored_node_partition(int atom_id, std::uint32_t name_id) const = 0;
    /// The partition of the atom that drives the net of this name, as a short path.
    virtual int get_net_partition(std::string_view net_name) const = 0;
    virtual void set_node_partition(int atom_id, int partition) = 0;
    /// The partition that the developer switch "bpm_debug_partition" names, for debug output about it; 0 when the
    /// switch names none, or names the top partition or one that does not exist.
    virtual int get_debug_partition() const = 0;
    int get_partition_parent(int partition) const { return get_partition(partition).parent; }
    std::uint32_t get_partition_iname_id(int partition) const { return get_partition_name_id(partition); }
    /// Marks the partition as taken from an earlier compile, or not.
    virtual void set_partition_reuse(int partition, bool is_reused) = 0;

    // Ports. A port that was deleted keeps its id, excluded.
    virtual int get_num_boundary_ports() const = 0;
    virtual const BPM_PORT& get_port(int port) const = 0;
    std::uint32_t get_port_name_id(int port) const { return get_port(port).name_id; }
    int get_boundary_port_partition(int port) const { return get_port(port).partition; }
    int get_boundary_port_outer_partition(int port) const { return get_port(port).outer_partition; }
    BPM_BOUNDARY_PORT_TYPE get_boundary_port_type(int port) const { return get_port(port).type; }
    int get_parent_boundary_port(int port) const { return get_port(port).parent; }
    std::uint32_t get_boundary_port_iname_id(int port) const { return get_port(port).name_id; }
    bool is_boundary_port_excluded(int port) const { return get_port(port).is_excluded; }
    BPM_PORT_STATUS get_boundary_port_status(int port) const { return get_port(port).status; }
    int get_boundary_port_mapping(int port) const { return get_port(port).mapping; }
    std::vector<int>::const_iterator child_ports_begin(int port) const { return get_port(port).fanouts.begin(); }
    std::vector<int>::const_iterator child_ports_end(int port) const { return get_port(port).fanouts.end(); }
    /// The next port of the same partition, by id, that is not excluded; BPM_OPEN after the last. BPM_OPEN as `port`
    /// gives the first.
    virtual int get_next_boundary_port(int partition, int port) const = 0;
    /// The pin's port; BPM_OPEN for a name that is no pin of the design.
    virtual int get_named_boundary_port(std::uint32_t pin_name_id) const = 0;
    /// BPM_OPEN for a terminal whose connection crosses no boundary.
    virtual int get_iterm_boundary_port(const CDB_ATOM_ITERM* input) const = 0;
    virtual int get_oterm_boundary_port(const CDB_ATOM_OTERM* output) const = 0;
    /// get_iterm_boundary_port() of each input of the atom, in the order of its inputs, found at once.
    virtual void get_iterm_boundary_ports(const CDB_ATOM_NODE* atom, std::vector<int>* ports) const = 0;
    /// Whether any input of the atom sits on a port: most atoms have none, and a walk of the netlist can pass them by.
    virtual bool has_iterm_boundary_ports(const CDB_ATOM_NODE* atom) const = 0;
    /// The terminals of the netlist that sit on the port, in the order of their atoms' ids; the source is that of the
    /// port itself, and null for a port that only passes a net on.
    virtual std::vector<CDB_ATOM_ITERM*> get_boundary_port_iterms(int port) const = 0;
    virtual CDB_ATOM_OTERM* get_boundary_port_source(int port) const = 0;
    /// The input terminals that sit on the port or on the ports that it feeds, and that the source drives.
    virtual void get_boundary_port_fanouts(const CDB_ATOM_OTERM* source, int port,
                                           std::vector<CDB_ATOM_ITERM*>* fanouts) const = 0;

    // Edits of the ports, which are kept through update_ports().
    virtual void set_boundary_port_mapping(int port, int earlier_port) = 0;
    /// Moves the port, with every port that it feeds inside the partition, to another partition.
    virtual void move_boundary_port(int port, int partition) = 0;
    /// The last fit saw the ports as they are now: every port is unchanged.
    virtual void mark_boundary_ports_fitted() = 0;
    virtual void save_comparison_information(const BPM_COMPARISON_INFO& info) = 0;
    virtual const BPM_COMPARISON_INFO& get_comparison_information() const = 0;

    // Virtual ports. The others keep their ids through all of these.
    virtual int create_virtual_port(int partition, BPM_BOUNDARY_PORT_TYPE type, std::uint32_t name_id,
                                    int parent = BPM_OPEN) = 0;
    /// Puts the input terminal on the port, off whichever port it sat on.
    virtual void attach_virtual_port(int port, const CDB_ATOM_ITERM* input) = 0;
    virtual void attach_virtual_port_source(int port, const CDB_ATOM_OTERM* output) = 0;
    /// False when the terminal did not sit on the port.
    virtual bool detach_virtual_port(int port, const CDB_ATOM_ITERM* input) = 0;
    /// False, changing nothing, when the parent is the port itself or one that it feeds.
    virtual bool reparent_virtual_port(int port, int parent) = 0;
    /// Pairs two virtual ports; BPM_OPEN undoes the pairing.
    virtual void set_virtual_port_counterpart(int port, int counterpart) = 0;
    int get_virtual_port_counterpart(int port) const { return get_port(port).counterpart; }
    /// Excludes the port and takes its terminals off it; the ports that it fed hang from its parent.
    virtual void delete_virtual_port(int port) = 0;

    // Edits of the netlist, which keep the ports right until the next update.
    /// BPM_OPEN takes the terminal off its port.
    virtual void set_iterm_boundary_port(const CDB_ATOM_ITERM* input, int port) = 0;
    /// The output becomes a source below the port: it gets a new source port whose parent is `port`, unless it is a
    /// source of that port already.
    virtual void set_oterm_boundary_port(const CDB_ATOM_OTERM* output, int port) = 0;
    /// The new output takes over every role of the old one as a source of ports.
    virtual void replace_boundary_port_oterm(const CDB_ATOM_OTERM* old_output, const CDB_ATOM_OTERM* new_output) = 0;
    /// A wire atom between the source and the port's terminals: named by the suffix below the port's name, fed by
    /// the source, in the partition that the port leaves, with its input on the port and its output a new source port
    /// above it. The chain is split there, so that the port passes nothing through on a second pass. The argument
    /// `reserved` must be -1. Null when the port has no name.
    virtual CDB_ATOM_NODE* create_boundary_wire_lut(CDB_ATOM_OTERM* source, int reserved, int port,
                                                    std::string_view suffix) = 0;
    /// Splits the chain at a wire atom that exists already, fed by the source at its first data input, as it is split
    /// at a wire that create_boundary_wire_lut makes: the wire takes over the port's terminals that the source fed.
    virtual void insert_boundary_wire(int port, const CDB_ATOM_OTERM& source, CDB_ATOM_NODE& wire) = 0;
    virtual void remove_node(const CDB_ATOM_NODE* atom) = 0;
};

extern "C" {
/// A manager made for a facade is the active one until it is deleted; one made for null is the caller's alone.
BPM_BOUNDARY_PORT_MANAGER* bpm_drl_boundary_port_manager_factory(CMP_FACADE* facade);
/// Null is harmless.
void bpm_drl_boundary_port_manager_delete(BPM_BOUNDARY_PORT_MANAGER* manager);
/// The manager is no longer the active one, as if it were deleted, but stays its holder's to delete.
void bpm_drl_boundary_port_manager_deactivate(const BPM_BOUNDARY_PORT_MANAGER* manager);
/// Null in a compile without partitions.
BPM_BOUNDARY_PORT_MANAGER* bpm_drl_get_active_boundary_port_manager();
}
