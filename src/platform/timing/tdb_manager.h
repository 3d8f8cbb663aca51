#pragma once

#include <memory>

class TDB_NETLIST;

// Owns the process's timing netlist.
class TDB_MANAGER {
public:
    TDB_MANAGER();
    ~TDB_MANAGER();

    TDB_NETLIST* get_netlist() const { return m_netlist.get(); } // null until one is built
    void set_netlist(std::unique_ptr<TDB_NETLIST> netlist);
    void reset();

    // While this is on, a netlist that its user has finished with is kept for the next one, without its analysis.
    void set_netlist_reuse(bool reuse) { m_netlist_reuse = reuse; }
    void release_netlist();

private:
    std::unique_ptr<TDB_NETLIST> m_netlist;
    bool m_netlist_reuse = false;
};

TDB_MANAGER* tdb_get_manager();
