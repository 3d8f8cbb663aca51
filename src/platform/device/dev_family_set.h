// A set of device families, for tables of what families have in common.
#pragma once

#include "platform/ids/dev_family.h"

#include <cstdint>
#include <initializer_list>

class DEV_FAMILY_SET {
public:
    constexpr DEV_FAMILY_SET(DEV_FAMILY_ENUM family) : m_members(std::uint64_t{1} << family) {}
    constexpr DEV_FAMILY_SET(std::initializer_list<DEV_FAMILY_SET> sets)
    {
        for (const DEV_FAMILY_SET& set : sets)
            m_members |= set.m_members;
    }

    constexpr bool contains(DEV_FAMILY_ENUM family) const
    {
        return family >= 0 && family < k_capacity && (m_members >> family & 1);
    }

private:
    static constexpr int k_capacity = 64;
    std::uint64_t m_members = 0;
};
