// Gives every region its rectangle, parents first, and turns each atom's constraint into an area.
#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_design.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// An auto-sized region has this many logic sites for each member, so that it can be packed loosely.
constexpr double k_logic_margin = 1.5;

// Drops the offset's z, which narrow() reads for itself.
GEN_RECT cell_at(const GEN_RECT& region, const GEN_COORD& offset)
{
    return {region.x + offset.x, region.y + offset.y, 1, 1};
}

// Counts the sites of one kind in any rectangle, in constant time.
class SITE_COUNTER {
public:
    // Builds a two-dimensional prefix sum. A block adds all its sites of the kind at the one cell
    // where its area starts, so a rectangle counts a larger block only if it contains that cell.
    SITE_COUNTER(const PNR_FABRIC& fabric, DEV_ELEMENT_ENUM element)
        : m_rows(fabric.grid().height + 1), m_sums(static_cast<std::size_t>(fabric.grid().width + 1) * m_rows)
    {
        const PNR_BLOCK_KIND& kind = fabric.kinds()[fabric.kind_with_site(element)];
        for (const int block : kind.blocks) {
            const GEN_RECT& area = fabric.blocks()[block].area;
            // The shift by one leaves column 0 and row 0 at zero, so the sums need no special case
            // at the die's edge.
            m_sums[(area.x + 1) * m_rows + area.y + 1] += static_cast<int>(kind.slots.at(element).size());
        }
        // An entry still holds its own cell's sites when it is reached, while those to its left
        // and below are already sums; the part that both of these include is taken off once.
        for (int x = 1; x <= fabric.grid().width; ++x)
            for (int y = 1; y < m_rows; ++y)
                m_sums[x * m_rows + y] += below(x - 1, y) + below(x, y - 1) - below(x - 1, y - 1);
    }

    // The rectangle must lie within the grid, as the candidates of find_position() do. For x 2, y
    // 3, width 4 and height 5 it reads below(6, 8) - below(2, 8) - below(6, 3) + below(2, 3).
    int count(const GEN_RECT& area) const
    {
        const int right = area.x + area.width, top = area.y + area.height;
        return below(right, top) - below(area.x, top) - below(right, area.y) + below(area.x, area.y);
    }

private:
    int below(int x, int y) const { return m_sums[x * m_rows + y]; }

    // Must stay declared before m_sums, whose size is computed from it.
    int m_rows;
    std::vector<int> m_sums;
};

// What a region has to hold, with all that lies inside it.
struct DEMAND {
    std::map<DEV_ELEMENT_ENUM, int> sites;
    std::vector<int> pinned_atoms; // that have a location or an offset of their own
    // In cells: the size from which the search starts for a region that has none of its own.
    int min_width = 1;
    int min_height = 1;
};

// Places the regions one by one and never moves one again, so their order decides who gets the
// room. The demands are gathered first because each candidate position is tested against them, and
// the atoms are narrowed last, when every rectangle is final.
class REGION_PLACER {
public:
    explicit REGION_PLACER(PNR_DESIGN& design)
        : m_design(design), m_regions(design.problem.regions), m_demands(m_regions.size())
    {}

    std::string place()
    {
        m_design.regions.assign(m_regions.size(), GEN_RECT{});
        measure_demands();
        for (const int region : parents_first()) {
            if (!place_region(region))
                return fmt::format("no position of placement region \"{}\" can hold its members",
                                   m_regions[region]->name);
            // From here on the region counts as an obstacle for those that follow.
            m_placed.push_back(region);
            if (m_regions[region]->is_reserved)
                m_design.reserved_regions.push_back(region);
        }
        for (std::size_t atom = 0; atom < m_design.atoms.size(); ++atom)
            if (m_design.atoms[atom].node &&
                !narrow(m_design.atoms[atom], m_design.constraint_of(static_cast<int>(atom))))
                return fmt::format("node \"{}\" has no location of its type where it is assigned",
                                   pnr_name_of(m_design.atoms[atom].node));
        return {};
    }

private:
    int parent_of(int region) const { return m_regions[region]->parent; }
    void measure_demands();
    std::vector<int> parents_first() const;
    bool place_region(int region);
    std::optional<GEN_RECT> given_position(int region) const;
    std::optional<GEN_RECT> find_position(int region, int width, int height, double logic_margin, bool may_overlap);
    bool holds(int region, const GEN_RECT& bounds, double logic_margin);
    int overlap_with_others(int region, const GEN_RECT& bounds) const;
    bool narrow(PNR_ATOM& atom, const PNR_CONSTRAINT& constraint) const;
    bool starts_block(DEV_ELEMENT_ENUM element, const GEN_RECT& cell) const;

    PNR_DESIGN& m_design;
    const std::vector<std::optional<PNR_REGION>>& m_regions;
    std::vector<DEMAND> m_demands;
    std::vector<int> m_placed;
    // Filled by holds() when an element is first asked for, then reused for every later position
    // and region.
    std::map<DEV_ELEMENT_ENUM, SITE_COUNTER> m_counters;
};

void REGION_PLACER::measure_demands()
{
    for (int atom = 0; atom < std::ssize(m_design.atoms); ++atom) {
        const PNR_CONSTRAINT& constraint = m_design.constraint_of(atom);
        if (!m_design.atoms[atom].node)
            continue;
        // An atom weighs on every ancestor too: a parent's rectangle is chosen before its
        // children's and must have room for what they hold.
        for (int region = constraint.region; region != PNR_NONE; region = parent_of(region)) {
            ++m_demands[region].sites[m_design.atoms[atom].element];
            if (constraint.offset || constraint.area != PNR_ANYWHERE)
                m_demands[region].pinned_atoms.push_back(atom);
        }
    }
    for (const std::vector<int>& chain : m_design.chains) {
        const DEV_ELEMENT_ENUM element = m_design.atoms[chain.front()].element;
        const auto per_block =
            std::ssize(m_design.fabric.kinds()[m_design.fabric.kind_with_site(element)].slots.at(element));
        // Rounds up: a chain of 25 atoms with 10 sites per block needs 3 rows. The count of sites
        // alone would accept a flat rectangle in which the chain can't stand.
        const int rows = static_cast<int>((std::ssize(chain) + per_block - 1) / per_block);
        for (int region = m_design.constraint_of(chain.front()).region; region != PNR_NONE; region = parent_of(region))
            m_demands[region].min_height = std::max(m_demands[region].min_height, rows);
    }
    // An auto-sized child has no size to pass on yet, though its atoms are already counted in its
    // ancestors.
    for (const std::optional<PNR_REGION>& child : m_regions) {
        for (int region = child && !child->is_auto_size ? child->parent : PNR_NONE; region != PNR_NONE;
             region = parent_of(region)) {
            m_demands[region].min_width = std::max(m_demands[region].min_width, child->bounds.width);
            m_demands[region].min_height = std::max(m_demands[region].min_height, child->bounds.height);
        }
    }
}

// Among regions of one depth, those that cannot move come first.
std::vector<int> REGION_PLACER::parents_first() const
{
    std::vector<int> order;
    for (int region = 0; region < std::ssize(m_regions); ++region)
        if (m_regions[region])
            order.push_back(region);
    // The sort is stable, so regions equal in depth and floating stay in the order of their
    // numbers.
    std::ranges::stable_sort(order, {}, [this](int region) {
        int depth = 0;
        for (int ancestor = parent_of(region); ancestor != PNR_NONE; ancestor = parent_of(ancestor))
            ++depth;
        return std::pair(depth, m_regions[region]->is_floating);
    });
    return order;
}

// A region that does not float keeps its distance from the origin of its parent.
std::optional<GEN_RECT> REGION_PLACER::given_position(int region) const
{
    const PNR_REGION& given = *m_regions[region];
    if (given.is_floating || given.bounds.x < 0 || given.bounds.y < 0)
        return std::nullopt;
    GEN_RECT bounds = given.bounds;
    if (given.parent != PNR_NONE) {
        const GEN_RECT& asked = m_regions[given.parent]->bounds;
        if (asked.x < 0 || asked.y < 0)
            return std::nullopt;
        // The parent must be placed by now. If it asked for x 10 and got 14, a child that asked
        // for 12 goes to 16.
        bounds.x += m_design.regions[given.parent].x - asked.x;
        bounds.y += m_design.regions[given.parent].y - asked.y;
    }
    return bounds;
}

// Takes a locked rectangle as it is, and fails if it reaches outside the parent or the die.
// Otherwise it tries sizes and positions under ever looser wishes and keeps the first size that
// has a position.
bool REGION_PLACER::place_region(int region)
{
    const PNR_REGION& given = *m_regions[region];
    const GEN_RECT room = given.parent == PNR_NONE ? m_design.fabric.grid() : m_design.regions[given.parent];
    const bool is_sized = !given.is_auto_size && !given.bounds.is_empty();
    if (const std::optional<GEN_RECT> locked = given_position(region); locked && is_sized) {
        m_design.regions[region] = *locked;
        return pnr_intersect(*locked, room) == *locked;
    }

    // Keeping clear of other regions is given up before the margin for loose packing is.
    const std::pair<double, bool> wishes[] = {{k_logic_margin, false}, {k_logic_margin, true}, {1, true}};
    for (const auto& [logic_margin, may_overlap] : wishes) {
        int width = is_sized ? given.bounds.width : m_demands[region].min_width;
        int height = is_sized ? given.bounds.height : m_demands[region].min_height;
        while (width <= room.width && height <= room.height) {
            if (const std::optional<GEN_RECT> bounds =
                    find_position(region, width, height, logic_margin, may_overlap)) {
                m_design.regions[region] = *bounds;
                return true;
            }
            if (is_sized)
                break;
            // Grows the shorter side, so that the region stays nearly square: 1x1, 2x1, 2x2, 3x2.
            // Once one side fills the room the other grows, and when both do, the width passes the
            // room and ends the loop.
            ++(height < room.height && (height < width || width == room.width) ? height : width);
        }
    }
    return false;
}

// The position that overlaps other regions least, and then is nearest to the middle.
std::optional<GEN_RECT> REGION_PLACER::find_position(int region, int width, int height, double logic_margin,
                                                     bool may_overlap)
{
    const GEN_RECT room = parent_of(region) == PNR_NONE ? m_design.fabric.grid() : m_design.regions[parent_of(region)];
    // An auto-sized region may still have a fixed origin; then only that position is tried, at
    // each size.
    const std::optional<GEN_RECT> given = given_position(region);
    std::optional<GEN_RECT> best;
    std::pair<int, int> best_score;
    for (int x = room.x; x + width <= room.x + room.width; ++x) {
        for (int y = room.y; y + height <= room.y + room.height; ++y) {
            const GEN_RECT bounds{x, y, width, height};
            if ((given && (given->x != x || given->y != y)) || !holds(region, bounds, logic_margin))
                continue;
            // Distances from the middle are doubled to stay whole numbers: in a room 10 wide, a
            // region 3 wide at offset 3 scores |6 + 3 - 10| = 1, and so does offset 4.
            const std::pair score(overlap_with_others(region, bounds),
                                  std::abs(2 * (x - room.x) + width - room.width) +
                                      std::abs(2 * (y - room.y) + height - room.height));
            // The strict comparison keeps the first of equal positions, the one with the lowest x
            // and then the lowest y.
            if ((may_overlap || score.first == 0) && (!best || score < best_score)) {
                best = bounds;
                best_score = score;
            }
        }
    }
    return best;
}

// Compares counts only: sites that an overlapping region also needs are not deducted.
bool REGION_PLACER::holds(int region, const GEN_RECT& bounds, double logic_margin)
{
    const PNR_FABRIC& fabric = m_design.fabric;
    for (const auto& [element, needed] : m_demands[region].sites) {
        const bool is_logic = fabric.kinds()[fabric.kind_with_site(element)].element == DEV_ELEMENT_LAB;
        // With the margin of 1.5, 21 logic atoms need 32 sites, as 31 is less than 31.5; 21 atoms
        // of another kind need just 21.
        if (m_counters.try_emplace(element, fabric, element).first->second.count(bounds) <
            needed * (is_logic ? logic_margin : 1))
            return false;
    }
    return std::ranges::all_of(m_demands[region].pinned_atoms, [&](int atom) {
        const PNR_CONSTRAINT& constraint = m_design.constraint_of(atom);
        // An offset counts from the atom's own region. While an ancestor is being placed that
        // origin is not known yet, so only the atom's area is tested.
        if (!constraint.offset || constraint.region != region)
            return pnr_overlap(constraint.area, bounds);
        const GEN_RECT cell = cell_at(bounds, *constraint.offset);
        return pnr_overlap(cell, bounds) && pnr_overlap(cell, constraint.area) &&
               starts_block(m_design.atoms[atom].element, cell);
    });
}

// A cell shared with two other regions counts twice. Regions that this one lies within are left
// out, since it has to overlap them.
int REGION_PLACER::overlap_with_others(int region, const GEN_RECT& bounds) const
{
    int cells = 0;
    for (const int other : m_placed) {
        const GEN_RECT common = pnr_intersect(bounds, m_design.regions[other]);
        if (!common.is_empty() && !m_design.is_within(region, other))
            cells += common.width * common.height;
    }
    return cells;
}

// A block may span several rows, and a cell above its first row is refused even where a site is
// found.
bool REGION_PLACER::starts_block(DEV_ELEMENT_ENUM element, const GEN_RECT& cell) const
{
    const std::optional<PNR_SITE> site = m_design.fabric.find_site(element, cell.x, cell.y, PNR_NONE);
    return site && m_design.fabric.blocks()[site->block].area.y == cell.y;
}

// Sets the atom's region, area and, where a sub-location is asked for, its site; false means that
// nothing is left for it. The atom keeps its assigned region even when a soft one gives way.
bool REGION_PLACER::narrow(PNR_ATOM& atom, const PNR_CONSTRAINT& constraint) const
{
    atom.region = constraint.region;
    atom.area = constraint.area;
    int sub_location = constraint.sub_location;

    // A soft region gives way to a location of the atom's own, and to a design that did not fit at first.
    int binding = constraint.region;
    // Climbs to the nearest ancestor that still binds, or to none. The test reads atom.area, which
    // must therefore be set before.
    while (binding != PNR_NONE && m_regions[binding]->is_soft &&
           (m_design.problem.tightness > 0 || atom.area != PNR_ANYWHERE))
        binding = parent_of(binding);
    if (binding != PNR_NONE) {
        GEN_RECT bounds = m_design.regions[binding];
        // If the atom's own region gave way, its offset and the sub-location in it are dropped
        // with it, as they mean nothing from an ancestor's origin.
        if (constraint.offset && binding == constraint.region) {
            bounds = cell_at(bounds, *constraint.offset);
            // The constraint's own sub-location outranks the offset's z.
            sub_location = sub_location == PNR_NONE ? constraint.offset->z : sub_location;
            if (!starts_block(atom.element, bounds))
                return false;
        }
        atom.area = pnr_intersect(atom.area, bounds);
    }
    if (atom.area.is_empty())
        return false;
    // Looks only at the cell where the area starts, so a sub-location needs an area narrowed to
    // one cell.
    if (sub_location != PNR_NONE)
        atom.site = m_design.fabric.find_site(atom.element, atom.area.x, atom.area.y, sub_location);
    return sub_location == PNR_NONE || atom.site;
}

} // namespace

// The placer lives only for this call; the rectangles, the list of reserved regions and the atoms'
// areas and sites stay in the design. An empty answer means success, any other is the message for
// the user.
std::string pnr_place_regions(PNR_DESIGN& design)
{
    return REGION_PLACER(design).place();
}
