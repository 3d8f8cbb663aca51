// The file holds the writer's use and content, the family, the names that the atoms use by id and path, and the chip
// entry. Reading makes each name below the reader's root and gives the atoms, their outputs and their name parameters
// the new ids.
#include "platform/toolbox/cga_atm_file.h"

#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/persist/pdb_segment.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"

namespace {

constexpr PDB_SEGMENT_INFO k_atm_segment{"atom file", ".atm", 1};

using NAME_TABLE = std::map<std::uint32_t, std::string>;

// Every name id that the atoms refer to: their own, their outputs', and those of their name parameters.
template <class VISIT>
void for_each_name_id(CDB_ATOM_NODE* atom, VISIT visit)
{
    atom->note_identity_edit(); // the name ids of its parameters are set in place
    atom->set_instance_name_id(visit(atom->get_instance_name_id()));
    for (CDB_ATOM_OTERM* output : atom->oterms())
        output->set_instance_name_id(visit(output->get_instance_name_id()));
    for (const CGA_KEY key : atom->parameters().get_keys())
        if (key.kind == CGA_KIND::HDBID)
            if (const auto* id = std::get_if<HDB_NAME_ID>(atom->parameters().find_value(key)))
                atom->parameters().set_value(key, CGA_VALUE(visit(*id)));
}

// The path of each name below the root, relative to it; atoms named outside the root leave the netlist.
NAME_TABLE collect_names(CDB_ATOM_NETLIST& netlist, const HDB_CMP_ACTION_PT_INSTANCE& cap_inst,
                         const HDB_INSTANCE_NAME* root)
{
    NAME_TABLE names;
    std::vector<CDB_ATOM_NODE*> outside;
    for (CDB_ATOM_NODE* atom : netlist.nodes()) {
        const HDB_INSTANCE_NAME* own = cap_inst.get_instance_name(atom->get_instance_name_id());
        if (own && !own->is_within(root)) {
            outside.push_back(atom);
            continue;
        }
        for_each_name_id(atom, [&](HDB_NAME_ID id) {
            const HDB_INSTANCE_NAME* name = cap_inst.get_instance_name(id);
            if (name && name != root && name->is_within(root))
                names.emplace(id, name->get_hierarchy_path(root));
            return id;
        });
    }
    for (CDB_ATOM_NODE* atom : outside)
        CDB_ATOM_NODE::delete_node(atom);
    return names;
}

bool write_atm(const std::string& path, const CDB_CHIP_DB_ENTRY& chip, DEV_FAMILY_ENUM family,
               const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, const HDB_INSTANCE_NAME* root,
               CGA_ATM_FILE_INTENDED_USE_ENUM use, CGA_ATM_FILE_CONTENT_TYPE_ENUM content, NAME_TABLE* names)
{
    return pdb_try([&] {
        // A copy, so that the caller's netlist keeps every atom.
        const std::unique_ptr<CDB_CHIP_DB_ENTRY> copy = cdb_read_chip_bytes(cdb_write_chip_bytes(chip), path);
        if (copy->get_atom_netlist())
            *names = collect_names(*copy->get_atom_netlist(), cap_inst, root);
        const std::string chip_bytes = cdb_write_chip_bytes(*copy);
        pdb_write_segment(path, k_atm_segment, [&](PDB_SEGMENT_WRITER& out) {
            out(static_cast<int>(use), static_cast<int>(content), static_cast<int>(family), *names, chip_bytes);
        });
    });
}

} // namespace

bool cga_write_atm_file(const std::string& path, const CGA_ATOM_HIERARCHY_LIST&, const CDB_CHIP_DB_ENTRY* chip,
                        DEV_FAMILY_ENUM family, const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, const CDB_ATOM_NETLIST*,
                        CGA_ATM_FILE_INTENDED_USE_ENUM use, CGA_ATM_FILE_CONTENT_TYPE_ENUM content, bool)
{
    INTERNAL_ASSERT(chip != nullptr && cap_inst != nullptr);
    NAME_TABLE names;
    return write_atm(path, *chip, family, *cap_inst, cap_inst->get_rooted_at(), use, content, &names);
}

bool cga_write_atm_file_for_submodule(const std::string& path, const CGA_ATOM_HIERARCHY_LIST&,
                                      const CDB_CHIP_DB_ENTRY* chip, DEV_FAMILY_ENUM family,
                                      const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, const HDB_INSTANCE_NAME* root,
                                      const CDB_ATOM_NETLIST*, CGA_ATM_FILE_INTENDED_USE_ENUM use,
                                      CGA_ATM_FILE_CONTENT_TYPE_ENUM content,
                                      std::map<std::uint32_t, std::string>& names)
{
    INTERNAL_ASSERT(chip != nullptr && cap_inst != nullptr && root != nullptr);
    return write_atm(path, *chip, family, *cap_inst, root, use, content, &names);
}

bool cga_read_atm_file(const std::string& path, const std::string& partition_hpath,
                       std::unique_ptr<CGA_ATOM_HIERARCHY_LIST>* hierarchies, std::unique_ptr<CDB_CHIP_DB_ENTRY>* chip,
                       HDB_CMP_ACTION_PT_INSTANCE* cap_inst, CDB_ATOM_NETLIST** netlist, CGA_ATM_FILE_INTENDED_USE_ENUM,
                       CGA_ATM_FILE_CONTENT_TYPE_ENUM)
{
    INTERNAL_ASSERT(hierarchies && chip && cap_inst && netlist);
    HDB_INSTANCE_NAME* root = partition_hpath.empty()
                                  ? cap_inst->get_rooted_at()
                                  : HDB_INSTANCE_NAME::create_name(cap_inst->get_rooted_at(), partition_hpath);
    INTERNAL_ASSERT(root != nullptr);
    NAME_TABLE names;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> read;
    const bool ok = pdb_try([&] {
        pdb_read_segment(path, k_atm_segment, [&](PDB_SEGMENT_READER& in) {
            int use = 0, content = 0, family = 0;
            std::string chip_bytes;
            in(use, content, family, names, chip_bytes);
            read = cdb_read_chip_bytes(chip_bytes, path);
        });
    });
    if (!ok)
        return false;

    std::map<std::uint32_t, HDB_NAME_ID> new_ids;
    for (const auto& [old_id, name_path] : names)
        if (HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name(root, name_path))
            new_ids.emplace(old_id, name->get_id());
    auto list = std::make_unique<CGA_ATOM_HIERARCHY_LIST>();
    auto* top = new CDB_ATOM_HIERARCHY;
    list->push_back(top);
    if (CDB_ATOM_NETLIST* atoms = read->get_atom_netlist())
        for (CDB_ATOM_NODE* atom : atoms->nodes()) {
            atom->set_hierarchy(top);
            for_each_name_id(atom, [&](HDB_NAME_ID id) {
                const auto found = new_ids.find(id);
                return found == new_ids.end() ? HDB_NO_NAME_ID : found->second;
            });
        }
    *netlist = read->get_atom_netlist();
    *chip = std::move(read);
    *hierarchies = std::move(list);
    return true;
}
