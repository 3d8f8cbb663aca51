// Databases whose contents were changed and whose checksums were made right again, as a hostile user can: the tools
// refuse each with an error or take it, but no forged field ends one in a crash or an internal error.

#include "flows/damage.h"
#include "flows/demo_fixture.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <cstring>
#include <functional>
#include <random>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// The envelope of a database: a magic number of 8 bytes, the kind and the version of 4 bytes each, then the size and
// the checksum of the contents, of 8 bytes each.
constexpr std::size_t k_size_offset = 16;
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

void write_checksum(std::string& file_bytes)
{
    const std::uint64_t checksum = crc32_of(std::string_view(file_bytes).substr(k_contents_offset));
    std::memcpy(file_bytes.data() + k_checksum_offset, &checksum, sizeof checksum);
}

// The size and the checksum of a file's contents, as its envelope holds them.
std::string read_stamp(const std::string& file_bytes)
{
    return file_bytes.substr(k_size_offset, k_contents_offset - k_size_offset);
}

// The hierarchy file records the stamp of the netlist file that was saved with it: a netlist file whose contents were
// changed has that record made right too.
void record_stamp(const std::string& file, const std::string& old_stamp)
{
    const std::string hierarchy_file = file.substr(0, file.size() - std::strlen(".cdb")) + ".hdb";
    std::string hierarchy = read_text_file(hierarchy_file);
    const std::size_t record = hierarchy.find(old_stamp, k_contents_offset);
    ASSERT_NE(record, std::string::npos) << hierarchy_file;
    hierarchy.replace(record, old_stamp.size(), read_stamp(read_text_file(file)));
    write_checksum(hierarchy);
    write_text_file(hierarchy_file, hierarchy);
}

// Changes a byte of the contents and makes the checksum right.
void forge(const std::string& file, std::mt19937& random)
{
    std::string bytes = read_text_file(file);
    const std::string old_stamp = read_stamp(bytes);
    const std::size_t position = k_contents_offset + random() % (bytes.size() - k_contents_offset);
    bytes[position] = static_cast<char>(bytes[position] ^ (1 + random() % 255));
    write_checksum(bytes);
    write_text_file(file, bytes);
    if (file.ends_with(".cdb"))
        record_stamp(file, old_stamp);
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
    constexpr int k_default_rounds = 16;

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

// A fit changed where the tools take it for granted, saved as it is and recorded as the fit of the project.
struct FORGED_FIT {
    const char* change;
    std::function<void(CDB_CHIP_DB_ENTRY&)> make;
    const char* refusal;
};

CDB_ATOM_NODE* find_atom(const CDB_CHIP_DB_ENTRY& chip, bool (CDB_ATOM_NODE::*is_kind)() const)
{
    for (CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
        if ((atom->*is_kind)())
            return atom;
    ADD_FAILURE() << "the demo lacks an atom of the kind";
    return nullptr;
}

// The input that is routed through an element which passes the signal on to others.
CDB_RE_OBJECT* find_routed_input(const CDB_CHIP_DB_ENTRY& chip, bool of_atom)
{
    for (const CDB_RE_NODE* node : chip.get_re_netlist()->nodes())
        for (CDB_RE_OBJECT* input : node->iterms())
            if (input->get_source() && node->is_routing_resource() != of_atom &&
                (of_atom || node->get_single_oterm()->has_fanout()))
                return input;
    ADD_FAILURE() << "the demo's routing lacks such an input";
    return nullptr;
}

const FORGED_FIT k_forged_fits[] = {
    {"the first word of a memory after its last",
     [](CDB_CHIP_DB_ENTRY& chip) {
         CDB_ATOM_NODE* ram = find_atom(chip, &CDB_ATOM_NODE::is_ram);
         ram->set(CGA_UINT_FIRST_ADDRESS, ram->get_or(CGA_UINT_LAST_ADDRESS, 0u) + 1);
     },
     "a memory's port has its first word after its last"},
    {"an address bit of a memory on a pin that no address has",
     [](CDB_CHIP_DB_ENTRY& chip) {
         CDB_ATOM_NODE* ram = find_atom(chip, &CDB_ATOM_NODE::is_ram);
         std::vector<int> pins = ram->get_or(CGA_INT_VEC_PORT_A_ADDRESS_PINS, {});
         ASSERT_FALSE(pins.empty());
         pins.back() = 49922;
         ram->set(CGA_INT_VEC_PORT_A_ADDRESS_PINS, pins);
     },
     "a memory's address bit is on no pin of an address"},
    {"a multiplier wider than the blocks of the family",
     [](CDB_CHIP_DB_ENTRY& chip) { find_atom(chip, &CDB_ATOM_NODE::is_mac_mult)->set(CGA_UINT_MAC_BASE_WIDTH, 221u); },
     "have no multipliers of 221 bits"},
    {"a DSP output in a mode that the blocks of the family lack",
     [](CDB_CHIP_DB_ENTRY& chip) { find_atom(chip, &CDB_ATOM_NODE::is_mac_out)->set(CGA_ENUM_MAC_MODE, 1); },
     "only \"Output Only\""},
    {"a slice of a memory one word deeper than its port",
     [](CDB_CHIP_DB_ENTRY& chip) {
         CDB_ATOM_NODE* ram = find_atom(chip, &CDB_ATOM_NODE::is_ram);
         const std::uint32_t last_word = ram->get_or(CGA_UINT_LAST_ADDRESS, 0u) + 1;
         for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
             std::vector<CDB_RAM_SLICE_INFO> slices = ram->get_or(port, {});
             for (CDB_RAM_SLICE_INFO& slice : slices)
                 slice.logical_depth = std::max(slice.logical_depth, last_word + 1);
             if (port == CDB_RAM_PORT_A) {
                 ASSERT_FALSE(slices.empty());
                 slices.front().first_address = ram->get_or(CGA_UINT_FIRST_ADDRESS, 0u);
                 slices.front().last_address = last_word;
             }
             ram->set(port, slices);
         }
     },
     "has a slice of more words than its port"},
    {"a memory that reads its words through a port without a data width",
     [](CDB_CHIP_DB_ENTRY& chip) { find_atom(chip, &CDB_ATOM_NODE::is_ram)->set(CGA_UINT_DATA_WIDTH, 0u); },
     "memory \"rom:wave|block\" has data lines on port A, but no data width"},
    {"a memory whose contents are laid out in a width that its block lacks",
     [](CDB_CHIP_DB_ENTRY& chip) { find_atom(chip, &CDB_ATOM_NODE::is_ram)->set(CGA_UINT_DATA_WIDTH_MODE, 3u); },
     "memory \"rom:wave|block\" is used 3 bits wide, which its block cannot be"},
    {"a routing element that lost its driver",
     [](CDB_CHIP_DB_ENTRY& chip) { find_routed_input(chip, false)->remove_fanin(); },
     "drives others, but nothing drives it"},
    {"a routed input of an atom that lost its driver",
     [](CDB_CHIP_DB_ENTRY& chip) { find_routed_input(chip, true)->remove_fanin(); },
     "is connected, but its routing has no driver"},
};

struct ForgedFit : testing::TestWithParam<FORGED_FIT>, DEMO {};

INSTANTIATE_TEST_SUITE_P(Each, ForgedFit, testing::ValuesIn(k_forged_fits));

TEST_P(ForgedFit, IsRefusedByTheAssemblerWithAnError)
{
    const FORGED_FIT& forged = GetParam();
    ASSERT_SUCCEEDS(compile());
    const std::string file = "db/demo.cmp.cdb";
    const std::string old_stamp = read_stamp(read_text_file(file));
    const std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = CDB_CHIP_DB_ENTRY::load(file);
    forged.make(*chip);
    chip->save(file);
    record_stamp(file, old_stamp);

    const PROGRAM_RESULT result = run_tool("palvor_asm");
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output, AllOf(HasSubstr(forged.refusal), HasSubstr("was unsuccessful")));
}

} // namespace
