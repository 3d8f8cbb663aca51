/*
 * Starts a test fitter for a given part and checks what the environment's castline utility answers
 * about the compile. The family, the companion trait, the migrated flag and the atoms are all set
 * before start(), and the utility is fetched from the environment afterwards. The parameterised
 * cases ask the utility itself, while the region file, clock buffer and trimming tests go to the
 * class behind get_impl().
 */
#include "fitter/fitcc/incremental/fitcc_cl_utility.h"
#include "fitter/fitcc/incremental/fitcc_cl_utility_impl.h"
#include "platform/base/ini_settings.h"
#include "platform/base/version_info.h"
#include "support/fitter/test_fitter.h"

#include <fstream>

namespace {

// A file that cannot be opened gives an empty vector, since the first getline fails, so a missing
// file shows up as a failed comparison.
std::vector<std::string> read_lines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The first three fields are inputs, the last two the expected answers. is_castline holds for both
// kinds of castline compile; the test splits it by migrated.
struct CL_CASE {
    DEV_FAMILY_ENUM family;
    bool companion;
    bool migrated;
    bool is_castline;
    bool is_prototype;
};

class CastlineUtility : public testing::TestWithParam<CL_CASE> {};

TEST_P(CastlineUtility, TheKindOfPartDecidesTheKindOfCompile)
{
    const CL_CASE& c = GetParam();
    TEST_FITTER fit(TEST_FITTER::WITH_FABRIC, c.family);
    if (c.companion)
        fit.device.part_record().traits = {DEV_PART_TRAIT_STRUCTURED_ASIC_COMPANION};
    fit.compile.facade()->set_castline_atm(c.migrated);
    SCOPED_SWITCH debug("fitcc_cl_debug_msg");
    fit.start();
    const FITCC_CL_UTILITY* utility = fit.env()->get_cl_utility();
    EXPECT_EQ(utility->is_castline_prototype_compilation(), c.is_prototype);
    // With {true, true} for is_castline and migrated, this expects true and the next check false.
    // The fourth case has migrated without a companion part and expects false from both.
    EXPECT_EQ(utility->is_castline_from_migrated_netlist(), c.is_castline && c.migrated);
    EXPECT_EQ(utility->is_castline_from_vzm(), c.is_castline && !c.migrated);
    // Nothing fills the tables of global clocks and regions.
    EXPECT_EQ(utility->find_gclk_index("clk"), -1);
    EXPECT_EQ(utility->num_gclks_used(), 0);
    EXPECT_EQ(utility->num_mac_regions(), 0);
    EXPECT_FALSE(utility->gclk_file_exists() || utility->macr_file_exists());
    EXPECT_EQ(utility->get_mac_cluster_region("mac"), "");
}

// The companion trait makes a castline compile on one family and a prototype on the other. Without
// the trait neither answer is true, whatever the family.
INSTANTIATE_TEST_SUITE_P(Parts, CastlineUtility,
                         testing::Values(CL_CASE{DEV_FAMILY_CASTLINE, true, false, true, false},
                                         CL_CASE{DEV_FAMILY_CASTLINE, true, true, true, false},
                                         CL_CASE{DEV_FAMILY_DASKIN, true, false, false, true},
                                         CL_CASE{DEV_FAMILY_CASTLINE, false, true, false, false},
                                         CL_CASE{DEV_FAMILY_DASKIN, false, false, false, false}));

TEST(CastlineRegionFile, APrototypeWritesTheFiveHeaderLines)
{
    TEST_FITTER fit(TEST_FITTER::WITH_FABRIC, DEV_FAMILY_DASKIN);
    fit.device.part_record().traits = {DEV_PART_TRAIT_STRUCTURED_ASIC_COMPANION};
    fit.start();
    TEMP_FOLDER folder;
    ASSERT_TRUE(fit.env()->get_cl_utility()->get_impl()->write_mac_cluster_region_file());
    // The file repeats its own name in its first line, so the name is needed for opening it and
    // for the comparison.
    const std::string name = fit.compile.facade()->get_output_base_name() + ".macr";
    EXPECT_THAT(read_lines(name), testing::ElementsAre("# " + name,
                                                       "# " + ver_get_corvani_product_name() + " " + ver_get_version() +
                                                           " " + ver_get_build_number_string(),
                                                       "# " + ver_get_one_line_legal_notice(), "# Region Name", "#"));
}

TEST(CastlineRegionFile, OnlyAPrototypeHasOne)
{
    TEST_FITTER fit;
    fit.start();
    EXPECT_INTERNAL_ERROR(fit.env()->get_cl_utility()->get_impl()->write_mac_cluster_region_file(), "FITCC",
                          "m_is_prototype_part");
    EXPECT_INTERNAL_ERROR(fit.env()->get_cl_utility()->read_castline_prototype_information(), "FITCC", "Obsolete");
}

TEST(CastlineUtility, AClockBufferIsTrivialOnlyWhenItPassesItsClockOn)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* source = fit.add_lut("source");
    CDB_ATOM_NODE* passing = fit.add_atom("clkctrl", "passing");
    TEST_FITTER::connect(source, passing, DB_IN_CLOCK);
    // A select input tied to ground leaves the buffer with one fixed clock, which makes it
    // trivial.
    passing->create_input_term(DB_CLOCK_SELECT)->set_gnd();
    CDB_ATOM_NODE* selecting = fit.add_atom("clkctrl", "selecting");
    TEST_FITTER::connect(source, selecting, DB_IN_CLOCK);
    TEST_FITTER::connect(source, selecting, DB_CLOCK_SELECT);
    // It has no inputs at all, so no clock passes through and it counts as nontrivial.
    CDB_ATOM_NODE* idle = fit.add_atom("clkctrl", "idle");
    fit.start();
    const FITCC_CL_UTILITY_IMPL* utility = fit.env()->get_cl_utility()->get_impl();
    EXPECT_FALSE(utility->is_atom_nontrivial_clkbuf(passing));
    EXPECT_TRUE(utility->is_atom_nontrivial_clkbuf(selecting));
    EXPECT_TRUE(utility->is_atom_nontrivial_clkbuf(idle));
    // A LUT is not a clock buffer, so the answer is false for it too.
    EXPECT_FALSE(utility->is_atom_nontrivial_clkbuf(source));
}

TEST(CastlineUtility, TrimRemovesOnlyOuterSpaces)
{
    // The text of spaces alone must end up empty, and the space between a and b must stay.
    for (const auto& [text, trimmed] : {std::pair{"  a b  ", "a b"}, {"   ", ""}, {"ab", "ab"}}) {
        std::string value = text;
        FITCC_CL_UTILITY_IMPL::trim(&value);
        EXPECT_EQ(value, trimmed);
    }
}

} // namespace
