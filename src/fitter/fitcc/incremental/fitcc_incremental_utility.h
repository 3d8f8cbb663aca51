// The fitter's one entry to everything that reuses an earlier compile: design partitions that keep their fit, the
// empty-partition flow, rapid recompile, and what the earlier compile measured and decided. It owns the three
// utilities that the refit preparation makes and forwards most questions to one of them, with a fixed answer while
// that one does not exist.
#pragma once

#include "platform/base/text.h"

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class AMM_ATOM_MOD_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class DEV_PAD;
class FITCC_DESIGN;
class FITCC_EMPTY_UTILITY;
class FITCC_ENV;
class FITCC_RCF_RETRY_COPY;
class FITCC_RR_UTILITY;
class FITCC_ZIC_UTILITY;
class FMAIN_LOCATION_CONSTRAINT;
class RCF_FILTER;
class RCF_INTERFACE_WRAPPER;
class U2B_BCM_NETLIST;
class ZTK_EMPTY_FILTER;
class ZTK_RCF_UTIL;
struct AMM_ITERM_INFO;
struct THR_DRL_LIBRARY;
class ZTK_ZIC_RPT;

class FITCC_INCREMENTAL_UTILITY {
public:
    explicit FITCC_INCREMENTAL_UTILITY(FITCC_ENV* env);
    ~FITCC_INCREMENTAL_UTILITY();
    FITCC_INCREMENTAL_UTILITY(const FITCC_INCREMENTAL_UTILITY&) = delete;
    FITCC_INCREMENTAL_UTILITY& operator=(const FITCC_INCREMENTAL_UTILITY&) = delete;

    // The flow.
    bool using_post_fit_netlists() const { return m_using_post_fit_netlists; }
    bool has_routing_constraints() const { return m_has_routing_constraints; }
    void set_constrained_route_stats(int num_nets, int num_constrained_nets);
    void set_partition_constrained_route_stats(int requested, int total,
                                               const std::vector<std::vector<int>>& requested_matrix,
                                               const std::vector<std::vector<int>>& total_matrix);
    bool should_run_incremental_dat() const;
    void compute_per_partition_used_tiles();

    // Atom queries of the spare-pin flow.
    bool is_atom_fed_by_pll(const CDB_ATOM_NODE* atom) const;
    bool does_oterm_feed_pll(const CDB_ATOM_OTERM* oterm) const;
    bool is_differential_neg_pin(const CDB_ATOM_NODE* atom) const;
    bool is_hssi_pin(const CDB_ATOM_NODE* atom) const;

    // The routing constraints of the process, and their copy for a retry.
    bool re_to_rcf();
    void clear_re_network(bool keep_atom_locations);
    // Where the caller allows it, the earlier routing's filter pass may go on beside the engine's placement: the engine
    // then completes the constraints once the placement has ended, before it reads them (complete_rcf_for_engine).
    bool create_postfit_rcf(bool allows_filter_beside_placement = false);
    // Completes what create_postfit_rcf() left to go on beside the placement, and copies the set for a retry; nothing
    // otherwise.
    void complete_rcf_for_engine();
    bool save_rcf_for_retry();
    // The engine reads the nets of the set alone, in their order: its placement records and its index go before it,
    // where the router would let go of the set. The copy for a retry is written from the nets and the records that go
    // on a thread of its own while the engine places or routes; the sets of the empty-partition flow, which its
    // utility keeps, stay whole, and their copy is written at once. A set that create_postfit_rcf() left to be
    // completed is copied once it is (complete_rcf_for_engine).
    void save_rcf_for_retry_and_trim_for_engine();
    // Waits for the copy that is being written, if any. One that cannot be written leaves the set whole again, as it
    // would have stayed had the copy been written at once and failed.
    void finish_rcf_for_retry();
    bool load_rcf_for_retry();
    // Once the router has read the routes that the process's set keeps, nothing of the attempt reads its nets again:
    // they go, so that they do not lie beside the routing as it is made, and a later attempt reads the copy for a
    // retry back. The sets of the empty-partition flow, which its utility keeps, stay whole.
    void release_rcf_once_read_by_router();
    // Waits until the nets that the router let go are freed.
    void finish_rcf_release();
    // False, and the user is told, when the set that the router let go cannot be read back.
    bool restore_rcf_released_by_router();
    bool adjust_rcf_for_ram_split(const std::vector<CDB_ATOM_NODE*>* split_rams);
    bool adjust_rcf_port_names();

    // What the earlier compile left.
    bool have_previous_compilation_connection_info() const;
    const AMM_ITERM_INFO* get_previous_compilation_connection_info(const CDB_ATOM_ITERM* iterm) const;
    int get_previous_compilation_slack(const CDB_ATOM_ITERM* iterm, bool hold) const;
    // Empties the map, then enters the earlier location of each atom that qualifies for soft preservation.
    bool load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>* gids) const;
    bool get_name_at_gid_from_previous_compilation(unsigned gid, std::string* name) const;

    // Once for each environment, before fitting. The earlier routing that it loads may still be in reading after it.
    bool prepare_postfit_nodes_for_refit();
    // Waits for the earlier routing's read, if any, and tells the user what its load tells.
    void finish_loading_earlier_routing() const;
    // USABLE_PIN, or what the configuration scheme takes the pad for.
    static constexpr std::string_view USABLE_PIN = "usable";
    std::string is_pin_needed_for_programming(const DEV_PAD* pad) const;

    // The partition utility's routing side.
    RCF_INTERFACE_WRAPPER* get_raw_rcf() const;
    ZTK_RCF_UTIL* get_rcf_util(bool recreate);
    bool partition_preserves_routing(int partition) const;
    bool does_clock_routing_match_previous_compile(const CDB_ATOM_OTERM* oterm, unsigned gid);
    bool does_clock_routing_match_previous_compile(const std::string& name, unsigned gid);
    bool has_postfit_fanout(const CDB_ATOM_OTERM* oterm) const;
    bool has_routing_constraints(const CDB_ATOM_ITERM* iterm);
    void update_iterm_routing_preservation_info(const CDB_ATOM_ITERM* old_iterm, const CDB_ATOM_ITERM* new_iterm);
    int get_rcf_row_clock_capacity_reduction(int x, int y) const;

    // The empty-partition flow hides preserved logic from the engine.
    bool is_empty_flow_enabled() const;
    bool is_empty_node(const CDB_ATOM_NODE* atom) const;
    bool has_cached_postfit_gid(const CDB_ATOM_NODE* atom, unsigned* gid) const;
    void register_rcf(RCF_INTERFACE_WRAPPER* map_rcf, RCF_INTERFACE_WRAPPER* re_rcf);
    // Takes the netlist over.
    void register_bcm_netlist(std::shared_ptr<U2B_BCM_NETLIST> netlist);
    bool determine_hide_set(ZTK_EMPTY_FILTER* filter);
    bool hide_locked_nodes(ZTK_EMPTY_FILTER* filter);
    bool show_locked_nodes(bool fit_succeeded, bool will_retry);
    bool has_locked_nodes() const;
    bool filter_re_rcf(RCF_FILTER* filter);
    bool cache_postfit_gids();

    // Rapid recompile: the delay budgets of the fit, kept with the final slacks for the next compile.
    void save_connection_delay_budgets(const CDB_ATOM_ITERM* iterm, float min_budget, float max_budget);
    void clear_saved_connection_delay_budgets();
    // The final slacks begin beside the fit's checks and are kept once the checks have passed. Answers whether they
    // began.
    bool start_extra_fitter_info_beside();
    void save_extra_fitter_info();

    // The owned utilities, made by the refit preparation; null before it.
    FITCC_ZIC_UTILITY* get_zic_util() const { return m_zic_util; }
    FITCC_RR_UTILITY* get_rr_util() const { return m_rr_util; }
    FITCC_EMPTY_UTILITY* get_empty_util() const { return m_empty_util; }

    // What the earlier compile measured of each connection, read when the rapid-recompile utility first needs it.
    bool load_previous_compilation_connection_info();

    // The rapid-recompile hints: where each re-synthesised atom stood in the earlier fit, in netlist order.
    using HINTS = std::vector<std::pair<CDB_ATOM_NODE*, FMAIN_LOCATION_CONSTRAINT>>;
    bool collect_hints_for_postmap_nodes(HINTS* hints);
    bool apply_hints_for_postmap_nodes(const HINTS* hints);

private:
    void set_flow_attributes();
    void delete_rcf_wrapper_object();
    void create_owned_utilities();
    void prepare_partitions(bool* result);
    void mark_ground_cells_for_report() const;
    bool may_filter_beside_placement() const;
    // What follows the making of the set: the report's ground cells, the hold fix-up and the pruning.
    bool finish_postfit_rcf();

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
    std::unique_ptr<FITCC_RCF_RETRY_COPY> m_retry_copy;     // while it is being written
    const RCF_INTERFACE_WRAPPER* m_rcf_emptied_by_router = nullptr;
    std::future<void> m_rcf_release; // of the nets that the router let go, while they are freed
    int m_num_nets = 0;
    int m_num_constrained_nets = 0;
};
