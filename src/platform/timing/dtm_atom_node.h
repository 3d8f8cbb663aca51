// The device timing model: the delays of an atom's arcs at one corner, from one table of atom kinds.
#pragma once

#include "platform/ids/db_buried_port_type.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/timing/tdc_timing_modes.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
struct CDB_ATOM_TYPE_INFO;

// Delays are in picoseconds; this one stands for an arc that does not exist.
inline constexpr int CDB_ILLEGAL_TSM_DELAY = -2147483647;

// Which of several parallel arcs is meant. A PLL has one for each of its clock outputs.
enum DTM_ENUM : int { DTM_ANY_ARC = 0, DTM_PLL_CLOCK_0 = 395 };

enum DTM_NODE_ENUM : int { DTM_ANY_TRANSITION = 0, DTM_FALL = 60, DTM_RISE = 61 };

// The input clocks registers of its atom.
bool dtm_is_clock_input(const CDB_ATOM_ITERM* iterm);

// A delay of the slow corner as it is at the model's corner.
int dtm_scale_to_corner(int slow_delay, dat_timing_models model);

class DTM_ATOM_NODE {
public:
    DTM_ATOM_NODE(const CDB_ATOM_NODE* atom, dat_timing_models model);

    // From any input, or for a registered output from the clock, whichever transition is slower.
    int get_output_delay(DB_OUTPUT_PORT_TYPE output) const;
    int get_setup_time() const;
    int get_hold_time() const;

    int get_p2p_delay(DB_INPUT_PORT_TYPE input, DB_OUTPUT_PORT_TYPE output, DTM_ENUM arc, DTM_NODE_ENUM from,
                      DTM_NODE_ENUM to) const;
    // To a register inside a memory or DSP block.
    int get_buried_port_delay(DB_INPUT_PORT_TYPE input, DB_BURIED_PORT_TYPE buried, DTM_ENUM arc, DTM_NODE_ENUM from,
                              DTM_NODE_ENUM to) const;
    int get_pll_clock_output_delay(DB_INPUT_PORT_TYPE input, DB_OUTPUT_PORT_TYPE output, int index,
                                   DTM_NODE_ENUM transition) const;

private:
    struct ROW;
    static const ROW& find_row(const CDB_ATOM_NODE* atom);
    bool has_port(auto port) const;

    const CDB_ATOM_TYPE_INFO* m_type;
    const ROW* m_row;
    dat_timing_models m_model;
};
