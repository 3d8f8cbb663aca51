// What the DSP blocks of the part can do that the fit could not see: the number of lines for the clocks and clears of
// their registers lies in the assembler data.
#pragma once

#include "platform/ids/dev_family.h"

#include <optional>
#include <string>

class CDB_ATOM_NETLIST;
class ASMDB_DIE;

// The first register of a DSP atom that names a line which the blocks lack, as a sentence; none when all are sound.
// Needs the constants of the run.
std::optional<std::string> asmdrv_find_dsp_register_fault(const ASMDB_DIE& die, const CDB_ATOM_NETLIST& netlist);

// The first DSP atom that the family's blocks cannot implement, which palvor_map refuses but a changed database can
// hold, as a sentence; none when all are sound.
std::optional<std::string> asmdrv_find_dsp_block_fault(const CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM base_family);
