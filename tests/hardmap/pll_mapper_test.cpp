/*
 * Checks PLL mappers through tables of cases: a parameter is set on the PLL atom, one arch group
 * type is run, and the setting or the error is compared. The with_ functions turn a parameter
 * number and a value into an action on the atom, and check() applies that action to a new
 * PLL_BENCH before it runs the type. No case can therefore see the values of another. A last test
 * shows that atoms on other block types are passed over.
 */
#include "hardmap/hardmap_bench.h"

namespace {

BIG_TIME ps(int64_t count)
{
    return BIG_TIME(count, TIME_UNIT_PS);
}

// One run of one type. A row has either a setting or an error: where error is set, check() does
// not look at the setting.
struct MAPPER_CASE {
    int32_t type;
    std::function<void(CDB_ATOM_NODE*)> set;
    std::optional<uint32_t> setting;
    const char* error = nullptr;
};

// The returned function holds copies of the number and the value, so it stays valid in the table
// after this call has ended.
std::function<void(CDB_ATOM_NODE*)> with_bool(int id, bool value)
{
    return [=](CDB_ATOM_NODE* atom) { atom->set(static_cast<CGA_BOOL_DATA_ENUM>(id), value); };
}
std::function<void(CDB_ATOM_NODE*)> with_int(int id, int value)
{
    return [=](CDB_ATOM_NODE* atom) { atom->set(static_cast<CGA_INT_DATA_ENUM>(id), value); };
}
std::function<void(CDB_ATOM_NODE*)> with_enum(int id, int value)
{
    return [=](CDB_ATOM_NODE* atom) { atom->set(static_cast<CGA_ENUM_DATA_ENUM>(id), value); };
}
// Takes a BIG_TIME and not a bare number, so a row can give the same time in another unit.
std::function<void(CDB_ATOM_NODE*)> with_time(int id, BIG_TIME value)
{
    return [=](CDB_ATOM_NODE* atom) { atom->set(static_cast<CGA_TIME_DATA_ENUM>(id), value); };
}

void check(const MAPPER_CASE& c)
{
    PLL_BENCH bench;
    c.set(bench.pll);
    // A failing run gives no setting to compare, so the case ends here.
    if (c.error) {
        EXPECT_HARDMAP_ERROR(bench.run(c.type), c.error);
        return;
    }
    EXPECT_EQ(bench.run(c.type), c.setting) << "type " << c.type;
}

TEST(PllMappers, TranslateTheValuesOfTheirTables)
{
    // Each row names the type, the only parameter that the atom gets, and the setting. The
    // settings are not simply the values carried over: for type 3410, 17 stays 17 but 18 becomes
    // 20 and 22 becomes 28. The time of 150000 fs in the second row is 150 ps, and it must be
    // found although it is written in another unit.
    const MAPPER_CASE cases[] = {
        // C counters: each type consults its own map, and a time matches by value, not by text.
        {3429, with_time(23, ps(100)), 2},
        {3429, with_time(23, BIG_TIME(150000, TIME_UNIT_FS)), 3},
        {3430, with_time(22, ps(1000)), 5},
        {3417, with_enum(5022, 1), 1},
        {3426, with_enum(5021, 3), 3},
        // DLL output and DPA divider
        {3410, with_enum(181, 17), 17},
        {3410, with_enum(181, 18), 20},
        {3410, with_enum(181, 22), 28},
        {3438, with_int(425, 4), 3},
        // Clock-input switchover: the sources swap halves, 8 and 12 swap
        {3333, with_enum(5023, 0), 4},
        {3334, with_enum(5024, 4), 0},
        {3333, with_enum(5023, 8), 12},
        {3334, with_enum(5024, 12), 8},
        {3333, with_enum(5023, 10), 10},
        {3339, with_enum(180, 1), 1},
        {3336, with_bool(510, true), 1},
        {3336, with_bool(510, false), 0},
        // Fractional PLL: one bool writes 3, two are inverted
        {3341, with_bool(496, true), 3},
        {3341, with_bool(496, false), 0},
        {3387, with_bool(587, true), 0},
        {3401, with_bool(599, false), 1},
        {3342, with_bool(514, true), 1},
        {3346, with_time(14, ps(2000)), 2},
        {3362, with_time(15, ps(150)), 3},
        {3363, with_time(12, ps(200)), 1},
        {3365, with_int(352, 1), 1},
        {3365, with_int(352, 2), 0},
        {3382, with_int(421, 1350), 6},
        {3385, with_int(416, 500), 10},
        {3385, with_int(416, 18000), 0},
        {3397, with_int(422, -19), 7},
        {3399, with_int(423, 16), 4},
        {3402, with_int(424, 2), 11},
        {3393, with_int(415, 15), 15},
        {3384, with_enum(3520, 3), 3},
        {3398, with_enum(3523, 2), 2},
        // External and LVDS clocks
        {3407, with_enum(178, 20), 28},
        {3407, with_enum(178, 19), 2},
        {3409, with_bool(509, true), 1},
        {3411, with_time(16, ps(100)), 2},
        {3414, with_time(13, ps(1000)), 5},
        {3415, with_bool(626, true), 1},
    };
    for (const MAPPER_CASE& c : cases)
        check(c);
}

TEST(PllMappers, AValueWithoutASettingStopsTheRun)
{
    // The empty braces stand for the absent setting. The lookups take exact values only: type 3429
    // knows 100 ps and 150 ps, yet 200 ps stops the run and is not moved to a neighbour. In the
    // last four rows the value is set under a number that the type does not read, for example time
    // 22 where 3429 reads 23, so the failure comes before the lookup.
    const MAPPER_CASE cases[] = {
        {3429, with_time(23, ps(200)), {}, "rslt_iter != m_cga_time_c_cnt_fine_dly_to_bcm_value.end()"},
        {3430, with_time(22, ps(1200)), {}, "rslt_iter != m_cga_time_c_cnt_coarse_dly_to_bcm_value.end()"},
        {3426, with_enum(5021, 4), {}, "rslt_iter != m_cdb_c_cnt_in_src_enum_to_int.end()"},
        {3410, with_enum(181, 23), {}, "rslt_iter != m_cdb_pll_dll_src_enum_to_int.end()"},
        {3438, with_int(425, 3), {}, "rslt_iter != m_cga_int_pll_vcoph_div_to_bcm_value.end()"},
        {3334, with_enum(5024, 13), {}, "rslt_iter != m_cdb_pll_clkin_1_src_enum_to_int.end()"},
        {3340, with_enum(179, 2), {}, "rslt_iter != m_cdb_pll_clk_loss_edge_enum_to_int.end()"},
        {3345, with_time(20, ps(6000)), {}, "rslt_iter != m_cga_time_pll_ref_buf_dly_to_bcm_value.end()"},
        {3382, with_int(421, 1200), {}, "rslt_iter != m_cga_int_pll_vctrl_test_voltage_to_bcm_value.end()"},
        {3393, with_int(415, 16), {}, "rslt_iter != m_cga_int_pll_atb_to_bcm_value.end()"},
        {3396, with_enum(3522, 3), {}, "rslt_iter != m_cdb_vccd0g_atb_enum_to_int.end()"},
        {3407, with_enum(178, 21), {}, "rslt_iter != m_cdb_pll_extclk_cnt_src_enum_to_int.end()"},
        {3412, with_time(9, ps(100)), {}, "rslt_iter != m_cga_time_pll_lvdsclk_coarse_dly_to_bcm_value.end()"},
        // The atom lacks the parameter that the type reads.
        {3429, with_time(22, ps(100)), {}, "Failed to get time data from atom."},
        {3417, with_enum(5021, 1), {}, "Failed to get enum data from atom."},
        {3438, with_int(424, 1), {}, "Failed to get int data from atom."},
        {3415, with_bool(625, true), {}, "Failed to get bool data from atom."},
    };
    for (const MAPPER_CASE& c : cases)
        check(c);
}

// The logic cell lacks the parameter: reading it would stop the run.
TEST(PllMappers, AnAtomOfAnotherBlockTypeIsLeftAlone)
{
    PLL_BENCH bench;
    bench.pll->set(static_cast<CGA_TIME_DATA_ENUM>(23), ps(100));
    // The lookup-table cell gets a real place in the device, so the run does meet a second placed
    // atom.
    bench.assembly.design.place(bench.assembly.design.lut("lut"), DEV_ELEMENT_LCELL_COMB,
                                bench.assembly.device.add_lab(5, 5));
    EXPECT_EQ(bench.run(3429), 2u);
    // One entry proves that nothing was written for the logic cell, which the value of the PLL
    // alone would not show.
    EXPECT_EQ(bench.assembly.settings(arch_group_type(3429)).size(), 1u);
}

} // namespace
