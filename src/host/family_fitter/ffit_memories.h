// What the memory blocks expect of a memory atom before it is placed.
#pragma once

class CDB_ATOM_NETLIST;
class DEV_DEVICE;

// Gives each address and data bit the pin of the block that it uses in the width that the memory has been given, ties
// the address bits that the block has beyond the memory's to ground, and builds a single-port memory or ROM that is
// wider than one port of the block as a simple dual-port one. Pin maps that the netlist gives are kept.
void ffit_prepare_memories(const DEV_DEVICE& device, CDB_ATOM_NETLIST& netlist);
