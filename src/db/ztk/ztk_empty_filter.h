// The base of the filters that decide which atoms stay visible while the empty partitions' atoms are hidden.
#pragma once

class CDB_ATOM_NODE;

class ZTK_EMPTY_FILTER {
public:
    virtual ~ZTK_EMPTY_FILTER() = default;
    /// True when the atom stays visible.
    virtual bool accept(const CDB_ATOM_NODE* atom) = 0;
};
