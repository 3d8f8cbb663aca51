/*
 * Checks when the incremental database of a revision counts as valid and what a clearing deletes,
 * keeps and stamps. Every test builds a fixture that opens a compile and fills the partition
 * directory with placeholder files, then runs the check or the clearing and looks at the files
 * left on disk. The two are linked by the version record: a clearing that succeeds writes it, and
 * the check reads it. Settings changed on the way are not part of the fixture, so the tests set
 * them back themselves.
 */
#include "db/ztk/ztk_db_util.h"
#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/version_info.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "support/compile/test_compile.h"

#include <filesystem>

namespace {

// The project's compiled partitions of revision "top": a database file, a file that an imported archive brought,
// and the version record.
struct INCREMENTAL_DB {
    // Writes no version record, so a fresh fixture is invalid until a test writes one or clears
    // the database.
    INCREMENTAL_DB()
    {
        FIO_FILE_SYSTEM::mkdir(directory);
        write_text_file(database, "x");
        write_text_file(imported, "x");
    }

    bool is_valid() const { return ztk_db_util_is_valid_incremental_db(TEST_COMPILE::REVISION); }
    bool clear() const { return ztk_db_util_delete_incremental_db(TEST_COMPILE::REVISION); }
    std::string base() const { return directory + TEST_COMPILE::REVISION; }

    // Members are initialised in the order of declaration: the compile is there before the
    // directory is asked for, and the directory before the two paths built from it.
    TEST_COMPILE compile;
    const std::string directory = gen_get_incr_db_dir_path_string() + "/compiled_partitions/";
    const std::string database = directory + "top.root_partition.map.cdb";
    // Differs from the database file in its extension alone, which is enough for a clearing to
    // keep it.
    const std::string imported = directory + "top.root_partition.map.atm";
};

} // namespace

TEST(IncrementalDatabase, IsValidWhenTheRunningVersionWroteIt)
{
    INCREMENTAL_DB db;
    EXPECT_FALSE(db.is_valid());
    ASSERT_TRUE(DBM_INFO::write_db_info(db.base()));
    EXPECT_TRUE(db.is_valid());
    // The switch answers without looking.
    std::filesystem::remove_all(db.directory);
    cfg_set_value("zic_always_valid_incr_db", "on");
    EXPECT_TRUE(db.is_valid());
    cfg_set_value("zic_always_valid_incr_db", "");
}

TEST(IncrementalDatabase, ClearingDeletesAllButTheImportedFilesAndStampsTheRunningVersion)
{
    INCREMENTAL_DB db;
    // An archive brings a partition's ports, floorplan and information files as well as its netlist.
    const std::vector<std::string> brought = {db.directory + "top.counter.cmp.bpm",
                                              db.directory + "top.counter.cmp.dfp",
                                              db.directory + "top.counter.map.zxp_info"};
    for (const std::string& file : brought)
        write_text_file(file, "x");
    EXPECT_TRUE(db.clear());
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(db.database));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(db.imported));
    for (const std::string& file : brought)
        EXPECT_TRUE(FIO_FILE_SYSTEM::exists(file)) << file;
    // No record was written in this test, so a valid answer shows that the clearing stamped one.
    EXPECT_TRUE(db.is_valid());
}

TEST(IncrementalDatabase, ADatabaseOfANewerVersionIsInvalidAndClearedWhole)
{
    INCREMENTAL_DB db;
    const PDB_SEGMENT_INFO version_record = {"version record", DBM_INFO::EXTENSION, 1};
    // Written by hand because write_db_info() would stamp the running version. With a running
    // index of 40, the record says 41.
    pdb_write_file(db.base() + DBM_INFO::EXTENSION, version_record,
                   std::to_string(ver_get_current_version_index_number() + 1));
    EXPECT_FALSE(db.is_valid());
    EXPECT_TRUE(db.clear());
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(db.database));
    // Beside a newer version's record even the imported file goes, though a clearing without a
    // record keeps it.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(db.imported));
    EXPECT_TRUE(db.is_valid());
}

TEST(IncrementalDatabase, ClearingRemovesThePersonasThatThisReleaseCannotRead)
{
    for (const bool clear_personas : {false, true}) {
        INCREMENTAL_DB db;
        // A persona that a release of another version wrote: the revision's files and its version record.
        write_text_file("foreign/top.slot.cmp.cdb", "old");
        write_text_file("foreign/top.db_info", "1");
        write_text_file("foreign/list", "foreign/top.slot.cmp.cdb\nforeign/top.db_info\n");
        FIO_FILE_SYSTEM::mkdir("persona");
        const ARC_ARCHIVE_REQUEST request{.m_archive_path = "persona/top.slot.persona",
                                          .m_file_list_path = "foreign/list"};
        ASSERT_TRUE(DRL_BIND("project_archiver", arc_drl_archive)(&request));

        // The first turn sets "off" and the persona must still exist; the second leaves the
        // setting empty and it must be gone. Hence the comparison with !clear_personas.
        cfg_set_value("zic_clear_persona_files", clear_personas ? "" : "off");
        EXPECT_TRUE(db.clear());
        cfg_set_value("zic_clear_persona_files", "");
        EXPECT_EQ(FIO_FILE_SYSTEM::exists("persona/top.slot.persona"), !clear_personas);
    }
}

TEST(IncrementalDatabase, WithoutClearingOnlyTheStampIsWritten)
{
    INCREMENTAL_DB db;
    cfg_set_value("zic_clear_incremental_db", "off");
    EXPECT_TRUE(db.clear());
    cfg_set_value("zic_clear_incremental_db", "");
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(db.database));
    EXPECT_TRUE(db.is_valid());
}

TEST(IncrementalDatabase, ADatabaseThatCannotBeDeletedIsNotStampedAndTheClearingFails)
{
    INCREMENTAL_DB db;
    // A folder of the revision's name with a file in it does not go.
    FIO_FILE_SYSTEM::mkdir(db.directory + "top.locked");
    write_text_file(db.directory + "top.locked/file", "x");
    EXPECT_FALSE(db.clear());
    // A stamp after a failed clearing would pass the leftover files off as the running version's.
    EXPECT_FALSE(db.is_valid());
}

TEST(IncrementalDatabase, WithoutTheDirectoryOnlyThePersonasAreLookedAt)
{
    INCREMENTAL_DB db;
    std::filesystem::remove_all(db.directory);
    EXPECT_TRUE(db.clear());
    // Having nothing to clear is a success, and the directory is not made anew just to hold a
    // stamp.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(db.directory));
}
