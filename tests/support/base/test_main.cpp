#include "platform/base/ini_settings.h"
#include "platform/base/message.h"

#include <gmock/gmock.h>

namespace {

// CTest gives each test a process of its own; this makes a whole test program run each test as if it had one too,
// as far as the counts, the suppressed messages and the switches read once go.
class FRESH_PROCESS_STATE : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        MSG_REPORT::get_default_report().reset_counts();
        MSG_INDEX::get_default_index().clear_suppressed();
        cfg_forget_switches_read_once();
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FRESH_PROCESS_STATE);
    return RUN_ALL_TESTS();
}
