// Timing-driven compilation: the fitter's way to the timing netlist, its delays and its slacks.
//
// FITCC_ENV owns the utility and replaces it when the netlist has changed. With timing-driven compilation off it builds
// nothing, unless its creation is forced, and its queries give neutral answers.
#pragma once

#include "platform/placement/fmain_tdc_utility.h"
#include "platform/timing/tapi_root.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/timing/tdc_utility.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CDB_ATOM_OTERM;
class DAT_MERROW_CLOCK_DELAY_FITTER_INTERFACE;
class FITCC_ENV;

inline constexpr int FITCC_TDC_UTILITY_ASSERTED_MIN_DELAY = -1000;

class FITCC_TDB_EDGE_UTILITY : public FMAIN_TDB_EDGE_UTILITY {
public:
    FMAIN_CONNECTION get_cell_and_port_info(const TDB_EDGE* edge) const override;
};

// The delays of one arc at one corner, by the transitions of its input and output.
struct FITCC_ARC_DELAYS {
    int rr, rf, fr, ff;

    bool has(int delay) const { return rr == delay || rf == delay || fr == delay || ff == delay; }
    bool operator==(const FITCC_ARC_DELAYS&) const = default;
};

// The timing netlist that a utility made later would build, and the annotation that it would start with, made
// meanwhile on threads of their own from the atoms as they stand: their kinds, connections and delay chains may not
// change until it is taken or let go, which waits for it. A utility takes the netlist where it was made of the
// utility's atoms with the utility's settings and the annotation of each model where it was made of the utility's
// atoms, each where no edit of their netlist has been counted since; otherwise the utility builds and annotates its
// own, and what was made is let go unread, failure and all.
class FITCC_TIMING_AHEAD {
public:
    FITCC_TIMING_AHEAD(const CDB_ATOM_NETLIST& atoms, const TDC_BUILD_SETTINGS& settings,
                       const std::vector<dat_timing_models>& models);

    // The netlist as it is being made, where it suits; an empty future otherwise.
    std::future<std::unique_ptr<TDB_NETLIST>> take_netlist_if_made_of(const CDB_ATOM_NETLIST& atoms,
                                                                      const TDC_BUILD_SETTINGS& settings);
    TAPI_ANNOTATION_AHEAD& get_annotation() { return m_annotation; }

private:
    const CDB_ATOM_NETLIST& m_atoms;
    TDC_BUILD_SETTINGS m_settings;
    std::uint64_t m_change_count; // of the atoms' netlist as the making started
    std::future<std::unique_ptr<TDB_NETLIST>> m_made;
    TAPI_ANNOTATION_AHEAD m_annotation;
};

class FITCC_TDC_UTILITY : public TDC_UTILITY {
public:
    using SCALING_TEMPLATE = s_tdc_accessories_delay_scaling_template;

    static constexpr int NEUTRAL_SLACK = std::numeric_limits<int>::max();
    static constexpr double NEUTRAL_SLACK_RATIO = 1.0;

    struct OPTIONS {
        bool skip_dat;
        bool force_post_map_routing;
        bool force_utility_creation;
        bool incremental_rebuild;
        // For a builder that analyses the timing netlist at once, which needs no connection's edges: the edges are
        // indexed by pin on a thread of its own meanwhile, and what reads the index waits for it.
        bool index_beside = false;
        // Made since the request, for a utility that builds the timing netlist without delays and whose annotation
        // is not incremental; null for none.
        FITCC_TIMING_AHEAD* timing_ahead = nullptr;
        // For a builder that gives every edge the delay that its connected input carries, with an annotation that is
        // not incremental: the annotation leaves the connected inputs their delays, and only the others take the
        // default, where they would take the annotation's and then the default, and have their own put back.
        bool connected_inputs_keep_delays = false;
    };

    // ---- The timing netlist and its analysis: fitcc_tdc_utility.cpp

    FITCC_TDC_UTILITY(const FITCC_ENV* env, TAPI_INVOKE_MODE mode, dat_timing_models model, OPTIONS options);
    ~FITCC_TDC_UTILITY() override;

    // What the timing netlist of the environment's compile is built with.
    static TDC_BUILD_SETTINGS choose_build_settings(const FITCC_ENV& env);
    static bool multicorner_optimization_is_on(const FITCC_ENV& env);
    // The models that an annotation for `model` gives in turn; the default one comes last.
    static std::vector<dat_timing_models> expand_timing_model(dat_timing_models model,
                                                              bool multicorner_optimization_on);
    // Whether each set-up dumps the atom netlist as the annotation and the default delays leave it.
    static bool dumps_atom_netlist();

    void annotate_delay_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type, int bus_index,
                                      int delay) const;
    // Each connection that the timing netlist holds takes the delay that its input carries, as
    // annotate_delay_of_connection would give it for every input in turn.
    void annotate_delays_carried_by_inputs() const;
    // Once the index of the edges is made, where it is made beside the builder's work; any failure of it shows here.
    void wait_for_connection_index() const;
    void perform_timing_analysis(bool quiet) override;
    void perform_min_timing_analysis();
    // What perform_timing_analysis() and then perform_min_timing_analysis() leave, from one walk of the timing
    // netlist.
    void perform_setup_and_hold_analysis();
    int get_figure_of_merit_from_tan() const override;
    int get_longest_path_delay() const;
    int get_longest_critical_path_delay() const;
    void print_tan_critical_path_summary() const;
    void copy_tan_timing_assignments(HDB_INSTANCE_NAME* from, HDB_INSTANCE_NAME* to) override;
    const FMAIN_TDC_UTILITY* get_fmain_tdc() const { return m_fmain_tdc ? &*m_fmain_tdc : nullptr; }

    bool is_fall_delay_used_by_fitter() const { return m_fall_delay_used_by_fitter; }
    bool is_rise_delay_used_by_fitter() const { return !m_fall_delay_used_by_fitter; }
    int get_fitter_delay(int rise_delay, int fall_delay) const
    {
        return m_fall_delay_used_by_fitter ? fall_delay : rise_delay;
    }
    bool is_multicorner_optimization_on() const { return m_multicorner_optimization_on; }
    bool get_had_tdc_init_errors() const { return m_had_tdc_init_errors; }

    void set_deletion_of_tan_timing_assignments_during_rebuild(bool delete_assignments) override
    {
        m_delete_tan_timing_assignments_during_rebuild = delete_assignments;
    }
    bool get_reset_tdb_netlist_on_deletion() const override { return m_reset_tdb_netlist_on_deletion; }
    void set_reset_tdb_netlist_on_deletion(bool reset) override { m_reset_tdb_netlist_on_deletion = reset; }

    // ---- Slacks, the smallest over a connection's edges: fitcc_tdc_slacks.cpp

    int get_slack_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                int bus_index) const override;
    double get_slack_ratio_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                         int bus_index) const override;
    // A connection's edges, found once for several questions about one connection: empty with timing-driven
    // compilation off, and for an input that the timing netlist does not have.
    using CONNECTION_EDGES = std::span<TDB_EDGE* const>;
    CONNECTION_EDGES get_edges_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                             int bus_index) const;
    // The same for a pass that asks about connection after connection, mostly in the order in which the edges are
    // held: each connection's are looked for first where those of the last one found ended, `next`, a place that the
    // pass keeps from 0 and that the call moves past them.
    CONNECTION_EDGES get_edges_of_connection_after(const CDB_ATOM_ITERM* input, std::size_t& next) const;
    int get_slack_of_connection(CONNECTION_EDGES edges) const;
    double get_slack_ratio_of_connection(CONNECTION_EDGES edges) const;
    // The slacks of each kind as the analyses left them on the edges: a minimum-delay analysis writes the hold slacks
    // beside the setup slacks and ratios of the analysis before it, which it leaves as they are.
    int get_setup_slack_of_connection(CONNECTION_EDGES edges) const;
    int get_hold_slack_of_connection(CONNECTION_EDGES edges) const;
    struct SETUP_AND_HOLD_SLACKS {
        int setup;
        int hold;
    };
    // Both, from one walk of the edges.
    SETUP_AND_HOLD_SLACKS get_setup_and_hold_slacks_of_connection(CONNECTION_EDGES edges) const;
    bool answers_hold_slacks() const { return m_answers_hold_slacks; }
    // These two count only the paths on which the connection's driver is itself fed from an output of that type.
    int get_slack_of_connection_from_oterm_type(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                                int bus_index, DB_OUTPUT_PORT_TYPE output_port_type) const;
    double get_slack_ratio_of_connection_from_oterm_type(const CDB_ATOM_NODE* atom_node,
                                                         DB_INPUT_PORT_TYPE input_port_type, int bus_index,
                                                         DB_OUTPUT_PORT_TYPE output_port_type) const override;
    // The longest delay along critical edges alone, which ranks placements that are equally critical.
    int get_reg_to_reg_tie_breaking_delay() const;

    // ---- Annotating the atoms from the timing models: fitcc_tdc_annotation.cpp

    // What the utility was built or last annotated with.
    TAPI_INVOKE_MODE get_tapi_mode() const { return m_tapi_mode; }
    dat_timing_models get_timing_model() const { return m_timing_model; }
    bool used_post_map_routing() const { return m_used_post_map_routing; }

    void annotate_timing(TAPI_INVOKE_MODE mode, dat_timing_models model, bool force_post_map_routing,
                         bool allow_incremental);
    void update_io_atoms_delay_using_dat() const;
    void update_pll_atoms_delay_using_dat() const;

    static void annotate_timing_model(const FITCC_ENV* env, TAPI_INVOKE_MODE mode, bool physical,
                                      dat_timing_models model);
    static void switch_annotated_timing_model(const FITCC_ENV* env, dat_timing_models model);
    static void re_annotate_io_atom_delays(const FITCC_ENV* env, dat_timing_models model);
    static void re_annotate_pll_atom_delays(const FITCC_ENV* env, dat_timing_models model);
    // True when it had to make the facade's part the current device.
    static bool load_device_if_not_loaded(const CMP_FACADE* facade);

    // ---- Scaling cell delays to both corners: fitcc_tdc_scaling.cpp

    // False, with unit factors, when the fast model lacks the arc.
    bool calculate_cell_delay_scaling_factors(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                              DB_OUTPUT_PORT_TYPE output_port_type, std::uint16_t output_index,
                                              SCALING_TEMPLATE* scaling);
    bool calculate_merrow_cell_delay_scaling_factors(const CDB_ATOM_NODE* atom_node, const CDB_ATOM_ITERM* iterm,
                                                     const CDB_ATOM_OTERM* oterm, SCALING_TEMPLATE* scaling);
    // Also widens the envelope of the atom's kind of element.
    bool calculate_scaling_factors_based_on_delays(const FITCC_ARC_DELAYS& fast, const FITCC_ARC_DELAYS& slow,
                                                   const CDB_ATOM_NODE* atom_node, SCALING_TEMPLATE* scaling);
    // The envelope of the factors calculated so far for atoms like this one, or for all; false when there are none.
    bool calculate_uncertain_cell_delay_scaling_factors(const CDB_ATOM_NODE* atom_node,
                                                        SCALING_TEMPLATE* scaling) const;

    void get_merrow_clock_delays(const CDB_ATOM_ITERM* iterm, int* out_rise_delay, int* out_fall_delay);
    void prepare_dat_global_delay_query();
    void cleanup_dat_global_delay_query();

private:
    void setup_tdc_utility(TAPI_INVOKE_MODE mode, dat_timing_models model, OPTIONS options);
    void set_default_iterm_delays(bool connected_inputs_too) const;

    void dump_atom_netlist_if_asked() const;
    void index_connected_iterms();
    void cleanup_tdc_utility(bool reset);

    void initialize_dat(TAPI_INVOKE_MODE mode, dat_timing_models model, bool force_post_map_routing,
                        bool allow_incremental, bool reuse_existing_model,
                        TAPI_INPUT_DELAYS input_delays = TAPI_INPUT_DELAYS::GIVEN,
                        TAPI_ANNOTATION_AHEAD* annotation_ahead = nullptr);
    std::vector<dat_timing_models> expand_timing_model(dat_timing_models model) const;
    void note_setup_analysis();
    int slack_of_edge(const TDB_EDGE* edge, const char* missing) const;
    int slack_of_edge(const TDB_EDGE* edge, bool hold, const char* missing) const;
    int slack_of_connection(CONNECTION_EDGES edges, bool hold) const;
    void annotate_models(TAPI_INVOKE_MODE mode, const std::vector<dat_timing_models>& models, bool physical,
                         dat_timing_models reusable_model, TAPI_INPUT_DELAYS input_delays,
                         TAPI_ANNOTATION_AHEAD* annotation_ahead) const;
    void incremental_initialize_dat(TAPI_INVOKE_MODE mode, const std::vector<dat_timing_models>& models) const;
    void incremental_dat_for_atoms(dat_timing_models model, const std::vector<unsigned>& atom_ids) const;

    const FITCC_ENV* m_env;
    FITCC_TDB_EDGE_UTILITY m_fmain_tdb_edge_util;
    std::optional<FMAIN_TDC_UTILITY> m_fmain_tdc;
    // The edges that end in an input, grouped by the input's unique pin id: those of a pin lie from its first edge
    // up to the first edge of the next pin.
    std::vector<TDB_EDGE*> m_all_connected_iterm_tdb_edges;
    std::vector<int> m_first_edge_of_pin;
    std::shared_future<void> m_index_made; // while the index is made beside the builder's work
    // Once a wait has found the index made. A wait for a future that is ready still costs a hundred instructions, and
    // every question of a connection waits.
    mutable std::atomic<bool> m_index_is_made = false;
    int m_longest_path_delay = 0;
    int m_longest_critical_path_delay = 0;
    // The last analysis was the minimum-delay one, so the slack queries answer hold slacks.
    bool m_answers_hold_slacks = false;
    bool m_delete_tan_timing_assignments_during_rebuild = false;
    bool m_fall_delay_used_by_fitter = false;
    bool m_multicorner_optimization_on = false;
    bool m_reset_tdb_netlist_on_deletion = false;
    bool m_had_tdc_init_errors = false;
    std::map<int, SCALING_TEMPLATE> m_scaling_envelopes; // by device element
    std::optional<SCALING_TEMPLATE> m_overall_scaling_envelope;
    std::unique_ptr<DAT_MERROW_CLOCK_DELAY_FITTER_INTERFACE> m_merrow_clock_delay_query;
    TAPI_INVOKE_MODE m_tapi_mode = TAPI_INVOKE_NONE;
    dat_timing_models m_timing_model = DAT_INVALID_MODEL;
    bool m_used_post_map_routing = false;
};

// Each answers whether the annotation succeeded.
bool fitcc_re_annotate_delay_with_full_routing_information_for_given_model(const FITCC_ENV* env,
                                                                           dat_timing_models model, bool physical);
bool fitcc_re_annotate_delay_with_full_routing_information(const FITCC_ENV* env, bool physical);
bool fitcc_re_annotate_fast_corner_delay_with_full_routing_information(const FITCC_ENV* env, bool physical);
