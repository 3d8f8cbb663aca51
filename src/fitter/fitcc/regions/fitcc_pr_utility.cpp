#include "fitter/fitcc/regions/fitcc_pr_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/internal_error.h"
#include "platform/project/tsu_region.h"

namespace {

std::unique_ptr<FITCC_PR_UTILITY> s_instance;

} // namespace

FITCC_PR_UTILITY* FITCC_PR_UTILITY::get_instance()
{
    if (!s_instance)
        s_instance.reset(new FITCC_PR_UTILITY());
    return s_instance.get();
}

void FITCC_PR_UTILITY::destroy()
{
    s_instance.reset();
}

FITCC_PR_UTILITY::FITCC_PR_UTILITY()
{
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    if (!regions || regions->get_project_info()->get_support_level_for_feature(TSU_FEATURE_PARTIAL_RECONFIGURATION) !=
                        TSU_SUPPORTED)
        return;
    const FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT_TEXT(env, "m_env");
    m_is_pr_compile = env->get_boundary_port_manager() &&
                      std::ranges::any_of(regions->get_region_map(),
                                          [](const auto& entry) { return entry.second->get_is_pr_region(); });
}

void FITCC_PR_UTILITY::create_pr_bitmasks()
{
    if (m_is_pr_compile)
        not_yet_supported("partial reconfiguration");
}
