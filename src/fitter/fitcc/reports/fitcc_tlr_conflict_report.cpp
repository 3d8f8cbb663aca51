/*
 * Collects conflicts in an ordered set and writes them as rows of a report table when flushed, at
 * the latest on destruction. Entries draw a number from a process-wide counter as they are built,
 * and the comparator uses it to keep several conflicts of one node apart. A flush builds a fresh
 * table, passes it to the folder to be added or merged, and empties the set so that no row goes
 * out twice.
 */
#include "fitter/fitcc/reports/fitcc_tlr_conflict_report.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/expert/fitcc_regtest_values.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/reports/fitcc_results_folder.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"

namespace {

int s_next_sequence_number = 0;

} // namespace

FITCC_TLR_CONFLICT_RPT_ENTRY::FITCC_TLR_CONFLICT_RPT_ENTRY(const HDB_INSTANCE_NAME* node_name, std::string tlr_str,
                                                           std::string loc_str, std::string source_str)
    : m_node_name(node_name), m_tlr_str(std::move(tlr_str)), m_loc_str(std::move(loc_str)),
      m_source_str(std::move(source_str)), m_sequence_number(s_next_sequence_number++)
{
    // The pointer is kept, not the name, so the name must outlive the entry: the comparator and
    // the flush both read through it.
    INTERNAL_ASSERT(node_name != NULL);
}

bool FITCC_TLR_CONFLICT_ENTRY_COMPARATOR::operator()(const FITCC_TLR_CONFLICT_RPT_ENTRY& lhs,
                                                     const FITCC_TLR_CONFLICT_RPT_ENTRY& rhs) const
{
    // The number breaks ties. Two entries for name id 7, numbered 0 and 3, both stay, in that
    // order; a copy of either is dropped, since it carries the same number.
    return std::pair(lhs.get_node_name()->get_id(), lhs.get_sequence_number()) <
           std::pair(rhs.get_node_name()->get_id(), rhs.get_sequence_number());
}

FITCC_TLR_CONFLICT_REPORT::FITCC_TLR_CONFLICT_REPORT()
{
    DEBUG_PRINTF("Setting up the report table!");
}

FITCC_TLR_CONFLICT_REPORT::~FITCC_TLR_CONFLICT_REPORT()
{
    DEBUG_PRINTF("fitcc tlr conflict report is being destroyed");
    flush();
}

void FITCC_TLR_CONFLICT_REPORT::flush()
{
    // Going on with no entries would file a table that holds just its headings, and could warn the
    // user about it.
    if (m_conflict_entries.empty()) {
        DEBUG_PRINTF("fitcc tlr conflict report has run, but not done anything!");
        return;
    }

    RDB_FOLDER_OBJECT* results_folder = fitcc_get_results_folder(FITCC_ENV::get_env());
    auto table = rdb_create_table(results_folder->get_name() + " " + RDB_TLR_CONFLICT);
    table->add_row({RDB_NODE_NAME_COL, RDB_TLR_COL, RDB_LOCATION_COL, RDB_LOC_SOURCE_COL});
    for (const FITCC_TLR_CONFLICT_RPT_ENTRY& entry : m_conflict_entries) {
        table->add_row({RDB_TABLE_INAME_ELEMENT(entry.get_node_name()), entry.get_tlr_str(), entry.get_loc_str(),
                        entry.get_source_str()});
        if (tst_is_regtest_mode())
            IFITCC_FITCC_TLR_REPORT_PANEL_ROW_ADDED.post(entry.get_node_name()->get_short_hpath(), entry.get_tlr_str(),
                                                         entry.get_loc_str(), entry.get_source_str());
    }

    // Has to be asked before the merge below, which gives the table away and puts it into the
    // folder.
    const bool is_new_table = !rdb_object_exists_in_folder(results_folder, table.get());
    if (is_new_table)
        WFITCC_FITCC_ESF_AND_CSF_ASGN_CONFLICT.post();
    fitcc_tst_record_if_requested(is_new_table ? "TLR_CONFLICT_REPORT_NEW" : "TLR_CONFLICT_REPORT_ROWS",
                                  std::to_string(m_conflict_entries.size()));
    rdb_add_or_merge_table(results_folder, std::move(table));
    m_conflict_entries.clear();
}
