/*
 * Runs whole fits of a small netlist to check that a user's duplication assignments copy a
 * register and move the named loads to the copy. The assignments are made before run(), which
 * installs the family's duplication utility and starts the fit; the results are then read from the
 * netlist, the messages and the report panels. The parameterised tests run once for each way of
 * making the copy and expect the same outcome from both. A last test drives the modification
 * callback directly, without a fit, and compares the design, the placement director and the report
 * table.
 */
#include "fitcore/test_run.h"
#include "fitter/fitcc/env/fitcc_family_utilities.h"
#include "fitter/fitcc/netlist_edits/fitcc_amm_utility_callback.h"
#include "fitter/fitcc/placement/fitcc_placement_director.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/report/rdb_texts.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr const char* k_optimisations = "Fitter Netlist Optimizations";

// Agrees to each request and makes the copy by cloning the atom and renaming the output that was
// asked for. The clone is released from its smart pointer, so the caller takes ownership.
struct CLONING_UTILITY : FITCC_ATOM_DUP_UTILITY {
    bool can_duplicate_oterm(CDB_ATOM_NODE*, DB_OUTPUT_PORT_TYPE, HDB_INSTANCE_NAME*) override { return true; }
    CDB_ATOM_NODE* duplicate_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, HDB_INSTANCE_NAME* atom_name,
                                   HDB_INSTANCE_NAME* oterm_name, bool) override
    {
        CDB_ATOM_NODE* copy = atom->clone(atom_name).release();
        copy->get_output_term_by_type(port)->set_instance_name(oterm_name);
        return copy;
    }
};

// A register with four loads. The parameter says whether the modification utility makes the copies, or the family.
class Duplication : public testing::TestWithParam<bool> {
protected:
    Duplication()
    {
        fit.device.set_traits(
            {DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION, DEV_FAMILY_TRAIT_HAS_MANUAL_LOGIC_DUPLICATION});
        // Gives the register one input and four loads, six atoms in all. The load terminals are
        // kept by name, so that driver_of() can later ask each one what drives it now.
        fit.connect(fit.add_lut("next"), source, DB_DATA_IN);
        for (const char* name : {"a", "b", "c", "d"})
            loads[name] = fit.connect(source, fit.add_lut(name), DB_DATA_A);
    }

    void duplicate(const char* from, const char* to, const char* name)
    {
        fit.compile.assign({.variable = ACF_DUPLICATE_ATOM, .value = name, .target = to, .source = from});
    }
    bool run()
    {
        FITCC_ENV::set_atom_dup_util(&family_utility);
        return fit.run();
    }
    std::string driver_of(const char* load) const { return loads.at(load)->get_source()->get_string_hpath(); }

    // The order of these members matters. The switch is set before the fit is built,
    // family_utility outlives the fit that uses it, and source can only be created once fit
    // exists.
    SCOPED_SWITCH use_utility{"fitcc_use_atom_mod_utility_for_user_duplication", GetParam() ? "on" : "off"};
    CLONING_UTILITY family_utility;
    TEST_RUN fit;
    CDB_ATOM_NODE* source = fit.add_register("core|state");
    std::map<std::string, CDB_ATOM_ITERM*> loads;
};

// Both assignments lead to the same copy, since only the last part of the given name counts and
// the copy goes beside its source: "elsewhere|twin" and "twin" are both core|twin. The netlist
// therefore grows from six atoms to seven, and the report has a single row.
TEST_P(Duplication, OneCopyBesideTheSourceTakesOnlyTheNamedLoads)
{
    duplicate("core|state", "a", "elsewhere|twin");
    duplicate("core|state", "c", "twin");
    fit.answers = {VPR_RETRY_PACKED_TIGHTER}; // a retry must not copy again
    ASSERT_TRUE(run());

    // The extra parentheses are needed because the preprocessor would take the commas within the
    // braces as separators of macro arguments.
    EXPECT_THAT((TEXT_ROW{driver_of("a"), driver_of("b"), driver_of("c"), driver_of("d")}),
                ElementsAre("core|twin", "core|state", "core|twin", "core|state"));
    const CDB_ATOM_NODE* copy = loads["a"]->get_source_node();
    EXPECT_EQ(copy->get_source_node(DB_DATA_IN), source->get_source_node(DB_DATA_IN));
    EXPECT_TRUE(copy->is_placed());
    EXPECT_EQ(fit.compile.netlist()->size(), 7);
    std::string origin;
    fit.compile.netlist()->get_created_from_name("core|twin", &origin);
    EXPECT_EQ(origin, "core|state");
    EXPECT_EQ(fit.panel(k_optimisations),
              (TEXT_ROWS{{"core|state", "Duplicated", RDB_MANUAL_LOGIC_DUPLICATION,
                          RDB_MANUAL_LOGIC_DUP_ASSIGNMENT_REASON, "q", "", "core|twin", "q", ""}}));
    EXPECT_FALSE(fit.messages.has(171167));
}

// Three kinds of assignment fail here: the source does not exist, the name for the copy belongs to
// another register, or it is the name of the source itself. The fit still succeeds, and all four
// loads stay on the source.
TEST_P(Duplication, WhatCannotBeFollowedCostsAWarningAndChangesNothing)
{
    fit.add_register("core|stranger");
    duplicate("gone", "a", "twin");
    duplicate("core|state", "b", "stranger");
    // Twice, so that the second looks up the root that the first must not have tied into a loop.
    duplicate("core|state", "c", "state");
    duplicate("core|state", "d", "state");
    ASSERT_TRUE(run());

    EXPECT_THAT(fit.messages.numbers(), testing::IsSupersetOf({171070, 171074}));
    EXPECT_EQ(source->get_preferred_oterm()->get_number_of_fanout(), 4);
    EXPECT_THAT(fit.panel(k_optimisations), IsEmpty());
}

TEST_P(Duplication, AProtectedSourceIsLeftAloneAndTheAssignmentIsReportedAsIgnored)
{
    fit.compile.assign(ACF_NETLIST_OPTIMIZATION, "NEVER_ALLOW", "core|state");
    duplicate("core|state", "a", "twin");
    ASSERT_TRUE(run());
    EXPECT_EQ(driver_of("a"), "core|state");
    EXPECT_THAT(fit.panel("Ignored Assignments"), ElementsAre(testing::Contains("twin")));
}

// Here the fit itself fails, and two assignments give one message, because the condition concerns
// the compile and not a single assignment.
TEST_P(Duplication, NeedsTimingDrivenCompilation)
{
    fit.compile.assign(ACF_TIMING_DRIVEN_COMPILATION, "OFF");
    duplicate("core|state", "a", "twin");
    duplicate("core|state", "b", "twin");
    EXPECT_FALSE(run());
    EXPECT_EQ(fit.messages.count(171071), 1);
    EXPECT_EQ(driver_of("a"), "core|state");
}

INSTANTIATE_TEST_SUITE_P(ByUtility, Duplication, testing::Bool());

TEST(ModificationCallback, KeepsDesignDirectorAndReportInStep)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* survivor = fit.add_register("kept");
    CDB_ATOM_NODE* twin = fit.add_register("twin");
    FITCC_PLACEMENT_DIRECTOR::create_director(fit.start());
    FITCC_RDB_TABLE table(fit.env());
    FITCC_AMM_UTILITY_CALLBACK callback(fit.design(), &table);
    const auto notify = [&](CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, AMM_ATOM_MOD_ACTION_ENUM action) {
        callback.on_atom_modified(atom, other, AMM_OPERATION_PLACEMENT, action, DB_REG_OUT);
    };

    // It has no output, so its rows go by its own name.
    const auto passing = CDB_ATOM_NODE::create(survivor->get_atom_type(), fit.compile.name("passing"));
    // Creating makes the atom known to both the design and the director. It is deleted again
    // before the table is flushed, and no row for it is expected at the end.
    notify(passing.get(), nullptr, AMM_ACTION_CREATE);
    EXPECT_EQ(fit.design()->get_cdb_atom_node(passing->get_id()), passing.get());
    EXPECT_NE(FITCC_PLACEMENT_DIRECTOR::get_director()->get_location_constraint(passing->get_id()), nullptr);
    notify(passing.get(), nullptr, AMM_ACTION_DELETE);

    notify(twin, survivor, AMM_ACTION_MERGE);
    const std::unique_ptr<CDB_ATOM_NODE> merged(twin); // whoever made the edit disposes of the atom
    EXPECT_THAT(fit.design()->get_atom_ids(), ElementsAre(survivor->get_id()));
    EXPECT_EQ(fit.compile.netlist()->size(), 1);

    table.flush();
    EXPECT_EQ(data_rows_of(FITCC_RDB_TABLE::get_rdb_table()),
              (TEXT_ROWS{{"twin", "Merged register", RDB_PLACEMENT, RDB_FITTER_PERIPHERY_PLACEMENT_REASON, "q", "",
                          "kept", "q", ""}}));
    // The director is reached through a static function and would outlive this test. The checks
    // above use EXPECT, which carries on after a failure, so this line is still reached.
    FITCC_PLACEMENT_DIRECTOR::destroy_director();
}

} // namespace
