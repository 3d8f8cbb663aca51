// The atoms that a fit puts at the boundaries of reconfigurable partitions: a wire where a signal enters one, with
// the OR gate and ground atom in front of it when the fit makes those, and a wire where a signal leaves one. Those
// of the logic around the partitions belong to that logic. A revision that takes the static logic from a persona
// makes none of its own, since fitcore adds them only to static logic that it fits: it takes them from the persona
// instead, with their settings, and joins them to its own netlist, so that the static routing that runs to them can
// be kept as the persona has it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_INSTANCE_NAME;

class FFIT_BOUNDARY_ATOMS {
public:
    // `netlist` is the one being fitted, whose names are those of the current action point, below `root`.
    FFIT_BOUNDARY_ATOMS(BPM_BOUNDARY_PORT_MANAGER& partitions, CDB_ATOM_NETLIST& netlist, HDB_INSTANCE_NAME& root);
    ~FFIT_BOUNDARY_ATOMS();
    FFIT_BOUNDARY_ATOMS(const FFIT_BOUNDARY_ATOMS&) = delete;
    FFIT_BOUNDARY_ATOMS& operator=(const FFIT_BOUNDARY_ATOMS&) = delete;

    // The boundary atoms of a stored fit of the partition that the netlist lacks join it, in that partition. Each
    // copy comes with the stored atom that it copies; neither has its place yet.
    using COPY = std::pair<const CDB_ATOM_NODE*, CDB_ATOM_NODE*>;
    std::vector<COPY> take(const CDB_ATOM_NETLIST& stored, const HDB_CMP_ACTION_PT_INSTANCE& stored_names,
                           int partition);

private:
    class IMPL;
    std::unique_ptr<IMPL> m_impl;
};
