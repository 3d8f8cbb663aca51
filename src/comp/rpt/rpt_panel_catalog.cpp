/*
 * Keeps one constant table that ties a panel id to its folder, its gate and its builder, and finds
 * rows in it by id. A gate is a predicate on an RPT_RUN and decides whether the panel applies; a
 * builder works on the collector and makes the object. The small functions ahead of the table make
 * or combine gates, or adapt collector methods that need an extra argument or a second call.
 * Looking up a panel runs neither its gate nor its builder, so the code that holds the row has to
 * ask the gate before it builds.
 */
#include "comp/rpt/rpt_panel_catalog.h"

#include "comp/rpt/rpt_collector.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_family_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/power_analyser/pan_drl.h"

namespace {

using GATE = RPT_PANEL::GATE;
using C = RPT_COLLECTOR;
using INFO = RPT_DEVICE_INFO;
using enum RPT_FOLDER;

// Gates

bool always(const RPT_RUN&)
{
    // Leaves the decision to the builder, which can still answer null when the design has nothing
    // for the panel.
    return true;
}

// Turns a yes/no method of RPT_DEVICE_INFO into a gate. Only the pointer to the method is
// captured; the device info is fetched from the run's collector each time the gate is asked. The
// catalog outlives a single run, so a gate must not store an answer or a reference that belongs to
// one device.
GATE shows(bool (RPT_DEVICE_INFO::*device_switch)() const)
{
    return [=](const RPT_RUN& run) { return (run.collector.get_device_info().*device_switch)(); };
}

// Narrows a gate to runs whose fit succeeded. The flag is tested first, so the inner gate is not
// called at all after a failed fit. The inner gate is copied into the new one, which lets a shared
// gate such as `hv` be wrapped here and also used bare elsewhere. A plain function such as
// wants_routing_usage converts to GATE on the way in.
GATE after_fit(GATE gate)
{
    return [=](const RPT_RUN& run) { return run.fit_succeeded && gate(run); };
}

bool classic_style(const RPT_RUN& run)
{
    // Styles 0 and 2 show the classic panels for every family, and style 1 only where the family
    // is not fractional. With style 1 and fractional_logic_family true all three tests fail, so
    // the classic half of each pair is left out. A style of 3 or -1 fails them too.
    return run.logic_util_style == RPT_STYLE_CLASSIC || run.logic_util_style == RPT_STYLE_BOTH ||
           (run.logic_util_style == RPT_STYLE_BY_FAMILY && !run.fractional_logic_family);
}

bool fractional_style(const RPT_RUN& run)
{
    // Any style above 0 will do, but the family must be fractional. Style 2 on such a family
    // passes this gate and classic_style, so both panels of a pair apply; on another family it
    // gives the classic one alone. Style 3 on a family that is not fractional gives neither.
    return run.logic_util_style > RPT_STYLE_CLASSIC && run.fractional_logic_family;
}

bool wants_routing_usage(const RPT_RUN&)
{
    // The setting suppresses, so the panels apply while it is off. It governs both the
    // interconnect and the other routing usage panel, and the catalog adds the condition on the
    // fit.
    return !cfg_is_on("rpt_skip_interconnect_usage_summary");
}

bool has_delay_chains(const RPT_RUN& run)
{
    // One device flag decides for two panels, the delay chains and the pad to core fanout.
    return run.collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_DELAY_CHAINS);
}

bool has_operating_conditions(const RPT_RUN& run)
{
    // The trait is looked up for the internal family, whereas the resource guide gates below
    // compare the base family.
    return DEV_FAMILY_MANAGER().test_trait_of(run.collector.get_internal_family(),
                                              DEV_FAMILY_TRAIT_HAS_OPERATING_CONDITIONS);
}

// Takes the collector and not a RPT_RUN because it is asked twice: by the gate wants_forward_guide
// and by build_forward_guide, which is handed no run. Keeping the test in one place makes both
// reach the same answer. The base family has to match while the internal family must lie outside
// the HALVERNIIJW set, so some devices of the base family are excluded.
bool converts_to_merrow(const RPT_COLLECTOR& collector)
{
    return collector.get_base_family() == DEV_FAMILY_LOWBECK &&
           !rpt_families::HALVERNIIJW.contains(collector.get_internal_family()) && !cfg_is_on("rpt_skip_merrow_drg");
}

// One panel id stands for two different guides, and either reason is enough to show it. An early
// timing estimate rules out both, whatever the device.
bool wants_forward_guide(const RPT_RUN& run)
{
    return !run.collector.get_facade()->is_early_timing_estimate() &&
           (converts_to_merrow(run.collector) ||
            run.collector.get_device_info().enable_display_clx_style_drg_info_reporting());
}

bool wants_merrow_reverse_guide(const RPT_RUN& run)
{
    // Shown for this base family unless the setting turns it off. The gate below works the other
    // way round.
    return run.collector.get_base_family() == DEV_FAMILY_MERROW && !cfg_is_on("rpt_skip_merrow_reverse_drg");
}

bool wants_clx_reverse_guide(const RPT_RUN& run)
{
    // Shown only when the setting is on, so the family alone is not enough. The setting's sense is
    // the opposite of the skip settings above.
    return run.collector.get_base_family() == DEV_FAMILY_CLX && cfg_is_on("rpt_fitter_cliii_reverse_drg");
}

// Builders that are more than one call

template <class BUILDER>
auto classic(BUILDER builder)
{
    // The collector methods passed here take a flag that selects the fractional form, while
    // RPT_PANEL::build passes only the collector. The wrapper supplies false, so one collector
    // method can serve two catalog rows.
    return [=](RPT_COLLECTOR& collector) { return (collector.*builder)(false); };
}

// The counterpart of classic, passing true. A row should pair it with the fractional_style gate,
// as the rows below do, since the gate and the flag are not otherwise linked.
template <class BUILDER>
auto fractional(BUILDER builder)
{
    return [=](RPT_COLLECTOR& collector) { return (collector.*builder)(true); };
}

std::unique_ptr<RDB_OBJECT> build_power_files_read(RPT_COLLECTOR&)
{
    // The function is bound from the power analyser library by name, and the collector plays no
    // part. The unique_ptr takes over the result, so a null result becomes the empty answer that a
    // builder may give.
    return std::unique_ptr<RDB_OBJECT>(DRL_BIND("power_analyser", pan_drl_get_files_read_panel)());
}

// Repeats the gate's test to choose the guide, since the gate passes on only yes or no. If both of
// the gate's reasons hold, the Merrow guide wins; the other is built when only the device info
// asked for it.
RPT_TABLE build_forward_guide(RPT_COLLECTOR& collector)
{
    return converts_to_merrow(collector) ? collector.collect_merrow_device_resource_guide()
                                         : collector.collect_cl_device_resource_guide();
}

RPT_TABLE build_clx_reverse_guide(RPT_COLLECTOR& collector)
{
    // Written when the guide is really built; asking the gate leaves no trace.
    rpt_debug_message("Starting RPT_PANEL_CLIII_REVERSE_DEVICE_RESOURCE_GUIDE");
    return collector.collect_clx_reverse_device_resource_guide();
}

std::vector<std::unique_ptr<RDB_OBJECT>> build_memory_contents(RPT_COLLECTOR& collector)
{
    // Collecting comes first, and its result is not taken from this call: the objects are fetched
    // from the collector afterwards. Hence the two calls stay in this order.
    collector.collect_memory_init_contents();
    return collector.get_memory_content_objects();
}

// Grouped by subject; the ids decide the order in the report.
std::vector<RPT_PANEL> make_catalog()
{
    // Each of these three gates serves several rows, which receive their own copies. Nothing is
    // decided here; the device is asked when a row's gate runs.
    const GATE wjw = shows(&INFO::enable_display_wjw_jwb_reporting);
    const GATE quillon = shows(&INFO::enable_display_quillon_jwb_reporting);
    const GATE hv = shows(&INFO::enable_display_hv_jwb_reporting);

    // A row lists id, folder, gate and build, and may add build_several. Only the memory contents
    // row does, with a null build, so code that uses a row must check which of the two is set.
    // Neighbouring rows can differ in their gates: after a failed fit RPT_PANEL_WJW_RX is closed
    // by after_fit, while RPT_PANEL_WJW_TX still follows `wjw` alone. Give each id one row,
    // because the lookup stops at the first match.
    return {
        // Settings
        {RPT_PANEL_POWER_FILES_READ, RESULTS, always, build_power_files_read},
        {RPT_PANEL_WILDCARD_CONFLICTS, RESULTS, always, &C::collect_wildcard_conflict_table},
        {RPT_PANEL_DEVICE_OPTIONS, RESULTS, always, &C::collect_device_specific_options_table},
        {RPT_PANEL_OPERATING_SETTINGS, RESULTS, has_operating_conditions, &C::collect_operating_settings_table},

        // Resource usage
        {RPT_PANEL_RESOURCE_USAGE, FITTER, classic_style, classic(&C::collect_resource_usage_summary)},
        {RPT_PANEL_RESOURCE_USAGE_FRACTIONAL, FITTER, fractional_style, fractional(&C::collect_resource_usage_summary)},
        {RPT_PANEL_REGION_SUMMARY, FITTER, classic_style, classic(&C::collect_region_summary_panel)},
        {RPT_PANEL_REGION_SUMMARY_FRACTIONAL, FITTER, fractional_style, fractional(&C::collect_region_summary_panel)},
        {RPT_PANEL_PARTITION_SUMMARY, FITTER, classic_style, classic(&C::collect_partition_summary_panel)},
        {RPT_PANEL_PARTITION_SUMMARY_FRACTIONAL, FITTER, fractional_style,
         fractional(&C::collect_partition_summary_panel)},
        {RPT_PANEL_ENTITY_UTILIZATION, FITTER, classic_style, classic(&C::collect_entity_utilization_panel)},
        {RPT_PANEL_ENTITY_UTILIZATION_FRACTIONAL, FITTER, fractional_style,
         fractional(&C::collect_entity_utilization_panel)},

        // Pins and I/O
        {RPT_PANEL_PIN_FILE, RESULTS, always, &C::collect_pin_file_link},
        {RPT_PANEL_EQUATIONS_FILE, RESULTS, always, &C::collect_equations_file_link},
        {RPT_PANEL_NONSOCKET_PIN_MAPPING, RESULTS, always, &C::collect_nonsocket_pin_mapping_table},
        {RPT_PANEL_INPUT_PINS, FITTER, always, &C::collect_input_pin_table},
        {RPT_PANEL_OUTPUT_PINS, FITTER, always, &C::collect_output_pin_table},
        {RPT_PANEL_BIDIR_PINS, FITTER, always, &C::collect_bidir_pin_table},
        {RPT_PANEL_DUAL_PURPOSE_PINS, FITTER, shows(&INFO::enable_display_dual_purpose_pin_reporting),
         &C::collect_dual_purpose_pin_table},
        {RPT_PANEL_IO_BANK_USAGE, FITTER, always, &C::collect_io_bank_usage_table},
        {RPT_PANEL_ALL_PACKAGE_PINS, FITTER, always, &C::collect_all_package_pin_table},
        {RPT_PANEL_MIGRATION_DEVICES, FITTER, always, &C::collect_migration_devices_table},
        {RPT_PANEL_DELAY_CHAINS, FITTER, has_delay_chains, &C::collect_delay_chain_table},
        {RPT_PANEL_PAD_TO_CORE_FANOUT, FITTER, has_delay_chains, &C::collect_pad_to_core_fanout_table},
        {RPT_PANEL_OUTPUT_PIN_LOAD, FITTER, always, &C::collect_output_pin_load_table},
        {RPT_PANEL_IO_STANDARDS, IO_STANDARDS, always, &C::collect_io_standard_table},
        {RPT_PANEL_IOVCC, IO_STANDARDS, always, &C::collect_iovcc_table},
        {RPT_PANEL_IOGND, IO_STANDARDS, always, &C::collect_iognd_table},
        {RPT_PANEL_IOVCC_GROUPS, IO_STANDARDS, always, &C::collect_iovcc_group_table},
        {RPT_PANEL_IOGND_GROUPS, IO_STANDARDS, always, &C::collect_iognd_group_table},
        {RPT_PANEL_DEDICATED_INPUTS, IO_STANDARDS, always, &C::collect_dedicated_inputs_table},
        {RPT_PANEL_IO_RULES_SUMMARY, IO_RULES, always, &C::collect_io_rules_summary_table},
        {RPT_PANEL_IO_RULES, IO_RULES, always, &C::collect_io_rules_table},
        {RPT_PANEL_IO_RULES_MATRIX, IO_RULES, always, &C::collect_io_rules_matrix_table},

        // DSP blocks
        {RPT_PANEL_DSP_BLOCK_SUMMARY, FITTER, always, &C::collect_dsp_block_summary_table},
        {RPT_PANEL_DSP_BLOCK_DETAILS, FITTER, always, &C::collect_dsp_block_detail_table},

        // Signals
        {RPT_PANEL_CONTROL_SIGNALS, FITTER, always, &C::collect_control_signal_table},
        {RPT_PANEL_GLOBAL_SIGNALS, FITTER, always, &C::collect_global_signal_table},
        {RPT_PANEL_HIGH_FANOUT_SIGNALS, FITTER, always, &C::collect_non_global_high_fanout_signals_table},
        {RPT_PANEL_REGISTER_CASCADE_CHAINS, FITTER, always, &C::collect_register_cascade_chains_table},

        // Memory
        {RPT_PANEL_RAM_SUMMARY, FITTER, always, &C::collect_logical_memories},
        {RPT_PANEL_MEMORY_CONTENTS, MEMORY_CONTENTS, shows(&INFO::enable_display_memory_content_reporting), nullptr,
         build_memory_contents},

        // PLLs, LVDS, memory interfaces and reconfiguration
        {RPT_PANEL_PLL_SUMMARY, FITTER, always, &C::collect_pll_summary_table},
        {RPT_PANEL_PLL_USAGE, FITTER, always, &C::collect_pll_usage_table},
        {RPT_PANEL_PLL_AND_COUNTER_SUMMARY, FITTER, after_fit(hv), &C::collect_pll_and_counter_summary_table},
        {RPT_PANEL_LVDS_RX, FITTER, always, &C::collect_lvds_rx_table},
        {RPT_PANEL_LVDS_RX_DPA, FITTER, always, &C::collect_lvds_rx_dpa_table},
        {RPT_PANEL_LVDS_TX, FITTER, always, &C::collect_lvds_tx_table},
        {RPT_PANEL_LVDS_RX_SKEW_COMPENSATION, FITTER, always, &C::collect_lvds_rx_pkg_skew_compensation_table},
        {RPT_PANEL_LVDS_TX_SKEW_COMPENSATION, FITTER, always, &C::collect_lvds_tx_pkg_skew_compensation_table},
        {RPT_PANEL_DLL_SUMMARY, FITTER, always, &C::collect_dll_summary_table},
        {RPT_PANEL_DQS_SUMMARY, FITTER, always, &C::collect_dqs_summary_table},
        {RPT_PANEL_DQ_SUMMARY, FITTER, always, &C::collect_dq_summary_table},
        {RPT_PANEL_CLK_DELAY_CTRL, FITTER, always, &C::collect_clk_delay_ctrl_table},
        {RPT_PANEL_MEMPHY_SUMMARY, FITTER, always, &C::collect_memphy_summary_table},
        {RPT_PANEL_HSSI_RECONFIG, TRANSCEIVERS, always, &C::collect_hssi_reconfig_table},

        // Logic and routing
        {RPT_PANEL_INTERCONNECT_USAGE, ROUTING, after_fit(wants_routing_usage),
         &C::collect_interconnect_usage_summary_table},
        {RPT_PANEL_OTHER_ROUTING_USAGE, ROUTING, after_fit(wants_routing_usage),
         &C::collect_other_routing_usage_summary_table},
        {RPT_PANEL_PIA_INTERCONNECT, ROUTING, always, &C::collect_pia_interconnect_chart},
        {RPT_PANEL_LAB_MACROCELLS, ROUTING, always, &C::collect_lab_macrocell_chart},
        {RPT_PANEL_LAB_LOGIC_ELEMENTS, ROUTING, always, &C::collect_le_per_lab_chart},
        {RPT_PANEL_LAB_WIDE_SIGNALS, ROUTING, always, &C::collect_lab_wide_signals_chart},
        {RPT_PANEL_LAB_SIGNALS_SOURCED, ROUTING, always, &C::collect_lab_signals_sourced_chart},
        {RPT_PANEL_LAB_SIGNALS_SOURCED_OUT, ROUTING, always, &C::collect_lab_signals_sourced_out_chart},
        {RPT_PANEL_LAB_DISTINCT_INPUTS, ROUTING, always, &C::collect_lab_distinct_inputs_chart},
        {RPT_PANEL_PARALLEL_EXPANDERS, ROUTING, always, &C::collect_parallel_expander_chart},
        {RPT_PANEL_SHAREABLE_EXPANDERS, ROUTING, always, &C::collect_shareable_expander_table},
        {RPT_PANEL_LC_INTERCONNECTION, ROUTING, always, &C::collect_lc_interconnection_table},

        // Structured-ASIC resource guides
        {RPT_PANEL_DEVICE_RESOURCE_GUIDE, RESULTS, after_fit(wants_forward_guide), build_forward_guide},
        {RPT_PANEL_MERROW_REVERSE_DEVICE_RESOURCE_GUIDE, RESULTS, after_fit(wants_merrow_reverse_guide),
         &C::collect_merrow_reverse_device_resource_guide},
        {RPT_PANEL_CLIII_REVERSE_DEVICE_RESOURCE_GUIDE, RESULTS, after_fit(wants_clx_reverse_guide),
         build_clx_reverse_guide},

        // Transceivers
        {RPT_PANEL_HALVERNJW_RX_SUMMARY, FITTER, always, &C::collect_halvernjw_cdr_rx_summary_table},
        {RPT_PANEL_HALVERNJW_TX_SUMMARY, FITTER, always, &C::collect_halvernjw_cdr_tx_summary_table},
        {RPT_PANEL_HALVERNJW_RX, FITTER, always, &C::collect_halvernjw_cdr_rx_table},
        {RPT_PANEL_HALVERNJW_TX, FITTER, always, &C::collect_halvernjw_cdr_tx_table},
        {RPT_PANEL_HALVERNIIJW_RX_SUMMARY, FITTER, always, &C::collect_halverniijw_cdr_rx_summary_table},
        {RPT_PANEL_HALVERNIIJW_TX_SUMMARY, FITTER, always, &C::collect_halverniijw_cdr_tx_summary_table},
        {RPT_PANEL_HALVERNIIJW_RX, FITTER, always, &C::collect_halverniijw_cdr_rx_table},
        {RPT_PANEL_HALVERNIIJW_TX, FITTER, always, &C::collect_halverniijw_cdr_tx_table},
        {RPT_PANEL_HALVERNIIJW_CMU_PLL, FITTER, always, &C::collect_halverniijw_cmu_pll_table},
        {RPT_PANEL_HALVERNIIJW_CMU_CLOCK_DIVIDER, FITTER, always, &C::collect_halverniijw_cmu_clock_divider_table},
        {RPT_PANEL_HALVERNIIJW_CORE_CLOCKS, FITTER, always, &C::collect_halverniijw_core_clock_summary_table},
        {RPT_PANEL_WJW_RX_SUMMARY, FITTER, wjw, &C::collect_wjw_cdr_rx_summary_table},
        {RPT_PANEL_WJW_TX_SUMMARY, FITTER, wjw, &C::collect_wjw_cdr_tx_summary_table},
        {RPT_PANEL_WJW_RX, FITTER, after_fit(wjw), &C::collect_wjw_cdr_rx_table},
        {RPT_PANEL_WJW_TX, FITTER, wjw, &C::collect_wjw_cdr_tx_table},
        {RPT_PANEL_WJW_CMU_PLL, FITTER, after_fit(wjw), &C::collect_wjw_cmu_pll_table},
        {RPT_PANEL_WJW_CMU_CLOCK_DIVIDER, FITTER, wjw, &C::collect_wjw_cmu_clock_divider_table},
        {RPT_PANEL_WJW_CORE_CLOCKS, FITTER, wjw, &C::collect_wjw_core_clock_summary_table},
        {RPT_PANEL_WJW_PLL_TO_TX_CHANNEL, FITTER, after_fit(wjw), &C::collect_wjw_pll_to_tx_channel_table},
        {RPT_PANEL_QUILLON_RX_SUMMARY, FITTER, quillon, &C::collect_quillon_cdr_rx_summary_table},
        {RPT_PANEL_QUILLON_TX_SUMMARY, FITTER, quillon, &C::collect_quillon_cdr_tx_summary_table},
        {RPT_PANEL_QUILLON_RX, FITTER, quillon, &C::collect_quillon_cdr_rx_table},
        {RPT_PANEL_QUILLON_TX, FITTER, quillon, &C::collect_quillon_cdr_tx_table},
        {RPT_PANEL_QUILLON_CORE_CLOCKS, FITTER, quillon, &C::collect_quillon_core_clock_summary_table},
        {RPT_PANEL_HV_RX, TRANSCEIVERS, after_fit(hv), &C::collect_hv_cdr_rx_table},
        {RPT_PANEL_HV_TX, TRANSCEIVERS, after_fit(hv), &C::collect_hv_cdr_tx_table},
        {RPT_PANEL_HV_CMU_PLL, TRANSCEIVERS, after_fit(hv), &C::collect_hv_jwb_cmu_pll_table},
        {RPT_PANEL_HV_MERGING, TRANSCEIVERS, after_fit(hv), &C::collect_hv_jwb_merging_table},
        {RPT_PANEL_HALVERNIIJW_MERGING, FITTER, always, &C::collect_halverniijw_jwb_merging_table},
        {RPT_PANEL_JWB_MERGING, FITTER, always, &C::collect_jwb_merging_table},
        {RPT_PANEL_PCIE_HIP, FITTER, shows(&INFO::enable_display_pcie_hip_reporting), &C::collect_pcie_hip_table},
    };
}

} // namespace

// The row belongs to the catalog and must not be deleted. An id that has no row is an ordinary
// case and gives null, so check the result before using it.
const RPT_PANEL* rpt_find_panel(RPT_COLLECTOR_PANEL_ENUM id)
{
    // Built on the first call and never changed afterwards, which keeps the returned pointers
    // valid between calls. For the same reason nothing that depends on a device or a run may be
    // worked out in make_catalog.
    static const std::vector<RPT_PANEL> s_catalog = make_catalog();
    // A linear search on the id, so rows can be regrouped freely without affecting the result.
    const auto found = std::ranges::find(s_catalog, id, &RPT_PANEL::id);
    return found == s_catalog.end() ? nullptr : &*found;
}
