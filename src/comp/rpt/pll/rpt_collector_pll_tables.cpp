// The summary and the usage panel of integer PLLs. Each column is a row of a table: its heading, when the family
// shows it, when a PLL has the setting, and the getter of its cell.
#include "comp/rpt/pll/rpt_pll_cells.h"
#include "comp/rpt/rpt_collector.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/logdb_database.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_pll_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;
using TEXT = std::string;
using TEXTS = std::vector<std::string>;
using UTIL = CUT_PLL_UTIL;
using CLOCK = CUT_PLL_OUTPUT_CLOCK;
using COUNTER = CDB_PLL_COUNTER_TYPE_ENUM;

// Shared by the heading code and the search for PLLs, which both refuse devices without PLL
// display.
constexpr char k_no_pll_display[] = "This report doesn't support PLL display for this device yet.";
// The default colours of a summary cell. The mismatch pair below differs from it in its first
// colour alone.
constexpr RPT_COLORS k_cell_colors = {RDB_COLOR_BLACK, RDB_COLOR_WHITE};
constexpr RPT_COLORS k_mismatch_colors = {RDB_COLOR_RED, RDB_COLOR_WHITE};

// When a heading is shown: by the device-info switches of the base family, and by the internal family.
using HEADER_TEST = bool (*)(const RPT_DEVICE_INFO& info, DEV_FAMILY_ENUM internal_family);
// When a PLL has the cell's setting. One that has not shows RDB_NONE under the heading, so that each cell of a row
// stays under its own heading.
using CELL_TEST = bool (*)(ATOM atom);

// The two overloads share a name so that a column can say "always" for either test; the type of
// the field being initialised picks the right one.
bool always(const RPT_DEVICE_INFO&, DEV_FAMILY_ENUM)
{
    return true;
}
bool always(ATOM)
{
    return true;
}
// Turns a switch of the device information into a plain function, since a column holds function
// pointers. Each switch named in a table makes its own instance.
template <bool (RPT_DEVICE_INFO::*SWITCH)() const>
bool shows(const RPT_DEVICE_INFO& info, DEV_FAMILY_ENUM)
{
    return (info.*SWITCH)();
}
// Unlike the switches read through shows, this depends on the internal family and ignores the
// device information.
bool shows_bandwidth(const RPT_DEVICE_INFO&, DEV_FAMILY_ENUM internal_family)
{
    return rpt_pll_bandwidth_reporting_enabled(internal_family);
}
// Both conditions must hold, so the tau columns can be missing where the other bandwidth columns
// are shown, but never the reverse.
bool shows_tau(const RPT_DEVICE_INFO& info, DEV_FAMILY_ENUM internal_family)
{
    return rpt_pll_bandwidth_reporting_enabled(internal_family) && info.enable_display_pll_tau_reporting();
}
// Neither family nor device information counts here: the answer is the same for all PLLs of a
// report. The same goes for the even counter value below.
bool shows_even_counter_mode(const RPT_DEVICE_INFO&, DEV_FAMILY_ENUM)
{
    return rpt_pll_even_counter_mode_enabled();
}
bool shows_even_counter_value(const RPT_DEVICE_INFO&, DEV_FAMILY_ENUM)
{
    return rpt_pll_even_counter_value_enabled();
}
// A PLL must support external feedback and also let its source be specified; with just one of the
// two, the cell shows RDB_NONE.
bool has_feedback_source(ATOM atom)
{
    return UTIL::is_external_feedback_mode_supported(atom) && UTIL::is_feedback_source_specification_supported(atom);
}

// What the fitter left in the log about PLLs.
struct PLL_LOG {
    // Reads the whole log once, so that the cells of each PLL need a lookup and not another pass
    // over the entries.
    PLL_LOG();

    // The two containers use different forms of a PLL's path as key. A lookup must use the same
    // form as its container, or it finds nothing and the cell silently looks as if the log had no
    // entry.
    std::set<TEXT> mif_mismatches;           // by full hierarchy path
    std::map<TEXT, TEXT> compensated_inputs; // by short hierarchy path; the later entry of a PLL holds
};

PLL_LOG::PLL_LOG()
{
    // The log database may be loaded already. It is loaded here if not, and then asked for again,
    // because the first pointer was null.
    LOGDB_DATABASE* database = LOGDB_DATABASE::get_database();
    if (!database) {
        LOGDB_DATABASE::load_database();
        database = LOGDB_DATABASE::get_database();
    }
    INTERNAL_ASSERT_TEXT(database, "No LOGDB database loaded!");
    for (int index = 0; index < database->get_number_of_entries(); ++index) {
        const auto& [kind, strings] = database->get_entry(index);
        // The size tests guard the indexing: a mismatch entry needs one string, the path, and a
        // compensated-input entry needs two, the path and the inputs. Shorter entries are passed
        // over.
        if (kind == LOGDB_PLL_MIF_MISMATCH && !strings.empty())
            mif_mismatches.insert(strings[0]);
        // The assignment yields the string stored in the map, so the replacement edits the stored
        // copy and leaves the log entry alone. An entry "a;b" is kept as "a,b".
        if (kind == LOGDB_PLL_COMPENSATED_INPUT && strings.size() > 1)
            std::ranges::replace(compensated_inputs[strings[0]] = strings[1], ';', ',');
    }
}

// One PLL's row of the summary.
struct SUMMARY_ROW {
    // The row refers to the collector and the log without owning them, so both must outlive it. It
    // is built anew for each PLL and dropped after its cells are made.
    const RPT_COLLECTOR& collector;
    ATOM atom;
    const PLL_LOG& log;
};

// Text with its colours. A getter that sets just the text gets the normal colours, so a cell needs
// extra code only to stand out.
struct SUMMARY_CELL {
    TEXT text;
    RPT_COLORS colors = k_cell_colors;
};

using SUMMARY_GETTER = SUMMARY_CELL (*)(const SUMMARY_ROW& row);

// This and the templates after it adapt getters with differing parameters to the one
// SUMMARY_GETTER signature, each taking what its getter needs from the row. A getter with a new
// parameter list needs another adapter.
template <TEXT (*GET)(ATOM)>
SUMMARY_CELL of_atom(const SUMMARY_ROW& row)
{
    return {GET(row.atom)};
}
// INDEX selects the clock input, so one getter serves two columns: 0 for RDB_INPUT_FREQ0 and 1 for
// RDB_INPUT_FREQ1.
template <TEXT (*GET)(ATOM, int, DEV_FAMILY_ENUM), int INDEX>
SUMMARY_CELL of_input(const SUMMARY_ROW& row)
{
    return {GET(row.atom, INDEX, row.collector.get_base_family())};
}
// Like of_input, but for getters that take no family.
template <TEXT (*GET)(ATOM, int), int INDEX>
SUMMARY_CELL of_clock_input(const SUMMARY_ROW& row)
{
    return {GET(row.atom, INDEX)};
}
// Hands over the base family, whereas the bandwidth headings are chosen by the internal family.
// The two can be different values, so they must not be swapped.
template <TEXT (*GET)(ATOM, DEV_FAMILY_ENUM)>
SUMMARY_CELL of_base_family(const SUMMARY_ROW& row)
{
    return {GET(row.atom, row.collector.get_base_family())};
}
// The loop filter switch goes to the getter and does not decide whether the column exists; that is
// left to shows_bandwidth.
template <TEXT (*GET)(ATOM, bool)>
SUMMARY_CELL of_loop_setting(const SUMMARY_ROW& row)
{
    return {GET(row.atom, row.collector.get_device_info().enable_display_pll_loop_filter_setting_reporting())};
}
// The port tells the two enable-counter columns apart.
template <DB_OUTPUT_PORT_TYPE PORT>
SUMMARY_CELL of_enable_counter(const SUMMARY_ROW& row)
{
    return {rpt_get_pll_enable_counter_text(row.atom, PORT)};
}

SUMMARY_CELL get_name_cell(const SUMMARY_ROW& row)
{
    return {row.atom->get_string_hpath()};
}

// A PLL without an instance name gets an empty cell here, while the MIF file cell insists on a
// name.
SUMMARY_CELL get_friendly_name_cell(const SUMMARY_ROW& row)
{
    const HDB_INSTANCE_NAME* name = row.atom->get_instance_name();
    return {name ? name->get_short_hpath(HDB_HPATH_NO_ENTITIES) : ""};
}

// The key is the same path text that the name cell shows. A PLL that the log does not mention gets
// RDB_NONE.
SUMMARY_CELL get_compensated_inputs_cell(const SUMMARY_ROW& row)
{
    const auto inputs = row.log.compensated_inputs.find(row.atom->get_string_hpath());
    return {inputs == row.log.compensated_inputs.end() ? RDB_NONE : inputs->second};
}

// Starts from the file text in normal colours and changes both text and colours if the log holds a
// mismatch for this PLL.
SUMMARY_CELL get_mif_file_cell(const SUMMARY_ROW& row)
{
    SUMMARY_CELL cell{rpt_get_pll_scan_chain_mif_file_text(row.atom)};
    // The name is needed for the lookup below, so a missing one has to stop here before it is
    // dereferenced.
    INTERNAL_ASSERT_TEXT(row.atom->get_instance_name() != 0, "atom->get_instance_name() != 0");
    // This set is keyed by the full hierarchy path, not by the get_string_hpath text used for the
    // compensated inputs.
    if (row.log.mif_mismatches.contains(row.atom->get_instance_name()->get_hierarchy_path())) {
        cell.text += " (mismatches detected between MIF file settings and PLL settings)";
        cell.colors = k_mismatch_colors;
    }
    return cell;
}

SUMMARY_CELL get_location_cell(const SUMMARY_ROW& row)
{
    return {CUT_RPT_UTILITY::get_atom_location_name(row.atom)};
}

// The two tests work at different levels. "shown" depends on the device alone, so it adds or drops
// the column for all PLLs at once; "present" is asked for each PLL and changes just the cell.
struct SUMMARY_COLUMN {
    const char* header;
    HEADER_TEST shown;
    CELL_TEST present;
    SUMMARY_GETTER cell;
};

using INFO = RPT_DEVICE_INFO;

// Array order is the order of the report. Headings and cells are both made from this table, so
// adding, moving or removing an entry keeps them in step. Several columns can share a switch, as
// the two switchover columns for the loss of clock and the counter do, and then appear or vanish
// together.
const SUMMARY_COLUMN k_summary_columns[] = {
    {RDB_NAME, always, always, get_name_cell},
    {RDB_PLL_KJ_FRIENDLY_NAME_ALT, always, always, get_friendly_name_cell},
    {RDB_PLL_TYPE, shows<&INFO::enable_display_pll_type_reporting>, UTIL::is_multiple_pll_types_supported,
     of_atom<rpt_get_pll_type_text>},
    {RDB_PLL_SCAN_CHAIN, shows<&INFO::enable_display_pll_scan_chain_reporting>, UTIL::is_separate_gpp_egpp_supported,
     of_atom<rpt_get_pll_scan_chain_text>},
    {RDB_PLL_MODE, always, always, of_atom<rpt_get_pll_mode_text>},
    {RDB_FEEDBACK_SRC, shows<&INFO::enable_display_pll_feedback_source_reporting>, has_feedback_source,
     of_atom<rpt_get_pll_feedback_source_text>},
    {RDB_COMPENSATE_MODE, always, always, of_atom<rpt_get_pll_compensate_mode_text>},
    {RDB_COMPENSATED_INPUTS, always, always, get_compensated_inputs_cell},
    {RDB_SWITCHOVER_TYPE, shows<&INFO::enable_display_pll_switchover_type_reporting>,
     UTIL::is_multiple_switch_over_types_supported, of_atom<rpt_get_pll_switchover_type_text>},
    {RDB_SWITCHOVER_LOSSCLK, shows<&INFO::enable_display_pll_switchover_lossclk_reporting>,
     UTIL::is_auto_switch_over_supported, of_atom<rpt_get_pll_switchover_lossclk_text>},
    {RDB_SWITCHOVER_COUNTER, shows<&INFO::enable_display_pll_switchover_lossclk_reporting>,
     UTIL::is_auto_switch_over_supported, of_atom<rpt_get_pll_switchover_counter_text>},
    {RDB_SELF_RESET_ON_GATED_LOSS_LOCK, shows<&INFO::enable_display_pll_self_reset_reporting>,
     UTIL::is_self_reset_supported, of_atom<rpt_get_pll_self_reset_text>},
    {RDB_GATE_LOCK_COUNTER, shows<&INFO::enable_display_pll_gate_lock_counter_reporting>, UTIL::is_gated_lock_supported,
     of_atom<rpt_get_pll_gate_lock_counter_text>},
    {RDB_PRIME_CLK, shows<&INFO::enable_display_pll_prime_clock_reporting>,
     UTIL::is_primary_clock_specification_supported, of_atom<rpt_get_pll_primary_clock_text>},
    {RDB_INPUT_FREQ0, always, always, of_input<rpt_get_pll_input_frequency_text, 0>},
    {RDB_INPUT_FREQ1, always, always, of_input<rpt_get_pll_input_frequency_text, 1>},
    {RDB_PFD_FREQ, always, always, of_atom<rpt_get_pll_pfd_frequency_text>},
    {RDB_VCO_FREQ, always, always, of_atom<rpt_get_pll_vco_frequency_text>},
    {RDB_VCO_POST_SCALE, shows<&INFO::enable_display_pll_vco_post_scale_reporting>, UTIL::is_vco_post_scale_supported,
     of_atom<rpt_get_pll_vco_post_scale_text>},
    // The cells of the VCO frequency control and phase-shift step have the heading's switch in every family.
    {RDB_VCO_FREQUENCY_CONTROL, shows<&INFO::enable_display_pll_vco_frequency_control_reporting>, always,
     of_atom<rpt_get_pll_vco_frequency_control_text>},
    {RDB_VCO_PHASE_SHIFT_STEP, shows<&INFO::enable_display_pll_vco_frequency_control_reporting>, always,
     of_atom<rpt_get_pll_vco_phase_shift_step_text>},
    {RDB_VCO_MULTIPLY, shows<&INFO::enable_display_pll_vco_multiply_reporting>, always,
     of_atom<rpt_get_pll_vco_multiply_text>},
    {RDB_VCO_DIVIDE, shows<&INFO::enable_display_pll_vco_multiply_reporting>, always,
     of_atom<rpt_get_pll_vco_divide_text>},
    {RDB_DPA_MULTIPLY, shows<&INFO::enable_display_pll_dpa_divider_reporting>, UTIL::is_dpa_programmability_supported,
     of_atom<rpt_get_pll_dpa_multiply_text>},
    {RDB_DPA_DIVIDE, shows<&INFO::enable_display_pll_dpa_divider_reporting>, UTIL::is_dpa_programmability_supported,
     of_atom<rpt_get_pll_dpa_divide_text>},
    {RDB_DPA_DIVIDER_COUNTER, shows<&INFO::enable_display_pll_dpa_divider_reporting>,
     UTIL::is_dpa_programmability_supported, of_atom<rpt_get_pll_dpa_divider_counter_text>},
    {RDB_PLL_MIN_LOCK, always, always, of_atom<rpt_get_pll_min_lock_text>},
    {RDB_PLL_MAX_LOCK, always, always, of_atom<rpt_get_pll_max_lock_text>},
    {RDB_PLL_CLOCK_OFFSET, shows<&INFO::enable_display_pll_clock_offset_reporting>, always,
     of_atom<rpt_get_pll_clock_offset_text>},
    {RDB_M_VCO_TAP, always, always, of_atom<rpt_get_pll_m_vco_tap_text>},
    {RDB_M_INITIAL, always, always, of_atom<rpt_get_pll_m_initial_text>},
    {RDB_M_COUNTER, always, always, of_atom<rpt_get_pll_m_counter_text>},
    {RDB_N_COUNTER, always, always, of_atom<rpt_get_pll_n_counter_text>},
    {RDB_M_DELAY, shows<&INFO::enable_display_pll_mn_delay_reporting>, UTIL::is_time_delay_supported,
     of_atom<rpt_get_pll_m_delay_text>},
    {RDB_N_DELAY, shows<&INFO::enable_display_pll_mn_delay_reporting>, UTIL::is_time_delay_supported,
     of_atom<rpt_get_pll_n_delay_text>},
    {RDB_M2_COUNTER, shows<&INFO::enable_display_pll_spread_spectrum_reporting>, UTIL::is_spread_spectrum_supported,
     of_atom<rpt_get_pll_m2_counter_text>},
    {RDB_N2_COUNTER, shows<&INFO::enable_display_pll_spread_spectrum_reporting>, UTIL::is_spread_spectrum_supported,
     of_atom<rpt_get_pll_n2_counter_text>},
    {RDB_SS_COUNTER, shows<&INFO::enable_display_pll_spread_spectrum_reporting>, UTIL::is_spread_spectrum_supported,
     of_atom<rpt_get_pll_ss_counter_text>},
    {RDB_DWNSPREAD, shows<&INFO::enable_display_pll_spread_spectrum_reporting>, UTIL::is_spread_spectrum_supported,
     of_atom<rpt_get_pll_down_spread_text>},
    {RDB_SPREAD_FREQ, shows<&INFO::enable_display_pll_spread_spectrum_reporting>, UTIL::is_spread_spectrum_supported,
     of_atom<rpt_get_pll_spread_frequency_text>},
    {RDB_PUMP_CURRENT, shows_bandwidth, always, of_loop_setting<rpt_get_pll_charge_pump_current_text>},
    {RDB_FILT_R, shows_bandwidth, always, of_loop_setting<rpt_get_pll_loop_filter_r_text>},
    {RDB_FILT_C, shows_bandwidth, always, of_loop_setting<rpt_get_pll_loop_filter_c_text>},
    {RDB_TAU_ZERO, shows_tau, always, of_atom<rpt_get_pll_tau_zero_text>},
    {RDB_BANDWIDTH, shows_bandwidth, always, of_base_family<rpt_get_pll_bandwidth_text>},
    {RDB_BANDWIDTH_TYPE, shows_bandwidth, always, of_atom<rpt_get_pll_bandwidth_type_text>},
    {RDB_TAU_POLE, shows_tau, always, of_atom<rpt_get_pll_tau_pole_text>},
    {RDB_PLL_ENABLE0_COUNTER, shows<&INFO::enable_display_pll_enable_counter_reporting>, always,
     of_enable_counter<DB_ENABLE_OUT0>},
    {RDB_PLL_ENABLE1_COUNTER, shows<&INFO::enable_display_pll_enable_counter_reporting>, always,
     of_enable_counter<DB_ENABLE_OUT1>},
    {RDB_REAL_TIME_RECONFIGURE, shows<&INFO::enable_display_pll_real_time_reconfig_reporting>,
     UTIL::is_scan_reconfig_supported, of_base_family<rpt_get_pll_real_time_reconfig_text>},
    {RDB_SCAN_CHAIN_MIF_FILE, shows<&INFO::enable_display_pll_real_time_reconfig_reporting>,
     UTIL::is_scan_reconfig_supported, get_mif_file_cell},
    {RDB_PRESERVE_PLL_COUNTER_ORDER, always, always, of_atom<rpt_get_pll_preserve_counter_order_text>},
    {RDB_PLL_LOCATION, always, always, get_location_cell},
    {RDB_PLL_INCLK0_SOURCE, always, always, of_clock_input<rpt_get_pll_inclk_source_text, 0>},
    {RDB_PLL_INCLK1_SOURCE, always, always, of_clock_input<rpt_get_pll_inclk_source_text, 1>},
    {RDB_PLL_INCLK0_SOURCE_TYPE, always, always, of_clock_input<rpt_get_pll_inclk_source_type_text, 0>},
    {RDB_PLL_INCLK1_SOURCE_TYPE, always, always, of_clock_input<rpt_get_pll_inclk_source_type_text, 1>},
};

// One row of the usage: an output clock with its term, or, without one, a counter that no reported output uses.
struct USAGE_ROW {
    // Never null in a row built here: the PLL that owns the output or the counter.
    ATOM atom;
    // Null marks a counter row, and get_usage_cells chooses the getter by it. The clock is then a
    // default value without meaning, so counter getters must not read it.
    const CDB_ATOM_OTERM* output;
    CLOCK clock;
    COUNTER counter;
};

using USAGE_GETTER = TEXT (*)(const USAGE_ROW& row);

// Unpacks the clock into port and index for getters that work on an output. For clock rows only.
template <TEXT (*GET)(DB_OUTPUT_PORT_TYPE, int, ATOM)>
TEXT of_clock(const USAGE_ROW& row)
{
    return GET(row.clock.port, row.clock.index, row.atom);
}
// The counterpart for getters that work on a counter, whichever kind of row asks.
template <TEXT (*GET)(COUNTER, ATOM)>
TEXT of_counter(const USAGE_ROW& row)
{
    return GET(row.counter, row.atom);
}
// Fills a counter row under headings that make sense just for an output, such as its frequency or
// duty cycle.
TEXT none(const USAGE_ROW&)
{
    return RDB_NONE;
}

// Dereferences the output without a test, so it may stand only as a clock_cell.
TEXT get_output_name(const USAGE_ROW& row)
{
    return row.output->get_string_hpath();
}

// A counter row shows its counter's type under "Counter", where a clock row shows the text for the
// clock's counter.
TEXT get_counter_type(const USAGE_ROW& row)
{
    return rpt_get_pll_counter_type_text(row.counter);
}

// Joins the short instance path, the lower-case port name and the index. Instance "pll_a" with
// port "CLK" and index 1 gives "pll_a|clk[1]"; without an instance name the text starts at the
// bar. Needs an output, so it is for clock rows.
TEXT get_friendly_name(const USAGE_ROW& row)
{
    const HDB_INSTANCE_NAME* name = row.atom->get_instance_name();
    return fmt::format("{}|{}[{}]", name ? name->get_short_hpath(HDB_HPATH_NO_ENTITIES) : "",
                       gen_tolower(row.output->get_wysiwyg_port_name()), row.output->get_literal_index());
}

// A counter row has no friendly name; its last cell stays empty.
TEXT no_cell(const USAGE_ROW&)
{
    return "";
}

// Both kinds of row share the headings, so each column carries a getter for either kind. Both must
// be set, as they are called without a null test; none and no_cell serve where a counter has
// nothing to show.
struct USAGE_COLUMN {
    const char* header;
    HEADER_TEST shown;
    CELL_TEST present;
    USAGE_GETTER clock_cell;
    USAGE_GETTER counter_cell;
};

// Array order is column order for the headings, the clock rows and the counter rows alike.
const USAGE_COLUMN k_usage_columns[] = {
    {RDB_NAME, always, always, get_output_name, of_counter<rpt_get_pll_counter_name_text>},
    {"Output Clock", always, always, of_clock<rpt_get_pll_clock_port_name_text>, none},
    {"Mult", always, always, of_clock<rpt_get_pll_clock_multiply_text>, none},
    {"Div", always, always, of_clock<rpt_get_pll_clock_divide_text>, none},
    {"Output Frequency", always, always, of_clock<rpt_get_pll_clock_frequency_text>, none},
    {"Phase Shift", always, always, of_clock<rpt_get_pll_clock_phase_shift_text>, none},
    {RDB_PHASE_SHIFT_STEP, shows<&INFO::enable_display_pll_phase_shift_step_reporting>, always,
     of_clock<rpt_get_pll_clock_phase_shift_step_text>, none},
    {"Delay", shows<&INFO::enable_display_pll_delay_reporting>, UTIL::is_time_delay_supported,
     of_clock<rpt_get_pll_clock_delay_text>, none},
    {"Duty Cycle", always, always, of_clock<rpt_get_pll_clock_duty_cycle_text>, none},
    {RDB_USE_EVEN_COUNTER_MODE, shows_even_counter_mode, always, of_clock<rpt_get_pll_clock_even_counter_mode_text>,
     none},
    {RDB_USE_EVEN_COUNTER_VALUE, shows_even_counter_value, always, of_clock<rpt_get_pll_clock_even_counter_value_text>,
     none},
    {"Counter", always, always, of_clock<rpt_get_pll_clock_counter_text>, get_counter_type},
    {"Counter Delay", shows<&INFO::enable_display_pll_counter_delay_reporting>, UTIL::is_time_delay_supported,
     of_clock<rpt_get_pll_clock_counter_delay_text>, of_counter<rpt_get_pll_counter_delay_text>},
    {RDB_MODULO, always, always, of_clock<rpt_get_pll_clock_modulo_text>, of_counter<rpt_get_pll_counter_modulo_text>},
    {RDB_HIGH_LOW, always, always, of_clock<rpt_get_pll_clock_high_low_text>,
     of_counter<rpt_get_pll_counter_high_low_text>},
    // Counter rows exist only where counters cascade.
    {RDB_COUNTER_CASCADE_IN, shows<&INFO::enable_display_pll_cascade_in_reporting>,
     UTIL::is_counter_cascading_supported, of_clock<rpt_get_pll_clock_cascade_in_text>,
     of_counter<rpt_get_pll_counter_cascade_in_text>},
    {"Initial", always, always, of_clock<rpt_get_pll_clock_initial_text>, of_counter<rpt_get_pll_counter_initial_text>},
    {"VCO Tap", always, always, of_clock<rpt_get_pll_clock_vco_tap_text>, of_counter<rpt_get_pll_counter_vco_tap_text>},
    {RDB_PLL_KJ_FRIENDLY_NAME, always, always, get_friendly_name, no_cell},
};

// The headings of the columns that the family shows; none, and a debug message, without PLL display.
template <class COLUMN>
bool append_headers(std::span<const COLUMN> columns, const RPT_DEVICE_INFO& info, DEV_FAMILY_ENUM internal_family,
                    TEXTS& header)
{
    // The test comes before any heading is added, so on refusal the caller's list is left as it
    // was.
    if (!info.enable_display_pll_reporting()) {
        rpt_debug_message(k_no_pll_display);
        return false;
    }
    // Headings are appended, not assigned, so the caller should pass an empty list if it wants
    // these alone.
    for (const COLUMN& column : columns)
        if (column.shown(info, internal_family))
            header.emplace_back(column.header);
    return true;
}

// The PLLs of the netlist that get rows: none without PLL display, which each PLL says again; none whose M counter
// is 0, as such a PLL is not in use.
std::vector<ATOM> get_reported_plls(const RPT_COLLECTOR& collector)
{
    // The switch is the same for the whole report and is read once. The loop still runs when it is
    // off, because the message is given for each PLL found.
    const bool displays = collector.get_device_info().enable_display_pll_reporting();
    std::vector<ATOM> plls;
    for (ATOM atom : collector.get_atoms_besides_logic()) {
        // Checked before the first use of the atom.
        INTERNAL_ASSERT(atom != NULL);
        if (!atom->is_pll())
            continue;
        if (!displays)
            rpt_debug_message(k_no_pll_display);
        else if (UTIL::get_real_internal_parameters(atom).get_m() != 0)
            plls.push_back(atom);
    }
    // Both tables take their PLLs from here, so they cover the same ones in the same order, that
    // of the netlist.
    return plls;
}

// Makes the cells of one row, for a clock or for a counter. Their number matches the headings
// because the same columns are tested with the same device information and internal family.
TEXTS get_usage_cells(const RPT_COLLECTOR& collector, const USAGE_ROW& row)
{
    TEXTS cells;
    for (const USAGE_COLUMN& column : k_usage_columns) {
        // A column that is not shown adds nothing at all; a placeholder here would push the later
        // cells under the wrong headings.
        if (!column.shown(collector.get_device_info(), collector.get_internal_family()))
            continue;
        // A shown column always gets a cell. The test comes before the getter, so a getter is not
        // called for a PLL that lacks the setting.
        if (!column.present(row.atom))
            cells.emplace_back(RDB_NONE);
        else
            cells.push_back(row.output ? column.clock_cell(row) : column.counter_cell(row));
    }
    return cells;
}

} // namespace

// The base family's switches are those of the device information.
bool RPT_COLLECTOR::get_pll_summary_header(std::vector<std::string>& header, DEV_FAMILY_ENUM /*base_family*/,
                                           DEV_FAMILY_ENUM internal_family)
{
    // The switches come from the collector's own device information, so passing another base
    // family changes nothing, while the internal family passed in does count.
    return append_headers(std::span<const SUMMARY_COLUMN>(k_summary_columns), *m_device_info, internal_family, header);
}

// Works as the summary heading does, with the columns of the usage table.
bool RPT_COLLECTOR::get_pll_usage_header(std::vector<std::string>& header, DEV_FAMILY_ENUM /*base_family*/,
                                         DEV_FAMILY_ENUM internal_family)
{
    return append_headers(std::span<const USAGE_COLUMN>(k_usage_columns), *m_device_info, internal_family, header);
}

// Builds the table with one row for each PLL under a row of headings, then turns it so that each
// PLL becomes a column beside the headings.
RPT_TABLE RPT_COLLECTOR::collect_pll_summary_table()
{
    RPT_TABLE table = new_table(RDB_PLL_SUMMARY_TABLE_NAME);
    TEXTS header;
    // The result can be ignored: without PLL display the header stays empty and get_reported_plls
    // gives no PLLs, so no cells end up without headings.
    get_pll_summary_header(header, m_base_device_family, m_internal_device_family);
    table->add_row(rpt_make_text_row(header));

    // The log is read for the first PLL of a row, so that a run without PLLs needs none.
    std::optional<PLL_LOG> log;
    for (ATOM atom : get_reported_plls(*this)) {
        if (!log)
            log.emplace();
        // The log is filled by now, and it stays in place for the rest of the loop, so the
        // reference in the row holds.
        const SUMMARY_ROW row{*this, atom, *log};
        TEXTS cells;
        std::vector<RPT_COLORS> colors;
        // Applies the same "shown" test as the headings did. Text and colours are pushed together,
        // so both lists have the same length and a colour stays with its cell.
        for (const SUMMARY_COLUMN& column : k_summary_columns) {
            if (!column.shown(*m_device_info, m_internal_device_family))
                continue;
            // The getter runs only if the PLL has the setting. Otherwise the cell is RDB_NONE in
            // the default colours.
            const SUMMARY_CELL cell = column.present(atom) ? column.cell(row) : SUMMARY_CELL{RDB_NONE};
            cells.push_back(cell.text);
            colors.push_back(cell.colors);
        }
        table->add_row(rpt_make_colored_text_row(cells, colors));
    }
    // The heading row counts as one, so more than one row means at least one PLL. With two PLLs
    // there are three rows, which become three columns: headings, first PLL, second PLL. With no
    // PLL the heading row is returned as it stands.
    return table->get_number_of_rows() > 1 ? rpt_transpose_table(*table) : std::move(table);
}

// Lists the connected output clocks of each PLL and then, where counters can cascade, the used
// counters that no listed clock stands for. This table is not transposed: each clock or counter
// stays a row.
RPT_TABLE RPT_COLLECTOR::collect_pll_usage_table()
{
    RPT_TABLE table = new_table(RDB_PLL_USAGE_TABLE_NAME);
    TEXTS header;
    get_pll_usage_header(header, m_base_device_family, m_internal_device_family);
    table->add_row(rpt_make_text_row(header));

    for (ATOM atom : get_reported_plls(*this)) {
        // Fetched once for each PLL and used twice: to find the counter behind a clock, and to ask
        // which counters are in use.
        const CDB_ATOM_PLL_INTERNAL_PARAMETERS counters = UTIL::get_real_internal_parameters(atom);
        // The list is a local copy, since more clocks may be added to it just below.
        std::vector<CLOCK> clocks = UTIL::get_used_output_clocks_list(atom);
        if (UTIL::is_separate_sclkout_supported(atom))
            rpt_add_pll_extra_output_clocks(clocks, m_base_device_family);

        // Begins empty for each PLL, as the counter numbers repeat from one PLL to the next.
        std::set<COUNTER> reported;
        for (const CLOCK clock : clocks) {
            const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(clock.port, clock.index);
            // An unconnected output gets no row, and its counter is not marked as reported. The
            // counter can therefore still turn up in a row of its own further down.
            if (!cdb_is_connected(output))
                continue;
            const COUNTER counter = counters.get_clk_counter(clock);
            // Two clocks on the same counter both get rows; the set simply holds that counter
            // once.
            reported.insert(counter);
            table->add_row(rpt_make_text_row(get_usage_cells(*this, {atom, output, clock, counter})));
        }
        // The skip must come after the clock rows, which PLLs without cascading need as well.
        if (!UTIL::is_counter_cascading_supported(atom))
            continue;
        // Runs from the highest counter number down to 0, so the counter rows come in falling
        // order. If counters 0, 2 and 3 are in use, none of them M or N, and a clock row has
        // reported 2, the rows added are 3 and then 0.
        for (int number = CDB_PLL_LAST_COUNTER; number >= 0; --number) {
            const COUNTER counter = static_cast<COUNTER>(number);
            // The M and N counters are left out here because the summary has columns of its own
            // for them.
            if (counters.get_counter_is_used(counter) && counter != CDB_PLL_COUNTER_M && counter != CDB_PLL_COUNTER_N &&
                !reported.contains(counter))
                table->add_row(rpt_make_text_row(get_usage_cells(*this, {atom, nullptr, {}, counter})));
        }
    }
    return table;
}
