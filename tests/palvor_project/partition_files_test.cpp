// The small files that travel with a design's partitions.
#include "platform/base/file_system.h"
#include "platform/project/dbmui_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/sci_instance_builder.h"
#include "platform/project/sgn_partition_info.h"
#include "support/base/test_support.h"
#include "support/project/test_project.h"

#include <filesystem>

TEST(PartitionInfo, RecordsComeBackAndACutFileIsRefused)
{
    const TEMP_FOLDER folder;
    SGN_PARTITION_INFO info;
    info.add_hierarchy({"counter:low", true, false});
    info.add_hierarchy({"counter:low|adder:sum bits", false, true});
    std::filesystem::create_directory("db");
    const FIO_PATH path = FIO_PATH("db/").base("top.low").extension("map", FIO_TYPE_PARTITION_INFO);
    EXPECT_EQ(path.fullpath(), "db/top.low.map.dpi");
    ASSERT_TRUE(info.write_dpi(path));

    const auto loaded = SGN_PARTITION_INFO::read_dpi(path);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->get_hierarchies().size(), 2U);
    EXPECT_EQ(loaded->get_hierarchies()[1].hpath, "counter:low|adder:sum bits");
    EXPECT_TRUE(loaded->get_hierarchies()[1].is_blackbox && !loaded->get_hierarchies()[1].is_partition);

    const std::string text = fio_read_file(path.fullpath()).value();
    EXPECT_TRUE(text.ends_with("end\n"));
    ASSERT_TRUE(fio_write_file("cut.dpi", text.substr(0, text.size() - 4)));
    EXPECT_EQ(SGN_PARTITION_INFO::read_dpi(FIO_PATH("cut.dpi")), nullptr);
    EXPECT_EQ(SGN_PARTITION_INFO::read_dpi(FIO_PATH("missing.dpi")), nullptr);
}

TEST(DebugInstances, AnExportHoldsTheInstancesBelowItsRootWithRelativePaths)
{
    const TEMP_FOLDER folder;
    const TEST_PROJECT project;
    ASSERT_TRUE(SCI_INSTANCE_BUILDER::open_current_database("top", true));
    EXPECT_EQ(SCI_INSTANCE_BUILDER::get_current_node_instance_count(), 0);
    SCI_INSTANCE_BUILDER::add_node_instance(
        {"core:u1|tap", false, {{"acq_clk", "hub_clk", SCI_INSTANCE_BUILDER::HUB_DRIVES_NODE}}});
    SCI_INSTANCE_BUILDER::add_node_instance({"other|tap", true, {}});
    ASSERT_TRUE(SCI_INSTANCE_BUILDER::write_current_database());
    SCI_INSTANCE_BUILDER::close_current_database();

    ASSERT_TRUE(SCI_INSTANCE_BUILDER::open_current_database("top", false));
    EXPECT_EQ(SCI_INSTANCE_BUILDER::get_current_node_instance_count(), 2);
    EXPECT_EQ(SCI_INSTANCE_BUILDER::get_incrmental_node_instance_count(), 1);
    EXPECT_EQ(SCI_INSTANCE_BUILDER::get_full_node_to_hub_connections(0).at(0).hub_name, "hub_clk");
    ASSERT_TRUE(SCI_INSTANCE_BUILDER::export_discovery_db("top", "core.sci", project.name("core:u1")->get_parent(),
                                                          project.name("core:u1"), true));
    EXPECT_EQ(SCI_INSTANCE_BUILDER::clear_instance_by_short_hpath("core:u1|tap"), 0);
    EXPECT_EQ(SCI_INSTANCE_BUILDER::clear_instance_by_short_hpath("core:u1|tap"), -1);
    SCI_INSTANCE_BUILDER::complete_builder_no_pdb_write();

    // The discovery database reads as a builder of its own.
    ASSERT_TRUE(std::filesystem::copy_file("core.sci", "db/core.sci"));
    ASSERT_TRUE(SCI_INSTANCE_BUILDER::open_current_database("core", false));
    EXPECT_EQ(SCI_INSTANCE_BUILDER::get_current_node_instance_count(), 1);
    EXPECT_EQ(SCI_INSTANCE_BUILDER::get_instance_id("tap"), 0);
}

TEST(DatabaseAccess, LendsTheOpenActionPointByTagAndForgivesAStrayReturn)
{
    const TEMP_FOLDER folder;
    const TEST_PROJECT project;
    DBMUI_MANAGER* manager = DBMUI_MANAGER::get_dbmui_manager(DBMUI_MANAGER::k_access_manager_key);
    EXPECT_EQ(DBMUI_MANAGER::get_dbmui_manager(DBMUI_MANAGER::k_access_manager_key), manager);
    EXPECT_EQ(manager->get_hdb_cmp_action_pt_instance("panel", 0, false, nullptr), nullptr);
    manager->register_hdb_cmp_manager(hdb_get_cmp_manager());
    manager->register_hdb_ui_name_manager(hdb_get_ui_name_mgr());

    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = manager->get_hdb_cmp_action_pt_instance("panel", 0, false, nullptr);
    EXPECT_EQ(cap_inst, project.cap());
    EXPECT_EQ(manager->get_hdb_cmp_action_pt_instance("panel", 4, false, nullptr), nullptr);
    EXPECT_EQ(manager->get_borrow_count("panel"), 1);
    manager->unget_hdb_cmp_action_pt_instance(nullptr, "panel");
    manager->unget_hdb_cmp_action_pt_instance(cap_inst, "other panel");
    EXPECT_EQ(manager->get_borrow_count("panel"), 1);
    manager->unget_hdb_cmp_action_pt_instance(cap_inst, "panel");
    manager->unget_hdb_cmp_action_pt_instance(cap_inst, "panel");
    EXPECT_EQ(manager->get_borrow_count("panel"), 0);
}
