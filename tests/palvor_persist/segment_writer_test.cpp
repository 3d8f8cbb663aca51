#include "platform/persist/pdb_segment.h"
#include "support/base/test_support.h"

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
