/*
 * Builds two report tables from the multiplier atoms of a netlist: a count for each width, and a
 * list with one row for each atom. Both walk all nodes and select with the same test, so they
 * cover the same atoms.
 */
#include "platform/toolbox/cut_rpt_dsp_tables.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_mac_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

bool is_multiplier(const CDB_ATOM_NODE* atom)
{
    return atom->is_mac_mult() || atom->is_mac();
}

} // namespace

std::unique_ptr<RDB_TABLE_OBJECT> cut_rpt_collect_dsp_block_summary(const CDB_ATOM_NETLIST& netlist,
                                                                    const std::string& stage)
{
    // The ordered map puts the rows in rising width: two 9-bit atoms and one 18-bit atom give a
    // 9-bit row with 2, then an 18-bit row with 1.
    std::map<unsigned, int> counts;
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (is_multiplier(atom))
            ++counts[CUT_MAC_UTIL::get_base_width(atom)];
    if (counts.empty())
        return nullptr;
    auto table = rdb_create_table(stage + " DSP Block Usage Summary");
    table->add_row({"Statistic", "Number Used"});
    for (const auto& [width, count] : counts)
        table->add_row({fmt::format("Multipliers ({}-bit)", width), RDB_TABLE_INT_ELEMENT(count)});
    // This figure is computed from the whole netlist, not summed from the rows above.
    table->add_row({CUT_RPT_UTILITY::mac_block_uses_18_bit_elements() ? RDB_DSP_18_BIT_BLOCK_ELEMENTS
                                                                      : RDB_DSP_9_BIT_BLOCK_ELEMENTS,
                    RDB_TABLE_INT_ELEMENT(CUT_RPT_UTILITY::get_dsp_mac_elements_used(&netlist))});
    return table;
}

std::unique_ptr<RDB_TABLE_OBJECT> cut_rpt_collect_dsp_block_detail(const CDB_ATOM_NETLIST& netlist)
{
    // An input register shows as present when the clock parameter of that data input is not 0.
    auto table = rdb_create_table("DSP Block Details");
    table->add_row({"Name", "Width", "Location", "Data A Input Register", "Data B Input Register"});
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (is_multiplier(atom))
            table->add_row({CUT_RPT_UTILITY::get_atom_name(atom), std::to_string(CUT_MAC_UTIL::get_base_width(atom)),
                            CUT_RPT_UTILITY::get_atom_location_name(atom),
                            atom->get(CGA_INT_MAC_DATA_A_CLOCK) ? RDB_YES : RDB_NO,
                            atom->get(CGA_INT_MAC_DATA_B_CLOCK) ? RDB_YES : RDB_NO});
    table->sort_rows(0);
    // The header is a row too, so a count of 1 means no multipliers. The move is needed because a
    // conditional expression does not move a local implicitly, and a unique_ptr cannot be copied.
    return table->get_number_of_rows() > 1 ? std::move(table) : nullptr;
}
