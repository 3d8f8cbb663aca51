#include "platform/base/file_system.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/idu_partition.h"
#include "support/base/test_support.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using testing::UnorderedElementsAre;

namespace {

// The partition "left" drives a register of the top partition; "right" is fed by both.
class NetlistSplitter : public testing::Test {
protected:
    NetlistSplitter()
    {
        for (const char* path : {"left", "right"})
            compile.assign({.variable = ACF_PARTITION_INSTANCE,
                            .value = "ON",
                            .target = path,
                            .section = std::string(compile.name(path)->get_unit_name())});
        manager->initialize();
    }
    ~NetlistSplitter() override { bpm_drl_boundary_port_manager_delete(manager); }

    std::vector<std::string> names_in(const CDB_CHIP_DB_ENTRY& chip) const
    {
        std::vector<std::string> names;
        for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
            names.push_back(atom->get_string_hpath());
        return names;
    }

    const IDU_PARTITION& stored(const char* name) const
    {
        return *manager->get_idu_partition(manager->get_partition_id(name));
    }

    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    CDB_ATOM_NODE* source = design.lut("left|source");
    CDB_ATOM_NODE* held = design.ff("left|held", design.out(source));
    CDB_ATOM_NODE* top = design.ff("top_q", design.out(held));
    CDB_ATOM_NODE* sink = design.lut("right|sink", {design.out(held), design.out(top)});
    BPM_BOUNDARY_PORT_MANAGER* manager = bpm_drl_boundary_port_manager_factory(compile.facade());
};

} // namespace

TEST_F(NetlistSplitter, EachPartitionGetsItsOwnDatabasesOfBothStages)
{
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
    design.place(held, 7);
    compile.chip()->get_dfp_result()->add_dfp_result_xr({1, "area", "", "X1_Y1", 1, 1, 2, 2, false, true, {}});
    compile.chip()->get_dfp_result()->add_atom_tlr_id(held->get_id(), 1);
    manager->write_bp_info(TEST_COMPILE::REVISION, DBM_TYPE_CMP);

    ASSERT_TRUE(asplit_start(compile.facade()));

    const CMP_PARTITION_DATABASE left = CMP_PARTITION_DATABASE::of(stored("left"), DBM_TYPE_CMP);
    EXPECT_THAT(left.get_base_name(), testing::EndsWith("/db/compiled_partitions/top.left.cmp"));
    ASSERT_TRUE(left.exists());
    const auto left_chip = left.read_chip();
    EXPECT_THAT(names_in(*left_chip), UnorderedElementsAre("left|source", "left|held"));
    EXPECT_EQ(left_chip->get_atom_netlist()->get_node_by_id(held->get_id())->get_location_index(), 7U);
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(left.get_file(DBM_SEGMENT::BOUNDARY_PORTS)));
    // Every partition's floorplan lists the regions, and the region of each of its own atoms that lies in one.
    const std::string held_in_area = "atom " + std::to_string(held->get_id()) + " 1\n";
    const std::string left_floorplan = fio_read_file(left.get_file(FIO_TYPE_FLOORPLAN_RESULTS)).value_or("");
    EXPECT_THAT(left_floorplan, testing::HasSubstr("area"));
    EXPECT_THAT(left_floorplan, testing::HasSubstr(held_in_area));
    EXPECT_EQ(left.read_hierarchy()->get_name(), "top");

    const auto right_chip = CMP_PARTITION_DATABASE::of(stored("right"), DBM_TYPE_CMP).read_chip();
    EXPECT_THAT(names_in(*right_chip), UnorderedElementsAre("right|sink"));
    EXPECT_FALSE(right_chip->get_atom_netlist()->get_node_by_id(sink->get_id())->iterms()[0]->is_connected());
    const CMP_PARTITION_DATABASE top_partition = CMP_PARTITION_DATABASE::of(stored("Top"), DBM_TYPE_CMP);
    EXPECT_THAT(names_in(*top_partition.read_chip()), UnorderedElementsAre("top_q"));
    // What every partition gets the same of is one file, not a copy for each.
    const CMP_PARTITION_DATABASE right = CMP_PARTITION_DATABASE::of(stored("right"), DBM_TYPE_CMP);
    const std::string right_floorplan = fio_read_file(right.get_file(FIO_TYPE_FLOORPLAN_RESULTS)).value_or("");
    EXPECT_THAT(right_floorplan, testing::HasSubstr("area"));
    EXPECT_THAT(right_floorplan, testing::Not(testing::HasSubstr("atom ")));
    for (const DBM_SEGMENT segment : {DBM_SEGMENT::HIERARCHY, DBM_SEGMENT::BOUNDARY_PORTS})
        EXPECT_TRUE(FIO_FILE_SYSTEM::is_same_file(left.get_file(segment), right.get_file(segment)));
    // So is a floorplan that lists what another's does, as those of the partitions without an atom in a region.
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_same_file(right.get_file(FIO_TYPE_FLOORPLAN_RESULTS),
                                              top_partition.get_file(FIO_TYPE_FLOORPLAN_RESULTS)));
    EXPECT_FALSE(FIO_FILE_SYSTEM::is_same_file(left.get_file(FIO_TYPE_FLOORPLAN_RESULTS),
                                               right.get_file(FIO_TYPE_FLOORPLAN_RESULTS)));
    EXPECT_FALSE(
        FIO_FILE_SYSTEM::is_same_file(left.get_file(DBM_SEGMENT::NETLIST), right.get_file(DBM_SEGMENT::NETLIST)));

    const CMP_PARTITION_DATABASE synthesized = CMP_PARTITION_DATABASE::of(stored("left"), DBM_TYPE_MAP);
    ASSERT_TRUE(synthesized.exists());
    EXPECT_EQ(synthesized.read_chip()->get_atom_netlist()->get_node_by_id(held->get_id())->get_location_index(),
              CDB_NO_LOCATION);
}

// A split replaces every file of a partition's database of the stage, and leaves those of other stages, and of another
// partition whose name the partition's begins, as they are.
TEST_F(NetlistSplitter, ASplitRemovesTheFilesOfThePartitionsStageAlone)
{
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
    const CMP_PARTITION_DATABASE left = CMP_PARTITION_DATABASE::of(stored("left"), DBM_TYPE_CMP);
    const std::filesystem::path folder = std::filesystem::path(left.get_base_name()).parent_path();
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir(folder.string()));
    const std::string stale = left.get_base_name() + ".stale";
    const std::string other_stage = CMP_PARTITION_DATABASE::of(stored("left"), "other").get_base_name() + ".cdb";
    const std::string longer_name = (folder / "top.leftover.cmp.cdb").string();
    for (const std::string& file : {stale, other_stage, longer_name})
        ASSERT_TRUE(fio_write_file(file, "kept?"));

    ASSERT_TRUE(asplit_start(compile.facade()));

    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(stale));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(other_stage));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(longer_name));
    EXPECT_TRUE(left.exists());
}

TEST_F(NetlistSplitter, ABlackBoxTakesOverAPartitionsConnectionsToTheRest)
{
    ASSERT_TRUE(asplit_blackbox_one_partition(compile.netlist(), manager->get_partition_id("left")));

    EXPECT_EQ(compile.netlist()->size(), 3);
    const CDB_ATOM_NODE* box = top->get_source_node(DB_DATA_IN);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->is_box());
    EXPECT_EQ(box->get_string_hpath(), "left");
    EXPECT_EQ(sink->get_source_node(DB_DATA_A), box);
    EXPECT_EQ(box->get_preferred_oterm()->get_string_hpath(), "left|held");
    EXPECT_EQ(manager->get_node_partition(box), manager->get_partition_id("left"));
}

// The chip databases of many partitions are made side by side, a few ahead of the partition whose files are written:
// each partition of either stage still gets its own atoms, whatever its place among the partitions.
TEST(NetlistSplitterOfManyPartitions, EachPartitionGetsItsOwnAtoms)
{
    constexpr int k_partitions = 9;
    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    std::vector<std::string> partitions;
    for (int partition = 0; partition < k_partitions; ++partition) {
        partitions.push_back("p" + std::to_string(partition));
        for (const char* atom : {"|a", "|b"})
            design.lut(partitions.back() + atom);
        compile.assign({.variable = ACF_PARTITION_INSTANCE,
                        .value = "ON",
                        .target = partitions.back(),
                        .section = std::string(compile.name(partitions.back())->get_unit_name())});
    }
    BPM_BOUNDARY_PORT_MANAGER* manager = bpm_drl_boundary_port_manager_factory(compile.facade());
    manager->initialize();
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));

    ASSERT_TRUE(asplit_start(compile.facade()));

    for (const std::string& partition : partitions) {
        SCOPED_TRACE(partition);
        const IDU_PARTITION& stored = *manager->get_idu_partition(manager->get_partition_id(partition));
        for (const char* stage : {DBM_TYPE_CMP, DBM_TYPE_MAP}) {
            const std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = CMP_PARTITION_DATABASE::of(stored, stage).read_chip();
            ASSERT_NE(chip, nullptr);
            std::vector<std::string> names;
            for (const CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes())
                names.push_back(atom->get_string_hpath());
            EXPECT_THAT(names, testing::ElementsAre(partition + "|a", partition + "|b")) << stage;
        }
    }
    bpm_drl_boundary_port_manager_delete(manager);
}

// The partitions' synthesis is the stored one, whatever the fit made of its netlist since: an atom that the fit took
// out, which the manager no longer keeps a record of, still goes to the partition of its name, and a placed one stays
// unplaced there.
TEST_F(NetlistSplitter, TheSynthesisIsSplitAsItWasStored)
{
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
    const int source_id = source->get_id();
    manager->remove_node(source);
    CDB_ATOM_NODE::delete_node(source);
    design.place(held, 7);
    ASSERT_EQ(manager->get_node_partition(source_id), BPM_OPEN);

    ASSERT_TRUE(asplit_start(compile.facade()));

    const auto synthesized_left = CMP_PARTITION_DATABASE::of(stored("left"), DBM_TYPE_MAP).read_chip();
    EXPECT_THAT(names_in(*synthesized_left), testing::ElementsAre("left|source", "left|held"));
    const CDB_ATOM_NODE* stored_held = synthesized_left->get_atom_netlist()->get_node_by_id(held->get_id());
    EXPECT_EQ(stored_held->get_location_index(), CDB_NO_LOCATION);
    EXPECT_TRUE(stored_held->get_input_term_by_type(DB_DATA_IN)->is_connected());
    const auto synthesized_right = CMP_PARTITION_DATABASE::of(stored("right"), DBM_TYPE_MAP).read_chip();
    EXPECT_THAT(names_in(*synthesized_right), testing::ElementsAre("right|sink"));
    const auto fitted_left = CMP_PARTITION_DATABASE::of(stored("left"), DBM_TYPE_CMP).read_chip();
    EXPECT_THAT(names_in(*fitted_left), testing::ElementsAre("left|held"));
}

// A split of a compile whose names are those of the last split's gives the partitions the name tree that it gave them,
// a second name of that file rather than one written again, and a name made since gives them a tree written anew; each
// holds the bytes that a write of the tree gives.
TEST_F(NetlistSplitter, TheNameTreeOfTheLastSplitIsKeptWhileItsBytesStand)
{
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
    ASSERT_TRUE(asplit_start(compile.facade()));
    const std::string tree = CMP_PARTITION_DATABASE::of(stored("left"), DBM_TYPE_CMP).get_file(DBM_SEGMENT::HIERARCHY);
    const std::filesystem::path outside = std::filesystem::path(tree).parent_path().parent_path();
    const std::string last = (outside / "last.hdb").string(), written = (outside / "written.hdb").string();
    ASSERT_TRUE(FIO_FILE_SYSTEM::share(tree, last));

    for (const bool is_name_made : {false, true}) {
        SCOPED_TRACE(is_name_made ? "a name made since" : "the same names");
        if (is_name_made)
            design.lut("left|made since");
        ASSERT_TRUE(asplit_start(compile.facade()));
        EXPECT_EQ(FIO_FILE_SYSTEM::is_same_file(tree, last), !is_name_made);
        compile.cap()->write_pdb(written);
        EXPECT_EQ(fio_read_file(tree), fio_read_file(written));
        for (const char* partition : {"Top", "right"})
            EXPECT_TRUE(FIO_FILE_SYSTEM::is_same_file(
                tree, CMP_PARTITION_DATABASE::of(stored(partition), DBM_TYPE_CMP).get_file(DBM_SEGMENT::HIERARCHY)));
    }
}

namespace {

// The partitions' databases of the synthesis that a rapid recompile split before its fit, seen by the save that
// follows: a second name of each file tells whether the save kept the file or wrote it again.
class SplitBeforeTheSave : public NetlistSplitter {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
        ASSERT_TRUE(asplit_store_synthesis(compile.facade(), nullptr));
        for (const char* partition : {"Top", "left", "right"})
            ASSERT_TRUE(FIO_FILE_SYSTEM::share(netlist_of(partition), seen(partition)));
    }

    std::string netlist_of(const char* partition) const
    {
        return CMP_PARTITION_DATABASE::of(stored(partition), DBM_TYPE_MAP).get_file(DBM_SEGMENT::NETLIST);
    }
    // Outside the partitions' folder, where the split counts every file of a partition's database.
    std::string seen(const char* partition) const
    {
        return (std::filesystem::path(netlist_of(partition)).parent_path().parent_path() / partition).string();
    }
    bool is_kept(const char* partition) const
    {
        return FIO_FILE_SYSTEM::is_same_file(netlist_of(partition), seen(partition));
    }
};

} // namespace

// A split is kept while a second split would write the same files: the fit taking an atom out changes nothing of it.
TEST_F(SplitBeforeTheSave, IsKeptWhenTheFitRemovedAnAtom)
{
    manager->remove_node(source);
    CDB_ATOM_NODE::delete_node(source);

    ASSERT_TRUE(asplit_start(compile.facade()));

    for (const char* partition : {"Top", "left", "right"})
        EXPECT_TRUE(is_kept(partition)) << partition;
}

// A file put in the place of one that the split wrote is not taken for it, though its size and time of writing are
// the same, as they are when both writes fall within one tick of the file system's clock.
TEST_F(SplitBeforeTheSave, IsMadeAgainWhereAFileWasReplacedWithinTheClocksResolution)
{
    const std::string file = netlist_of("left");
    const std::string split = read_text_file(file);
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(file);
    std::string other = split;
    other.back() = static_cast<char>(~other.back());
    ASSERT_TRUE(fio_write_file(file, other));
    std::filesystem::last_write_time(file, written);

    ASSERT_TRUE(asplit_start(compile.facade()));

    EXPECT_FALSE(is_kept("left"));
    EXPECT_EQ(read_text_file(file), split);
}
