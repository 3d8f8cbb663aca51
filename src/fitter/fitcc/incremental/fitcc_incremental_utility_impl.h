// The implementation of FITCC_INCREMENTAL_UTILITY. It owns the three utilities that the refit preparation makes and
// forwards most questions to one of them, with a fixed answer while that one does not exist.
#pragma once

#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"

#include "platform/placement/fmain_location_constraint.h"

#include <memory>
#include <utility>

class AMM_ATOM_MOD_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class FITCC_DESIGN;
class FITCC_EMPTY_UTILITY;
class FITCC_RR_UTILITY;
class FITCC_ZIC_UTILITY;
class RCF_INTERFACE_WRAPPER;
struct THR_DRL_LIBRARY;
class ZTK_ZIC_RPT;

class FITCC_INCREMENTAL_UTILITY_IMPL {
public:
    // The rapid-recompile hints: where each re-synthesised atom stood in the earlier fit, in netlist order.
    using HINTS = std::vector<std::pair<CDB_ATOM_NODE*, FMAIN_LOCATION_CONSTRAINT>>;

    explicit FITCC_INCREMENTAL_UTILITY_IMPL(FITCC_ENV* env);
    ~FITCC_INCREMENTAL_UTILITY_IMPL();
    FITCC_INCREMENTAL_UTILITY_IMPL(const FITCC_INCREMENTAL_UTILITY_IMPL&) = delete;
    FITCC_INCREMENTAL_UTILITY_IMPL& operator=(const FITCC_INCREMENTAL_UTILITY_IMPL&) = delete;

    // The flow.
    bool using_post_fit_netlists() const { return m_using_post_fit_netlists; }
    bool has_routing_constraints() const { return m_has_routing_constraints; }
    void set_constrained_route_stats(int num_nets, int num_constrained_nets);
    void set_partition_constrained_route_stats(int requested, int total,
                                               const std::vector<std::vector<int>>& requested_matrix,
                                               const std::vector<std::vector<int>>& total_matrix);
    bool should_run_incremental_dat() const;
    void compute_per_partition_used_tiles();

    bool is_atom_fed_by_pll(const CDB_ATOM_NODE* atom) const;
    bool does_oterm_feed_pll(const CDB_ATOM_OTERM* oterm) const;
    bool is_differential_neg_pin(const CDB_ATOM_NODE* atom) const;
    bool is_hssi_pin(const CDB_ATOM_NODE* atom) const;

    // The routing constraints of the process.
    bool re_to_rcf();
    void clear_re_network(bool keep_atom_locations);
    bool create_postfit_rcf();
    bool save_rcf_for_retry();
    bool load_rcf_for_retry();
    void release_rcf_once_read_by_router();
    void trim_rcf_for_engine();
    bool restore_rcf_released_by_router();
    bool adjust_rcf_for_ram_split(const std::vector<CDB_ATOM_NODE*>* split_rams);
    bool adjust_rcf_port_names();

    // What the earlier compile left.
    bool load_previous_compilation_connection_info();
    bool have_previous_compilation_connection_info() const;
    const AMM_ITERM_INFO* get_previous_compilation_connection_info(const CDB_ATOM_ITERM* iterm) const;
    int get_previous_compilation_slack(const CDB_ATOM_ITERM* iterm, bool hold) const;
    bool load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>* gids) const;
    bool get_name_at_gid_from_previous_compilation(unsigned gid, std::string* name) const;

    // The refit preparation.
    bool prepare_postfit_nodes_for_refit();
    bool collect_hints_for_postmap_nodes(HINTS* hints);
    bool apply_hints_for_postmap_nodes(const HINTS* hints);
    std::string is_pin_needed_for_programming(const DEV_PAD* pad) const;

    // Forwarded to the partition utility.
    RCF_INTERFACE_WRAPPER* get_raw_rcf() const;
    ZTK_RCF_UTIL* get_rcf_util(bool recreate);
    bool partition_preserves_routing(int partition) const;
    bool does_clock_routing_match_previous_compile(const CDB_ATOM_OTERM* oterm, unsigned gid);
    bool does_clock_routing_match_previous_compile(const std::string& name, unsigned gid);
    bool has_postfit_fanout(const CDB_ATOM_OTERM* oterm) const;
    bool has_routing_constraints(const CDB_ATOM_ITERM* iterm);
    void update_iterm_routing_preservation_info(const CDB_ATOM_ITERM* old_iterm, const CDB_ATOM_ITERM* new_iterm);
    int get_rcf_row_clock_capacity_reduction(int x, int y) const;

    // Forwarded to the empty-partition utility.
    bool is_empty_flow_enabled() const;
    bool is_empty_node(const CDB_ATOM_NODE* atom) const;
    bool has_cached_postfit_gid(const CDB_ATOM_NODE* atom, unsigned* gid) const;
    void register_rcf(RCF_INTERFACE_WRAPPER* map_rcf, RCF_INTERFACE_WRAPPER* re_rcf);
    void register_bcm_netlist(std::shared_ptr<U2B_BCM_NETLIST> netlist);
    bool determine_hide_set(ZTK_EMPTY_FILTER* filter);
    bool hide_locked_nodes(ZTK_EMPTY_FILTER* filter);
    bool show_locked_nodes(bool fit_succeeded, bool will_retry);
    bool has_locked_nodes() const;
    bool filter_re_rcf(RCF_FILTER* filter);
    bool cache_postfit_gids();

    // Forwarded to the rapid-recompile utility.
    void save_connection_delay_budgets(const CDB_ATOM_ITERM* iterm, float min_budget, float max_budget);
    void clear_saved_connection_delay_budgets();
    void save_extra_fitter_info();

    FITCC_ZIC_UTILITY* get_zic_util() const { return m_zic_util; }
    FITCC_RR_UTILITY* get_rr_util() const { return m_rr_util; }
    FITCC_EMPTY_UTILITY* get_empty_util() const { return m_empty_util; }

private:
    void set_flow_attributes();
    void delete_rcf_wrapper_object();
    void create_owned_utilities();
    void prepare_partitions(bool* result);
    void mark_ground_cells_for_report() const;

    FITCC_ENV* m_env;
    CDB_CHIP_DB_ENTRY* m_chip_db_entry = nullptr;
    CMP_FACADE* m_cmp = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    FITCC_DESIGN* m_design = nullptr;
    FITCC_ZIC_UTILITY* m_zic_util = nullptr;                     // owned
    FITCC_RR_UTILITY* m_rr_util = nullptr;                       // owned
    FITCC_EMPTY_UTILITY* m_empty_util = nullptr;                 // owned; only in the empty-partition flow
    AMM_ATOM_MOD_MANAGER* m_previous_compilation_util = nullptr; // owned, given back through the library
    ZTK_ZIC_RPT* m_zic_report = nullptr; // the report that this fit created, which the post operations flush
    THR_DRL_LIBRARY* m_amm_lib = nullptr;
    bool m_using_post_fit_netlists = false;
    bool m_has_routing_constraints = false;
    const RCF_INTERFACE_WRAPPER* m_retry_copy_of = nullptr; // the set that the copy for a retry was written from
    const RCF_INTERFACE_WRAPPER* m_rcf_emptied_by_router = nullptr;
    int m_num_nets = 0;
    int m_num_constrained_nets = 0;
};
