#include "platform/device/ddkn_place_info.h"
#include "platform/netlist/cdb_atom_locations.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

#include <string>

namespace {

void expect_answers_as_the_die(const CDB_ATOM_LOCATIONS& locations, const DEV_DIE_INFO& die, const CDB_ATOM_NODE* atom)
{
    EXPECT_EQ(locations.get_location(*atom), die.get_location(atom->get_location_index())) << atom->get_string_hpath();
    EXPECT_EQ(locations.get_element_enum(*atom), die.get_element_enum(atom->get_location_index()))
        << atom->get_string_hpath();
    const DDKN_PLACE_BLOCK* block = die.get_place_block(atom->get_location_index());
    EXPECT_EQ(locations.get_block_element_enum(*atom), block ? std::optional(block->get_element_enum()) : std::nullopt)
        << atom->get_string_hpath();
}

} // namespace

// The table answers what the die does for every atom: placed, unplaced, moved or added after it was read, and on a
// global id that is of no block.
TEST(AtomLocations, AnswerWhatTheDieAnswersForEveryAtomEvenAfterItMoves)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    device.add_lab(2, 1);
    device.add_lab(5, 3);
    const TEST_IO io = device.add_io(0, 4);
    const DEV_GLOBAL_ID wire = device.add_wire({.element = DEV_ELEMENT_LOCAL_LINE, .x = 2, .y = 1, .index = 0});
    const DEV_DIE_INFO& die = device.die();
    TEST_NETLIST design;
    CDB_ATOM_NODE* first = design.lut("first");
    CDB_ATOM_NODE* second = design.lut("second");
    CDB_ATOM_NODE* reg = design.ff("reg");
    CDB_ATOM_NODE* unplaced = design.lut("unplaced");
    const TEST_PIN pin = design.input_pin("a");
    CDB_ATOM_NODE* on_wire = design.lut("on_wire");
    design.place(on_wire, wire);
    design.place(first, die.get_global_id(DEV_ELEMENT_LCELL_COMB, 0));
    design.place(second, die.get_global_id(DEV_ELEMENT_LCELL_COMB, 5));
    design.place(reg, die.get_global_id(DEV_ELEMENT_LCELL_FF, 6));
    design.place(pin.pad, io.pad);
    design.place(pin.input_buffer, io.input_buffer);

    const CDB_ATOM_LOCATIONS& locations = cdb_get_atom_locations(*design.netlist(), device.device());
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        expect_answers_as_the_die(locations, die, atom);
    EXPECT_EQ(locations.get_location(*unplaced), DEV_LOCATION());
    EXPECT_EQ(locations.get_location(*second)[DEV_LOCATION_X], 5);
    EXPECT_EQ(locations.get_block_element_enum(*first), DEV_ELEMENT_LCELL_COMB);
    EXPECT_EQ(locations.get_block_element_enum(*on_wire), std::nullopt);

    design.place(second, die.get_global_id(DEV_ELEMENT_LCELL_COMB, 1));
    design.place(unplaced, die.get_global_id(DEV_ELEMENT_LCELL_COMB, 2));
    first->clear_location();
    CDB_ATOM_NODE* later = design.lut("later");
    design.place(later, die.get_global_id(DEV_ELEMENT_LCELL_COMB, 3));
    EXPECT_EQ(&cdb_get_atom_locations(*design.netlist(), device.device()), &locations);
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        expect_answers_as_the_die(locations, die, atom);
    EXPECT_EQ(locations.get_location(*second)[DEV_LOCATION_X], 2);
}

// A table read from one die is never taken for another's.
TEST(AtomLocations, AreReadAgainWhenTheDeviceHasAnotherDie)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* lut = design.lut("lut");
    const auto place_and_read = [&](int x) {
        TEST_DEVICE device(DEV_FAMILY_SORREL);
        device.add_lab(x, 2);
        design.place(lut, device.die().get_global_id(DEV_ELEMENT_LCELL_COMB, 0));
        return cdb_get_atom_locations(*design.netlist(), device.device()).get_location(*lut)[DEV_LOCATION_X];
    };
    EXPECT_EQ(place_and_read(3), 3);
    EXPECT_EQ(place_and_read(7), 7);
}

// Ids need not start near zero, and one may lie far from the others: the table holds the atoms' ids as the netlist
// does, so that its room follows the count of atoms and not the largest id, and each atom still answers as the die.
TEST(AtomLocations, HoldAtomsWhoseIdsLieFarFromZeroAndFromOneAnother)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    device.add_lab(2, 1);
    device.add_lab(5, 3);
    const DEV_DIE_INFO& die = device.die();
    TEST_NETLIST design;
    CDB_ATOM_NODE::reset_next_id(2'000'000'000);
    CDB_ATOM_NODE* high = design.lut("high");
    CDB_ATOM_NODE* next = design.lut("next");
    CDB_ATOM_NODE::reset_next_id(7);
    CDB_ATOM_NODE* low = design.lut("low");
    CDB_ATOM_NODE::reset_next_id(0);
    design.place(high, die.get_global_id(DEV_ELEMENT_LCELL_COMB, 0));
    design.place(next, die.get_global_id(DEV_ELEMENT_LCELL_COMB, 5));
    design.place(low, die.get_global_id(DEV_ELEMENT_LCELL_COMB, 2));

    const CDB_ATOM_LOCATIONS& locations = cdb_get_atom_locations(*design.netlist(), device.device());
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        expect_answers_as_the_die(locations, die, atom);
    EXPECT_EQ(locations.get_location(*next)[DEV_LOCATION_X], 5);
}

// A large netlist's atoms are read in halves side by side; each still answers as the die, those placed at a block, at
// a routing element and nowhere alike.
TEST(AtomLocations, AnswerWhatTheDieAnswersWhenReadInHalves)
{
    constexpr int k_atoms = 10'000;
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    device.add_lab(2, 1);
    device.add_lab(5, 3);
    const DEV_GLOBAL_ID wire = device.add_wire({.element = DEV_ELEMENT_LOCAL_LINE, .x = 2, .y = 1, .index = 0});
    const DEV_DIE_INFO& die = device.die();
    ASSERT_TRUE(die.has_every_element_made());
    const int sites = die.get_num_elements(DEV_ELEMENT_LCELL_COMB);
    TEST_NETLIST design;
    for (int made = 0; made < k_atoms; ++made) {
        CDB_ATOM_NODE* atom = design.lut("l" + std::to_string(made));
        if (made % 7 == 3)
            design.place(atom, wire);
        else if (made % 7 != 5)
            design.place(atom, die.get_global_id(DEV_ELEMENT_LCELL_COMB, made % sites));
    }

    const CDB_ATOM_LOCATIONS& locations = cdb_get_atom_locations(*design.netlist(), device.device());
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        expect_answers_as_the_die(locations, die, atom);
}
