#pragma once

#include "platform/timing/dtm_atom_node.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
class CMP_FACADE;
class HDB_INSTANCE_NAME;
class TDB_EDGE;
class TDB_NETLIST;
class TDB_NODE;

// What the analysis assumes where the user asks for nothing, in picoseconds.
struct TDC_BUILD_SETTINGS {
    int default_clock_period = 1000;
    bool optimize_beyond_requirements = true;
    int default_tpd = CDB_ILLEGAL_TSM_DELAY;
    int default_tsu = CDB_ILLEGAL_TSM_DELAY;
    int default_tco = CDB_ILLEGAL_TSM_DELAY;

    bool operator==(const TDC_BUILD_SETTINGS&) const = default;
};

// The factors that turn an arc's reference delay into its delays at both corners.
struct s_tdc_accessories_delay_scaling_template {
    struct SCALES {
        float max_delay_low;
        float min_delay_low;
        float max_delay_high;
        float min_delay_high;

        bool operator==(const SCALES&) const = default;
    };
    enum TRANSITION { RISE_TO_RISE, FALL_TO_FALL, RISE_TO_FALL, FALL_TO_RISE, NUM_TRANSITIONS };

    static constexpr s_tdc_accessories_delay_scaling_template uniform(float factor)
    {
        const SCALES scales{factor, factor, factor, factor};
        return {{scales, scales, scales, scales}, true};
    }

    bool operator==(const s_tdc_accessories_delay_scaling_template&) const = default;

    std::array<SCALES, NUM_TRANSITIONS> transitions;
    bool is_valid;
};

// The fitter's access to the timing analyser.
class TDC_ACCESSORIES {
public:
    // Null until a timing netlist has been built.
    TDB_NETLIST* get_timing_netlist() const;
    const TDC_BUILD_SETTINGS& get_build_settings() const { return m_settings; }

    // Both are false without an atom netlist. The graph is cheap to make, so a rebuild makes all of it again.
    bool build_timing_netlist(const CDB_ATOM_NETLIST* atoms, const TDC_BUILD_SETTINGS& settings);
    bool rebuild_timing_netlist(const CDB_ATOM_NETLIST* atoms, const std::vector<unsigned>& changed_atom_ids,
                                const TDC_BUILD_SETTINGS& settings);
    // A build in two steps, for a builder that gives every edge its delay afterwards: the graph of the atoms, its
    // edges without delays, which reads only the atoms' kinds and connections and may be made on any thread while
    // nobody changes those; then the graph put in the place of the last timing netlist, as a build would leave it.
    static std::unique_ptr<TDB_NETLIST> make_timing_netlist_without_delays(const CDB_ATOM_NETLIST& atoms,
                                                                           const TDC_BUILD_SETTINGS& settings);
    void take_timing_netlist(std::unique_ptr<TDB_NETLIST> netlist, const TDC_BUILD_SETTINGS& settings);
    void reset_nodes_and_assignments();
    void delete_nodes_and_assignments();

    void set_ic_delay(TDB_EDGE* edge, int rise, int fall) const;
    // In static-timing mode the accessories analyse the netlist as it stands, and nobody optimises against them.
    bool get_is_sta_mode() const { return m_is_sta_mode; }
    void set_is_sta_mode(bool is_sta_mode) { m_is_sta_mode = is_sta_mode; }
    // Extends the edges to the whole paths through them: the combinational cones before and after each edge, up to
    // the registers and pins. The given edges keep their places at the front; each added edge appears once.
    void collect_timing_paths(std::vector<TDB_EDGE*>& edges) const;
    // Hold times when `minimum`, else setup times.
    void perform_timing_analysis(bool minimum);
    // What the analysis of setup times and then that of hold times leave, from one walk of the timing netlist.
    void perform_setup_and_hold_analysis();
    // The requests that ready the timing netlist for an analysis that must reflect the netlist as it is: forget the
    // last slacks; analyse only the nodes listed when `include`, else all but those (TDB_NETLIST); take the cell
    // delays from the atoms again. Each does nothing without a timing netlist.
    void reset_analysis() const;
    void set_analysis_filter(const std::vector<const TDB_NODE*>& nodes, bool include) const;
    void update_cell_delays() const;
    // Every node and edge of the timing netlist, with their delays and slacks, in the file; false, with an error
    // posted, when it cannot be written.
    bool dump_timing_data(const std::string& file_name) const;
    // The worst setup slack.
    int get_figure_of_merit() const;
    void print_critical_path_summary() const;
    void copy_timing_assignments(const HDB_INSTANCE_NAME* from, HDB_INSTANCE_NAME* to) const;

    // A flow brackets its changes of the netlist with these, so that no timing netlist points at atoms that are gone.
    bool prepare_for_netlist_change(CMP_FACADE* facade);
    bool finish_netlist_change(CMP_FACADE* facade);
    // Annotates, builds and analyses the compile's netlist as it stands, without fitting it, and answers the figure of
    // merit; nothing when there is no netlist to analyse.
    std::optional<int> emulate_slack_computation(CMP_FACADE* facade);

private:
    TDC_BUILD_SETTINGS m_settings;
    bool m_is_sta_mode = false;
};

TDC_ACCESSORIES* tdc_get_accessories();
