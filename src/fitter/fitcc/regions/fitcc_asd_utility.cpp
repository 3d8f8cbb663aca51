#include "fitter/fitcc/regions/fitcc_asd_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/project/idu_partition.h"

namespace {

constexpr int k_non_critical_region = 0;

std::unique_ptr<FITCC_ASD_UTILITY> s_instance;

bool family_supports_asd(const FITCC_ENV* env)
{
    if (!DEV_FAMILY_MANAGER().test_trait_of(env->get_internal_family_code(),
                                            DEV_FAMILY_TRAIT_HAS_SENSITIVITY_DETECTION)) {
        DEBUG_PRINTF("FITCC_ASD_UTILITY - Family doesn't support sensitivity detection");
        return false;
    }
    static const CFG_READ_ONCE<bool> s_is_enabled("enable_adv_seu_detection");
    return s_is_enabled;
}

} // namespace

FITCC_ASD_UTILITY* FITCC_ASD_UTILITY::get_instance(bool recreate)
{
    if (recreate || !s_instance)
        s_instance.reset(new FITCC_ASD_UTILITY());
    return s_instance.get();
}

void FITCC_ASD_UTILITY::destroy()
{
    s_instance.reset();
}

FITCC_ASD_UTILITY::FITCC_ASD_UTILITY()
{
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    if (!partitions || partitions->get_project_info()->get_support_level_for_feature(
                           IDU_FEATURE_ERROR_DETECTION_REGIONS) != IDU_SUPPORTED)
        return;
    const FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT_TEXT(env, "m_env");
    if (!family_supports_asd(env) || !env->get_boundary_port_manager())
        return;
    for (const auto& [id, partition] : partitions->get_partition_map())
        if (partition->get_asd_region_id() != k_non_critical_region)
            m_asd_region_ids.insert(partition->get_asd_region_id());
}

void FITCC_ASD_UTILITY::commit_asd_bitmasks() const
{
    if (get_num_asd_regions() != 0 && !cfg_is_on("fitcc_asd_disable_bitmask_creation"))
        not_yet_supported("error-detection regions");
}
