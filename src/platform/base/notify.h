// Notifications by registered message number: synchronous ones (NTF) and queued ones (NTFQ).
//
// A target is subscribed while it lives, and binds its handlers with `on` in its constructor. Targets hear a message in
// the order of their construction. A handler may broadcast, and may create or destroy targets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

// The number of a message name: never 0, and the same for every caller.
unsigned ntf_get_registered_message(std::string_view name);

class NTF_NOTIFY_TARGET {
public:
    using HANDLER = std::function<bool(std::uint64_t first, std::int64_t second)>;

    NTF_NOTIFY_TARGET() : NTF_NOTIFY_TARGET(false) {}
    virtual ~NTF_NOTIFY_TARGET();
    NTF_NOTIFY_TARGET(const NTF_NOTIFY_TARGET&) = delete;
    NTF_NOTIFY_TARGET& operator=(const NTF_NOTIFY_TARGET&) = delete;

    void on(unsigned message, HANDLER handler) { m_notify_map[message] = std::move(handler); }
    // The handler's answer; true when there is none.
    bool on_ntf_notify(unsigned message, std::uint64_t first, std::int64_t second);

protected:
    explicit NTF_NOTIFY_TARGET(bool is_queued);

private:
    std::uint64_t m_serial;
    std::map<unsigned, HANDLER> m_notify_map;
};

class NTFQ_NOTIFY_TARGET : public NTF_NOTIFY_TARGET {
public:
    NTFQ_NOTIFY_TARGET() : NTF_NOTIFY_TARGET(true) {}
};

// Tells every synchronous target now. False when a handler answered false.
bool ntf_broadcast_notify(unsigned message, std::uint64_t first = 0, std::int64_t second = 0);

// Queues the message for the queued targets, which hear it when the host drains the queue.
void ntfq_broadcast_notify(unsigned message, std::uint64_t first = 0, std::int64_t second = 0);
// Delivers in order until the queue is empty, also what the handlers queue meanwhile.
void ntfq_drain_queue();
