/*
 * Answers questions about transceiver blocks from the atom itself and from its direct neighbours
 * in the netlist, on which the header's named lookups are built.
 */
#include "platform/toolbox/cut_hssi_util.h"

#include "platform/netlist/cdb_atom_node.h"

int CUT_HSSI_UTIL::get_mode(const CDB_ATOM_NODE* atom)
{
    const bool meets_the_core = atom->is_hssi_rx() || atom->is_hssi_tx() || atom->is_hssi_rx_pcs() ||
                                atom->is_hssi_tx_pcs() || atom->is_hssi_cmu() || atom->is_hssi_pcie_hip() ||
                                atom->is_hssi_rx_pld_pcs_interface() || atom->is_hssi_tx_pld_pcs_interface();
    return meets_the_core ? atom->get_mode() : NO_MODE;
}

int CUT_HSSI_UTIL::get_remapped_bus_index(const CDB_ATOM_ITERM* input)
{
    return input->get_literal_index();
}

const CDB_ATOM_NODE* CUT_HSSI_UTIL::find_driver(const CDB_ATOM_NODE* atom, CDB_ATOM_BASIC_TYPE kind)
{
    // Null is accepted because get_cmu_pll_from_tx_pma passes on the result of its clock divider
    // lookup unchecked.
    if (atom)
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source() && input->get_source()->get_my_node()->is_kind(kind))
                return input->get_source()->get_my_node();
    return nullptr;
}

const CDB_ATOM_NODE* CUT_HSSI_UTIL::find_driven(const CDB_ATOM_NODE* atom, CDB_ATOM_BASIC_TYPE kind)
{
    // Unlike find_driver, this needs an atom. The first match in the order of outputs, then
    // fanouts, wins.
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (input->get_my_node()->is_kind(kind))
                return input->get_my_node();
    return nullptr;
}
