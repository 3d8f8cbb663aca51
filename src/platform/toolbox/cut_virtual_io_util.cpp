/*
 * Takes virtual pins out of a netlist. Each marked logic cell first hands its fan-outs to the
 * signal behind its wire input, if there is one, and is then destroyed.
 */
#include "platform/toolbox/cut_virtual_io_util.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/toolbox/cut_lcell_util.h"

bool CUT_VIRTUAL_IO_UTIL::is_virtual_io(const CDB_ATOM_NODE* atom)
{
    // The legality check comes first, so the bit is tested only on atoms that can carry it.
    return atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO) &&
           (atom->is_lcell() || atom->is_lcell_comb());
}

int CUT_VIRTUAL_IO_UTIL::remove_virtual_ios(CDB_ATOM_NETLIST* netlist) const
{
    INTERNAL_ASSERT(netlist != nullptr && CUT_LCELL_UTIL::family_is_supported(m_family));
    std::vector<CDB_ATOM_NODE*> virtual_ios;
    // Collected before any deletion, because destroying a node changes the list walked here.
    for (CDB_ATOM_NODE* atom : netlist->nodes())
        if (is_virtual_io(atom))
            virtual_ios.push_back(atom);
    for (CDB_ATOM_NODE* atom : virtual_ios) {
        const CDB_ATOM_ITERM* passed = CUT_LCELL_UTIL::get_wire_lut_iterm(atom);
        CDB_ATOM_OTERM* source = passed ? passed->get_source() : nullptr;
        // Two inversions cancel: an inverted input and an inverted output give false, so the loads
        // keep their polarity.
        if (source)
            for (CDB_ATOM_OTERM* output : atom->oterms())
                source->adopt_fanouts(output, passed->is_inverted() != output->is_inverted());
        CDB_ATOM_NODE::delete_node(atom);
    }
    return static_cast<int>(virtual_ios.size());
}
