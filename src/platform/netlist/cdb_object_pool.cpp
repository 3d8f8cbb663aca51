#include "platform/netlist/cdb_object_pool.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_re_netlist.h"

// The classes of the netlists that the pool serves, which a new one joins.
static_assert(alignof(CDB_ATOM_NODE) <= CDB_OBJECT_POOL::ALIGNMENT &&
              alignof(CDB_ATOM_ITERM) <= CDB_OBJECT_POOL::ALIGNMENT &&
              alignof(CDB_ATOM_OTERM) <= CDB_OBJECT_POOL::ALIGNMENT &&
              alignof(CDB_RE_NODE) <= CDB_OBJECT_POOL::ALIGNMENT &&
              alignof(CDB_RE_OBJECT) <= CDB_OBJECT_POOL::ALIGNMENT);
