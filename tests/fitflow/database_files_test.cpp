// The files of a revision's databases, by the kind of their segment.

#include "comp/fit2/fit2_database_files.h"
#include "platform/base/file_system.h"
#include "platform/persist/dbm_info.h"
#include "support/base/test_support.h"

#include <gmock/gmock.h>

TEST(DatabaseFiles, AreNamedTestedAndDeletedByTheKindOfTheirSegment)
{
    const TEMP_FOLDER folder;
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir("db"));
    // Each row ties a helper's file name to the segment and type it must agree with. The last row
    // has no function to test existence, so its pointer is null and the loop skips that check.
    const struct {
        std::string name;
        DBM_SEGMENT segment;
        const char* type;
        bool (*exists)(const std::string&, const char*);
    } files[] = {
        {fit2_hdb_file_name("top", DBM_TYPE_CMP), DBM_SEGMENT::HIERARCHY, DBM_TYPE_CMP, fit2_hdb_file_exists},
        {fit2_cdb_file_name("top", DBM_TYPE_MAP), DBM_SEGMENT::NETLIST, DBM_TYPE_MAP, fit2_cdb_file_exists},
        {fit2_bpm_file_name("top", DBM_TYPE_MAP), DBM_SEGMENT::BOUNDARY_PORTS, DBM_TYPE_MAP, fit2_bpm_file_exists},
        {fit2_asm_labs_file_name("top"), DBM_SEGMENT::DEVICE, k_fit2_asm_labs_type, nullptr},
    };
    for (const auto& [name, segment, type, exists] : files) {
        // The helpers must give the same name as the persistence layer; otherwise they would test
        // and delete files that the databases do not use.
        EXPECT_EQ(name, dbm_get_segment_file("top", type, segment));
        write_text_file(name, "");
        if (exists) {
            EXPECT_TRUE(exists("top", type)) << name;
            // The existence test must depend on the revision, not only on the type.
            EXPECT_FALSE(exists("other", type)) << name;
        }
    }
    // The loop has just written these files, so they have a time; a missing file gives 0, which
    // lets a caller tell the two apart.
    EXPECT_GT(fit2_cdb_file_time("top", DBM_TYPE_MAP), 0);
    EXPECT_GT(fit2_bpm_file_time("top", DBM_TYPE_MAP), 0);
    EXPECT_EQ(fit2_cdb_file_time("other", DBM_TYPE_MAP), 0);

    EXPECT_TRUE(fit2_delete_hdb_file("top", DBM_TYPE_CMP));
    EXPECT_TRUE(fit2_delete_asm_labs_file("top"));
    // Indices 0 and 3 are the hdb and asm labs rows deleted just above.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(files[0].name));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(files[3].name));
    // Deleting what is not there counts as success, since the aim is that no file remains.
    EXPECT_TRUE(fit2_delete_hdb_file("top", DBM_TYPE_CMP)) << "nothing left to delete";

    // A file that stays would pass for one of this run.
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir(files[0].name));
    // A folder with a file in it now bears the database's name, and an ordinary file deletion
    // cannot remove it. The helper must return false and report it.
    write_text_file(files[0].name + "/inside", "");
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(fit2_delete_hdb_file("top", DBM_TYPE_CMP));
    EXPECT_THAT(messages.text(), testing::HasSubstr("Can't delete file"));
}
