// What the assembler takes for granted of a DSP atom, checked while the netlist is still the user's.
#pragma once

#include "platform/ids/dev_family.h"

#include <optional>
#include <string>

class CDB_ATOM_NETLIST;

// The first fault of a DSP atom, as a sentence that names the atom; none when every one is sound. `base_family` is the
// family of the project's part.
std::optional<std::string> map_find_dsp_fault(const CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM base_family);
