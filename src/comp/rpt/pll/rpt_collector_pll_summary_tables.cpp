// An outline of each fractional PLL, with its reference-clock select block and its output counters.
#include "comp/rpt/lvds/rpt_lvds.h"
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/transceivers/rpt_collector_util.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_atom_util.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;
using UTIL = RPT_COLLECTOR_UTIL;

// One labelled row of a block. The getter writes its text into a string that the caller passes,
// and all getters share this signature, so add_settings can walk any of the tables below.
struct SETTING {
    const char* label;
    UTIL::FORMATTER* format;
};

// Fixes the port and index at compile time, which turns the four-argument lookup into a function
// of the two-argument shape that SETTING holds. CLKIN(2), for example, is
// source_of<DB_REFCLK_SELECT_CLKIN, 2>.
template <DB_INPUT_PORT_TYPE PORT, int INDEX = 0>
void source_of(ATOM atom, std::string& text)
{
    UTIL::get_input_source_name(atom, text, PORT, INDEX);
}

// Array order is row order. The four leading blanks nest these rows under the PLL's name, which
// has none.
constexpr SETTING k_pll_settings[] = {
    {"    -- PLL Type", UTIL::get_pll_integer_mode_text},
    {"    -- PLL Location", UTIL::get_location_text},
    {"    -- PLL Feedback clock type", UTIL::get_feedback_clock_type},
    {"    -- PLL Bandwidth", UTIL::get_pll_bandwidth_setting},
    {"    -- Reference Clock Frequency", UTIL::get_reference_clock_frequency},
    {"    -- Reference Clock Sourced by", UTIL::get_reference_clock_source_type},
    {"    -- PLL VCO Frequency", UTIL::get_output_clock_frequency},
    {"    -- PLL Operation Mode", UTIL::get_pll_operation_mode},
    {"    -- PLL Freq Min Lock", UTIL::get_fractional_pll_min_fref},
    {"    -- PLL Freq Max Lock", UTIL::get_fractional_pll_max_fref},
    {"    -- PLL Enable", UTIL::get_pll_enable},
    {"    -- PLL Fractional Division", UTIL::get_fractional_pll_k_fraction},
    {"    -- M Counter", UTIL::get_fractional_pll_m_divider},
    {"    -- N Counter", UTIL::get_fractional_pll_n_divider},
};

// Twelve blanks set these rows under the "PLL Refclk Select" heading, which has four. They are
// written for the select block's atom, not for the PLL.
constexpr SETTING k_select_settings[] = {
    {"            -- PLL Refclk Select Location", UTIL::get_location_text},
    {"            -- PLL Reference Clock Input 0 source", UTIL::get_clkin0_source},
    {"            -- PLL Reference Clock Input 1 source", UTIL::get_clkin1_source},
    {"            -- ADJPLLIN source", source_of<DB_ADJ_PLL_IN>},
    {"            -- CORECLKIN source", source_of<DB_CORE_CLOCK_IN>},
    {"            -- IQTXRXCLKIN source", source_of<DB_IQTXRX_CLOCK_IN>},
    {"            -- PLLIQCLKIN source", source_of<DB_PLL_IQ_CLOCK_IN>},
    {"            -- RXIQCLKIN source", source_of<DB_RX_IQ_CLOCK_IN>},
    {"            -- CLKIN(0) source", source_of<DB_REFCLK_SELECT_CLKIN, 0>},
    {"            -- CLKIN(1) source", source_of<DB_REFCLK_SELECT_CLKIN, 1>},
    {"            -- CLKIN(2) source", source_of<DB_REFCLK_SELECT_CLKIN, 2>},
    {"            -- CLKIN(3) source", source_of<DB_REFCLK_SELECT_CLKIN, 3>},
};

// Rows for one output counter, nested under its name, which is indented by eight blanks.
constexpr SETTING k_counter_settings[] = {
    {"            -- Output Clock Frequency", UTIL::get_output_clock_frequency},
    {"            -- Output Clock Location", UTIL::get_location_text},
    {"            -- C Counter Odd Divider Even Duty Enable", UTIL::get_counter_odd_division_even_duty},
    {"            -- Duty Cycle", UTIL::get_counter_duty_cycle},
    {"            -- Phase Shift", UTIL::get_counter_phase_shift},
    {"            -- C Counter", UTIL::get_counter_c_divider},
    {"            -- C Counter PH Mux PRST", UTIL::get_counter_phase_mux_preset},
    {"            -- C Counter PRST", UTIL::get_counter_preset},
};

// The labels stand as the rows show them, with the blanks that place each under its block.
void add_item(RDB_TABLE_OBJECT& table, const std::string& label, const std::string& value = {})
{
    // The value defaults to empty, which is how headings and counter names get a row with nothing
    // beside them.
    table.add_row(rpt_make_label_value_row(label, value));
}

// Writes one row for each setting in the table. A getter that yields no text still gets its row,
// with an empty value, so the blocks of different atoms have the same rows.
void add_settings(RDB_TABLE_OBJECT& table, ATOM atom, std::span<const SETTING> settings)
{
    for (const SETTING& setting : settings) {
        // A fresh string for each setting keeps a getter that writes nothing from showing the
        // value of the row before.
        std::string value;
        setting.format(atom, value);
        add_item(table, setting.label, value);
    }
}

// The counters fed on the first input come first. The block of counters opens even when the PLL feeds only other
// atoms there, which get no rows.
void add_counters(RDB_TABLE_OBJECT& table, ATOM pll)
{
    // The atoms are gathered before any row is written, because the heading depends on whether
    // there are any at all.
    std::vector<ATOM> counters;
    for (const DB_INPUT_PORT_TYPE port : {DB_VCO0_PHASES_IN, DB_VCO1_PHASES_IN})
        for (ATOM atom : CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm(pll, DB_VCO_PHASES_OUT, port))
            counters.push_back(atom);
    // A PLL that feeds nothing through these ports gets no heading either.
    if (!counters.empty())
        add_item(table, "    -- PLL Output Counter");
    for (ATOM atom_vec_temp : counters) {
        // The check has to come before the first use of the pointer in the test below it.
        INTERNAL_ASSERT_TEXT(atom_vec_temp != NULL, "atom_vec_temp!= NULL");
        if (!atom_vec_temp->is_pll_output_counter())
            continue;
        add_item(table, "        -- " + atom_vec_temp->get_string_hpath());
        add_settings(table, atom_vec_temp, k_counter_settings);
    }
}

} // namespace

// Writes one block for each fractional PLL: name, settings, reference-clock select, counters, then
// a blank row. A netlist without such PLLs gets no rows from here.
RPT_TABLE RPT_COLLECTOR::collect_pll_and_counter_summary_table()
{
    // Two empty strings go in where a table's headings would, matching the label and value cells
    // of the rows.
    RPT_TABLE table = new_table(RDB_PLL_AND_COUNTER_SUMMARY_TABLE_NAME, std::vector<std::string>(2));
    for (ATOM pll : get_atoms_besides_logic()) {
        if (!pll->is_fractional_pll())
            continue;
        table->add_row(rpt_make_label_value_row(pll->get_string_hpath(), ""));
        add_settings(*table, pll, k_pll_settings);
        // The lookup can give null; then the heading and the rows of the select block are both
        // left out, and the counters follow the PLL's settings directly.
        if (ATOM select = rpt_get_refclk_select_of_fractional_pll(pll)) {
            add_item(*table, "    -- PLL Refclk Select");
            add_settings(*table, select, k_select_settings);
        }
        add_counters(*table, pll);
        // The blank row closes the block of a PLL, so one also stands after the last PLL.
        table->add_row(rpt_make_label_value_row("", ""));
    }
    return table;
}
