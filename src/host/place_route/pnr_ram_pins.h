// The lines of a RAM block that the assembler expects each port on.
#pragma once

#include "platform/netlist/cdb_ram_info.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

// The control line that a RAM input must pass; PNR_NONE for data and addresses, which sit on the input lines.
int pnr_ram_control_line(const CDB_ATOM_ITERM* input);
// The data line of a bit of a port in that mode, in a block with that many; the lines of a narrow mode pass over the
// parity lines. PNR_NONE when the block lacks it.
int pnr_ram_data_pin(int bit, const CDB_RAM_MODE& mode, int line_count);
// The physical data line of a RAM output, in a block with that many; PNR_NONE when the block lacks it. It is the line
// of the same bit's data input.
int pnr_ram_data_line(const CDB_ATOM_OTERM* output, int line_count);
