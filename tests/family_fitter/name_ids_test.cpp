#include "host/family_fitter/ffit_name_ids.h"

#include "platform/project/hdb_section.h"
#include "platform/project/hdb_short_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Makes a name in a tree.
using MAKE = std::function<HDB_INSTANCE_NAME*(HDB_CMP_ACTION_PT_INSTANCE&)>;

// One name made in each tree, so that both give it the same id.
struct NAMED {
    const char* what;
    MAKE current;
    MAKE stored;
    bool is_current;
};

MAKE at(const std::string& path)
{
    return
        [path](HDB_CMP_ACTION_PT_INSTANCE& tree) { return HDB_INSTANCE_NAME::create_name(tree.get_rooted_at(), path); };
}

MAKE child(const std::string& parent, const std::string& unit)
{
    return [parent, unit](HDB_CMP_ACTION_PT_INSTANCE& tree) { return at(parent)(tree)->create_child(unit); };
}

MAKE of_entity(const std::string& path, const std::string& entity)
{
    return [path, entity](HDB_CMP_ACTION_PT_INSTANCE& tree) {
        HDB_INSTANCE_NAME* name = at(path)(tree);
        name->set_source_component(tree.create_source_component(entity));
        return name;
    };
}

HDB_INSTANCE_NAME* loose(HDB_CMP_ACTION_PT_INSTANCE& tree)
{
    HDB_INSTANCE_NAME* name = at("core|loose")(tree);
    name->get_parent()->remove_child(name);
    return name;
}

HDB_INSTANCE_NAME* below_bar(HDB_CMP_ACTION_PT_INSTANCE& tree)
{
    return at("core")(tree)->create_child("odd|unit")->create_child("z");
}

std::string path_of(const HDB_INSTANCE_NAME* name)
{
    std::string text;
    HDB_SHORT_PATHS().write(name, text);
    return text;
}

} // namespace

// An id stands for the current name of the same id exactly where both write one path that no other current name
// writes: every level up to the root agrees in its unit name, entity and parent, and none holds a bar or a colon.
TEST(NameIds, AnIdStandsForTheCurrentNameWhereEveryLevelUpToTheRootAgrees)
{
    HDB_CMP_ACTION_PT_INSTANCE current("top", "top");
    HDB_CMP_ACTION_PT_INSTANCE stored("top", "top");
    const std::vector<NAMED> names = {
        {"the same levels", at("core|a"), at("core|a"), true},
        {"an entity on both", of_entity("core|inner", "filter"), of_entity("core|inner", "filter"), true},
        {"below an entity on both", at("core|inner|x"), at("core|inner|x"), true},
        {"entities that differ", of_entity("core|e", "filter"), of_entity("core|e", "mixer"), false},
        {"below entities that differ", at("core|e|y"), at("core|e|y"), false},
        {"an entity on one", of_entity("core|f", "filter"), at("core|f"), false},
        {"unit names that differ", at("core|b"), at("core|c"), false},
        {"parents that differ", at("core|d"), at("core|inner|d"), false},
        {"a colon in a level", child("core", "odd:unit"), child("core", "odd:unit"), false},
        {"the entity and unit that the colon's level reads as", of_entity("core|unit", "odd"),
         of_entity("core|unit", "odd"), true},
        {"a bar in a level", child("core", "odd|unit"), child("core", "odd|unit"), false},
        {"below a level with a bar", below_bar, below_bar, false},
        {"out of the tree", loose, loose, false},
        {"the same again, after the rest", at("core|g"), at("core|g"), true},
    };
    std::vector<HDB_NAME_ID> ids;
    for (const NAMED& named : names) {
        HDB_INSTANCE_NAME* in_current = named.current(current);
        HDB_INSTANCE_NAME* in_stored = named.stored(stored);
        ASSERT_EQ(in_current->get_id(), in_stored->get_id()) << named.what;
        ids.push_back(in_current->get_id());
    }
    const HDB_NAME_ID only_stored = at("core|h")(stored)->get_id();

    HDB_OWN_PATHS current_names(current);
    FFIT_STORED_NAMES stored_names(stored, current_names);
    for (std::size_t name = 0; name < names.size(); ++name) {
        // Asked twice, so that the second answer comes from what the first found.
        for (int ask = 0; ask < 2; ++ask)
            EXPECT_EQ(stored_names.is_current(ids[name]), names[name].is_current) << names[name].what;
        if (names[name].is_current) {
            EXPECT_EQ(path_of(stored.get_instance_name(ids[name])), path_of(current.get_instance_name(ids[name])));
        }
    }
    EXPECT_FALSE(stored_names.is_current(only_stored));
    EXPECT_FALSE(stored_names.is_current(current.get_rooted_at()->get_id()));
    EXPECT_FALSE(stored_names.is_current(HDB_NO_NAME_ID));

    // No two current names that have paths of their own write the same path, though a name with a colon in a level
    // writes the path of one of them.
    std::vector<std::string> own_paths;
    for (HDB_NAME_ID id = 0; id < current.get_next_iname_id(); ++id)
        if (current_names.has_own_path(id))
            own_paths.push_back(path_of(current.get_instance_name(id)));
    EXPECT_EQ(std::ranges::count(own_paths, "core|odd:unit"), 1);
    std::ranges::sort(own_paths);
    EXPECT_EQ(std::ranges::adjacent_find(own_paths), own_paths.end());
}

// A name that no id leads to any more has no path of its own, whatever a walk from below found of it.
TEST(NameIds, ANameTakenOutOfTheVectorHasNoPathOfItsOwn)
{
    HDB_CMP_ACTION_PT_INSTANCE current("top", "top");
    HDB_CMP_ACTION_PT_INSTANCE stored("top", "top");
    const HDB_NAME_ID parent = at("core")(current)->get_id();
    const HDB_NAME_ID leaf = at("core|a")(current)->get_id();
    at("core|a")(stored);
    HDB_OWN_PATHS current_names(current);
    FFIT_STORED_NAMES stored_names(stored, current_names);
    EXPECT_TRUE(stored_names.is_current(leaf));
    std::vector<HDB_INSTANCE_NAME*> vector = current.get_name_vector();
    vector[parent] = nullptr;
    current.set_name_vector(vector);
    EXPECT_FALSE(current_names.has_own_path(parent));
    EXPECT_FALSE(stored_names.is_current(parent));
}

// Trees that hold the same names, as two reads of one file do, give every id the answer that the walk up to the root
// gives: names below the root with paths of their own are current, and the root, a level with a bar or a colon, a name
// out of the tree and an id of no name are not.
TEST(NameIds, TreesThatHoldTheSameNamesAnswerAsTheWalkDoes)
{
    const auto make = [](HDB_CMP_ACTION_PT_INSTANCE& tree) {
        at("core|a")(tree);
        of_entity("core|inner", "filter")(tree);
        at("core|inner|x")(tree);
        child("core", "odd:unit")(tree);
        below_bar(tree);
        loose(tree);
    };
    HDB_CMP_ACTION_PT_INSTANCE current("top", "top");
    HDB_CMP_ACTION_PT_INSTANCE stored("top", "top");
    make(current);
    make(stored);
    HDB_OWN_PATHS current_names(current);
    FFIT_STORED_NAMES walked(stored, current_names);
    FFIT_STORED_NAMES same(stored, current_names, true);
    int found = 0;
    for (HDB_NAME_ID id = 0; id < current.get_next_iname_id() + 1; ++id) {
        EXPECT_EQ(same.is_current(id), walked.is_current(id)) << id;
        found += walked.is_current(id) ? 1 : 0;
    }
    EXPECT_GT(found, 2);
}

// A bar or a colon anywhere in a level's unit name or in its entity's name takes the level's path of its own away,
// whatever the text's length; letters beside them in the code, and bytes above the first half, do not.
TEST(NameIds, ABarOrAColonAnywhereInALevelTakesItsPathOfItsOwnAway)
{
    HDB_CMP_ACTION_PT_INSTANCE tree("top", "top");
    HDB_INSTANCE_NAME* core = at("core")(tree);
    struct LEVEL {
        std::string text;
        bool is_entity;
        HDB_NAME_ID id;
    };
    std::vector<LEVEL> levels;
    // Each level under a parent of its own, as the texts of one length and letter repeat.
    const auto add = [&](const std::string& text, bool is_entity) {
        HDB_INSTANCE_NAME* parent = core->create_child("p" + std::to_string(levels.size()));
        HDB_INSTANCE_NAME* name = parent->create_child(is_entity ? "u" : text);
        if (is_entity)
            name->set_source_component(tree.create_source_component(text));
        levels.push_back({text, is_entity, name->get_id()});
    };
    constexpr std::size_t k_longest = 19; // two words of eight, a word of four and three letters beside
    for (std::size_t length = 1; length <= k_longest; ++length)
        for (const bool is_entity : {false, true}) {
            for (const char letter : {'x', '{', '}', ';', '9', '\xC3'})
                add(std::string(length, letter), is_entity);
            for (std::size_t at_letter = 0; at_letter < length; ++at_letter)
                for (const char separator : {'|', ':'}) {
                    std::string text(length, 'x');
                    text[at_letter] = separator;
                    add(text, is_entity);
                }
        }
    HDB_OWN_PATHS own_paths(tree);
    for (const LEVEL& level : levels)
        EXPECT_EQ(own_paths.has_own_path(level.id), level.text.find_first_of("|:") == std::string::npos)
            << (level.is_entity ? "entity " : "unit ") << level.text;
}
