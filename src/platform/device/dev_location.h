#pragma once

#include "platform/ids/dev_location.h"

#include <array>

// A position on a die: a value for some of the coordinates.
class DEV_LOCATION {
public:
    // What a coordinate reads as when the location does not have it.
    static constexpr int BAD_LOCATION_VALUE = -1;

    DEV_LOCATION() { clear(); }
    DEV_LOCATION(int x, int y) : DEV_LOCATION()
    {
        m_values[DEV_LOCATION_X] = x;
        m_values[DEV_LOCATION_Y] = y;
    }

    int& operator[](DEV_LOCATION_ENUM coordinate) { return m_values.at(coordinate); }
    int operator[](DEV_LOCATION_ENUM coordinate) const { return m_values.at(coordinate); }
    bool location_exists(DEV_LOCATION_ENUM coordinate) const { return (*this)[coordinate] != BAD_LOCATION_VALUE; }
    void clear() { m_values.fill(BAD_LOCATION_VALUE); }

    bool operator==(const DEV_LOCATION&) const = default;

private:
    std::array<int, DEV_LOCATION_SUB_LOC + 1> m_values;
};
