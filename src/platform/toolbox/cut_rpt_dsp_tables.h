// The report tables of a design's multipliers. Both are null for a design without any.
#pragma once

#include <memory>
#include <string>

class CDB_ATOM_NETLIST;
class RDB_TABLE_OBJECT;

std::unique_ptr<RDB_TABLE_OBJECT> cut_rpt_collect_dsp_block_summary(const CDB_ATOM_NETLIST& netlist,
                                                                    const std::string& stage);
std::unique_ptr<RDB_TABLE_OBJECT> cut_rpt_collect_dsp_block_detail(const CDB_ATOM_NETLIST& netlist);
