// Random designs for the sample devices, and a check of their layout:
//
//   TEST_NETLIST design;
//   test_generate_design(design, {.logic_cells = 1000, .carry_chains = 4, .seed = 7});
#pragma once

#include "support/netlist/test_netlist.h"

struct TEST_DESIGN_SHAPE {
    int logic_cells = 100;       // "lut0" and up, with those of the carry chains
    int registered_percent = 60; // of the logic cells; "reg<n>" is fed by "lut<n>"
    int lut_inputs = 4;
    int carry_chains = 0;
    int chain_length = 8;
    int rams = 0;        // "ram0" and up
    int multipliers = 0; // "product0" and up
    int inputs = 4;      // "in0" and up
    int outputs = 4;     // "out0" and up
    int clocks = 1;      // "clk0" and up, each through a clock buffer to its own stretch of the design
    int seed = 1;
};

// As in real designs, most connections are between near neighbours and a few reach far. There is no combinational loop.
void test_generate_design(const TEST_NETLIST& design, const TEST_DESIGN_SHAPE& shape);

// Empty when every atom has its own site on the current device, and every connection a route along the edges of the
// device's graph that shares no element with another net.
std::string test_find_layout_fault(const TEST_NETLIST& design);
