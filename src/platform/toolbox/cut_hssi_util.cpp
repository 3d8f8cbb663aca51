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
