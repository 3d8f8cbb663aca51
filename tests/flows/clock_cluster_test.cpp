// The Halvern V sample on the die whose clock buffers lie in a cluster: the clock enters its buffer through the
// buffer's select, whose setting the programming file holds.

#include "flows/clock_cluster_fixture.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <fmt/format.h>

namespace {

// The select whose inputs are named X_MUXSEL_3_RE[k], and the inputs that it has.
constexpr int32_t k_select = 3;
constexpr int k_select_inputs = 6;

struct ClockCluster : testing::Test, CLOCK_CLUSTER_SAMPLE {
    // The setting of the clock buffer's select of that index, as the programming file holds it.
    std::optional<uint32_t> select_setting(const DEV_DEVICE& device, DEV_GLOBAL_ID buffer, int32_t select) const
    {
        const std::unique_ptr<ASMDB_DIE> database = asmdb_load_die(device);
        const std::unique_ptr<PGMIO_BITFIELD> image = pgmio_read_sof("demo48.sof");
        const std::vector<DEV_GLOBAL_ID>& buffers = device.get_die_info()->get_global_ids(DEV_ELEMENT_CLKBUF);
        std::vector<DEV_GLOBAL_ID> in_cluster;
        const DEV_GLOBAL_ID cluster = device.get_die_info()->find_element("clkbuf_cluster0");
        std::ranges::copy_if(buffers, std::back_inserter(in_cluster), [&](DEV_GLOBAL_ID gid) {
            return device.get_die_info()->get_enclosing_block(gid) == cluster;
        });
        const auto instance = std::ranges::find(in_cluster, buffer);
        EXPECT_NE(instance, in_cluster.end());
        return database->find_arch_group(ASMDB_AT_CLKBUF_MUX_SELECT, BLOCK_CLKBUF_TB, select)
            ->read_setting(*image, static_cast<uint32_t>(instance - in_cluster.begin()));
    }
};

// The route leaves the cluster's input line for the input of the select that the line enters, and the select passes
// that input.
TEST_F(ClockCluster, TheClockPassesTheSelectOfItsBufferWhichTakesThatInput)
{
    ASSERT_SUCCEEDS(compile());
    const std::unique_ptr<CMP_FACADE> facade = load();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    DMGR_UTILITY::create_device(chip.get_part_enum());
    const DEV_DEVICE& device = *DMGR_UTILITY::get_current_device();
    const DEV_DIE_INFO& die = *device.get_die_info();
    const CDB_ATOM_NODE& clock = *chip.get_atom_netlist()->build_atom_name_map().at("clock");

    const CDB_RE_NODE* select = clock.get_input_term_by_type(DB_IN_CLOCK)->get_equivalent_re_iterm()->get_source_node();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->get_re_type(), CDB_RE_CLKBUF_CLUSTER_RE_ENUM);
    const int input = select->get_index();
    ASSERT_GE(input, 0);
    ASSERT_LT(input, k_select_inputs);
    EXPECT_EQ(die.get_element_name(select->get_global_id()), fmt::format("X_MUXSEL_3_RE[{}]_X13_Y5", input));
    const CDB_RE_NODE* line = select->get_source_node();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(die.get_element_enum(line->get_global_id()), DEV_ELEMENT_BLOCK_INPUT_LINE);
    EXPECT_EQ(line->get_index() % k_select_inputs, input);

    EXPECT_EQ(select_setting(device, clock.get_location_index(), k_select), static_cast<uint32_t>(input));
    EXPECT_EQ(select_setting(device, clock.get_location_index(), -1), 0U);
}

} // namespace
