/*
 * Drives the constraint reuse manager through a started test fitter and checks when it reuses an
 * earlier fit, what it writes for the next one and how far the reuse goes. A test builds a
 * REUSE_DESIGN, adjusts the device traits, the compile or the switches, and then calls start(),
 * which creates the partitions, marks "core" and starts the fitter before it hands out the
 * manager. The partitions hold the comparison information that the manager fills and saves.
 */
#include "fitcore/zic_fixture.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/persist/dbm_info.h"

#include <filesystem>

namespace {

// A compile with incremental reuse switched on for the project, and the partition "core" marked for it.
struct REUSE_DESIGN {
    // The partition section is appended to whatever settings the caller passes, so a test that
    // replaces the default settings still gets "core".
    explicit REUSE_DESIGN(DEV_FAMILY_ENUM family = DEV_FAMILY_GALTOR, bool reused = true,
                          const std::string& settings = "INCREMENTAL_REUSE = ON")
        : fit(TEST_FITTER::WITH_FABRIC, family), m_reused(reused)
    {
        fit.device.family_record().has_new_ddb_support = true;
        for (const ACF_ASSIGNMENT& assignment :
             parse_test_settings(settings + "\n[partition core]\nPARTITION_INSTANCE core\n").get_assignments())
            fit.compile.assign(assignment);
    }
    // A destructor's body runs before the members go, so without the explicit stop the fitter
    // would still be running when the boundary port manager is deleted.
    ~REUSE_DESIGN()
    {
        fit.stop();
        bpm_drl_boundary_port_manager_delete(partitions);
    }
    // A copy would hold the same raw partitions pointer and delete it a second time.
    REUSE_DESIGN(const REUSE_DESIGN&) = delete;
    REUSE_DESIGN& operator=(const REUSE_DESIGN&) = delete;

    // The partitions are initialised before "core" is looked up by name, and the reuse mark is set
    // before the fitter starts, so the manager never answers without it.
    FITCC_CONSTRAINT_REUSE_MANAGER* start()
    {
        partitions = bpm_drl_boundary_port_manager_factory(fit.compile.facade());
        partitions->initialize();
        partitions->edit_partition(partitions->get_partition_id("core")).is_reused = m_reused;
        fit.start();
        return fit.env()->get_constraint_reuse_manager();
    }

    // Declared before the atoms because their initialisers call add_lut() on it, and members are
    // initialised in the order of declaration.
    TEST_FITTER fit;
    BPM_BOUNDARY_PORT_MANAGER* partitions = nullptr;
    CDB_ATOM_NODE* core_atom = fit.add_lut("core|sum");
    CDB_ATOM_NODE* top_atom = fit.add_lut("top");

private:
    bool m_reused;
};

TEST(ConstraintReuse, TheFamilyDecidesWhatTheDifferenceMayDo)
{
    const struct {
        DEV_FAMILY_ENUM family;
        bool reused;
        bool enabled;
        // One flag for three answers joined by "and": true needs all three, while false is met as
        // soon as one of them is false.
        bool capabilities;
    } cases[] = {
        {DEV_FAMILY_GALTOR, true, true, true},
        {DEV_FAMILY_QUILLON, true, true, false},
        {DEV_FAMILY_BRINDLE, false, false, false}, // no reuse partition: an unlisted family passes
        {DEV_FAMILY_GALTOR, false, false, true},
    };
    for (const auto& c : cases) {
        REUSE_DESIGN design(c.family, c.reused);
        const FITCC_CONSTRAINT_REUSE_MANAGER* reuse = design.start();
        EXPECT_EQ(reuse->is_incremental_reuse_enabled(), c.enabled) << c.family;
        EXPECT_EQ(reuse->should_write_constraint_reuse_data(), c.enabled) << c.family;
        EXPECT_EQ(reuse->finds_lutram_candidates() && reuse->recreates_fitter_created_nodes() &&
                      reuse->invalidates_around_design_changes(),
                  c.capabilities)
            << c.family;
        EXPECT_EQ(reuse->is_atom_part_of_incremental_reuse_partition(design.core_atom), c.reused);
        EXPECT_FALSE(reuse->is_atom_part_of_incremental_reuse_partition(design.top_atom));
        EXPECT_FALSE(reuse->has_constraint_reuse_data() || reuse->supports_incremental_prefitter());
    }
}

TEST(ConstraintReuse, AnUnlistedFamilyCannotReuse)
{
    // The partition is marked here by default, unlike in the table row for this family above, and
    // the error comes out of start() itself.
    REUSE_DESIGN design(DEV_FAMILY_BRINDLE);
    EXPECT_INTERNAL_ERROR(design.start(), "FITCC", "Invalid family");
}

TEST(ConstraintReuse, RapidRecompileSwitchesReuseOff)
{
    REUSE_DESIGN design(DEV_FAMILY_GALTOR, true, "INCREMENTAL_REUSE = ON\nRAPID_RECOMPILE = ON");
    // This switch lets an engineering change write its data, but it does not outweigh rapid
    // recompile: nothing may be written here.
    SCOPED_SWITCH always("iwap_always_write_checkpoint");
    const FITCC_CONSTRAINT_REUSE_MANAGER* reuse = design.start();
    EXPECT_FALSE(reuse->is_incremental_reuse_enabled());
    EXPECT_FALSE(reuse->should_write_constraint_reuse_data());
    EXPECT_EQ(reuse->get_incremental_reuse_level(), FITCC_INCREMENTAL_REUSE_NONE);
    EXPECT_FALSE(reuse->is_atom_part_of_incremental_reuse_partition(design.core_atom));
}

TEST(ConstraintReuse, AnEngineeringChangeReusesNothingButMayStillWrite)
{
    for (const bool disabled : {false, true}) {
        REUSE_DESIGN design;
        design.fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT});
        design.fit.compile.facade()->set_fitter_eco(true);
        SCOPED_SWITCH always("iwap_always_write_checkpoint");
        // With both switches on, the disabling one wins. With only the first one on, data is
        // written although reuse is off.
        SCOPED_SWITCH disable("iwap_disable_checkpoint", disabled ? "on" : "off");
        const FITCC_CONSTRAINT_REUSE_MANAGER* reuse = design.start();
        EXPECT_FALSE(reuse->is_incremental_reuse_enabled());
        EXPECT_EQ(reuse->should_write_constraint_reuse_data(), !disabled);
        // The level is the project's whatever the kind of compile.
        EXPECT_NE(reuse->get_incremental_reuse_level(), FITCC_INCREMENTAL_REUSE_NONE);
    }
}

TEST(ConstraintReuse, TheLevelIncludesRoutingOnlyWhereTheFamilyKeepsRouting)
{
    const struct {
        bool routing_family;
        bool placement_only;
        E_FITCC_INCREMENTAL_REUSE_LEVEL level;
    } cases[] = {
        {true, false, FITCC_INCREMENTAL_REUSE_PLACEMENT_AND_ROUTING},
        {true, true, FITCC_INCREMENTAL_REUSE_PLACEMENT},
        {false, false, FITCC_INCREMENTAL_REUSE_PLACEMENT},
    };
    for (const auto& c : cases) {
        REUSE_DESIGN design;
        // Routing counts only with the trait present and the switch off; a missing trait or the
        // switch alone brings the level down to placement.
        if (c.routing_family)
            design.fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
        SCOPED_SWITCH placement_only("iwap_compatible_placement_only", c.placement_only ? "on" : "off");
        EXPECT_EQ(design.start()->get_incremental_reuse_level(), c.level);
    }
}

TEST(ConstraintReuse, AFitLeavesTheTileSettingsForTheNextOne)
{
    REUSE_DESIGN design;
    TEMP_FOLDER folder;
    CDB_PWR_TILE_SETTING_INFO* tiles = design.fit.compile.chip()->get_pwr_tile_setting_info();
    // Forty tiles need more than one 32-bit word of used flags, so the check below also covers the
    // second word.
    tiles->init_tiles(40);
    tiles->set_pwr_setting_of_tile(33, CDB_PWR_TILE_SETTING_LOW_POWER);
    tiles->set_tile_is_used(1, true);
    tiles->set_tile_is_used(33, true);
    const FITCC_CONSTRAINT_REUSE_MANAGER* reuse = design.start();

    reuse->set_pwr_tile_setting_info();
    const BPM_COMPARISON_INFO& info = design.partitions->get_comparison_information();
    ASSERT_EQ(info.pwr_tile_settings.size(), 40U);
    EXPECT_EQ(info.pwr_tile_settings[33], CDB_PWR_TILE_SETTING_LOW_POWER);
    EXPECT_EQ(info.pwr_tile_settings[1], CDB_PWR_TILE_SETTING_HIGH_SPEED);
    // A word holds 32 tiles: tile 1 is bit 1 of word 0, and tile 33 is bit 33 - 32 = 1 of word 1,
    // so both words are equal.
    EXPECT_THAT(info.pwr_tile_used, testing::ElementsAre(1U << 1, 1U << 1));

    const std::string file = gen_generate_pdb_filename(design.fit.compile.facade()->get_output_base_name(),
                                                       DBM_TYPE_FITTER_POST_FIT_COMPARISON) +
                             ".cmpi";
    // Saving leaves the partitions' tile settings empty, so the checks on their values have to
    // come first.
    EXPECT_TRUE(reuse->save_comparison_information());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(design.partitions->get_comparison_information().pwr_tile_settings.empty());
}

TEST(ConstraintReuse, NothingIsSavedWhenCheckpointsAreDisabled)
{
    REUSE_DESIGN design;
    TEMP_FOLDER folder;
    SCOPED_SWITCH disable("iwap_disable_checkpoint");
    const FITCC_CONSTRAINT_REUSE_MANAGER* reuse = design.start();
    EXPECT_FALSE(reuse->should_write_constraint_reuse_data());
    reuse->set_pwr_tile_setting_info();
    // True means that nothing failed, not that a file was written: the folder is still empty
    // afterwards.
    EXPECT_TRUE(reuse->save_comparison_information());
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

} // namespace
