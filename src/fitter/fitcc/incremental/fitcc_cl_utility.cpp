#include "fitter/fitcc/incremental/fitcc_cl_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_part_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_chip_db_entry.h"

FITCC_CL_UTILITY::FITCC_CL_UTILITY(const FITCC_ENV* env)
{
    DEBUG_PRINTF("Initialising Castline utility");
    INTERNAL_ASSERT_TEXT(!env->get_cmp()->get_output_base_name().empty(), "!m_action_point_name.empty()");
    const bool is_companion = DEV_PART_MANAGER().test_part_trait_of(env->get_chip_db_entry()->get_part_enum(),
                                                                    DEV_PART_TRAIT_STRUCTURED_ASIC_COMPANION);
    m_is_castline_part = is_companion && env->get_internal_family_code() == DEV_FAMILY_CASTLINE;
    m_is_prototype_part = is_companion && env->get_internal_family_code() == DEV_FAMILY_DASKIN;
    m_is_migrated = env->is_castline_compile_using_post_fit_netlist();
}

FITCC_CL_UTILITY::~FITCC_CL_UTILITY()
{
    DEBUG_PRINTF("~FITCC_CL_UTILITY_IMPL()");
}
