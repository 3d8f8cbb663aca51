#include "db/ztk/ztk_atom_name_ids.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_ram_info.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr CDB_RAM_PORT_ENUM k_slice_ports[] = {CDB_RAM_PORT_A, CDB_RAM_PORT_B};

// The ids of the atom's parameters are set in place, so the atom's edit is counted before the first of them that
// changes, and once; the setters of the atom's own name and its outputs' count theirs. A walk that changes none, as a
// remap to the ids that the names have already does, or a walk that only marks the names, edits nothing: it costs no
// count, which would read every load of the atom's outputs.
class IDENTITY_EDIT {
public:
    explicit IDENTITY_EDIT(const CDB_ATOM_NODE& atom) : m_atom(atom) {}
    IDENTITY_EDIT(const IDENTITY_EDIT&) = delete;
    IDENTITY_EDIT& operator=(const IDENTITY_EDIT&) = delete;

    void before_change()
    {
        if (!m_is_counted)
            m_atom.note_identity_edit();
        m_is_counted = true;
    }

private:
    const CDB_ATOM_NODE& m_atom;
    bool m_is_counted = false;
};

void visit_node_names(CDB_ATOM_NODE* atom, const CGA_INTERFACE& cga_iface, ZTK_ATOM_NAME_VISITOR& visitor,
                      IDENTITY_EDIT& edit)
{
    if (const HDB_NAME_ID id = atom->get_instance_name_id(); id != HDB_NO_NAME_ID)
        if (const HDB_NAME_ID new_id = visitor.visit_node_name(atom, ZTK_ATOM_OWN_NAME_KIND, id); new_id != id)
            atom->set_instance_name_id(new_id);
    for (const ID_ENTRY& entry : id_list(CGA_HDBID_DATA_ENUM{})) {
        const auto kind = static_cast<CGA_HDBID_DATA_ENUM>(entry.value);
        HDB_NAME_ID id = HDB_NO_NAME_ID;
        if (!cga_iface.get_hdbid_data(atom, kind, &id) || id == HDB_NO_NAME_ID)
            continue;
        if (const HDB_NAME_ID new_id = visitor.visit_node_name(atom, entry.value, id); new_id != id) {
            edit.before_change();
            cga_iface.set_hdbid_data(atom, kind, new_id);
        }
    }
}

void visit_ram_slices(CDB_ATOM_NODE* atom, ZTK_ATOM_NAME_VISITOR& visitor, IDENTITY_EDIT& edit)
{
    for (const CDB_RAM_PORT_ENUM port : k_slice_ports) {
        const std::vector<CDB_RAM_SLICE_INFO>* stored = atom->parameters().find(port);
        if (!stored)
            continue;
        std::vector<CDB_RAM_SLICE_INFO> slices = *stored;
        bool is_changed = false;
        for (CDB_RAM_SLICE_INFO& slice : slices) {
            if (slice.logical_name_id == HDB_NO_NAME_ID)
                continue;
            const HDB_NAME_ID new_id = visitor.visit_used_name(slice.logical_name_id);
            is_changed |= new_id != slice.logical_name_id;
            slice.logical_name_id = new_id;
        }
        if (is_changed) {
            edit.before_change();
            atom->set(port, std::move(slices));
        }
    }
}

void visit_output_names(CDB_ATOM_NODE* node, ZTK_ATOM_NAME_VISITOR& visitor)
{
    for (CDB_ATOM_OTERM* output : node->oterms()) {
        if (!output)
            continue;
        const HDB_NAME_ID id = output->get_instance_name_id();
        if (id == HDB_NO_NAME_ID) {
            INTERNAL_ASSERT(node->is_box());
            continue;
        }
        if (const HDB_NAME_ID new_id = visitor.visit_used_name(id); new_id != id)
            output->set_instance_name_id(new_id);
    }
}

} // namespace

// An atom of this netlist holds name ids in these places alone: its own name and name parameters, the slices of its
// memory ports and its outputs. It keeps no constrained-routing sublocations and no other objects that carry names,
// so no walk visits them and none of their internal errors can arise.
void ztk_visit_atom_name_ids(CDB_ATOM_NODE* atom, const CGA_INTERFACE& cga_iface, ZTK_ATOM_NAME_VISITOR& visitor)
{
    IDENTITY_EDIT edit(*atom);
    visit_node_names(atom, cga_iface, visitor, edit);
    visit_ram_slices(atom, visitor, edit);
    visit_output_names(atom, visitor);
}
