/*
 * Creates the object that handles a PLL or clock buffer arch group, chosen by the number of its
 * type. A table maps ranges of type numbers to makers, and asmpll_search_for_arch_groups runs the
 * maker of the first range that holds the type. Types outside all ranges yield null.
 */
#include "comp/asmpll/asmpll_groups.h"
#include "platform/base/tracked_alloc.h"

#include <functional>

using namespace asmpll;

namespace {

const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

// The output counters' writers answer for the counter block whatever the database gives the arch group.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_counter_block = BLOCK_PLL_OUTPUT_COUNTER;

using MAKER = std::function<ASM_ARCH_GROUP*(const ASMDB_ARCH_GROUP_BASE*)>;

// GROUP must derive from ASM_ARCH_GROUP and be constructible from the arch group alone. Each call
// allocates a new object, which passes to the caller.
template <class GROUP>
MAKER make()
{
    return [](const ASMDB_ARCH_GROUP_BASE* group) { return new GROUP(group); };
}

template <class GROUP>
MAKER make_counter_group()
{
    return [](const ASMDB_ARCH_GROUP_BASE* group) { return new GROUP(group, k_counter_block); };
}

// A group of the plug-in for which nothing is written.
MAKER make_plain()
{
    // The result is still an object, so a type listed with this maker differs from an unlisted
    // one, which gives null.
    return make<ASM_ARCH_GROUP>();
}

// Both ends belong to the range, so a single type has first equal to last.
struct FACTORY_ROW {
    int first, last;
    MAKER maker;
};

// The table is built on the first call and kept for the rest of the run. Its ranges rise and do
// not overlap, so each type has at most one maker; a new row should keep to that, since an earlier
// range would hide a later one. The gaps are real: 2744 is covered, 2745 is not.
const std::vector<FACTORY_ROW>& factory_rows()
{
    static const std::vector<FACTORY_ROW> rows = {
        {2718, 2721, make<ASMPLL_CLKBUF_INPUT_SELECT>()},
        {2722, 2724, make<ASMPLL_CLKBUF_PREMUX_IQCLK_INPUT_SELECT>()},
        {2725, 2726, make<ASMPLL_CLKBUF_CGA_ENUM>()},
        {2727, 2732, make<ASMPLL_CLKBUF_FPLL_FEEDBACK>()},
        {2733, 2733, make<ASMPLL_CLKBUF_DYANMIC_SWITCH_CLK_SELECT>()},
        {2734, 2734, make<ASMPLL_CLKBUF_INPUT_SELECT>()},
        {2735, 2735, make<ASMPLL_CLKBUF_CGA_ENUM>()},
        {2736, 2736, make<ASMPLL_CLKBUF_BURST_ENABLE>()},
        {2737, 2738, make<ASMPLL_CLKBUF_CGA_ENUM>()},
        {2739, 2744, make<ASMPLL_CLKBUF_PROG_INV>()},
        {2755, 2756, make<ASMPLL_IMSYSCLK_EFB>()},
        {2757, 2757, make<ASMPLL_IMSYSCLK_EXTCLKOUT_MUX_ENABLE>()},
        {2758, 2758, make<ASMPLL_IMSYSCLK_LVDS_VCOPH>()},
        {2759, 2759, make<ASMPLL_AT_IMSYSCLK_PHYCLK_MUX_SELECT>()},
        {2760, 2767, make<ASMPLL_AT_IMSYSCLK_LVDSCLK>()},
        {2768, 2768, make<ASMPLL_IMSYSCLK_LVDS_VCOPH>()},
        {2769, 2769, make<ASMPLL_AT_IMSYSCLK_LVDS_FBIN_SELECT>()},
        {3197, 3197, make<ASMPLL_PCLK_INTERNAL_GLOBAL_SELECT>()},
        {3198, 3218, make<ASMPLL_FPLL_PROG_INV>()},
        {3293, 3294, make_plain()},
        {3295, 3302, make_counter_group<ASMPLL_DLL_EXTCLK_ENABLE>()},
        {3303, 3320, make_counter_group<ASMPLL_COUNTER_ENABLE>()},
        {3321, 3324, make_counter_group<ASMPLL_FPLL_VCO_BUFFER_ENABLE>()},
        {3338, 3338, make<ASMPLL_FPLL_CGA_INT>()},
        {3342, 3342, make<ASMPLL_FPLL_ENABLE>()},
        {3349, 3350, make<ASMPLL_FPLL_CGA_INT>()},
        {3358, 3361, make<ASMPLL_FPLL_CGA_INT>()},
        {3374, 3375, make<ASMPLL_FPLL_CGA_INT>()},
        {3378, 3378, make<ASMPLL_FPLL_CGA_UINT>()},
        {3418, 3419, make<ASMPLL_FPLL_CGA_BOOL>()},
        {3420, 3421, make<ASMPLL_FPLL_CGA_INT>()},
        {3422, 3423, make<ASMPLL_FPLL_CGA_BOOL>()},
        {3424, 3425, make<ASMPLL_FPLL_CGA_INT>()},
        {3427, 3428, make<ASMPLL_FPLL_CGA_INT>()},
        {3431, 3437, make_plain()},
        {4441, 4441, make<ASMPLL_PL_AUX_POF_COMPATIBILITY>()},
        {4442, 4442, make_plain()},
        {4443, 4443, make<ASMPLL_PL_AUX_BG_POWERDOWN>()},
        {4444, 4445, make_plain()},
        {4446, 4449, make<ASMPLL_PL_AUX_TRUE>()},
        {4450, 4452, make<ASMPLL_PL_AUX_CGA>()},
        {4453, 4454, make<ASMPLL_PL_AUX_TRUE>()},
    };
    return rows;
}

} // namespace

ASM_ARCH_GROUP* asmpll_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY*,
                                              const FIO_PATH*)
{
    const int type = arch_group->get_type();
    // Type 2723, for example, fails the row 2718 to 2721 and is taken by 2722 to 2724.
    for (const FACTORY_ROW& row : factory_rows())
        if (type >= row.first && type <= row.last)
            return row.maker(arch_group);
    return nullptr;
}
