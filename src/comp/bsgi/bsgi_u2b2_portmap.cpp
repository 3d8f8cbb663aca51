#include "comp/bsgi/bsgi_u2b2_portmap.h"

#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsg/bsg_recipe_export.h"
#include "comp/bsgi/bsgi_compiler_proxy.h"
#include "comp/bsgi/bsgi_dbcm_importer.h"
#include "comp/bsgi/bsgi_re_network_proxy.h"
#include "platform/base/internal_error.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

template <class TERM>
U2B2_LOGICAL_PORT logical_port(const TERM* term)
{
    return {term->get_my_node()->get_id(), term->get_port_type(), term->get_port_index()};
}

const std::vector<std::uint32_t>& block_port_ids(const U2B2_LOGICAL_PORT& port)
{
    return BSGI_DBCM_PROXY::get_instance()->get_port_map_db()->get(port, U2B2_PORT_MAP_DB::TERMINAL_TO_BLOCK_PORTS);
}

} // namespace

void BSGI_U2B2_PORTMAP_RECIPE_GEN::add_atom_recipe(const CDB_ATOM_NODE* atom) const
{
    if (atom->is_io_pad())
        return;
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->is_connected() && iterm->get_source() != nullptr)
            map_term(iterm);
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        if (oterm->has_fanout())
            map_term(oterm);
    const BSGI_ATOM_NETLIST_ADAPTER adapter(m_dest_node->get_netlist());
    m_recipe->add_operation(BSG_DELETE_NODE_OP(adapter.get_bsg_node(atom)));
}

template <class TERM>
void BSGI_U2B2_PORTMAP_RECIPE_GEN::map_term(const TERM* term) const
{
    BSG_PORT* source_port = BSGI_ATOM_NETLIST_ADAPTER(m_dest_node->get_netlist()).get_bsg_port(term);
    const std::vector<std::uint32_t>& port_ids = block_port_ids(logical_port(term));
    if (!port_ids.empty())
        return map_to_block_port(port_ids, source_port);
    const BSGI_PAD_PORT_MAP pad_port_map(term);
    if (pad_port_map.has_pad_atom())
        pad_port_map.add_pin_port_map(m_recipe, source_port, m_dest_node);
    else
        m_recipe->add_operation(BSG_DISCONNECT_END_POINT_OP(source_port));
}

// Inputs and outputs alike are told by the same text.
void BSGI_U2B2_PORTMAP_RECIPE_GEN::map_to_block_port(const std::vector<std::uint32_t>& port_ids,
                                                     BSG_PORT* source_port) const
{
    INTERNAL_ASSERT_TEXT(port_ids.size() == 1, "BSG does not support iterms with multiple top level port mappings");
    const DBCM_DEVICE& device = BSGI_DBCM_PROXY::get_instance()->get_chip()->get_device();
    BSG_PORT* dest_port = m_dest_node->lookup_full_port_string(device.get_port_name(port_ids.front()));
    INTERNAL_ASSERT(dest_port);

    const BSGI_FCD_RE_NETWORK_TRACER tracer{BSGI_ICD_INSTANCE_PORT(dest_port)};
    if (!tracer.m_crf_gids.empty()) {
        INTERNAL_ASSERT_TEXT(tracer.m_crf_gids.size() == 1,
                             "BSG does not support oterms with multiple CRF fanouts from an FCD connection");
        BSG_NETLIST* netlist = m_dest_node->get_netlist();
        for (const std::string& instance_name : tracer.m_instance_names)
            m_block_importer->import_block_recipe(instance_name, netlist);
        dest_port = BSGI_ICD_INSTANCE_PORT(*tracer.m_crf_gids.begin()).lookup_bsg_port(netlist);
    }
    m_recipe->add_operation(BSG_SIMPLE_PORT_MAP_OP(source_port, dest_port));
}
