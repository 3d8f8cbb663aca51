/*
 * Holds the one live PFLOW_ENV from create() to destroy() and finds the atom netlist through its
 * facade.
 */
#include "platform/periphery/pflow_env.h"

#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

std::unique_ptr<PFLOW_ENV> s_env;

} // namespace

PFLOW_ENV* PFLOW_ENV::create(CMP_FACADE* facade)
{
    INTERNAL_ASSERT(!s_env && facade);
    s_env.reset(new PFLOW_ENV(facade));
    return s_env.get();
}

PFLOW_ENV* PFLOW_ENV::get()
{
    return s_env.get();
}

void PFLOW_ENV::destroy()
{
    s_env.reset();
}

CDB_ATOM_NETLIST* PFLOW_ENV::get_atom_netlist() const
{
    const CDB_CHIP_DB_ENTRY* chip = m_facade->get_chip_entry();
    // Null without a chip entry, which PCC_ENV::refresh_fpp_design() treats as having no netlist.
    return chip ? chip->get_atom_netlist() : nullptr;
}
