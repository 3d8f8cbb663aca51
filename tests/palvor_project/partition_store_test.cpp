#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/notify.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_partition.h"
#include "platform/project/pjc_project.h"
#include "support/base/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

using testing::ElementsAre;

namespace {

// The project "top" in a temporary folder, opened from its settings file.
class PartitionStore : public testing::Test {
protected:
    explicit PartitionStore(const std::string& settings = "FAMILY = Sorrel\n"
                                                          "# the counter stays as it is\n"
                                                          "[partition counter]\n"
                                                          "PARTITION_INSTANCE counter:low\n")
    {
        write_text_file("top.zsf", settings);
        open();
    }
    ~PartitionStore() override { PJC_PROJECT::close(); }

    void open() const
    {
        std::string error;
        ASSERT_TRUE(PJC_PROJECT::open(".", "top", "top", &error)) << error;
    }

    static IDU_PARTITION_MANAGER& manager() { return *IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT); }

    // The partitions, each with its instances.
    static std::vector<std::string> partitions()
    {
        std::vector<std::string> texts;
        for (const auto& [id, partition] : manager().get_partition_map())
            texts.push_back(fmt::format("{} {}", partition->get_name(), fmt::join(partition->get_short_hpaths(), ",")));
        return texts;
    }

    TEMP_FOLDER folder;
};

} // namespace

TEST_F(PartitionStore, EditsWriteAReadableFileThatLoadsBackTheSame)
{
    ASSERT_TRUE(manager().begin_modify());
    IDU_PARTITION* alu = manager().create_partition("alu", "alu:add, alu:mul");
    ASSERT_NE(alu, nullptr);
    EXPECT_TRUE(alu->set_netlist_type(IDU_NETLIST_TYPE_POST_FIT));
    EXPECT_TRUE(alu->set_preservation_level(IDU_PRESERVE_ROUTING));
    EXPECT_TRUE(alu->set_color(7));
    EXPECT_TRUE(manager().split_partition(alu->get_id()));
    EXPECT_TRUE(manager().rename_partition(manager().get_partition_by_name("counter")->get_id(), "count"));
    ASSERT_TRUE(manager().end_modify());

    EXPECT_EQ(read_text_file("top.zsf"), "FAMILY = Sorrel\n"
                                         "# the counter stays as it is\n"
                                         "[partition count]\n"
                                         "PARTITION_INSTANCE counter:low\n"
                                         "\n"
                                         "[partition alu]\n"
                                         "PARTITION_INSTANCE alu:add = ON\n"
                                         "PARTITION_NETLIST = POST_FIT\n"
                                         "PARTITION_PRESERVATION = PLACEMENT_AND_ROUTING\n"
                                         "PARTITION_COLOR = 7\n"
                                         "\n"
                                         "[partition alu_1]\n"
                                         "PARTITION_INSTANCE alu:mul = ON\n"
                                         "PARTITION_NETLIST = POST_FIT\n"
                                         "PARTITION_PRESERVATION = PLACEMENT_AND_ROUTING\n"
                                         "PARTITION_COLOR = 7\n");
    const std::vector<std::string> before = partitions();
    EXPECT_THAT(before, ElementsAre("Top |", "count counter:low", "alu alu:add", "alu_1 alu:mul"));
    PJC_PROJECT::close();
    open();
    EXPECT_EQ(partitions(), before);
    EXPECT_EQ(manager().get_partition_by_name("alu_1")->get_color(), 7u);

    ASSERT_TRUE(manager().begin_modify());
    const std::vector<int> ids = {manager().get_partition_by_name("alu")->get_id(),
                                  manager().get_partition_by_name("alu_1")->get_id()};
    IDU_PARTITION* merged = manager().merge_partitions(ids, "arith");
    ASSERT_NE(merged, nullptr);
    EXPECT_THAT(merged->get_short_hpaths(), ElementsAre("alu:add", "alu:mul"));
    EXPECT_EQ(merged->get_preservation_level(), IDU_PRESERVE_ROUTING);
    EXPECT_TRUE(manager().delete_partition(manager().get_partition_by_name("count")->get_id()));
    ASSERT_TRUE(manager().end_modify());
    EXPECT_THAT(partitions(), ElementsAre("Top |", "arith alu:add,alu:mul"));
    EXPECT_EQ(read_text_file("top.zsf"), "FAMILY = Sorrel\n"
                                         "# the counter stays as it is\n"
                                         "[partition arith]\n"
                                         "PARTITION_INSTANCE alu:add = ON\n"
                                         "PARTITION_INSTANCE alu:mul = ON\n"
                                         "PARTITION_NETLIST = POST_FIT\n"
                                         "PARTITION_PRESERVATION = PLACEMENT_AND_ROUTING\n"
                                         "PARTITION_COLOR = 7\n");
}

TEST_F(PartitionStore, RefusesEditsItCannotMake)
{
    IDU_PARTITION* counter = manager().get_partition_by_name("counter");
    EXPECT_FALSE(counter->set_color(1)) << "outside a modification";

    ASSERT_TRUE(manager().begin_modify());
    EXPECT_EQ(manager().create_partition("counter", "other"), nullptr) << "a name that is taken";
    EXPECT_EQ(manager().create_partition("again", "counter:low"), nullptr) << "an instance that is taken";
    EXPECT_EQ(manager().create_partition("none", " , "), nullptr) << "no instance";
    EXPECT_FALSE(manager().delete_partition(IDU_ROOT_ID));
    EXPECT_FALSE(manager().split_partition(counter->get_id())) << "of one instance";
    EXPECT_EQ(manager().merge_partitions({counter->get_id()}, "alone"), nullptr);
    EXPECT_EQ(manager().merge_partitions({counter->get_id(), IDU_ROOT_ID}, "all"), nullptr);
    EXPECT_FALSE(counter->set_preservation_level(IDU_PRESERVE_ROUTING)) << "only a post-fit netlist has a level";
    EXPECT_FALSE(counter->set_import_existing_assignments(IDU_IMPORT_CONFLICT_UPDATE));
    EXPECT_TRUE(counter->set_import_existing_tessel_regions(IDU_IMPORT_CONFLICT_UPDATE));
    EXPECT_TRUE(counter->set_import_file("alu.zxp"));
    EXPECT_TRUE(counter->set_import_file(""));
    EXPECT_TRUE(manager().end_modify(true)) << "discarded";
    EXPECT_EQ(counter->get_import_existing_tessel_regions(), IDU_IMPORT_CONFLICT_UPDATE);
    EXPECT_EQ(read_text_file("top.zsf").find("IMPORT"), std::string::npos);

    EXPECT_EQ(IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->begin_modify(), false);
    ::chmod("top.zsf", S_IRUSR);
    if (::access("top.zsf", W_OK) != 0) { // not as a superuser
        EXPECT_FALSE(manager().begin_modify()) << "a read-only settings file";
    }
}

TEST_F(PartitionStore, FollowsAFileEditedByHandAndAnnouncesItsChanges)
{
    write_text_file("top.zsf", "[partition alu]\nPARTITION_INSTANCE alu\n");
    struct LISTENER : NTF_NOTIFY_TARGET {
        LISTENER()
        {
            on(ntf_get_registered_message(IDU_NOTIFY_CHANGE_LIST_UPDATED), [this](std::uint64_t, std::int64_t) {
                const IDU_PARTITION_MANAGER& changed = manager();
                kinds.emplace_back();
                for (auto change = changed.get_change_list_begin_iter(); change != changed.get_change_list_end_iter();
                     ++change)
                    kinds.back().push_back(change->kind);
                return true;
            });
        }
        std::vector<std::vector<int>> kinds;
    } listener;

    ASSERT_TRUE(manager().begin_modify());
    EXPECT_THAT(partitions(), ElementsAre("Top |", "alu alu"));
    manager().get_partition_by_name("alu")->set_strict_mode(true);
    manager().delete_partition(manager().get_partition_by_name("alu")->get_id());
    ASSERT_TRUE(manager().end_modify());
    EXPECT_THAT(listener.kinds, ElementsAre(ElementsAre(IDU_CHANGE_SETTINGS, IDU_CHANGE_DELETED)));
    EXPECT_EQ(read_text_file("top.zsf"), "");
}

TEST_F(PartitionStore, KnowsItsPartitionsDatabaseFiles)
{
    const IDU_PARTITION* counter = manager().get_partition_by_name("counter");
    const std::string base = counter->get_file_path(true);
    EXPECT_TRUE(base.ends_with("compiled_partitions/top.counter")) << base;
    EXPECT_FALSE(counter->delete_netlists(false, IDU_NETLIST_TYPE_UNSPECIFIED));
    for (const char* type : {"map", "cmp"})
        write_text_file(
            fmt::format("{}.{}{}", base, type, IDU_PARTITION::get_netlist_extension(IDU_NETLIST_TYPE_POST_FIT)), "db");
    EXPECT_TRUE(counter->delete_netlists(false, IDU_NETLIST_TYPE_POST_FIT));
    EXPECT_TRUE(std::filesystem::exists(base + ".map.cdb"));
    EXPECT_FALSE(std::filesystem::exists(base + ".cmp.cdb"));
    EXPECT_STREQ(IDU_PARTITION::get_netlist_db_type(IDU_NETLIST_TYPE_EMPTY), "map_bb");
}

TEST_F(PartitionStore, ImportsAPartitionFromItsArchive)
{
    write_text_file("export/top.counter.cmp.cdb", "fitted");
    write_text_file("export/files.txt", "export/top.counter.cmp.cdb\n");
    const ARC_ARCHIVE_REQUEST archive{.m_archive_path = "counter.zxp", .m_file_list_path = "export/files.txt"};
    ASSERT_TRUE(DRL_BIND("project_archiver", arc_drl_archive)(&archive));

    HDB_CMP_ACTION_PT_INSTANCE cap_inst("top", "top");
    IDU_PARTITION_IMPORT import(&cap_inst);
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(import.work({"counter"})) << "no archive named";
    EXPECT_FALSE(import.work({"nothing"}));

    ASSERT_TRUE(manager().begin_modify());
    manager().get_partition_by_name("counter")->set_import_file("counter.zxp");
    ASSERT_TRUE(manager().end_modify());
    ASSERT_TRUE(import.work({"counter"}));
    const IDU_PARTITION* counter = manager().get_partition_by_name("counter");
    const std::string imported =
        std::filesystem::path(counter->get_file_path(true)).parent_path() / "top.counter.cmp.cdb";
    EXPECT_EQ(read_text_file(imported), "fitted");
    EXPECT_EQ(counter->get_last_imported_file(), "counter.zxp");

    write_text_file("counter.zxp", "damaged");
    EXPECT_FALSE(import.work({"counter"}));
    EXPECT_THAT(messages.text(), testing::HasSubstr("counter.zxp"));
}
