// The store of the kept connections' paths finds each input's path through its atom, whatever the order in which
// the paths came, and an input that was given a path twice keeps the later one.
#include "host/place_route/pnr_kept_routes.h"
#include "platform/netlist/cdb_atom_node.h"
#include "support/netlist/test_netlist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

using GIDS = std::vector<DEV_GLOBAL_ID>;

std::optional<GIDS> path_of(const PNR_KEPT_PATHS& paths, const CDB_ATOM_ITERM* input)
{
    const std::optional<std::span<const DEV_GLOBAL_ID>> found = paths.find(input);
    return found ? std::optional(GIDS(found->begin(), found->end())) : std::nullopt;
}

TEST(KeptPaths, EachInputFindsItsOwnPathThroughItsAtom)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* a = design.out(design.lut("a"));
    CDB_ATOM_OTERM* b = design.out(design.lut("b"));
    CDB_ATOM_NODE* first = design.lut("first", {a, b});
    CDB_ATOM_NODE* second = design.lut("second", {b, a});
    const CDB_ATOM_ITERM* first_a = *first->iterms().begin();
    const CDB_ATOM_ITERM* first_b = *std::next(first->iterms().begin());
    const CDB_ATOM_ITERM* second_b = *second->iterms().begin();
    const CDB_ATOM_ITERM* second_a = *std::next(second->iterms().begin());

    PNR_KEPT_PATHS paths;
    EXPECT_TRUE(paths.empty());
    // The atoms' inputs come mixed, as the nets give them; one path is empty, as where the source's block feeds the
    // input; and one input is given a second path, which replaces its first.
    paths.add(second_b, GIDS{7, 8});
    paths.add(first_a, GIDS{1, 2, 3});
    paths.add(second_a, GIDS{});
    paths.add(first_b, GIDS{4});
    paths.add(second_b, GIDS{9});
    paths.index();

    EXPECT_FALSE(paths.empty());
    EXPECT_EQ(path_of(paths, first_a), (GIDS{1, 2, 3}));
    EXPECT_EQ(path_of(paths, first_b), (GIDS{4}));
    EXPECT_EQ(path_of(paths, second_a), GIDS{});
    EXPECT_EQ(path_of(paths, second_b), (GIDS{9}));
    // An input without a kept path, of an atom with others and of one without any, and of an atom that came later.
    CDB_ATOM_NODE* third = design.lut("third", {a});
    EXPECT_EQ(path_of(paths, *third->iterms().begin()), std::nullopt);
    EXPECT_EQ(path_of(paths, design.connect(a, first, DB_DATA_C)), std::nullopt);

    std::map<const CDB_ATOM_ITERM*, GIDS> visited;
    paths.for_each([&](const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID> path) {
        EXPECT_TRUE(visited.emplace(input, GIDS(path.begin(), path.end())).second);
    });
    EXPECT_EQ(visited, (std::map<const CDB_ATOM_ITERM*, GIDS>{
                           {first_a, {1, 2, 3}}, {first_b, {4}}, {second_a, {}}, {second_b, {9}}}));
}

TEST(KeptPaths, NothingIsFoundBeforeOrWithoutPaths)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* atom = design.lut("atom", {design.out(design.lut("a"))});
    PNR_KEPT_PATHS paths;
    EXPECT_EQ(path_of(paths, *atom->iterms().begin()), std::nullopt);
    paths.index();
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(path_of(paths, *atom->iterms().begin()), std::nullopt);
}

} // namespace
