// The sections of the resource usage summary that only some devices have.
#pragma once

#include "comp/rpt/summary/rpt_summary_rows.h"

class CUT_RPT_ALE_COUNT;
class RPT_COLLECTOR;

// Logic: one for each kind of family. The collector must have a device.
void add_alut_logic_utilization_section(RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table, int register_count);
// Answers the number of I/O registers.
int add_alm_logic_utilization_section(RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table);
void add_le_logic_utilization_section(RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table, int register_count);
void add_daskin_lcell_section(const RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table, int register_count);
void add_castline_cle_section(const RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table);

// The LABs in use: those of the ALE count, or without one those that the placed logic lies in.
RPT_COUNT get_lab_usage_label_and_count(RPT_COLLECTOR& collector, const CUT_RPT_ALE_COUNT* ale_count);

void add_hps_usage_rows(const RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table);
void add_interconnect_usage_rows(const RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table);
void add_power_tile_rows(const RPT_COLLECTOR& collector, const RPT_SUMMARY_ROWS& rows);
