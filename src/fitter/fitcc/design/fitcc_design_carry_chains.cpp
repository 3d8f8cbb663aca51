// FITCC_DESIGN: cutting and stretching carry chains.
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/env/fitcc_family_expert.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_instance_name.h"

// How a cell's carry reaches the next cell. A dual chain hands on both possible carries, and a cell further up selects
// between them; a single chain has neither input here.
struct FITCC_DESIGN::CARRY_LINK {
    // These are the next cell's inputs, not this cell's outputs. They are kept so that the next
    // cell can still be found after take_carry_from has disconnected them.
    CDB_ATOM_ITERM* vcin0 = nullptr;
    CDB_ATOM_ITERM* vcin1 = nullptr;

    bool is_dual() const { return vcin0 != nullptr; }
};

namespace {

constexpr int k_lut_inputs = 4;
constexpr int k_lut_input_b = 1;
constexpr int k_lut_carry_input = 2;

// Gives the new cell the same inverting input as the atom. Constants are set as constants and
// anything else is wired to the atom's source; an unconnected input creates no term on the cell.
void copy_invert_input(const CDB_ATOM_NODE* atom, CDB_ATOM_NODE* cell)
{
    const CDB_ATOM_ITERM* inverta = atom->get_input_term_by_type(DB_INVERT_A);
    if (!cdb_is_connected(inverta))
        return;
    CDB_ATOM_ITERM* copy = cell->create_input_term(DB_INVERT_A);
    if (inverta->is_vcc())
        copy->set_vcc();
    else if (inverta->is_gnd())
        copy->set_gnd();
    else
        copy->insert_fanin(inverta->get_source());
}

// From that cell to the end of a dual chain, every cell selects its carry with the new signal.
void redirect_carry_selects(CDB_ATOM_NODE* first, CDB_ATOM_OTERM* select)
{
    for (CDB_ATOM_NODE* current_atom = first; current_atom;) {
        CDB_ATOM_ITERM* current_vcin = current_atom->get_input_term_by_type(DB_CARRY_IN);
        INTERNAL_ASSERT(::cdb_is_connected(current_vcin));
        current_vcin->insert_fanin(select);
        const CDB_ATOM_OTERM* vcout0 = current_atom->get_output_term_by_type(DB_CARRY_OUT0);
        current_atom = cdb_is_connected(vcout0) ? vcout0->get_first_fanout()->get_my_node() : nullptr;
    }
}

} // namespace

bool FITCC_DESIGN::update_carry_chain_connections(int* num_updated)
{
    return FITCC_ENV::get_family_expert()->update_carry_chain_connections(num_updated);
}

CDB_ATOM_ITERM* FITCC_DESIGN::create_new_input_term(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port_type)
{
    INTERNAL_ASSERT_TEXT(atom, "atom!=0");
    return atom->create_input_term(port_type);
}

// The term is named after the atom with the extension added, made unique, so several cells made
// from one atom do not clash.
CDB_ATOM_OTERM* FITCC_DESIGN::create_new_output_term(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port_type,
                                                     const char* ext)
{
    INTERNAL_ASSERT_TEXT(atom, "atom!=0");
    CDB_ATOM_OTERM* oterm = atom->create_output_term(port_type);
    oterm->set_instance_name(create_unique_synthesized_name(atom->get_instance_name(), ext, true));
    return oterm;
}

// The cell is in no netlist until it is inserted.
CDB_ATOM_DKN_LCELL* FITCC_DESIGN::create_new_lcell(const CDB_ATOM_NODE* ref_atom, const char* ext)
{
    HDB_INSTANCE_NAME* name =
        create_unique_synthesized_name(ref_atom->get_preferred_oterm()->get_instance_name(), ext, true);
    name->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED);
    CDB_ATOM_DKN_LCELL* cell = CDB_ATOM_NODE::create(CDB_ATOM_DKN_LCELL_ENUM, name).release()->cast_to_dkn_lcell();
    cell->set_hierarchy(ref_atom->get_hierarchy());
    if (BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager())
        partitions->set_node_partition(cell->get_id(), partitions->get_node_partition(ref_atom));
    // The sum mask starts as all zeros; a caller that uses the sum output has to set its own, as
    // the chain break does.
    cell->set_sum_lutmask(CDB_LUTMASK(k_lut_inputs, 0), false);
    return cell;
}

// Checks that the atom can be followed by a new cell and notes who reads its carry. It has to run
// before any rewiring, since the readers are found through the fanouts that take_carry_from cuts.
FITCC_DESIGN::CARRY_LINK FITCC_DESIGN::find_carry_link(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT(atom->is_lcell());
    const CDB_ATOM_OTERM* vcout0 = atom->get_output_term_by_type(DB_CARRY_OUT0);
    const CDB_ATOM_OTERM* vcout1 = atom->get_output_term_by_type(DB_CARRY_OUT1);
    INTERNAL_ASSERT_TEXT(cdb_is_connected(atom->get_output_term_by_type(DB_CARRY_OUT)) || cdb_is_connected(vcout0),
                         "This lcell is not in arithmetic mode");
    INTERNAL_ASSERT_TEXT(!cdb_is_connected(atom->get_input_term_by_type(DB_REG_CASCADE_IN)),
                         "This lcell is part of a register cascade chain");
    // Without a connected DB_CARRY_OUT0 the chain is single, and the empty link says so.
    if (!cdb_is_connected(vcout0))
        return {};
    // The two carries come as a pair, so the second must be connected whenever the first is.
    INTERNAL_ASSERT(::cdb_is_connected(vcout1));
    return {vcout0->get_first_fanout(), vcout1->get_first_fanout()};
}

// Feeds the new cell with both carries of the atom, and with the signal that selects between them.
void FITCC_DESIGN::take_carry_from(CDB_ATOM_NODE* atom, const CARRY_LINK& link, CDB_ATOM_NODE* cell)
{
    // The select signal is shared: the atom keeps its own connection and the new cell gets another
    // from the same source. At the head of a chain there may be none, and the cell then gets no
    // DB_CARRY_IN.
    if (const CDB_ATOM_ITERM* vcin = atom->get_input_term_by_type(DB_CARRY_IN); cdb_is_connected(vcin)) {
        CDB_ATOM_OTERM* vcin_src = vcin->get_source();
        INTERNAL_ASSERT_TEXT(vcin_src, "vcin_src!=0");
        create_new_input_term(cell, DB_CARRY_IN)->insert_fanin(vcin_src);
    }
    // In a dual chain the atom already has both outputs, and cutting the old readers frees them
    // for the new cell. In a single chain the outputs do not serve a reader yet and are created.
    if (link.is_dual()) {
        link.vcin0->disconnect_from_source();
        link.vcin1->disconnect_from_source();
    } else {
        create_new_output_term(atom, DB_CARRY_OUT0, "_cout0");
        create_new_output_term(atom, DB_CARRY_OUT1, "_cout1");
    }
    create_new_input_term(cell, DB_CARRY_IN0)->insert_fanin(atom->get_output_term_by_type(DB_CARRY_OUT0));
    create_new_input_term(cell, DB_CARRY_IN1)->insert_fanin(atom->get_output_term_by_type(DB_CARRY_OUT1));
}

// Lets the new cell drive what the atom's carry drove.
void FITCC_DESIGN::pass_carry_on(CDB_ATOM_NODE* cell, CDB_ATOM_NODE* atom, const CARRY_LINK& link)
{
    if (link.is_dual()) {
        link.vcin0->insert_fanin(create_new_output_term(cell, DB_CARRY_OUT0, "_cout0"));
        link.vcin1->insert_fanin(create_new_output_term(cell, DB_CARRY_OUT1, "_cout1"));
    }
    // The plain carry output is created for both kinds of chain, but takes over fanouts just in a
    // single one.
    CDB_ATOM_OTERM* carry_out = create_new_output_term(cell, DB_CARRY_OUT, "_cout");
    if (!link.is_dual()) {
        CDB_ATOM_OTERM* vcout = atom->get_output_term_by_type(DB_CARRY_OUT);
        INTERNAL_ASSERT(::cdb_is_connected(vcout));
        carry_out->adopt_fanouts(vcout);
    }
}

// All cells are inserted before any constraint is copied, because the copy looks up each new cell
// by its id. The copy asks for the region alone, so the cells join the atom's region without
// taking its site.
void FITCC_DESIGN::enter_carry_cells(const CDB_ATOM_NODE* atom, std::initializer_list<CDB_ATOM_NODE*> cells)
{
    for (CDB_ATOM_NODE* cell : cells) {
        copy_invert_input(atom, cell);
        insert_atom(cell, false);
    }
    FITCC_RDB_TABLE table(m_env);
    for (const CDB_ATOM_NODE* cell : cells) {
        copy_atom_location_constraints(atom, cell, true, false);
        table.add_netlist_modification(
            FITCC_RDB_NETLIST_MOD(cell->get_preferred_oterm()->get_instance_name(), cell->get_wysiwyg_type(),
                                  FITCC_RDB_CREATED, FITCC_PLACEMENT_TABLE, FITCC_RDB_CARRY_CHAIN_LEGALIZATION));
    }
    // One flush after the loop covers the rows of all the cells.
    table.flush();
}

// Puts one cell between the atom and the next one: the link is read first, then the cell takes the
// carry, then it passes it on. Returns the new cell, so that a caller can insert another behind
// it.
CDB_ATOM_NODE* FITCC_DESIGN::insert_trivial_carry_cell_after_node(CDB_ATOM_NODE* atom)
{
    const CARRY_LINK link = find_carry_link(atom);
    CDB_ATOM_DKN_LCELL* cell = create_new_lcell(atom, "_ins");
    take_carry_from(atom, link, cell);
    pass_carry_on(cell, atom, link);
    // The carry mask is built on input 2 of the four, the carry input, so the cell's carry depends
    // on the carry that it receives.
    cell->set_carry_lutmask(CDB_LUTMASK::imask(k_lut_inputs, k_lut_carry_input), true);
    DEBUG_PRINTF("Inserted cell id %d after id %d\n", cell->get_id(), atom->get_id());
    enter_carry_cells(atom, {cell});
    return cell;
}

// The first cell brings the carry out to general routing; the second starts a new chain from it.
CDB_ATOM_NODE* FITCC_DESIGN::insert_carry_chain_break_after_node(CDB_ATOM_NODE* atom)
{
    const CARRY_LINK link = find_carry_link(atom);
    CDB_ATOM_DKN_LCELL* last_of_chain = create_new_lcell(atom, "_brk0");
    CDB_ATOM_DKN_LCELL* first_of_chain = create_new_lcell(atom, "_brk1");

    take_carry_from(atom, link, last_of_chain);
    // The first cell leaves arithmetic mode because it hands the carry out through its sum mask
    // and DB_COMB_OUT, not through a carry output.
    last_of_chain->clear_bit(CDB_ATOM_BITS_ARITHMETIC_MODE);
    last_of_chain->clear_bit(CDB_ATOM_BITS_QFBK_MODE);
    last_of_chain->set_bit(CDB_ATOM_BITS_NORMAL_MODE);
    last_of_chain->set_sum_lutmask(CDB_LUTMASK::imask(k_lut_inputs, k_lut_carry_input), true);
    create_new_input_term(first_of_chain, DB_DATA_B)
        ->insert_fanin(create_new_output_term(last_of_chain, DB_COMB_OUT, "_COMBOUT"));

    // The new chain has one carry, not two. If the cells behind select between two carries, the
    // new signal becomes the select of each of them to the end of the chain, and the next cell's
    // two carry inputs stay disconnected. Otherwise the second cell simply takes over the atom's
    // readers.
    if (link.is_dual() && cdb_is_connected(atom->get_input_term_by_type(DB_CARRY_IN)))
        redirect_carry_selects(link.vcin0->get_my_node(),
                               create_new_output_term(first_of_chain, DB_CARRY_OUT, "_cout"));
    else
        pass_carry_on(first_of_chain, atom, link);
    // The carry now arrives on DB_DATA_B, so this mask is built on input 1 and not on the carry
    // input.
    first_of_chain->set_carry_lutmask(CDB_LUTMASK::imask(k_lut_inputs, k_lut_input_b), false);

    enter_carry_cells(atom, {last_of_chain, first_of_chain});
    return last_of_chain;
}

// A break inserts its fixed pair of cells and ignores the count. Otherwise each cell goes behind
// the one before: a count of 3 turns A, B into A, c1, c2, c3, B. Both ways return the inserted
// cell nearest to the preceding atom.
CDB_ATOM_NODE* FITCC_DESIGN::insert_in_carry_chain_after_atom(CDB_ATOM_NODE* preceding_atom, bool break_chain,
                                                              int num_dummy_lcells_to_insert)
{
    INTERNAL_ASSERT_TEXT(preceding_atom, "preceding_atom!=0");
    if (break_chain)
        return insert_carry_chain_break_after_node(preceding_atom);

    INTERNAL_ASSERT_TEXT(num_dummy_lcells_to_insert > 0, "num_dummy_lcells_to_insert>0");
    CDB_ATOM_NODE* first = insert_trivial_carry_cell_after_node(preceding_atom);
    CDB_ATOM_NODE* last = first;
    for (int inserted = 1; inserted < num_dummy_lcells_to_insert; ++inserted)
        last = insert_trivial_carry_cell_after_node(last);
    return first;
}
