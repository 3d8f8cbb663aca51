/*
 * Checks what a fitter device knows about its grid: which atom types a site accepts, how a region
 * is cut to the grid and searched, how atoms are placed and moved, and how an area grows to whole
 * blocks. A test adds its special blocks to fit.device first, then calls fit.start() and queries
 * the FITCC_DEVICE of the environment it returns. Areas include both end cells, and a third
 * coordinate picks a sub-location within one cell. The random expansion test compares the expander
 * with a plain search over the same blocks.
 */
#include "fitter/fitcc/device/fitcc_expand_to_block_util.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "support/fitter/test_fitter.h"

#include <random>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using AREA = FMAIN_LOCKED_CONSTRAINT;

CDB_WYSIWYG_TYPE type_named(const char* name)
{
    return WYS_INFO::get_wysiwyg_type_for_string(name);
}

TEST(Device, KnowsWhereEachAtomTypeGoes)
{
    TEST_FITTER fit;
    const FITCC_DEVICE* device = fit.start()->get_device();
    const AREA ram_column(3, 0, 3, 7);
    EXPECT_EQ(device->get_legal_atom_type(2, 2, 1), type_named("ff"));
    EXPECT_EQ(device->get_legal_atom_type(0, 0, 0), CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    EXPECT_THAT(device->get_parent_block_types(type_named("ff")), ElementsAre(DEV_ELEMENT_IO, DEV_ELEMENT_LAB));
    EXPECT_EQ(device->get_num_sub_locations_which_accept_atoms_of_type(type_named("ram")), 3);
    EXPECT_EQ(device->get_num_sub_locations_which_accept_atoms_of_type(type_named("pll")), 0);
    EXPECT_EQ(device->get_num_of_atom_type_in_region(type_named("ram"), &ram_column), 3);
}

TEST(Device, TellsBlocksApartByTheirMode)
{
    TEST_FITTER fit;
    const DEV_GLOBAL_ID io = fit.device.add_block({.element = DEV_ELEMENT_IO, .x = 5, .y = 0, .sub_location = 0});
    const auto add_register = [&](int sub_location, DEV_PHYS_IMPL_ENUM mode) {
        return fit.device.add_block(
            {.element = DEV_ELEMENT_FF, .x = 5, .y = 0, .sub_location = sub_location, .parent = io, .mode = mode});
    };
    add_register(0, DEV_PHYS_IMPL_DEFAULT);
    const DEV_GLOBAL_ID output_register = add_register(1, DEV_PHYS_IMPL_IO_OUT_FF);
    const FITCC_DEVICE* device = fit.start()->get_device();

    const auto accepts = [&](DEV_PHYS_IMPL_ENUM mode) {
        return std::pair(device->can_atom_type_and_mode_be_placed_at_location(type_named("ff"), mode, 5, 0, 0),
                         device->can_atom_type_and_mode_be_placed_at_location(type_named("ff"), mode, 5, 0, 1));
    };
    // An invalid mode sets no condition, so both sites accept. An unpacked register fits only the
    // site with the default mode, and an output register only the site built with that mode.
    EXPECT_EQ(accepts(DEV_PHYS_IMPL_INVALID), std::pair(true, true));
    EXPECT_EQ(accepts(DEV_PHYS_IMPL_UNPACKED_FF), std::pair(true, false));
    EXPECT_EQ(accepts(DEV_PHYS_IMPL_IO_OUT_FF), std::pair(false, true));
    EXPECT_EQ(device->get_io_subblock_gid(io, DEV_ELEMENT_FF, DEV_PHYS_IMPL_IO_OUT_FF), output_register);
    // The lookup returns one block, so a mode that matches both registers is an internal error and
    // not a choice of the first.
    EXPECT_INTERNAL_ERROR(device->get_io_subblock_gid(io, DEV_ELEMENT_FF, DEV_PHYS_IMPL_ANY), "FITCC",
                          "Multiple matching subblocks found!");
}

// The shared block stands in inner, and inner in outer. Its one purpose is the LUT element, so LUT
// atoms may go there, and the blocks that can contain a LUT then include inner directly and outer
// through inner. A parent list of one level would miss outer.
TEST(Device, AMultiPurposeBlockAcceptsItsPurposesAndContainmentIsTransitive)
{
    TEST_FITTER fit;
    constexpr DEV_ELEMENT_ENUM shared{1500}, inner{1501}, outer{1502};
    const DEV_ELEMENT_ENUM lut = cdb_get_atom_type_info(type_named("lcell_comb")).element;
    const DEV_GLOBAL_ID outer_gid = fit.device.add_block({.element = outer, .x = 5, .y = 0});
    const DEV_GLOBAL_ID inner_gid = fit.device.add_block({.element = inner, .x = 5, .y = 0, .parent = outer_gid});
    fit.device.add_block({.element = shared, .x = 5, .y = 0, .sub_location = 0, .parent = inner_gid});
    fit.device.place().describe_block_type(shared).set_multi_purpose();
    fit.device.element(shared).set_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PURPOSES, {{lut, DEV_PHYS_IMPL_REGULAR}});
    const FITCC_DEVICE* device = fit.start()->get_device();

    EXPECT_THAT(device->get_compatible_element_enums(type_named("lcell_comb")), ElementsAre(lut, shared));
    EXPECT_THAT(device->get_parent_block_types(type_named("lcell_comb")), ElementsAre(DEV_ELEMENT_LAB, inner, outer));
    std::vector<FITCC_DEVICE::ATOM_TYPE_AND_MODE> types;
    device->get_legal_atom_types_and_phys_impl(5, 0, 0, &types);
    EXPECT_THAT(types, ElementsAre(std::pair(type_named("lcell_comb"), DEV_PHYS_IMPL_REGULAR)));
}

TEST(Device, FindsASiteInARegionOrSaysWhyNot)
{
    TEST_FITTER fit;
    const FITCC_DEVICE* device = fit.start()->get_device();
    // A null refusal means that the area holds a suitable site; otherwise the text must appear in
    // the single message. The area {4, -5, 99, 3} is reported as (4, 0) to (11, 3), so column 11
    // is the last of the grid. That is why {11, 2, 14, 3} still reaches IO sites, while {12, 2,
    // 14, 3} lies wholly outside and is refused.
    const struct {
        const char* type;
        AREA area;
        const char* refusal;
    } cases[] = {
        {"ram", {-5, -5, 3, 3}, nullptr},
        {"ram", {4, -5, 99, 3}, "region with lower left corner at 4, 0 and upper right corner at 11, 3"},
        {"ram", {4, -5, 99, 3}, "region with lower left corner at 4, 0"},
        {"ff", {2, 2, 1}, nullptr},
        {"ff", {2, 2, 0}, "No atoms of type ff may be placed at location"},
        {"io_ibuf", {11, 2, 14, 3}, nullptr},
        {"io_ibuf", {1, 2, 10, 3}, "in the region"},
        {"io_ibuf", {12, 2, 14, 3}, "in the region"},
        {"pll", {}, "in the region"},
    };
    for (const auto& c : cases) {
        fit.messages.clear();
        FITCC_MSGR msgr(fit.env());
        EXPECT_EQ(device->is_atom_type_and_mode_valid_for_packing_in_region(type_named(c.type), DEV_PHYS_IMPL_INVALID,
                                                                            &c.area, &msgr),
                  c.refusal == nullptr);
        msgr.post();
        EXPECT_EQ(fit.messages.all().size(), c.refusal ? 1u : 0u);
        EXPECT_THAT(fit.messages.text(), HasSubstr(c.refusal ? c.refusal : ""));
    }
}

TEST(Device, DemotesASiteToItsOutermostBlock)
{
    TEST_FITTER fit;
    const FITCC_DEVICE* device = fit.start()->get_device();
    // Input and output may be the same object. The site belongs to a MAC block two cells high, so
    // the area grows from (6, 1) to cover (6, 2) as well.
    AREA area(6, 1, 2);
    EXPECT_EQ(device->demote_subloc_to_composite(&area, &area), DEV_ELEMENT_MAC);
    EXPECT_EQ(area, AREA(6, 1, 6, 2));
    const AREA nowhere(0, 0, 0);
    EXPECT_EQ(device->demote_subloc_to_composite(&nowhere, &area), DEV_ELEMENT_INVALID);
    EXPECT_EQ(area, nowhere);
}

TEST(Device, PlacesAnAtomOnceAndRecordsItsRegion)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* atom = fit.add_register("r");
    const int id = atom->get_id();
    const int region = fit.add_region("core");
    const FITCC_DEVICE* device = fit.start()->get_device();
    fit.put_in_region(atom, region);

    // The refused call must leave the atom unplaced, or the next one would fail for naming a
    // different location. Repeating a placement at the same location is allowed.
    EXPECT_INTERNAL_ERROR(device->place_atom_at_sub_location(2, 2, 0, id), "FITCC", "illegal location");
    device->place_atom_at_sub_location(2, 3, 1, id);
    device->place_atom_at_sub_location(2, 3, 1, id);
    int x = 0, y = 0, z = 0;
    device->get_placed_atom_position(id, &x, &y, &z);
    EXPECT_EQ(std::tuple(x, y, z), std::tuple(2, 3, 1));
    EXPECT_EQ(fit.compile.chip()->get_dfp_result()->get_atom_tlr_id(id), region);
    EXPECT_INTERNAL_ERROR(device->place_atom_at_sub_location(2, 3, 3, id), "FITCC", "placed at different location");

    // Placing refuses to move an atom, so it has to be cleared first. The parent form then puts it
    // in the LAB as a whole, which becomes its location element.
    device->clear_atom_location(id);
    device->place_atom_at_parent_location(4, 4, -1, 1, id);
    EXPECT_EQ(atom->get_location_element(), DEV_ELEMENT_LAB);

    // Writing a placement back moves the atom from wherever it was, uncleared, but not to a site of another kind.
    const DDKN_PLACE_INFO& places = *device->get_place_info();
    const auto site_at = [&](int x, int y, int z) { return places.get_place_block(places.get_global_id(x, y, z)); };
    device->replace_atom_at_site(*site_at(2, 3, 3), id);
    device->get_placed_atom_position(id, &x, &y, &z);
    EXPECT_EQ(std::tuple(x, y, z), std::tuple(2, 3, 3));
    EXPECT_INTERNAL_ERROR(device->replace_atom_at_site(*site_at(2, 2, 0), id), "FITCC", "illegal location");
}

using RECT = FITCC_DEVICE::GRID_RECT;

bool overlap(const RECT& a, const RECT& b)
{
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// Blocks of few sizes, so that many line up and can be skipped, with stray ones among them.
std::vector<RECT> scatter_blocks(int nx, int ny, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<RECT> blocks;
    for (int attempt = 0; attempt < 40; ++attempt) {
        // Even seeds put seven attempts in eight on a step of 2, where 7 / 2 * 2 gives 6 and each
        // block is 2 by 2 cells. The remaining attempts, and all those of odd seeds, give blocks
        // of 1 to 4 cells a side.
        const int step = seed % 2 == 0 && attempt % 8 != 0 ? 2 : 1;
        const int x = static_cast<int>(random() % nx) / step * step, y = static_cast<int>(random() % ny) / step * step;
        const auto extent = [&] { return step == 2 ? 1 : static_cast<int>(random() % 4); };
        // Braces evaluate from left to right, so the width is drawn before the height and a seed
        // gives the same blocks with any compiler.
        const RECT block{x, y, x + extent(), y + extent()};
        if (block.xmax < nx && block.ymax < ny &&
            std::ranges::none_of(blocks, [&](const RECT& other) { return overlap(block, other); }))
            blocks.push_back(block);
    }
    return blocks;
}

RECT cover_touched_blocks(const RECT& area, const std::vector<RECT>& blocks)
{
    RECT cover = area;
    // Blocks are tested against the original area and not against the growing cover, so this is a
    // single pass. With blocks {1, 0, 3, 0} and {3, 2, 4, 2}, the area {1, 0, 1, 2} grows to {1,
    // 0, 3, 2}; it now meets the second block but does not take it in.
    for (const RECT& block : blocks)
        if (overlap(area, block))
            cover = {std::min(cover.xmin, block.xmin), std::min(cover.ymin, block.ymin),
                     std::max(cover.xmax, block.xmax), std::max(cover.ymax, block.ymax)};
    return cover;
}

TEST(BlockExpansion, EqualsBruteForceOnIrregularGrids)
{
    constexpr int nx = 13, ny = 10;
    for (unsigned seed = 0; seed < 8; ++seed) {
        TEST_FITTER fit(TEST_FITTER::EMPTY_GRID, DEV_FAMILY_SORREL, {.nx = nx, .ny = ny});
        fit.device.add_io(0, 0);
        const std::vector<RECT> blocks = scatter_blocks(nx, ny, seed);
        for (const RECT& b : blocks)
            fit.device.add_block({.element = DEV_ELEMENT_MAC,
                                  .x = b.xmin,
                                  .y = b.ymin,
                                  .width = b.xmax - b.xmin + 1,
                                  .height = b.ymax - b.ymin + 1});
        const FITCC_EXPAND_TO_BLOCK_UTIL* expander = fit.start()->get_device()->get_mac_expander_util();

        // The two cell numbers give the lower left and upper right corners; 27 on this grid of
        // width 13 is x = 1, y = 2. Starting last at first leaves out reversed rows, and
        // is_empty() drops reversed columns, so each rectangle is tried once: 91 * 55 = 5005 for a
        // seed.
        for (int first = 0; first < nx * ny; ++first) {
            for (int last = first; last < nx * ny; ++last) {
                const RECT rect{first % nx, first / nx, last % nx, last / nx};
                if (rect.is_empty())
                    continue;
                const AREA input(rect.xmin, rect.ymin, rect.xmax, rect.ymax);
                const RECT expected = cover_touched_blocks(rect, blocks);
                AREA output;
                ASSERT_EQ(expander->expand(&input, &output), expected != rect);
                // An output for the whole grid may be the default area, without real corners, so
                // it is cut to the grid before the comparison.
                ASSERT_TRUE(fit.fitcc_device()->clamp_to_grid(output) == expected)
                    << "seed " << seed << ": " << testing::PrintToString(input) << " became "
                    << testing::PrintToString(output);
            }
        }
    }
}

TEST(BlockExpansion, SitesTheWholeGridAndAreasOffIt)
{
    TEST_FITTER fit;
    const SCOPED_SWITCH dump("fitcc_expand_to_block_util_debug");
    const FITCC_DEVICE* device = fit.start()->get_device();
    // An area that grew is written alike in place and to another object. An unchanged one keeps
    // its corners in place, even off the grid, but another object gets it cut to the grid: {8, -3,
    // 20, 2} becomes {8, 0, 11, 2}. If it covers the whole grid, the other object gets the default
    // area; if it lies wholly outside, it gets a plain copy.
    const struct {
        const FITCC_EXPAND_TO_BLOCK_UTIL* expander;
        AREA input, in_place, elsewhere;
        bool changed;
    } cases[] = {
        {device->get_mac_expander_util(), {6, 1, 0}, {6, 1, 6, 2}, {6, 1, 6, 2}, true},
        {device->get_io_expander_util(), {0, 1, 0}, {0, 1, 0, 1}, {0, 1, 0, 1}, true},
        {device->get_mac_expander_util(), {0, 0, 20, 20}, {0, 0, 20, 20}, {}, false},
        {device->get_mac_expander_util(), {8, -3, 20, 2}, {8, -3, 20, 2}, {8, 0, 11, 2}, false},
        {device->get_mac_expander_util(), {12, 1, 14, 2}, {12, 1, 14, 2}, {12, 1, 14, 2}, false},
    };
    for (const auto& c : cases) {
        AREA in_place = c.input, elsewhere;
        EXPECT_EQ(c.expander->expand(&in_place, &in_place), c.changed);
        EXPECT_EQ(c.expander->expand(&c.input, &elsewhere), c.changed);
        EXPECT_EQ(in_place, c.in_place);
        EXPECT_EQ(elsewhere, c.elsewhere);
    }
    // The switch above makes the expander write this file. The numbers after the arrows are the
    // block's upper corner plus the distance: 6 + 6 = 12 and 2 + 6 = 8.
    EXPECT_THAT(read_text_file("fitcc_expand_to_block_util_MAC.echo"),
                HasSubstr("Block   0 (  6,  1,  6,  2)   dx=   6(->  12)   dy=   6(->   8)\n"));
}

} // namespace
