#include "platform/persist/pdb_segment.h"
#include "support/base/test_support.h"

#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using testing::HasSubstr;

namespace {

constexpr PDB_SEGMENT_INFO k_names{"name list", ".names", 2};
constexpr const char* k_path = "db/top.names";

using NAMES = std::vector<std::string>;

void save(const NAMES& names, const PDB_SEGMENT_INFO& segment = k_names)
{
    pdb_write_segment(k_path, segment, [&](PDB_SEGMENT_WRITER& writer) { writer(names); });
}

NAMES load()
{
    NAMES names;
    pdb_read_segment(k_path, k_names, [&](PDB_SEGMENT_READER& reader) { reader(names); });
    return names;
}

auto is_refused_with(const std::string& reason)
{
    return testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::AllOf(HasSubstr(k_path), HasSubstr(reason)));
}

} // namespace

TEST(Database, EveryChangedOrMissingByteIsNoticed)
{
    const TEMP_FOLDER folder;
    save({"clk", "q"});
    EXPECT_EQ(load(), (NAMES{"clk", "q"}));

    const std::string sound = read_text_file(k_path);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        std::string changed = sound;
        changed[i] ^= 0x10;
        std::ofstream(k_path) << changed;
        EXPECT_THAT(load, is_refused_with("")) << "byte " << i;
        std::ofstream(k_path) << sound.substr(0, i);
        EXPECT_THAT(load, is_refused_with("truncated")) << "size " << i;
    }
}

// A file that a read found sound is not summed again while it stays as it was; changed in place, which gives it a new
// time of writing, or replaced by another file, it is checked again. A file written by an earlier run, as the first
// two are, has its time an hour back; the last is changed in place within the tick of the file system's clock in
// which it was written, so that it keeps its time.
TEST(Database, AFileFoundSoundIsCheckedAgainOnceItChanges)
{
    const auto times_of = [] {
        struct stat status {};
        EXPECT_EQ(stat(k_path, &status), 0);
        return std::array<timespec, 2>{status.st_atim, status.st_mtim};
    };
    const auto set_times = [](const std::array<timespec, 2>& times) {
        ASSERT_EQ(utimensat(AT_FDCWD, k_path, times.data(), 0), 0);
    };
    const auto in_place = [](const std::string& bytes) { std::ofstream(k_path) << bytes; };
    const auto replaced = [](const std::string& bytes) {
        const std::string other = std::string(k_path) + ".new";
        std::ofstream(other) << bytes;
        ASSERT_EQ(std::rename(other.c_str(), k_path), 0);
    };
    const auto in_place_in_one_tick = [&](const std::string& bytes) {
        const std::array<timespec, 2> times = times_of();
        in_place(bytes);
        set_times(times);
    };
    struct CHANGE {
        const char* how;
        bool is_of_an_earlier_run;
        std::function<void(const std::string&)> change;
    };
    const CHANGE changes[] = {
        {"in place", true, in_place}, {"replaced", true, replaced}, {"in one tick", false, in_place_in_one_tick}};
    for (const CHANGE& change : changes) {
        const TEMP_FOLDER folder;
        save({"clk", "q"});
        if (change.is_of_an_earlier_run) {
            const time_t an_hour_ago = time(nullptr) - 3600;
            set_times({timespec{an_hour_ago, 0}, timespec{an_hour_ago, 0}});
        }
        EXPECT_EQ(load(), (NAMES{"clk", "q"})) << change.how;
        EXPECT_EQ(load(), (NAMES{"clk", "q"})) << change.how;

        std::string changed = read_text_file(k_path);
        changed.back() ^= 0x10;
        change.change(changed);
        EXPECT_THAT(load, is_refused_with("checksum")) << change.how;
    }
}

// A check begun ahead answers for the file that its path names when the answer is asked for: the one that it began
// on, or one put in its place since, or the file of another path, each checked as pdb_check_file() checks it.
TEST(Database, ACheckBegunAheadAnswersForTheFileAsItStands)
{
    const auto replace = [](const std::string& path, const std::string& bytes) {
        const std::string other = path + ".new";
        std::ofstream(other) << bytes;
        ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    };
    struct CASE {
        const char* what;
        bool is_damaged_at_start;
        std::optional<bool> is_damaged_when_asked; // replaced by then where set
        bool asks_of_another_file;
        bool is_refused;
    };
    const CASE cases[] = {
        {"sound", false, std::nullopt, false, false},         {"damaged", true, std::nullopt, false, true},
        {"damaged once begun", false, true, false, true},     {"mended once begun", true, false, false, false},
        {"of another file", false, std::nullopt, true, true},
    };
    const std::string another = std::string(k_path) + ".other";
    for (const CASE& test : cases) {
        const TEMP_FOLDER folder;
        save({"clk", "q"});
        const std::string sound = read_text_file(k_path);
        std::string damaged = sound;
        damaged.back() ^= 0x10;
        if (test.is_damaged_at_start)
            replace(k_path, damaged);
        replace(another, damaged);

        const std::unique_ptr<PDB_CHECK_AHEAD> check = PDB_CHECK_AHEAD::start(k_path);
        ASSERT_NE(check, nullptr) << test.what;
        if (test.is_damaged_when_asked)
            replace(k_path, *test.is_damaged_when_asked ? damaged : sound);
        const std::string asked = test.asks_of_another_file ? another : k_path;
        if (test.is_refused)
            EXPECT_THAT([&] { check->check(asked); }, testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(
                                                          testing::AllOf(HasSubstr(asked), HasSubstr("checksum"))))
                << test.what;
        else
            EXPECT_NO_THROW(check->check(asked)) << test.what;
    }
    const TEMP_FOLDER folder;
    EXPECT_EQ(PDB_CHECK_AHEAD::start(k_path), nullptr) << "a missing file";
}

// A regular file is mapped and another is read; either way the contents and their checks are the same.
TEST(Database, AFileThatIsNoRegularOneIsReadAsWell)
{
    const TEMP_FOLDER folder;
    save({"clk", "q"});
    const std::string sound = read_text_file(k_path);
    for (const std::string& bytes : {sound, sound.substr(0, sound.size() - 1)}) {
        std::remove(k_path);
        ASSERT_EQ(mkfifo(k_path, 0600), 0);
        std::thread writer([&] { std::ofstream(k_path, std::ios::binary) << bytes; });
        if (bytes == sound)
            EXPECT_EQ(load(), (NAMES{"clk", "q"}));
        else
            EXPECT_THAT(load, is_refused_with("truncated"));
        writer.join();
    }
}

TEST(Database, RefusesAnotherVersionKindOrLayout)
{
    const TEMP_FOLDER folder;
    EXPECT_THAT(load, is_refused_with("Can't read"));
    save({}, {k_names.kind, k_names.extension, k_names.version + 1});
    EXPECT_THAT(load, is_refused_with("a newer version"));
    save({}, {"report", k_names.extension, k_names.version});
    EXPECT_THAT(load, is_refused_with("it holds no name list"));
    pdb_write_file(k_path, k_names, "abc");
    EXPECT_THAT(load, is_refused_with("damaged"));
}

// Stored files are read back without a change of version, so the bytes of a field must not change.
TEST(Database, FieldsKeepTheirBinaryLayout)
{
    const TEMP_FOLDER folder;
    pdb_write_segment(k_path, k_names, [](PDB_SEGMENT_WRITER& writer) {
        writer(std::uint16_t{0x0102}, std::string("ab"), std::vector<std::int32_t>{-1}, std::optional<bool>(true));
    });
    using namespace std::string_literals;
    const std::string expected = "\x02\x01"s                             // the number, little-endian
                                 + "\x02\0\0\0\0\0\0\0ab"s               // a size of 64 bits, then the text
                                 + "\x01\0\0\0\0\0\0\0\xff\xff\xff\xff"s // the vector
                                 + "\0\x01"s;                            // not absent, then the value
    EXPECT_EQ(pdb_read_file(k_path, k_names), expected);

    std::uint16_t number = 0;
    std::string text;
    std::vector<std::int32_t> values;
    std::optional<bool> flag;
    pdb_read_segment(k_path, k_names, [&](PDB_SEGMENT_READER& reader) { reader(number, text, values, flag); });
    EXPECT_EQ(number, 0x0102);
    EXPECT_EQ(text, "ab");
    EXPECT_THAT(values, testing::ElementsAre(-1));
    EXPECT_EQ(flag, true);
}

// A changed byte whose checksum has been made right again: the contents themselves must be checked before they are
// used.
TEST(Database, ForgedContentsBehindAValidChecksumAreRefusedBeforeAnythingIsReserved)
{
    using namespace std::string_literals;
    const TEMP_FOLDER folder;
    const std::pair<std::string, const char*> cases[] = {
        {"\x04\0\0\0\0\0\x80\0"s, "a count is larger than what is left"}, // 2^55 names
        {"\x01\0\0\0\0\0\0\0\xff\xff\xff\xff\xff\xff\xff\x7f"s,
         "a count is larger than what is left"},     // a text of 2^63 bytes
        {"\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"s, ""}, // one empty name: sound
    };
    for (const auto& [contents, reason] : cases) {
        pdb_write_file(k_path, k_names, contents);
        if (*reason)
            EXPECT_THAT(load, is_refused_with(reason)) << reason;
        else
            EXPECT_EQ(load(), NAMES{""});
    }

    pdb_write_file(k_path, k_names, "\x10"s);
    bool flag = false;
    EXPECT_THAT([&] { pdb_read_segment(k_path, k_names, [&](PDB_SEGMENT_READER& reader) { reader(flag); }); },
                is_refused_with("a truth value is neither 0 nor 1"));
}
