// The settings of a DQS group's input selects: where a delay chain takes its control code from.
#pragma once

#include <cstdint>

enum ASM_DDR_INPUT_SELECT : std::uint32_t {
    ASM_DDR_INPUT_SELECT_FIRST_DLL = 0,
    ASM_DDR_INPUT_SELECT_SECOND_DLL = 1,
    ASM_DDR_INPUT_SELECT_CORE = 2, // a source that is no DLL
    ASM_DDR_INPUT_SELECT_VCC = 3,
    ASM_DDR_INPUT_SELECT_GND = 4,
    ASM_DDR_INPUT_SELECT_DLL1 = 5, // the offset control of the first DLL
    ASM_DDR_INPUT_SELECT_DLL2 = 6, // the offset control of the second DLL
};
