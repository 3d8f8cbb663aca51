// Netlist databases that a reader must refuse: counts larger than the file holds, fields of a former layout, impossible
// and forged fields, and fan-outs that contradict themselves.
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_segment.h"
#include "support/base/address_space.h"
#include "support/base/test_support.h"
#include "support/netlist/test_netlist.h"

#include <cstring>
#include <functional>
#include <limits>

// An atom whose count of inputs, forged, is as large as the rest of the file, which a memory's contents fill: the
// inputs' list in memory would take many times the file's bytes, and the read refuses the file without reserving it.
TEST(Database, ACountOfInputsLargerThanTheFileHoldsIsRefusedEvenWhereMemoryIsScarce)
{
    if (!k_address_space_can_be_limited)
        GTEST_SKIP() << "the sanitizer's allocator reserves more than the limit leaves";
    constexpr std::uint64_t k_marking_mask = 0x0123'4567'89AB'CDEF;
    constexpr std::size_t k_content_bits = std::size_t{256} << 20;
    std::string bytes;
    {
        TEST_NETLIST design;
        // Five inputs make a table of six, whose mask keeps all 64 bits of the marking.
        design.lut("marked", std::vector(5, design.out(design.lut("source"))), k_marking_mask);
        design.ram("filler", 4, 1)->set(CGA_BITVEC_RAM_CONTENT, ZTL_BOOL_VECTOR(k_content_bits));
        bytes = cdb_write_chip_bytes(*design.chip());
    }
    // The marked table's mask is its last parameter, and its count of inputs follows.
    const std::size_t mask_at = bytes.find(std::string_view(reinterpret_cast<const char*>(&k_marking_mask), 8));
    ASSERT_NE(mask_at, std::string::npos);
    const std::size_t count_at = mask_at + sizeof k_marking_mask;
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data() + count_at, sizeof count);
    ASSERT_EQ(count, 5);
    count = std::numeric_limits<std::int32_t>::max();
    std::memcpy(bytes.data() + count_at, &count, sizeof count);

    EXPECT_EXIT(
        {
            limit_address_space(k_content_bits / 2);
            try {
                cdb_read_chip_bytes(bytes, "chip.cdb");
            } catch (const PDB_DATABASE_EXCEPTION& refusal) {
                std::fputs(refusal.what(), stderr);
                std::exit(0);
            }
            std::exit(1);
        },
        testing::ExitedWithCode(0), testing::HasSubstr("chip.cdb"));
}

// Files of the layouts before the region masks and the virtual pins' kinds are of an older version.
TEST(Database, AFileOfAFormerLayoutIsOfAnOlderVersion)
{
    const TEMP_FOLDER folder;
    const struct {
        PDB_SEGMENT_INFO segment;
        std::function<void()> load;
        const char* expected;
    } cases[] = {
        {{"chip entry", ".cdb", 1}, [] { CDB_CHIP_DB_ENTRY::load("old.cdb"); }, "(format 1, expected 3)"},
        {{"chip entry", ".cdb", 2}, [] { CDB_CHIP_DB_ENTRY::load("old.cdb"); }, "(format 2, expected 3)"},
        {{"atom netlist", ".cdb", 1}, [] { cdb_load_atom_netlist("old.cdb"); }, "(format 1, expected 2)"},
    };
    for (const auto& row : cases) {
        pdb_write_segment("old.cdb", row.segment, [](PDB_SEGMENT_WRITER& out) { out(false); });
        EXPECT_THAT(row.load, testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr(fmt::format(
                                  "old.cdb\" was written by an older version of the software {}", row.expected))))
            << row.segment.kind << " " << row.segment.version;
    }
}

// A field that a valid checksum covers but that holds what no netlist can: the load refuses it, naming the file.
TEST(Database, AnImpossibleFieldIsRefused)
{
    struct FIELD {
        const char* what;
        std::function<void(TEST_NETLIST&, int)> set; // to a value that fits in a byte
        int value;
        int other_value;
        int impossible;
        const char* refusal;
    };
    const FIELD fields[] = {
        {"delay chain",
         [](TEST_NETLIST& design, int setting) {
             design.connect(design.out(design.lut("a")), design.lut("b"), DB_DATA_A)
                 ->set_delay_chain(DB_PAD_TO_CORE_DELAY, setting, true);
         },
         77, 78, CDB_ATOM_ITERM::k_max_delay_chain_index + 1, "a delay chain has no such setting"},
        {"virtual pin",
         [](TEST_NETLIST& design, int value) {
             design.out(design.lut("a"))->set_virtual_io(static_cast<CDB_VIRTUAL_IO_ENUM>(value));
         },
         CDB_VIRTUAL_IO_INPUT, CDB_VIRTUAL_IO_OUTPUT, 5, "an output stands for an unknown kind of virtual pin"},
    };
    for (const FIELD& field : fields) {
        SCOPED_TRACE(field.what);
        const auto bytes_with = [&](int value) {
            TEST_NETLIST design;
            field.set(design, value);
            return cdb_write_chip_bytes(*design.chip());
        };
        std::string bytes = bytes_with(field.value);
        const std::string other = bytes_with(field.other_value);
        ASSERT_EQ(bytes.size(), other.size());
        // The two differ in their atoms' ids as well, which are never given twice.
        std::size_t at = 0;
        while (at < bytes.size() && !(bytes[at] == field.value && other[at] == field.other_value))
            ++at;
        ASSERT_LT(at, bytes.size());
        EXPECT_NE(cdb_read_chip_bytes(bytes, "chip.cdb"), nullptr);
        bytes[at] = static_cast<char>(field.impossible);
        EXPECT_THAT([&] { cdb_read_chip_bytes(bytes, "chip.cdb"); },
                    testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(
                        testing::AllOf(testing::HasSubstr("chip.cdb"), testing::HasSubstr(field.refusal))));
    }
}

// Fields that a valid checksum covers but whose values no netlist holds: a port that the atom's type has not, and
// values outside an enumeration, which later stages would look up in their tables.
// One bit of every word of a memory of 16 words of 200 bits.
CDB_RAM_SLICE_INFO memory_slice(std::uint32_t bit, std::uint32_t width = 200)
{
    return {.logical_depth = 16, .logical_width = width, .last_address = 15, .bit_number = bit};
}

struct FORGED_FIELD {
    const char* field;
    std::function<void(const TEST_NETLIST&, int)> make; // a chip whose field holds the value
    int first;
    int second; // another value, which tells the field's byte from the others
    int forged;
    const char* refusal;
};

const FORGED_FIELD k_forged_fields[] = {
    {"input port",
     [](const TEST_NETLIST& design, int port) {
         design.connect(design.out(design.lut("a")), design.lut("b"), static_cast<DB_INPUT_PORT_TYPE>(port));
     },
     DB_DATA_A, DB_DATA_B, DB_CLOCK, "an atom has an input that its type has not"},
    {"clock network",
     [](const TEST_NETLIST& design, int network) {
         design.connect(design.out(design.lut("a")), design.lut("b"), DB_DATA_A)
             ->set_global(static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(network));
     },
     CDB_GLOBAL_TYPE_AUTO, CDB_GLOBAL_TYPE_DEDICATED, 132, "the clock network of an input has no value 132"},
    {"chip option",
     [](const TEST_NETLIST& design, int mode) {
         design.lut("a");
         design.chip()->set_unused_pins_reserved_mode(static_cast<CDB_CHIP_DB_ENTRY::RESERVED_MODE>(mode));
     },
     CDB_CHIP_DB_ENTRY::RESERVED_AS_OUTPUT_DRIVING_UNSPECIFIED, CDB_CHIP_DB_ENTRY::RESERVED_BY_COMPILER, 99,
     "the chip's option unused_pins_reserved_mode has no value 99"},
    {"memory slice",
     [](const TEST_NETLIST& design, int bit) {
         design.lut("a")->set(CDB_RAM_PORT_A, std::vector{memory_slice(static_cast<std::uint32_t>(bit))});
     },
     150, 151, 250, "a memory slice lies outside its logical memory"},
    // Parameters are found by halving their list, which a changed key would leave out of order.
    {"parameter key",
     [](const TEST_NETLIST& design, int id) {
         CDB_ATOM_NODE* atom = design.lut("a");
         atom->set(static_cast<CGA_UINT_DATA_ENUM>(id), 1u);
         atom->set(CGA_UINT_LAST_ADDRESS, 1u);
     },
     38, 39, 200, "an atom's parameters are out of order"},
    {"first word of a memory",
     [](const TEST_NETLIST& design, int address) {
         design.ram("m", 4, 1)->set(CGA_UINT_FIRST_ADDRESS, static_cast<std::uint32_t>(address));
     },
     1, 2, 16, "a memory's port has its first word after its last"},
    {"words of a memory's contents",
     [](const TEST_NETLIST& design, int address) {
         CDB_ATOM_NODE* ram = design.ram("m", 4, 2);
         ram->set(CGA_BITVEC_RAM_CONTENT, ZTL_BOOL_VECTOR(32));
         ram->set(CGA_UINT_LAST_ADDRESS, static_cast<std::uint32_t>(address));
     },
     14, 15, 16, "a memory's contents lack bits of its words"},
    {"inputs of a look-up table's mask",
     [](const TEST_NETLIST& design, int inputs) { design.lut("a")->set(CGA_LUTMASK_SUM, CDB_LUTMASK(inputs, 0x5a)); },
     4, 5, CDB_LUTMASK::k_max_inputs + 1, "a LUT mask has too many inputs"},
    {"address pin of a memory",
     [](const TEST_NETLIST& design, int pin) {
         design.ram("m", 2, 1)->set(CGA_INT_VEC_PORT_A_ADDRESS_PINS, std::vector{0, pin});
     },
     30, 31, 32, "a memory's address bit is on no pin of an address"},
};

TEST(Database, ForgedFieldsAreRefused)
{
    for (const FORGED_FIELD& field : k_forged_fields) {
        SCOPED_TRACE(field.field);
        const auto bytes_with = [&](int value) {
            TEST_NETLIST design;
            field.make(design, value);
            return cdb_write_chip_bytes(*design.chip());
        };
        std::string bytes = bytes_with(field.first);
        const std::string other = bytes_with(field.second);
        ASSERT_EQ(bytes.size(), other.size());
        std::size_t position = 0;
        const auto byte_at = [](const std::string& text, std::size_t at) {
            return static_cast<unsigned char>(text[at]);
        };
        while (position < bytes.size() &&
               !(byte_at(bytes, position) == field.first && byte_at(other, position) == field.second))
            ++position;
        ASSERT_LT(position, bytes.size());
        EXPECT_NE(cdb_read_chip_bytes(bytes, "chip.cdb"), nullptr);
        bytes[position] = static_cast<char>(field.forged);
        EXPECT_THAT([&] { cdb_read_chip_bytes(bytes, "chip.cdb"); },
                    testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr(field.refusal)));
    }
}

// Each terminal of an atom's node in the routing stands for another of the atom's: a node with two inputs that name
// the same, forged behind a valid checksum, is refused.
TEST(Database, AnAtomsRoutingNodeWithTwoTerminalsOfOneInputIsRefused)
{
    const auto bytes_with = [](DB_INPUT_PORT_TYPE second) {
        TEST_NETLIST design;
        CDB_ATOM_NODE* a = design.lut("a");
        CDB_ATOM_NODE* b = design.lut("b");
        design.place(a, 1);
        design.place(b, 2);
        for (const DB_INPUT_PORT_TYPE port : {DB_DATA_A, second})
            design.route(design.connect(design.out(a), b, port), {{CDB_RE_WIRE_ENUM, 10}});
        return cdb_write_chip_bytes(*design.chip());
    };
    std::string bytes = bytes_with(DB_DATA_B);
    const std::string other = bytes_with(DB_DATA_C);
    ASSERT_EQ(bytes.size(), other.size());
    // The routing follows the atoms, so the last place where the two differ in that port is the key of b's terminal.
    std::size_t at = bytes.size();
    while (at > 0 && !(bytes[at - 1] == DB_DATA_B && other[at - 1] == DB_DATA_C))
        --at;
    ASSERT_GT(at, 0u);
    EXPECT_NE(cdb_read_chip_bytes(bytes, "chip.cdb"), nullptr);
    bytes[at - 1] = static_cast<char>(DB_DATA_A);
    EXPECT_THAT([&] { cdb_read_chip_bytes(bytes, "chip.cdb"); },
                testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(
                    testing::AllOf(testing::HasSubstr("chip.cdb"), testing::HasSubstr("a route ends at no terminal"))));
}

// A parameter's value follows the index of its type among those that a value may have, which a look-up table's mask
// has every other atom: an index of no type is refused as the file's damage.
TEST(Database, AParameterOfNoKnownTypeIsRefused)
{
    constexpr std::int32_t k_mask_inputs = 4;
    constexpr std::uint64_t k_mask = 0x5a5a;
    TEST_NETLIST design;
    design.lut("a")->set(CGA_LUTMASK_SUM, CDB_LUTMASK(k_mask_inputs, k_mask));
    const std::string bytes = cdb_write_chip_bytes(*design.chip());
    EXPECT_NE(cdb_read_chip_bytes(bytes, "chip.cdb"), nullptr);

    // The mask's entry: its kind and id, the index of its type, and the mask's inputs and bits.
    std::string entry;
    const auto append = [&](const auto& field) { entry.append(reinterpret_cast<const char*>(&field), sizeof field); };
    append(CGA_KIND::LUTMASK);
    append(static_cast<int>(CGA_LUTMASK_SUM));
    const std::size_t type_offset = entry.size();
    append(static_cast<std::int32_t>(CGA_VALUE(CDB_LUTMASK()).index()));
    append(k_mask_inputs);
    append(k_mask);
    const std::size_t at = bytes.find(entry);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(entry, at + 1), std::string::npos);

    const std::pair<std::int32_t, const char*> forged_types[] = {
        {static_cast<std::int32_t>(std::variant_size_v<CGA_VALUE>), "Invalid 'index' selector"},
        {-1, "Error traversing variant"},
    };
    for (const auto& [type, refusal] : forged_types) {
        std::string forged = bytes;
        std::memcpy(forged.data() + at + type_offset, &type, sizeof type);
        EXPECT_THAT([&] { cdb_read_chip_bytes(forged, "chip.cdb"); },
                    testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(
                        testing::AllOf(testing::HasSubstr("chip.cdb"), testing::HasSubstr(refusal))))
            << type;
    }
}

TEST(Database, SlicesOfOneMemoryThatDifferInItsSizeAreRefused)
{
    TEST_NETLIST design;
    design.lut("a")->set(CDB_RAM_PORT_A, std::vector{memory_slice(0)});
    design.lut("b")->set(CDB_RAM_PORT_A, std::vector{memory_slice(1)});
    EXPECT_NE(cdb_read_chip_bytes(cdb_write_chip_bytes(*design.chip()), "chip.cdb"), nullptr);
    design.lut("c")->set(CDB_RAM_PORT_A, std::vector{memory_slice(2, 100)});
    EXPECT_THAT([&] { cdb_read_chip_bytes(cdb_write_chip_bytes(*design.chip()), "chip.cdb"); },
                testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(
                    testing::HasSubstr("the slices of a logical memory differ in its size")));
}

// The ports of a memory of two widths see it in words of their own: across ports only its bits must agree.
TEST(Database, TheSecondPortOfAMemorySeesItInWordsOfItsOwn)
{
    const auto port_b_slice = [](std::uint32_t width) {
        return CDB_RAM_SLICE_INFO{.logical_depth = 3200 / width, .logical_width = width, .last_address = 15};
    };
    TEST_NETLIST design;
    CDB_ATOM_NODE* memory = design.lut("a");
    memory->set(CDB_RAM_PORT_A, std::vector{memory_slice(0)});
    memory->set(CDB_RAM_PORT_B, std::vector{port_b_slice(100)});
    design.lut("b")->set(CDB_RAM_PORT_B, std::vector{port_b_slice(100)});
    EXPECT_NE(cdb_read_chip_bytes(cdb_write_chip_bytes(*design.chip()), "chip.cdb"), nullptr);
    design.lut("c")->set(CDB_RAM_PORT_B, std::vector{port_b_slice(50)});
    EXPECT_THAT([&] { cdb_read_chip_bytes(cdb_write_chip_bytes(*design.chip()), "chip.cdb"); },
                testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(
                    testing::HasSubstr("the slices of a logical memory differ in its size")));
}

// The fan-outs are stored as positions of inputs. A changed position that names an input of another output gives that
// input a second driver, and one that names a tied input gives it a driver beside its constant: no netlist has either.
struct FORGED_FANOUT {
    const char* case_name;
    std::function<void(const TEST_NETLIST&, DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE)>
        make; // the fan-out of a to the first
    const char* refusal;
};

const FORGED_FANOUT k_forged_fanouts[] = {
    {"driven by another output",
     [](const TEST_NETLIST& design, DB_INPUT_PORT_TYPE first_input, DB_INPUT_PORT_TYPE second_input) {
         CDB_ATOM_NODE* sink = design.lut("sink");
         design.connect(design.out(design.lut("a")), sink, first_input);
         design.connect(design.out(design.lut("b")), sink, second_input);
     },
     "an input has two drivers"},
    {"tied to a constant",
     [](const TEST_NETLIST& design, DB_INPUT_PORT_TYPE first_input, DB_INPUT_PORT_TYPE second_input) {
         CDB_ATOM_NODE* sink = design.lut("sink");
         design.connect(design.out(design.lut("a")), sink, first_input);
         design.tie(false, sink, second_input);
     },
     "an input that is tied to a constant has a driver"},
};

TEST(Database, AFanOutToAnInputThatHasItsSourceIsRefused)
{
    for (const FORGED_FANOUT& fanout : k_forged_fanouts) {
        SCOPED_TRACE(fanout.case_name);
        const auto bytes_with = [&](DB_INPUT_PORT_TYPE first_input, DB_INPUT_PORT_TYPE second_input) {
            TEST_NETLIST design;
            fanout.make(design, first_input, second_input);
            return cdb_write_chip_bytes(*design.chip());
        };
        std::string bytes = bytes_with(DB_DATA_A, DB_DATA_B);
        const std::string swapped = bytes_with(DB_DATA_B, DB_DATA_A);
        ASSERT_EQ(bytes.size(), swapped.size());
        // The last input position that differs is that of the fan-out of a: 0 in the one, 1 in the other.
        std::size_t position = bytes.size();
        while (position > 0 && !(bytes[position - 1] == 0 && swapped[position - 1] == 1))
            --position;
        ASSERT_GT(position, 0u);
        EXPECT_NE(cdb_read_chip_bytes(bytes, "chip.cdb"), nullptr);
        bytes[position - 1] = 1;
        EXPECT_THAT([&] { cdb_read_chip_bytes(bytes, "chip.cdb"); },
                    testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr(fanout.refusal)));
    }
}
