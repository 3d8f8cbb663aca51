// The toolkit's listeners that keep the secured-region signal sets in step with the project, the compiles and the
// edits of regions and partitions. They exist from the first secured-signal manager until the library unloads:
//
//     if (!ZTK_NTF_HANDLER_TRACKER::has_handlers())
//         ZTK_NTF_HANDLER_TRACKER::create_handlers();
#pragma once

#include <memory>

class ZTK_NTF_HANDLER;
class ZTK_NTFQ_HANDLER;

class ZTK_NTF_HANDLER_TRACKER {
public:
    static bool has_handlers();
    /// Both handlers must not exist yet.
    static void create_handlers();

    ~ZTK_NTF_HANDLER_TRACKER();

private:
    ZTK_NTF_HANDLER_TRACKER() = default;
    static ZTK_NTF_HANDLER_TRACKER& tracker();

    std::unique_ptr<ZTK_NTF_HANDLER> m_ntf_handler;
    std::unique_ptr<ZTK_NTFQ_HANDLER> m_ntfq_handler;
};

/// The synchronous notification that the handlers broadcast when they have reloaded the secured-region signals; the
/// queued one is NTFQ_MSG_ZTK_FSDA_SIGNALS_UPDATED.
inline constexpr const char* ZTK_NOTIFY_FSDA_SIGNALS_UPDATED = "ZTK_NOTIFY_FSDA_SIGNALS_UPDATED";
inline constexpr const char* NTFQ_MSG_ZTK_FSDA_SIGNALS_UPDATED = "NTFQ_MSG_ZTK_FSDA_SIGNALS_UPDATED";
