// The one implementation of the partial-reconfiguration utility. Its parts: the life of the object and the recording
// of boundary ports (fitcc_pr_utility.cpp), the discovery of PR regions and CVP partitions (fitcc_pr_discovery.cpp),
// the queries (fitcc_pr_queries.cpp) and the records of global signals with their dump (fitcc_pr_globals.cpp).
#pragma once

#include "fitter/fitcc/regions/fitcc_pr_utility.h"

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_HIERARCHY;
class ZTK_PR_BOUNDARY_NAMES;
class HDB_INSTANCE_NAME;
class RCF_INTERFACE_WRAPPER;
class FITCC_ENV;
class IDU_PARTITION_MANAGER;
class TSU_REGION;
class TSU_REGION_MANAGER;

// Every atom that the utility makes carries these two bits; bit 54 tells its boundary atoms apart.
inline constexpr int k_fitcc_pr_boundary_atom_bit = 54;
inline constexpr int k_fitcc_pr_created_atom_bit = 42;

// Orders terminals by their atom's id, port type and literal index, so that no order depends on where they lie.
struct FITCC_PR_TERM_LESS {
    bool operator()(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) const;
    bool operator()(const CDB_ATOM_OTERM* a, const CDB_ATOM_OTERM* b) const;
};
using FITCC_PR_ITERM_SET = std::set<CDB_ATOM_ITERM*, FITCC_PR_TERM_LESS>;

class FITCC_PR_UTILITY_IMPL final : public FITCC_PR_UTILITY {
public:
    FITCC_PR_UTILITY_IMPL();
    ~FITCC_PR_UTILITY_IMPL() override;
    FITCC_PR_UTILITY_IMPL(const FITCC_PR_UTILITY_IMPL&) = delete;
    FITCC_PR_UTILITY_IMPL& operator=(const FITCC_PR_UTILITY_IMPL&) = delete;

    bool is_pr_compile() const override { return m_is_pr_compile; }
    bool has_pr_partitions() const override { return !m_pr_partition_ids.empty(); }
    bool has_cvp_partitions() const override { return !m_cvp_partition_ids.empty(); }
    bool has_pr_or_cvp_partitions() const override { return has_pr_partitions() || has_cvp_partitions(); }
    bool is_pr_partition(int pid) const override { return m_pr_partition_ids.contains(pid); }
    bool is_cvp_partition(int pid) const override { return m_cvp_partition_ids.contains(pid); }
    bool is_pr_or_cvp_partition(int pid) const override { return is_pr_partition(pid) || is_cvp_partition(pid); }
    CDB_ATOM_OTERM* get_boundary_port_driver(int port) const override;
    int get_tsu_id_for_pid(int pid) const override;
    bool has_atom_locations() const override { return !m_atom_id_to_loc_map.empty(); }
    void get_atom_location(int atom_id, int& x, int& y, int& sub_location) const override;
    std::uint32_t get_cached_postfit_gid(const CDB_ATOM_NODE* atom) const override;
    bool is_pr_atom(const CDB_ATOM_NODE* atom) const override;
    bool is_cvp_atom(const CDB_ATOM_NODE* atom) const override;
    bool is_pr_or_cvp_atom(const CDB_ATOM_NODE* atom) const override { return is_pr_atom(atom) || is_cvp_atom(atom); }
    int get_pr_tsu_id_for_node(const CDB_ATOM_NODE* atom) const override;
    bool is_pr_excluded_iterm(const CDB_ATOM_ITERM* input) const override;
    bool use_gnd_lut_and_or_gate() const override { return m_create_gnd_lut_and_or_gate; }
    bool is_pr_partition_input_wirelut(const CDB_ATOM_NODE* atom) const override;
    bool is_pr_partition_output_wirelut(const CDB_ATOM_NODE* atom) const override;
    bool is_modifiable_iterm(const CDB_ATOM_ITERM* input) const override;
    bool is_modifiable_oterm(const CDB_ATOM_OTERM* output) const override;
    bool is_global_wire_element(int element) const override;
    void add_global_oterm_at_location(int x, int y, const CDB_ATOM_OTERM* output) override;
    void clear_location_to_global_oterm() override { m_location_to_global_oterm.clear(); }
    void get_global_signal_rr_nodes(std::vector<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>* nodes) override;
    void add_region_for_gid(std::uint32_t gid, std::uint32_t from_gid, CDB_ATOM_OTERM* output, const FPP_BBOX* box,
                            bool static_fanout) override;
    void reset() override;
    void create_pr_bitmasks() override;
    bool check_pr_assignments() override;
    void reserved_operation() override {}
    bool insert_pr_boundary_port_atoms(int port_type) override;
    void set_hslp_region_ids() override;
    void attribute_pr_bits() override;
    bool is_pr_bitmask_creation_enabled() const override;
    void set_scrub_enabled(bool enabled) override { m_scrub_enabled = enabled; }
    bool is_pr_region(int region_id) const override { return m_pr_region_ids.contains(region_id); }
    int get_num_pr_regions() const override { return static_cast<int>(m_pr_region_ids.size()); }
    const FITCC_PR_GLOBAL_GID_INFO& get_region_for_gid(std::uint32_t gid) const override;
    void dump_region_for_gid(const char* file_name) const override;
    void add_polygon_for_tsu_id(const TSU_POLYGON& polygon, int region_id) override;
    const TSU_POLYGON* get_polygon_for_tsu_id(int region_id) const override;
    void set_atom_location(int atom_id, int x, int y, int sub_location) override;
    void clear_atom_locations() override { m_atom_id_to_loc_map.clear(); }
    bool reserved_query() const override { return false; }
    const std::set<int>* get_global_signal_ids_at_location(int x, int y) const override;
    LOCATION_ITERATOR location_to_global_oterm_begin() const override;
    LOCATION_ITERATOR location_to_global_oterm_end() const override;
    bool has_location_to_global_oterm() const override { return !m_location_to_global_oterm.empty(); }
    CDB_ATOM_OTERM* get_global_oterm(int id) const override;

    // For the boundary-port insertion.
    CDB_ATOM_OTERM* get_oterm_for_descriptor(const FITCC_PR_OTERM_DESCRIPTOR& descriptor) const;
    CDB_ATOM_HIERARCHY* get_top_atom_hierarchy() const;
    static void replace_char_in_name(std::string& name, char from, char to);
    void set_boundary_port_driver(int port, CDB_ATOM_OTERM* output) { m_boundary_port_drivers[port] = output; }
    void clear_boundary_port_iterms(int port);
    bool are_node_and_fanouts_core_atoms(const CDB_ATOM_OTERM* output) const;

    // Read by tests and by the insertion.
    const std::set<int>& get_pr_region_ids() const { return m_pr_region_ids; }
    const std::set<int>& get_pr_partition_ids() const { return m_pr_partition_ids; }
    const std::set<int>& get_cvp_partition_ids() const { return m_cvp_partition_ids; }
    const std::map<int, FITCC_PR_ITERM_SET>& get_boundary_port_iterms() const { return m_boundary_port_iterms; }
    const std::map<int, CDB_ATOM_OTERM*>& get_boundary_port_drivers() const { return m_boundary_port_drivers; }
    const std::set<const CDB_ATOM_OTERM*, FITCC_PR_TERM_LESS>& get_global_boundary_oterms() const
    {
        return m_global_boundary_oterms;
    }
    bool is_static_region_compiled() const { return m_static_region_compiled; }
    bool is_debug() const { return m_debug; }

    // Discovery; both rebuild what they find.
    bool find_pr_regions();
    bool find_cvp_partitions();

private:
    void initialize();
    void clear_data();
    void clear_partition_data();
    bool find_pr_and_cvp_partitions();
    void add_pr_region_partitions(const TSU_REGION& region);
    void record_boundary_ports();
    void add_boundary_port_iterm(int port, CDB_ATOM_ITERM* input) { m_boundary_port_iterms[port].insert(input); }
    void dump_netlist_after_pr_operation();

    // The boundary atoms.
    int get_root_boundary_port(int port) const;
    // Whether the ports of the partition belong to what this compile makes, not to an imported persona.
    bool is_port_of_compiled_partition(int pid) const;
    bool insert_pr_input_atoms();
    bool insert_pr_output_atoms();
    HDB_INSTANCE_NAME* find_boundary_port_name(int bpid, std::string_view ext) const;
    // What names the input pass's atom of that kind below the port's name; see ZTK_PR_BOUNDARY_NAMES.
    std::string input_atom_suffix(int bp, std::string_view kind) const;
    CDB_ATOM_NODE* add_created_atom(std::unique_ptr<CDB_ATOM_NODE> atom, int partition);
    // With virtual pins on, the wire becomes one: bit CDB_ATOM_BITS_VIRTUAL_IO and what its output stands for.
    // `legality` is the text of the internal error for a wire that cannot carry the bit.
    void make_virtual_io(CDB_ATOM_NODE* wire, CDB_ATOM_OTERM* wire_out, bool at_region_input,
                         const char* legality) const;
    void connect_region_input(int bp, CDB_ATOM_OTERM* driver, CDB_ATOM_ITERM* entry, CDB_ATOM_NODE* wire_node);
    void insert_input_wire_lut(int bp);
    void move_boundary_port_source(int up, int bp, const CDB_ATOM_OTERM* old_output, CDB_ATOM_OTERM* new_output);
    bool create_pr_gnd_atoms();
    void insert_input_or_gate(int bp);
    const CDB_ATOM_NODE* find_reusable_output_wire(int bp, const CDB_ATOM_OTERM* driver) const;

    // The routing that global signals keep from the previous compile. With a null vector, nothing is made.
    void get_original_fhv_resources(const RCF_INTERFACE_WRAPPER* rcf,
                                    std::vector<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>* nodes,
                                    std::unordered_set<std::string>& names) const;

    // The checks of the assignments; each reports every violation it finds.
    bool check_pr_region_overlaps() const;
    bool check_pr_region_members() const;
    bool has_unenclosed_big_block(const TSU_REGION& region) const;
    bool check_pr_locked_locations() const;
    int get_global_signal_id(const CDB_ATOM_OTERM* output);

    bool m_static_region_compiled = false;
    bool m_create_virtual_ios = false;
    bool m_is_pr_compile = false;
    bool m_scrub_enabled = false;
    bool m_debug = false;
    bool m_create_gnd_lut_and_or_gate = false;
    std::set<int> m_pr_region_ids;
    std::set<int> m_pr_partition_ids;
    std::set<int> m_cvp_partition_ids;
    std::map<int, int> m_pid_to_tsu_id;
    std::uint32_t m_dump_count = 0;
    std::unique_ptr<std::ostringstream> m_debug_dump; // for "pr_debug.echo", only while debugging
    FITCC_ENV* m_env = nullptr;
    const TSU_REGION_MANAGER* m_region_manager = nullptr;
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager = nullptr;
    const IDU_PARTITION_MANAGER* m_partition_manager = nullptr;
    std::map<int, FITCC_PR_ITERM_SET> m_boundary_port_iterms;
    std::map<int, CDB_ATOM_OTERM*> m_boundary_port_drivers;
    std::map<int, CDB_ATOM_NODE*> m_pid_to_gnd_node_map;
    std::set<const CDB_ATOM_OTERM*, FITCC_PR_TERM_LESS> m_global_boundary_oterms;
    std::map<int, FITCC_LOCATION_TRIPLE> m_atom_id_to_loc_map;
    FITCC_PR_LOCATION_TO_GLOBAL_OTERM_MAP m_location_to_global_oterm;
    std::map<FITCC_PR_OTERM_DESCRIPTOR, int> m_oterm_to_global_signal_id_map;
    std::vector<FITCC_PR_OTERM_DESCRIPTOR> m_global_signal_id_to_oterm_map;
    std::map<int, std::unique_ptr<TSU_POLYGON>> m_tsu_id_to_polygon;
    std::map<std::uint32_t, FITCC_PR_GLOBAL_GID_INFO> m_gid_to_region_info;
    FITCC_PR_GLOBAL_GID_INFO m_empty_gid_info;
    std::unique_ptr<const ZTK_PR_BOUNDARY_NAMES> m_input_names; // during the input pass
};
