// The constrained inputs find each input and its kept path through its atom, whatever the order in which they came;
// an input that was given a path twice keeps the later one, and one that was also found unkept keeps its path. The
// table of atoms spans their ids from the lowest, and an id far beyond the others neither grows it nor goes unfound.
#include "host/place_route/pnr_constrained_inputs.h"
#include "platform/netlist/cdb_atom_node.h"
#include "support/netlist/test_netlist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace {

using GIDS = std::vector<DEV_GLOBAL_ID>;

std::optional<GIDS> path_of(const PNR_CONSTRAINED_INPUTS& paths, const CDB_ATOM_ITERM* input)
{
    const std::optional<std::span<const DEV_GLOBAL_ID>> found = paths.find(input);
    return found ? std::optional(GIDS(found->begin(), found->end())) : std::nullopt;
}

TEST(ConstrainedInputs, EachInputFindsItsOwnPathThroughItsAtom)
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

    PNR_CONSTRAINED_INPUTS paths;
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

// A route that could not be kept leaves its input constrained without a path, unless a path was or is given to it.
TEST(ConstrainedInputs, AnUnkeptInputIsConstrainedWithoutAPath)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* a = design.out(design.lut("a"));
    CDB_ATOM_NODE* atom = design.lut("atom", {a, a, a, a});
    std::vector<const CDB_ATOM_ITERM*> inputs(atom->iterms().begin(), atom->iterms().end());
    const CDB_ATOM_ITERM *unkept = inputs[0], *twice_unkept = inputs[1], *kept_after = inputs[2],
                         *kept_before = inputs[3];
    const CDB_ATOM_ITERM* unconstrained = *design.lut("other", {a})->iterms().begin();

    PNR_CONSTRAINED_INPUTS constrained;
    constrained.add_unkept(unkept);
    constrained.add_unkept(twice_unkept);
    constrained.add_unkept(kept_after);
    constrained.add_unkept(twice_unkept);
    constrained.index();
    EXPECT_TRUE(constrained.empty()); // of kept paths

    constrained.add(kept_after, GIDS{1});
    constrained.add(kept_before, GIDS{2});
    constrained.add_unkept(kept_before);
    constrained.index();
    EXPECT_FALSE(constrained.empty());
    struct CASE {
        const CDB_ATOM_ITERM* input;
        bool is_constrained;
        std::optional<GIDS> path;
    };
    for (const auto& [input, is_constrained, path] :
         {CASE{unkept, true, std::nullopt}, CASE{twice_unkept, true, std::nullopt}, CASE{kept_after, true, GIDS{1}},
          CASE{kept_before, true, GIDS{2}}, CASE{unconstrained, false, std::nullopt}}) {
        EXPECT_EQ(constrained.is_constrained(input), is_constrained);
        EXPECT_EQ(path_of(constrained, input), path);
    }
    std::vector<const CDB_ATOM_ITERM*> visited, kept;
    constrained.for_each_constrained([&](const CDB_ATOM_ITERM* input) { visited.push_back(input); });
    constrained.for_each([&](const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID>) { kept.push_back(input); });
    EXPECT_THAT(visited, testing::UnorderedElementsAre(unkept, twice_unkept, kept_after, kept_before));
    EXPECT_THAT(kept, testing::UnorderedElementsAre(kept_after, kept_before));
}

// A recompile's atoms are numbered above the ids of the revision's earlier fits, and a damaged database can give an
// atom any id; a table that reached up to the largest id took gigabytes for the last of these.
TEST(ConstrainedInputs, AtomsOfHighAndFarIdsFindTheirPaths)
{
    // The next atoms made after the test take the ids that they would have taken without it.
    struct RESTORED_NEXT_ID {
        int id = CDB_ATOM_NODE::get_next_id();
        ~RESTORED_NEXT_ID() { CDB_ATOM_NODE::reset_next_id(id); }
    } restored;
    TEST_NETLIST design;
    CDB_ATOM_OTERM* a = design.out(design.lut("a"));
    struct CASE {
        int id;
        GIDS path;
    };
    const std::vector<CASE> cases = {
        {5'000'000, {1}},
        {5'000'001, {2, 3}},
        {5'000'002 + 100'000, {4}}, // beyond the table's reach from the lowest
        {std::numeric_limits<int>::max() - 2, {5}},
        {std::numeric_limits<int>::max() - 1, {6}},
    };
    // An atom below the lowest id of those with paths. It is made first, for a new atom takes an id past every id of
    // the netlist's atoms.
    CDB_ATOM_NODE::reset_next_id(4'000'000);
    const CDB_ATOM_ITERM* below = *design.lut("below", {a})->iterms().begin();
    std::vector<const CDB_ATOM_ITERM*> inputs;
    PNR_CONSTRAINED_INPUTS paths;
    for (const CASE& each : cases) {
        CDB_ATOM_NODE::reset_next_id(each.id);
        CDB_ATOM_NODE* atom = design.lut("at_" + std::to_string(each.id), {a, a});
        ASSERT_EQ(atom->get_id(), each.id);
        inputs.push_back(*atom->iterms().begin());
    }
    // The far atoms come first, and one of them is given its path twice.
    for (std::size_t each = cases.size(); each-- > 0;)
        paths.add(inputs[each], each == 3 ? GIDS{99} : cases[each].path);
    paths.add(inputs[3], cases[3].path);
    paths.index();

    std::vector<const CDB_ATOM_ITERM*> visited;
    paths.for_each([&](const CDB_ATOM_ITERM* input, std::span<const DEV_GLOBAL_ID>) { visited.push_back(input); });
    EXPECT_EQ(visited, inputs); // by rising id
    for (std::size_t each = 0; each < cases.size(); ++each) {
        EXPECT_EQ(path_of(paths, inputs[each]), cases[each].path) << cases[each].id;
        EXPECT_EQ(path_of(paths, *std::next(inputs[each]->get_my_node()->iterms().begin())), std::nullopt);
    }
    EXPECT_EQ(path_of(paths, below), std::nullopt);
}

TEST(ConstrainedInputs, NothingIsFoundBeforeOrWithoutPaths)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* atom = design.lut("atom", {design.out(design.lut("a"))});
    PNR_CONSTRAINED_INPUTS paths;
    EXPECT_EQ(path_of(paths, *atom->iterms().begin()), std::nullopt);
    paths.index();
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(path_of(paths, *atom->iterms().begin()), std::nullopt);
}

} // namespace
