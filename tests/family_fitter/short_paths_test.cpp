#include "platform/project/hdb_short_paths.h"
#include "support/compile/test_compile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every name's path is the one that the name itself writes, whether the name before had the same parent or another,
// for levels with and without an entity, the root, the tree's top and the names right below either.
TEST(ShortPaths, EachNameIsWrittenAsItWritesItselfWhateverCameBefore)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    compile.name("core|inner")->set_source_component(compile.cap()->create_source_component("filter"));
    const std::vector<const HDB_INSTANCE_NAME*> names = {
        compile.name("core|a"),
        compile.name("core|b"),
        compile.name("core|inner|x"),
        compile.name("core|inner|y"),
        compile.name("core"),
        compile.name("core|c"),
        compile.name("core|inner"),
        compile.name("other|deep|z"),
        compile.name("core|inner|x"),
        compile.cap()->get_rooted_at(),
        compile.cap()->get_rooted_at()->get_parent(),
        nullptr,
    };
    HDB_SHORT_PATHS paths;
    std::string text = "left over";
    for (const HDB_INSTANCE_NAME* name : names) {
        std::string expected;
        if (name)
            name->append_short_hpath(expected);
        paths.write(name, text);
        EXPECT_EQ(text, expected);
    }
    paths.write(names[2], text);
    EXPECT_EQ(text, "core|filter:inner|x");
    // An appended path keeps the text before it.
    paths.append(names[3], text);
    EXPECT_EQ(text, "core|filter:inner|xcore|filter:inner|y");
}
