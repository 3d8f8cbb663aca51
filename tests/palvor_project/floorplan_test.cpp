/*
 * Builds small projects from settings text and checks what the partition, region and chip managers
 * derive from it. The tests construct a TEST_PROJECT, fetch a manager or chip through
 * get_instance() for one storage type, and query the objects it holds. Ids follow the order of the
 * sections in the settings, starting at 1, so the expected numbers depend on that order. The chip
 * test also fills a TEST_DEVICE with blocks before it makes its project.
 */
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_chip.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"
#include "support/project/test_project.h"

using testing::ElementsAre;

TEST(Partitions, NestByTheirInstancesAndOutliveUnrelatedChanges)
{
    EXPECT_EQ(IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED), nullptr);
    // Inner comes before the partition that encloses it, so its parent has to follow from the
    // instance paths: core|a and core|b both lie below core. Inner gets id 1 and outer id 2, which
    // leaves 2 as the root's only child.
    TEST_PROJECT project("[partition ../inner]\nPARTITION_INSTANCE cpu:core|alu:a\nPARTITION_INSTANCE core|b\n"
                         "PARTITION_NETLIST = POST_FIT\n"
                         "[partition outer]\nPARTITION_INSTANCE core");
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    const IDU_PARTITION* inner = manager->get_partition_by_short_hpath("core|a");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->get_parent_id(), manager->get_partition_by_name("outer")->get_id());
    EXPECT_THAT(manager->get_partition_by_id(IDU_ROOT_ID)->get_child_id_set(), ElementsAre(2));
    EXPECT_TRUE(inner->is_multi_hierarchy());
    EXPECT_EQ(inner->get_netlist_type(), IDU_NETLIST_TYPE_POST_FIT);
    // The dots and the slash of "../inner" are escaped, so the name gives a single path component.
    EXPECT_EQ(inner->get_file_path(false), "%2E%2E%2Finner");
    EXPECT_EQ(manager->get_project_info()->get_effective_incremental_compilation_mode(), IDU_COMPILATION_MODE_FULL);

    // The partition must stay the same object across this assignment, while the mode read through
    // the manager pointer fetched earlier must follow it.
    project.cap()->assign({ACF_INCREMENTAL_COMPILATION, "OFF"});
    EXPECT_EQ(IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_id(1), inner);
    EXPECT_EQ(manager->get_project_info()->get_effective_incremental_compilation_mode(), IDU_COMPILATION_MODE_OFF);
}

TEST(Regions, TakeTheirShapeAndStateFromTheSettings)
{
    // Ids are child 1, outer 2, beside 3 and free 4; child names its parent before that parent's
    // section appears.
    TEST_PROJECT project("[region child]\nXR_PARENT = outer\nXR_ORIGIN = LAB_X3_Y4\nXR_WIDTH = 1\nXR_HEIGHT = 1\n"
                         "XR_SECURITY_LEVEL = SECURITY_LEVEL_1\n"
                         "[region outer]\nXR_RECTANGLE = X2_Y2_X5_Y5\nXR_RECTANGLE = X6_Y2_X7_Y3\n"
                         "[region beside]\nXR_RECTANGLE = X6_Y4\n"
                         "[region free]\nXR_MEMBER x");
    const TSU_REGION_MANAGER* manager = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
    const TSU_REGION* child = manager->get_region_by_name("child");
    const TSU_REGION* outer = manager->get_region_by_id(child->get_parent_id());
    // Child's X3_Y4 less outer's corner X2_Y2 gives X1_Y2.
    EXPECT_EQ(child->get_origin_ui_str(TSU_ORIGIN_RELATIVE), "X1_Y2");
    EXPECT_FALSE(child->is_floating() || child->is_auto_size() || outer->is_rectangular());
    EXPECT_EQ(outer->get_x_extent(), 6);
    // The box spans both rectangles, columns 4 to 5 in the first and 6 to 7 in the second; row 4
    // fails below because the second ends at row 3.
    EXPECT_TRUE(outer->get_polygon(TSU_POLYGON_REGION)->is_bounded(4, 2, 7, 3));
    EXPECT_FALSE(outer->get_polygon(TSU_POLYGON_REGION)->is_bounded(4, 2, 7, 4));
    EXPECT_THAT(outer->get_overlapping_region_id_list(), ElementsAre(1));
    EXPECT_THAT(outer->get_abutting_region_id_list(), ElementsAre(3));
    // The fence surrounds the region, diagonal neighbours included, but leaves out the region's
    // own location.
    EXPECT_TRUE(child->get_polygon(TSU_POLYGON_FENCE)->is_bounded(2, 3, 2, 5));
    EXPECT_FALSE(child->get_polygon(TSU_POLYGON_FENCE)->is_bounded(3, 4));
    EXPECT_TRUE(manager->get_region_by_name("free")->is_floating() &&
                manager->get_region_by_name("free")->is_auto_size());
}

TEST(Regions, TheNearestMembershipWins)
{
    TEST_PROJECT project("[region outer]\nXR_MEMBER core = NO_MEMORY\nXR_MEMBER core|q[1]\n"
                         "[region inner]\nXR_MEMBER cpu:core|a\nXR_MEMBER core|q*\n"
                         "[region off]\nXR_ENABLED = OFF\nXR_MEMBER core|a|x");
    const TSU_MEMBER_RESOLUTION resolution(*TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED));
    const auto region_of = [&](const HDB_INSTANCE_NAME* name, e_TSU_RESOURCE_TYPE resource = TSU_RESOURCE_REGISTER) {
        const auto match = resolution.resolve_to_member_of(name, resource);
        return match ? match->member->region_id : TSU_INVALID_ID;
    };
    EXPECT_EQ(region_of(project.name("x")), TSU_INVALID_ID);
    // No membership names x itself, so the one of core above it applies; NO_MEMORY withholds that
    // same membership from memory resources.
    EXPECT_EQ(region_of(project.name("core|x")), 1);
    EXPECT_EQ(region_of(project.name("core|x"), TSU_RESOURCE_MEMORY), TSU_INVALID_ID);
    // The exact member core|a|x belongs to a disabled region, so the search goes on to core|a.
    EXPECT_EQ(region_of(project.name("core|a|x")), 2);
    EXPECT_EQ(region_of(project.name("core|q[0]")), 2);
    // An exact name beats the wildcard core|q* that also matches.
    EXPECT_EQ(region_of(project.name("core|q[1]")), 1);
    // The copy follows the name it was made from; by its parent core alone it would give 1.
    EXPECT_EQ(region_of(project.name("core|a")->create_synthesized_name("DUP")), 2);
}

TEST(ChipMap, GivesATallBlockAtEachOfItsLocations)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    device.add_lab(1, 1);
    device.add_ram(3, 2, 3);
    TEST_PROJECT project;
    const TSU_CHIP_MAP* map = TSU_CHIP::get_instance(TSU_STORAGE_TYPE_COMPILED)->get_chip_map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->get_resource(1, 1)->element, DEV_ELEMENT_LAB);
    EXPECT_TRUE(map->get_resource(3, 2)->is_multi_location());
    // A RAM of height 3 from row 2 covers rows 2 to 4, and each gives the same resource object.
    EXPECT_EQ(map->get_resource(3, 4), map->get_resource(3, 2));
    EXPECT_EQ(map->get_resource(3, 5), nullptr);
    EXPECT_EQ(map->get_resource(-1, 1), nullptr);
    EXPECT_EQ(map->get_block_count(TSU_COMB_CELLS_PER_LAB), 4);
    EXPECT_EQ(TSU_CHIP::get_instance(TSU_STORAGE_TYPE_PROJECT)->get_chip_map(), nullptr);
}
