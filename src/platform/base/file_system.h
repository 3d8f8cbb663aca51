// Files and directories. Nothing here throws: a failure is a false or empty answer.
#pragma once

#include "platform/base/file_replacement.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What tells a file from another, and from itself rewritten, without reading it: its file system and node there, its
// size and the time of its last write. A file put in the place of another, as every writer here replaces one, is
// another node, even where the file system's clock does not tell the two writes apart.
struct FIO_FILE_IDENTITY {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    std::uint64_t size = 0;
    std::int64_t written = 0; // nanoseconds
    auto operator<=>(const FIO_FILE_IDENTITY&) const = default;
};

class FIO_FILE_SYSTEM {
public:
    static bool exists(const std::string& path);
    static bool is_directory(const std::string& path);
    // Nanoseconds on a clock that is good for comparing files; nothing for a missing file.
    static std::optional<std::int64_t> get_modification_time(const std::string& path);
    // Of the regular file that the path names, with its links followed; nothing for anything else.
    static std::optional<FIO_FILE_IDENTITY> get_identity(const std::string& path);
    // The same of the file that a descriptor has open, whatever name it now has.
    static std::optional<FIO_FILE_IDENTITY> get_identity(int descriptor);
    // Whether the file was last written longer ago than the longest tick of a file system's clock, so that a write in
    // place since would have given it another time: only then does its identity tell that it holds what was read.
    static bool is_settled(const FIO_FILE_IDENTITY& identity);
    static std::string get_current_directory();

    static bool copy(const std::string& from, const std::string& to); // replaces the target
    // As `copy`, but the target becomes a second name of the file where the file system allows, which costs neither
    // a read nor a write of the contents. For files that are only ever replaced whole, as fio_write_file replaces
    // them, never written in place: each name keeps the contents that it had, whichever is replaced later.
    static bool share(const std::string& from, const std::string& to);
    // As `share`, but within a flush group the new name takes its place in its turn as the group finishes, as a file
    // written there would: not at all where a file before it fails.
    static bool share_in_turn(const std::string& from, const std::string& to);
    // Whether the two names are of one file, as `share` leaves them; false when either is missing.
    static bool is_same_file(const std::string& path, const std::string& other);
    static bool remove(const std::string& path); // false when there is no such file
    static bool remove_if_exists(const std::string& path);
    static bool mkdir(const std::string& path); // with its parents; true when it is there already
    static bool rmdir(const std::string& path); // only when empty
    // Removes the temporaries that writers of these files left as they were killed: those of processes that have
    // ended, which no writer can finish, and never one of a process that runs.
    static void remove_abandoned_temporaries(const std::vector<std::string>& files);

    // The entries that match, sorted. Only '*' in the last component of the pattern is special.
    static std::vector<std::string> find_files(const std::string& pattern);
    static bool remove_files(const std::string& pattern);
};

class FIO_PATH;

// Finds files and directories in a list of directories.
class FIO_FIND {
public:
    explicit FIO_FIND(std::vector<FIO_PATH> directories);
    ~FIO_FIND();

    // Adds to `found`, directory by directory in the list's order and by name within each, the entries whose base name
    // matches `pattern` ('*' stands for any run of characters) and whose extension, with its dot, is one of
    // `extensions`; an empty extension in the list admits any. Directories count as entries when `with_directories`
    // is set, and `recursive` looks into the subdirectories too. True when anything was found.
    bool find_all(const std::string& pattern, const std::vector<std::string>& extensions, std::vector<FIO_PATH>& found,
                  bool with_directories, bool recursive) const;

private:
    std::vector<FIO_PATH> m_directories;
};

// On failure `error`, when given, receives a sentence that names the file and the cause.
std::optional<std::string> fio_read_file(const std::string& path, std::string* error = nullptr);

// Writes to a temporary name of its own, flushes and renames: whenever the process ends, the file is the old one or the
// new one, and two writers of one file at once never share a temporary file.
// A link is followed, and the file that it names replaced. A terminal, a pipe or another character device is written
// through; a disk or a socket is refused. Contents handed over with their owner are written from where they lie where
// their write goes behind (FIO_FILE_REPLACEMENT).
[[nodiscard]] bool fio_write_file(const std::string& path, std::string_view contents, std::string* error = nullptr,
                                  FIO_BYTES_OWNER owner = {});
