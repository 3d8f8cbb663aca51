// The name ids of an earlier compile's netlist, moved to those of the action point that it was merged into.
#include "db/ztk/ztk_db_util.h"

#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_ram_info.h"
#include "platform/netlist/cga_interface.h"
#include "platform/project/hdb_instance_name.h"

namespace {

using NAME_ID_MAP = std::unordered_map<unsigned, unsigned>;

/// The kind that the debug line gives for the atom's own name, which the parameters do not number.
constexpr int k_atom_name_kind = -1;
constexpr CDB_RAM_PORT_ENUM k_slice_ports[] = {CDB_RAM_PORT_A, CDB_RAM_PORT_B};

class ZTK_NAME_ID_REMAPPER {
public:
    ZTK_NAME_ID_REMAPPER(const NAME_ID_MAP& map, const CGA_INTERFACE& cga_iface)
        : m_map(map), m_cga_iface(cga_iface), m_debug(ztk_zic_pdb_debug())
    {}

    void remap(CDB_ATOM_NODE* node) const
    {
        remap_node_names(node);
        remap_ram_slices(node);
        remap_output_names(node);
    }

private:
    // A name that the merge did not carry over is no longer the atom's.
    HDB_NAME_ID map_node_name(const CDB_ATOM_NODE* node, int kind, HDB_NAME_ID local_id) const
    {
        const auto found = m_map.find(local_id);
        if (found == m_map.end()) {
            if (m_debug)
                ztk_debug_print("ERROR: Node %d has name enum %d with unmapped local name %u", node->get_id(), kind,
                                local_id);
            return HDB_NO_NAME_ID;
        }
        const HDB_NAME_ID global_id = found->second;
        INTERNAL_ASSERT(global_id > 0);
        return global_id;
    }

    // Every other name must have come along.
    HDB_NAME_ID map_required(HDB_NAME_ID local_id) const
    {
        const auto niter = m_map.find(local_id);
        INTERNAL_ASSERT_TEXT(niter != m_map.end(), "niter != end_niter");
        return niter->second;
    }

    void remap_node_names(CDB_ATOM_NODE* node) const
    {
        if (const HDB_NAME_ID local_id = node->get_instance_name_id(); local_id != HDB_NO_NAME_ID)
            node->set_instance_name_id(map_node_name(node, k_atom_name_kind, local_id));
        for (const ID_ENTRY& entry : id_list(CGA_HDBID_DATA_ENUM{})) {
            const auto kind = static_cast<CGA_HDBID_DATA_ENUM>(entry.value);
            HDB_NAME_ID local_id = HDB_NO_NAME_ID;
            if (!m_cga_iface.get_hdbid_data(node, kind, &local_id) || local_id == HDB_NO_NAME_ID)
                continue;
            m_cga_iface.set_hdbid_data(node, kind, map_node_name(node, entry.value, local_id));
        }
    }

    void remap_ram_slices(CDB_ATOM_NODE* node) const
    {
        for (const CDB_RAM_PORT_ENUM port : k_slice_ports) {
            const std::vector<CDB_RAM_SLICE_INFO>* stored = node->parameters().find(port);
            if (!stored)
                continue;
            std::vector<CDB_RAM_SLICE_INFO> slices = *stored;
            for (CDB_RAM_SLICE_INFO& slice : slices) {
                if (slice.logical_name_id != HDB_NO_NAME_ID)
                    slice.logical_name_id = map_required(slice.logical_name_id);
            }
            node->set(port, std::move(slices));
        }
    }

    void remap_output_names(CDB_ATOM_NODE* node) const
    {
        for (CDB_ATOM_OTERM* output : node->oterms()) {
            if (!output)
                continue;
            if (const HDB_NAME_ID local_id = output->get_instance_name_id(); local_id != HDB_NO_NAME_ID)
                output->set_instance_name_id(map_required(local_id));
            else
                INTERNAL_ASSERT(node->is_box());
        }
    }

    const NAME_ID_MAP& m_map;
    const CGA_INTERFACE& m_cga_iface;
    bool m_debug;
};

} // namespace

bool ZTK_DB_UTIL::remap_netlist_name_ids(CDB_ATOM_NETLIST* netlist, const NAME_ID_MAP* local_to_global)
{
    INTERNAL_ASSERT(netlist);
    INTERNAL_ASSERT(local_to_global);
    const CGA_INTERFACE* cga_iface = cga_current_interface();
    INTERNAL_ASSERT(cga_iface);
    const ZTK_NAME_ID_REMAPPER remapper(*local_to_global, *cga_iface);
    for (CDB_ATOM_NODE* node : *netlist) {
        if (node)
            remapper.remap(node);
    }
    return true;
}
