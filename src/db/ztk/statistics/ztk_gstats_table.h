#pragma once

#include "db/ztk/statistics/ztk_gstats_data.h"

class RDB_TABLE_OBJECT;
class ZTK_GSTATS;

/// A row for each item: its label, then the plain value of each group unless it is a heading.
void ztk_add_count_rows(RDB_TABLE_OBJECT& table, const ZTK_GSTATS& stats, const ZTK_GSTATS_LIST& items);
