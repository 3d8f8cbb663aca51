// How the 32-bit address of a DB_BIT_SETTING names an area and an offset.
#pragma once

#include "platform/device/dev_types.h"

// The highest one-bit below bit 31 selects the area, and the bits under it are the offset.
// A CRAM address has bit 31 clear and is its own offset.
constexpr uint32_t DB_NON_CRAM_ADDRESS_BASE = 0x80000000;
constexpr uint32_t DB_DPRIO_ADDRESS_BASE = 0x84000000;
constexpr uint32_t DB_OPTION_REG_ADDRESS_BASE = 0x88000000;
constexpr uint32_t DB_UNVM_ADDRESS_BASE = 0x90000000;
constexpr uint32_t DB_CFF_ADDRESS_BASE = 0xA0000000;
constexpr uint32_t DB_VIRTUAL_ADDRESS_BASE = 0xC0000000;

// Virtual addresses stand for no bit: they let a setting declare one of its values harmless or illegal.
constexpr uint32_t DB_MCF_ILLEGAL_ALWAYS_ADDRESS = 0xFFFFFFFA;
constexpr uint32_t DB_IGNORED_ADDRESS = 0xFFFFFFFB;
constexpr uint32_t DB_ILLEGAL_LOW_ADDRESS = 0xFFFFFFFC;
constexpr uint32_t DB_ILLEGAL_HIGH_ADDRESS = 0xFFFFFFFD;
constexpr uint32_t DB_ILLEGAL_ALWAYS_ADDRESS = 0xFFFFFFFE;
