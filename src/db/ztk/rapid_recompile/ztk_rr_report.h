// The rapid-recompile table of the compilation report: one row for each partition that went through a run.
#pragma once

#include <cstdio>

class RDB_TABLE_OBJECT;
class ZTK_RR_UTILITY;

class ZTK_RR_REPORT {
public:
    /// Once per process, by the host that placed the table in the report; adds the header row.
    static bool set_table(RDB_TABLE_OBJECT* table_object);
    /// Forgets the table, whose report may go before the process ends; a later set_table may place another.
    static void release_table();
    /// The utility's row, and its figures to the debug file when one is given. Nothing without a table.
    static void add_row(const ZTK_RR_UTILITY* utility, std::FILE* file);

private:
    static RDB_TABLE_OBJECT* s_rr_rpt_table;
};
