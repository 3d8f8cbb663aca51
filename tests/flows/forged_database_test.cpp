// Databases whose contents were changed and whose checksums were made right again, as a hostile user can: the tools
// refuse each with an error or take it, but no forged field ends one in a crash or an internal error.

#include "flows/damage.h"
#include "flows/demo_fixture.h"

#include <cstring>
#include <random>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// The envelope of a database: a magic number of 8 bytes, the kind and the version of 4 bytes each, then the size and
// the checksum of the contents, of 8 bytes each.
constexpr std::size_t k_checksum_offset = 24;
constexpr std::size_t k_contents_offset = 32;

std::uint32_t crc32_of(std::string_view bytes)
{
    constexpr std::uint32_t k_polynomial = 0xEDB88320;
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (crc & 1 ? k_polynomial : 0);
    }
    return ~crc;
}

std::uint64_t read_checksum(const std::string& file_bytes)
{
    std::uint64_t checksum = 0;
    std::memcpy(&checksum, file_bytes.data() + k_checksum_offset, sizeof checksum);
    return checksum;
}

void write_checksum(std::string& file_bytes)
{
    const std::uint64_t checksum = crc32_of(std::string_view(file_bytes).substr(k_contents_offset));
    std::memcpy(file_bytes.data() + k_checksum_offset, &checksum, sizeof checksum);
}

// Changes a byte of the contents and makes the checksum right. The hierarchy file records the checksum of the netlist
// file that was saved with it, so that record is made right too.
void forge(const std::string& file, std::mt19937& random)
{
    std::string bytes = read_text_file(file);
    const std::uint64_t old_checksum = read_checksum(bytes);
    const std::size_t position = k_contents_offset + random() % (bytes.size() - k_contents_offset);
    bytes[position] = static_cast<char>(bytes[position] ^ (1 + random() % 255));
    write_checksum(bytes);
    write_text_file(file, bytes);
    if (!file.ends_with(".cdb"))
        return;

    const std::string hierarchy_file = file.substr(0, file.size() - std::strlen(".cdb")) + ".hdb";
    std::string hierarchy = read_text_file(hierarchy_file);
    const std::uint64_t new_checksum = read_checksum(bytes);
    const std::string_view old_record(reinterpret_cast<const char*>(&old_checksum), sizeof old_checksum);
    const std::size_t record = hierarchy.find(old_record, k_contents_offset);
    ASSERT_NE(record, std::string::npos) << hierarchy_file;
    std::memcpy(hierarchy.data() + record, &new_checksum, sizeof new_checksum);
    write_checksum(hierarchy);
    write_text_file(hierarchy_file, hierarchy);
}

struct FORGED_DATABASE {
    const char* file;
    const char* reader;
};

constexpr FORGED_DATABASE k_databases[] = {
    {"db/demo.map.cdb", "palvor_fit"},
    {"db/demo.map.hdb", "palvor_fit"},
    {"db/demo.cmp.cdb", "palvor_asm"},
    {"db/demo.cmp.hdb", "palvor_asm"},
};

struct ForgedDatabase : testing::TestWithParam<FORGED_DATABASE>, DEMO {};

INSTANTIATE_TEST_SUITE_P(Each, ForgedDatabase, testing::ValuesIn(k_databases));

// Each round forges another byte. A long run sets PALVOR_DAMAGE_ROUNDS.
TEST_P(ForgedDatabase, IsRefusedWithAnErrorOrTakenButNeverEndsAToolAbnormally)
{
    const auto [file, reader] = GetParam();
    ASSERT_SUCCEEDS(compile());
    const std::map<std::string, std::string> good = regular_files(".");
    const char* rounds = std::getenv("PALVOR_DAMAGE_ROUNDS");
    constexpr int k_default_rounds = 8;

    std::mt19937 random(7);
    for (int round = rounds ? 8 * std::atoi(rounds) : k_default_rounds; round > 0; --round) {
        forge(file, random);
        const PROGRAM_RESULT result = run_tool(reader);
        SCOPED_TRACE(result.output);
        EXPECT_TRUE(result.status == EXIT_SUCCESS || result.status == EXIT_FAILURE) << result.status;
        if (result.status != EXIT_SUCCESS) {
            EXPECT_THAT(result.output, AllOf(HasSubstr("Error"), HasSubstr("was unsuccessful")));
        }
        restore(good);
    }
}

} // namespace
