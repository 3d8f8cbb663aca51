/*
 * Writes a project's hierarchy to an exchange file, reads it back and compares names, flags and
 * settings. Both sides are turned into plain lists by describe_names and user_assignments, because
 * the instance that was read is a separate object with nodes of its own. The reader hands its
 * result out through a pointer that the test then owns, and leaves that pointer null on failure.
 */
#include "platform/base/file_system.h"
#include "platform/hierarchy_exchange/hdbx_hierarchy_exchange.h"
#include "platform/project/hdb_section.h"
#include "support/base/test_support.h"
#include "support/project/test_project.h"

using testing::HasSubstr;

namespace {

// Walks the tree level by level: the children of each name are appended to the list that is being
// walked. The loop uses an index because the appending may move the elements. The root itself is
// left out, and paths are relative to it, so that trees with different roots can be compared.
std::vector<std::string> describe_names(const HDB_INSTANCE_NAME* root)
{
    std::vector<std::string> lines;
    std::vector<const HDB_INSTANCE_NAME*> names(root->begin_child(), root->end_child());
    for (std::size_t i = 0; i < names.size(); ++i) {
        names.insert(names.end(), names[i]->begin_child(), names[i]->end_child());
        lines.push_back(fmt::format("{} {:x}", names[i]->get_hierarchy_path(root), names[i]->get_flags().get_word()));
    }
    return lines;
}

// Keeps the assignments with a target and the seed, which has none. Others without a target are
// dropped, so they do not take part in the comparison.
std::vector<ACF_ASSIGNMENT> user_assignments(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst)
{
    std::vector<ACF_ASSIGNMENT> settings;
    for (const HDB_ASSIGNMENT* assignment : cap_inst.get_all_assignments())
        if (!assignment->get_setting().target.empty() || assignment->get_acf_type() == ACF_SEED)
            settings.push_back(assignment->get_setting());
    return settings;
}

} // namespace

TEST(HierarchyExchange, TheTextGivesBackTheNamesAndSettings)
{
    const TEMP_FOLDER folder;
    const TEST_PROJECT project("SEED = 3\nIO_STANDARD \"led\tbus\" = 2.5 V\nMAX_FANOUT counter:low|* = 20");
    // A flag that differs from zero, so that the comparison of the flag words has something to
    // lose.
    project.name("counter:low|bits[0]")->get_flags().set_flag(0x4000);
    // The tab inside the name must survive the way through the text file, both here and as the
    // target of the IO_STANDARD setting.
    project.name("led\tbus");
    ASSERT_TRUE(hdbx_drl_hdbx_write(FIO_PATH("top.map.hdbx"), project.cap(), true));

    HDB_CMP_ACTION_PT_INSTANCE* read = nullptr;
    ASSERT_TRUE(hdbx_drl_hdbx_read(FIO_PATH("top.map.hdbx"), &read));
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> owner(read);
    EXPECT_EQ(read->get_name(), "top");
    EXPECT_EQ(describe_names(read->get_rooted_at()), describe_names(project.cap()->get_rooted_at()));
    EXPECT_EQ(user_assignments(*read), user_assignments(*project.cap()));
}

TEST(HierarchyExchange, ASubmoduleHoldsWhatLiesBelowItsRootWithRelativePaths)
{
    const TEMP_FOLDER folder;
    const TEST_PROJECT project("MAX_FANOUT counter:low|bits[0] = 20\nMAX_FANOUT other = 4");
    project.name("counter:low|bits[0]");
    project.name("other");
    // Only the part below counter:low is written. "counter:low|bits[0]" is read back as "bits[0]",
    // in the names and in the target of its setting, while "other" and its fan-out limit are left
    // out.
    ASSERT_TRUE(hdbx_drl_hdbx_submodule_write(FIO_PATH("low.hdbx"), project.cap(), project.name("counter:low"), false));

    HDB_CMP_ACTION_PT_INSTANCE* read = nullptr;
    ASSERT_TRUE(hdbx_drl_hdbx_read(FIO_PATH("low.hdbx"), &read));
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> owner(read);
    EXPECT_EQ(describe_names(read->get_rooted_at()), std::vector<std::string>{"bits[0] 0"});
    const std::vector<ACF_ASSIGNMENT> settings = user_assignments(*read);
    ASSERT_EQ(settings.size(), 1U);
    EXPECT_EQ(settings[0].target, "bits[0]");
}

TEST(HierarchyExchange, ADamagedFileIsAnErrorThatNamesIt)
{
    const TEMP_FOLDER folder;
    const TEST_PROJECT project;
    ASSERT_TRUE(hdbx_drl_hdbx_write(FIO_PATH("good.hdbx"), project.cap(), false));
    const std::string text = fio_read_file("good.hdbx").value();
    // Losing the last four characters is enough to make the file unreadable; a reader that
    // accepted what it had so far would return a partial tree.
    ASSERT_TRUE(fio_write_file("cut.hdbx", text.substr(0, text.size() - 4)));
    ASSERT_TRUE(fio_write_file("other.hdbx", "not a hierarchy"));
    for (const char* file : {"cut.hdbx", "other.hdbx", "missing.hdbx"}) {
        // Made anew for each file, before the read, so a message about an earlier file cannot
        // satisfy the check below.
        const CAPTURED_MESSAGES messages;
        HDB_CMP_ACTION_PT_INSTANCE* read = nullptr;
        EXPECT_FALSE(hdbx_drl_hdbx_read(FIO_PATH(file), &read));
        EXPECT_EQ(read, nullptr);
        EXPECT_THAT(messages.text(), HasSubstr(fmt::format("Can't read hierarchy exchange file {}", file)));
    }
}
