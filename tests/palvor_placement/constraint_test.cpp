/*
 * Checks how placement constraints combine, first for plain locked areas and sites, then for whole
 * location constraints, and last for floating region offsets. The locked cases set the base rule:
 * merging intersects, and when nothing is shared the newcomer replaces the old value and the call
 * returns false. The location tests build on that rule, combining a hard set, a soft set, a
 * preferred site, a region and the recorded sources. Two tests set up a device first, because
 * sites are matched to blocks on it.
 */
#include "platform/placement/fmain_location_constraint.h"
#include "support/device/test_device.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using AREA = FMAIN_LOCKED_CONSTRAINT;
using CONSTRAINT = FMAIN_LOCATION_CONSTRAINT;
constexpr auto k_user = CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT;

// Gives a member of region 1 whose area is a soft set, so the area bounds the member without being
// a hard location of its own. Two calls with the same area compare equal, which the merge cases
// further down rely on.
CONSTRAINT member_of_region_covering(const AREA& area)
{
    CONSTRAINT member(FMAIN_FLOATING_CONSTRAINT(1), CONSTRAINT_SOURCE_TESSEL_REGION);
    member.add_locked_for_set(CONSTRAINT::SOFT_SET, area);
    return member;
}

TEST(LockedConstraint, AddingIntersectsInEitherOrder)
{
    // Bounds are inclusive: {1, 1, 5, 5} and {4, 0, 9, 2} share x 4 to 5 and y 1 to 2, while y 1
    // to 5 and y 6 to 9 share nothing. An empty common marks a conflict.
    const struct {
        AREA a, b;
        std::optional<AREA> common;
    } cases[] = {
        {{}, {1, 2, 3, 4}, AREA(1, 2, 3, 4)},       {{1, 1, 5, 5}, {4, 0, 9, 2}, AREA(4, 1, 5, 2)},
        {{1, 1, 5, 5}, {5, 5, 2}, AREA(5, 5, 2)},   {{5, 5, 2}, {5, 5, 2}, AREA(5, 5, 2)},
        {{5, 5, 2}, {5, 5, 3}, std::nullopt},       {{1, 1, 5, 5}, {6, 5, 0}, std::nullopt},
        {{1, 1, 5, 5}, {1, 6, 5, 9}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The pair is copied because add_constraint changes first. The check has to run before the
        // add: after a conflict first equals second, and the two would then agree.
        for (auto [first, second] : {std::pair(c.a, c.b), std::pair(c.b, c.a)}) {
            EXPECT_EQ(first.check_constraint(second), c.common.has_value());
            EXPECT_EQ(first.add_constraint(second), c.common.has_value());
            EXPECT_EQ(first, c.common.value_or(second));
        }
    }
}

TEST(LockedConstraint, ASiteFindsItsBlockOnTheDevice)
{
    // No call below is handed the device, so it must be set up before the areas are asked about
    // their blocks.
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    device.add_io(0, 1);
    EXPECT_TRUE(AREA(0, 1, 0).specifies_block());
    EXPECT_EQ(AREA(0, 1, 0).get_descriptive_location_string(), "PIN_P1");
    // No element was added at (4, 4), so a full site there names no block.
    EXPECT_FALSE(AREA(4, 4, 0).specifies_block());
    // A third coordinate of -1 leaves the place within the tile open, which equals a rectangle of
    // one tile.
    EXPECT_EQ(AREA(4, 4, -1), AREA(4, 4, 4, 4));
}

TEST(LocationConstraint, OnlyAHardSetOrARegionCountsAsAConstraint)
{
    CONSTRAINT constraint;
    // An empty area adds nothing, not even its source, so the result still equals a default
    // constraint.
    constraint.add_constraint(CONSTRAINT(AREA(), k_user), k_user);
    EXPECT_EQ(constraint, CONSTRAINT());

    constraint.add_locked_for_set(CONSTRAINT::SOFT_SET, {1, 1, 5, 5});
    const CONSTRAINT hint(AREA(9, 9, 0), CONSTRAINT_SOURCE_PREFERRED_LOCATION);
    // The hint at (9, 9) lies outside the soft set, yet it is accepted, as a preference is not
    // held against that set.
    EXPECT_TRUE(constraint.add_constraint(hint, CONSTRAINT_SOURCE_PREFERRED_LOCATION));
    EXPECT_FALSE(constraint.has_constraint());
    EXPECT_EQ(constraint.get_preferred_location_constraint(), AREA(9, 9, 0));

    constraint.add_constraint(CONSTRAINT(AREA(4, 4, 8, 8), k_user), k_user);
    EXPECT_TRUE(constraint.has_constraint());
    // The hard area 4 to 8 is cut by the soft area 1 to 5, leaving 4 to 5 on both axes.
    EXPECT_EQ(constraint.get_locked_constraint(), AREA(4, 4, 5, 5));
    EXPECT_EQ(constraint.get_descriptive_source_string(), "preferred location assignment, location assignment");
}

TEST(LocationConstraint, TheLockedPartIsWhatTheSoftSetNarrowedByTheHardSetGives)
{
    TEST_DEVICE device(DEV_FAMILY_SORREL);
    device.add_io(0, 1);
    // The pin's site, and the same site without its block, which the site with its block keeps out.
    const AREA sets[] = {
        {},        {1, 1, 5, 5},          {2, 2, 0}, {7, 7, 0}, {0, 1, 0}, {DEV_ELEMENT_INVALID, 0, 1, 0},
        {0, 1, 1}, {-1, -1, 40000, 40000}};
    for (const AREA& soft : sets) {
        for (const AREA& hard : sets) {
            CONSTRAINT constraint(hard, k_user);
            constraint.add_locked_for_set(CONSTRAINT::SOFT_SET, soft);
            // Works on a copy of the stored soft set, so the constraint under test stays as it
            // was. For disjoint sets such as (2, 2, 0) and (7, 7, 0) the add fails and leaves the
            // hard set, so its result is not checked.
            AREA narrowed = constraint.get_locked_for_set(CONSTRAINT::SOFT_SET);
            narrowed.add_constraint(hard);
            EXPECT_EQ(constraint.get_locked_constraint(), narrowed)
                << soft.get_descriptive_location_string() << " and " << hard.get_descriptive_location_string();
        }
    }
}

TEST(LocationConstraint, OnlyALocationThatTheHardwareDictatesDisplacesTheRegion)
{
    CONSTRAINT member = member_of_region_covering({1, 1, 3, 3});
    const AREA outside(7, 7, 0);
    EXPECT_FALSE(member.check_constraint(CONSTRAINT(outside, k_user), k_user));

    // A copy keeps member unmerged for the displacing case below.
    CONSTRAINT inside = member;
    EXPECT_TRUE(inside.add_constraint(CONSTRAINT(AREA(2, 2, 0), CONSTRAINT_SOURCE_PLL), CONSTRAINT_SOURCE_PLL));
    EXPECT_TRUE(inside.has_floating_constraint());

    EXPECT_TRUE(member.add_constraint(CONSTRAINT(outside, CONSTRAINT_SOURCE_PLL), CONSTRAINT_SOURCE_PLL));
    // The region, its soft set and its source are all gone; only the PLL site and source remain.
    EXPECT_EQ(member, CONSTRAINT(outside, CONSTRAINT_SOURCE_PLL));
}

TEST(LocationConstraint, AnEmptyConstraintTakesASiteWholeWithBothReasons)
{
    constexpr auto k_previous = CONSTRAINT_SOURCE_PREVIOUS_FIT;
    // A merge records the source the added constraint carries as well as the one passed to the
    // call.
    FMAIN_CONSTRAINT_SOURCE both = k_previous;
    both.add_source(k_user);
    const struct {
        CONSTRAINT added;
        FMAIN_CONSTRAINT_SOURCE source;
        bool compatible;
        CONSTRAINT merged;
    } cases[] = {
        {CONSTRAINT(AREA(3, 4, 1), k_previous), k_user, true, CONSTRAINT(AREA(3, 4, 1), both)},
        // A site off the grid is still taken, but not as compatible.
        {CONSTRAINT(AREA(3, 40000, 1), k_previous), k_user, false, CONSTRAINT(AREA(3, 40000, 1), both)},
        {CONSTRAINT(AREA(3, -2, 1), k_previous), k_user, false, CONSTRAINT(AREA(3, -2, 1), both)},
        // A site in a region, or a soft set beside it, is merged part by part.
        {CONSTRAINT(AREA(2, 2, 0), FMAIN_FLOATING_CONSTRAINT(1), k_previous), k_user, true,
         CONSTRAINT(AREA(2, 2, 0), FMAIN_FLOATING_CONSTRAINT(1), both)},
        {member_of_region_covering({1, 1, 3, 3}), k_previous, true,
         [] {
             // The expected value keeps the region's own source and gains the one passed in.
             CONSTRAINT member = member_of_region_covering({1, 1, 3, 3});
             member.add_sources(CONSTRAINT_SOURCE_PREVIOUS_FIT);
             return member;
         }()},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh constraint, since only an empty one takes the site whole.
        CONSTRAINT constraint;
        EXPECT_EQ(constraint.add_constraint(c.added, c.source), c.compatible);
        EXPECT_EQ(constraint, c.merged);
    }

    // A site that comes as a preference alone is only preferred.
    CONSTRAINT preferring;
    // The source passed to the call decides this, although the constraint itself carries a
    // previous fit.
    EXPECT_TRUE(preferring.add_constraint(CONSTRAINT(AREA(3, 4, 1), k_previous), CONSTRAINT_SOURCE_PREFERRED_LOCATION));
    EXPECT_FALSE(preferring.has_constraint());
    EXPECT_EQ(preferring.get_preferred_location_constraint(), AREA(3, 4, 1));
}

TEST(FloatingConstraint, OffsetsMustAgreeAndTheMorePreciseOneStays)
{
    using FLOATING = FMAIN_FLOATING_CONSTRAINT;
    FLOATING floating(1);
    EXPECT_TRUE(floating.add_constraint(FLOATING(1, 2, 3)));
    EXPECT_TRUE(floating.add_constraint(FLOATING(1, 2, 3, 4)));
    // Adding the less precise offset again must not lose the 4 already learned.
    EXPECT_TRUE(floating.add_constraint(FLOATING(1, 2, 3)));
    EXPECT_EQ(floating, FLOATING(1, 2, 3, 4));
    // These differ in turn in the last part (5 against 4), in one offset (3 against 2) and in the
    // region.
    for (const FLOATING& other : {FLOATING(1, 2, 3, 5), FLOATING(1, 3, 3), FLOATING(2)})
        EXPECT_FALSE(floating.check_constraint(other));
}

} // namespace
