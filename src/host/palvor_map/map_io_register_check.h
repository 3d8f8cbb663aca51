// What an I/O element takes for granted of the registers that lie in it, checked while the netlist is still the
// user's.
#pragma once

#include <optional>
#include <string>

class CDB_ATOM_NETLIST;

// The first fault of a register of an I/O mode, as a sentence that names the atom; none when every one is sound.
std::optional<std::string> map_find_io_register_fault(const CDB_ATOM_NETLIST& netlist);
// The registers of an I/O element are wired to its buffers and reach nothing else: the input register takes d from the
// input buffer, the output register drives the data of the output buffer, and the output-enable register its oe.
