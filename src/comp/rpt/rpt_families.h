// The groups of device families that the reports treat alike.
#pragma once

#include "platform/ids/dev_family.h"

#include <cstdint>
#include <initializer_list>

// A set of device families held as one 64-bit mask, in which the bit numbered like the family
// stands for membership. It can be built and combined at compile time, so the groups below are
// constants and a test costs a shift and a mask.
class RPT_FAMILY_SET {
public:
    // Deliberately implicit, so that a brace list may mix single families with whole groups. In a
    // constant, a family number outside 0 to 63 fails to compile.
    constexpr RPT_FAMILY_SET(DEV_FAMILY_ENUM family) : m_members(std::uint64_t{1} << family) {}
    // Forms the union, so overlapping groups and repeated families do no harm.
    constexpr RPT_FAMILY_SET(std::initializer_list<RPT_FAMILY_SET> sets)
    {
        for (const RPT_FAMILY_SET& set : sets)
            m_members |= set.m_members;
    }

    constexpr bool contains(DEV_FAMILY_ENUM family) const
    {
        // The range is checked first because shifting by a negative count or by 64 or more is
        // undefined. A family outside the range is simply in no set.
        return family >= 0 && family < k_capacity && (m_members >> family & 1);
    }

private:
    static constexpr int k_capacity = 64;
    std::uint64_t m_members = 0;
};

namespace rpt_families {

// By their logic
inline constexpr RPT_FAMILY_SET BORELL = {DEV_FAMILY_WJW_LOGIC, DEV_FAMILY_GALTOR, DEV_FAMILY_WJW, DEV_FAMILY_BORELL};
inline constexpr RPT_FAMILY_SET SORREL = {DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON};
inline constexpr RPT_FAMILY_SET SORREL_VARIANTS = {SORREL, DEV_FAMILY_SORREL_SECURE, DEV_FAMILY_SORREL_II};
inline constexpr RPT_FAMILY_SET HALVERNV = {DEV_FAMILY_HALVERNV, DEV_FAMILY_HALVERNV_LITE};
// Groups nest, and a family added to an inner one reaches the groups built from it: one added to
// HALVERNV also joins HV, FRACTIONAL_LOGIC and HV_JWB.
inline constexpr RPT_FAMILY_SET HV = {HALVERNV, DEV_FAMILY_OBRELV, DEV_FAMILY_BRINDLE_LITE};
inline constexpr RPT_FAMILY_SET FRACTIONAL_LOGIC = {HV, DEV_FAMILY_PENDROWV};
inline constexpr RPT_FAMILY_SET CLX = {DEV_FAMILY_CLX, DEV_FAMILY_CLXIV};
inline constexpr RPT_FAMILY_SET CASTLINE = {CLX, DEV_FAMILY_MERROW};
inline constexpr RPT_FAMILY_SET MACROCELLS = {DEV_FAMILY_MACROCELL_A, DEV_FAMILY_MACROCELL_B, DEV_FAMILY_MACROCELL_C,
                                              DEV_FAMILY_TOLLAN, DEV_FAMILY_MACROCELL_D};

// By their PLLs. Those of the first generation are in neither group.
inline constexpr RPT_FAMILY_SET LOWBECK = {DEV_FAMILY_LOWBECK, DEV_FAMILY_MERROW};
inline constexpr RPT_FAMILY_SET SECOND_PLL = {LOWBECK, DEV_FAMILY_PENDROWII};
inline constexpr RPT_FAMILY_SET THIRD_PLL = {BORELL, SORREL, CLX};

// By their transceivers
inline constexpr RPT_FAMILY_SET HALVERNIIJW = {DEV_FAMILY_HALVERNIIJW, DEV_FAMILY_HALVERNIIJW_LITE};
// Close to BORELL but not the same: this group has DEV_FAMILY_CLXIV where that one has
// DEV_FAMILY_BORELL.
inline constexpr RPT_FAMILY_SET WJW = {DEV_FAMILY_WJW_LOGIC, DEV_FAMILY_CLXIV, DEV_FAMILY_GALTOR, DEV_FAMILY_WJW};
inline constexpr RPT_FAMILY_SET HV_JWB = {HALVERNV, DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV};
inline constexpr RPT_FAMILY_SET PCIE = {WJW, DEV_FAMILY_QUILLON};

} // namespace rpt_families
