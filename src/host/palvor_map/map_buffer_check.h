// What the fitter and the assembler take for granted of the buffers that bring signals into and out of the device.
#pragma once

#include <optional>
#include <string>

class CDB_ATOM_NETLIST;

// The first fault of a pad, an I/O buffer or a clock buffer, as a sentence that names the atom; none when every one is
// sound. A pad that drives out has its padin, an io_obuf drives a pad, an io_ibuf takes a signal and not a constant,
// and a clkctrl has a signal at one of its inclk.
std::optional<std::string> map_find_buffer_fault(const CDB_ATOM_NETLIST& netlist);
