// Virtual pins: logic cells that stand for pins of a partition compiled without the rest of the design. They carry
// CDB_ATOM_BITS_VIRTUAL_IO.
#pragma once

#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_types.h"

class CUT_VIRTUAL_IO_UTIL {
public:
    explicit CUT_VIRTUAL_IO_UTIL(DEV_FAMILY_ENUM family) : m_family(family) {}

    static bool is_virtual_io(const CDB_ATOM_NODE* atom);
    // A virtual output's loads take the signal that it passes on; a virtual input's loads are left open. Answers the
    // number of virtual pins taken out of the netlist and destroyed.
    int remove_virtual_ios(CDB_ATOM_NETLIST* netlist) const;

private:
    DEV_FAMILY_ENUM m_family;
};
