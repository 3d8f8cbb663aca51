/*
 * Tests how routes become configuration bits, how a device stores those bits, and how programming
 * files and the assembler database are checked against a device type. The router asks a route
 * information object for groups of flat addresses and reports each bit to a listener. Here the
 * information comes from tables and the listener records the calls; in another test the device
 * itself is the listener and its CRAM bytes are read. The file tests write into a temporary folder
 * and read back through a device of the same type.
 */
#include "brindle5_fixture.h"
#include "comp/asm2/asm2_crf_routing.h"
#include "comp/asm2/asm2_device.h"
#include "comp/asm2/asm2_type_device.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"

#include <map>

namespace {

// Route-assembly data in tables: groups of flat addresses by (node, group).
class TABLE_ROUTE_INFO : public ASM2_IROUTE_INFO {
public:
    // The key is (node, source) and the value is the number of a group of that node. The numbers
    // in exclusions are groups of their node in the same way, and the addresses of both kinds
    // stand in groups under (node, group).
    std::map<std::pair<uint32_t, uint32_t>, int> destinations;
    std::map<uint32_t, std::vector<int>> exclusions;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<int>> groups;

    // Nodes keep their numbers, so the tests can use the same small numbers in the tables and in
    // route.
    uint32_t get_global_id(DDKN_GRAPH_TYPE, uint32_t uid) const override { return uid; }
    int get_destination_bit_group(uint32_t node, uint32_t source) const override
    {
        const auto found = destinations.find({node, source});
        return found == destinations.end() ? -1 : found->second;
    }
    // A node without an entry has no groups. Callers must stay below this count, because
    // get_exclusion_bit_group uses at, which throws for a missing node or index.
    int get_num_exclusion_groups(uint32_t node) const override
    {
        return exclusions.contains(node) ? static_cast<int>(exclusions.at(node).size()) : 0;
    }
    int get_exclusion_bit_group(uint32_t node, int index) const override { return exclusions.at(node).at(index); }
    int get_num_bits_in_group(uint32_t node, uint32_t group) const override
    {
        return groups.contains({node, group}) ? static_cast<int>(groups.at({node, group}).size()) : 0;
    }
    int get_flat_address(uint32_t node, uint32_t group, int index) const override
    {
        return groups.at({node, group}).at(index);
    }
    bool is_encoded_bit_high(uint32_t, uint32_t, int) const override { return false; }
    bool is_data_loaded() const override { return true; }
    bool load_data() override { return true; }
};

// Keeps the calls in order and with repeats, so a bit that is reported twice or in the wrong order
// fails the comparison.
struct RECORDING_LISTENER : ASM2_CRF_IROUTING_LISTENER {
    std::vector<std::pair<uint32_t, bool>> bits;
    void set_bit(uint32_t address, bool value) override { bits.emplace_back(address, value); }
};

using BITS = std::vector<std::pair<uint32_t, bool>>;

} // namespace

// The destination group belongs to the first node of route and the exclusion groups to the second.
// For route(1, 2) the bits 10 and 11 are set; of the exclusion bits 11, 12, 12 and 13, the first
// is skipped because it was just set, and 12 is cleared once although two groups hold it.
// NO_ADDRESS is passed on as uint32_t(-6), so a listener must cope with it.
TEST(Routing, SetsTheDestinationGroupAndClearsTheOtherExclusionBitsOnce)
{
    TABLE_ROUTE_INFO info;
    info.destinations[{1, 2}] = 0;
    info.groups[{1, 0}] = {10, 11, ASM2_CRF_ROUTING::NO_ADDRESS};
    info.exclusions[2] = {0, 1};
    info.groups[{2, 0}] = {11, 12};
    info.groups[{2, 1}] = {12, 13};
    RECORDING_LISTENER listener;
    const std::unique_ptr<ASM2_CRF_IROUTING> routing(bcmasm_create_crf_irouting(info));
    routing->set_listener(&listener);

    routing->route(1, 2);
    EXPECT_EQ(listener.bits, (BITS{{10, true}, {11, true}, {uint32_t(-6), true}, {12, false}, {13, false}}));

    listener.bits.clear();
    routing->route(2, 1);
    EXPECT_EQ(listener.bits, BITS{}) << "no destination group, no exclusion groups";
    // Without a destination group nothing protects bit 11, so it is cleared now. What one call has
    // set does not carry over to the next.
    routing->route(3, 2);
    EXPECT_EQ(listener.bits, (BITS{{11, false}, {12, false}, {13, false}}));
}

TEST(Routing, ADeviceWritesRoutingBitsIntoTheCramOfItsFileMostSignificantBitFirstAndDropsOthers)
{
    const TEMP_FOLDER folder;
    register_brindle5();
    const std::unique_ptr<ASM2_ITYPE_DEVICE> type(asm2_create_type_device("part", "brindle5"));
    const std::unique_ptr<ASM2_IDEVICE> device(type->create_device());
    ASM2_CRF_IROUTING_LISTENER& listener = device->get_routing_listener();
    const auto& sections = static_cast<ASM2_DEVICE&>(*device).get_sections();
    // The pointer is taken once and read after each later set_bit, so the writes must go into this
    // same buffer.
    const uint8_t* cram = sections.get_section(ASM2_DEVICE::SECTION_CRAM)->get_data();

    // Address a goes to byte a / 8 under the mask 0x80 >> a % 8. The rows build on each other:
    // address 7 adds 0x01 to the 0x80 that address 0 left, which gives 0x81. Address 2047 is the
    // last of the 64 * 32 = 2048 bits.
    const struct {
        uint32_t address;
        size_t byte;
        uint8_t value;
    } bits[] = {{0, 0, 0x80}, {7, 0, 0x81}, {8, 1, 0x80}, {2047, 255, 0x01}};
    for (const auto& [address, byte, value] : bits) {
        listener.set_bit(address, true);
        EXPECT_EQ(cram[byte], value) << address;
    }
    listener.set_bit(0, false);
    EXPECT_EQ(cram[0], 0x01);
    // The router's mark for no address and the first address past the end both lie outside the
    // CRAM, and the device ignores them.
    listener.set_bit(uint32_t(-6), true);
    listener.set_bit(2048, true);

    device->write_sof(FIO_PATH("routed.sof"));
    const std::unique_ptr<ASM2_IDEVICE> copy(type->create_device());
    copy->read_sof(FIO_PATH("routed.sof"));
    const auto& read = static_cast<ASM2_DEVICE&>(*copy).get_sections();
    EXPECT_TRUE(std::equal(cram, cram + 256, read.get_section(ASM2_DEVICE::SECTION_CRAM)->get_data()));
}

// The data stands in the die from the start, but the object reports it as loaded only after
// load_data. Lookups have a direction: node 5 has a group for source 4, while node 4 has none for
// source 5 and answers -1.
TEST(Routing, RouteInformationReadsTheGroupsOfTheDiesRouteAssemblyData)
{
    TEST_DEVICE device(DEV_FAMILY_BRINDLE);
    DDKN_DIE_INFO& die = device.die();
    DDKN_ROUTE_ASM_INFO& data = *die.get_route_asm_info();
    const int group = data.add_bit_group(5, {{100, true}, {101, false}});
    data.set_destination_bit_group(5, 4, group);
    data.add_exclusion_bit_group(5, group);

    const std::unique_ptr<ASM2_IROUTE_INFO> info(bcmasm_create_iroute_info(die));
    EXPECT_FALSE(info->is_data_loaded());
    EXPECT_TRUE(info->load_data());
    EXPECT_TRUE(info->is_data_loaded());
    EXPECT_EQ(info->get_destination_bit_group(5, 4), group);
    EXPECT_EQ(info->get_destination_bit_group(4, 5), -1);
    EXPECT_EQ(info->get_num_exclusion_groups(5), 1);
    EXPECT_EQ(info->get_exclusion_bit_group(5, 0), group);
    EXPECT_EQ(info->get_num_bits_in_group(5, group), 2);
    EXPECT_EQ(info->get_num_bits_in_group(6, 0), 0);
    EXPECT_EQ(info->get_flat_address(5, group, 1), 101);
    EXPECT_TRUE(info->is_encoded_bit_high(5, group, 0));
}

TEST(ProgrammingFile, ASectionThatTheDeviceLacksOrThatDiffersIsRefusedBeforeAnythingIsCopied)
{
    const TEMP_FOLDER folder;
    register_brindle5();
    const std::unique_ptr<ASM2_ITYPE_DEVICE> type(asm2_create_type_device("part", "brindle5"));
    // Writes a file whose CRAM section has the device's own 64 by 32 size, so the added section is
    // the only thing the device can object to. Each call replaces odd.sof.
    const auto write_with = [](uint32_t id, uint32_t bits) {
        const std::unique_ptr<PGMIO_POF2_FILE> file(pgmio_pof2_get_factory().create_file());
        const std::unique_ptr<PGMIO_POF2_SECTION_SET> sections(file->create_section_set());
        sections->declare_grid_section(ASM2_DEVICE::SECTION_CRAM, 64, 32, 0, "CRAM");
        sections->declare_linear_section(id, bits, 0, "EXTRA");
        sections->finish_layout(0);
        sections->get_section(ASM2_DEVICE::SECTION_CRAM)->get_data()[0] = 0xAA;
        file->write("odd.sof", PGMIO_POF2_HEADER(), *sections);
    };
    const std::unique_ptr<ASM2_IDEVICE> device(type->create_device());
    write_with(9, 8);
    EXPECT_INTERNAL_ERROR(device->read_sof(FIO_PATH("odd.sof")), "ASM2",
                          "Inconsistent SOF sections: Expected none, Read EXTRA(8).");
    // The device knows this section, but with 128 bits and not 100, so the message names the
    // expected size where the unknown id 9 gave none.
    write_with(ASM2_DEVICE::SECTION_CFF, 100);
    EXPECT_INTERNAL_ERROR(device->read_sof(FIO_PATH("odd.sof")), "ASM2",
                          "Inconsistent SOF sections: Expected CFF(128), Read EXTRA(100).");
    EXPECT_INTERNAL_ERROR(device->read_reserved(), "ASM2", "Not Yet Implemented");
}

TEST(DeviceTypes, AreSizedFromTheAssemblerDatabase)
{
    register_brindle5();
    const std::unique_ptr<ASM2_ITYPE_DEVICE> type(asm2_create_type_device("part", "brindle5"));
    const ASM2_ITYPE_DEVICE_DIMENSIONS& dimensions = type->get_dimensions();
    EXPECT_EQ(dimensions.cram_bit_count(), 2048U);
    EXPECT_EQ(dimensions.cff_width(), 128U);
    EXPECT_EQ(dimensions.aux_width(), 0U);
    EXPECT_EQ(type->get_secondary_dimensions().cff_width(), 0U);
    // Sizes are rounded up to whole bytes: 8 bits fit in one byte, 9 need two, and 0 bits need
    // none.
    for (const auto& [bits, bytes] : {std::pair(0U, 0U), {1U, 1U}, {8U, 1U}, {9U, 2U}})
        EXPECT_EQ(ASM2_ITYPE_DEVICE_DIMENSIONS::bytes_for_bits(bits), bytes) << bits;

    // A database that does not describe the device of its name is faulty, and the registry refuses it.
    asm_type_registry_get_type_factory_registry().register_type_factory(
        "brindle9", gen_get_device_db_fullpath() + "assembler/brindle/ddb_brindle5_asmm");
    // The error comes from creating the type; the registration above accepts the name without
    // complaint.
    EXPECT_THROW(asm2_create_type_device("part", "brindle9"), ASMM_DATABASE_ERROR);
}
