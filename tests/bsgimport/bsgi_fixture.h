// A fitted compile on a small test device, opened by the importer.
#pragma once

#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/h/bsgi_flow_tracker_export.h"
#include "platform/netlist/cdb_atom_node.h"
#include "support/compile/test_compile.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

#include <sstream>

// The device, a compile of "top" on it whose fit has its block data, and a design that the test builds:
//
//     BSGI_COMPILE compile;
//     TEST_PIN d = compile.input_pin("d");                  placed at an I/O of the device
//     compile.open();                                       bsgi_init_project, undone at the end
//     BSG_NETLIST netlist;
//     bsgi_import_atom_netlist(&netlist);
struct BSGI_COMPILE {
    explicit BSGI_COMPILE(bool fitted = true) : device(DEV_FAMILY_BRINDLE)
    {
        compile.emplace();
        design.emplace(compile->cap());
        if (fitted)
            compile->cap()->set_compile_status(HDB_STATUS_FITTED);
    }
    ~BSGI_COMPILE()
    {
        if (is_open)
            bsgi_unload_project();
    }

    void open()
    {
        bsgi_init_project();
        is_open = true;
    }

    // The pad and its buffers at the next I/O of the left edge.
    TEST_PIN place_pins(TEST_PIN pin)
    {
        const TEST_IO& io = device.add_io(0, 1 + static_cast<int>(device.ios().size()));
        TEST_NETLIST::place(pin.pad, DEV_ELEMENT_IO_PAD, io.pad);
        if (pin.input_buffer)
            TEST_NETLIST::place(pin.input_buffer, DEV_ELEMENT_IO_INPUT_BUFFER, io.input_buffer);
        if (pin.output_buffer)
            TEST_NETLIST::place(pin.output_buffer, DEV_ELEMENT_IO_OUTPUT_BUFFER, io.output_buffer);
        return pin;
    }
    TEST_PIN input_pin(const std::string& name) { return place_pins(design->input_pin(name)); }
    TEST_PIN output_pin(const std::string& name, CDB_ATOM_OTERM* source)
    {
        return place_pins(design->output_pin(name, source));
    }
    TEST_PIN bidir_pin(const std::string& name, CDB_ATOM_OTERM* source, CDB_ATOM_OTERM* enable)
    {
        return place_pins(design->bidir_pin(name, source, enable));
    }

    TEST_DEVICE device;
    std::optional<TEST_COMPILE> compile;
    std::optional<TEST_NETLIST> design;
    bool is_open = false;
};

inline std::string verilog_of(BSG_NETLIST& netlist)
{
    std::ostringstream stream;
    netlist.write_verilog(stream);
    return stream.str();
}
