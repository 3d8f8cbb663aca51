// The arch groups that the Halvern V assembler data give pllgen hold what its writers write there.

#include "comp/h/asmpll_export.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

namespace {

TEST(HalvernVData, PlAuxIsEnabledAndKeepsItsBandGap)
{
    TEST_ASSEMBLY assembly{DEV_FAMILY_HALVERNV};
    assembly.device.add_pl_aux(5, 5);
    assembly.describe_like_sample("family48", {"blocks", "pll"});
    assembly.start().add_model(std::make_unique<ASMPLL_28NM_HALVERNV_MODEL>());
    assembly.run(asmpll_search_for_arch_groups);
    for (const ASMDB_ARCH_GROUP_TYPE type : {ASMDB_AT_PL_AUX_BG_POWERDOWN, ASMDB_AT_PL_AUX_ENABLE_4446,
                                             ASMDB_AT_PL_AUX_ENABLE_4449, ASMDB_AT_PL_AUX_ENABLE_4454})
        EXPECT_EQ(assembly.settings(type), (std::map<uint32_t, uint32_t>{{0, 1}})) << type;
}

} // namespace
