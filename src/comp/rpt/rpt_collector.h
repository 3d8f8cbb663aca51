// What all panels share, and the builder of each.
#pragma once

#include "comp/rpt/rpt_device_info.h"
#include "comp/rpt/rpt_load_lists.h"
#include "comp/rpt/rpt_tables.h"
#include "platform/base/internal_error.h"
#include "platform/ids/dev_basic_info_data.h"
#include "platform/ids/dev_io_standard.h"
#include "platform/ids/dev_phys_impl.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/toolbox/cut_atom_counter.h"

#include <algorithm>
#include <future>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CMP_FACADE;
class CUT_RPT_ATOM_LOCATIONS;
class DEV_DEVICE;
class DEV_ELEMENT_DESC;
class HDB_CMP_ACTION_PT_INSTANCE;
class RPT_LOGICAL_MEMORY;
class RUTIL_RAM_ESTIMATOR;

[[gnu::format(printf, 1, 2)]] void rpt_debug_message(const char* format, ...);
// Whole seconds since a reading of gen_get_sec_wallclock().
int rpt_seconds_since(double start_time);

// The logic atoms of a LAB. Where a logic element is several atoms, they stand from the highest position down.
using RPT_LAB = std::vector<const CDB_ATOM_NODE*>;

// The logic of a wholly placed design grouped by LAB, as RPT_COLLECTOR::build_lab_vector() keeps it.
struct RPT_LAB_GROUPING {
    int capacity = 0; // the most logic elements that a LAB holds
    std::vector<RPT_LAB> labs;
    std::vector<std::vector<int>> positions;
    // By atom id: the atom and the position of its LAB.
    CDB_ATOM_MAP<std::pair<const CDB_ATOM_NODE*, int>> lab_by_atom_id{{nullptr, -1}};
};

// The signals that come into each LAB and that each LAB makes.
struct RPT_LAB_SIGNALS {
    // For each signal that comes into a LAB from outside, the first input through which it enters: those of each LAB
    // in turn, in the order of its atoms and their inputs.
    std::vector<const CDB_ATOM_ITERM*> inputs;
    std::vector<std::size_t> input_ends; // where those of each LAB end
    // The outputs of each LAB that drive a load, all of them and those that reach an atom outside it.
    std::vector<int> outputs;
    std::vector<int> leaving_outputs;
};

// The loads that a walk over a signal's fan-out looks through or past: the wires that the router made, and the clock
// buffers without a clock select. A design has few of them, so a load is told apart by its atom's address, without
// reading the atom, which in a large design lies far from the input that reaches it.
class RPT_LOAD_KINDS {
public:
    RPT_LOAD_KINDS(std::vector<const CDB_ATOM_NODE*> router_wires,
                   std::vector<const CDB_ATOM_NODE*> pure_clock_buffers);

    // As CUT_LCELL_UTIL::atom_is_router_created_wire() and CUT_CLKBUF_UTIL::is_pure_clkbuf(), for an atom of the
    // netlist.
    bool is_router_wire(const CDB_ATOM_NODE* atom) const { return holds(m_router_wires, atom); }
    bool is_pure_clock_buffer(const CDB_ATOM_NODE* atom) const { return holds(m_pure_clock_buffers, atom); }

private:
    static bool holds(const std::vector<const CDB_ATOM_NODE*>& atoms, const CDB_ATOM_NODE* atom)
    {
        return !atoms.empty() && std::ranges::binary_search(atoms, atom);
    }

    std::vector<const CDB_ATOM_NODE*> m_router_wires;       // sorted
    std::vector<const CDB_ATOM_NODE*> m_pure_clock_buffers; // sorted
};

// What the loads of every signal add up to, for the resource usage summary and the table of high fan-out signals alike.
// Each output's loads are walked once for both, as in a large design they lie far apart in memory.
struct RPT_FANOUT_SURVEY {
    // An output whose loads, through the wires that the router made, are on no global network.
    struct SIGNAL {
        int fanout; // those loads, but clock buffers and the buffer of the output's own pad
        int place;  // in the netlist's order
        const CDB_ATOM_OTERM* output;
    };

    int total_fanout = 0;             // the distinct atoms that each output reaches, summed
    int max_fanout = 0;               // the most loads of one atom's outputs, through the router's wires
    int highest_nonglobal_fanout = 0; // the most loads of one signal on no global network, but clock buffers
    int global_signals = 0;           // outputs with a load on a global network
    std::vector<SIGNAL> nonglobal_signals;

    // Counts the loads of the atom's outputs; the atoms come in the netlist's order.
    void add_atom(const CDB_ATOM_NODE* atom, const RPT_LOAD_KINDS& loads, const RPT_LOAD_LISTS& lists);
};

// The outputs from which the tables of control and of global signals are listed, found from every input of the design
// in one pass for both.
struct RPT_SIGNAL_SOURCES {
    // Those that drive an input of a control usage, or a wire that the router made, which is not followed.
    std::unordered_set<const CDB_ATOM_OTERM*> may_control;
    // Those that drive an input on a global network.
    std::unordered_set<const CDB_ATOM_OTERM*> with_global_loads;
    // The inputs that enable their atoms as latches, found with the others as each atom is passed: a signal's loads
    // are then told apart without reading their atoms, which a clock's loads reach all over a large design.
    std::unordered_set<const CDB_ATOM_ITERM*> latch_enables;
};

struct RPT_ROUTING_USE {
    std::unordered_map<int, int> nodes_by_type;
    // A direct link has no routing node of its own: it is a LAB line that a neighbour's output drives.
    int direct_links = 0;
};

// A builder (collect_...) returns a new object, or null when there is nothing to report. It files nothing itself.
class RPT_COLLECTOR {
public:
    RPT_COLLECTOR(CMP_FACADE* facade, const RPT_DEVICE_INFO* device_info);
    ~RPT_COLLECTOR();

    // What was bound at construction. Chip and netlist are null, and the families invalid, without an action point.
    CMP_FACADE* get_facade() const { return m_facade; }
    CDB_CHIP_DB_ENTRY* get_chip() const { return m_cdb_chip; }
    const DEV_DEVICE* get_device() const { return m_dev_device; }
    const RPT_DEVICE_INFO& get_device_info() const { return *m_device_info; }
    DEV_FAMILY_ENUM get_base_family() const { return m_base_device_family; }
    DEV_FAMILY_ENUM get_internal_family() const { return m_internal_device_family; }
    // The design's atoms by the device element that each takes; counted on the first call, and empty without a netlist.
    const CUT_ATOM_COUNTER& get_atom_counter() const;
    // An internal error when there is none.
    const CDB_ATOM_NETLIST* get_netlist() const;
    // The netlist's atoms but its logic cells and registers, in its order. Most panels tell of pins, memories, PLLs and
    // the like, which are a few among the logic of a large design, so they pass over these alone. Listed on the first
    // call.
    std::span<const CDB_ATOM_NODE* const> get_atoms_besides_logic() const;
    // Found with the atoms besides the logic.
    const RPT_LOAD_KINDS& get_load_kinds() const;
    const RPT_LOAD_LISTS& get_load_lists() const { return m_load_lists; }
    // Walked on the first call, unless a pass over the atoms has counted it and kept it here. The outputs of the
    // router's wires are counted in the total fan-out alone.
    const RPT_FANOUT_SURVEY& get_fanout_survey() const;
    bool has_fanout_survey() const { return m_fanout_survey.has_value(); }
    const RPT_FANOUT_SURVEY& keep_fanout_survey(RPT_FANOUT_SURVEY survey) const;
    // The run should have routed the design and has not.
    bool is_routing_netlist_empty() const { return m_routing_netlist_empty; }
    // Null unless the design is routed.
    const CDB_RE_NETLIST* get_routing() const;
    // Routed, or placed by a run that does not route.
    bool is_placed() const;
    // Whether the fit that is reported succeeded; the manager says so for each panel that it builds. A fit that failed
    // leaves the databases of the last good compile, and the files that go with them.
    bool is_fit_succeeded() const { return m_fit_succeeded; }
    void set_fit_succeeded(bool succeeded) { m_fit_succeeded = succeeded; }

    // The device
    void load_die_route_and_place_data();
    void load_die_gid_database();
    bool is_device_bool_set(DEV_BASIC_INFO_BOOL_DATA_ENUM datum) const;
    // Null without a device, and for an element that it lacks.
    const DEV_ELEMENT_DESC* find_element(DEV_ELEMENT_ENUM element) const;
    // The element's routing class is one of those of the general interconnect.
    bool is_element_int23_in_4_to_6(DEV_ELEMENT_ENUM element) const;
    // Found on the first call, or taken from find_signal_sources_beside().
    const RPT_SIGNAL_SOURCES& get_signal_sources();
    // Starts finding them on a thread of its own, for a caller that edits no atom and no connection until it asks.
    void find_signal_sources_beside();
    // The atoms that CUT_UTIL::is_dqs() takes for strobes, in the netlist's order; listed with the atoms besides the
    // logic.
    std::span<const CDB_ATOM_NODE* const> get_strobes();
    // What the design's routing uses; counted on the first call.
    const RPT_ROUTING_USE& get_routing_use();
    // Where each logic atom lies, as CUT_RPT_ATOM_LOCATIONS::get_best_locations() finds it, for the summary and the
    // table of entities alike: worked out on the first call, and again only when asked with the other answer to
    // whether the design is placed. Without a netlist no atom has a location.
    const CUT_RPT_ATOM_LOCATIONS& get_best_atom_locations(bool is_placed);
    // The clock line of a placed clock buffer; -1 for any other atom. The buffers are found on the first call.
    int get_clock_buffer_index(int atom_id) const;
    // Counts the atoms and finds the clock buffers now, for a run of the panels that goes on to edit atoms. A collector
    // that builds one panel counts only what that panel asks.
    void survey_design() const;
    // Null unless some block RAM is unplaced and the family has an estimator that can be set up.
    const RUTIL_RAM_ESTIMATOR* get_ram_estimator();

    // Tables and charts
    static RPT_TABLE new_table(std::string name, const std::vector<std::string>& header = {});
    static RPT_CHART new_chart(std::string name, const std::string& label_header, const std::string& value_header);
    // Sorts the rows below the header by the bytes of that column; equal rows keep their order.
    static void sort_table_by_column(RDB_TABLE_OBJECT& table, std::string_view header);

    // Usage rows. There is none for a resource that is neither used nor available, unless `show_when_zero`.
    static std::optional<RDB_ROW> make_usage_row(const std::string& label, int used, int available, bool split_columns,
                                                 bool show_when_zero);
    static std::optional<RDB_ROW> make_usage_entry_row(const RPT_USAGE_ENTRY& entry);
    // These fill all but `split_columns`. The first answers the device's count of the element.
    static int set_usage_entry(RPT_USAGE_ENTRY& entry, std::string label, int used, DEV_ELEMENT_ENUM element,
                               bool allow_over);
    static void set_element_usage_entry(RPT_USAGE_ENTRY& entry, int used, DEV_ELEMENT_ENUM element);
    void set_counted_element_usage_entry(RPT_USAGE_ENTRY& entry, DEV_ELEMENT_ENUM element) const;

    // Global signals
    static bool oterm_has_global_fanout(const CDB_ATOM_OTERM* output);
    // Directly, through router-created wires, or through a clock buffer without a clock select.
    static bool oterm_drives_global(const CDB_ATOM_OTERM* output);
    static bool node_drives_global(const CDB_ATOM_NODE* atom);
    static std::string get_drives_global_text(const CDB_ATOM_NODE* atom);
    // The output-enable source and group of a pin: a pin that the user has put into a group shows that instead of its
    // source. Each is "-" when there is none.
    void get_pin_output_enable_texts(const CDB_ATOM_NODE* pin, std::string& source, std::string& group) const;
    // Such as "Clock"; RDB_NONE for an input that is no control.
    static const char* get_iterm_usage_text(const CDB_ATOM_ITERM* input);
    // Whether the input is a control, for a walk over every input of a design, which needs no text.
    static bool has_iterm_usage(const CDB_ATOM_ITERM* input);
    // The name of the clock line that the input is routed from; RDB_NONE when there is none.
    std::string get_global_line_name(const CDB_ATOM_ITERM* iterm) const;

    // Device migration
    const std::set<std::string>& get_migration_target_devices() const;
    bool is_device_migration_on() const;
    bool is_twinpad_migration() const;
    // Tables of pins then have a column for get_migration_pin_id().
    bool shows_migration_pins() const { return is_device_migration_on() && is_twinpad_migration(); }
    // The name of the pin on the migration targets; RDB_UNASSIGNED for anything but a placed pin that has one.
    static std::string get_migration_pin_id(const CDB_ATOM_NODE* atom);

    // Groups the logic by LAB, once. Answers the most logic elements that a LAB holds, or -1 when the design is not
    // wholly placed or the device has no such LABs.
    int build_lab_vector();
    // Starts grouping it on a thread of its own, for a caller that moves no atom until it asks, where the die has
    // made every element and a large design's grouping outlasts the thread's start.
    void group_logic_by_lab_beside();
    const std::vector<RPT_LAB>& get_lab_vector() const { return m_lab_vector; }
    // Where a logic element is several atoms, the positions of the LAB's atoms in their cells, in the LAB's order.
    std::span<const int> get_lab_positions(std::size_t lab) const { return m_lab_positions.at(lab); }
    // The position of the atom's LAB in get_lab_vector(), or -1 for an atom that no LAB holds.
    int get_lab_index(const CDB_ATOM_NODE* atom) const;
    // For each signal that comes into the LAB from outside, the first input through which it enters.
    std::span<const CDB_ATOM_ITERM* const> get_lab_input_signals(std::size_t lab);
    // Those of every LAB in turn, each LAB's as get_lab_input_signals() gives them.
    std::span<const CDB_ATOM_ITERM* const> get_all_lab_input_signals();
    // The number of signals that each LAB makes, all or only those that reach an atom outside it, in the order of
    // get_lab_vector().
    const std::vector<int>& get_lab_output_signal_counts(bool only_leaving);
    // What those three give for every LAB of build_lab_vector(), found once, beside the panels from the grouping of
    // the LABs on.
    const RPT_LAB_SIGNALS& get_lab_signals();

    // Panels: settings
    RPT_TABLE collect_device_specific_options_table();
    RPT_TABLE collect_operating_settings_table();
    RPT_TABLE collect_wildcard_conflict_table();

    // Panels: resource usage
    RPT_TABLE collect_resource_usage_summary(bool fractional_style);
    RPT_TABLE collect_region_summary_panel(bool fractional);
    RPT_TABLE collect_partition_summary_panel(bool fractional);
    RPT_TABLE collect_entity_utilization_panel(bool fractional);

    // Panels: pins and I/O
    RPT_TABLE collect_migration_devices_table();
    RPT_TABLE collect_all_package_pin_table();
    RPT_TABLE collect_nonsocket_pin_mapping_table();
    RPT_TABLE collect_dual_purpose_pin_table();
    RPT_TABLE collect_io_bank_usage_table();
    RPT_TABLE collect_input_pin_table();
    RPT_TABLE collect_output_pin_table();
    RPT_TABLE collect_bidir_pin_table();
    RPT_TABLE collect_delay_chain_table();
    RPT_TABLE collect_pad_to_core_fanout_table();
    RPT_TABLE collect_io_standard_table();
    RPT_TABLE collect_output_pin_load_table();
    RPT_TABLE collect_iovcc_table();
    RPT_TABLE collect_iognd_table();
    RPT_TABLE collect_iovcc_group_table();
    RPT_TABLE collect_iognd_group_table();
    RPT_TABLE collect_dedicated_inputs_table();
    RPT_TABLE collect_io_rules_summary_table();
    RPT_TABLE collect_io_rules_table();
    RPT_TABLE collect_io_rules_matrix_table();
    std::unique_ptr<RDB_OBJECT> collect_pin_file_link();
    std::unique_ptr<RDB_OBJECT> collect_equations_file_link();

    // Panels: DSP blocks
    RPT_TABLE collect_dsp_block_summary_table();
    RPT_TABLE collect_dsp_block_detail_table();

    // Panels: signals
    RPT_TABLE collect_control_signal_table();
    RPT_TABLE collect_global_signal_table();
    RPT_TABLE collect_non_global_high_fanout_signals_table();
    RPT_TABLE collect_register_cascade_chains_table();

    // Panels: memory
    RPT_TABLE collect_logical_memories();
    void collect_memory_init_contents();
    std::vector<std::unique_ptr<RDB_OBJECT>> get_memory_content_objects() const;
    // Null when there is none of that name and `create` is false.
    RPT_LOGICAL_MEMORY* get_logical_memory(const HDB_INSTANCE_NAME* name, bool create);

    // Panels: PLLs, LVDS, memory interfaces and reconfiguration
    RPT_TABLE collect_pll_summary_table();
    RPT_TABLE collect_pll_usage_table();
    // Append the headings of the family's PLL panels; false, with nothing appended, without PLL display.
    bool get_pll_summary_header(std::vector<std::string>& header, DEV_FAMILY_ENUM base_family,
                                DEV_FAMILY_ENUM internal_family);
    bool get_pll_usage_header(std::vector<std::string>& header, DEV_FAMILY_ENUM base_family,
                              DEV_FAMILY_ENUM internal_family);
    RPT_TABLE collect_pll_and_counter_summary_table();
    RPT_TABLE collect_lvds_rx_table();
    RPT_TABLE collect_lvds_rx_dpa_table();
    RPT_TABLE collect_lvds_tx_table();
    RPT_TABLE collect_lvds_rx_pkg_skew_compensation_table();
    RPT_TABLE collect_lvds_tx_pkg_skew_compensation_table();
    RPT_TABLE collect_dll_summary_table();
    RPT_TABLE collect_dqs_summary_table();
    RPT_TABLE collect_dq_summary_table();
    RPT_TABLE collect_clk_delay_ctrl_table();
    RPT_TABLE collect_memphy_summary_table();
    RPT_TABLE collect_hssi_reconfig_table();

    // Panels: logic and routing
    RPT_TABLE collect_interconnect_usage_summary_table();
    RPT_TABLE collect_other_routing_usage_summary_table();
    RPT_TABLE collect_lc_interconnection_table();
    RPT_CHART collect_pia_interconnect_chart();
    RPT_CHART collect_lab_macrocell_chart();
    RPT_CHART collect_le_per_lab_chart();
    RPT_CHART collect_lab_wide_signals_chart();
    RPT_CHART collect_lab_signals_sourced_chart();
    RPT_CHART collect_lab_signals_sourced_out_chart();
    RPT_CHART collect_lab_distinct_inputs_chart();
    RPT_CHART collect_parallel_expander_chart();
    RPT_CHART collect_shareable_expander_table();

    // Panels: transceivers
    RPT_TABLE collect_halvernjw_cdr_rx_summary_table();
    RPT_TABLE collect_halvernjw_cdr_tx_summary_table();
    RPT_TABLE collect_halvernjw_cdr_rx_table();
    RPT_TABLE collect_halvernjw_cdr_tx_table();
    RPT_TABLE collect_halverniijw_cdr_rx_summary_table();
    RPT_TABLE collect_halverniijw_cdr_tx_summary_table();
    RPT_TABLE collect_halverniijw_cdr_rx_table();
    RPT_TABLE collect_halverniijw_cdr_tx_table();
    RPT_TABLE collect_halverniijw_cmu_pll_table();
    RPT_TABLE collect_halverniijw_cmu_clock_divider_table();
    RPT_TABLE collect_halverniijw_core_clock_summary_table();

    // Panels that are not produced
#define UNPRODUCED_PANEL(builder) RPT_TABLE builder();
#include "comp/rpt/rpt_unproduced_panels.def"
#undef UNPRODUCED_PANEL

private:
    int group_logic_by_lab();
    void build_clock_buffer_index_map() const;
    void unload_die_route_and_place_data();
    void unload_die_gid_database();
    bool is_hssi_migrated_design() const;
    // False while the pin-out of the part, or of a part that the design migrates to, is not final.
    bool may_show_pin_out() const;

    CMP_FACADE* m_facade;
    const RPT_DEVICE_INFO* m_device_info;
    HDB_CMP_ACTION_PT_INSTANCE* m_cmp_instance = nullptr;
    CDB_CHIP_DB_ENTRY* m_cdb_chip = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    mutable std::optional<std::vector<const CDB_ATOM_NODE*>> m_atoms_besides_logic;
    mutable std::optional<RPT_LOAD_KINDS> m_load_kinds;
    mutable std::optional<RPT_FANOUT_SURVEY> m_fanout_survey;
    RPT_LOAD_LISTS m_load_lists;
    const DEV_DEVICE* m_dev_device;
    DEV_FAMILY_ENUM m_base_device_family = DEV_FAMILY_INVALID;
    DEV_FAMILY_ENUM m_internal_device_family = DEV_FAMILY_INVALID;
    mutable std::optional<CUT_ATOM_COUNTER> m_atom_counter;
    mutable std::optional<std::unordered_map<int, int>> m_clock_buffer_index_map;
    bool m_routing_netlist_empty = false;
    bool m_fit_succeeded = true;
    // True until the data are asked for, so that only what the collector loaded is unloaded.
    bool m_route_data_was_loaded = true;
    bool m_place_data_was_loaded = true;
    bool m_gid_data_was_loaded = true;

    std::optional<RPT_ROUTING_USE> m_routing_use;
    std::optional<RPT_SIGNAL_SOURCES> m_signal_sources;
    mutable std::optional<std::vector<const CDB_ATOM_NODE*>> m_strobes; // listed with the atoms besides the logic
    std::optional<int> m_max_le_per_lab;                                // once the LABs are grouped
    std::vector<RPT_LAB> m_lab_vector;
    std::vector<std::vector<int>> m_lab_positions;
    // By atom id: the atom and the position of its LAB.
    CDB_ATOM_MAP<std::pair<const CDB_ATOM_NODE*, int>> m_lab_by_atom_id{{nullptr, -1}};
    std::optional<RPT_LAB_SIGNALS> m_lab_signals;
    std::unique_ptr<RUTIL_RAM_ESTIMATOR> m_ram_estimator;
    std::shared_ptr<const CUT_RPT_ATOM_LOCATIONS> m_best_atom_locations;
    bool m_best_atom_locations_are_placed = false; // what they were worked out for
    std::vector<std::unique_ptr<RPT_LOGICAL_MEMORY>> m_memory_list;
    std::unordered_map<const HDB_INSTANCE_NAME*, RPT_LOGICAL_MEMORY*> m_memory_by_name;
    // Last, so that a walk that no panel took is waited for before what it reads goes.
    std::future<RPT_LAB_SIGNALS> m_lab_signals_ahead;
    std::future<RPT_SIGNAL_SOURCES> m_signal_sources_ahead;
    std::future<std::optional<RPT_LAB_GROUPING>> m_lab_grouping_ahead; // none where the design is not grouped
};

// The position of a placed atom within its cell.
int rpt_get_third_coordinate(const DEV_DEVICE* device, const CDB_ATOM_NODE* atom);
// Orders two atoms of one LAB of the current device from the higher position down.
bool rpt_compare_lab_atoms_by_third_coordinate(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b);
// The blocks of that kind and form that are enabled on the die.
int rpt_count_enabled_blocks(const DEV_DEVICE* device, DEV_ELEMENT_ENUM element, DEV_PHYS_IMPL_ENUM form);

// The atom must be a pin.
DEV_IO_STANDARD_ENUM rpt_get_pin_io_standard(const CDB_ATOM_NODE* atom);
std::string rpt_get_pin_io_standard_text(const CDB_ATOM_NODE* atom);
// A pin that is only there to be kept free for a migration target. The pin and I/O panels leave it out.
bool rpt_is_skipped_pin_atom(const CDB_ATOM_NODE* atom);
// The clock multiplier unit that drives a transmitter, or null.
const CDB_ATOM_NODE* rpt_get_driving_cmu_atom(const CDB_ATOM_NODE* atom);
// Whether pin tables show the die location; the switch is read once.
bool rpt_shows_debug_pin_location();
