// The fitter's values of the suite's regression-test mode.
#pragma once

#include "platform/base/regtest_values.h"

#include <string>

inline std::string fitcc_tst_get_general_value(std::string_view key)
{
    return tst_get_value(TST_GENERAL_SECTION, key);
}

inline void fitcc_tst_set_general_value(std::string_view key, std::string_view value)
{
    tst_set_value(TST_GENERAL_SECTION, key, value);
}

// Records the value only when the harness has asked for it.
inline void fitcc_tst_record_if_requested(std::string_view key, std::string_view value)
{
    if (tst_is_regtest_mode() && fitcc_tst_get_general_value(key) == "ON")
        fitcc_tst_set_general_value(key, value);
}

inline void fitcc_tst_record_status(std::string_view key, bool succeeded)
{
    fitcc_tst_record_if_requested(key, succeeded ? "SUCCESS" : "FAILED");
}
