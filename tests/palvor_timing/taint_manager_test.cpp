/*
 * Takes one taint manager from clean through single tainted atoms to a wholly tainted netlist and
 * back, checking whether it allows an incremental rebuild.
 */
#include "platform/timing/tdc_atom_netlist_taint_manager.h"

#include <gmock/gmock.h>

TEST(TaintManager, ListsEachChangedAtomOnceUntilEverythingIsTainted)
{
    TDC_ATOM_NETLIST_TAINT_MANAGER taints;
    taints.mark_clean();
    EXPECT_TRUE(taints.reflects_atom_netlist_exactly());
    EXPECT_FALSE(taints.can_rebuild_incrementally(false));

    // The second 900 adds no entry, and the ids stay in the order of their first tainting,
    // unsorted.
    for (const unsigned id : {900u, 2u, 900u, 5u})
        taints.taint_atom(id);
    EXPECT_THAT(taints.get_tainted_atom_ids(), testing::ElementsAre(900, 2, 5));
    EXPECT_TRUE(taints.can_rebuild_incrementally(false));
    EXPECT_FALSE(taints.can_rebuild_incrementally(true));

    taints.taint_whole_netlist();
    // A single atom tainted now must not narrow ALL_TAINTED back to a list.
    taints.taint_atom(7);
    EXPECT_EQ(taints.get_state(), TDC_ATOM_NETLIST_TAINT_MANAGER::ALL_TAINTED);
    EXPECT_FALSE(taints.can_rebuild_incrementally(false));

    taints.mark_clean();
    taints.taint_atom(2);
    EXPECT_THAT(taints.get_tainted_atom_ids(), testing::ElementsAre(2));
}
