#include "platform/base/deferred_flushes.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_replacement.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/notify.h"
#include "platform/base/profiler.h"
#include "platform/base/regtest_values.h"
#include "support/base/refused_calls.h"
#include "support/base/test_support.h"

using testing::ElementsAre;
using testing::HasSubstr;

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" int no_such_function();

TEST(Switches, AreReadFromTheCurrentDirectoryAndCounted)
{
    const TEMP_FOLDER folder;
    write_text_file("palvor.ini", "# comment\n\nfast = ON\r\nslow=off\neffort=-3\npath=a=b\n");

    EXPECT_TRUE(cfg_is_on("fast"));
    EXPECT_FALSE(cfg_is_on("slow", true));
    EXPECT_TRUE(cfg_is_on("unset", true));
    EXPECT_EQ(cfg_get_int_value("effort", 9), -3);
    EXPECT_EQ(cfg_get_int_value("path", 9), 9);
    EXPECT_EQ(cfg_get_value("path"), "a=b");
    EXPECT_EQ(cfg_get_single_most_accessed_ini().name, "path");
    EXPECT_EQ(cfg_get_single_most_accessed_ini().count, 2u);
}

TEST(Switches, AMalformedLineIsReportedWithFileAndLine)
{
    const TEMP_FOLDER folder;
    CAPTURED_MESSAGES messages;
    write_text_file("palvor.ini", "a=on\n\nno equals sign\n=on\n");

    EXPECT_FALSE(cfg_load_settings());
    EXPECT_EQ(messages.text(), "Error: palvor.ini:3: expected a line of the form name=value\n"
                               "Error: palvor.ini:4: expected a line of the form name=value\n");
}

// Threads that read a switch of the file, read names that no one set, which the table adds, and set a switch, all at
// once: every read answers what was set and is counted, and no name is lost.
TEST(Switches, AreReadAndSetByThreadsAtOnce)
{
    constexpr int thread_count = 8;
    constexpr int reads_per_thread = 2000;
    const TEMP_FOLDER folder;
    write_text_file("palvor.ini", "fast=on\neffort=7\n");
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < thread_count; ++thread)
            threads.emplace_back([thread] {
                for (int read = 0; read < reads_per_thread; ++read) {
                    EXPECT_TRUE(cfg_is_on("fast"));
                    EXPECT_EQ(cfg_get_int_value("effort"), 7);
                    EXPECT_TRUE(cfg_get_value(fmt::format("unset {} {}", thread, read)).empty());
                    cfg_set_value(fmt::format("set {}", thread), std::to_string(read));
                }
            });
    }
    for (int thread = 0; thread < thread_count; ++thread)
        EXPECT_EQ(cfg_get_int_value(fmt::format("set {}", thread)), reads_per_thread - 1) << thread;
    const CFG_ACCESS_COUNT most_read = cfg_get_single_most_accessed_ini();
    EXPECT_EQ(most_read.name, "effort");
    EXPECT_EQ(most_read.count, std::uint64_t{thread_count * reads_per_thread});
}

// A switch read once, first asked for by many threads at once, answers the file's value on each of them.
TEST(Switches, AreReadOnceByThreadsAtOnce)
{
    constexpr int thread_count = 8;
    const TEMP_FOLDER folder;
    write_text_file("palvor.ini", "depth=12\n");
    static const CFG_READ_ONCE<int> s_depth("depth", 3);
    std::vector<int> answers(thread_count);
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < thread_count; ++thread)
            threads.emplace_back([&answers, thread] { answers[static_cast<std::size_t>(thread)] = s_depth; });
    }
    EXPECT_EQ(answers, std::vector<int>(thread_count, 12));
}

TEST(Loader, AMissingLibraryOrFunctionGivesItsText)
{
    EXPECT_EQ(thr_drl_load("../lib/palvor_base"), nullptr);
    EXPECT_INTERNAL_ERROR(DRL_BIND("absent", no_such_function), "TEST", "Can't load library \"absent\"");
    EXPECT_INTERNAL_ERROR(DRL_BIND("palvor_base", no_such_function), "TEST",
                          "Can't find function \"no_such_function\"");
}

TEST(FilePath, SplitsAndRebuilds)
{
    const FIO_PATH path("a.d/top.fit.rpt");
    EXPECT_EQ(path.full_directory(), "a.d/");
    EXPECT_EQ(path.base(), "top.fit");
    EXPECT_EQ(FIO_PATH(path).cd("db").base("v1.2").extension(FIO_TYPE_PIN_OUT).fullpath(), "a.d/db/v1.2.pin");
    EXPECT_EQ(FIO_PATH(path).cd("/out").extension("txt").fullpath(), "/out/top.fit.txt");
    EXPECT_EQ(FIO_PATH("dir", "sub/x").fullpath(), "dir/sub/x");
    EXPECT_EQ(FIO_PATH("dir", "/abs/x").fullpath(), "/abs/x");
}

TEST(FileSystem, AFailedWriteSaysWhyAndKeepsTheOldFile)
{
    const TEMP_FOLDER folder;
    write_text_file("top.pin", "old");
    const std::string temporary = fmt::format("top.pin.{}.tmp", getpid());
    FIO_FILE_SYSTEM::mkdir(temporary);

    std::string error;
    EXPECT_FALSE(fio_write_file("top.pin", "new", &error));
    EXPECT_THAT(error, HasSubstr("Can't write file \"top.pin\": "));
    EXPECT_EQ(read_text_file("top.pin"), "old");
    EXPECT_FALSE(fio_read_file(temporary).has_value());

    // In a group the file is made behind, and the group's finish fails.
    FIO_FLUSH_GROUP group;
    ASSERT_TRUE(fio_write_file("top.pin", "new"));
    error.clear();
    EXPECT_FALSE(group.finish(&error));
    EXPECT_THAT(error, HasSubstr("Can't write file \"top.pin\": "));
    EXPECT_EQ(read_text_file("top.pin"), "old");
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_directory(temporary));
}

// The id of a process that has ended.
pid_t ended_process()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Two writers of one file at once, in one process or in two, each write their own temporary file and replace the
// file whole. What a killed writer left is removed with the next write of the file, but only that.
TEST(FileSystem, EachWriterOfAFileHasATemporaryOfItsOwn)
{
    const TEMP_FOLDER folder;
    FIO_FILE_REPLACEMENT first("top.pin");
    FIO_FILE_REPLACEMENT second("top.pin");
    first.append("first");
    second.append("second");
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(read_text_file("top.pin"), "first");
    ASSERT_TRUE(second.commit());
    EXPECT_EQ(read_text_file("top.pin"), "second");

    // A writer in another process keeps its temporary file while this one writes the file.
    int to_child[2];
    int from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    const pid_t child = fork();
    if (child == 0) {
        FIO_FILE_REPLACEMENT replacement("top.pin");
        replacement.append("child");
        char signal = 'w';
        const bool told = write(from_child[1], &signal, 1) == 1 && read(to_child[0], &signal, 1) == 1;
        _exit(told && replacement.commit() ? 0 : 1);
    }
    char signal = 0;
    ASSERT_EQ(read(from_child[0], &signal, 1), 1);
    ASSERT_TRUE(fio_write_file("top.pin", "parent"));
    ASSERT_EQ(write(to_child[1], &signal, 1), 1);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text_file("top.pin"), "child");

    const pid_t ended = ended_process();
    const std::vector<std::string> kept = {
        fmt::format("top.pin.{}.tmp", getppid()), // of a process that runs
        fmt::format("top.pin.{}x.tmp", ended),
        fmt::format("top.pin.-{}.tmp", ended),
        fmt::format("top.pin.{}-.tmp", ended),
        fmt::format("other.pin.{}.tmp", ended),
        fmt::format("top.pin.1.{}.tmp", ended), // of a file "top.pin.1"
        "top.pin.tmp",
    };
    for (const std::string& name : kept)
        write_text_file(name, "");
    write_text_file(fmt::format("top.pin.{}.tmp", ended), "");
    write_text_file(fmt::format("top.pin.{}-2.tmp", ended), "");
    ASSERT_TRUE(fio_write_file("top.pin", "new"));
    std::vector<std::string> expected = kept;
    std::ranges::sort(expected);
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("*.tmp"), expected);
}

// A file written beside checks that may still fail leaves nothing where the process stops at an internal error before
// its commit, where another leaves its temporary, as a killed writer does; committed, it is as any other.
TEST(FileSystem, AStopAtAnInternalErrorRemovesTheTemporariesMadeToBeRemoved)
{
    const TEMP_FOLDER folder;
    write_text_file("top.cdb", "old");
    write_text_file("top.pin", "old");
    EXPECT_INTERNAL_ERROR(
        {
            FIO_FILE_REPLACEMENT removed("top.cdb", FIO_DURABILITY::FLUSHED, FIO_AT_STOP::REMOVED);
            FIO_FILE_REPLACEMENT kept("top.pin");
            removed.append("new");
            kept.append("new");
            std::thread([] { INTERNAL_ERROR("a check failed"); }).join();
        },
        "TEST", "a check failed");
    EXPECT_EQ(read_text_file("top.cdb"), "old");
    EXPECT_EQ(read_text_file("top.pin"), "old");
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("*.tmp"), ElementsAre(testing::StartsWith("top.pin.")));

    FIO_FILE_REPLACEMENT removed("top.cdb", FIO_DURABILITY::FLUSHED, FIO_AT_STOP::REMOVED);
    removed.append("new");
    ASSERT_TRUE(removed.commit());
    EXPECT_EQ(read_text_file("top.cdb"), "new");
}

// Long runs of zeros are left unwritten and short ones held back until data follow, so the file must still read back
// as every part and overwrite made it: its size where it ends in zeros, zeros that run across parts, and an overwrite
// before or after the zeros reach it.
TEST(FileSystem, AReplacementReadsBackAsWrittenWhereItsZerosAreLeftAsHoles)
{
    constexpr std::size_t k_page = 4096;
    const std::string hole(20 * k_page, '\0'); // long enough to be left unwritten
    const std::string zeros(3 * k_page, '\0');
    const std::string data(k_page + 5, 'd');
    struct WRITE {
        std::optional<std::uint64_t> offset; // none to append
        std::string bytes;
    };
    const std::vector<std::vector<WRITE>> cases = {
        {{{}, hole}},
        {{{}, "head"}, {{}, hole}, {{}, data}, {{}, zeros}, {{}, data}, {{}, hole}},
        {{{}, data}, {{}, hole.substr(0, 9 * k_page + 7)}, {{}, hole.substr(0, 11 * k_page)}, {{}, "x"}},
        {{{}, data}, {{}, zeros}, {{}, zeros}, {{}, "x"}, {{}, zeros.substr(0, 9)}},
        {{{}, hole}, {0, "envelope"}, {{}, hole}, {5 * k_page + 1, "inside a hole"}, {{}, data}},
        {{{}, data}, {{}, zeros}, {k_page + 9, "inside zeros held back"}, {{}, data}},
        {{{}, data}, {2 * k_page, "ahead"}, {{}, hole}, {{}, data}},
        {{{}, data + zeros + data + hole + data + zeros}},
        {{{}, data + zeros.substr(0, 2 * k_page)}, {{}, zeros.substr(0, k_page) + data}},
    };
    const TEMP_FOLDER folder;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        std::string expected;
        std::size_t appended = 0; // where the next part goes, whatever was written past it
        FIO_FILE_REPLACEMENT replacement("top.sof");
        for (const WRITE& write : cases[index]) {
            const std::size_t offset = write.offset.value_or(appended);
            if (write.offset) {
                replacement.write_at(offset, write.bytes);
            } else {
                replacement.append(write.bytes);
                appended += write.bytes.size();
            }
            expected.resize(std::max(expected.size(), offset + write.bytes.size()), '\0');
            expected.replace(offset, write.bytes.size(), write.bytes);
        }
        ASSERT_TRUE(replacement.commit());
        EXPECT_EQ(read_text_file("top.sof"), expected) << "case " << index;
    }

    // Where the file system keeps holes, the long runs of zeros take no room on the disk.
    const int probe = open("probe", O_WRONLY | O_CREAT, 0666);
    ASSERT_EQ(ftruncate(probe, 64 * k_page), 0);
    struct stat status {};
    ASSERT_EQ(fstat(probe, &status), 0);
    close(probe);
    if (status.st_blocks * 512 >= status.st_size)
        GTEST_SKIP() << "the file system keeps no holes";
    ASSERT_TRUE(fio_write_file("top.sof", data + hole + data + hole + hole));
    ASSERT_EQ(stat("top.sof", &status), 0);
    EXPECT_LT(status.st_blocks * 512, status.st_size / 4);
}

// Bytes that differ from part to part and from place to place, so that a part written out of order or at the wrong
// offset reads back wrong.
std::string numbered_bytes(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; ++at)
        bytes[at] = static_cast<char>(seed + at % 251);
    return bytes;
}

// Large parts are written by a thread of their own where the contents come in parts, from the first where its writer
// says that another follows, or the file joins a group: they must still land in their order, an overwrite after the
// parts that it overwrites, and the file take its place only once they are written.
TEST(FileSystem, LargePartsReadBackAsWrittenInOrderOrInAGroup)
{
    constexpr std::size_t k_mib = std::size_t{1} << 20;
    const std::string part = numbered_bytes(3 * k_mib, 'a');
    const std::string other = numbered_bytes(5 * k_mib + 17, 'k');
    const std::string hole(k_mib, '\0');
    struct CASE {
        bool in_group;
        std::vector<std::string> parts;
        std::string header;             // written over the start once the parts are given
        bool says_next_follows = false; // of every part but the last
    };
    const std::vector<CASE> cases = {
        {false, {part, other, part}, "header"},
        {false, {part + other}, "header"},
        {true, {other}, ""},
        {true, {part}, "header"},
        {true, {part, hole, hole, other, "tail"}, "header"},
        {false, {part, other, part}, "header", true},
        {false, {other, hole, hole, "tail"}, "", true},
    };
    const TEMP_FOLDER folder;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        write_text_file("top.cdb", "old");
        std::string expected;
        std::optional<FIO_FLUSH_GROUP> group;
        if (cases[index].in_group)
            group.emplace();
        FIO_FILE_REPLACEMENT replacement("top.cdb");
        const std::vector<std::string>& parts = cases[index].parts;
        for (std::size_t at = 0; at < parts.size(); ++at) {
            const bool follows = cases[index].says_next_follows && at + 1 < parts.size();
            replacement.append(parts[at], follows ? FIO_NEXT_PART::FOLLOWS : FIO_NEXT_PART::UNKNOWN);
            expected += parts[at];
        }
        replacement.write_at(0, cases[index].header);
        expected.replace(0, cases[index].header.size(), cases[index].header);
        ASSERT_TRUE(replacement.commit()) << "case " << index;
        if (group) {
            EXPECT_EQ(read_text_file("top.cdb"), "old") << "case " << index;
            ASSERT_TRUE(group->finish()) << "case " << index;
        }
        EXPECT_TRUE(read_text_file("top.cdb") == expected) << "case " << index;
    }
}

// A write that fails on the thread that makes the writes fails the commit, or the group, and leaves the old file. The
// kernel refuses a file beyond the process's limit of a file's size.
TEST(FileSystem, AWriteThatFailsBehindFailsTheCommitAndKeepsTheOldFile)
{
    constexpr std::size_t k_mib = std::size_t{1} << 20;
    const TEMP_FOLDER folder;
    write_text_file("top.cdb", "old");
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{.rlim_cur = 2 * k_mib, .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        const std::string part = numbered_bytes(k_mib, 'a');
        std::string error;
        FIO_FILE_REPLACEMENT alone("top.cdb");
        for (int count = 0; count < 4; ++count)
            alone.append(part);
        const bool alone_failed = !alone.commit(&error) && error.find("Can't write file \"top.cdb\": ") == 0;
        FIO_FLUSH_GROUP group;
        FIO_FILE_REPLACEMENT grouped("top.cdb");
        grouped.append(part + part + part);
        const bool group_failed =
            grouped.commit() && !group.finish(&error) && error.find("Can't write file \"top.cdb\": ") == 0;
        _exit(alone_failed && group_failed ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text_file("top.cdb"), "old");
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("*.tmp"), std::vector<std::string>());
}

namespace {

// Bytes handed over with an owner that scribbles over them as it frees them, so that a write made after their release
// shows in the file, and that counts its releases.
struct HANDED_PART {
    std::string_view bytes;
    FIO_BYTES_OWNER owner;
};

HANDED_PART hand_over(const std::string& contents, int& released)
{
    auto* const memory = new std::string(contents);
    const FIO_BYTES_OWNER owner(memory, [&released](std::string* freed) {
        std::fill(freed->begin(), freed->end(), 'x');
        delete freed;
        ++released;
    });
    return {*memory, owner};
}

} // namespace

// Parts handed over with their owners are written from where they lie, after the commit where the file joins a group,
// and each is released once written. A write that fails releases the parts after it unwritten, and the commit names
// the file; the kernel refuses a file beyond the process's limit of a file's size. A killed writer leaves the old file.
TEST(FileSystem, PartsHandedOverAreWrittenAsTheyLieAndReleasedOnceWrittenOrFailed)
{
    constexpr std::size_t k_mib = std::size_t{1} << 20;
    const std::vector<std::string> parts = {numbered_bytes(k_mib, 'a'), numbered_bytes(k_mib + 5, 'q')};
    const TEMP_FOLDER folder;
    const auto append_handed = [&](FIO_FILE_REPLACEMENT& replacement, int& released) {
        for (const std::string& part : parts) {
            HANDED_PART handed = hand_over(part, released);
            replacement.append(handed.bytes, FIO_NEXT_PART::FOLLOWS, std::move(handed.owner));
        }
    };
    for (const bool in_group : {false, true}) {
        write_text_file("top.cdb", "old");
        int released = 0;
        std::optional<FIO_FLUSH_GROUP> group;
        if (in_group)
            group.emplace();
        {
            FIO_FILE_REPLACEMENT replacement("top.cdb");
            append_handed(replacement, released);
            replacement.write_at(0, "header");
            ASSERT_TRUE(replacement.commit());
        }
        if (group) {
            ASSERT_TRUE(group->finish());
        }
        EXPECT_EQ(released, 2) << "in a group: " << in_group;
        EXPECT_TRUE(read_text_file("top.cdb") == "header" + (parts[0] + parts[1]).substr(6))
            << "in a group: " << in_group;
    }

    write_text_file("top.cdb", "old");
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{.rlim_cur = k_mib + k_mib / 2, .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        int released = 0;
        std::string error;
        bool failed = false;
        {
            FIO_FILE_REPLACEMENT replacement("top.cdb");
            append_handed(replacement, released);
            failed = !replacement.commit(&error) && error.starts_with("Can't write file \"top.cdb\": ");
        }
        _exit(failed && released == 2 ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text_file("top.cdb"), "old");

    // A writer killed while its handed parts are still being written leaves the old file, and the next write of the
    // file takes its place whole, with nothing left beside it.
    const pid_t killed = fork();
    if (killed == 0) {
        int released = 0;
        FIO_FILE_REPLACEMENT replacement("top.cdb");
        append_handed(replacement, released);
        _exit(0); // no exit handlers run, as when the process is killed
    }
    waitpid(killed, &status, 0);
    EXPECT_EQ(read_text_file("top.cdb"), "old");
    ASSERT_TRUE(fio_write_file("top.cdb", "new"));
    EXPECT_EQ(read_text_file("top.cdb"), "new");
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("*.tmp"), std::vector<std::string>());
}

TEST(FileSystem, ASharedFileKeepsItsContentsWhenEitherNameIsReplaced)
{
    const TEMP_FOLDER folder;
    write_text_file("top.cmp.hdb", "names");
    write_text_file("p1.cmp.hdb", "old");

    ASSERT_TRUE(FIO_FILE_SYSTEM::share("top.cmp.hdb", "p1.cmp.hdb"));
    ASSERT_TRUE(FIO_FILE_SYSTEM::share("top.cmp.hdb", "p2.cmp.hdb"));
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_same_file("p1.cmp.hdb", "p2.cmp.hdb"));
    EXPECT_TRUE(FIO_FILE_SYSTEM::share("p1.cmp.hdb", "p2.cmp.hdb"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("p1.cmp.hdb.tmp"));
    // The old file that a second name replaced goes with its temporary name; another name of it keeps it.
    write_text_file("old.hdb", "old");
    ASSERT_TRUE(FIO_FILE_SYSTEM::share("old.hdb", "kept.hdb"));
    ASSERT_TRUE(FIO_FILE_SYSTEM::share("top.cmp.hdb", "old.hdb"));
    EXPECT_EQ(read_text_file("old.hdb"), "names");
    EXPECT_EQ(read_text_file("kept.hdb"), "old");
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("*.tmp"), std::vector<std::string>());
    // A folder is not replaced.
    FIO_FILE_SYSTEM::mkdir("folder.hdb");
    EXPECT_FALSE(FIO_FILE_SYSTEM::share("top.cmp.hdb", "folder.hdb"));
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_directory("folder.hdb"));
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("*.tmp"), std::vector<std::string>());

    ASSERT_TRUE(fio_write_file("top.cmp.hdb", "new names"));
    EXPECT_EQ(read_text_file("p1.cmp.hdb"), "names");
    ASSERT_TRUE(fio_write_file("p1.cmp.hdb", "own names"));
    EXPECT_EQ(read_text_file("p2.cmp.hdb"), "names");
    EXPECT_FALSE(FIO_FILE_SYSTEM::is_same_file("p1.cmp.hdb", "p2.cmp.hdb"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::is_same_file("p1.cmp.hdb", "absent.hdb"));

    EXPECT_FALSE(FIO_FILE_SYSTEM::share("absent.hdb", "p1.cmp.hdb"));
    EXPECT_EQ(read_text_file("p1.cmp.hdb"), "own names");

    // A target that is a link has the file that it names replaced, as a copy would.
    std::filesystem::create_symlink("p2.cmp.hdb", "link.hdb");
    ASSERT_TRUE(FIO_FILE_SYSTEM::share("p1.cmp.hdb", "link.hdb"));
    EXPECT_EQ(read_text_file("p2.cmp.hdb"), "own names");
    EXPECT_FALSE(FIO_FILE_SYSTEM::is_same_file("p1.cmp.hdb", "p2.cmp.hdb"));
}

// The files of a group keep their old contents until it finishes, and then take their places in the order of their
// commits up to the first that fails; a second name of a waiting file comes with it.
// A second name shared in turn in a group is made as the group finishes, after the files before it, and not where one
// of them fails; outside a group it is made at once.
TEST(FileSystem, ASecondNameSharedInTurnTakesItsPlaceWithTheGroup)
{
    const TEMP_FOLDER folder;
    write_text_file("fit.hdb", "names");
    FIO_FILE_SYSTEM::mkdir("failed.cdb");
    {
        FIO_FLUSH_GROUP group;
        ASSERT_TRUE(fio_write_file("hybrid.cdb", "chip"));
        ASSERT_TRUE(FIO_FILE_SYSTEM::share_in_turn("fit.hdb", "hybrid.hdb"));
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists("hybrid.hdb"));
        ASSERT_TRUE(group.finish());
    }
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_same_file("fit.hdb", "hybrid.hdb"));
    {
        FIO_FLUSH_GROUP group;
        ASSERT_TRUE(fio_write_file("failed.cdb", "chip"));
        ASSERT_TRUE(FIO_FILE_SYSTEM::share_in_turn("fit.hdb", "failed.hdb"));
        EXPECT_FALSE(group.finish());
    }
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("failed.hdb"));
    ASSERT_TRUE(FIO_FILE_SYSTEM::share_in_turn("fit.hdb", "now.hdb"));
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_same_file("fit.hdb", "now.hdb"));
}

TEST(FileSystem, AFlushGroupPutsItsFilesInPlaceWhenItFinishes)
{
    const TEMP_FOLDER folder;
    write_text_file("top.cdb", "old chip");
    write_text_file("top.hdb", "old names");
    write_text_file("p1.hdb", "old names of p1");
    std::filesystem::create_symlink("p2.hdb", "link.hdb");
    std::filesystem::create_symlink("p4.hdb", "second_link.hdb");
    {
        FIO_FLUSH_GROUP group;
        EXPECT_EQ(FIO_FLUSH_GROUP::open_on_this_thread(), &group);
        ASSERT_TRUE(fio_write_file("top.cdb", "chip"));
        FIO_FILE_REPLACEMENT names("top.hdb", FIO_DURABILITY::LEFT_TO_SYSTEM);
        names.append("names");
        ASSERT_TRUE(names.commit());
        ASSERT_TRUE(FIO_FILE_SYSTEM::share("top.hdb", "p1.hdb"));
        ASSERT_TRUE(FIO_FILE_SYSTEM::share("top.hdb", "link.hdb"));
        // A second name shared in its turn, to a link, is a copy of the file that it names.
        ASSERT_TRUE(FIO_FILE_SYSTEM::share("p1.hdb", "second_link.hdb"));
        EXPECT_EQ(read_text_file("top.cdb"), "old chip");
        EXPECT_EQ(read_text_file("p1.hdb"), "old names of p1");
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists("p2.hdb"));

        ASSERT_TRUE(group.finish());
        EXPECT_EQ(FIO_FLUSH_GROUP::open_on_this_thread(), nullptr);
    }
    EXPECT_EQ(read_text_file("top.cdb"), "chip");
    EXPECT_EQ(read_text_file("top.hdb"), "names");
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_same_file("top.hdb", "p1.hdb"));
    EXPECT_EQ(read_text_file("p2.hdb"), "names");
    EXPECT_FALSE(FIO_FILE_SYSTEM::is_same_file("top.hdb", "p2.hdb"));
    EXPECT_TRUE(std::filesystem::is_symlink("link.hdb"));
    EXPECT_EQ(read_text_file("p4.hdb"), "names");
    EXPECT_TRUE(std::filesystem::is_symlink("second_link.hdb"));

    // A folder in the place of a file fails its rename: it and the files after it keep what they were.
    FIO_FILE_SYSTEM::mkdir("p3.hdb");
    {
        FIO_FLUSH_GROUP group;
        ASSERT_TRUE(fio_write_file("top.cdb", "second chip"));
        ASSERT_TRUE(fio_write_file("p3.hdb", "names of p3"));
        ASSERT_TRUE(fio_write_file("top.hdb", "second names"));
        std::string error;
        EXPECT_FALSE(group.finish(&error));
        EXPECT_THAT(error, HasSubstr("Can't write file \"p3.hdb\": "));
    }
    EXPECT_EQ(read_text_file("top.cdb"), "second chip");
    EXPECT_EQ(read_text_file("top.hdb"), "names");

    // A group that is left unfinished, as by an exception, leaves every old file.
    {
        const FIO_FLUSH_GROUP outer;
        {
            const FIO_FLUSH_GROUP inner;
            EXPECT_EQ(FIO_FLUSH_GROUP::open_on_this_thread(), &inner);
            ASSERT_TRUE(fio_write_file("top.cdb", "lost chip"));
        }
        EXPECT_EQ(FIO_FLUSH_GROUP::open_on_this_thread(), &outer);
    }
    EXPECT_EQ(read_text_file("top.cdb"), "second chip");
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("*.tmp"), std::vector<std::string>());
}

// A group that finishes removes what killed writers left beside each of its files, and beside each second name made
// while it was open, in every folder that it wrote to, and nothing else.
TEST(FileSystem, AFlushGroupRemovesWhatKilledWritersOfItsFilesLeft)
{
    const TEMP_FOLDER folder;
    FIO_FILE_SYSTEM::mkdir("db");
    const pid_t ended = ended_process();
    const std::vector<std::string> abandoned = {
        fmt::format("top.cdb.{}.tmp", ended),
        fmt::format("db/p1.hdb.{}-3.tmp", ended),
        fmt::format("db/p2.cdb.{}.tmp", ended),
        fmt::format("db/p4.cdb.{}.tmp", ended),
    };
    const std::vector<std::string> kept = {
        fmt::format("db/p3.hdb.{}.tmp", ended),     // of a file that the group does not write
        fmt::format("db/p1.hdb.{}.tmp", getppid()), // of a process that runs
        fmt::format("db/top.cdb.{}.tmp", ended),    // of a file of that name in another folder
    };
    for (const std::string& name : abandoned)
        write_text_file(name, "");
    for (const std::string& name : kept)
        write_text_file(name, "");
    write_text_file("p0.cdb", "chip of p0");
    {
        FIO_FLUSH_GROUP group;
        ASSERT_TRUE(fio_write_file("top.cdb", "chip"));
        ASSERT_TRUE(fio_write_file("db/p1.hdb", "names"));
        ASSERT_TRUE(FIO_FILE_SYSTEM::share("top.cdb", "db/p2.cdb"));
        ASSERT_TRUE(FIO_FILE_SYSTEM::share("p0.cdb", "db/p4.cdb"));
        EXPECT_EQ(read_text_file("db/p4.cdb"), "chip of p0");
        ASSERT_TRUE(group.finish());
    }
    EXPECT_EQ(read_text_file("db/p2.cdb"), "chip");
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("*.tmp"), std::vector<std::string>());
    std::vector<std::string> expected = kept;
    std::ranges::sort(expected);
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("db/*.tmp"), expected);
}

// As on a file system without links, which gives each name a file of its own.
bool forbid_links()
{
    return refuse_system_calls({SYS_link, SYS_linkat}, EPERM);
}

// Without links a second name is a copy, which a group open around the one that finishes must not take: the copy
// would wait for the outer group, and the inner one would find nothing to put in place.
TEST(FileSystem, ASecondNameIsACopyWhereTheFileSystemHasNoLinksInsideAnOuterGroup)
{
    const TEMP_FOLDER folder;
    write_text_file("p1.hdb", "old names of p1");
    const pid_t child = fork();
    if (child == 0) {
        if (!forbid_links())
            _exit(2);
        FIO_FLUSH_GROUP outer;
        FIO_FLUSH_GROUP inner;
        const bool shared = fio_write_file("top.hdb", "names") && FIO_FILE_SYSTEM::share("top.hdb", "p1.hdb") &&
                            FIO_FILE_SYSTEM::share("top.hdb", "p2.hdb");
        const bool placed =
            shared && inner.finish() && read_text_file("p1.hdb") == "names" && read_text_file("p2.hdb") == "names";
        _exit(placed && outer.finish() ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read_text_file("p1.hdb"), "names");
    EXPECT_FALSE(FIO_FILE_SYSTEM::is_same_file("top.hdb", "p1.hdb"));
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("*.tmp"), std::vector<std::string>());
}

// While a deferral is open on a folder, a file there, or one that it covers, takes its place at once and has its flush
// waited for, and told of, as the deferral finishes; any other file is flushed as it is committed, as is every file
// once the deferral has finished. A disk that fails every flush shows which waits where.
TEST(FileSystem, ADeferredFlushIsWaitedForAndToldOfAsTheDeferralFinishes)
{
    const TEMP_FOLDER folder;
    write_text_file("db/top.cdb", "old chip");
    {
        FIO_DEFERRED_FLUSHES flushes("db");
        ASSERT_TRUE(fio_write_file("db/top.cdb", "chip"));
        EXPECT_EQ(read_text_file("db/top.cdb"), "chip");
        ASSERT_TRUE(flushes.finish());
    }
    const pid_t child = fork();
    if (child == 0) {
        if (!refuse_system_calls({SYS_fsync}, EIO))
            _exit(2);
        FIO_DEFERRED_FLUSHES flushes("db");
        flushes.cover("top.pin");
        const bool deferred = fio_write_file("db/top.cdb", "new chip") && fio_write_file("top.pin", "pins") &&
                              fio_read_file("db/top.cdb") == "new chip" && fio_read_file("top.pin") == "pins";
        std::string error;
        const bool others_at_once =
            !fio_write_file("top.eqn", "equations", &error) && error.starts_with("Can't write file \"top.eqn\": ");
        const bool told =
            !flushes.finish(&error) && errno == EIO && error.starts_with("Can't write file \"db/top.cdb\": ");
        const bool after_at_once = !fio_write_file("db/top.cdb", "later chip");
        _exit(deferred && others_at_once && told && after_at_once ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read_text_file("db/top.cdb"), "new chip");
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("top.eqn"));
}

// A group whose files a deferral covers puts them in place as it finishes without waiting for the disk, large ones
// written behind among them, and the deferral flushes them; a group's file that it does not cover is still flushed by
// the group. A disk that fails every flush shows which waits where.
TEST(FileSystem, AFlushGroupLeavesTheFlushesOfTheFilesThatADeferralCoversToIt)
{
    const TEMP_FOLDER folder;
    write_text_file("db/top.cdb", "old chip");
    const std::string netlist(std::size_t{3} << 20, 'n');
    const pid_t child = fork();
    if (child == 0) {
        if (!refuse_system_calls({SYS_fsync}, EIO))
            _exit(2);
        FIO_DEFERRED_FLUSHES flushes("db");
        bool placed = false;
        {
            FIO_FLUSH_GROUP group;
            FIO_FILE_REPLACEMENT large("db/top.hdb");
            large.append(netlist, FIO_NEXT_PART::FOLLOWS);
            large.append("end");
            placed = fio_write_file("db/top.cdb", "chip") && large.commit() &&
                     FIO_FILE_SYSTEM::share("db/top.cdb", "db/p1.cdb") && group.finish() &&
                     fio_read_file("db/p1.cdb") == "chip" && fio_read_file("db/top.hdb") == netlist + "end";
        }
        bool others_flushed = false;
        {
            FIO_FLUSH_GROUP group;
            std::string error;
            others_flushed = fio_write_file("db/p2.cdb", "chip of p2") && fio_write_file("top.pin", "pins") &&
                             !group.finish(&error) && error.starts_with("Can't write file \"top.pin\": ");
        }
        std::string error;
        const bool told =
            !flushes.finish(&error) && errno == EIO && error.starts_with("Can't write file \"db/top.cdb\": ");
        _exit(placed && others_flushed && told ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read_text_file("db/top.cdb"), "chip");
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_same_file("db/top.cdb", "db/p1.cdb"));
    EXPECT_EQ(read_text_file("db/p2.cdb"), "chip of p2");
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("top.pin"));
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("db/*.tmp"), std::vector<std::string>());
}

TEST(FileSystem, AWriteFollowsLinksAndGoesThroughDevicesAndPipesWithoutReplacingThem)
{
    const TEMP_FOLDER folder;
    write_text_file("real.pin", "old");
    std::filesystem::create_symlink("real.pin", "link.pin");
    std::filesystem::create_symlink("link.pin", "link_to_link.pin");
    ASSERT_TRUE(fio_write_file("link_to_link.pin", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink("link_to_link.pin"));
    EXPECT_TRUE(std::filesystem::is_symlink("link.pin"));
    EXPECT_EQ(read_text_file("real.pin"), "new");

    std::filesystem::create_symlink("missing.pin", "dangling.pin");
    ASSERT_TRUE(fio_write_file("dangling.pin", "made"));
    EXPECT_EQ(read_text_file("missing.pin"), "made");

    ASSERT_TRUE(fio_write_file("/dev/null", "anything"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    // A pipe that nobody reads fails at once instead of waiting.
    ASSERT_EQ(mkfifo("pipe.pin", 0600), 0);
    std::string error;
    EXPECT_FALSE(fio_write_file("pipe.pin", "new", &error));
    EXPECT_THAT(error, HasSubstr("Can't write file \"pipe.pin\": "));
    EXPECT_TRUE(std::filesystem::is_fifo("pipe.pin"));

    std::filesystem::create_symlink("cycle.pin", "cycle.pin");
    EXPECT_FALSE(fio_write_file("cycle.pin", "new", &error));
    EXPECT_THAT(error, HasSubstr("Too many levels of symbolic links"));
}

TEST(FileSystem, OnlyAStarIsSpecialInAPattern)
{
    const TEMP_FOLDER folder;
    for (const char* name : {"db/t?p.cmp.cdb", "db/t?p.cmp.hdb", "db/t?p.map.cdb", "db/top.cmp.cdb"})
        write_text_file(name, "");

    EXPECT_TRUE(FIO_FILE_SYSTEM::remove_files("db/t?p.cmp.*"));
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("db/t*p*.cdb"), ElementsAre("db/t?p.map.cdb", "db/top.cmp.cdb"));
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("db/*.hdb"), ElementsAre());
    // A folder's own entries for itself and its parent are no files of it.
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("db/*"), ElementsAre("db/t?p.map.cdb", "db/top.cmp.cdb"));
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("missing/*"), ElementsAre());
}

TEST(Notifications, NestAndSurviveTheLossOfATarget)
{
    const unsigned outer = ntf_get_registered_message("OUTER");
    const unsigned inner = ntf_get_registered_message("INNER");
    std::string heard;
    const auto note = [&](char mark) { return [&heard, mark](auto, auto) { return heard += mark, true; }; };

    NTF_NOTIFY_TARGET first;
    auto doomed = std::make_unique<NTF_NOTIFY_TARGET>();
    NTF_NOTIFY_TARGET last;
    NTFQ_NOTIFY_TARGET queued;
    first.on(outer, [&](auto, auto) {
        doomed.reset();
        ntfq_broadcast_notify(inner);
        return ntf_broadcast_notify(inner);
    });
    doomed->on(outer, note('x'));
    last.on(inner, note('i'));
    last.on(outer, note('o'));
    queued.on(inner, note('q'));

    EXPECT_TRUE(ntf_broadcast_notify(ntf_get_registered_message("OUTER")));
    EXPECT_EQ(heard, "io");
    ntfq_drain_queue();
    EXPECT_EQ(heard, "ioq");
}

TEST(RegtestValues, ARecordDoesNotReplaceTheRequest)
{
    tst_request_value(TST_GENERAL_SECTION, "STATUS");
    tst_set_value(TST_GENERAL_SECTION, "STATUS", "SUCCESS");

    EXPECT_EQ(tst_get_value(TST_GENERAL_SECTION, "STATUS"), "ON");
    EXPECT_EQ(tst_get_recorded_value(TST_GENERAL_SECTION, "STATUS"), "SUCCESS");
}

TEST(Environment, AProjectsInputsAndDatabasesAreToldFromOtherFiles)
{
    const TEMP_FOLDER folder;
    for (const char* file : {"top.zsf", "top.atoms.json", "sine.mif", "palvor.ini", "top.pin", "db/top.map.cdb"})
        write_text_file(file, "");
    std::filesystem::create_symlink("top.zsf", "settings_link");
    const std::pair<const char*, bool> cases[] = {
        {"top.zsf", true},        {"./top.atoms.json", true}, {"sine.mif", true},         {"palvor.ini", true},
        {"db/top.map.cdb", true}, {"db/new.cdb", true},       {"settings_link", true},    {"top.pin", false},
        {"other.zsf", false},     {"/dev/null", false},       {"../elsewhere.zsf", false}};
    for (const auto& [file, is_input] : cases)
        EXPECT_EQ(gen_is_project_input_or_database(file), is_input) << file;
}

TEST(Profiler, WritesItsBinsWhenTheProcessEnds)
{
    const TEMP_FOLDER folder;
    const auto run = [] {
        cfg_set_value("profile_file", "profile.tsv");
        for (int i = 0; i < 2; ++i)
            const GEN_PROFILER profile("FITCC", "Prefit");
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
    EXPECT_THAT(read_text_file("profile.tsv"), testing::EndsWith("\t2\tFITCC\tPrefit\n"));
    EXPECT_EQ(gen_format_elapsed_sec(90061.9), "25:01:01");
}

// Threads that open bins of their own and one bin that they share, at once: no bin is lost and no call uncounted.
TEST(Profiler, CountsTheBinsOfThreadsThatProfileAtOnce)
{
    constexpr int thread_count = 8;
    constexpr int calls_per_thread = 200;
    const auto calls_of = [](std::string_view name) {
        const std::vector<GEN_PROFILE_BIN>& bins = GEN_PROFILER::get_bins();
        const auto bin = std::find_if(bins.begin(), bins.end(), [&](const GEN_PROFILE_BIN& each) {
            return each.module == "THREADS" && each.name == name;
        });
        return bin == bins.end() ? std::uint64_t{0} : bin->calls;
    };
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < thread_count; ++thread)
            threads.emplace_back([thread] {
                for (int call = 0; call < calls_per_thread; ++call) {
                    const GEN_PROFILER shared("THREADS", "shared");
                    const GEN_PROFILER own("THREADS", fmt::format("own {} {}", thread, call));
                }
            });
    }
    EXPECT_EQ(calls_of("shared"), std::uint64_t{thread_count * calls_per_thread});
    for (int thread = 0; thread < thread_count; ++thread)
        EXPECT_EQ(calls_of(fmt::format("own {} {}", thread, calls_per_thread - 1)), 1u) << thread;
}
