/*
 * Checks helpers that create logic cells, move inversions into a cell's mask, remove virtual I/Os
 * and unplace atoms, each on a small netlist of its own. Where a cell's function matters it is
 * compared as a truth table that already accounts for inversions, so it makes no difference
 * whether a cell inverts by its mask or by a flag on a term.
 */
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_util.h"
#include "platform/toolbox/cut_virtual_io_util.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

namespace {

// The value of the cell's combinational output for each pattern of its first two inputs, after their inversions.
std::string truth_table(const CDB_ATOM_NODE* atom)
{
    // The cell must have a sum mask and a combinational output, as both are used without a check.
    const CDB_LUTMASK mask = *atom->parameters().find(CGA_LUTMASK_SUM);
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(DB_COMB_OUT);
    std::string table;
    // Bit 0 of the pattern is the first input and bit 1 the second, so the second character of the
    // table stands for a = 1, b = 0.
    for (unsigned pattern = 0; pattern < 4; ++pattern) {
        unsigned seen = 0;
        for (int input = 0; input < 2; ++input) {
            const CDB_ATOM_ITERM* term =
                atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + input));
            const bool level = ((pattern >> input) & 1) != 0;
            // An input that the cell lacks counts as not inverted and takes the pattern's level as
            // it is, so the table has four characters even for a cell of one input.
            seen |= static_cast<unsigned>(term && term->is_inverted() ? !level : level) << input;
        }
        // The inequality works as an exclusive or: an inverted output flips the mask's bit.
        table += mask.evaluate(seen) != output->is_inverted() ? '1' : '0';
    }
    return table;
}

} // namespace

TEST(LcellCreators, MakeCellsOfTheirFunctionNamedAfterThemselves)
{
    const TEST_NETLIST design;
    CDB_ATOM_OTERM* driver = design.out(design.lut("driver"));
    const HDB_INSTANCE_NAME* name = design.cap()->get_rooted_at()->create_child("made");
    const auto ground = CUT_LCELL_UTIL::create_gnd_lcell_atom(DEV_FAMILY_SORREL, name, nullptr);
    const auto wire = CUT_LCELL_UTIL::create_wire_lcell_atom(DEV_FAMILY_SORREL, name, nullptr, driver);
    const auto inverter = CUT_LCELL_UTIL::create_inverter_lcell_atom(DEV_FAMILY_SORREL, name, nullptr, driver);
    // The table starts from the mask's lowest bit, so the low digit E, 1110 in binary, reads as
    // "0111" below: a or b.
    const auto either = CUT_LCELL_UTIL::create_specified_lcell_atom(DEV_FAMILY_SORREL, name, nullptr, 2, 0xEEEE);

    EXPECT_TRUE(CUT_LCELL_UTIL::node_is_comb_gnd(ground.get()));
    EXPECT_EQ(CUT_LCELL_UTIL::get_wire_lut_iterm(wire.get()), wire->get_input_term_by_type(DB_DATA_A));
    EXPECT_EQ(wire->get_source_node(DB_DATA_A), driver->get_my_node());
    // The output is high whenever a is low, whatever b is, hence the repeated "10".
    EXPECT_EQ(truth_table(inverter.get()), "1010");
    EXPECT_EQ(truth_table(either.get()), "0111");
    EXPECT_EQ(either->get_output_term_by_type(DB_COMB_OUT)->get_instance_name(), name);
    EXPECT_FALSE(CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(wire.get()));
}

TEST(LcellCreators, InversionsMoveIntoTheMaskAndTheFunctionStays)
{
    const TEST_NETLIST design;
    CDB_ATOM_OTERM* a = design.out(design.lut("a"));
    CDB_ATOM_OTERM* b = design.out(design.lut("b"));
    CDB_ATOM_NODE* gate = design.lut("gate", {a, b}, 0x8888); // a and b
    gate->get_input_term_by_type(DB_DATA_A)->set_invert();
    CDB_ATOM_OTERM* output = gate->get_output_term_by_type(DB_COMB_OUT);
    output->set_invert();
    const std::string before = truth_table(gate);
    EXPECT_EQ(before, "1101"); // not (not a and b), for (a, b) = 00, 10, 01, 11

    ASSERT_TRUE(CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(gate->get_input_term_by_type(DB_DATA_A)));
    // The low four bits of the mask go from 1000 to 0100 as the inversion of a moves in, and then
    // to 1011 as that of the output does. Read from bit 0 this is again 1101. Each step must clear
    // its flag as it changes the mask, or the inversion would count twice.
    CUT_LCELL_UTIL::process_inverted_lut_inputs(gate);
    CUT_LCELL_UTIL::process_inverted_lut_output(output);
    EXPECT_FALSE(gate->get_input_term_by_type(DB_DATA_A)->is_inverted() || output->is_inverted());
    EXPECT_EQ(truth_table(gate), before);

    // A register's output keeps its inversion: no table computes it.
    CDB_ATOM_OTERM* registered = design.out(design.ff("r", a));
    EXPECT_FALSE(CUT_LCELL_UTIL::oterm_inversion_may_be_absorbed_by_lut(registered));
}

TEST(VirtualIos, LeaveTheNetlistAndTheirLoadsTakeWhatTheyPassedOn)
{
    const TEST_NETLIST design;
    CDB_ATOM_OTERM* source = design.out(design.lut("source"));
    // The mask 0xAAAA passes input a through unchanged, so the load can take the source directly
    // once this cell is gone.
    CDB_ATOM_NODE* virtual_output = design.lut("virtual_out", {source}, 0xAAAA);
    virtual_output->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    CDB_ATOM_NODE* load = design.ff("load", design.out(virtual_output));
    CDB_ATOM_NODE* virtual_input = design.lut("virtual_in", {}, 0);
    virtual_input->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    CDB_ATOM_NODE* open_load = design.ff("open_load", design.out(virtual_input));

    EXPECT_EQ(CUT_VIRTUAL_IO_UTIL(DEV_FAMILY_SORREL).remove_virtual_ios(design.netlist()), 2);
    EXPECT_EQ(load->get_source_node(DB_DATA_IN), source->get_my_node());
    // Nothing drove the virtual input, so its load keeps the input term but is left without a
    // connection.
    EXPECT_FALSE(open_load->get_input_term_by_type(DB_DATA_IN)->is_connected());
    // The source and the two registers remain of the five atoms.
    EXPECT_EQ(design.netlist()->size(), 3);
}

TEST(Unplace, APostFitAtomLosesItsLocationAndItsMark)
{
    const TEST_NETLIST design;
    CDB_ATOM_NODE* atom = design.ff("q");
    // The first round leaves the mark set and the second clears it, while the location goes in
    // both; hence each round places and marks the atom afresh.
    for (const bool clear_post_fit : {false, true}) {
        TEST_NETLIST::place(atom, 12);
        atom->set_bit(CDB_ATOM_BITS_POST_FIT);
        CUT_UTIL::unplace_postfit_node(atom, clear_post_fit);
        EXPECT_FALSE(atom->is_placed());
        EXPECT_EQ(atom->test_bit(CDB_ATOM_BITS_POST_FIT), !clear_post_fit);
    }
}
