#include "db/ztk/notify/ztk_ntf_handler_tracker.h"
#include "support/base/test_support.h"

TEST(NotificationHandlers, AreCreatedOnce)
{
    EXPECT_FALSE(ZTK_NTF_HANDLER_TRACKER::has_handlers());
    ZTK_NTF_HANDLER_TRACKER::create_handlers();
    EXPECT_TRUE(ZTK_NTF_HANDLER_TRACKER::has_handlers());
    EXPECT_INTERNAL_ERROR(ZTK_NTF_HANDLER_TRACKER::create_handlers(), "ZTK", "m_ntf_handler == 0LL");
}
