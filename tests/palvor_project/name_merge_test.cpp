#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "support/base/test_support.h"

#include <map>
#include <optional>

namespace {

// What the merge mapped of the names of the action point, by their ids there.
std::map<HDB_NAME_ID, HDB_NAME_ID> pairs_of(const HDB_NAME_ID_MAP& old_to_new, const HDB_CMP_ACTION_PT_INSTANCE& merged)
{
    std::map<HDB_NAME_ID, HDB_NAME_ID> pairs;
    for (HDB_NAME_ID id = 0; id < merged.get_next_iname_id(); ++id)
        if (const HDB_NAME_ID* found = old_to_new.find(id))
            pairs.emplace(id, *found);
    return pairs;
}

// An earlier compile's names, with a partition "alu", and the names of a new compile.
class NameMerge : public testing::Test {
protected:
    NameMerge()
    {
        HDB_INSTANCE_NAME* root = earlier.get_rooted_at();
        earlier.assign({.variable = ACF_PARTITION_INSTANCE, .value = "ON", .target = "alu:arith", .section = "alu"});
        sum = HDB_INSTANCE_NAME::create_name(root, "alu:arith|sum[0]", HDB_INSTANCE_NAME_FLAG::REGISTER);
        copy = sum->create_synthesized_name("dup");
        copy->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED);
        HDB_INSTANCE_NAME::create_name(root, "ctl|state", HDB_INSTANCE_NAME_FLAG::REGISTER);
        HDB_ASSIGNMENT* fitter_made =
            earlier.assign({.variable = ACF_MAX_FANOUT, .value = "4", .target = "alu:arith|sum[0]~dup"});
        fitter_made->set_flag(HDB_ASSIGNMENT::FROM_COMPILER);
        fitter_made->create_option(copy);
        HDB_INSTANCE_NAME::create_name(current.get_rooted_at(), "ctl|state");
    }

    HDB_CMP_ACTION_PT_INSTANCE earlier{"top", "top"};
    HDB_CMP_ACTION_PT_INSTANCE current{"top", "top"};
    HDB_INSTANCE_NAME* sum = nullptr;
    HDB_INSTANCE_NAME* copy = nullptr;
    HDB_NAME_ID_MAP old_to_new;
    std::map<HDB_NAME_ID, HDB_NAME_ID> mapped() const { return pairs_of(old_to_new, earlier); }
};

} // namespace

TEST_F(NameMerge, BringsAPartitionsNamesWithTheirOptionsAndLinks)
{
    ASSERT_TRUE(HDB_NAME_MGR::zic_merge_child_cap({current.get_rooted_at()}, &earlier, &old_to_new, "alu"));
    const HDB_INSTANCE_NAME* new_sum = current.get_instance_name(mapped().at(sum->get_id()));
    const HDB_INSTANCE_NAME* new_copy = current.get_instance_name(mapped().at(copy->get_id()));
    ASSERT_NE(new_sum, nullptr);
    ASSERT_NE(new_copy, nullptr);
    EXPECT_EQ(new_sum->get_short_hpath(), "alu:arith|sum[0]");
    EXPECT_EQ(new_sum->get_source_component(), nullptr);
    EXPECT_NE(current.get_rooted_at()->find_in_children("arith")->get_source_component(), nullptr);
    EXPECT_EQ(new_copy->get_synthesis_source(), new_sum);
    EXPECT_TRUE(new_copy->check_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED));
    EXPECT_TRUE(new_sum->check_flag(HDB_INSTANCE_NAME_FLAG::REGISTER));

    const HDB_INT_OPTION* fanout = HDB_INT_OPTION::get_int_option(new_copy, ACF_MAX_FANOUT, false);
    ASSERT_NE(fanout, nullptr);
    EXPECT_EQ(fanout->get_value(), 4);
    EXPECT_TRUE(fanout->get_assignment()->test_flag(HDB_ASSIGNMENT::FROM_COMPILER));

    EXPECT_EQ(old_to_new.size(), 3u) << "the instance, the register and its copy; not the names of other partitions";
    for (const auto& [old_id, new_id] : mapped())
        EXPECT_EQ(earlier.get_instance_name(old_id)->get_short_hpath(),
                  current.get_instance_name(new_id)->get_short_hpath());
}

TEST_F(NameMerge, BringsEveryNameForTheRootAndNoneForAnUnknownPartition)
{
    EXPECT_FALSE(HDB_NAME_MGR::zic_merge_child_cap({current.get_rooted_at()}, &earlier, &old_to_new, "nothing"));
    EXPECT_TRUE(old_to_new.empty());
    const HDB_NAME_ID before = current.get_next_iname_id();
    ASSERT_TRUE(HDB_NAME_MGR::zic_merge_child_cap({current.get_rooted_at()}, &earlier, &old_to_new, "Top"));
    EXPECT_EQ(old_to_new.size(), 5u);
    EXPECT_EQ(current.get_next_iname_id() - before, 3u) << "ctl and its state were there already";
}

// The names of a tree read back from its file keep their ids, and are found as they are; where an id of the current
// tree names another name, under another parent or of another unit name, the name is found or made by its path.
TEST_F(NameMerge, TakesTheNameOfTheSameIdOnlyWhereItIsTheSameName)
{
    TEMP_FOLDER folder;
    earlier.write_pdb("earlier.hdb");
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> same = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("earlier.hdb");
    const HDB_NAME_ID next = same->get_next_iname_id();
    ASSERT_TRUE(HDB_NAME_MGR::zic_merge_child_cap({same->get_rooted_at()}, &earlier, &old_to_new, "Top"));
    EXPECT_EQ(same->get_next_iname_id(), next);
    EXPECT_EQ(old_to_new.size(), 5u);
    for (const auto& [old_id, new_id] : mapped())
        EXPECT_EQ(old_id, new_id);

    // The register's id names a child of the same parent with another unit name, and its copy's id a name of the same
    // unit name under another parent.
    HDB_CMP_ACTION_PT_INSTANCE moved{"top", "top"};
    HDB_INSTANCE_NAME::create_name(moved.get_rooted_at(), "alu:arith|carry");
    HDB_INSTANCE_NAME::create_name(moved.get_rooted_at(), "sum[0]~dup");
    ASSERT_EQ(moved.get_instance_name(sum->get_id())->get_unit_name(), "carry");
    ASSERT_EQ(moved.get_instance_name(copy->get_id())->get_short_hpath(), "sum[0]~dup");
    old_to_new = {};
    ASSERT_TRUE(HDB_NAME_MGR::zic_merge_child_cap({moved.get_rooted_at()}, &earlier, &old_to_new, "Top"));
    EXPECT_EQ(old_to_new.size(), 5u);
    for (const auto& [old_id, new_id] : mapped())
        EXPECT_EQ(earlier.get_instance_name(old_id)->get_short_hpath(),
                  moved.get_instance_name(new_id)->get_short_hpath());
    EXPECT_NE(mapped().at(sum->get_id()), sum->get_id());
    EXPECT_EQ(moved.get_rooted_at()->find_in_descendants("alu:arith|sum[0]~dup")->get_id(),
              mapped().at(copy->get_id()));
}

// A fit's tree, read from a file that a check found to hold the names of the synthesis's file but for their flags,
// takes every name of the synthesis's tree by its own id and stays as it was read where its names have the flags of
// the synthesis's already; a flag that a name lacks comes along as ever, with the same ids.
TEST(NameMergeOfAlikeTrees, MapsEachNameToItselfAndChangesOnlyTheFlagsThatAreMissing)
{
    TEMP_FOLDER folder;
    HDB_CMP_ACTION_PT_INSTANCE tree{"top", "top"};
    HDB_INSTANCE_NAME* state =
        HDB_INSTANCE_NAME::create_name(tree.get_rooted_at(), "ctl|state", HDB_INSTANCE_NAME_FLAG::REGISTER);
    HDB_INSTANCE_NAME::create_name(tree.get_rooted_at(), "alu:arith|sum[0]", HDB_INSTANCE_NAME_FLAG::REGISTER);
    tree.write_pdb("synthesis.hdb");
    state->set_flags(HDB_INSTANCE_NAME_FLAG::POST_FITTING);
    tree.write_pdb("fit.hdb");
    state->clear_flags(HDB_INSTANCE_NAME_FLAG::REGISTER);
    tree.write_pdb("fit without a flag.hdb");
    const auto synthesis = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("synthesis.hdb");
    ASSERT_TRUE(synthesis->holds_names_but_flags_of("fit.hdb"));
    ASSERT_TRUE(synthesis->holds_names_but_flags_of("fit without a flag.hdb"));
    constexpr std::size_t k_names_but_the_root = 4; // ctl, its state, the instance and its register

    struct CASE {
        const char* fit;
        bool is_unchanged;
    };
    for (const CASE& fit_case : {CASE{"fit.hdb", true}, CASE{"fit without a flag.hdb", false}}) {
        SCOPED_TRACE(fit_case.fit);
        const auto fit = HDB_CMP_ACTION_PT_INSTANCE::read_pdb(fit_case.fit);
        HDB_NAME_ID_MAP old_to_new;
        ASSERT_TRUE(HDB_NAME_MGR::zic_merge_child_cap({fit->get_rooted_at()}, synthesis.get(), &old_to_new, "Top"));
        EXPECT_EQ(old_to_new.size(), k_names_but_the_root);
        for (const auto& [old_id, new_id] : pairs_of(old_to_new, *synthesis))
            EXPECT_EQ(old_id, new_id);
        EXPECT_EQ(fit->get_unchanged_file().has_value(), fit_case.is_unchanged);
        const HDB_INSTANCE_NAME* fitted_state = fit->get_rooted_at()->find_in_descendants("ctl|state");
        ASSERT_NE(fitted_state, nullptr);
        EXPECT_TRUE(fitted_state->check_flag(HDB_INSTANCE_NAME_FLAG::REGISTER));
        EXPECT_TRUE(fitted_state->check_flag(HDB_INSTANCE_NAME_FLAG::POST_FITTING));
    }
}

TEST(NameIdMap, KeepsTheFirstIdOfEachNameAndFindsOnlyWhatWasAdded)
{
    HDB_NAME_ID_MAP map;
    EXPECT_EQ(map.find(0), nullptr) << "nothing in an empty map";
    EXPECT_TRUE(map.add(7, 0)) << "an id may map to the first id";
    EXPECT_TRUE(map.add(3, 12));
    EXPECT_FALSE(map.add(7, 9));
    const struct {
        HDB_NAME_ID from;
        std::optional<HDB_NAME_ID> to;
    } cases[] = {
        {7, 0}, {3, 12}, {0, std::nullopt}, {5, std::nullopt}, {8, std::nullopt}, {UINT32_MAX - 1, std::nullopt}};
    for (const auto& c : cases) {
        const HDB_NAME_ID* found = map.find(c.from);
        EXPECT_EQ(found ? std::optional(*found) : std::nullopt, c.to) << c.from;
    }
    EXPECT_EQ(map.size(), 2u);

    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(7), nullptr) << "nothing is kept of what was added before";
    EXPECT_TRUE(map.add(7, 9));
    EXPECT_EQ(*map.find(7), 9u);
    EXPECT_EQ(map.size(), 1u);
}
