// The writes of a file that a thread of its own makes, so that the thread that makes the contents goes on with the next
// part while the kernel takes the last: the kernel clears each page of the file's cache as it takes it, which for a
// database of tens of megabytes costs as much as making it.
#pragma once

#include "platform/base/file_replacement.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class FIO_WRITE_BEHIND {
public:
    /// Writes to the open file, which stays open until the writer is finished; null where no thread can be started.
    static std::unique_ptr<FIO_WRITE_BEHIND> start(int file);
    /// Makes the file at the path, empty, on its own thread, and then writes to it; null where no thread can be
    /// started. Making a file waits for the file system's journal, which the flushes of other files hold.
    static std::unique_ptr<FIO_WRITE_BEHIND> start_making(std::string path);

    explicit FIO_WRITE_BEHIND(int file);
    explicit FIO_WRITE_BEHIND(std::string path);
    FIO_WRITE_BEHIND(const FIO_WRITE_BEHIND&) = delete;
    FIO_WRITE_BEHIND& operator=(const FIO_WRITE_BEHIND&) = delete;
    /// Finishes the writes that were asked for.
    ~FIO_WRITE_BEHIND();

    /// Copies the bytes, or keeps them as they lie where their owner is given, and writes them at the offset after
    /// everything asked for before them. Waits while the bytes that the process's writers still have to write hold
    /// about a part.
    void write(std::uint64_t offset, std::string_view bytes, FIO_BYTES_OWNER owner = {});
    /// Asks the disk to start taking the range, once what was asked for before it is written.
    void write_back(std::uint64_t offset, std::uint64_t size);
    /// Gives the file this size, once what was asked for before is written.
    void set_size(std::uint64_t size);

    /// Waits for every write asked for, and answers the errno of the first that failed, or 0: nothing is written after
    /// a failure, and a file that could not be made is one. The writer takes no more writes.
    int finish();
    /// Once finished, the file that the writer wrote, or -1 where it could not make it; the caller closes a file that
    /// the writer made.
    int file() const { return m_file; }

private:
    enum class ACTION { WRITE, WRITE_BACK, SET_SIZE };
    struct REQUEST {
        ACTION action = ACTION::WRITE;
        std::uint64_t offset = 0; // where the bytes go, where the range starts, or the size to set
        std::string copy;         // of the bytes to write, where they have no owner
        FIO_BYTES_OWNER owner;    // of the bytes handed over
        std::string_view handed;  // the bytes handed over, which the owner keeps
        std::uint64_t size = 0;   // of the range to write back

        std::string_view bytes() const { return owner ? handed : std::string_view(copy); }
    };

    void ask(REQUEST request);
    void write_requests();
    void make_file();
    void carry_out(const REQUEST& request);

    std::string m_path; // of the file to make, or empty for a file that is open
    int m_file;
    std::mutex m_mutex;
    std::condition_variable m_asked;
    std::deque<REQUEST> m_requests;
    bool m_is_finishing = false;
    int m_failure = 0; // the writer's own until it is joined
    std::thread m_writer;
};
