// Flushes of a run's files that are waited for once, at the end of the run, rather than each as its file is written.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

/// While it is open, a flushed replacement (FIO_FILE_REPLACEMENT) of a file below its folder, or of a file that it
/// covers, takes the old file's place as soon as its writes are made, and is flushed by a thread of the deferral's;
/// finish() waits for every flush. For the databases of a run that a transaction keeps undoable: until the transaction
/// commits, the old files stay to be restored after a failure of the system too, so the run's files need to be on the
/// disk only by then, and the run's thread waits for the disk once rather than at each file. A process that ends at
/// any moment still leaves each file old or new. A flush group whose files it covers waits only for their writes, and
/// puts them in place as it finishes: the deferral flushes them.
class FIO_DEFERRED_FLUSHES {
public:
    /// Opens on the folder, which need not exist yet.
    explicit FIO_DEFERRED_FLUSHES(const std::string& folder);
    FIO_DEFERRED_FLUSHES(const FIO_DEFERRED_FLUSHES&) = delete;
    FIO_DEFERRED_FLUSHES& operator=(const FIO_DEFERRED_FLUSHES&) = delete;
    /// Finishes, whatever the flushes answer.
    ~FIO_DEFERRED_FLUSHES();

    /// A file outside the folder goes with it.
    void cover(const std::string& file);

    /// Closes the deferral, so that a file replaced from now on is flushed as it is committed, and waits for every
    /// flush. False where a flush or a close failed: errno tells why, and `error`, when given, receives the sentence
    /// that the commit of the first such file would have given.
    [[nodiscard]] bool finish(std::string* error = nullptr);

private:
    friend class FIO_FILE_REPLACEMENT;
    friend class FIO_FLUSH_GROUP;
    struct FLUSH {
        std::string path; // as the writer named it, for the message of a failure
        int file = -1;
        std::size_t number = 0; // in the order in which the flushes came
    };

    /// Takes the open file of a replacement of the target, whose writes are all made, to flush and close it, where an
    /// open deferral covers the target: the replacement then renames it without waiting. False where none does, or no
    /// thread can be started, and the file stays the caller's.
    static bool take(const std::string& target, const std::string& path, int file);
    /// Whether an open deferral covers the target, so that take() would take its file now.
    static bool covers_target(const std::string& target);

    /// Of the open deferrals, with their lock held.
    static FIO_DEFERRED_FLUSHES* find_covering(const std::vector<FIO_DEFERRED_FLUSHES*>& deferrals,
                                               const std::string& absolute_target);
    bool covers(const std::string& absolute_target) const;
    bool add(FLUSH flush);
    void flush_waiting();

    std::string m_folder; // absolute, with a separator at its end
    std::set<std::string, std::less<>> m_files;
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<FLUSH> m_flushes;
    bool m_is_finishing = false;
    int m_failure = 0; // the errno of the first flush or close that failed
    std::string m_failed_path;
    std::size_t m_failed_number = 0;
    std::size_t m_flushes_added = 0;
    std::size_t m_idle_flushers = 0;
    std::vector<std::thread> m_flushers; // started as the flushes come
};
