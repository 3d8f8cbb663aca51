/*
 * Answers project questions through a facade that it borrows, and owns one register duplicator,
 * made on the first request with a pointer back to the environment. Freeing the duplicator ends
 * all pointers handed out, and the next request makes a new one. Copying options needs
 * m_atom_netlist, which starts out null and must be set by the deriving class.
 */
#include "platform/synth_env/csyn_env.h"

#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/synth_env/csyn_register_duplicator.h"

CSYN_ENV::CSYN_ENV(CMP_FACADE* cmp, int chip_index) : m_cmp(cmp), m_chip_index(chip_index) {}

// Defaulted here because the header only declares CSYN_EXPERT_INTERFACE, and deleting m_expert
// needs the full type.
CSYN_ENV::~CSYN_ENV() = default;

DEV_FAMILY_ENUM CSYN_ENV::get_internal_family_code() const
{
    return m_cmp->get_internal_family();
}

const std::string& CSYN_ENV::get_project_name() const
{
    return m_cmp->get_project_name();
}

CSYN_EXPERT_INTERFACE* CSYN_ENV::get_fsyn_expert()
{
    if (!m_expert)
        m_expert = std::make_unique<CSYN_REGISTER_DUPLICATOR>(this);
    return m_expert.get();
}

void CSYN_ENV::free_fsyn_expert()
{
    m_expert.reset();
}

void CSYN_ENV::duplicate_options_by_name(const std::string& copy, const std::string& original) const
{
    const auto by_name = m_atom_netlist->build_atom_name_map();
    const auto copy_atom = by_name.find(copy);
    const auto original_atom = by_name.find(original);
    if (copy_atom == by_name.end() || original_atom == by_name.end())
        return;
    HDB_INSTANCE_NAME* copy_name = copy_atom->second->get_instance_name();
    const HDB_INSTANCE_NAME* original_name = original_atom->second->get_instance_name();
    if (copy_name && original_name)
        copy_name->duplicate_options_of(original_name);
}
