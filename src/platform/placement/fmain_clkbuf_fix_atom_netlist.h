#pragma once

#include <string>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FMAIN_LOCKED_CONSTRAINT;

// The family fitter's edits of the clock buffers in a netlist.
class FMAIN_CLKBUF_FIX_ATOM_NETLIST {
public:
    virtual ~FMAIN_CLKBUF_FIX_ATOM_NETLIST() = default;
    virtual bool needs_clock_buffer(const CDB_ATOM_OTERM* clock) const = 0;
    // A buffer, within the area, between the clock and those loads; null when there is no room for one.
    virtual CDB_ATOM_NODE* insert_clock_buffer(CDB_ATOM_OTERM* clock, const std::vector<CDB_ATOM_ITERM*>& loads,
                                               const FMAIN_LOCKED_CONSTRAINT& area) = 0;
    virtual bool remove_clock_buffer(CDB_ATOM_NODE* buffer) = 0;
    // The buffer that stands for this one, where the fitter replaced or doubled one; false when there is none.
    virtual bool get_partner_atom_id(int /*atom_id*/, int* /*partner_id*/) const { return false; }

    // The fix-up of a placement: it is told where each placed atom lies, then runs, writing what it did into
    // `output`, and finishes; a reset forgets what it was told.
    virtual void take(int atom_id, int x, int y) = 0;
    virtual bool run(std::string* output) = 0;
    virtual void finish() = 0;
    virtual void reset(bool keep_results) = 0;
};
