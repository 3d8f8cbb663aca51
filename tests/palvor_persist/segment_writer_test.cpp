#include "platform/base/file_system.h"
#include "platform/persist/pdb_segment.h"
#include "platform/persist/pdb_streamed_file.h"
#include "support/base/test_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr PDB_SEGMENT_INFO k_words{"word list", ".words", 1};

} // namespace

// The writer grows its buffer many times over for a large database, with the envelope kept in front of the contents:
// the file must be the one that the contents alone give, whatever their size.
TEST(SegmentWriter, WritesTheSameFileAsItsContentsAloneAtEverySize)
{
    const TEMP_FOLDER folder;
    for (const std::size_t words : {0, 1, 1000, 3'000'000}) {
        std::vector<std::uint32_t> written(words);
        for (std::size_t i = 0; i < words; ++i)
            written[i] = static_cast<std::uint32_t>(i * 2654435761U);
        pdb_write_segment("streamed.words", k_words, [&](PDB_SEGMENT_WRITER& writer) {
            for (const std::uint32_t word : written)
                writer(word);
        });
        const std::string contents(reinterpret_cast<const char*>(written.data()), words * sizeof(std::uint32_t));
        pdb_write_file("whole.words", k_words, contents);
        EXPECT_EQ(read_text_file("streamed.words"), read_text_file("whole.words")) << words << " words";

        std::vector<std::uint32_t> read(words);
        pdb_read_segment("streamed.words", k_words, [&](PDB_SEGMENT_READER& reader) {
            for (std::uint32_t& word : read)
                reader(word);
        });
        EXPECT_EQ(read, written) << words << " words";
    }
}

// A large database reaches its file in parts: one that fails before its end must leave the file that was there, and no
// half-written file under another name.
TEST(SegmentWriter, AWriteThatFailsPartWayKeepsTheOldFile)
{
    const TEMP_FOLDER folder;
    const std::vector<std::uint32_t> old_words = {1, 2, 3};
    pdb_write_segment("db/kept.words", k_words, [&](PDB_SEGMENT_WRITER& writer) { writer(old_words); });
    const std::string old_file = read_text_file("db/kept.words");

    // Far more than the writer holds at a time.
    constexpr std::uint32_t k_words_before_failure = 4'000'000;
    EXPECT_THROW(pdb_write_segment("db/kept.words", k_words,
                                   [&](PDB_SEGMENT_WRITER& writer) {
                                       for (std::uint32_t word = 0; word < k_words_before_failure; ++word)
                                           writer(word);
                                       throw PDB_DATABASE_EXCEPTION("the netlist cannot be written");
                                   }),
                 PDB_DATABASE_EXCEPTION);
    EXPECT_EQ(read_text_file("db/kept.words"), old_file);
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("db/*"), std::vector<std::string>{"db/kept.words"});
}

// A save writes a file that only takes its place when committed, after another has taken its own: until then the old
// file stays, a file dropped uncommitted leaves nothing beside it, and the stamp told beforehand is the committed
// file's, as it is of contents that a device takes whole.
TEST(SegmentWriter, AWrittenFileTakesItsPlaceOnlyWhenCommitted)
{
    const TEMP_FOLDER folder;
    pdb_write_segment("db/kept.words", k_words, [&](PDB_SEGMENT_WRITER& writer) { writer(std::uint32_t{1}); });
    const std::string old_file = read_text_file("db/kept.words");
    // Far more than the writer holds at a time.
    const auto write_words = [](PDB_SEGMENT_WRITER& writer) {
        for (std::uint32_t word = 0; word < 4'000'000; ++word)
            writer(word);
    };

    {
        const PDB_WRITTEN_SEGMENT dropped = pdb_write_segment_uncommitted("db/kept.words", k_words, write_words);
    }
    EXPECT_EQ(read_text_file("db/kept.words"), old_file);
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("db/*"), std::vector<std::string>{"db/kept.words"});

    PDB_WRITTEN_SEGMENT written = pdb_write_segment_uncommitted("db/kept.words", k_words, write_words);
    EXPECT_EQ(read_text_file("db/kept.words"), old_file);
    written.commit();
    EXPECT_NE(read_text_file("db/kept.words"), old_file);
    EXPECT_EQ(pdb_read_stamp("db/kept.words"), written.stamp());

    std::filesystem::create_symlink("/dev/null", "null.words");
    EXPECT_EQ(pdb_write_segment_uncommitted("null.words", k_words, write_words).stamp(), written.stamp());
}

// A device takes the database whole, and stays what it is.
TEST(SegmentWriter, ADatabaseForADeviceGoesToIt)
{
    const TEMP_FOLDER folder;
    std::filesystem::create_symlink("/dev/null", "null.words");
    pdb_write_segment("null.words", k_words, [&](PDB_SEGMENT_WRITER& writer) { writer(std::uint32_t{7}); });
    EXPECT_TRUE(std::filesystem::is_symlink("null.words"));
}

// The room for the envelope reaches a streamed file before the envelope does: it must not carry whatever the heap held
// there, as the block that the writer's first buffer is likely to reuse does.
TEST(SegmentWriter, TheRoomForTheEnvelopeHoldsNoStaleBytes)
{
    constexpr std::size_t k_first_buffer = 4096;
    constexpr unsigned char k_stale = 0x5A;
    void* stale = std::malloc(k_first_buffer);
    ASSERT_NE(stale, nullptr);
    std::memset(stale, k_stale, k_first_buffer);
    std::free(stale);
    const PDB_SEGMENT_WRITER writer;
    EXPECT_EQ(writer.rest(), std::string(k_pdb_envelope_bytes, '\0'));
}

// Contents that another writer made reach a streamed file from that writer's buffer where they are a part or more,
// and the maker goes on in a fresh buffer: the file must be the one that the contents alone give, whether each of the
// maker's contents was copied or handed over.
TEST(SegmentWriter, ContentsMadeApartGiveTheFileOfTheContentsAloneWhetherCopiedOrHandedOver)
{
    const TEMP_FOLDER folder;
    // Words of each made part: fewer than a part holds, several parts, and again fewer.
    const std::vector<std::uint32_t> runs = {1000, 300'000, 7, 200'000, 1000};
    std::vector<std::uint32_t> written;
    PDB_SEGMENT_WRITER made;
    pdb_write_segment("streamed.words", k_words, [&](PDB_SEGMENT_WRITER& writer) {
        for (const std::uint32_t run : runs) {
            made.clear();
            for (std::uint32_t word = 0; word < run; ++word) {
                const std::uint32_t value = (static_cast<std::uint32_t>(written.size()) + word) * 2654435761U;
                made(value);
                written.push_back(value);
            }
            writer.save_made(made);
        }
    });
    const std::string contents(reinterpret_cast<const char*>(written.data()), written.size() * sizeof(std::uint32_t));
    pdb_write_file("whole.words", k_words, contents);
    EXPECT_TRUE(read_text_file("streamed.words") == read_text_file("whole.words"));
}

// Room taken ahead of contents whose size is told beforehand may be less than what the writer holds already, or far
// more: the contents written before and after it, and the room for the envelope in front, must stay as they are.
TEST(SegmentWriter, RoomTakenAheadKeepsTheContentsAroundIt)
{
    constexpr std::uint32_t k_words_each_side = 3000;
    for (const std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{20'000}, std::size_t{1} << 24}) {
        PDB_SEGMENT_WRITER writer;
        std::vector<std::uint32_t> written;
        const auto write_words = [&] {
            for (std::uint32_t word = 0; word < k_words_each_side; ++word) {
                const std::uint32_t value = (static_cast<std::uint32_t>(written.size()) + 1) * 2654435761U;
                writer(value);
                written.push_back(value);
            }
        };
        write_words();
        writer.reserve(room);
        write_words();
        const std::string contents(reinterpret_cast<const char*>(written.data()),
                                   written.size() * sizeof(std::uint32_t));
        EXPECT_TRUE(writer.bytes() == contents) << room << " bytes of room";
        EXPECT_EQ(writer.rest().substr(0, k_pdb_envelope_bytes), std::string(k_pdb_envelope_bytes, '\0'));
    }
}
