/*
 * Follows a connection one step from an atom, either back to its driver or forward to its loads,
 * and accepts it only when the ports at both ends have the wanted types. The single-result forward
 * step takes the first entry of the full search.
 */
#include "platform/toolbox/cut_atom_util.h"

#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE input,
                                                            DB_OUTPUT_PORT_TYPE output, int index)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(input, static_cast<std::uint16_t>(index));
    // The source is looked at only after the input is known to be driven. A driver on another
    // output type also gives null.
    return cdb_is_driven(iterm) && iterm->get_source()->is_used_as(output) ? iterm->get_source_node() : nullptr;
}

std::vector<CDB_ATOM_NODE*> CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm(const CDB_ATOM_NODE* atom,
                                                                          DB_OUTPUT_PORT_TYPE output,
                                                                          DB_INPUT_PORT_TYPE input)
{
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
        if (!oterm->is_used_as(output))
            continue;
        // An atom that is fed at several matching inputs would otherwise appear once for each of
        // them.
        for (const CDB_ATOM_ITERM* iterm : oterm->fanouts())
            if (iterm->is_used_as(input) && std::ranges::count(atoms, iterm->get_my_node()) == 0)
                atoms.push_back(iterm->get_my_node());
    }
    return atoms;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output,
                                                            DB_INPUT_PORT_TYPE input)
{
    const std::vector<CDB_ATOM_NODE*> atoms = get_atoms_via_atom_oterm_iterm(atom, output, input);
    return atoms.empty() ? nullptr : atoms.front();
}
