#include "comp/asmio/registers/asmio_registers.h"

#include "comp/h/asmcc_proxy_export.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {} // namespace

ASMIO_PART asmio_find_register(const ASMIO_SITE& site, DEV_PHYS_IMPL_ENUM path)
{
    switch (path) {
    case DEV_PHYS_IMPL_IO_IN_FF: return site.find({ASMIO_IN_FF, ASMIO_DDIO_IN});
    case DEV_PHYS_IMPL_IO_OUT_FF: return site.find({ASMIO_OUT_FF, ASMIO_DDIO_OUT});
    case DEV_PHYS_IMPL_IO_OE_FF: return site.find({ASMIO_OE_FF, ASMIO_DDIO_OE});
    default: return site.find({ASMIO_INPUT_RESYNC_HI, ASMIO_INPUT_RESYNC_LO});
    }
}

ASMIO_PART asmio_find_phase_alignment(const ASMIO_SITE& site, DEV_PHYS_IMPL_ENUM path)
{
    if (!site.atom->is_output_phase_alignment() || path == DEV_PHYS_IMPL_IO_IN_FF)
        return std::nullopt;
    return site.find({path == DEV_PHYS_IMPL_IO_OE_FF ? ASMIO_OUTPUT_PHASE_ALIGN_OE : ASMIO_OUTPUT_PHASE_ALIGN_OUT});
}

bool asmio_is_resync_register(const ASMIO_SITE& site)
{
    return asmio_find_register(site, DEV_PHYS_IMPL_IO_IN_RESYNC_FF).has_value();
}

void asmio_check_half_rate_outputs(const ASMIO_SITE& site)
{
    if (site.has(ASMIO_DDIO_OUT_HR_LO))
        site.require_any({ASMIO_DDIO_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO});
    if (site.has(ASMIO_DDIO_OUT_HR_HI))
        site.require_any({ASMIO_DDIO_OUT, ASMIO_OUT_FF, ASMIO_OUTPUT_PHASE_ALIGN_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI});
}

void asmio_check_buffer_input(const CDB_ATOM_NODE* obuf, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_ITERM* obuf_iterm = obuf->get_input_term_by_type(port);
    INTERNAL_ASSERT_TEXT(cdb_is_connected(obuf_iterm), "OBUF MUST BE CONNECTED!!!");
    INTERNAL_ASSERT(!(obuf_iterm->is_inverted()));
}

uint32_t asmio_get_synchronous_input(const CDB_ATOM_NODE* ff)
{
    const bool clears = asmio_is_connected(ff, DB_SCLEAR);
    const bool loads = asmio_is_connected(ff, DB_SLOAD);
    INTERNAL_ASSERT_TEXT(!(clears && loads), "Illegal synchronous reset state");
    return loads ? 2 : clears;
}

uint32_t asmio_read_sync_mode(const CDB_ATOM_NODE* atom)
{
    const bool is_alignment = atom->is_output_phase_alignment() || atom->is_output_alignment();
    return asmio_read(atom, is_alignment ? CGA_ENUM_SYNC_MODE : CGA_ENUM_DDIO_SYNC_MODE, "Illegal reset state");
}

bool asmio_aligns_as_ddio(const CDB_ATOM_NODE* atom, DEV_PHYS_IMPL_ENUM path)
{
    const auto [plain, ddio] = path == DEV_PHYS_IMPL_IO_OE_FF
                                   ? std::pair(CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_OE,
                                               CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_DDIO_OE)
                                   : std::pair(CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_OUTPUT,
                                               CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_DDIO_OUT);
    const int mode = asmio_read(atom, CGA_ENUM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE, "Illegal Operation Mode");
    INTERNAL_ASSERT_TEXT(mode == plain || mode == ddio, "Illegal operation mode for output phase alignment");
    return mode == ddio;
}

std::vector<const CDB_RE_NODE*> asmio_get_routed_fanouts(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                         uint16_t index)
{
    std::vector<const CDB_RE_NODE*> nodes;
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(port, index);
    if (!cdb_is_connected(output))
        return nodes;
    const CDB_RE_OBJECT* re_oterm = output->get_equivalent_re_oterm();
    INTERNAL_ASSERT(re_oterm != NULL);
    for (const CDB_RE_OBJECT* fanout : re_oterm->fanouts())
        nodes.push_back(fanout->get_my_node());
    return nodes;
}

bool asmio_is_data_line(const CDB_RE_NODE* node, int32_t index)
{
    return node->get_re_type() == CDB_RE_IO_DATAIN_ENUM &&
           static_cast<int32_t>(ASM_MODEL::s_re_proxy->get_index(node)) == index;
}
