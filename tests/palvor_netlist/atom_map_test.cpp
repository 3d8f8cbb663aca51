/*
 * Checks two containers keyed by atom id, where ids may lie anywhere in the range of int. The map
 * must keep values for scattered ids and give its empty value for the rest. The index takes a
 * netlist's atoms, sorts them by id and numbers them from zero, so that an atom, its id and its
 * number lead to one another. Ids are forced through the counter that all atoms share, which is
 * why a test puts it back.
 */
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "support/netlist/test_netlist.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

// Ids of one table lie near zero, near five million and near the largest int, and some far from all the others.
TEST(AtomMap, KeepsIdsFromAnywhereAndTheEmptyValueForOthers)
{
    // The ids leave a hole at 5,000,002, which is probed and later filled. The remainder of
    // INT_MIN is -648, and no id here gives -1, so a stored value cannot be mistaken for the empty
    // one.
    constexpr int k_ids[] = {5'000'000, 5'000'001, 5'000'003, 0, INT_MAX, 4'999'999, INT_MIN, 7, INT_MAX - 1};
    CDB_ATOM_MAP<int> map(-1);
    // Room for fewer than the nine ids that follow, so the map also has to grow.
    map.reserve(4);
    for (const int id : k_ids)
        map[id] = id % 1000;
    for (const int id : k_ids) {
        EXPECT_EQ(map.at(id), id % 1000) << id;
        ASSERT_NE(map.find(id), nullptr) << id;
    }
    for (const int id : {1, 5'000'002, 5'000'004, INT_MAX - 2, -1})
        EXPECT_EQ(map.at(id), -1) << id;
    map[5'000'002] = 2;
    EXPECT_EQ(map.at(5'000'002), 2);
    map.clear();
    EXPECT_EQ(map.find(5'000'000), nullptr);
    EXPECT_EQ(map.at(INT_MAX), -1);
}

// A netlist whose ids start far from zero, listed out of order, with an id far above and one far below the others
// and two atoms that share an id.
TEST(AtomIndex, NumbersTheListedAtomsInTheOrderOfTheirIds)
{
    // An atom takes its id from the shared counter, so the counter is set first and the atom then
    // draws from it.
    const auto renumber = [](CDB_ATOM_NODE* atom, int id) {
        CDB_ATOM_NODE::reset_next_id(id);
        atom->reset_id();
    };
    TEST_NETLIST design;
    CDB_ATOM_NODE* first = design.lut("first");
    CDB_ATOM_NODE* shared = design.lut("shared");
    CDB_ATOM_NODE* highest = design.lut("highest");
    CDB_ATOM_NODE* lowest = design.lut("lowest");
    CDB_ATOM_NODE* below_first = design.lut("below first");
    CDB_ATOM_NODE* twin = design.ff("twin");
    CDB_ATOM_NETLIST elsewhere;
    CDB_ATOM_NODE* foreign = elsewhere.add_node(CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM));
    const std::pair<CDB_ATOM_NODE*, int> ids[] = {{first, 5'000'000},  {shared, 5'000'001},      {highest, INT_MAX - 1},
                                                  {lowest, 3},         {below_first, 4'999'999}, {twin, 5'000'001},
                                                  {foreign, 5'000'000}};
    for (const auto& [atom, id] : ids)
        renumber(atom, id);
    CDB_ATOM_NODE::reset_next_id(0);

    const CDB_ATOM_INDEX index(*design.netlist());
    // Five of the six listed atoms: `shared` and `twin` both have 5,000,001, and the one listed
    // later keeps the number.
    const std::vector<const CDB_ATOM_NODE*> in_order = {lowest, below_first, first, twin, highest};
    EXPECT_EQ(index.atoms(), in_order);
    for (int number = 0; number < index.size(); ++number) {
        EXPECT_EQ(index.of(in_order[number]), number) << in_order[number]->get_string_hpath();
        EXPECT_EQ(index.of(in_order[number]->get_id()), number);
        EXPECT_EQ(index.atom(number), in_order[number]);
    }
    EXPECT_EQ(index.of(shared), CDB_ATOM_INDEX::k_none) << "the atom of a shared id that was listed first";
    // Its id is that of `first`, so a lookup by id alone would answer 2; the index must also
    // compare the atom itself.
    EXPECT_EQ(index.of(foreign), CDB_ATOM_INDEX::k_none) << "an atom of another netlist";
    EXPECT_EQ(index.of(5'000'002), CDB_ATOM_INDEX::k_none);
    EXPECT_EQ(CDB_ATOM_INDEX(elsewhere).size(), 1);
    EXPECT_EQ(CDB_ATOM_INDEX(CDB_ATOM_NETLIST()).size(), 0);
}
