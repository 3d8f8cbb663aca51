/*
 * Turns a fail reason into its text by using the value as an index into a table.
 */
#include "fitter/fitcc/placement/fitcc_fail_reason.h"

#include "platform/base/internal_error.h"

const char* fitcc_get_fail_reason_string(FITCC_FAIL_REASON_ENUM fail_reason)
{
    // The rows come from the list that also defines the enum, so they must stand in the order of
    // their values, starting at 0 without gaps.
    static constexpr const char* k_texts[] = {
#define FAIL_REASON(value, name, text) text,
#include "fitter/fitcc/placement/fitcc_fail_reasons.inc"
#undef FAIL_REASON
    };
    // The count is the last value, so a last value of 40 needs 41 texts.
    static_assert(std::size(k_texts) == FITCC_FAIL_REASON_ENUM_COUNT + 1);

    INTERNAL_ASSERT((fail_reason >= 0) && (fail_reason <= FITCC_FAIL_REASON_ENUM_COUNT));
    return k_texts[fail_reason];
}
