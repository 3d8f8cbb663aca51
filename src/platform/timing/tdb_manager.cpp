/*
 * Keeps one timing netlist per process, destroyed or stripped of its analysis on release.
 */
#include "platform/timing/tdb_manager.h"

#include "platform/timing/tdb_netlist.h"

TDB_MANAGER::TDB_MANAGER() = default;
// Defined here because unique_ptr's deleter needs TDB_NETLIST complete, which the header only
// declares.
TDB_MANAGER::~TDB_MANAGER() = default;

void TDB_MANAGER::set_netlist(std::unique_ptr<TDB_NETLIST> netlist)
{
    m_netlist = std::move(netlist);
}

void TDB_MANAGER::reset()
{
    m_netlist.reset();
}

void TDB_MANAGER::release_netlist()
{
    // With no netlist held, reset() does nothing.
    if (m_netlist && m_netlist_reuse)
        m_netlist->forget_analysis();
    else
        reset();
}

TDB_MANAGER* tdb_get_manager()
{
    static TDB_MANAGER s_manager;
    return &s_manager;
}
