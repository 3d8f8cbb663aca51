// The identifiers that all device classes share.
#pragma once

#include <cstdint>

// Names one block or routing element of a die. Blocks and routing elements share one numbering.
using DEV_GLOBAL_ID = std::uint32_t;

inline constexpr DEV_GLOBAL_ID DEV_ILLEGAL_GLOBAL_ID = 0xFFFFFFFF;
inline constexpr int DEV_ILLEGAL_PAD_ID = -1;
inline constexpr int DEV_ILLEGAL_PIN_ID = -1;
inline constexpr int DEV_ILLEGAL_MIG_PART_ID = -1;
inline constexpr int DEV_ILLEGAL_CL_ID = -1;

// A die. The values between the two named ones are given by the device descriptions.
enum DEV_DEVICE_ENUM : int { DEV_DEVICE_INVALID = 0, DEV_DEVICE_GENERIC = 521 };

// A die in one package and speed grade. The values below the generic part are given by the device descriptions.
enum DEV_PART_ENUM : int { DEV_PART_INVALID = 0, DEV_PART_GENERIC = 8000, DEV_PART_MAX };

// The speed grade as a number; lower is faster.
enum DEV_SPEED_ENUM : int { DEV_SPEED_INVALID = 0 };

// The kinds of die data that are loaded one by one.
enum DEV_DIE_INFO_TYPE : int {
    DEV_DIE_INFO_TYPE_GID_DATABASE = 1,
    DEV_DIE_INFO_TYPE_ROUTE = 2,
    DEV_DIE_INFO_TYPE_PLACE = 4,
    DEV_DIE_INFO_TYPE_ROUTE_ASM = 8
};

// The corner at which delays are taken.
enum DEV_TIMING_MODEL_ENUM : int { DEV_TIMING_MODEL_SLOW = 0, DEV_TIMING_MODEL_FAST = 1 };

// One configuration bit. Any value other than 0 means 1.
struct DB_BIT_SETTING {
    std::uint32_t address = 0;
    std::uint8_t value = 0;

    bool operator==(const DB_BIT_SETTING&) const = default;
};
