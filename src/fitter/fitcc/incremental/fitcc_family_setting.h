#pragma once

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/internal_error.h"
#include "platform/project/hdb_action_point.h"

// The family as the project names it, which need not be a name that the device database knows.
inline const std::string& fitcc_get_family_setting(const FITCC_ENV* env)
{
    const HDB_STRING_OPTION* family_opt = HDB_STRING_OPTION::get_string_option(env->get_cap(), ACF_FAMILY);
    INTERNAL_ASSERT(family_opt != 0);
    return family_opt->get_value();
}
