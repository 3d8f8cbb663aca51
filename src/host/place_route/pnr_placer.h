#pragma once

#include "host/place_route/pnr_problem.h"

class DEV_DEVICE;

// Finds a site for every atom and a rectangle for every region. It changes neither netlist nor device, and gives the
// same answer to the same problem.
PNR_PLACEMENT pnr_place(const DEV_DEVICE& device, const PNR_PROBLEM& problem);
