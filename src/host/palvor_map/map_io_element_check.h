// What an I/O element takes for granted of its pad and registers, checked while the netlist is still the user's.
#pragma once

#include <optional>
#include <string>

class CDB_ATOM_NETLIST;

// The first fault of a pad or of a register of an I/O mode, as a sentence that names the atom; none when every one is
// sound.
std::optional<std::string> map_find_io_element_fault(const CDB_ATOM_NETLIST& netlist);
// The pad and the registers of an I/O element are wired to its buffers and reach nothing else: a pad that drives out
// takes padin from the output buffer, the input register takes d from the input buffer, the output register drives the
// data of the output buffer, and the output-enable register its oe.
