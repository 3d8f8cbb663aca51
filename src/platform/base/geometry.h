// Points and rectangles on the device grid.
#pragma once

#include <compare>

// Plain integer values: coordinates order by x, then y, z and index, while rectangles compare only
// for equality.
struct GEN_COORD {
    int x = 0;
    int y = 0;
    int z = 0;
    int index = 0;

    auto operator<=>(const GEN_COORD&) const = default;
};

struct GEN_RECT {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static constexpr GEN_RECT from_corners(int xmin, int ymin, int xmax, int ymax)
    {
        // Both corners lie inside: xmin 2 and xmax 5 give width 4, from which xmax() returns 5
        // again.
        return {xmin, ymin, xmax - xmin + 1, ymax - ymin + 1};
    }

    constexpr int xmax() const { return x + width - 1; }
    constexpr int ymax() const { return y + height - 1; }
    constexpr bool is_empty() const { return width <= 0 || height <= 0; }
    // False for every point when empty: width 0 puts xmax() at x - 1.
    constexpr bool contains(int px, int py) const { return px >= x && px <= xmax() && py >= y && py <= ymax(); }

    bool operator==(const GEN_RECT&) const = default;

    template <class ARCHIVE>
    void serialize(ARCHIVE& archive)
    {
        archive(x, y, width, height);
    }
};
