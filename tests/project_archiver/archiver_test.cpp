#include "platform/archiver/arc_archive_request.h"
#include "platform/base/file_system.h"
#include "support/base/test_support.h"

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>

using testing::HasSubstr;

namespace {

class Archiver : public testing::Test {
protected:
    Archiver() { std::filesystem::create_directories("in"); }

    static void write(const std::string& path, const std::string& contents)
    {
        ASSERT_TRUE(fio_write_file(path, contents));
    }

    static bool pack(const std::vector<std::string>& files, const std::string& path = "out.zxp")
    {
        std::string list;
        for (const std::string& file : files)
            list += file + "\n";
        EXPECT_TRUE(fio_write_file("files", list));
        ARC_ARCHIVE_REQUEST request;
        request.m_archive_path = path;
        request.m_file_list_path = "files";
        request.m_replace_existing = true;
        return arc_drl_archive(&request);
    }

    static bool restore(const std::string& archive_path, const std::string& destination)
    {
        ARC_RESTORE_REQUEST request;
        request.m_archive_path = archive_path;
        request.m_destination_directory = destination;
        request.m_replace_existing = true;
        return arc_drl_restore(&request);
    }

    // An archive with one member as another tool might have made it.
    static void write_foreign_archive(const std::string& path, const std::string& member, unsigned type = AE_IFREG)
    {
        archive* writer = archive_write_new();
        archive_write_set_format_pax_restricted(writer);
        archive_write_open_filename(writer, path.c_str());
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.c_str());
        archive_entry_set_filetype(entry, type);
        if (type == AE_IFLNK)
            archive_entry_set_symlink(entry, "/etc/passwd");
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, type == AE_IFREG ? 3 : 0);
        archive_write_header(writer, entry);
        if (type == AE_IFREG)
            archive_write_data(writer, "bad", 3);
        archive_entry_free(entry);
        archive_write_close(writer);
        archive_write_free(writer);
    }

    TEMP_FOLDER m_folder;
    CAPTURED_MESSAGES m_messages;
};

TEST_F(Archiver, RestoresTheSameNamesAndBytes)
{
    const std::string binary("\0\x01\xFFpartition\n", 13);
    write("in/top.p1.cmp.cdb", binary);
    write("in/top.p1.cmp.hdb", "");
    write("in/top.p1.cmp.rcf", std::string(200'000, 'r'));
    ASSERT_TRUE(pack({"in/top.p1.cmp.cdb", "in/top.p1.cmp.hdb", "in/top.p1.cmp.rcf"}));

    ASSERT_TRUE(restore("out.zxp", "restored"));
    EXPECT_EQ(
        FIO_FILE_SYSTEM::find_files("restored/*"),
        (std::vector<std::string>{"restored/top.p1.cmp.cdb", "restored/top.p1.cmp.hdb", "restored/top.p1.cmp.rcf"}));
    EXPECT_EQ(fio_read_file("restored/top.p1.cmp.cdb"), binary);
    EXPECT_EQ(fio_read_file("restored/top.p1.cmp.hdb"), "");
    EXPECT_EQ(fio_read_file("restored/top.p1.cmp.rcf"), std::string(200'000, 'r'));
    EXPECT_TRUE(m_messages.all().empty());
}

TEST_F(Archiver, TheSameFilesGiveTheSameBytesAndALogWhenAsked)
{
    write("in/a", "alpha");
    ASSERT_TRUE(pack({"in/a"}, "first.zxp"));
    ASSERT_TRUE(pack({"in/a"}, "second.zxp"));
    EXPECT_EQ(fio_read_file("first.zxp"), fio_read_file("second.zxp"));

    ARC_ARCHIVE_REQUEST request;
    request.m_archive_path = "logged.zxp";
    request.m_file_list_path = "files";
    request.m_write_log = true;
    ASSERT_TRUE(arc_drl_archive(&request));
    EXPECT_THAT(fio_read_file("logged.zarlog").value_or(""), HasSubstr("a (5 bytes)"));
    // An archive is replaced only when the request says so.
    EXPECT_FALSE(arc_drl_archive(&request));
    EXPECT_THAT(m_messages.text(), HasSubstr("Can't write archive logged.zxp: the file exists already"));
}

TEST_F(Archiver, RefusesAListWithTwoFilesOfOneNameOrAMissingFile)
{
    std::filesystem::create_directories("in/other");
    write("in/a", "1");
    write("in/other/a", "2");
    EXPECT_FALSE(pack({"in/a", "in/other/a"}));
    EXPECT_THAT(m_messages.text(), HasSubstr("the list names two files a"));
    EXPECT_FALSE(pack({"in/missing"}));
    EXPECT_THAT(m_messages.text(), HasSubstr("in/missing"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("out.zxp"));
}

TEST_F(Archiver, ADamagedOrTruncatedArchiveIsAnErrorThatNamesItAndRestoresNothing)
{
    write("in/a", std::string(50'000, 'a'));
    write("in/b", "b");
    ASSERT_TRUE(pack({"in/a", "in/b"}));
    const std::string bytes = fio_read_file("out.zxp").value();
    write("truncated.zxp", bytes.substr(0, bytes.size() / 2));
    std::string damaged = bytes;
    damaged[damaged.size() / 2] ^= 0x5A;
    write("damaged.zxp", damaged);
    // The members read as they were, but the compressed data no longer match the checksum in its trailer.
    std::string unchecked = bytes;
    unchecked[unchecked.size() - 8] ^= 0x01;
    write("checksum.zxp", unchecked);
    write("text.zxp", "this is no archive");

    for (const char* broken : {"truncated.zxp", "damaged.zxp", "checksum.zxp", "text.zxp", "absent.zxp"}) {
        m_messages.clear();
        EXPECT_FALSE(restore(broken, "restored")) << broken;
        EXPECT_THAT(m_messages.text(), HasSubstr(fmt::format("Can't restore archive {}", broken)));
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists("restored")) << broken;
    }
}

TEST_F(Archiver, NeverWritesOutsideItsTargetFolder)
{
    struct CASE {
        const char* member;
        unsigned type;
        const char* reason;
    };
    const CASE cases[] = {
        {"../escaped", AE_IFREG, "leads out of the destination folder"},
        {"sub/../../escaped", AE_IFREG, "leads out of the destination folder"},
        {"/tmp/escaped", AE_IFREG, "has an absolute path"},
        {"link", AE_IFLNK, "is not a plain file"},
    };
    for (const CASE& row : cases) {
        m_messages.clear();
        write_foreign_archive("evil.zxp", row.member, row.type);
        EXPECT_FALSE(restore("evil.zxp", "target/inner")) << row.member;
        EXPECT_THAT(m_messages.text(), HasSubstr(row.reason)) << row.member;
    }
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("target"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("escaped"));

    // Nor through a link that lies in the target folder already.
    std::filesystem::create_directories("target/inner");
    std::filesystem::create_directory_symlink(std::filesystem::absolute("in"), "target/inner/sub");
    write_foreign_archive("evil.zxp", "sub/planted");
    EXPECT_FALSE(restore("evil.zxp", "target/inner"));
    EXPECT_THAT(m_messages.text(), HasSubstr("through a symbolic link"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("in/planted"));

    // A member in a subfolder of its own is fine.
    write_foreign_archive("nested.zxp", "sub2/kept");
    EXPECT_TRUE(restore("nested.zxp", "target/inner"));
    EXPECT_EQ(fio_read_file("target/inner/sub2/kept"), "bad");
}

} // namespace
