// Atom netlists in files for developers.
#pragma once

#include "platform/netlist/cdb_types.h"

#include <iosfwd>
#include <string>

// Writes atoms as text: id, type, name and location, then each terminal with what it is connected to.
class CUT_ATOM_DUMPER {
public:
    explicit CUT_ATOM_DUMPER(const CDB_CHIP_DB_ENTRY* chip_entry) : m_chip_entry(chip_entry) {}

    // False, with an error posted, when the file cannot be written.
    bool dump_current_atom_netlist(const std::string& path) const;
    static void dump_atom(std::ostream& out, const CDB_ATOM_NODE* atom);

private:
    const CDB_CHIP_DB_ENTRY* m_chip_entry;
};

// An ".atm" file, which cdb_load_atom_netlist reads back. False, with an error posted, when it cannot be written.
bool cga_write_atm_file(const std::string& path, const CDB_ATOM_NETLIST& netlist);
