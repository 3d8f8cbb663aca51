#pragma once

class CDB_ATOM_NODE;

// The family fitter's constant-ground logic cells, one for each design partition that needs one.
class FMAIN_GND_LCELL_MANAGER {
public:
    virtual ~FMAIN_GND_LCELL_MANAGER() = default;
    // Null for a partition without one.
    virtual CDB_ATOM_NODE* get_gnd_lcell(int partition) const = 0;
    virtual bool is_gnd_lcell(const CDB_ATOM_NODE* atom) const = 0;
};
