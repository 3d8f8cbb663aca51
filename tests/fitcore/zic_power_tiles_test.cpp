#include "fitcore/zic_fixture.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "platform/device/ddkn_regions.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// Rows 1 and 2 of each column from x = 1 to 10 are a tile, numbered from 0; tile 1 runs at low power. Two atoms of
// "core" drive the wires of row 1.
struct TILED_DESIGN : ZIC_FIXTURE {
    TILED_DESIGN()
    {
        for (int x = 1; x <= k_num_tiles; ++x)
            fit.device.place().get_back_bias_region_info()->add_tile(GEN_RECT{x, 1, 1, 2});
        CDB_PWR_TILE_SETTING_INFO* tiles = fit.compile.chip()->get_pwr_tile_setting_info();
        tiles->init_tiles(k_num_tiles);
        tiles->set_pwr_setting_of_tile(1, CDB_PWR_TILE_SETTING_LOW_POWER);
        place(source, 1, 2);
        place(core_sink, 2, 2);
        place(top_sink, 4, 2);
        place(top_sink2, 5, 2);
        place(other_source, 7, 2);
    }

    static constexpr int k_num_tiles = 10;

    // A wire in tile x - 1, driven by the driver.
    CDB_RE_OBJECT* wire(int x, CDB_RE_OBJECT* driver) const
    {
        const DEV_GLOBAL_ID gid = fit.device.add_wire({.element = DEV_ELEMENT_ROW_WIRE, .x = x, .y = 1});
        return routing()->add_element(CDB_RE_WIRE_ENUM, gid, driver)->get_single_oterm();
    }
    CDB_RE_OBJECT* output_of(CDB_ATOM_NODE* atom) const
    {
        return routing()->get_or_create_term(atom->get_output_term_by_type(DB_COMB_OUT));
    }
    // Connects the atoms, for the routing to end at the input.
    CDB_ATOM_ITERM* input_of(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port) const
    {
        return TEST_FITTER::connect(from, to, port);
    }
    CDB_RE_NETLIST* routing() const { return fit.compile.chip()->get_re_netlist(); }
    const BPM_TILE_DATA& tiles_of(int pid) const { return partitions->get_partition(pid).tiles; }

    CDB_ATOM_NODE* source = fit.add_lut("core|source");
    CDB_ATOM_NODE* other_source = fit.add_lut("core|other");
    CDB_ATOM_NODE* core_sink = fit.add_lut("core|sink");
    CDB_ATOM_NODE* top_sink = fit.add_lut("sink");
    CDB_ATOM_NODE* top_sink2 = fit.add_lut("sink2");
};

TEST(PartitionPowerTiles, RoutingCountsOnlyWhereItReachesThePartitionsOwnInputs)
{
    TILED_DESIGN design;
    // core|source -> tile 7 -> (tile 8 -> core|sink, tile 9 -> sink); core|other -> tile 2 -> sink2.
    CDB_RE_OBJECT* shared = design.wire(8, design.output_of(design.source));
    design.routing()->connect(design.wire(9, shared), design.input_of(design.source, design.core_sink, DB_DATA_A));
    design.routing()->connect(design.wire(10, shared), design.input_of(design.source, design.top_sink, DB_DATA_A));
    design.routing()->connect(design.wire(3, design.output_of(design.other_source)),
                              design.input_of(design.other_source, design.top_sink2, DB_DATA_B));
    design.start(BPM_PARTITION_SOURCE_DESIGN_FILES, BPM_PRESERVE_NETLIST);
    design.partitions->edit_partition(design.core()).tiles = {10, {{5, true}}}; // left by an earlier fit

    design.fit.env()->get_netlist_reuse_utility()->compute_per_partition_used_tiles();
    const BPM_TILE_DATA& core = design.tiles_of(design.core());
    EXPECT_EQ(core.num_tiles, TILED_DESIGN::k_num_tiles);
    // The atoms' own tiles, and the two wires on the way to core|sink; not the wires that reach only the top.
    EXPECT_THAT(core.locked_to_high_speed,
                testing::ElementsAre(testing::Pair(0, true), testing::Pair(1, false), testing::Pair(6, true),
                                     testing::Pair(7, true), testing::Pair(8, true)));
    // The top's sinks mark their own tiles, and no routing.
    EXPECT_THAT(design.tiles_of(BPM_TOP_PARTITION).locked_to_high_speed,
                testing::ElementsAre(testing::Pair(3, true), testing::Pair(4, true)));
}

TEST(PartitionPowerTiles, WithoutTileDataTheStoredUsageIsOnlyCleared)
{
    TILED_DESIGN design;
    design.fit.compile.chip()->get_pwr_tile_setting_info()->init_tiles(0);
    design.start(BPM_PARTITION_SOURCE_DESIGN_FILES, BPM_PRESERVE_NETLIST);
    design.partitions->edit_partition(design.core()).tiles = {10, {{1, false}}};
    design.fit.env()->get_netlist_reuse_utility()->compute_per_partition_used_tiles();
    EXPECT_EQ(design.tiles_of(design.core()).num_tiles, 0);
    EXPECT_TRUE(design.tiles_of(design.core()).locked_to_high_speed.empty());
}

TEST(PartitionPowerTiles, ACompileWithoutPartitionsChangesNothing)
{
    TILED_DESIGN design;
    design.start_without_partitions();
    design.fit.env()->get_netlist_reuse_utility()->compute_per_partition_used_tiles();
    SUCCEED();
}

} // namespace
