/*
 * Follows configuration data from JSON descriptions to programming files. Descriptions are
 * gathered in one builder, which lays the blocks out in an address space and yields a die; the
 * die's groups turn settings into pairs of address and value, collected in a stream, and its lists
 * and tables tell which elements belong to a block type. Further tests cover the order of gid
 * lists, files that are damaged, cut off by a kill or of another format, the data of a sample
 * device, and block configurations whose atoms leave the netlist. Most expected addresses follow
 * from k_blocks and k_groups.
 */
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_gid_order.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dstr_text.h"
#include "platform/persist/pdb_file.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

using testing::AllOf;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

using BIT = DB_BIT_SETTING;

// Holds the device and the streams of one test. Descriptions pick their elements from this device,
// so a test has to add elements before it calls build.
class AssemblerDatabase : public testing::Test {
protected:
    std::unique_ptr<ASMDB_DIE> build(std::initializer_list<const char*> files)
    {
        // All texts go into one builder before the die is made, so a file may refer to blocks that
        // a later file describes. Building uses the builder up, hence the move.
        ASMDB_BUILDER builder;
        for (const char* text : files)
            asmdb_read_description(builder, device.device(), text, "test.json");
        return std::move(builder).build();
    }

    // Empties the stream while returning it, so that each expectation sees only the bits written
    // since the last call.
    std::vector<BIT> take_bits() { return std::exchange(streams.bit_settings, {}); }

    TEST_DEVICE device{DEV_FAMILY_SORREL};
    ASMDB_SETTING_STREAMS streams;
};

constexpr const char* k_blocks =
    R"({"blocks": [{"type": "BLOCK_MAC", "count": 2}, {"type": "BLOCK_LAB", "count": 3}]})";
// A MAC frame holds 3 bits of U2B_ENUM and two LUT_MASK instances of 4 bits, 11 in all; its CFF
// group is counted in an area of its own. The patterns map a setting to the bits written, while
// the enum keys lead to a setting first: 40 means setting 7, which is written as pattern 6.
constexpr const char* k_groups = R"({"arch_groups": [
    {"block": "BLOCK_MAC", "groups": [
        {"type": "ASMDB_AT_LUT_MASK", "width": 4, "instances_per_block": 2, "default": 5},
        {"type": "ASMDB_AT_U2B_ENUM", "width": 3, "patterns": {"0": 1, "7": 6}, "enum_values": {"40": 7},
         "enum_texts": {"fast": 0}, "default": 7},
        {"type": "ASMDB_AT_SIMPLE_RPI", "area": "cff"}]},
    {"block": "BLOCK_LAB", "groups": {"type": "ASMDB_AT_SIMPLE_RPI", "index_count": 2}}]})";

TEST_F(AssemblerDatabase, LaysOutFramesWhateverTheOrderOfTheFiles)
{
    // The second die reads the groups before the blocks they belong to, and must still get the
    // same addresses.
    for (const auto& die : {build({k_blocks, k_groups}), build({k_groups, k_blocks})}) {
        // Three LAB frames of 2 bits, then two DSP frames of 3 + 2 * 4.
        EXPECT_EQ(die->get_bit_size(PGMIO_AREA::CRAM), 28u);
        // LAB frame 2 starts at 2 * 2 = 4, and index 1 is the second bit in it.
        EXPECT_EQ(die->find_arch_group(ASMDB_AT_SIMPLE_RPI, BLOCK_LAB, 1)->get_address(2, 0), 5u);
        // The LAB frames fill addresses 0 to 5, and the second MAC frame starts 11 bits after the
        // first: 6 + 11 = 17.
        EXPECT_EQ(die->find_arch_group(ASMDB_AT_U2B_ENUM, BLOCK_MAC)->get_address(1, 0), 17u);
        // Instance 3 is the second one in block 1, so it starts at 17 + 3 + 4 = 24, and its bit 1
        // is at 25.
        EXPECT_EQ(die->find_arch_group(ASMDB_AT_LUT_MASK, BLOCK_MAC)->get_address(3, 1), 25u);
        // CFF addresses count from 0xA0000000, which keeps them apart from CRAM addresses within
        // one 32-bit number.
        EXPECT_EQ(die->find_arch_group(ASMDB_AT_SIMPLE_RPI, BLOCK_MAC)->get_address(1, 0), 0xA0000001u);
    }
}

TEST_F(AssemblerDatabase, EachWriterGivesItsBits)
{
    const auto die = build({k_blocks, k_groups});
    const ASMDB_ARCH_GROUP_BASE& field = *die->find_arch_group(ASMDB_AT_LUT_MASK, BLOCK_MAC);
    const ASMDB_ARCH_GROUP_BASE& table = *die->find_arch_group(ASMDB_AT_U2B_ENUM, BLOCK_MAC);

    // Without patterns a setting is written as it stands, its lowest bit at the lowest address.
    field.mux_select(0, 0b0011, streams);
    EXPECT_THAT(take_bits(), ElementsAre(BIT{9, 1}, BIT{10, 1}, BIT{11, 0}, BIT{12, 0}));
    // The list names the bits to set. The field's other bits are written as 0, and the output
    // follows the addresses, not the list.
    field.mux_select(0, std::vector<uint32_t>{2, 1}, streams);
    EXPECT_THAT(take_bits(), ElementsAre(BIT{9, 0}, BIT{10, 1}, BIT{11, 1}, BIT{12, 0}));
    field.mux_select(0, 2, false, streams);
    EXPECT_THAT(take_bits(), ElementsAre(BIT{11, 0}));
    // Several bits of one instance, in their order, of the second block's second instance as well.
    const std::vector<ASMDB_GROUP_BIT> bits = {{3, true}, {0, false}, {3, false}};
    // Bit 3 comes twice, and both writes are kept in the order given, so the 0 is the last one for
    // address 12.
    field.mux_select_bits(0, bits, streams);
    EXPECT_THAT(take_bits(), ElementsAre(BIT{12, 1}, BIT{9, 0}, BIT{12, 0}));
    field.mux_select_bits(3, bits, streams);
    EXPECT_THAT(take_bits(), ElementsAre(BIT{27, 1}, BIT{24, 0}, BIT{27, 0}));
    field.castline_mux_select(3, 1, true, streams);
    EXPECT_THAT(take_bits(), ElementsAre(BIT{8, 1}));
    // This marker differs from setting 0, which would write four zeros: here no bit is written at
    // all.
    field.mux_select(0, ASMDB_NO_SETTING, streams);
    EXPECT_THAT(take_bits(), ElementsAre());

    // The value 40 leads to setting 7 and so to pattern 6, which is 0b110: the lowest bit is 0,
    // the two above it are 1.
    table.mux_select_cga_enum(0, 40, streams);
    EXPECT_THAT(take_bits(), ElementsAre(BIT{6, 0}, BIT{7, 1}, BIT{8, 1}));
    table.mux_select_cga_enum(0, "fast", streams);
    EXPECT_THAT(take_bits(), ElementsAre(BIT{6, 1}, BIT{7, 0}, BIT{8, 0}));
    // Goes past the patterns. Setting 0 would not do, since its pattern is 1 and sets the lowest
    // bit.
    table.force_all_bits_to_zero(0, streams);
    EXPECT_THAT(take_bits(), ElementsAre(BIT{6, 0}, BIT{7, 0}, BIT{8, 0}));
    const auto field_is = [](uint32_t first_address, uint32_t width, uint32_t pattern) {
        return AllOf(Field(&ASMDB_ARCH_GROUP_BASE::FIELD::first_address, first_address),
                     Field(&ASMDB_ARCH_GROUP_BASE::FIELD::width, width),
                     Field(&ASMDB_ARCH_GROUP_BASE::FIELD::pattern, pattern));
    };
    // Group by group, each instance in turn, the instances of a block side by side in its frame; the last is noted
    // as written.
    std::vector<ASMDB_ARCH_GROUP_BASE::FIELD> fields;
    // An entry stands for a whole group: its first field, and how often and how far apart that
    // repeats. For LUT_MASK this is address 9, twice per block at 4 bits, in two blocks 11 bits
    // apart, giving 9, 13, 20 and 24. The groups without a default have no entry.
    for (const auto& [first, instances_per_block, blocks, block_stride] : die->get_default_fields())
        for (uint32_t block = 0; block < blocks; ++block)
            for (uint32_t in_block = 0; in_block < instances_per_block; ++in_block)
                fields.push_back(
                    {first.first_address + block * block_stride + in_block * first.width, first.width, first.pattern});
    // The default of U2B_ENUM is setting 7, but the entry already holds its pattern 0b110.
    // LUT_MASK has no patterns, so its 5 appears unchanged.
    EXPECT_THAT(fields, ElementsAre(field_is(6, 3, 0b110), field_is(17, 3, 0b110), field_is(9, 4, 5),
                                    field_is(13, 4, 5), field_is(20, 4, 5), field_is(24, 4, 5)));
    int32_t index = -1;
    ASMDB_ARCH_GROUP_TYPE type = ASMDB_AT_NO_TYPE;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    // A static call, so the note is shared by all groups. The last write above was to instance 0
    // of U2B_ENUM; getting index 3 of LUT_MASK shows that listing the defaults moves the note too.
    ASMDB_ARCH_GROUP_BASE::get_current_arch_data(&index, &type, &block_type);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(type, ASMDB_AT_LUT_MASK);

    // Four bits hold 0 to 15, and two blocks with two instances each give the instances 0 to 3.
    EXPECT_INTERNAL_ERROR(field.mux_select(0, 16, streams), "ASMDB", "Setting 16 does not fit the 4 bits");
    EXPECT_INTERNAL_ERROR(field.mux_select(4, 1, streams), "ASMDB", "has no instance 4");
    EXPECT_INTERNAL_ERROR(field.mux_select(0, 4, true, streams), "ASMDB", "has no bit 4");
    EXPECT_INTERNAL_ERROR(field.mux_select_bits(4, bits, streams), "ASMDB", "has no instance 4");
    EXPECT_INTERNAL_ERROR(field.mux_select_bits(0, std::vector<ASMDB_GROUP_BIT>{{1, true}, {4, true}}, streams),
                          "ASMDB", "has no bit 4");
    // Setting 1 would fit into 3 bits, but with patterns only the listed settings exist, here 0
    // and 7.
    EXPECT_INTERNAL_ERROR(table.mux_select(0, 1, streams), "ASMDB", "has no setting 1");
}

TEST_F(AssemblerDatabase, ReadsBlockListsConversionsAndDirt)
{
    const TEST_IO left = device.add_io(0, 1);
    // This pad has the flag cleared, so that the filter on it has something to leave out.
    device.pad(device.add_io(5, 0)).clear_bool_data(DEV_PAD_BOOL_IS_LEFT);
    device.pad(left).set_bool_data(DEV_PAD_BOOL_IS_LEFT);
    device.add_ram(3, 1);
    const DEV_GLOBAL_ID second_ram = device.add_ram(3, 2);
    // Of two PLL blocks, the one that is named: itself and its PLLs; or the counters of the one that is not.
    const TEST_FRACTIONAL_PLL_BLOCK named = device.add_fractional_pll_block(7, 1);
    const TEST_FRACTIONAL_PLL_BLOCK other = device.add_fractional_pll_block(7, 3);
    // The two make up a quad, the named one below.
    device.die().add_quads(DEV_ELEMENT_PLL_BLOCK, 2);
    // Each block type tries another way to choose elements: by a pad's flag, by kind, inside or
    // outside named elements, by position in a quad, or by the element directly around. NAME is
    // filled in below, because the name is known only once the device has made the element.
    std::string description = R"({
        "blocks": [{"type": "BLOCK_HIO", "pads": "DEV_PAD_BOOL_IS_LEFT"},
                   {"type": "BLOCK_MEAB", "element": "DEV_ELEMENT_MEDIUM_EAB"},
                   {"type": "BLOCK_FFPLL", "element": "DEV_ELEMENT_PLL_BLOCK", "in": "NAME", "listed_only": true},
                   {"type": "BLOCK_FRACTIONAL_PLL", "element": "DEV_ELEMENT_FRACTIONAL_PLL", "in": ["absent", "NAME"],
                    "listed_only": true},
                   {"type": "BLOCK_PLL_OUTPUT_COUNTER", "element": "DEV_ELEMENT_PLL_OUTPUT_COUNTER",
                    "not_in": ["NAME", "absent"], "listed_only": true},
                   {"type": "BLOCK_IMSYSCLK", "element": "DEV_ELEMENT_PLL_BLOCK", "quad_position": 1,
                    "listed_only": true},
                   {"type": "BLOCK_PLL_REFCLK_SELECT", "element": "DEV_ELEMENT_FRACTIONAL_PLL", "quad_position": 0,
                    "listed_only": true},
                   {"type": "BLOCK_PM_PMA3_BOT_IQCLK_SOURCE", "element": "DEV_ELEMENT_PLL_OUTPUT_COUNTER",
                    "directly_in": "DEV_ELEMENT_PLL_BLOCK", "listed_only": true},
                   {"type": "BLOCK_PM_PMA3_TOP_IQCLK_SOURCE", "element": "DEV_ELEMENT_PLL_OUTPUT_COUNTER",
                    "directly_in": "DEV_ELEMENT_FRACTIONAL_PLL", "listed_only": true}],
        "conversions": {"name": "swap", "table": [1, -2]},
        "dirt": {"ASMDB_DIRT_RPI_CACHE": {"ASMDB_DIRT_KEY": "ROM", "entries": [{"ASMDB_DIRT_SETTING": [3, 4]}]}}})";
    // The search starts from the beginning after each replacement, so the loop ends only if the
    // element's name does not itself contain NAME.
    for (size_t at; (at = description.find("NAME")) != std::string::npos;)
        description.replace(at, 4, device.die().get_element_name(named.block));
    const auto die = build({description.c_str()});

    const ASMDB_DIRT& lists = *die->get_dirt()->get_element(ASMDB_DIRT_INDEX_CACHE);
    ASSERT_EQ(lists.get_child_by_index(BLOCK_HIO)->get_length(), 1u);
    EXPECT_EQ(lists.get_child_by_index(BLOCK_HIO)->get_gid(0), left.pad);
    EXPECT_EQ(lists.get_child_by_index(BLOCK_MEAB)->get_gid(1), second_ram);
    const auto gids = [&](ASMDB_ARCH_GROUP_BLOCK_TYPE type) {
        std::vector<uint32_t> listed;
        for (uint32_t i = 0; i < lists.get_child_by_index(type)->get_length(); ++i)
            listed.push_back(lists.get_child_by_index(type)->get_gid(i));
        return listed;
    };
    // An element counts as lying in itself, so "in" finds the named block. A name that no element
    // bears, such as absent, is passed over without an error.
    EXPECT_EQ(gids(BLOCK_FFPLL), std::vector{named.block});
    EXPECT_EQ(gids(BLOCK_FRACTIONAL_PLL), named.plls);
    EXPECT_EQ(gids(BLOCK_PLL_OUTPUT_COUNTER), other.counters);
    // Position 0 is the named block and position 1 the other. PLLs take the position of the block
    // around them, which is why position 0 below lists the PLLs of the named block.
    EXPECT_EQ(gids(BLOCK_IMSYSCLK), std::vector{other.block});
    EXPECT_EQ(gids(BLOCK_PLL_REFCLK_SELECT), named.plls);
    // The counters lie right in their PLL block, in no PLL.
    std::vector<uint32_t> counters = named.counters;
    counters.insert(counters.end(), other.counters.begin(), other.counters.end());
    EXPECT_EQ(gids(BLOCK_PM_PMA3_BOT_IQCLK_SOURCE), counters);
    EXPECT_TRUE(gids(BLOCK_PM_PMA3_TOP_IQCLK_SOURCE).empty());

    // Entries are counted from 0 and come back unchanged, negative ones too. An index past the end
    // and an unknown table both give -1, so a caller cannot tell these two apart.
    EXPECT_EQ(die->convert_index(1, "swap"), -2);
    EXPECT_EQ(die->convert_index(2, "swap"), -1);
    EXPECT_EQ(die->convert_index(0, "other"), -1);

    const ASMDB_DIRT& node = *die->get_dirt()->get_element(ASMDB_DIRT_RPI_CACHE);
    EXPECT_EQ(node.get_element(ASMDB_DIRT_KEY)->get_string(), "ROM");
    EXPECT_EQ(node.get_child(1)->get_element(ASMDB_DIRT_SETTING)->get_integer(1), 4);
}

TEST_F(AssemblerDatabase, SaysWhatIsWrongWithADescription)
{
    // Puts the keys into a group of BLOCK_LAB, which k_blocks describes, so that only the keys can
    // be at fault. Without a width the group has 1 bit, too few for setting 2 or pattern 2.
    const auto group = [](const std::string& keys) {
        return R"({"arch_groups": {"block": "BLOCK_LAB", "groups": {"type": "ASMDB_AT_LUT_MASK", )" + keys + "}}}";
    };
    // Each text is read after k_blocks, so describing BLOCK_LAB again is a duplicate, while
    // BLOCK_PLL is still free. A width of 2,000,000,000 fits into 32 bits, but the three LAB
    // blocks would need 6,000,000,000. Doubled gids are tried in a list out of order and in one
    // that otherwise rises.
    const std::pair<std::string, const char*> cases[] = {
        {"{", "test.json: "},
        {R"({"block": []})", "test.json: unknown key \"block\""},
        {R"({"blocks": {"type": "BLOCK_NONSENSE", "count": 1}})", "unknown block type \"BLOCK_NONSENSE\""},
        {R"({"blocks": {"type": "BLOCK_LAB", "count": 1}})", "BLOCK_LAB is described twice"},
        {R"({"blocks": {"type": "BLOCK_PLL", "gids": [7, 3, 7]}})", "block BLOCK_PLL lists a gid twice"},
        {R"({"blocks": {"type": "BLOCK_PLL", "gids": [3, 7, 7]}})", "block BLOCK_PLL lists a gid twice"},
        {R"({"blocks": {"type": "BLOCK_PLL"}})", "needs exactly one of"},
        {R"({"blocks": {"type": "BLOCK_PLL", "count": 1, "in": "pll_r0"}})", "takes \"in\" only with \"element\""},
        {R"({"blocks": {"type": "BLOCK_PLL", "count": 1, "not_in": "pll_r0"}})", "takes \"not_in\" only with"},
        {R"({"blocks": {"type": "BLOCK_PLL", "count": 1, "quad_position": 0}})", "takes \"quad_position\" only with"},
        {R"({"blocks": {"type": "BLOCK_PLL", "element": "DEV_ELEMENT_PLL", "in": "a", "not_in": "b"}})",
         "takes \"in\" or \"not_in\", not both"},
        {R"({"arch_groups": {"block": "BLOCK_PLL", "groups": {"type": "ASMDB_AT_LUT_MASK"}}})", "not described"},
        {group(R"("width": -1)"), "-1 is not a number in the allowed range"},
        {group(R"("width": 2000000000)"), "does not fit the address space"},
        {group(R"("index_count": 65537)"), "\"index_count\" must stand alone and be at most 65536"},
        {group(R"("index_count": 2, "index": [0])"), "\"index_count\" must stand alone"},
        {group(R"("index_count": -1)"), "-1 is not a number in the allowed range"},
        {group(R"("default": 2)"), "cannot hold setting 2"},
        {group(R"("patterns": {"0": 2})"), "too narrow"},
        {group(R"("index": [1, 1])"), "ASMDB_AT_LUT_MASK[1] of BLOCK_LAB is described twice"},
    };
    for (const auto& fault : cases)
        EXPECT_THAT(
            [&] {
                build({k_blocks, fault.first.c_str()});
            },
            ThrowsMessage<ASMDB_DESCRIPTION_ERROR>(HasSubstr(fault.second)))
            << fault.first;
}

// Four pairs are compared at once and the rest one by one: a gid that does not rise is found in either, also among
// gids of the top bit, which a signed comparison would order the other way.
TEST(GidOrder, AListAscendsOnlyIfEveryGidIsGreaterThanTheOneBefore)
{
    // Eleven gids make ten pairs: two rounds of four, and two pairs left over. The doubled 3 falls
    // into the first round, the doubled 10 into the rest. A list with no pair counts as ascending.
    // Read as signed, the step from 0x7FFFFFFF to 0x80000000 would seem to fall.
    const std::pair<std::vector<uint32_t>, bool> cases[] = {
        {{}, true},
        {{7}, true},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true},
        {{1, 2, 3, 3, 5, 6, 7, 8, 9, 10, 11}, false},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}, false},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10}, false},
        {{2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false},
        {{0, 1, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF}, true},
        {{0, 1, 0x80000000, 0x7FFFFFFF, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF}, false},
    };
    for (const auto& [gids, ascends] : cases)
        EXPECT_EQ(asmdb_gids_ascend(gids), ascends) << testing::PrintToString(gids);
}

TEST(ProgrammingFile, ComesBackAsWrittenUnlessDamaged)
{
    TEMP_FOLDER folder;
    PGMIO_BITFIELD image("PART", 13, false, 9, true, 0, false, 12, false);
    pgmio_write_bit(image.get_bytes(PGMIO_AREA::CRAM), 12, true);
    pgmio_write_bit(image.get_option_reg_shadow(), 3, true);
    // The value has 16 bits but the register only 12, so it comes back as 0xABC.
    image.set_option_reg(0xFABC);
    image.set_jtag_user_code(0x01020304);
    pgmio_write_sof("a.sof", image);

    EXPECT_TRUE(*pgmio_read_sof("a.sof") == image);
    EXPECT_EQ(pgmio_read_sof("a.sof")->get_option_reg(), 0xABCu);

    std::string bytes = read_text_file("a.sof");
    // One flipped bit leaves the length of the file as it was, so it takes the checksum to notice
    // it.
    bytes[bytes.size() - 5] ^= 1;
    write_text_file("a.sof", bytes);
    EXPECT_THAT([] { pgmio_read_sof("a.sof"); }, ThrowsMessage<PDB_DATABASE_EXCEPTION>(HasSubstr("checksum")));
}

// The image of a small design on a large part: mostly zeros, which the file leaves unwritten, and a few bits that tell
// its generation.
PGMIO_BITFIELD sparse_image(uint32_t generation)
{
    constexpr uint32_t k_cram_bits = 8 << 20;
    constexpr uint32_t k_stride = 2'000'003; // no multiple of a page's bits, so the bits fall anywhere in a page
    PGMIO_BITFIELD image("PART", k_cram_bits, false, 0, false, 0, false, 0, false);
    // Sets five bits in each of the generations used here. For generation 0 they are 0, 2,000,003,
    // 4,000,006, 6,000,009 and 8,000,012; a later one shifts them by 4099 each time, so the images
    // differ.
    for (uint32_t bit = generation * 4099; bit < k_cram_bits; bit += k_stride)
        pgmio_write_bit(image.get_bytes(PGMIO_AREA::CRAM), bit, true);
    // The reader takes this number as the index of the image to compare with.
    image.set_jtag_user_code(generation);
    return image;
}

TEST(ProgrammingFile, AWriterKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole)
{
    TEMP_FOLDER folder;
    const std::vector<PGMIO_BITFIELD> images = {sparse_image(0), sparse_image(1), sparse_image(2)};
    // Gives the first writer an old file to replace. Each later writer starts from what the one
    // before left behind.
    pgmio_write_sof("a.sof", images[0]);
    // Waits from 300 to 39,300 microseconds in 31 steps, so that the kills fall at different
    // moments of a write.
    for (int microseconds = 300; microseconds < 40'000; microseconds += 1'300) {
        const pid_t writer = fork();
        // A failed fork returns -1, and kill with -1 would signal every process that the user may
        // signal, so the test must end here.
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // The writer runs until it is killed; should a write ever fail, it ends here rather than run on through
            // the rest of the tests.
            try {
                // Alternates between images 2 and 1 and never writes 0, so reading generation 0
                // means that no new file has replaced the first one yet.
                for (std::size_t written = 1;; ++written)
                    pgmio_write_sof("a.sof", images[written % 2 + 1]);
            } catch (...) {
            }
            // Leaves without running destructors or exit handlers, so the child does not clean up
            // its copies of the parent's objects, such as the folder.
            _exit(1);
        }
        usleep(microseconds);
        kill(writer, SIGKILL);
        // kill does not wait for the process to end. Only after this call is it certain that the
        // writer no longer touches the file.
        waitpid(writer, nullptr, 0);
        const std::unique_ptr<PGMIO_BITFIELD> image = pgmio_read_sof("a.sof");
        ASSERT_LT(image->get_jtag_user_code(), images.size());
        EXPECT_TRUE(*image == images[image->get_jtag_user_code()]) << "after " << microseconds << " microseconds";
    }
}

TEST(ProgrammingFile, KeepsTheImagesOfSubspacesAndOfTheSecondAssemblerInSectionsOfTheirOwn)
{
    TEMP_FOLDER folder;
    PGMIO_BITFIELD chip("PART", 16, false, 0, false, 0, false, 0, false);
    // This image has CFF bits and no CRAM, so its first section is a CFF one, which also takes
    // over the image's name.
    PGMIO_BITFIELD subspace("JW_RX7", 0, false, 10, true, 0, false, 0, false);
    std::vector<PGMIO_SECTION> sections = pgmio_sections_of(subspace, PGMIO_SECTION_KIND::SUBSPACE, BLOCK_JW_RX, 7);
    // A section can also be filled in by hand, without an image: 12 bits in rows of 4 take two
    // bytes.
    sections.push_back({.kind = PGMIO_SECTION_KIND::SECOND_ASSEMBLER,
                        .name = "defined bits",
                        .bit_count = 12,
                        .row_bits = 4,
                        .bytes = {0xFF, 0x0A}});
    pgmio_write_sof("a.sof", chip, sections);

    const PGMIO_PROGRAMMING_FILE file = pgmio_read_programming_file("a.sof");
    EXPECT_TRUE(*file.image == chip);
    ASSERT_EQ(file.sections, sections);
    EXPECT_EQ(file.sections[0].area, PGMIO_AREA::CFF);
    EXPECT_EQ(file.sections[0].name, "JW_RX7");
    EXPECT_EQ(file.sections[0].bit_count, 10U);
}

// The file takes each area's bytes straight from the image; an image without areas writes its header and sections.
TEST(ProgrammingFile, AnImageWithoutAreasComesBackAsWritten)
{
    TEMP_FOLDER folder;
    const PGMIO_BITFIELD bare("NONE", 0, false, 0, false, 0, false, 0, false);
    const std::vector<PGMIO_SECTION> sections = {
        {.kind = PGMIO_SECTION_KIND::SECOND_ASSEMBLER, .name = "defined bits", .bit_count = 12, .bytes = {0xFF, 0x0A}}};
    for (const std::vector<PGMIO_SECTION>& written : {std::vector<PGMIO_SECTION>{}, sections}) {
        pgmio_write_sof("a.sof", bare, written);
        const PGMIO_PROGRAMMING_FILE file = pgmio_read_programming_file("a.sof");
        EXPECT_TRUE(*file.image == bare);
        EXPECT_EQ(file.sections, written);
    }
}

TEST(ProgrammingFile, AFileOfTheFirstVersionIsRefused)
{
    TEMP_FOLDER folder;
    // The zeros are mere filler; the format number 1 is what the reader has to refuse.
    pdb_write_file("old.sof", {"programming image", ".sof", 1}, std::string(40, '\0'));
    EXPECT_THAT([] { pgmio_read_sof("old.sof"); }, ThrowsMessage<PDB_DATABASE_EXCEPTION>(HasSubstr(
                                                       "an older version of the software (format 1, expected 3)")));

    // A section of a kind that no writer makes.
    PGMIO_BITFIELD chip("PART", 8, false, 0, false, 0, false, 0, false);
    pgmio_write_sof("a.sof", chip, {{.kind = PGMIO_SECTION_KIND::SECOND_ASSEMBLER}});
    // The contents are taken out and written again through the same layer, so that the checksum
    // fits the changed byte. Changed directly in the file, the byte would only bring up the
    // checksum error.
    std::string contents = pdb_read_file("a.sof", {"programming image", ".sof", 3});
    // Part, creator, title, user code, count, then the CRAM section and its one byte.
    const size_t kind_of_second_section = 4 + 4 + 4 + 4 + 4 + 4 + (4 * 4 + 4 + 4 + 4 + 4 + 1);
    contents[kind_of_second_section] = 9;
    pdb_write_file("a.sof", {"programming image", ".sof", 3}, contents);
    EXPECT_THAT([] { pgmio_read_sof("a.sof"); }, ThrowsMessage<PDB_DATABASE_EXCEPTION>(HasSubstr("unknown kind")));
}

// What the PLL and transceiver plug-ins find of the Halvern V die with hard blocks: a list of each kind in the die's
// order, and the numbers of the counters and fractional PLLs within their block.
TEST(SampleAssemblerData, ListsTheHardBlocksOfHalvernVAndNumbersThemWithinTheirBlock)
{
    ASSERT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string("HV4KTB256C2")));
    const DEV_DEVICE& device = *DMGR_UTILITY::get_current_device();
    const std::unique_ptr<ASMDB_DIE> die = asmdb_load_die(device);
    const ASMDB_DIRT& lists = *die->get_dirt()->get_element(ASMDB_DIRT_INDEX_CACHE);
    const DEV_DIE_INFO& elements = *device.get_die_info();
    const struct {
        ASMDB_ARCH_GROUP_BLOCK_TYPE type;
        DEV_ELEMENT_ENUM element;
        uint32_t count;
    } cases[] = {{BLOCK_FFPLL, DEV_ELEMENT_PLL_BLOCK, 2},
                 {BLOCK_FRACTIONAL_PLL, DEV_ELEMENT_FRACTIONAL_PLL, 4},
                 {BLOCK_PLL_OUTPUT_COUNTER, DEV_ELEMENT_PLL_OUTPUT_COUNTER, 36},
                 {BLOCK_PLL_REFCLK_SELECT, DEV_ELEMENT_PLL_REFCLK_SELECT, 4},
                 {BLOCK_IMSYSCLK, DEV_ELEMENT_PLL_BLOCK, 2},
                 {BLOCK_IMSYSCLK_EXTCLK, DEV_ELEMENT_PLL_EXTCLK_OUTPUT, 2},
                 {BLOCK_PL_AUX, DEV_ELEMENT_PL_AUX, 1},
                 {BLOCK_JW_RX_PMA, DEV_ELEMENT_HSSI_PMA_RX_BUF, 12},
                 {BLOCK_JW_TX_PCS, DEV_ELEMENT_HSSI_PCS_CHANNEL, 12},
                 {BLOCK_HSSI_PCIE_HIP, DEV_ELEMENT_HSSI_PCIE_HIP, 1}};
    for (const auto& c : cases) {
        const ASMDB_DIRT& list = *lists.get_child_by_index(c.type);
        // A wrong length ends the test before the last entry is read. With the lengths equal, the
        // last gid shows whether the list ends on the same element as the die's own numbering.
        ASSERT_EQ(list.get_length(), c.count) << asmdb_get_debug_string(c.type);
        EXPECT_EQ(list.get_gid(c.count - 1), elements.get_global_id(c.element, static_cast<int>(c.count) - 1));
    }
    // The 36 counters are spread over 2 blocks, 18 in each, so counter 20 is number 2 in the
    // second block. Of the 4 PLLs, 2 in each block, PLL 3 is number 1.
    EXPECT_EQ(die->convert_index(20, "pl_ccnt_to_pl_ccnt_group_index"), 2);
    EXPECT_EQ(die->convert_index(3, "pl_fpll_to_pl_fpll_group_index"), 1);
    // The tables that lead from one kind of block to another, in the data's order: the counters' and the PLLs' own
    // block, and the block of the clock lines that the PHY clocks and the LVDS feedback take.
    std::vector<std::string> block_conversions;
    for (const ASMDB_DIE::BLOCK_CONVERSION& conversion : die->get_block_conversions())
        block_conversions.push_back(conversion.table_name);
    EXPECT_EQ(block_conversions,
              (std::vector<std::string>{"pl_ccnt_to_pl_ffpll", "pl_fpll_to_pl_ffpll", "pl_fpll_to_imsysclk",
                                        "pl_extclk_to_imsysclk", "pl_ccnt_to_imsysclk", "pl_refclk_to_pl_ffpll"}));
    // Counter 20 lies beyond the first 18 and so leads to block 1, while PLL 1 is still in block
    // 0.
    EXPECT_EQ(die->convert_index(20, "pl_ccnt_to_imsysclk"), 1);
    EXPECT_EQ(die->convert_index(1, "pl_fpll_to_imsysclk"), 0);
    // The clock buffers of the cluster, and the periphery's ten in the corner.
    EXPECT_EQ(lists.get_child_by_index(BLOCK_CLKBUF_TB)->get_length(), 4U);
    EXPECT_EQ(lists.get_child_by_index(BLOCK_PCLK_315)->get_length(), 10U);
}

} // namespace

TEST(BlockConfigurations, ForgetTheAtomsThatTheNetlistNoLongerLists)
{
    const TEST_NETLIST design;
    CDB_ATOM_NODE* first = design.add(CDB_ATOM_MAC_MULT_ENUM, "first");
    CDB_ATOM_NODE* second = design.add(CDB_ATOM_MAC_MULT_ENUM, "second");
    U2B_CONFIG_DB configs;
    // Both atoms share one configuration, so losing the second must shrink it and not remove it.
    configs.add_config({first, second});
    // Ownership passes to the test, which keeps the atom alive: its pointer can still be looked up
    // after the netlist has let go of it.
    const std::unique_ptr<CDB_ATOM_NODE> second_taken = design.netlist()->take_node(second);
    configs.synch_database_to_atom_netlist(*design.netlist());

    EXPECT_EQ(configs.lookup_config(second), nullptr);
    U2B_ATOM_CONTENT content;
    ASSERT_TRUE(configs.lookup_config(first)->retrieve_atoms(content));
    EXPECT_EQ(content.m_atoms, std::vector<CDB_ATOM_NODE*>{first});
    const std::unique_ptr<CDB_ATOM_NODE> first_taken = design.netlist()->take_node(first);
    // With its last atom gone, the configuration itself is dropped and not kept empty.
    configs.synch_database_to_atom_netlist(*design.netlist());
    EXPECT_TRUE(configs.empty());
}
