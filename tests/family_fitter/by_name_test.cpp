#include "host/family_fitter/ffit_by_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

// Names that two things share find neither, an empty name nothing, and the table keeps its own copy of texts that are
// not views, whatever becomes of the caller's.
TEST(ByName, ASharedNameFindsNeitherAndAnEmptyOneNothing)
{
    int things[4] = {};
    FFIT_BY_NAME<int> owned;
    FFIT_BY_NAME<int, std::string_view> viewed;
    const std::vector<std::string> names = {"core|a", "core|b", "core|a", ""};
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string copy = names[i];
        owned.add(copy, &things[i]);
        copy.assign(copy.size(), '#');
        viewed.add(names[i], &things[i]);
    }
    // A table much larger than its first room, so that the names are found after it grows.
    std::vector<std::string> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back("core|n" + std::to_string(i));
    for (const std::string& name : many)
        owned.add(name, &things[3]);
    EXPECT_EQ(owned.find("core|b"), &things[1]);
    EXPECT_EQ(viewed.find("core|b"), &things[1]);
    EXPECT_EQ(owned.find("core|a"), nullptr);
    EXPECT_EQ(viewed.find("core|a"), nullptr);
    EXPECT_EQ(owned.find(""), nullptr);
    EXPECT_EQ(viewed.find(""), nullptr);
    EXPECT_EQ(owned.find("######"), nullptr);
    EXPECT_EQ(owned.find("core|n999"), &things[3]);
    EXPECT_EQ(owned.find("core|c"), nullptr);
}
