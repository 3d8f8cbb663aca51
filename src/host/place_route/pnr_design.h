// What the steps of the placer hand to each other. Each step answers a sentence for the user when it fails, and an
// empty text otherwise.
#pragma once

#include "host/place_route/pnr_fabric.h"

// An atom with the kind of site that it needs and with its region turned into an area.
struct PNR_ATOM {
    const CDB_ATOM_NODE* node = nullptr; // null where no atom is to be placed
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    GEN_RECT area = PNR_ANYWHERE;
    int region = PNR_NONE;
    std::optional<PNR_SITE> site = {}; // when it has only one
};

// The atoms that share one block.
struct PNR_CLUSTER {
    int kind = PNR_NONE;
    std::vector<int> atoms; // by slot; PNR_NONE where it is free
    GEN_RECT area = PNR_ANYWHERE;
    int region = PNR_NONE;
    int fixed_block = PNR_NONE;
    std::vector<int> global_signals = {}; // numbered from 0
    DEV_IO_STANDARD_ENUM io_standard = DEV_IO_STANDARD_INVALID;
};

// Clusters of which each must lie in the `next` block of the one before. Most have just one.
using PNR_MACRO = std::vector<int>;

struct PNR_DESIGN {
    PNR_DESIGN(const PNR_FABRIC& fabric, const PNR_PROBLEM& problem)
        : PNR_DESIGN(fabric, problem, CDB_ATOM_INDEX(*problem.netlist))
    {}
    // `index` numbers the atoms of the problem's netlist.
    PNR_DESIGN(const PNR_FABRIC& fabric, const PNR_PROBLEM& problem, CDB_ATOM_INDEX index)
        : fabric(fabric), problem(problem), index(std::move(index))
    {}

    // Whether a member of `region` that is bound to `area` may lie in the block.
    bool allows(const GEN_RECT& area, int region, const PNR_BLOCK& block) const;
    bool is_within(int region, int ancestor) const;
    std::string name_of(const PNR_CLUSTER& cluster) const;

    // The atom's number in `atoms`, or PNR_NONE for an atom of no other netlist than the problem's.
    int number_of(const CDB_ATOM_NODE* node) const { return index.of(node); }
    // The constraint of the atom of the number.
    const PNR_CONSTRAINT& constraint_of(int atom) const;

    const PNR_FABRIC& fabric;
    const PNR_PROBLEM& problem;
    // Numbers the atoms of the problem's netlist in the order of their ids, so that no table of the placer depends on
    // how far the ids lie from zero.
    CDB_ATOM_INDEX index;
    std::vector<PNR_ATOM> atoms; // by number
    std::vector<std::vector<int>> chains;
    std::vector<GEN_RECT> regions;
    std::vector<int> reserved_regions;

    std::vector<PNR_CLUSTER> clusters;
    std::vector<PNR_MACRO> macros;
    int global_signal_count = 0;
};

// Fills `atoms` and `chains`, with areas that ignore the regions.
std::string pnr_load_atoms(PNR_DESIGN& design);
// Chooses `regions` where they float, and narrows the atoms to them.
std::string pnr_place_regions(PNR_DESIGN& design);
// Fills `clusters` and `macros`.
std::string pnr_pack(PNR_DESIGN& design);
