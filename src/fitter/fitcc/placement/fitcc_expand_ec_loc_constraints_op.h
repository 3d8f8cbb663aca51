#pragma once

class CDB_ATOM_NODE;
class FITCC_ENV;
class FMAIN_LOCKED_CONSTRAINT;

// Locks every RAM atom, which must be placed, to the whole block that it sits in.
class FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP {
public:
    explicit FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP(FITCC_ENV* env);

    // Always true: an atom without a site, or one outside its constraint, is an internal error.
    bool work();

private:
    FMAIN_LOCKED_CONSTRAINT get_locked_for_atom(const CDB_ATOM_NODE* atom) const;
    void add_atom_locked_constraint(const CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& area) const;

    FITCC_ENV* m_env;
    bool m_debug;
};
