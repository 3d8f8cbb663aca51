#pragma once

#include <memory>

class CDB_ATOM_NODE;
class HDB_ASSIGNMENT;
class HDB_OPTION;

struct FITCC_IGNORED_ASSIGNMENTS_REPORT_ENTRY {
    const CDB_ATOM_NODE* atom; // may be null
    const HDB_ASSIGNMENT* ignored;
    const HDB_ASSIGNMENT* other; // the one that was honoured instead; may be null
};

class FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL;

// The fitter assignments that had no effect: those that a family fitter rejects, and those that nobody has read by the
// end of the fit. It belongs to the live environment's design.
class FITCC_IGNORED_ASSIGNMENTS_REPORT {
public:
    FITCC_IGNORED_ASSIGNMENTS_REPORT();
    ~FITCC_IGNORED_ASSIGNMENTS_REPORT();
    FITCC_IGNORED_ASSIGNMENTS_REPORT(const FITCC_IGNORED_ASSIGNMENTS_REPORT&) = delete;
    FITCC_IGNORED_ASSIGNMENTS_REPORT& operator=(const FITCC_IGNORED_ASSIGNMENTS_REPORT&) = delete;

    // An assignment is listed once, however often it is added.
    void add_ignored_assignment(const HDB_ASSIGNMENT* ignored_assignment, const HDB_ASSIGNMENT* other_assignment,
                                const CDB_ATOM_NODE* atom);
    void add_ignored_assignment(const HDB_OPTION* ignored_option, const HDB_OPTION* other_option,
                                const CDB_ATOM_NODE* atom);

    // Files the table and warns, unless there is nothing to list.
    void flush(bool fit_succeeded);

private:
    std::unique_ptr<FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL> m_impl;
};
