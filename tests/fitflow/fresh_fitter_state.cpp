// How far the Tcl fitter has come is kept for the process, as in a run of the shell, and so is the device catalogue.
// A test program runs many tests in one process, so each test starts from a shell in which the fitter has not run,
// with the installation's catalogue as it is.
#include "platform/device/dev_catalog.h"
#include "platform/fit_state/fit2_state_env.h"

#include <gtest/gtest.h>

namespace {

class FRESH_FITTER_STATE : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        *FIT2_STATE_ENV::get_or_create() = {};
        DEV_CATALOG::forget();
    }
};

[[maybe_unused]] const bool k_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FRESH_FITTER_STATE);
    return true;
}();

} // namespace
