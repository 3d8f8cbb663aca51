/*
 * Checks which project events make the toolkit's notification handlers reload the signals of
 * secured regions. A test gets a signal manager, which also brings the handlers into being, then
 * broadcasts an event or edits regions and partitions. Reloads are seen through listeners that
 * count the announcement sent after one. Direct announcements are counted at once, while queued
 * ones need ntfq_drain_queue() before the count can be read.
 */
#include "db/ztk/notify/ztk_ntf_handler_tracker.h"
#include "db/ztk/ztk_fsda_signal_manager.h"
#include "db_ztk/fitted_design.h"
#include "platform/base/notify.h"

namespace {

// Counts the toolkit's announcements that the secured-region signals were read again.
struct SIGNAL_LISTENER : NTF_NOTIFY_TARGET {
    // The callback holds this, so a listener has to stay at its address while it is registered.
    SIGNAL_LISTENER()
    {
        on(ntf_get_registered_message(ZTK_NOTIFY_FSDA_SIGNALS_UPDATED), [this](std::uint64_t, std::int64_t) {
            ++heard;
            return true;
        });
    }
    int heard = 0;
};

// Hears the queued form of the same announcement, so a test can tell which of the two ways an
// answer took.
struct QUEUED_SIGNAL_LISTENER : NTFQ_NOTIFY_TARGET {
    QUEUED_SIGNAL_LISTENER()
    {
        on(ntf_get_registered_message(NTFQ_MSG_ZTK_FSDA_SIGNALS_UPDATED), [this](std::uint64_t, std::int64_t) {
            ++heard;
            return true;
        });
    }
    int heard = 0;
};

// Makes the partition core a member of region r, so that edits to partitions can bear on a
// region's signals.
struct SECURED_DESIGN : FITTED_DESIGN {
    SECURED_DESIGN() : FITTED_DESIGN("[partition core]\nPARTITION_INSTANCE core\n[region r]\nXR_MEMBER core\n") {}

    static void start_compile(std::uint64_t is_new)
    {
        ntf_broadcast_notify(ntf_get_registered_message("PJC_NOTIFY_START_COMPILE"), is_new);
    }
    // Runs the change between begin_modify() and end_modify() on the project's regions, not the
    // compiled ones. A failed ASSERT_TRUE fails the test but returns from this helper alone; the
    // caller goes on.
    static void edit_regions(const std::function<void(TSU_REGION_MANAGER&)>& change)
    {
        TSU_REGION_MANAGER& regions = *TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
        ASSERT_TRUE(regions.begin_modify("edit"));
        change(regions);
        ASSERT_TRUE(regions.end_modify());
    }
    static void edit_partitions(const std::function<void(IDU_PARTITION_MANAGER&)>& change)
    {
        IDU_PARTITION_MANAGER& partitions = *IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT);
        ASSERT_TRUE(partitions.begin_modify());
        change(partitions);
        ASSERT_TRUE(partitions.end_modify());
    }
};

} // namespace

TEST(NotificationHandlers, AreCreatedOnce)
{
    // The first secured-signal manager of the process creates them, which another test may already have made; a
    // process of its own starts without them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 0 needs both halves: no handlers before the call and handlers after it. The
    // threadsafe style starts the child as a new run of the test program, so handlers made earlier
    // in this process are not inherited.
    EXPECT_EXIT(
        {
            const bool existed = ZTK_NTF_HANDLER_TRACKER::has_handlers();
            ZTK_NTF_HANDLER_TRACKER::create_handlers();
            std::exit(!existed && ZTK_NTF_HANDLER_TRACKER::has_handlers() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    // The guard is needed because creating the handlers a second time is an internal error, as the
    // last line expects.
    if (!ZTK_NTF_HANDLER_TRACKER::has_handlers())
        ZTK_NTF_HANDLER_TRACKER::create_handlers();
    EXPECT_TRUE(ZTK_NTF_HANDLER_TRACKER::has_handlers());
    EXPECT_INTERNAL_ERROR(ZTK_NTF_HANDLER_TRACKER::create_handlers(), "ZTK", "m_ntf_handler == 0LL");
}

TEST(NotificationHandlers, ReloadTheProjectsSignalsOnlyWhenItsManagerExists)
{
    SECURED_DESIGN design;
    SIGNAL_LISTENER listener;
    ASSERT_NE(ZTK_FSDA_SIGNAL_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED, design.compile.facade()), nullptr);
    EXPECT_TRUE(ZTK_NTF_HANDLER_TRACKER::has_handlers());
    SECURED_DESIGN::start_compile(1);
    EXPECT_EQ(listener.heard, 0) << "the compile's manager is not reloaded";

    ASSERT_NE(ZTK_FSDA_SIGNAL_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT, design.compile.facade()), nullptr);
    SECURED_DESIGN::start_compile(0);
    EXPECT_EQ(listener.heard, 0) << "no new compile";
    SECURED_DESIGN::start_compile(1);
    EXPECT_EQ(listener.heard, 1);

    // A queued notification is answered by the queued announcement alone.
    QUEUED_SIGNAL_LISTENER queued_listener;
    // Empties the queue of what the earlier steps may have left and zeroes the count, so that what
    // follows comes from the refresh request alone.
    ntfq_drain_queue();
    queued_listener.heard = 0;
    ntfq_broadcast_notify(ntf_get_registered_message(NTFQ_MSG_TSU_REQUIRE_FULL_REFRESH));
    ntfq_drain_queue();
    // The direct listener still has its 1 from the new compile; the queued one went from 0 to 1.
    EXPECT_EQ(std::pair(listener.heard, queued_listener.heard), std::pair(1, 1));
}

TEST(NotificationHandlers, ReloadAfterTheEditsThatChangeSignals)
{
    SECURED_DESIGN design;
    SIGNAL_LISTENER listener;
    ASSERT_NE(ZTK_FSDA_SIGNAL_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT, design.compile.facade()), nullptr);
    // The cases run in order and build on each other: "more" is created, renamed to "x" and then
    // made reconfigurable, while "core" becomes "kernel" and is then deleted. Moving one would
    // make a later lookup by name fail.
    const struct {
        const char* edit;
        std::function<void()> change;
        int reloads;
    } cases[] = {
        {"a new region", [] { SECURED_DESIGN::edit_regions([](auto& m) { m.create_region("more"); }); }, 0},
        {"a renamed region",
         [] {
             SECURED_DESIGN::edit_regions(
                 [](auto& m) { m.rename_region(m.get_region_by_name("more")->get_id(), "x"); });
         },
         1},
        {"a reconfigurable region",
         [] { SECURED_DESIGN::edit_regions([](auto& m) { m.get_region_by_name("x")->set_is_pr_region(true); }); }, 1},
        {"a renamed partition",
         [] {
             SECURED_DESIGN::edit_partitions(
                 [](auto& m) { m.rename_partition(m.get_partition_by_name("core")->get_id(), "kernel"); });
         },
         0},
        {"a deleted partition",
         [] {
             SECURED_DESIGN::edit_partitions(
                 [](auto& m) { m.delete_partition(m.get_partition_by_name("kernel")->get_id()); });
         },
         1},
    };
    for (const auto& c : cases) {
        // The count runs on through the cases, so each is judged by its difference. The
        // reconfigurable region takes it from 1 to 2, which is one reload.
        const int before = listener.heard;
        c.change();
        EXPECT_EQ(listener.heard - before, c.reloads) << c.edit;
    }
}

TEST(NotificationHandlers, AProjectCloseDeletesTheManagers)
{
    SECURED_DESIGN design;
    SIGNAL_LISTENER listener;
    ASSERT_NE(ZTK_FSDA_SIGNAL_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT, design.compile.facade()), nullptr);
    ntf_broadcast_notify(ntf_get_registered_message("PJC_NOTIFY_PROJECT_CLOSE"));
    ntfq_broadcast_notify(ntf_get_registered_message("NTFQ_MSG_NOTIFY_PROJECT_CLOSE"));
    ntfq_drain_queue();
    // With the project's manager still alive, a new compile would raise the count to 1.
    SECURED_DESIGN::start_compile(1);
    EXPECT_EQ(listener.heard, 0) << "nothing is left to reload";
}
