// The fitter's framework keeps its options for the process, as a run of the tool does, and so is the device
// catalogue. A test program runs many tests in one process, so each test starts with the options of none before it,
// and with the installation's catalogue as it is.
#include "comp/zfit/zfit_framework.h"
#include "platform/device/dev_catalog.h"

#include <gtest/gtest.h>

namespace {

class FRESH_FRAMEWORK : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        *ZFIT_FRAMEWORK::instance() = {};
        DEV_CATALOG::forget();
    }
};

[[maybe_unused]] const bool k_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FRESH_FRAMEWORK);
    return true;
}();

} // namespace
