// A test of the tools after rapid recompile: one register of the merged netlist, chosen the same way in every run, is
// duplicated and one of its loads moved onto the copy.
#pragma once

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

class ZTK_RR_FF_DUPLICATOR {
public:
    explicit ZTK_RR_FF_DUPLICATOR(CDB_ATOM_NETLIST* netlist);

    /// True when there was nothing to duplicate, or the load was moved.
    bool duplicate_random_ff();
    bool duplicate_ff(CDB_ATOM_NODE* ff, CDB_ATOM_NODE* fanout_node);

private:
    CDB_ATOM_NETLIST* m_netlist;
};
