#pragma once

#include "platform/ids/db_output_port_type.h"

class CDB_ATOM_NODE;
class HDB_INSTANCE_NAME;

// The optional services that a family fitter registers beside its expert. The host owns them.

// Duplicates the logic behind one output of an atom.
class FITCC_ATOM_DUP_UTILITY {
public:
    virtual ~FITCC_ATOM_DUP_UTILITY() = default;
    virtual bool can_duplicate_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, HDB_INSTANCE_NAME* name) = 0;
    // The copy is not in the netlist yet.
    virtual CDB_ATOM_NODE* duplicate_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, HDB_INSTANCE_NAME* atom_name,
                                           HDB_INSTANCE_NAME* oterm_name, bool family_option) = 0;
};

// What physical synthesis needs to know about the family.
class FITCC_FSYN_UTILITY {
public:
    virtual ~FITCC_FSYN_UTILITY() = default;
    virtual bool atom_may_be_resynthesized(const CDB_ATOM_NODE* atom) const = 0;
};

// What family code shares about the family's logic cells.
class FITCC_LCELL_ATOM_UTIL {
public:
    virtual ~FITCC_LCELL_ATOM_UTIL() = default;
    virtual bool is_legal_lcell(const CDB_ATOM_NODE* atom) const = 0;
};
