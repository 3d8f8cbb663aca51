/*
 * Turns notifications about the project, compiles, and edits of regions and partitions into
 * reloads or deletions of the secured-region signals. One handler object hears the synchronous
 * messages, another the queued ones, and the tracker singleton owns both. Edit messages are first
 * filtered through the project's change lists; compile starts and full refreshes skip that filter.
 * The paths that reload meet in reload(), which broadcasts after ztk_reload_secured_signals
 * answers true. That function currently answers false, so at present no update is broadcast.
 */
#include "db/ztk/notify/ztk_ntf_handler_tracker.h"

#include "db/ztk/notify/ztk_secured_signal_reload.h"
#include "platform/base/internal_error.h"
#include "platform/base/notify.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"

#include <algorithm>

namespace {

/// The region edits after which the secured-region signals are read again. Kinds 21 and 24 to 26 have no name: the
/// region database of this suite does not report them.
constexpr e_TSU_CHANGE_KIND k_signal_region_changes[] = {
    TSU_CHANGE_REGION_DELETED, TSU_CHANGE_REGION_RENAMED, TSU_CHANGE_PARENT,          TSU_CHANGE_RESERVED,
    TSU_CHANGE_SHAPE,          e_TSU_CHANGE_KIND(21),     TSU_CHANGE_MEMBER_PRIORITY, e_TSU_CHANGE_KIND(24),
    e_TSU_CHANGE_KIND(25),     e_TSU_CHANGE_KIND(26),     TSU_CHANGE_RECONFIGURABLE,
};

/// The partition edits after which they are.
constexpr e_IDU_CHANGE_KIND k_signal_partition_changes[] = {IDU_CHANGE_CREATED, IDU_CHANGE_DELETED};

/// The regions that belong to the project's partitions.
bool regions_changed_signals()
{
    // Without a project region manager there is no change list to read, which counts as no
    // relevant change.
    const TSU_REGION_MANAGER* mgr = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
    if (!mgr)
        return false;
    // One listed kind anywhere in the change list is enough, and an empty list answers false. The
    // answer does not say which region changed, because the reload covers the project's signals as
    // a whole.
    return std::any_of(mgr->get_change_list_begin_iter(), mgr->get_change_list_end_iter(), [](const TSU_CHANGE& c) {
        return std::ranges::find(k_signal_region_changes, c.kind) != std::end(k_signal_region_changes);
    });
}

// Answers whether a partition was created or deleted; other kinds of partition edit leave the
// signals as they are.
bool partitions_changed_signals()
{
    const IDU_PARTITION_MANAGER* mgr = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT);
    if (!mgr)
        return false;
    for (auto change = mgr->get_change_list_begin_iter(); change != mgr->get_change_list_end_iter(); ++change) {
        const int p_id = change->partition_id;
        // Checked for each entry up to the first match, whatever its kind; the entries behind a
        // match are not looked at.
        INTERNAL_ASSERT(p_id != IDU_INVALID_ID);
        if (std::ranges::find(k_signal_partition_changes, change->kind) != std::end(k_signal_partition_changes))
            return true;
    }
    return false;
}

// Which listeners reload() tells: the synchronous handler asks for BOTH, the queued handler for
// QUEUED_ONLY.
enum class BROADCAST { BOTH, QUEUED_ONLY };

/// Reads the signals of the project's secured regions again, when they are held, and tells the listeners.
void reload(bool only_reload, BROADCAST broadcast)
{
    // False means that there was no manager to reload, so listeners are not told of an update that
    // did not happen.
    if (!ztk_reload_secured_signals(only_reload))
        return;
    // Both broadcasts come after the reload, so a listener called from here already finds the new
    // signals.
    if (broadcast == BROADCAST::BOTH)
        ntf_broadcast_notify(ntf_get_registered_message(ZTK_NOTIFY_FSDA_SIGNALS_UPDATED), 0, 0);
    ntfq_broadcast_notify(ntf_get_registered_message(NTFQ_MSG_ZTK_FSDA_SIGNALS_UPDATED), 0);
}

unsigned message(const char* name)
{
    return ntf_get_registered_message(name);
}

} // namespace

/// Hears the synchronous notifications.
class ZTK_NTF_HANDLER : public NTF_NOTIFY_TARGET {
public:
    // The bound handlers are static, so the lambdas need no captured object. They drop the message
    // parameters, except for the compile start, which passes its first one on.
    ZTK_NTF_HANDLER()
    {
        on(message("PJC_NOTIFY_PROJECT_OPEN"), [](std::uint64_t, std::int64_t) { return on_project_open(); });
        on(message("PJC_NOTIFY_PROJECT_CLOSE"), [](std::uint64_t, std::int64_t) { return on_project_close(); });
        on(message("PJC_NOTIFY_START_COMPILE"),
           [](std::uint64_t first, std::int64_t) { return on_start_compile(first); });
        on(message(TSU_NOTIFY_REQUIRE_FULL_REFRESH),
           [](std::uint64_t, std::int64_t) { return on_require_full_refresh(); });
        on(message(TSU_NOTIFY_CHANGE_LIST_UPDATED),
           [](std::uint64_t, std::int64_t) { return on_tsu_change_list_updated(); });
        on(message(IDU_NOTIFY_REQUIRE_FULL_REFRESH),
           [](std::uint64_t, std::int64_t) { return on_require_full_refresh(); });
        on(message(IDU_NOTIFY_CHANGE_LIST_UPDATED),
           [](std::uint64_t, std::int64_t) { return on_idu_change_list_updated(); });
    }

private:
    static bool on_project_open() { return true; }
    static bool on_project_close()
    {
        ztk_delete_secured_signal_managers();
        return true;
    }
    /// A first parameter of 0 announces no new compile.
    static bool on_start_compile(std::uint64_t is_new_compile)
    {
        // With a first parameter of 1 this calls reload(false, BOTH), which also takes in the last
        // compilation; the handlers for edits and refreshes pass true and use the assignments
        // alone.
        if (is_new_compile != 0)
            reload(false, BROADCAST::BOTH);
        return true;
    }
    // A full refresh comes without consulting a change list, so it reloads unconditionally. The
    // region and the partition message share this handler.
    static bool on_require_full_refresh()
    {
        reload(true, BROADCAST::BOTH);
        return true;
    }
    static bool on_tsu_change_list_updated()
    {
        if (regions_changed_signals())
            reload(true, BROADCAST::BOTH);
        return true;
    }
    static bool on_idu_change_list_updated()
    {
        if (partitions_changed_signals())
            reload(true, BROADCAST::BOTH);
        return true;
    }
};

/// Hears the queued notifications; it broadcasts only queued ones.
class ZTK_NTFQ_HANDLER : public NTFQ_NOTIFY_TARGET {
public:
    ZTK_NTFQ_HANDLER()
    {
        // The call goes through a member pointer, which dispatches virtually, so a subclass's
        // replacement runs although the binding is made in this constructor. The stored lambda
        // keeps this, so the object must stay at its address while it listens.
        const auto bind = [this](const char* name, bool (ZTK_NTFQ_HANDLER::*handler)()) {
            on(message(name), [this, handler](std::uint64_t, std::int64_t) { return (this->*handler)(); });
        };
        bind("NTFQ_MSG_POST_NOTIFY_PROJECT_OPEN", &ZTK_NTFQ_HANDLER::on_post_project_open);
        bind("NTFQ_MSG_POST_NOTIFY_PROJECT_CLOSE", &ZTK_NTFQ_HANDLER::on_post_project_close);
        bind("NTFQ_MSG_NOTIFY_PROJECT_CLOSE", &ZTK_NTFQ_HANDLER::on_project_close);
        bind(NTFQ_MSG_IDU_REQUIRE_FULL_REFRESH, &ZTK_NTFQ_HANDLER::on_idu_require_full_refresh);
        bind(NTFQ_MSG_IDU_CHANGE_LIST_UPDATED, &ZTK_NTFQ_HANDLER::on_idu_change_list_updated);
        bind(NTFQ_MSG_TSU_CHANGE_LIST_UPDATED, &ZTK_NTFQ_HANDLER::on_tsu_change_list_updated);
        bind(NTFQ_MSG_TSU_REQUIRE_FULL_REFRESH, &ZTK_NTFQ_HANDLER::on_tsu_require_full_refresh);
    }

    // The handlers that a subclass may replace.
    virtual bool on_post_project_open() { return true; }
    virtual bool on_project_close()
    {
        ztk_delete_secured_signal_managers();
        return true;
    }
    virtual bool on_post_project_close() { return true; }
    virtual bool on_idu_require_full_refresh()
    {
        reload(true, BROADCAST::QUEUED_ONLY);
        return true;
    }
    virtual bool on_idu_change_list_updated()
    {
        if (partitions_changed_signals())
            reload(true, BROADCAST::QUEUED_ONLY);
        return true;
    }

    // Not virtual, unlike its partition counterpart, so a subclass cannot replace it.
    bool on_tsu_change_list_updated()
    {
        if (regions_changed_signals())
            reload(true, BROADCAST::QUEUED_ONLY);
        return true;
    }
    // Forwards to a virtual method: a subclass that replaces on_idu_require_full_refresh changes
    // the answer to region refreshes too.
    bool on_tsu_require_full_refresh() { return on_idu_require_full_refresh(); }
};

ZTK_NTF_HANDLER_TRACKER& ZTK_NTF_HANDLER_TRACKER::tracker()
{
    // Built on the first call and destroyed with the other static objects, which is when the
    // destructor below takes the handlers down.
    static ZTK_NTF_HANDLER_TRACKER s_tracker;
    return s_tracker;
}

bool ZTK_NTF_HANDLER_TRACKER::has_handlers()
{
    // False also when just one of the two exists; create_handlers would then fail one of its
    // assertions.
    return tracker().m_ntf_handler && tracker().m_ntfq_handler;
}

void ZTK_NTF_HANDLER_TRACKER::create_handlers()
{
    ZTK_NTF_HANDLER_TRACKER& t = tracker();
    // Each slot is checked before it is filled, because assigning a new handler would destroy the
    // one already listening there.
    INTERNAL_ASSERT_TEXT(!t.m_ntf_handler, "m_ntf_handler == 0LL");
    t.m_ntf_handler = std::make_unique<ZTK_NTF_HANDLER>();
    INTERNAL_ASSERT_TEXT(!t.m_ntfq_handler, "m_ntfq_handler == 0LL");
    t.m_ntfq_handler = std::make_unique<ZTK_NTFQ_HANDLER>();
}

ZTK_NTF_HANDLER_TRACKER::~ZTK_NTF_HANDLER_TRACKER()
{
    // The managers go before the handlers that keep them fresh.
    if (m_ntf_handler) {
        // With both handlers present the deletion is requested twice, so it has to accept that
        // nothing is left the second time.
        ztk_delete_secured_signal_managers();
        m_ntf_handler.reset();
    }
    if (m_ntfq_handler) {
        ztk_delete_secured_signal_managers();
        m_ntfq_handler.reset();
    }
}
