#pragma once

// Why a placement manager refuses a location.
enum FITCC_FAIL_REASON_ENUM : int {
#define FAIL_REASON(value, name, text) name = value,
#include "fitter/fitcc/placement/fitcc_fail_reasons.inc"
#undef FAIL_REASON
    FITCC_FAIL_REASON_ENUM_COUNT = FITCC_FAIL_ILLEGAL, // the last value, not one past it
};

const char* fitcc_get_fail_reason_string(FITCC_FAIL_REASON_ENUM fail_reason);
