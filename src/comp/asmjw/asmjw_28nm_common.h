// What the 28-nm models, their networks and their setting writers share inside the plug-in.
#pragma once

#include "comp/h/asmjw_28nm_export.h"

// The element of that kind that holds the element, at any depth; DEV_ILLEGAL_GLOBAL_ID when none does.
uint32_t asmjw_container_gid(uint32_t gid, DEV_ELEMENT_ENUM element);
// The PMA triplets of the die, in the die's order.
std::vector<uint32_t> asmjw_pma_triplets();
// ASMCC_CHIP_MODEL::get_index_and_type_as of the current chip model.
std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> asmjw_index_and_type(DEV_ELEMENT_ENUM element, uint32_t gid,
                                                                     ASMDB_ARCH_GROUP_BLOCK_TYPE wanted);

// The visits that the three family models make alike: every atom goes to the XN, H, fractional-PLL and IQTXRX networks
// in this order, then to the reference-clock bookkeeping of the base; the end of a phase to the four networks.
template <class XN, class H, class FFPLL, class IQTXRX>
struct ASMJW_28NM_NETWORKS {
    XN& xn;
    H& h;
    FFPLL& ffpll;
    IQTXRX& iqtxrx;

    void init_layouts() const
    {
        xn.init_layouts(ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy);
        h.init_layouts(ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy);
        ffpll.init_layouts(ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy);
        iqtxrx.init_layouts(ASM_MODEL::s_chip_model, ASM_MODEL::s_ddb_proxy);
    }
    void process_atom(CDB_ATOM_NODE* atom) const
    {
        const long index = ASM_MODEL::s_atom_asm_index;
        const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = ASM_MODEL::s_atom_block_type;
        xn.process_atom(atom, ASM_MODEL::s_chip_model, index, block_type);
        h.process_atom(atom, ASM_MODEL::s_chip_model, index, block_type);
        ffpll.process_atom(atom, ASM_MODEL::s_ddb_proxy, ASM_MODEL::s_chip_model, ASM_MODEL::s_die, index, block_type);
        iqtxrx.process_atom(atom, ASM_MODEL::s_ddb_proxy, ASM_MODEL::s_chip_model, ASM_MODEL::s_die, index, block_type);
    }
    void process_end_of_phase() const
    {
        xn.process_end_of_phase();
        h.process_end_of_phase();
        ffpll.process_end_of_phase();
        iqtxrx.process_end_of_phase();
    }
};
template <class XN, class H, class FFPLL, class IQTXRX>
ASMJW_28NM_NETWORKS(XN&, H&, FFPLL&, IQTXRX&) -> ASMJW_28NM_NETWORKS<XN, H, FFPLL, IQTXRX>;
