#include "platform/toolbox/cut_rpt_summary.h"

#include "platform/base/version_info.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

namespace {

// What an atom adds to each row. The rows are counted in one pass over the netlist, as a large one's atoms lie all over
// the memory.
int lookup_tables_in_atom(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell_comb() || atom->is_lcell();
}

int pins_in_atom(const CDB_ATOM_NODE* atom)
{
    return atom->is_pin();
}

// As CUT_RPT_UTILITY::get_ram_bits_used() counts them: the bits of memory blocks, not of logic used as memory.
int block_memory_bits_in_atom(const CDB_ATOM_NODE* atom)
{
    return atom->is_lutram() ? 0 : cut_get_memory_bits_in_atom(atom);
}

// What the catalogue lists of the part, which a derived device gives as well.
int listed_pins(DEV_PART_ENUM part)
{
    return DEV_CATALOG::get().get_part(part).io_count;
}

const DEV_DEVICE_RECORD& listed_die(DEV_PART_ENUM part)
{
    const DEV_CATALOG& catalog = DEV_CATALOG::get();
    return catalog.get_device(catalog.get_part(part).device);
}

int listed_memory_bits(DEV_PART_ENUM part)
{
    return listed_die(part).memory_bits;
}

int listed_dsp_elements(DEV_PART_ENUM part)
{
    return listed_die(part).dsp_element_count;
}

// Core resources do not count in an analysis of the I/O assignments. What a part offers comes from its device once
// that is derived, which may have narrowed its pins to those of its migration parts, and else from the catalogue.
constexpr struct RESOURCE_ROW {
    const char* label;
    int (*used_in_atom)(const CDB_ATOM_NODE*);
    int (*available)();
    int (*listed)(DEV_PART_ENUM);
    bool is_core;
} k_resource_rows[] = {
    {"Total combinational functions", lookup_tables_in_atom, nullptr, nullptr, true},
    {"Total registers", CUT_RPT_UTILITY::get_registers_used_in_atom, nullptr, nullptr, true},
    {"Total pins", pins_in_atom, CUT_RPT_UTILITY::get_user_pins_available, listed_pins, false},
    {"Total memory bits", block_memory_bits_in_atom, CUT_RPT_UTILITY::get_ram_bits_available, listed_memory_bits, true},
    {"Total DSP elements", CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom,
     CUT_RPT_UTILITY::get_dsp_mac_elements_available, listed_dsp_elements, true},
};

std::string get_stage_name(CUT_SUMMARY_TYPE type)
{
    switch (type) {
    case CUT_SUMMARY_SYNTHESIS: return RDB_TECHNOLOGY_MAPPER;
    case CUT_SUMMARY_FITTER: return "Fitter";
    case CUT_SUMMARY_CHECK_IOS: return RDB_IO_ASSIGNMENT_ANALYSIS;
    default: return "Flow";
    }
}

using RESOURCE_VALUES = std::vector<std::pair<const char*, std::string>>;

// Counted once for the summaries of the flow and of the stage, which show the same values.
RESOURCE_VALUES count_resources(const CMP_FACADE& facade, bool with_core)
{
    const CDB_ATOM_NETLIST* netlist = facade.get_chip_entry()->get_atom_netlist();
    const DEV_PART_ENUM part = DMGR_UTILITY::get_current_part();
    if (!netlist || part == DEV_PART_INVALID)
        return {};
    const bool is_target = part == facade.get_part();
    const bool is_derived = DMGR_UTILITY::get_derived_device() != nullptr;
    const auto is_shown = [&](const RESOURCE_ROW& row) { return !row.is_core || with_core; };
    std::array<int, std::size(k_resource_rows)> used_of_row{};
    for (const CDB_ATOM_NODE* atom : netlist->nodes())
        for (std::size_t row = 0; row < used_of_row.size(); ++row)
            if (is_shown(k_resource_rows[row]))
                used_of_row[row] += k_resource_rows[row].used_in_atom(atom);

    RESOURCE_VALUES values;
    for (std::size_t index = 0; index < used_of_row.size(); ++index) {
        const RESOURCE_ROW& row = k_resource_rows[index];
        if (!is_shown(row))
            continue;
        const int used = used_of_row[index];
        if (!is_target || !row.available) {
            values.emplace_back(row.label, std::to_string(used));
            continue;
        }
        values.emplace_back(row.label, fmt::format("{} / {}", used, is_derived ? row.available() : row.listed(part)));
    }
    return values;
}

void write_summary(RDB_FOLDER_OBJECT& folder, const std::string& stage, const CMP_FACADE& facade,
                   CUT_PROCESSING_STATUS status, const RESOURCE_VALUES& resources)
{
    constexpr const char* status_texts[] = {"In progress", "Successful", "Failed"};
    const HDB_CMP_ACTION_PT_INSTANCE& cap_inst = *facade.get_cap_instance();
    const bool has_part = facade.get_part() > DEV_PART_INVALID && facade.get_part() < DEV_PART_GENERIC;

    auto summary = rdb_create_summary_object(stage + " Summary");
    summary->set_value(stage + " status", status_texts[status]);
    summary->set_value(ver_get_corvani_product_name() + " version", ver_get_version());
    summary->set_value(RDB_REVISION_NAME, facade.get_revision_name());
    summary->set_value("Top-level entity", std::string(cap_inst.get_rooted_at()->get_unit_name()));
    summary->set_value("Family", dstr_get_user_string(facade.get_family()));
    summary->set_value("Device", has_part ? dstr_get_user_string(facade.get_part()) : "AUTO");
    for (const auto& [label, value] : resources)
        summary->set_value(label, value);

    folder.remove_object_from_list(summary->get_name());
    std::unique_ptr<RDB_OBJECT> legal_notice = folder.remove_object_from_list(RDB_LEGAL_STR);
    folder.add_object_to_list_top(std::move(summary));
    if (legal_notice)
        folder.add_object_to_list_top(std::move(legal_notice));
}

} // namespace

void cut_rpt_update_summary(const CMP_FACADE* facade, CUT_SUMMARY_TYPE type, CUT_PROCESSING_STATUS status)
{
    const RDB_REPORT& report = *facade->get_report(true);
    const RESOURCE_VALUES resources = count_resources(*facade, type != CUT_SUMMARY_CHECK_IOS);
    write_summary(*report.get_main_folder(), get_stage_name(CUT_SUMMARY_FLOW), *facade, status, resources);
    if (type != CUT_SUMMARY_FLOW)
        write_summary(*report.get_current_folder(), get_stage_name(type), *facade, status, resources);
}
