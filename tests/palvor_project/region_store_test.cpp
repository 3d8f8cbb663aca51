#include "platform/base/notify.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/pjc_project.h"
#include "platform/project/tsu_region.h"
#include "support/base/test_support.h"

using testing::ElementsAre;
using testing::Pair;

namespace {

constexpr const char* k_settings = "FAMILY = Sorrel\n"
                                   "[region left] # by hand\n"
                                   "XR_ORIGIN = X1_Y1\n"
                                   "XR_WIDTH = 4\n"
                                   "XR_HEIGHT = 6\n"
                                   "XR_MEMBER counter:low\n";

class RegionStore : public testing::Test {
protected:
    RegionStore()
    {
        write_text_file("top.zsf", k_settings);
        std::string error;
        EXPECT_TRUE(PJC_PROJECT::open(".", "top", "top", &error)) << error;
    }
    ~RegionStore() override { PJC_PROJECT::close(); }

    static TSU_REGION_MANAGER& manager() { return *TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT); }
    static TSU_REGION& region(const std::string& name) { return *manager().get_region_by_name(name); }

    static std::vector<std::pair<std::string, int>> wildcard_priorities()
    {
        std::vector<std::pair<std::string, int>> priorities;
        for (const auto& [id, region] : manager().get_region_map())
            for (const auto& [target, member] : region->get_node_member_map())
                if (member.priority != -1)
                    priorities.emplace_back(target, member.priority);
        return priorities;
    }

    TEMP_FOLDER folder;
};

} // namespace

TEST_F(RegionStore, EditsAreWrittenAndUndoneByteForByte)
{
    ASSERT_TRUE(manager().begin_modify("tcl_cmd_1"));
    TSU_REGION* inner = manager().create_region("inner");
    ASSERT_NE(inner, nullptr);
    TSU_BULK_EDIT_COMMAND edit;
    edit.has_origin = true;
    edit.origin = "X1_Y2";
    edit.has_width = true;
    edit.width = 2;
    edit.has_height = true;
    edit.height = 3;
    edit.has_reserved = true;
    edit.reserved = true;
    EXPECT_TRUE(manager().bulk_edit({{inner->get_id(), edit}}));
    EXPECT_TRUE(manager().set_region_parent(inner->get_id(), region("left").get_id()));
    EXPECT_TRUE(manager().flip_region_horizontal(inner->get_id(), false));
    EXPECT_TRUE(manager().add_node_member(
        {.region_id = inner->get_id(), .target = "counter:low|*", .priority = 4, .resource_filter = 0x100}, true));
    EXPECT_TRUE(manager().add_node_member({.region_id = inner->get_id(), .target = "counter:low"}, false));
    EXPECT_TRUE(manager().set_node_location(inner->get_id(), "counter:low|q[0]", "FF_X2_Y2_N0"));
    EXPECT_TRUE(manager().set_last_fit(inner->get_id(), {{3, 2, 2, 3}}));
    ASSERT_TRUE(manager().end_modify());

    EXPECT_EQ(read_text_file("top.zsf"), "FAMILY = Sorrel\n"
                                         "[region left] # by hand\n"
                                         "XR_ORIGIN = X1_Y1\n"
                                         "XR_WIDTH = 4\n"
                                         "XR_HEIGHT = 6\n"
                                         "\n"
                                         "[region inner]\n"
                                         "XR_ENABLED = ON\n"
                                         "XR_WIDTH = 2\n"
                                         "XR_HEIGHT = 3\n"
                                         "XR_ORIGIN = X3_Y2\n"
                                         "XR_RESERVED = ON\n"
                                         "XR_PARENT = left\n"
                                         "XR_MEMBER counter:low|* = NO_MEMORY\n"
                                         "XR_MEMBER_PRIORITY counter:low|* = 4\n"
                                         "XR_MEMBER counter:low\n"
                                         "XR_NODE_LOCATION counter:low|q[0] = FF_X2_Y2_N0\n"
                                         "XR_LAST_FIT = X3_Y2_X4_Y4\n");
    const TSU_REGION& edited = region("inner");
    EXPECT_EQ(edited.get_origin_ui_str(TSU_ORIGIN_ABSOLUTE), "X3_Y2");
    EXPECT_TRUE(edited.is_reserved());
    EXPECT_FALSE(edited.is_floating());
    EXPECT_EQ(edited.get_parent_id(), region("left").get_id());
    EXPECT_TRUE(region("left").get_node_member_map().empty()) << "a target belongs to one region";
    EXPECT_EQ(edited.get_node_member("counter:low|*")->resource_filter, std::uint32_t{TSU_RESOURCE_MEMORY});
    EXPECT_EQ(edited.get_node_loc_map().at("counter:low|q[0]").get_loc_str(), "FF_X2_Y2_N0");
    EXPECT_EQ(edited.get_last_fit_x(), 3);
    EXPECT_EQ(edited.get_last_fit_y_extent(), 3);
    EXPECT_EQ(region("left").get_last_fit_x(), -1) << "no fit has said";

    std::string name;
    ASSERT_TRUE(manager().can_undo(&name));
    EXPECT_EQ(name, "tcl_cmd_1");
    ASSERT_TRUE(manager().undo());
    EXPECT_EQ(read_text_file("top.zsf"), k_settings);
    EXPECT_EQ(manager().get_region_by_name("inner"), nullptr);
    EXPECT_FALSE(manager().can_undo(&name));
}

TEST_F(RegionStore, RefusesWhatARegionCannotTake)
{
    const int left = region("left").get_id();
    EXPECT_EQ(manager().create_region("outside"), nullptr) << "outside a modification";
    ASSERT_TRUE(manager().begin_modify("tcl_cmd_2"));
    EXPECT_EQ(manager().create_region("left"), nullptr);
    const int big = manager().create_region("big")->get_id();
    TSU_BULK_EDIT_COMMAND edit;
    edit.has_width = true;
    edit.width = 0;
    EXPECT_FALSE(manager().bulk_edit({{big, edit}}));
    edit = {};
    edit.has_origin = true;
    edit.origin = "X0_Y0";
    edit.has_width = edit.has_height = true;
    edit.width = edit.height = 20;
    EXPECT_TRUE(manager().bulk_edit({{big, edit}}));
    EXPECT_FALSE(manager().set_region_parent(big, left)) << "larger than its parent";
    EXPECT_FALSE(manager().set_region_parent(left, left));
    EXPECT_TRUE(manager().set_region_parent(left, big));
    EXPECT_FALSE(manager().set_region_parent(big, left)) << "inside its own child";
    EXPECT_FALSE(manager().delete_region(TSU_ROOT_ID));
    EXPECT_FALSE(manager().delete_node_member(big, "counter:low"));
    EXPECT_TRUE(manager().delete_region(big));
    EXPECT_EQ(region("left").get_parent_id(), TSU_ROOT_ID) << "a child moves to the parent";
    EXPECT_TRUE(manager().end_modify(true));
    EXPECT_EQ(read_text_file("top.zsf"), k_settings);
    std::string name;
    EXPECT_FALSE(manager().can_undo(&name)) << "a discarded modification leaves nothing to undo";
}

TEST_F(RegionStore, GivesWildcardMembersTheirPriorities)
{
    ASSERT_TRUE(manager().begin_modify("tcl_cmd_3"));
    const int left = region("left").get_id();
    for (const char* target : {"a|*", "b|*"})
        manager().add_node_member({.region_id = left, .target = target}, false);
    manager().add_node_member({.region_id = left, .target = "c|*", .priority = 9}, true);
    ASSERT_TRUE(manager().end_modify());
    EXPECT_THAT(wildcard_priorities(), ElementsAre(Pair("a|*", 10), Pair("b|*", 11), Pair("c|*", 9)));
}

TEST_F(RegionStore, RenamesAndAnnouncesItsChanges)
{
    struct LISTENER : NTF_NOTIFY_TARGET {
        LISTENER()
        {
            for (const char* message : {TSU_NOTIFY_CHANGE_LIST_UPDATED, TSU_NOTIFY_REQUIRE_FULL_REFRESH})
                on(ntf_get_registered_message(message), [this, message](std::uint64_t, std::int64_t) {
                    heard.push_back(message);
                    return true;
                });
        }
        std::vector<std::string> heard;
    } listener;

    ASSERT_TRUE(manager().begin_modify("tcl_cmd_4"));
    const int child = manager().create_region("child")->get_id();
    manager().set_region_parent(child, region("left").get_id());
    EXPECT_TRUE(manager().rename_region(region("left").get_id(), "right"));
    EXPECT_EQ(region("child").get_parent_id(), region("right").get_id());
    EXPECT_TRUE(region("right").set_is_pr_region(true));
    ASSERT_TRUE(manager().end_modify());
    std::vector<int> kinds;
    for (auto change = manager().get_change_list_begin_iter(); change != manager().get_change_list_end_iter(); ++change)
        kinds.push_back(change->kind);
    EXPECT_THAT(kinds, ElementsAre(TSU_CHANGE_REGION_CREATED, TSU_CHANGE_PARENT, TSU_CHANGE_REGION_RENAMED,
                                   TSU_CHANGE_RECONFIGURABLE));
    EXPECT_TRUE(region("right").get_is_pr_region());
    EXPECT_THAT(read_text_file("top.zsf"), testing::HasSubstr("[region right] # by hand\n"));

    manager().undo();
    EXPECT_THAT(listener.heard, ElementsAre(TSU_NOTIFY_CHANGE_LIST_UPDATED, TSU_NOTIFY_REQUIRE_FULL_REFRESH));
}

TEST_F(RegionStore, QueriesTheNodesOfTheLastCompile)
{
    std::vector<std::string> nodes;
    const TSU_MEMBER_RESOLUTION resolution("top");
    EXPECT_FALSE(resolution.query_nodes({.to = "*"}, &nodes)) << "before a compile";

    HDB_CMP_ACTION_PT_INSTANCE cap_inst("top", "top");
    HDB_INSTANCE_NAME* root = cap_inst.get_rooted_at();
    HDB_INSTANCE_NAME::create_name(root, "counter:low|q[0]", HDB_INSTANCE_NAME_FLAG::REGISTER);
    HDB_INSTANCE_NAME::create_name(root, "counter:low|q[1]", HDB_INSTANCE_NAME_FLAG::REGISTER);
    HDB_INSTANCE_NAME::create_name(root, "counter:low|next", HDB_INSTANCE_NAME_FLAG::COMBINATIONAL);
    HDB_INSTANCE_NAME::create_name(root, "led", HDB_INSTANCE_NAME_FLAG::PIN);
    cap_inst.write_pdb(dbm_get_segment_file("top", DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY));

    ASSERT_TRUE(resolution.query_nodes({.to = "low|q*", .except = "counter:low|q[1]"}, &nodes));
    EXPECT_THAT(nodes, ElementsAre("counter:low|q[0]"));
    ASSERT_TRUE(resolution.query_nodes({.to = "*"}, &nodes));
    EXPECT_THAT(nodes, ElementsAre("counter:low|next", "counter:low|q[0]", "counter:low|q[1]", "led"));
    EXPECT_FALSE(resolution.query_nodes({.from = "led", .to = "*"}, &nodes)) << "paths need timing";
}

TEST_F(RegionStore, ANewWidthKeepsTheOriginAndHeightOfARegionOfRectangles)
{
    ASSERT_TRUE(manager().begin_modify("tcl_cmd_3"));
    ASSERT_NE(manager().create_region("drawn"), nullptr);
    ASSERT_TRUE(manager().end_modify());
    write_text_file("top.zsf", read_text_file("top.zsf") + "XR_RECTANGLE = X2_Y3_X5_Y4\n");
    const int id = region("drawn").get_id();
    ASSERT_TRUE(manager().begin_modify("tcl_cmd_4"));
    TSU_BULK_EDIT_COMMAND edit;
    edit.has_width = true;
    edit.width = 2;
    EXPECT_TRUE(manager().bulk_edit({{id, edit}}));
    ASSERT_TRUE(manager().end_modify());
    const TSU_REGION& narrowed = region("drawn");
    EXPECT_EQ(std::tuple(narrowed.get_x(TSU_ORIGIN_ABSOLUTE), narrowed.get_y(TSU_ORIGIN_ABSOLUTE),
                         narrowed.get_x_extent(), narrowed.get_y_extent()),
              std::tuple(2, 3, 2, 2));
}

TEST_F(RegionStore, UndoesRenamesAndDeletionsOneModificationAtATime)
{
    ASSERT_TRUE(manager().begin_modify("rename"));
    ASSERT_TRUE(manager().rename_region(region("left").get_id(), "right"));
    ASSERT_TRUE(manager().end_modify());
    const std::string renamed = read_text_file("top.zsf");
    EXPECT_EQ(renamed, "FAMILY = Sorrel\n"
                       "[region right] # by hand\n"
                       "XR_ORIGIN = X1_Y1\n"
                       "XR_WIDTH = 4\n"
                       "XR_HEIGHT = 6\n"
                       "XR_MEMBER counter:low\n");
    ASSERT_TRUE(manager().begin_modify("delete"));
    ASSERT_TRUE(manager().delete_region(region("right").get_id()));
    ASSERT_TRUE(manager().end_modify());
    EXPECT_EQ(read_text_file("top.zsf"), "FAMILY = Sorrel\n");
    EXPECT_EQ(manager().get_region_by_name("right"), nullptr);

    std::string name;
    ASSERT_TRUE(manager().can_undo(&name));
    EXPECT_EQ(name, "delete");
    ASSERT_TRUE(manager().undo());
    EXPECT_EQ(read_text_file("top.zsf"), renamed);
    EXPECT_EQ(region("right").get_node_member_map().size(), 1u);
    ASSERT_TRUE(manager().undo());
    EXPECT_EQ(read_text_file("top.zsf"), k_settings);
    EXPECT_EQ(region("left").get_x_extent(), 4);
}
