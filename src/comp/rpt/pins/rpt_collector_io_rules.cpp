// The results of the fitter's I/O rule checks, copied from the compilation log.
#include "comp/rpt/pins/rpt_pins.h"
#include "platform/base/ini_settings.h"
#include "platform/base/text.h"
#include "platform/project/logdb_database.h"

namespace {

using ENTRY = std::vector<std::string>;

// The strings of a rule's entry.
enum FIELD { RULE, STATUS, RULE_ID, CATEGORY, DESCRIPTION, SEVERITY, INFORMATION, DEVICE, AREA, EXTRA, FIELD_COUNT };

struct DISCLAIMER {
    std::string_view marker;
    const char* description;
    DEV_IO_RULE_AREA_ENUM area;
};
constexpr DISCLAIMER k_disclaimers[] = {
    {"DEV_IO_RULE_LVDS_DISCLAIMER", "LVDS rules are checked but not reported.", DEV_IO_RULE_AREA_LVDS},
    {"DEV_IO_RULE_MEMORY_DISCLAIMER", "Memory interface related rules are checked but not reported.",
     DEV_IO_RULE_AREA_MEMORY},
    {"DEV_IO_RULE_OCT_DISCLAIMER", "OCT rules are checked but not reported.", DEV_IO_RULE_AREA_OCT},
    {"DEV_IO_RULE_JWB_DISCLAIMER", "Transceiver block related rules are checked but not reported.",
     DEV_IO_RULE_AREA_JWB},
};

// Each has `length` strings; those that the log lacks are empty.
std::vector<ENTRY> read_entries(LOGDB_ENTRY_KIND kind, std::size_t length)
{
    std::vector<ENTRY> entries;
    if (LOGDB_DATABASE::load_database())
        for (const LOGDB_DATABASE_ENTRY& entry : LOGDB_DATABASE::get_database()->get_entries())
            if (entry.kind == kind)
                entries.emplace_back(entry.strings).resize(length);
    return entries;
}

void complete_from_rule(ENTRY& entry, const DEV_IO_RULE& rule)
{
    const std::pair<FIELD, std::string> texts[] = {
        {RULE_ID, rule.get_string_data(DEV_IO_RULE_STRING_ID)},
        {CATEGORY, dstr_get_user_string(DEV_IO_RULE_CATEGORY_ENUM(rule.get_int_data(DEV_IO_RULE_INT_CATEGORY)))},
        {SEVERITY, dstr_get_user_string(DEV_IO_RULE_SEVERITY_ENUM(rule.get_int_data(DEV_IO_RULE_INT_SEVERITY)))},
        {AREA, dstr_get_user_string(DEV_IO_RULE_AREA_ENUM(rule.get_int_data(DEV_IO_RULE_INT_AREA)))},
    };
    for (const auto& [field, text] : texts)
        if (entry[field].empty())
            entry[field] = text;
}

RDB_ROW make_disclaimer_row(const char* description, bool with_device)
{
    RDB_ROW row = {"----", "----", "Disclaimer", description, "None", "----"};
    if (with_device)
        row.emplace_back("ALL");
    return row;
}

RDB_ROW make_rule_row(const ENTRY& entry, bool with_device)
{
    const auto disclaimer = std::ranges::find(k_disclaimers, entry[RULE], &DISCLAIMER::marker);
    if (disclaimer != std::end(k_disclaimers)) {
        RDB_ROW row = make_disclaimer_row(disclaimer->description, with_device);
        row.emplace_back(dstr_get_user_string(disclaimer->area));
        return row;
    }
    const DEV_IO_RULE_STATUS_ENUM status = dstr_get_dev_io_rule_status_enum_by_string(entry[STATUS]);
    RDB_ROW row = {dstr_get_user_string(status), entry[RULE_ID],  entry[CATEGORY],
                   entry[DESCRIPTION],           entry[SEVERITY], entry[INFORMATION]};
    if (with_device)
        row.emplace_back(status == DEV_IO_RULE_STATUS_PASS ? entry[DEVICE] : "ALL");
    row.insert(row.end(), {entry[AREA], entry[EXTRA]});
    return row;
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_io_rules_summary_table()
{
    const ENTRY header = {RDB_TBLHDR_IO_RULE_SUMMARY_STATISTIC, RDB_TBLHDR_IO_RULE_SUMMARY_COUNT};
    RPT_TABLE table = new_table(RDB_IO_RULES_SUMMARY_TABLE_NAME, header);
    for (const ENTRY& entry : read_entries(LOGDB_IO_RULES_SUMMARY, header.size()))
        table->add_string_row(entry);
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_io_rules_table()
{
    const bool with_device = m_dev_device && m_dev_device->get_migration_info()->get_number_of_migratable_parts() != 0;
    ENTRY header = {RDB_TBLHDR_IO_RULE_STATUS,      RDB_TBLHDR_IO_RULE_ID,       RDB_TBLHDR_IO_RULE_CATEGORY,
                    RDB_TBLHDR_IO_RULE_DESCRIPTION, RDB_TBLHDR_IO_RULE_SEVERITY, RDB_TBLHDR_IO_RULE_INFORMATION};
    if (with_device)
        header.push_back(RDB_TBLHDR_IO_RULE_DEVICE);
    header.insert(header.end(), {RDB_TBLHDR_IO_RULE_AREA, RDB_TBLHDR_IO_RULE_EXTRA_INFORMATION});
    RPT_TABLE table = new_table(RDB_IO_RULES_TABLE_NAME, header);

    std::map<DEV_IO_RULE_ENUM, const DEV_IO_RULE*> rules;
    if (m_dev_device && m_dev_device->get_pad_info())
        for (const DEV_IO_RULE* rule : m_dev_device->get_pad_info()->get_io_rules())
            rules[rule->get_io_rule_enum()] = rule;

    std::vector<ENTRY> entries = read_entries(LOGDB_IO_RULES_DETAILS, FIELD_COUNT);
    for (ENTRY& entry : entries) {
        if (const auto rule = rules.find(dstr_get_dev_io_rule_enum_by_string(entry[RULE])); rule != rules.end())
            complete_from_rule(entry, *rule->second);
        table->add_row(make_rule_row(entry, with_device));
    }
    if (entries.empty() && !rules.empty() && !cfg_is_on("disable_io_rule_reporting"))
        table->add_row(make_disclaimer_row("Errors were found before rules were checked.", with_device));
    return table;
}

// The first entry is the header. An entry is a row's first cell, and its other cells in one text.
RPT_TABLE RPT_COLLECTOR::collect_io_rules_matrix_table()
{
    RPT_TABLE table = rdb_create_table(RDB_IO_RULES_MATRIX_TABLE_NAME);
    for (const ENTRY& entry : read_entries(LOGDB_IO_RULES_MATRIX, 2)) {
        ENTRY cells = gen_split(entry.back(), ";");
        cells.insert(cells.begin(), entry.front());
        table->add_string_row(cells);
    }
    return table;
}
