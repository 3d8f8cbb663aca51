#include "fitter/fitcc/regions/fitcc_fsda_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/project/tsu_region.h"

namespace {

std::unique_ptr<FITCC_FSDA_UTILITY> s_instance;

bool project_has_secured_regions()
{
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    if (!regions)
        return false;
    const int levels = regions->get_project_info()->get_support_level_for_feature(TSU_FEATURE_SECURED_REGIONS);
    return (levels & TSU_FSDA_LEVEL_2) != 0 && regions->get_highest_fsda_level_used() != TSU_FSDA_UNSECURED;
}

} // namespace

FITCC_FSDA_UTILITY* FITCC_FSDA_UTILITY::get_instance(bool recreate)
{
    if (recreate || !s_instance)
        s_instance.reset(new FITCC_FSDA_UTILITY());
    return s_instance.get();
}

void FITCC_FSDA_UTILITY::destroy()
{
    s_instance.reset();
}

FITCC_FSDA_UTILITY::FITCC_FSDA_UTILITY()
{
    const FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT_TEXT(env, "m_env");
    m_is_fsda_compile = project_has_secured_regions();
    if (m_is_fsda_compile && env->get_cmp()->is_fitter_eco()) {
        DEBUG_PRINTF("WARNING: FSDA disabled for ECO compiles!");
        WFITCC_FITCC_FSDA_NO_ECO.post();
        m_is_fsda_compile = false;
    }
}

bool FITCC_FSDA_UTILITY::check_and_fixup_tlr_assignments(bool) const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_FSDA_UTILITY_IMPL::check_tlr_assignments");
    if (m_is_fsda_compile)
        not_yet_supported("secured regions");
    return true;
}

bool FITCC_FSDA_UTILITY::move_io_group_to_secure_region(const std::vector<CDB_ATOM_NODE*>&, bool,
                                                        FITCC_PLACEMENT_DIRECTOR*) const
{
    if (m_is_fsda_compile && FITCC_ENV::get_env()->get_boundary_port_manager())
        not_yet_supported("secured regions");
    return true;
}
