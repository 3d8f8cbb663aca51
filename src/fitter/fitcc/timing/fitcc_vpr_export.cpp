/*
 * Passes a request for the critical path summary on to the timing utility, which it gets through
 * the environment at each call.
 */
#include "fitter/fitcc/timing/fitcc_vpr_export.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/internal_error.h"

void FITCC_VPR_EXPORT::print_tan_critical_path_summary() const
{
    FITCC_TDC_UTILITY* tdc_util_ptr = m_env->get_tdc_utility_or_create_if_necessary();
    INTERNAL_ASSERT(tdc_util_ptr != 0);
    tdc_util_ptr->print_tan_critical_path_summary();
}
