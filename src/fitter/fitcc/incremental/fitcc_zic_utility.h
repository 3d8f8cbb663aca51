// The partition utility of one fit: what the design partitions' netlist types and preservation levels make of the
// atom netlist. Its placement side turns an earlier placement into location constraints; its routing side turns the
// earlier routing into the routing constraints that the router is handed.
#pragma once

#include "platform/base/flat_map.h"
#include "platform/device/dev_types.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_family.h"
#include "platform/placement/fmain_location_constraint.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_PWR_TILE_SETTING_INFO;
class CMP_FACADE;
class DEV_DIE_INFO;
class FITCC_ENV;
class FITCC_ZIC_FILTER_PASS;
class FITCC_ZIC_PLACEMENT_MONITOR;
class FITCC_ZIC_RCF_FILTER;
class RCF_DB_READ_AHEAD;
class RCF_INTERFACE_WRAPPER;
class ZTK_RCF_UTIL;
struct CDB_DFP_RESULT_XR;
struct FITCC_ZIC_CLEARED_PROPERTIES;
struct RCF_CONFLICT;

// The preservation state of one design partition.
struct FITCC_ZIC_PARTITION_INFO {
    int num_placed_atoms = 0; // whose earlier placement is valid on this device
    int num_atoms = 0;
    bool preserve_placement = true;
    bool preserve_routing = false;
    bool requests_routing = false; // its level is one of the routing levels
    bool preserve_tiles = false;
    bool invalid_placement = false; // an atom's earlier placement is not valid here
    bool routing_invalid = false;
    bool tiles_invalid = false;
    bool uses_autosize_region = false;
    bool uses_floating_region = false;
    bool fully_floorplanned = true;
    bool regions_unchanged = true;
    bool imported = false;
};

// What the filter pass over the earlier routing drops of the connections between kept atoms, as the switches have it:
// read where the pass is asked for, as the pass may run on a thread of its own, which reads no switch.
struct FITCC_ZIC_CONNECTION_DROPS {
    bool unpaired_clocks = false;        // a register's clock whose clock enable keeps no routing
    bool unpaired_clock_enables = false; // and the other way round
    bool clock_enables_as_wildcards = false;
    bool non_vpr_ports = false; // connections of ports that the placer and router do not model
    bool lists_all_removals = false;
    bool one_hops = false; // destinations that the source reaches through one routing element

    // `wildcards`: a dropped clock enable's route stays as a wildcard, where the filter leaves wildcards.
    static FITCC_ZIC_CONNECTION_DROPS read(bool wildcards);
    bool drops_unpaired_clocks() const { return unpaired_clocks || unpaired_clock_enables; }
};

// The kinds of atom that the partition statistics count.
enum FITCC_COUNTED_NODE_TYPE_ENUM : int {
    INVALID_NODE = 0,
    IO_NODE = 1,
    MAC_NODE = 2,
    PLL_NODE = 3,
    RAM_NODE = 4,
    LCELL_NODE = 5,
    WIRE_LUT_NODE = 6,
    REGISTER_NODE = 7,
    OTHER_NODE = 8,
    NUM_COUNTED_NODE_TYPES
};

// The new location constraint of each atom that keeps an earlier placement, in the order of the atoms' ids. The
// atoms come in nearly always in that order, so the entries lie in one array, sorted once should one come out of
// order; a removed entry stays as a gap that walks and look-ups pass over.
class FITCC_ZIC_CONSTRAINTS {
public:
    struct ENTRY {
        int atom_id;
        CDB_ATOM_NODE* atom; // null once removed
        FMAIN_LOCATION_CONSTRAINT constraint;
    };

    class const_iterator {
    public:
        const_iterator(const ENTRY* at, const ENTRY* end) : m_at(at), m_end(end) { skip_removed(); }
        const ENTRY& operator*() const { return *m_at; }
        const ENTRY* operator->() const { return m_at; }
        const_iterator& operator++()
        {
            ++m_at;
            skip_removed();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        void skip_removed()
        {
            while (m_at != m_end && !m_at->atom)
                ++m_at;
        }
        const ENTRY* m_at;
        const ENTRY* m_end;
    };

    // Room for so many atoms' constraints, set one after another without the entries moving as they grow.
    void reserve(std::size_t count) { m_entries.reserve(count); }
    // A second constraint for the same atom replaces the first.
    void set(CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& constraint);
    // Nothing happens when the atom has no entry.
    void remove(const CDB_ATOM_NODE* atom);
    bool contains(const CDB_ATOM_NODE* atom) const { return find(atom) != nullptr; }
    // Null when the atom has no entry.
    const FMAIN_LOCATION_CONSTRAINT* find(const CDB_ATOM_NODE* atom) const;
    std::size_t size() const;
    const_iterator begin() const;
    const_iterator end() const;

private:
    // Sorts the entries by atom id where one came out of order, the last constraint of each atom winning.
    void settle() const;
    // The index of the atom's entry, or the number of entries when it has none.
    std::size_t index_of(int atom_id) const;

    mutable std::vector<ENTRY> m_entries;
    mutable bool m_sorted = true;
    mutable std::size_t m_size = 0; // the entries that are not gaps
};

class FITCC_ZIC_UTILITY {
public:
    explicit FITCC_ZIC_UTILITY(FITCC_ENV* env);
    ~FITCC_ZIC_UTILITY();
    FITCC_ZIC_UTILITY(const FITCC_ZIC_UTILITY&) = delete;
    FITCC_ZIC_UTILITY& operator=(const FITCC_ZIC_UTILITY&) = delete;

    // Partitions and their preservation levels.
    bool need_to_process_partitions() const;
    bool process_partitions();
    // Indexed by partition id; null until process_partitions has made the records.
    const FITCC_ZIC_PARTITION_INFO* get_partition_info() const
    {
        return m_partition_info.empty() ? nullptr : m_partition_info.data();
    }
    FITCC_ZIC_PARTITION_INFO* get_partition_info()
    {
        return m_partition_info.empty() ? nullptr : m_partition_info.data();
    }
    void debug_print_partition_info() const;

    // Placement: the earlier placements become location constraints, relative to a region where the atom was in one.
    bool process_postfit_locations(FMAIN_CONSTRAINT_SOURCE source);
    // The region manager's id of the region that holds the atom; 0 for an atom in none.
    static int get_tsu_region_id_for_node(const CDB_ATOM_NODE* atom);

    // Power tiles and the row-clock capacity that preserved routing takes.
    void constrain_tiles() const;
    int get_rcf_row_clock_capacity_reduction(int x, int y) const;

    // Routing: the earlier routing of atoms that keep their place, handed to the router once per fit. Where the caller
    // allows it and nothing of the fit before the router's reading depends on the filter pass, the pass goes on beside
    // the engine's placement, and the set is handed on once the placement ends (complete_postfit_rcf).
    bool create_postfit_rcf(bool allows_filter_beside_placement = false);
    bool is_filter_pass_pending() const { return m_filter_pass != nullptr; }
    // Takes the pass that went on beside the placement, tells what it found, and hands the set on as create_postfit_rcf
    // would have.
    void complete_postfit_rcf();
    // Where the earlier routing lies: a routing database of this base name when the first answers true, else the
    // base name's routing-constraint file. The host puts it there before the fit.
    static bool reads_earlier_routing_database();
    static std::string get_earlier_routing_base_name(const CMP_FACADE& facade);
    // Starts reading the earlier routing's database, which load_map_rcf takes, where this fit will load it.
    void start_reading_map_rcf();
    // Loads the earlier routing once; either output may be null. A read of its database that is still going on is
    // waited for when the set is first asked for, here or by take_map_rcf.
    bool load_map_rcf(RCF_INTERFACE_WRAPPER** map_rcf, RCF_INTERFACE_WRAPPER** re_rcf);
    // The earlier routing as loaded, once the read of its database is finished, which then tells the user what its
    // load tells: the preparation takes it before it counts its errors. Null once create_postfit_rcf has handed it on.
    RCF_INTERFACE_WRAPPER* take_map_rcf() const;
    RCF_INTERFACE_WRAPPER* get_map_rcf() const { return take_map_rcf(); }
    ZTK_RCF_UTIL* get_rcf_util(bool recreate);
    bool node_can_preserve_routing(const CDB_ATOM_NODE* atom, unsigned gid) const;
    bool node_can_preserve_routing(const std::string& net_name, unsigned gid) const;
    // Whether the output feeds an atom of the earlier fit, through any chain of clock buffers; false before the
    // earlier routing is loaded.
    bool should_preserve_routing(const CDB_ATOM_OTERM* oterm);
    // Drops the kept connection into a register's clock or clock enable when only one of the two keeps its routing.
    static void clear_dependent_routing(FITCC_ZIC_RCF_FILTER* filter, bool wildcards);

    // After the earlier placement and routing are in place: what a refit must not keep of the atoms' properties.
    bool cleanup_postfit_properties();

    // Atoms that the router of an earlier fit inserted.
    static bool cleanup_router_inserted_atoms();
    // Bypasses one such atom: its destinations move to its source. False when it has more than one input or output.
    static bool remove_router_created_atom(CDB_ATOM_NODE* atom);

private:
    friend class FITCC_ZIC_ROUTING_TEST;

    enum CONSTRAINT_COMPATIBILITY : int {
        CONFLICT = 0,
        COMPATIBLE = 1,
        OVERRIDE_WITHOUT_WARNING = 2,
        OVERRIDE_WITH_WARNING = 3,
    };

    int partition_of_atom(const CDB_ATOM_NODE* atom) const;
    FITCC_ZIC_PARTITION_INFO& record_of_atom(const CDB_ATOM_NODE* atom);
    // Whether a fit of this design loads any earlier routing, where the file that it names is there.
    bool may_load_map_rcf() const;
    // Keeps the read of the database, where it is of the file as it stands, or else loads the database at once.
    void choose_map_rcf_database(const std::string& base_name);

    // Records and preservation levels.
    int alloc_and_load_partition_info();
    void count_placed_atoms();
    void process_preservation_levels(int num_partitions);
    FITCC_COUNTED_NODE_TYPE_ENUM determine_node_type(const CDB_ATOM_NODE* atom) const;
    bool is_wire_lut(const CDB_ATOM_NODE* atom) const;

    // Placement filters and recommendations.
    void filter_placement();
    void filter_placement_for_partitions();
    void filter_placement_for_split_io() const;
    // Structured-ASIC cells of some kinds keep the names that the router gave them.
    void keep_names_of_router_created_cell(const CDB_ATOM_NODE* atom);
    // The partition is the atom's, as the caller found it.
    void check_recommendations_for_atom(const CDB_ATOM_NODE* atom, int partition, bool keep_placement);
    void issue_messages_for_recommendations() const;

    // Earlier placements.
    bool make_constraints(FITCC_ZIC_CONSTRAINTS* constraints, FMAIN_CONSTRAINT_SOURCE source, bool make_rlocks);
    bool make_rlock_constraint(CDB_ATOM_NODE* atom, int x, int y, int z, int region_id,
                               const CDB_DFP_RESULT_XR* previous_region, FMAIN_CONSTRAINT_SOURCE source,
                               FMAIN_LOCATION_CONSTRAINT* constraint, bool* region_unmoved,
                               FITCC_ZIC_PLACEMENT_MONITOR* monitor) const;
    void make_absolute_constraint(const CDB_ATOM_NODE* atom, const DEV_DIE_INFO& die_info, int x, int y, int z,
                                  bool is_composite, FMAIN_CONSTRAINT_SOURCE source,
                                  FMAIN_LOCATION_CONSTRAINT* constraint) const;
    void mark_partition_region_moved(const CDB_ATOM_NODE* atom);
    void filter_constraints_for_rlock_clkbufs(FITCC_ZIC_CONSTRAINTS* constraints) const;
    bool apply_constraints(const FITCC_ZIC_CONSTRAINTS* constraints, FMAIN_CONSTRAINT_SOURCE source);
    CONSTRAINT_COMPATIBILITY check_user_versus_previous_constraint(const CDB_ATOM_NODE* atom,
                                                                   const FMAIN_LOCATION_CONSTRAINT& user,
                                                                   const FMAIN_LOCATION_CONSTRAINT& previous,
                                                                   FMAIN_CONSTRAINT_SOURCE source,
                                                                   FMAIN_LOCATION_CONSTRAINT* merged) const;
    bool leaves_secured_region(const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& user,
                               const FMAIN_LOCATION_CONSTRAINT& previous) const;
    void update_amm_preserve_info() const;

    // Regions of the earlier fit.
    bool process_postfit_tessel_regions() const;
    int region_state_of_atom(const CDB_ATOM_NODE* atom) const;

    // Power tiles: answers the number of tiles, and counts those set to each setting.
    int merge_partition_tiles(CDB_PWR_TILE_SETTING_INFO* tile_info, bool low_from_imports, int* high, int* low) const;
    void report_tessel_regions() const;
    void issue_message_for_moved_rlocked_regions() const;

    // Routing.
    // The constraints with those of the user's file merged in; null, with an error, when the settings name a file that
    // is missing or cannot be read.
    RCF_INTERFACE_WRAPPER* load_user_rcf(RCF_INTERFACE_WRAPPER* rcf);
    // Whether the settings ask for a file of the user's routing constraints.
    bool names_user_rcf() const;
    void load_rcf_cr_info(RCF_INTERFACE_WRAPPER* rcf);
    void cache_oterms_that_should_preserve_routing();
    bool no_postfit_partition() const;
    // Whether the filter pass may go on beside the placement, where what it and the steps after it tell would come
    // where it comes.
    bool may_filter_beside_placement(bool debug, bool is_empty_flow) const;
    // Leaves the pass going on beside the placement where `beside_placement` is set.
    void run_map_rcf_filter_pass(RCF_INTERFACE_WRAPPER* map_rcf, bool use_wildcards, bool debug, bool beside_placement);
    // The filtered set becomes the process's constraints, with the user's file merged in; false, with an error, when
    // the settings name a file that is missing or cannot be read.
    bool hand_on_postfit_rcf(RCF_INTERFACE_WRAPPER* map_rcf, RCF_INTERFACE_WRAPPER* re_rcf, bool is_empty_flow);
    void run_re_rcf_filter_pass(RCF_INTERFACE_WRAPPER* map_rcf, RCF_INTERFACE_WRAPPER* re_rcf);
    void make_steps_hard_for_partial_reconfiguration() const;

    // Selection of the routing to keep.
    void add_all_locked_nodes_for_routing(RCF_INTERFACE_WRAPPER* rcf, FITCC_ZIC_RCF_FILTER* filter, bool statistics);
    // The atom's name, when the caller has made it, goes into the filter as it stands.
    void add_names_for_routing(CDB_ATOM_NODE* atom, FITCC_ZIC_RCF_FILTER* filter, bool remove,
                               std::optional<std::string_view> atom_name = std::nullopt);
    void remove_imported_partition_names(FITCC_ZIC_RCF_FILTER* filter);
    bool uses_imported_rcf(int partition, const FITCC_ZIC_PARTITION_INFO* records) const;
    void clear_non_vpr_port_routing(FITCC_ZIC_RCF_FILTER* filter);
    // Of the atoms that the filter has marked: they only read the netlist.
    static void choose_kept_connections(const CDB_ATOM_NETLIST& netlist, FITCC_ZIC_RCF_FILTER& filter,
                                        const FITCC_ZIC_CONNECTION_DROPS& drops);
    static void drop_unpaired_clock_connections(const CDB_ATOM_NETLIST& netlist, FITCC_ZIC_RCF_FILTER* filter,
                                                const FITCC_ZIC_CONNECTION_DROPS& drops);
    static void drop_non_vpr_port_connections(const CDB_ATOM_NETLIST& netlist, FITCC_ZIC_RCF_FILTER* filter,
                                              bool lists_all);
    // Whether the placer and router model the port of the atom.
    static bool has_vpr_type(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
    static bool has_vpr_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);

    // The filter pass.
    bool filter_routing(RCF_INTERFACE_WRAPPER* rcf, FITCC_ZIC_RCF_FILTER* filter) const;
    // What follows the pass: the demotion, and the report of the conflicts that it found.
    void report_filtered_routing(RCF_INTERFACE_WRAPPER* rcf, const std::vector<RCF_CONFLICT>& conflicts) const;
    void demote_routing(RCF_INTERFACE_WRAPPER* rcf) const;

    // Property clean-up.
    void clear_invalid_atom_properties();
    void clear_globals_across_partitions(const CDB_ATOM_NODE* atom, CDB_ATOM_ITERM* input,
                                         FITCC_ZIC_CLEARED_PROPERTIES* cleared) const;
    std::vector<bool> partitions_that_keep_only_netlists() const;
    void apply_netlist_only_fixups(CDB_ATOM_NODE* atom, bool demote_globals, std::vector<CDB_ATOM_NODE*>* clock_buffers,
                                   FITCC_ZIC_CLEARED_PROPERTIES* cleared);
    void remove_postfit_clock_buffer(CDB_ATOM_NODE* buffer);

    // Router-created atoms and idle clock buffers.
    void sweep_unused_postfit_clkbufs();
    static void remove_router_created_atom_recurse_fanin(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>* atoms);
    static void remove_router_created_atom_recurse_fanout(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>* atoms);

    FITCC_ENV* m_env;
    CMP_FACADE* m_facade;
    CDB_ATOM_NETLIST* m_netlist;
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;                // null without design partitions
    std::vector<FITCC_ZIC_PARTITION_INFO> m_partition_info; // by partition id; empty until process_partitions
    DEV_FAMILY_ENUM m_family;
    // The routing names that every routing filter starts with.
    std::unordered_set<std::string> m_kept_rcf_names;
    // The row-clock capacity that preserved routing takes, by tile name "X%dY%d".
    std::unordered_map<std::string, std::uint32_t> m_rcf_cr_info;
    // Nearly every output of a design whose partitions keep their routing: in one array, not a node each.
    GEN_FLAT_MAP<const CDB_ATOM_OTERM*, bool> m_oterms_that_should_preserve_routing;
    // The earlier routing, owned until create_postfit_rcf hands it on; while the read that load_map_rcf chose is going
    // on, that read stands for it. Taking the read's set changes nothing that a caller can see of the utility.
    mutable RCF_INTERFACE_WRAPPER* m_map_rcf = nullptr;
    mutable std::unique_ptr<RCF_DB_READ_AHEAD> m_map_rcf_in_reading;
    RCF_INTERFACE_WRAPPER* m_re_rcf = nullptr;               // the same as the earlier routing
    std::unique_ptr<RCF_DB_READ_AHEAD> m_map_rcf_read_ahead; // until load_map_rcf chooses it or lets it go
    ZTK_RCF_UTIL* m_rcf_util = nullptr;                      // owned
    // The pass that goes on beside the placement, and the set that it filters, owned until it is handed on.
    std::unique_ptr<FITCC_ZIC_FILTER_PASS> m_filter_pass;
    RCF_INTERFACE_WRAPPER* m_rcf_in_filtering = nullptr;
    bool m_map_rcf_loaded = false;
    bool m_oterms_that_should_preserve_routing_found = false;
    bool m_postfit_rcf_created = false;
};
