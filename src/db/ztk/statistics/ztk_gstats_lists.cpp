// The rows in which reports show the statistics.
#include "db/ztk/statistics/ztk_gstats.h"

#include "platform/device/dev_family_manager.h"
#include "platform/report/rdb_texts.h"

namespace {

// The fold starts from an empty std::string, so each + appends to a string and never tries to add
// two plain character pointers. join(RDB_TAB, RDB_TAB, RDB_LU_ALM_FF) therefore becomes ((string +
// tab) + tab) + label. With no texts the result is an empty string.
std::string join(const auto&... texts)
{
    return (std::string() + ... + texts);
}

// Joins the runs in the order they are written, which is the order of the rows in the list. In the
// calls below each outer brace is one run, either written out in place or returned by a helper, so
// a single row still needs a brace pair of its own around it.
ZTK_GSTATS_LIST concatenate(std::initializer_list<ZTK_GSTATS_LIST> runs)
{
    ZTK_GSTATS_LIST list;
    // The elements of an initializer_list are const, so the rows are copied out of the runs and
    // cannot be moved.
    for (const ZTK_GSTATS_LIST& run : runs)
        list.insert(list.end(), run.begin(), run.end());
    return list;
}

// Runs of rows that several lists share.

ZTK_GSTATS_LIST alut_size_rows()
{
    // Carries no heading, as its callers put different rows above it: alut_usage_rows() a plain
    // heading, the two ALM lists a row with ZTK_STAT_ALM_COMB_ALUTS. The last row takes in all
    // sizes up to 3, so a 2-input and a 3-input function share it, while 4 to 7 inputs have a row
    // each.
    return {
        {RDB_TOTAL_7LUTS, 1, ZTK_STAT_7_LUTS},           {RDB_TOTAL_6LUTS, 1, ZTK_STAT_6_LUTS},
        {RDB_TOTAL_5LUTS, 1, ZTK_STAT_5_LUTS},           {RDB_TOTAL_4LUTS, 1, ZTK_STAT_4_LUTS},
        {RDB_TOTAL_LTE_3LUTS, 1, ZTK_STAT_UP_TO_3_LUTS},
    };
}

// Brings its own two headings and closes with a row that has no statistic, so callers go straight
// on with their next block. Five lists embed it, directly or through alut_estimate_logic_rows(),
// and a row added here shows up in all of them.
ZTK_GSTATS_LIST alut_usage_rows()
{
    return concatenate({
        {
            {"Combinational ALUT usage by number of inputs"},
        },
        alut_size_rows(),
        {
            {""},
            {"Combinational ALUTs by mode"},
            {RDB_LCELLS_BY_MODE_NORMAL, 1, ZTK_STAT_NORMAL_MODE},
            {RDB_LCELLS_BY_MODE_EXTENDED_LUT, 1, ZTK_STAT_EXTENDED_MODE},
            {RDB_LCELLS_BY_MODE_ARITHMETIC, 1, ZTK_STAT_ARITHMETIC_MODE},
            {RDB_LCELLS_BY_MODE_SHARED_ARITHMETIC, 1, ZTK_STAT_SHARED_ARITHMETIC_MODE},
            {""},
        },
    });
}

// The part that the ALUT estimate and the triple estimate have in common. It stops before the pins
// because the two differ from there on: alut_estimate_rows() has a DSP row and
// triple_estimate_rows() has none.
ZTK_GSTATS_LIST alut_estimate_logic_rows()
{
    // ZTK_STAT_LAB_REGISTERS is listed twice, at level 0 beside the ALUTs and at level 1 as a
    // share of the total registers. A statistic is thus no unique key within a list.
    return concatenate({
        {
            {"Estimated ALUTs Used", 0, ZTK_STAT_LOGIC_CELLS},
            {RDB_TOTAL_COMB_ALUTS, 1, ZTK_STAT_COMB_ALUTS},
            {RDB_TOTAL_MEMLAB_ALUTS, 1, ZTK_STAT_MEMORY_ALUTS},
            {RDB_TOTAL_LUTREG_ALUTS, 1, ZTK_STAT_LUTREG_ALUTS},
            {RDB_TOTAL_LAB_REGISTERS, 0, ZTK_STAT_LAB_REGISTERS},
            {""},
            {"Estimated ALUTs Unavailable", 0, ZTK_STAT_UNAVAILABLE},
            {"Due to unpartnered combinational logic", 1, ZTK_STAT_UNAVAILABLE_UNPARTNERED},
            {"Due to Memory ALUTs", 1, ZTK_STAT_UNAVAILABLE_MEMORY_LABS},
            {""},
            {RDB_TOTAL_COMBINATORIAL, 0, ZTK_STAT_LUTS},
        },
        alut_usage_rows(),
        {
            {"Estimated ALUT/register pairs used", 0, ZTK_STAT_PAIRS},
            {""},
            {"Total registers", 0, ZTK_STAT_REGISTERS},
            {RDB_TOTAL_LAB_REGISTERS, 1, ZTK_STAT_LAB_REGISTERS},
            {RDB_TOTAL_IO_REGISTERS, 1, ZTK_STAT_IO_REGISTERS},
            {RDB_TOTAL_LUTREG_REGISTERS, 1, ZTK_STAT_LUTREG_REGISTERS},
            {""},
            {"Estimated ALMs:  partially or completely used", 0, ZTK_STAT_ALMS},
            {""},
        },
    });
}

// All rows are at level 2 because both callers, alut_rows() and triple_rows(), place them directly
// after their level 1 row of ZTK_STAT_UNAVAILABLE. A row put between the two would appear to own
// these causes. The ALM list doesn't use this run: it writes out four of the nine causes with
// labels of its own.
ZTK_GSTATS_LIST unavailable_cause_rows()
{
    return {
        {"Unavailable due to Memory LAB use", 2, ZTK_STAT_UNAVAILABLE_MEMORY_LABS},
        {"Unavailable due to unpartnered 7 LUTs", 2, ZTK_STAT_UNAVAILABLE_7_LUTS},
        {"Unavailable due to unpartnered 6 LUTs", 2, ZTK_STAT_UNAVAILABLE_6_LUTS},
        {"Unavailable due to unpartnered 5 LUTs", 2, ZTK_STAT_UNAVAILABLE_5_LUTS},
        {"Unavailable due to LAB-wide signal conflicts", 2, ZTK_STAT_UNAVAILABLE_LAB_SIGNALS},
        {"Unavailable due to LAB input limits", 2, ZTK_STAT_UNAVAILABLE_LAB_INPUTS},
        {"Unavailable due to location constrained logic", 2, ZTK_STAT_UNAVAILABLE_LOCATIONS},
        {"Unavailable due to Virtual IOs", 2, ZTK_STAT_UNAVAILABLE_VIRTUAL_IOS},
        {"Unavailable due to miscellaneous conflicts", 2, ZTK_STAT_UNAVAILABLE_OTHER},
    };
}

// For the lists that tell logic LABs from memory LABs. first_alut_rows() and le_rows() write out a
// row for the total alone instead.
ZTK_GSTATS_LIST lab_rows()
{
    return {
        {RDB_TOTAL_ALES, 0, ZTK_STAT_ALMS},
        {""},
        {"Total LABs:  partially or completely used", 0, ZTK_STAT_LABS},
        {"Logic LABs", 1, ZTK_STAT_LOGIC_LABS},
        {"Memory LABs", 1, ZTK_STAT_MEMORY_LABS},
        {""},
    };
}

// Every list that uses this run ends with it, so nothing has to separate it from a following
// block. The logic element lists and four_input_cell_rows() show the same three statistics but
// label the two memory rows differently, which is why they write them out.
ZTK_GSTATS_LIST block_memory_rows()
{
    return {
        {RDB_TOTAL_BLOCK_MEMORY_BITS, 0, ZTK_STAT_MEMORY_BITS},
        {RDB_TOTAL_BLOCK_MEMORY_IMPL_BITS, 0, ZTK_STAT_MEMORY_BLOCK_BITS},
        {"", 0, ZTK_STAT_DEV_ELEMENTS},
    };
}

// Part of every family's list except alm_estimate_rows(), which shows the user pins alone.
ZTK_GSTATS_LIST pin_rows()
{
    return {
        {RDB_VIRTUAL_PINS, 0, ZTK_STAT_VIRTUAL_PINS},
        {RDB_USER_IO_PINS, 0, ZTK_STAT_USER_PINS},
    };
}

// Unlike the "Memory LAB cells by mode" headings in alut_rows() and triple_rows(), the first row
// here carries a statistic itself, the total that the three depths below it break down.
ZTK_GSTATS_LIST memory_depth_rows()
{
    return {
        {RDB_LU_ALUT_MEM_BY_MODE, 0, ZTK_STAT_MEMORY_CELLS},
        {RDB_LU_MEM_BY_MODE_64, 1, ZTK_STAT_MEMORY_CELLS_64},
        {RDB_LU_MEM_BY_MODE_32, 1, ZTK_STAT_MEMORY_CELLS_32},
        {RDB_LU_MEM_BY_MODE_16, 1, ZTK_STAT_MEMORY_CELLS_16},
    };
}

// Ends without a closing row so that four_input_cell_rows() can add four more modes at the same
// level under the same heading. The other callers start their next run with a row that has no
// statistic.
ZTK_GSTATS_LIST le_mode_rows()
{
    return {
        {RDB_LCELLS_BY_MODE},
        {RDB_LCELLS_BY_MODE_NORMAL, 1, ZTK_STAT_NORMAL_MODE},
        {RDB_LCELLS_BY_MODE_ARITHMETIC, 1, ZTK_STAT_ARITHMETIC_MODE},
    };
}

// Breaks down the level 0 total that the caller puts right before it: ZTK_STAT_LOGIC_CELLS in
// le_rows(), ZTK_STAT_PAIRS in four_input_cell_rows(). The ALUT lists need the same three rows one
// level deeper, beneath a level 1 row, and so write them out at level 2.
ZTK_GSTATS_LIST pair_rows()
{
    return {
        {RDB_LOGIC_CELLS_NO_REGISTER, 1, ZTK_STAT_PAIRS_COMB_ONLY},
        {RDB_LOGIC_CELLS_ONLY_REGISTER, 1, ZTK_STAT_PAIRS_REGISTER_ONLY},
        {RDB_LOGIC_CELLS_COMB_REGISTER, 1, ZTK_STAT_PAIRS_COMB_AND_REGISTER},
    };
}

// The lists of the families.

ZTK_GSTATS_LIST default_rows()
{
    // The fallback for a family that get_enum_list_for_family() has no case for. It keeps to
    // device elements, pins and DSP elements and has no rows about logic cells or LABs.
    return concatenate({
        {
            {"", 0, ZTK_STAT_DEV_ELEMENTS},
            {""},
        },
        pin_rows(),
        {
            {RDB_DSP_9_BIT_BLOCK_ELEMENTS, 0, ZTK_STAT_DSP_ELEMENTS},
        },
    });
}

// Shorter than alut_estimate_logic_rows(): the ALUTs used are not split into combinational, memory
// and LUT register ones, the unavailable ALUTs have no causes below them, and the registers have
// no LUT register row.
ZTK_GSTATS_LIST first_alut_estimate_rows()
{
    return concatenate({
        {
            {"Estimated ALUTs Used", 0, ZTK_STAT_LOGIC_CELLS},
            {RDB_TOTAL_LAB_REGISTERS, 0, ZTK_STAT_LAB_REGISTERS},
            {""},
            {"Estimated ALUTs Unavailable", 0, ZTK_STAT_UNAVAILABLE},
            {""},
            {RDB_TOTAL_COMBINATORIAL, 0, ZTK_STAT_LUTS},
        },
        alut_usage_rows(),
        {
            {"Estimated ALUT/register pairs used", 0, ZTK_STAT_PAIRS},
            {""},
            {RDB_TOTAL_REGISTERS, 0, ZTK_STAT_REGISTERS},
            {RDB_TOTAL_LAB_REGISTERS, 1, ZTK_STAT_LAB_REGISTERS},
            {RDB_TOTAL_IO_REGISTERS, 1, ZTK_STAT_IO_REGISTERS},
            {""},
            {"Estimated ALMs:  partially or completely used", 0, ZTK_STAT_ALMS},
            {""},
        },
        pin_rows(),
        {
            {RDB_DSP_9_BIT_BLOCK_ELEMENTS, 0, ZTK_STAT_DSP_ELEMENTS},
        },
        block_memory_rows(),
    });
}

// Here RDB_LOGIC_UTILIZATION is only a heading, with no statistic, whereas alut_rows() shows
// ZTK_STAT_LOGIC_UTILIZATION in that row. The list also has no recoverable or unavailable pairs.
ZTK_GSTATS_LIST first_alut_rows()
{
    return concatenate({
        {
            {RDB_LOGIC_UTILIZATION},
            {"Combinational ALUT/register pairs used in final Placement", 1, ZTK_STAT_PAIRS},
            {RDB_LOGIC_CELLS_NO_REGISTER, 2, ZTK_STAT_PAIRS_COMB_ONLY},
            {RDB_LOGIC_CELLS_ONLY_REGISTER, 2, ZTK_STAT_PAIRS_REGISTER_ONLY},
            {RDB_LOGIC_CELLS_COMB_REGISTER, 2, ZTK_STAT_PAIRS_COMB_AND_REGISTER},
            {""},
            {RDB_TOTAL_COMB_ALUTS, 0, ZTK_STAT_LOGIC_CELLS},
            {RDB_TOTAL_LAB_REGISTERS, 0, ZTK_STAT_LAB_REGISTERS},
            {""},
        },
        alut_usage_rows(),
        {
            {RDB_TOTAL_REGISTERS, 0, ZTK_STAT_REGISTERS},
            {RDB_TOTAL_LAB_REGISTERS, 0, ZTK_STAT_LAB_REGISTERS},
            {RDB_TOTAL_IO_REGISTERS, 0, ZTK_STAT_IO_REGISTERS},
            {""},
            {RDB_TOTAL_ALES, 0, ZTK_STAT_ALMS},
            {""},
            {"Total LABs:  partially or completely used", 0, ZTK_STAT_LABS},
            {""},
        },
        pin_rows(),
        {
            {RDB_DSP_9_BIT_BLOCK_ELEMENTS, 0, ZTK_STAT_DSP_ELEMENTS},
        },
        block_memory_rows(),
    });
}

// Adds pins, DSP elements and block memory to the shared logic rows, whose last row already sets
// them off from what follows.
ZTK_GSTATS_LIST alut_estimate_rows()
{
    return concatenate({
        alut_estimate_logic_rows(),
        pin_rows(),
        {
            {RDB_DSP_9_BIT_BLOCK_ELEMENTS, 0, ZTK_STAT_DSP_ELEMENTS},
        },
        block_memory_rows(),
    });
}

// The families that share this list differ in the size of their DSP element, so the caller passes
// the label for that row. The statistic behind it is ZTK_STAT_DSP_ELEMENTS whichever label is
// given.
ZTK_GSTATS_LIST alut_rows(const char* dsp_label)
{
    // The levels carry the breakdown: pairs used (1) split into three kinds (2), then unavailable
    // pairs (1) split by unavailable_cause_rows() (2). The unavailable row must stay the last one
    // of its run for the causes to land beneath it.
    return concatenate({
        {
            {RDB_LOGIC_UTILIZATION, 0, ZTK_STAT_LOGIC_UTILIZATION},
            {"Combinational ALUT/register pairs used in final Placement", 1, ZTK_STAT_PAIRS},
            {RDB_LOGIC_CELLS_NO_REGISTER, 2, ZTK_STAT_PAIRS_COMB_ONLY},
            {RDB_LOGIC_CELLS_ONLY_REGISTER, 2, ZTK_STAT_PAIRS_REGISTER_ONLY},
            {RDB_LOGIC_CELLS_COMB_REGISTER, 2, ZTK_STAT_PAIRS_COMB_AND_REGISTER},
            {"Estimated pairs recoverable by pairing ALUTs and registers as design grows", 1, ZTK_STAT_RECOVERABLE},
            {"Estimated Combinational ALUT/register pairs unavailable", 1, ZTK_STAT_UNAVAILABLE},
        },
        unavailable_cause_rows(),
        {
            {""},
            {RDB_LOGIC_CELLS_USED, 0, ZTK_STAT_LOGIC_CELLS},
            {RDB_TOTAL_COMB_ALUTS, 1, ZTK_STAT_COMB_ALUTS},
            {RDB_TOTAL_MEMLAB_ALUTS, 1, ZTK_STAT_MEMORY_ALUTS},
            {RDB_TOTAL_LUTREG_ALUTS, 1, ZTK_STAT_LUTREG_ALUTS},
            {RDB_TOTAL_LAB_REGISTERS, 0, ZTK_STAT_LAB_REGISTERS},
            {""},
        },
        alut_usage_rows(),
        {
            {"Total registers", 0, ZTK_STAT_REGISTERS},
            {RDB_TOTAL_LAB_REGISTERS, 1, ZTK_STAT_LAB_REGISTERS},
            {RDB_TOTAL_IO_REGISTERS, 1, ZTK_STAT_IO_REGISTERS},
            {RDB_TOTAL_LUTREG_REGISTERS, 1, ZTK_STAT_LUTREG_REGISTERS},
            {""},
            {"Memory LAB cells by mode"},
            {"64-address deep", 1, ZTK_STAT_MEMORY_CELLS_64},
            {"32-address deep", 1, ZTK_STAT_MEMORY_CELLS_32},
            {""},
        },
        lab_rows(),
        pin_rows(),
        {
            {dsp_label, 0, ZTK_STAT_DSP_ELEMENTS},
        },
        block_memory_rows(),
    });
}

// Same logic rows as the ALUT estimate, followed by pins and block memory, with no DSP row.
ZTK_GSTATS_LIST triple_estimate_rows()
{
    return concatenate({
        alut_estimate_logic_rows(),
        pin_rows(),
        block_memory_rows(),
    });
}

// The triples are shown from the same statistics as the pairs of alut_rows(): ZTK_STAT_PAIRS,
// ZTK_STAT_RECOVERABLE and ZTK_STAT_UNAVAILABLE, with only the wording changed. Against that list
// it adds the 16-address depth and has no split of the triples by kind, no LUT register rows and
// no DSP row.
ZTK_GSTATS_LIST triple_rows()
{
    return concatenate({
        {
            {RDB_LOGIC_UTILIZATION, 0, ZTK_STAT_LOGIC_UTILIZATION},
            {"Combinational ALUT/register/register triples used in final Placement", 1, ZTK_STAT_PAIRS},
            {"Estimated triples recoverable by pairing ALUTs and registers as design grows", 1, ZTK_STAT_RECOVERABLE},
            {"Estimated Combinational ALUT/register/register triples unavailable", 1, ZTK_STAT_UNAVAILABLE},
        },
        unavailable_cause_rows(),
        {
            {""},
            {RDB_LOGIC_CELLS_USED, 0, ZTK_STAT_LOGIC_CELLS},
            {RDB_TOTAL_COMB_ALUTS, 1, ZTK_STAT_COMB_ALUTS},
            {RDB_TOTAL_MEMLAB_ALUTS, 1, ZTK_STAT_MEMORY_ALUTS},
            {RDB_TOTAL_LAB_REGISTERS, 0, ZTK_STAT_LAB_REGISTERS},
            {""},
        },
        alut_usage_rows(),
        {
            {"Total registers", 0, ZTK_STAT_REGISTERS},
            {RDB_TOTAL_LAB_REGISTERS, 1, ZTK_STAT_LAB_REGISTERS},
            {RDB_TOTAL_IO_REGISTERS, 1, ZTK_STAT_IO_REGISTERS},
            {""},
            {"Memory LAB cells by mode"},
            {"64-address deep", 1, ZTK_STAT_MEMORY_CELLS_64},
            {"32-address deep", 1, ZTK_STAT_MEMORY_CELLS_32},
            {"16-address deep", 1, ZTK_STAT_MEMORY_CELLS_16},
            {""},
        },
        lab_rows(),
        pin_rows(),
        block_memory_rows(),
    });
}

// The short form of alm_rows(): it keeps the utilization, the ALUTs by size, the memory cells by
// depth, the registers, the user pins and the block memory. The logic registers come from
// ZTK_STAT_LAB_REGISTERS here but from ZTK_STAT_ALM_REGISTERS in alm_rows().
ZTK_GSTATS_LIST alm_estimate_rows()
{
    return concatenate({
        {
            {"Estimate of Logic utilization (ALMs needed)", 0, ZTK_STAT_ALM_UTILIZATION},
            {" "},
            {join(RDB_LU_COMB_ALUT, " ", RDB_LU_LUTS_LOGIC), 0, ZTK_STAT_ALM_COMB_ALUTS},
        },
        alut_size_rows(),
        memory_depth_rows(),
        {
            {" "},
            {RDB_LU_FF_LOGIC_REGISTERS, 0, ZTK_STAT_LAB_REGISTERS},
            {" "},
            {" "},
            {RDB_USER_IO_PINS, 0, ZTK_STAT_USER_PINS},
            {RDB_TOTAL_IO_REGISTERS, 0, ZTK_STAT_IO_REGISTERS},
        },
        block_memory_rows(),
    });
}

// The rows about ALMs show their depth by RDB_TAB texts in the label and keep the level at 0,
// while the LAB and register rows further down use levels 1 and 2. A new row should follow the
// manner of its neighbours, since using both would indent it twice.
ZTK_GSTATS_LIST alm_rows()
{
    // Below the ALMs needed come three rows with one tab: placed, recoverable and unavailable. The
    // rows with two tabs detail the row above them, four for the placed ALMs and four for the
    // unavailable ones. Further down, the registers are broken down twice, by type and again by
    // function, so adding up all four level 2 rows would count them double.
    return concatenate({
        {
            {RDB_LOGIC_UTILIZATION_ALM, 0, ZTK_STAT_ALM_UTILIZATION},
            {RDB_LU_ALM_NEEDED, 0, ZTK_STAT_ALMS_NEEDED},
            {join(RDB_TAB, RDB_LU_ALM_FINAL, RDB_LU_ALM_EQN), 0, ZTK_STAT_ALMS_PLACED},
            {join(RDB_TAB, RDB_TAB, RDB_LU_ALM_LUT_FF), 0, ZTK_STAT_PAIRS_COMB_AND_REGISTER},
            {join(RDB_TAB, RDB_TAB, RDB_LU_ALM_LUT), 0, ZTK_STAT_PAIRS_COMB_ONLY},
            {join(RDB_TAB, RDB_TAB, RDB_LU_ALM_FF), 0, ZTK_STAT_PAIRS_REGISTER_ONLY},
            {join(RDB_TAB, RDB_TAB, RDB_LU_ALM_MEM, " ", RDB_LU_ALMS_MEM_NOTE), 0, ZTK_STAT_ALMS_MEMORY},
            {join(RDB_TAB, RDB_LU_ALM_RECOVERABLE), 0, ZTK_STAT_ALMS_RECOVERABLE},
            {join(RDB_TAB, RDB_LU_ALM_UNAVAILABLE, RDB_LU_ALM_EQN), 0, ZTK_STAT_ALMS_UNAVAILABLE},
            {join(RDB_TAB, RDB_TAB, RDB_LU_ALM_UNAVAILABLE_LOCATION_CONSTRAINED_LOGIC), 0,
             ZTK_STAT_UNAVAILABLE_LOCATIONS},
            {join(RDB_TAB, RDB_TAB, RDB_LU_ALM_UNAVAILABLE_LAB_WIDE_SIGNALS), 0, ZTK_STAT_UNAVAILABLE_LAB_SIGNALS},
            {join(RDB_TAB, RDB_TAB, RDB_LU_ALM_UNAVAILABLE_LAB_INPUT_LIMITS), 0, ZTK_STAT_UNAVAILABLE_LAB_INPUTS},
            {join(RDB_TAB, RDB_TAB, RDB_LU_ALM_UNAVAILABLE_VIRTUAL_IOS), 0, ZTK_STAT_UNAVAILABLE_VIRTUAL_IOS},
            {" "},
            {RDB_LU_PACKING_DIFFICULTY, 0, ZTK_STAT_PACKING_DIFFICULTY},
            {" "},
            {join(RDB_TOTAL, " LABs", RDB_LU_PARTIAL_OR_COMPLETE), 0, ZTK_STAT_LABS},
            {join(RDB_LOGIC, " LABs"), 1, ZTK_STAT_LOGIC_LABS},
            {join(RDB_MEMORY, " LABs ", RDB_LU_LABS_MEM_NOTE), 1, ZTK_STAT_MEMORY_LABS},
            {" "},
            {join(RDB_LU_COMB_ALUT, " ", RDB_LU_LUTS_LOGIC), 0, ZTK_STAT_ALM_COMB_ALUTS},
        },
        alut_size_rows(),
        {
            {join(RDB_LU_COMB_ALUT, " ", RDB_LU_LUTS_WIRELUT), 0, ZTK_STAT_WIRE_LUTS},
        },
        memory_depth_rows(),
        {
            {" "},
            {RDB_LU_FF_LOGIC_REGISTERS, 0, ZTK_STAT_ALM_REGISTERS},
            {RDB_LU_FF_BY_TYPE, 1},
            {RDB_LU_FF_BY_TYPE_PRIM, 2, ZTK_STAT_PRIMARY_REGISTERS},
            {RDB_LU_FF_BY_TYPE_SEC, 2, ZTK_STAT_SECONDARY_REGISTERS},
            {RDB_LU_FF_BY_FUNCTION, 1},
            {RDB_LU_FF_BY_FUNCTION_DESIGN, 2, ZTK_STAT_DESIGN_REGISTERS},
            {RDB_LU_FF_BY_FUNCTION_ROUTER, 2, ZTK_STAT_ROUTER_REGISTERS},
            {" "},
            {" "},
        },
        pin_rows(),
        {
            {RDB_TOTAL_IO_REGISTERS, 0, ZTK_STAT_IO_REGISTERS},
        },
        block_memory_rows(),
    });
}

// For the estimate there are no LAB rows and no split of the logic elements by pair_rows(), both
// of which le_rows() has.
ZTK_GSTATS_LIST le_estimate_rows()
{
    return concatenate({
        {
            {"Estimated Total logic elements", 0, ZTK_STAT_LOGIC_CELLS},
            {""},
            {RDB_TOTAL_COMBINATORIAL, 0, ZTK_STAT_LUTS},
            {RDB_TOTAL_LCELL_LUT_USAGE},
            {RDB_TOTAL_4LUTS, 1, ZTK_STAT_4_LUTS},
            {RDB_TOTAL_3LUTS, 1, ZTK_STAT_3_LUTS},
            {RDB_TOTAL_LTE_2LUTS, 1, ZTK_STAT_UP_TO_2_LUTS},
            {""},
        },
        le_mode_rows(),
        {
            {""},
            {RDB_TOTAL_REGISTERS, 0, ZTK_STAT_REGISTERS},
            {RDB_TOTAL_LAB_REGISTERS, 1, ZTK_STAT_LAB_REGISTERS},
            {RDB_TOTAL_IO_REGISTERS, 1, ZTK_STAT_IO_REGISTERS},
            {""},
        },
        pin_rows(),
        {
            {RDB_DSP_9_BIT_BLOCK_ELEMENTS_PENDROWII, 0, ZTK_STAT_DSP_ELEMENTS},
            {RDB_TOTAL_MEMORY_BITS, 0, ZTK_STAT_MEMORY_BITS},
            {RDB_TOTAL_RAM_BLOCK_BITS, 0, ZTK_STAT_MEMORY_BLOCK_BITS},
            {"", 0, ZTK_STAT_DEV_ELEMENTS},
        },
    });
}

// ZTK_STAT_PAIRS_REGISTER_ONLY appears twice: in pair_rows() as a share of the logic elements, and
// again after the LUT sizes, where it accounts for the elements that use no LUT.
ZTK_GSTATS_LIST le_rows()
{
    return concatenate({
        {
            {RDB_TOTAL_LCELLS, 0, ZTK_STAT_LOGIC_CELLS},
        },
        pair_rows(),
        {
            {""},
            {RDB_TOTAL_LCELL_LUT_USAGE},
            {RDB_TOTAL_4LUTS, 1, ZTK_STAT_4_LUTS},
            {RDB_TOTAL_3LUTS, 1, ZTK_STAT_3_LUTS},
            {RDB_TOTAL_LTE_2LUTS, 1, ZTK_STAT_UP_TO_2_LUTS},
            {RDB_LOGIC_CELLS_ONLY_REGISTER, 1, ZTK_STAT_PAIRS_REGISTER_ONLY},
            {""},
        },
        le_mode_rows(),
        {
            {""},
            {RDB_TOTAL_REGISTERS, 0, ZTK_STAT_REGISTERS},
            {RDB_TOTAL_LAB_REGISTERS, 1, ZTK_STAT_LAB_REGISTERS},
            {RDB_TOTAL_IO_REGISTERS, 1, ZTK_STAT_IO_REGISTERS},
            {""},
            {"Total LABs:  partially or completely used", 0, ZTK_STAT_LABS},
            {""},
        },
        pin_rows(),
        {
            {RDB_DSP_9_BIT_BLOCK_ELEMENTS_PENDROWII, 0, ZTK_STAT_DSP_ELEMENTS},
            {RDB_TOTAL_MEMORY_BITS, 0, ZTK_STAT_MEMORY_BITS},
            {RDB_TOTAL_RAM_BLOCK_BITS, 0, ZTK_STAT_MEMORY_BLOCK_BITS},
            {"", 0, ZTK_STAT_DEV_ELEMENTS},
        },
    });
}

// Labels repeat, so a row is only understood from the rows above it: RDB_CLES stands once under
// each of four headings, and "Routing", "Clock" and "Delay" come once for the buffer cells and
// once for the buffer macros. Moving a row to another place changes what it seems to count.
ZTK_GSTATS_LIST cle_rows()
{
    return concatenate({
        {
            {RDB_TOTAL_CLES, 0, ZTK_STAT_CLES},
            {RDB_TOTAL_CLE_MACROS, 0, ZTK_STAT_MACROS},
            {RDB_COMB_CLES},
            {RDB_CLES, 1, ZTK_STAT_COMB_CLES},
            {RDB_CLE_MACROS, 1, ZTK_STAT_COMB_MACROS},
            {RDB_FF_CLES},
            {RDB_CLES, 1, ZTK_STAT_REGISTER_CLES},
            {RDB_CLE_MACROS, 1, ZTK_STAT_REGISTER_MACROS},
            {RDB_DSP_CLES},
            {RDB_CLES, 1, ZTK_STAT_DSP_CLES},
            {RDB_CLE_MACROS, 1, ZTK_STAT_DSP_MACROS},
            {RDB_BUFFER_CLES},
            {RDB_CLES, 1, ZTK_STAT_BUFFER_CLES},
            {"Routing", 2, ZTK_STAT_ROUTING_CLES},
            {"Clock", 2, ZTK_STAT_CLOCK_CLES},
            {"Delay", 2, ZTK_STAT_DELAY_CLES},
            {RDB_CLE_MACROS, 1, ZTK_STAT_BUFFER_MACROS},
            {"Routing", 2, ZTK_STAT_ROUTING_MACROS},
            {"Clock", 2, ZTK_STAT_CLOCK_MACROS},
            {"Delay", 2, ZTK_STAT_DELAY_MACROS},
            {""},
        },
        pin_rows(),
        {
            {"", 0, ZTK_STAT_DEV_ELEMENTS},
        },
    });
}

// The sizes below 3 inputs have a row each here, where the logic element lists put them together
// in ZTK_STAT_UP_TO_2_LUTS. RDB_TOTAL_LCELLS stands for ZTK_STAT_PAIRS in this list and for
// ZTK_STAT_LOGIC_CELLS in le_rows(), so a label doesn't identify a statistic across lists.
ZTK_GSTATS_LIST four_input_cell_rows()
{
    return concatenate({
        {
            {RDB_TOTAL_LCELLS, 0, ZTK_STAT_PAIRS},
        },
        pair_rows(),
        {
            {""},
            {RDB_TOTAL_LCELL_LUT_USAGE},
            {RDB_TOTAL_4LUTS, 1, ZTK_STAT_4_LUTS},
            {RDB_TOTAL_3LUTS, 1, ZTK_STAT_3_LUTS},
            {RDB_TOTAL_2LUTS, 1, ZTK_STAT_2_LUTS},
            {RDB_TOTAL_1LUTS, 1, ZTK_STAT_1_LUTS},
            {RDB_TOTAL_0LUTS, 1, ZTK_STAT_0_LUTS},
            {""},
        },
        le_mode_rows(),
        {
            {RDB_LCELLS_BY_MODE_QFBK, 1, ZTK_STAT_QFBK_MODE},
            {RDB_LCELLS_BY_MODE_REGCASC, 1, ZTK_STAT_REGISTER_CASCADE_MODE},
            {RDB_LCELLS_BY_MODE_SYNC, 1, ZTK_STAT_SYNC_MODE},
            {RDB_LCELLS_BY_MODE_ASYNC, 1, ZTK_STAT_ASYNC_MODE},
            {""},
            {RDB_TOTAL_REGISTERS, 0, ZTK_STAT_LAB_REGISTERS},
        },
        pin_rows(),
        {
            {RDB_DSP_9_BIT_BLOCK_ELEMENTS, 0, ZTK_STAT_DSP_ELEMENTS},
            {RDB_TOTAL_MEMORY_BITS, 0, ZTK_STAT_MEMORY_BITS},
            {RDB_TOTAL_RAM_BLOCK_BITS, 0, ZTK_STAT_MEMORY_BLOCK_BITS},
            {"", 0, ZTK_STAT_DEV_ELEMENTS},
        },
    });
}

} // namespace

// Picks the rows by family first; the flags matter only where a family has several lists.
// `alm_list` is read for one group of families alone, and `estimate` makes no difference for the
// CLE families, the four-input cell families and the default. For example, DEV_FAMILY_OBRELV with
// estimate false and alm_list true gives alm_rows(), while DEV_FAMILY_GALTOR with both true gives
// alut_estimate_rows(). The list is built anew on each call.
ZTK_GSTATS_LIST ZTK_GSTATS::get_enum_list_for_family(DEV_FAMILY_ENUM family, bool estimate, bool alm_list)
{
    switch (family) {
    case DEV_FAMILY_LOWBECK: return estimate ? first_alut_estimate_rows() : first_alut_rows();
    case DEV_FAMILY_WJW_LOGIC:
    case DEV_FAMILY_GALTOR:
    case DEV_FAMILY_WJW:
    case DEV_FAMILY_BORELL:
        if (estimate)
            return alut_estimate_rows();
        // Only the label of the DSP row depends on the trait, so one function serves all four
        // families.
        return alut_rows(DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_18_BIT_DSP_ELEMENTS)
                             ? RDB_DSP_18_BIT_BLOCK_ELEMENTS
                             : RDB_DSP_9_BIT_BLOCK_ELEMENTS);
    case DEV_FAMILY_OBRELV:
    case DEV_FAMILY_HALVERNV_LITE:
    case DEV_FAMILY_BRINDLE:
    case DEV_FAMILY_PENDROWV:
    case DEV_FAMILY_BRINDLE_LITE:
    case DEV_FAMILY_HALVERNV:
        // These families can be reported in ALMs or in ALUT/register/register triples, and the
        // caller chooses which.
        if (alm_list)
            return estimate ? alm_estimate_rows() : alm_rows();
        return estimate ? triple_estimate_rows() : triple_rows();
    case DEV_FAMILY_SORREL:
    case DEV_FAMILY_PENDROWII:
    case DEV_FAMILY_SORREL_SECURE:
    case DEV_FAMILY_QUILLON:
    case DEV_FAMILY_SORREL_II: return estimate ? le_estimate_rows() : le_rows();
    case DEV_FAMILY_MERROW:
    case DEV_FAMILY_CLX:
    // The same rows serve the estimate and the final result.
    case DEV_FAMILY_CLXIV: return cle_rows();
    case DEV_FAMILY_PENDROW:
    case DEV_FAMILY_DASKIN: return four_input_cell_rows();
    // A family added to the enumeration without a case here gets the short general list and no
    // error.
    default: return default_rows();
    }
}

// The list ends on the heading "External Connections" with nothing under it, so rows that a caller
// appends for the connections between groups fall beneath that heading. A row added at the end
// here would come between the two.
ZTK_GSTATS_LIST ZTK_GSTATS::get_enum_list_for_basic_intergroup_stats()
{
    return {
        {""},
        {"Connections"},
        {"Input Connections", 1, ZTK_STAT_INPUT_CONNECTIONS},
        {"Registered Input Connections", 1, ZTK_STAT_REGISTERED_INPUT_CONNECTIONS},
        {"Output Connections", 1, ZTK_STAT_OUTPUT_CONNECTIONS},
        {"Registered Output Connections", 1, ZTK_STAT_REGISTERED_OUTPUT_CONNECTIONS},
        {""},
        {"Internal Connections"},
        {"Total Connections", 1, ZTK_STAT_CONNECTIONS},
        {"Registered Connections", 1, ZTK_STAT_REGISTERED_CONNECTIONS},
        {""},
        {"External Connections"},
    };
}

// In the registered, driver and fanout rows, "Output Ports" takes in the bidirectional ports too,
// because ZTK_GSTATS_PORT_SURVEY::count_port() puts every port that is not an input on the output
// side. Only the first block counts them apart. For the top partition count_port() adds to that
// first block alone.
ZTK_GSTATS_LIST ZTK_GSTATS::get_enum_list_for_partition_stats()
{
    return {
        {"Partition Interface"},
        {"Input Ports", 1, ZTK_STAT_INPUT_PORTS},
        {"Output Ports", 1, ZTK_STAT_OUTPUT_PORTS},
        {"Bidir Ports", 1, ZTK_STAT_BIDIR_PORTS},
        {""},
        {"Registered Ports"},
        {"Registered Input Ports", 1, ZTK_STAT_REGISTERED_INPUT_PORTS},
        {"Registered Output Ports", 1, ZTK_STAT_REGISTERED_OUTPUT_PORTS},
        {""},
        {"Port Connectivity"},
        {"Input Ports driven by GND", 1, ZTK_STAT_GND_INPUT_PORTS},
        {"Output Ports driven by GND", 1, ZTK_STAT_GND_OUTPUT_PORTS},
        {"Input Ports driven by VCC", 1, ZTK_STAT_VCC_INPUT_PORTS},
        {"Output Ports driven by VCC", 1, ZTK_STAT_VCC_OUTPUT_PORTS},
        {"Input Ports with no Source", 1, ZTK_STAT_OPEN_INPUT_PORTS},
        {"Output Ports with no Source", 1, ZTK_STAT_OPEN_OUTPUT_PORTS},
        {"Input Ports with no Fanout", 1, ZTK_STAT_UNUSED_INPUT_PORTS},
        {"Output Ports with no Fanout", 1, ZTK_STAT_UNUSED_OUTPUT_PORTS},
    };
}
