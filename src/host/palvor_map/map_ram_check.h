// What the memory blocks take for granted of a memory atom, checked while the netlist is still the user's.
#pragma once

#include "platform/ids/dev_family.h"

#include <optional>
#include <string>

class CDB_ATOM_NETLIST;

// The first fault of a memory atom, as a sentence that names the atom; none when every one is sound. `base_family` is
// the family of the project's part.
std::optional<std::string> map_find_ram_fault(const CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM base_family);
// A memory block reads and writes on the edges of its clk0. Its data, address, byte-enable and address-stall inputs
// pass no inverter, so each takes a signal as it is, or the level at which it floats; the blocks of a few families
// invert them as well. The two ports of a dual-port block are equally wide.
