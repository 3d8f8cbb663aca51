#pragma once

class CDB_ATOM_NODE;
class FITCC_MSGR;
class FMAIN_CONSTRAINT_SOURCE;
class FMAIN_LOCATION_CONSTRAINT;

// Counts the global signals that each clock region needs, as the design model keeps it informed.
class FITCC_CLOCK_REGION_CHECKER {
public:
    virtual ~FITCC_CLOCK_REGION_CHECKER() = default;

    virtual void load_usage_for_entire_design() = 0;
    virtual void uncache_clock_region_checker_data() = 0;
    // Loading replaces what was recorded for the terminals before.
    virtual void load_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom) = 0;
    virtual void clear_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom) = 0;
    virtual void load_usage_for_all_oterms_on_atom(const CDB_ATOM_NODE* atom) = 0;
    virtual void clear_usage_for_all_oterms_on_atom(const CDB_ATOM_NODE* atom) = 0;

    virtual bool may_add_atom_location_constraint(const CDB_ATOM_NODE* atom,
                                                  const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                  const FMAIN_CONSTRAINT_SOURCE* source, FITCC_MSGR* msgr) const = 0;
    virtual void dump(const char* title, int level) const = 0;
};
