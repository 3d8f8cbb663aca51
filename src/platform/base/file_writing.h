// What the file system's writers share beyond their public headers: the temporary names under which files are made,
// and the steps that put them in place.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace fio_writing {

constexpr mode_t k_anyone_may_read_and_write = 0666; // less the process's mask, as for any new file

// Fills `error`, when given, with a sentence that names the file and the cause that errno tells.
void describe_failure(std::string* error, const char* action, const std::string& path);

// The temporary names that writers of this process hold (the shape of a name is in file_system.cpp's comment on
// `k_temporary_suffix`): each writer takes one of its own for its file and gives it back when it is done with it.
class TEMPORARY_NAMES {
public:
    static TEMPORARY_NAMES& get();

    std::string take(const std::string& file);
    void give_back(const std::string& name);

private:
    std::mutex m_mutex;
    std::set<std::string> m_taken;
};

// Removes what writers of the files that were killed left beside them. Only names of the exact shape of a temporary of
// one of the files count, and only those of processes that have ended: the file of a process that runs, this one's
// included, is never touched. Each folder is read once for all of its files, as a folder of a large project holds
// hundreds of entries.
void remove_abandoned_temporaries(const std::vector<std::string>& files);

// Puts the file of a temporary name in place of the target, as a rename does; false with errno set on failure.
bool put_in_place(const std::string& temporary, const std::string& target);

// Links are followed to the file that they name, which need not exist yet. Fails with ELOOP on a cycle.
std::optional<std::filesystem::path> follow_links(const std::filesystem::path& path);

// Makes a file, flushed, at a name that nothing reads before it is renamed, as the temporary of a group's member: a
// replacement would join a group still open on the thread, and would take the name only when that group finishes.
bool write_new_flushed_file(const std::string& path, std::string_view contents);

// What fio_write_file does with a file of this type; an unknown one is replaced, which fails for a directory.
enum class WRITE_KIND { THROUGH, REFUSED, REPLACED };
WRITE_KIND kind_of_write(const std::filesystem::path& file);

} // namespace fio_writing
