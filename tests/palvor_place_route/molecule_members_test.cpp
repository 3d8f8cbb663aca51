// A molecule's members keep the order in which they came, whether they lie within the molecule or, once there are more
// of them, in room of their own; a copy or a sort of them sees every one, and a move leaves none behind.
#include "host/place_route/pnr_molecules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<int> atoms_of(const PNR_MOLECULE::MEMBERS& members)
{
    std::vector<int> atoms;
    for (const PNR_MOLECULE::MEMBER& member : members)
        atoms.push_back(member.atom);
    return atoms;
}

TEST(MoleculeMembers, KeepTheirOrderWithinTheMoleculeAndBeyondIt)
{
    PNR_MOLECULE molecule;
    EXPECT_TRUE(molecule.members.empty());
    std::vector<std::vector<int>> seen;
    for (const int atom : {7, 3, 9, 1, 5}) {
        molecule.members.push_back({atom, atom * 10});
        seen.push_back(atoms_of(molecule.members));
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{7}, {7, 3}, {7, 3, 9}, {7, 3, 9, 1}, {7, 3, 9, 1, 5}}));
    EXPECT_EQ(molecule.members.size(), 5U);
    EXPECT_EQ(molecule.members.front().atom, 7);
    EXPECT_EQ(molecule.members[2].offset, 90);

    PNR_MOLECULE copy = molecule;
    const PNR_MOLECULE moved = std::move(molecule);
    EXPECT_TRUE(molecule.members.empty()); // NOLINT(bugprone-use-after-move): what a move leaves behind
    std::ranges::sort(copy.members, {}, &PNR_MOLECULE::MEMBER::atom);
    EXPECT_EQ(atoms_of(copy.members), (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(atoms_of(moved.members), (std::vector<int>{7, 3, 9, 1, 5}));

    PNR_MOLECULE pair;
    pair.members.push_back({4, 0});
    pair.members.push_back({2, 1});
    const PNR_MOLECULE pair_copy = pair;
    std::ranges::sort(pair.members, {}, &PNR_MOLECULE::MEMBER::atom);
    EXPECT_EQ(atoms_of(pair.members), (std::vector<int>{2, 4}));
    EXPECT_EQ(atoms_of(pair_copy.members), (std::vector<int>{4, 2}));
}

} // namespace
