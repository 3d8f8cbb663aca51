#include "platform/toolbox/cut_atom_counter.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/toolbox/cut_ram_util.h"

void CUT_ATOM_COUNTER::count_used_resources(const CDB_ATOM_NETLIST* netlist, bool with_automatic_memories)
{
    m_counts.clear();
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom->is_wysiwyg() || atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO))
            continue;
        if (with_automatic_memories || !atom->is_ram() || CUT_RAM_UTIL::get_block_type(atom) != CDB_RAM_BLOCK_TYPE_AUTO)
            ++m_counts[atom->get_default_dev_element()];
        if (atom->is_io_pad())
            ++m_counts[DEV_ELEMENT_IO];
    }
    m_counts.erase(DEV_ELEMENT_INVALID);
}

int CUT_ATOM_COUNTER::get_count_of(DEV_ELEMENT_ENUM element) const
{
    const auto found = m_counts.find(element);
    return found == m_counts.end() ? 0 : found->second;
}
