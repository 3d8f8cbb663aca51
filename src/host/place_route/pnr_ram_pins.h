// The lines of a RAM block that the assembler expects each port on.
#pragma once

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

// The control line that a RAM input must pass; PNR_NONE for data and addresses, which sit on the input lines.
int pnr_ram_control_line(const CDB_ATOM_ITERM* input);
// The physical data line of a RAM output, in a block with that many; PNR_NONE when the block lacks it.
int pnr_ram_data_line(const CDB_ATOM_OTERM* output, int line_count);
