// What the DQS writers of Obrel V and Pendrow V share.
#pragma once

#include "comp/asmio/dqs/asmio_dqs.h"

// The DQS group of the current atom: the group's own index on every DQS block type, from the published DQS index or
// else from the atom's I/O; -1 when there is none.
int32_t resolve_obrelv_dqs_index(const ASMDB_ARCH_GROUP_BASE* group);

inline const ASMIO_DQS_OPTIONS k_obrelv_dqs_options = {.resolve = resolve_obrelv_dqs_index};

// The DLL, 0 or 1, that feeds the atom's delay-control inputs of the port over dedicated routing. The routing names
// the DLL on the way back from the input; the source must be a DLL or a DLL offset control.
uint32_t get_obrelv_dll_source(const CDB_ATOM_NODE* source, const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
