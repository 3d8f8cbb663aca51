#pragma once

#include "platform/ids/acf_variable_type.h"

#include <set>
#include <unordered_set>
#include <vector>

class CDB_ATOM_NODE;
class HDB_ASSIGNMENT;
class HDB_OPTION;
class HDB_SECTION;

struct FITCC_IGNORED_ASSIGNMENTS_REPORT_ENTRY {
    const CDB_ATOM_NODE* atom; // may be null
    const HDB_ASSIGNMENT* ignored;
    const HDB_ASSIGNMENT* other; // the one that was honoured instead; may be null
};

// The fitter assignments that had no effect: those that a family fitter rejects, and those that nobody has read by the
// end of the fit. It belongs to the live environment's design.
class FITCC_IGNORED_ASSIGNMENTS_REPORT {
public:
    FITCC_IGNORED_ASSIGNMENTS_REPORT();

    // An assignment is listed once, however often it is added.
    void add_ignored_assignment(const HDB_ASSIGNMENT* ignored_assignment, const HDB_ASSIGNMENT* other_assignment,
                                const CDB_ATOM_NODE* atom);
    void add_ignored_assignment(const HDB_OPTION* ignored_option, const HDB_OPTION* other_option,
                                const CDB_ATOM_NODE* atom);

    // Files the table and warns, unless there is nothing to list.
    void flush(bool fit_succeeded);

private:
    class NETLIST_NAMES;
    class DUPLICATE_FINDER;

    bool is_reportable(const HDB_ASSIGNMENT* assignment) const;
    void collect(bool fit_succeeded);
    void visit_assignments_of_netlist(const NETLIST_NAMES& names) const;
    void collect_from_entities(const NETLIST_NAMES& names);
    void record_unless_excused(const HDB_ASSIGNMENT* assignment, bool is_excused);
    enum TRACE_KIND { IS_RECORDED, IS_LEFT_OUT };
    void trace(const HDB_ASSIGNMENT* assignment, TRACE_KIND kind) const;

    std::vector<FITCC_IGNORED_ASSIGNMENTS_REPORT_ENTRY> m_entries;
    std::unordered_set<const HDB_ASSIGNMENT*> m_recorded;
    std::set<ACF_VARIABLE_TYPE_ENUM> m_reportable_types;
    bool m_debug;
};
