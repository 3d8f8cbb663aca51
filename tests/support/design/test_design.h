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

// The designs of the benchmarks, of about 10,000 and 100,000 atoms, each filling four fifths of its part's logic cells.
struct TEST_BENCH_DESIGN {
    const char* part;
    TEST_DESIGN_SHAPE shape;
};
inline constexpr TEST_BENCH_DESIGN k_test_medium_design{"SR6KQ144I7",
                                                        {.logic_cells = 5200,
                                                         .carry_chains = 30,
                                                         .chain_length = 24,
                                                         .rams = 12,
                                                         .multipliers = 20,
                                                         .inputs = 40,
                                                         .outputs = 40,
                                                         .clocks = 4}};
inline constexpr TEST_BENCH_DESIGN k_test_large_design{"SR72KB484C6",
                                                       {.logic_cells = 60000,
                                                        .registered_percent = 66,
                                                        .carry_chains = 300,
                                                        .chain_length = 24,
                                                        .rams = 120,
                                                        .multipliers = 120,
                                                        .inputs = 150,
                                                        .outputs = 150,
                                                        .clocks = 8}};

// As in real designs, most connections are between near neighbours and a few reach far. There is no combinational loop.
void test_generate_design(const TEST_NETLIST& design, const TEST_DESIGN_SHAPE& shape);

// Places the design on the current device, packing tighter for as long as that may help, and routes it. Empty on
// success, else the placer's or the router's sentence. Those given receive the number of placements and the seconds
// that they took.
std::string test_place_and_route(const TEST_NETLIST& design, int* attempts = nullptr, double* placer_seconds = nullptr);

// Empty when every atom has its own site on the current device, and every connection a route along the edges of the
// device's graph that shares no element with another net.
std::string test_find_layout_fault(const TEST_NETLIST& design);
