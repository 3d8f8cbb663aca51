/*
 * Splices a RAM block and its output pin into the current folder's demo.atoms.json, so the demo
 * sample must already be there.
 */
#pragma once

#include "support/flows/test_flow.h"

#include <string>

// Beside the demo: the sine once more, written in 1024 bytes and read in 8192 bits onto a pin of its own.
inline void add_mixed_memory()
{
    // Both ports span the same 8192 bits: 2^10 words of 8, or 2^13 of 1, hence three more address
    // bits on port B.
    constexpr const char* k_memory = R"(
    {"name": "mixed|block", "type": "ram",
     "parameters": {"address_width": 10, "data_width": 8, "port_b_address_width": 13, "port_b_data_width": 1,
       "port_a_mode": ["dual_port", "init_file", "reg_read_address", "reg_data_in", "reg_write_enable"]},
     "memory": {"name": "mixed|table", "init_file": "sine.mif"},
     "inputs": {"portaaddr": "phase|q[0..9]", "portadatain": "volume[0..7]", "portawe": "monitor~input",
       "portbaddr": ["phase|q[0..9]", "volume[0..2]"], "clk0": "clock"},
     "outputs": {"portbdataout": "mixed|bit"}},
    {"name": "bit", "type": "io_pad", "bits": ["output"], "inputs": {"padin": "bit~output"},
     "outputs": {"padout": "bit"}},
    {"name": "bit~output", "type": "io_obuf", "inputs": {"i": "mixed|bit"}, "outputs": {"o": "bit~output"}},
)";
    // Putting the marker back after the new atoms keeps it in the file.
    TEST_SAMPLE::edit("demo.atoms.json", "    // bus:", std::string(k_memory) + "    // bus:");
}
