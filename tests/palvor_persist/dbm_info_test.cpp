/*
 * Checks when a database's version record is accepted, and which files deleting a revision removes
 * or spares.
 */
#include "platform/persist/dbm_info.h"

#include "platform/base/file_system.h"
#include "support/base/test_support.h"

TEST(DatabaseInfo, OnlyAnIntactRecordOfThisReleaseIsConsistent)
{
    const TEMP_FOLDER folder;
    EXPECT_FALSE(DBM_INFO::is_version_consistent("db/top"));
    ASSERT_TRUE(DBM_INFO::write_db_info("db/top"));
    // The path may carry the record's extension or not: both lead to the same record.
    EXPECT_TRUE(DBM_INFO::is_version_consistent("db/top.db_info"));
    write_text_file("db/top.db_info", "1");
    EXPECT_EQ(DBM_INFO::get_version_index("db/top"), DBM_INFO::NO_VERSION);
}

TEST(DatabaseInfo, DeletingARevisionSparesOtherRevisionsAndKeptEndings)
{
    const TEMP_FOLDER folder;
    // "top2" begins with "top", so matching on the bare prefix would delete its file too; only
    // top.map.cdb may go.
    for (const char* file : {"db/top.map.cdb", "db/top.part.zxp", "db/top2.map.cdb"})
        write_text_file(file, "");
    const std::string kept[] = {".zxp"};
    EXPECT_TRUE(DBM_INFO::delete_revision("top", "db", kept));
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("db/*"), testing::ElementsAre("db/top.part.zxp", "db/top2.map.cdb"));
}
