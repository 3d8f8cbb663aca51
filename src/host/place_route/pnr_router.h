#pragma once

#include "host/place_route/pnr_problem.h"

class CDB_RE_NETLIST;
class DEV_DEVICE;

// Routes every connection of a placed netlist into `routing`, which is emptied first, and gives each input the delay
// of its route. No element carries two nets. On failure `routing` stays empty and the answer tells the user why.
std::string pnr_route(const DEV_DEVICE& device, CDB_ATOM_NETLIST& netlist, CDB_RE_NETLIST& routing,
                      const PNR_PROGRESS& report_progress = {});
