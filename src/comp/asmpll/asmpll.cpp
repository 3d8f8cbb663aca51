#include "comp/asmpll/asmpll_groups.h"
#include "platform/base/tracked_alloc.h"

#include <functional>

using namespace asmpll;

namespace {

const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

// The output counters' writers answer for the counter block whatever the database gives the arch group.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_counter_block = block_type(375);

using MAKER = std::function<ASM_ARCH_GROUP*(const ASMDB_ARCH_GROUP_BASE*)>;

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
    return make<ASM_ARCH_GROUP>();
}

MAKER not_built(const char* what)
{
    return [what](const ASMDB_ARCH_GROUP_BASE*) -> ASM_ARCH_GROUP* { not_yet_supported(what); };
}

struct FACTORY_ROW {
    int first, last;
    MAKER maker;
};

const std::vector<FACTORY_ROW>& factory_rows()
{
    static const std::vector<FACTORY_ROW> rows = {
        {2718, 2721, make<ASMPLL_CLKBUF_INPUT_SELECT>()},
        {2722, 2724, make<ASMPLL_CLKBUF_PREMUX_IQCLK_INPUT_SELECT>()},
        {2725, 2726, not_built("the clock buffers' parameter settings")},
        {2727, 2732, make<ASMPLL_CLKBUF_FPLL_FEEDBACK>()},
        {2733, 2733, not_built("the clock selects' dynamic switch")},
        {2734, 2734, make<ASMPLL_CLKBUF_INPUT_SELECT>()},
        {2735, 2735, not_built("the clock buffers' parameter settings")},
        {2736, 2736, not_built("the clock bursts' enable")},
        {2737, 2738, not_built("the clock buffers' parameter settings")},
        {2739, 2744, not_built("the clock buffers' programmable inversion")},
        {2755, 2756, not_built("the PLLs' external feedback")},
        {2757, 2757, not_built("the PLLs' external clock output enable")},
        {2758, 2758, make<ASMPLL_IMSYSCLK_LVDS_VCOPH>()},
        {2759, 2759, not_built("the PHY clock select")},
        {2760, 2767, make<ASMPLL_AT_IMSYSCLK_LVDSCLK>()},
        {2768, 2768, make<ASMPLL_IMSYSCLK_LVDS_VCOPH>()},
        {2769, 2769, not_built("the LVDS feedback-input select")},
        {3197, 3197, not_built("the PCLK internal-global select")},
        {3198, 3218, not_built("the fractional PLLs' programmable inversion")},
        {3293, 3294, make_plain()},
        {3295, 3302, not_built("the output counters' DLL and external-clock enable")},
        {3303, 3320, not_built("the output counters' enable")},
        {3321, 3324, not_built("the fractional PLLs' VCO buffer enable")},
        {3338, 3338, make<ASMPLL_FPLL_CGA_INT>()},
        {3342, 3342, not_built("the fractional PLLs' enable")},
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
        {4441, 4441, not_built("the PL_AUX compatibility setting")},
        {4442, 4442, make_plain()},
        {4443, 4443, not_built("the PL_AUX power-down setting")},
        {4444, 4445, make_plain()},
        {4446, 4449, not_built("the PL_AUX constant settings")},
        {4450, 4452, not_built("the PL_AUX parameter vectors")},
        {4453, 4454, not_built("the PL_AUX constant settings")},
    };
    return rows;
}

} // namespace

ASM_ARCH_GROUP* asmpll_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY*,
                                              const FIO_PATH*)
{
    const int type = arch_group->get_type();
    for (const FACTORY_ROW& row : factory_rows())
        if (type >= row.first && type <= row.last)
            return row.maker(arch_group);
    return nullptr;
}
