#include "comp/fit_common/fit_post_fitting_names.h"

#include "platform/base/dyn_loader.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_netlist_checks.h"
#include "platform/toolbox/cut_ram_util.h"

#include <vector>

namespace {

using NAME_FLAG = HDB_INSTANCE_NAME_FLAG;

void flag_post_fitting(HDB_INSTANCE_NAME* name)
{
    if (name)
        name->get_flags().set_flag(NAME_FLAG::POST_FITTING);
}

void flag_node_kind(HDB_INSTANCE_NAME& name, const CDB_ATOM_NODE& atom)
{
    HDB_INSTANCE_NAME_FLAG& flag = name.get_flags();
    INTERNAL_ASSERT(flag.test_flag(HDB_INSTANCE_NAME_FLAG::POST_FITTING));
    flag.set_flag(atom.is_ram() ? NAME_FLAG::MEMORY : NAME_FLAG::COMBINATIONAL);
    if (HDB_INSTANCE_NAME* group = name.get_group()) {
        const HDB_INSTANCE_NAME_FLAG* group_flag = &group->get_flags();
        INTERNAL_ASSERT(group_flag->test_flag(HDB_INSTANCE_NAME_FLAG::POST_FITTING));
    }
}

// The name of the output, flagged as post-fitting with its group, then by the kind of its atom.
void flag_output_name(const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& output, HDB_INSTANCE_NAME* name)
{
    if (!name)
        return;
    cut_add_flag_to_name_and_group(name, NAME_FLAG::POST_FITTING);
    flag_node_kind(*name, atom);
    if (output.is_registered() && !name->check_flag(NAME_FLAG::REGISTER | NAME_FLAG::PIN | NAME_FLAG::PORT))
        name->get_flags().set_flag(NAME_FLAG::REGISTER);
}

// Only the structured ASICs keep the slices of a logical memory on their LUT-RAM cells.
bool lutram_cells_have_slices(DEV_FAMILY_ENUM family)
{
    switch (family) {
    case DEV_FAMILY_CLX:
    case DEV_FAMILY_CLXIV: return true;
    case DEV_FAMILY_WJW_LOGIC:
    case DEV_FAMILY_OBRELV:
    case DEV_FAMILY_HALVERNV_LITE:
    case DEV_FAMILY_BRINDLE:
    case DEV_FAMILY_PENDROWV:
    case DEV_FAMILY_BRINDLE_LITE:
    case DEV_FAMILY_GALTOR:
    case DEV_FAMILY_HALVERNV:
    case DEV_FAMILY_WJW:
    case DEV_FAMILY_BORELL: return false;
    default: INTERNAL_ERROR("New family that support LUTRAM not handled in zfit_set_compile_flags()");
    }
}

} // namespace

void zfit_set_compile_flags(DEV_FAMILY_ENUM family, const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& output,
                            bool use_ram_util, FIT_NAMING_FLOW flow)
{
    if (atom.is_lutram() && !lutram_cells_have_slices(family))
        return;
    const bool is_port_b_data = output.is_used_as(DB_PORT_B_DATA_OUT);
    if (!is_port_b_data && !(output.is_used_as(DB_PORT_A_DATA_OUT) && use_ram_util))
        return;
    INTERNAL_ASSERT_TEXT(use_ram_util || atom.is_lutram(), "Unrecognized ram");
    if (use_ram_util || flow == FIT_NAMING_FLOW::LEGACY)
        flag_post_fitting(CUT_RAM_UTIL::get_slice_info(&atom, &output).get_logical_name());
}

void flag_ec_sublocation_names(const CDB_ATOM_NODE& atom, bool use_ram_util)
{
    if (!use_ram_util)
        return;
    for (HDB_NAME_ID id : atom.get_or(CGA_UINT_VEC_EC_SUBLOCATION_NAMES, {}))
        if (HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(id); name && !name->check_flag(NAME_FLAG::POST_FITTING))
            name->get_flags().set_flag(NAME_FLAG::REUSABLE);
}

void flag_boundary_port_names()
{
    const BPM_BOUNDARY_PORT_MANAGER* manager = DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager)();
    if (!manager || !manager->is_zid_flow())
        return;
    for (int port = 0; port < manager->get_num_boundary_ports(); ++port)
        flag_post_fitting(HDB_NAME_MGR::get_iname(manager->get_port_name_id(port)));
    for (int partition = 0; partition < manager->get_num_partitions(); ++partition)
        flag_post_fitting(HDB_NAME_MGR::get_iname(manager->get_partition_name_id(partition)));
}

void flag_post_fitting_names(const CMP_FACADE& facade, FIT_NAMING_FLOW flow)
{
    const CDB_CHIP_DB_ENTRY* chip_entry = facade.get_chip_entry();
    INTERNAL_ASSERT(chip_entry != 0);
    const CDB_ATOM_NETLIST* atom_netlist = chip_entry->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist != 0);
    const DEV_FAMILY_ENUM family = facade.get_family();
    const bool use_ram_util = CUT_RAM_UTIL::family_uses_cut_ram_util(family);

    // The names are those of the action point that the name manager reads, found there once rather than through the
    // manager for each atom and output.
    const HDB_CMP_ACTION_PT_INSTANCE* names = HDB_NAME_MGR::get_cap_inst();
    const auto name_of = [names](HDB_NAME_ID id) { return names ? names->get_instance_name(id) : nullptr; };

    // The memories' sub-locations are flagged once every name is, and a large netlist is walked once for both. Each
    // name of an atom is looked up once, and flagged as post-fitting just before it is flagged by kind: the flags are
    // only ever added, so they end as when every name of the atom is flagged first.
    std::vector<const CDB_ATOM_NODE*> memories;
    for (const CDB_ATOM_NODE* atom : atom_netlist->nodes()) {
        HDB_INSTANCE_NAME* atom_name = name_of(atom->get_instance_name_id());
        cut_add_flag_to_name_and_group(atom_name, NAME_FLAG::POST_FITTING);
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            flag_output_name(*atom, *output, name_of(output->get_instance_name_id()));
            if (atom->is_ram() || atom->is_lutram())
                zfit_set_compile_flags(family, *atom, *output, use_ram_util && atom->is_ram(), flow);
        }
        if (atom->is_instance_name_unique())
            flag_node_kind(*atom_name, *atom);
        if (use_ram_util && atom->is_ram())
            memories.push_back(atom);
    }
    for (const CDB_ATOM_NODE* memory : memories)
        flag_ec_sublocation_names(*memory, use_ram_util);
    flag_boundary_port_names();
}
