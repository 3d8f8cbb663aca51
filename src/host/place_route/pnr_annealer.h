#pragma once

#include "host/place_route/pnr_board.h"

// Shortens the nets of a legal placement by simulated annealing. Every step keeps it legal.
void pnr_anneal(const PNR_DESIGN& design, PNR_BOARD& board);
