#include "platform/base/file_write_behind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

// What the writers of the process may hold in bytes that are still to be written, copied or handed over: about one of
// the parts in which the databases come, so that the next part is made while the kernel takes the last. The process
// takes the most memory while it writes its databases, and each part more would add to that peak. A larger part waits
// until nothing else is held.
constexpr std::size_t k_most_bytes_held = std::size_t{4} << 20;

// The bytes that all the writers of the process hold.
class HELD_BYTES {
public:
    static HELD_BYTES& get()
    {
        static HELD_BYTES& s_held = *new HELD_BYTES; // writers may still be running while the process ends
        return s_held;
    }

    void hold(std::size_t size)
    {
        std::unique_lock lock(m_mutex);
        m_given_back.wait(lock, [&] { return m_held == 0 || m_held + size <= k_most_bytes_held; });
        m_held += size;
    }

    void give_back(std::size_t size)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held -= size;
        }
        m_given_back.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_given_back;
    std::size_t m_held = 0;
};

} // namespace

std::unique_ptr<FIO_WRITE_BEHIND> FIO_WRITE_BEHIND::start(int file)
{
    try {
        return std::make_unique<FIO_WRITE_BEHIND>(file);
    } catch (const std::system_error&) { // the file is written by the thread that makes it
        return nullptr;
    }
}

std::unique_ptr<FIO_WRITE_BEHIND> FIO_WRITE_BEHIND::start_making(std::string path)
{
    try {
        return std::make_unique<FIO_WRITE_BEHIND>(std::move(path));
    } catch (const std::system_error&) { // the file is made and written by the thread that makes the contents
        return nullptr;
    }
}

FIO_WRITE_BEHIND::FIO_WRITE_BEHIND(int file) : m_file(file), m_writer([this] { write_requests(); }) {}

FIO_WRITE_BEHIND::FIO_WRITE_BEHIND(std::string path)
    : m_path(std::move(path)), m_file(-1), m_writer([this] { write_requests(); })
{}

FIO_WRITE_BEHIND::~FIO_WRITE_BEHIND()
{
    finish();
}

void FIO_WRITE_BEHIND::write(std::uint64_t offset, std::string_view bytes, FIO_BYTES_OWNER owner)
{
    if (bytes.empty())
        return;
    HELD_BYTES::get().hold(bytes.size());
    if (owner)
        ask({.offset = offset, .owner = std::move(owner), .handed = bytes});
    else
        ask({.offset = offset, .copy = std::string(bytes)});
}

void FIO_WRITE_BEHIND::write_back(std::uint64_t offset, std::uint64_t size)
{
    ask({.action = ACTION::WRITE_BACK, .offset = offset, .size = size});
}

void FIO_WRITE_BEHIND::set_size(std::uint64_t size)
{
    ask({.action = ACTION::SET_SIZE, .offset = size});
}

void FIO_WRITE_BEHIND::ask(REQUEST request)
{
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    m_asked.notify_one();
}

int FIO_WRITE_BEHIND::finish()
{
    if (m_writer.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_is_finishing = true;
        }
        m_asked.notify_one();
        m_writer.join();
    }
    return m_failure;
}

void FIO_WRITE_BEHIND::write_requests()
{
    if (!m_path.empty())
        make_file();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_asked.wait(lock, [&] { return !m_requests.empty() || m_is_finishing; });
        if (m_requests.empty())
            return;
        REQUEST request = std::move(m_requests.front());
        m_requests.pop_front();
        lock.unlock();
        if (m_failure == 0)
            carry_out(request);
        if (request.action == ACTION::WRITE)
            HELD_BYTES::get().give_back(request.bytes().size());
        lock.lock();
    }
}

// Read and written as a file that the thread that makes the contents makes itself, less the process's mask.
void FIO_WRITE_BEHIND::make_file()
{
    constexpr mode_t k_anyone_may_read_and_write = 0666;
    m_file = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, k_anyone_may_read_and_write);
    if (m_file < 0)
        m_failure = errno != 0 ? errno : EIO;
}

// A failed write back changes nothing, as the flush still writes and tells of whatever is left.
void FIO_WRITE_BEHIND::carry_out(const REQUEST& request)
{
    switch (request.action) {
    case ACTION::WRITE_BACK:
#if defined(SYNC_FILE_RANGE_WRITE)
        sync_file_range(m_file, static_cast<off_t>(request.offset), static_cast<off_t>(request.size),
                        SYNC_FILE_RANGE_WRITE);
#endif
        return;
    case ACTION::SET_SIZE:
        if (ftruncate(m_file, static_cast<off_t>(request.offset)) != 0)
            m_failure = errno != 0 ? errno : EIO;
        return;
    case ACTION::WRITE: break;
    }
    const std::string_view bytes = request.bytes();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t size =
            pwrite(m_file, bytes.data() + done, bytes.size() - done, static_cast<off_t>(request.offset + done));
        if (size <= 0) {
            m_failure = size < 0 && errno != 0 ? errno : EIO;
            return;
        }
        done += static_cast<std::size_t>(size);
    }
}
