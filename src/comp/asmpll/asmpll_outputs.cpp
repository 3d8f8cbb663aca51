/*
 * Writes the enable muxes that belong to PLL output counters: the counter itself, its DLL or
 * external-clock use, and the VCO buffers that feed it. Each writer stands for one arch group type
 * and is offered atoms one at a time. It resolves the atom's index, translates it to a counter
 * number with counter_group_index, and writes only if its type serves that counter. The setting
 * goes to the index from get_atom_ffpll_index, not to the counter's own.
 */
#include "comp/asmpll/asmpll_groups.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "platform/netlist/cdb_atom_node.h"

using namespace asmpll;

namespace {

constexpr int k_counters_per_block = 18;
// One type per counter in counter order, so the span 3303 to 3320 must stay equal to
// k_counters_per_block, which is 18.
constexpr int k_first_counter_enable = 3303, k_last_counter_enable = 3320;
constexpr DB_OUTPUT_PORT_TYPE k_counter_output = DB_COUNTER_CLOCK_OUT;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_fpll_block = BLOCK_FRACTIONAL_PLL;

// The counters whose DLL or external-clock use each type writes.
constexpr std::pair<int, long> k_dll_extclk_counters[] = {{3295, 0},  {3296, 1},  {3297, 2},  {3298, 3},
                                                          {3299, 14}, {3300, 15}, {3301, 16}, {3302, 17}};

// Which counters a VCO buffer serves, and the PLL that must drive them through which port.
struct VCO_BUFFER_ROW {
    int type;
    long first_counter, last_counter;
    int port;
    long fpll_group;
};

// The ranges overlap, so two types can serve one counter: counter 5 falls under 3321 and 3322,
// counter 15 under 3321 and 3323, counter 2 under 3322 and 3324. Port 6958 goes with PLL group 0
// and port 6959 with group 1 throughout.
constexpr VCO_BUFFER_ROW k_vco_buffer_rows[] = {
    {3321, 4, 17, 6958, 0},
    {3322, 0, 13, 6959, 1},
    {3323, 14, 17, 6958, 0},
    {3324, 0, 3, 6959, 1},
};

} // namespace

long ASMPLL_PL_FFPLL_ARCH_GROUP::counter_group_index(long index) const
{
    // Converts an index on the die to a number within the group table; an index that the table
    // does not cover is an internal error, so callers need not test for -1.
    const long group_index = convert_die_index(index, k_ccnt_group_table.c_str());
    INTERNAL_ASSERT_TEXT(group_index != -1, "-1 != group_index");
    return group_index;
}

void ASMPLL_COUNTER_ENABLE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const int32_t index = resolved_index(atom);
    if (index == -1)
        return;
    const int type = m_asmdb_arch_group->get_type();
    INTERNAL_ASSERT_TEXT(type >= k_first_counter_enable && type <= k_last_counter_enable,
                         "unknown arch_type for ASMPLL COUNTER ENABLE archgroup");
    // The type's distance from the first one is the counter it enables: 3307 is for counter 4. For
    // other counters nothing is written.
    if (counter_group_index(index) == type - k_first_counter_enable)
        mux_select(get_atom_ffpll_index(index), 1, streams);
}

void ASMPLL_DLL_EXTCLK_ENABLE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const int32_t index = resolved_index(atom);
    if (index == -1)
        return;
    const auto* row = std::ranges::find(k_dll_extclk_counters, static_cast<int>(m_asmdb_arch_group->get_type()),
                                        &std::pair<int, long>::first);
    // A type without a row is an internal error even when the atom turns out to be a different
    // counter, because the row is needed to tell.
    INTERNAL_ASSERT_TEXT(row != std::end(k_dll_extclk_counters),
                         "unknown arch_type for ASMPLL COUNTER ENABLE archgroup");
    if (counter_group_index(index) != row->second)
        return;
    INTERNAL_ASSERT_TEXT(atom->is_pll_output_counter(), "(NULL != atom) && (atom->is_pll_output_counter())");
    // Stays false when the output is unconnected or feeds other things only. The loop does not
    // stop at the first match, so the checks run on the whole fanout.
    bool feeds_dll_or_extclk = false;
    if (const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(k_counter_output, 0); cdb_is_connected(output))
        for (const CDB_ATOM_ITERM* fanout : output->fanouts()) {
            INTERNAL_ASSERT_TEXT(fanout != nullptr, "NULL != iterm");
            const CDB_ATOM_NODE* consumer = fanout->get_my_node();
            INTERNAL_ASSERT_TEXT(consumer != nullptr, "NULL != fanout");
            feeds_dll_or_extclk |= consumer->is_pll_dll_output() || consumer->is_pll_extclk_output();
        }
    // Both outcomes are written for the matching counter, so an unused path gets an explicit 0.
    mux_select(get_atom_ffpll_index(index), feeds_dll_or_extclk ? 1 : 0, streams);
}

void ASMPLL_FPLL_VCO_BUFFER_ENABLE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const int32_t index = resolved_index(atom);
    if (index == -1)
        return;
    const long group_index = counter_group_index(index);
    INTERNAL_ASSERT_TEXT(group_index >= 0 && group_index < k_counters_per_block, "(index >= 0) && (index < 18)");
    const auto* row =
        std::ranges::find(k_vco_buffer_rows, static_cast<int>(m_asmdb_arch_group->get_type()), &VCO_BUFFER_ROW::type);
    INTERNAL_ASSERT_TEXT(row != std::end(k_vco_buffer_rows),
                         "unknown arch_type for ASMPLL_FPLL_VCO_BUFFER_ENABLE archgroup");
    if (group_index < row->first_counter || group_index > row->last_counter)
        return;
    INTERNAL_ASSERT_TEXT(atom->is_pll_output_counter(), "(NULL != atom) && (atom->is_pll_output_counter())");
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(input_port(row->port), 0);
    // A counter that takes no clock through this port leaves the buffer's setting unwritten; no 0
    // is recorded.
    if (!cdb_is_connected(input))
        return;
    const CDB_ATOM_NODE* fpll = input->get_source() != nullptr ? input->get_source()->get_my_node() : nullptr;
    INTERNAL_ASSERT_TEXT(fpll != nullptr && fpll->is_fractional_pll(),
                         "(NULL != fpll_atom) && (fpll_atom->is_fractional_pll())");
    INTERNAL_ASSERT_TEXT(s_chip_model != nullptr, "NULL != ASM_MODEL::s_chip_model");
    const long fpll_index = convert_die_index(s_chip_model->get_index(fpll->get_location_index(), k_fpll_block),
                                              k_fpll_group_table.c_str());
    // The driver must be the PLL that the row names, since the buffer is tied to one PLL: a
    // counter reached through port 6959 has to be driven from group 1.
    INTERNAL_ASSERT_TEXT(fpll_index == row->fpll_group, "fpll_index == index");
    mux_select(get_atom_ffpll_index(index), 1, streams);
}
