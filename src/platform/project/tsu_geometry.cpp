/*
 * Does the arithmetic of rectangles and polygons on grid locations, with both corners of a
 * rectangle included. A polygon is a list of rectangles, which may overlap, and its questions are
 * answered by testing them one by one. The size of the device plays no part here, so a parsed
 * rectangle or a fence can reach beyond it.
 */
#include "platform/project/tsu_region.h"

#include "platform/base/text.h"

#include <algorithm>

namespace {

std::optional<int> parse_coordinate(const std::string& word, char axis)
{
    const std::optional<int> value = word.starts_with(axis) ? gen_parse_int(word.substr(1)) : std::nullopt;
    return value && *value >= 0 && *value < TSU_MAX_EXTENT ? value : std::nullopt;
}

TSU_RECT grown(const TSU_RECT& rect, int dx, int dy)
{
    // Both sides move, so the size grows by twice the margin: x 5 with width 3, grown by 1,
    // becomes x 4 with width 5. A rectangle at the edge gets negative coordinates.
    return {{rect.x - dx, rect.y - dy, rect.width + 2 * dx, rect.height + 2 * dy}};
}

} // namespace

bool TSU_RECT::contains(const GEN_RECT& other) const
{
    return other.x >= x && other.y >= y && other.xmax() <= xmax() && other.ymax() <= ymax();
}

std::optional<TSU_RECT> TSU_RECT::intersect(const GEN_RECT& other) const
{
    // For rectangles that lie apart, the corners cross: x ranges 0 to 2 and 5 to 7 give 5 to 2,
    // which must count as empty.
    const TSU_RECT common = {from_corners(std::max(x, other.x), std::max(y, other.y), std::min(xmax(), other.xmax()),
                                          std::min(ymax(), other.ymax()))};
    return common.is_empty() ? std::nullopt : std::optional(common);
}

std::optional<TSU_RECT> TSU_RECT::parse(std::string_view text)
{
    std::vector<std::string> words = gen_split(gen_toupper(text), "_", GEN_EMPTY_TOKENS::KEEP);
    // Drops a leading word, as in "LAB_X3_Y4". "X1_Y2_X3" begins with a coordinate, keeps its
    // three words and is rejected below.
    if (words.size() % 2 == 1 && !parse_coordinate(words.front(), 'X'))
        words.erase(words.begin());
    if (words.size() != 2 && words.size() != 4)
        return std::nullopt;

    const std::optional<int> xmin = parse_coordinate(words[0], 'X');
    const std::optional<int> ymin = parse_coordinate(words[1], 'Y');
    // With two words these are the first pair again, so "X3_Y4" is a single location, while
    // "X1_Y2_X5_Y6" is 5 by 5.
    const std::optional<int> xmax = parse_coordinate(words[words.size() - 2], 'X');
    const std::optional<int> ymax = parse_coordinate(words.back(), 'Y');
    if (!xmin || !ymin || !xmax || !ymax || *xmax < *xmin || *ymax < *ymin)
        return std::nullopt;
    return TSU_RECT{from_corners(*xmin, *ymin, *xmax, *ymax)};
}

TSU_RECT TSU_POLYGON::get_bounding_box() const
{
    // Starting from a default rectangle would pull its own corner into the box, so that one serves
    // only an empty polygon.
    GEN_RECT box = m_rects.empty() ? TSU_RECT() : m_rects.front();
    for (const TSU_RECT& rect : m_rects) {
        box = GEN_RECT::from_corners(std::min(box.x, rect.x), std::min(box.y, rect.y),
                                     std::max(box.xmax(), rect.xmax()), std::max(box.ymax(), rect.ymax()));
    }
    return {box};
}

bool TSU_POLYGON::is_bounded(int x, int y) const
{
    return std::ranges::any_of(m_rects, [=](const TSU_RECT& rect) { return rect.contains(x, y); });
}

bool TSU_POLYGON::is_bounded(int x1, int y1, int x2, int y2) const
{
    // Tested location by location, because several rectangles may cover the range together when
    // none does alone.
    for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) {
            if (!is_bounded(x, y))
                return false;
        }
    }
    return true;
}

bool TSU_POLYGON::overlaps(const TSU_POLYGON& other) const
{
    return std::ranges::any_of(m_rects, [&](const TSU_RECT& mine) {
        return std::ranges::any_of(other.m_rects, [&](const TSU_RECT& its) { return mine.intersect(its).has_value(); });
    });
}

bool TSU_POLYGON::abuts(const TSU_POLYGON& other) const
{
    // Growing along one axis at a time leaves out the corners: location (0, 0) abuts (1, 0) but
    // not (1, 1).
    TSU_POLYGON with_neighbours;
    for (const TSU_RECT& rect : m_rects) {
        with_neighbours.m_rects.push_back(grown(rect, 1, 0));
        with_neighbours.m_rects.push_back(grown(rect, 0, 1));
    }
    return !overlaps(other) && with_neighbours.overlaps(other);
}

TSU_POLYGON TSU_POLYGON::get_fence() const
{
    // The set removes locations that several rings share and sorts by x, then y, which the merging
    // below relies on.
    std::set<std::pair<int, int>> cells;
    const auto add_if_outside = [&](int x, int y) {
        // Tests the whole polygon, so a ring location covered by another of its rectangles is no
        // fence.
        if (x >= 0 && y >= 0 && !is_bounded(x, y))
            cells.emplace(x, y);
    };
    for (const TSU_RECT& rect : m_rects) {
        const TSU_RECT ring = grown(rect, 1, 1);
        for (int x = ring.x; x <= ring.xmax(); ++x) {
            add_if_outside(x, ring.y);
            add_if_outside(x, ring.ymax());
        }
        for (int y = rect.y; y <= rect.ymax(); ++y) {
            add_if_outside(ring.x, y);
            add_if_outside(ring.xmax(), y);
        }
    }

    // Each run of cells in a column becomes a rectangle.
    TSU_POLYGON fence;
    for (const auto& [x, y] : cells) {
        // In column 2, cells at y 4, 5 and 7 give one rectangle of height 2 and one of height 1.
        if (!fence.m_rects.empty() && fence.m_rects.back().x == x && fence.m_rects.back().ymax() == y - 1)
            ++fence.m_rects.back().height;
        else
            fence.m_rects.push_back({{x, y, 1, 1}});
    }
    return fence;
}
