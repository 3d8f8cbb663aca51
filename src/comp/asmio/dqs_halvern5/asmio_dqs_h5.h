// What the DQS writers of Halvern V share: their index resolution, and questions about the clocks of a group.
#pragma once

#include "comp/asmio/dqs/asmio_dqs.h"

// The block of the arch group's type that the current atom belongs to; -1 when there is none. Unlike
// resolve_dqs_index, a DQS block is found from the atom's own group or else from its GPIO, never from an HIO or a VIO.
int32_t resolve_h5_dqs_index(const ASMDB_ARCH_GROUP_BASE* group);

// Whether a BLC element with that port name and index lies upstream of the element that drives the input. The driver
// itself is not compared, and the walk ends at the first atom. Answers false for an input that is not driven; the
// element kind of the match goes to `block` when that is given.
bool find_named_re_on_input_path(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t port_index,
                                 std::string_view name, uint32_t wanted_index, DEV_ELEMENT_ENUM* block = nullptr);

// The clock that a clock-phase select chooses a phase of, named after its place.
enum ASM_DQS_CLK_PHASE_TYPE : uint32_t {
    ASM_DQS_CLK_PHASE_ADDR_SELECT = 0,
    ASM_DQS_CLK_PHASE_CK_2X_SELECT = 1,
    ASM_DQS_CLK_PHASE_DQS_0PHASE_SELECT = 2,
    ASM_DQS_CLK_PHASE_DQS_2X_SELECT = 3,
    ASM_DQS_CLK_PHASE_DQS_SELECT = 4,
    ASM_DQS_CLK_PHASE_DQ_0PHASE_SELECT = 5,
    ASM_DQS_CLK_PHASE_DQ_2X_SELECT = 6,
    ASM_DQS_CLK_PHASE_DQ_SELECT = 7,
    ASM_DQS_CLK_PHASE_IO_CLKDIV0 = 8,
    ASM_DQS_CLK_PHASE_PST_0PHASE_SELECT = 9,
    ASM_DQS_CLK_PHASE_PST_SELECT = 10,
    ASM_DQS_CLK_PHASE_RSC_0PHASE_SELECT = 11,
    ASM_DQS_CLK_PHASE_RSC_SELECT = 12,
    ASM_DQS_CLK_PHASE_TYPE_MAX = 13, // no clock-phase select
};

// The clocks that a leveling delay chain can pass on, by its CGA_ENUM_PHYSICAL_CLOCK_SOURCE.
enum ASMIO_LEVELING_CLOCK : int {
    ASMIO_LEVELING_PRIMARY = 0,
    ASMIO_LEVELING_RESYNC = 1,
    ASMIO_LEVELING_SECONDARY = 2,
};

// ASM_DQS_CLK_PHASE_TYPE_MAX for an atom that is no clock-phase select.
ASM_DQS_CLK_PHASE_TYPE get_h5_clk_phase_type(const CDB_ATOM_NODE* atom);

// The phase that a clock-phase select chooses, counted over the four phases of each of the three clocks that the
// leveling delay chain before it can carry.
uint32_t get_h5_clock_phase_setting(const CDB_ATOM_NODE* cps_atom);

// Which clock an I/O clock divider divides: the strobe from the DQS bus, or the phase-shifted or zero-phase resync
// clock. Exactly one must reach it.
ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT get_h5_io_clock_divider_input_select(const CDB_ATOM_NODE* atom);

// The number at the end of the name of an I/O configuration atom's place.
int32_t get_io_config_index(const CDB_ATOM_NODE* atom);
