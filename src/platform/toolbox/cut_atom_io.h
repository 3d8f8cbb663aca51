// Questions about I/O atoms. Older families have one atom for a pin; newer ones a pad with buffers and registers.
#pragma once

#include "platform/netlist/cdb_types.h"

class CUT_ATOM_IO {
public:
    // These answer null when there is no such atom.
    static CDB_ATOM_NODE* get_pad_from_buffer(const CDB_ATOM_NODE* buffer);
    static CDB_ATOM_NODE* get_input_buffer(const CDB_ATOM_NODE* pad);
    static CDB_ATOM_NODE* get_output_buffer(const CDB_ATOM_NODE* pad);
    // The other pad of a differential pair, which shares a buffer or a pseudo-differential output with this one.
    static CDB_ATOM_NODE* get_complement_pad(const CDB_ATOM_NODE* pad);

    // The registers that a register or DDIO atom puts into an I/O element; 0 for any other atom.
    static int get_registers_in_io_atom(const CDB_ATOM_NODE* atom);
    // The input, output and output-enable registers in the I/O element of a pin.
    static int get_number_of_io_registers(const CDB_ATOM_NODE* pin);
};
