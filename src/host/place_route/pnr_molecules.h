// The first half of packing: the atoms that have to, or had best, sit at fixed distances in one block.
#pragma once

#include "host/place_route/pnr_design.h"

struct PNR_MOLECULE {
    struct MEMBER {
        int atom;
        int offset; // its site has the molecule's rank plus this, among the sites of its kind
    };

    int kind = PNR_NONE;
    std::vector<MEMBER> members = {};
    GEN_RECT area = PNR_ANYWHERE;
    int region = PNR_NONE;
    int fixed_block = PNR_NONE;
    int fixed_rank = PNR_NONE;
    DEV_IO_STANDARD_ENUM io_standard = DEV_IO_STANDARD_INVALID;
    bool fills_block = false;
    // Molecules share a block only when these are equal: the controls that a DSP block has once.
    std::vector<const void*> shared_controls = {};
};

// The molecules of a design, in runs that go into consecutive blocks, as for PNR_MACRO; the negative half of a
// differential pin may be empty. Nearly every run is one molecule, so the runs lie one after another in one list
// rather than each in a list of its own.
struct PNR_MOLECULE_RUNS {
    struct RUN {
        int first; // in `molecules`
        int length;
    };

    std::vector<PNR_MOLECULE> molecules;
    std::vector<RUN> runs;
};

std::string pnr_form_molecules(const PNR_DESIGN& design, PNR_MOLECULE_RUNS* runs);
