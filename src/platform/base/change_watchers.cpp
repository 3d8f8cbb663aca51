/*
 * Keeps callbacks, told apart by their context pointer alone, in a list that tell() empties.
 */
#include "platform/base/change_watchers.h"

#include <algorithm>

void GEN_CHANGE_WATCHERS::watch(CALLBACK callback, void* context)
{
    if (std::ranges::none_of(m_watchers, [&](const auto& watcher) { return watcher.second == context; }))
        m_watchers.emplace_back(callback, context);
}

void GEN_CHANGE_WATCHERS::stop_watching(const void* context)
{
    std::erase_if(m_watchers, [&](const auto& watcher) { return watcher.second == context; });
}

void GEN_CHANGE_WATCHERS::tell(const void* subject)
{
    // The loop owns the old list, so a callback may call watch() meanwhile.
    for (const auto& [callback, context] : std::exchange(m_watchers, {}))
        callback(context, subject);
}
