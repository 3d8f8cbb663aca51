// The pre-fit difference of a rapid recompile: which atoms of the current netlist are unchanged since the previous
// compile, and where the previous compile placed them.
//
// Every compile that runs it stores its own pre-fit netlist with a name file (".tprefit" and "tpnames" in the database
// folder); the next compile reads that pair under the "o" names as its old netlist, compares it structurally with its
// own, opens the previous post-fit databases to learn the old locations, and keeps for each current atom the global id
// that may be reused. The constraint-reuse manager creates the object on the first fitting attempt, reads its tables
// and calls its later steps, and deletes it with itself. Nothing of it survives the fit but the two files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_DB_ENTRIES;
class CMP_FACADE;
class DDKN_PLACE_BLOCK_HIERARCHY_INFO;
class DDKN_PLACE_INFO;
class FITCC_ENV;

/// A RAM of the current netlist whose reusable location is a LUT-RAM of the previous fit.
struct FITCC_LUTRAM_INFO {
    CDB_ATOM_NODE* ram_atom = nullptr;
    std::uint32_t gid = 0;
    std::uint32_t critical = 1; // cleared when the conversion's shared logic spans several LABs
};

/// The delay-chain settings of an input or bidirectional I/O atom of the previous fit, in the order of
/// FITCC_PREFIT_DIFF::k_delay_chain_parameters; k_unread_delay_setting where the setting could not be read.
struct FITCC_DELAY_CHAIN_INFO {
    std::uint32_t settings[4] = {};
};

/// A register whose duplicate inside its ALE the previous fit had, and that is to be rebuilt.
struct FITCC_REUSABLE_INTRA_ALE_DUPLICATE_INFO {
    std::string name;
    CDB_ATOM_NODE* partner = nullptr; // the other half of the ALE, once known
    bool used = false;                // the duplication was made
};

/// Changed logic cells that hang together, the unchanged cells around them and the LABs that they need.
struct FITCC_DESIGN_CHANGE_CLUSTER {
    static constexpr int k_empty_box_from = 2000;

    std::unordered_set<const CDB_ATOM_NODE*> m_nodes;
    std::unordered_set<const CDB_ATOM_NODE*> m_boundary_nodes;
    int m_x_from = k_empty_box_from;
    int m_x_to = 0;
    int m_y_from = k_empty_box_from;
    int m_y_to = 0;
    int m_num_labs_needed = 0;
};

/// A clock, clear, enable or other control input, through which an unchanged cell does not touch a design change.
bool fitcc_is_listed_input_port_type(const CDB_ATOM_ITERM* iterm);

class FITCC_PREFIT_DIFF {
public:
    /// Marks an atom whose placement must not be reused.
    static constexpr std::uint32_t k_no_location = 0xFFFFFFFFu;
    /// A delay-chain setting that could not be read in the previous fit.
    static constexpr std::uint32_t k_unread_delay_setting = 0x100000u;

    // Tables keyed by atom id, by global id or by name. Maps that are walked to change the netlist or to write lines
    // are ordered; the others only answer lookups.
    using ID_TO_GID = std::unordered_map<std::uint32_t, std::uint32_t>;
    using GID_TO_COUNT = std::map<std::uint32_t, std::uint32_t>;
    using NODE_SET = std::unordered_set<const CDB_ATOM_NODE*>;
    using ITERM_SET = std::unordered_set<const CDB_ATOM_ITERM*>;
    using NAME_TO_NAME = std::map<std::string, std::string>;
    // The name tables of one netlist: name to atom (null for a name that several atoms bear), atom to name and
    // output to name.
    using NAME_TO_NODE = std::unordered_map<std::string, CDB_ATOM_NODE*>;
    using NODE_TO_NAME = std::unordered_map<const CDB_ATOM_NODE*, std::string>;
    using OTERM_TO_NAME = std::unordered_map<const CDB_ATOM_OTERM*, std::string>;

    /// Runs the difference when the environment has a compiler facade; is_valid() tells its verdict.
    explicit FITCC_PREFIT_DIFF(FITCC_ENV* env);
    ~FITCC_PREFIT_DIFF();
    FITCC_PREFIT_DIFF(const FITCC_PREFIT_DIFF&) = delete;
    FITCC_PREFIT_DIFF& operator=(const FITCC_PREFIT_DIFF&) = delete;

    /// False means that no constraint may be reused. Once false it stays so.
    bool is_valid() const { return m_valid; }

    // ---- The driver and its files.
    bool run_diff();
    void write_out_prefit_netlist(const std::string& file_name, const CDB_ATOM_NETLIST* netlist) const;
    /// Null when the netlist cannot be read. Each table may be null.
    std::unique_ptr<CDB_ATOM_NETLIST> load_netlist_from_disk(const std::string& file_name, NAME_TO_NODE* name_to_node,
                                                             NODE_TO_NAME* node_to_name,
                                                             OTERM_TO_NAME* oterm_to_name) const;
    void build_name_tables(const CDB_ATOM_NETLIST* netlist, NAME_TO_NODE* name_to_node, NODE_TO_NAME* node_to_name,
                           OTERM_TO_NAME* oterm_to_name) const;

    // ---- The structural difference.
    static bool is_fib(const CDB_ATOM_NODE* node);
    int collect_fib_nodes(const CDB_ATOM_NETLIST* netlist, const NODE_TO_NAME* names, NODE_SET* fibs) const;
    static void get_connected_iterms(const CDB_ATOM_NODE* node, std::vector<CDB_ATOM_ITERM*>* iterms);
    bool fitcc_prefit_structural_diff(const CDB_ATOM_NETLIST* old_netlist, const CDB_ATOM_NETLIST* new_netlist,
                                      const NODE_SET& old_fibs, const NODE_TO_NAME& old_names,
                                      const NODE_TO_NAME& new_names, const NAME_TO_NODE& name_to_new_node,
                                      const NODE_SET& new_fibs);

    // ---- The previous post-fit information.
    bool load_old_postfit_netlist();
    void collect_old_postfit_info(CDB_DB_ENTRIES* post_fit_db_entries);

    // ---- The mapping of current atoms to old locations.
    void build_mapping(const CDB_ATOM_NETLIST* old_netlist, CDB_ATOM_NETLIST* current_netlist,
                       const NODE_TO_NAME& old_node_to_name, const NAME_TO_NODE& old_name_to_node);
    /// For an atom that the fitter created after the difference.
    void record_reused_location(const CDB_ATOM_NODE* atom, std::uint32_t gid);
    /// The id of the old post-fit atom that matches a current atom no name or cone identified; k_no_location if none.
    std::uint32_t match_hard_to_match_node(const CDB_ATOM_NODE* node, const CDB_ATOM_NETLIST* netlist,
                                           const std::set<std::uint32_t>& used_locations) const;
    void update_and_print_unused_constraints(bool remap_only);
    void apply_delay_chain_assignments() const;
    void make_design_change_clusters();

    // ---- Name-based facts of the previous compile.
    int recurse_through_outputs(const CDB_ATOM_NODE* node) const;
    void restore_io_standard(CDB_ATOM_NODE* node) const;
    /// The old locations of the clock-enable blocks, by name.
    void collect_pre_placement_constraints(std::map<std::string, std::uint32_t>* gids) const;
    bool clock_control_matches_location(const std::string& name, std::uint32_t gid) const;

    // ---- Invalidation.
    /// Hands out the atom's reusable location (also an invalid one) and invalidates it; true when it was valid.
    bool take_reusable_location(const CDB_ATOM_NODE* node, std::uint32_t* gid = nullptr);
    void invalidate_constraints_in_invalid_locations(bool all);
    void invalidate_all_constraints();
    void invalidate_fanout_locations_of_changed_clock(const CDB_ATOM_NODE* clock);
    void grow_cluster_through_fanouts(const CDB_ATOM_NODE* node, FITCC_DESIGN_CHANGE_CLUSTER* cluster,
                                      NODE_SET* visited) const;
    void grow_cluster_through_fanins(const CDB_ATOM_NODE* node, FITCC_DESIGN_CHANGE_CLUSTER* cluster,
                                     NODE_SET* visited) const;
    void print_constraint_statistics() const;
    void find_invalid_locations();
    void increase_invalidation_for_design_change();
    void fitcc_prefit_verify_placement() const;

    // ---- Netlist steps before placement.
    /// Converts the candidates that can still become LUT-RAMs, grouped by the LAB that they reuse.
    void convert_lutram_candidates();
    void populate_duplicates_info();
    /// The record of a register whose duplicate is to be rebuilt; null when it has none or it was used.
    FITCC_REUSABLE_INTRA_ALE_DUPLICATE_INFO* get_reusable_intra_ale_duplicate(const std::string& name);
    void mark_duplicate_used(const std::string& name);
    int repair_duplicate_driver(const std::unordered_map<std::uint32_t, CDB_ATOM_NODE*>& location_map,
                                const CDB_ATOM_ITERM* old_iterm) const;
    void print_node_info(const CDB_ATOM_NODE* node, bool show_inputs, bool show_outputs,
                         const NODE_TO_NAME* names) const;
    void fix_up_connectivity(NODE_SET* rotated);

    // ---- Names and locations.
    /// Whether the text after the name's last '~' contains the pattern; `base` gets the name cut before it.
    static bool split_name_at_suffix(std::string name, const char* pattern, std::string* base = nullptr);
    static std::string get_base_name(const std::string& name);
    void get_gid_location(std::uint32_t gid, int* x, int* y, int* sub_location) const;

    // ---- What the constraint-reuse manager reads.
    /// Current atom id to reusable global id; k_no_location marks a changed or invalidated atom.
    const ID_TO_GID& get_reused_constraints() const { return m_reused_constraints; }
    /// Current RAM atom id to the RAM usage code of the previous fit.
    const ID_TO_GID& get_reused_ram_usages() const { return m_reused_ram_usages; }
    /// LAB global ids whose constraints must not be reused; the manager adds to it.
    GID_TO_COUNT& get_invalid_locations() { return m_invalid_locations; }
    /// Old post-fit name to current name.
    const NAME_TO_NAME& get_old_to_new_name_translation() const { return m_old_to_new_name_translation; }
    const ITERM_SET& get_iterms_fed_by_duplicates() const { return m_iterms_fed_by_duplicates; }
    const ITERM_SET& get_dedicated_iterms_fed_by_duplicates() const { return m_dedicated_iterms_fed_by_duplicates; }
    /// Global id of an old atom that a wire LUT fed, to that wire LUT's input usage.
    const std::map<std::uint32_t, int>& get_old_postfit_wirelut_destinations() const
    {
        return m_old_postfit_wirelut_destinations;
    }
    const std::vector<FITCC_LUTRAM_INFO>& get_lutram_conversion_candidates() const
    {
        return m_lutram_conversion_candidates;
    }
    const std::vector<FITCC_DESIGN_CHANGE_CLUSTER>& get_design_change_clusters() const
    {
        return m_design_change_clusters;
    }
    NODE_SET& get_inserted_wirelut_nodes() { return m_inserted_wirelut_nodes; }
    NODE_SET& get_inserted_duplicate_nodes() { return m_inserted_duplicate_nodes; }
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO* get_hierarchy_info() const { return m_hierarchy_info; }

    // The configuration parameters of an I/O atom's delay chains, kept and restored together.
    static const int k_delay_chain_parameters[4];

private:
    struct CONE_FRAME;
    bool compare_fib_cone(const CDB_ATOM_NODE* old_node, const CDB_ATOM_NODE* new_node, int start_depth,
                          std::unordered_map<const CDB_ATOM_NODE*, int>* marks, const NODE_SET& old_fibs,
                          const NODE_SET& new_fibs, const NODE_TO_NAME& old_names, const NODE_TO_NAME& new_names);
    void enter_cone_frame(std::vector<CONE_FRAME>* stack, std::size_t index,
                          std::unordered_map<const CDB_ATOM_NODE*, int>* marks, const NODE_SET& old_fibs,
                          const NODE_SET& new_fibs, const NODE_TO_NAME& old_names, const NODE_TO_NAME& new_names);
    void remove_ambiguous_matches();
    void grow_cluster(const CDB_ATOM_NODE* start, bool through_fanouts, FITCC_DESIGN_CHANGE_CLUSTER* cluster,
                      NODE_SET* visited) const;
    void collect_old_lutram_cells();
    void collect_old_locations(int* num_valid_locations, int* num_ram_usages, int* num_rams);
    void collect_old_duplicates(int* num_duplicates);
    bool has_valid_constraint(const CDB_ATOM_NODE* atom) const;
    std::uint32_t get_location_of_gid(std::uint32_t gid) const;
    void mark_lutram_candidates_non_critical();
    /// The LAB of the location that a checked LUT-RAM candidate reuses.
    std::uint32_t get_reused_lab_of(const CDB_ATOM_NODE* ram_atom) const;
    void map_unmatched_rams_and_macs(CDB_ATOM_NETLIST* current_netlist, int* num_found);
    std::string get_old_name(int old_id) const;
    std::string get_output_base_name() const;
    CDB_ATOM_NETLIST* get_current_netlist() const;
    bool try_remap_late_atom_by_name(CDB_ATOM_NODE* atom);
    void rotate_lut_inputs(CDB_ATOM_NODE* lut, NODE_SET* rotated, int* num_extended, int* num_carry, int* num_unlocked);

    FITCC_ENV* m_env;
    CMP_FACADE* m_facade;
    // The previous post-fit databases, whose atoms later steps hold.
    std::unique_ptr<CDB_DB_ENTRIES> m_old_postfit_entries;
    CDB_ATOM_NETLIST* m_old_postfit_netlist = nullptr;
    // Structural difference.
    NODE_SET m_different_node_set;
    NODE_SET m_same_node_set;
    std::unordered_map<const CDB_ATOM_NODE*, const CDB_ATOM_NODE*> m_new_to_old_mapping;
    // Previous post-fit information.
    std::map<std::string, int> m_old_postfit_name_to_id;
    std::unordered_map<int, std::string> m_old_postfit_id_to_name;
    ID_TO_GID m_old_postfit_locations_by_id;
    std::unordered_map<std::uint32_t, CDB_ATOM_NODE*> m_old_postfit_locations_to_node;
    std::unordered_map<std::uint32_t, int> m_old_postfit_basic_types;
    std::unordered_map<std::uint32_t, int> m_old_postfit_ram_usages;
    GID_TO_COUNT m_old_postfit_lab_node_counts;
    std::map<std::string, int> m_lutram_base_name_to_id;
    std::map<std::string, CDB_ATOM_NODE*> m_old_postfit_clkctrl_by_name;
    std::map<std::string, FITCC_DELAY_CHAIN_INFO> m_old_postfit_delay_chain_info;
    std::map<std::string, int> m_old_postfit_io_standards;
    // In node-list order: each input has one source, so it enters once.
    std::vector<CDB_ATOM_ITERM*> m_old_postfit_iterms_fed_by_duplicates;
    std::map<std::string, CDB_ATOM_ITERM*> m_old_postfit_dedicated_duplicate_iterms;
    std::map<std::string, int> m_old_postfit_duplicated_names;
    // Mapping.
    NAME_TO_NAME m_new_to_old_name_translation;
    ID_TO_GID m_reused_constraints;
    ID_TO_GID m_reused_ram_usages;
    NAME_TO_NAME m_old_to_new_name_translation;
    std::vector<FITCC_LUTRAM_INFO> m_lutram_conversion_candidates;
    std::map<std::uint32_t, int> m_old_postfit_wirelut_destinations;
    // Duplicates and fitter-created atoms.
    std::map<std::string, FITCC_REUSABLE_INTRA_ALE_DUPLICATE_INFO> m_reusable_intra_ale_duplicates;
    ITERM_SET m_iterms_fed_by_duplicates;
    ITERM_SET m_dedicated_iterms_fed_by_duplicates;
    NODE_SET m_inserted_wirelut_nodes;
    NODE_SET m_inserted_duplicate_nodes;
    // Invalidation.
    GID_TO_COUNT m_invalid_locations;
    std::vector<FITCC_DESIGN_CHANGE_CLUSTER> m_design_change_clusters;
    // Switches and family.
    bool m_debug_msg = false;
    bool m_verbose_debug_msg = false;
    float m_prefit_diff_threshold = 0.2f;
    bool m_check_lutram_criticality = false;
    bool m_check_io_standards = false;
    // Verdict and counts.
    bool m_valid = false;
    std::uint32_t m_max_node_id = 0;
    std::uint32_t m_num_total_nodes = 0;
    std::uint32_t m_num_invalidated = 0;
    std::uint32_t m_num_found_constraints = 0;
    // The current die.
    const DDKN_PLACE_INFO* m_place_info = nullptr;
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO* m_hierarchy_info = nullptr;
    std::uint32_t m_min_design_change_cluster_size = 5;
    float m_design_change_multiplier = 1.5f;
};
