// Logic cells that the tools add to a netlist, and inversions that a lookup table takes into its mask.
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_lcell_util.h"

namespace {

constexpr int k_buffer_inputs = 1;
constexpr std::uint64_t k_constant_zero = 0;

// A cell of the combinational type, with the function and as many data inputs, and its combinational output, which
// takes the cell's name. It is not in any netlist yet.
std::unique_ptr<CDB_ATOM_NODE> create_lcell(const HDB_INSTANCE_NAME* name, CDB_ATOM_HIERARCHY* hierarchy,
                                            int input_count, std::uint64_t mask)
{
    // Checked before the count sizes the mask and is turned into port types. Zero is allowed and
    // makes a constant cell.
    INTERNAL_ASSERT(input_count >= 0 && input_count <= CDB_LUTMASK::k_max_inputs);
    std::unique_ptr<CDB_ATOM_NODE> atom = CDB_ATOM_NODE::create(CDB_ATOM_LCELL_COMB_ENUM, name);
    atom->set_hierarchy(hierarchy);
    atom->set(CGA_LUTMASK_SUM, CDB_LUTMASK(input_count, mask));
    // Relies on the data ports having consecutive values from DB_DATA_A on, so that input 2
    // becomes DB_DATA_A + 2. lut_position() is the reverse.
    for (int input = 0; input < input_count; ++input)
        atom->create_input_term(static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + input));
    atom->create_output_term(DB_COMB_OUT)->set_instance_name(name);
    atom->set_bit(CDB_ATOM_BITS_NORMAL_MODE);
    return atom;
}

// A cell of one input, dataa, which the driver feeds when there is one.
std::unique_ptr<CDB_ATOM_NODE> create_buffer(DEV_FAMILY_ENUM family, const HDB_INSTANCE_NAME* name,
                                             CDB_ATOM_HIERARCHY* hierarchy, CDB_ATOM_OTERM* driver,
                                             const CDB_LUTMASK& function)
{
    if (!CUT_LCELL_UTIL::family_is_supported(family))
        return nullptr;
    // Only the value of the function is handed over, and create_lcell builds a new mask of one
    // input around it, so the function must be one of a single input.
    std::unique_ptr<CDB_ATOM_NODE> atom = create_lcell(name, hierarchy, k_buffer_inputs, function.get_value());
    // The input term exists either way, so a caller can still connect it later.
    if (driver)
        atom->get_input_term_by_type(DB_DATA_A)->insert_fanin(driver);
    return atom;
}

int lut_position(const CDB_ATOM_ITERM* input)
{
    // The place of the input in the mask: 0 for dataa, 1 for datab. A port outside the data inputs
    // gives a number that is negative or too large, so callers must check the range before they
    // use it on a mask.
    return input->get_port_type() - DB_DATA_A;
}

} // namespace

bool CUT_LCELL_UTIL::family_is_supported(DEV_FAMILY_ENUM)
{
    // Every family has the same combinational cell type, with the same inputs and mask.
    return true;
}

std::unique_ptr<CDB_ATOM_NODE> CUT_LCELL_UTIL::create_gnd_lcell_atom(DEV_FAMILY_ENUM family,
                                                                     const HDB_INSTANCE_NAME* name,
                                                                     CDB_ATOM_HIERARCHY* hierarchy)
{
    // A table without inputs has a single entry, here 0.
    return family_is_supported(family) ? create_lcell(name, hierarchy, 0, k_constant_zero) : nullptr;
}

std::unique_ptr<CDB_ATOM_NODE> CUT_LCELL_UTIL::create_wire_lcell_atom(DEV_FAMILY_ENUM family,
                                                                      const HDB_INSTANCE_NAME* name,
                                                                      CDB_ATOM_HIERARCHY* hierarchy,
                                                                      CDB_ATOM_OTERM* driver)
{
    // The table whose output equals its input 0.
    return create_buffer(family, name, hierarchy, driver, CDB_LUTMASK::imask(k_buffer_inputs, 0));
}

std::unique_ptr<CDB_ATOM_NODE> CUT_LCELL_UTIL::create_inverter_lcell_atom(DEV_FAMILY_ENUM family,
                                                                          const HDB_INSTANCE_NAME* name,
                                                                          CDB_ATOM_HIERARCHY* hierarchy,
                                                                          CDB_ATOM_OTERM* driver)
{
    // The complement of the wire's table: 1 for an input of 0, and 0 for an input of 1.
    return create_buffer(family, name, hierarchy, driver, ~CDB_LUTMASK::imask(k_buffer_inputs, 0));
}

std::unique_ptr<CDB_ATOM_NODE> CUT_LCELL_UTIL::create_specified_lcell_atom(DEV_FAMILY_ENUM family,
                                                                           const HDB_INSTANCE_NAME* name,
                                                                           CDB_ATOM_HIERARCHY* hierarchy,
                                                                           int input_count, std::uint64_t mask)
{
    return family_is_supported(family) ? create_lcell(name, hierarchy, input_count, mask) : nullptr;
}

bool CUT_LCELL_UTIL::node_is_comb_gnd(const CDB_ATOM_NODE* atom)
{
    // A null atom, or one without a combinational output, is not a constant 0.
    const CDB_ATOM_OTERM* output = atom ? atom->get_output_term_by_type(DB_COMB_OUT) : nullptr;
    return output && oterm_is_comb_gnd(output);
}

bool CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(const CDB_ATOM_NODE* atom)
{
    // The router's mark alone is not enough: the mask must also pass the signal on unchanged.
    return atom_is_router_created_wire(atom) && atom_is_wire_lut(atom);
}

bool CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_NODE* atom = input->get_my_node();
    const CDB_LUTMASK* mask = atom->parameters().find(CGA_LUTMASK_SUM);
    // An input that is not a data input of the table, such as a control signal, falls outside the
    // range, and no new mask could make up for its inversion.
    const int position = lut_position(input);
    // A carry function reads the same inputs, and would need a mask of its own rewritten.
    return mask && !atom->parameters().has(CGA_LUTMASK_CARRY) && position >= 0 && position < mask->get_input_count();
}

bool CUT_LCELL_UTIL::oterm_inversion_may_be_absorbed_by_lut(const CDB_ATOM_OTERM* output)
{
    const CDB_ATOM_NODE* atom = output->get_my_node();
    // A registered output is refused because a complemented table would change what the register
    // stores, not just what is seen behind it. A carry function is no obstacle here, as the inputs
    // keep their meaning.
    return output->is_used_as(DB_COMB_OUT) && atom->parameters().has(CGA_LUTMASK_SUM) && !output->is_registered();
}

void CUT_LCELL_UTIL::process_inverted_lut_inputs(CDB_ATOM_NODE* atom)
{
    // Inputs whose inversion cannot be absorbed keep it, so a caller may still find inverted
    // inputs afterwards.
    for (CDB_ATOM_ITERM* input : atom->iterms()) {
        if (!input->is_inverted() || !iterm_inversion_may_be_absorbed_by_lut(input))
            continue;
        // Read again for each input, because an earlier inverted input may have rewritten the
        // mask. When both inputs of a AND b are inverted, the table becomes NOT a AND b after the
        // first and NOT a AND NOT b after the second.
        const CDB_LUTMASK mask = *atom->parameters().find(CGA_LUTMASK_SUM);
        // The new mask and the cleared flag belong together: one without the other would change
        // the function of the cell.
        atom->set(CGA_LUTMASK_SUM, mask.with_input_inverted(lut_position(input)));
        input->clear_invert();
    }
}

void CUT_LCELL_UTIL::process_inverted_lut_output(CDB_ATOM_OTERM* output)
{
    if (!output->is_inverted() || !oterm_inversion_may_be_absorbed_by_lut(output))
        return;
    CDB_ATOM_NODE* atom = output->get_my_node();
    // Complementing each entry of the table has the same effect as inverting its output, so the
    // flag can go.
    atom->set(CGA_LUTMASK_SUM, ~*atom->parameters().find(CGA_LUTMASK_SUM));
    output->clear_invert();
}
