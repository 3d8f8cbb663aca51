/*
 * Keeps the live targets, the message numbers and the queue in one shared state, and delivers
 * notifications from it. A synchronous broadcast calls its targets at once and combines their
 * answers, while a queued one waits for the drain, which ignores the answers. Both use the same
 * walk, which picks targets by their queued flag.
 */
#include "platform/base/notify.h"

#include "platform/base/text.h"

#include <deque>

namespace {

struct NOTIFICATION {
    unsigned message;
    std::uint64_t first;
    std::int64_t second;
};

struct SUBSCRIPTION {
    NTF_NOTIFY_TARGET* target;
    bool is_queued;
};

struct NOTIFY_STATE {
    GEN_STRING_MAP<unsigned> numbers;
    std::map<std::uint64_t, SUBSCRIPTION> subscriptions; // by serial number
    std::uint64_t next_serial = 0;
    std::deque<NOTIFICATION> queue;
};

NOTIFY_STATE& state()
{
    static NOTIFY_STATE& state = *new NOTIFY_STATE; // outlives static targets
    return state;
}

// Handlers may change the subscriptions, so the walk goes by serial number; targets born during it do not hear it.
bool deliver(const NOTIFICATION& notification, bool to_queued_targets)
{
    auto& subscriptions = state().subscriptions;
    const std::uint64_t end_serial = state().next_serial;
    bool all_agreed = true;
    for (auto next = subscriptions.begin(); next != subscriptions.end() && next->first < end_serial;) {
        // Copied, because a handler may destroy its target and so erase this entry.
        const auto [serial, subscription] = *next;
        // The &= does not short-circuit, so later targets are still called after one answers
        // false.
        if (subscription.is_queued == to_queued_targets)
            all_agreed &=
                subscription.target->on_ntf_notify(notification.message, notification.first, notification.second);
        // Searching by serial works even when the current entry is gone.
        next = subscriptions.upper_bound(serial);
    }
    return all_agreed;
}

} // namespace

unsigned ntf_get_registered_message(std::string_view name)
{
    auto& numbers = state().numbers;
    // The first name gets 1, the second 2; a known name keeps its number.
    return numbers.try_emplace(std::string(name), numbers.size() + 1).first->second;
}

NTF_NOTIFY_TARGET::NTF_NOTIFY_TARGET(bool is_queued) : m_serial(state().next_serial++)
{
    state().subscriptions.emplace(m_serial, SUBSCRIPTION{this, is_queued});
}

NTF_NOTIFY_TARGET::~NTF_NOTIFY_TARGET()
{
    state().subscriptions.erase(m_serial);
}

bool NTF_NOTIFY_TARGET::on_ntf_notify(unsigned message, std::uint64_t first, std::int64_t second)
{
    const auto found = m_notify_map.find(message);
    // The handler runs as a copy, since it may destroy its own target.
    return found == m_notify_map.end() || HANDLER(found->second)(first, second);
}

bool ntf_broadcast_notify(unsigned message, std::uint64_t first, std::int64_t second)
{
    return deliver({message, first, second}, false);
}

void ntfq_broadcast_notify(unsigned message, std::uint64_t first, std::int64_t second)
{
    state().queue.push_back({message, first, second});
}

void ntfq_drain_queue()
{
    for (auto& queue = state().queue; !queue.empty();) {
        // Copied and removed before delivery, so a handler that drains the queue itself does not
        // meet this notification again.
        const NOTIFICATION notification = queue.front();
        queue.pop_front();
        deliver(notification, true);
    }
}
