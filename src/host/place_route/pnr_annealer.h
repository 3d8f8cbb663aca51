#pragma once

#include "host/place_route/pnr_board.h"

#include <vector>

// The nets of the outputs as the anneal weighs them, as far as the netlist and the atoms' sites tell them before the
// packing has made any cluster, so that they can be found beside it. An atom with a site stays in that site's block,
// and a block holds one cluster: of the outputs whose every atom has a site, only the nets that they make are kept, by
// their blocks. Every other output keeps its atoms, whose clusters the anneal finds once the packing has made them.
struct PNR_OUTPUT_NETS {
    // The blocks of each net of outputs whose every atom has a site, sorted and each once, the nets in the order of
    // their lists compared element by element; one list after the other.
    std::vector<int> sited_blocks;
    std::vector<int> sited_starts = {0}; // by net, and one past the last
    long long sited_length = 0;          // of the outputs of those nets, all together

    // Each other output's atom, then the atoms to be placed that it reaches other than over a global signal; one list
    // after the other.
    std::vector<int> atoms;
    std::vector<int> starts = {0}; // by output, and one past the last
};

// Reads the netlist, the atoms and the blocks, and changes nothing.
PNR_OUTPUT_NETS pnr_find_output_nets(const PNR_DESIGN& design);

// Shortens the nets of a legal placement by simulated annealing. Every step keeps it legal. The nets of the outputs are
// found here where `found` is null.
void pnr_anneal(const PNR_DESIGN& design, PNR_BOARD& board, const PNR_OUTPUT_NETS* found = nullptr);
