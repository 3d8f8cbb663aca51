#include "platform/toolbox/cut_mac_util.h"

#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr unsigned k_narrow_width = 9;
constexpr unsigned k_full_width = 18;

} // namespace

unsigned CUT_MAC_UTIL::get_base_width(const CDB_ATOM_NODE* atom)
{
    return atom->get_or(CGA_UINT_MAC_BASE_WIDTH, k_full_width);
}

int CUT_MAC_UTIL::get_num_mac_blocks_needed_for_list_of_slices(const std::vector<const CDB_ATOM_NODE*>& atoms)
{
    int half_blocks = 0;
    for (const CDB_ATOM_NODE* atom : atoms)
        if (atom->is_mac_mult() || atom->is_mac())
            half_blocks += atom->is_mac_mult() && get_base_width(atom) <= k_narrow_width ? 1 : 2;
    return (half_blocks + 1) / 2;
}
