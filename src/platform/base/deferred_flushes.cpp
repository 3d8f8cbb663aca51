#include "platform/base/deferred_flushes.h"

#include "platform/base/internal_error.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string absolute_path(const std::string& path)
{
    std::error_code no_folder;
    const fs::path absolute = fs::absolute(path, no_folder);
    return (no_folder ? fs::path(path) : absolute).lexically_normal().string();
}

// The deferrals that are open, for any thread's replacements: a run's databases are written on several. Never
// destroyed, so that it outlives whatever is written as the process ends.
class OPEN_DEFERRALS {
public:
    static OPEN_DEFERRALS& get()
    {
        static OPEN_DEFERRALS& s_deferrals = *new OPEN_DEFERRALS;
        return s_deferrals;
    }

    // Most files are written while none is open, which this answers without a lock or a look at the path.
    bool is_empty() const { return m_count.load(std::memory_order_acquire) == 0; }

    std::mutex mutex;
    std::vector<FIO_DEFERRED_FLUSHES*> deferrals;

    void opened(FIO_DEFERRED_FLUSHES* deferral)
    {
        const std::lock_guard lock(mutex);
        deferrals.push_back(deferral);
        m_count.store(deferrals.size(), std::memory_order_release);
    }

    // Once this answers, no replacement gives the deferral another file.
    void closed(FIO_DEFERRED_FLUSHES* deferral)
    {
        const std::lock_guard lock(mutex);
        std::erase(deferrals, deferral);
        m_count.store(deferrals.size(), std::memory_order_release);
    }

private:
    std::atomic<std::size_t> m_count = 0;
};

// Flushes that are under way at once; each waits for the disk on a thread of its own.
constexpr std::size_t k_most_flushers = 8;

// A file that has no name left was replaced again in the same run, and its contents are no longer wanted on the disk.
bool is_replaced(int file)
{
    struct stat status = {};
    return fstat(file, &status) == 0 && status.st_nlink == 0;
}

// The errno of a flush or a close that failed, or 0.
int flush_and_close(int file)
{
    int failure = 0;
    if (!is_replaced(file) && fsync(file) != 0)
        failure = errno;
    if (close(file) != 0 && failure == 0)
        failure = errno;
    return failure;
}

} // namespace

FIO_DEFERRED_FLUSHES::FIO_DEFERRED_FLUSHES(const std::string& folder) : m_folder(absolute_path(folder))
{
    if (!m_folder.ends_with(fs::path::preferred_separator))
        m_folder += fs::path::preferred_separator;
    OPEN_DEFERRALS::get().opened(this);
}

FIO_DEFERRED_FLUSHES::~FIO_DEFERRED_FLUSHES()
{
    static_cast<void>(finish());
}

void FIO_DEFERRED_FLUSHES::cover(const std::string& file)
{
    const std::lock_guard lock(OPEN_DEFERRALS::get().mutex);
    m_files.insert(absolute_path(file));
}

bool FIO_DEFERRED_FLUSHES::covers(const std::string& absolute_target) const
{
    return absolute_target.starts_with(m_folder) || m_files.contains(absolute_target);
}

bool FIO_DEFERRED_FLUSHES::take(const std::string& target, const std::string& path, int file)
{
    OPEN_DEFERRALS& open = OPEN_DEFERRALS::get();
    if (open.is_empty())
        return false;
    const std::lock_guard lock(open.mutex);
    FIO_DEFERRED_FLUSHES* covering = find_covering(open.deferrals, absolute_path(target));
    return covering && covering->add({.path = path, .file = file});
}

bool FIO_DEFERRED_FLUSHES::covers_target(const std::string& target)
{
    OPEN_DEFERRALS& open = OPEN_DEFERRALS::get();
    if (open.is_empty())
        return false;
    const std::lock_guard lock(open.mutex);
    return find_covering(open.deferrals, absolute_path(target)) != nullptr;
}

FIO_DEFERRED_FLUSHES* FIO_DEFERRED_FLUSHES::find_covering(const std::vector<FIO_DEFERRED_FLUSHES*>& deferrals,
                                                          const std::string& absolute_target)
{
    const auto covering = std::ranges::find_if(
        deferrals, [&](const FIO_DEFERRED_FLUSHES* deferral) { return deferral->covers(absolute_target); });
    return covering == deferrals.end() ? nullptr : *covering;
}

// A flusher is started for a file that finds every other one waiting for the disk, up to a few: a disk that is
// shared with other work makes each flush wait its turn there, and flushes that are under way together are taken
// together, as those of a flush group are.
bool FIO_DEFERRED_FLUSHES::add(FLUSH flush)
{
    const std::lock_guard lock(m_mutex);
    INTERNAL_ASSERT(!m_is_finishing);
    if (m_idle_flushers <= m_flushes.size() && m_flushers.size() < k_most_flushers) {
        try {
            m_flushers.emplace_back([this] { flush_waiting(); });
        } catch (const std::system_error&) {
            if (m_flushers.empty())
                return false;
        }
    }
    flush.number = m_flushes_added++;
    m_flushes.push_back(std::move(flush));
    m_added.notify_one();
    return true;
}

// Most files are written long before the run ends, and the disk takes each while the run goes on.
void FIO_DEFERRED_FLUSHES::flush_waiting()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle_flushers;
        m_added.wait(lock, [this] { return m_is_finishing || !m_flushes.empty(); });
        --m_idle_flushers;
        if (m_flushes.empty())
            return;
        const FLUSH flush = std::move(m_flushes.front());
        m_flushes.pop_front();
        lock.unlock();
        const int failure = flush_and_close(flush.file);
        lock.lock();
        // The first file to fail in the order in which the files came, whichever flush ended first.
        if (failure != 0 && (m_failure == 0 || flush.number < m_failed_number)) {
            m_failure = failure;
            m_failed_path = flush.path;
            m_failed_number = flush.number;
        }
    }
}

bool FIO_DEFERRED_FLUSHES::finish(std::string* error)
{
    OPEN_DEFERRALS::get().closed(this);
    {
        const std::lock_guard lock(m_mutex);
        m_is_finishing = true;
        m_added.notify_all();
    }
    for (std::thread& flusher : m_flushers)
        flusher.join();
    m_flushers.clear();
    if (m_failure == 0)
        return true;
    errno = m_failure;
    if (error)
        *error = fmt::format("Can't write file \"{}\": {}", m_failed_path, std::strerror(m_failure));
    return false;
}
