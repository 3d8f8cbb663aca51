// The places of an atom that hold name ids, walked alike by whatever moves or follows them.
#pragma once

#include "platform/project/hdb_instance_name.h"

class CDB_ATOM_NODE;
class CGA_INTERFACE;

/// The kind that the atom's own name is given, which the name parameters do not number.
inline constexpr int ZTK_ATOM_OWN_NAME_KIND = -1;

class ZTK_ATOM_NAME_VISITOR {
public:
    virtual ~ZTK_ATOM_NAME_VISITOR() = default;
    /// A name of the atom itself: its own (kind ZTK_ATOM_OWN_NAME_KIND) or one of its name parameters. The answer
    /// replaces the id.
    virtual HDB_NAME_ID visit_node_name(const CDB_ATOM_NODE* atom, int kind, HDB_NAME_ID id) = 0;
    /// A name that the atom's memory slices or outputs use; the answer replaces the id.
    virtual HDB_NAME_ID visit_used_name(HDB_NAME_ID id) = 0;
};

/// Visits every id that is not 0. An output without a name is allowed only on a box; else it is an internal error.
void ztk_visit_atom_name_ids(CDB_ATOM_NODE* atom, const CGA_INTERFACE& cga_iface, ZTK_ATOM_NAME_VISITOR& visitor);
