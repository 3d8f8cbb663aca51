#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_atom_io.h"
#include "support/netlist/test_netlist.h"

using testing::ElementsAre;

// A bidirectional pin whose output and input go through DDIO atoms and whose enable comes from a register of its own.
TEST(IoElements, APadsElementHoldsItsBuffersAndItsRegisters)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* send = design.add(CDB_ATOM_DDIO_OUT_ENUM, "send");
    CDB_ATOM_NODE* enable = design.ff("enable");
    enable->set_mode(DEV_PHYS_IMPL_IO_OE_FF);
    const TEST_PIN pin = design.bidir_pin("pin", design.out(send, DB_DATA_OUT), design.out(enable));
    CDB_ATOM_NODE* capture = design.add(CDB_ATOM_DDIO_IN_ENUM, "capture");
    design.connect(pin.signal, capture, DB_DATA_IN);
    CDB_ATOM_NODE* logic = design.lut("logic", {pin.signal});

    EXPECT_THAT(CUT_ATOM_IO::get_io_cell_atoms(pin.pad),
                ElementsAre(pin.input_buffer, pin.output_buffer, capture, send, enable));
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_ddio(send), pin.pad);
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_ddio(capture), pin.pad);
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_ddio(logic), nullptr);
}
