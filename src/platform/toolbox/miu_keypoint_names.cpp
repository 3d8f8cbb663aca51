/*
 * Composes the names from instance paths, primitives and ports. The pin name builds on the atom's
 * instance name, which in turn goes through the overload for names and its null check.
 */
#include "platform/toolbox/miu_keypoint_names.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_action_point.h"

bool miu_is_kpt_database_enabled(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    return HDB_BOOL_OPTION::is_on(cap_inst, ACF_KEYPOINTS_DATABASE);
}

std::string miu_get_kpt_instance_name(const HDB_INSTANCE_NAME* name)
{
    return name ? name->get_short_hpath(HDB_HPATH_NO_ENTITIES) : std::string();
}

std::string miu_get_kpt_instance_name(const CDB_ATOM_NODE* atom)
{
    return miu_get_kpt_instance_name(atom->get_instance_name());
}

std::string miu_get_kpt_entity_name(const CDB_ATOM_NODE* atom)
{
    return atom->get_type_info().name;
}

std::string miu_get_kpt_pin_name(const CDB_ATOM_OTERM* output)
{
    const CDB_ATOM_NODE* atom = output->get_my_node();
    const WYS_PORT* port = atom->get_type_info().find_port(output->get_port_type());
    const std::string pin = miu_get_kpt_instance_name(atom) + "|" + output->get_wysiwyg_port_name();
    // An index above 0 proves a bus by itself; bit 0 needs the port's width. Bit 0 of a five-bit
    // port ends in "[0]", while bit 0 of a port that is not found gets no index.
    const bool is_bus = output->get_literal_index() > 0 || (port && port->width > 1);
    return is_bus ? fmt::format("{}[{}]", pin, output->get_literal_index()) : pin;
}
