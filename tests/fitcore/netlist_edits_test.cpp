/*
 * The tests edit a started design's netlist and compare connections, names, ids, location
 * constraints and report rows afterwards. The fixture offers a column of logic cells and two cells
 * with loads, which the tests join into carry chains, lock, swap, delete or save in a checkpoint.
 * Connections needed at the start are made before start(), and the edits then go through the
 * fitter's design. Two tests give the atoms ids close to the largest int to show that memory and
 * lookups do not depend on the size of an id.
 */
#include "fitter/fitcc/checkpoint/fitcc_save_restore.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/base/file_system.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/report/rdb_table.h"
#include "support/base/address_space.h"
#include "support/fitter/test_fitter.h"
#include "support/netlist/test_netlist.h"
#include "support/report/report_support.h"

#include <limits>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr FMAIN_CONSTRAINT_SOURCE k_source = CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT;

// Has a column of logic cells that hold their table and register in one atom.
// Renumbers the design's atoms from `first` on, and numbers the atoms made after the test where they would have been
// numbered without it, so that the tests that follow in one process still find free ids.
class RENUMBERED_DESIGN {
public:
    // The counter is set before each reset_id(), which draws the atom's new id from it. The atoms
    // so get first, first + 1 and so on, in netlist order.
    RENUMBERED_DESIGN(CDB_ATOM_NETLIST& netlist, int first)
    {
        for (int id = first; CDB_ATOM_NODE * atom : netlist.nodes()) {
            CDB_ATOM_NODE::reset_next_id(id++);
            atom->reset_id();
        }
    }
    // A copy would put the counter back a second time, when later atoms may already have drawn ids
    // from it.
    RENUMBERED_DESIGN(const RENUMBERED_DESIGN&) = delete;
    RENUMBERED_DESIGN& operator=(const RENUMBERED_DESIGN&) = delete;
    ~RENUMBERED_DESIGN() { CDB_ATOM_NODE::reset_next_id(m_next_id); }

private:
    // The initializer runs before the constructor's body, so it catches the counter before the
    // renumbering moves it.
    int m_next_id = CDB_ATOM_NODE::get_next_id();
};

class NetlistEdits : public testing::Test {
protected:
    NetlistEdits()
    {
        // The eleven cells have sub-locations 0 to 10, so that the test of register cascades can
        // also go from 9 to 10, across the end of a LAB.
        for (int sub_location = 0; sub_location < 11; ++sub_location)
            fit.device.add_block({.element = DEV_ELEMENT_LE, .x = 5, .y = 0, .sub_location = sub_location});
        fit.device.set_primitive(DEV_ELEMENT_LE, WYS_INFO::get_string_name(CDB_ATOM_DKN_LCELL_ENUM));
    }

    // The load gives the cell's output a fan-out. A test that wants a cell without outputs adds it
    // through the design directly.
    CDB_ATOM_NODE* add_cell(const std::string& name)
    {
        CDB_ATOM_NODE* cell = design.add(CDB_ATOM_DKN_LCELL_ENUM, name);
        design.connect(design.out(cell), design.lut(name + "_load"), DB_DATA_A);
        return cell;
    }

    // An undriven port gives an empty string, so tests can compare it like a name without meeting
    // a null.
    static std::string driver_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
    {
        const CDB_ATOM_NODE* source = atom->get_source_node(port);
        return source ? source->get_string_hpath() : "";
    }

    static TEXT_ROW reported_nodes()
    {
        TEXT_ROW nodes;
        for (const TEXT_ROW& row : data_rows_of(FITCC_RDB_TABLE::get_rdb_table()))
            nodes.push_back(row.front());
        return nodes;
    }

    TEST_FITTER fit;
    TEST_NETLIST design{fit.compile.cap()};
    // Both cells are made through the design, so they have to be declared after it.
    CDB_ATOM_NODE* low = add_cell("low");
    CDB_ATOM_NODE* high = add_cell("high");
};

} // namespace

TEST_F(NetlistEdits, BreakingACarryChainRoutesTheCarryThroughTwoNewCells)
{
    design.connect(design.out(low, DB_CARRY_OUT), high, DB_CARRY_IN);
    design.tie(true, low, DB_INVERT_A);
    fit.start();

    // With true the chain is broken, and the first new cell is returned. The carry runs from low
    // into brk0, leaves it as ordinary logic, enters brk1 at data input B and becomes a carry
    // again for high.
    const CDB_ATOM_NODE* brk0 = fit.design()->insert_in_carry_chain_after_atom(low, true, 0);
    const CDB_ATOM_NODE* brk1 = high->get_source_node(DB_CARRY_IN);
    EXPECT_THAT(brk0->get_string_hpath(), testing::EndsWith("_brk0"));
    EXPECT_THAT(brk1->get_string_hpath(), testing::EndsWith("_brk1"));
    EXPECT_EQ(driver_of(brk0, DB_CARRY_IN0), "low");
    EXPECT_EQ(brk1->get_source_node(DB_DATA_B), brk0);
    // The constant on low's invert input has to be repeated on brk1, or the restarted chain would
    // lose that setting.
    EXPECT_TRUE(brk1->get_input_term_by_type(DB_INVERT_A)->is_vcc());
    // A new atom must also be in the design's table of ids, not only wired into the netlist.
    EXPECT_EQ(fit.design()->get_cdb_atom_node(brk1->get_id()), brk1);
    EXPECT_THAT(reported_nodes(), ElementsAre(testing::EndsWith("_brk0~_COMBOUT"), testing::EndsWith("_brk1~_cout")));
}

TEST_F(NetlistEdits, ADualChainIsStretchedInOrderAndABreakGivesItANewSelect)
{
    const CDB_ATOM_NODE* select = add_cell("select");
    design.connect(design.out(low, DB_CARRY_OUT0), high, DB_CARRY_IN0);
    design.connect(design.out(low, DB_CARRY_OUT1), high, DB_CARRY_IN1);
    // Both cells of a dual chain take the same select, which the stretched chain has to hand on to
    // its new cells.
    for (CDB_ATOM_NODE* cell : {low, high})
        design.connect(design.out(design.find("select"), DB_CARRY_OUT), cell, DB_CARRY_IN);
    fit.start();

    // Without a break the count of 2 puts two cells in a row: low, first, second, high. The carry
    // pair passes through them and the select stays the old one.
    const CDB_ATOM_NODE* first = fit.design()->insert_in_carry_chain_after_atom(low, false, 2);
    CDB_ATOM_NODE* second = high->get_source_node(DB_CARRY_IN1);
    EXPECT_EQ(first->get_source_node(DB_CARRY_IN0), low);
    EXPECT_EQ(second->get_source_node(DB_CARRY_IN0), first);
    EXPECT_EQ(second->get_source_node(DB_CARRY_IN), select);

    // Breaking after second ends the old chain there. The select of high now comes from brk1, and
    // its pair input is left undriven.
    fit.design()->insert_in_carry_chain_after_atom(second, true, 0);
    EXPECT_THAT(driver_of(high, DB_CARRY_IN), testing::EndsWith("_brk1"));
    EXPECT_EQ(driver_of(high, DB_CARRY_IN0), "");
    // high is the end of the chain and drives no carry, so there is nothing to insert after.
    EXPECT_INTERNAL_ERROR(fit.design()->insert_in_carry_chain_after_atom(high, true, 0), "FITCC",
                          "not in arithmetic mode");
}

TEST_F(NetlistEdits, SwappedInputsTakeTheirRoutingAlong)
{
    design.connect(design.out(low), high, DB_DATA_A);
    design.connect(design.out(add_cell("other")), high, DB_DATA_B);
    // The routing has to exist before the swap, since the test asks whether it follows the atoms'
    // terminals.
    design.route_all();
    fit.start();

    fit.design()->swap_iterms_connected_to_ports(high, DB_DATA_A, DB_DATA_B);
    EXPECT_EQ(driver_of(high, DB_DATA_A), "other");
    // The routing element is checked apart from the atom, because an edit of the atom's inputs
    // alone would leave the two netlists in disagreement.
    for (const auto& [port, source] : {std::pair(DB_DATA_A, "other"), {DB_DATA_B, "low"}})
        EXPECT_EQ(high->get_routing_element()->get_input_term_by_type(port)->get_source_node()->get_atom(),
                  design.find(source));
}

TEST_F(NetlistEdits, ASynthesizedNameIsNumberedUnlessAnUnusedOneMayBeTaken)
{
    fit.start();
    const auto make = [&](bool reuse) {
        return fit.design()->create_unique_synthesized_name(design.name("low"), "_Duplicate", reuse);
    };
    // This name is not yet marked reusable, so the next call gets number 1 although it allows
    // reuse. After marking, a call that forbids reuse gets number 2, and only one that allows it
    // gets the first name back.
    HDB_INSTANCE_NAME* first = make(true);
    EXPECT_EQ(make(true)->get_short_hpath(), "low~_Duplicate_1");
    first->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::REUSABLE);
    EXPECT_EQ(make(false)->get_short_hpath(), "low~_Duplicate_2");
    EXPECT_EQ(make(true), first);
}

TEST_F(NetlistEdits, ARegisterCascadeNeedsNeighbouringCellsOfOneLab)
{
    const struct {
        int first, second;
        bool cascadable;
    } cases[] = {{8, 9, true}, {9, 10, false}, {3, 5, false}, {-1, 0, false}, {-1, 4, true}};
    // A sub-location of -1 leaves the cell open within the LAB. With the second cell at 4 the
    // first can still go to 3, but with the second at 0 no cell comes before it. 8 to 9 are
    // neighbours, while 3 to 5 leaves a gap.
    for (const auto& c : cases) {
        fit.start();
        fit.lock(low, {5, 0, c.first});
        fit.lock(high, {5, 0, c.second});
        EXPECT_EQ(fit.design()->are_atom_location_constraints_register_cascadable(low->get_id(), high->get_id()),
                  c.cascadable)
            << c.first << " to " << c.second;
    }
}

TEST_F(NetlistEdits, AtomsInDifferentPlacesCannotMergeAndOneWithoutOutputsIsStillNamed)
{
    // Added without a load, so it has no output terminal from which a name could be taken.
    const CDB_ATOM_NODE* silent = design.add(CDB_ATOM_DKN_LCELL_ENUM, "silent");
    fit.start();
    fit.lock(low, {1, 1, 2, 2});
    // The two regions share no place, so no common location is left for a merged atom.
    fit.lock(silent, {4, 4, 5, 5});

    const std::vector<int> atoms = {low->get_id(), silent->get_id()};
    FITCC_MSGR msgr(fit.env());
    FITCC_FAILED_LOCATION_CONSTRAINT_REASON reason{};
    EXPECT_FALSE(fit.design()->are_atom_location_constraints_mergeable(2, &atoms, k_source, &reason, nullptr, &msgr));
    // The collector holds the messages back until this call, so they are not in the fitter's list
    // before it.
    msgr.post();
    EXPECT_EQ(reason, FITCC_LOCATION_CONSTRAINT_CONFLICT);
    EXPECT_TRUE(fit.messages.has(171110));
    EXPECT_THAT(fit.messages.text_of(171109), testing::StartsWith("Node \"silent\" assigned to "));
}

TEST_F(NetlistEdits, ACheckpointPutsBackAtomsConstraintsAndRowsAndThenLeavesNoFile)
{
    design.connect(design.out(low, DB_CARRY_OUT), high, DB_CARRY_IN);
    fit.start();
    // This edit comes before the checkpoint and leaves one report row, which the rollback has to
    // keep while it drops the later ones.
    fit.design()->insert_in_carry_chain_after_atom(low, false, 1);
    fit.lock(high, {5, 0, 3});
    // The id is kept because the atom is deleted below; after the restore the test asks by id and
    // no longer uses the old pointer.
    const int high_id = high->get_id();
    const FMAIN_LOCATION_CONSTRAINT constraint = fit.constraint_of(high);
    const std::uint64_t cookie = fit.design()->get_cookie();
    {
        FITCC_SAVE_RESTORE checkpoint(fit.env());
        checkpoint.init();
        checkpoint.save_atom_netlist_and_fitcc_state();
        checkpoint.checkpoint_rdb_table();
        EXPECT_EQ(FIO_FILE_SYSTEM::find_files("db/physical_synthesis_*").size(), 2u);

        // Three kinds of change are made after the save: new atoms, a deleted atom with its
        // constraint, and an assignment on the netlist's names. Each has its own check after the
        // restore.
        fit.design()->insert_in_carry_chain_after_atom(low, true, 0);
        fit.design()->delete_atom(high, true);
        fit.compile.cap()->assign({ACF_MAX_FANOUT, "4", "low"});
        EXPECT_NE(fit.design()->get_cookie(), cookie);
        // The report rows are saved and put back by calls of their own, apart from the netlist and
        // the constraints.
        checkpoint.rollback_rdb_table();
        checkpoint.restore_atom_netlist_and_fitcc_state();
    }
    // The block has ended by now, so the checkpoint is destroyed and its two files must be gone,
    // while what it restored stays.
    EXPECT_EQ(fit.design()->get_cookie(), cookie);
    EXPECT_EQ(fit.design()->get_atom_location_constraint(high_id), constraint);
    EXPECT_EQ(fit.design()->get_atom_name(high_id), "high");
    EXPECT_EQ(HDB_OPTION::get_option(design.name("low"), ACF_MAX_FANOUT), nullptr);
    EXPECT_EQ(reported_nodes().size(), 1u);
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("db/physical_synthesis_*"), IsEmpty());
}

// The design's records and the checkpoint follow the atoms and not their ids: a design numbered from near the largest
// int, as after many compiles of one folder, is loaded, saved and put back within little memory, and in little time.
TEST_F(NetlistEdits, ACheckpointOfAtomsNumberedNearTheLargestIntTakesRoomOnlyForTheAtoms)
{
    if (!k_address_space_can_be_limited)
        GTEST_SKIP() << "the sanitizer's allocator reserves more than the limit leaves";
    constexpr int k_near_largest = std::numeric_limits<int>::max() - 2'000;
    // The renumbering comes before start(), so that the design's records are built from the large
    // ids.
    const RENUMBERED_DESIGN renumbered(*design.netlist(), k_near_largest);
    // The statement runs in a child process, so neither the address limit nor the exit reaches the
    // other tests. The limit is 1 GiB, while a table with one 8-byte pointer for each id up to the
    // largest int would need about 16 GiB.
    EXPECT_EXIT(
        {
            limit_address_space(std::size_t{1} << 30);
            fit.start();
            fit.lock(high, {5, 0, 3});
            const FMAIN_LOCATION_CONSTRAINT constraint = fit.constraint_of(high);
            const int high_id = high->get_id();
            FITCC_SAVE_RESTORE checkpoint(fit.env());
            checkpoint.init();
            checkpoint.save_atom_netlist_and_fitcc_state();
            fit.design()->delete_atom(high, true);
            checkpoint.restore_atom_netlist_and_fitcc_state();
            const bool restored = fit.design()->get_atom_location_constraint(high_id) == constraint &&
                                  fit.design()->get_atom_name(high_id) == "high" &&
                                  fit.design()->get_max_atom_id() < std::numeric_limits<int>::max();
            std::exit(restored ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// An atom inserted into a design numbered from near the largest int is found by its id like the others: the room
// that the design's table of atoms takes beyond a new id stops below the largest int, so that its largest id, and
// the check of every id against it, stays within an int.
TEST_F(NetlistEdits, AnAtomInsertedNearTheLargestIntIsFoundByItsId)
{
    // The gap of 2,000 leaves ids for the few atoms of the design and for those that the insertion
    // makes.
    constexpr int k_near_largest = std::numeric_limits<int>::max() - 2'000;
    const RENUMBERED_DESIGN renumbered(*design.netlist(), k_near_largest);
    design.connect(design.out(low, DB_CARRY_OUT), high, DB_CARRY_IN);
    fit.start();

    const CDB_ATOM_NODE* brk0 = fit.design()->insert_in_carry_chain_after_atom(low, true, 0);
    const CDB_ATOM_NODE* brk1 = high->get_source_node(DB_CARRY_IN);
    // The new atoms draw their ids after the renumbered ones, so the table has to grow in this
    // high range.
    EXPECT_GT(brk1->get_id(), k_near_largest);
    // The largest id must cover the new atom, or a range check of its id would turn it away.
    EXPECT_GE(fit.design()->get_max_atom_id(), brk1->get_id());
    EXPECT_EQ(fit.design()->get_cdb_atom_node(brk0->get_id()), brk0);
    EXPECT_EQ(fit.design()->get_cdb_atom_node(brk1->get_id()), brk1);
    EXPECT_EQ(fit.design()->get_cdb_atom_node(high->get_id()), high);
}
