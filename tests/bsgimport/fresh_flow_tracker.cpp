// The flow tracker lives as long as the process, as in a run of the host. A test program runs many tests in one
// process, so each test starts from a tracker with no flows that forces none to "bits".
#include "comp/h/bsgi_flow_tracker_export.h"

#include <gtest/gtest.h>

namespace {

class FRESH_FLOW_TRACKER : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { BSGI_FLOW_TRACKER::get_instance().forget(); }
};

[[maybe_unused]] const bool k_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FRESH_FLOW_TRACKER);
    return true;
}();

} // namespace
