#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/project/idu_partition.h"

FITCC_CONSTRAINT_REUSE_MANAGER::FITCC_CONSTRAINT_REUSE_MANAGER(FITCC_ENV* env) : m_env(env)
{
    INTERNAL_ASSERT(m_env != 0);
    if (IDU_PROJECT_INFO::is_fitter_rapid_recompile_enabled())
        return;
    const IDU_PARTITION_MANAGER* idu_manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(idu_manager);
    const IDU_PROJECT_INFO* project = idu_manager->get_project_info();
    const bool is_supported = project->get_support_level_for_feature(IDU_FEATURE_INCREMENTAL_REUSE) == IDU_SUPPORTED;

    m_reuse_enabled = project->get_effective_incremental_reuse_mode() != IDU_REUSE_MODE_OFF;
    if (m_env->get_eco()->is_eco_compile() || m_env->get_cmp()->is_periphery_only()) {
        DEBUG_PRINTF("RR not supported for current fitter flow!");
        m_reuse_enabled = false;
    }
    if (!is_supported || !m_env->get_boundary_port_manager()) {
        DEBUG_PRINTF("No partitions using RR!");
        m_reuse_enabled = false;
    }
    m_write_reuse_data = is_supported && (m_reuse_enabled || cfg_is_on("iwap_always_write_checkpoint")) &&
                         !cfg_is_on("iwap_disable_checkpoint");
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>*) const
{
    refuse_reuse();
    return false;
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::save_comparison_information() const
{
    refuse_saving();
    return true;
}

void FITCC_CONSTRAINT_REUSE_MANAGER::refuse_reuse() const
{
    if (m_reuse_enabled)
        not_yet_supported("incremental reuse");
}

void FITCC_CONSTRAINT_REUSE_MANAGER::refuse_saving() const
{
    if (m_write_reuse_data && m_env->get_boundary_port_manager())
        not_yet_supported("incremental reuse");
}
