/*
 * Runs part selection with a list of migration devices and checks the message numbers, the result
 * and the targeted devices. `migrate` selects for the larger device, so TESTPART2 is the current
 * part and TESTPART1 the usual target. Assignments and device changes last through a test, while
 * the captured messages start afresh with each run.
 */
#include "partsel/part_selection.h"

using testing::ElementsAre;

namespace {

struct MIGRATION : PART_SELECTION {
    explicit MIGRATION(DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL) : PART_SELECTION(family)
    {
        small.set_traits({DEV_FAMILY_TRAIT_HAS_DEVICE_MIGRATION});
        // Power pins have no pad.
        large.package().add_pin("VCC");
    }

    bool migrate(const std::string& list, ACF_VARIABLE_TYPE_ENUM variable = ACF_MIGRATION_DEVICES)
    {
        compile.assign(variable, list);
        return run_on(large);
    }
};

} // namespace

TEST(Migration, NarrowsTheDeviceToThePinsThatAllPartsShare)
{
    MIGRATION s;
    s.add_pins(8);
    s.small.part_record().traits = {DEV_PART_TRAIT_NO_PIN_OUT};
    // The list also holds an empty entry, the current part, a repeat and an unknown name. Only
    // TESTPART1 is left as a target, and the 8 pins are the smaller of 8 and 16.
    EXPECT_TRUE(s.migrate("TESTPART1,,TESTPART2,TESTPART1,NOTHING"));
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119006, 119023, 119018, 119021, 119009}));
    EXPECT_EQ(s.messages.count(119019), 1);
    EXPECT_EQ(s.messages.text_of(119021), "Selected migration device list is legal with 8 total of migratable pins");
    EXPECT_THAT(s.chip().get_dev_mig_targeted_device(), ElementsAre("TESTPART1"));
}

TEST(Migration, TooFewPinsFailTheStageAfterTheDeviceOptions)
{
    MIGRATION s;
    s.add_pins(9);
    s.compile.assign(ACF_INIT_DONE_OUTPUT, "ON");
    // Nine pins fit the 16 of TESTPART2 but not the 8 it shares with TESTPART1. The run fails, yet
    // the init-done option has already reached the chip entry.
    EXPECT_FALSE(s.migrate("TESTPART1"));
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119006, 119018, 119021, 119014}));
    EXPECT_TRUE(s.chip().is_init_done() && s.chip().netlist_initialized_by_pks());
    EXPECT_EQ(s.design.find("pin[0]")->get_io_standard(), DEV_IO_STANDARD_NONE);
}

TEST(Migration, ListsThatCannotBeUsed)
{
    MIGRATION s;
    EXPECT_TRUE(s.migrate("TESTPART2"));
    EXPECT_EQ(s.messages.numbers(), NUMBERS{119006});

    s.small.part_record().package = "BGA";
    s.small.set_traits({DEV_FAMILY_TRAIT_HAS_DEVICE_MIGRATION, DEV_FAMILY_TRAIT_HAS_TWINPAD_MIGRATION});
    EXPECT_FALSE(s.migrate("TESTPART1"));
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119006, 119022, 119016}));

    // The migration list of the step before is still assigned here.
    s.compile.assign(ACF_DEVICE, "AUTO");
    EXPECT_TRUE(s.run());
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119004, 119037}));
}

TEST(Migration, ToAnotherTechnologyTakesOnePartOfAnAllowedFamily)
{
    MIGRATION s(DEV_FAMILY_LOWBECK);
    TEST_DEVICE companion(DEV_FAMILY_MERROW);
    MIGRATION::equip(companion, 1);
    const auto messages_for = [&s](const char* list) {
        EXPECT_TRUE(s.migrate(list, ACF_TECHNOLOGY_MIGRATION_DEVICES));
        return s.messages.numbers();
    };
    // Only the companion, TESTPART3, is of the allowed family, so TESTPART1 is refused even when
    // it stands alone.
    s.large.family_record().tech_migration_families = {DEV_FAMILY_MERROW};
    EXPECT_EQ(messages_for("<None>"), NUMBERS{119006});
    EXPECT_EQ(messages_for("TESTPART1,TESTPART3"), (NUMBERS{119006, 119024}));
    EXPECT_EQ(messages_for("TESTPART1"), (NUMBERS{119006, 119025}));
    EXPECT_EQ(messages_for("TESTPART3"), (NUMBERS{119006, 119018, 119021}));
    EXPECT_THAT(s.chip().get_dev_mig_targeted_device(), ElementsAre("TESTPART3"));
}
