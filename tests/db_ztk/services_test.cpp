/*
 * Checks the toolkit's message catalogue, its comparison databases on disk and the utility that
 * strips placement made for another device. The message tests post through ztk_post_msg() and read
 * the result from CAPTURED_MESSAGES, which therefore has to exist before the posting. The other
 * tests start from a FITTED_DESIGN with one partition, "core", beside the top one, and look at the
 * files or the atoms after each call.
 */
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_msgs.h"
#include "db/ztk/ztk_zic_utility.h"
#include "db_ztk/fitted_design.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/file_system.h"
#include "platform/persist/dbm_info.h"

TEST(ToolkitMessages, LoadingRegistersEveryIdOfTheCatalogue)
{
    // The ids come in an order of their own, not by number: the list starts at 142000 and ends at
    // the smaller 12261, so both ends are checked.
    const std::vector<MSG_ID>& ids = MSG_ID_REGISTRAR::get_ids("ZTK");
    ASSERT_EQ(ids.size(), 58u);
    EXPECT_EQ(ids.front().number, 142000u);
    EXPECT_EQ(ids.back().number, 12261u);
    // Two ids are registered for the rest of the suite, which builds their messages.
    for (const unsigned number : {142012u, 142037u})
        EXPECT_EQ(MSG_INDEX::get_default_index().get_post_type(number), MSG_POST_WARNING);
}

TEST(ToolkitMessages, ASuppressedWarningPostsNothingButAnErrorAlwaysPosts)
{
    // Both ids are suppressed alike, so the different outcome below comes from the severity: the
    // warning turns into a null message, for which ztk_post_msg() returns false, while the error
    // is still posted.
    MSG_INDEX::get_default_index().set_suppressed(WZTK_ZIC_PARTITION_PLACEMENT_ILLEGAL.number());
    MSG_INDEX::get_default_index().set_suppressed(EZTK_ZIC_EXPORT_FAILED.number());
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(WZTK_ZIC_PARTITION_PLACEMENT_ILLEGAL("core", "X")->is_null());
    EXPECT_FALSE(ztk_post_msg(WZTK_ZIC_PARTITION_PLACEMENT_ILLEGAL("core", "X")));
    EXPECT_TRUE(ztk_post_msg(EZTK_ZIC_EXPORT_FAILED()));
    EXPECT_THAT(messages.numbers(), testing::ElementsAre(142033u));
    EXPECT_EQ(messages.text_of(142033), "Partition export failed -- no files were written");
}

TEST(ToolkitMessages, OnlyThreeMessagesAreCritical)
{
    EXPECT_EQ(EZTK_ZIC_EXPORT_EMPTY_SUB_PARTITION("p")->get_severity_level(), MSG_SEVERITY_CRITICAL);
    EXPECT_EQ(WZTK_ZIC_MULTI_HIERARCHY_PARTITION_CANNOT_BE_IN_SECURED_REGION("p", "r")->get_severity_level(),
              MSG_SEVERITY_CRITICAL);
    EXPECT_EQ(WZTK_ZIC_IO_MOVER_FAILED("a", "b")->get_severity_level(), MSG_SEVERITY_CRITICAL);
    EXPECT_EQ(WZTK_ZIC_PARTITION_PLACEMENT_ILLEGAL("p", "d")->get_severity_level(), 0);
}

TEST(ComparisonDatabases, AreFoundAndDeletedByType)
{
    FITTED_DESIGN design("[partition core]\nPARTITION_INSTANCE core");
    const std::string post_fit = std::string("db/top.") + DBM_TYPE_FITTER_POST_FIT_COMPARISON;
    // The names cover a partition's own database, one with another suffix, the post-fit set of the
    // whole design and, last, a plain database that the deletions below must leave alone. The file
    // of "Top" ends in map_ol, which does not count as post-synthesis.
    for (const std::string& file :
         std::vector<std::string>{"db/top.core.map_orn.cdb", "db/top.Top.map_ol.cdb", post_fit + ".cdb",
                                  post_fit + ".hdb", post_fit + ".cmpi", "db/top.map.cdb"})
        write_text_file(file, "");
    const auto exists = DRL_BIND("db_ztk", ztk_db_util_comparison_db_for_partition_exists);
    EXPECT_TRUE(exists("top", "core", IDU_NETLIST_TYPE_POST_SYNTHESIS));
    EXPECT_FALSE(exists("top", "Top", IDU_NETLIST_TYPE_POST_SYNTHESIS));
    EXPECT_FALSE(exists("top", "core", IDU_NETLIST_TYPE_UNSPECIFIED));

    ztk_db_util_delete_comparison_db_for_partition("top", "core", IDU_NETLIST_TYPE_POST_SYNTHESIS);
    EXPECT_FALSE(exists("top", "core", IDU_NETLIST_TYPE_POST_SYNTHESIS));
    // An empty partition name asks for the post-fit database of the whole design, which the
    // deletion for "core" has left in place.
    EXPECT_TRUE(exists("top", "", IDU_NETLIST_TYPE_POST_FIT));
    EXPECT_TRUE(ztk_db_util_delete_comparison_db("top"));
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("db/*"), testing::ElementsAre("db/top.map.cdb"));
}

TEST(PlacementPreservation, StripsThePlacementOfAnotherDevice)
{
    const TEST_DEVICE other_device(DEV_FAMILY_SORREL);
    FITTED_DESIGN design("[partition core]\nPARTITION_INSTANCE core");
    const CDB_ATOM_NODE* kept = design.place(design.atoms.lut("a"), 1, 1);
    // Both tables get the same coordinates, so that their partition alone decides which of them is
    // stripped.
    const CDB_ATOM_NODE* stripped = design.place(design.atoms.lut("core|a"), 1, 1);
    design.activate_partitions();
    design.partitions->edit_partition(1).post_fit_device = other_device.device_enum();
    const auto utility = ZTK_ZIC_UTILITY::create(design.compile.facade(), design.compile.netlist(), design.partitions);

    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(utility->work());
    EXPECT_TRUE(kept->is_placed());
    EXPECT_FALSE(stripped->is_placed());
    EXPECT_EQ(messages.text_of(11657), "Partition \"core\" was compiled for device TESTDIE1 -- ignoring placement");
    // One warning, with a line for each partition under it.
    EXPECT_THAT(messages.numbers(), testing::ElementsAre(WZTK_ZIC_PARTITION_PLACEMENT_ILLEGAL_TOP.number()));

    design.partitions->edit_partition(1).source = BPM_PARTITION_SOURCE_INLINE;
    EXPECT_FALSE(utility->work());
    EXPECT_TRUE(messages.has(11656));
}
