#include "platform/persist/dbm_transaction.h"

#include "platform/base/file_system.h"
#include "platform/persist/pdb_file.h"
#include "support/base/refused_calls.h"
#include "support/base/test_support.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The files of the folder and their contents, the transaction's own left out.
std::map<std::string, std::string> contents_of(const std::string& directory)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory))
        if (entry.path().string().find("/.kept_by_run") == std::string::npos)
            files[entry.path().string()] = entry.is_regular_file() ? read_text_file(entry.path()) : "<folder>";
    return files;
}

// What a run does to the folder: it replaces one file, removes another and adds a third in a new folder.
void change(const std::string& directory)
{
    ASSERT_TRUE(fio_write_file(directory + "/top.cmp.cdb", "new fit"));
    ASSERT_TRUE(FIO_FILE_SYSTEM::remove(directory + "/top.map.cdb"));
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir(directory + "/partitions"));
    ASSERT_TRUE(fio_write_file(directory + "/partitions/top.part.cdb", "new partition"));
}

struct DatabaseTransaction : testing::Test {
    DatabaseTransaction()
    {
        write_text_file("db/top.cmp.cdb", "old fit");
        write_text_file("db/top.map.cdb", "old synthesis");
        write_text_file("db/older/top.asm.cdb", "old image");
        before = contents_of("db");
    }

    TEMP_FOLDER folder;
    std::map<std::string, std::string> before;
};

TEST_F(DatabaseTransaction, ARollBackRestoresTheFolderAndACommitKeepsTheRun)
{
    DBM_TRANSACTION transaction("db");
    change("db");
    const std::map<std::string, std::string> after = contents_of("db");
    transaction.roll_back();
    EXPECT_EQ(contents_of("db"), before);

    DBM_TRANSACTION second("db");
    change("db");
    second.commit();
    EXPECT_EQ(contents_of("db"), after);
    // A commit starts over from the files that it kept.
    ASSERT_TRUE(fio_write_file("db/top.cmp.cdb", "third fit"));
    second.roll_back();
    EXPECT_EQ(contents_of("db"), after);
}

TEST_F(DatabaseTransaction, AnUnconcludedRunIsRolledBackByTheNextOrByItsEnd)
{
    {
        DBM_TRANSACTION ended("db");
        change("db");
    }
    EXPECT_EQ(contents_of("db"), before);

    // A killed process leaves its transaction open; a copy of the folder stands for its files.
    DBM_TRANSACTION killed("db");
    change("db");
    fs::copy("db", "killed", fs::copy_options::recursive);
    killed.commit();
    fs::remove_all("db");
    fs::rename("killed", "db");
    DBM_TRANSACTION::recover("db");
    EXPECT_EQ(contents_of("db"), before);
}

// The run's files are flushed behind it, and one that is not on the disk by the commit fails it: the old files stay
// kept, and the run is rolled back. A disk that fails every flush.
TEST_F(DatabaseTransaction, AFileThatCannotBeFlushedFailsTheCommitAndTheRunIsRolledBack)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::string failure;
        {
            DBM_TRANSACTION transaction("db");
            if (!refuse_system_calls({SYS_fsync}, EIO))
                _exit(2);
            change("db");
            try {
                transaction.commit();
            } catch (const PDB_DATABASE_EXCEPTION& error) {
                failure = error.what();
            }
        }
        _exit(failure.starts_with("Can't write file \"db/top.cmp.cdb\": ") && contents_of("db") == before ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS);
    EXPECT_EQ(contents_of("db"), before);
}

TEST_F(DatabaseTransaction, AKeptFolderThatWasNotCompletedIsNotRestored)
{
    fs::create_directories("db/.kept_by_run.filling");
    write_text_file("db/.kept_by_run.filling/top.cmp.cdb", "half kept");
    write_text_file("db/.kept_by_run.discarded/top.cmp.cdb", "half discarded");
    DBM_TRANSACTION::recover("db");
    EXPECT_EQ(contents_of("db"), before);
}

// The old files of a run that replaced many are let go side by side with those that it left alone, and a link among
// them, in folders of several levels: the folder holds the run's files and nothing of the transaction.
TEST_F(DatabaseTransaction, ACommitLetsGoOfTheOldFilesOfARunThatReplacedMany)
{
    constexpr int k_files = 40;
    constexpr int k_groups = 4;
    const auto name = [](int file) { return fmt::format("db/partitions/group{}/p{}.cdb", file % k_groups, file); };
    for (int file = 0; file < k_files; ++file)
        write_text_file(name(file), "old partition");
    fs::create_symlink("group0/p0.cdb", "db/partitions/link.cdb");
    DBM_TRANSACTION transaction("db");
    for (int file = 0; file < k_files; file += 2)
        ASSERT_TRUE(fio_write_file(name(file), "new partition"));
    const std::map<std::string, std::string> after = contents_of("db");
    transaction.commit_and_end();
    EXPECT_EQ(contents_of("db"), after);
    EXPECT_EQ(read_text_file("db/partitions/link.cdb"), "new partition");
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("db/.kept_by_run*"), std::vector<std::string>());
}

// A few old files of several megabytes each are let go of side by side, as many small ones are, and so is one that the
// partitions shared under names of their own, while a shared file that keeps a name in place stays.
TEST_F(DatabaseTransaction, ACommitLetsGoOfAFewLargeOldFilesAndOfTheirSharedNames)
{
    constexpr std::size_t k_large_file_bytes = std::size_t{5} << 20;
    const std::string large(k_large_file_bytes, 'x');
    for (const char* name : {"db/top.cmp.rcfdb", "db/top.cmp.cdb", "db/partitions/p0.cdb", "db/top.map.hdb"})
        write_text_file(name, large);
    fs::create_hard_link("db/top.cmp.rcfdb", "db/partitions/p0.rcfdb");
    fs::create_hard_link("db/top.map.hdb", "db/partitions/p0.map.hdb");
    DBM_TRANSACTION transaction("db");
    for (const char* name : {"db/top.cmp.rcfdb", "db/partitions/p0.rcfdb"})
        ASSERT_TRUE(FIO_FILE_SYSTEM::remove(name));
    for (const char* name : {"db/top.cmp.cdb", "db/partitions/p0.cdb", "db/partitions/p0.map.hdb"})
        ASSERT_TRUE(fio_write_file(name, "new"));
    const std::map<std::string, std::string> after = contents_of("db");
    transaction.commit_and_end();
    EXPECT_EQ(contents_of("db"), after);
    EXPECT_EQ(read_text_file("db/top.map.hdb"), large);
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("db/.kept_by_run*"), std::vector<std::string>());
}

TEST_F(DatabaseTransaction, AFolderThatCannotBeKeptIsAnErrorThatNamesIt)
{
    write_text_file("plain", "a file where the folder must be");
    try {
        DBM_TRANSACTION transaction("plain");
        ADD_FAILURE() << "no exception";
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        EXPECT_THAT(failure.what(), testing::HasSubstr("Can't restore the databases in \"plain\""));
    }
}

// A link in the folder is an entry of its own: the run's changes are undone around it, nothing of the roll back is
// left beside it, and the file that it names, outside the folder, is left alone. The link names its file from the
// folder, so that from the kept folder it names nothing.
TEST_F(DatabaseTransaction, ALinkInTheFolderIsRestoredAsALinkAndWhatItNamesIsLeftAlone)
{
    write_text_file("outside.cdb", "outside the folder");
    fs::create_symlink("../outside.cdb", "db/linked.cdb");
    before = contents_of("db");
    for (const bool link_removed : {false, true}) {
        DBM_TRANSACTION transaction("db");
        change("db");
        if (link_removed)
            fs::remove("db/linked.cdb");
        transaction.roll_back();
        EXPECT_EQ(contents_of("db"), before) << link_removed;
        EXPECT_TRUE(fs::is_symlink("db/linked.cdb")) << link_removed;
        EXPECT_EQ(read_text_file("outside.cdb"), "outside the folder") << link_removed;
    }
}

// The files beside the folder that go with its databases: the pin-out file that a run replaces and the equation file
// that it removes.
struct FilesWithTheDatabases : DatabaseTransaction {
    FilesWithTheDatabases()
    {
        write_text_file("top.pin", "old pins");
        write_text_file("top.eqn", "old equations");
    }

    static void change_outputs(DBM_TRANSACTION& transaction)
    {
        std::string error;
        ASSERT_TRUE(transaction.write_output("top.pin", "new pins", &error)) << error;
        ASSERT_TRUE(transaction.remove_output("top.eqn", &error)) << error;
    }

    // The files outside the folder, by name, with their contents; a file waiting to go into place would show.
    static std::map<std::string, std::string> outputs()
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator("."))
            if (entry.is_regular_file())
                files[entry.path().filename().string()] = read_text_file(entry.path());
        return files;
    }

    // A process that opens a transaction, runs `steps` in it and is then killed, leaving it open.
    template <class STEPS>
    static void run_killed_in(STEPS&& steps)
    {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            DBM_TRANSACTION transaction("db");
            steps(transaction);
            kill_this_process();
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS);
    }

    // No exit handlers run, as when the process is killed.
    [[noreturn]] static void kill_this_process() { _exit(EXIT_SUCCESS); }

    // The same, with the files outside changed before `last_step`.
    template <class STEP>
    static void run_killed(STEP&& last_step)
    {
        run_killed_in([&](DBM_TRANSACTION& transaction) {
            change_outputs(transaction);
            last_step();
        });
    }

    const std::map<std::string, std::string> old_outputs = {{"top.eqn", "old equations"}, {"top.pin", "old pins"}};
    const std::map<std::string, std::string> new_outputs = {{"top.pin", "new pins"}};
};

TEST_F(FilesWithTheDatabases, ChangeWhenTheRunIsKeptAndStayWhenItIsRolledBack)
{
    DBM_TRANSACTION transaction("db");
    change_outputs(transaction);
    EXPECT_EQ(read_text_file("top.pin"), "old pins");
    EXPECT_TRUE(fs::exists("top.eqn"));
    transaction.roll_back();
    EXPECT_EQ(outputs(), old_outputs);

    DBM_TRANSACTION second("db");
    change_outputs(second);
    second.commit();
    EXPECT_EQ(outputs(), new_outputs);
    EXPECT_EQ(contents_of("db"), before);
}

// A run's last commit keeps nothing more: what follows it is not undone, and the folder holds nothing of the
// transaction.
TEST_F(FilesWithTheDatabases, ACommitThatEndsTheRunPutsTheFilesInPlaceAndKeepsNothing)
{
    {
        DBM_TRANSACTION transaction("db");
        change("db");
        change_outputs(transaction);
        const std::map<std::string, std::string> after = contents_of("db");
        transaction.commit_and_end();
        EXPECT_EQ(outputs(), new_outputs);
        EXPECT_EQ(contents_of("db"), after);
        ASSERT_TRUE(fio_write_file("db/top.cmp.cdb", "after the run"));
        transaction.roll_back();
        EXPECT_EQ(read_text_file("db/top.cmp.cdb"), "after the run");
    }
    EXPECT_EQ(read_text_file("db/top.cmp.cdb"), "after the run");
    for (const fs::directory_entry& entry : fs::directory_iterator("db"))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".kept_by_run")) << entry.path();
}

// A file too large to hold whole is written in parts, which go into place together, as a whole file's contents do.
TEST_F(FilesWithTheDatabases, AFileWrittenInPartsIsTheirTextInTurn)
{
    const std::vector<std::string> texts = {"new", "", " pins"};
    std::size_t next = 0;
    const DBM_OUTPUT_PARTS parts = [&](std::string& part) {
        EXPECT_TRUE(part.empty());
        part = texts.at(next++);
        return next < texts.size();
    };
    std::string error;
    {
        DBM_TRANSACTION transaction("db");
        ASSERT_TRUE(transaction.write_output("top.pin", parts, &error)) << error;
        EXPECT_EQ(read_text_file("top.pin"), "old pins");
        next = 0;
        ASSERT_TRUE(transaction.write_output("/dev/null", parts, &error)) << error;
        transaction.commit();
    }
    EXPECT_EQ(read_text_file("top.pin"), "new pins");

    // Outside a run, at once.
    next = 0;
    ASSERT_TRUE(dbm_write_output("top.eqn", parts, &error)) << error;
    EXPECT_EQ(read_text_file("top.eqn"), "new pins");

    fs::create_directory("folder.eqn");
    DBM_TRANSACTION transaction("db");
    EXPECT_FALSE(transaction.write_output("folder.eqn", parts, &error));
    EXPECT_THAT(error, testing::HasSubstr("Can't write file \"folder.eqn\""));
}

TEST_F(FilesWithTheDatabases, AKilledRunLeavesTheOldOnesAndAKilledCommitIsFinished)
{
    run_killed([] { change("db"); });
    DBM_TRANSACTION::recover("db");
    EXPECT_EQ(outputs(), old_outputs);
    EXPECT_EQ(contents_of("db"), before);

    // Killed in the commit, once the folder that held the old databases is gone, before the files are in place.
    run_killed([] { fs::remove_all("db/.kept_by_run"); });
    DBM_TRANSACTION::recover("db");
    EXPECT_EQ(outputs(), new_outputs);

    // Killed once the old databases were set aside to be removed, and the old files of the outputs given names there,
    // before they were replaced: the names, of the same entries, are given again.
    write_text_file("top.eqn", "old equations");
    write_text_file("top.pin", "old pins");
    run_killed([] {
        fs::rename("db/.kept_by_run", "db/.kept_by_run.discarded");
        for (const fs::directory_entry& entry : fs::directory_iterator("db/.kept_by_run.outputs"))
            write_text_file("db/.kept_by_run.discarded/.kept_by_run.replaced_outputs" / entry.path().filename(),
                            "left by the killed commit");
    });
    DBM_TRANSACTION::recover("db");
    EXPECT_EQ(outputs(), new_outputs);
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("db/.kept_by_run*"), std::vector<std::string>());

    // Killed as the old files were let go of, once the files were in place and their listing had gone with the old
    // databases: the listing is not read again, so a file made since at a name that the run removed stays.
    write_text_file("top.eqn", "old equations");
    run_killed([] {
        fs::rename("db/.kept_by_run", "db/.kept_by_run.discarded");
        fs::rename(".top.pin.with_databases", "top.pin");
        fs::remove("top.eqn");
        fs::rename("db/.kept_by_run.outputs", "db/.kept_by_run.discarded/.kept_by_run.placed_outputs");
    });
    write_text_file("top.eqn", "equations of the next run");
    DBM_TRANSACTION::recover("db");
    EXPECT_EQ(read_text_file("top.eqn"), "equations of the next run");
    EXPECT_EQ(read_text_file("top.pin"), "new pins");
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("db/.kept_by_run*"), std::vector<std::string>());
}

// Killed as a file's new contents are written, part by part, to where they wait: nothing of them is left beside the
// file once the next run has rolled back.
TEST_F(FilesWithTheDatabases, AKilledWriteOfAFileLeavesNothingOfItsNewContents)
{
    run_killed_in([](DBM_TRANSACTION& transaction) {
        bool is_first = true;
        std::string error;
        EXPECT_TRUE(transaction.write_output(
            "top.pin",
            [&](std::string& part) {
                if (!is_first)
                    kill_this_process();
                is_first = false;
                part = std::string(1 << 20, 'p');
                return true;
            },
            &error));
    });
    DBM_TRANSACTION::recover("db");
    EXPECT_EQ(outputs(), old_outputs);
}

TEST_F(FilesWithTheDatabases, AFileThatCannotBeWrittenFailsBeforeTheDatabasesAreKept)
{
    fs::remove("top.pin");
    fs::create_directory("top.pin");
    DBM_TRANSACTION transaction("db");
    std::string error;
    EXPECT_FALSE(transaction.write_output("top.pin", "new pins", &error));
    EXPECT_THAT(error, testing::HasSubstr("Can't write file \"top.pin\""));
}

TEST_F(FilesWithTheDatabases, AFileInALoopOfLinksFailsAsAFileThatCannotBeWritten)
{
    fs::create_directory_symlink("loop", "loop");
    DBM_TRANSACTION transaction("db");
    std::string error;
    EXPECT_FALSE(transaction.write_output("loop/top.pin", "new pins", &error));
    EXPECT_THAT(error, testing::HasSubstr("Can't write file"));
    EXPECT_TRUE(transaction.remove_output("loop/top.eqn", &error)) << error;
}

} // namespace
