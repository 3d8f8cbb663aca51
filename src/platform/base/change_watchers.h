// Callbacks that are called once, just before the next change of what they watch, so that each can take what it needs
// of that thing as it still stands.
#pragma once

#include <utility>
#include <vector>

class GEN_CHANGE_WATCHERS {
public:
    // The subject says what changes, where the change says so; null otherwise.
    using CALLBACK = void (*)(void* context, const void* subject);

    /// A context is watched at most once: watching it again keeps the first callback.
    void watch(CALLBACK callback, void* context);
    void stop_watching(const void* context);
    bool empty() const { return m_watchers.empty(); }
    /// Calls each watcher once, in the order in which they came, having first forgotten them all: a watcher that
    /// wants the change after this one watches again.
    void tell(const void* subject = nullptr);

private:
    std::vector<std::pair<CALLBACK, void*>> m_watchers;
};
