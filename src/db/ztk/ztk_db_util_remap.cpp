// The name ids of an earlier compile's netlist, moved to those of the action point that it was merged into.
#include "db/ztk/ztk_atom_name_ids.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "platform/project/hdb_name_id_map.h"

namespace {

class ZTK_NAME_ID_REMAPPER : public ZTK_ATOM_NAME_VISITOR {
public:
    explicit ZTK_NAME_ID_REMAPPER(const HDB_NAME_ID_MAP& map) : m_map(map), m_debug(ztk_zic_pdb_debug()) {}

    // A name of the atom that the merge did not carry over is no longer the atom's.
    HDB_NAME_ID visit_node_name(const CDB_ATOM_NODE* node, int kind, HDB_NAME_ID local_id) override
    {
        const HDB_NAME_ID* found = m_map.find(local_id);
        if (!found) {
            if (m_debug)
                ztk_debug_print("ERROR: Node %d has name enum %d with unmapped local name %u", node->get_id(), kind,
                                local_id);
            return HDB_NO_NAME_ID;
        }
        const HDB_NAME_ID global_id = *found;
        INTERNAL_ASSERT(global_id > 0);
        return global_id;
    }

    // Every other name must have come along.
    HDB_NAME_ID visit_used_name(HDB_NAME_ID local_id) override
    {
        const HDB_NAME_ID* found = m_map.find(local_id);
        INTERNAL_ASSERT_TEXT(found != nullptr, "niter != end_niter");
        return *found;
    }

private:
    const HDB_NAME_ID_MAP& m_map;
    bool m_debug;
};

} // namespace

bool ZTK_DB_UTIL::remap_netlist_name_ids(CDB_ATOM_NETLIST* netlist, const HDB_NAME_ID_MAP* local_to_global)
{
    INTERNAL_ASSERT(netlist);
    INTERNAL_ASSERT(local_to_global);
    const CGA_INTERFACE* cga_iface = cga_current_interface();
    INTERNAL_ASSERT(cga_iface);
    ZTK_NAME_ID_REMAPPER remapper(*local_to_global);
    for (CDB_ATOM_NODE* node : *netlist) {
        if (node)
            ztk_visit_atom_name_ids(node, *cga_iface, remapper);
    }
    return true;
}
