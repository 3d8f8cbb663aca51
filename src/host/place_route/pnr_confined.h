#pragma once

#include "host/place_route/pnr_board.h"

// The nets between the members of a region that confines its routing may take only the wires within it, and an output
// leaves its block on a few wires in each direction, which may all be too long for the region: such an output reaches
// no further than its own block and the neighbours in its row. Moves single clusters of those regions, to free blocks
// or in exchange with others, until each such net reaches its destinations from its driver's place, as far as moves
// that bring that closer can take it. The router then finds the routes, or says which net found none.
void pnr_settle_confined_nets(const PNR_DESIGN& design, PNR_BOARD& board);
