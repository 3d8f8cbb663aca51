/*
 * Works out what a logic cell does from its mask and its connections: whether it is constant,
 * whether it merely passes one signal on, and which inputs carry signals. Constant inputs and
 * inversions are worked into the table before it is judged, so the raw mask alone does not decide.
 * A cell without a mask gives a negative answer, not an error.
 */
#include "platform/toolbox/cut_lcell_util.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

bool is_driven_lut_input(const CDB_ATOM_ITERM* input)
{
    return input->get_port_type() >= DB_DATA_A && input->get_port_type() <= DB_DATA_G && input->get_source();
}

CDB_ATOM_ITERM* find_driven_input(const CDB_ATOM_NODE* atom)
{
    for (CDB_ATOM_ITERM* input : atom->iterms())
        if (input->get_source())
            return input;
    return nullptr;
}

// The table of a combinational output, with the constant inputs applied.
std::optional<CDB_LUTMASK> get_output_function(const CDB_ATOM_OTERM* output)
{
    const CDB_ATOM_NODE* atom = output->get_my_node();
    std::optional<CDB_LUTMASK> mask = output->is_used_as(DB_COMB_OUT) ? atom->get(CGA_LUTMASK_SUM) : std::nullopt;
    for (const CDB_ATOM_ITERM* input : atom->iterms()) {
        const int position = input->get_port_type() - DB_DATA_A;
        // When a AND b has datab tied to ground, the table becomes a constant 0, though the mask
        // on the atom is not.
        if (mask && input->is_vcc_or_gnd() && position >= 0 && position < mask->get_input_count())
            mask = mask->with_input_tied(position, input->is_logical_vcc());
    }
    return mask;
}

} // namespace

bool CUT_LCELL_UTIL::oterm_is_comb_gnd(const CDB_ATOM_OTERM* output)
{
    const std::optional<CDB_LUTMASK> function = get_output_function(output);
    return function && function->is_gnd();
}

bool CUT_LCELL_UTIL::oterm_is_comb_vcc(const CDB_ATOM_OTERM* output)
{
    const std::optional<CDB_LUTMASK> function = get_output_function(output);
    return function && function->is_vcc();
}

int CUT_LCELL_UTIL::get_num_lut_inputs(const CDB_ATOM_NODE* atom)
{
    return static_cast<int>(std::ranges::count_if(atom->iterms(), is_driven_lut_input));
}

CDB_ATOM_ITERM* CUT_LCELL_UTIL::get_wire_lut_iterm(const CDB_ATOM_NODE* atom)
{
    const CDB_LUTMASK* mask = atom->parameters().find(CGA_LUTMASK_SUM);
    // Driven inputs of any port count, so a cell that also has a driven control signal is no wire.
    if (!mask || atom->has_registered_oterm() || std::ranges::count_if(atom->iterms(), cdb_is_driven) != 1)
        return nullptr;
    CDB_ATOM_ITERM* input = find_driven_input(atom);
    const int position = input->get_port_type() - DB_DATA_A;
    // The only driven input may be a control port or lie beyond the table.
    if (!is_driven_lut_input(input) || position >= mask->get_input_count())
        return nullptr;
    // An inversion at the input and one in the table cancel out: NOT a with dataa inverted is a
    // wire.
    const CDB_LUTMASK function = input->is_inverted() ? mask->with_input_inverted(position) : *mask;
    return function == CDB_LUTMASK::imask(mask->get_input_count(), position) ? input : nullptr;
}

bool CUT_LCELL_UTIL::atom_is_router_created_wire(const CDB_ATOM_NODE* atom)
{
    return (atom->is_lcell() || atom->is_lcell_comb()) && atom->test_bit(CDB_ATOM_BITS_ROUTER_CREATED);
}

const CDB_ATOM_ITERM* CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(const CDB_ATOM_ITERM* input)
{
    // Goes up one cell per pass, so behind two router wires in a row it ends at the input of the
    // one nearer the source. A wire with nothing driving it ends the walk.
    while (input->get_source() && atom_is_router_created_wire(input->get_source_node())) {
        const CDB_ATOM_ITERM* upstream = find_driven_input(input->get_source_node());
        if (!upstream)
            break;
        input = upstream;
    }
    return input;
}

CUT_LATCH_INFO cut_get_atom_latch_info(const CDB_ATOM_NODE* atom)
{
    const std::optional<int> port = atom->get(CGA_INT_LATCH_ENABLE_PORT);
    // An atom counts as a latch just when this parameter is set.
    return port ? CUT_LATCH_INFO{true, static_cast<DB_INPUT_PORT_TYPE>(*port)} : CUT_LATCH_INFO{};
}
