// The region bit masks of the reconfigurable sample's base revision: the routing of the reconfigurable region's own
// cells lies in its mask, whatever kind of element carries it.
#include "flows/demo_fixture.h"
#include "flows/signal_walk.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/project/hdb_name_mgr.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* k_revision = "reconfigurable";
constexpr MSF_REGION_ID k_checker_region = 1;
// The sample's clock buffer, whose network the masks attribute by rules of their own.
constexpr const char* k_clock = "clock";

// The cells of the region "slot", X10_Y1_X17_Y8.
bool is_in_slot(const DEV_LOCATION& location)
{
    const int x = location[DEV_LOCATION_X];
    const int y = location[DEV_LOCATION_Y];
    return x >= 10 && x <= 17 && y >= 1 && y <= 8;
}

bool is_region_input_port(const std::string& atom)
{
    return atom.ends_with("~PR_IPORT");
}

bool is_region_output_port(const std::string& atom)
{
    return atom.ends_with("~PR_OPORT");
}

// An atom of the checker, or one of the region's input ports, whose nets run to the checker's atoms. The output ports
// bear the names of the checker's outputs, but are static logic.
bool is_reconfigured(const std::string& atom)
{
    return (atom.starts_with("parity:checker|") && !is_region_output_port(atom)) || is_region_input_port(atom);
}

// Every routing element inside the region that a signal of the checker uses lies in the checker's mask: the input
// lines and wires, and also the logic blocks' local lines and output buffers, whose settings a persona changes as
// much. The static routing inside the region is that of the signals that reach the region's input ports or leave its
// output ports.
TEST(RegionMasks, TheCheckersRoutingInsideItsRegionLiesInItsMask)
{
    TEST_SAMPLE sample(k_revision);
    fs::copy_file(source_path("samples/partitions/partitions.atoms.json"), "reconfigurable.atoms.json");
    for (const char* tool : {"palvor_map", "palvor_fit"})
        ASSERT_SUCCEEDS(sample.run_tool(tool, {"-c", k_revision}));
    CMP_FACADE facade(k_revision, k_revision);
    facade.set_cap_instance(facade.load_cap_instance(k_revision));
    HDB_NAME_MGR::init(facade.get_cap_instance());
    const CDB_CHIP_DB_ENTRY& chip = *facade.get_chip_entry();
    ASSERT_TRUE(chip.get_pr_masks());
    const MSF_PR_MASKS& masks = *chip.get_pr_masks();
    DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string("HV8KQ144C2"));
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();

    std::set<std::string> kinds_in_mask;
    for_each_signal(*chip.get_re_netlist(), [&](const std::string& source, const CDB_RE_OBJECT& output) {
        if (source == k_clock)
            return;
        std::vector<std::string> atoms;
        std::vector<DEV_GLOBAL_ID> wires;
        walk_signal(
            output, [&](const std::string& atom) { atoms.push_back(atom); },
            [&](DEV_GLOBAL_ID wire) { wires.push_back(wire); });
        const bool crosses_at_a_port =
            std::ranges::any_of(atoms, is_region_input_port) || is_region_output_port(source);
        for (const DEV_GLOBAL_ID wire : wires) {
            if (!is_in_slot(die.get_location(wire)))
                continue;
            const std::string name = die.get_location_name(wire);
            const MSF_REGION_ID region = masks.get_routing_region(wire);
            if (is_reconfigured(source)) {
                EXPECT_EQ(region, k_checker_region) << name << " of " << source;
                kinds_in_mask.insert(name.substr(0, name.find("_X")));
            } else {
                EXPECT_TRUE(crosses_at_a_port) << name << " of " << source;
                EXPECT_EQ(region, MSF_STATIC_REGION_ID) << name << " of " << source;
            }
        }
    });
    EXPECT_THAT(kinds_in_mask, testing::IsSupersetOf({"IN", "LOCAL", "OUT"}));
}

} // namespace
