// The assignments of pins, other than their I/O standards, as settings of their pads and buffers.
#pragma once

class CDB_ATOM_NETLIST;
class DEV_PAD_INFO;

// Gives each pin the drive strength, on-chip termination and PCI clamp diode that the project assigns to it, and
// marks the two pads of each differential pin. False when a value names no setting, which is an error when asked.
bool ffit_apply_io_options(CDB_ATOM_NETLIST& netlist, const DEV_PAD_INFO& pads, bool post_errors);
