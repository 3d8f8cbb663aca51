/*
 * Runs the reports of a fit: it decides which panels to try, has the collector build them and
 * files the results in the report's folders. do_fitter_reports is the entry and chooses between
 * the full run over the panel numbers and the shorter list for an I/O check. Both pass each panel
 * through collect_report_panel, which looks it up in the catalog, asks its gate and hands what was
 * built to the right folder. The device information and the collector are made once and serve all
 * panels.
 */
#include "comp/rpt/rpt_manager.h"

#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/rpt_panel_catalog.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/profiler.h"
#include "platform/base/tracked_alloc.h"
#include "platform/device/dev_family_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_core_registers.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"

namespace {

const MEM_INITIALIZER s_memory_tag("RPT");

constexpr char k_fitter_module[] = "FIT";
constexpr char k_synthesis_module[] = "SMP";

// A panel of the I/O check run. With even_after_failure set, the panel is collected as though the
// fit had succeeded, and both its gate and the collector are told so.
struct PREPLACE_PANEL {
    RPT_COLLECTOR_PANEL_ENUM id;
    bool even_after_failure = false;
};

// The panels are collected in this order. The list is separate from the numbering that the
// standard run follows, so a new panel does not appear in an I/O check until it is added here.
constexpr PREPLACE_PANEL k_preplace_panels[] = {
    {RPT_PANEL_PIN_FILE},
    {RPT_PANEL_NONSOCKET_PIN_MAPPING},
    {RPT_PANEL_PARTITION_SUMMARY},
    {RPT_PANEL_INPUT_PINS},
    {RPT_PANEL_OUTPUT_PINS},
    {RPT_PANEL_BIDIR_PINS},
    {RPT_PANEL_IO_BANK_USAGE},
    {RPT_PANEL_ALL_PACKAGE_PINS},
    {RPT_PANEL_MIGRATION_DEVICES},
    {RPT_PANEL_PLL_SUMMARY},
    {RPT_PANEL_PLL_USAGE},
    {RPT_PANEL_DLL_SUMMARY},
    {RPT_PANEL_DQS_SUMMARY},
    {RPT_PANEL_DQ_SUMMARY},
    {RPT_PANEL_MEMPHY_SUMMARY},
    {RPT_PANEL_CLK_DELAY_CTRL},
    {RPT_PANEL_LVDS_RX},
    {RPT_PANEL_LVDS_RX_DPA},
    {RPT_PANEL_LVDS_TX},
    {RPT_PANEL_LVDS_RX_SKEW_COMPENSATION},
    {RPT_PANEL_LVDS_TX_SKEW_COMPENSATION},
    {RPT_PANEL_HALVERNJW_RX_SUMMARY},
    {RPT_PANEL_HALVERNJW_TX_SUMMARY},
    {RPT_PANEL_HALVERNJW_RX},
    {RPT_PANEL_HALVERNJW_TX},
    {RPT_PANEL_HALVERNIIJW_RX_SUMMARY},
    {RPT_PANEL_WJW_RX_SUMMARY},
    {RPT_PANEL_QUILLON_TX},
    {RPT_PANEL_QUILLON_TX_SUMMARY},
    {RPT_PANEL_QUILLON_RX},
    {RPT_PANEL_QUILLON_RX_SUMMARY},
    {RPT_PANEL_HALVERNIIJW_TX_SUMMARY},
    {RPT_PANEL_WJW_TX_SUMMARY},
    {RPT_PANEL_HALVERNIIJW_RX},
    {RPT_PANEL_WJW_RX},
    {RPT_PANEL_HALVERNIIJW_TX},
    {RPT_PANEL_WJW_TX},
    {RPT_PANEL_HALVERNIIJW_CMU_PLL},
    {RPT_PANEL_WJW_CMU_PLL},
    {RPT_PANEL_HALVERNIIJW_CMU_CLOCK_DIVIDER},
    {RPT_PANEL_WJW_CMU_CLOCK_DIVIDER},
    {RPT_PANEL_WJW_PLL_TO_TX_CHANNEL},
    {RPT_PANEL_HALVERNIIJW_MERGING, true},
    {RPT_PANEL_JWB_MERGING, true},
    {RPT_PANEL_PCIE_HIP, true},
    {RPT_PANEL_IO_STANDARDS},
    {RPT_PANEL_OUTPUT_PIN_LOAD},
    {RPT_PANEL_IOVCC},
    {RPT_PANEL_IOGND},
    {RPT_PANEL_IOVCC_GROUPS},
    {RPT_PANEL_IOGND_GROUPS},
    {RPT_PANEL_DEDICATED_INPUTS},
    {RPT_PANEL_IO_RULES_SUMMARY},
    {RPT_PANEL_IO_RULES},
    {RPT_PANEL_IO_RULES_MATRIX},
};

// The creator is set again on each lookup, so a folder carries the module named by its latest
// caller.
RDB_FOLDER_OBJECT* get_subfolder(RDB_FOLDER_OBJECT* parent, const std::string& name, const std::string& creator)
{
    RDB_FOLDER_OBJECT* folder = rdb_get_folder_by_name(parent, name, true);
    folder->set_creator_module(creator);
    return folder;
}

// The panels report the chip's netlist, which is no longer the current one once the fitter has let it go.
const CDB_ATOM_NETLIST* reported_netlist(const CMP_FACADE& facade)
{
    const CDB_CHIP_DB_ENTRY* chip = CDB_CMP_ENTRY::get_chip_entry(facade.get_cap_instance());
    return chip ? chip->get_atom_netlist() : CDB_ATOM_NODE::get_netlist();
}

} // namespace

RPT_MANAGER::RPT_MANAGER(CMP_FACADE* facade) : m_facade(facade), m_start_time(gen_get_sec_wallclock())
{
    INTERNAL_ASSERT(m_facade != NULL);
    rpt_debug_message("RPT_MANAGER Created...");
    m_device_info = std::make_unique<RPT_DEVICE_INFO>();
    // The families must be in place before the collector receives the pointer, which remains owned
    // by the manager.
    m_device_info->init_for_family(facade->get_internal_family(), facade->get_base_family());
    m_collector = std::make_unique<RPT_COLLECTOR>(facade, m_device_info.get());
    m_report = facade->get_report();
    INTERNAL_ASSERT(m_report != NULL);
    // The folder is noted once, so the panels go to the folder that was current when the manager
    // was made, even if the report's current folder changes later.
    m_results_folder = m_report->get_current_folder();
    update_logic_util_report_style();
}

RPT_MANAGER::~RPT_MANAGER()
{
    // The collector holds a plain pointer to the device information, so it goes first while that
    // still exists. This also places its destruction before the closing message.
    m_collector.reset();
    rpt_debug_message("RPT_MANAGER Destroyed...(RPT lived for %d seconds)", rpt_seconds_since(m_start_time));
}

// A family qualifies by its own support or through the configuration setting. do_fitter_reports
// asserts the answer, so a caller should ask before it requests reports.
bool RPT_MANAGER::use_new_manager(DEV_FAMILY_ENUM family)
{
    const bool use_new = DEV_FAMILY_MANAGER().has_new_ddb_support(family) || cfg_is_on("use_new_rpt");
    rpt_debug_message(use_new ? "Using the NEW RPT for new DEV devices..." : "Using the old RPT...");
    return use_new;
}

void RPT_MANAGER::update_logic_util_report_style()
{
    constexpr char style_switch[] = "logic_util_rpt_style";
    // An empty setting leaves the style to the family; otherwise the setting is read as a number.
    m_logic_util_style = cfg_get_value(style_switch).empty() ? RPT_STYLE_BY_FAMILY : cfg_get_int_value(style_switch, 0);
    m_fractional_logic_family = rpt_families::FRACTIONAL_LOGIC.contains(m_facade->get_base_family());
}

void RPT_MANAGER::do_fitter_reports(bool fit_succeeded)
{
    // As the design stood when the reports began, before the fix-up of the logic edits any atom.
    m_collector->survey_design();
    // The constructor has read this already. Reading it again picks up a setting changed between
    // making the manager and reporting.
    update_logic_util_report_style();
    INTERNAL_ASSERT_TEXT(use_new_manager(m_facade->get_internal_family()), "No support for old families");
    if (m_facade->is_check_ios())
        create_preplace_only_reports(fit_succeeded);
    else
        create_standard_reports(fit_succeeded);
}

void RPT_MANAGER::create_standard_reports(bool fit_succeeded)
{
    const GEN_PROFILER profile("rpt", "report time");
    // This marks registers in the netlist, so it has to come before the memos and the background
    // work below, which count on a netlist that stays as it is. An unsuccessful fit skips it.
    if (fit_succeeded && m_fractional_logic_family)
        fix_up_virtual_device_logic();

    // The panels change no register's mode, and many of them ask whether each register is one of the core.
    const CUT_CORE_REGISTER_MEMO core_registers(reported_netlist(*m_facade));
    // Nor does any move an atom, and several of them ask where the logic lies.
    const CUT_RPT_ATOM_LOCATIONS_MEMO locations;
    // Nor does any edit a connection, and the tables of signals come long after the first panels.
    m_collector->find_signal_sources_beside();
    // The LABs are grouped beside the first panels, which the summary of resources follows.
    m_collector->group_logic_by_lab_beside();
    // The numbers of the enumeration set the order in which panels are built, with RPT_PANEL_END
    // itself excluded. Since collect_report_panel returns null for a number the catalog lacks,
    // gaps in the catalog do no harm.
    for (int id = RPT_PANEL_BEGIN; id < RPT_PANEL_END; ++id) {
        const GEN_PROFILER panel_profile("rpt", fmt::format("panel {}", id));
        rpt_debug_message("Creating report panel - RPT_COLLECTOR_PANEL_ENUM = %i  ...", id);
        // The equations file is left out of this run; a direct call to collect_report_panel can
        // still ask for it.
        if (id != RPT_PANEL_EQUATIONS_FILE)
            collect_report_panel(static_cast<RPT_COLLECTOR_PANEL_ENUM>(id), fit_succeeded);
    }
    m_results_folder->remove_object_from_list(RDB_REC_DELAY_ADDED_FOR_HOLD_TIMING_SUMMARY_FOLDER);
    m_results_folder->remove_object_from_list(RDB_REC_ADVANCED_FITTER_DATA_FOLDER);
}

void RPT_MANAGER::create_preplace_only_reports(bool fit_succeeded)
{
    // The two memos live until the function returns and so cover all the panels below. Unlike the
    // standard run, this one does not start the gathering of signal sources or LABs.
    const CUT_CORE_REGISTER_MEMO core_registers(reported_netlist(*m_facade));
    const CUT_RPT_ATOM_LOCATIONS_MEMO locations;
    // The flag replaces the real outcome for the one panel; the next panel sets the collector's
    // state afresh.
    for (const PREPLACE_PANEL& panel : k_preplace_panels)
        collect_report_panel(panel.id, fit_succeeded || panel.even_after_failure);
}

// Marks the secondary registers in the atoms themselves, so that the logic counts that follow can
// take them into account. It does nothing without database entries, with an empty netlist or for
// an early timing estimate.
void RPT_MANAGER::fix_up_virtual_device_logic()
{
    const CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries(m_facade->get_cap_instance());
    if (!entries)
        return;
    const CDB_CHIP_DB_ENTRY* chip_entry = entries->get_chip_db_entry();
    INTERNAL_ASSERT(chip_entry != 0);
    if (chip_entry->is_re_netlist_empty() || m_facade->is_early_timing_estimate())
        return;

    const GEN_PROFILER profile("RPT", "Virtual Device Logic Reporting Fixup");
    CUT_RPT_ATOM_LOCATIONS locations(chip_entry->get_atom_netlist());
    // The locations must be loaded before the marking, which is given them to work from.
    locations.get_locations_from_placed_netlist();
    CUT_RPT_ALE_COUNT::mark_secondary_registers(chip_entry->get_atom_netlist(), locations);
}

// Builds one panel and files it, returning the filed object. Null covers several cases: a number
// not in the catalog, a gate that refuses, nothing built, a table that is too short, or a panel
// that files several objects. So null does not prove that nothing was added.
RDB_OBJECT* RPT_MANAGER::collect_report_panel(RPT_COLLECTOR_PANEL_ENUM id, bool fit_succeeded)
{
    const RPT_PANEL* panel = rpt_find_panel(id);
    // Set before the gate is asked, because the gate and the builders can reach the collector and
    // would otherwise find the outcome left by an earlier panel.
    m_collector->set_fit_succeeded(fit_succeeded);
    const RPT_RUN run{*m_collector, fit_succeeded, m_logic_util_style, m_fractional_logic_family};
    if (!panel || !panel->gate(run))
        return nullptr;

    // Such a panel may yield a number of objects, with no single one to return. They go in as they
    // come, without the check on the number of rows made below.
    if (panel->build_several) {
        for (std::unique_ptr<RDB_OBJECT>& object : panel->build_several(*m_collector))
            add_panel_to_report(std::move(object), *panel);
        return nullptr;
    }

    std::unique_ptr<RDB_OBJECT> object = panel->build(*m_collector);
    if (!object)
        return nullptr;
    // A table needs at least two rows to be filed; a shorter one is destroyed on return. The type
    // is checked first because the row count exists on the table class.
    if (object->get_type() == RDB_OBJECT_TYPE_TABLE &&
        object->dynamic_cast_to_RDB_TABLE_OBJECT()->get_number_of_rows() < 2)
        return nullptr;
    return add_panel_to_report(std::move(object), *panel);
}

// Takes ownership and passes it on to the folder; the pointer returned does not own the object.
RDB_OBJECT* RPT_MANAGER::add_panel_to_report(std::unique_ptr<RDB_OBJECT> object, const RPT_PANEL& panel)
{
    object->set_creator_module(k_fitter_module);
    RDB_FOLDER_OBJECT* folder = get_folder_for_panel(panel);
    // The flows ask for the device options after part selection, and the standard run asks again.
    if (panel.id == RPT_PANEL_DEVICE_OPTIONS && folder->remove_object_from_list(object->get_name()))
        rpt_debug_message("%s panel was almost added twice!", object->get_name().c_str());
    return folder->add_object_to_list(std::move(object));
}

RDB_FOLDER_OBJECT* RPT_MANAGER::get_folder_for_panel(const RPT_PANEL& panel)
{
    // Folders are looked up when there is an object to file, so a panel that yields nothing does
    // not bring its folder into the report. There is no default case: a value that matches none of
    // these reaches the error below.
    switch (panel.folder) {
    case RPT_FOLDER::RESULTS: return m_results_folder;
    case RPT_FOLDER::IO_RULES: return get_folder_in_results_section(RDB_IO_RULES_FOLDER_NAME, k_fitter_module);
    case RPT_FOLDER::FITTER: return get_folder_in_results_section(RDB_RESOURCE_USAGE_SECTION_NAME, k_fitter_module);
    case RPT_FOLDER::IO_STANDARDS: return get_folder_in_fitter_section(RDB_IO_STANDARDS_FOLDER_NAME);
    case RPT_FOLDER::TRANSCEIVERS: return get_folder_in_fitter_section(RDB_JWB_REPORT_FOLDER_NAME);
    case RPT_FOLDER::MEMORY_CONTENTS: return get_folder_in_fitter_section(RDB_MEMORY_CONTENT_FOLDER_NAME);
    case RPT_FOLDER::ROUTING: return get_folder_in_fitter_section(RDB_ROUTING_SECTIONS_FOLDER_NAME);
    }
    INTERNAL_ERROR("folder_object != NULL");
}

RDB_FOLDER_OBJECT* RPT_MANAGER::get_folder_in_results_section(const std::string& name, const std::string& creator)
{
    return get_subfolder(m_results_folder, name, creator);
}

RDB_FOLDER_OBJECT* RPT_MANAGER::get_folder_in_fitter_section(const std::string& name)
{
    // The path has two levels, the resource section under the results and the named folder in it,
    // and both are stamped with the fitter's module.
    return get_subfolder(get_folder_in_results_section(RDB_RESOURCE_USAGE_SECTION_NAME, k_fitter_module), name,
                         k_fitter_module);
}

RDB_FOLDER_OBJECT* RPT_MANAGER::get_folder_in_synthesis_section(const std::string& name)
{
    // Same two levels as for the fitter, but under the synthesis section and with the synthesis
    // module as the creator of both.
    return get_subfolder(get_folder_in_results_section(RDB_SYNTHESIS_SECTION_FOLDER_NAME, k_synthesis_module), name,
                         k_synthesis_module);
}
